// Putting a chosen component type or library entry into the current branch: the record is filled
// from its neighbour, its data dialog runs on the current-branch record, and the component is
// inserted or updated and the branch recalculated. Also the hardware totals along the branch and
// the head the pumping-power calculator starts from.
#pragma once
#include <functional>
#include <string>

struct BRANCH;
namespace plat {
class Window;
}

// One row of the component type table (the row is the type code of pickers and records).
struct ComponentTypeRow {
    int kind;
    int sub_kind;   // -127: none
    int selector;   // which data dialog the type needs
};
inline constexpr int kComponentTypeRows = 56;
const ComponentTypeRow& component_type_row(int row);

// The sizing limits that size lists and the diameter search honour (-127 open) and the search
// direction.
struct ComponentSizingRecord {
    double min_diameter = -127.0;
    double max_diameter = -127.0;
    int direction = 1;
};
extern ComponentSizingRecord ComponentSizing;

// The last deleted component, put back by Paste. (The size source of the first component of an
// empty branch, BranchSizeSource, lives beside the current-branch records: the editor fills it.)
extern BRANCH ComponentPasteRecord;

// What the selection needs of the shell and the solver; the shell installs them, tests fake them.
struct ComponentSelectionSeams {
    // The keyword line of a component in the hardware list.
    std::function<std::string(const BRANCH* rec)> component_keyword;
    // Recalculates one new record of the branch; solves the whole branch (edit modes).
    std::function<void(BRANCH* rec)> recalculate_record;
    std::function<void(plat::Window* parent)> calculate_branch;
};
ComponentSelectionSeams& component_selection_seams();
void reset_component_selection();

// 1 applied, 0 cancelled or nothing changed. DialogState.ComponentEditMode says what to do.
int apply_component_selection(plat::Window* parent, int row);
// Refills the hardware list of an open hardware dialog and the elevations along the branch.
void update_hardware_totals();
// The pump head of the current branch in ft, -127 when it cannot be told.
double branch_pump_head();

// Hands apply_component_selection to the catalogue dialogs.
void install_component_selection_seams();
