// Switching branches through the branch-file cache, as the solver does for every branch in every
// pass: the current branch is stored and the next one loaded. The cache holds two branches or a
// few hundred (one working file per branch of a large network, the case users meet), so that the
// cost of finding an entry shows. Moving a trial copy level over another is the solver's step
// back to an earlier trial.
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"

#include <benchmark/benchmark.h>

namespace {

void make_branch(int components) {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    current_branch_head.kind = 10;
    BRANCH* last = &current_branch_head;
    for (int i = 0; i < components; ++i) {
        BRANCH* r = new BRANCH;
        init_record(r, 1);
        clear_branch_record(r);
        r->kind = 100;
        r->owned_text_4 = duplicate_owned_text("::A_LONG_LIBRARY_COMPONENT_NAME.LSD");
        last->next = r;
        r->previous = last;
        last = r;
    }
    last->next = &current_branch_head;
    current_branch_head.previous = last;
    current_branch_head.branch_k_factor = components;
}

// Arguments: branches in the cache, components per branch.
void BM_SwitchBranches(benchmark::State& state) {
    reset_branch_files_state();
    const int branches = static_cast<int>(state.range(0));
    const int components = static_cast<int>(state.range(1));
    for (int n = 1; n <= branches; ++n) {
        make_branch(components);
        store_branch(n);
    }
    int current = branches;
    for (auto _ : state) {
        const int next = current % branches + 1;
        // The solver changes a value of the branch it leaves.
        current_branch_head.branch_k_factor += 1.0;
        store_branch(current);
        load_branch(next);
        current = next;
    }
    release_branch_records(&current_branch_head);
    reset_branch_files_state();
}
BENCHMARK(BM_SwitchBranches)->ArgsProduct({{2, 300}, {5, 50}});

// The solver's trial copies of one branch: a load of a copy not yet made makes it from the copy
// below, the trial's change is stored into it, and a store into copy 0 brings the copies above up
// to date. Arguments: components per branch, copies above copy 0.
void BM_TrialCopies(benchmark::State& state) {
    reset_branch_files_state();
    const int components = static_cast<int>(state.range(0));
    const int above = static_cast<int>(state.range(1));
    make_branch(components);
    store_branch(1);
    for (auto _ : state) {
        for (int copy = 1; copy <= above; ++copy) {
            Network.CurrentElement = 0;
            load_branch(1, copy);
            current_branch_head.branch_k_factor += 1.0;
            store_branch(1, copy);
        }
        Network.CurrentElement = 0;
        load_branch(1, 0);
        current_branch_head.branch_k_factor += 1.0;
        store_branch(1, 0);
        remove_branch_backups(1, 0);
        for (int copy = 2; copy <= above; ++copy) remove_branch_backups(copy, 0);
    }
    release_branch_records(&current_branch_head);
    reset_branch_files_state();
}
BENCHMARK(BM_TrialCopies)->ArgsProduct({{5, 50}, {2}});

// Every branch of a network kept at trial copy 1 and moved to copy 2 and back: the cost of one
// move of the whole level. Argument: branches.
void BM_RenameCopyLevel(benchmark::State& state) {
    reset_branch_files_state();
    const int branches = static_cast<int>(state.range(0));
    for (int n = 1; n <= branches; ++n) {
        make_branch(5);
        store_branch(n, 1);
    }
    int level = 1;
    for (auto _ : state) {
        rename_cached_copy(level, 3 - level, 0);
        level = 3 - level;
    }
    release_branch_records(&current_branch_head);
    reset_branch_files_state();
}
BENCHMARK(BM_RenameCopyLevel)->Arg(300)->Arg(3000);

void BM_WriteBranchFileBytes(benchmark::State& state) {
    make_branch(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(branch_file_bytes());
    release_branch_records(&current_branch_head);
}
BENCHMARK(BM_WriteBranchFileBytes)->Arg(50);

}  // namespace
