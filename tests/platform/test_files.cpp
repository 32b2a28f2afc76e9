// File streams in the stdio modes, line reads, folder search, DOS date and time words, drives.
#include "platform/winfile.h"
#include "platform/winpath.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// Reads through the standard library and not through plat::File, so a fault in the class under
// test cannot hide itself. A missing file gives an empty string, which the first step of the mode
// test relies on.
std::string slurp(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a scratch folder, and a drive root beneath it for paths with a letter. The base
// path ends in a slash so that tests can append Windows-style tails such as "A\\B"; the resulting
// paths mix both separators.
class FileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = pvn_test::scratch_dir();
        base = dir.string() + "/";
        setenv("PVN_DRIVE_ROOT", (dir / "drive").c_str(), 1);
    }
    fs::path dir;
    std::string base;
};

TEST_F(FileTest, ModesWriteAppendAndReadAsStdioDoes) {
    // Each step opens F.TXT in a mode, writes its text (if any), and the file then holds `after`.
    struct Step { const char* mode; const char* write; const char* after; bool opens; };
    const Step kSteps[] = {
        {"r", "", "", false},               // reading a missing file fails
        {"w", "abc", "abc", true},
        {"wt", "xy", "xy", true},           // "w" truncates
        {"ab", "1", "xy1", true},
        {"at", "2", "xy12", true},
        {"a", "3", "xy123", true},
        {"ab+", "4", "xy1234", true},
        {"at+", "5", "xy12345", true},
        {"r+b", "Q", "Qy12345", true},      // update in place from the start
        {"wb", "", "", true},
        {"w+b", "zz", "zz", true},
        {"rb", "", "zz", true},
        {"rt", "", "zz", true},
        {"", "", "zz", false},              // no mode at all
    };
    for (const auto& s : kSteps) {
        plat::File f;
        EXPECT_EQ(f.open(base + "F.TXT", s.mode), s.opens) << s.mode;
        if (f.is_open() && *s.write) {
            EXPECT_TRUE(f.write_text(s.write)) << s.mode;
        }
        // Closing must succeed even when the open was refused, as in the first and last steps. It
        // also comes before the content check, so that buffered text has reached the file.
        EXPECT_TRUE(f.close()) << s.mode;
        EXPECT_EQ(slurp(base + "F.TXT"), s.after) << s.mode;
    }
}

TEST_F(FileTest, OpenRefusesFoldersAndMissingFolders) {
    fs::create_directories(dir / "SUB");
    plat::File f;
    // The C library on Linux lets fopen open a folder for reading, so this refusal has to come
    // from open itself.
    EXPECT_FALSE(f.open(base + "SUB", "rb"));
    EXPECT_FALSE(f.open(base + "SUB", "wb"));
    // Opening for writing creates a file but not the folder it belongs in.
    EXPECT_FALSE(f.open(base + "NOFOLDER\\X.DAT", "wb"));
    EXPECT_FALSE(fs::exists(dir / "NOFOLDER"));
}

TEST_F(FileTest, LinesReadAsFgetsDoes) {
    // Mixes a CR LF ending, plain LF endings and a last line with no ending, which must still be
    // returned as a line.
    std::ofstream(base + "L.TXT", std::ios::binary) << "one\r\ntwo\nlonger line\nlast";
    struct Case { const char* mode; size_t max_len; std::vector<std::string> lines; };
    // With max_len 5 a call returns at most four characters: "longer line" and its newline make
    // twelve, so they come in three parts. "one" and its newline fill exactly four once the CR is
    // dropped, so that line is not split.
    const Case kCases[] = {
        {"rt", 4096, {"one\n", "two\n", "longer line\n", "last"}},        // text mode drops the CR
        {"rb", 4096, {"one\r\n", "two\n", "longer line\n", "last"}},      // binary keeps it
        {"r", 5, {"one\n", "two\n", "long", "er l", "ine\n", "last"}},    // at most max_len - 1
    };
    for (const auto& c : kCases) {
        plat::File f;
        // Spelled in lower case while the file on disk is L.TXT: opening has to find it regardless
        // of case.
        ASSERT_TRUE(f.open(base + "l.txt", c.mode));
        std::vector<std::string> got;
        while (auto line = f.gets(c.max_len)) got.push_back(*line);
        EXPECT_EQ(got, c.lines) << c.mode << " " << c.max_len;
        EXPECT_TRUE(f.eof());
    }
    plat::File f;
    ASSERT_TRUE(f.open(base + "L.TXT", "r"));
    // A length of 1 leaves room for the terminator alone. Returning no line, instead of an empty
    // one, keeps a loop like the one above from running forever without advancing.
    EXPECT_FALSE(f.gets(1).has_value());
}

TEST_F(FileTest, SeekTellAndSize) {
    plat::File f;
    ASSERT_TRUE(f.open(base + "S.BIN", "w+b"));
    ASSERT_TRUE(f.write("0123456789", 10));
    // Asked while the ten bytes may still be in the stream's buffer; the size must include them,
    // and asking must not move the position.
    EXPECT_EQ(f.size(), 10);
    EXPECT_EQ(f.tell(), 10);
    // Standard C streams open for both writing and reading need a seek or flush between the two,
    // so this one is required as well as tested.
    ASSERT_TRUE(f.seek(-4, SEEK_END));
    char buf[8] = {};
    // Four bytes are left and eight are asked for: read returns the short count, whereas
    // read_exact, used below, counts anything short as failure.
    EXPECT_EQ(f.read(buf, 8), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    ASSERT_TRUE(f.seek(2));
    EXPECT_TRUE(f.read_exact(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "234");
    ASSERT_TRUE(f.seek(1, SEEK_CUR));
    // The exact read from 2 ended at 5, and the relative seek adds one.
    EXPECT_EQ(f.tell(), 6);
    EXPECT_FALSE(f.seek(-1));
    ASSERT_TRUE(f.seek(9));
    // At position 9 one byte remains of the two wanted.
    EXPECT_FALSE(f.read_exact(buf, 2));
    plat::File closed;
    EXPECT_EQ(closed.size(), -1);
    EXPECT_EQ(closed.tell(), -1);
    EXPECT_FALSE(closed.write("x", 1));
}

TEST_F(FileTest, ExistsDeleteRenameAndFolders) {
    // Creates both levels in one call, as A does not exist yet.
    EXPECT_TRUE(plat::make_folder(base + "A\\B"));
    EXPECT_TRUE(plat::folder_exists(base + "a\\b"));
    EXPECT_TRUE(plat::save_file_atomically(base + "A\\B\\ONE.DAT", {1, 2, 3}));
    EXPECT_TRUE(plat::file_exists(base + "a\\b\\one.dat"));
    // A folder does not count as a file here, and delete_file below refuses it for the same
    // reason.
    EXPECT_FALSE(plat::file_exists(base + "A\\B"));
    EXPECT_EQ(plat::file_size(base + "A\\B\\ONE.DAT"), 3);
    EXPECT_EQ(plat::file_size(base + "A\\B\\NONE.DAT"), -1);
    EXPECT_TRUE(plat::save_file_atomically(base + "A\\B\\TWO.DAT", {9}));
    EXPECT_TRUE(plat::rename_file(base + "A\\B\\ONE.DAT", base + "A\\B\\TWO.DAT"));   // replaces the target
    EXPECT_EQ(*plat::read_whole_file(base + "A\\B\\TWO.DAT"), (std::vector<uint8_t>{1, 2, 3}));
    // The source went away with the rename above, so there is nothing left to move.
    EXPECT_FALSE(plat::rename_file(base + "A\\B\\ONE.DAT", base + "A\\B\\X.DAT"));
    EXPECT_FALSE(plat::delete_file(base + "A\\B"));      // not a file
    EXPECT_TRUE(plat::delete_file(base + "a\\b\\two.dat"));
    EXPECT_FALSE(plat::delete_file(base + "A\\B\\TWO.DAT"));
    EXPECT_FALSE(plat::read_whole_file(base + "A\\B\\TWO.DAT").has_value());
}

TEST(Wildcard, MatchesAsWindowsDoesIgnoringCase) {
    struct Case { const char* pattern; const char* name; bool match; };
    // The backslash in "T?\?-" only keeps the compiler from seeing a trigraph; the pattern holds
    // two plain question marks. Each stands for exactly one character, so "T1-0000.000" does not
    // match. As on Windows, "*.*" takes names without a dot too, and "*." finds a name that has no
    // extension.
    const Case kCases[] = {
        {"*.*", "WATER.IDX", true}, {"*.*", "NOEXT", true}, {"*", "a.b.c", true},
        {"*.FLD", "air.fld", true}, {"*.FLD", "air.fldx", false}, {"*.FLD", "air.spc", false},
        {"B01*.*", "b0100001.000", true}, {"B01*.*", "B02.000", false},
        {"T?\?-0000.000", "T01-0000.000", true}, {"T?\?-0000.000", "T1-0000.000", false},
        {"SIG?.TXT", "sig3.txt", true}, {"*data.txt", "Hdata.txt", true},
        {"WATER1.DAT", "water1.dat", true}, {"WATER1.DAT", "water12.dat", false},
        {"*.", "NOEXT", true}, {"", "X", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FileTest, FindFilesListsMatchesWithTheirDateAndTime) {
    // A folder whose name fits the pattern, to show that the search lists folders as well and
    // marks them.
    fs::create_directories(dir / "Fluids/SUB.FLD");
    std::ofstream(dir / "Fluids/water.fld") << "12345";
    std::ofstream(dir / "Fluids/AIR.FLD") << "1";
    std::ofstream(dir / "Fluids/Brine.fld") << "";
    std::ofstream(dir / "Fluids/notes.txt") << "x";
    // 1999-12-31 23:59:58 local time
    struct tm t{};
    // tm counts years from 1900 and months from 0, hence 99 and 11. The -1 leaves it to mktime to
    // work out whether summer time applies.
    t.tm_year = 99; t.tm_mon = 11; t.tm_mday = 31; t.tm_hour = 23; t.tm_min = 59; t.tm_sec = 58; t.tm_isdst = -1;
    struct utimbuf times{mktime(&t), mktime(&t)};
    ASSERT_EQ(utime((dir / "Fluids/water.fld").c_str(), &times), 0);

    auto found = plat::find_files(base + "FLUIDS\\*.FLD");
    // Three files and the folder; notes.txt does not fit the pattern.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].name, "AIR.FLD");      // ordered ignoring case
    EXPECT_EQ(found[1].name, "Brine.fld");
    EXPECT_EQ(found[2].name, "SUB.FLD");
    EXPECT_TRUE(found[2].is_folder);
    EXPECT_EQ(found[3].name, "water.fld");
    EXPECT_EQ(found[3].size, 5);
    EXPECT_EQ(found[3].time, (plat::FileTime{1999, 12, 31, 23, 59, 58}));
    EXPECT_EQ(found[3].time.dos_date(), ((1999 - 1980) << 9) | (12 << 5) | 31);
    // The seconds field has five bits and counts in steps of two, so 58 is stored as 29.
    EXPECT_EQ(found[3].time.dos_time(), (23 << 11) | (59 << 5) | 29);
    EXPECT_EQ(*plat::file_time(base + "FLUIDS\\WATER.FLD"), found[3].time);
    EXPECT_TRUE(plat::find_files(base + "NOWHERE\\*.*").empty());
    EXPECT_FALSE(plat::file_time(base + "FLUIDS\\NONE.FLD").has_value());
}

TEST(DosWords, PackAndUnpackWithinTheirRange) {
    struct Case { plat::FileTime t; uint16_t date, time; };
    // The date word has seven bits for years since 1980, so it ends at 2107. Its smallest valid
    // value is month 1, day 1: (1 << 5) | 1 = 0x0021. Outside the range both words are clamped
    // together, so noon in 1975 becomes midnight on the first day and not noon.
    const Case kCases[] = {
        {{1980, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{2026, 12, 14, 16, 30, 45}, static_cast<uint16_t>((46 << 9) | (12 << 5) | 14), static_cast<uint16_t>((16 << 11) | (30 << 5) | 22)},
        {{2107, 12, 31, 23, 59, 58}, 0xFF9F, 0xBF7D},
        {{1975, 6, 1, 12, 0, 0}, 0x0021, 0x0000},            // before 1980: the first DOS day
        {{2200, 1, 1, 0, 0, 0}, 0xFF9F, 0xBF7D},             // after 2107: the last
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.t.dos_date(), c.date) << c.t.year;
        EXPECT_EQ(c.t.dos_time(), c.time) << c.t.year;
    }
    plat::FileTime back = plat::FileTime::from_dos(kCases[1].date, kCases[1].time);
    // 45 seconds halve to 22, which doubles back to 44; an odd second is lost on the way.
    EXPECT_EQ(back, (plat::FileTime{2026, 12, 14, 16, 30, 44}));   // two-second steps
}

TEST_F(FileTest, DriveTypesAndFreeSpace) {
    fs::create_directories(dir / "drive/d");
    struct Case { const char* root; plat::DriveType type; };
    // The answer follows from the drive letter, in either case and with or without a path behind
    // it, and from whether its folder exists under the drive root. D has one and Q has none; the
    // last two give no letter at all.
    const Case kCases[] = {
        {"C:\\", plat::DriveType::Fixed},        // always there
        {"d:\\", plat::DriveType::Fixed},
        {"D:", plat::DriveType::Fixed},
        {"D:\\SUB\\X.DAT", plat::DriveType::Fixed},
        {"Q:\\", plat::DriveType::NoRootDir},
        {"\\", plat::DriveType::NoRootDir},
        {"", plat::DriveType::NoRootDir},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::drive_type(c.root), c.type) << c.root;
    // Asking about a drive must not create its folder, or the next question would find it present.
    EXPECT_FALSE(fs::exists(dir / "drive/q"));

    int64_t free_c = plat::free_space("C:\\");
    EXPECT_GT(free_c, 0);
    // A file that does not exist yet is asked about through its folder; the figure is 64-bit wide.
    EXPECT_GT(plat::free_space("C:\\NOT\\YET\\THERE.DAT"), 0);
    // Checked at compile time, without calling the function: a 32-bit result would overflow on
    // volumes of ordinary size.
    static_assert(sizeof(plat::free_space("C:\\")) == 8);
}

TEST_F(FileTest, CurrentFolder) {
    // The current folder belongs to the whole process, so it is kept here and put back at the end;
    // later tests would otherwise start inside this scratch folder.
    std::string before = plat::current_folder();
    fs::create_directories(dir / "Work");
    ASSERT_TRUE(plat::set_current_folder(base + "WORK"));
    // Reports the name as it is spelled on disk, "Work", not the "WORK" that was asked for.
    EXPECT_EQ(plat::current_folder(), (dir / "Work").string());
    EXPECT_FALSE(plat::set_current_folder(base + "MISSING"));
    ASSERT_TRUE(plat::set_current_folder(before));
}

}  // namespace

namespace {

// A drive folder on a network file system is a network drive, named by its connection.
TEST(DriveNames, ANetworkDriveHasItsRemoteName) {
    const auto dir = pvn_test::scratch_dir();
    const char* old = std::getenv("PVN_DRIVE_ROOT");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = old ? old : "";
    setenv("PVN_DRIVE_ROOT", dir.c_str(), 1);
    std::filesystem::create_directories(dir / "f" / "sub");
    std::filesystem::create_directories(dir / "g");
    // Follows the Linux mount table: source, mount point, file system type, options and two
    // numbers. The f folder is mounted by nfs4 and g by tmpfs, so the type alone has to tell the
    // network drive from the local one.
    const std::string table = "/dev/sda1 / ext4 rw 0 0\n"
                              "server:/export " + (dir / "f").string() + " nfs4 rw 0 0\n"
                              "tmpfs " + (dir / "g").string() + " tmpfs rw 0 0\n";
    plat::set_mount_table_for_tests(table);
    EXPECT_EQ(plat::drive_type("F:\\"), plat::DriveType::Remote);
    // The fallback "?" turns a missing name into a readable mismatch instead of a read from an
    // empty optional.
    EXPECT_EQ(plat::drive_remote_name("F:\\").value_or("?"), "server:/export");
    EXPECT_EQ(plat::drive_type("G:\\"), plat::DriveType::Fixed);
    EXPECT_FALSE(plat::drive_remote_name("G:\\"));
    // H has no folder and no line in the table, and still gives an empty result.
    EXPECT_FALSE(plat::drive_remote_name("H:\\"));
    // Takes the made-up table away again, as it would otherwise stay in force for later tests in
    // the same process.
    plat::set_mount_table_for_tests(std::nullopt);
    setenv("PVN_DRIVE_ROOT", saved.c_str(), 1);
}

}  // namespace
