// The drawing pieces on the recording context: ticks with their numbers, curve polylines, point
// marks, the grid, fonts and captions.
#include "graph_harness.h"

using namespace dr_graph;
using namespace graph_test;

namespace {

// The window draws into the recording, so rec must stay declared before win: members are built in
// the order they are declared, and win is built from rec.
struct Recorder {
    plat::RecordingDC rec{plat::DeviceInfo::screen(400, 300)};
    GraphWin win{rec, plat::Rect{0, 0, 400, 300}};
};

}  // namespace

TEST_F(GraphTest, YTicksRunUpFromTheXAxis) {
    Recorder r;
    set_sp_font(r.win, 1);
    // Tick k lies at row 255 - 34k, so six ticks end at 85. The numbers start at the first value
    // less the depth, 0 - 4 = -4, and grow by the step of 2 up to 6.
    ASSERT_TRUE(draw_axis_ticks(1, r.win, 6, 255, 55, 34, 0.0, 2.0, 4.0));
    const auto ls = lines_of(r.rec);
    const auto texts = calls(r.rec, "draw_text");
    const int kRows[] = {255, 221, 187, 153, 119, 85};
    const char* kNumbers[] = {"-4", "-2", "0", "2", "4", "6"};
    ASSERT_EQ(ls.size(), 6u);
    ASSERT_EQ(texts.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        // Each tick reaches 10 pixels to both sides of the axis column 55.
        EXPECT_EQ(ls[k].x1, 45);
        EXPECT_EQ(ls[k].x2, 65);
        EXPECT_EQ(ls[k].y1, kRows[k]);
        EXPECT_EQ(ls[k].y2, kRows[k]);
        EXPECT_EQ(texts[k]->text, kNumbers[k]);
        // Right-aligned, its lower right corner 3 left of the axis and 3 above the tick.
        EXPECT_EQ(texts[k]->args[2], 52);
        EXPECT_EQ(texts[k]->args[3], kRows[k] - 3);
        EXPECT_TRUE(texts[k]->flags & plat::DT_RIGHT);
    }
    int off = 0;
    ASSERT_TRUE(graphs::graphindex("ytickoffset", off));
    // The offset is the gap of 3 plus the text's width, measured while the tick font is still
    // selected. It is what write_y_label later needs to keep the caption clear of the numbers.
    EXPECT_EQ(off, 3 + r.rec.text_extent("-4").cx) << "the first number drawn gives the offset";
}

TEST_F(GraphTest, XTicksStartOneSpacingRightOfTheYAxis) {
    Recorder r;
    set_sp_font(r.win, 1);
    // Column k is 55 + 40(k + 1), and the first number is the start value itself. The last
    // argument, which lowers the numbers on the y axis, has no effect here: 99 leaves them at 0.5,
    // 1 and 1.5.
    ASSERT_TRUE(draw_axis_ticks(2, r.win, 3, 255, 55, 40, 0.5, 0.5, 99.0));
    const auto ls = lines_of(r.rec);
    const auto texts = calls(r.rec, "draw_text");
    const int kColumns[] = {95, 135, 175};
    const char* kNumbers[] = {"0.5", "1", "1.5"};
    ASSERT_EQ(ls.size(), 3u);
    ASSERT_EQ(texts.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ls[k].x1, kColumns[k]);
        EXPECT_EQ(ls[k].x2, kColumns[k]);
        EXPECT_EQ(ls[k].y1, 265);
        EXPECT_EQ(ls[k].y2, 245);
        EXPECT_EQ(texts[k]->text, kNumbers[k]);
        const int w = r.rec.text_extent(kNumbers[k]).cx;
        // An odd text width is widened by one so that its half is whole: a width of 15 gives a box
        // of 16, starting 8 left of the tick.
        const int even = w % 2 ? w + 1 : w;
        EXPECT_EQ(texts[k]->args[0], kColumns[k] - even / 2) << kNumbers[k];
        EXPECT_EQ(texts[k]->args[2] - texts[k]->args[0], even) << kNumbers[k];
        // The text begins one row below the tick's lower end at 265.
        EXPECT_EQ(texts[k]->args[1], 266);
        EXPECT_TRUE(texts[k]->flags & plat::DT_CENTER);
    }
    for (const auto& l : ls) EXPECT_NE(l.x1, 55) << "nothing at the origin";
    int off = 0;
    ASSERT_TRUE(graphs::graphindex("xtickoffset", off));
    EXPECT_EQ(off, r.rec.text_extent("0.5").cy + 1);
    // Repeated additions of the step are shown in six digits.
    EXPECT_EQ(tick_text(0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1), "0.6");
    // An exponent appears for values below 0.0001 in size or from a million up, so 123456 and
    // -0.0001 stay plain.
    EXPECT_EQ(tick_text(2.5e7), "2.5e+07");
    EXPECT_EQ(tick_text(1e-5), "1e-05");
    EXPECT_EQ(tick_text(123456), "123456");
    EXPECT_EQ(tick_text(1234567), "1.23457e+06");
    EXPECT_EQ(tick_text(-0.0001), "-0.0001");
}

TEST_F(GraphTest, CurvePolylineRounding) {
    Recorder r;
    // Values come as x, y pairs. The 2.49 and 2.51 in the messages are 2.0 and 2.02 with 0.49
    // added before rounding, so a fraction of 0.02 already moves the point one column on.
    ASSERT_TRUE(draw_eq(r.win, {0, 0, 2.0, 0, 2.02, 0}, 100, 200, 1.0, 1.0, 0.0));
    const auto ls = lines_of(r.rec);
    ASSERT_EQ(ls.size(), 2u) << "three pairs, two lines";
    EXPECT_EQ(ls[0].x2, 102) << "2.49 rounds to 2";
    EXPECT_EQ(ls[1].x2, 103) << "2.51 rounds to 3";
    EXPECT_EQ(ls[0].y1, 200);
    // The depth lifts the values: 1 below zero on an axis at 2 below zero.
    r.rec.clear_log();
    // The row is 200 - (y + 2) * 10: y = -1 gives 190 and y = 3 gives 150.
    ASSERT_TRUE(draw_eq(r.win, {0, -1, 1, 3}, 100, 200, 10.0, 10.0, 2.0));
    ASSERT_EQ(lines_of(r.rec).size(), 1u);
    EXPECT_EQ(lines_of(r.rec)[0].y1, 190);
    EXPECT_EQ(lines_of(r.rec)[0].y2, 150);

    r.rec.clear_log();
    EXPECT_TRUE(draw_eq(r.win, {1, 1}, 100, 200, 1.0, 1.0, 0.0));
    EXPECT_TRUE(draw_eq(r.win, {}, 100, 200, 1.0, 1.0, 0.0));
    EXPECT_TRUE(r.rec.log().empty()) << "one pair draws nothing";
    // Lines are drawn while the values are walked, so a failure does not mean an untouched
    // picture.
    EXPECT_FALSE(draw_eq(r.win, {0, 0, 1, 1, 2}, 100, 200, 1.0, 1.0, 0.0));
    EXPECT_EQ(lines_of(r.rec).size(), 1u) << "the line before the unpaired value stays";
}

TEST_F(GraphTest, PointMarksByMode) {
    Recorder r;
    // The marks are 10 x 10 boxes round the rounded point, and halves round away from zero on both
    // sides of the origin.
    ASSERT_TRUE(draw_dps(-1, r.win, {2.5, 1, -2.5, 1}, 100, 200, 1.0, 1.0, 0.0));
    auto marks = calls(r.rec, "ellipse");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->args, (std::vector<int>{98, 194, 108, 204})) << "2.5 goes to 103";
    EXPECT_EQ(marks[1]->args, (std::vector<int>{92, 194, 102, 204})) << "-2.5 goes to 97";

    struct Case { int mode; double y; bool drawn; };
    // Mode 1 marks only values above zero, mode -1 also those at or below it, and mode 0 none. A
    // point left out still counts as success.
    const Case kCases[] = {{1, 0.0, false}, {1, -1.0, false}, {1, 0.5, true}, {-1, 0.0, true}, {-1, -1.0, true},
                           {0, 5.0, false}};
    for (const Case& c : kCases) {
        r.rec.clear_log();
        ASSERT_TRUE(draw_dps(c.mode, r.win, {3.0, c.y}, 55, 255, 10.0, 10.0, 0.0));
        marks = calls(r.rec, "ellipse");
        EXPECT_EQ(marks.size(), c.drawn ? 1u : 0u) << "mode " << c.mode << " y " << c.y;
        if (c.mode == -1 && c.y == 0.0 && !marks.empty()) {
            EXPECT_EQ((marks[0]->args[1] + marks[0]->args[3]) / 2, 255) << "on the x axis row";
        }
    }
    r.rec.clear_log();
    // The centre is column 55 + 3 * 10 = 85 and row 255 - 2 * 10 = 235, with 3 pixels to each
    // side.
    ASSERT_TRUE(draw_sm_points(1, r.win, {3.0, 2.0}, 55, 255, 10.0, 10.0, 0.0));
    EXPECT_EQ(calls(r.rec, "ellipse")[0]->args, (std::vector<int>{82, 232, 88, 238})) << "a 6 x 6 marker";
    EXPECT_FALSE(draw_dps(1, r.win, {3.0, 2.0, 4.0}, 55, 255, 10.0, 10.0, 0.0));
}

TEST_F(GraphTest, GridLinesAndTheirSpacing) {
    struct Case { int n, spacing, count, step; };
    // With the smaller interval counts tried here the lines are doubled at half the spacing, cut
    // to a whole pixel (41 gives 20); four intervals keep theirs.
    const Case kCases[] = {{3, 40, 6, 20}, {4, 40, 4, 40}, {2, 41, 4, 20}, {0, 40, 0, 20}};
    for (const Case& c : kCases) {
        int count = 0, step = 0;
        get_the_grid_int(c.n, c.spacing, count, step);
        EXPECT_EQ(count, c.count) << c.n;
        EXPECT_EQ(step, c.step) << c.n;
    }
    struct Even { int direction, n, even; bool ok; };
    // Direction 1 takes an odd number down and 2 takes it up; down means towards minus infinity,
    // so -3 becomes -4. The direction matters only for odd numbers: 3 is accepted with 0 but fails
    // with 41.
    const Even kEven[] = {{1, 41, 40, true}, {2, 41, 42, true}, {1, 40, 40, true}, {1, -3, -4, true},
                          {3, 0, 0, true},  {3, 41, 0, false}};
    for (const Even& e : kEven) {
        int even = 0;
        EXPECT_EQ(rounddivby2(e.direction, e.n, even), e.ok) << e.direction << " " << e.n;
        if (e.ok) {
            EXPECT_EQ(even, e.even) << e.direction << " " << e.n;
        }
    }

    Recorder r;
    graphs::add_graphindex("gridtype", 2);
    // The horizontal lines come first, from 255 - 20 = 235 upwards, then the vertical ones from 55
    // + 40 = 95 to 375. No line is drawn on the axes themselves.
    ASSERT_TRUE(draw_grid(r.win, 55, 255, 375, 55, 8, 3, 40, 40));
    const auto ls = lines_with(r.rec, kGridPen);
    ASSERT_EQ(ls.size(), 6u + 8u) << "three y intervals get half lines";
    EXPECT_EQ(lines_of(r.rec).size(), ls.size()) << "every grid line in light grey, dotted";
    EXPECT_EQ((std::vector<int>{ls[0].x1, ls[0].y1, ls[0].x2, ls[0].y2}), (std::vector<int>{55, 235, 375, 235}));
    EXPECT_EQ((std::vector<int>{ls[6].x1, ls[6].y1, ls[6].x2, ls[6].y2}), (std::vector<int>{95, 255, 95, 55}));
    EXPECT_EQ(ls.back().x1, 375);
}

TEST_F(GraphTest, GridOffDrawsNoGridAndAsksForNoStyle) {
    Recorder r;
    // This test relies on starting without a gridtype entry. The grid switch is looked at before
    // the style, so the missing entry matters only once the grid is on.
    toggle_grid(0);
    EXPECT_TRUE(draw_grid(r.win, 55, 255, 375, 55, 8, 4, 40, 40)) << "no gridtype entry needed";
    EXPECT_TRUE(r.rec.log().empty());
    toggle_grid(1);
    EXPECT_FALSE(draw_grid(r.win, 55, 255, 375, 55, 8, 4, 40, 40)) << "the grid needs its style";
}

TEST_F(GraphTest, FontsOfAGraph) {
    Recorder r;
    struct Case { int kind, height, weight, escapement; };
    // Kind 3 is turned by 900 tenths of a degree to read upwards, as the y caption needs; kind 4
    // is the bold one.
    const Case kCases[] = {{1, -11, 400, 0}, {2, -11, 400, 0}, {3, -11, 400, 900}, {4, -12, 700, 0}, {5, -8, 400, 0}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(set_sp_font(r.win, c.kind));
        EXPECT_EQ(r.rec.font().face, "Arial");
        EXPECT_EQ(r.rec.font().height, c.height) << c.kind;
        EXPECT_EQ(r.rec.font().weight, c.weight) << c.kind;
        EXPECT_EQ(r.rec.font().escapement, c.escapement) << c.kind;
        EXPECT_EQ(r.rec.font().orientation, c.escapement) << c.kind;
    }
    EXPECT_FALSE(set_sp_font(r.win, 6));
    EXPECT_FALSE(set_sp_font(r.win, 0));
    // A printed graph keeps the screen's sizes in the page's screen-like units.
    plat::RecordingDC page(plat::DeviceInfo::pdf_page());
    GraphWin printed{page, plat::Rect{0, 0, 800, 600}};
    ASSERT_TRUE(set_sp_font(printed, 4));
    EXPECT_EQ(page.font().height, -12);
}

TEST_F(GraphTest, CaptionWithItsMultiplier) {
    struct Case { const char* name; double m; const char* caption; };
    // The multiplier 1 adds nothing, 10 and 100 are written out, and the other powers of ten tried
    // take the exponent form.
    const Case kCases[] = {
        {"Head", 1.0, "Head"},         {"Head", 10.0, "Head [x 10]"},   {"Head", 100.0, "Head [x 100]"},
        {"Head", 0.001, "Head [x 1e-3]"}, {"Flow", 1000, "Flow [x 1e3]"}, {"Flow", 0.1, "Flow [x 1e-1]"},
        {"Flow", 1e7, "Flow [x 1e7]"},
    };
    for (const Case& c : kCases) {
        std::string caption;
        ASSERT_TRUE(format_label(c.name, c.m, caption));
        EXPECT_EQ(caption, c.caption) << c.m;
    }
}

TEST_F(GraphTest, AxisCaptionsNeedTheirOffsetsAndNames) {
    Recorder r;
    set_sp_font(r.win, 2);
    EXPECT_FALSE(write_x_label(r.win, 55, 255, 330, 300, 1.0)) << "no offset yet";
    // When a graph is drawn, draw_axis_ticks leaves this entry, so the ticks must come before the
    // captions.
    graphs::add_graphindex("xtickoffset", 14);
    EXPECT_FALSE(write_x_label(r.win, 55, 255, 330, 300, 1.0)) << "no caption";
    graphs::add_graphstring("xaxis_name", "Flow");
    ASSERT_TRUE(write_x_label(r.win, 55, 255, 330, 300, 1000.0));
    const auto t = calls(r.rec, "draw_text");
    // One text in the log also shows that the two refused calls drew nothing.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, "Flow [x 1e3]");
    // The box spans the axis, 55 to 55 + 330, and starts below the ticks and their numbers: 255 +
    // 10 + 14 = 279.
    EXPECT_EQ(t[0]->args, (std::vector<int>{55, 279, 385, 300}));
    EXPECT_EQ(t[0]->flags & (plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER),
              plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER);

    set_sp_font(r.win, 3);
    graphs::add_graphindex("ytickoffset", 20);
    graphs::add_graphstring("yaxis_name", "Head");
    ASSERT_TRUE(write_y_label(r.win, 55, 255, 215, 10.0));
    const auto o = calls(r.rec, "text_out");
    ASSERT_EQ(o.size(), 1u);
    const plat::Size ext = r.rec.text_extent("Head [x 10]");
    EXPECT_EQ(o[0]->text, "Head [x 10]");
    EXPECT_EQ(o[0]->args[0], 55 - 10 - 20 - ext.cy);
    // Turned text runs upwards from its starting point, so it starts half its length below the
    // axis's middle. The axis goes from row 255 up to 255 - 215 = 40.
    EXPECT_EQ(o[0]->args[1], (255 + 40 + ext.cx) / 2);
    EXPECT_EQ(o[0]->font.escapement, 900);
    EXPECT_EQ(o[0]->text_align & plat::TA_BASELINE, plat::TA_BASELINE);
}
