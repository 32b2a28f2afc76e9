// Damaged files and failed saves of every kind: a load never reads past the file and leaves
// nothing of itself behind; a save that fails keeps the user's file.
#include "storage2_fixture.h"

using namespace storage2_test;

namespace {

struct KindData {
    std::string kind, file;
    datahandling::Texts basic;
    std::vector<std::pair<int, datahandling::TextTable>> tables;
    std::vector<size_t> count_offsets;   // where a count word sits in the saved file
};

const std::vector<KindData>& kinds() {
    static const std::vector<KindData> k = {
        {"S", "K.LSD", {"Reducers", "Concentric", "JK", "X", "", "", "Notes", "English", "1", "", ""},
         {{10269, {{"1", "2"}, {"3", "4"}}}, {10271, {{"1", "5"}}}}, {503, 537}},
        {"T", "K.LPD", {"Valves", "Globe", "JK", "X", "", "", "", "Metric", "5", "5", "", "", "", "Open", "%"},
         {{10181, {{"10", "2"}}}, {10183, {{"10", "3"}}}}, {503, 521}},
        {"W", "K.LFD", {"Strainers", "Basket", "JK", "Text", "English", "2", "2", "", "", "", "Compressible", "0.07"},
         {{10120, {{"100", "2"}}}, {10122, {}}}, {503, 521}},
        {"D", "K.PMP", {"Process", "P-101", "Centrifugal", "JK", "Text", "English", "4", "3", "", "", "", "", ""},
         {{10028, {{"0", "130"}, {"100", "120"}}}}, {323, 357}},
        {"P", "K.SPC", {"Carbon Steel", "Commercial", "0.00015", "490", "Rev 3"},
         {{10208, {{"2", "40", "2.375", "2.067", "0.154", ""}, {"3", "40", "3.5", "3.068", "0.216", ""}}}}, {118}},
        {"M", "K.MAT", {"ASME B31.1", "2022", "A106 Gr B", "B31.1", "1"},
         {{10083, {{"4", "1", "", "12.5", ""}}}, {10084, {{"100", "17100", "0.4"}}}}, {155, 157, 159}},
        {"U", "K.UNI", {"Length", "0", "30"}, {{10063, {{"ft", "1", ""}, {"in", "12", ""}}}}, {57, 59}},
    };
    return k;
}

class Damage : public Storage2Test {
protected:
    void SetUp() override {
        Storage2Test::SetUp();
        seed_curve(1, 1, 10);
        seed_curve(11, 1, 100);
    }
    std::vector<uint8_t> good(const KindData& k) {
        datahandling::clear();
        fill_editor(k.basic, k.tables);
        return save_new(k.kind, k.file);
    }
    // A load that must fail: the earlier load's entries are all that the store holds afterwards.
    void expect_refused(const KindData& k, const std::vector<uint8_t>& bytes, const std::string& what) {
        auto basic_before = datahandling::store().basic_data.items().size();
        auto tables_before = datahandling::store().table_data_read.items();
        EXPECT_FALSE(read_and_insert_data(k.kind, write_file("BAD" + k.file, bytes))) << k.kind << " " << what;
        EXPECT_EQ(datahandling::store().basic_data.items().size(), basic_before) << k.kind << " " << what;
        EXPECT_EQ(datahandling::store().table_data_read.size(), tables_before.size()) << k.kind << " " << what;
        EXPECT_FALSE(boxes_.with_caption("Data File Version Change Warning").size() > 0) << k.kind << " " << what;
    }
};

TEST_F(Damage, EveryShortenedFileIsRefused) {
    for (const auto& k : kinds()) {
        auto bytes = good(k);
        ASSERT_FALSE(bytes.empty()) << k.kind;
        ASSERT_TRUE(load(k.kind, path(k.file))) << k.kind;
        for (size_t n = 0; n < bytes.size(); ++n) {
            boxes_.clear_log();
            expect_refused(k, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                           "cut at " + std::to_string(n));
            // The user is told that the file ends too early, wherever the cut falls.
            const auto notes = boxes_.with_caption("Note");
            ASSERT_EQ(notes.size(), 1u) << k.kind << " cut at " << n;
            EXPECT_NE(notes[0].text.find("Is Damaged: It Ends Before Its Data Is Complete."), std::string::npos)
                << k.kind << " cut at " << n << ": " << notes[0].text;
        }
    }
}

TEST_F(Damage, CountsBeyondTheFileOrNegativeAreRefused) {
    for (const auto& k : kinds()) {
        auto bytes = good(k);
        ASSERT_FALSE(bytes.empty()) << k.kind;
        for (size_t offset : k.count_offsets)
            for (int16_t bad : {int16_t(-1), int16_t(-32768), int16_t(200), int16_t(32767)}) {
                auto damaged = bytes;
                damaged[offset] = static_cast<uint8_t>(bad & 0xFF);
                damaged[offset + 1] = static_cast<uint8_t>((bad >> 8) & 0xFF);
                datahandling::clear();
                expect_refused(k, damaged, "count at " + std::to_string(offset) + " = " + std::to_string(bad));
            }
    }
    // The Additional Description: a length below 1 or beyond the file.
    for (const auto& k : kinds()) {
        if (k.kind != "S" && k.kind != "D") continue;
        auto bytes = good(k);
        size_t at = bytes.size() - 1 - 5 - 2;   // "Notes"/"Text " lengths: the word before the text
        if (k.kind == "D") at = bytes.size() - 1 - 4 - 2;
        for (int16_t bad : {int16_t(0), int16_t(-5), int16_t(100)}) {
            auto damaged = bytes;
            damaged[at] = static_cast<uint8_t>(bad & 0xFF);
            damaged[at + 1] = static_cast<uint8_t>((bad >> 8) & 0xFF);
            datahandling::clear();
            expect_refused(k, damaged, "description length " + std::to_string(bad));
        }
    }
}

TEST_F(Damage, AFailedSaveKeepsTheUsersFile) {
    for (const auto& k : kinds()) {
        std::string target = path(k.file);
        ASSERT_TRUE(plat::save_file_atomically(target, {'O', 'L', 'D'}));
        datahandling::clear();
        datahandling::replace_workingfile(k.kind, target);
        fill_editor(k.basic, k.tables);
        boxes_.clear_log();
        ASSERT_FALSE(test_access(k.kind)) << k.kind;
        datahandling::set_filemodified();
        plat::AtomicSave::fail_write_for_tests(1);
        write_results(k.kind, plat::IDOK);
        plat::AtomicSave::fail_write_for_tests(0);
        EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{'O', 'L', 'D'})) << k.kind;
        EXPECT_EQ(boxes_.with_caption("File Save Failure").size(), 1u) << k.kind;
        EXPECT_FALSE(datahandling::has_filemodified()) << k.kind;
        EXPECT_FALSE(output_file_open()) << k.kind;
    }
}

}  // namespace
