// Axis scales of the curve graphs: tick scales, multipliers, the top of the y values, the part of
// the y axis below zero, the extremes of value lists and the tick label offsets.
#include "graph_harness.h"

#include <cmath>
#include <limits>

using namespace dr_graph;
using graph_test::GraphTest;

// Each case pins the unit as a power of ten and the step as 1 or 2. A span of up to 10 units takes
// step 1, one of up to 20 takes step 2, and a larger one moves to the next unit: 20 gives 10 ticks
// of 2, but 21 gives 3 ticks of 10.
TEST_F(GraphTest, TickScaleOfASpan) {
    struct Case { double span, unit, step; int count; };
    const Case kCases[] = {
        {7.3, 1, 1, 8},     {15, 1, 2, 8},       {20, 1, 2, 10},    {21, 10, 1, 3},
        {25, 10, 1, 3},     {10, 1, 1, 10},      {1.0, 0.1, 1, 10}, {0.37, 0.1, 1, 4},
        {123456, 10000, 2, 7}, {5e7, 1e7, 1, 5}, {1e8, 1e7, 1, 10},
    };
    for (const Case& c : kCases) {
        double unit = 0, step = 0;
        int count = 0;
        ASSERT_TRUE(find_ticks_and_mults(c.span, 1.0, 2.0, 1.0, unit, step, count)) << c.span;
        EXPECT_NEAR(unit, c.unit, c.unit * 1e-12) << "span " << c.span;
        EXPECT_EQ(step, c.step) << "span " << c.span;
        EXPECT_EQ(count, c.count) << "span " << c.span;
        // The factor 1 + 1e-9 absorbs the rounding in the unit, so that 10 ticks of 0.1 still
        // count as reaching a span of 1.0.
        EXPECT_GE(count * step * unit * (1 + 1e-9), c.span) << "the ticks reach the span " << c.span;
    }
    // The unit carries the rounding of its repeated products.
    double unit = 0, step = 0;
    int count = 0;
    ASSERT_TRUE(find_ticks_and_mults(0.0123, 1.0, 2.0, 1.0, unit, step, count));
    // Compared exactly, unlike the table above: 0.1 * 0.1 in doubles is not 0.01. The caption
    // check below needs this inexact value to print as a plain 1e-2 all the same.
    EXPECT_EQ(unit, 0.010000000000000002);
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(count, 2);
    std::string caption;
    ASSERT_TRUE(format_label("Flow", unit, caption));
    EXPECT_EQ(caption, "Flow [x 1e-2]");
}

TEST_F(GraphTest, ASpanWithoutAScaleIsRefused) {
    const double kSpans[] = {0.0, -1.0, -1e-300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double span : kSpans) {
        // The -7 values stand for untouched outputs. A refused span must leave the count as the
        // caller had it.
        double unit = -7, step = -7;
        int count = -7;
        EXPECT_FALSE(find_ticks_and_mults(span, 1.0, 2.0, 1.0, unit, step, count)) << span;
        EXPECT_EQ(count, -7) << span;
    }
    // Extreme but positive spans still get a scale.
    for (double span : {1e-300, 1e300}) {
        double unit = 0, step = 0;
        int count = 0;
        EXPECT_TRUE(find_ticks_and_mults(span, 1.0, 2.0, 1.0, unit, step, count)) << span;
    }
    // The smallest double ends the search one way or the other.
    double unit = 0, step = 0;
    int count = 0;
    // The result is not checked, since either answer is accepted; the test only needs the call to
    // return instead of searching forever.
    find_ticks_and_mults(4.9e-324, 1.0, 2.0, 1.0, unit, step, count);
}

TEST_F(GraphTest, NextWholeNumber) {
    // An excess of 5e-11 over 3 counts as rounding noise and stays 3, while an excess of 1e-7 is
    // real and goes up to 4. Whole numbers and zero stay as they are.
    const std::pair<double, double> kCases[] = {{3.00000000005, 3}, {3.0000001, 4}, {0.5, 1}, {0, 0}, {10, 10}};
    for (auto [x, n] : kCases) EXPECT_EQ(next_whole(x), n) << x;
}

TEST_F(GraphTest, MultiplierShownInTheCaption) {
    struct Case { double unit, step, shown_unit, shown_step; };
    // The product of unit and step is the same before and after: 10 x 2 becomes 1 x 20, and 100 x
    // 1 becomes 10 x 10. The units 0.1, 1 and 1000 pass through unchanged.
    const Case kCases[] = {
        {1, 1, 1, 1}, {1000, 2, 1000, 2}, {0.1, 1, 0.1, 1}, {10, 2, 1, 20}, {100, 1, 10, 10},
    };
    for (const Case& c : kCases) {
        double u = 0, s = 0;
        adjust_mults(c.unit, c.step, u, s);
        EXPECT_EQ(u, c.shown_unit) << c.unit;
        EXPECT_EQ(s, c.shown_step) << c.unit;
    }
}

TEST_F(GraphTest, TopOfTheYValuesFollowsTheRangeChoice) {
    // No choice made: "Applicable Range".
    EXPECT_EQ(get_the_rightymax(7.3), 7.3);
    toggle_extent(1);   // "Range Of Data"
    // With this choice the value rises to the top of its own tick scale: 7.3 needs 8 ticks of 1,
    // and 15 needs 8 ticks of 2, which is 16. Zero and negative values have no scale and come back
    // unchanged.
    EXPECT_EQ(get_the_rightymax(7.3), 8.0);
    EXPECT_EQ(get_the_rightymax(15), 16.0);
    EXPECT_EQ(get_the_rightymax(0.0), 0.0);
    EXPECT_EQ(get_the_rightymax(-3.5), -3.5);
    toggle_extent(0);
    EXPECT_EQ(get_the_rightymax(15), 15.0);
}

TEST_F(GraphTest, YAxisBelowZeroInSignedGraphs) {
    // (low, high) -> the y axis from its bottom to its top in a number of intervals.
    struct Case { double low, high, bottom, top; int intervals; };
    // For -3.2 to 7.5 the span is 10.7, so the step is 2 and the axis runs from -4 to 8 in 6
    // intervals. With high at zero or above, a low that falls on a tick gets one more step below
    // it: -4 goes down to -6. With both ends negative it does not, so -10 stays the bottom.
    const Case kCases[] = {
        {-3.2, 7.5, -4, 8, 6},
        {-4, 7.5, -6, 8, 7},
        {-10, -2, -10, 0, 10},
        {-0.5, 0.2, -0.6, 0.2, 8},
        {-5, 0, -6, 0, 6},
        {0.5, 7.3, 0, 8, 8},
    };
    for (const Case& c : kCases) {
        const double span = calculate_range(-1, c.low, c.high);
        double unit = 0, step = 0, depth = 0;
        int count = 0, out = 0;
        ASSERT_TRUE(find_ticks_and_mults(span, 1.0, 2.0, 1.0, unit, step, count)) << c.low;
        ASSERT_TRUE(adjust_y_ticks(-1, c.low, c.high, count, unit, step, out, depth)) << c.low;
        EXPECT_NEAR(-depth, c.bottom, 1e-9) << c.low << ", " << c.high;
        // The intervals are counted from the bottom, so the depth is taken off to get the top: for
        // -4 to 7.5 that is 7 x 2 - 6 = 8. The adjusted count can exceed the one passed in, here 7
        // against 6.
        EXPECT_NEAR(out * step * unit - depth, c.top, 1e-9) << c.low << ", " << c.high;
        EXPECT_EQ(out, c.intervals) << c.low << ", " << c.high;
    }
    // Low -5 with high exactly 0: span 5, r = 6, depth 6, count 6.
    EXPECT_EQ(calculate_range(-1, -5, 0), 5.0);
    double depth = 0;
    int out = 0;
    ASSERT_TRUE(adjust_y_ticks(-1, -5, 0, 5, 1, 1, out, depth));
    EXPECT_EQ(depth, 6.0);
    EXPECT_EQ(out, 6);
}

TEST_F(GraphTest, YSpanAndDepthByMode) {
    struct Case { int mode; double low, high, span; };
    // Mode 1 ignores the low value, so -4 to 9 spans 9. Mode -1 measures from zero when both
    // values have the same sign, and from low to high when they straddle it.
    const Case kCases[] = {
        {1, -4, 9, 9}, {-1, 2, 9, 9}, {-1, -9, -2, 9}, {-1, -3, 4, 7}, {-1, -3, 0, 3},
    };
    for (const Case& c : kCases) EXPECT_EQ(calculate_range(c.mode, c.low, c.high), c.span) << c.mode << " " << c.low;

    double depth = -1;
    int out = 0;
    // Mode 1 passes the count of 5 through and writes a depth of zero over the -1 set above.
    ASSERT_TRUE(adjust_y_ticks(1, -4, 9, 5, 1, 2, out, depth));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(depth, 0.0);
    EXPECT_FALSE(adjust_y_ticks(0, 0, 9, 5, 1, 2, out, depth)) << "mode 0 has no y axis";
    EXPECT_FALSE(adjust_y_ticks(2, 0, 9, 5, 1, 2, out, depth));
}

TEST_F(GraphTest, ExtremesOfAValueList) {
    double a = 0, b = 0, c = 0, d = 0;
    // The list alternates x and y, and the four numbers after it are the starting extremes in the
    // order of the outputs. The x values 3 and -1 widen 2..2 to -1..3; the y values 5 and 7 leave
    // the low start of 4 and raise the high one to 7. An empty list returns the starts, and an
    // unpaired value is refused.
    ASSERT_TRUE(find_min_and_max({3, 5, -1, 7}, 2, 2, 4, 4, a, b, c, d));
    EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{-1, 3, 4, 7}));
    ASSERT_TRUE(find_min_and_max({}, 1, 2, 3, 4, a, b, c, d));
    EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_FALSE(find_min_and_max({1, 2, 3}, 0, 0, 0, 0, a, b, c, d));
}

TEST_F(GraphTest, RangeReplacedInACoefficientList) {
    Reals out;
    // The valid range is the last two values whatever the curve type, so lists of seven and of six
    // are both accepted and other lengths are refused.
    ASSERT_TRUE(set_range({1, 2, 3, 4, 5, 6, 7}, 10, 20, out));
    EXPECT_EQ(out, (Reals{1, 2, 3, 4, 5, 10, 20}));
    ASSERT_TRUE(set_range({1, 2, 3, 4, 5, 6}, 10, 20, out));
    EXPECT_EQ(out, (Reals{1, 2, 3, 4, 10, 20}));
    EXPECT_FALSE(set_range({1, 2, 3, 4, 5}, 10, 20, out));
    EXPECT_FALSE(set_range({1, 2, 3, 4, 5, 6, 7, 8}, 10, 20, out));
}

TEST_F(GraphTest, ModeDependentLimits) {
    double v = 0;
    // An empty list is an error for max_r2, while min_r2 answers 0.0 for it below. The same list
    // gives different limits by mode.
    EXPECT_FALSE(max_r2(1, {}, v));
    ASSERT_TRUE(max_r2(-1, {-2.5, 0.0}, v));
    EXPECT_EQ(v, -2.5);
    ASSERT_TRUE(max_r2(1, {-2.5, 0.0}, v));
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(min_r2(-1, {-2.5, 0.0}), -2.5);
    EXPECT_EQ(min_r2(-1, {3.0, 0.0}), 0.0);
    EXPECT_EQ(min_r2(-1, {}), 0.0);
    EXPECT_EQ(min_r2(1, {-2.5, 0.0}), 0.0);
}

TEST_F(GraphTest, TheFirstTickOffsetOfADrawingStays) {
    set_x_tickoffset(14);
    set_x_tickoffset(20);
    set_y_tickoffset(9);
    set_y_tickoffset(30);
    int x = 0, y = 0;
    ASSERT_TRUE(graphs::graphindex("xtickoffset", x));
    ASSERT_TRUE(graphs::graphindex("ytickoffset", y));
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 9);
    // The later calls neither overwrite the first value nor append a second entry under the same
    // name.
    EXPECT_EQ(graphs::store().graphindex.size(), 2u);
}
