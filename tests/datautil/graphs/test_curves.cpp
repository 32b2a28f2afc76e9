// Curve evaluation and the plotted point lists: samples, the position of the data against the
// valid range, the solid and dotted parts with their markers, and arithmetic faults.
#include "graph_harness.h"

#include "fitarith.h"

#include <cmath>

using namespace dr_graph;
using graph_test::GraphTest;

namespace {

struct Pair { double x, y; };

std::vector<Pair> pairs(const Reals& list) {
    std::vector<Pair> out;
    for (size_t i = 0; i + 1 < list.size(); i += 2) out.push_back({list[i], list[i + 1]});
    return out;
}

// A resistance-like curve of type 1, positive for x > 0: 1 + 8/x + 0.5 x.
const Reals kType1 = {1, 8, 0, 0.5, 0, 3, 6};

double type1(double x) { return 1 + 8 / x + 0.5 * x; }

// The x range a point list covers.
std::pair<double, double> x_span(const Reals& list) {
    double lo = 1e300, hi = -1e300;
    for (const Pair& p : pairs(list)) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return {lo, hi};
}

}  // namespace

TEST_F(GraphTest, SolidSampleOfAPumpCurve) {
    // H = 10 - Q^2 from 0 to 2.
    const Reals coefs = {10, 0, -1, 0, 0, 2};
    const auto pts = pairs(generate_line_points(1, 3, coefs));
    ASSERT_EQ(pts.size(), 51u);
    EXPECT_NEAR(pts.front().x, 2.0, 1e-12) << "the list starts at the last point computed";
    EXPECT_NEAR(pts.front().y, 6.0, 1e-11);
    EXPECT_EQ(pts.back().x, 0.0);
    EXPECT_EQ(pts.back().y, 10.0);
    EXPECT_NEAR(pts[49].x - pts[50].x, 0.04, 1e-15);

    // Over 0 to 5 the curve falls below zero beyond the square root of 10.
    const Reals wide = {10, 0, -1, 0, 0, 5};
    for (const Pair& p : pairs(generate_line_points(1, 3, wide)))
        if (p.x > std::sqrt(10.0)) {
            EXPECT_EQ(p.y, 0.0) << "mode 1 at x = " << p.x;
        }
    const auto signed_pts = pairs(generate_line_points(-1, 3, wide));
    EXPECT_NEAR(signed_pts.front().x, 5.0, 1e-12);
    EXPECT_NEAR(signed_pts.front().y, -15.0, 1e-10);
}

TEST_F(GraphTest, CurveValueOfEachForm) {
    struct Case { int mode, type; Reals coefs; double x, y; };
    const Case kCases[] = {
        {1, 2, {0, 0, 0, 0, 1, 0, 9}, 2.0, 0.0625},             // E divided by x four times
        {1, 2, {1, 2, 4, 8, 16, 0, 9}, 2.0, 5.0},               // 1 + 1 + 1 + 1 + 1
        {1, 1, {1, 8, 4, 0.5, 0.25, 0, 9}, 2.0, 1 + 4 + 1 + 1 + 1},
        {1, 3, {10, 1, -1, 0.5, 0, 9}, -2.0, 10 - 2 - 4 - 4},   // negative x like positive, mode 1 floors at 0
        {-1, 3, {10, 1, -1, 0.5, 0, 9}, 2.0, 10 + 2 - 4 + 4},
        {-1, 3, {1, 0, -1, 0, 0, 9}, 3.0, -8.0},
        {1, 3, {1, 0, -1, 0, 0, 9}, 3.0, 0.0},
    };
    for (const Case& c : kCases) {
        double y = -99;
        ASSERT_TRUE(calc_pt(c.mode, c.type, c.x, c.coefs, y)) << "type " << c.type;
        EXPECT_DOUBLE_EQ(y, std::max(c.y, c.mode == -1 ? c.y : 0.0)) << "type " << c.type << " x " << c.x;
    }
    double y = 0;
    EXPECT_FALSE(calc_pt(1, 3, 1.0, {1, 2, 3, 4, 5, 6, 7}, y)) << "type 3 takes six values";
    EXPECT_FALSE(calc_pt(1, 1, 1.0, {1, 2, 3, 4, 5, 6}, y)) << "type 1 takes seven values";
    EXPECT_FALSE(calc_pt(1, 4, 1.0, {1, 2, 3, 4, 5, 6, 7}, y));
    EXPECT_TRUE(generate_line_points(1, 4, {1, 2, 3, 4, 5, 6, 7}).empty());
    EXPECT_TRUE(generate_line_points(1, 1, {1, 2, 3, 4, 5, 6}).empty()) << "list too short";
}

TEST_F(GraphTest, DottedSampleHasAHundredAndOnePoints) {
    const auto pts = pairs(generate_dotted_points(1, 1, kType1));
    ASSERT_EQ(pts.size(), 101u);
    EXPECT_NEAR(pts.front().x, 6.0, 1e-12);
    EXPECT_EQ(pts.back().x, 3.0);
    EXPECT_FALSE(store().dotted_now) << "the flag goes with the sampling";
    EXPECT_TRUE(generate_dotted_points(1, 3, {10, 0, -1, 0, 0, 2}).empty()) << "a pump curve is never dotted";
    EXPECT_TRUE(generate_dotted_points(1, 1, {1, 8, 0, 0.5, 0, 6, 6}).empty()) << "a range of no width";
}

TEST_F(GraphTest, PositionOfTheDataAgainstTheValidRange) {
    struct Case { double xmin, xmax; int pos_case; };
    const Case kCases[] = {
        {1, 5, 1}, {4, 5, 2}, {4, 8, 3}, {7, 9, 4}, {1, 2, 5}, {1, 8, 6},
        {1, 3, 5},   // data ending exactly at the start of the range
        {6, 9, 4},   // data starting exactly at its end
        {3, 6, 1},   // the data exactly the valid range
    };
    for (const Case& c : kCases) EXPECT_EQ(pick_mode(c.xmin, c.xmax, 3, 6), c.pos_case) << c.xmin << " to " << c.xmax;
}

TEST_F(GraphTest, RangeOfDataListsByCase) {
    toggle_extent(1);
    const double ytop = 100;
    struct Expect {
        double xmin, xmax;
        std::pair<double, double> solid;    // x span of the solid list ({0,0}: empty)
        std::pair<double, double> dotted;   // x span of the dotted list
        Reals markers;
    };
    const Expect kCases[] = {
        {1, 8, {3, 6}, {1, 8}, {3, type1(3), 6, type1(6)}},   // case 6
        {1, 2, {0, 0}, {1, 2}, {}},                           // case 5
        {1, 5, {3, 5}, {1, 3}, {3, type1(3)}},                // case 1
        {4, 5, {3, 5}, {0, 0}, {3, type1(3)}},                // case 2
        {4, 8, {3, 6}, {6, 8}, {3, type1(3), 6, type1(6)}},   // case 3
    };
    for (const Expect& e : kCases) {
        DataLists lists;
        ASSERT_TRUE(find_data_lists(1, 1, e.xmin, e.xmax, 0.0, ytop, kType1, lists)) << e.xmin;
        if (e.solid.second == 0) {
            EXPECT_TRUE(lists.solid.empty()) << e.xmin;
        } else {
            auto [lo, hi] = x_span(lists.solid);
            EXPECT_NEAR(lo, e.solid.first, 1e-9) << e.xmin;
            EXPECT_NEAR(hi, e.solid.second, 1e-9) << e.xmin;
        }
        if (e.dotted.second == 0) {
            EXPECT_TRUE(lists.dotted.empty()) << e.xmin;
        } else {
            auto [lo, hi] = x_span(lists.dotted);
            EXPECT_NEAR(lo, e.dotted.first, 1e-9) << e.xmin;
            EXPECT_NEAR(hi, e.dotted.second, 1e-9) << e.xmin;
        }
        ASSERT_EQ(lists.markers.size(), e.markers.size()) << e.xmin;
        for (size_t i = 0; i < e.markers.size(); ++i) EXPECT_DOUBLE_EQ(lists.markers[i], e.markers[i]) << e.xmin;
    }
}

TEST_F(GraphTest, DataAboveTheValidRangeKeepOnlyWhatFitsTheBox) {
    toggle_extent(1);
    // Case 4: 1 + 8/x + x/2 is 5.17 at 3, 5.33 at 6, 5.5 at 6.56 and 5.64 at 7, rising beyond 4.
    struct Case { double ytop; Reals markers; bool gap_shown; };
    const Case kCases[] = {
        {5.25, {3, type1(3)}, false},
        {5.5, {3, type1(3), 6, type1(6)}, true},
    };
    for (const Case& c : kCases) {
        DataLists lists;
        ASSERT_TRUE(find_data_lists(1, 1, 7, 9, 0.0, c.ytop, kType1, lists));
        EXPECT_FALSE(lists.solid.empty());
        for (const Pair& p : pairs(lists.solid)) {
            EXPECT_LE(p.y, c.ytop);
            EXPECT_GE(p.x, 3.0);
        }
        EXPECT_EQ(lists.markers, c.markers) << "top " << c.ytop;
        // Dotted: the data range 7 to 9 first, then the gap from 6 to 7 as far as it fits the box.
        const auto dotted = pairs(lists.dotted);
        ASSERT_GE(dotted.size(), 101u);
        EXPECT_NEAR(dotted[0].x, 9.0, 1e-9);
        EXPECT_EQ(dotted[100].x, 7.0);
        EXPECT_EQ(dotted.size() > 101u, c.gap_shown) << "top " << c.ytop;
        for (size_t i = 101; i < dotted.size(); ++i) {
            EXPECT_LE(dotted[i].y, c.ytop);
            EXPECT_GE(dotted[i].x, 6.0);
            EXPECT_LT(dotted[i].x, 6.57);
        }
    }
}

TEST_F(GraphTest, ApplicableRangeDrawsTheValidRangeOnly) {
    DataLists lists;
    ASSERT_TRUE(find_data_lists(1, 1, 1, 8, 0.0, 100, kType1, lists));
    EXPECT_TRUE(lists.dotted.empty());
    EXPECT_EQ(pairs(lists.solid).size(), 51u);
    EXPECT_EQ(lists.markers, (Reals{3, type1(3), 6, type1(6)}));
    EXPECT_EQ(lists.x_extent, 8.0) << "the extents start from the data";
    EXPECT_EQ(lists.y_high, 100.0);
    EXPECT_EQ(lists.y_low, 0.0);

    // A range of no width: no curve, the one end marked twice.
    ASSERT_TRUE(find_data_lists(1, 1, 1, 8, 0.0, 100, {1, 8, 0, 0.5, 0, 4, 4}, lists));
    EXPECT_TRUE(lists.solid.empty());
    EXPECT_EQ(lists.markers, (Reals{4, type1(4), 4, type1(4)}));
}

TEST_F(GraphTest, APumpCurveIsNeverDotted) {
    toggle_extent(1);
    const Reals pump = {10, 0, -1, 0, 0.5, 2};   // valid 0.5 to 2
    struct Case { double xmin, xmax; size_t markers; };
    const Case kCases[] = {{0, 3, 4}, {1, 3, 4}, {2.5, 3, 4}, {0, 0.4, 0}};
    for (const Case& c : kCases) {
        DataLists lists;
        ASSERT_TRUE(find_data_lists(1, 3, c.xmin, c.xmax, 0.0, 20, pump, lists)) << c.xmin;
        EXPECT_TRUE(lists.dotted.empty()) << c.xmin;
        EXPECT_EQ(lists.markers.size(), c.markers) << c.xmin;
    }
    // Case 3 still marks the end of the valid range.
    DataLists lists;
    ASSERT_TRUE(find_data_lists(1, 3, 1, 3, 0.0, 20, pump, lists));
    EXPECT_EQ(lists.markers, (Reals{0.5, 9.75, 2, 6}));
}

TEST_F(GraphTest, MarkerBandIsInclusive) {
    EXPECT_EQ(pick_point(1, 5.0, 5.0), (Reals{1, 5.0}));
    EXPECT_EQ(pick_point(1, 0.0, 5.0), (Reals{1, 0.0}));
    EXPECT_TRUE(pick_point(1, -1e-12, 5.0).empty());
    EXPECT_TRUE(pick_point(1, 5.0000001, 5.0).empty());
}

TEST_F(GraphTest, LowYOfSignedGraphs) {
    // A pressure drop that stays positive, and one that reaches -2.5.
    DataLists lists;
    ASSERT_TRUE(find_data_lists(-1, 1, 3, 6, 1.0, 10, kType1, lists));
    EXPECT_EQ(lists.y_low, 0.0);
    ASSERT_TRUE(find_data_lists(-1, 1, 3, 6, -2.5, 10, kType1, lists));
    EXPECT_EQ(lists.y_low, -2.5);
}

TEST_F(GraphTest, BoxAndJoinOfPointLists) {
    Reals kept;
    ASSERT_TRUE(limit_eqpoints({0, 0, 1, 5, 2, 6, -1, 1, 3, 2}, 0, 3, 0, 5, kept));
    EXPECT_EQ(kept, (Reals{0, 0, 1, 5, 3, 2}));
    EXPECT_FALSE(limit_eqpoints({1, 2, 3}, 0, 3, 0, 5, kept));
    Reals joined;
    ASSERT_TRUE(add_lists({}, {1, 2}, joined));
    EXPECT_EQ(joined, (Reals{1, 2}));
    EXPECT_FALSE(add_lists({1}, {1, 2}, joined));
}

TEST_F(GraphTest, AnArithmeticFaultAbandonsTheEvaluation) {
    // A resistance curve sampled from zero divides by zero.
    const Reals from_zero = {1, 8, 0, 0.5, 0, 0, 6};
    double y = 0;
    EXPECT_THROW(calc_pt(1, 1, 0.0, from_zero, y), fitarith::Fault);
    EXPECT_THROW(generate_line_points(1, 1, from_zero), fitarith::Fault);
    EXPECT_THROW(generate_dotted_points(1, 2, from_zero), fitarith::Fault);
    EXPECT_FALSE(store().dotted_now) << "the flag is cleared also when the sampling is abandoned";
    // An overflow of a cubic.
    EXPECT_THROW(calc_pt(-1, 3, 1e200, {0, 0, 0, 1, 0, 1}, y), fitarith::Fault);
}
