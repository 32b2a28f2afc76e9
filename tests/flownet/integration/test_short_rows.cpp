// The Matrix method solves each pass's system from short route rows: every entry's row less the
// row of the entry it grew from, made from the changes between their routes without the whole
// rows. Differencing rows leaves a linear system's solution as it is, so on drawn rings and grids
// every pass's short system must be the one made from the whole rows gathered apart, value for
// value, its corrections must equal, within rounding, those from the whole route rows, and it
// holds a few couplings a row where the whole one held a good part of the network in each. The
// routes themselves are walked on from one another, and each must be the route walked afresh
// from the reference.
#include "large_network_drawing.h"

#include <filesystem>

#include "solver/matrix_method.h"
#include "support/test_paths.h"

namespace {

using ShortRouteRows = DemoTest;
using namespace large_networks;

struct ShortRowCase {
    Case network;
    double most_couplings_a_row;   // of the short system, over every row of every pass
    double most_route_share;       // the routes held, of the couplings of one pass's whole rows
};

const ShortRowCase kCases[] = {
    {{"ring of 100 equal pipes, one supply, deliveries to 90 psia", false, 100, false, false, false, 90.0}, 5.0, 0.2},
    {{"ring of 100 mixed pipes, two supplies, tee friction, deliveries to 90 psia", false, 100, true, true, true, 90.0}, 5.0, 0.2},
    {{"10x10 grid of equal pipes, one supply, a delivery to 90 psia", true, 10, false, false, false, 90.0}, 6.0, 0.75},
    {{"10x10 grid of mixed pipes, two supplies, tee friction, given deliveries", true, 10, true, true, true}, 6.0, 0.75},
};

TEST_F(ShortRouteRows, EveryPassCorrectsAsTheWholeRowsDo) {
    for (const ShortRowCase& sc : kCases) {
        const Case& c = sc.network;
        begin_built_network();
        Drawing g(c.tee_friction);
        if (c.grid) draw_grid(g, c);
        else draw_ring(g, c);
        join_adjacent_elements();
        ASSERT_TRUE(built_network_faults().empty()) << c.name;
        ShortRowCheckForTests = ShortRowCheck{};
        ShortRowCheckForTests.on = true;
        const HarnessResult r = solve_saved_network("C:\\PVN4TEMP\\ROWS.NET");
        const ShortRowCheck check = ShortRowCheckForTests;
        ShortRowCheckForTests = ShortRowCheck{};
        EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.message;
        expect_matches(g.d, c.name);
        EXPECT_GT(check.passes, 0) << c.name;
        EXPECT_LE(check.largest_difference, 1e-9) << c.name;
        // The short system made from the routes' changes is, value for value, the one made from
        // the whole rows.
        EXPECT_GT(check.systems_compared, 0) << c.name;
        EXPECT_EQ(check.systems_apart, 0) << c.name << " of " << check.systems_compared;
        // Each route is walked on from the last; walked afresh, every one reads the same.
        EXPECT_GT(check.routes_walked, 0) << c.name;
        EXPECT_EQ(check.routes_apart, 0) << c.name << " of " << check.routes_walked;
        const double whole = static_cast<double>(check.full_couplings) / std::max(check.rows, 1L);
        const double short_rows = static_cast<double>(check.short_couplings) / std::max(check.rows, 1L);
        EXPECT_LE(short_rows, sc.most_couplings_a_row) << c.name << ": whole rows " << whole;
        EXPECT_LT(short_rows, whole) << c.name;
        // The entry and junction routes are kept as their changes from one another: a few values
        // a route instead of a good part of the network in each.
        EXPECT_LE(static_cast<double>(check.most_route_values), sc.most_route_share * check.most_pass_couplings)
            << c.name << ": routes held " << check.most_route_values << ", whole rows of a pass "
            << check.most_pass_couplings;
    }
}

// A 7 by 7 lattice written by the checking kit, with sixteen given ends along its edges (supplies
// at 100 psia, deliveries at 94 to 96): each given end's row runs to the reference across the
// lattice, and the rows that differ from it by a few cells keep most of their paths once
// differenced. Taken from one another down to the cells, the loop rows correct every pass as the
// whole rows do, and hold a third of the couplings.
TEST_F(ShortRouteRows, LoopRowsOfALatticeWithGivenEndsComeDownToItsCells) {
    const std::string file = (std::filesystem::path(pvn_test::test_dir()) / "LATTICE7.NET").string();
    ShortRowCheckForTests = ShortRowCheck{};
    ShortRowCheckForTests.on = true;
    std::FILE* out = std::tmpfile();
    const HarnessResult r = run_netsolve(file, HarnessMethod::Matrix, 1, out);
    std::fclose(out);
    const ShortRowCheck check = ShortRowCheckForTests;
    ShortRowCheckForTests = ShortRowCheck{};
    EXPECT_EQ(r.exit_code, 0) << r.message;
    ASSERT_GT(check.passes, 0);
    EXPECT_LE(check.largest_difference, 1e-9);
    EXPECT_EQ(check.systems_apart, 0) << "of " << check.systems_compared;
    const double whole = static_cast<double>(check.full_couplings) / std::max(check.rows, 1L);
    const double short_rows = static_cast<double>(check.short_couplings) / std::max(check.rows, 1L);
    EXPECT_LE(short_rows, whole / 3) << "whole rows " << whole;
}

}  // namespace
