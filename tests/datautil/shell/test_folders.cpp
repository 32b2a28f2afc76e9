// The data kinds, the folders of the utility (starting, type and info folders) and the fresh
// names of new files.
#include "shell_fixture.h"

#include "utilfunc.h"
#include "w_pvutils.h"

namespace {

using namespace shell_test;

// A letter, when given, decides the extension and folder; with an empty letter the extension
// decides the other two. Both lookups are case-sensitive, so "f" and "LIB" are refused, and so is
// a pair of empty strings.
TEST(Kinds, FileExtBothWays) {
    struct Case { const char* letter; const char* ext; bool ok; const char* out_letter; const char* out_ext; const char* folder; };
    const Case cases[] = {
        {"D", "", true, "D", "pmp", "PUMPS"},
        {"F", "", true, "F", "fld", "FLUIDS"},
        {"W", "", true, "W", "lfd", "FLIBRARY"},
        {"f", "", false, "", "", ""},
        {"", "", false, "", "", ""},
        {"", "LIB", false, "", "", ""},
        {"", "lib", true, "C", "lib", "LIBRARY"},
        {"", "uni", true, "U", "uni", "UNITS"},
    };
    for (const auto& c : cases) {
        std::string letter = c.letter, ext = c.ext, folder;
        ASSERT_EQ(file_ext(letter, ext, folder), c.ok) << "'" << c.letter << "' '" << c.ext << "'";
        if (!c.ok) continue;
        EXPECT_EQ(letter, c.out_letter);
        EXPECT_EQ(ext, c.out_ext);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST(Folders, ParentsAndBackslashes) {
    struct Case { const char* path; bool ok; const char* parent; };
    const Case cases[] = {
        {"C:\\INST\\KDUTILS\\", true, "C:\\INST\\"}, {"C:\\INST\\FLUIDS", true, "C:\\INST\\"},
        {"C:\\", true, "C:\\"},                       {"C:\\A\\", true, "C:\\"},
        {"C:", false, ""},
    };
    for (const auto& c : cases) {
        std::string parent;
        ASSERT_EQ(filesel::find_and_remove_last_dir(c.path, parent), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(parent, c.parent) << c.path;
        }
    }
    // Positions count from 1: the last backslash of C:\A\B is at index 4 and is reported as 5.
    // Where the text has no backslash, a nonzero second argument comes back as the position, and 0
    // makes the call fail.
    int pos = -1;
    EXPECT_TRUE(filesel::find_last_backslash("C:\\A\\B", 0, pos));
    EXPECT_EQ(pos, 5);
    EXPECT_TRUE(filesel::find_last_backslash("AB", 3, pos));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(filesel::find_last_backslash("AB", 0, pos));
    EXPECT_EQ(filesel::removeslash("C:\\A\\"), "C:\\A");
    EXPECT_EQ(filesel::removeslash("C:"), "C:");
}

class FolderTest : public ShellTest {};

TEST_F(FolderTest, TheInstallationIsAboveTheProgramFolder) {
    EXPECT_EQ(filesel::installation_folder(), "C:\\INST\\");
    // This takes away the fixture's folder, so the checks below compare the real folders with one
    // another instead of with a fixed path.
    filesel::set_program_folder_for_tests("");
    // The real program folder is KDUTILS under the installation folder the platform reports.
    const std::string real = filesel::program_folder();
    // The tail has 9 characters, backslashes included; the count must change along with the
    // literal.
    EXPECT_EQ(real.substr(real.size() - 9), "\\KDUTILS\\");
    EXPECT_EQ(filesel::installation_folder() + "KDUTILS\\", real);
    EXPECT_TRUE(plat::folder_exists(real + "KD_INFO"));
}

// A kind with a starting folder gets its info folder from that folder's parent: C:\WORK\MATLS
// leads to C:\WORK\KDUTILS\KD_INFO. If that is missing, or there is no parent, the call still
// succeeds, with an empty type folder and NOPATH. D has no starting folder and uses its type
// folder under the installation.
TEST_F(FolderTest, DefaultDirFallsBackAsWritten) {
    folder("C:\\INST\\PUMPS");
    folder("C:\\DATA\\FLUIDS");
    folder("C:\\WORK\\MATLS");
    folder("C:\\WORK\\KDUTILS\\KD_INFO");
    dbasedom::replace_definedstartingpath("F", "C:\\DATA\\FLUIDS");   // no C:\DATA\KDUTILS\KD_INFO
    dbasedom::replace_definedstartingpath("M", "C:\\WORK\\MATLS");
    dbasedom::replace_definedstartingpath("U", "C:");                 // a drive root: no parent
    struct Case { const char* kind; bool ok; const char* type_folder; const char* info; };
    const Case cases[] = {
        {"D", true, "C:\\INST\\PUMPS", "C:\\INST\\KDUTILS\\KD_INFO"},
        {"F", true, "", "NOPATH"},
        {"M", true, "C:\\WORK\\MATLS", "C:\\WORK\\KDUTILS\\KD_INFO"},
        {"U", true, "", "NOPATH"},
        {"P", false, "", ""},   // no starting folder and no type folder
    };
    for (const auto& c : cases) {
        // The "?" differs from the expected values, so an output the call forgets to write fails
        // the comparison; an empty start would hide that in the type folder of F and U.
        std::string type_folder = "?", info = "?";
        ASSERT_EQ(get_default_dir(c.kind, type_folder, info), c.ok) << c.kind;
        if (!c.ok) continue;
        EXPECT_EQ(type_folder, c.type_folder) << c.kind;
        EXPECT_EQ(info, c.info) << c.kind;
    }
    EXPECT_EQ(boxes_.count(), 0u);   // every test here is silent
}

TEST_F(FolderTest, StartingDirOfADefinedFolder) {
    folder("C:\\DATA");
    dbasedom::replace_definedstartingpath("D", "C:\\DATA");
    std::string kind_mask, all_mask;
    ASSERT_TRUE(getstartingdir("D", kind_mask, all_mask));
    EXPECT_EQ(kind_mask, "C:\\DATA\\*.pmp");
    EXPECT_EQ(all_mask, "C:\\DATA\\*.*");
    EXPECT_EQ(boxes_.count(), 0u);
}

// Drive Q: is not set up here, so opening the starting folder fails, one note is shown, and both
// masks come from the type folder under the installation.
TEST_F(FolderTest, StartingDirOnADriveNotReadyFallsBackToTheTypeFolder) {
    folder("C:\\INST\\PUMPS");
    dbasedom::replace_definedstartingpath("D", "Q:\\DATA");
    std::string kind_mask, all_mask;
    ASSERT_TRUE(getstartingdir("D", kind_mask, all_mask));
    EXPECT_EQ(kind_mask, "C:\\INST\\PUMPS\\*.pmp");
    EXPECT_EQ(all_mask, "C:\\INST\\PUMPS\\*.*");
    // The fallback also replaces the stored starting folder, so Q:\DATA is gone afterwards.
    EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\INST\\PUMPS");
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].text, "Path (Q:\\DATA\\*.*) Not Ready");
    EXPECT_EQ(boxes_.log()[0].caption, "Note");
}

// F has neither a starting folder nor C:\INST\FLUIDS here, so the program folder serves and is
// stored as its starting folder, without the closing backslash.
TEST_F(FolderTest, StartingDirWithoutATypeFolderIsTheProgramFolder) {
    folder("C:\\INST\\KDUTILS");
    std::string kind_mask, all_mask;
    ASSERT_TRUE(getstartingdir("F", kind_mask, all_mask));
    EXPECT_EQ(kind_mask, "C:\\INST\\KDUTILS\\*.fld");
    EXPECT_EQ(all_mask, "C:\\INST\\KDUTILS\\*.*");
    EXPECT_EQ(dbasedom::definedstartingpath("F").value_or(""), "C:\\INST\\KDUTILS");
}

TEST_F(FolderTest, StartingDirDuringAFolderChangeDoesNotFallBack) {
    folder("C:\\INST\\PUMPS");
    dbasedom::replace_definedstartingpath("D", "C:\\GONE");
    // An old starting path on record for the kind marks a folder change under way. The call then
    // fails after one message and keeps C:\GONE, although C:\INST\PUMPS exists.
    filesel::store().oldstartingpath.add({"D", "C:\\INST\\PUMPS"});
    std::string kind_mask, all_mask;
    EXPECT_FALSE(getstartingdir("D", kind_mask, all_mask));
    EXPECT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\GONE");
}

TEST_F(FolderTest, ADriveRootWithFilesOnlyDoesNotOpen) {
    file("D:\\A.PMP");
    EXPECT_FALSE(filesel::opendirandclose_no_msg("D:\\*.*"));
    folder("D:\\SUB");
    EXPECT_TRUE(filesel::opendirandclose_no_msg("D:\\*.*"));
    // A bare drive without a mask fails silently even in the variant that shows messages; the
    // missing folder below is what raises the first box.
    EXPECT_FALSE(filesel::opendirandclose("D:"));
    EXPECT_EQ(boxes_.count(), 0u);
    EXPECT_FALSE(filesel::opendirandclose("D:\\NOTHERE\\*.*"));
    EXPECT_EQ(boxes_.count(), 1u);
}

// The name is a letter, month, day and a running number that starts at the clock's hundredths: a,
// 12, 13 and 57 give a121357.
TEST_F(FolderTest, PicknameCountsFromTheHundredthsAndMovesToTheNextLetter) {
    plat::set_clock_for_tests([] {
        plat::LocalTime t{2026, 12, 13, 10, 20, 30, 0};
        t.hundredths = 57;
        return t;
    });
    folder("C:\\DATA");
    std::string path;
    ASSERT_TRUE(pickname("C:\\DATA\\", "pmp", path));
    EXPECT_EQ(path, "C:\\DATA\\a121357.pmp");
    // This takes the numbers 57 to 999 under the letter a. Although 0 to 56 are still free, the
    // search does not go back to them but moves on to b and restarts at 0, giving b12130.
    for (int n = 57; n <= 999; ++n) file("C:\\DATA\\a1213" + std::to_string(n) + ".pmp");
    ASSERT_TRUE(pickname("C:\\DATA\\", "pmp", path));
    EXPECT_EQ(path, "C:\\DATA\\b12130.pmp");
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(FolderTest, PicknameOfTheFifthOfJanuaryHasNoLeadingZeros) {
    plat::set_clock_for_tests([] {
        plat::LocalTime t{2027, 1, 5, 8, 0, 0, 2};
        t.hundredths = 3;
        return t;
    });
    folder("C:\\DATA");
    std::string path;
    ASSERT_TRUE(pickname("C:\\DATA\\", "fld", path));
    EXPECT_EQ(path, "C:\\DATA\\a153.fld");
}

// With no starting folder set for D, the name lands in the type folder; hundredths of 4 add a
// single digit, hence a12134.
TEST_F(FolderTest, ANewFileIsNamedInTheKindsStartingFolder) {
    w_pvutils::install_services();
    plat::set_clock_for_tests([] {
        plat::LocalTime t{2026, 12, 13, 10, 20, 30, 0};
        t.hundredths = 4;
        return t;
    });
    folder("C:\\INST\\PUMPS");
    std::string path;
    ASSERT_TRUE(pick_new_file_name("D", path));
    EXPECT_EQ(path, "C:\\INST\\PUMPS\\a12134.pmp");
}

// A save of the utility killed midway leaves its hidden temporary file in a catalogue folder; the
// next start removes those of the installation's catalogue folders, and leaves one whose save
// still runs.
TEST_F(FolderTest, StartUpClearsAwayTemporariesThatDeadSavesLeftInTheCatalogueFolders) {
    // A temporary is named with a dot, the target's file name, ".tmp" and six more characters, and
    // lies beside its target.
    const std::vector<std::string> dead = {"C:\\INST\\FLUIDS\\.AIR.FLD.tmpK1lled", "C:\\INST\\PUMPS\\.P1.PMP.tmpAbCdEf",
                                           "C:\\INST\\LIBRARY\\.GATE.LIB.tmp123456"};
    for (const auto& p : dead) file(p, "half");
    file("C:\\INST\\FLUIDS\\AIR.FLD", "whole");
    // This save stays open until the end of the test, so its temporary must survive the cleanup in
    // the same folder as a dead one, and the count of 3 leaves it out.
    plat::AtomicSave running;
    ASSERT_TRUE(running.begin("C:\\INST\\FLUIDS\\AIR.FLD"));
    EXPECT_EQ(w_pvutils::remove_dead_save_temporaries(), 3);
    for (const auto& p : dead) EXPECT_FALSE(plat::file_exists(p)) << p;
    // The temporary's path is a host path, so std::filesystem checks it, not the plat call used
    // for drive-letter paths.
    EXPECT_TRUE(std::filesystem::exists(running.temp_host_path()));
    EXPECT_TRUE(plat::file_exists("C:\\INST\\FLUIDS\\AIR.FLD"));
}

}  // namespace
