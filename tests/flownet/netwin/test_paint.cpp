// The network window as a user sees it: symbols, leg ends and their colours, tee letters, the
// caption, the loop status panel during a solution, the component strip, and screenshots of a
// solved network in the block and the P&ID display.
#include "netwin_fixture.h"

#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/params.h"
#include "platform/seams.h"
#include "platform/winui_window.h"
#include "solver/solver_seams.h"
#include "solver/solution_tables.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

#include <set>

namespace {

// One branch alone in the cell at world (100, 90), with a pipe and a gate valve.
int32_t lone_branch() {
    begin_built_network();
    BranchSpec spec;
    spec.name = "Lone";
    spec.fluid = water_fluid(60.0, 100.0);
    spec.components = {pipe(4.026, 100.0), gate_valve(4.026)};
    return add_branch(spec, 2, 2, Heading::East);
}

// Changes the current branch's head and stores it back.
void edit_head(int32_t branch, const std::function<void(BRANCH*)>& edit) {
    Network.CurrentElement = 0;
    load_branch(branch, 0);
    edit(&current_branch_head);
    store_branch(branch, 0);
    Network.CurrentElement = 0;
}

void given(BRANCH* r, int id, double v) {
    set_param(r, id, v);
    r->status[id] = kStatusGiven;
}

}  // namespace

TEST_F(NetwinTest, ABranchSymbolIsFilledByItsState) {
    const int32_t b = lone_branch();
    NetView.grid_shown = 0;
    plat::Bitmap picture = paint();
    // The symbol rectangle (112,101)-(137,123): outline black, inside cyan for a branch with components.
    EXPECT_EQ(picture.pixel(112, 110), colour::black);
    EXPECT_EQ(picture.pixel(135, 104), colour::cyan);
    EXPECT_EQ(picture.pixel(139, 104), colour::white);
    find_element(b, 0)->error_flag = 1;
    picture = paint();
    EXPECT_EQ(picture.pixel(135, 104), colour::red);
    screenshot(picture, "netwin_red_branch.png");
}

TEST_F(NetwinTest, LegEndsShowWhichValuesAreGivenComputedOrChoked) {
    struct Case {
        const char* name;
        std::function<void(BRANCH*)> edit;
        bool in_table;
        plat::Color inlet, outlet;
    };
    const Case kCases[] = {
        {"nothing set", [](BRANCH*) {}, false, colour::white, colour::white},
        {"given pressure", [](BRANCH* h) { given(h, 1, 100.0); }, false, colour::blue, colour::white},
        {"given and in the table", [](BRANCH* h) { given(h, 1, 100.0); }, true, colour::orange, colour::white},
        {"computed flow", [](BRANCH* h) { set_param(h, 13, 5000.0); h->status[13] = kStatusComputed; }, false,
         colour::green, colour::white},
        // The inlet's Mach number marks the whole branch choked.
        {"choked", [](BRANCH* h) { set_param(h, 42, 0.995); set_param(h, 13, 5000.0); }, false, colour::red,
         colour::red},
    };
    NetView.grid_shown = 0;
    for (const Case& c : kCases) {
        const int32_t b = lone_branch();
        edit_head(b, c.edit);
        SpecifiedNodeValues.clear();
        if (c.in_table) add_specified_value(b, 0, 100.0f, -127.0f, -127.0f);
        plat::Bitmap picture = paint();
        // The inlet end's dot is centred on the left side of the cell, (100, 112).
        EXPECT_EQ(picture.pixel(96, 109), c.inlet) << c.name;
        EXPECT_EQ(picture.pixel(154, 109), c.outlet) << c.name << ": the outlet end";
    }
    // A choked branch keeps its mark on the record after the paint.
    const int32_t b = lone_branch();
    edit_head(b, [](BRANCH* h) { set_param(h, 42, 0.995); });
    paint();
    Network.CurrentElement = 0;
    load_branch(b, 0);
    EXPECT_EQ(current_branch_head.limited_flow, 1);
}

TEST_F(NetwinTest, TeesAreLetteredFromAOnward) {
    struct Case {
        int32_t number;
        const char* letters;
    };
    begin_built_network();
    ViewState.result_code = 0;
    for (const Case& c : {Case{9999, " A "}, Case{9974, " Z "}, Case{9973, " BA "}, Case{9324, " ZZ "},
                          Case{9323, " A0A "}, Case{9297, " ABA "}}) {
        NetworkElement* tee = append_network_element(3, c.number);
        tee->x = 100;
        tee->y = 90;
        plat::Bitmap picture(300, 200);
        plat::RecordingDC dc(picture);
        draw_element(tee, 0, dc, 0);
        std::vector<std::string> texts;
        for (const plat::DrawCall& call : dc.log())
            if (call.op == "text_out") texts.push_back(call.text);
        EXPECT_EQ(texts, std::vector<std::string>{c.letters}) << c.number;
    }
}

TEST_F(NetwinTest, TheCaptionNamesTheQuantityAndItsUnitCentred) {
    lone_branch();
    ViewState.result_code = 1;
    plat::Bitmap picture(640, 480);
    plat::RecordingDC dc(picture);
    const plat::Rect client{0, 0, 640, 480};
    paint_network(dc, true, client, client);
    std::string caption;
    int text_x = 0;
    plat::Rect box;
    for (const plat::DrawCall& c : dc.log()) {
        if (c.op == "text_out" && c.text.rfind("Pressure in ", 0) == 0) {
            caption = c.text;
            text_x = c.args[0];
        }
        if (c.op == "rectangle" && c.pen.color == colour::red && c.brush.color == colour::white)
            box = plat::Rect{c.args[0], c.args[1], c.args[2], c.args[3]};
    }
    EXPECT_EQ(caption, "Pressure in " + get_unit_name(ParameterUnits[1].category, ParameterUnits[1].display_row, 1));
    EXPECT_NEAR((box.left + box.right) / 2, 320, 1);
    EXPECT_GT(text_x, box.left);
    // Hidden results, a plain drawing and the solver's own code show no caption.
    for (int code : {0, 9, 12, 13}) {
        ViewState.result_code = code;
        plat::RecordingDC quiet(picture);
        paint_network(quiet, true, client, client);
        for (const plat::DrawCall& c : quiet.log())
            EXPECT_FALSE(c.op == "text_out" && c.text.find(" in ") != std::string::npos) << code << " " << c.text;
    }
}

TEST_F(NetwinTest, DuringASolutionOnlyTheLoopStatusPanelIsRepaintedInModeTwo) {
    lone_branch();
    plat::DrawWindow window(nullptr, 0, plat::Rect{0, 0, 600, 400});
    NetworkPaintWindow = &window;
    repaint_network(0, 0);
    const plat::Bitmap before = window.buffer();
    // Outside a solution modes 1 and 2 change nothing.
    for (int mode : {1, 2}) {
        repaint_network(0, mode);
        EXPECT_TRUE(window.buffer().same_pixels(before)) << "mode " << mode;
    }
    ProgramSettings.ProgramOptions |= 0x2;   // the Matrix method
    SolverControl.SolveActive = 1;
    SolutionTables.set_entry_count = 1;
    SolutionTables.leg_entry_count = 1;
    SolutionTables.error[0] = 0.5;
    SolutionTables.loop_status[0] = 2.0;
    repaint_network(0, 2);
    SolverControl.SolveActive = 0;
    NetworkPaintWindow = nullptr;
    const plat::Bitmap& after = window.buffer();
    const int panel = loop_status_width(600);
    EXPECT_EQ(panel, 80);
    int changed_left = 0, changed_panel = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            if (x < 600 - panel) ++changed_left;
            else ++changed_panel;
        }
    EXPECT_EQ(changed_left, 0);
    EXPECT_GT(changed_panel, 0);
    screenshot(after, "netwin_loop_status.png");
}

// While a calculation runs the solver asks for a drawing after every branch and trial; the window
// draws at the display's pace instead, a frame every 40 ms at most, and draws every request once
// nothing runs any more.
TEST_F(NetwinTest, DuringACalculationTheWindowIsDrawnAtTheDisplaysPace) {
    const int32_t branch = lone_branch();
    plat::DrawWindow window(nullptr, 0, plat::Rect{0, 0, 600, 400});
    NetworkPaintWindow = &window;
    install_network_painting();
    int64_t now = 1000;
    plat::set_steady_clock_for_tests([&] { return now; });
    Network.CurrentElement = 0;
    load_branch(branch, 0);
    RedrawDepth = 0;
    // Whether a request drew: the buffer is blackened first, a drawing leaves the branch on it.
    const auto drew = [&] {
        window.buffer().fill(colour::black);
        solver_seams().repaint_network(0);
        const plat::Bitmap& b = window.buffer();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (b.pixel(x, y) != colour::black) return true;
        return false;
    };
    SolverControl.SolveActive = 1;
    struct Step {
        int64_t at;
        bool drawn;
    };
    for (const Step st : {Step{1000, true}, Step{1000, false}, Step{1039, false}, Step{1040, true}, Step{1041, false}}) {
        now = st.at;
        EXPECT_EQ(drew(), st.drawn) << "at " << st.at << " ms, in a solution";
    }
    SolverControl.SolveActive = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(drew()) << "request " << i << " after the calculation";
    plat::set_steady_clock_for_tests({});
    NetworkPaintWindow = nullptr;
    reset_solver_seams();
}

TEST_F(NetwinTest, TheStripShowsArrowsWhenTheBranchIsLongerThanItsCells) {
    begin_built_network();
    BranchSpec spec;
    spec.name = "Long";
    spec.fluid = water_fluid(60.0, 100.0);
    for (int i = 0; i < 8; ++i) {
        spec.components.push_back(pipe(4.026, 20.0));
        spec.components.push_back(gate_valve(4.026));
    }
    const int32_t b = add_branch(spec, 2, 2, Heading::East);
    // The third valve is shut.
    Network.CurrentElement = 0;
    load_branch(b, 0);
    BRANCH* r = current_branch_head.next;
    for (int i = 0; i < 5; ++i) r = r->next;
    r->opening = 0.0;
    store_branch(b, 0);
    Network.CurrentElement = 0;
    NetWindow.SelectedElement = b;
    ViewState.result_code = 1;
    // 640 wide: cells of 48, eleven of them visible.
    plat::Bitmap picture(640, 480);
    std::vector<plat::DrawCall> crosses;
    {
        plat::RecordingDC dc(picture);
        const plat::Rect client{0, 0, 640, 480};
        paint_network(dc, true, client, client);
        for (const plat::DrawCall& c : dc.log())
            if (c.op == "line_to" && c.pen == drawing_pens().RedPen && c.position.y > 430) crosses.push_back(c);
    }
    EXPECT_EQ(SchematicState.arrows, 2);
    const plat::Color arrow = plat::rgb(0, 0, 160);
    EXPECT_EQ(picture.pixel(616, 446), arrow) << "ICONRITE in the right cell";
    EXPECT_EQ(crosses.size(), 2u) << "the shut valve is crossed out";
    screenshot(picture, "netwin_strip_start.png");
    SchematicState.offset = 5;
    picture = paint();
    EXPECT_EQ(SchematicState.arrows, 1);
    EXPECT_EQ(picture.pixel(26, 446), arrow) << "ICONLEFT in the left cell";
    EXPECT_NE(picture.pixel(616, 446), arrow) << "a blank right cell";
    screenshot(picture, "netwin_strip_end.png");
    // A drawing area narrower than 50 pixels has no strip, and nothing divides by zero.
    plat::Bitmap narrow = paint(40, 300);
    EXPECT_EQ(narrow.width(), 40);
}

TEST_F(NetwinTest, ARefusedPaintDrawsNothing) {
    lone_branch();
    for (int level : {200, 500, 10}) {
        netwin_seams().busy_level = [level] { return level; };
        plat::RecordingDC dc;
        const plat::Rect client{0, 0, 300, 200};
        EXPECT_FALSE(paint_network(dc, true, client, client)) << level;
        EXPECT_TRUE(dc.log().empty()) << level;
    }
    netwin_seams().busy_level = [] { return 0; };
    netwin_seams().dialog_refreshing = [] { return true; };
    plat::RecordingDC dc;
    const plat::Rect client{0, 0, 300, 200};
    EXPECT_FALSE(paint_network(dc, true, client, client));
    EXPECT_EQ(NetWindow.PaintRefused, 1);
}

TEST_F(NetwinTest, ASolvedNetworkLooksRightInBothDisplays) {
    build_cooling_demo();
    std::FILE* lines = std::tmpfile();
    const HarnessResult solved = solve_loaded_network(HarnessMethod::Matrix, lines);
    std::fclose(lines);
    ASSERT_EQ(solved.exit_code, 0) << solved.message;
    ViewState.result_code = 1;
    plat::Bitmap block = paint(1000, 700);
    screenshot(block, "netwin_cooling_block.png");
    NetView.display_mode = 1;
    ViewState.zoom_x = ViewState.zoom_y = 1000;
    update_view_sizes();
    plat::Bitmap pid = paint(1400, 1000);
    screenshot(pid, "netwin_cooling_pid.png");
    int cyan = 0, dark = 0;
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x)
            if (block.pixel(x, y) == colour::cyan) ++cyan;
    for (int y = 0; y < pid.height(); ++y)
        for (int x = 0; x < pid.width(); ++x)
            if (pid.pixel(x, y) == colour::black) ++dark;
    EXPECT_GT(cyan, 1000);
    EXPECT_GT(dark, 2000);
}

TEST_F(NetwinTest, ThePaintLeavesTheBranchThatWasCurrentBeforeIt) {
    begin_built_network();
    const int32_t a = add_branch(water_branch("A", {pipe(4.026, 10.0), gate_valve(4.026)}), 1, 1, Heading::East);
    add_branch(water_branch("B", {pipe(4.026, 20.0)}), 3, 1, Heading::East);
    Network.CurrentElement = 0;
    load_branch(a, 0);
    const std::string name = current_branch_head.next ? std::string(current_branch_head.next->component_name) : "";
    paint();
    EXPECT_EQ(Network.CurrentElement, a);
    ASSERT_NE(current_branch_head.next, nullptr);
    EXPECT_EQ(std::string(current_branch_head.next->component_name), name);
}

TEST_F(NetwinTest, TheTitleBlockFitsItsTitleToThePage) {
    NetView.print_extent_x = 3000;
    NetView.print_extent_y = 2000;
    NetView.offset_x = 40;
    NetView.offset_y = 40;
    plat::RecordingDC dc(plat::DeviceInfo::pdf_page(true));
    draw_title_block(0, 0, dc);
    std::string title;
    int height = 0;
    for (const plat::DrawCall& c : dc.log())
        if (c.op == "text_out" && c.text.find("Version 4") != std::string::npos) {
            title = c.text;
            height = dc.text_extent(c.text).cy;
        }
    EXPECT_EQ(title, "PVN4, Version 4");
    EXPECT_GE(height, 2000 / 40 - 1);
    EXPECT_LE(height, 2000 / 35 + 1);
    EXPECT_LT(NetWindow.TitleFontSize, 75);
}

TEST_F(NetwinTest, DuringASolutionOnlyTheBranchesBeingSolvedAreDrawn) {
    begin_built_network();
    const int32_t a = add_branch(water_branch("A", {pipe(4.026, 10.0), gate_valve(4.026)}), 2, 2, Heading::East);
    const int32_t b = add_branch(water_branch("B", {pipe(4.026, 20.0)}), 4, 2, Heading::East);
    SolverControl.SolveActive = 1;
    // A paint that would erase the window first waits until the solution is over: the window
    // keeps the network it shows.
    {
        plat::Bitmap kept(640, 480);
        plat::DC dc(kept);
        const plat::Rect client{0, 0, 640, 480};
        EXPECT_FALSE(paint_network(dc, true, client, client));
    }
    // Over the picture, with RedrawDepth 0 only the current branch, in red; no grid, no other
    // element, no caption.
    RedrawDepth = 0;
    Network.CurrentElement = 0;
    load_branch(a, 0);
    ViewState.result_code = 1;
    plat::Bitmap picture = paint(640, 480, false);
    EXPECT_EQ(picture.pixel(135, 104), colour::red);
    EXPECT_EQ(picture.pixel(235, 104), colour::white) << "the other branch";
    EXPECT_EQ(picture.pixel(150, 1), colour::white) << "no grid";
    // With RedrawDepth -2 each element whose counter is 2 or more is drawn once per repaint, its
    // counter falling by one each time.
    RedrawDepth = -2;
    element_solution(find_element(a, 0)).redraw_counter = 3;
    element_solution(find_element(b, 0)).redraw_counter = 1;
    std::vector<int> drawn_a;
    for (int pass = 0; pass < 3; ++pass) {
        picture = paint(640, 480, false);
        drawn_a.push_back(picture.pixel(135, 104) != colour::white ? 1 : 0);
        EXPECT_EQ(picture.pixel(235, 104), colour::white) << "pass " << pass;
    }
    EXPECT_EQ(drawn_a, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(element_solution(find_element(a, 0)).redraw_counter, 1);
    SolverControl.SolveActive = 0;
    RedrawDepth = 0;
}

TEST_F(NetwinTest, AShutValveIsCrossedInRedInBothDisplays) {
    const int32_t b = lone_branch();
    edit_head(b, [](BRANCH* h) { h->next->next->opening = 0.0; });
    NetView.grid_shown = 0;
    plat::Bitmap picture = paint();
    int red = 0;
    for (int y = 101; y < 124; ++y)
        for (int x = 112; x < 138; ++x)
            if (picture.pixel(x, y) == colour::red) ++red;
    EXPECT_GT(red, 20) << "the cross over the symbol";
    NetView.display_mode = 1;
    plat::RecordingDC dc(picture);
    const plat::Rect client{0, 0, 640, 480};
    paint_network(dc, true, client, client);
    int red_lines = 0;
    for (const plat::DrawCall& c : dc.log())
        if (c.op == "line_to" && c.pen == drawing_pens().RedPen) ++red_lines;
    EXPECT_EQ(red_lines, 2);
}

TEST_F(NetwinTest, SchematicPagesListEveryBranchAndSayWhenMorePagesFollow) {
    begin_built_network();
    for (int i = 0; i < 4; ++i)
        add_branch(water_branch("B" + std::to_string(i), {pipe(4.026, 10.0), gate_valve(4.026)}), 1, 1 + 2 * i,
                   Heading::East);
    NetView.print_layout = 1;
    NetView.print_extent_x = 3000;
    NetView.print_extent_y = 1500;
    ViewState.zoom_x = ViewState.zoom_y = 3000;
    update_view_sizes();
    auto page = [&] {
        plat::RecordingDC dc(plat::DeviceInfo::pdf_page(true));
        const plat::Rect client{0, 0, 3300, 2550};
        paint_network(dc, true, client, client);
        std::vector<std::string> names;
        for (const plat::DrawCall& c : dc.log())
            if (c.op == "text_out" && c.text.rfind("Branch ", 0) == 0) names.push_back(c.text);
        return names;
    };
    // Cells of 300 by 270 device units: a page of 1500 holds three branches.
    EXPECT_EQ(page(), (std::vector<std::string>{"Branch 1", "Branch 2", "Branch 3"}));
    EXPECT_EQ(NetWindow.MorePages, 1);
    EXPECT_EQ(page(), (std::vector<std::string>{"Branch 4"}));
    EXPECT_EQ(NetWindow.MorePages, 0);
    NetWindow.SchematicsPrinted = 0;
    plat::Bitmap sheet(3100, 1700);
    {
        plat::DC dc(sheet);
        const plat::Rect client{0, 0, 3100, 1700};
        paint_network(dc, true, client, client);
    }
    screenshot(sheet, "netwin_schematic_page.png");
}

TEST_F(NetwinTest, BranchesInEveryDirectionKeepTheirPicturesOnThePipe) {
    begin_built_network();
    const auto parts = [] {
        return std::vector<ComponentSpec>{pipe(4.026, 10.0), gate_valve(4.026), reducer(4.026, 3.068), pipe(3.068, 5.0)};
    };
    add_branch(water_branch("East", parts()), 1, 1, Heading::East);
    add_branch(water_branch("West", parts()), 3, 1, Heading::West);
    add_branch(water_branch("South", parts()), 5, 1, Heading::South);
    add_branch(water_branch("North", parts()), 7, 1, Heading::North);
    NetView.display_mode = 1;
    ViewState.zoom_x = ViewState.zoom_y = 2000;
    update_view_sizes();
    NetView.grid_shown = 0;
    ViewState.result_code = 13;
    plat::Bitmap picture(1700, 500);
    {
        plat::RecordingDC draw(picture);
        const plat::Rect client{0, 0, 1700, 500};
        paint_network(draw, true, client, client);
        for (const plat::DrawCall& c : draw.log()) {
            if (c.op == "draw_bitmap") {
                EXPECT_NE(c.args[2], 0) << "a picture of no width";
            }
        }
    }
    screenshot(picture, "netwin_pid_directions.png");
    // Every branch shows its two pictures: dark pixels inside each cell's middle.
    for (int col : {1, 3, 5, 7}) {
        int dark = 0;
        const int x0 = col * 200, y0 = 180;
        for (int y = y0; y < y0 + 180; ++y)
            for (int x = x0; x < x0 + 200; ++x)
                if (picture.pixel(x, y) == colour::black) ++dark;
        EXPECT_GT(dark, 300) << "column " << col;
    }
}

TEST_F(NetwinTest, AReversedBranchShowsItsComponentsInReverseOrder) {
    begin_built_network();
    add_branch(water_branch("West", {pipe(4.026, 10.0), gate_valve(4.026), reducer(4.026, 3.068), pipe(3.068, 5.0)}),
               3, 1, Heading::West);
    NetView.display_mode = 1;
    NetView.grid_shown = 0;
    ViewState.result_code = 13;
    ViewState.zoom_x = ViewState.zoom_y = 5000;
    ViewState.origin_x = 150;
    ViewState.origin_y = 40;
    update_view_sizes();
    plat::Bitmap picture(600, 500);
    std::vector<plat::Rect> slots;
    {
        plat::RecordingDC dc(picture);
        const plat::Rect client{0, 0, 600, 500};
        paint_network(dc, true, client, client);
        for (const plat::DrawCall& c : dc.log())
            if (c.op == "draw_bitmap")
                slots.push_back({std::min(c.args[0], c.args[0] + c.args[2]), c.args[1],
                                 std::max(c.args[0], c.args[0] + c.args[2]), c.args[1] + c.args[3]});
    }
    ASSERT_EQ(slots.size(), 2u);
    // The gate valve's hand wheel shows in the top of its picture; the reducer has none there.
    auto wheel = [&](const plat::Rect& r) {
        int dark = 0;
        for (int y = r.top; y < r.top + r.height() * 18 / 100; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (picture.pixel(x, y) == colour::black) ++dark;
        return dark;
    };
    EXPECT_LT(slots[0].left, slots[1].left);
    EXPECT_EQ(wheel(slots[0]), 0) << "the reducer comes first from the left";
    EXPECT_GT(wheel(slots[1]), 0) << "then the gate valve";
}

TEST_F(NetwinTest, AConnectingLineJoinsTwoEndsWithElbows) {
    begin_built_network();
    const int32_t a = add_branch(water_branch("A", {pipe(4.026, 10.0)}), 1, 1, Heading::East);
    const int32_t b = add_branch(water_branch("B", {pipe(4.026, 10.0)}), 5, 4, Heading::East);
    NetworkElement* line = append_network_element(11, 10001);
    // From the right end of A to the left end of B, in world units.
    line->x = 100;
    line->y = 67;
    line->end_points[0] = pack_point(250, 202);
    line_start_side(line) = 3;
    line_end_side(line) = 1;
    line_style(line) = 20;   // brown, centred
    find_element(a, 0)->links[2] = 10001;
    find_element(b, 0)->links[0] = 10001;
    ViewState.zoom_x = ViewState.zoom_y = 1000;
    update_view_sizes();
    plat::Bitmap picture = paint(700, 500);
    screenshot(picture, "netwin_connecting_line.png");
    int brown = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x)
            if (picture.pixel(x, y) == colour::brown) ++brown;
    // A vertical run between the two levels and horizontal runs to each end.
    EXPECT_GT(brown, 2 * (404 - 134) / 2);
}

#include "netbuild/network_builder.h"
#include "platform/msgbox.h"
#include "solver/calc_entry.h"

namespace {

// The message about unmodelled size changes says that the tees are marked in red: the tee where a
// 6-in supply meets a 4-in delivery without a reducer is drawn red, the other symbols are not.
TEST_F(NetwinTest, TheTeeOfAnUnmodelledSizeChangeIsDrawnRed) {
    begin_built_network();
    BranchSpec supply;
    supply.fluid = water_fluid(60.0, 100.0);
    supply.components = {pipe(6.065, 100.0)};
    supply.inlet_pressure = 100.0;
    BranchSpec delivery = supply;
    delivery.components = {pipe(4.026, 100.0)};
    delivery.inlet_pressure = -127.0;
    delivery.outlet_pressure = 50.0;
    add_branch(supply, 1, 1, Heading::East);
    add_junction(4, 2, 1);
    add_branch(delivery, 3, 1, Heading::East);
    ASSERT_EQ(join_adjacent_elements(), 2);
    Network.CurrentElement = 0;
    load_branch(1);
    plat::MessageBoxScript boxes;
    calculate_branch(0, nullptr, 0, 0, 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.log()[0].text.find("These tees are marked in red."), std::string::npos);
    NetView.grid_shown = 0;
    const plat::Bitmap picture = paint();
    screenshot(picture, "netwin_size_change_tee.png");
    // The cells at zoom 500 are 50 by 45 pixels from the origin: the tee's square in the middle
    // of cell (2, 1), the branches' symbols in the middle of cells (1, 1) and (3, 1).
    auto count = [&](int left, int right, plat::Color c) {
        int n = 0;
        for (int y = 55; y < 80; ++y)
            for (int x = left; x < right; ++x) n += picture.pixel(x, y) == c;
        return n;
    };
    EXPECT_GT(count(112, 138, colour::red), 30) << "the tee";
    for (const int left : {62, 162}) {
        EXPECT_GT(count(left, left + 26, colour::cyan), 30) << "the branch at " << left;
        EXPECT_EQ(count(left, left + 26, colour::red), 0) << "the branch at " << left;
    }
}

// The grid's lines fall where their world lines are, at every zoom the view can hold and beyond
// it (a zoom past what 32-bit pixel figures hold once drew its far lines wrapped round onto the
// window, or nothing at all).
TEST_F(NetwinTest, TheGridIsDrawnWhereItsLinesFall) {
    struct Case {
        int32_t zoom;
        int16_t origin_x, origin_y;
    } cases[] = {{500, 0, 0}, {333, -40, 20}, {kLargestZoom, -200, -100}, {kLargestZoom, 9000, 8000},
                 // 9950 * 431661 passes 2^32 by 59654: wrapped, the last line fell at pixel 119.
                 {431661, 0, 0}};
    NetView.grid_shown = 1;
    for (const Case& c : cases) {
        ViewState.zoom_x = ViewState.zoom_y = c.zoom;
        ViewState.origin_x = c.origin_x;
        ViewState.origin_y = c.origin_y;
        const int width = 640, height = 480;
        const plat::Bitmap picture = paint(width, height);
        // The world lines every 50 units across and 45 down, as far as the drawing area reaches.
        const auto to_screen = [&](int64_t world, int64_t origin) { return (world - origin) * c.zoom / 500; };
        const int64_t right = std::min<int64_t>(to_screen(10000, c.origin_x), width),
                      bottom = std::min<int64_t>(to_screen(9000, c.origin_y), height);
        std::set<int64_t> columns, rows;
        for (int i = -199; i <= 199; ++i) {
            if (const int64_t x = to_screen(i * 50, c.origin_x); x >= 0 && x <= right) columns.insert(x);
            if (const int64_t y = to_screen(i * 45, c.origin_y); y >= 0 && y <= bottom) rows.insert(y);
        }
        for (int x = 0; x < width; ++x) {
            int dark = 0;
            for (int y = 0; y < height; ++y)
                if (!rows.count(y) && picture.pixel(x, y) != colour::white) ++dark;
            EXPECT_EQ(dark > 0, columns.count(x) > 0) << "column " << x << " at zoom " << c.zoom << " from "
                                                       << c.origin_x << "," << c.origin_y;
        }
    }
}

}  // namespace
