// Networks kept in memory: store and restore are a round trip, the clipboard slot pastes, and the
// option bits come back as the summary says.
#include "files_fixture.h"

#include "model/network_file.h"
#include "model/snapshots.h"

namespace {

void build_network() {
    NetworkElement* b = append_network_element(1, 4);
    b->x = 0;
    NetworkElement* t = append_network_element(3, 9999);
    t->x = 100;
    NetworkElement* text = append_network_element(15, 15001);
    text->x = 200;
    text->texts[0] = duplicate_text("Label");
    b->links[2] = 9999;
    t->links[0] = 4;
}

}  // namespace

TEST_F(FilesTest, StoreAndRestoreGiveBackTheSameNetwork) {
    build_network();
    make_current_branch({100, 200});
    current_branch_head.inlet_temperature = 4;
    store_branch(4);
    new_item_list(0);
    store_branch(9999);
    Network.CurrentElement = 0;
    Network.LastBranch = 4;
    load_branch(4);
    ViewState.zoom_x = 900;
    ViewState.home_origin_y = 45;
    ASSERT_TRUE(save_network_file(3, 0, "C:\\PVN4TEMP\\U0100003.NET"));
    EXPECT_EQ(snapshot_slot(3).name, "C:\\PVN4TEMP\\U0100003.NET");
    EXPECT_EQ(current_branch_head.inlet_temperature, 4);   // the remembered branch is current again

    // Change everything, then bring the snapshot back.
    find_element(4, 0)->x = 555;
    std::free(find_element(15001, 0)->texts[0]);
    find_element(15001, 0)->texts[0] = duplicate_text("Changed");
    append_network_element(1, 8);
    make_current_branch({300});
    current_branch_head.inlet_temperature = 44;
    store_branch(4);
    ViewState.zoom_x = 500;
    ViewState.home_origin_y = 0;
    Network.CurrentElement = 8;

    int32_t zero = 0;
    ASSERT_EQ(open_network_file(3, 0, "ignored", 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    EXPECT_EQ(Network.ElementCount, 3);
    EXPECT_EQ(Network.TeeCount, 1);
    EXPECT_EQ(Network.OtherCount, 1);
    EXPECT_EQ(find_element(8, 0), nullptr);
    EXPECT_EQ(find_element(4, 0)->x, 0);
    EXPECT_EQ(find_element(4, 0)->links[2], 9999);
    EXPECT_STREQ(find_element(15001, 0)->texts[0], "Label");
    EXPECT_EQ(ViewState.zoom_x, 900);
    EXPECT_EQ(ViewState.home_origin_y, 45);
    EXPECT_EQ(Network.CurrentElement, 4);
    EXPECT_EQ(current_branch_head.inlet_temperature, 4);
    EXPECT_EQ(components().size(), 2u);
    // The snapshot owns its texts: changing the network does not reach it.
    std::free(find_element(15001, 0)->texts[0]);
    find_element(15001, 0)->texts[0] = duplicate_text("Again");
    open_network_file(3, 0, "", 0, &zero, &zero, &zero, &zero, 0, 0);
    EXPECT_STREQ(find_element(15001, 0)->texts[0], "Label");
}

TEST_F(FilesTest, RestoringTheClipboardTwicePastesTwice) {
    build_network();
    make_current_branch({100});
    current_branch_head.inlet_temperature = 4;
    store_branch(4);
    Network.CurrentElement = 4;
    Network.LastBranch = 4;
    store_network_snapshot(kClipboardSlot, "clip");
    for (int paste = 1; paste <= 2; ++paste) {
        int32_t bo = 100 * paste, to = 10 * paste, lo = 0, xo = 10 * paste;
        restore_network_snapshot(kClipboardSlot, static_cast<int16_t>(0), static_cast<int16_t>(90 * paste), &bo, &to,
                                 &lo, &xo);
        EXPECT_EQ(Network.ElementCount, 3 + 3 * paste);
        EXPECT_EQ(Network.TeeCount, 1 + paste);
        EXPECT_EQ(Network.OtherCount, 1 + paste);
    }
    NetworkElement* pasted = find_element(104, 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->y, 90);
    EXPECT_EQ(pasted->links[2], 9989);
    EXPECT_EQ(pasted->selection_mark(), 1.0);
    EXPECT_TRUE(cache_has_name_with_key(working_file_name(104), 0));
    // Any other slot replaces the ring.
    store_network_snapshot(5, "undo");
    append_network_element(1, 77);
    int32_t zero = 0;
    restore_network_snapshot(5, 0, 0, &zero, &zero, &zero, &zero);
    EXPECT_EQ(Network.ElementCount, 9);
    EXPECT_EQ(find_element(77, 0), nullptr);
}

TEST_F(FilesTest, OptionSummaryOfASnapshotSetsBitsOnly) {
    struct Case { uint32_t stored, before, after; };
    const Case kCases[] = {
        {kOptionSingleLoopMethod | kOptionMatrixMethod, 0, kOptionSingleLoopMethod | kOptionMatrixMethod},   // both bits set
        {kOptionMatrixMethod, 0, kOptionMatrixMethod},                                                       // one bit set
        {0, kOptionSingleLoopMethod, kOptionSingleLoopMethod},                                               // none stored: what was set stays
    };
    for (const auto& c : kCases) {
        ProgramSettings.ProgramOptions = c.stored;
        store_network_snapshot(2, "undo");
        ProgramSettings.ProgramOptions = c.before;
        int32_t zero = 0;
        restore_network_snapshot(2, 0, 0, &zero, &zero, &zero, &zero);
        EXPECT_EQ(ProgramSettings.ProgramOptions, c.after) << c.stored;
    }
}

TEST_F(FilesTest, SnapshotWithoutBranchesRestoresNoCurrentElement) {
    append_network_element(15, 15001);
    Network.LastBranch = 0;
    Network.CurrentElement = 0;
    store_network_snapshot(1, "u");
    Network.CurrentElement = 9;
    int32_t zero = 0;
    restore_network_snapshot(1, 0, 0, &zero, &zero, &zero, &zero);
    EXPECT_EQ(Network.CurrentElement, 0);
}
