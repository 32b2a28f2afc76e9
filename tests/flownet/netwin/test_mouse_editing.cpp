// Hit tests, the grid snap, placing elements with the mouse, the node data checks and the block
// corners, on a network built click by click as the user builds it.
#include "netwin_fixture.h"

#include "model/branch_cache.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/node_checks.h"
#include "netwin/placement.h"
#include "platform/msgbox.h"
#include "solver/walk_state.h"
#include "solver/solution_tables.h"
#include "fluids/param_units.h"

namespace {

// The refusal test compares the whole message with this text, so a change of wording in the editor
// fails there.
constexpr const char* kTooClose = "This position is too close to an existing component";

// Gives the tests an empty network in mode 8 with no hit side, and keeps the solver out through
// the editor seams.
class MouseEditTest : public NetwinTest {
protected:
    // The seams are replaced after reset_editor_seams, so that the reset cannot take the
    // replacements away again.
    void SetUp() override {
        NetwinTest::SetUp();
        reset_editor_state();
        reset_editor_seams();
        reset_network();
        NetMode = 8;
        HitSide = 0;
        // The recalculation after each placement is the solver's; here it is only counted.
        editor_seams().calculate_branch = [this] { ++calculations; };
        editor_seams().apply_branch_change = [](int) {};
    }
    // The calculate_branch seam holds this fixture's address, so the seams are reset before the
    // fixture is torn down.
    void TearDown() override {
        reset_editor_seams();
        reset_editor_state();
        NetMode = 8;
        NetwinTest::TearDown();
    }
    // One left click in a tool mode; the window's positions are refreshed by a paint first.
    static void click(int mode, int x, int y) {
        // The mode is set anew at each click because a placement ends its tool: NetMode is 8 after
        // a success and 0 after a click too close to something.
        paint();
        NetMode = mode;
        net_left_button_down(0, x, y);
    }
    // Raised by the calculate_branch seam; the placement test expects exactly one calculation for
    // one branch.
    int calculations = 0;
};

// Gives null for a number that is not in the network, which the tests use to show that an element
// was refused or deleted.
NetworkElement* element(int32_t n) { return find_element_by_number(n); }

}  // namespace

TEST(PointHelpers, PackUnpackOffsetAndNear) {
    // The y goes into the high 16 bits and the x into the low 16, in two's complement: -3 is
    // stored as 0xFFFD and must come back with its sign.
    const int32_t p = pack_point(-3, 5);
    EXPECT_EQ(static_cast<uint32_t>(p) >> 16, 5u);
    EXPECT_EQ(static_cast<uint32_t>(p) & 0xFFFF, 0xFFFDu);
    int32_t x = 0, y = 0;
    unpack_point(x, y, p);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 5);
    // The halves have to be added separately. 0xFFFD + 4 carries out of 16 bits, and a carry into
    // the upper half would make y 0 instead of 5 - 6 = -1.
    const int32_t q = offset_point(p, 4, -6);
    EXPECT_EQ(point_x(q), 1);
    EXPECT_EQ(point_y(q), -1);

    ViewState = ViewStateRecord{};
    // The type chooses the size of the box that runs right and down from (bx, by); near is 1 when
    // (cx, cy) lies in it.
    struct NearCase { int type, zoom, bx, by, cx, cy, near; };
    const NearCase kCases[] = {
        {1, 500, 100, 100, 125, 122, 1},   // half a cell: 25 by 22
        {1, 500, 100, 100, 126, 100, 0},
        {1, 500, 100, 100, 100, 100, 1},   // edges included
        {2, 250, 0, 0, 8, 8, 1},           // an end box at zoom 250 is 8 by 8
        {2, 250, 0, 0, 9, 8, 0},
        {3, 500, 0, 0, 16, 15, 1},         // a third of a cell: 16 by 15
        {3, 500, 0, 0, 17, 15, 0},
    };
    for (const auto& c : kCases) {
        ViewState.zoom_x = ViewState.zoom_y = c.zoom;
        // A hit writes the first argument, here 7, into HitSide. Clearing it for each row lets a
        // miss show as 0 rather than as the 7 of the row before.
        HitSide = 0;
        EXPECT_EQ(point_near(7, pack_point(c.bx, c.by), c.type, pack_point(c.cx, c.cy), 0, 0), c.near)
            << "type " << c.type << " zoom " << c.zoom << " point " << c.cx << "," << c.cy;
        EXPECT_EQ(HitSide, c.near ? 7 : 0);
    }
    // This test has no fixture to clean up after it, so the global view is put back by hand.
    ViewState = ViewStateRecord{};
}

TEST(GridSnap, WorldAndScreenPoints) {
    ViewState = ViewStateRecord{};
    // Cells are 50 by 45 world units. The world rows agree with floor((x + 12) / 50) * 50 and
    // floor((y + 11) / 45) * 45: 37 gives 0, 38 gives 50, and -13 gives -50 because the division
    // rounds down, not toward zero. With screen set, the point is taken to world units by 500 /
    // zoom and back afterwards.
    struct SnapCase { int screen, zoom, x, y, ex, ey; };
    const SnapCase kCases[] = {
        {0, 500, 37, 33, 0, 0},       {0, 500, 38, 34, 50, 45},     {0, 500, -1, -1, 0, 0},
        {0, 500, -13, -12, -50, -45}, {0, 500, -62, -56, -50, -45}, {1, 500, 130, 80, 100, 90},
        {1, 1000, 130, 80, 100, 90},  // world (65, 40) snaps to (50, 45), back to pixels
    };
    for (const auto& c : kCases) {
        ViewState.zoom_x = ViewState.zoom_y = c.zoom;
        int32_t p = pack_point(c.x, c.y);
        // Rewrites the point in place, which is why p is packed afresh for each row.
        snap_to_grid(p, c.screen);
        EXPECT_EQ(point_x(p), c.ex) << c.x << "," << c.y << " screen " << c.screen << " zoom " << c.zoom;
        EXPECT_EQ(point_y(p), c.ey) << c.x << "," << c.y << " screen " << c.screen << " zoom " << c.zoom;
    }
    ViewState = ViewStateRecord{};
}

TEST_F(MouseEditTest, ABranchGoesOnTheGridCellAndAClickIntoItIsRefused) {
    plat::MessageBoxScript boxes;
    // The point is snapped, not truncated: 89 and 79 lie just short of 100 and 90, yet the branch
    // goes to that cell.
    click(1, 89, 79);
    ASSERT_EQ(Network.ElementCount, 1);
    NetworkElement* b = &Network.first;
    EXPECT_EQ(b->kind, 1);
    EXPECT_EQ(b->number, 1);
    EXPECT_EQ(b->x, 100);
    EXPECT_EQ(b->y, 90);
    // End points are kept relative to the cell: the left one is 9 left of x = 100 and 14 below y =
    // 90, the right one a cell width further on, 91 + 50 = 141. Index 0 is the left end and 2 the
    // right.
    EXPECT_EQ(point_x(b->end_points[0]), 91);
    EXPECT_EQ(point_y(b->end_points[0]), 104);
    EXPECT_EQ(point_x(b->end_points[2]), 141);
    EXPECT_EQ(point_y(b->end_points[2]), 104);
    EXPECT_EQ(NetWindow.SelectedElement, 1);
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(calculations, 1);
    EXPECT_TRUE(working_file_exists(1, 0)) << "the branch's document";
    EXPECT_EQ(boxes.count(), 0u);

    // (110, 95) falls in the cell at (100, 90) that the first branch already fills. The refusal
    // leaves NetMode at 0, unlike the 8 after a placement, and the element count stays at 1.
    click(1, 110, 95);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, kTooClose);
    EXPECT_EQ(boxes.log()[0].caption, "Error");
    EXPECT_EQ(NetMode, 0);
    EXPECT_EQ(Network.ElementCount, 1);
}

TEST_F(MouseEditTest, HitTestsFindBodiesEndsAndNothingWhenResultsAreHidden) {
    click(1, 89, 79);
    // click paints before it places, so the new branch needs this further paint before the hit
    // tests can use its screen position.
    paint();
    EXPECT_EQ(find_branch_at(pack_point(125, 110)), 1);
    EXPECT_EQ(find_branch_at(pack_point(20, 20)), 0);
    // Both ends give the same branch number; HitSide alone tells them apart, 1 for the left end
    // and 2 for the right.
    EXPECT_EQ(find_element_end_at(pack_point(95, 108)), 1);
    EXPECT_EQ(HitSide, 1);
    EXPECT_EQ(find_element_end_at(pack_point(145, 108)), 1);
    EXPECT_EQ(HitSide, 2);
    // The points are ones that hit a moment ago, so the zeros can come from the result code alone.
    ViewState.result_code = 13;
    EXPECT_EQ(find_branch_at(pack_point(125, 110)), 0);
    EXPECT_EQ(find_element_end_at(pack_point(95, 108)), 0);
}

TEST_F(MouseEditTest, LinesAndItemsTakeTheFirstFreeNumberOfTheirRange) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    // x = 189 snaps to 200 and leaves the cell at 150 empty between the branches. A branch in the
    // adjoining cell would be joined directly, without a line.
    click(1, 189, 79);
    ASSERT_EQ(Network.ElementCount, 2);
    // A line from the first branch's right end to the second one's left end.
    click(11, 145, 108);
    // The first click merely starts the line; the element is added by the second, when both ends
    // are known.
    EXPECT_EQ(NetWindow.LineStarted, 1);
    click(11, 195, 108);
    // The text after << is evaluated on failure alone, when the log has an entry to read.
    ASSERT_EQ(boxes.count(), 0u) << boxes.log()[0].text;
    ASSERT_NE(element(10001), nullptr);
    EXPECT_EQ(element(10001)->kind, 11);
    // Both branches hold the line's number, not each other's: slot 2 is the right end of the first
    // and slot 0 the left end of the second.
    EXPECT_EQ(element(1)->links[2], 10001);
    EXPECT_EQ(element(2)->links[0], 10001);
    EXPECT_EQ(element(2)->reversed, 0) << "an outlet meets an inlet";

    // The text is put into PendingText before the click, since the placement takes it from there.
    // The items sit at y = 300, well below the branches.
    auto add_item = [](const char* text, int x) {
        NetWindow.PendingText = text;
        click(15, x, 300);
    };
    add_item("first", 50);
    add_item("second", 200);
    EXPECT_NE(element(15001), nullptr);
    EXPECT_NE(element(15002), nullptr);
    EXPECT_STREQ(element(15001)->texts[0], "first");
    // 15002 stays in place, so the next item can get 15001 only if the search starts from the
    // bottom of the range; counting on from the highest number would give 15003.
    delete_branch(15001);
    add_item("third", 350);
    ASSERT_NE(element(15001), nullptr);
    EXPECT_STREQ(element(15001)->texts[0], "third");
}

TEST_F(MouseEditTest, ALineFromRightEndToRightEndReversesTheSecondBranch) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    // y = 229 snaps to 225, which puts the second branch in the same column three rows below the
    // first.
    click(1, 89, 229);
    click(11, 145, 108);
    // Both right ends are outlets. The first branch keeps its direction and the second is turned,
    // so that the line runs from an outlet to an inlet.
    click(11, 145, 243);
    ASSERT_EQ(boxes.count(), 0u) << boxes.log()[0].text;
    EXPECT_EQ(element(1)->reversed, 0);
    EXPECT_EQ(element(2)->reversed, 1);
    // The links go by the side of the symbol, not by the flow: the right end is still slot 2
    // although it has become the inlet.
    EXPECT_EQ(element(2)->links[2], 10001) << "the line is joined again after the reversal";
}

TEST_F(MouseEditTest, ALineFromAFreeEndToEmptySpaceAddsNothing) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    click(11, 145, 108);
    // The second click finds no end to join. The line is dropped and the mode goes back to 8, not
    // to the 0 that follows a click too close to a component.
    click(11, 400, 400);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "Non-frictional connecting lines must be drawn from one existing node to another.");
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(element(10001), nullptr);
}

TEST_F(MouseEditTest, ASecondFluidSourceIsRefused) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    // The fluid node at the first branch's right end: its outlet.
    click(10, 145, 108);
    ASSERT_EQ(boxes.count(), 0u);
    EXPECT_EQ(element(1)->fluid_state_defined, 1);
    // End 2 is the right side, the same number HitSide gives for it.
    EXPECT_EQ(element(1)->fluid_state_end, 2);
    // A second branch joined to the first: a node on it is refused.
    click(1, 139, 79);
    ASSERT_NE(element(2), nullptr);
    // The limit is one fluid state per network, so the refusal below means something only if the
    // two branches are connected.
    ASSERT_EQ(element(2)->links[0], 1);
    click(10, 195, 108);
    ASSERT_GE(boxes.count(), 1u);
    EXPECT_EQ(boxes.log().back().text,
              "The fluid state has already been defined in branch 1.  Only one fluid state is permitted in each "
              "network.");
    EXPECT_EQ(element(2)->fluid_state_defined, 0);
}

TEST_F(MouseEditTest, BlockCornersSnapToTheCellsClicked) {
    // Mode 1 waits for the first corner, 2 for the second, and 7 follows once both are known.
    ViewState.BlockMode = 1;
    net_left_button_down(0, 100, 100);
    EXPECT_EQ(ViewState.BlockMode, 2);
    // The anchor is the corner of the clicked cell moved in by one pixel: (100, 100) lies in the
    // cell at (100, 90), which gives (101, 91).
    EXPECT_EQ(point_x(NetWindow.AnchorPoint), 101);
    EXPECT_EQ(point_y(NetWindow.AnchorPoint), 91);
    // The second click is up and to the left of the first, so the corners must be put in order.
    // Corner 1 is the start of the cell at (0, 0); corner 2 is the far edge of the first cell, 100
    // + 50 = 150 and 90 + 45 = 135, so both clicked cells are inside the block.
    net_left_button_down(0, 40, 40);
    EXPECT_EQ(ViewState.BlockMode, 7);
    EXPECT_EQ(point_x(EditorState.BlockCorner1), 0);
    EXPECT_EQ(point_y(EditorState.BlockCorner1), 0);
    EXPECT_EQ(point_x(EditorState.BlockCorner2), 150);
    EXPECT_EQ(point_y(EditorState.BlockCorner2), 135);
    ViewState.BlockMode = 0;
}

TEST_F(MouseEditTest, DoubleClickShowsTheModeOnce) {
    plat::MessageBoxScript boxes;
    NetMode = 8;
    // The first call reports the mode and sets it to 0; the second adds no box.
    net_button_double_click();
    net_button_double_click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "Dbl Left,NetMode = 8");
    EXPECT_EQ(boxes.log()[0].caption, "Check");
    EXPECT_EQ(NetMode, 0);
}

TEST_F(MouseEditTest, ExhaustedNumberRangesRefuseTheElement) {
    plat::MessageBoxScript boxes;
    // Every item number taken: the item is refused instead of borrowing 20000.
    for (int32_t n = 15001; n <= 19999; ++n) append_network_element(15, n)->x = 0;
    // The loop has used up 19999 - 15001 + 1 = 4999 numbers. The placement is called directly so
    // that its answer can be read: 0 means that no element was added.
    NetMode = 15;
    int32_t q = pack_point(10, 10);
    EXPECT_EQ(place_network_element(q), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "No more text or picture items can be added to this network.");
    EXPECT_EQ(element(20000), nullptr);
}

TEST_F(MouseEditTest, SpecifiedValueTableHoldsAHundredEntries) {
    plat::MessageBoxScript boxes;
    // -127 stands for a value that is not set.
    for (int i = 1; i <= 100; ++i) EXPECT_TRUE(add_specified_value(i, 0, -127.0f, 50.0f, 1000.0f));
    EXPECT_FALSE(add_specified_value(101, 0, -127.0f, 50.0f, 1000.0f));
    EXPECT_EQ(SpecifiedNodeValues.size(), 100u);
    EXPECT_EQ(boxes.count(), 1u);
    // The answer is a position counted from 1, with 0 for none. An end of -1 finds the entry
    // stored with end 0, while asking for end 1 does not.
    EXPECT_EQ(find_specified_value(7, -1), 7);
    EXPECT_EQ(find_specified_value(7, 1), 0);
    // Unlike the search, the removal answers with an index counted from 0: entry 7 was at index 6.
    // When nothing matches it gives the size, 99, which is one past the last index.
    EXPECT_EQ(remove_specified_value(7), 6);
    EXPECT_EQ(SpecifiedNodeValues.size(), 99u);
    EXPECT_EQ(SpecifiedNodeValues[6].element, 8) << "later entries move down";
    EXPECT_EQ(remove_specified_value(7), 99) << "none: the count";
}

TEST_F(MouseEditTest, NodeCheckPresetsAndTheOverrideQuestion) {
    click(1, 89, 79);
    click(3, 146, 92);   // a tee on the branch's right end
    ASSERT_EQ(Network.ElementCount, 2);
    NetworkElement* b = element(1);
    ASSERT_EQ(b->links[2], element(1)->links[2]);
    // Tee numbers lie just under 10000, far above the branch numbers, so this tells a tee from a
    // neighbouring branch.
    ASSERT_GT(b->links[2], 9000) << "the tee is joined at the branch's outlet";
    load_branch(1, 0);
    Network.CurrentElement = 1;
    // The rows below change the current-branch record through this pointer, without storing it
    // between them.
    BRANCH* head = &current_branch_head;

    // p is the parameter about to be entered, 1 for the inlet pressure and 13 for the flow; extra
    // is the answer expected from specification_preset.
    struct PresetCase { const char* what; int reversed; int inlet_pressure, outlet_pressure, sizing, p, extra; };
    const PresetCase kCases[] = {
        {"flow at a free inlet with its pressure set", 0, 1, 0, 0, 13, 1},
        {"flow at an inlet joined to the tee", 1, 1, 0, 0, 13, -1},
        {"pressure on a branch with sizing input", 0, 0, 0, 1, 1, -3},
        {"nothing set", 0, 0, 0, 0, 13, 0},
    };
    for (const auto& c : kCases) {
        // Reversing the branch makes its right end, where the tee is joined, the inlet. That is
        // the difference between the first two rows: the same set pressure gives 1 at a free inlet
        // and -1 at a joined one.
        b->reversed = c.reversed;
        set_param(head, 1, c.inlet_pressure ? 50.0 : -127.0);
        set_param(head, 26, c.outlet_pressure ? 40.0 : -127.0);
        // All the inputs are written in each row, so that nothing carries over from the row
        // before.
        head->status[113] = c.sizing ? 2 : 129;
        EXPECT_EQ(specification_preset(b, c.p), c.extra) << c.what;
    }
    b->reversed = 0;
    head->status[113] = 129;
    set_param(head, 1, 50.0);
    // Puts the record, now with an inlet pressure of 50 and no sizing input, into the branch's
    // document before the checks below.
    store_branch(1, 0);

    // An over-specifying entry: message C, or question D with the override set.
    NetWindow.SelectedElement = 1;
    // Reports one specification too many on every call, so the answers below depend on the
    // override and the selection, not on the network.
    editor_seams().solvability_walk = [](int32_t, int32_t) {
        WalkState.extra = 1;
        return 1;
    };
    plat::MessageBoxScript boxes({plat::IDYES});
    // An answer of 1 stops the entry and 0 lets it go ahead.
    EXPECT_EQ(check_node_specification(38), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].caption, "Warning");
    EXPECT_NE(boxes.log()[0].text.find("change the setting under File:Controls"), std::string::npos);
    // The override turns the refusal into a question, answered Yes here. The flag is cleared by
    // that entry, so the third call is refused with the first message again.
    EditorState.OverspecificationOverride = 1;
    EXPECT_EQ(check_node_specification(38), 0);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_NE(boxes.log()[1].text.find("Do you wish to enter this value anyway?"), std::string::npos);
    EXPECT_EQ(EditorState.OverspecificationOverride, 0) << "one entry only";
    EXPECT_EQ(check_node_specification(38), 1);
    EXPECT_EQ(boxes.log()[2].text, boxes.log()[0].text);

    // With nothing selected every entry goes ahead.
    NetWindow.SelectedElement = 0;
    EXPECT_EQ(check_node_specification(38), 0);
}

// A data dialog editing a component holds it in the current-branch record: the check of a value
// that belongs to no branch end (an inside diameter) lets the entry go ahead without reading the
// branch over what the user is typing.
TEST_F(MouseEditTest, NodeCheckOfAComponentValueKeepsTheRecordBeingEdited) {
    click(1, 89, 79);
    NetWindow.SelectedElement = 1;
    Network.CurrentElement = 0;
    load_branch(1, 0);
    BRANCH* head = &current_branch_head;
    // The changes from here on are not stored. If the check read the branch again, kind 100, the
    // 250 and the 0.00015 would be replaced by what the document holds, and the expectations below
    // would fail.
    head->kind = 100;   // the pipe being edited, as the Edit command copies it in
    set_param(head, 80, 250.0);
    head->status[80] = 2;
    set_param(head, 85, 0.00015);
    head->status[85] = 2;
    EXPECT_EQ(check_node_specification(11), 0);
    EXPECT_EQ(head->kind, 100);
    EXPECT_DOUBLE_EQ(get_param(head, 80), 250.0);
    EXPECT_DOUBLE_EQ(get_param(head, 85), 0.00015);
    EXPECT_EQ(Network.CurrentElement, 1);
}

TEST_F(MouseEditTest, TeeMessages) {
    plat::MessageBoxScript boxes;
    click(3, 89, 79);
    // The number is read from the element because tees are not numbered from 1 as branches are.
    NetWindow.SelectedElement = Network.first.number;
    // Three outcomes are covered: 10 gives 1 silently, 3 gives 1 with a message, and 7 gives 0 and
    // also clears the selection.
    EXPECT_EQ(node_data_message(10), 1);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(node_data_message(3), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "Tee flow values should be set by clicking on the appropriate node.");
    EXPECT_EQ(node_data_message(7), 0);
    EXPECT_EQ(NetWindow.SelectedElement, 0);
}

TEST_F(MouseEditTest, AClickOnABranchEndOpensTheNodeDialogOfThatEnd) {
    std::vector<int> events;
    // Records the events in order. The dialog's own event stands between 20 and 21 and is 4000
    // plus the branch number for an inlet or 5000 plus it for an outlet, so the outlet of branch 2
    // is 5002.
    editor_seams().tour_event = [&](int e) { events.push_back(e); };
    click(1, 89, 79);
    click(1, 89, 229);
    // The flag is set directly, so the symbol stays where it is and only the meaning of its two
    // ends is exchanged.
    element(2)->reversed = 1;
    struct EndCase { int x, y, branch, event; const char* what; };
    const EndCase kCases[] = {
        {95, 108, 1, 4001, "left end: the inlet"},
        {145, 108, 1, 5001, "right end: the outlet"},
        {95, 243, 2, 5002, "left end of a reversed branch: its outlet"},
    };
    for (const auto& c : kCases) {
        events.clear();
        click(8, c.x, c.y);
        EXPECT_EQ(NetWindow.SelectedElement, c.branch) << c.what;
        // An assertion, because the lines after it index the three events.
        ASSERT_EQ(events.size(), 3u) << c.what;
        EXPECT_EQ(events[0], 20) << c.what;
        EXPECT_EQ(events[1], c.event) << c.what;
        EXPECT_EQ(events[2], 21) << c.what;
    }
}

TEST_F(MouseEditTest, TheDeleteToolRemovesTheBranchUnderTheCursor) {
    click(1, 89, 79);
    click(1, 139, 79);   // joined to the first branch's right end
    ASSERT_EQ(element(2)->links[0], 1);
    // The tool's point is moved (10, 12) onto the symbol.
    click(13, 165, 95);
    EXPECT_EQ(element(2), nullptr);
    EXPECT_EQ(element(1)->links[2], 0) << "the end it joined is free again";
    // The branch's document goes together with its element.
    EXPECT_FALSE(working_file_exists(2, 0));
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(NetWindow.SelectedElement, 0);
    click(13, 115, 95);
    EXPECT_EQ(Network.ElementCount, 0);
    EXPECT_TRUE(SpecifiedNodeValues.empty());
}

TEST_F(MouseEditTest, ComponentTabsScrollPickAndOpenTheHardwareOptions) {
    begin_built_network();
    BranchSpec spec;
    spec.name = "Long";
    spec.fluid = water_fluid(60.0, 100.0);
    // Sixteen components are more than the strip has cells for at this width, so it needs its
    // arrows.
    for (int i = 0; i < 8; ++i) {
        spec.components.push_back(pipe(4.026, 20.0));
        spec.components.push_back(gate_valve(4.026));
    }
    const int32_t b = add_branch(spec, 2, 2, Heading::East);
    Network.CurrentElement = 0;
    load_branch(b, 0);
    NetWindow.SelectedElement = b;
    Network.LastBranch = b;
    std::vector<int> picked;
    int opened = 0;
    editor_seams().select_component = [&](int n) { picked.push_back(n); };
    editor_seams().hardware_options = [&] { ++opened; };
    paint();
    ASSERT_GT(SchematicState.tab_width, 0) << "the strip is shown";
    // The strip lies along the bottom of the 480-pixel window, and y = 470 is inside it.
    const int tw = SchematicState.tab_width, ty = 470;
    NetMode = 8;
    // The first cell is the left arrow, so the third tab starts at tw + 2 * tw; the 3 puts the
    // click just inside it. SchematicState counts tabs from 0 and gives 2, while select_component
    // is told 3, counting from 1.
    net_left_button_down(0, tw + tw * 2 + 3, ty);   // the third tab: picked
    EXPECT_EQ(SchematicState.selected, 2);
    EXPECT_EQ(opened, 0);
    // The tab is already selected, so this click opens the options and does not pick again: picked
    // still has one entry.
    net_left_button_down(0, tw + tw * 2 + 3, ty);   // again: its hardware options
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], 3);
    paint();
    // Half a cell in from the right edge is the middle of the arrow's cell.
    net_left_button_down(0, 640 - tw / 2, ty);      // the right arrow scrolls one on
    EXPECT_EQ(SchematicState.offset, 1);
    paint();
    net_left_button_down(0, tw / 2, ty);            // and the left one back
    EXPECT_EQ(SchematicState.offset, 0);
}

TEST_F(MouseEditTest, TheReferenceElevationTool) {
    click(1, 89, 79);
    // Empty space with no reference set: only the tool ends.
    click(14, 400, 400);
    EXPECT_EQ(NetMode, 8);
    // The elevation dialog cancelled: the tool stays.
    run_value_dialog = [](ValueEntryState&) { return 2; };
    click(14, 120, 110);
    EXPECT_EQ(NetMode, 14);
    EXPECT_EQ(SolverControl.ElevationReferenceBranch, 0);
    // Accepted in the unit the dialog shows, kept in the stored unit.
    run_value_dialog = [](ValueEntryState& s) {
        // The comma is a thousands separator that must not end the number. With the base row as
        // the unit nothing is converted, so exactly 1250.5 is stored.
        s.value_text = "1,250.5";
        s.unit_row = ParameterUnits[12].base_row;
        return 1;
    };
    click(14, 120, 110);
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(SolverControl.ElevationReferenceBranch, 1);
    EXPECT_DOUBLE_EQ(SolverControl.ReferenceElevation, 1250.5);
    // A click on empty space takes the reference away.
    click(14, 400, 400);
    EXPECT_EQ(SolverControl.ElevationReferenceBranch, 0);
    EXPECT_EQ(SolverControl.ReferenceElevation, 0.0);
    // The dialog hook is a global, so it is cleared to keep this answer out of later tests.
    run_value_dialog = nullptr;
}

TEST_F(MouseEditTest, MouseMovesKeepTheRubberBandAndWaitForThePaint) {
    click(1, 89, 79);
    click(11, 145, 108);   // a line in progress: the band runs from its first end
    ASSERT_EQ(NetWindow.LineStarted, 1);
    const int32_t anchor = NetWindow.AnchorPoint;
    net_mouse_move(0, 300, 200);
    // Moving the mouse shifts the free end of the band, while the end fixed by the first click
    // must stay.
    EXPECT_EQ(NetWindow.AnchorPoint, anchor);
    EXPECT_EQ(point_x(NetWindow.CursorPoint), 300);
    EXPECT_EQ(point_y(NetWindow.CursorPoint), 200);
    // A move during a paint is taken up when the paint has ended.
    NetWindow.PaintingFlag = 1;
    // The new point is held back, so the cursor stays at 300 until net_paint_ended. That call then
    // moves 300 into PreviousCursorPoint, which is needed to wipe out the old band.
    net_mouse_move(0, 320, 210);
    EXPECT_EQ(point_x(NetWindow.CursorPoint), 300);
    NetWindow.PaintingFlag = 0;
    net_paint_ended();
    EXPECT_EQ(point_x(NetWindow.CursorPoint), 320);
    EXPECT_EQ(point_x(NetWindow.PreviousCursorPoint), 300);
}

// Where the box of a block selection was before the mouse moved on, the grid is drawn again;
// a block that follows the mouse has the picture drawn afresh at each move.
TEST_F(MouseEditTest, AMovingBoxLeavesTheGridBehindIt) {
    NetView.grid_shown = 1;
    ViewState.BlockMode = 2;
    // The old box ran from (40, 40) to (180, 170) and the new one ends at (70, 70), so x = 100
    // between y = 100 and 160 was inside the old box alone.
    NetWindow.FirstCornerPoint = NetWindow.AnchorPoint = pack_point(40, 40);
    NetWindow.PreviousCursorPoint = pack_point(180, 170);
    NetWindow.CursorPoint = pack_point(70, 70);
    const plat::Bitmap picture = paint();
    int grid = 0;
    for (int y = 100; y < 160; ++y) grid += picture.pixel(100, y) == colour::black;
    EXPECT_GT(grid, 10) << "the grid line at x = 100 was wiped out with the old box";
    EXPECT_EQ(picture.pixel(55, 55), colour::green) << "the box itself";

    std::vector<bool> erased;
    // Takes the place of the window's invalidation and keeps the erase flag of each request; in
    // mode 3 both moves must ask for erasing.
    editor_seams().invalidate = [&](bool erase) { erased.push_back(erase); };
    ViewState.BlockMode = 3;
    net_mouse_move(0, 200, 200);
    net_mouse_move(0, 240, 220);
    EXPECT_EQ(erased, (std::vector<bool>{true, true}));
    ViewState.BlockMode = 0;
}

TEST_F(MouseEditTest, SelectingABranchTakesTheSizeAtItsInlet) {
    begin_built_network();
    // The two pipes differ in size so that the result shows which one was taken: 6.065 is at the
    // outlet of A, where B begins.
    add_branch(water_branch("A", {pipe(4.026, 10.0), pipe(6.065, 10.0)}), 2, 2, Heading::East);
    const int32_t b = add_branch(water_branch("B", {pipe(4.026, 20.0)}), 3, 2, Heading::East);
    join_adjacent_elements();
    ASSERT_NE(branch_end_neighbours(1, b), 0);
    paint();
    NetMode = 8;
    const NetworkElement* e = find_element_by_number(b);
    // The anchor is a screen position worked out by the paint above; 5 pixels in from it is on the
    // symbol.
    const int32_t at = element_view(e).symbol_anchor;
    net_left_button_down(0, point_x(at) + 5, point_y(at) + 5);
    EXPECT_EQ(NetWindow.SelectedElement, b);
    // Finding the size means looking at the branch upstream, but the current record must be the
    // clicked branch's when the click is over.
    EXPECT_EQ(Network.CurrentElement, b) << "the clicked branch stays current";
    EXPECT_NEAR(get_param(&BranchSizeSource, 11), 6.065, 1e-9) << "the last pipe of the branch before it";
    EXPECT_NEAR(get_param(current_branch_head.next, 11), 4.026, 1e-9) << "the clicked branch's own list";
}
