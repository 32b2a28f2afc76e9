// The unit dialogs driven as the user does: unit choices with and without "Change everywhere",
// decimal digits, the presets and the converter.
#include "catalogue_fixture.h"

#include "dialogs/unit_dialogs.h"

using UnitDialogTest = CatalogueTest;

namespace {
// Gives an index into UnitTables.slots, or -1 when no slot has the name; callers must check it
// before use. With duplicate names the first slot wins.
int slot_named(const std::string& name) {
    for (size_t s = 0; s < UnitTables.slots.size(); ++s)
        if (UnitTables.slots[s].category_name == name) return static_cast<int>(s);
    return -1;
}
// Rows count from 0 within one category, so the result can be compared with display_row only for
// parameters of that same category. It is -1 when the name is not found.
int row_of(int category, const std::string& name) {
    for (int r = 0; r < category_unit_count(category, 1); ++r)
        if (get_unit_name(category, r, 1) == name) return r;
    return -1;
}
void choose(plat::Dialog& d, int list, const std::string& text) {
    const int i = d.control(list).find_item_exact(text);
    ASSERT_GE(i, 0) << text;
    d.control(list).choose_item(i);
}
}  // namespace

// The cases run in order on the same parameters, each starting from what the last one left. From 2
// decimals and width 8, "3" gives 3 and 9, the width growing by the one added digit. "7" and "-1"
// lie outside 0 to 6 and change nothing. "1" takes two digits away, so the width falls from 9 to
// 7.
TEST_F(UnitDialogTest, DecimalDigitsSetTheParameterAndItsTwin) {
    ParameterUnits[91].width = ParameterUnits[118].width = 8;
    ParameterUnits[91].decimals = ParameterUnits[118].decimals = 2;
    struct Case {
        std::string typed;
        int decimals, width;
    };
    for (const Case& c : {Case{"3", 3, 9}, Case{"7", 3, 9}, Case{"-1", 3, 9}, Case{"1", 1, 7}}) {
        std::string initial;
        // Answers the input box in place of the user. It holds c and initial by reference, which
        // is sound because the dialog runs and ends within the same turn of the loop.
        catalogue_seams().input_text = [&](const std::string& caption, const std::string& prompt,
                                           const std::string& shown, int max_chars) -> std::optional<std::string> {
            EXPECT_EQ(caption, "Decimal Digits");
            EXPECT_EQ(prompt, "Enter Number of Decimal Digits (0-6)");
            EXPECT_EQ(max_chars, 20);
            initial = shown;
            return c.typed;
        };
        script->add(kUnitSelectionResource, [](plat::Dialog& d) {
            d.press(7012);
            // The dialog is left by Cancel, yet the new digits are expected to stay: they take
            // effect when entered, not on OK.
            d.press(plat::IDCANCEL);
        });
        run_unit_selection(nullptr, 91, kUnitModeParameter, 0);
        // Only 91 was edited; 118 must follow it in every case, the refused ones included.
        for (int id : {91, 118}) {
            EXPECT_EQ(ParameterUnits[id].decimals, c.decimals) << "typed " << c.typed << " id " << id;
            EXPECT_EQ(ParameterUnits[id].width, c.width) << "typed " << c.typed << " id " << id;
        }
    }
}

TEST_F(UnitDialogTest, AParameterUnitChoiceReachesItsTwinOrTheWholeCategory) {
    const int celsius = row_of(kUnitCategoryTemperature, "deg C");
    ASSERT_GE(celsius, 0);
    // Without "Change everywhere": the inlet and outlet temperatures only.
    script->add(kUnitSelectionResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Unit Selections");
        choose(d, 84, "deg C");
        fs::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
        EXPECT_TRUE(d.grab_to_png(std::string(PVN_BINARY_DIR) + "/pictures/unit_selection.png"));
        d.press(plat::IDOK);
    });
    // Starts from a pure system, so that the move to the mixed one after a single parameter
    // changes can be seen.
    UnitSystem = kUnitSystemUs;
    run_unit_selection(nullptr, 0, kUnitModeParameter, 0);
    EXPECT_EQ(UnitSystem, kUnitSystemMixed);
    EXPECT_EQ(ParameterUnits[0].display_row, celsius);
    EXPECT_EQ(ParameterUnits[25].display_row, celsius);
    // Counts the other temperatures as well as the changed ones, since "none changed" would prove
    // nothing if there were none to change.
    int other_temperatures = 0, changed = 0;
    for (int p = 0; p < kParameterUnitCount; ++p)
        if (p != 0 && p != 25 && ParameterUnits[p].category == kUnitCategoryTemperature) {
            ++other_temperatures;
            if (ParameterUnits[p].display_row == celsius) ++changed;
        }
    ASSERT_GT(other_temperatures, 0);
    EXPECT_EQ(changed, 0);

    // With it: every temperature, never a temperature difference.
    reset_parameter_units();
    // Snapshot of the temperature differences in parameter order, taken after the reset and before
    // the dialog, to show later that they were left alone.
    std::vector<int16_t> differences;
    for (int p = 0; p < kParameterUnitCount; ++p)
        if (ParameterUnits[p].category == kUnitCategoryTempDifference) differences.push_back(ParameterUnits[p].display_row);
    script->add(kUnitSelectionResource, [](plat::Dialog& d) {
        choose(d, 84, "deg C");
        d.check_item(105);
        d.press(plat::IDOK);
    });
    run_unit_selection(nullptr, 0, kUnitModeParameter, 0);
    // Moves on only at a temperature difference, so it walks the snapshot in the order it was
    // filled. This relies on the dialog leaving each parameter's category as it was.
    size_t k = 0;
    for (int p = 0; p < kParameterUnitCount; ++p) {
        if (ParameterUnits[p].category == kUnitCategoryTemperature) {
            EXPECT_EQ(ParameterUnits[p].display_row, celsius) << p;
        }
        if (ParameterUnits[p].category == kUnitCategoryTempDifference) {
            EXPECT_EQ(ParameterUnits[p].display_row, differences[k++]) << p;
        }
    }
}

// In entry mode the chosen row comes back as the return value and the caller decides what to do
// with it; the parameter's own display row must not move.
TEST_F(UnitDialogTest, TheEntryUnitChoiceGivesTheRowAndStoresNothing) {
    const int16_t before = ParameterUnits[0].display_row;
    script->add(kUnitChoicesResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "UNIT CHOICES");
        choose(d, 84, "deg C");
        d.press(plat::IDOK);
    });
    EXPECT_EQ(run_unit_selection(nullptr, 0, kUnitModeEntry, 0), row_of(kUnitCategoryTemperature, "deg C"));
    EXPECT_EQ(ParameterUnits[0].display_row, before);
}

TEST_F(UnitDialogTest, ThePresetsCloseTheDialogInPresetMode) {
    // The preset button is the only press: there is no OK or Cancel, so the dialog has to close by
    // itself. The log entry confirms that it was not left open.
    script->add(kUnitSelectionResource, [](plat::Dialog& d) { d.press(206); });
    run_unit_selection(nullptr, 0, kUnitModeParameter, 0);
    EXPECT_EQ(UnitDialogContext.mode, kUnitModePreset);
    EXPECT_EQ(UnitSystem, kUnitSystemMetric);
    ASSERT_EQ(script->log().size(), 1u);
    EXPECT_FALSE(script->log()[0].left_open);
}

TEST_F(UnitDialogTest, TheConverterTurnsOneHundredDegreesCelsiusInto212) {
    // The converter takes a slot index, not a category constant, so the slot is looked up by its
    // name.
    const int slot = slot_named("Temperature");
    ASSERT_GE(slot, 0);
    std::string caption;
    script->add(kUnitConversionResource, [&](plat::Dialog& d) {
        caption = d.text();
        choose(d, 101, "deg C");
        choose(d, 102, "deg F");
        fs::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
        EXPECT_TRUE(d.grab_to_png(std::string(PVN_BINARY_DIR) + "/pictures/unit_converter.png"));
        d.press(plat::IDOK);   // the value dialog opens on top; the converter stays
        d.press(plat::IDCANCEL);
    });
    // Answers the value dialog that OK in the converter opens. Its prompt names the unit converted
    // from, here the choice made in list 101.
    script->add(kConvertInputResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(201), "Enter deg C");
        d.set_item_text(202, "100");
        d.press(plat::IDOK);
    });
    run_unit_conversion(nullptr, slot);
    EXPECT_EQ(caption, "Unit Conversions for Temperature");
    const auto shown = boxes->with_caption("Conversion Results");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "100 deg C = 212 deg F");
    // The style is a set of flags, so the icon is tested with a mask and other flags may be
    // present.
    EXPECT_TRUE(shown[0].style & plat::MB_ICONINFORMATION);
}

// Plain figures lose their trailing zeros and gain thousands separators: 1234.5678 reads
// 1,234.5678. 0.01234567 is rounded to six decimals, 0.012346. Zero and 2.5e7 take the exponent
// form with eight decimals.
TEST_F(UnitDialogTest, ResultTextsFollowTheirMagnitude) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{0.0, "0.00000000E+00"}, Case{212.0, "212"}, Case{1234.5678, "1,234.5678"},
                          Case{2.5e7, "2.50000000E+07"}, Case{0.5, "0.5"}, Case{0.01234567, "0.012346"},
                          Case{-127.0, "-127"}})
        EXPECT_EQ(conversion_result_text(c.value), c.text) << c.value;
}

// OK on an empty field must leave the dialog open, which lets the same script type a value and
// press OK again. The comma in "1,000.50" is accepted as a separator, giving 1000.5, and the text
// is rewritten without its last zero.
TEST_F(UnitDialogTest, AnEmptyValueKeepsTheInputOpen) {
    script->add(kConvertInputResource, [](plat::Dialog& d) {
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        d.set_item_text(202, "1,000.50");
        d.press(plat::IDOK);
    });
    ConvertInputDialog input(nullptr, "Enter ft");
    EXPECT_EQ(input.Execute(), plat::IDOK);
    EXPECT_DOUBLE_EQ(input.value, 1000.5);
    EXPECT_EQ(input.text, "1,000.5");
}

TEST_F(UnitDialogTest, TheCategoryListOpensTheConverterForTheChosenCategory) {
    std::string caption;
    script->add(kUnitCategoriesResource, [](plat::Dialog& d) {
        const plat::Control& list = d.control(102);
        EXPECT_GE(list.find_item_exact("Add New Unit Category"), 0);
        choose(d, 102, "Length");
        d.press(plat::IDOK);
        // The converter has opened and been cancelled by now; the category list stays open beneath
        // it and needs a Cancel of its own.
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    script->add(kUnitConversionResource, [&](plat::Dialog& d) {
        caption = d.text();
        d.press(plat::IDCANCEL);
    });
    ConvertCatDialog categories(nullptr);
    categories.Execute();
    EXPECT_EQ(caption, "Unit Conversions for Length");
}
