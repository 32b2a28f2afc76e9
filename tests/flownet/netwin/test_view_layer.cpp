// The view transform, the drawing primitives on a turned page, the P&ID grid snap, the drawing
// font pairs, the routing of connecting lines and the small geometry helpers of the editor.
#include "netwin_fixture.h"
#include "netwin/branch_list.h"

#include "model/elements.h"

#include <limits>

namespace {

int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

}  // namespace

TEST_F(NetwinTest, WorldPointsLandOnThePixelsTheZoomAndOriginGive) {
    struct Case {
        int zoom, origin_x, origin_y, wx, wy, sx, sy;
    };
    const Case kCases[] = {
        {500, 0, 0, 100, 90, 100, 90},
        {250, 0, 0, 100, 90, 50, 45},
        {500, 50, 45, 100, 90, 50, 45},
        {250, 0, 0, -1, 0, 0, 0},   // left of the origin, rounded toward zero
        {1000, 0, 0, 100, 90, 200, 180},
        // A zoom beyond any the program makes (a damaged file's, once) is scaled in 64 bits and
        // held to the pixel range, never wrapped round.
        {2000000000, 0, 0, 100, 90, 400000000, 360000000},
        {2000000000, 0, 0, 10000, -10000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
    };
    for (const Case& c : kCases) {
        ViewState.zoom_x = ViewState.zoom_y = c.zoom;
        ViewState.origin_x = static_cast<int16_t>(c.origin_x);
        ViewState.origin_y = static_cast<int16_t>(c.origin_y);
        EXPECT_EQ(world_to_screen_x(c.wx), c.sx) << "zoom " << c.zoom << " origin " << c.origin_x;
        EXPECT_EQ(world_to_screen_y(c.wy), c.sy) << "zoom " << c.zoom << " origin " << c.origin_y;
    }
}

TEST_F(NetwinTest, CellSizesOfTheLargestZoomAreItsOwnAndFitTheirWords) {
    ViewState.zoom_x = ViewState.zoom_y = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(cell_width(), 214748364);
    EXPECT_EQ(cell_height(), 193273528);
    EXPECT_EQ(end_width(), 38654705);
    update_view_sizes();
    EXPECT_EQ(ViewState.item_width, 32767);
    EXPECT_EQ(ViewState.snap_y, 32767);
    ViewState.zoom_x = ViewState.zoom_y = 500;
    update_view_sizes();
    EXPECT_EQ(ViewState.item_width, 50);
    EXPECT_EQ(ViewState.snap_y, 8);
}

TEST_F(NetwinTest, APrintedDrawingIsTurnedAQuarterTurnUnlessItsLayoutKeepsItUpright) {
    NetView.print_extent_x = 3000;
    NetView.print_extent_y = 2000;
    struct Case {
        int layout;
        plat::Point device;
    };
    for (const Case& c : {Case{0, {200, 2900}}, Case{1, {100, 200}}, Case{2, {100, 200}}}) {
        NetView.print_layout = c.layout;
        EXPECT_EQ(to_device(100, 200), c.device) << "layout " << c.layout;
    }
    // Rectangles are turned corner by corner.
    NetView.print_layout = 0;
    plat::RecordingDC dc;
    view_rectangle(dc, 100, 200, 300, 400);
    ASSERT_FALSE(dc.log().empty());
    EXPECT_EQ(dc.log().back().brief(), "rectangle 200,2900,400,2700");
}

TEST_F(NetwinTest, SnapPutsAPipeOnTheMiddleOfItsGridCellOnlyInTheDrawingOfPictures) {
    struct Case {
        int in, out;
    };
    NetView.display_mode = 1;
    for (const Case& c : {Case{10, 25}, Case{-100, -75}, Case{-112, -75}, Case{60, 75}}) {
        int v = c.in;
        snap_coordinate(v, 500, 0, 50, 50);
        EXPECT_EQ(v, c.out) << "from " << c.in;
    }
    NetView.display_mode = 0;
    int v = 10;
    snap_coordinate(v, 500, 0, 50, 50);
    EXPECT_EQ(v, 10);
}

TEST_F(NetwinTest, ABoxIsTheSameRectangleWhateverOrderItsCornersComeIn) {
    plat::RecordingDC dc;
    view_box(dc, pk(30, 40), pk(10, 20));
    view_box(dc, pk(10, 40), pk(30, 20));
    view_box(dc, pk(10, 20), pk(30, 40));
    for (const plat::DrawCall& c : dc.log()) EXPECT_EQ(c.brief(), "rectangle 10,20,30,40");
}

TEST_F(NetwinTest, TheDrawingFontPairLeavesTheContextAsItWas) {
    plat::RecordingDC dc;
    dc.set_text_align(plat::TA_BASELINE);
    const plat::Font before = dc.font();
    set_drawing_font(dc, 24);
    EXPECT_EQ(dc.font().face, "Arial");
    EXPECT_EQ(dc.font().height, -24);
    EXPECT_EQ(dc.text_align(), 0u);
    set_drawing_font(dc, 12);   // nested pairs unwind in order
    set_drawing_font(dc, 0);
    EXPECT_EQ(dc.font().height, -24);
    set_drawing_font(dc, 0);
    EXPECT_EQ(dc.font(), before);
    EXPECT_EQ(dc.text_align(), plat::TA_BASELINE);
    // On a turned page the text runs up the page with the drawing.
    NetView.print_extent_x = 3000;
    set_drawing_font(dc, 10);
    EXPECT_EQ(dc.font().escapement, 900);
    set_drawing_font(dc, 0);
}

TEST_F(NetwinTest, ConnectingLinesAreRoutedByTheSidesTheyJoin) {
    struct Case {
        const char* name;
        plat::Point p, q, s1, s2;
        int side1, side2;
        int result;
        plat::Point r1, r2, r3;
    };
    const Case kCases[] = {
        // Ends less than a cell apart: the default shape.
        {"close ends", {0, 0}, {10, 10}, {0, 0}, {10, 10}, 3, 1, 1, {0, 0}, {0, 10}, {0, 10}},
        // Right side to right side, the far end down and to the right.
        {"3-3", {0, 0}, {200, 100}, {12, 0}, {212, 100}, 3, 3, 1, {212, 0}, {212, 100}, {212, 100}},
        // Left side to right side on one level: the second shape along the level.
        {"1-3", {0, 0}, {200, 0}, {-12, 0}, {212, 0}, 1, 3, 1, {-12, 0}, {100, 0}, {212, 0}},
        // Right side to left side has no rule of its own: it is routed from its other end.
        {"3-1", {0, 0}, {200, 100}, {12, 0}, {188, 100}, 3, 1, 0, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : kCases) {
        int32_t r1 = 0, r2 = 0, r3 = 0;
        const int got = route_connecting_line(pk(c.p.x, c.p.y), pk(c.q.x, c.q.y), pk(c.s1.x, c.s1.y),
                                              pk(c.s2.x, c.s2.y), c.side1, c.side2, r1, r2, r3, 0);
        EXPECT_EQ(got, c.result) << c.name;
        if (got == 0) continue;
        EXPECT_EQ((plat::Point{point_x(r1), point_y(r1)}), c.r1) << c.name;
        EXPECT_EQ((plat::Point{point_x(r2), point_y(r2)}), c.r2) << c.name;
        EXPECT_EQ((plat::Point{point_x(r3), point_y(r3)}), c.r3) << c.name;
    }
}

TEST_F(NetwinTest, ALinesStyleGivesItsColour) {
    struct Case {
        int style;
        plat::Color colour;
    };
    NetworkElement* line = append_network_element(11, 10001);
    line->x = 0;
    line->y = 0;
    line->end_points[0] = pk(200, 90);
    line_start_side(line) = 3;
    line_end_side(line) = 1;
    for (const Case& c : {Case{0, colour::blue}, Case{13, colour::black}, Case{23, colour::brown},
                          Case{31, colour::purple}, Case{7, colour::blue}}) {
        line_style(line) = c.style;
        plat::RecordingDC dc;
        draw_connecting_lines(dc, line, pk(0, 0), pk(200, 90), 1);
        bool drawn = false;
        for (const plat::DrawCall& call : dc.log())
            if (call.op == "line_to") {
                EXPECT_EQ(call.pen.color, c.colour) << "style " << c.style;
                drawn = true;
            }
        EXPECT_TRUE(drawn) << "style " << c.style;
    }
}

TEST_F(NetwinTest, ALineIsPickedOnlyWithinReachOfOneOfItsSegments) {
    NetworkElement* line = append_network_element(11, 10001);
    line->x = 0;
    line->y = 0;
    line->end_points[0] = pk(300, 0);
    line_start_side(line) = 3;
    line_end_side(line) = 1;
    EXPECT_EQ(update_line_geometry(pk(150, 3)), 10001);
    EXPECT_EQ(update_line_geometry(pk(150, 40)), 0);    // outside the widened box of every segment
    ViewState.result_code = 13;
    EXPECT_EQ(update_line_geometry(pk(150, 3)), 0);     // a plain drawing picks no line
}

// A network written by another program from the file format alone keeps its connecting lines
// without their sides (two parallel pipes between two tees, each pipe joined to its tees by
// lines). Each line is drawn from its start to its end, leaving and reaching the legs it joins
// straight out of their sides, as an orthogonal route that stays near its two ends; drawing it
// again draws the same route. Drawn with no sides, a line routed by no rule ran to points left
// over from elsewhere: across the window, or to its top-left corner.
TEST_F(NetwinTest, ALineWrittenWithoutItsSidesIsDrawnBetweenItsEndsOutOfTheLegsItJoins) {
    ASSERT_TRUE(open_network((std::filesystem::path(PVN_TEST_DIR) / ".." / "verdict" / "PARALLEL.NET").string()));
    // The line, the leg it starts from and the leg it ends at, as the file joins them.
    const struct {
        int32_t line, start_leg, end_leg;
    } kLines[] = {{10001, 3, 1}, {10002, 1, 3}, {10003, 3, 1}, {10004, 1, 2}, {10005, 3, 3}, {10006, 1, 2}};
    const int w = cell_width(), h = cell_height();
    for (const auto& c : kLines) {
        NetworkElement* line = find_element_by_number(c.line);
        ASSERT_NE(line, nullptr) << c.line;
        ASSERT_EQ(line_start_side(line), 0) << c.line << ": the file gives the sides after all";
        std::vector<std::vector<plat::Point>> drawn;
        for (int time = 0; time < 2; ++time) {
            plat::RecordingDC dc;
            draw_line_element(line, dc);
            std::vector<plat::Point> route;
            for (const plat::DrawCall& call : dc.log())
                if (call.op == "move_to" || call.op == "line_to") route.push_back({call.args.at(0), call.args.at(1)});
            drawn.push_back(route);
        }
        EXPECT_EQ(drawn[0], drawn[1]) << c.line << ": drawn twice, two routes";
        const std::vector<plat::Point>& r = drawn[0];
        ASSERT_EQ(r.size(), 7u) << c.line;
        const plat::Point p = to_device(world_to_screen_x(line->x), world_to_screen_y(line->y));
        const plat::Point q = to_device(world_to_screen_x(point_x(line->end_points[0])),
                                        world_to_screen_y(point_y(line->end_points[0])));
        EXPECT_EQ(r.front(), p) << c.line;
        EXPECT_EQ(r.back(), q) << c.line;
        // Out of each end along its leg's side: left, up, right or down.
        const auto leaves = [](plat::Point from, plat::Point to, int side) {
            switch (side) {
            case 1: return to.x < from.x && to.y == from.y;
            case 2: return to.y < from.y && to.x == from.x;
            case 3: return to.x > from.x && to.y == from.y;
            default: return to.y > from.y && to.x == from.x;
            }
        };
        EXPECT_TRUE(leaves(r[0], r[1], c.start_leg)) << c.line << " leaves its start by side " << c.start_leg;
        EXPECT_TRUE(leaves(r[6], r[5], c.end_leg)) << c.line << " reaches its end by side " << c.end_leg;
        for (size_t k = 1; k < r.size(); ++k) {
            EXPECT_TRUE(r[k].x == r[k - 1].x || r[k].y == r[k - 1].y) << c.line << " segment " << k;
            EXPECT_GE(r[k].x, std::min(p.x, q.x) - 2 * w) << c.line << " point " << k;
            EXPECT_LE(r[k].x, std::max(p.x, q.x) + 2 * w) << c.line << " point " << k;
            EXPECT_GE(r[k].y, std::min(p.y, q.y) - 2 * h) << c.line << " point " << k;
            EXPECT_LE(r[k].y, std::max(p.y, q.y) + 2 * h) << c.line << " point " << k;
        }
        // A point of its route picks a line (lines that share a stretch pick the first of them).
        const plat::Point mid{(r[2].x + r[3].x) / 2, (r[2].y + r[3].y) / 2};
        EXPECT_NE(update_line_geometry(pk(mid.x, mid.y)), 0) << c.line;
    }
    // No line runs through the drawing's empty top-left corner.
    EXPECT_EQ(update_line_geometry(pk(2, 2)), 0);
}

TEST_F(NetwinTest, SmallEditorHelpersFollowTheirTables) {
    // Boxes of 50 by 45 world units overlap up to one unit short of their size.
    EXPECT_EQ(spans_overlap(1, 0, 48), 1);
    EXPECT_EQ(spans_overlap(1, 0, 49), 0);
    EXPECT_EQ(spans_overlap(2, 0, 43), 1);
    EXPECT_EQ(spans_overlap(2, 0, 44), 0);
    NetMode = 8;
    for (int leg = 1; leg <= 4; ++leg) EXPECT_EQ(orientation_allowed(leg), 0) << leg;
    NetMode = 3;
    EXPECT_EQ(orientation_allowed(4), 0);
    EXPECT_EQ(orientation_allowed(2), 1);
    EXPECT_EQ(symbol_side_offset(50, 0), 0);
    EXPECT_EQ(symbol_side_offset(50, 11), symbol_side_offset(50, 21));
    EXPECT_EQ(symbol_side_offset(50, 2), -symbol_side_offset(50, 1));
    struct Name {
        int code;
        const char* name;
    };
    for (const Name& n : {Name{1, "Pressure"}, Name{4, "Mass Flow Rate"}, Name{10, "Relative Elevation"},
                          Name{14, "Mach Number"}, Name{8, ""}, Name{9, ""}, Name{12, ""}, Name{13, ""}})
        EXPECT_EQ(result_quantity_name(n.code), n.name) << n.code;
    SolverControl.ElevationReferenceBranch = 3;
    EXPECT_EQ(result_quantity_name(10), "Elevation");
    SolverControl.ElevationReferenceBranch = 0;
}

TEST_F(NetwinTest, ANewElementIsProposedBesideAFreeLegOrRefusedWhenTooClose) {
    NetworkElement* e = append_network_element(1, 1);
    e->x = 100;
    e->y = 90;
    e->end_points[2] = pk(141, 104);
    // A point at the right leg's end, with the cursor of tool side 1 (its hot spot taken off).
    int placed = 0, best = 32500;
    int32_t out = 0;
    propose_element_position(nullptr, placed, best, e, pk(150 - 3, 112 - 13), 3, 1, out);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(point_x(out), 150);
    EXPECT_EQ(point_y(out), 135);
    EXPECT_EQ(PendingLegLine.pending, 1);
    EXPECT_EQ(boxes->count(), 0u);
    // The same place taken by another element: refused with the message.
    NetworkElement* other = append_network_element(1, 2);
    other->x = 150;
    other->y = 135;
    placed = 0;
    best = 32500;
    propose_element_position(nullptr, placed, best, e, pk(150 - 3, 112 - 13), 3, 1, out);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(best, 2 * ViewState.snap_y);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "This position is too close to an existing component");
    EXPECT_EQ(NetMode, 0);
}
