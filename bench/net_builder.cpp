// Cost of building looped water networks in memory with the network builder (every branch's list
// derived and stored in the branch-file cache): ring mains of 12, 20 and 100 branches and grids
// of crosses, the set-up that solver tests and benchmarks pay before each solution.
// Run from the build folder (the tables are read from ./pvn/ unless PVN_INSTALL_DIR is set).
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "fluids/units.h"
#include "fluids/water_tables.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"

namespace {

void ensure_data() {
    static bool done = false;
    if (done) return;
    if (!std::getenv("PVN_INSTALL_DIR")) plat::set_install_folder_for_tests("pvn/");
    plat::set_console_message_boxes(true);
    install_program_services();
    load_unit_files();
    if (!water_tables().loaded) load_water_tables();
    done = true;
}

void BM_BuildLoopedWaterNetwork(benchmark::State& state) {
    ensure_data();
    LoopSpec spec;
    spec.branches = static_cast<int>(state.range(0));
    for (auto _ : state) {
        begin_built_network();
        const LoopedNetwork loop = build_looped_network(spec);
        benchmark::DoNotOptimize(loop.supply);
    }
    state.counters["elements"] = Network.ElementCount;
    begin_built_network();
}
BENCHMARK(BM_BuildLoopedWaterNetwork)->Arg(12)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// Grids of crosses: 3 by 3 junctions (16 branches, 4 loops) and 7 by 8 (101 branches, 42 loops).
void BM_BuildWaterGrid(benchmark::State& state) {
    ensure_data();
    GridSpec spec;
    spec.cols = static_cast<int>(state.range(0));
    spec.rows = static_cast<int>(state.range(1));
    for (auto _ : state) {
        begin_built_network();
        const GridNetwork grid = build_grid_network(spec);
        benchmark::DoNotOptimize(grid.supply);
    }
    state.counters["elements"] = Network.ElementCount;
    begin_built_network();
}
BENCHMARK(BM_BuildWaterGrid)->Args({3, 3})->Args({7, 8})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
