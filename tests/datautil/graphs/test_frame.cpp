// The graph frame: layout of the plot inside its rectangle, the order of the drawing, the title
// lines, printed graphs, and what a graph shows when it cannot be drawn; and the pictures of a
// fitted pump curve that are looked at.
#include "graph_harness.h"

#include "pu_coef.h"
#include "platform/winui_window.h"
#include "support/scratch.h"

#include <algorithm>
#include <filesystem>

using namespace dr_graph;
using namespace graph_test;

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kBlackC = plat::rgb(0, 0, 0);
constexpr plat::Color kRedC = plat::rgb(255, 0, 0);

// H = 10 - Q^2/10 over 0 to 7.3, with four points on it: x extent 7.3, so 8 x intervals.
const Reals kPoints = {1, 9.9, 3, 9.1, 5, 7.5, 7.3, 4.671};
// The six values are the four coefficients of the cubic, then the start and end of its valid
// range. At zero flow the curve reaches 10, above every data point, so the curve and not the data
// sets the top of the y axis.
const Reals kCoefs = {10, 0, -0.1, 0, 0, 7.3};

// A recording device and the graph window on it. The window is built from rec, so rec must stay
// declared before win: members are initialised in the order of declaration.
struct Page {
    plat::RecordingDC rec;
    GraphWin win;
    explicit Page(const plat::DeviceInfo& info = plat::DeviceInfo::screen(400, 300),
                  plat::Rect client = {0, 0, 400, 300})
        : rec(info), win{rec, client} {}
};

std::vector<int> xy(const Line& l) { return {l.x1, l.y1, l.x2, l.y2}; }

// Counts the data points alone. The markers at the ends of the valid range are ellipses too, but
// not filled with red, so a plain count of ellipses would include them.
size_t red_marks(const plat::RecordingDC& rec) {
    size_t n = 0;
    for (const auto* c : calls(rec, "ellipse"))
        if (c->brush == plat::solid_brush(kRedC)) ++n;
    return n;
}

}  // namespace

TEST_F(GraphTest, FrameOnA400By300Rectangle) {
    Page p;
    prepare_as_editor(&p.win);
    ASSERT_TRUE(draw_graph(p.win, 1, 3, kPoints, kCoefs));
    const auto axis = lines_with(p.rec, kAxisPen);
    ASSERT_GE(axis.size(), 2u);
    // The plot keeps margins of 55 pixels on the left, 40 at the top, 15 on the right and 45 at
    // the bottom, which puts the origin at (55, 255) in this rectangle.
    EXPECT_EQ(xy(axis[0]), (std::vector<int>{55, 255, 55, 40})) << "the y axis";
    EXPECT_EQ(xy(axis[1]), (std::vector<int>{55, 255, 385, 255})) << "the x axis";
    // y: 10 intervals of one unit (the curve reaches 10 at zero flow); x: 8 intervals of 40 pixels.
    ASSERT_EQ(axis.size(), 2u + 11u + 8u);
    // After the two axes come 11 y ticks, the first at the origin, and then 8 x ticks, which leave
    // the origin out. The indexes here depend on that order.
    EXPECT_EQ(axis[2].y1, 255);
    EXPECT_EQ(axis[12].y1, 255 - 10 * 20) << "215 / 10 = 21, made even: 20";
    // The width of 330 over 8 intervals is 41, made even: 40. The first x tick is therefore at 55
    // + 40.
    EXPECT_EQ(axis[13].x1, 95);
    EXPECT_EQ(axis.back().x1, 375) << "the ticks end at 55 + 8 x 40 while the axis reaches 385";

    // Drawn in order: ticks, grid, the curve, the points, the markers, then the texts.
    const auto& log = p.rec.log();
    // Gives the position of the first matching call in the log, or the length of the log when none
    // matches.
    auto first = [&](auto pred) {
        return std::find_if(log.begin(), log.end(), pred) - log.begin();
    };
    const auto grid_at = first([](const plat::DrawCall& c) { return c.op == "line_to" && c.pen == kGridPen; });
    const auto curve_at = first([](const plat::DrawCall& c) { return c.op == "line_to" && c.pen == kCurvePen; });
    const auto point_at = first([](const plat::DrawCall& c) { return c.op == "ellipse"; });
    const auto caption_at = first([](const plat::DrawCall& c) { return c.text == "Flow"; });
    EXPECT_LT(grid_at, curve_at);
    EXPECT_LT(curve_at, point_at);
    EXPECT_LT(point_at, caption_at);
    EXPECT_EQ(red_marks(p.rec), 4u);
    EXPECT_EQ(calls(p.rec, "ellipse").size(), 6u) << "four points and the two ends of the valid range";
    EXPECT_TRUE(lines_with(p.rec, kDottedPen).empty());
    EXPECT_EQ(p.rec.font(), plat::RecordingDC().font()) << "the window's font is put back";
}

TEST_F(GraphTest, NothingToDrawBlanksTheGraph) {
    Page p;
    ASSERT_TRUE(draw_graph(p.win, 0, 0, {}, {}));
    ASSERT_EQ(p.rec.log().size(), 1u);
    EXPECT_EQ(p.rec.briefs()[0], "fill_rect 0,0,400,300");
    // The recorder keeps the fill colour of a fill_rect call in its flags field.
    EXPECT_EQ(p.rec.log()[0].flags, kWhite);
    // The log is emptied so that the second call is compared on its own: having no points is
    // enough to blank the graph, even with a valid mode, type and coefficients.
    p.rec.clear_log();
    ASSERT_TRUE(draw_graph(p.win, 1, 3, {}, kCoefs)) << "whatever the other arguments";
    EXPECT_EQ(p.rec.briefs(), (std::vector<std::string>{"fill_rect 0,0,400,300"}));
}

TEST_F(GraphTest, AGraphThatCannotBeDrawnStopsAfterItsAxes) {
    struct Case { const char* what; int mode, type; Reals points, coefs; };
    // The cases fail for different reasons: malformed lists, a mode without a y axis, spans of
    // zero that have no tick scale, and a division by zero at the start of the valid range. The
    // last one raises an arithmetic fault while sampling, which draw_graph must turn into a false
    // result instead of letting it out.
    const Case kCases[] = {
        {"one value", 1, 3, {1}, kCoefs},
        {"an unpaired value at the end", 1, 3, {1, 2, 3, 4, 5}, kCoefs},
        {"a coefficient list of five values", 1, 3, kPoints, {1, 2, 3, 4, 5}},
        {"mode 0 with points", 0, 3, kPoints, kCoefs},
        {"every x at zero", 1, 3, {0, 5, 0, 6}, {10, 0, -0.1, 0, 0, 0}},
        {"no value above zero in mode 1", 1, 3, {1, -1, 2, -2}, {-1, 0, 0, 0, 1, 2}},
        {"every value zero in mode -1", -1, 1, {1, 0, 2, 0}, {0, 0, 0, 0, 0, 1, 2}},
        {"a resistance curve sampled at zero", 1, 1, {1, 9, 2, 5}, {1, 8, 0, 0, 0, 0, 6}},
    };
    for (const Case& c : kCases) {
        Page p;
        prepare_as_editor(&p.win);
        // Drops whatever the preparation recorded, so that the list below holds the calls of
        // draw_graph alone.
        p.rec.clear_log();
        EXPECT_FALSE(draw_graph(p.win, c.mode, c.type, c.points, c.coefs)) << c.what;
        // Both axis lines are drawn before the lists are judged, so a failed graph shows exactly
        // these two lines, without ticks or texts.
        EXPECT_EQ(p.rec.briefs(), (std::vector<std::string>{"move_to 55,255", "line_to 55,40", "move_to 55,255",
                                                             "line_to 385,255"}))
            << c.what;
    }
    // The fault abandoned only that drawing: the next one is whole.
    Page p;
    prepare_as_editor(&p.win);
    // The same kind of curve with its range starting at 1 instead of 0, so that 8/x stays finite.
    EXPECT_TRUE(draw_graph(p.win, 1, 1, {1, 9, 2, 5}, {1, 8, 0, 0, 0, 1, 6}));
    EXPECT_FALSE(store().dotted_now);
}

TEST_F(GraphTest, ARectangleSmallerThanItsMarginsDrawsNothing) {
    // The margins take 70 pixels across and 85 down. The first two rectangles match one of these
    // exactly and leave a plot of no width or no height; the last has its right and bottom edges
    // before its left and top. Here not even the axes are drawn.
    const plat::Rect kRects[] = {{0, 0, 70, 300}, {0, 0, 400, 85}, {0, 0, 10, 10}, {50, 50, 40, 40}};
    for (const plat::Rect& r : kRects) {
        Page p(plat::DeviceInfo::screen(400, 300), r);
        prepare_as_editor(nullptr);
        EXPECT_FALSE(draw_graph(p.win, 1, 3, kPoints, kCoefs)) << r.right << " x " << r.bottom;
        EXPECT_TRUE(p.rec.log().empty()) << r.right << " x " << r.bottom;
    }
}

TEST_F(GraphTest, DataPointsAtOrBelowZeroByMode) {
    const Reals points = {1, 5, 2, 0, 3, -1};
    const Reals line = {6, 0, 0, -1.0, 0, 1, 3};   // 6 - x
    struct Case { int mode; size_t marks; };
    // Mode 1 marks only the point with y = 5 and leaves out those at 0 and -1, while mode -1 marks
    // all three. The line stays between 5 and 3 over its range, so the graph itself can be drawn
    // in both modes.
    for (const Case c : {Case{1, 1}, Case{-1, 3}}) {
        Page p;
        prepare_as_editor(&p.win);
        ASSERT_TRUE(draw_graph(p.win, c.mode, 1, points, line)) << c.mode;
        EXPECT_EQ(red_marks(p.rec), c.marks) << "mode " << c.mode;
    }
}

TEST_F(GraphTest, OnePointIsDrawnWithTheCurve) {
    // The first sample over the data's x range has no width; the axes come from the point and
    // the curve over its valid range.
    Page p;
    prepare_as_editor(&p.win);
    ASSERT_TRUE(draw_graph(p.win, 1, 3, {3, 9.1}, kCoefs));
    EXPECT_EQ(red_marks(p.rec), 1u);
    EXPECT_EQ(lines_with(p.rec, kCurvePen).size(), 50u) << "51 curve points, 50 lines";
    // From the point alone the extent would be 3, giving 3 intervals of 110 pixels and a last tick
    // at 385. Ending at 375 shows that the curve's range was taken in.
    EXPECT_EQ(lines_with(p.rec, kAxisPen).back().x1, 375) << "x axis to the curve's end, 7.3";
}

TEST_F(GraphTest, DataFarFromZeroSitAtTheRightEndOfTheAxis) {
    Page p;
    prepare_as_editor(&p.win);
    // The x axis still starts at zero. An extent of 1100 takes 6 intervals of 200, each 54 pixels
    // wide, so x = 1000 falls at 55 + 5 x 54 = 325 and x = 1100 at 352.
    ASSERT_TRUE(draw_graph(p.win, 1, 3, {1000, 5, 1050, 4, 1100, 3}, {25, -0.02, 0, 0, 1000, 1100}));
    for (const auto* c : calls(p.rec, "ellipse")) {
        // An ellipse is recorded by its bounding box, so its centre is halfway between the left
        // and right edges.
        const int cx = (c->args[0] + c->args[2]) / 2;
        EXPECT_GT(cx, 300);
        EXPECT_LE(cx, 385);
    }
    // Unit 100 is shown as steps of 20 with the multiplier 10.
    bool caption = false;
    for (const auto* c : calls(p.rec, "draw_text")) caption = caption || c->text == "Flow [x 10]";
    EXPECT_TRUE(caption);
}

TEST_F(GraphTest, TitleLinesOfTheDataFile) {
    struct Case { bool working_file, date_time; std::string line; };
    // The line of the data file needs both a working file and its date and time; with either one
    // missing the text is empty, though it is still drawn. Of the path, only the file name is
    // shown.
    const Case kCases[] = {
        {false, false, ""},
        {true, false, ""},
        {false, true, ""},
        {true, true, "Data File:  P100.PMP 12/14/2026 10:15:00"},
    };
    for (const Case& c : kCases) {
        // Without this, the working file of the second case would still be set in the third, which
        // must run without one.
        reset_all();
        if (c.working_file) datahandling::replace_workingfile("D", "C:\\PVN\\PUMPS\\P100.PMP");
        if (c.date_time)
            set_filedatetime_source([](std::string& d, std::string& t) {
                d = "12/14/2026";
                t = "10:15:00";
                return true;
            });
        Page p;
        prepare_as_editor(&p.win);
        ASSERT_TRUE(draw_graph(p.win, 1, 3, kPoints, kCoefs));
        const auto texts = calls(p.rec, "draw_text");
        ASSERT_GE(texts.size(), 2u);
        // The title and the line of the data file are the last two texts drawn, in that order, so
        // they are found by counting from the end.
        const plat::DrawCall& title = *texts[texts.size() - 2];
        const plat::DrawCall& file = *texts.back();
        EXPECT_EQ(title.text, "Head-Flow Curve For P-100");
        EXPECT_EQ(title.font.weight, plat::FW_BOLD);
        EXPECT_EQ(title.font.height, -12);
        // A separate device of the same kind measures the title in its own font, so the expected
        // boxes follow the text height instead of a fixed number. Both boxes span the width of the
        // x axis and are stacked from 2 pixels below the top.
        plat::RecordingDC measure(plat::DeviceInfo::screen(400, 300));
        measure.select_font(title.font);
        const int h = measure.text_extent(title.text).cy;
        EXPECT_EQ(title.args, (std::vector<int>{55, 2, 385, 2 + h}));
        EXPECT_EQ(file.text, c.line);
        EXPECT_EQ(file.args, (std::vector<int>{55, 2 + h, 385, 2 + 2 * h})) << "as high as the title";
        EXPECT_EQ(file.font.height, -8);
        EXPECT_EQ(file.text_color, kBlackC);
    }
}

TEST_F(GraphTest, MissingCaptionsFailAfterTheCurveAndPoints) {
    Page p;
    prepare_as_editor(&p.win);
    // Taken away after the preparation, so that everything needed before the captions is still
    // there. The graph fails late, with the curve and points already drawn, and the font must be
    // put back on this path too.
    graphs::store().graphstring.clear();
    EXPECT_FALSE(draw_graph(p.win, 1, 3, kPoints, kCoefs));
    EXPECT_EQ(red_marks(p.rec), 4u);
    EXPECT_FALSE(lines_with(p.rec, kCurvePen).empty());
    EXPECT_EQ(p.rec.font(), plat::RecordingDC().font());
}

TEST_F(GraphTest, PrintedGraphTakesTheReportsBox) {
    // The page of a report: the graph's box, not the page's area, sets the margins.
    Page p(plat::DeviceInfo::pdf_page(), plat::Rect{0, 0, 5100, 6600});
    prepare_as_editor(nullptr);
    graphic_reports::store().graph_for_print.add({});
    // The usual margins apply inside this box: the origin is at 100 + 55 and 500 - 45, the y axis
    // ends at 200 + 40 and the x axis at 500 - 15. The far larger client area of the page plays no
    // part.
    graphic_reports::store().graph_rect.add({plat::Rect{100, 200, 500, 500}});
    ASSERT_TRUE(draw_graph(p.win, 1, 3, kPoints, kCoefs));
    const auto axis = lines_with(p.rec, kAxisPen);
    EXPECT_EQ(xy(axis[0]), (std::vector<int>{155, 455, 155, 240}));
    EXPECT_EQ(xy(axis[1]), (std::vector<int>{155, 455, 485, 455}));
    EXPECT_TRUE(calls(p.rec, "fill_rect").empty()) << "a printed graph is not cleared";
    const auto marks = calls(p.rec, "ellipse");
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0]->args[2] - marks[0]->args[0], 10) << "the same point size as on screen";

    // Without its box the window's own area is used.
    graphic_reports::store().graph_rect.clear();
    // Only the box was cleared, so the entry in graph_for_print is still there. The origin now
    // comes from the client area: 600 - 45 = 555.
    Page q(plat::DeviceInfo::pdf_page(), plat::Rect{0, 0, 800, 600});
    ASSERT_TRUE(draw_graph(q.win, 1, 3, kPoints, kCoefs));
    EXPECT_EQ(xy(lines_with(q.rec, kAxisPen)[0]), (std::vector<int>{55, 555, 55, 40}));
}

TEST_F(GraphTest, GraphOnAControlOnScreen) {
    auto window = std::make_unique<plat::DrawWindow>(nullptr, 0, plat::Rect{0, 0, 400, 300});
    window->show();
    {
        // This device serves the preparation only and ends with the block. The drawing below is
        // given the window itself, and its result is read from the window's buffer.
        plat::DC dc(window->buffer());
        GraphWin w{dc, window->client_rect()};
        prepare_as_editor(&w);
    }
    ASSERT_TRUE(draw_graph(*window, 1, 3, kPoints, kCoefs));
    const plat::Bitmap& img = window->buffer();
    EXPECT_EQ(img.pixel(55, 150), kBlackC) << "the y axis";
    EXPECT_EQ(img.pixel(200, 255), kBlackC) << "the x axis";
    // Right of the plot and above it, outside the axes and the title box, so only the cleared
    // background can show here.
    EXPECT_EQ(img.pixel(390, 20), kWhite);
    // The point (5, 7.5): x 55 + 5 x 40, y 255 - 7.5 x 20.
    EXPECT_EQ(img.pixel(255, 105), kRedC);
}

// The pictures that are looked at: a pump fitted to its test points, over its applicable range
// and over the range of its data, with the grid.
TEST_F(GraphTest, PumpCurvePicturesForTheEye) {
    // Flow (gpm) and head (ft) of a small centrifugal pump.
    const Reals points = {40, 152, 80, 149, 120, 143, 160, 133, 200, 119, 240, 100, 280, 76, 320, 46};
    // The 8 is the number of flow and head pairs, half the length of the list.
    const PU_COEF::PumpFit fit = PU_COEF::calc_pmp_coeffs(8, points);
    ASSERT_GE(fit.qmin, 0.0);
    // The order the type 3 curve expects: four coefficients, then the valid range from the lowest
    // to the highest flow.
    const Reals coefs = {fit.A, fit.B, fit.C, fit.D, fit.qmin, fit.qmax};
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "graph_pictures";
    std::filesystem::create_directories(dir);
    struct Shot { int extent; const char* file; };
    for (const Shot s : {Shot{0, "pump_applicable_range.png"}, Shot{1, "pump_range_of_data.png"}}) {
        // The choice must be made before the drawing, because it decides whether the graph covers
        // the applicable range (0) or the range of the data (1).
        toggle_extent(s.extent);
        plat::Bitmap img(480, 360);
        plat::DC dc(img);
        GraphWin w{dc, plat::Rect{0, 0, 480, 360}};
        prepare_as_editor(&w, "Head-Flow Curve For P-100", "Flow (gpm)", "Head (ft)");
        ASSERT_TRUE(draw_graph(w, 1, 3, points, coefs)) << s.file;
        // Saved ahead of the probes, so the picture can be looked at even when one of them fails.
        ASSERT_TRUE(img.save_png((dir / s.file).string()));
        // Probes: the y axis, a data point, a grid line.
        EXPECT_EQ(img.pixel(55, 200), kBlackC) << s.file;
        int red = 0, grey = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 480; ++x) {
                red += img.pixel(x, y) == kRedC;
                grey += img.pixel(x, y) == plat::rgb(192, 192, 192);
            }
        // Asks for more than 40 red pixels per data point on average over the eight points, so
        // that marks that are missing or badly covered show up.
        EXPECT_GT(red, 8 * 40) << s.file;
        EXPECT_GT(grey, 200) << s.file;
    }
}
