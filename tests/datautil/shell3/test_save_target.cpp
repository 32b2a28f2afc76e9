// The target of a save after Save As: an open failure keeps the chosen target for the next OK
// instead of falling back to the loaded file; a refusal to overwrite an older file forgets it.
#include "platform/winpath.h"
#include "../catalog/catalog_fixture.h"

using namespace catalog_test;

namespace {

const datahandling::Texts kComponent = {"Valves", "Gate", "2", "2", "0", "K", "0.2", "K", "0.2"};

TEST_F(CatalogTest, AnOpenFailureOnASaveAsTargetKeepsItForTheNextOk) {
    std::string loaded = path("GATE.LIB"), bad = path("NO\\SUCH\\DIR\\COPY.LIB");
    ASSERT_TRUE(plat::save_file_atomically(loaded, {'O', 'L', 'D'}));
    datahandling::replace_workingfile("C", loaded);
    datahandling::replace_saveasfile("C", bad);
    fill_editor(kComponent);

    EXPECT_TRUE(test_access("C")) << "the dialog stays open";
    EXPECT_EQ(boxes_.with_caption("File Open Failure").size(), 1u);
    std::string kept;
    ASSERT_TRUE(datahandling::saveasfile_of("C", kept));
    EXPECT_EQ(kept, bad);

    EXPECT_TRUE(test_access("C")) << "the next OK tries the same target";
    EXPECT_EQ(boxes_.with_caption("File Open Failure").size(), 2u);
    EXPECT_EQ(boxes_.log().back().text,
              "The file (" + plat::to_host_path(bad) + ") could not be opened.  The save process will be aborted");
    EXPECT_EQ(bytes_of(loaded), (std::vector<uint8_t>{'O', 'L', 'D'})) << "never the working file";

    // Save As picks a folder that exists: the save goes there.
    std::string good = path("COPY.LIB");
    datahandling::replace_saveasfile("C", good);
    ASSERT_TRUE(save("C"));
    EXPECT_EQ(bytes_of(good).size(), 158u);
}

TEST_F(CatalogTest, NoToTheOlderVersionQuestionForgetsEverySaveAsTarget) {
    std::string loaded = path("OLD.LIB");
    ASSERT_TRUE(plat::save_file_atomically(loaded, {'O', 'L', 'D'}));
    datahandling::replace_workingfile("C", loaded);
    datahandling::replace_saveasfile("C", loaded);
    datahandling::replace_saveasfile("D", path("OTHER.DAT"));
    rules_db::add_fact("codever", "3");
    fill_editor(kComponent);
    boxes_.add_answer(plat::IDNO);
    EXPECT_TRUE(test_access("C"));
    EXPECT_TRUE(datahandling::store().saveasfile.empty());
    EXPECT_FALSE(output_file_open());
}

}  // namespace
