// The dependent-parameter rules of the fluid and its state: gas data, the state point, the water
// and steam properties, density and viscosity, and the branch-wide changes 1110 to 1112. When the
// user gives one more value of the state, the values that would over-specify it are cleared.
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/derive.h"
#include "calc/derive_rules.h"
#include "fluids/fluid_props.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"

#include <cmath>

namespace {

void set_phase(const DeriveContext& c, int phase) { c.w->fluid_state_code = static_cast<int16_t>(phase); }

void clear_all(const DeriveContext& c, std::initializer_list<int> ids) {
    for (int id : ids) c.clear(id);
}

bool volume_given(const DeriveContext& c) { return c.given(97) || c.given(98); }

// Two of parameters 50 and 51 and the gas volume (97 or 98) given: the third, which follows from
// them, is cleared.
void gas_rule(const DeriveContext& c) {
    if (c.given(50) && c.given(51)) clear_all(c, {97, 98});
    if (c.given(50) && volume_given(c)) c.clear(51);
    if (c.given(51) && volume_given(c)) c.clear(50);
}

void rule_9(const DeriveContext& c) {
    if (c.fluid() == "CUSTOMGAS" && c.given(48)) gas_rule(c);
    c.derive(113);
    c.w->fluid_changed = 0;
}

void rule_48(const DeriveContext& c) {
    c.clear(49);
    gas_rule(c);
    c.derive(113);
    c.w->fluid_changed = 0;
}

void rule_49(const DeriveContext& c) {
    if (c.fluid() == "CUSTOMGAS") {
        c.clear(48);
        if (c.given(50) && c.given(51)) clear_all(c, {97, 98, 99, 102});
        if (c.given(50) && volume_given(c)) clear_all(c, {51, 99, 102});
        if (c.given(51) && volume_given(c)) clear_all(c, {50, 99, 102});
        return;
    }
    clear_all(c, {97, 98});
    if (c.given(99)) c.clear(102);
    if (c.given(102)) c.clear(99);
}

// Water: the temperature (50) or the pressure (51) given, with `other` the remaining one of them.
void water_state_point(const DeriveContext& c, int other) {
    if (c.given(other)) {
        clear_all(c, {96, 97, 98, 49, 99, 102, 56, 57, 101});
        set_phase(c, -127);
    } else if (volume_given(c)) {
        clear_all(c, {other, 96, 56, 57, 99, 102, 101});
        set_phase(c, -127);
    } else if (c.given(96)) {
        clear_all(c, {other, 97, 98, 49, 56, 57, 99, 102, 101});
        set_phase(c, -127);
    } else if (c.given(56) || c.given(57) || c.w->fluid_state_code == 0) {
        clear_all(c, {other, 96, 97, 98, 49});
        if (!c.given(101)) {
            c.clear(101);
            set_phase(c, -127);
        }
        clear_all(c, {99, 102});
    }
    clear_saturation_values(c.w);
}

void rule_50(const DeriveContext& c) {
    const std::string fluid = c.fluid();
    if (fluid == "WATER") {
        water_state_point(c, 51);
    } else if (c.flow_type() != 3 && !fluid.empty()) {
        if (volume_given(c) && c.set(48)) c.clear(51);
        else if (c.set(51) && c.set(48)) clear_all(c, {97, 98});
        if (fluid != "CUSTOMGAS") clear_all(c, {99, 102});
    } else if (c.flow_type() == 3) {
        for (int id : {97, 98, 49, 99, 102}) c.clear_unless_given(id);
    }
    c.w->fluid_changed = 0;
}

void rule_51(const DeriveContext& c) {
    const std::string fluid = c.fluid();
    if (fluid == "WATER") water_state_point(c, 50);
    if (!fluid.empty() && c.flow_type() != 3) {
        const int chosen_end = calc_seams().chosen_fluid_state_end();
        const double p51 = c.p(51);
        if ((c.flow_type() == 1 || chosen_end == 1) &&
            ((c.set(26) && !(p51 > c.p(26))) || (c.set(91) && !(p51 > c.p(91))))) {
            clear_all(c, {26, 91, 92});
            clear_flow_parameters(c.w);
            c.derive(113);
        }
        if ((c.flow_type() == 2 || chosen_end == 2) && c.set(1) && !(p51 < c.p(1))) {
            clear_all(c, {1, 91, 92});
            clear_flow_parameters(c.w);
            c.derive(113);
        }
        if (volume_given(c) && c.set(48)) c.clear(50);
        else if (c.set(50) && c.set(48)) clear_all(c, {97, 98, 101});
        if (fluid != "CUSTOMGAS") clear_all(c, {99, 102});
    }
    c.w->fluid_changed = 0;
}

// Degrees superheated (56) and subcooled (57).
void rule_56_57(const DeriveContext& c, int id) {
    clear_all(c, {99, 102, 101, id == 56 ? 57 : 56});
    if (c.given(50)) clear_all(c, {51, 96, 49, 97, 98});
    else if (c.given(51)) clear_all(c, {50, 96, 49, 97, 98});
    else if (volume_given(c)) clear_all(c, {50, 51, 96});
    else if (c.given(96)) clear_all(c, {50, 51, 49, 97, 98});
    c.w->fluid_changed = 0;
    set_phase(c, id == 56 ? 2 : 1);
    clear_saturation_values(c.w);
}

void rule_101(const DeriveContext& c) {
    clear_all(c, {99, 102, 56, 57});
    if (c.given(50)) clear_all(c, {51, 96, 97, 98});
    else if (c.given(51)) clear_all(c, {50, 96, 97, 98});
    else if (c.given(96)) clear_all(c, {50, 51, 97, 98});
    else if (volume_given(c)) clear_all(c, {50, 51, 96});
    c.w->fluid_changed = 0;
    set_phase(c, 0);
    clear_saturation_values(c.w);
}

void rule_96(const DeriveContext& c) {
    clear_all(c, {99, 102});
    if (c.given(101)) {
        clear_all(c, {50, 51, 49, 97, 98});
    } else {
        c.clear(101);
        set_phase(c, -127);
        if (c.given(50)) clear_all(c, {51, 56, 57, 49, 97, 98});
        else if (c.given(51)) clear_all(c, {50, 56, 57, 49, 97, 98});
        else if (volume_given(c)) clear_all(c, {50, 51, 56, 57});
        else if (c.given(56) || c.given(57)) clear_all(c, {50, 51, 49, 97, 98});
    }
    c.w->fluid_changed = 0;
    clear_saturation_values(c.w);
}

// Specific volume (97) and density (98).
void rule_97_98(const DeriveContext& c, int id) {
    const int twin = id == 97 ? 98 : 97;
    const std::string fluid = c.fluid();
    c.clear(twin);
    if (c.flow_type() == 3) c.clear(49);
    c.clear_unless_given(101);
    if (c.given(99)) c.clear(102);
    if (c.given(102)) c.clear(99);
    if (fluid == "WATER") {
        if (c.given(50)) {
            clear_all(c, {51, 56, 57, 96, 99, 102});
            set_phase(c, -127);
        } else if (c.given(51)) {
            clear_all(c, {50, 56, 57, 96, 99, 102});
            set_phase(c, -127);
        } else if (c.given(56) || c.given(57)) {
            clear_all(c, {50, 51, 96, 99, 102});
            set_phase(c, -127);
        }
    }
    if (!fluid.empty()) {
        if (c.flow_type() != 3) {
            if (c.given(50) && c.set(48)) clear_all(c, {51, 99, 102});
            if (c.given(51) && c.set(48)) clear_all(c, {50, 99, 102});
        } else {
            if (!c.given(50)) {
                if (id == 98 || is_set(fluid_temperature_for_density(fluid, c.p(98)))) c.clear(50);
            }
            if (!c.given(99) && !c.given(102)) clear_all(c, {99, 102});
        }
    }
    c.w->fluid_changed = 0;
    clear_saturation_values(c.w);
}

// Absolute (99) and kinematic (102) viscosity.
void rule_99_102(const DeriveContext& c, int id) {
    const int twin = id == 99 ? 102 : 99;
    const bool incompressible = c.flow_type() == 3;
    if (id == 99 && ((c.given(49) && !incompressible) || volume_given(c))) c.clear(102);
    if (id == 102 && ((c.given(49) && incompressible) || volume_given(c))) c.clear(99);
    if (c.given(twin)) {
        if (incompressible) c.clear(49);
        clear_all(c, {97, 98});
    } else {
        c.clear(twin);
    }
    if (!incompressible) return;
    if (!c.given(50)) {
        c.clear(50);
    } else {
        if ((id == 99 || c.set(98)) && is_set(fluid_temperature_for_viscosity(c.fluid(), c.p(99)))) c.clear(50);
    }
    if (!c.given(97) && !c.given(98) && !c.given(49)) clear_all(c, {97, 98, 49});
}

// The fluid-node mark of the current branch's network element; a lone branch (no element) is
// treated as carrying its fluid state at the end its flow type names.
struct BranchElement {
    bool exists = false;
    int fluid_node_mark = 0;
};

BranchElement current_branch_element() {
    BranchElement b;
    if (const NetworkElement* e = find_element(current_branch_number(), 0)) {
        b.exists = true;
        b.fluid_node_mark = fluid_node_mark(*e);
    }
    return b;
}

void rule_1110(const DeriveContext& c) {
    BRANCH* w = c.w;
    const BranchElement e = current_branch_element();
    const bool has_fluid_node = !e.exists || e.fluid_node_mark > 0;
    if (e.exists && e.fluid_node_mark == 0) set_ext_file_name_part(w, 1, "");
    if (c.fluid().empty()) w->fluid_type = -127;

    const int ft = c.flow_type();
    if ((c.network_fluid_state || ft == 1 || ft == 2) && has_fluid_node) {
        if (ft == 1) c.clear_unless_given(26);
        else if (ft == 2) c.clear_unless_given(1);
    } else {
        c.clear_unless_given(1);
        c.clear_unless_given(26);
        if (ft != 3) clear_all(c, {3, 4, 5, 6, 7, 8, 28, 29, 30, 31, 32, 33});
    }
    c.clear_unless_given(91);
    if (w->kind == 200 && w->opening > 0.0 && calc_seams().check_valve_change_flag() == 0) w->option_code = 0;
    if (ft == 1 && !c.set(98) && c.given(26)) c.clear(91);
    if (ft == 2 && !c.set(98) && c.given(1)) c.clear(91);
    c.clear_unless_given(92);
    c.clear(44);
    if (ft != 3) {
        if (!has_fluid_node) clear_all(c, {0, 25});
        else if (ft == 1) c.clear(25);
        else c.clear(0);
    }
    c.derive(110);
}

void rule_1111(const DeriveContext& c) {
    clear_all(c, {0, 3, 4, 5, 6, 7, 8, 9, 25, 28, 29, 30, 31, 32, 33});
    c.w->fluid_type = -127;
    set_ext_file_name_part(c.w, 1, "");
    c.w->fluid_file[0] = '\0';
    c.derive(1110);
}

void rule_1112(const DeriveContext& c) {
    const double dp = get_param(c.w, 91);
    derive_dependent_parameters(c.w, 110, 0);
    if (c.w->kind != 10) return;
    const double spread = std::fabs((c.p(1) - c.p(26)) - dp) / (std::fabs(dp) + 1e-12);
    if (spread < get_param(c.w, 154)) set_param(c.w, 91, dp);
}

}  // namespace

bool apply_fluid_state_rule(const DeriveContext& c, int id) {
    switch (id) {
    case 9: rule_9(c); return true;
    case 48: rule_48(c); return true;
    case 49: rule_49(c); return true;
    case 50: rule_50(c); return true;
    case 51: rule_51(c); return true;
    case 56: case 57: rule_56_57(c, id); return true;
    case 96: rule_96(c); return true;
    case 97: case 98: rule_97_98(c, id); return true;
    case 99: case 102: rule_99_102(c, id); return true;
    case 101: rule_101(c); return true;
    case 1110: rule_1110(c); return true;
    case 1111: rule_1111(c); return true;
    case 1112: rule_1112(c); return true;
    default: return false;
    }
}
