// Program settings entered in the Preferences and Solutions Controls dialogs: most of them step
// through their choices with each click; a few ask a question or open a dialog of their own.
#include "dialogs_fixture.h"

#include <functional>

namespace {

constexpr std::initializer_list<int> kPreferences = {201, 209, 210, 205, 213, 203, 206, 207, 208, 160};
constexpr std::initializer_list<int> kControls = {154, 157, 155, 156, 158, 159, 230, 233};

class SettingsEntryTest : public DialogTest {
protected:
    // Clicks the value buttons in order in the dialog, then closes it with Use.
    void click(int resource, int32_t kind, std::initializer_list<int> ids, std::vector<int> buttons) {
        script->add(resource, [buttons](plat::Dialog& d) {
            for (int b : buttons) d.press(b);
            d.press(plat::IDOK);
        });
        run_input_dialog(nullptr, resource, kind, ids);
        EXPECT_EQ(DialogStack.depth, -1);
    }
};

}  // namespace

TEST_F(SettingsEntryTest, ToggledSettingsStepThroughTheirChoices) {
    // The liquid friction method: Darcy, Hazen-Williams, Manning, Darcy.
    std::vector<uint32_t> methods;
    for (int i = 0; i < 3; ++i) {
        click(122, kPreferencesDialog, kPreferences, {4005});
        methods.push_back(ProgramSettings.ProgramOptions & (kOptionHazenWilliams | kOptionManning));
    }
    EXPECT_EQ(methods, (std::vector<uint32_t>{kOptionHazenWilliams, kOptionManning, 0}));

    // The printer port steps to 8 and back to 0; at 0 the printer is the Windows one.
    ProgramSettings.printer_type = 3;
    click(122, kPreferencesDialog, kPreferences, {4003});
    EXPECT_EQ(ProgramSettings.printer_port, 1);
    EXPECT_EQ(ProgramSettings.printer_type, 1);   // a Windows type on a port becomes GRAPHIC
    click(122, kPreferencesDialog, kPreferences, std::vector<int>(8, 4003));
    EXPECT_EQ(ProgramSettings.printer_port, 0);
    EXPECT_EQ(ProgramSettings.printer_type, 3);

    // The printer type on a port: HP compatible (with its set-up string), graphic, text.
    std::vector<bool> setups;
    dialog_seams().set_printer_setup = [&](bool hp) { setups.push_back(hp); };
    ProgramSettings.printer_port = 2;
    ProgramSettings.printer_type = 2;
    click(122, kPreferencesDialog, kPreferences, {4002, 4002, 4002});
    EXPECT_EQ(setups, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(ProgramSettings.printer_type, 2);

    // Gas flow assumption and smart sizing.
    ProgramSettings.simple_method = 1;
    click(122, kPreferencesDialog, kPreferences, {4006, 4007});
    EXPECT_EQ(ProgramSettings.gas_method, 0);
    EXPECT_EQ(ProgramSettings.simple_method, 0);
    EXPECT_EQ(ProgramSettings.smart_sizing, 1);
}

TEST_F(SettingsEntryTest, TheSolutionMethodCyclesAsTheProgramAllows) {
    std::vector<uint32_t> seen;
    ProgramSettings.ProgramOptions = 0x1800;
    for (int i = 0; i < 3; ++i) {
        click(19785, kSolutionControlsDialog, kControls, {4007});
        seen.push_back(ProgramSettings.ProgramOptions & 0x6);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kOptionSingleLoopMethod, kOptionMatrixMethod, 0}));
    // Without the Matrix method allowed, Sequential and Single Loop alternate.
    ProgramSettings.ProgramOptions = 0x1000;
    seen.clear();
    for (int i = 0; i < 2; ++i) {
        click(19785, kSolutionControlsDialog, kControls, {4007});
        seen.push_back(ProgramSettings.ProgramOptions & 0x6);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kOptionSingleLoopMethod, 0}));
    // An old suspended Single Loop mark becomes Single Loop before the step.
    ProgramSettings.ProgramOptions = 0x1000 | 0x10;
    click(19785, kSolutionControlsDialog, kControls, {4007});
    EXPECT_EQ(ProgramSettings.ProgramOptions & 0x16, 0u);
}

TEST_F(SettingsEntryTest, LeavingBatchPrintingAsksAboutTheStoredPrintouts) {
    std::vector<int> flushed;
    dialog_seams().printouts_stored = [] { return true; };
    dialog_seams().flush_stored_reports = [&](int mode) {
        flushed.push_back(mode);
        return true;
    };
    ProgramSettings.print_mode = 1;
    boxes->add_answer(plat::IDNO);
    boxes->add_answer(plat::IDYES);
    click(122, kPreferencesDialog, kPreferences, {4004});
    EXPECT_EQ(ProgramSettings.print_mode, 0);
    ASSERT_EQ(boxes->count(), 2u);
    EXPECT_EQ(boxes->log()[0].caption, "Question");
    EXPECT_EQ(boxes->log()[1].text, "Should the stored printouts be saved to a file?");
    EXPECT_EQ(flushed, std::vector<int>{2});
    // Entering batch printing asks nothing.
    boxes->clear_log();
    click(122, kPreferencesDialog, kPreferences, {4004});
    EXPECT_EQ(ProgramSettings.print_mode, 1);
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(SettingsEntryTest, ReynoldsNumberAndBackupInterval) {
    std::vector<std::string> answers = {"0.5", "0", "-3", "15"};
    size_t next = 0;
    std::vector<std::string> prompts;
    dialog_seams().input_text = [&](const std::string& caption, const std::string& prompt, int) {
        prompts.push_back(caption + ": " + prompt);
        return std::optional<std::string>(answers[next++]);
    };
    ProgramSettings.turbulent_fitting = 1;
    click(143, kPreferencesDialog, {201, 205, 203, 231, 234, 207, 208, 160, 235}, {4005});
    EXPECT_EQ(ProgramSettings.reynolds_number, 1.0);   // below 1 becomes 1
    EXPECT_EQ(ProgramSettings.turbulent_fitting, 0);
    ProgramSettings.reynolds_number = 4000.0;
    click(143, kPreferencesDialog, {201, 205, 203, 231, 234, 207, 208, 160, 235}, {4005});
    EXPECT_EQ(ProgramSettings.reynolds_number, 4000.0);   // 0 is ignored
    EXPECT_EQ(prompts[0], "Reynolds number: Enter Re for fitting calculations");

    click(143, kPreferencesDialog, {201, 205, 203, 231, 234, 207, 208, 160, 235}, {4009});
    EXPECT_EQ(ProgramSettings.backup_interval, 10);   // a negative interval is ignored
    click(143, kPreferencesDialog, {201, 205, 203, 231, 234, 207, 208, 160, 235}, {4009});
    EXPECT_EQ(ProgramSettings.backup_interval, 15);
    EXPECT_EQ(boxes->count(), 0u);

    answers.push_back("0");
    click(143, kPreferencesDialog, {201, 205, 203, 231, 234, 207, 208, 160, 235}, {4009});
    EXPECT_EQ(ProgramSettings.backup_interval, 0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Warning");
}

TEST_F(SettingsEntryTest, CancelOfTheUnitSettingsTakesTheKeptSettingsBack) {
    std::vector<std::string> calls;
    dialog_seams().keep_settings_aside = [&] { calls.push_back("keep"); };
    dialog_seams().end_settings_aside = [&](bool restore) { calls.push_back(restore ? "restore" : "drop"); };
    script->add(122, [](plat::Dialog& d) {
        plat::dialog_script()->add(38, [](plat::Dialog& u) { u.press(plat::IDCANCEL); });
        d.press(4009);
        plat::dialog_script()->add(38, [](plat::Dialog& u) { u.press(plat::IDOK); });
        d.press(4009);
        d.press(plat::IDOK);
    });
    run_input_dialog(nullptr, 122, kPreferencesDialog, kPreferences);
    EXPECT_EQ(calls, (std::vector<std::string>{"keep", "restore", "keep", "drop"}));
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(SettingsEntryTest, PumpingPowerAndBoilerCapacityFollowTheirValues) {
    current_record.kind = 100;
    give(14, 100.0);     // gpm
    give(134, 50.0);     // ft
    give(98, 62.4);      // lb/ft3
    type_value(4004, "75");   // efficiency, percent
    drive(25, plat::IDCANCEL);
    run_input_dialog(nullptr, 25, kPumpingPowerDialog, {14, 134, 98, 135, 2});
    EXPECT_NEAR(get_param(rec(), 2), 100.0 * 50.0 * 62.4 / (75.0 * 247000.0 * 0.01), 1e-12);

    // One value missing leaves the power not set.
    set_param(rec(), 98, -127.0);
    type_value(4004, "80");
    drive(25, plat::IDCANCEL);
    run_input_dialog(nullptr, 25, kPumpingPowerDialog, {14, 134, 98, 135, 2});
    EXPECT_FALSE(is_set(get_param(rec(), 2)));

    give(13, 1000.0);
    type_value(4001, "970.3");
    drive(24, plat::IDCANCEL);
    run_input_dialog(nullptr, 24, kBoilerCapacityDialog, {133, 13, 18});
    EXPECT_NEAR(get_param(rec(), 18), 970300.0, 1e-6);
}

TEST_F(SettingsEntryTest, ComponentAndPumpStatusToggle) {
    current_record.kind = 1200;
    give(125, 100.0);
    click(115, kComponentStatusDialog, {125}, {4001});
    EXPECT_EQ(get_param(rec(), 125), 0.0);
    click(115, kComponentStatusDialog, {125}, {4001});
    EXPECT_EQ(get_param(rec(), 125), 100.0);

    // A custom component keeps its K factor aside while it is shut.
    reset_current_branch_records();
    current_record.kind = 9999;
    rec()->opening = 100.0;
    give(81, 2.5);
    click(114, kComponentStatusDialog, {117}, {4001});
    EXPECT_EQ(rec()->opening, 0.0);
    set_param(rec(), 81, 1e6);
    click(114, kComponentStatusDialog, {117}, {4001});
    EXPECT_EQ(rec()->opening, 100.0);
    EXPECT_EQ(get_param(rec(), 81), 2.5);
}
