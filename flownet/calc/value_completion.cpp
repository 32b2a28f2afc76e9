// The frame of the value completion, its one-time preparation and the fluid, state and flow rules
// of each pass. The resistance and pressure balance rules of the pass are in balance_rules.cpp.
#include "calc/value_completion.h"

#include "calc/blocked.h"
#include "calc/calc_seams.h"
#include "calc/completion_rules.h"
#include "calc/component_solve.h"
#include "calc/friction.h"
#include "fluids/fluid_props.h"
#include "fluids/units.h"
#include "fluids/water_state.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"

#include <cmath>
#include <cstring>
#include <string>

CompletionStateRecord CompletionState;

// The balance rules of a pass with the fluid name read when the record was taken (balance_rules.cpp).
void run_balance_rules(CompletionPass& pass, const std::string& fluid);

void reset_completion_state() { CompletionState = CompletionStateRecord{}; }

namespace {

constexpr double kPi = 3.14159265;
constexpr double kRankine = 459.67;
constexpr double kGasLaw = 10.731458333333332;
constexpr double kAirWeight = 28.9644;
constexpr int kMaxPasses = 20;

BRANCH* C() { return &calc_record; }
double p(int id) { return get_param(C(), id); }
bool has(int id) { return is_set(get_param(C(), id)); }
void put(int id, double v) { set_param(C(), id, v); }
int16_t status_of(int id) { return C()->status[id]; }

// A computed value that would read as "not set" is moved just off the marker.
double settled(double v) { return std::fabs(v + 127.0) <= 1e-8 ? -126.99995 : v; }

// Unit helpers; each gives -127 when the unit files lack the row.
double sg_of(double rho) { return convert_units(9, 1, 6, rho, 1); }
double rho_of(double sg) { return convert_units(9, 6, 1, sg, 1); }
double cfs(double q) { return convert_units(6, 4, 0, q, 1); }
double from_cfs(double x) { return convert_units(6, 0, 4, x, 1); }
double cfm(double q) { return convert_units(6, 4, 1, q, 1); }
double from_cfm(double x) { return convert_units(6, 1, 4, x, 1); }

// The copies of the record into the calculation record and back, inside the calculation's own
// busy level: a busy level of the copy's own, opened and closed within it, would change nothing,
// and each copy would pay for two calls through the seams.
void take_whole_record(BRANCH* to, const BRANCH* from) {
    if (to != from) static_cast<BRANCH_DATA&>(*to) = static_cast<const BRANCH_DATA&>(*from);
}

bool tee_leg_item(const BRANCH* rec) {
    const char* name = rec->component_name;
    if (std::strncmp(name, "TEE_LEG", 7) != 0) return false;
    return (name[7] == ' ' || static_cast<unsigned char>(name[7]) == 0xDE) && std::strcmp(name + 8, "BCH1-4") == 0;
}

int network_fluid_flag() {
    const int number = calc_seams().fluid_state_branch();
    if (number == 0) return 0;
    const NetworkElement* e = find_element(number, 0);
    return e && e->fluid_state_end >= 1 ? 1 : 0;
}

// The density at standard conditions; -127 when it cannot be formed.
double standard_density(const std::string& fluid) {
    const double tb = SolutionSettings.standard_base_temperature;
    if (fluid == "CUSTOMGAS") {
        if (!has(48)) return kNotSet;
        return 0.002636 * p(48) * 519.67 / (tb + kRankine);
    }
    return fluid_density(fluid, tb, 14.696, p(48));
}

// ---- rule helpers ----

struct Rules {
    CompletionPass& pass;
    // Stores a value and counts the rule as a change.
    void fill(int id, double v) const {
        put(id, v);
        pass.changed = 1;
    }
    // Stores a value that counts only when it is set.
    void fill_counted(int id, double v) const {
        put(id, v);
        if (is_set(v)) pass.changed = 1;
    }
};

bool ok(double v) { return is_set(v); }

// ---- preparation ----

void prepare_elevations(BRANCH* c) {
    if (has(12) && has(37) && !has(46)) put(46, settled(p(37) - p(12)));
    else if (has(12) && !has(37) && c->kind != 10) put(37, p(12));
    else if (has(37) && !has(12) && c->kind != 10) put(12, 0.0);   // the outlet elevation now stands above the new zero
    else if (!has(12) && !has(37)) {
        put(12, 0.0);
        put(37, 0.0);
    }
    if (tee_leg_item(c)) {
        put(37, p(12));
        put(46, 0.0);
    }
}

void standing_liquid(BRANCH* c) {
    if (c->fluid_type != 3 || !has(13) || std::fabs(p(13)) > 1e-12 || !has(46) || !has(3) || has(91)) return;
    const int idle = has_idle_pump_without_k(c), shut = is_shut_component(c);
    if (!idle && !shut) {
        if (has(1) && !has(26)) put(26, p(1) - p(46) * p(3) / 144.0);
        else if (has(26) && !has(1)) put(1, p(26) + p(46) * p(3) / 144.0);
    }
    const bool open_component = c->kind != 10 && c->opening > 0.0 && !idle;
    const bool open_branch = c->kind == 10 && !idle && !component_solve_seams().branch_has_shut_component();
    if ((open_component || open_branch) && !has(92)) put(92, 0.0);
}

double smallest_flow(double w) { return std::fabs(w) < 1e-12 ? (w > 0.0 ? 1e-12 : -1e-12) : w; }

void copy_state(int from_first, int to_first, bool with_temperature) {
    // inlet ids 0, 3, 4, 5, 6, 7, 8 and their outlet twins 25, 28, 29, 30, 31, 32, 33
    static constexpr int kInlet[] = {3, 4, 7, 5, 8, 6};
    static constexpr int kOutlet[] = {28, 29, 32, 30, 33, 31};
    if (with_temperature) put(to_first, p(from_first));
    // The two directions the preparation copies are spelled out, so that every id is a constant
    // and comes down to its field.
    if (from_first == 0 && to_first != 0) {
#pragma GCC unroll 6
        for (int i = 0; i < 6; ++i) put(kOutlet[i], p(kInlet[i]));
        return;
    }
    if (from_first != 0 && to_first == 0) {
#pragma GCC unroll 6
        for (int i = 0; i < 6; ++i) put(kInlet[i], p(kOutlet[i]));
        return;
    }
    const int* from = from_first == 0 ? kInlet : kOutlet;
    const int* to = to_first == 0 ? kInlet : kOutlet;
    for (int i = 0; i < 6; ++i) put(to[i], p(from[i]));
}

// The density of a gas state given by its temperature and pressure, worked out before the state
// is handed to its end: a state re-entered after a pressure change has none yet. Water and steam
// states are evaluated by the water rules instead.
void gas_state_density(const std::string& fluid) {
    if (fluid.empty() || fluid == "WATER" || has(97) || has(98) || !has(50) || !has(51)) return;
    double z = kNotSet;
    double rho = kNotSet;
    if (fluid == "CUSTOMGAS") {
        if (has(48)) rho = p(48) * p(51) / (kGasLaw * (p(50) + kRankine));
    } else {
        rho = fluid_density(fluid, p(50), p(51), p(48), &z);
    }
    if (!ok(rho) || rho <= 0.0) return;
    put(98, rho);
    put(97, 1.0 / rho);
    if (fluid != "CUSTOMGAS") put(24, z);
}

void prepare_fluid_state(BRANCH* c, const std::string& fluid) {
    if (c->fluid_changed == 1 && (c->fluid_type == 1 || c->fluid_type == 2)) gas_state_density(fluid);
    if (c->fluid_changed == 1) {
        switch (c->fluid_type) {
        case 3:
            if (has(50)) {
                put(0, p(50));
                put(25, p(50));
            }
            put(3, p(98)), put(28, p(98));
            put(7, p(96)), put(32, p(96));
            put(4, p(97)), put(29, p(97));
            put(5, p(99)), put(30, p(99));
            put(8, p(100)), put(33, p(100));
            put(6, p(102)), put(31, p(102));
            c->fluid_changed = 0;
            break;
        case 1:
            put(0, p(50)), put(1, p(51)), put(3, p(98)), put(4, p(97));
            put(5, p(99)), put(6, p(102)), put(7, p(96)), put(8, p(100));
            if (!(has(25) && has(26))) {
                put(25, ProgramSettings.gas_method == 1 ? kNotSet : p(0));
                for (int id : {26, 28, 29, 30, 31, 32, 33}) put(id, kNotSet);
            }
            c->fluid_changed = 0;
            break;
        case 2:
            put(25, p(50)), put(26, p(51)), put(28, p(98)), put(29, p(97));
            put(30, p(99)), put(31, p(102)), put(32, p(96)), put(33, p(100));
            if (!(has(0) && has(1))) {
                put(0, ProgramSettings.gas_method == 1 ? kNotSet : p(25));
                for (int id : {1, 3, 4, 5, 6, 7, 8}) put(id, kNotSet);
            }
            c->fluid_changed = 0;
            break;
        default:
            break;
        }
        return;
    }
    if (c->fluid_type != 3) return;
    if (has(0) || fluid == "CLIQUID") copy_state(0, 25, true);
    else if (has(25)) copy_state(25, 0, true);
    else if (has(3)) copy_state(0, 25, false);
    else if (has(28)) copy_state(25, 0, false);
}

void prepare(BRANCH* c, const std::string& fluid) {
    prepare_elevations(c);
    if (has(1) && has(26) && !has(91)) {
        const double d = p(1) - p(26);
        put(91, d == 0.0 ? 1e-12 : settled(d));
    }
    standing_liquid(c);
    if (status_of(91) == kStatusGiven && std::fabs(p(91) + 127.0) <= 1e-8) put(91, -126.99995);
    if (has(13)) put(13, smallest_flow(p(13)));
    if (has(38)) put(38, smallest_flow(p(38)));
    if (has(17) && !has(34)) put(34, p(17));
    if (has(34) && !has(17)) put(17, p(34));
    if (has(34) && !fluid.empty() && fluid != "WATER" && has(48) && !has(13)) {
        const double rho = standard_density(fluid);
        if (ok(rho)) put(13, 60.0 * p(34) * rho);
    }
    water_state_error = 0;
    if (status_of(46) != kStatusGiven && c->kind != 100 && c->kind != 10) put(37, p(12));
    if (c->kind == 100 && has(46) && has(12)) put(37, p(12) + p(46));
    if (!has(36) && c->kind != 500 && c->kind != 600 && c->kind != 9999 && c->kind != 10) put(36, p(11));
    if (c->kind != 100 || c->sub_kind == 100) {
        put(70, has(11) ? kPi / 4.0 * p(11) * p(11) : kNotSet);
        if (has(36)) ComponentCalcState.outlet_flow_area = kPi / 4.0 * p(36) * p(36);
        else if (has(11)) ComponentCalcState.outlet_flow_area = p(70);
    } else {
        ComponentCalcState.outlet_flow_area = p(70);
    }
    if (fluid.empty())
        for (int id : {3, 7, 4, 5, 8, 6, 28, 32, 29, 30, 33, 31}) put(id, kNotSet);
    prepare_fluid_state(c, fluid);
}

// ---- the fluid, state and flow rules of a pass ----

void water_rules(const Rules& r, BRANCH* c) {
    const int phase = c->fluid_state_code;
    if ((phase == -127 || !has(50) || !has(51)) && water_state_error == 0) {
        water_state(c);
        if (c->fluid_changed == 1) {
            r.pass.changed = 1;
            c->fluid_changed = 0;
        }
    }
    if (has(50) && !has(54)) {
        store_water_properties(c);
        if (has(54)) r.pass.changed = 1;
    }
    if (has(51) && !has(55)) {
        store_water_properties(c);
        if (has(55)) r.pass.changed = 1;
    }
}

void fluid_property_rules(const Rules& r, BRANCH* c, const std::string& fluid) {
    if (!has(99) && has(50)) r.fill_counted(99, fluid_viscosity(fluid, p(50), p(51), 0));
    if (c->fluid_type != 3) return;
    if (!has(50) && has(99)) r.fill_counted(50, fluid_temperature_for_viscosity(fluid, p(99)));
    if (status_of(98) != kStatusGiven && status_of(97) != kStatusGiven && status_of(49) != kStatusGiven && !has(98) &&
        has(50))
        r.fill_counted(98, fluid_density(fluid, p(50), kNotSet, kNotSet));
    if (!has(50) && has(98)) r.fill_counted(50, fluid_temperature_for_density(fluid, p(98)));
}

void gas_state_rules(const Rules& r, BRANCH* c, const std::string& fluid) {
    if (c->fluid_changed != 0 || fluid.empty() || c->fluid_type == 3) return;
    if (!has(50) && has(48) && has(51) && has(97)) {
        r.fill(50, p(48) * p(51) * p(97) / kGasLaw - kRankine);
        put(24, kNotSet);
    }
    if (!has(51) && has(50) && has(48) && has(97)) {
        r.fill(51, (p(50) + kRankine) * kGasLaw / (p(48) * p(97)));
        put(24, kNotSet);
    }
    if (has(97) || !has(50) || !has(51)) return;
    if (fluid == "CUSTOMGAS" || (p(24) == -127.0 && status_of(23) == kStatusGiven)) {
        if (has(48)) r.fill(97, (p(50) + kRankine) * kGasLaw / (p(48) * p(51)));
        return;
    }
    double z = kNotSet;
    const double rho = fluid_density(fluid, p(50), p(51), p(48), &z);
    // A failed lookup leaves the specific volume open rather than storing the reciprocal of the marker.
    if (!ok(rho) || rho == 0.0) return;
    r.fill(97, 1.0 / rho);
    put(24, z);
    if (z == -127.0) C()->status[23] = kStatusComputed;
}

void standard_flow_rules(const Rules& r, BRANCH* c, const std::string& fluid, bool is_water) {
    if (is_water) return;
    const bool gas_side = c->fluid_type != 3 || r.pass.network_fluid == 1;
    double rho_std = kNotSet;
    auto standard = [&] {
        if (!ok(rho_std)) rho_std = standard_density(fluid);
        return ok(rho_std) && rho_std != 0.0;
    };
    // The standard volumetric flow from the inlet flow and density against the density at standard
    // conditions, and back. Only a gas has one, or a liquid whose state the network's fluid node
    // gives; the way back asks neither.
    if (gas_side && !has(34) && has(14) && has(3) && standard()) {
        const double q = cfm(p(14));
        if (ok(q)) r.fill(34, q * p(3) / rho_std);
    }
    if (!has(14) && has(34) && has(3) && p(3) != 0.0 && standard()) {
        const double q = from_cfm(p(34) / (p(3) / rho_std));
        if (ok(q)) r.fill(14, q);
    }
    // The same at the outlet: the outlet flow gives the outlet's standard flow (17), or the standard
    // flow while that is still open, and either gives the outlet flow back.
    if (gas_side && has(39) && has(28) && standard()) {
        const double q = cfm(p(39));
        if (ok(q)) {
            const double v = q * p(28) / rho_std;
            if (!has(17)) r.fill(17, v);
            else if (!has(34)) r.fill(34, v);
        }
    }
    if (!has(39) && has(28) && p(28) != 0.0) {
        if (has(17) && standard()) {
            const double q = from_cfm(p(17) / (p(28) / rho_std));
            if (ok(q)) r.fill(39, q);
        } else if (has(34) && standard()) {
            const double q = from_cfm(p(34) / (p(28) / rho_std));
            if (ok(q)) r.fill(39, q);
        }
    }
}

void velocity_rules(const Rules& r, BRANCH* c) {
    if (c->fluid_type == 3 && has(11) && has(36)) {
        if (!has(40) && has(15)) {
            const double ratio = p(11) / p(36);
            r.fill(40, ratio * ratio * p(15));
            put(43, kNotSet);
        }
        if (!has(15) && has(40)) {
            const double ratio = p(36) / p(11);
            r.fill(15, ratio * ratio * p(40));
            put(42, kNotSet);
        }
    }
    const double a = ComponentCalcState.outlet_flow_area;
    if (!has(15) && has(14) && has(70)) {
        const double q = cfs(p(14));
        if (ok(q)) {
            r.fill(15, q / (p(70) / 144.0));
            put(42, kNotSet);
        }
    }
    if (!has(14) && has(70) && has(15) && ok(from_cfs(1.0))) r.fill(14, from_cfs(p(70) / 144.0 * p(15)));
    if (!has(40) && has(39) && ok(a)) {
        const double q = cfs(p(39));
        if (ok(q)) {
            r.fill(40, q / (a / 144.0));
            put(43, kNotSet);
        }
    }
    if (!has(39) && has(40) && ok(a) && ok(from_cfs(1.0))) r.fill(39, from_cfs(a / 144.0 * p(40)));
}

void friction_rules(const Rules& r, BRANCH* c) {
    if (!has(86)) r.fill_counted(86, reynolds_number(p(11), p(15), p(3), p(5)));
    if (!has(87)) r.fill_counted(87, friction_factor_at(c->kind, p(11), p(86), p(84)));
    if (!has(82)) put(82, friction_factor(c->kind, p(11), p(84)));
    if (c->kind != 100 && c->kind != 9997 && !has(87) && has(82)) r.fill(87, p(82));
}

void viscosity_and_flow_rules(const Rules& r) {
    // None of the rules applies without both unit rows. Most passes find every value of these
    // rules known, so the rows are looked at only once a rule's values call for it (the answer
    // cannot change within the call: the rules do not touch the unit tables).
    int units = -1;
    auto units_ok = [&units] {
        if (units < 0) units = ok(sg_of(1.0)) && ok(cfs(1.0)) ? 1 : 0;
        return units == 1;
    };
    // Absolute and kinematic viscosity at each end, each from the other through the specific
    // gravity there; the two give the density back.
    if (!has(6) && has(5) && has(3) && units_ok()) r.fill(6, p(5) / sg_of(p(3)));
    if (!has(31) && has(30) && has(28) && units_ok()) r.fill(31, p(30) / sg_of(p(28)));
    if (!has(5) && has(3) && has(6) && units_ok()) r.fill(5, sg_of(p(3)) * p(6));
    if (!has(30) && has(28) && has(31) && units_ok()) r.fill(30, sg_of(p(28)) * p(31));
    if (!has(3) && has(5) && has(6) && units_ok()) r.fill(3, rho_of(p(5) / p(6)));
    if (!has(28) && has(30) && has(31) && units_ok()) r.fill(28, rho_of(p(30) / p(31)));
    // Mass flow (lb/h) from volumetric flow and density at each end, and back.
    if (!has(13) && has(14) && has(3) && units_ok()) r.fill(13, cfs(p(14)) * p(3) * 3600.0);
    if (!has(14) && has(13) && has(3) && units_ok()) r.fill(14, from_cfs(p(13) / (3600.0 * p(3))));
    if (!has(38) && has(39) && has(28) && units_ok()) r.fill(38, cfs(p(39)) * p(28) * 3600.0);
    if (!has(39) && has(38) && has(28) && units_ok()) r.fill(39, from_cfs(p(38) / (3600.0 * p(28))));
}

void reciprocal_rules(const Rules& r) {
    if (!has(3) && has(4)) r.fill(3, p(4) <= 1e-12 ? 1e16 : 1.0 / p(4));
    if (!has(4) && has(3)) r.fill(4, p(3) <= 1e-12 ? 1e16 : 1.0 / p(3));
    if (!has(28) && has(29)) r.fill(28, p(29) <= 1e-12 ? 1e16 : 1.0 / p(29));
    if (!has(29) && has(28)) r.fill(29, p(28) <= 1e-12 ? 1e16 : 1.0 / p(28));
}

// is_water: the fluid is "WATER", as the calculation found it once for all its passes (nothing in
// them names another fluid).
void fluid_state_and_flow_rules(CompletionPass& pass, BRANCH* c, const std::string& fluid, bool is_water) {
    const Rules r{pass};
    const int phase = c->fluid_state_code;
    if (is_water) water_rules(r, c);
    if (!fluid.empty()) fluid_property_rules(r, c, fluid);
    // Density and specific volume are reciprocals (a zero one gives 1e16, not a division by zero).
    if (!has(98) && has(97)) r.fill(98, p(97) == 0.0 ? 1e16 : 1.0 / p(97));
    if (!has(97) && has(98)) r.fill(97, p(98) == 0.0 ? 1e16 : 1.0 / p(98));
    // A liquid's specific gravity and density, each from the other, unless the network's fluid node
    // gives the state.
    if ((c->fluid_type == 3 || (is_water && phase == 1)) && pass.network_fluid == 0) {
        if (!has(49) && has(98) && p(98) != 0.0 && ok(sg_of(p(98)))) r.fill(49, sg_of(p(98)));
        if (!has(98) && has(49) && ok(rho_of(p(49)))) r.fill(98, rho_of(p(49)));
    }
    // A gas's specific gravity is its molecular weight over air's, and back.
    if ((c->fluid_type >= 0 && c->fluid_type <= 2) || (is_water && (phase == 2 || phase == 3))) {
        if (!has(49) && has(48)) r.fill(49, p(48) / kAirWeight);
        if (!has(48) && has(49)) r.fill(48, kAirWeight * p(49));
    }
    // Kinematic and absolute viscosity, each from the other through the specific gravity (looked up
    // only when one of the two is missing).
    if (has(98) && ((!has(102) && has(99)) || (!has(99) && has(102))) && ok(sg_of(p(98)))) {
        if (!has(102) && has(99)) r.fill(102, p(99) / sg_of(p(98)));
        if (!has(99) && has(102)) r.fill(99, sg_of(p(98)) * p(102));
    }
    // Against the saturation temperature (55): the degrees subcooled or superheated give the
    // temperature, and the temperature gives whichever of them applies; exactly at saturation the
    // phase says which one is 0.
    if (has(55)) {
        if (!has(50) && has(57)) r.fill(50, p(55) - p(57));
        if (!has(50) && has(56)) r.fill(50, p(55) + p(56));
        if (has(50)) {
            if (p(55) > p(50) && !has(57)) r.fill(57, p(55) - p(50));
            if (p(50) > p(55) && !has(56)) r.fill(56, p(50) - p(55));
            if (p(50) == p(55)) {
                if (c->fluid_state_code == 2 && !has(56)) r.fill(56, 0.0);
                else if (c->fluid_state_code == 1 && !has(57)) r.fill(57, 0.0);
            }
        }
    }
    gas_state_rules(r, c, fluid);
    // No mass is lost along a component: the outlet's mass flow is the inlet's, and back.
    if (!has(38) && has(13)) r.fill(38, p(13));
    standard_flow_rules(r, c, fluid, is_water);
    if (!has(13) && has(38)) r.fill(13, p(38));
    velocity_rules(r, c);
    friction_rules(r, c);
    viscosity_and_flow_rules(r);
    reciprocal_rules(r);
}

}  // namespace

int is_shut_component(const BRANCH* rec) {
    if (!rec) return 0;
    if (rec->kind != 10) return rec->opening == 0.0 ? 1 : 0;
    for (const BRANCH* r = rec->next; r && r->kind != 10; r = r->next) {
        if (r->opening == 0.0) return 1;
        if (r->next == r) break;
    }
    return 0;
}

void calculate_component(BRANCH* rec) {
    if (!rec) return;
    auto& ms = model_seams();
    const int previous_busy = ms.begin_busy ? ms.begin_busy(500) : 0;
    take_whole_record(&calc_record, rec);
    BRANCH* c = C();
    CompletionPass pass;
    pass.changed = 1;
    pass.network_fluid = network_fluid_flag();
    int passes = 0;
    CompletionState.reversed_flow_retries = 0;
    ComponentCalcState.outlet_flow_area = kNotSet;
    ComponentSolveState.zero_drop_flag = 0;

    const std::string fluid = ext_file_name_part_held(c, 1);
    const bool is_water = fluid == "WATER";
    prepare(c, fluid);
    while (pass.changed == 1 && passes < kMaxPasses) {
        ++passes;
        pass.changed = 0;
        fluid_state_and_flow_rules(pass, c, fluid, is_water);
        run_balance_rules(pass, fluid);
    }
    CompletionState.last_pass_count = passes;
    take_whole_record(rec, c);
    if (ms.end_busy) ms.end_busy(previous_busy);
}
