// Windows path texts onto the host: drive roots, separators, case-insensitive hits, refused names.
#include "platform/winpath.h"
#include "platform/winfile.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class WinPathTest : public testing::Test {
protected:
    void SetUp() override {
        root = pvn_test::scratch_dir();
        fs::create_directories(root / "drive");
        setenv("PVN_DRIVE_ROOT", (root / "drive").c_str(), 1);
    }
    void TearDown() override { plat::set_install_folder_for_tests(""); }
    std::string drive(const std::string& rest) const { return (root / "drive" / rest).string(); }
    fs::path root;
};

TEST_F(WinPathTest, DriveRootsMapOntoPerUserFolders) {
    struct Case { const char* win; const char* host; };
    const Case kCases[] = {
        {"C:\\PVN4.LOG", "c/PVN4.LOG"},
        {"c:\\PVN4.LOG", "c/PVN4.LOG"},
        {"d:\\A\\B.TXT", "d/A/B.TXT"},
        {"C:/MIXED\\SEP.TXT", "c/MIXED/SEP.TXT"},
        {"C:NAME.DAT", "c/NAME.DAT"},             // drive-relative: from the drive's root
        {"\\TOP.DAT", "c/TOP.DAT"},               // root of the current drive, which is C:
        {"C:\\", "c/"},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::to_host_path(c.win), drive(c.host)) << c.win;
    EXPECT_EQ(plat::windows_folder(), "C:\\WINDOWS");
}

// "." and ".." are taken inside the path as Windows takes them: never above the drive's root.
TEST_F(WinPathTest, DotsAreResolvedInsideThePathAndStayInTheDrive) {
    struct Case { const char* win; const char* host; };
    const Case kCases[] = {
        {"D:\\..\\..\\outside\\X.FLD", "d/outside/X.FLD"},
        {"D:\\..", "d/"},
        {"C:\\A\\..\\..\\..\\B.TXT", "c/B.TXT"},
        {"C:\\A\\.\\B\\..\\C.TXT", "c/A/C.TXT"},
        {"C:..\\X", "c/X"},
        {"\\..\\X", "c/X"},
        {"C:\\A\\B\\.", "c/A/B/"},
        {"C:\\A\\B\\..", "c/A/"},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::to_host_path(c.win), drive(c.host)) << c.win;
    // A relative path keeps the ".." that lead above where it starts.
    EXPECT_EQ(plat::to_host_path("..\\A\\..\\B"), "../B");
    EXPECT_EQ(plat::to_host_path("A\\.\\..\\..\\B"), "../B");
}

TEST_F(WinPathTest, DriveCAndItsWindowsTempFolderExistOtherDrivesOnlyWhenMade) {
    plat::to_host_path("C:\\X");
    EXPECT_TRUE(fs::is_directory(drive("c/WINDOWS/TEMP")));
    EXPECT_TRUE(plat::folder_exists(plat::windows_folder() + "\\TEMP"));
    plat::to_host_path("Q:\\X");
    EXPECT_FALSE(fs::exists(drive("q")));
}

TEST_F(WinPathTest, HostAndRelativePathsKeepTheirPlace) {
    EXPECT_EQ(plat::to_host_path("/usr/bin"), "/usr/bin");
    EXPECT_EQ(plat::to_host_path("SUB\\NAME.TXT"), "SUB/NAME.TXT");
    EXPECT_EQ(plat::to_host_path(""), ".");
}

TEST_F(WinPathTest, ExistingComponentsResolveWhateverTheirCase) {
    fs::create_directories(root / "inst/Fluids");
    fs::create_directories(root / "inst/KDUTILS/KD_INFO");
    std::ofstream(root / "inst/Fluids/water.idx") << "x";
    std::ofstream(root / "inst/KDUTILS/w_pvutils") << "x";
    std::string base = (root / "inst").string() + "/";
    struct Case { const char* win; const char* host; };
    const Case kCases[] = {
        {"FLUIDS\\WATER.IDX", "Fluids/water.idx"},
        {"fluids\\Water.Idx", "Fluids/water.idx"},
        {"FLUIDS\\NEW.FLD", "Fluids/NEW.FLD"},            // a new file keeps the case it was given
        {"NEWDIR\\WATER.IDX", "NEWDIR/WATER.IDX"},        // nothing below a missing folder is looked up
        {"kdutils\\kd_info\\", "KDUTILS/KD_INFO/"},
        {"KDUTILS\\W_PVUTILS", "KDUTILS/w_pvutils"},
        {"FLUIDS\\..\\KDUTILS", "KDUTILS"},
        {"Fluids\\water.idx", "Fluids/water.idx"},          // every component as written
        {"Fluids\\water.idx\\X", "Fluids/water.idx/X"},    // a file taken for a folder
        {"KDUTILS\\KD_INFO\\", "KDUTILS/KD_INFO/"},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::to_host_path(base + c.win), base + c.host) << c.win;
    EXPECT_TRUE(plat::file_exists(base + "fluids\\Water.Idx"));
}

TEST_F(WinPathTest, ExactCaseWinsAndOtherwiseTheChoiceIsStable) {
    fs::create_directories(root / "f");
    std::ofstream(root / "f/data.txt") << "a";
    std::ofstream(root / "f/DATA.TXT") << "b";
    std::string base = (root / "f").string() + "/";
    EXPECT_EQ(plat::to_host_path(base + "data.txt"), base + "data.txt");
    EXPECT_EQ(plat::to_host_path(base + "DATA.TXT"), base + "DATA.TXT");
    EXPECT_EQ(plat::to_host_path(base + "Data.Txt"), base + "DATA.TXT");   // first in byte order
}

TEST_F(WinPathTest, InstallationFolderEndsInASeparator) {
    plat::set_install_folder_for_tests("/opt/pvn");
    EXPECT_EQ(plat::install_folder(), "/opt/pvn/");
    plat::set_install_folder_for_tests("");
    // The tests run with PVN_INSTALL_DIR set to the build's installation folder.
    EXPECT_EQ(plat::install_folder(), PVN_TEST_INSTALL_DIR);
}

TEST(CheckedJoin, AcceptsOnlyBareFileNames) {
    struct Case { const char* name; bool ok; };
    const Case kCases[] = {
        {"WATER.FLD", true}, {"b36_10.spc", true}, {"My Pump.pmp", true},
        {"", false}, {".", false}, {"..", false}, {"..\\X.FLD", false}, {"A/B", false}, {"C:X", false},
        {"SUB\\X.FLD", false}, {"\\X.FLD", false}, {"X.FLD\\", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(plat::checked_join("C:\\PVN\\FLUIDS", c.name).has_value(), c.ok) << c.name;
    EXPECT_FALSE(plat::checked_join("C:\\PVN", std::string("A\0B", 3)).has_value());
    EXPECT_EQ(*plat::checked_join("C:\\PVN\\FLUIDS", "AIR.FLD"), "C:\\PVN\\FLUIDS\\AIR.FLD");
    EXPECT_EQ(*plat::checked_join("C:\\PVN\\FLUIDS\\", "AIR.FLD"), "C:\\PVN\\FLUIDS\\AIR.FLD");
}

TEST(PathParts, FolderAndFileOfAWindowsPath) {
    struct Case { const char* path; const char* folder; const char* file; };
    const Case kCases[] = {
        {"C:\\PVN\\FLUIDS\\AIR.FLD", "C:\\PVN\\FLUIDS\\", "AIR.FLD"},
        {"AIR.FLD", "", "AIR.FLD"},
        {"C:\\", "C:\\", ""},
        {"/host/dir/x.txt", "/host/dir/", "x.txt"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(plat::path_folder_part(c.path), c.folder) << c.path;
        EXPECT_EQ(plat::path_file_part(c.path), c.file) << c.path;
    }
}

}  // namespace
