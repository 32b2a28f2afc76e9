// Cost of a full network solution, solved from scratch by each method that finishes in
// reasonable time: looped water ring mains of 20 to 3000 branches (half of them ring branches
// between tees, half spurs to given pressures), a grid of 7 by 8 junctions (101 branches, 42
// loops), square grids by the Matrix method, and the largest grid a network file holds (32 by 31
// junctions, 1925 branches: a file numbers its junctions from 9000 to 9999, so it holds at most
// a thousand of them; the in-memory 39 by 39 grid has more). Run from the build folder (the tables are read from ./pvn/ unless
// PVN_INSTALL_DIR is set; working files go to a private drive root). The counter s_per_pass is
// the solution time over the passes it took, the figure that shows how the cost grows with the
// network. The counter copies_per_branch_pass is the whole-record copies the solution made (records
// assigned or copied, kept records unpacked into the branch list) over its branches and passes.
// BM_ResolveCooling gives the passes of a solution again after one pipe changed, from
// nothing and from the last converged solution.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "calc/branch_change.h"
#include "calc/derive.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_file.h"
#include "model/params.h"
#include "model/record_copy.h"
#include "netbuild/network_builder.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "solver/connectivity.h"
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

// One solution timed per iteration, after `prepare` made the network ready untimed (false: it
// could not); the passes and the verdict of the last solution are the counters.
template <class Prepare>
void time_solutions(benchmark::State& state, HarnessMethod method, Prepare prepare) {
    ensure_setup();
    int passes = 0, exit_code = 0, branches = 0;
    long long copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::FILE* out = std::fopen("/dev/null", "w");
        if (!prepare(out)) {
            std::fclose(out);
            state.SkipWithError("the network could not be made");
            return;
        }
        const long long copies_before = record_copies();
        state.ResumeTiming();
        const HarnessResult r = solve_loaded_network(method, out);
        state.PauseTiming();
        copies = record_copies() - copies_before;
        std::fclose(out);
        passes = r.passes;
        branches = r.branches;
        exit_code = r.exit_code;
        state.ResumeTiming();
    }
    state.counters["passes"] = passes;
    state.counters["converged"] = exit_code == 0 ? 1 : 0;
    if (passes > 0 && branches > 0)
        state.counters["copies_per_branch_pass"] = static_cast<double>(copies) / (static_cast<double>(branches) * passes);
}

template <class Build>
void solve(benchmark::State& state, HarnessMethod method, Build build) {
    time_solutions(state, method, [&](std::FILE*) {
        begin_built_network();
        build();
        return true;
    });
    // The time of one pass: the measured time over every pass of every solution.
    const double passes = state.counters["passes"];
    state.counters["s_per_pass"] = benchmark::Counter(passes * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Methods: 0 Sequential, 1 Single Loop, 2 Matrix.
void BM_SolveRing(benchmark::State& state) {
    LoopSpec spec;
    spec.branches = static_cast<int>(state.range(0));
    solve(state, static_cast<HarnessMethod>(state.range(1)), [&] { build_looped_network(spec); });
}
BENCHMARK(BM_SolveRing)->ArgsProduct({{20}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveRing)->ArgsProduct({{100}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(1);
// The Sequential method takes minutes on the larger looped networks.
BENCHMARK(BM_SolveRing)->ArgsProduct({{400}, {1, 2}})->Unit(benchmark::kMillisecond)->Iterations(1);
// The Matrix method on ring mains up to the sizes users draw.
BENCHMARK(BM_SolveRing)->ArgsProduct({{1000, 3000}, {2}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SolveGrid(benchmark::State& state) {
    GridSpec spec;
    spec.cols = static_cast<int>(state.range(0));
    spec.rows = static_cast<int>(state.range(1) > 0 ? state.range(1) : state.range(0));
    solve(state, static_cast<HarnessMethod>(state.range(2)), [&] { build_grid_network(spec); });
}
BENCHMARK(BM_SolveGrid)->ArgsProduct({{7}, {8}, {1, 2}})->Unit(benchmark::kMillisecond)->Iterations(1);
// Square grids by the Matrix method, from 184 to 2968 branches (the 10 by 10 and 31 by 31 grids
// are the pair the growth on grids is measured between), and the largest grid a file holds.
BENCHMARK(BM_SolveGrid)->ArgsProduct({{10, 20, 30, 31, 39}, {0}, {2}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SolveGrid)->Args({32, 31, 2})->Unit(benchmark::kMillisecond)->Iterations(1);

// The shipped cooling demo as the window opens it.
bool open_cooling() {
    reset_network();
    reset_branch_cache();
    const std::string install = std::getenv("PVN_INSTALL_DIR") ? std::getenv("PVN_INSTALL_DIR") : "pvn/";
    int32_t zero = 0;
    return open_network_file(0, 0, install + "/DEMO/COOLING.NET", 0, &zero, &zero, &zero, &zero, 0, 0) == 1;
}

// One pipe changed as its dialog changes it: the 8 in header (branch 2's pipe) widened to 8.125 in.
void widen_cooling_header() {
    Network.CurrentElement = 0;
    load_branch(2, 0);
    BRANCH* pipe = current_branch_head.next;
    set_param(pipe, 11, 8.125);
    pipe->status[11] = kStatusGiven;
    derive_dependent_parameters(pipe, 11, 0);
    store_branch(2, 0);
    apply_branch_change(&current_branch_head, 113);
    store_branch(2, 0);
}

// The cooling demo solved again after its header was widened. Cold (0): opened from a file that
// keeps no starting flow, so the solution starts from nothing. Warm (1): solved as opened first,
// then solved again from that solution and the starting flow it remembered. Only the solution
// after the change is timed; its passes are the counter.
void BM_ResolveCooling(benchmark::State& state) {
    const auto method = static_cast<HarnessMethod>(state.range(0));
    const bool warm = state.range(1) != 0;
    time_solutions(state, method, [&](std::FILE* out) {
        if (!open_cooling()) return false;
        if (warm) {
            solve_loaded_network(method, out);
        } else {
            for_each_network_element([](NetworkElement* e) { e->starting_flow() = 0; });
        }
        widen_cooling_header();
        return true;
    });
}
// Methods: 0 Sequential, 1 Single Loop, 2 Matrix; from nothing (0) and from the last solution (1).
BENCHMARK(BM_ResolveCooling)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The programs ask for their heap in large pages before their static objects are made; the
// solutions timed here run as theirs do.
[[gnu::constructor(101)]] static void heap_before_static_objects() { plat::prefer_large_pages(); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
