// Passes each method needs on a few fixed networks. The random source and the tick counter are
// fixed, so the counts are exact: a change that slows convergence (or speeds it up) shows here
// and the table is updated knowingly.
#include "integration_fixture.h"

#include "netbuild/network_builder.h"
#include "platform/seams.h"
#include "solver/harness.h"

#include <cstdio>
#include <functional>

namespace {

using PassCounts = IntegrationTest;

// Water, one tee: the supply from 100 psia through 200 ft, deliveries to 90 psia through 300 ft
// and to 85 psia through 400 ft, all 6 in schedule 40.
void build_tee() {
    begin_built_network();
    const FluidSpec water = water_fluid(60.0, 100.0);
    auto run = [&](const char* name, double length, int col, int row, Heading h, double pin, double pout) {
        BranchSpec b;
        b.name = name;
        b.fluid = water;
        b.components = {pipe(6.065, length)};
        b.inlet_pressure = pin;
        b.outlet_pressure = pout;
        add_branch(b, col, row, h);
    };
    add_junction(3, 1, 1);
    run("Supply", 200, 0, 1, Heading::East, 100.0, -127);
    run("Delivery 1", 300, 2, 1, Heading::East, -127, 90.0);
    run("Delivery 2", 400, 1, 0, Heading::North, -127, 85.0);
    join_adjacent_elements();
}

void build_ring(int branches) {
    begin_built_network();
    LoopSpec spec;
    spec.branches = branches;
    build_looped_network(spec);
}

struct Row {
    const char* network;
    std::function<void()> build;
    HarnessMethod method;
    int passes;
};

TEST_F(PassCounts, Table) {
    const Row rows[] = {
        {"tee", build_tee, HarnessMethod::Sequential, 9},
        // The Single Loop method moves a path's flow by its loop corrections alone: a few passes
        // more on the smallest networks, fewer on the larger rings.
        {"tee", build_tee, HarnessMethod::SingleLoop, 23},
        // The tee here balances to the rounding of its leg flows: the Matrix method's tee rows have
        // no imbalance to take.
        {"tee", build_tee, HarnessMethod::Matrix, 7},
        // The Sequential method stops on the pass whose loop closes within the tolerance. Its
        // searches measure the ring's closure against the junction as they found it in every
        // trial, no longer against the last trial's arrival: a few passes more.
        {"ring of 8", [] { build_ring(8); }, HarnessMethod::Sequential, 12},
        {"ring of 8", [] { build_ring(8); }, HarnessMethod::SingleLoop, 39},
        // The Matrix method ends on the first pass whose flows have settled and whose results
        // meet what the closing message asks of them, not when half the iteration limit runs out.
        {"ring of 8", [] { build_ring(8); }, HarnessMethod::Matrix, 9},
        {"ring of 20", [] { build_ring(20); }, HarnessMethod::Sequential, 9},
        {"ring of 20", [] { build_ring(20); }, HarnessMethod::SingleLoop, 174},
        {"ring of 20", [] { build_ring(20); }, HarnessMethod::Matrix, 11},
    };
    for (const Row& row : rows) {
        unsigned seed = 1;
        plat::seed_random(seed);
        plat::set_random_for_tests([seed]() mutable {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed / 65536u) % 32768u);
        });
        row.build();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(row.method, out);
        std::fclose(out);
        EXPECT_EQ(r.exit_code, 0) << row.network;
        EXPECT_EQ(r.passes, row.passes) << row.network << " method " << static_cast<int>(row.method);
    }
    plat::set_random_for_tests({});
}

}  // namespace
