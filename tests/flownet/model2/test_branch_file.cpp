// Branch files: golden bytes of the version-4 layout, the float narrowing rules, round trips,
// the older versions 1 to 3, damaged lengths and a failing save.
#include "files_fixture.h"

#include "model/params.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kHead = 4;   // the version word comes first

std::vector<uint8_t> read_back(const std::vector<uint8_t>& bytes, int keep = 1) {
    plat::ByteReader in(bytes);
    uint32_t version = 0;
    in.u32(version);
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    read_branch_file(in, static_cast<int>(version & 0xFFFF), &current_branch_head, keep);
    return {};
}

}  // namespace

TEST_F(FilesTest, EmptyBranchIsVersionFourHeadWithCountZeroAndTrailer) {
    make_current_branch({});
    current_branch_head.branch_k_factor = 5.0;   // stale count: an empty list writes 0
    std::vector<uint8_t> bytes = branch_file_bytes();
    ASSERT_EQ(bytes.size(), 4 + kBranch7Size + kBranchTrailerSize);
    EXPECT_EQ(plat::get_le32(bytes.data()), 4u);
    EXPECT_EQ(static_cast<int16_t>(plat::get_le16(bytes.data() + kHead + 52)), 10);
    // The count is only zeroed by write_branch_file; branch_file_bytes writes what the head holds.
    BranchFiles.BranchCacheOn = 0;
    const std::string name = "C:\\PVN4TEMP\\EMPTY.BCH";
    ASSERT_TRUE(write_branch_file(name));
    auto disk = plat::read_whole_file(name);
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->size(), 4 + kBranch7Size + kBranchTrailerSize);
    EXPECT_EQ(plat::get_f32(disk->data() + kHead + 516), 0.0f);
    // The trailer's last 100 bytes are zero words.
    for (size_t i = disk->size() - 100; i < disk->size(); ++i) ASSERT_EQ((*disk)[i], 0) << i;

    read_back(*disk);
    EXPECT_EQ(current_branch_head.next, &current_branch_head);
    EXPECT_EQ(current_branch_head.previous, &current_branch_head);
}

TEST_F(FilesTest, NarrowingClampsStateFieldsAndRoundsPlainOnes) {
    struct Case { double in; float out; };
    const Case kCases[] = {
        {0.0, 0.0f}, {1e-25, 1e-19f}, {-1e-25, -1e-19f}, {3e20, 1e19f}, {-3e20, -1e19f}, {123.5, 123.5f},
    };
    for (const auto& c : kCases) EXPECT_EQ(narrow_to_float(c.in), c.out) << c.in;

    make_current_branch({100});
    BRANCH* pipe = components()[0];
    pipe->inlet_temperature = 1e-25;       // state
    pipe->outlet_pressure = 3e20;          // state
    pipe->length = 1e-25;                  // plain: no clamp
    pipe->count = 37;
    current_branch_head.branch_k_factor = 37.0;
    std::vector<uint8_t> bytes = branch_file_bytes();
    const size_t rec = kHead + kBranch7Size;
    EXPECT_EQ(plat::get_f32(bytes.data() + rec + 0), 1e-19f);
    EXPECT_EQ(plat::get_f32(bytes.data() + rec + 312 + 4), 1e19f);
    EXPECT_EQ(plat::get_f32(bytes.data() + rec + 208 + 18 * 4), static_cast<float>(1e-25));
    EXPECT_EQ(plat::get_f32(bytes.data() + kHead + 516), 37.0f);

    read_back(bytes);
    EXPECT_EQ(current_branch_head.branch_k_factor, 37.0);
    ASSERT_EQ(components().size(), 1u);
    EXPECT_EQ(components()[0]->count, 37);
}

// A stored value that is no number is damage, whatever field it is in: read as a tiny number, it
// gave reports that looked sound (the writer stores such a value as not set).
TEST_F(FilesTest, StoredValuesThatAreNoNumbersRefuseTheFile) {
    make_current_branch({100});
    const std::vector<uint8_t> good = branch_file_bytes();
    const size_t rec = kHead + kBranch7Size;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [offset, value] : {std::pair<size_t, float>{0, nan},   // inlet temperature
                                        {208, std::numeric_limits<float>::infinity()},   // outside diameter
                                        {723, nan}}) {                                   // opening
        std::vector<uint8_t> bytes = good;
        plat::put_f32(bytes.data() + rec + offset, value);
        plat::ByteReader in(bytes);
        uint32_t version = 0;
        release_branch_records(&current_branch_head);
        clear_branch_record(&current_branch_head);
        EXPECT_TRUE(in.u32(version));
        EXPECT_FALSE(read_branch_file(in, 4, &current_branch_head, 1)) << "offset " << offset;
        EXPECT_NE(branch_file_damage().find("is not a number"), std::string::npos) << branch_file_damage();
    }
}

TEST_F(FilesTest, RoundTripKeepsRecordsTextsDescriptionAndSettings) {
    make_current_branch({100, 200, 300});
    auto list = components();
    list[0]->inside_diameter = 6.065;
    set_fixed_text(list[1]->component_name, kComponentNameWidth, "Gate valve");
    list[1]->status[13] = kStatusGiven;
    list[2]->owned_text_4 = duplicate_owned_text("::VERY_LONG_FLUID_NAME.FLD");
    list[2]->owned_text_6 = duplicate_owned_text("carried");
    set_fixed_text(BranchDescription.branch_name, 80, "Cooling loop");
    set_fixed_text(BranchDescription.revision_date, 20, "12/14/26");
    SolutionSettings.size_divisions = 33;
    SolutionSettings.max_iterations = 150.0f;
    // Isothermal with the incompressible form for gases: the branch brings both back.
    ProgramSettings.gas_method = 0;
    ProgramSettings.simple_method = 2;
    std::vector<uint8_t> bytes = branch_file_bytes();

    reset_branch_description();
    reset_solution_settings();
    reset_program_settings();
    read_back(bytes);
    list = components();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->inside_diameter, static_cast<double>(6.065f));
    EXPECT_STREQ(list[1]->component_name, "Gate valve");
    EXPECT_EQ(list[1]->status[13], kStatusGiven);
    EXPECT_STREQ(list[2]->owned_text_4, "::VERY_LONG_FLUID_NAME.FLD");
    EXPECT_STREQ(list[2]->owned_text_6, "carried");
    EXPECT_EQ(list[2]->owned_text_5, nullptr);
    EXPECT_EQ(list[2]->next, &current_branch_head);
    EXPECT_EQ(current_branch_head.previous, list[2]);
    EXPECT_STREQ(BranchDescription.branch_name, "Cooling loop");
    EXPECT_STREQ(BranchDescription.revision_date, "12/14/26");
    EXPECT_EQ(SolutionSettings.size_divisions, 33);
    EXPECT_EQ(SolutionSettings.max_iterations, 150.0f);
    EXPECT_EQ(ProgramSettings.gas_method, 0);
    EXPECT_EQ(ProgramSettings.simple_method, 2);
    // Words out of their range (a damaged trailer) leave the settings as they were.
    std::vector<uint8_t> damaged = bytes;
    const size_t words = damaged.size() - 1120 + 1000;
    damaged[words] = 7;
    damaged[words + 2] = 0xff;
    damaged[words + 3] = 0xff;
    reset_program_settings();
    read_back(damaged);
    EXPECT_EQ(ProgramSettings.gas_method, 1);
    EXPECT_EQ(ProgramSettings.simple_method, 0);
    // Orientation: with the keep flag 0 every record gets the orientation of LastBranch.
    NetworkElement* b = append_network_element(1, 4);
    b->reversed = 1;
    Network.LastBranch = 4;
    read_back(bytes, 0);
    for (BRANCH* r : components()) EXPECT_EQ(r->symbol_values[0], 2.0);
}

TEST_F(FilesTest, CountsLoneRecordsAndShortThirdTexts) {
    // Head count 3 with records of counts 1 and 2: the list ends after the second record even
    // though a third follows in the bytes.
    make_current_branch({100, 200, 300});
    components()[1]->count = 2;
    current_branch_head.branch_k_factor = 3.0;
    read_back(branch_file_bytes());
    EXPECT_EQ(components().size(), 2u);

    // A head of kind -127 is a head; any other first kind is one lone record. Its count of 0
    // ends the list, and as at every such end the trailer of a version-4 file is read.
    make_current_branch({100});
    current_branch_head.kind = -127;
    read_back(branch_file_bytes());
    EXPECT_EQ(current_branch_head.kind, 10);
    EXPECT_EQ(components().size(), 1u);

    make_current_branch({});
    current_branch_head.kind = 500;
    set_fixed_text(BranchDescription.branch_name, 80, "kept");
    std::vector<uint8_t> lone = branch_file_bytes();
    reset_branch_description();
    set_fixed_text(BranchDescription.branch_name, 80, "before");
    read_back(lone);
    EXPECT_EQ(current_branch_head.kind, 500);
    EXPECT_STREQ(BranchDescription.branch_name, "kept");
    EXPECT_EQ(current_branch_head.next, nullptr);

    // A third owned text of length 1 is no text and costs three bytes.
    make_current_branch({100});
    BRANCH* r = components()[0];
    r->owned_text_3 = duplicate_owned_text("");
    std::vector<uint8_t> bytes = branch_file_bytes();
    EXPECT_EQ(bytes.size(), 4 + 2 * kBranch7Size + 3 + kBranchTrailerSize);
    read_back(bytes);
    ASSERT_EQ(components().size(), 1u);
    EXPECT_EQ(components()[0]->owned_text_3, nullptr);
}

TEST_F(FilesTest, DamagedOrShortFilesEndTheListWithoutReadingPastTheEnd) {
    make_current_branch({100, 200});
    components()[1]->owned_text_1 = duplicate_owned_text("description");
    std::vector<uint8_t> good = branch_file_bytes();
    const size_t text_len_at = 4 + 3 * kBranch7Size;

    struct Case { const char* what; std::vector<uint8_t> bytes; size_t records; };
    std::vector<uint8_t> huge = good;
    plat::put_le16(huge.data() + text_len_at, 30000);
    std::vector<uint8_t> negative = good;
    plat::put_le16(negative.data() + text_len_at, static_cast<uint16_t>(-5));
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(4 + 2 * kBranch7Size + 100));
    std::vector<uint8_t> version9 = good;
    plat::put_le32(version9.data(), 9);
    const Case kCases[] = {
        {"text longer than the file", huge, 1},
        {"negative text length", negative, 1},
        {"file cut inside a record", cut, 1},
    };
    for (const auto& c : kCases) {
        read_back(c.bytes);
        EXPECT_EQ(components().size(), c.records) << c.what;
        ASSERT_NE(current_branch_head.previous, nullptr) << c.what;
        EXPECT_EQ(current_branch_head.previous->next, &current_branch_head) << c.what;
    }
    make_current_branch({100});
    read_back(version9);   // nothing read, list untouched
    EXPECT_EQ(components().size(), 0u);
}

TEST_F(FilesTest, OverlongOwnedTextsAreCutToFitTheirLengthField) {
    make_current_branch({100});
    std::string text(40000, 'x');
    components()[0]->owned_text_5 = duplicate_owned_text(text.c_str());
    std::vector<uint8_t> bytes = branch_file_bytes();
    EXPECT_EQ(static_cast<int16_t>(plat::get_le16(bytes.data() + 4 + 2 * kBranch7Size)), 32767);
    read_back(bytes);
    ASSERT_EQ(components().size(), 1u);
    EXPECT_EQ(std::strlen(components()[0]->owned_text_5), kMaxOwnedTextLength);
}

TEST_F(FilesTest, FailedBranchSaveKeepsTheOldFileAndSaysSo) {
    BranchFiles.BranchCacheOn = 0;
    const std::string name = "C:\\PVN4TEMP\\KEEP.BCH";
    make_current_branch({100});
    ASSERT_TRUE(write_branch_file(name));
    auto before = plat::read_whole_file(name);
    make_current_branch({100, 200, 300});
    // A full disk is said as such, naming the file, not blamed on rights or the name.
    const std::pair<int, std::string> failures[] = {
        {EIO, kBranchSaveFailedText},
        {ENOSPC, "The branch cannot be saved as '" + name + "': the disk or folder is full. Nothing was written."}};
    for (const auto& [error, said] : failures) {
        boxes->clear_log();
        plat::AtomicSave::fail_write_for_tests(1, error);
        EXPECT_FALSE(write_branch_file(name));
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_EQ(boxes->log()[0].text, said) << error;
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        EXPECT_EQ(*plat::read_whole_file(name), *before);
    }
}

// ---- older versions, built byte by byte ----

TEST_F(FilesTest, VersionTwoRecordsAreConvertedAndUpgraded) {
    // Head and one custom component (kind 9999) whose K factor was given by the user.
    plat::ByteWriter w;
    w.u32(2);
    BRANCH7 head, comp;
    head.set_i16(52, 10);
    head.set_f32(516, 1.0f);
    head.set_i16(727, 1);
    comp.set_i16(52, 9999);
    comp.set_i16(727, 1);
    comp.set_f32(308, 2.5f);       // K factor
    comp.bytes[542 + 81] = kStatusGiven;
    comp.set_f32(220, 7.0f);       // B coefficient, cleared
    comp.set_f32(723, 40.0f);      // opening, becomes 100
    w.bytes(head.bytes, kForm2Size);
    w.bytes(comp.bytes, kForm2Size);
    set_fixed_text(BranchDescription.branch_name, 80, "stale");
    read_back(w.data());
    auto list = components();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->kind, 9999);
    EXPECT_EQ(list[0]->geometry_68, 2.5);     // A coefficient takes K
    EXPECT_EQ(list[0]->geometry_69, 0.0);
    EXPECT_EQ(list[0]->theta, -127.0);
    EXPECT_EQ(list[0]->opening, 100.0);
    EXPECT_EQ(list[0]->control_block[0], -127.0);
    EXPECT_STREQ(BranchDescription.branch_name, "");
}

TEST_F(FilesTest, VersionOneRecordsAreConvertedWithTheirFluidCode) {
    auto form1 = [](int16_t kind, int16_t fluid, bool last) {
        std::vector<uint8_t> r(kForm1Size, 0);
        plat::put_le16(r.data() + 52, static_cast<uint16_t>(kind));
        plat::put_le16(r.data() + 474, static_cast<uint16_t>(fluid));
        plat::put_f32(r.data() + 499, 1.0f);          // branch K factor slot: head count 1
        plat::put_le32(r.data() + 645, last ? 0u : 1u);
        return r;
    };
    int subtype_calls = 0;
    file_seams().component_subtype_name = [&](BRANCH*) { ++subtype_calls; };
    plat::ByteWriter w;
    w.u32(1);
    auto h = form1(10, 1, false);
    auto o = form1(300, 1, true);
    w.bytes(h.data(), h.size());
    w.bytes(o.data(), o.size());
    read_back(w.data());
    EXPECT_STREQ(current_branch_head.fluid_file, "WATER");
    EXPECT_EQ(current_branch_head.fluid_code[0], 1);
    auto list = components();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->kind, 300);
    EXPECT_EQ(list[0]->sub_kind, 320);
    EXPECT_STREQ(list[0]->fluid_file, "");   // only the head keeps the fluid
    EXPECT_EQ(list[0]->count, 1);
    EXPECT_EQ(list[0]->opening, 100.0);
    EXPECT_EQ(list[0]->inlet_standard_flow, -127.0);
    EXPECT_EQ(subtype_calls, 2);
}

TEST_F(FilesTest, VersionThreeTrailerFillsTwoHundredDescriptionBytesOnly) {
    make_current_branch({100});
    std::vector<uint8_t> v4 = branch_file_bytes();
    std::vector<uint8_t> v3(v4.begin(), v4.end() - static_cast<long>(kBranchTrailerSize));
    plat::put_le32(v3.data(), 3);
    std::vector<uint8_t> trailer(kVersion3TrailerSize, 0);
    std::memcpy(trailer.data(), "Old branch", 10);
    std::memset(trailer.data() + 80, 'd', 199);
    v3.insert(v3.end(), trailer.begin(), trailer.end());
    SolutionSettings.size_divisions = 77;
    read_back(v3);
    EXPECT_STREQ(BranchDescription.branch_name, "Old branch");
    EXPECT_EQ(std::strlen(BranchDescription.description), 199u);
    EXPECT_EQ(SolutionSettings.size_divisions, 77);
    EXPECT_EQ(components().size(), 1u);
}

// The component count travels as a float in the head record: a count no list could hold is
// damage, refused before it becomes a whole number, and nothing of the list is kept.
TEST_F(FilesTest, ImpossibleComponentCountsAreRefused) {
    make_current_branch({100, 200});
    const std::vector<uint8_t> good = branch_file_bytes();
    struct Case { const char* what; float count; };
    const Case kCases[] = {
        {"1e30", 1e30f},
        {"-1e30", -1e30f},
        {"negative", -3.0f},
        {"more than a million", 2e6f},
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"infinite", std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : kCases) {
        std::vector<uint8_t> bytes = good;
        plat::put_f32(bytes.data() + kHead + 516, c.count);
        plat::ByteReader in(bytes);
        in.skip(4);
        release_branch_records(&current_branch_head);
        clear_branch_record(&current_branch_head);
        EXPECT_FALSE(read_branch_file(in, 4, &current_branch_head, 1)) << c.what;
        EXPECT_EQ(current_branch_head.next, nullptr) << c.what;
    }
    // The count the file says is read, no more.
    plat::ByteReader in(good);
    in.skip(4);
    EXPECT_TRUE(read_branch_file(in, 4, &current_branch_head, 1));
    EXPECT_EQ(components().size(), 2u);
}

// A branch file on disk that is cut short, holds only its version word or is no branch file at
// all is refused whole: false, and no half branch is left as the current one.
TEST_F(FilesTest, DamagedBranchFilesOnDiskAreRefused) {
    make_current_branch({100, 200, 300});
    const std::vector<uint8_t> good = branch_file_bytes();
    const std::string text = "This is a note about the pump, not a branch file.\n";
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case kCases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"version word only", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"a text file", std::vector<uint8_t>(text.begin(), text.end())},
        {"empty", {}},
    };
    const std::string name = "C:\\PVN4TEMP\\DAMAGED.BRN";
    for (const auto& c : kCases) {
        ASSERT_TRUE(plat::save_file_atomically(name, c.bytes));
        make_current_branch({100});
        EXPECT_FALSE(read_branch_file_from_disk(name, 1)) << c.what;
        EXPECT_TRUE(components().empty()) << c.what;
    }
    ASSERT_TRUE(plat::save_file_atomically(name, good));
    EXPECT_TRUE(read_branch_file_from_disk(name, 1));
    EXPECT_EQ(components().size(), 3u);
}

// A component record of the head's kind inside the list (found by the branch-file fuzz target):
// every walk of a list ends at such a record, so the records after it were never released.
TEST_F(FilesTest, ASecondHeadInsideTheListIsDamage) {
    make_current_branch({100, 200, 300});
    std::vector<uint8_t> bytes = branch_file_bytes();
    plat::put_le16(bytes.data() + kHead + 2 * kBranch7Size + kB7Kind, 10);
    const long balance = owned_text_balance();
    plat::ByteReader in(bytes);
    in.skip(4);
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    EXPECT_FALSE(read_branch_file(in, 4, &current_branch_head, 1));
    EXPECT_EQ(components().size(), 1u);
    ASSERT_NE(current_branch_head.previous, nullptr);
    EXPECT_EQ(current_branch_head.previous->next, &current_branch_head);
    release_branch_records(&current_branch_head);
    EXPECT_EQ(owned_text_balance(), balance);
}
