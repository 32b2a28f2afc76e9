// Network files: the order of embedded branch files, save-and-reopen round trips, merges with
// number offsets, damaged files, failed saves and the shared backup network.
#include "files_fixture.h"

#include <fstream>

#include "model/integrity.h"
#include "model/network_file.h"
#include "model/snapshots.h"
#include "platform/winpath.h"

#include <cstring>
#include <filesystem>

namespace {

// Most tests save to this one path and then reopen or patch it, so each sees the bytes of its own
// last save. It is a drive-letter name; code that needs the file through std::filesystem must
// first pass it to plat::to_host_path.
const std::string kNet = "C:\\PVN4TEMP\\PLANT.NET";

// What view_file gathers: kinds and numbers run in step, one entry for each element record in file
// order, while embedded holds the numbers of the branch files in the order they are stored.
struct FileView {
    NetworkHeader header;
    std::vector<int16_t> kinds, numbers;
    std::vector<int16_t> embedded;
    size_t first_record = kNetworkHeaderSize;
};

// Walks a network file as the reader does, for checks on its layout.
FileView view_file(const std::vector<uint8_t>& bytes, bool with_block = true) {
    // The parts have no index, so each must be passed over exactly to reach the next one. Give it
    // well-formed bytes: the results of the reads are not looked at.
    FileView v;
    plat::ByteReader in(bytes);
    read_network_header(in, v.header);
    for (int i = 0; i < v.header.element_count; ++i) {
        uint8_t r[kElementRecordSize];
        in.bytes(r, sizeof r);
        // Within a record the kind is the little-endian word at byte 6 and the number the one at
        // byte 26. The tests that patch a saved file use the same offsets.
        v.kinds.push_back(static_cast<int16_t>(plat::get_le16(r + 6)));
        v.numbers.push_back(static_cast<int16_t>(plat::get_le16(r + 26)));
        // The description block stands once in the file, between the first record and whatever
        // follows it. Skipping it after a later record, or not at all, would shift everything read
        // afterwards.
        if (i == 0 && with_block) in.skip(kDescriptionBlockSize);
        // A text element (kind 15) is followed by a 16-bit length and that many bytes of text. If
        // it is also the first element, the description block comes before them.
        if (v.kinds.back() == 15) {
            int16_t n = 0;
            in.i16(n);
            in.skip(static_cast<size_t>(n));
        }
    }
    // Each embedded file is a 16-bit element number, a 32-bit length and then the contents. The
    // length is counted from the end of these six bytes.
    for (int k = 0; k < v.header.embedded_files; ++k) {
        int16_t n = 0;
        int32_t len = 0;
        in.i16(n);
        in.i32(len);
        in.skip(static_cast<size_t>(len));
        v.embedded.push_back(n);
    }
    return v;
}

// Returns 1 when the network was read and 0 when it was refused. bo is added to branch numbers and
// to is taken off tee numbers; both are copies here, so the caller's values stay as they were even
// if the reader writes through the pointers.
int open_file(const std::string& name, int32_t bo = 0, int32_t to = 0) {
    int32_t lo = 0, xo = 0;
    return open_network_file(0, 1, name, 0, &bo, &to, &lo, &xo, 0, 0);
}

// Tells whose branch file an element now has. The fixture's files carry the number they were made
// for as inlet temperature, so a file made for branch 3 still gives 3 after it has been renumbered
// to 103. The loaded branch stays the current one afterwards.
double mark_of(int32_t n) {
    Network.CurrentElement = 0;
    load_branch(n);
    return current_branch_head.inlet_temperature;
}

// Empties the network and branch file state in memory but leaves saved files on disk, so what a
// test finds after reopening must have come from the file. Tests that depend on program options
// set them again after this call.
void start_afresh() {
    release_branch_records(&current_branch_head);
    reset_network();
    reset_branch_files_state();
}

}  // namespace

// The elements are added out of order on purpose, so that the stored order can be told from list
// order: branches climb 1, 2, 5 and tees then fall 9999, 9998.
TEST_F(FilesTest, SaveEmbedsBranchesAscendingThenTeesDownward) {
    add_element(1, 5, 300, 0);
    add_element(3, 9998, 0, 90);
    add_element(1, 1, 100, 0);
    add_element(3, 9999, 100, 90);
    add_element(1, 2, 200, 0);
    Network.CurrentElement = 1;
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    auto bytes = plat::read_whole_file(kNet);
    ASSERT_TRUE(bytes);
    FileView v = view_file(*bytes);
    EXPECT_EQ(v.header.embedded_files, 5);
    EXPECT_EQ(v.embedded, (std::vector<int16_t>{1, 2, 5, 9999, 9998}));
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_NE(text.find("\n\n\n\nSystem Information:\n\r  Program Type:  PV Gridvane\n\r"), std::string::npos);
    EXPECT_NE(text.find("  Total Branches:  3\n\r  Total Tees:  2\n\r"), std::string::npos);
    // The text trailer keeps list order, unlike the embedded files: tee 9998 was added second and
    // is item 2 here, though its branch file is stored last.
    EXPECT_NE(text.find("\n\r  Item 2: type 3, window 9998\n\r    Position:  0,90"), std::string::npos);
    EXPECT_EQ(boxes->count(), 0u);
}

// The save must go by the elements, not by the working files it finds. With files 1, 3 and 5 but
// elements 1 and 5, counting file 3 would make the header promise one file more than is stored.
TEST_F(FilesTest, OrphanWorkingFilesAreDroppedWithoutLosingABranch) {
    add_element(1, 1, 0, 0);
    add_element(1, 5, 100, 0);
    // write_branch_file is given a name and no branch, so the contents have to be set up as the
    // current branch first.
    make_current_branch({100});
    write_branch_file(working_file_name(3));   // no element 3
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    FileView v = view_file(*plat::read_whole_file(kNet));
    EXPECT_EQ(v.embedded, (std::vector<int16_t>{1, 5}));
    EXPECT_EQ(v.header.embedded_files, 2);
    EXPECT_FALSE(cache_has_name_with_key(working_file_name(3), 0));
}

// Without elements there is no first record and so no description block: the trailer's four line
// feeds begin right after the header. Opening such a file still counts as a success and gives 1,
// not 0.
TEST_F(FilesTest, EmptyNetworkIsHeaderAndTrailerOnly) {
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    auto bytes = *plat::read_whole_file(kNet);
    FileView v = view_file(bytes, false);
    EXPECT_EQ(v.header.element_count, 0);
    EXPECT_EQ(v.header.embedded_files, 0);
    EXPECT_EQ(std::string(bytes.begin() + kNetworkHeaderSize, bytes.begin() + kNetworkHeaderSize + 4), "\n\n\n\n");
    start_afresh();
    EXPECT_EQ(open_file(kNet), 1);
    EXPECT_EQ(Network.ElementCount, 0);
}

TEST_F(FilesTest, SaveAndReopenGiveTheSameNetwork) {
    NetworkElement* b1 = add_element(1, 1, 0, 0);
    NetworkElement* tee = add_element(3, 9999, 100, 0);
    NetworkElement* b2 = add_element(2, 2, 200, 0);
    NetworkElement* text = add_element(15, 15001, 0, 200);
    NetworkElement* blank = add_element(15, 15002, 100, 200);
    b1->links[2] = 9999;
    tee->links[0] = 1;
    tee->links[1] = 2;
    // Legs count from 1 and links from 0, so links[3] is leg 4. The tee names both branches and
    // each branch names the tee, which lets the reopened links be checked from both ends.
    b2->links[3] = 9999;   // kind 2: legs 2 and 4
    b2->reversed = 1;
    text->texts[0] = duplicate_text("Pump house");
    (void)blank;
    // The description block has a fixed size in the file, so the buffer is allocated at that full
    // size and zeroed, not cut to the length of the notes.
    Network.first.texts[1] = static_cast<char*>(std::calloc(kDescriptionBlockSize, 1));
    std::strcpy(Network.first.texts[1], "Network notes");
    ViewState.zoom_x = 750;
    ViewState.zoom_y = 750;
    ViewState.origin_x = -40;
    ViewState.home_zoom_x = 600;
    ViewState.home_zoom_y = 650;
    ViewState.reference_elevation_element = 2;
    ProgramSettings.ProgramOptions = 0x1800 | kOptionSingleLoopMethod;
    Network.CurrentElement = 2;
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    auto bytes = *plat::read_whole_file(kNet);
    EXPECT_EQ(plat::get_le16(bytes.data() + kNetworkHeaderSize + 120), 217);   // option summary
    EXPECT_EQ(static_cast<int16_t>(plat::get_le16(bytes.data() + 8)), 75);     // item width 50 * 750 / 500

    start_afresh();
    // The opposite method is set before opening. Had the single-loop bit been left on from the
    // save, the check on the options below would pass even if the reader ignored the file.
    ProgramSettings.ProgramOptions = 0x1800 | kOptionMatrixMethod;
    ASSERT_EQ(open_file(kNet), 1);
    EXPECT_EQ(boxes->count(), 0u) << boxes->log()[0].text;
    EXPECT_EQ(Network.ElementCount, 5);
    EXPECT_EQ(Network.TeeCount, 1);
    EXPECT_EQ(Network.OtherCount, 2);
    // In links, 0 is a leg that exists but is not connected, and -1 a leg the kind does not have.
    // Kind 1 has legs 1 and 3, so joining leg 3 to the tee gives 0, -1, 9999, -1; a text element
    // has no legs and gives four times -1.
    struct Want { int32_t number, kind, x, y, links[4]; };
    const Want kWant[] = {
        {1, 1, 0, 0, {0, -1, 9999, -1}},
        {9999, 3, 100, 0, {1, 2, 0, -1}},
        {2, 2, 200, 0, {-1, 0, -1, 9999}},
        {15001, 15, 0, 200, {-1, -1, -1, -1}},
        {15002, 15, 100, 200, {-1, -1, -1, -1}},
    };
    // The elements form a ring that starts inside Network itself, so five steps from the first
    // must lead back to it. The generation is 1 because this is the first load since the reset.
    NetworkElement* e = &Network.first;
    for (const auto& w : kWant) {
        EXPECT_EQ(e->number, w.number);
        EXPECT_EQ(e->kind, w.kind) << w.number;
        EXPECT_EQ(e->x, w.x) << w.number;
        EXPECT_EQ(e->y, w.y) << w.number;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e->links[i], w.links[i]) << w.number << " leg " << i + 1;
        EXPECT_EQ(e->generation(), 1.0) << w.number;
        e = e->next;
    }
    EXPECT_EQ(e, &Network.first);
    EXPECT_EQ(find_element(2, 0)->reversed, 1);
    EXPECT_STREQ(find_element(15001, 0)->texts[0], "Pump house");
    // A text element saved without a text comes back with a null pointer, not with an empty
    // string.
    EXPECT_EQ(find_element(15002, 0)->texts[0], nullptr);
    EXPECT_STREQ(Network.first.texts[1], "Network notes");
    EXPECT_EQ(ViewState.zoom_x, 750);
    EXPECT_EQ(ViewState.origin_x, -40);
    EXPECT_EQ(ViewState.home_zoom_x, 600);
    EXPECT_EQ(ViewState.home_zoom_y, 650);
    EXPECT_EQ(ViewState.reference_elevation_element, 2);
    // The summary 217 sets the single-loop bit; the file has a "Saved" line, so the matrix bit
    // the reader cleared stays clear.
    EXPECT_EQ(ProgramSettings.ProgramOptions & (kOptionSingleLoopMethod | kOptionMatrixMethod), kOptionSingleLoopMethod);
    // The two branches and the tee each have a working file; the two text elements have none.
    EXPECT_EQ(BranchFiles.BranchFileCount, 3);
    EXPECT_EQ(Network.CurrentElement, 1);   // the first embedded branch
    EXPECT_EQ(mark_of(1), 1);
    EXPECT_EQ(mark_of(2), 2);
    EXPECT_EQ(mark_of(9999), 9999);
    // This reads the branch that the mark_of call just above left loaded, so the two lines must
    // stay in this order.
    EXPECT_EQ(current_branch_head.control_block[0], 9999.0);   // its number, stamped by the reader
    EXPECT_EQ(BranchFiles.created_version_line, "  Created Version: 4.16");
}

// Branches count upward and tees downward from 9999, so the offsets work in opposite directions: 3
// + 100 = 103 and 9999 - 20 = 9979. The links must be renumbered by the same rule, or they would
// point at numbers the merged network does not hold.
TEST_F(FilesTest, MergeWithOffsetsRenumbersElementsAndWorkingFiles) {
    NetworkElement* b = add_element(1, 3, 0, 0);
    NetworkElement* tee = add_element(3, 9999, 100, 0);
    b->links[2] = 9999;
    tee->links[0] = 3;
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    start_afresh();
    add_element(1, 3, 0, 500);   // the open network already has a branch 3
    // One load is taken as already done, so the elements read now get generation 2 and can be told
    // from those that were there before.
    BranchFiles.load_counter = 1;
    Network.CurrentElement = 3;
    ASSERT_EQ(open_file(kNet, 100, 20), 1);
    EXPECT_EQ(Network.ElementCount, 3);
    NetworkElement* moved = find_element(103, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->links[2], 9979);
    ASSERT_NE(find_element(9979, 0), nullptr);
    EXPECT_EQ(find_element(9979, 0)->links[0], 103);
    EXPECT_TRUE(cache_has_name_with_key(working_file_name(103), 0));
    EXPECT_TRUE(cache_has_name_with_key(working_file_name(9979), 0));
    // The marks keep the old numbers 3 and 9999, which shows that the file's own branch data was
    // moved to the new names and not made afresh.
    EXPECT_EQ(mark_of(103), 3);
    EXPECT_EQ(mark_of(9979), 9999);
    EXPECT_EQ(mark_of(3), 3);   // the open network's own branch 3 is untouched
    EXPECT_EQ(find_element(103, 0)->generation(), 2.0);
}

TEST_F(FilesTest, DuplicateNumbersDropTheLaterElementButNotAnEmbeddedFile) {
    add_element(1, 5, 0, 0);
    add_element(1, 6, 100, 0);
    // The last argument leaves this element without a working file, so the saved file holds three
    // records but two embedded branch files.
    NetworkElement* dup = add_element(1, 7, 200, 0, false);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    // Renumber the third record to 5 in the file: the file now holds two elements numbered 5
    // and two embedded branch files (5 and 6).
    (void)dup;
    auto bytes = *plat::read_whole_file(kNet);
    // The third record lies behind the header, the first record, the description block and the
    // second record. Both earlier elements are branches, so no text lengths come in between.
    const size_t third = kNetworkHeaderSize + kElementRecordSize + kDescriptionBlockSize + kElementRecordSize;
    plat::put_le16(bytes.data() + third + 26, 5);
    ASSERT_TRUE(plat::save_file_atomically(kNet, bytes));
    start_afresh();
    ASSERT_EQ(open_file(kNet), 1);
    // The later element numbered 5 is dropped, so three records give two elements. The embedded
    // files must still be matched by number: 5 goes to the element kept and 6 is not lost.
    EXPECT_EQ(Network.ElementCount, 2);
    EXPECT_EQ(BranchFiles.BranchFileCount, 2);
    EXPECT_EQ(mark_of(6), 6);
    EXPECT_EQ(mark_of(5), 5);
}

// Each kind of damage must be found before anything is added: no element, no working file, and one
// message that names the file.
TEST_F(FilesTest, DamagedFilesAreRefusedAndChangeNothing) {
    add_element(1, 1, 0, 0);
    add_element(3, 9999, 100, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    const auto good = *plat::read_whole_file(kNet);
    FileView v = view_file(good);
    // Neither element has a text, so the first embedded file starts right after the two records
    // and the description block. Its number takes two bytes, which puts its length at embedded_at
    // + 2.
    const size_t embedded_at = kNetworkHeaderSize + 2 * kElementRecordSize + kDescriptionBlockSize;

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"cut in the element records", std::vector<uint8_t>(good.begin(), good.begin() + 250)});
    auto huge_count = good;
    plat::put_le16(huge_count.data() + 24, 30000);
    cases.push_back({"element count beyond the file", huge_count});
    auto long_file = good;
    // This is 2,147,483,632, just under the largest signed 32-bit value. The length is still
    // positive, so a test for negative lengths does not catch it, and adding 16 or more to it in
    // 32 bits would overflow.
    plat::put_le32(long_file.data() + embedded_at + 2, 0x7FFFFFF0u);
    cases.push_back({"embedded length beyond the file", long_file});
    auto more_files = good;
    // The header's count of embedded files is raised to 9 while the file has two elements, each of
    // which can own one file at most.
    plat::put_le16(more_files.data() + 2, 9);
    cases.push_back({"more embedded files than elements", more_files});
    for (const auto& c : cases) {
        // Starting empty for each case is what gives the zero counts below their meaning: anything
        // left over would have come from the refused file.
        start_afresh();
        boxes->clear_log();
        const std::string name = "C:\\PVN4TEMP\\BAD.NET";
        ASSERT_TRUE(plat::save_file_atomically(name, c.bytes));
        EXPECT_EQ(open_file(name), 0) << c.what;
        EXPECT_EQ(Network.ElementCount, 0) << c.what;
        EXPECT_EQ(cache_entry_count(0), 0) << c.what;
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->log()[0].text, "The file '" + name + "' is damaged and cannot be read.") << c.what;
    }
    (void)v;
    boxes->clear_log();
    EXPECT_EQ(open_file("C:\\PVN4TEMP\\MISSING.NET"), 0);
    EXPECT_EQ(boxes->log().at(0).text, "Unable to open file 'C:\\PVN4TEMP\\MISSING.NET'.");
    // A folder of the name: nothing in it can be read, so it is not taken for a damaged file.
    boxes->clear_log();
    std::filesystem::create_directories(plat::to_host_path("C:\\PVN4TEMP\\FOLDER.NET"));
    EXPECT_EQ(open_file("C:\\PVN4TEMP\\FOLDER.NET"), 0);
    EXPECT_EQ(boxes->log().at(0).text, "Unable to open file 'C:\\PVN4TEMP\\FOLDER.NET'.");
}

TEST_F(FilesTest, HeaderZoomBelowOneIsTakenAs500AndOldFilesHaveNoDescriptionBlock) {
    add_element(1, 1, 0, 0);
    add_element(1, 2, 100, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    auto bytes = *plat::read_whole_file(kNet);
    // The header holds the zoom as a 32-bit value at byte 16. A zoom of 0 would shrink everything
    // to nothing, so the reader puts 500 in its place.
    plat::put_le32(bytes.data() + 16, 0);
    // An older file: the second record follows the first directly.
    const size_t block = kNetworkHeaderSize + kElementRecordSize;
    bytes.erase(bytes.begin() + static_cast<long>(block), bytes.begin() + static_cast<long>(block + kDescriptionBlockSize));
    ASSERT_TRUE(plat::save_file_atomically(kNet, bytes));
    start_afresh();
    ASSERT_EQ(open_file(kNet), 1);
    EXPECT_EQ(ViewState.zoom_x, 500);
    EXPECT_EQ(Network.ElementCount, 2);
    // The notes buffer is there even when the file has no description block; it is then an empty
    // text.
    ASSERT_NE(Network.first.texts[1], nullptr);
    EXPECT_EQ(Network.first.texts[1][0], 0);
    // Branch 2 is stored last, so reading it correctly shows that the reader did not skip a block
    // that is absent and lose its place.
    EXPECT_EQ(mark_of(2), 2);
}

TEST_F(FilesTest, FailedSaveShowsTheMessageAndKeepsFlagsFileAndBackup) {
    add_element(1, 1, 0, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    const auto before = *plat::read_whole_file(kNet);
    // The backup has to be made after the save above, since a good save under the network's own
    // name removes this instance's backup.
    ASSERT_TRUE(save_network_file(0, 0, backup_network_name()));   // this instance's backup
    // The network now differs from the file on disk, so a save that went through in spite of the
    // error would show up in the comparison with the earlier bytes.
    add_element(1, 2, 100, 0);
    Network.CurrentElement = 2;
    current_branch_head.modified = 1;
    store_branch(2);
    BranchFiles.NetworkModified = 1;
    // A full disk is said as such, naming the file; other failures give the general message.
    const struct {
        int error;
        std::string said;
    } failures[] = {{EIO, kNetworkSaveFailedText},
                    {ENOSPC, "The network cannot be saved as '" + std::string(kNet) +
                                 "': the disk or folder is full. Nothing was written."},
                    {EDQUOT, "The network cannot be saved as '" + std::string(kNet) +
                                 "': the disk or folder is full. Nothing was written."}};
    for (const auto& f : failures) {
        boxes->clear_log();
        // The failure set here is used up by the save that meets it, so it is set again for each
        // error. The good save at the end of the test relies on that too.
        plat::AtomicSave::fail_write_for_tests(1, f.error);
        EXPECT_FALSE(save_network_file(0, 1, kNet));
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_EQ(boxes->log()[0].text, f.said) << f.error;
        EXPECT_EQ(*plat::read_whole_file(kNet), before);
        EXPECT_TRUE(plat::file_exists(backup_network_name()));
        // The flags must stay set after a failed save, or the user could close the network
        // believing that the changes had been stored.
        EXPECT_EQ(BranchFiles.NetworkModified, 1);
        EXPECT_EQ(current_branch_head.modified, 1);
    }
    // The automatic backup fails silently.
    boxes->clear_log();
    // The second argument tells the two saves apart: with 1 a failure shows a message box, with 0
    // it is reported by the return value alone.
    plat::AtomicSave::fail_write_for_tests(1);
    EXPECT_FALSE(save_network_file(0, 0, backup_network_name()));
    EXPECT_EQ(boxes->count(), 0u);
    // A good save clears the flags and removes this instance's backup.
    EXPECT_TRUE(save_network_file(0, 1, kNet));
    EXPECT_EQ(BranchFiles.NetworkModified, 0);
    EXPECT_EQ(current_branch_head.modified, 0);
    EXPECT_FALSE(plat::file_exists(backup_network_name()));
}

// Save over a network file the user made read-only: refused with a message that names the file
// and says it is read-only, the file and the modified flags as they were. The hidden temporary file of an earlier save of the same file
// that died goes with this save; that of another file stays.
TEST_F(FilesTest, AReadOnlyNetworkIsNotSavedOver) {
    add_element(1, 1, 0, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    const auto before = *plat::read_whole_file(kNet);
    const std::filesystem::path host = plat::to_host_path(kNet);
    // Replacing a file by renaming another over it needs a writable folder, not a writable file,
    // so the refusal has to come from a look at the file's own permissions.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    add_element(1, 2, 100, 0);
    BranchFiles.NetworkModified = 1;
    boxes->clear_log();
    EXPECT_FALSE(save_network_file(0, 1, kNet));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "The network cannot be saved as '" + std::string(kNet) + "': the file is read-only. Nothing was written.");
    EXPECT_EQ(*plat::read_whole_file(kNet), before);
    EXPECT_EQ(BranchFiles.NetworkModified, 1);
    // Writable again: saved, and the dead save's leftover of this file goes.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A leftover is known by its name: a dot, the full name of the network file, then .tmp and six
    // characters. The second file has the same ending but another network's name, so it must
    // survive.
    const std::filesystem::path dead = host.parent_path() / ("." + host.filename().string() + ".tmpAbC123");
    const std::filesystem::path other = host.parent_path() / ".OTHER.NET.tmpAbC123";
    for (const auto& p : {dead, other}) std::ofstream(p) << "half a network";
    EXPECT_TRUE(save_network_file(0, 1, kNet));
    // The bytes must differ now because the second branch, added before the refused save, is
    // stored at last.
    EXPECT_NE(*plat::read_whole_file(kNet), before);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(other));
}

// The backup's name alone does not make it this instance's own. Here the file is written directly
// and not by save_network_file, so the save that follows must not remove it.
TEST_F(FilesTest, AnotherInstancesBackupIsLeftAlone) {
    ASSERT_TRUE(plat::save_file_atomically(backup_network_name(), {1, 2, 3}));
    add_element(1, 1, 0, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    EXPECT_TRUE(plat::file_exists(backup_network_name()));
}

// With the fourth argument set to 1 the file is measured and not merged. The result is 0 even
// though the file is good; the answer is in MergeRectangle.
TEST_F(FilesTest, MeasuringLeavesTheNetworkAndGivesScreenCoordinates) {
    add_element(1, 1, 100, 90);
    add_element(1, 2, 300, 180);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    start_afresh();
    add_element(1, 7, 0, 0);
    ViewState.zoom_x = ViewState.zoom_y = 1000;
    ViewState.origin_x = 50;
    // The smallest values start very high and the largest very low, so the first element measured
    // replaces all four.
    Network.MergeRectangle = {32000, 32000, -32000, -32000, 32000, 32000};
    int32_t o = 0;
    EXPECT_EQ(open_network_file(0, 0, kNet, 1, &o, &o, &o, &o, 0, 0), 0);
    EXPECT_EQ(Network.ElementCount, 1);
    const MergeRect& r = Network.MergeRectangle;
    // Screen positions are (position - origin) * zoom / 500, a factor of 2 here, so the left edge
    // is 100. An item is 50 wide and 45 high, so the far corner of the second is 350, 225, which
    // gives 600 and 450 on the screen.
    EXPECT_EQ(r.min_x, (100 - 50) * 2);
    EXPECT_EQ(r.min_y, 90 * 2);
    EXPECT_EQ(r.max_x, (350 - 100) * 2 + r.min_x);
    EXPECT_EQ(r.max_y, (225 - 90) * 2 + r.min_y);
}

TEST_F(FilesTest, PlacingABlockOnTopOfElementsIsRefused) {
    add_element(1, 1, 0, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    start_afresh();
    add_element(1, 1, 0, 0);
    ViewState.BlockMode = 9;
    // The offset turns the block's branch 1 into 101, so no numbers clash and the refusal can come
    // from the position alone.
    int32_t bo = 100, zero = 0;
    EXPECT_EQ(open_network_file(0, 0, kNet, 0, &bo, &zero, &zero, &zero, 0, 0), 0);
    EXPECT_EQ(boxes->log().back().text, "Unable to merge the files since they would overlap or be too close together.");
    EXPECT_EQ(Network.ElementCount, 1);
    // The first element still links to itself, so no part of the refused block was left in the
    // ring.
    EXPECT_EQ(Network.first.next, &Network.first);
}

// Tees are normally stored downward, 9999 before 9998. Here branch 2 has no file, and the search
// for the next one goes on upward from there, so 9998 comes first. Three files are stored for four
// elements.
TEST_F(FilesTest, AMissingBranchFileSendsTheWalkUpThroughTheTees) {
    add_element(1, 1, 0, 0);
    add_element(1, 2, 100, 0, false);   // no working file
    add_element(3, 9999, 200, 0);
    add_element(3, 9998, 300, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    FileView v = view_file(*plat::read_whole_file(kNet));
    EXPECT_EQ(v.embedded, (std::vector<int16_t>{1, 9998, 9999}));
}

TEST_F(FilesTest, OptionSummaryAndHomeViewOfTheFirstRecord) {
    add_element(1, 1, 0, 0);
    ViewState.home_zoom_x = 1;     // a HOME zoom of 1 or less: the header's view is HOME
    ViewState.zoom_x = ViewState.zoom_y = 700;
    ViewState.origin_x = 25;
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    auto bytes = *plat::read_whole_file(kNet);
    plat::put_le16(bytes.data() + kNetworkHeaderSize + 120, 218);
    ASSERT_TRUE(plat::save_file_atomically(kNet, bytes));
    start_afresh();
    // Bit 0x10 is on and both method bits are off before opening. The file's summary of 218 must
    // turn all three round, while the 0x1800 bits stay.
    ProgramSettings.ProgramOptions = 0x1800 | 0x10;
    ASSERT_EQ(open_file(kNet), 1);
    EXPECT_EQ(ProgramSettings.ProgramOptions, 0x1800u | kOptionSingleLoopMethod | kOptionMatrixMethod);
    // The stored HOME zoom of 1 is not used as a view; HOME takes the header's zoom of 700 and
    // origin of 25 instead.
    EXPECT_EQ(ViewState.home_zoom_x, 700);
    EXPECT_EQ(ViewState.home_origin_x, 25);
    EXPECT_EQ(Network.first.word_19, 0);
}

// The solution method a network is saved with is the one it is opened with.
TEST_F(FilesTest, TheSolutionMethodComesBackWithTheNetwork) {
    struct Case {
        const char* method;
        uint32_t bits;
    };
    const Case kCases[] = {{"Sequential", 0},
                           {"Single Loop", kOptionSingleLoopMethod},
                           {"Matrix", kOptionMatrixMethod},
                           {"Matrix beside the Single Loop bit", kOptionMatrixMethod | kOptionSingleLoopMethod}};
    for (const Case& c : kCases) {
        start_afresh();
        add_element(1, 1, 0, 0);
        ProgramSettings.ProgramOptions = 0x1800 | c.bits;
        ASSERT_TRUE(save_network_file(0, 1, kNet)) << c.method;
        start_afresh();
        // The exclusive or flips both method bits, so each case opens with the opposite of what it
        // expects. A network saved as Matrix is opened under Single Loop, and one saved as
        // Sequential with both bits on, which the reader must then clear.
        ProgramSettings.ProgramOptions = 0x1800 | (c.bits ^ (kOptionMatrixMethod | kOptionSingleLoopMethod));
        ASSERT_EQ(open_file(kNet), 1) << c.method;
        EXPECT_EQ(ProgramSettings.ProgramOptions & (kOptionSingleLoopMethod | kOptionMatrixMethod), c.bits)
            << c.method;
    }
}

TEST_F(FilesTest, BranchesHoldingTeeLegItemsAreReportedAndCleared) {
    add_element(1, 6, 0, 0);
    Network.CurrentElement = 0;
    new_item_list(0);                          // a tee's list stored as branch 6
    write_branch_file(working_file_name(6));
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    start_afresh();
    ASSERT_EQ(open_file(kNet), 1);
    const auto texts = box_texts(*boxes);
    // The messages come in a fixed order: first the refusal of the items, then the notice that the
    // branch's hardware is deleted.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Attempting to save bad hardware for window 6.");
    EXPECT_EQ(texts[1], "Branch 6 has been damaged.  The hardware will be deleted and must be respecified.");
    // Loading branch 6 again shows that its working file was emptied too, not just the list in
    // memory.
    Network.CurrentElement = 0;
    load_branch(6);
    EXPECT_EQ(components().size(), 0u);
}

// Digits are grouped in threes leftward from the point, or from the end if there is none; decimals
// stay as they are and the sign gets no comma after it. 5000000000 does not fit in 32 bits, and an
// empty text stays empty.
TEST_F(FilesTest, ThousandsAreGroupedLeftOfThePoint) {
    struct Case { const char* in; const char* out; };
    const Case kCases[] = {
        {"1048576", "1,048,576"}, {"999", "999"}, {"1000", "1,000"}, {"-1234567.891", "-1,234,567.891"},
        {"5000000000", "5,000,000,000"}, {"", ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(group_thousands(c.in), c.out) << c.in;
}

TEST_F(FilesTest, BenchmarkRunOpensEachHardwareSetAndReports) {
    plat::set_install_folder_for_tests("C:\\INST\\");
    std::filesystem::create_directories(root / "drive" / "c" / "INST" / "BENCH");
    ASSERT_TRUE(plat::save_file_atomically("C:\\INST\\BENCH\\BASELINE.LOG", {}));
    ASSERT_TRUE(plat::save_file_atomically("C:\\INST\\BENCH\\HARD1.BCH", {}));
    // The branch needs its fluid state set to be solved. Both files are saved from this network,
    // so each pass has exactly one branch to solve.
    add_element(1, 1, 0, 0)->fluid_state_defined = 1;
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    ASSERT_TRUE(save_network_file(0, 1, "C:\\INST\\BENCH\\BASIC2.NET"));
    start_afresh();
    int solves = 0;
    // The solver is replaced by a counter, so the test checks which branches are handed over and
    // not any results.
    file_seams().solve_branch = [&](BRANCH*) { ++solves; };
    // Opening a network while this flag is set starts the whole benchmark run, so the single
    // open_file call below covers both passes. The run clears the flag when it is done.
    BenchmarkRun.active = true;
    BenchmarkRun.status_log_name = "C:\\INST\\BENCH\\STATUS.LOG";
    BenchmarkRun.run_log_name = "C:\\INST\\BENCH\\RUN.LOG";
    EXPECT_EQ(open_file(kNet), 1);
    // The install folder is a setting shared by the whole process, so it is put back before the
    // checks, where a failed ASSERT would leave the test early.
    plat::set_install_folder_for_tests("");
    EXPECT_FALSE(BenchmarkRun.active);
    EXPECT_EQ(solves, 2);   // one branch with its fluid state, in each of the two passes
    auto status = plat::read_whole_file("C:\\INST\\BENCH\\STATUS.LOG");
    ASSERT_TRUE(status);
    const std::string text(status->begin(), status->end());
    // The first pass is the opened network itself, logged without a hardware name at the very
    // start of the file; the pass with HARD1.BCH comes after it.
    EXPECT_EQ(text.find("Processing File " + kNet + "\n\n"), 0u) << text;
    EXPECT_NE(text.find("Processing File C:\\INST\\BENCH\\BASIC2.NET with hardware HARD1.BCH\n\n"), std::string::npos)
        << text;
    ASSERT_FALSE(boxes->log().empty());
    EXPECT_EQ(boxes->log().back().caption, "Benchmark results");
    EXPECT_EQ(boxes->log().back().text.rfind("Benchmarking is done for ", 0), 0u) << boxes->log().back().text;
}

// A block read into a network that already holds some of its numbers: every branch and tee read
// whose number the network now holds twice is reported once, in the order of the file, and the
// branch files of the block go to the elements read, the network's own files staying as they were.
TEST_F(FilesTest, AMergedBlockReportsEveryNumberItShares) {
    const char* kTail = "  If this problem is not corrected, any solutions may be incorrect.";
    add_element(1, 1, 0, 0);
    add_element(1, 2, 100, 0);
    add_element(3, 9999, 200, 0);
    add_element(3, 9998, 300, 0);
    ASSERT_TRUE(save_network_file(0, 1, kNet));
    start_afresh();
    // Branch 2 and tee 9998 are in both networks, branch 7 is in the open one alone, and 1 and
    // 9999 are in the file alone. That gives two clashes to report.
    add_element(1, 2, 0, 300);
    add_element(1, 7, 100, 300);
    add_element(3, 9998, 200, 300);
    boxes->clear_log();
    int32_t zero = 0;
    ASSERT_EQ(open_network_file(0, 0, kNet, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    // Both holders of a shared number are kept here, three elements plus four, unlike a number
    // repeated within one file, where the later element is dropped.
    EXPECT_EQ(Network.ElementCount, 7);
    char tee[16];
    // The message names a tee by its label and not by its number, so the expected text is built
    // with the same function.
    tee_label(9998, tee);
    EXPECT_EQ(box_texts(*boxes), (std::vector<std::string>{
                                     std::string("ERROR -- There are 2 branches numbered 2.") + kTail,
                                     std::string("ERROR -- There are 2 tees labeled ") + tee + "." + kTail}));
    // The marks are checked for 1 and 7, whose numbers are held once; a lookup of 2 or 9998 could
    // mean either of two elements.
    EXPECT_EQ(mark_of(1), 1.0);
    EXPECT_EQ(mark_of(7), 7.0);
}
