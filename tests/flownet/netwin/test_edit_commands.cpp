// The Edit commands on networks built click by click: ten undo levels, Cut, Copy and Paste through
// the clipboard with numbers clear of every number in use, Crop, and Zoom In on a block.
#include "netwin_fixture.h"

#include "model/branch_cache.h"
#include "model/snapshots.h"
#include "netwin/branch_list.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "platform/msgbox.h"
#include "solver/solution_tables.h"

#include <algorithm>
#include <vector>

namespace {

class EditCommandTest : public NetwinTest {
protected:
    void SetUp() override {
        NetwinTest::SetUp();
        reset_editor_state();
        reset_editor_seams();
        reset_edit_commands();
        reset_edit_command_seams();
        reset_snapshot_slots();
        reset_network();
        NetMode = 8;
        editor_seams().calculate_branch = [] {};
        editor_seams().apply_branch_change = [](int) {};
        editor_seams().mark_modified = [this] { ++modified; };
    }
    void TearDown() override {
        reset_edit_command_seams();
        reset_edit_commands();
        reset_snapshot_slots();
        reset_editor_seams();
        reset_editor_state();
        NetMode = 8;
        NetwinTest::TearDown();
    }
    static void click(int mode, int x, int y) {
        paint();
        NetMode = mode;
        net_left_button_down(0, x, y);
    }
    // A block drawn with the mouse from (x1, y1) to (x2, y2) and left selected.
    static void select_block(int x1, int y1, int x2, int y2) {
        EditorState.BlockCorner1 = pack_point(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
        EditorState.BlockCorner2 = pack_point(static_cast<int16_t>(x2), static_cast<int16_t>(y2));
        NetWindow.AnchorPoint = EditorState.BlockCorner1;
        NetWindow.CursorPoint = EditorState.BlockCorner2;
        ViewState.BlockMode = 7;
    }
    static std::vector<int32_t> numbers(int low, int high) {
        std::vector<int32_t> out;
        NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
            if (e->number >= low && e->number <= high) out.push_back(e->number);
        std::sort(out.begin(), out.end());
        return out;
    }
    static int branch_count() { return static_cast<int>(numbers(1, 8999).size()); }
    int modified = 0;
};

NetworkElement* element(int32_t n) { return find_element_by_number(n); }

TEST_F(EditCommandTest, HighestNumbersGiveTheOffsetsOfAPaste) {
    for (int32_t n : {1, 2, 9999, 9998, 10001, 10003, 15002}) {
        const int32_t kind = n < 9000 ? 1 : n < 10000 ? 3 : n < 15000 ? 11 : 15;
        append_network_element(kind, n);
    }
    int32_t p = 0, q = 10000, r = 10000, s = 15000;
    highest_element_numbers(0, p, q, r, s);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(s, 2);
    // An empty network leaves the starting values: no offsets at all.
    reset_network();
    p = 0, q = 10000, r = 10000, s = 15000;
    highest_element_numbers(0, p, q, r, s);
    EXPECT_EQ(p + q + r + s, 0);
}

TEST_F(EditCommandTest, ElevenEditsKeepTenUndoLevels) {
    // One branch per free cell, far enough apart that no line joins them.
    auto place = [](int i) { click(1, 39 + 150 * (i % 4), 34 + 135 * (i / 4)); };
    place(0);
    ASSERT_EQ(branch_count(), 1);
    EXPECT_FALSE(CeUndo());
    for (int i = 1; i <= 11; ++i) {
        save_undo_snapshot();
        place(i);
        ASSERT_EQ(branch_count(), i + 1) << "edit " << i;
    }
    EXPECT_EQ(EditCommands.UndoLevel, 10);
    EXPECT_TRUE(CeUndo());
    // Level 1 now holds the network of the second edit: the oldest was dropped.
    for (int undo = 1; undo <= 10; ++undo) {
        CmUndo();
        EXPECT_EQ(branch_count(), 12 - undo) << "undo " << undo;
        EXPECT_EQ(EditCommands.UndoLevel, 10 - undo);
        for (int32_t n : numbers(1, 8999)) EXPECT_TRUE(working_file_exists(n, 0)) << "branch " << n;
        EXPECT_FALSE(working_file_exists(13 - undo, 0)) << "the undone branch's working file";
    }
    EXPECT_FALSE(CeUndo());
    CmUndo();
    EXPECT_EQ(branch_count(), 2) << "an eleventh Undo does nothing";
    EXPECT_EQ(EditCommands.UndoLevel, 0);
    // An empty network saves no level.
    reset_network();
    save_undo_snapshot();
    EXPECT_EQ(EditCommands.UndoLevel, 0);
}

TEST_F(EditCommandTest, CutThenPasteTwiceGivesDisjointNumbers) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    click(1, 389, 79);
    ASSERT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(CePaste());
    // Paste before any Cut or Copy does nothing.
    CmPaste();
    EXPECT_EQ(Network.ElementCount, 2);
    EXPECT_EQ(EditCommands.UndoLevel, 0);

    select_block(380, 70, 460, 150);
    EXPECT_TRUE(CeCut());
    CmCut();
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1})) << "the block left the network";
    EXPECT_EQ(EditCommands.UndoLevel, 1);
    EXPECT_TRUE(CePaste());
    EXPECT_EQ(snapshot_slot(kClipboardSlot).count, 1);
    EXPECT_EQ(snapshot_slot(kClipboardSlot).first.reversed, 0);

    struct PasteCase { int x, y; int32_t expected; int expected_x, expected_y; };
    const PasteCase kPastes[] = {{90, 250, 4, 100, 270}, {290, 250, 6, 300, 270}};
    for (const auto& c : kPastes) {
        CmPaste();
        EXPECT_EQ(ViewState.BlockMode, 3) << "the block follows the mouse";
        net_mouse_move(0, c.x, c.y);
        net_left_button_down(0, c.x, c.y);
        EXPECT_EQ(ViewState.BlockMode, 0);
        NetworkElement* pasted = element(c.expected);
        ASSERT_NE(pasted, nullptr) << "paste to " << c.expected;
        // The block's corner was 20 world units left of and above the branch; the block keeps
        // to the grid cells.
        EXPECT_EQ(pasted->x, c.expected_x);
        EXPECT_EQ(pasted->y, c.expected_y);
        EXPECT_EQ(pasted->selection_mark(), 0.0);
        EXPECT_EQ(pasted->reversed, 0) << "a paste keeps the direction";
        EXPECT_TRUE(working_file_exists(c.expected, 0));
    }
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 4, 6}));
    EXPECT_EQ(boxes.count(), 0u);
    const std::string shot = screenshot(paint(), "edit_cut_paste_twice.png");
    EXPECT_FALSE(shot.empty());
}

TEST_F(EditCommandTest, CopyKeepsTheNetworkAndCropKeepsTheBlock) {
    click(1, 89, 79);
    click(1, 389, 79);
    click(1, 89, 304);
    select_block(80, 70, 160, 150);
    CmCopy();
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(EditCommands.UndoLevel, 0) << "Copy saves no undo level";
    EXPECT_EQ(snapshot_slot(kClipboardSlot).count, 1);
    EXPECT_TRUE(CePaste());

    select_block(80, 70, 460, 150);
    CmCrop();
    EXPECT_EQ(EditCommands.UndoLevel, 1) << "Crop saves an undo level";
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(working_file_exists(3, 0)) << "the cropped branch's working file went with it";
    CmUndo();
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(EditCommandTest, ZoomInFillsTheDrawingWithTheBlock) {
    click(1, 89, 79);
    ViewState.client_width = 500;
    ViewState.client_height = 400;
    // A block without height is not zoomed to.
    select_block(50, 60, 150, 60);
    CmZoomBlock();
    EXPECT_EQ(ViewState.zoom_x, 500);
    EXPECT_EQ(EditCommands.UndoLevel, 0);

    select_block(50, 50, 250, 250);
    CmZoomBlock();
    EXPECT_EQ(EditCommands.UndoLevel, 1);
    // 500 * 500 / 200 across and 400 * 500 / 200 down, the smaller on both axes; the centre
    // (150, 150) lands in the middle of the drawing.
    EXPECT_EQ(ViewState.zoom_x, 1000);
    EXPECT_EQ(ViewState.zoom_y, 1000);
    EXPECT_EQ(ViewState.origin_x, 150 - 250 * 500 / 1000);
    EXPECT_EQ(ViewState.origin_y, 150 - 200 * 500 / 1000);
    // Within one world unit of the middle.
    EXPECT_NEAR(world_to_screen_x(150), 250, 3);
    EXPECT_NEAR(world_to_screen_y(150), 200, 3);

    // A block a few pixels wide zooms no further than the drawing holds, about its centre.
    const int cx = screen_to_world_x(250), cy = screen_to_world_y(200);
    select_block(245, 195, 255, 205);
    CmZoomBlock();
    EXPECT_EQ(ViewState.zoom_x, kLargestZoom);
    EXPECT_EQ(ViewState.zoom_y, kLargestZoom);
    EXPECT_NEAR(world_to_screen_x(cx), 250, 2);
    EXPECT_NEAR(world_to_screen_y(cy), 200, 2);
}

TEST_F(EditCommandTest, DragCopyPutsACopyOfTheBlockAtTheClick) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    click(1, 189, 79);
    click(11, 145, 108);
    click(11, 195, 108);
    ASSERT_NE(element(10001), nullptr);
    paint();
    // No calculation runs while the copies are made; the switch is back afterwards.
    std::vector<int32_t> switch_during;
    editor_seams().apply_branch_change = [&](int) { switch_during.push_back(SolverControl.CalculationsEnabled); };
    select_block(80, 70, 260, 150);
    CmBlockDrag();
    EXPECT_EQ(ViewState.BlockMode, 4);
    EXPECT_EQ(EditCommands.UndoLevel, 1);
    net_mouse_move(0, 90, 250);
    net_left_button_down(0, 90, 250);
    EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.log()[0].text : "");
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3, 4})) << "the originals stay";
    EXPECT_EQ(element(1)->x, 100);
    EXPECT_EQ(element(1)->y, 90);
    ASSERT_NE(element(3), nullptr);
    ASSERT_NE(element(4), nullptr);
    // Both copies moved by the same snapped amount: one cell row lower by four.
    EXPECT_EQ(element(3)->y, 270);
    EXPECT_EQ(element(4)->y, 270);
    EXPECT_EQ(element(4)->x - element(3)->x, 100);
    EXPECT_TRUE(working_file_exists(3, 0));
    EXPECT_TRUE(working_file_exists(4, 0));
    // The copied line joins the copies.
    EXPECT_EQ(numbers(10001, 14999), (std::vector<int32_t>{10001, 10002}));
    EXPECT_EQ(element(3)->links[2], 10002);
    EXPECT_EQ(element(4)->links[0], 10002);
    EXPECT_EQ(element(1)->links[2], 10001) << "the original line is untouched";
    ASSERT_FALSE(switch_during.empty());
    for (int32_t on : switch_during) EXPECT_EQ(on, 0);
    EXPECT_EQ(SolverControl.CalculationsEnabled, 1);
    const std::string shot = screenshot(paint(), "edit_drag_copy.png");
    EXPECT_FALSE(shot.empty());

    // A copy dropped onto its own place adds nothing.
    select_block(80, 70, 260, 150);
    CmBlockDrag();
    net_left_button_down(0, 85, 75);
    EXPECT_EQ(numbers(1, 8999).size(), 4u);
}

// A copy of a block put down apart is a network of its own: a branch that carries the fluid node
// gives its copy a node at the same end. A copy joined to the network that has the node gets none
// (one fluid state per network), with the message that says so.
TEST_F(EditCommandTest, DragCopyRemakesTheFluidNodeOfItsCopy) {
    click(1, 89, 79);
    element(1)->fluid_state_defined = 1;
    element(1)->fluid_state_end = 2;
    paint();
    {
        plat::MessageBoxScript boxes;
        select_block(80, 70, 160, 150);
        CmBlockDrag();
        net_mouse_move(0, 90, 250);
        net_left_button_down(0, 90, 250);
        EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.log()[0].text : "");
    }
    ASSERT_NE(element(2), nullptr);
    EXPECT_EQ(element(2)->fluid_state_defined, 1);
    EXPECT_EQ(element(2)->fluid_state_end, 2) << "at the outlet, as the original";
    EXPECT_EQ(element(1)->fluid_state_defined, 1) << "the original keeps its node";
    EXPECT_EQ(NetMode, 8);

    // Beside the original's free outlet: joined to it, so no second node.
    paint();
    plat::MessageBoxScript boxes;
    select_block(80, 70, 160, 150);
    CmBlockDrag();
    net_mouse_move(0, 140, 75);
    net_left_button_down(0, 140, 75);
    ASSERT_NE(element(3), nullptr);
    EXPECT_EQ(element(3)->links[0], 1) << "the copy is joined to the original";
    EXPECT_EQ(element(3)->fluid_state_defined, 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text,
              "The fluid state has already been defined in branch 1.  Only one fluid state is permitted in each "
              "network.");
}

// The click that puts a pasted block down calculates its branches (those without a flow or a
// pressure drop), as any change of the network is calculated with calculations on.
TEST_F(EditCommandTest, APastedBranchIsCalculatedWhereItIsPutDown) {
    click(1, 89, 79);
    select_block(80, 70, 160, 150);
    CmCopy();
    CmPaste();
    std::vector<int32_t> calculated;
    editor_seams().calculate_branch = [&] { calculated.push_back(Network.CurrentElement); };
    net_mouse_move(0, 90, 250);
    net_left_button_down(0, 90, 250);
    ASSERT_NE(element(2), nullptr);
    EXPECT_EQ(calculated, std::vector<int32_t>{2});
}

TEST_F(EditCommandTest, PastedElementsAreRecreatedWithTheirLine) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    click(1, 189, 79);
    click(11, 145, 108);
    click(11, 195, 108);
    ASSERT_NE(element(10001), nullptr);
    select_block(80, 70, 260, 150);
    CmCopy();
    ASSERT_EQ(snapshot_slot(kClipboardSlot).count, 3);
    CmPaste();
    net_mouse_move(0, 90, 250);
    net_left_button_down(0, 90, 250);
    EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.log()[0].text : "");
    // The pasted numbers lie above every number in use: 2 + 2 and 2 + 2, the line 1 + 1.
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_NE(element(3), nullptr);
    EXPECT_EQ(element(3)->y, 270);
    EXPECT_EQ(element(4)->y, 270);
    EXPECT_EQ(element(3)->selection_mark(), 0.0);
    EXPECT_TRUE(working_file_exists(3, 0));
    EXPECT_TRUE(working_file_exists(4, 0));
    const std::vector<int32_t> lines = numbers(10001, 14999);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(element(3)->links[2], lines[1]);
    EXPECT_EQ(element(4)->links[0], lines[1]);
    EXPECT_EQ(delete_mark(element(3)), 0);
    EXPECT_EQ(Network.ElementCount, 6);
}

TEST_F(EditCommandTest, APasteDroppedOnTopOfItsOriginalIsMergedIntoIt) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    select_block(80, 70, 160, 150);
    CmCopy();
    CmPaste();
    // While a block is placed two elements may share a cell; the overlap check afterwards finds
    // them, says so and keeps one.
    net_mouse_move(0, 80, 70);
    net_left_button_down(0, 80, 70);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.log()[0].text.find("overlap (one is on top of the other)"), std::string::npos);
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1}));
    EXPECT_TRUE(working_file_exists(1, 0));
    EXPECT_EQ(NetMode, 8);
    EXPECT_EQ(ViewState.BlockMode, 0);
}

}  // namespace
