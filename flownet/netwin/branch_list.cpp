// The elevation prompt of the current branch.
#include "netwin/branch_list.h"

#include "fluids/param_units.h"
#include "fluids/units.h"

ValueEntryState ValueEntry;
std::function<int(ValueEntryState& state)> run_value_dialog;

// Fills the shared ValueEntry afresh, so no text of an earlier prompt survives, and hands it to
// the dialog by reference; a result other than 1 comes back as 0.
int enter_branch_elevation() {
    ValueEntry.parameter = 12;
    ValueEntry.unit_row = ParameterUnits[12].display_row;
    ValueEntry.prompt = "Enter Branch Inlet Elevation";
    ValueEntry.value_text.clear();
    ValueEntry.unit_text = get_unit_name(ParameterUnits[12].category, ValueEntry.unit_row, 1);
    if (!run_value_dialog) return 0;
    return run_value_dialog(ValueEntry) == 1 ? 1 : 0;
}
