// The catalogue dialogs behind the data dialogs' buttons: a parameter's unit button opens the
// unit choice and the dialog shows the chosen unit.
#include "catalogue_fixture.h"

#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/unit_dialogs.h"
#include "model/seams.h"

using CatalogueSeamTest = CatalogueTest;

TEST_F(CatalogueSeamTest, AUnitButtonShowsTheChosenUnit) {
    reset_dialog_stack();
    install_catalogue_dialog_seams();
    current_record.kind = 100;
    std::string before, after;
    script->add(17, [&](plat::Dialog& d) {
        before = d.item_text(5007);
        d.press(5007);   // the length's unit button
        after = d.item_text(5007);
        d.press(plat::IDCANCEL);
    });
    script->add(kUnitSelectionResource, [](plat::Dialog& d) {
        const int i = d.control(84).find_item_exact("m");
        ASSERT_GE(i, 0);
        d.control(84).choose_item(i);
        d.press(plat::IDOK);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_EQ(before, "ft");
    EXPECT_EQ(after, "m");
    EXPECT_EQ(get_unit_name(ParameterUnits[80].category, ParameterUnits[80].display_row, 1), "m");
    reset_dialog_stack();
}
