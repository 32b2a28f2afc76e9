// The change markers: a touched marker rebuilds its kind once, and only its kind.
#include "catalogue_fixture.h"

#include "shell/shell_seams.h"

using MarkerTest = CatalogueTest;

namespace {
// Reads only the lists held in memory, so a material file just written to disk stays invisible
// here until the lists are rebuilt. The comparison is exact, case included.
bool has_title(const std::string& title) {
    for (const auto& g : MaterialLists.groups)
        if (g.title == title) return true;
    return false;
}
}  // namespace

// Writing the file changes nothing until the marker is touched and checked. The first check then
// returns 1 and reloads; the second returns 0 because that change has already been taken in.
TEST_F(MarkerTest, ATouchedMarkerRebuildsItsKindOnce) {
    add_material(root, "NEWMAT.MAT", "Test Title");
    EXPECT_FALSE(has_title("Test Title"));
    touch_marker('M');
    EXPECT_EQ(check_catalogue_marker('M'), 1);
    EXPECT_TRUE(has_title("Test Title"));
    EXPECT_EQ(check_catalogue_marker('M'), 0);
}

TEST_F(MarkerTest, NoMarkerAndUnknownLettersRebuildNothing) {
    EXPECT_EQ(check_catalogue_marker('M'), 0);
    for (char letter : {'C', 'D', 'S', 'T', 'W', 'X'}) {
        std::string lower(1, static_cast<char>(std::tolower(letter)));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the check. For 'C' it is cdata.txt: the 0 comes from the letter, not from an absent
        // file.
        std::ofstream(root / "KDUTILS" / "KD_INFO" / (lower + "data.txt")) << "x";
        EXPECT_EQ(check_catalogue_marker(letter), 0) << letter;
    }
}

TEST_F(MarkerTest, OnlyTheKindWhoseMarkerChangedIsReloaded) {
    add_material(root, "NEWMAT.MAT", "Test Title");
    touch_marker('F');
    EXPECT_EQ(check_catalogue_marker('M'), 0);
    EXPECT_EQ(check_catalogue_marker('H'), 0);
    EXPECT_FALSE(has_title("Test Title"));
    // The new material is still on disk unlisted, so this reload would expose it if it rebuilt the
    // materials as well.
    EXPECT_EQ(check_catalogue_marker('F'), 1);
    EXPECT_FALSE(has_title("Test Title"));
}

TEST_F(MarkerTest, TwoSavesWithinTwoSecondsAreBothSeen) {
    touch_marker('H');
    EXPECT_EQ(check_catalogue_marker('H'), 1);
    touch_marker('H', std::chrono::milliseconds(300));
    EXPECT_EQ(check_catalogue_marker('H'), 1);
    EXPECT_EQ(check_catalogue_marker('H'), 0);
}

TEST_F(MarkerTest, TheUpperCaseMarkerNameIsFoundToo) {
    // Written directly under the upper-case name, which is a different file from pdata.txt where
    // file names are case-sensitive.
    std::ofstream(root / "KDUTILS" / "KD_INFO" / "PDATA.TXT") << "x";
    EXPECT_EQ(check_catalogue_marker('P'), 1);
    EXPECT_EQ(check_catalogue_marker('P'), 0);
}

TEST_F(MarkerTest, AUnitReloadRebuildsTheUnitsMenuThroughTheShell) {
    int menus = 0;
    catalogue_marker_hooks().units_reloaded = [&] { ++menus; };
    touch_marker('U');
    shell_seams().check_catalogue_marker("U");
    EXPECT_EQ(menus, 1);
    // Nothing was touched since the last check, so the hook must not run again and the count stays
    // at 1.
    shell_seams().check_catalogue_marker("U");
    EXPECT_EQ(menus, 1);
    EXPECT_GT(UnitTables.slots.size(), 20u);
}
