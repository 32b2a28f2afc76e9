// Looped water networks against the Newton calculation of water_network_reference.h (textbook
// Darcy-Weisbach and Colebrook, and the solver's junction rule).
#include "integration_fixture.h"
#include "water_network_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "solver/harness.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace water_reference;
using LoopReference = IntegrationTest;

// A network on the editor's grid with the same network for the reference: junctions (kind and
// cell), then branches of 6 in schedule 40 pipes with their ends. The leg L/D at each end follows
// the kind: kind 3 lacks leg 4, kind 4 leg 2, kind 5 leg 3, kind 6 leg 1, and the leg opposite
// the missing one (the branch leg) has L/D 50, the run legs 10.
struct JunctionPlan {
    int32_t kind;
    int col, row;
};
Built build_plan(const std::vector<JunctionPlan>& junctions, const std::vector<BranchPlan>& branches) {
    begin_built_network();
    for (const JunctionPlan& j : junctions) add_junction(j.kind, j.col, j.row);
    Built built;
    for (const BranchPlan& p : branches) {
        BranchSpec b;
        b.name = p.name;
        b.fluid = water_fluid(60.0, 100.0);
        double total = 0;
        for (double l : p.lengths) {
            b.components.push_back(pipe(6.065, l));
            total += l;
        }
        if (p.in.node < 0) b.inlet_pressure = p.in.pressure;
        if (p.out.node < 0) b.outlet_pressure = p.out.pressure;
        built.numbers.push_back(add_branch(b, p.col, p.row, p.heading));
        built.ref.pipes.push_back({p.in, p.out, total});
    }
    built.ref.nodes = static_cast<int>(junctions.size());
    join_adjacent_elements();
    return built;
}


// A ring of four tees on the corners of a square, two pipes in each ring branch, the supply into
// the top-left tee from above and deliveries out of the other three: twelve pipes, one loop.
Built build_ring() {
    return build_plan({{6, 1, 1}, {5, 3, 1}, {5, 3, 3}, {6, 1, 3}},
                      {
                          {"Supply", {60, 60}, 1, 0, Heading::South, free_end(100.0), leg(0, 10)},
                          {"Top", {120, 130}, 2, 1, Heading::East, leg(0, 50), leg(1, 50)},
                          {"Right", {100, 80}, 3, 2, Heading::South, leg(1, 10), leg(2, 10)},
                          {"Bottom", {150, 140}, 2, 3, Heading::West, leg(2, 50), leg(3, 50)},
                          {"Left", {90, 110}, 1, 2, Heading::North, leg(3, 10), leg(0, 10)},
                          {"Out 1", {100}, 3, 0, Heading::North, leg(1, 10), free_end(88.0)},
                          {"Out 2", {100}, 3, 4, Heading::South, leg(2, 10), free_end(86.0)},
                          {"Out 3", {120}, 1, 4, Heading::South, leg(3, 10), free_end(80.0)},
                      });
}

// Two loops side by side: tees A B C over D E F, the supply into A from above, deliveries out of
// C (up), D and F (down): eleven branches, twelve pipes, two loops, four supply and demand points.
Built build_two_loops() {
    return build_plan({{6, 1, 1}, {4, 3, 1}, {5, 5, 1}, {6, 1, 3}, {3, 3, 3}, {5, 5, 3}},
                      {
                          {"Supply", {60, 60}, 1, 0, Heading::South, free_end(100.0), leg(0, 10)},
                          {"A-B", {200}, 2, 1, Heading::East, leg(0, 50), leg(1, 10)},
                          {"B-C", {250}, 4, 1, Heading::East, leg(1, 10), leg(2, 50)},
                          {"D-E", {200}, 2, 3, Heading::East, leg(3, 50), leg(4, 10)},
                          {"E-F", {300}, 4, 3, Heading::East, leg(4, 10), leg(5, 50)},
                          {"A-D", {150}, 1, 2, Heading::South, leg(0, 10), leg(3, 10)},
                          {"B-E", {150}, 3, 2, Heading::South, leg(1, 50), leg(4, 50)},
                          {"C-F", {150}, 5, 2, Heading::South, leg(2, 10), leg(5, 10)},
                          {"C out", {100}, 5, 0, Heading::North, leg(2, 10), free_end(88.0)},
                          {"D out", {100}, 1, 4, Heading::South, leg(3, 10), free_end(85.0)},
                          {"F out", {120}, 5, 4, Heading::South, leg(5, 10), free_end(82.0)},
                      });
}

void expect_matches_reference(Built (*build)(), HarnessMethod m, const char* name) {
    Built built = build();
    ASSERT_TRUE(built_network_faults().empty()) << name;
    const std::vector<double> expected = built.ref.solve();
    HarnessResult r;
    const std::vector<double> got = solved_flows(built, m, &r);
    EXPECT_EQ(r.exit_code, 0) << name;
    for (size_t b = 0; b < got.size(); ++b)
        // A branch's own inlet need not be the reference's: the magnitudes are compared, and the
        // balance at the tees fixes the directions.
        EXPECT_NEAR(std::fabs(got[b]), std::fabs(expected[b]), 0.005 * std::fabs(expected[b])) << name << " branch " << b;
}

TEST_F(LoopReference, SingleLoopMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::SingleLoop, "ring, Single Loop");
}
TEST_F(LoopReference, SequentialMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::Sequential, "ring, Sequential");
}
TEST_F(LoopReference, SequentialMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::Sequential, "two loops, Sequential");
}
TEST_F(LoopReference, MatrixMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::Matrix, "ring, Matrix");
}
TEST_F(LoopReference, MatrixMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::Matrix, "two loops, Matrix");
}
// The branch between the loops carries a small flow: its pressure drop is a few hundredths of a
// psi, so the loops have to close to the convergence limit, not just near it.
TEST_F(LoopReference, SingleLoopMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::SingleLoop, "two loops, Single Loop");
}

}  // namespace
