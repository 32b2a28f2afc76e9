// What the dependent-parameter rules, the reversal, the compressible-flow formulas and the range
// checks ask of neighbouring subsystems (the network editor's fluid-state placement, the shell's
// branch walks and number texts, the network solver, the data-entry dialogs), as replaceable
// functions with plain defaults, and the program-wide values these calculations share.
// Tests install fakes and call reset_calc_seams() afterwards.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct BRANCH;

namespace plat {
class Window;
}

// The value being typed into the one-value entry dialog: its parameter id, the unit row the user
// entered it in and that unit's display name.
struct ValueEntryContext {
    int param_id = -127;
    int unit_row = 0;
    std::string unit_name;
};

struct CalcSeams {
    // The first pump or set control device after the record: 1 positive-displacement pump or
    // control valve, 2 another pump, 0 none.
    std::function<int(const BRANCH* rec)> pump_or_regulator_kind;
    // Element number of the branch whose end node carries the network's fluid state (0 none).
    std::function<int()> fluid_state_branch;
    // The end the user placed the fluid state on: 1 inlet, 2 outlet, -127 none.
    std::function<int()> chosen_fluid_state_end;
    // Set while the network solver holds a check valve against its state.
    std::function<int()> check_valve_change_flag;
    // Unknowns of the simultaneous network method's equation system.
    std::function<int()> simultaneous_equation_count;
    // Records a choked flow for the network element being solved.
    std::function<void(float value)> note_element_value;
    // The entry dialog's value context and its window (the owner of the range-check boxes).
    std::function<ValueEntryContext()> value_entry_context;
    std::function<const plat::Window*()> entry_dialog;
    // Number texts of the messages: trailing zeros dropped, thousands grouped.
    std::function<void(std::string& text, int keep_exponent)> tidy_number_text;
    std::function<void(std::string& text)> group_thousands;
};

CalcSeams& calc_seams();
void reset_calc_seams();

// The plain defaults, for tests that wrap them.
int default_pump_or_regulator_kind(const BRANCH* rec);

struct NetworkElement;
// The mark of a network branch whose end carries a fluid node or the fluid state (0 none).
int fluid_node_mark(const NetworkElement& e);

// The current branch number and the network's item count (0 when no network is open).
int current_branch_number();
int network_item_count();

// The smallest and largest inside diameter that the last pipe sizing permits; -127 when open.
struct PermittedDiameterRangeRecord {
    double smallest = -127.0;
    double largest = -127.0;
};
extern PermittedDiameterRangeRecord PermittedDiameterRange;

// Values the component calculation keeps between its steps: the outlet flow area (square inches)
// that pairs with the record's own inlet flow area (parameter 70).
struct ComponentCalcStateRecord {
    double outlet_flow_area = -127.0;
};
extern ComponentCalcStateRecord ComponentCalcState;

// Resets PermittedDiameterRange and ComponentCalcState.
void reset_calc_values();
