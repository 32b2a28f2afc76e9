// Entering values through the data dialogs: the value button opens "Data Input", the typed text
// is normalised, checked against the parameter's range and stored in base units as given by the
// user; the dialog stack returns to where it was on every path.
#include "dialogs_fixture.h"

#include <cmath>

namespace {

// The order matters: value button 4000 + n edits the nth id. Button 4007 therefore opens parameter
// 80, the length, and 4010 opens 85, the roughness. Moving an id would make the tests type into
// another parameter.
constexpr std::initializer_list<int> kPipeIds = {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69};
// By the same rule 4001 and 4002 edit the coefficients 126 and 127, and 4005 edits 124, the
// maximum flow.
constexpr std::initializer_list<int> kCurveIds = {126, 127, 128, 129, 124};

class ValueEntryTest : public DialogTest {
protected:
    // Does not return until the pipe dialog has closed, so the typed values and the closing button
    // must be queued before it is called.
    int open_pipe_dialog() {
        current_record.kind = 100;
        return run_input_dialog(nullptr, 17, kPipeDialog, kPipeIds);
    }
};

}  // namespace

TEST_F(ValueEntryTest, ATypedLengthIsStoredInTheBaseUnitAsGiven) {
    ParameterUnits[80].display_row = 1;   // the user shows lengths in inches; they are kept in feet
    type_value(4007, "1,234.50");
    // The pipe dialog is left with Cancel, yet the length is expected in the record. A value is
    // stored when its own Data Input dialog accepts it, and cancelling the outer dialog does not
    // take it back.
    drive(17, plat::IDCANCEL);
    EXPECT_EQ(open_pipe_dialog(), 2);

    ASSERT_EQ(script->log().size(), 2u);
    EXPECT_EQ(script->log()[0].resource_id, kDataInputResource);   // the inner dialog ends first
    EXPECT_EQ(script->log()[0].caption, "Data Input");
    EXPECT_EQ(script->log()[1].resource_id, 17);
    EXPECT_EQ(script->log()[1].caption, "Pipe/Tubing Data");
    // 1,234.50 is read as 1234.5 inches and stored as 1234.5 / 12 = 102.875 feet, while the text
    // handed back stays in inches.
    EXPECT_NEAR(get_param(rec(), 80), 1234.5 / 12.0, 1e-12);
    EXPECT_EQ(rec()->status[80], kStatusGiven);
    EXPECT_EQ(DataEntry.value_text, "1,234.5");
    EXPECT_EQ(DataEntry.prompt, "Enter Length");
    EXPECT_EQ(DataEntry.unit_text, "in");
    ASSERT_EQ(shown_after.size(), 1u);
    EXPECT_NE(shown_after[0].find("1,234.5"), std::string::npos) << shown_after[0];
    // The depth is -1 when no dialog is open, so 0 stands for one open dialog.
    EXPECT_EQ(depth_inside, 0);
    EXPECT_EQ(DialogStack.depth, -1);
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(ValueEntryTest, TheNotSetMarkerCannotBeTyped) {
    // The curve coefficients have no unit and no range: a typed -127 or 127 moves off the marker.
    type_value(4001, "-127");
    type_value(4002, "127");
    // The flow limit is needed for Use to succeed: a curve with coefficients and no limit is
    // refused, and so is a limit without coefficients.
    type_value(4005, "100");
    drive(49, plat::IDOK);
    EXPECT_EQ(run_input_dialog(nullptr, 49, kPumpCurveDialog, kCurveIds), 1);
    // The stored number lies 0.00005 nearer to zero than the typed one. That is enough for is_set
    // to tell it from the -127 that means not set.
    EXPECT_EQ(get_param(rec(), 126), -126.99995);
    EXPECT_EQ(get_param(rec(), 127), 126.99995);
    EXPECT_TRUE(is_set(get_param(rec(), 126)));
    EXPECT_EQ(rec()->status[126], kStatusGiven);
    EXPECT_EQ(script->log().back().caption, "Head/Flow Data");
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(DialogStack.depth, -1);
}

// Unlike a curve coefficient, a length has a range, so here -127 is refused outright and not moved
// off the marker. The parameter stays unset and is not marked as given.
TEST_F(ValueEntryTest, ALengthOutsideItsRangeIsRefusedAndTheValueDialogStaysOpen) {
    type_value(4007, "-127");
    drive(17, plat::IDCANCEL);
    open_pipe_dialog();
    EXPECT_TRUE(value_dialog_stayed_open);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text.rfind("Length must be greater than ", 0), 0u) << boxes->log()[0].text;
    EXPECT_FALSE(is_set(get_param(rec(), 80)));
    EXPECT_NE(rec()->status[80], kStatusGiven);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(ValueEntryTest, NumberTextsKeepTheirMeaningsAndNonNumbersAreRefused) {
    struct Case {
        const char* typed;
        double stored;          // feet
        const char* handed_back;
    };
    // Only the first point counts, so 1.2.3 becomes 1.23. Plain numbers lose needless zeros and
    // gain commas, while a number with an exponent comes back as typed.
    const Case accepted[] = {
        {"1,234.50", 1234.5, "1,234.5"}, {"1.2.3", 1.23, "1.23"},       {"1.50E+02", 150.0, "1.50E+02"},
        {"100.", 100.0, "100"},          {"  42  ", 42.0, "42"},      {"1234567", 1234567.0, "1,234,567"},
    };
    for (const Case& c : accepted) {
        reset_current_branch_records();
        boxes->clear_log();
        type_value(4007, c.typed);
        drive(17, plat::IDCANCEL);
        open_pipe_dialog();
        EXPECT_FALSE(value_dialog_stayed_open) << c.typed;
        EXPECT_NEAR(get_param(rec(), 80), c.stored, 1e-9) << c.typed;
        EXPECT_EQ(DataEntry.value_text, c.handed_back) << c.typed;
        EXPECT_EQ(boxes->count(), 0u) << c.typed;
    }
    // The first text has a letter O between its digits. The C library's strtod would read inf, nan
    // and 0x10 as numbers, and 1e999 is too large for a double, so these need a refusal of their
    // own.
    for (const char* typed : {"1O0", "12 ft", "abc", "-", "inf", "nan", "0x10", "1e999"}) {
        reset_current_branch_records();
        boxes->clear_log();
        type_value(4007, typed);
        drive(17, plat::IDCANCEL);
        open_pipe_dialog();
        EXPECT_TRUE(value_dialog_stayed_open) << typed;
        ASSERT_EQ(boxes->count(), 1u) << typed;
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        EXPECT_FALSE(is_set(get_param(rec(), 80))) << typed;
    }
}

TEST_F(ValueEntryTest, TheValueEditHoldsThirtyNineCharacters) {
    type_value(4007, std::string(45, '1'));
    drive(17, plat::IDCANCEL);
    open_pipe_dialog();
    EXPECT_EQ(typed_limit, kValueTextChars);
}

TEST_F(ValueEntryTest, TextParametersAreTakenAsTyped) {
    // A custom component's name keeps commas and points and is cut to 29 characters.
    current_record.kind = 9999;
    type_value(4001, "Line 4, rev.2.1 to the boiler house feed");
    drive(7014, plat::IDCANCEL);
    run_input_dialog(nullptr, 7014, kComponentDetailsDialog, {106, 81, 83, 95, 80, 11});
    EXPECT_STREQ(get_param_text(rec(), 106), std::string("Line 4, rev.2.1 to the boiler house feed").substr(0, 29).c_str());
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(ValueEntryTest, HazenWilliamsTakesTheCFactorForTheRoughness) {
    ProgramSettings.ProgramOptions |= kOptionHazenWilliams;
    type_value(4010, "140");
    drive(121, plat::IDCANCEL);
    current_record.kind = 100;
    run_input_dialog(nullptr, 121, kPipeDialog, kPipeIds);
    // The C factor is turned into a roughness: 0.021 / 140 = 0.00015. The next line checks the
    // plain number as well, so the formula is not its own only witness.
    EXPECT_NEAR(get_param(rec(), 85), 0.021 / 140.0, 1e-15);
    EXPECT_NEAR(get_param(rec(), 85), 0.00015, 1e-15);
    EXPECT_EQ(rec()->status[85], kStatusGiven);
}

TEST_F(ValueEntryTest, CancelInTheValueDialogChangesNothing) {
    give(80, 25.0);
    script->add(17, [](plat::Dialog& d) {
        plat::DialogScript* s = plat::dialog_script();
        // The inner script is queued before button 4007 is pressed, because that press runs the
        // Data Input dialog to its end before it returns.
        s->add(kDataInputResource, [](plat::Dialog& v) {
            EXPECT_EQ(v.item_text(202), "25");
            EXPECT_EQ(v.item_text(201), "Enter Length");
            v.control(202).put_text("30");
            v.press(plat::IDCANCEL);
        });
        d.press(4007);
        d.press(plat::IDCANCEL);
    });
    open_pipe_dialog();
    EXPECT_EQ(get_param(rec(), 80), 25.0);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(ValueEntryTest, TheUnitsButtonOfAValueWithoutUnitsSaysSo) {
    script->add(49, [](plat::Dialog& d) {
        plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) {
            v.press(203);
            // The message does not close the value dialog, so the script still has to cancel it.
            v.press(plat::IDCANCEL);
        });
        d.press(4001);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 49, kPumpCurveDialog, kCurveIds);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "There are no units for this item.");
    EXPECT_EQ(boxes->log()[0].caption, "Error");
}

TEST_F(ValueEntryTest, AChosenUnitChangesPromptAndUnitButNotTheTypedNumber) {
    dialog_seams().select_unit = [](plat::Window&, int, int) -> std::optional<int> { return 8; };   // m
    script->add(17, [](plat::Dialog& d) {
        plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) {
            // The number is typed before the unit is changed, to show that the change gives it a
            // new meaning and does not convert it: 10 stays 10 and is stored as 10 m, about 32.81
            // ft.
            v.control(202).put_text("10");
            v.press(203);
            EXPECT_EQ(v.item_text(204), "m");
            EXPECT_EQ(v.item_text(202), "10");
            v.press(plat::IDOK);
        });
        d.press(4007);
        d.press(plat::IDCANCEL);
    });
    open_pipe_dialog();
    EXPECT_NEAR(get_param(rec(), 80), 10.0 / 0.3048, 1e-9);
}
