// The defaults file: the version 4 layout byte by byte, reading it back, the repair of version 2
// files, damaged and missing files, and the undo copy of the Preferences command.
#include "shell_fixture.h"

#include <limits>

#include "shell/defaults_file.h"

#include "platform/common_dialogs.h"
#include "platform/winfile.h"

#include <cstring>

using namespace shell_test;
namespace off = defaults_offset;

namespace {

// The tests turn the global settings into a file image with defaults_file_bytes and then check its
// bytes by offset, or alter the image and hand it to apply_defaults_file_bytes. Others go through
// write_defaults and read_defaults, or the undo pair, with real files. The settings are globals,
// so a test that reads back first changes or resets them; otherwise a read that did nothing would
// pass. Shell.DefaultsTarget chooses between the standard file (1) and a dialog (0), and must be
// set before a call that wants the standard file.
int16_t i16_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(plat::get_le16(&b[at])); }
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(plat::get_le32(&b[at])); }
// Reads up to the first zero byte with no length limit, so the offset must point at a text that is
// terminated inside the image.
std::string text_at(const std::vector<uint8_t>& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); }

class DefaultsFileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the test still
    // runs on without the file.
    void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(plat::save_file_atomically(Shell.InfoFolder + "\\" + name, bytes));
    }
};

}  // namespace

TEST_F(DefaultsFileTest, VersionFourIsWrittenAtItsOffsets) {
    Shell.InstallationFolder = "C:\\PVN4\\";
    Shell.InstallationDrive = 'C';
    ProgramSettings.printer_type = 2;
    ProgramSettings.printer_port = 5;
    ProgramSettings.print_mode = 1;
    Shell.ReportText1 = "Plant 4";
    ProgramSettings.gas_method = 0;
    UnitSystem = 1;
    Shell.SizeMatching = 0;
    Shell.StoredPrintoutFile = "C:\\TMP\\RPRT0003.000";
    ProgramSettings.default_spec_file = "B36_10.SPC";
    ProgramSettings.default_spec_title = "Steel pipe";
    // Row 179 is the last one. Its base_row is the fifth value, so it lands (179 * 5 + 4) * 2 =
    // 1798 bytes into the table.
    ParameterUnits[179].base_row = 7;
    SolutionSettings.standard_base_temperature = 68.0f;
    ProgramSettings.turbulent_fitting = 2;
    ProgramSettings.reynolds_number = 5000.0;

    const auto b = defaults_file_bytes();
    ASSERT_EQ(b.size(), kDefaultsFileSize);
    EXPECT_EQ(i32_at(b, off::kVersion), 4);
    for (size_t block = 0; block < 3; ++block) {
        EXPECT_EQ(b[off::kFolderBlocks + block * 69], 'C');
        EXPECT_EQ(text_at(b, off::kFolderBlocks + block * 69 + 1), "\\PVN4\\");
    }
    EXPECT_EQ(i16_at(b, off::kReportStyle), 2);
    EXPECT_EQ(i16_at(b, off::kReportPort), 5);
    EXPECT_EQ(i16_at(b, off::kPrintMode), 1);
    EXPECT_EQ(text_at(b, off::kReportText1), "Plant 4");
    EXPECT_EQ(text_at(b, off::kReportText2), "");
    EXPECT_EQ(i16_at(b, off::kFlowAssumption), 0);
    EXPECT_EQ(i16_at(b, off::kUnitSystem), 1);
    EXPECT_EQ(i16_at(b, off::kSizeMatching), 0);
    EXPECT_EQ(text_at(b, off::kStoredPrintout), "C:\\TMP\\RPRT0003.000");
    EXPECT_EQ(text_at(b, off::kSpecFile), "B36_10.SPC");
    EXPECT_EQ(text_at(b, off::kSpecTitle), "Steel pipe");
    // Row 0 of the built-in table, and the last value of the last row.
    EXPECT_EQ(i16_at(b, off::kDisplayTable), ParameterUnits[0].width);
    // A row is five 16-bit values with width first and category third, hence two values of two
    // bytes each past the start of the row.
    EXPECT_EQ(i16_at(b, off::kDisplayTable + 2 * 2), ParameterUnits[0].category);
    EXPECT_EQ(i16_at(b, off::kDisplayTable + (179 * 5 + 4) * 2), 7);
    EXPECT_EQ(plat::get_f32(&b[off::kStandardTemperature]), 68.0f);
    // The friction method is a whole number in memory but a float in the file, so a reader has to
    // convert it back.
    EXPECT_EQ(plat::get_f32(&b[off::kFrictionSwitch]), 2.0f);
    EXPECT_EQ(plat::get_f32(&b[off::kFrictionParameter]), 5000.0f);
    for (size_t i = off::kZeros; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "offset " << i;
}

TEST_F(DefaultsFileTest, UnusedBytesAreZero) {
    // Bytes after each text's terminator hold nothing of an earlier, longer text.
    Shell.InstallationFolder = "C:\\A\\";
    Shell.ReportText1 = "x";
    const auto b = defaults_file_bytes();
    for (size_t i = off::kFolderBlocks + 1 + 4; i < off::kFolderBlocks + 69; ++i) EXPECT_EQ(b[i], 0) << i;
    for (size_t i = off::kReportText1 + 1; i < off::kReportText2; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(DefaultsFileTest, RoundTripThroughTheStandardFile) {
    ProgramSettings.printer_port = 7;
    Shell.ReportText2 = "Second";
    ParameterUnits[100].decimals = 9;
    SolutionSettings.standard_base_temperature = 59.0f;
    Shell.DefaultsTarget = 1;
    ASSERT_TRUE(write_defaults(0));
    EXPECT_EQ(plat::file_size(Shell.InfoFolder + "\\PVN.DEF"), static_cast<int64_t>(kDefaultsFileSize));
    // Puts the written values out of memory, so the checks below can pass only if read_defaults
    // brings them back from the file. ReportText2 belongs to Shell and is cleared by hand.
    reset_program_settings();
    reset_solution_settings();
    reset_parameter_units();
    Shell.ReportText2.clear();
    Shell.DefaultsTarget = 1;
    ASSERT_TRUE(read_defaults(0));
    EXPECT_EQ(ProgramSettings.printer_port, 7);
    EXPECT_EQ(Shell.ReportText2, "Second");
    EXPECT_EQ(ParameterUnits[100].decimals, 9);
    EXPECT_EQ(SolutionSettings.standard_base_temperature, 59.0f);
    EXPECT_EQ(Shell.PersonalSettingsName, standard_defaults_path());
    EXPECT_EQ(Shell.DefaultsTarget, 0) << "the request is used once";
}

TEST_F(DefaultsFileTest, ZeroFrictionParameterReadsAsTheDefault) {
    auto b = defaults_file_bytes();
    plat::put_f32(&b[off::kFrictionSwitch], 3.0f);
    // The zero parameter overrides the method as well: the 3 stored beside it is dropped, and the
    // pair becomes method 1 with 4000.
    plat::put_f32(&b[off::kFrictionParameter], 0.0f);
    ASSERT_TRUE(apply_defaults_file_bytes(b));
    EXPECT_EQ(ProgramSettings.turbulent_fitting, 1);
    EXPECT_EQ(ProgramSettings.reynolds_number, 4000.0);
}

// A friction method no whole number can hold (found by the defaults fuzz target) is damage: the
// file is refused instead of the float being cast.
TEST_F(DefaultsFileTest, AFrictionMethodBeyondAnyWholeNumberIsDamage) {
    // Casting a float outside the integer's range is undefined in C++. The values cover too large,
    // too small (below -2147483648) and NaN, which fails every ordered comparison and so slips
    // past a test that only asks whether a value is below the minimum or above the maximum.
    for (float method : {2.86724e32f, -1e10f, std::numeric_limits<float>::quiet_NaN()}) {
        auto b = defaults_file_bytes();
        plat::put_f32(&b[off::kFrictionSwitch], method);
        EXPECT_FALSE(apply_defaults_file_bytes(b)) << method;
    }
}

TEST_F(DefaultsFileTest, VersionTwoIsRepaired) {
    // A version 2 file: 150 rows, with the old markers of every repair.
    for (int row = 0; row < 150; ++row) ParameterUnits[row] = ParamUnitEntry{1, 1, 1, 1, 1};
    // The markers sit in rows 1, 14, 126 and 133, but rows without one change too: 26, 51 and 54
    // go in with display_row 1 and are expected to come out with 0, like row 1.
    ParameterUnits[1].display_row = -127;
    ParameterUnits[14].display_row = -127;
    ParameterUnits[126].width = 8;
    ParameterUnits[133].category = 999;
    auto b = defaults_file_bytes();
    plat::put_le32(&b[0], 2);
    // 150 rows of five values make 750 values, or 1500 bytes, so the image ends right after row
    // 149.
    b.resize(off::kDisplayTable + 750 * 2);
    reset_parameter_units();
    // Set after the reset and absent from the image, so this row shows whether the reader touches
    // rows it has neither data nor a repair for.
    ParameterUnits[170] = ParamUnitEntry{5, 5, 5, 5, 5};
    ASSERT_TRUE(apply_defaults_file_bytes(b));

    struct Row { int row; ParamUnitEntry want; };
    const Row rows[] = {
        {1, {1, 1, 1, 0, 1}}, {26, {1, 1, 1, 0, 1}}, {51, {1, 1, 1, 0, 1}}, {54, {1, 1, 1, 0, 1}},
        {14, {1, 1, 1, 4, 1}}, {39, {1, 1, 1, 4, 1}},
        {126, {10, 5, 999, 0, 0}}, {129, {10, 5, 999, 0, 0}},
        {133, {9, 2, 15, 0, 0}}, {134, {9, 2, 21, 0, 0}}, {135, {6, 2, 17, 0, 0}}, {136, {8, 2, 7, 0, 0}},
        {137, {8, 0, 3, 1, 1}}, {138, {7, 3, 0, 1, 1}}, {141, {7, 3, 0, 1, 1}}, {142, {30, 30, 999, 0, 0}},
        {143, {7, 3, 0, 1, 1}}, {145, {7, 3, 0, 1, 1}}, {146, {4, 1, 23, 1, 1}}, {147, {4, 1, 23, 1, 1}},
        {148, {7, 3, 0, 1, 1}}, {149, {1, 1, 1, 1, 1}}, {150, {7, 3, 0, 1, 1}}, {151, {7, 3, 0, 1, 1}},
        {152, {8, 3, 999, 0, 0}}, {160, {8, 2, 7, 0, 0}},
        {170, {5, 5, 5, 5, 5}},   // rows past 149 that no repair names keep what they had
        {2, {1, 1, 1, 1, 1}},
    };
    // EXPECT_TRUE lets the loop go on after a mismatch, so one run lists every wrong row with its
    // five values.
    for (const Row& r : rows) {
        const ParamUnitEntry& e = ParameterUnits[r.row];
        EXPECT_TRUE(e.width == r.want.width && e.decimals == r.want.decimals && e.category == r.want.category &&
                    e.display_row == r.want.display_row && e.base_row == r.want.base_row)
            << "row " << r.row << ": " << e.width << "," << e.decimals << "," << e.category << ","
            << e.display_row << "," << e.base_row;
    }
}

TEST_F(DefaultsFileTest, MissingShortAndOldFilesChangeNothing) {
    Shell.DefaultsTarget = 1;
    EXPECT_FALSE(read_defaults(0)) << "no PVN.DEF";
    ProgramSettings.printer_port = 3;
    auto b = defaults_file_bytes();
    // The file says port 8 while memory says 3, so a reader that stored values before noticing the
    // cut could leave 8 behind.
    plat::put_le16(&b[off::kReportPort], 8);
    b.resize(2000);   // cut inside the table of a version 4 file
    write_file("PVN.DEF", b);
    Shell.DefaultsTarget = 1;
    EXPECT_FALSE(read_defaults(0));
    EXPECT_EQ(ProgramSettings.printer_port, 3) << "a damaged file is refused whole";
    // The bytes 1, 0, 0, 0 are version 1 in little-endian order, with no data after them.
    std::vector<uint8_t> v1(4, 0);
    v1[0] = 1;
    write_file("PVN.DEF", v1);
    Shell.DefaultsTarget = 1;
    // True here does not mean that settings were loaded: the file is accepted and its path becomes
    // PersonalSettingsName, while the values in memory stay.
    EXPECT_TRUE(read_defaults(0));
    EXPECT_EQ(ProgramSettings.printer_port, 3) << "version 1: nothing more is read";
    EXPECT_EQ(Shell.PersonalSettingsName, standard_defaults_path());
}

TEST_F(DefaultsFileTest, UndoCopyKeepsTheDefaultsFileName) {
    Shell.InstanceNumber = 3;
    Shell.DefaultsFileName = "MINE.DEF";
    ProgramSettings.printer_port = 2;
    ASSERT_TRUE(write_undo_defaults());
    // The instance number is part of the name, as two digits, so instances with different numbers
    // keep separate undo copies.
    EXPECT_TRUE(plat::file_exists(Shell.InfoFolder + "\\C03_TMP.DEF"));
    // If the temporary name stayed in DefaultsFileName, the next standard write would go to the
    // undo copy instead of MINE.DEF.
    EXPECT_EQ(Shell.DefaultsFileName, "MINE.DEF");
    ProgramSettings.printer_port = 6;
    ASSERT_TRUE(read_undo_defaults());
    EXPECT_EQ(ProgramSettings.printer_port, 2);
    EXPECT_EQ(Shell.DefaultsFileName, "MINE.DEF");
    // The next standard write goes to the real file again.
    Shell.DefaultsTarget = 1;
    ASSERT_TRUE(write_defaults(0));
    EXPECT_TRUE(plat::file_exists(Shell.InfoFolder + "\\MINE.DEF"));
}

TEST_F(DefaultsFileTest, UserChosenFiles) {
    // Target request 0: the user picks the file; mode 1 makes it the settings in use.
    plat::CommonDialogScript dialogs;
    const std::string mine = (root_ / "MINE.DEF").string();
    // The answers are used in order: the first save picks the file, the second is cancelled, and
    // the read picks the same file.
    dialogs.add_file(mine);
    dialogs.add_cancel();
    dialogs.add_file(mine);
    Shell.DefaultsTarget = 0;
    ProgramSettings.printer_port = 8;
    ASSERT_TRUE(write_defaults(1));
    EXPECT_EQ(Shell.PersonalSettingsName, mine);
    EXPECT_FALSE(write_defaults(1)) << "cancelled";
    ProgramSettings.printer_port = 0;
    // Both the port and the name are wiped, so the read has to restore the value and also record
    // the chosen file as the settings in use.
    Shell.PersonalSettingsName.clear();
    ASSERT_TRUE(read_defaults(0));
    EXPECT_EQ(ProgramSettings.printer_port, 8);
    EXPECT_EQ(Shell.PersonalSettingsName, mine);
    // The cancelled save also opened a dialog, so the read is the third entry, at index 2.
    ASSERT_EQ(dialogs.log().size(), 3u);
    EXPECT_EQ(dialogs.log()[0].kind, plat::CommonDialogKind::Save);
    EXPECT_EQ(dialogs.log()[0].filter, "Configuration Files (*.DEF)|*.def");
    EXPECT_EQ(dialogs.log()[2].kind, plat::CommonDialogKind::Open);
}
