// The value commands of the data dialogs: Use in the fluid dialogs, the Clear buttons, the rating
// and pump curve dialogs, the parameter range box and the settings files of the Preferences.
#include "commands_fixture.h"

#include "calc/sizing.h"
#include "fluids/fluid_props.h"
#include "shell/defaults_file.h"
#include "shell/input_command_services.h"
#include "shell/shell_state.h"

#include "platform/winfile.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace {

using namespace input_command;
namespace fs = std::filesystem;

// The rows differ just in the state code of parameter 114 and in which values are given. A refused
// Use leaves the dialog open and puts up one message, an accepted one ends it with result 1 and no
// message.
TEST_F(CommandsTest, UseInAFluidDialogWantsACompleteFluidState) {
    struct Case {
        int state_code;   // parameter 114
        std::initializer_list<int> given;
        bool closes;
    };
    const Case cases[] = {
        {0, {9, 48, 50}, false},        // a gas without its fluid pressure
        {0, {9, 48, 50, 51}, true},
        {3, {98}, false},               // a liquid needs density and viscosity
        {3, {98, 99}, true},
        {-127, {9, 48, 50, 51}, false}, // no state code: as a liquid
        {-127, {98, 99}, true},
        {1, {}, true},                  // a gas with its state at the inlet closes as it is
    };
    for (const Case& c : cases) {
        clear_branch_record(&current_record);
        set_param_int(&current_record, 114, c.state_code);
        for (int id : c.given) give(id, 1.0);
        // The message log outlives a row. Without this, the refusal of the first row would still
        // be counted in the second, which expects no message.
        boxes->clear_log();
        bool open_after = false;
        script->add(15, [&](plat::Dialog& d) {
            d.send_command(kUse);
            // Read inside the script, straight after the command: once run_input_dialog returns,
            // the dialog is over whether Use was accepted or not.
            open_after = d.is_open();
        });
        const int result = run_input_dialog(nullptr, 15, kFluidDialog, {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102});
        EXPECT_EQ(!open_after, c.closes) << c.state_code << " " << c.given.size();
        if (c.closes) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(boxes->count(), 0u);
        } else {
            // ASSERT and not EXPECT, because the next line indexes the first message and an empty
            // log has none.
            ASSERT_EQ(boxes->count(), 1u);
            EXPECT_EQ(boxes->log()[0].text, "A complete fluid state has not been specified.");
        }
    }
}

// A cleared parameter starts at 5 and a kept one at 7, so a button that clears too much shows up
// as well as one that clears too little. Parameter 13 is on both sides: the boiler button clears
// it, the other two must keep it.
TEST_F(CommandsTest, ClearButtonsOfTheCalculatorsForgetTheirValues) {
    struct Case {
        int button;
        std::initializer_list<int> cleared;
        std::initializer_list<int> kept;
    };
    const Case cases[] = {
        {kClearBoiler, {133, 18, 13}, {91, 66}},
        {kClearPumping, {14, 134, 135, 98, 2}, {13, 91}},
        {kClearRating, {136, 45, 138, 22}, {13, 66}},
    };
    for (const Case& c : cases) {
        clear_branch_record(&current_record);
        for (int id : c.cleared) give(id, 5.0);
        for (int id : c.kept) give(id, 7.0);
        // The material text is given in each row, but just the rating button is expected to empty
        // it.
        set_param_text(&current_record, 107, "A106 Grade B");
        script->add(24, [&](plat::Dialog& d) { d.send_command(c.button); });
        // The three buttons are sent to the same boiler dialog. None of the ids that the pumping
        // and rating buttons clear has a row in this list, so clearing must not depend on the ids
        // a dialog shows.
        run_input_dialog(nullptr, 24, kBoilerCapacityDialog, {133, 13, 18});
        for (int id : c.cleared) {
            EXPECT_FALSE(is_set(get_param(rec(), id))) << c.button << " " << id;
            // Value and status are held separately in the record, so a clear has to reset both.
            EXPECT_EQ(rec()->status[id], kStatusNotSet) << c.button << " " << id;
        }
        for (int id : c.kept) EXPECT_DOUBLE_EQ(get_param(rec(), id), 7.0) << c.button << " " << id;
        // The text pointer may be null once the parameter is cleared, and a std::string must not
        // be built from null. Null and empty text therefore count as the same here.
        const char* material = get_param_text(rec(), 107);
        EXPECT_EQ(std::string(material ? material : ""), c.button == kClearRating ? "" : "A106 Grade B");
    }
}

TEST_F(CommandsTest, ClearDataWaitsWhileACalculationHoldsTheBusyLevel) {
    // At level 2 the value of 137 and the material must survive the button, at level 0 both must
    // go. The expectations below put the border above 1.
    for (int busy : {2, 0}) {
        clear_branch_record(&current_record);
        give(136, 400.0);
        give(137, 250.0);
        set_param_text(&current_record, 107, "A106 Grade B");
        // Captured by value, since the seam keeps the function after this pass of the loop has
        // ended.
        dialog_seams().busy_level = [busy] { return busy; };
        script->add(26, [](plat::Dialog& d) { d.send_command(kClearSize); });
        run_input_dialog(nullptr, 26, kWallThicknessDialog, {136, 137, 21, 107, 45, 138});
        EXPECT_EQ(is_set(get_param(rec(), 137)), busy > 1) << busy;
        const char* material = get_param_text(rec(), 107);
        EXPECT_EQ(std::string(material ? material : "").empty(), busy <= 1) << busy;
    }
}

TEST_F(CommandsTest, PressureRatingNeedsASizeAndLeavesTheBranchAsItWas) {
    // No wall thickness: refused.
    give(11, 2.067);
    script->add(17, [](plat::Dialog& d) { d.send_command(kRating); });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Size must be specified before the pressure rating can be determined.");

    // With a size the rating dialog works on a trial copy: the roughness that shares its field
    // with the toleranced diameter is back afterwards.
    give(67, 0.154);
    give(66, 2.375);
    give(85, 0.00015);
    int rating_kind = 0;
    std::string rated_text = "?";
    script->add(17, [&](plat::Dialog& d) { d.send_command(kRating); });
    // This script serves the dialog that kRating opens from inside dialog 17, so it has to be
    // queued before run_input_dialog starts the outer one.
    script->add(42, [&](plat::Dialog& d) {
        rating_kind = innermost_kind();
        set_param(rec(), 22, 1234.5);   // as the rating calculation leaves it
        // set_param changes the record alone. The field has to be filled again before its text is
        // read.
        innermost_dialog()->ShowValues();
        rated_text = d.item_text(4011);
        // Parameter 11 is unset while the rating dialog is up, yet must read 2.067 again after
        // both dialogs have closed.
        EXPECT_FALSE(is_set(get_param(rec(), 11)));
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_EQ(rating_kind, kPressureRatingDialog);
    // Just the leading digits and the thousands separator are matched, so 1234.5 may be shown as
    // 1,234.5 or 1,234.50.
    EXPECT_NE(rated_text.find("1,234"), std::string::npos) << rated_text;
    EXPECT_DOUBLE_EQ(get_param(rec(), 85), 0.00015);
    EXPECT_DOUBLE_EQ(get_param(rec(), 11), 2.067);
}

// The curve dialog is left by Cancel, so the zeros in 127 to 129 must not depend on Use. The value
// already given in 126 must come through unchanged.
TEST_F(CommandsTest, PumpCurveLeftEmptyHasZeroCoefficients) {
    give(126, 150.0);
    script->add(46, [](plat::Dialog& d) { d.send_command(kPumpCurve); });
    script->add(49, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    run_input_dialog(nullptr, 46, kDisplacementPumpDialog, {106, 141, 123, 124, 125, 121});
    EXPECT_DOUBLE_EQ(get_param(rec(), 126), 150.0);
    for (int p = 127; p <= 129; ++p) EXPECT_DOUBLE_EQ(get_param(rec(), p), 0.0) << p;
}

TEST_F(CommandsTest, ParameterRangeShowsTheLibraryParameter) {
    current_record.owned_text_1 = "Valve opening";
    current_record.owned_text_2 = "percent";
    // Entries 6 and 7 of the control block are the lower and upper limit in the message. They are
    // printed with six decimals, so 10.0 reads 10.000000.
    current_record.control_block[6] = 10.0;
    current_record.control_block[7] = 100.0;
    script->add(77, [](plat::Dialog& d) { d.send_command(kParameterRange); });
    run_input_dialog(nullptr, 77, kParameterDependentDialog, {152, 117});
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "Parameter = Valve opening\n\nUnits = percent\n\nValues from 10.000000 to 100.000000");
    EXPECT_EQ(boxes->log()[0].caption, "Possible Parameter Values");
}

// The settings files go through the shell's defaults file into a scratch installation folder.
class SettingsFilesTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // Each test its own folder: the suite's tests run side by side.
        folder_ = fs::path(testing::TempDir()) /
                  (std::string("pvn_settings_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a run that broke off would change which personal file name is free, so the
        // folder is emptied before the test as well as after it.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "KDUTILS" / "KD_INFO");
        plat::set_install_folder_for_tests(folder_.string() + "/");
        reset_shell_state();
        // Filled in after reset_shell_state, so that the reset cannot wipe it. The closing slash
        // is needed because the next line appends the subfolder as plain text.
        Shell.InstallationFolder = folder_.string() + "/";
        Shell.InfoFolder = Shell.InstallationFolder + "KDUTILS\\KD_INFO";
        install_input_command_services();
    }
    void TearDown() override {
        reset_shell_state();
        fs::remove_all(folder_);
        CommandsTest::TearDown();
    }
    fs::path info(const char* name) const { return folder_ / "KDUTILS" / "KD_INFO" / name; }
    // Opens the Preferences, sends the one button and returns the dialog's result. The effects are
    // then looked for in the shell state and on disk.
    int press_in_preferences(int button) {
        script->add(122, [button](plat::Dialog& d) { d.send_command(button); });
        return run_input_dialog(nullptr, 122, kPreferencesDialog, {201, 209, 210, 205, 213, 203, 206, 207, 208, 160});
    }
    fs::path folder_;
};

TEST_F(SettingsFilesTest, MyStartupTakesTheFirstFreePersonalFileName) {
    // The stream is a temporary, so the file is written and closed at the end of the statement.
    // With numbers 1 and 2 taken, the first free one is 3.
    std::ofstream(info("def00001.def")) << "x";
    std::ofstream(info("def00002.def")) << "x";
    press_in_preferences(kSaveMyStartup);
    EXPECT_TRUE(fs::exists(info("def00003.def")));
    EXPECT_EQ(fs::file_size(info("def00003.def")), kDefaultsFileSize);
    EXPECT_EQ(ProgramSettings.config_file_name, "Personal Settings");
    // The shell now remembers the chosen file. That is how the second save below can go to number
    // 3 again, although 4 would be the next free number.
    EXPECT_NE(Shell.MyConfig.find("def00003.def"), std::string::npos);
    // A second My Startup writes the same file again.
    press_in_preferences(kSaveMyStartup);
    EXPECT_FALSE(fs::exists(info("def00004.def")));
}

TEST_F(SettingsFilesTest, StartupWritesTheStartUpDefaultsAndForgetsThePersonalFile) {
    // Set beforehand, so that the empty name expected below is the work of the button. The file
    // itself is never created.
    Shell.MyConfig = (folder_ / "mine.def").string();
    press_in_preferences(kSaveStartup);
    EXPECT_TRUE(fs::exists(info("PVN.DEF")));
    EXPECT_EQ(Shell.MyConfig, "");
    EXPECT_NE(ProgramSettings.config_file_name.find("PVN.DEF"), std::string::npos);
    EXPECT_EQ(Shell.DefaultsTarget, 0);
}

}  // namespace

namespace {

TEST_F(CommandsTest, ASizeListLineStandsOnlyForARowTheSpecificationHas) {
    SizeRow row;
    row.nps = "2";
    row.schedule = "40";
    row.outside_diameter = 2.375;
    row.wall = 0.154;
    // The specification has a single row, so index 0 is valid and index 5 points past its end.
    CurrentPipeSpec.rows = {row};
    give(11, 4.026);
    give(66, 4.5);
    for (int line : {1, 0}) {
        bool open_after = true;
        script->add(26, [&](plat::Dialog& d) {
            plat::Control& list = d.control(input_command::kChangeSizeList);
            list.add_item("2");
            list.add_item("stale");
            SizePickRows[0] = 0;
            SizePickRows[1] = 5;   // left over from a longer specification
            list.double_click_item(line);
            open_after = d.is_open();
        });
        const int result = run_input_dialog(nullptr, 26, kWallThicknessDialog, {136, 137, 21, 107, 45, 138});
        if (line == 1) {
            EXPECT_TRUE(open_after);
            EXPECT_DOUBLE_EQ(get_param(rec(), 66), 4.5);
        } else {
            EXPECT_FALSE(open_after);
            EXPECT_EQ(result, 1);
            EXPECT_DOUBLE_EQ(get_param(rec(), 66), 2.375);
        }
    }
}

TEST_F(CommandsTest, ClearFluidForgetsTheFluidAndCloses) {
    set_ext_file_name_part(rec(), 1, "WATER");
    give(50, 60.0);
    give(98, 62.4);
    DialogState.FluidStateEnd = 1;
    CurrentFluid.family_parameter = 100.0;
    // Starts at -1 so that the 0 expected below proves the seam was called, and with command 0.
    int pending = -1;
    input_command_seams().set_pending_fluid_command = [&](int command) { pending = command; };
    script->add(15, [](plat::Dialog& d) { d.send_command(input_command::kClearFluid); });
    EXPECT_EQ(run_input_dialog(nullptr, 15, kFluidDialog, {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102}), 1);
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(DialogState.FluidStateEnd, -127);
    EXPECT_FALSE(is_set(CurrentFluid.family_parameter));
}

TEST_F(CommandsTest, CustomReportPrintsTheChosenTemplateAndCloses) {
    ProgramSettings.print_mode = 1;
    std::string printed;
    input_command_seams().print_report_file = [&](const std::string& path, BRANCH*) {
        printed = path;
        return true;
    };
    // The cancelled choice goes first, while printed is still empty. The other way round, the path
    // from the first pass would remain and hide whether cancelling prints.
    for (bool chosen : {false, true}) {
        input_command_seams().choose_report_template = [chosen](plat::Window*) {
            // An empty optional stands for a user who chose no template. Naming the optional type
            // in the first arm gives both arms a common type.
            return chosen ? std::optional<std::string>("C:\\REPORTS\\MINE.RPT") : std::nullopt;
        };
        bool open_after = false;
        script->add(74, [&](plat::Dialog& d) {
            d.send_command(input_command::kCustomReport);
            open_after = d.is_open();
        });
        run_input_dialog(nullptr, 74, kBranchReportsDialog, {});
        EXPECT_EQ(open_after, !chosen);
        EXPECT_EQ(printed, chosen ? "C:\\REPORTS\\MINE.RPT" : "");
    }
    // The print mode is a global setting and is put back for the tests that follow.
    ProgramSettings.print_mode = 0;
}

}  // namespace

namespace {

TEST_F(CommandsTest, ChangeSizeOfTheOrificeSizingTakesTheSizedThroat) {
    BRANCH orifice;
    clear_branch_record(&orifice);
    orifice.kind = 300;
    orifice.sub_kind = 310;
    pvn_test::give(&orifice, 11, 4.026);
    // The three values belong together: a throat of 2.0, its ratio to the 4.026 of parameter 11,
    // about 0.497, and the area of a circle of that diameter, about 3.14.
    set_param(&orifice, 104, 2.0);
    set_param(&orifice, 72, 2.0 / 4.026);
    set_param(&orifice, 103, 3.14159265 / 4 * 4.0);
    SizedOrifice = &orifice;
    // The work record starts without 104 and 72, so the values found there afterwards must have
    // come from the sized orifice.
    clear_branch_record(&SizingWorkRecord);
    SizingWorkRecord.kind = 300;
    SizingWorkRecord.sub_kind = 310;
    pvn_test::give(&SizingWorkRecord, 11, 4.026);
    script->add(75, [](plat::Dialog& d) { d.press(input_command::kChangeSizeList); });
    EXPECT_EQ(run_input_dialog(nullptr, 75, kOrificeSizingDialog, {13, 14, 34, 15, 91, 139}), 2);
    EXPECT_DOUBLE_EQ(get_param(&SizingWorkRecord, 104), 2.0);
    EXPECT_DOUBLE_EQ(get_param(&SizingWorkRecord, 72), 2.0 / 4.026);
    // SizedOrifice points at a local record and must not outlive it. The checks above are EXPECTs,
    // so a failed one still reaches this line.
    SizedOrifice = nullptr;
}

TEST_F(CommandsTest, ChangeSizeWithoutASizingResultLeavesTheBranchAlone) {
    give(13, 1000.0);
    // A cleared record with no neighbours in its list stands for a sizing that has produced
    // nothing. The button still ends the dialog with 1, but the flow of 1000 stays and no solution
    // is started.
    clear_branch_record(&DiameterSizingResult);
    DiameterSizingResult.next = DiameterSizingResult.previous = nullptr;
    script->add(36, [](plat::Dialog& d) { d.press(input_command::kChangeSize); });
    EXPECT_EQ(run_input_dialog(nullptr, 36, kDiameterSizingDialog, {13, 14, 15, 92, 91, 38, 39, 40, 119, 118, 139, 140}),
              1);
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 1000.0);
    EXPECT_EQ(solved, 0);
}

}  // namespace

namespace {

TEST_F(CommandsTest, ClearFlowForgetsTheSpecifiedValueAndSolvesAgain) {
    std::vector<int> removed;
    dialog_seams().remove_specified_value = [&](int element) { removed.push_back(element); };
    // Element 7 is reported as the selected one, which is where the single 7 expected in removed
    // comes from.
    dialog_seams().selected_element = [] {
        SelectedElementInfo e;
        e.number = 7;
        e.kind = 1;
        e.hit_side = 1;
        return e;
    };
    // The specified value is removed in both passes, but a new solution is expected just with
    // state code 3. With -127 the branch has no fluid state.
    for (int code : {-127, 3}) {
        removed.clear();
        solved = 0;
        clear_branch_record(&current_record);
        current_record.kind = 10;
        set_param_int(&current_record, 114, code);
        script->add(14, [](plat::Dialog& d) { d.send_command(input_command::kClearFlow); });
        run_input_dialog(nullptr, 14, kFlowDialog, {13, 14, 15, 1, 91, 92, 38, 39, 40, 26});
        // Comparing the whole vector also catches a second removal or one for another element.
        EXPECT_EQ(removed, std::vector<int>{7}) << code;
        EXPECT_EQ(solved, code == 3 ? 1 : 0) << code;
    }
}

}  // namespace
