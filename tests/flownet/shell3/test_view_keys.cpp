// Zoom, page and step scrolling, the text scale, the colour annotation of a text item, and Esc
// during a calculation, on the view of a fresh network window.
#include "model/file_state.h"
#include "netwin/context_menus.h"
#include "netwin/view_commands.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/view_keys.h"
#include "solver/solution_tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class ViewKeys : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        ViewState = ViewStateRecord{};
        reset_view_commands();
        reset_shell_state();
        reset_shell_seams();
        SolverControl = SolverControlRecord{};
    }
    // The world point at the centre of the drawing area.
    static std::pair<int, int> centre() {
        return {ViewState.origin_x + ViewState.client_width / 2 * 500 / ViewState.zoom_x,
                ViewState.origin_y + ViewState.client_height / 2 * 500 / ViewState.zoom_y};
    }
};

TEST_F(ViewKeys, ZoomKeepsTheCentre) {
    struct Case {
        int scale;
        bool in;
        int expected;
        int grid_x;
    } cases[] = {{500, false, 333, 33}, {500, true, 750, 75}, {24, false, 24, 50}, {24, true, 24, 50}, {26, false, 17, 1},
                 // Zoom In stops at the largest zoom the drawing holds; there it leaves the view as
                 // it was (the grid size this fixture started with included).
                 {1125, true, kLargestZoom, kLargestZoom * 50 / 500}, {kLargestZoom, true, kLargestZoom, 50},
                 {kLargestZoom, false, kLargestZoom * 2 / 3, kLargestZoom * 2 / 3 * 50 / 500}};
    for (const Case& c : cases) {
        reset();
        ViewState.client_width = 900;
        ViewState.client_height = 600;
        ViewState.origin_x = 100;
        ViewState.origin_y = 90;
        ViewState.zoom_x = ViewState.zoom_y = c.scale;
        const auto before = centre();
        zoom_view(c.in);
        EXPECT_EQ(ViewState.zoom_x, c.expected) << c.scale << (c.in ? " in" : " out");
        EXPECT_EQ(ViewState.zoom_y, c.expected);
        EXPECT_EQ(ViewState.item_width, c.grid_x);
        const auto after = centre();
        // Integer steps may move the centre by a world unit or two, never more.
        EXPECT_NEAR(after.first, before.first, 2) << c.scale;
        EXPECT_NEAR(after.second, before.second, 2) << c.scale;
    }
}

TEST_F(ViewKeys, PagesScrollWholeRowsAndColumnsOfTheGrid) {
    struct Case {
        int direction;     // 1 up, 2 down, 3 left, 4 right
        int origin_x, origin_y;
        int width, height;
        int expected_x, expected_y;
    } cases[] = {
        {2, 0, 0, 640, 450, 0, 495},      // 10 rows shown, 11 rows of 45 scrolled
        {1, 0, 495, 640, 450, 0, 0},
        {3, 30, 0, 500, 480, -500, 0},    // 30 - 550 truncated toward zero
        {4, 0, 0, 500, 480, 550, 0},      // 10 columns shown, 11 columns of 50 scrolled
        {2, 0, 10, 640, 450, 0, 540},
    };
    for (const Case& c : cases) {
        reset();
        ViewState.origin_x = static_cast<int16_t>(c.origin_x);
        ViewState.origin_y = static_cast<int16_t>(c.origin_y);
        ViewState.client_width = c.width;
        ViewState.client_height = c.height;
        page_view(c.direction);
        EXPECT_EQ(ViewState.origin_x, c.expected_x) << "direction " << c.direction;
        EXPECT_EQ(ViewState.origin_y, c.expected_y) << "direction " << c.direction;
    }
}

TEST_F(ViewKeys, ArrowKeysStepOneGridCellAtAnyScale) {
    ViewState.zoom_x = ViewState.zoom_y = 750;
    ViewState.item_width = 75;
    ViewState.item_height = 67;
    step_view(24312);
    step_view(24314);
    EXPECT_EQ(ViewState.origin_x, 50);
    EXPECT_EQ(ViewState.origin_y, 44);
    step_view(24311);
    step_view(24313);
    EXPECT_EQ(ViewState.origin_x, 0);
    EXPECT_EQ(ViewState.origin_y, 0);
}

TEST_F(ViewKeys, TextScaleFromTheChangeScaleDialog) {
    struct Case {
        const char* answer;
        int expected;
    } cases[] = {{"150", 750}, {"1", 5}, {"500", 2500}, {"0", 500}, {"600", 500}, {"abc", 500}, {"12x", 500}, {"", 500}};
    for (const Case& c : cases) {
        reset();
        std::string prompt;
        shell_seams().input_text = [&](const std::string& caption, const std::string& p, const std::string&, int max)
            -> std::optional<std::string> {
            EXPECT_EQ(caption, "Change Scale");
            EXPECT_EQ(max, 20);
            prompt = p;
            return std::string(c.answer);
        };
        CmTextScale();
        EXPECT_EQ(prompt, "Enter Text Scale 1-500% (Current=100)");
        EXPECT_EQ(ViewState.text_scale_x, c.expected) << c.answer;
        EXPECT_EQ(ViewCommands.TextScaleY, c.expected) << c.answer;
    }
}

TEST_F(ViewKeys, ColouredTextBecomesAnAnnotationWithItsPaletteCode) {
    EXPECT_EQ(text_annotation("Pump room", colour_index_by_name("Black")), "Pump room");
    const char red = colour_index_by_name("Red");
    EXPECT_NE(red, 'z');
    EXPECT_EQ(text_annotation("Pump room", red), std::string("~|") + red + "Pump room");
}

TEST_F(ViewKeys, EscDuringACalculationRaisesTheSolversStopRequest) {
    SolverControl.SolveActive = 1;
    escape_key();
    EXPECT_EQ(SolverControl.StopRequest, 1);
    EXPECT_TRUE(Shell.StopRequest);
    EXPECT_EQ(SolverControl.CalculationsEnabled, 0);

    reset();
    ViewState.BlockMode = 2;
    escape_key();
    EXPECT_EQ(SolverControl.StopRequest, 0);
    EXPECT_EQ(ViewState.BlockMode, 0);
}

}  // namespace

namespace {

TEST_F(ViewKeys, KeysOfTheNetworkWindow) {
    struct Case {
        int ch;
        bool ctrl;
        int command;
    } cases[] = {{'c', false, 1376}, {'W', false, 1377}, {'m', false, 1044}, {'p', true, 1004}, {16, false, 1004},
                 {'A', true, 1099},  {'c', true, 0},     {'q', false, 0},    {'z', true, 1112}};
    for (const Case& c : cases) EXPECT_EQ(network_key_command(c.ch, c.ctrl), c.command) << c.ch << (c.ctrl ? " ctrl" : "");
    ViewState.BlockMode = 7;
    EXPECT_EQ(network_key_command('C', true), 13121);

    // The zoom keys act at once.
    ViewState.BlockMode = 0;
    EXPECT_TRUE(network_key('-', false));
    EXPECT_EQ(ViewState.zoom_x, 333);
    EXPECT_TRUE(network_key('=', false));
    EXPECT_EQ(ViewState.zoom_x, 499);
    EXPECT_FALSE(network_key('q', false));
}

}  // namespace

#include "model/elements.h"
#include "netwin/branch_list.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"

namespace {

TEST_F(ViewKeys, TheDrawingToolLettersAndEscBackToPointing) {
    struct Case {
        int ch;
        int command;
    } cases[] = {{'H', 1051}, {'v', 1052}, {'U', 1053}, {'d', 1054}, {'<', 1055}, {'>', 1056},
                 {'x', 1057}, {'L', 1061}, {'R', 1064}, {'h' - 'a' + 1, 1049}};
    for (const Case& c : cases) EXPECT_EQ(network_key_command(c.ch, false), c.command) << static_cast<char>(c.ch);
    // With Ctrl the letters are the Ctrl keys, not the tools.
    EXPECT_EQ(network_key_command('x', true), 1115);
    EXPECT_EQ(network_key_command('h', true), 1049);

    // Esc drops a pending tool, a line half drawn and a block being chosen.
    NetMode = 11;
    NetWindow.LineStarted = 1;
    ViewState.BlockMode = 2;
    escape_key();
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(NetWindow.LineStarted, 0);
    EXPECT_EQ(ViewState.BlockMode, 0);

    // During a calculation Esc only stops it: the tool stays.
    NetMode = 1;
    SolverControl.SolveActive = 1;
    escape_key();
    EXPECT_EQ(NetMode, 1);
    EXPECT_EQ(SolverControl.StopRequest, 1);
    NetMode = 8;
    NetWindow = NetWindowRecord{};
}

// A point held in pixels stays on the world point it marked, whatever the view does.
TEST_F(ViewKeys, TheCursorMarkAndASelectedBlockStayOnTheDrawing) {
    auto screen_of = [](int wx, int wy) {
        return pack_point(static_cast<int16_t>((wx - ViewState.origin_x) * ViewState.zoom_x / 500),
                          static_cast<int16_t>((wy - ViewState.origin_y) * ViewState.zoom_y / 500));
    };
    ViewState.client_width = 900;
    ViewState.client_height = 600;
    ViewState.item_width = 50;
    ViewState.item_height = 45;

    // Zoom with no block: the cursor mark at the world point (300, 270) follows it.
    ViewState.BlockMode = 0;
    NetWindow.AnchorPoint = screen_of(300, 270);
    NetWindow.CursorPoint = screen_of(350, 315);
    zoom_view(true);
    EXPECT_EQ(ViewState.zoom_x, 750);
    EXPECT_NEAR(point_x(NetWindow.AnchorPoint), point_x(screen_of(300, 270)), 1);
    EXPECT_NEAR(point_y(NetWindow.AnchorPoint), point_y(screen_of(300, 270)), 1);
    EXPECT_NEAR(point_x(NetWindow.CursorPoint), point_x(screen_of(350, 315)), 1);
    zoom_view(false);
    EXPECT_NEAR(point_x(NetWindow.AnchorPoint), point_x(screen_of(300, 270)), 1);

    // Arrow keys with a block being chosen: its corners and the mark move one cell the other way.
    reset();
    ViewState.client_width = 900;
    ViewState.client_height = 600;
    ViewState.item_width = 50;
    ViewState.item_height = 45;
    ViewState.BlockMode = 2;
    EditorState.BlockCorner1 = pack_point(101, 91);
    EditorState.BlockCorner2 = pack_point(240, 200);
    NetWindow.AnchorPoint = pack_point(101, 91);
    NetWindow.CursorPoint = pack_point(240, 200);
    step_view(24312);
    step_view(24314);
    EXPECT_EQ(EditorState.BlockCorner1, pack_point(51, 46));
    EXPECT_EQ(EditorState.BlockCorner2, pack_point(190, 155));
    EXPECT_EQ(NetWindow.AnchorPoint, pack_point(51, 46));
    EXPECT_EQ(NetWindow.CursorPoint, pack_point(190, 155));

    // Page down with a block being chosen (13 rows shown, 14 scrolled): the first corner moves
    // those rows up, the other one stays with the mouse.
    page_view(2);
    EXPECT_EQ(ViewState.origin_y, 45 + 14 * 45);
    EXPECT_EQ(point_y(EditorState.BlockCorner1), 46 - 14 * 45);
    EXPECT_EQ(point_y(NetWindow.AnchorPoint), 46 - 14 * 45);
    EXPECT_EQ(NetWindow.CursorPoint, pack_point(190, 155));
    EXPECT_EQ(NetMode, 8);
    EditorState = EditorStateRecord{};
    NetWindow = NetWindowRecord{};
}

}  // namespace
