// Plain defaults of the calculations' seams, and the program-wide values they share.
#include "calc/calc_seams.h"

#include "fluids/number_text.h"
#include "model/branch.h"
#include "model/elements.h"

#include <cctype>

PermittedDiameterRangeRecord PermittedDiameterRange;
ComponentCalcStateRecord ComponentCalcState;

void reset_calc_values() {
    PermittedDiameterRange = PermittedDiameterRangeRecord{};
    ComponentCalcState = ComponentCalcStateRecord{};
}

namespace {

void install_defaults(CalcSeams& s) {
    s.pump_or_regulator_kind = default_pump_or_regulator_kind;
    s.fluid_state_branch = [] { return 0; };
    s.chosen_fluid_state_end = [] { return -127; };
    s.check_valve_change_flag = [] { return 0; };
    s.simultaneous_equation_count = [] { return 0; };
    s.note_element_value = [](float) {};
    s.value_entry_context = [] { return ValueEntryContext{}; };
    s.entry_dialog = []() -> const plat::Window* { return nullptr; };
    s.tidy_number_text = ::tidy_number_text;
    s.group_thousands = [](std::string& text) { ::group_thousands(text); };
}

}  // namespace

CalcSeams& calc_seams() {
    static CalcSeams seams = [] {
        CalcSeams s;
        install_defaults(s);
        return s;
    }();
    return seams;
}

void reset_calc_seams() { install_defaults(calc_seams()); }

int default_pump_or_regulator_kind(const BRANCH* rec) {
    if (!rec) return 0;
    for (const BRANCH* r = rec->next; r && r->kind != 0 && r->kind != 10; r = r->next) {
        if (r->kind == 1200 || r->kind == 9996) return r->sub_kind == 1210 ? 1 : 2;
        if (r->kind == 1300 && r->opening > 0.0) return 1;
        if (r == rec) break;   // a branch closed into a ring
    }
    return 0;
}

int fluid_node_mark(const NetworkElement& e) { return e.fluid_state_defined; }

int current_branch_number() { return Network.CurrentElement; }

int network_item_count() { return Network.ElementCount; }
