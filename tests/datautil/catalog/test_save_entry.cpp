// The save entry: which file a save goes to, the questions before it, and that a save that fails
// leaves the user's file as it was and says so.
#include "platform/winpath.h"
#include "catalog_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace catalog_test;

namespace {

class SaveEntry : public CatalogTest {
protected:
    const datahandling::Texts kComponent = {"Valves", "Gate", "2", "2", "0", "K", "0.2", "K", "0.2"};
    void write_old(const std::string& p) { ASSERT_TRUE(plat::save_file_atomically(p, {'O', 'L', 'D'})); }
    // Nothing but the files the test made: no temporary file survives a save.
    size_t files_in_dir() const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file();
        return n;
    }
};

TEST_F(SaveEntry, FailedWriteKeepsTheOldFileAndTellsTheUser) {
    std::string target = path("GATE.LIB");
    write_old(target);
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    ASSERT_FALSE(test_access("C"));
    datahandling::set_filemodified();
    plat::AtomicSave::fail_write_for_tests(1);
    EXPECT_TRUE(write_results("C", 1));
    EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{'O', 'L', 'D'}));
    ASSERT_EQ(boxes_.with_caption("File Save Failure").size(), 1u);
    EXPECT_NE(boxes_.log().back().text.find(target), std::string::npos);
    EXPECT_FALSE(datahandling::has_filemodified()) << "no change marker for a save that did not happen";
    datahandling::TextTable rows;
    EXPECT_TRUE(datahandling::table_data(-99, rows)) << "the editor's data stay";
    EXPECT_EQ(files_in_dir(), 1u);
    EXPECT_FALSE(output_file_open());
}

// A save that died (a killed program) left its hidden temporary file beside the catalogue; the next
// save of that file removes it, and leaves those of other files and of saves still running.
TEST_F(SaveEntry, ASaveClearsAwayTheTemporariesOfItsFileThatDeadSavesLeft) {
    std::string target = path("GATE.LIB");
    write_old(target);
    const std::filesystem::path dead = dir_ / ".GATE.LIB.tmpK1lled", other = dir_ / ".AIR.FLD.tmpK1lled";
    std::ofstream(dead) << "half";
    std::ofstream(other) << "half";
    plat::AtomicSave running;
    ASSERT_TRUE(running.begin(target));   // another save of the file, still at work
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    ASSERT_TRUE(save("C"));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(running.temp_host_path()));
    EXPECT_EQ(bytes_of(target).size(), 158u);
}

TEST_F(SaveEntry, CancelTouchesNoFile) {
    std::string target = path("GATE.LIB");
    write_old(target);
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    ASSERT_TRUE(save("C", plat::IDCANCEL));
    EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{'O', 'L', 'D'}));
    EXPECT_EQ(files_in_dir(), 1u);
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(SaveEntry, TheTargetIsNeverOpenedBeforeTheCommit) {
    std::string target = path("GATE.LIB");
    write_old(target);
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    ASSERT_FALSE(test_access("C"));
    EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{'O', 'L', 'D'})) << "the open target is still the old file";
    EXPECT_EQ(files_in_dir(), 2u) << "the temporary file beside it";
    write_results("C", 1);
    EXPECT_EQ(bytes_of(target).size(), 158u);
    EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(SaveEntry, DataThatCannotBeConvertedKeepTheDialogOpen) {
    std::string target = path("GATE.LIB");
    datahandling::replace_workingfile("C", target);
    datahandling::replace_saveasfile("C", path("OTHER.LIB"));
    auto bad = kComponent;
    bad[6] = "0.2.1";
    fill_editor(bad);
    EXPECT_TRUE(test_access("C")) << "succeeding keeps the dialog open";
    EXPECT_FALSE(output_file_open());
    std::string ignored;
    EXPECT_FALSE(datahandling::saveasfile_of("C", ignored));
    EXPECT_EQ(boxes_.with_caption("File Save Failure").size(), 1u);
    EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(SaveEntry, OpenFailureNamesThePath) {
    std::string target = path("MISSING\\FOLDER\\GATE.LIB");
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    EXPECT_TRUE(test_access("C"));
    auto boxes = boxes_.with_caption("File Open Failure");
    ASSERT_EQ(boxes.size(), 1u);
    // Named as the computer's file system names it.
    EXPECT_EQ(boxes[0].text, "The file (" + plat::to_host_path(target) + ") could not be opened.  The save process will be aborted");
}

TEST_F(SaveEntry, SaveAsTargetWinsAndIsForgottenOnlyWhenTheSaveStops) {
    std::string loaded = path("GATE.LIB"), other = path("COPY.LIB");
    write_old(loaded);
    datahandling::replace_workingfile("C", loaded);
    datahandling::replace_saveasfile("C", other);
    std::string chosen;
    ASSERT_TRUE(get_file_to_save("C", chosen));
    EXPECT_EQ(chosen, other);
    fill_editor(kComponent);
    ASSERT_TRUE(save("C"));
    EXPECT_EQ(bytes_of(other).size(), 158u);
    EXPECT_EQ(bytes_of(loaded), (std::vector<uint8_t>{'O', 'L', 'D'}));
}

TEST_F(SaveEntry, NoTargetMeansNoSave) {
    fill_editor(kComponent);
    EXPECT_TRUE(test_access("C"));
    EXPECT_FALSE(output_file_open());
}

TEST_F(SaveEntry, OlderFileIsOverwrittenOnlyAfterYes) {
    std::string loaded = path("OLD.LIB");
    write_old(loaded);
    datahandling::replace_workingfile("C", loaded);
    fill_editor(kComponent);
    rules_db::add_fact("codever", "3");

    // The target differs from the loaded file only in case: it is the loaded file.
    std::string same = loaded.substr(0, loaded.size() - 7) + "old.lib";
    datahandling::replace_saveasfile("C", same);
    boxes_.add_answer(plat::IDNO);
    EXPECT_TRUE(test_access("C"));
    ASSERT_EQ(boxes_.with_caption("Data File Version Warning").size(), 1u);
    EXPECT_EQ(boxes_.log().back().style & plat::MB_TYPEMASK, plat::MB_YESNO);
    EXPECT_EQ(bytes_of(loaded), (std::vector<uint8_t>{'O', 'L', 'D'}));

    boxes_.add_answer(plat::IDYES);
    ASSERT_TRUE(save("C"));
    EXPECT_EQ(bytes_of(loaded).size(), 158u);
    EXPECT_FALSE(rules_db::has_fact("codever")) << "the file now has the current format";

    boxes_.clear_log();
    ASSERT_TRUE(save("C"));
    EXPECT_EQ(boxes_.count(), 0u) << "no warning on the next save";
}

TEST_F(SaveEntry, OlderFileSavedUnderAnotherNameAsksNothing) {
    datahandling::replace_workingfile("C", path("OLD.LIB"));
    datahandling::replace_saveasfile("C", path("NEW.LIB"));
    rules_db::add_fact("codever", "3");
    fill_editor(kComponent);
    ASSERT_TRUE(save("C"));
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(SaveEntry, ReadOnlyTargetIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    std::string target = path("RO.LIB");
    write_old(target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    datahandling::replace_workingfile("C", target);
    fill_editor(kComponent);
    EXPECT_TRUE(test_access("C"));
    EXPECT_EQ(boxes_.with_caption("File Open Failure").size(), 1u);
}

TEST_F(SaveEntry, BaseDataNeedsExactlyOneRow) {
    datahandling::Texts basic;
    EXPECT_FALSE(get_base_data(basic));
    datahandling::replace_table_data(-99, {{"a"}, {"b"}});
    EXPECT_FALSE(get_base_data(basic));
    datahandling::replace_table_data(-99, {{"a", "b"}});
    ASSERT_TRUE(get_base_data(basic));
    EXPECT_EQ(basic, (datahandling::Texts{"a", "b"}));
}

TEST_F(SaveEntry, RecordsAreCutByTheirCounts) {
    // Too few texts for the counts, or more counts than codes, fail; texts left over are ignored.
    w_file::OutDevice device;
    w_file::set_current_output(&device);
    datahandling::Texts thirty(30, "");
    thirty[0] = "X";
    EXPECT_TRUE(make_and_write_terms({10, 10, 10}, {"B", "DE", "VE"}, thirty, "F"));
    EXPECT_EQ(device.bytes().size(), 310u);
    datahandling::Texts more = thirty;
    more.push_back("extra");
    EXPECT_TRUE(make_and_write_terms({10, 10, 10}, {"B", "DE", "VE"}, more, "F"));
    EXPECT_FALSE(make_and_write_terms({10, 10, 10}, {"B", "DE", "VE"}, datahandling::Texts(29, ""), "F"));
    EXPECT_FALSE(make_and_write_terms({10, 10}, {"B"}, thirty, "F"));
    w_file::set_current_output(nullptr);
}

}  // namespace
