// Damaged files of every length and with scrambled bytes: the readers never read past the end
// and never crash; a network file is either read or refused as a whole.
#include "files_fixture.h"

#include "model/network_file.h"
#include "platform/winpath.h"
#include "support/test_paths.h"

#include <cmath>
#include <filesystem>

#include <algorithm>
#include <random>
#include <unistd.h>

namespace {

std::vector<uint8_t> sample_network() {
    NetworkElement* b = append_network_element(1, 1);
    NetworkElement* t = append_network_element(3, 9999);
    NetworkElement* text = append_network_element(15, 15001);
    t->x = 100;
    text->x = 200;
    text->texts[0] = duplicate_text("Label");
    b->links[2] = 9999;
    t->links[0] = 1;
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    current_branch_head.kind = 10;
    BRANCH* r = new BRANCH;
    init_record(r, 1);
    clear_branch_record(r);
    r->kind = 100;
    r->owned_text_4 = duplicate_owned_text("::SOME_LONG_LIBRARY_FILE.LSD");
    current_branch_head.next = current_branch_head.previous = r;
    r->next = r->previous = &current_branch_head;
    current_branch_head.branch_k_factor = 1;
    store_branch(1);
    Network.CurrentElement = 9999;
    new_item_list(0);
    store_branch(9999);
    const std::string name = "C:\\PVN4TEMP\\SAMPLE.NET";
    EXPECT_TRUE(save_network_file(0, 1, name));
    return *plat::read_whole_file(name);
}

void reset_all() {
    release_branch_records(&current_branch_head);
    reset_network();
    reset_branch_cache();
}

}  // namespace

TEST_F(FilesTest, NetworkFilesCutAtAnyLengthAreReadOrRefused) {
    const std::vector<uint8_t> good = sample_network();
    const std::string name = "C:\\PVN4TEMP\\CUT.NET";
    int32_t zero = 0;
    for (size_t len = 0; len < good.size(); len += 41) {
        reset_all();
        ASSERT_TRUE(plat::save_file_atomically(name, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(len))));
        const int result = open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0);
        if (result == 0) EXPECT_EQ(Network.ElementCount, 0) << len;
        else EXPECT_EQ(Network.ElementCount, 3) << len;
    }
}

TEST_F(FilesTest, ScrambledNetworkAndBranchFilesDoNotCrashTheReaders) {
    const std::vector<uint8_t> good = sample_network();
    const std::string name = "C:\\PVN4TEMP\\SCRAMBLED.NET";
    std::mt19937 random(20261214);
    int32_t zero = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 6; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        reset_all();
        ASSERT_TRUE(plat::save_file_atomically(name, bytes));
        open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0);

        // The embedded branch file alone, scrambled the same way.
        std::vector<uint8_t> branch(bytes.end() - static_cast<long>(kBranchTrailerSize + 2 * kBranch7Size + 40),
                                    bytes.end());
        plat::ByteReader in(branch);
        release_branch_records(&current_branch_head);
        clear_branch_record(&current_branch_head);
        read_branch_file(in, 4, &current_branch_head, 1);
        for (int version = 1; version <= 3; ++version) {
            plat::ByteReader again(branch);
            release_branch_records(&current_branch_head);
            clear_branch_record(&current_branch_head);
            read_branch_file(again, version, &current_branch_head, 1);
        }
    }
    SUCCEED();
}

// Embedded branch files whose lengths still fit but which no longer line up with the elements:
// bytes added or taken away before them, a number that names no branch or tee, the same number
// twice, an empty file. Such a file is refused whole, like any other damage.
TEST_F(FilesTest, ShiftedOrStrayEmbeddedBranchFilesRefuseTheNetwork) {
    const std::vector<uint8_t> good = sample_network();
    NetworkFileLayout layout;
    ASSERT_TRUE(parse_network_file(good, layout));
    ASSERT_EQ(layout.embedded.size(), 2u);
    const size_t first = layout.embedded[0].offset - 6, second = layout.embedded[1].offset - 6;

    auto inserted = [&](size_t at, size_t n) {
        std::vector<uint8_t> b = good;
        b.insert(b.begin() + static_cast<long>(at), n, 0);
        return b;
    };
    auto numbered = [&](size_t entry, int16_t number) {
        std::vector<uint8_t> b = good;
        plat::put_le16(b.data() + entry, static_cast<uint16_t>(number));
        return b;
    };
    std::vector<uint8_t> emptied = good;   // the first file's bytes gone, its length 0
    emptied.erase(emptied.begin() + static_cast<long>(layout.embedded[0].offset),
                  emptied.begin() + static_cast<long>(layout.embedded[0].offset + layout.embedded[0].length));
    plat::put_le32(emptied.data() + first + 2, 0);
    std::vector<uint8_t> removed = good;   // bytes taken from before the files
    removed.erase(removed.begin() + static_cast<long>(first - 40), removed.begin() + static_cast<long>(first));

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case kCases[] = {
        {"55 bytes inserted before the files", inserted(first, 55)},
        {"40 bytes removed before the files", removed},
        {"a number that names no element", numbered(second, 5)},
        {"the same number twice", numbered(second, 1)},
        {"an empty embedded file", emptied},
    };
    const std::string name = "C:\\PVN4TEMP\\SHIFTED.NET";
    int32_t zero = 0;
    for (const auto& c : kCases) {
        reset_all();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, c.bytes));
        EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 0) << c.what;
        EXPECT_EQ(Network.ElementCount, 0) << c.what;
        EXPECT_EQ(box_texts(*boxes), std::vector<std::string>{"The file '" + name + "' is damaged and cannot be read."})
            << c.what;
    }
    reset_all();
    ASSERT_TRUE(plat::save_file_atomically(name, good));
    EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    EXPECT_EQ(Network.ElementCount, 3);
}

// A network file in which a tee sits on a branch (one changed byte of a position does that): the
// opening merges the two with its message and goes on from an element that still exists (the
// sanitizer build sees a step from the deleted one).
TEST_F(FilesTest, ATeeOnABranchIsMergedWhenTheFileOpens) {
    add_element(1, 5, 500, 100);   // the pair lies behind the first element, on the heap
    add_element(1, 1, 100, 100);
    NetworkElement* tee = add_element(3, 9999, 0x1234, 100);
    add_element(1, 2, 300, 100);
    tee->has_hardware = 1;
    const std::string name = "C:\\PVN4TEMP\\OVERLAP.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));
    std::vector<uint8_t> bytes = *plat::read_whole_file(name);
    // The tee's x (the only 0x1234 of the file) becomes the branch's.
    size_t at = 0;
    for (size_t i = 0; i + 1 < bytes.size() && !at; ++i)
        if (bytes[i] == 0x34 && bytes[i + 1] == 0x12) at = i;
    ASSERT_NE(at, 0u);
    bytes[at] = 100;
    bytes[at + 1] = 0;
    ASSERT_TRUE(plat::save_file_atomically(name, bytes));
    reset_all();
    boxes->clear_log();
    int32_t zero = 0;
    ASSERT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Error - Branch 1 and Tee A overlap")) << texts[0];
    EXPECT_EQ(find_element(1, 0), nullptr);
    EXPECT_NE(find_element(9999, 0), nullptr);
    EXPECT_NE(find_element(2, 0), nullptr);
    EXPECT_EQ(Network.ElementCount, 3);
}

// A network file larger than one piece of the reader: cut anywhere near a piece's edge or within
// an embedded file beyond the first piece, it is refused whole; an embedded file lying beyond the
// first piece is checked as one within it is, and the sound file opens whole.
TEST_F(FilesTest, ANetworkFileReadInPiecesIsReadOrRefusedWhole) {
    const auto shipped = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "DEMO/COOLING.NET");
    if (!shipped) GTEST_SKIP() << "no shipped demonstration networks";
    const std::vector<uint8_t>& good = *shipped;
    const size_t kPiece = size_t{64} << 10;
    ASSERT_GT(good.size(), kPiece + 1000);
    NetworkFileLayout layout;
    ASSERT_TRUE(parse_network_file(good, layout));
    // The last embedded file, which lies beyond the first piece.
    const NetworkFileEmbedded& last = layout.embedded.back();
    ASSERT_GT(last.offset, kPiece);
    std::vector<uint8_t> bad_version = good;
    plat::put_le32(bad_version.data() + last.offset, 9);

    const std::string name = "C:\\PVN4TEMP\\PIECES.NET";
    const std::string damaged = "The file '" + name + "' is damaged and cannot be read.";
    struct Case { const char* what; std::vector<uint8_t> bytes; bool opens; };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    const Case kCases[] = {
        {"cut one byte short of a piece", cut(kPiece - 1), false},
        {"cut at a piece", cut(kPiece), false},
        {"cut three bytes into the second piece", cut(kPiece + 3), false},
        {"cut in the last embedded file's length", cut(last.offset - 2), false},
        {"cut in the last embedded file", cut(last.offset + static_cast<size_t>(last.length) / 2), false},
        {"the last embedded file no branch file", bad_version, false},
        // The look for one more embedded file finds the end: the file is whole without its text.
        {"no trailer", cut(layout.trailer_offset), true},
        {"the sound file", good, true},
    };
    int32_t zero = 0;
    for (const auto& c : kCases) {
        reset_all();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, c.bytes));
        EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), c.opens ? 1 : 0) << c.what;
        if (c.opens) {
            EXPECT_EQ(Network.ElementCount, layout.header.element_count) << c.what;
            EXPECT_EQ(BranchFiles.BranchFileCount, static_cast<int>(layout.embedded.size())) << c.what;
            for (const std::string& text : box_texts(*boxes))
                EXPECT_EQ(text.find(name), std::string::npos) << c.what << ": " << text;
        } else {
            EXPECT_EQ(Network.ElementCount, 0) << c.what;
            EXPECT_EQ(box_texts(*boxes), std::vector<std::string>{damaged}) << c.what;
        }
    }
}

// The file cut by someone else while the network is being made from it, after the checks found it
// whole: the embedded files it no longer holds are not read from stale or missing bytes, the
// network keeps what was read, and the user is told how many parts are missing.
TEST_F(FilesTest, AFileCutWhileItIsOpenedIsReportedNotReadBeyondItsEnd) {
    const std::vector<uint8_t> good = sample_network();
    NetworkFileLayout layout;
    ASSERT_TRUE(parse_network_file(good, layout));
    ASSERT_EQ(layout.embedded.size(), 2u);
    const std::string name = "C:\\PVN4TEMP\\CUTLATE.NET";
    ASSERT_TRUE(plat::save_file_atomically(name, good));
    reset_all();
    boxes->clear_log();
    ASSERT_TRUE(BranchFiles.BranchCacheOn);
    // The first embedded file read is the moment: the second one and the trailer go.
    bool cut = false;
    file_seams().after_working_file_loaded = [&](int, int, const std::string&, int, int, int) {
        if (cut) return;
        cut = true;
        ASSERT_EQ(::truncate(plat::to_host_path(name).c_str(), static_cast<off_t>(layout.embedded[1].offset - 6)), 0);
    };
    int32_t zero = 0;
    EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    EXPECT_TRUE(cut);
    EXPECT_EQ(Network.ElementCount, 3);
    const auto texts = box_texts(*boxes);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "The file '" + name + "' changed while it was read: 2 parts of it are missing from the network."),
              texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_EQ(BranchFiles.BranchFileCount, 1);
}

// A branch end's given pressure can ride in its element record (the marker 129 for the inlet,
// 130 for the outlet, with the pressure and the flow to start from): a file whose record holds no
// number there, or a number no network holds, is refused as damaged with the place named, as a
// damaged branch record is; a sound one gives the end its pressure. The network is the checking
// kit's tee split, written by a program of its own.
TEST_F(FilesTest, AGivenPressureInAnElementRecordIsCheckedAsTheFileIsOpened) {
    const std::vector<uint8_t> kit =
        *plat::read_whole_file((std::filesystem::path(PVN_TEST_DIR) / "kit" / "TEE_SPLIT.NET").string());
    const double nan = std::nan("");
    struct Case {
        const char* what;
        int16_t marker;
        float pressure, flow;
        const char* damage;   // null: read
    };
    const Case kCases[] = {
        {"no number", 129, static_cast<float>(nan), 1000.0f, "the pressure given at element 1 (nan psia) is out of range"},
        {"beyond any network", 130, 1e30f, 1000.0f, "the pressure given at element 1 (1e+30 psia) is out of range"},
        {"below absolute zero", 129, -10.0f, 1000.0f, "the pressure given at element 1 (-10 psia) is out of range"},
        {"a flow that is no number", 129, 45.0f, static_cast<float>(nan),
         "the flow given at element 1 (nan lb/hr) is out of range"},
        {"sound", 129, 45.0f, 1000.0f, nullptr},
    };
    const std::string name = "C:\\PVN4TEMP\\MARKED.NET";
    constexpr size_t kFirstElement = 30;
    int32_t zero = 0;
    for (const Case& c : kCases) {
        std::vector<uint8_t> bytes = kit;
        plat::put_le16(bytes.data() + kFirstElement + 100, static_cast<uint16_t>(c.marker));
        plat::put_f32(bytes.data() + kFirstElement + 150, c.pressure);
        plat::put_f32(bytes.data() + kFirstElement + 158, c.flow);
        reset_all();
        SpecifiedNodeValues.clear();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, bytes));
        const int read = open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0);
        if (c.damage) {
            EXPECT_EQ(read, 0) << c.what;
            EXPECT_EQ(Network.ElementCount, 0) << c.what;
            ASSERT_EQ(boxes->count(), 1u) << c.what;
            EXPECT_NE(boxes->log()[0].text.find(c.damage), std::string::npos) << c.what << ": " << boxes->log()[0].text;
            continue;
        }
        EXPECT_EQ(read, 1) << c.what;
        ASSERT_EQ(SpecifiedNodeValues.size(), 1u) << c.what;
        EXPECT_EQ(SpecifiedNodeValues[0].element, 1) << c.what;
        EXPECT_EQ(SpecifiedNodeValues[0].side, 0) << c.what;
        EXPECT_FLOAT_EQ(SpecifiedNodeValues[0].values[1], 45.0f) << c.what;
    }
}
