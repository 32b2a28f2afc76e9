// Completion of calc_record during a component solution: viscosities and a pipe's K, the state at
// the other end from the known end and the two pressures, and the sonic limit of a gas component.
#include "calc/complete_params.h"

#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/compressible.h"
#include "calc/friction.h"
#include "calc/orifice.h"
#include "fluids/fluid_props.h"
#include "fluids/units.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

SonicLimitRecord SonicLimit;

void reset_sonic_limit() { SonicLimit = SonicLimitRecord{}; }

namespace {

constexpr double kPi = 3.14159265;
constexpr double kG = 32.174;
constexpr double kRankine = 459.67;
constexpr double kGasConstant = 1545.33;
constexpr double kGP = 4633.056;   // g times 144: psia and ft3/lb to (ft/s)^2
constexpr int kAreaCategory = 1;
constexpr int kVolumetricFlowCategory = 6;

BRANCH* C() { return &calc_record; }
double p(int id) { return get_param(C(), id); }
bool has(int id) { return is_set(get_param(C(), id)); }
void put(int id, double v) { set_param(C(), id, v); }

bool isothermal() { return ProgramSettings.gas_method == 0; }
bool adiabatic() { return ProgramSettings.gas_method == 1; }

std::string fluid_name() { return ext_file_name_part(C(), 1); }
bool water() { return fluid_name() == "WATER"; }

double area_ft2(double d) { return kPi * (d / 24.0) * (d / 24.0); }

double count_of(const BRANCH* rec) { return rec->count >= 1 ? rec->count : 1; }

// The water state failed: the record lies outside the steam tables.
bool water_state_failed(const WaterRow& s, int* changed) {
    if (s.phase <= 97) return false;
    *changed = 9999;
    calc_error_text(24, 0);
    return true;
}

// a*T^2 + T = b, the positive root; T of the known end when there is no flow.
double energy_balance_temperature(double w, double r, double p_other, double area_other, double v_known,
                                  double t_known, double cp) {
    const double u = (w / 3600.0) * r / p_other / area_other;
    const double a = u * u * 0.5 / (kG * cp);
    const double b = t_known + kRankine + v_known * v_known * 0.5 / (kG * cp);
    double t = w >= 1e-10 ? (std::sqrt(4.0 * a * b + 1.0) - 1.0) * 0.5 / a - kRankine : t_known;
    return t < -459.66 ? -459.66 : t;
}

// ---- the state at the other end ----

void fill_from_inlet(int* changed) {
    const bool is_water = water();
    const double low = is_water ? 1.0 : 0.0001, high = is_water ? 12000.0 : 1000000.0;
    if (has(26) && p(26) < low) {
        put(26, low);
        if (has(1)) put(91, p(1) - low);
    }
    if (has(1) && p(1) > high) {
        put(1, high);
        if (has(26)) put(91, high - p(26));
    }
    if (is_water) {
        if (isothermal()) {
            if (has(26) && !has(25)) {
                put(25, p(0));
                const WaterRow s = water_state_from_pt(p(25), p(26));
                if (water_state_failed(s, changed)) return;
                put(29, s.v);
                put(30, s.mu);
                put(32, s.h);
                put(33, s.s);
                put(31, kNotSet);
                *changed = 1;
            }
        } else if (has(26) && (!has(32) || !has(25))) {
            const WaterRow s = water_state_from_ph(p(26), p(7));
            if (water_state_failed(s, changed)) return;
            if (!has(25)) {
                put(25, s.T);
                put(29, s.v);
            }
            put(30, s.mu);
            put(33, s.s);
            put(31, kNotSet);
            put(32, p(7));
            *changed = 1;
        }
        return;
    }
    if (p(26) == 0.0) put(26, 1e-12);
    if (p(29) == 0.0) put(29, 1e-12);
    if (isothermal()) {
        if (!has(25) && has(0)) {
            put(25, p(0));
            *changed = 1;
        }
        if (has(26) && has(1) && has(4) && !has(29)) {
            put(29, p(4) * p(1) / p(26));
            *changed = 1;
        }
        if (has(29) && has(1) && has(4) && !has(26)) {
            put(26, p(1) * p(4) / p(29));
            *changed = 1;
        }
        return;
    }
    if (!adiabatic()) return;
    const double k = p(9), mw = p(48);
    bool inputs = !has(25) && !has(29);
    for (int id : {13, 1, 4, 0, 11, 36, 48, 9, 26}) inputs = inputs && has(id);
    if (inputs) {
        const double w = p(13);
        const double r = p(1) * p(4) / (p(0) + kRankine);
        const double cp = (kGasConstant / mw) / (1.0 - 1.0 / k);
        const double v = has(15) ? p(15) : (w / 3600.0) / area_ft2(p(11)) * p(4);
        put(25, energy_balance_temperature(w, r, p(26), area_ft2(p(36)), v, p(0), cp));
        *changed = 1;
        if (has(26) && has(25) && !has(29)) {
            double z = kNotSet;
            const double rho = fluid_density(fluid_name(), p(25), p(26), mw, &z);
            if (is_set(rho) && is_set(z)) put(29, 1.0 / rho);
            if (!has(29)) put(29, (p(25) + kRankine) * r / p(26));
        }
    }
    if (has(26) && has(4) && has(1) && !has(29)) {
        put(29, std::pow(std::pow(p(4), k) * p(1) / p(26), 1.0 / k));
        *changed = 1;
    }
    if (has(29) && has(1) && has(4) && !has(26)) {
        put(26, p(1) * std::pow(p(4), k) / std::pow(p(29), k));
        *changed = 1;
    }
    if (has(26) && has(1) && has(4) && has(0) && has(29) && !has(25)) {
        const double t = fluid_temperature_from_ph(fluid_name(), p(26), p(29));
        if (is_set(t)) {
            put(25, t);
            put(24, kNotSet);
        } else {
            put(25, (p(0) + kRankine) * p(26) * p(29) / (p(1) * p(4)) - kRankine);
        }
        *changed = 1;
    }
}

void fill_from_outlet(int* changed) {
    // The inlet bound reads the record's own fluid file text.
    const bool water_text = std::strcmp(C()->fluid_file, "WATER") == 0;
    const double low = water_text ? 1.0 : 0.0001;
    if (has(1) && p(1) < low) {
        put(1, low);
        if (has(26)) put(91, low - p(26));
    }
    if (water()) {
        if (!has(1)) return;
        if (isothermal()) {
            put(0, p(25));
            const WaterRow s = water_state_from_pt(p(0), p(1));
            if (water_state_failed(s, changed)) return;
            put(4, s.v);
            put(5, s.mu);
            put(7, s.h);
            put(8, s.s);
            return;
        }
        if (has(7) && has(0)) return;
        const WaterRow s = water_state_from_ph(p(1), p(32));
        if (water_state_failed(s, changed)) return;
        if (!has(0)) {
            put(0, s.T);
            put(4, s.v);
        }
        put(5, s.mu);
        put(8, s.s);
        put(6, kNotSet);
        put(7, p(32));
        *changed = 1;
        return;
    }
    if (p(1) == 0.0) put(1, 1e-12);
    if (p(4) == 0.0) put(4, 1e-12);
    if (isothermal()) {
        if (!has(0) && has(25)) {
            put(0, p(25));
            *changed = 1;
        }
        if (has(1) && has(26) && has(29) && !has(4)) {
            put(4, p(29) * p(26) / p(1));
            *changed = 1;
        }
        if (has(4) && has(26) && has(29) && !has(1)) {
            put(1, p(26) * p(29) / p(4));
            *changed = 1;
        }
        return;
    }
    if (!adiabatic()) return;
    const double k = p(9), mw = p(48);
    bool inputs = !has(0) && !has(4);
    for (int id : {13, 26, 29, 25, 11, 36, 48, 9, 1}) inputs = inputs && has(id);
    if (inputs) {
        const double w = p(13);
        const double r = p(26) * p(29) / (p(25) + kRankine);
        const double cp = (kGasConstant / mw) / (1.0 - 1.0 / k);
        const double v = has(40) ? p(40) : (w / 3600.0) / area_ft2(p(36)) * p(29);
        put(0, energy_balance_temperature(w, r, p(1), area_ft2(p(11)), v, p(25), cp));
        *changed = 1;
        if (has(1) && has(0) && !has(4)) {
            double z = kNotSet;
            const double rho = fluid_density(fluid_name(), p(0), p(1), mw, &z);
            if (is_set(rho) && is_set(z)) put(4, 1.0 / rho);
            if (!has(4)) put(4, (p(0) + kRankine) * r / p(1));
        }
    }
    if (has(1) && has(29) && has(26) && !has(4)) {
        put(4, std::pow(std::pow(p(29), k) * p(26) / p(1), 1.0 / k));
        *changed = 1;
    }
    if (has(4) && has(26) && has(29) && !has(1)) {
        put(1, p(26) * std::pow(p(29), k) / std::pow(p(4), k));
        *changed = 1;
    }
    if (has(1) && has(26) && has(29) && has(25) && has(4) && !has(0)) {
        const double t = fluid_temperature_from_ph(fluid_name(), p(1), p(4));
        if (is_set(t)) {
            put(0, t);
            put(24, kNotSet);
        } else {
            put(0, (p(25) + kRankine) * p(1) * p(4) / (p(26) * p(29)) - kRankine);
        }
        *changed = 1;
    }
}

// ---- the sonic limit ----

double pow4(double x) { return x * x * x * x; }

// K of an orifice from its flow coefficient, referred to the inlet pipe.
double orifice_k(double c, double beta, double d1, double d2, int sub_kind) {
    const double b4 = pow4(beta), c2 = c * c;
    if (sub_kind < 320) return 1.0 / (c2 * b4);
    if (beta >= 0.2 && beta <= 0.7 && d1 == d2) return (1.0 - beta * beta) / (c2 * b4);
    const double bc = 1.0 - (beta * c) * (beta * c);
    return bc * bc / (b4 * c2);
}

void store_nozzle_k(double beta) {
    const double c = 0.9975 / std::sqrt(1.0 - pow4(beta));
    put(77, c);
    put(81, 1.0 / (c * c * pow4(beta)));
}

// K at the Reynolds number of the flow; with re not set, K for fully turbulent flow.
void recompute_k(double re) {
    BRANCH* c = C();
    const double d1 = p(11), beta = p(72);
    switch (c->kind) {
    case 100: {
        // Without a length or a friction factor the pipe keeps the K it has.
        const double f = is_set(re) ? friction_factor_at(100, d1, re, p(84)) : kNotSet;
        if (is_set(f) && has(80)) put(81, f * p(80) / (d1 / 12.0));
        break;
    }
    case 300: {
        const double coefficient = orifice_coefficient(d1, p(36), beta, p(150), re, c->sub_kind);
        put(77, coefficient);
        if (is_set(coefficient)) put(81, orifice_k(coefficient, beta, d1, p(36), c->sub_kind));
        break;
    }
    case 400:
        store_nozzle_k(beta);
        break;
    default:
        break;
    }
}

bool complete_k() {
    BRANCH* c = C();
    if (has(81)) return true;
    if (c->kind == 100 && has(11) && has(84) && has(80)) {
        put(81, friction_factor(100, p(11), p(84)) * p(80) / (p(11) / 12.0));
    } else if (c->kind == 300 && has(11) && has(72)) {
        recompute_k(1000000.0);
    } else if (c->kind == 400 && has(72)) {
        store_nozzle_k(p(72));
    }
    return has(81);
}

// The limiting pressure-drop ratio of a short resistance, for the simple isothermal flow form.
double limiting_ratio(double nk) {
    if (nk < 0.05) return 1.174 * (1.0 - std::exp(-2.05 * std::pow(std::sin(0.0473 * nk), 0.477)));
    if (nk <= 50.0) return 1.0 - 1.174 * std::exp(-2.05 * std::pow(std::sin(0.0314159 * nk), 0.3));
    return 1.0;
}

double throat_velocity() {
    const int kind = C()->kind;
    if ((kind != 200 && kind != 300 && kind != 400) || !has(103) || !has(39)) return kNotSet;
    const double q = convert_units(kVolumetricFlowCategory, 4, 0, p(39), 1);
    return q / convert_units(kAreaCategory, 0, 1, p(103), 1);
}

// Volumetric flows and velocities at both ends from the mass flow.
void store_flows(double w) {
    const double a1 = p(70), a2 = ComponentCalcState.outlet_flow_area;
    if (is_set(w) && has(4)) {
        put(14, convert_units(kVolumetricFlowCategory, 0, 4, w / 3600.0 * p(4), 1));
        if (is_set(a1))
            put(15, convert_units(kVolumetricFlowCategory, 4, 0, p(14), 1) / convert_units(kAreaCategory, 0, 1, a1, 1));
    }
    put(38, w);
    if (is_set(w) && has(29)) {
        put(39, convert_units(kVolumetricFlowCategory, 0, 4, w / 3600.0 * p(29), 1));
        if (is_set(a2))
            put(40, convert_units(kVolumetricFlowCategory, 4, 0, p(39), 1) / convert_units(kAreaCategory, 0, 1, a2, 1));
    }
}

// The mass flow of one bisection step.
double step_mass_flow(double nk) {
    const double p1 = p(1), p2 = p(26);
    if (ProgramSettings.simple_method == 1) {
        const double x = (p1 - p2) / p1;
        const double xt = limiting_ratio(nk);
        const double dn = x < xt || nk > 50.0 ? nk + 2.0 * std::log(p1 / p2)
                                              : nk + 2.0 * std::log(1.0 / (1.0 - xt * std::pow(x / xt, 0.6)));
        const double a1 = p(70);
        const double w = 3600.0 * std::sqrt((p1 * p1 - p2 * p2) / p1 * a1 * a1 * kG / (144.0 * p(4) * dn));
        put(13, w);
        return w;
    }
    gas_branch_state(C(), ProgramSettings.gas_method);
    return p(13);
}

double sound_speed(double pressure, double v, double k) {
    const double c = std::sqrt(k * kGP * pressure * v);
    return isothermal() ? c / std::sqrt(k) : c;
}

void reynolds_and_k() {
    const double re = reynolds_number(p(11), p(15), 1.0 / p(4), p(5));
    put(86, re);
    if (is_set(re)) recompute_k(re);
}

void bisect_outlet_pressure(double nk_start) {
    const double k = p(9);
    const double nk = nk_start;
    const double p1 = p(1);
    const double c1 = sound_speed(p1, p(4), k);
    double lo = 0.0, hi = p1;
    if (ProgramSettings.simple_method == 2 && p(11) < p(36) && nk - 1.0 + pow4(p(11) / p(36)) < 0.0)
        lo = p1 + c1 * c1 * 0.5 / (32.2 * p(4)) / 144.0;
    const double tolerance = SolutionSettings.solution_tolerance;
    for (int step = 0; step < 100; ++step) {
        const double mid = (lo + hi) / 2.0;
        put(26, mid);
        put(25, kNotSet);
        put(29, kNotSet);
        if (adiabatic()) put(32, kNotSet);
        put(91, p(1) - p(26));
        int changed = 0;
        fill_dependent_parameters(&changed);
        store_flows(step_mass_flow(nk));
        const double c2 = sound_speed(p(26), p(29), k);
        const double vt = throat_velocity();
        const bool choked = c1 < p(15) || (has(40) && c2 < p(40)) || (is_set(vt) && c2 < vt);
        reynolds_and_k();
        if (choked) lo = mid;
        else hi = mid;
        if (hi < 1e-12) lo = hi = 1e-12;
        if (std::fabs(hi - lo) / hi <= tolerance || mid <= 1e-6) break;
    }
    if (water() && (p(26) < 1.0 || (p(26) < 80.0 && p(25) > 1200.0))) {
        SonicLimit.water_limit_flag = 1;
        put(26, 1.0);
        put(91, p(1) - p(26));
    }
}

void bisect_inlet_pressure(double nk_start) {
    const double k = p(9);
    double nk = nk_start;
    const double ratio4 = pow4(p(11) / p(36));
    if (std::fabs(nk - 1.0 + ratio4) < 1e-12) nk += 1e-12;
    const double p2 = p(26);
    const double c2 = sound_speed(p2, p(29), k);
    double lo = p2, hi = kNotSet;
    if (ProgramSettings.simple_method == 2 && p(11) < p(36) && nk - 1.0 + ratio4 < 0.0) {
        lo = 0.0;
        hi = p2;
    }
    const double first_lo = lo, first_hi = hi;
    const double tolerance = SolutionSettings.solution_tolerance;
    bool inverted = false, first_choked = false;
    double first_velocity = 0.0;
    for (int step = 0; step < 100; ++step) {
        double mid = is_set(hi) ? (lo + hi) / 2.0 : 2.0 * lo;
        if (mid > 12000.0) mid = 12000.0;
        put(1, mid);
        put(91, p(1) - p(26));
        put(0, kNotSet);
        put(4, kNotSet);
        if (adiabatic()) put(7, kNotSet);
        int changed = 0;
        fill_dependent_parameters(&changed);
        store_flows(step_mass_flow(nk));
        double c1 = ProgramSettings.simple_method == 2 ? std::sqrt((p(0) + kRankine) * kG * k * kGasConstant / p(48))
                                                       : std::sqrt(k * kGP * p(1) * p(4));
        if (isothermal()) c1 /= std::sqrt(k);
        const double vt = throat_velocity();
        reynolds_and_k();
        const double velocity = std::max(p(15), p(40));
        const bool choked = (has(15) && c1 < p(15)) || (has(40) && c2 < p(40)) || (is_set(vt) && c2 < vt);
        if (step == 0) {
            first_velocity = velocity;
            first_choked = choked;
        } else if (step == 1 && ((!first_choked && velocity < first_velocity) || (first_choked && velocity > first_velocity))) {
            inverted = true;
            lo = first_lo;
            hi = first_hi;
        }
        if (choked != inverted) hi = mid;
        else lo = mid;
        if (!is_set(hi)) continue;
        if (std::fabs(hi - lo) / hi <= tolerance) break;
    }
    if (water() && p(1) > 12000.0) {
        SonicLimit.water_limit_flag = 1;
        put(1, 12000.0);
        put(91, p(1) - p(26));
    }
}

// The simple adiabatic form: the critical pressure-drop ratio gives the limit directly.
void direct_sonic_limit() {
    BRANCH* c = C();
    const double k = p(9), d1 = p(11), beta = p(72);
    double d = d1;
    if (c->kind == 500) d = p(36);
    else if (c->kind == 200 && is_set(beta)) d = d1 * beta;
    double nk = count_of(c) * p(81);
    if (d != d1) nk *= pow4(d / d1);
    const bool restriction = c->kind == 300 || c->kind == 400;
    const double z = restriction ? beta : nk;
    const double r = critical_pressure_drop_ratio(c->kind, z, k);
    int changed = 0;
    if (c->fluid_type == 1) {
        put(91, p(1) * r);
        put(26, p(1) - p(91));
        if (water() && p(26) < 1.0) {
            put(26, 1.0);
            SonicLimit.water_limit_flag = 1;
            put(91, p(1) - p(26));
        }
        put(29, kNotSet);
        put(32, kNotSet);
    } else {
        put(1, p(26) / (1.0 - r));
        if (p(1) > 12000.0 && water()) {
            SonicLimit.water_limit_flag = 1;
            put(1, 12000.0);
            put(91, p(1) - p(26));
        } else {
            put(91, p(1) * r);
        }
        put(4, kNotSet);
        put(7, kNotSet);
    }
    fill_dependent_parameters(&changed);
    if (changed == 9999) {
        clear_branch_end_values(c);
        reset_branch_results(c, 3);
    }
    const double y = expansion_factor(c->kind, z, k, p(91), p(1));
    put(78, y);
    put(13, 1891.0 * y * d * d * std::sqrt(p(91) / (nk * p(4))));
}

}  // namespace

int pressure_device_of_kind(const BRANCH* rec) {
    switch (rec->kind) {
    case 1200: case 9996:
        return get_param(rec, 125) == 100.0 ? 1 : 0;
    case 10:
        return calc_seams().pump_or_regulator_kind(rec) == 1 ? 1 : 0;
    case 1300:
        return rec->sub_kind == 1 || rec->sub_kind == 1310 ? 1 : 0;
    default:
        return 0;
    }
}

void update_viscosity_and_friction(int* changed) { update_viscosity_and_friction(changed, fluid_name()); }

void update_viscosity_and_friction(int* changed, const std::string& fluid) {
    if (!fluid.empty() && C()->fluid_type != 3) {
        if (has(0) && !has(5)) {
            put(5, fluid_viscosity(fluid, p(0), p(1), 1));
            if (has(5)) {
                clear_parameter(C(), 6, 0);
                *changed = 1;
            }
        }
        if (has(25) && !has(30)) {
            put(30, fluid_viscosity(fluid, p(25), p(26), 1));
            if (has(30)) {
                clear_parameter(C(), 31, 0);
                *changed = 1;
            }
        }
    }
    if (C()->kind == 100 && has(84) && has(15) && has(5) && has(4) && p(4) != 0.0 && has(11) && has(80) &&
        !has(81)) {
        const double re = reynolds_number(p(11), p(15), 1.0 / p(4), p(5));
        put(86, re);
        const double f = friction_factor_at(100, p(11), re, p(84));
        put(87, f);
        put(81, f * p(80) / (p(11) / 12.0));
        *changed = 1;
    }
}

void fill_dependent_parameters(int* changed) {
    switch (C()->fluid_type) {
    case 1: fill_from_inlet(changed); break;
    case 2: fill_from_outlet(changed); break;
    default: break;
    }
}

void sonic_limit_calculation() {
    BRANCH* c = C();
    SonicLimit.inlet_velocity = kNotSet;
    SonicLimit.outlet_velocity = kNotSet;
    if (!complete_k()) return;
    SonicLimit.water_limit_flag = 0;
    const double nk = count_of(c) * p(81);
    if (adiabatic() && ProgramSettings.simple_method == 1) direct_sonic_limit();
    else if (c->fluid_type == 1) bisect_outlet_pressure(nk);
    else bisect_inlet_pressure(nk);

    put(91, p(1) - p(26));
    int changed = 0;
    fill_dependent_parameters(&changed);
    store_flows(p(13));
    SonicLimit.outlet_velocity = has(38) ? p(40) : kNotSet;
    SonicLimit.expansion_factor = p(78);
    SonicLimit.inlet_velocity = p(15);
}
