// Validation on Use: what each dialog kind needs before it closes, the fluid state the fluid
// dialog settles, the report selections, and the stack of open dialogs on every path.
#include "dialogs_fixture.h"

#include <vector>

namespace {

// Runs an input dialog to its end under a queued script and then examines what is left: the result
// code, the message boxes, the record and the dialog stack. A result of 1 means the dialog
// accepted its values; 2 is the result of Cancel, and also of a refused dialog that had to be
// closed another way.
class ValidationTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The hook stands in for the real focus change and appends each group number. The tests
        // compare the whole vector, so a second focus request would fail them as surely as a wrong
        // group.
        dialog_seams().focus_parameter_field = [this](int group) { focus_groups.push_back(group); };
    }
    std::vector<int> focus_groups;
    // Written by the script while the dialog is still running and read after run_input_dialog has
    // returned, when the dialog itself can no longer be asked.
    bool frame_close_left_open = false;
};

// Holds the three values a pipe must have, 11 (diameter), 80 (length) and 85 (roughness), and also
// 46, the elevation change, which may be left out.
constexpr std::initializer_list<int> kPipeIds = {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69};
constexpr std::initializer_list<int> kWaterIds = {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102};

}  // namespace

// Length and roughness are given and the diameter is not, so a single missing value must be enough
// to refuse the pipe.
TEST_F(ValidationTest, APipeWithoutItsDiameterIsRefusedAndTheFocusGoesToItsGroup) {
    current_record.kind = 100;
    give(80, 100.0);
    give(85, 0.00015);
    drive(17, plat::IDOK);
    // Use was pressed, yet the result is 2: the refusal keeps the dialog open, and it ends without
    // having been accepted.
    EXPECT_EQ(run_input_dialog(nullptr, 17, kPipeDialog, kPipeIds), 2);
    EXPECT_TRUE(dialog_stayed_open);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "To adequately specify a pipe, you must specify the pipe diameter, length, and roughness.");
    EXPECT_EQ(boxes->log()[0].caption, "Error");
    EXPECT_EQ(boxes->log()[0].style & plat::MB_ICONMASK, plat::MB_ICONSTOP);
    EXPECT_EQ(focus_groups, std::vector<int>{1});
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(ValidationTest, ACompletePipeClosesWithItsElevationChangeZero) {
    current_record.kind = 100;
    give(11, 4.026);
    give(80, 100.0);
    give(85, 0.00015);
    drive(17, plat::IDOK);
    EXPECT_EQ(run_input_dialog(nullptr, 17, kPipeDialog, kPipeIds), 1);
    EXPECT_FALSE(dialog_stayed_open);
    EXPECT_EQ(boxes->count(), 0u);
    // Parameter 46 was never given. Accepting the pipe stores 0 for it, so the record holds a real
    // number afterwards and not the mark for a value that is not set.
    EXPECT_EQ(get_param(rec(), 46), 0.0);
    EXPECT_EQ(DialogStack.depth, -1);
}

// Each row gives a few parameters, presses Use and expects either one exact message or silent
// acceptance. A new rule can be covered by adding a row.
TEST_F(ValidationTest, RefusalsByKind) {
    struct Case {
        const char* what;
        int32_t kind;
        int resource;
        int16_t sub_kind;
        std::vector<std::pair<int, double>> given;
        const char* refusal;   // null: accepted
    };
    // The throat rows use a throat diameter (104) of 2.0, so the limits for the throat length
    // (150) are 0.015 x 2.0 = 0.03 and 10 x 2.0 = 20. Both limits themselves are accepted; 0.0299
    // and 20.01 lie just outside and are refused.
    const Case cases[] = {
        {"size without diameter", kSizeDialog, 23, 0, {}, "You must specify a diameter."},
        {"size with diameter", kSizeDialog, 23, 0, {{11, 2.0}}, nullptr},
        {"valve without diameter", kReducedValveSizeDialog, 31, 0, {}, "You must specify the valve diameter."},
        {"reducer", kReducerDialog, 136, 0, {{11, 2.0}}, "You must specify both the inlet and outlet diameters."},
        {"bend", kBendRadiusDialog, 29, 0, {{11, 2.0}, {75, 90.0}}, "You must specify bend size, angle, and radius."},
        {"throat length at 0.015 D", kOrificeDialog, 66, 323, {{11, 4.0}, {72, 0.5}, {104, 2.0}, {150, 0.03}}, nullptr},
        {"throat length below 0.015 D", kOrificeDialog, 66, 323, {{11, 4.0}, {72, 0.5}, {104, 2.0}, {150, 0.0299}},
         "The throat length must be greater than 0.015 times the throat diameter."},
        {"throat length at 10 D", kOrificeDialog, 66, 323, {{11, 4.0}, {72, 0.5}, {104, 2.0}, {150, 20.0}}, nullptr},
        {"throat length above 10 D", kOrificeDialog, 66, 323, {{11, 4.0}, {72, 0.5}, {104, 2.0}, {150, 20.01}},
         "The throat length must be less than 10 times the throat diameter."},
        {"pump curve without flow limit", kPumpCurveDialog, 49, 0, {{126, 100.0}},
         "You must specify the maximum allowed flow rate for the pump."},
        {"pump curve without coefficients", kPumpCurveDialog, 49, 0, {{124, 100.0}},
         "The head flow curve is not adequately specified."},
        {"resistance curve with B but no limit", kResistanceCurveDialog, 65, 0, {{127, 1.0}},
         "You must specify the maximum allowed flow rate for the component."},
        {"resistance curve with A only", kResistanceCurveDialog, 65, 0, {{126, 1.0}}, nullptr},
        {"parameter dependent", kParameterDependentDialog, 76, 0, {{11, 2.0}}, "You must specify the parameter value."},
        {"preferences", kPreferencesDialog, 122, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        // Without this reset the diameter given in one row would still be there in the next and
        // could satisfy a rule that the row expects to fail.
        reset_current_branch_records();
        current_record.kind = 300;
        current_record.sub_kind = c.sub_kind;
        for (const auto& [id, v] : c.given) give(id, v);
        boxes->clear_log();
        drive(c.resource, plat::IDOK);
        // The same id list {11} serves all rows, although many rules concern other parameters,
        // such as 150. The checks therefore have to read the record and not the values the dialog
        // was asked to show.
        const int result = run_input_dialog(nullptr, c.resource, c.kind, {11});
        // Tested before the two outcomes part, so a stack entry left behind is noticed on
        // acceptance as well as on refusal.
        EXPECT_EQ(DialogStack.depth, -1) << c.what;
        if (!c.refusal) {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_EQ(boxes->count(), 0u) << c.what;
            continue;
        }
        EXPECT_EQ(result, 2) << c.what;
        // An ASSERT, because the next line reads the first log entry and must not run on an empty
        // log.
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->log()[0].text, c.refusal) << c.what;
    }
}

// Parameter 36 is neither given nor in the list of ids shown, so the 4.0 found there can only have
// been filled in by the program from the inlet diameter (11).
TEST_F(ValidationTest, AnOrificeWithoutOutletDiameterTakesItsInletDiameter) {
    current_record.kind = 300;
    current_record.sub_kind = 321;
    give(11, 4.0);
    give(72, 0.5);
    drive(70, plat::IDOK);
    EXPECT_EQ(run_input_dialog(nullptr, 70, kOrificeDialog, {139, 140, 104, 103, 72}), 1);
    EXPECT_EQ(get_param(rec(), 36), 4.0);
}

// The record is left without diameter, length and roughness. Use would be refused here, so the
// absence of a message shows that Cancel skips the checks.
TEST_F(ValidationTest, CancelClosesWithoutAMessageAndTheFrameCloseBoxDoesNothing) {
    current_record.kind = 100;
    script->add(17, [this](plat::Dialog& d) {
        plat::Event close;
        close.kind = plat::EventKind::Close;
        d.send(close);
        // Has to be read between the close event and Cancel; after Cancel the dialog would be
        // closed in either case and the flag would prove nothing.
        frame_close_left_open = d.is_open();
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(run_input_dialog(nullptr, 17, kPipeDialog, kPipeIds), 2);
    EXPECT_TRUE(frame_close_left_open);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(DialogStack.depth, -1);
}

namespace {

// Adds a water state to the validation fixture. The checks on a fluid run when
// DialogState.FluidChecksArmed is set, so a test that expects a refusal must arm them before it
// opens the dialog.
class FluidDialogTest : public ValidationTest {
protected:
    // Sets the phase (110), quality (101), temperature (50), density (98) and viscosity (99).
    // Pressure (51) and the gas values 9 and 48 stay unset, which is enough for a liquid but not
    // for a gas.
    void water(int state, double quality) {
        set_ext_file_name_part(rec(), 1, "WATER");
        set_param_int(rec(), 110, state);
        give(101, quality);
        give(50, 212.0);
        give(98, 59.8);
        give(99, 0.00019);
    }
    int run_water_dialog() {
        drive(15, plat::IDOK);
        return run_input_dialog(nullptr, 15, kFluidDialog, kWaterIds);
    }
};

}  // namespace

// A quality of 50 is refused in the next test. Here the same state passes without a message,
// because the checks have not been armed.
TEST_F(FluidDialogTest, WhileTheChecksAreClearTheFluidDialogClosesAtOnce) {
    water(0, 50.0);
    EXPECT_EQ(run_water_dialog(), 1);
    EXPECT_EQ(boxes->count(), 0u);
}

// Half steam and half water cannot be used and is refused; quality 0 is plain liquid and is
// accepted, with the fluid code (114) set to 3.
TEST_F(FluidDialogTest, SaturatedWaterByQuality) {
    DialogState.FluidChecksArmed = 1;
    water(0, 50.0);
    EXPECT_EQ(run_water_dialog(), 2);
    ASSERT_EQ(boxes->count(), 1u);
    // rfind with position 0 can match at the start only, so the result 0 means that the message
    // begins with this text. The rest of the wording is left free.
    EXPECT_EQ(boxes->log()[0].text.rfind("PVN displays information for steam/water mixtures", 0), 0u);
    EXPECT_EQ(focus_groups, std::vector<int>{0});
    EXPECT_EQ(DialogStack.depth, -1);

    reset_current_branch_records();
    boxes->clear_log();
    water(0, 0.0);
    DialogState.FluidChecksArmed = 1;   // Cancel disarmed them; the fluid command arms them again
    EXPECT_EQ(run_water_dialog(), 1);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(get_param_int(rec(), 114), 3);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(FluidDialogTest, SaturatedSteamNeedsACompleteGasState) {
    DialogState.FluidChecksArmed = 1;
    // Quality 100 makes the water steam, which is then tested as a gas. water() leaves 9, 48 and
    // 51 unset, so that test must fail.
    water(0, 100.0);
    EXPECT_EQ(run_water_dialog(), 2);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "A complete fluid state has not been specified.  Therefore this fluid state cannot be used in a flow "
              "problem.");
    EXPECT_EQ(get_param_int(rec(), 114), 0);   // the water rule has set the code before the gas test
}

// A pressure or temperature typed into the water dialog leaves the phase to be worked out again:
// the code follows the state the two values give, and a change between steam and liquid is said.
// (Steam at 164.7 psia raised to 214.7 psia at 337.88 F was liquid water of 56 lb/ft3, still
// solved as a gas, without a word.)
TEST_F(FluidDialogTest, ANewPressureOrTemperatureDecidesBetweenSteamAndLiquidAndSaysSo) {
    struct Case {
        const char* what;
        int code_before;
        double temperature, pressure;
        int code_after;
        double density;           // lb/ft3, from the published steam tables
        const char* said;         // the start of the message, null for none
    };
    // The first and last rows end in the same state, 337.88 F and 214.7 psia, and differ only in
    // the code held before; so do the two steam rows. The message must therefore depend on the
    // change of phase and not on the final state.
    const Case cases[] = {
        {"steam pressed into liquid", 1, 337.88, 214.7, 3, 56.1, "At 214.70 psia and 337.88 F the water is liquid"},
        {"liquid heated into steam", 3, 400.0, 164.7, 1, 0.343, "At 164.70 psia and 400.00 F the water is steam"},
        {"steam that stays steam", 1, 400.0, 164.7, 1, 0.343, nullptr},
        {"liquid that stays liquid", 3, 337.88, 214.7, 3, 56.1, nullptr},
    };
    for (const Case& c : cases) {
        reset_current_branch_records();
        boxes->clear_log();
        DialogState.FluidChecksArmed = 1;
        set_ext_file_name_part(rec(), 1, "WATER");
        set_param_int(rec(), 114, c.code_before);
        set_param_int(rec(), 110, -127);   // the fluid rules clear the phase when a value is typed
        give(50, c.temperature);
        give(51, c.pressure);
        // Parameters 9 and 48 are gas values. They are given in the liquid rows too, so the code
        // that comes out is decided by temperature and pressure and not by which values are
        // present.
        give(9, 1.3);
        give(48, 18.0);
        drive(15, plat::IDOK);
        // A steam state without a selected element asks for its end: the inlet.
        if (c.code_after != 3) script->add(48, [](plat::Dialog& d) { d.press(plat::IDOK); });
        EXPECT_EQ(run_input_dialog(nullptr, 15, kFluidDialog, kWaterIds), 1) << c.what;
        EXPECT_EQ(get_param_int(rec(), 114), c.code_after) << c.what;
        // The density is never given, so it must have been worked out by the dialog. The tolerance
        // is one percent: 0.561 for the liquid rows and about 0.0034 for steam.
        EXPECT_NEAR(get_param(rec(), 98), c.density, 0.01 * c.density) << c.what;
        if (!c.said) {
            EXPECT_EQ(boxes->count(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->log()[0].text.rfind(c.said, 0), 0u) << c.what << ": " << boxes->log()[0].text;
        EXPECT_EQ(boxes->log()[0].caption, "Warning") << c.what;
    }
}

// Code 3 marks the fluid as a liquid. Density (98) is given and viscosity is not, and one of the
// two is not enough.
TEST_F(FluidDialogTest, ALiquidNeedsDensityAndViscosity) {
    DialogState.FluidChecksArmed = 1;
    set_ext_file_name_part(rec(), 1, "CLIQUID");
    set_param_int(rec(), 114, 3);
    give(98, 62.0);
    drive(3, plat::IDOK);
    EXPECT_EQ(run_input_dialog(nullptr, 3, kFluidDialog, {116, 98, 97, 49, 99, 102}), 2);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Both density and viscosity must be specified to solve a fluid flow problem.");
}

TEST_F(FluidDialogTest, ACompleteGasAsksForTheEndOfItsState) {
    DialogState.FluidChecksArmed = 1;
    set_ext_file_name_part(rec(), 1, "CUSTOMGAS");
    set_param_int(rec(), 114, 0);
    // These four values make the gas state complete. With them the dialog goes on to ask which end
    // the state belongs to, where the steam above was refused.
    for (auto [id, v] : {std::pair{9, 1.4}, {48, 28.97}, {50, 70.0}, {51, 100.0}}) give(id, v);
    std::string caption;
    // Both scripts are queued before the run, because pressing Use in dialog 6 opens dialog 48 at
    // once, while the first script is still inside its press.
    script->add(6, [&](plat::Dialog& d) {
        caption = d.text();
        d.press(plat::IDOK);
    });
    script->add(48, [](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(2), "&Outlet");
        d.press(2);
    });
    EXPECT_EQ(run_input_dialog(nullptr, 6, kFluidDialog, {9, 48, 49, 50, 51, 98, 97}), 1);
    EXPECT_EQ(DialogState.FluidStateEnd, 2);
    // The code started at 0 and takes the chosen end: 2 for the outlet here, against 1 for the
    // inlet in the steam rows of the test above.
    EXPECT_EQ(get_param_int(rec(), 114), 2);
    EXPECT_EQ(caption, "Ideal Gas");
}

// Six boxes become six bits spread over four masks: 1 + 4, 16, 2 and 2 + 4. The reports are
// printed by one call for the whole selection, not one for each box.
TEST_F(ValidationTest, BranchReportBoxesGiveTheSelectionMasks) {
    int printed = 0;
    dialog_seams().print_branch_reports = [&](const plat::Window*) { ++printed; };
    script->add(74, [](plat::Dialog& d) {
        for (int id : {12103, 12105, 12110, 12114, 12113, 12117}) d.press(id);
        d.press(plat::IDOK);
    });
    EXPECT_EQ(run_input_dialog(nullptr, 74, kBranchReportsDialog, {}), 1);
    EXPECT_EQ(DialogState.FluidReportMask, 1 + 4);
    EXPECT_EQ(DialogState.HardwareReportMask, 16);
    EXPECT_EQ(DialogState.FlowReportMask, 2);
    EXPECT_EQ(DialogState.MiscReportMask, 2 + 4);
    EXPECT_EQ(printed, 1);

    // Every box clear: nothing is printed and the dialog still closes.
    script->add(74, [](plat::Dialog& d) { d.press(plat::IDOK); });
    EXPECT_EQ(run_input_dialog(nullptr, 74, kBranchReportsDialog, {}), 1);
    // The masks are joined with OR, so one comparison shows that all four are zero. The second run
    // must replace the selection of the first, not add to it.
    EXPECT_EQ(DialogState.FluidReportMask | DialogState.HardwareReportMask | DialogState.FlowReportMask |
                  DialogState.MiscReportMask,
              0);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(ValidationTest, NetworkReportBoxesGiveTheSelectionMasks) {
    DialogState.MiscReportMask = 4;   // left by the branch-report choice
    script->add(123, [](plat::Dialog& d) {
        for (int id : {21001, 21002, 21102, 21116, 21007, 21109, 21110, 21113, 21111, 21112}) d.press(id);
        d.press(plat::IDOK);
    });
    EXPECT_EQ(run_input_dialog(nullptr, 123, kNetworkReportsDialog, {}), 1);
    // Ten boxes give ten bits: five in this mask, three in the second and two, 16 and 32, in the
    // miscellaneous one.
    EXPECT_EQ(DialogState.NetworkReportMask, 1 + 4 + 8 + 65536 + 4096);
    EXPECT_EQ(DialogState.NetworkReport2Mask, 2 + 4 + 64);
    // The 4 set beforehand survives beside 16 and 32. This dialog must change its own bits only,
    // since the miscellaneous mask is shared with the branch reports.
    EXPECT_EQ(DialogState.MiscReportMask, 4 + 16 + 32);
}
