// Switching branches through the branch-file cache, as the solver does for every branch in every
// iteration: a store and a load deep-copy each record and owned text.
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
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

void BM_SwitchBranches(benchmark::State& state) {
    reset_branch_files_state();
    const int components = static_cast<int>(state.range(0));
    for (int n = 1; n <= 2; ++n) {
        make_branch(components);
        store_branch(n);
    }
    int current = 2;
    for (auto _ : state) {
        const int next = current == 1 ? 2 : 1;
        store_branch(current);
        load_branch(next);
        current = next;
    }
    release_branch_records(&current_branch_head);
    reset_branch_files_state();
}
BENCHMARK(BM_SwitchBranches)->Arg(5)->Arg(50);

void BM_WriteBranchFileBytes(benchmark::State& state) {
    make_branch(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(branch_file_bytes());
    release_branch_records(&current_branch_head);
}
BENCHMARK(BM_WriteBranchFileBytes)->Arg(50);

}  // namespace
