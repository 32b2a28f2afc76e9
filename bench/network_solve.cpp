// Cost of a full network solution: a looped water ring main of 20 and of 100 branches (half of
// them ring branches between tees, half spurs to given pressures), solved from scratch by each
// method. Run from the build folder (the tables are read from ./pvn/ unless PVN_INSTALL_DIR is
// set; working files go to a private drive root).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fluids/units.h"
#include "model/network_builder.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "solver/harness.h"

namespace {

void ensure_setup() {
    static bool done = false;
    if (done) return;
    if (!std::getenv("PVN_INSTALL_DIR")) plat::set_install_folder_for_tests("pvn/");
    if (!std::getenv("PVN_DRIVE_ROOT")) {
        const auto root = std::filesystem::temp_directory_path() / "pvn_bench_drive";
        std::filesystem::create_directories(root / "c" / "PVN4TEMP");
        setenv("PVN_DRIVE_ROOT", root.string().c_str(), 1);
    }
    plat::set_console_message_boxes(true);
    install_program_services();
    load_unit_files();
    done = true;
}

void BM_SolveRing(benchmark::State& state) {
    ensure_setup();
    const int branches = static_cast<int>(state.range(0));
    const auto method = static_cast<HarnessMethod>(state.range(1));
    int passes = 0, exit_code = 0;
    for (auto _ : state) {
        state.PauseTiming();
        begin_built_network();
        LoopSpec spec;
        spec.branches = branches;
        build_looped_network(spec);
        std::FILE* out = std::fopen("/dev/null", "w");
        state.ResumeTiming();
        const HarnessResult r = solve_loaded_network(method, out);
        state.PauseTiming();
        std::fclose(out);
        passes = r.passes;
        exit_code = r.exit_code;
        state.ResumeTiming();
    }
    state.counters["passes"] = passes;
    state.counters["converged"] = exit_code == 0 ? 1 : 0;
}
// Methods: 0 Sequential, 1 Single Loop, 2 Matrix.
BENCHMARK(BM_SolveRing)->ArgsProduct({{20}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveRing)->ArgsProduct({{100}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
