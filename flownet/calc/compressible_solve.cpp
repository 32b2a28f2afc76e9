// The gas part of a component's solution: adiabatic flow with friction when the flow is known and
// the pressure drop wanted, or the flow iteration between the end pressures up to the sonic limit
// under the isothermal assumption (and for a branch head under either assumption).
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/complete_params.h"
#include "calc/component_solve.h"
#include "calc/compressible.h"
#include "calc/friction.h"
#include "calc/orifice.h"
#include "fluids/fluid_props.h"
#include "fluids/fluid_seams.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kVolumetricFlowCategory = 6;
constexpr int kAreaCategory = 1;

BRANCH* C() { return &calc_record; }
double p(int id) { return get_param(C(), id); }
bool has(int id) { return is_set(get_param(C(), id)); }
void put(int id, double v) { set_param(C(), id, v); }

double count_of(const BRANCH* rec) { return rec->count >= 1 ? rec->count : 1; }
double pow4(double x) { return x * x * x * x; }

bool isothermal() { return ProgramSettings.gas_method == 0; }
bool adiabatic() { return ProgramSettings.gas_method == 1; }
std::string fluid_name() { return get_ext_file_name_part(C(), 1); }
bool water() { return fluid_name() == "WATER"; }

bool inlet_known() { return C()->fluid_type == 1 && has(0) && has(1); }
bool outlet_known() { return C()->fluid_type == 2 && has(25) && has(26); }
bool open_or_unset() { return !is_set(C()->opening) || C()->opening > 0.0; }
bool shut_in_branch() { return component_solve_seams().branch_has_shut_component() != 0; }

// A pipe with length and roughness, an orifice or a nozzle: its K can be formed from its geometry.
bool k_formable() {
    const int kind = C()->kind;
    return (kind == 100 && has(80) && has(84)) || kind == 300 || kind == 400;
}

void restore(BRANCH* scratch) { copy_branch_record(C(), scratch); }

void clear_branch() {
    clear_branch_end_values(C());
    reset_branch_results(C(), 3);
}

// K from the Reynolds number; re not set means the fully turbulent or plain coefficient.
void k_from_reynolds(double re) {
    BRANCH* c = C();
    const double d = p(11), beta = p(72);
    switch (c->kind) {
    case 100: {
        const double f = is_set(re) ? friction_factor_at(100, d, re, p(84)) : friction_factor(100, d, p(84));
        put(87, f);
        if (is_set(f)) put(81, f * p(80) / (d / 12.0));
        break;
    }
    case 300: {
        double x = 1000000.0;
        if (is_set(re)) {
            x = re / (beta * beta * beta);
            if (x < 10000.0) x = 10000.0;
        }
        const double coefficient = orifice_coefficient(d, p(36), beta, p(150), x, c->sub_kind);
        put(77, coefficient);
        if (is_set(coefficient)) put(81, flow_coefficient_to_k(300, beta, coefficient, c->sub_kind, d, p(36)));
        break;
    }
    case 400: {
        double coefficient = is_set(re) ? nozzle_coefficient(beta, re) : 0.9975 / std::sqrt(1.0 - pow4(beta));
        if (coefficient < 1e-12) coefficient = 1e-12;
        put(77, coefficient);
        put(81, 1.0 / (pow4(beta) * coefficient * coefficient));
        break;
    }
    default:
        break;
    }
}

// The Reynolds number at the inlet of a calculated record; the velocity and the viscosity are
// worked out here when the completion has not stored them yet.
double result_reynolds() {
    if (!has(4) || p(4) == 0.0 || !has(11)) return kNotSet;
    double mu = p(5);
    if (!is_set(mu) && has(0)) mu = fluid_viscosity(fluid_name(), p(0), p(1), 1);
    double v = p(15);
    const double w = has(13) ? p(13) : p(38);
    if (!is_set(v) && is_set(w)) {
        const double d = p(11) / 12.0;
        v = w / 3600.0 * p(4) / (3.14159265358979 / 4.0 * d * d);
    }
    return reynolds_number(p(11), v, 1.0 / p(4), mu);
}

// Fanno flow with a Reynolds-dependent K: the flow is known, the outlet state too. The first pass
// takes K at a Reynolds number of 10^9 (fully turbulent); the pass is repeated with the Reynolds
// number of its own result until that settles, so that a pipe solved from its outlet loses as much
// as the same pipe solved from its inlet, whose K is taken at the flow's Reynolds number.
void fanno_with_reynolds_k(int* changed) {
    BRANCH* c = C();
    auto copy = std::make_unique<BRANCH>();
    init_blank_record(copy.get(), 1);
    copy_branch_record(copy.get(), c);
    std::unique_ptr<BRANCH> settled;
    float re = 1e9f;
    const int passes = SolutionSettings.max_iterations >= 1.0f ? static_cast<int>(SolutionSettings.max_iterations) : 1;
    for (int pass = 1;; ++pass) {
        copy_branch_record(c, copy.get());
        put(86, re);
        k_from_reynolds(re);
        gas_pipe_flow();
        if ((!has(13) && !has(15)) || !has(91)) {
            // A later pass that finds nothing leaves the last result that did.
            copy_branch_record(c, settled ? settled.get() : copy.get());
            if (settled && *changed != 9999) *changed = 1;
            return;
        }
        fill_dependent_parameters(changed);
        const double result = result_reynolds();
        put(86, result);
        if (*changed == 9999 || !is_set(result) || pass >= passes) break;
        if (std::fabs(result - re) <= 1e-4 * std::fabs(result)) break;
        re = static_cast<float>(result);
        if (!settled) {
            settled = std::make_unique<BRANCH>();
            init_blank_record(settled.get(), 1);
        }
        copy_branch_record(settled.get(), c);
    }
    if (*changed != 9999) *changed = 1;
}

struct SonicFigures {
    double dp = kNotSet, w = kNotSet, v1 = kNotSet, v2 = kNotSet;
};

// The sonic limit of the record as it stands, without changing it.
SonicFigures sonic_figures(BRANCH* scratch) {
    copy_branch_record(scratch, C());
    int own = 0;
    fill_dependent_parameters(&own);
    if (own == 9999) {
        restore(scratch);
        clear_branch();
        copy_branch_record(scratch, C());
    }
    update_viscosity_and_friction(&own);
    sonic_limit_calculation();
    SonicFigures s{p(91), p(13), SonicLimit.inlet_velocity, SonicLimit.outlet_velocity};
    restore(scratch);
    return s;
}

void water_limit_check() {
    if (!SonicLimit.water_limit_flag) return;
    calc_error_text(24, 0);
    clear_branch();
}

// The end pressure that the pressure difference leaves open, and a fresh state at that end.
void apply_pressure_difference(double dp, bool clear_k) {
    BRANCH* c = C();
    put(13, kNotSet);
    if (c->fluid_type != 1) {
        double p1 = p(26) + dp;
        if (water() && p1 > 12000.0) {
            p1 = 12000.0;
            dp = p1 - p(26);
        }
        if (p1 < 0.0) p1 = 1e-12;
        put(1, p1);
        put(91, dp);
        for (int id : {0, 4, 5, 6, 7, 8}) put(id, kNotSet);
    } else {
        const double p1 = p(1);
        double p2;
        if (dp >= p1) {
            if (water()) {
                dp = p1 - 1.0;
                p2 = 1.0;
            } else {
                dp = p1 - 1e-12;
                p2 = 1e-12;
            }
        } else {
            p2 = p1 - dp;
        }
        put(26, p2);
        put(91, dp);
        for (int id : {25, 29, 30, 31, 32, 33}) put(id, kNotSet);
    }
    const int kind = c->kind;
    if (clear_k && (kind == 100 || kind == 300 || kind == 400) && c->fluid_type == 2 && fluid_name() != "CUSTOMGAS") {
        put(81, kNotSet);
        // K is formed again from the Reynolds number of the inlet velocity: the last trial's,
        // left standing, belongs to another flow and inlet state (a pipe solved from its outlet
        // then lost several per cent less than the same pipe solved from its inlet).
        put(14, kNotSet);
        put(15, kNotSet);
    }
}

// The mass flow for the two end pressures; 1 when the flow runs against the component.
int flow_for_pressures(int given, const SonicFigures& sonic, int* changed) {
    BRANCH* c = C();
    bool iterate_k = false;
    if (!has(81)) {
        k_from_reynolds(kNotSet);
        if (!has(81)) return 0;
        iterate_k = true;
    }
    const double tolerance = SolutionSettings.solution_tolerance;
    const int limit = static_cast<int>(SolutionSettings.max_iterations);
    for (int pass = 0;;) {
        CurrentFluid.fluid_table_limit_flag = 0;
        if (p(26) < 1.0) {
            if (!water()) {
                if (p(26) < 1e-12) put(26, 1e-12);
            } else {
                put(26, 1.0);
            }
            if (has(1)) put(91, p(1) - p(26));
        }
        if (p(26) > p(1) && p(46) >= 0.0 && p(11) >= p(36)) return 1;

        const double nk = count_of(c) * p(81);
        const double p1 = p(1), p2 = p(26);
        double w;
        if (isothermal()) {
            if (ProgramSettings.simple_method == 1) {
                const double x = (p1 - p2) / p1;
                double y;
                if (nk > 50.0) y = 1.0;
                else if (nk >= 0.05) y = 1.0 - 1.174 * std::exp(-2.05 * std::pow(std::sin(0.0314159 * nk), 0.3));
                else y = 1.174 * (1.0 - std::exp(-2.05 * std::pow(std::sin(0.0473 * nk), 0.477)));
                const double l = x < y || nk > 50.0 ? std::log(p1 / p2) : std::log(1.0 / (1.0 - std::pow(x / y, 0.6) * y));
                const double a = p(70);
                w = 3600.0 * std::sqrt((p1 * p1 - p2 * p2) / p1 * a * a * 32.174 / (p(4) * 144.0 * (2.0 * l + nk)));
                if (!(w >= 1e-12)) w = 1e-12;
            } else {
                gas_branch_state(c, 0);
                w = p(13);
            }
            if (is_set(sonic.w) && w > sonic.w) {
                w = sonic.w;
                double dp = sonic.dp;
                double new_p2 = p1 - dp;
                if (!(new_p2 > 1e-4)) {
                    new_p2 = 1e-4;
                    dp = p1 - new_p2;
                }
                put(91, dp);
                put(26, new_p2);
                if (has(13)) put(13, w);
            }
        } else {
            if (ProgramSettings.simple_method == 1) {
                const double y = expansion_factor(c->kind, nk, p(9), p(91), p1);
                put(78, y);
                const double d = p(11);
                w = 1891.0 * y * d * d * std::sqrt(p(91) / (nk * p(4)));
                if (!(w >= 1e-12)) w = 1e-12;
            } else {
                gas_branch_state(c, 1);
                w = p(13);
            }
        }
        *changed = 1;
        put(38, w);
        if (given == 3 && has(29)) {
            const double q = convert_units(kVolumetricFlowCategory, 0, 4, w / 3600.0 * p(29), 1);
            put(39, q);
            put(40, convert_units(kVolumetricFlowCategory, 4, 0, q, 1) /
                        convert_units(kAreaCategory, 0, 1, ComponentCalcState.outlet_flow_area, 1));
        }
        if ((given == 2 || iterate_k) && has(4)) {
            const double q = convert_units(kVolumetricFlowCategory, 0, 4, w / 3600.0 * p(4), 1);
            put(14, q);
            put(15, convert_units(kVolumetricFlowCategory, 4, 0, q, 1) / convert_units(kAreaCategory, 0, 1, p(70), 1));
        }
        if (!iterate_k) break;
        const double k_old = p(81);
        k_from_reynolds(reynolds_number(p(11), p(15), 1.0 / p(4), p(5)));
        put(86, reynolds_number(p(11), p(15), 1.0 / p(4), p(5)));
        const double k_new = p(81);
        if (++pass > limit) {
            report_component_nonconvergence(0);
            break;
        }
        if (!is_set(k_new) || !(std::fabs(k_new - k_old) / k_old >= tolerance)) break;
    }
    return 0;
}

double given_value(int given) {
    switch (given) {
    case 1: return has(13) ? p(13) : p(38);
    case 2: return p(15);
    case 3: return p(40);
    default: return kNotSet;
    }
}

void set_given(int given, double target) {
    static const int kIds[] = {0, 13, 15, 40};
    put(kIds[given], target);
}

// The outer iteration on the pressure difference; 1 when the flow runs against the component.
// The search for the pressure difference that gives the flow or velocity the user gave: what is
// given (1 mass flow, 2 inlet velocity, 3 outlet velocity, 0 nothing to search for), its value,
// the sonic limit, and what the previous passes left.
struct IsothermalSearch {
    bool choked = false;
    SonicFigures sonic;
    int given = 0;
    double target = kNotSet;
    double lo = kNotSet, hi = kNotSet;
    bool flow_case = false;
    double q_prev = 0.0, prev_v = 0.0, prev_dp = 0.0;
    int small_steps = 0;
};

// Given pressures whose difference lies beyond the sonic one are held at it.
void limit_given_pressure_difference(BRANCH* scratch, IsothermalSearch& s) {
    BRANCH* c = C();
    c->limited_flow = 0;
    s.sonic = sonic_figures(scratch);
    const double dps = s.sonic.dp;
    const bool beyond = is_set(dps) && ((dps > 0.0 && p(91) > dps) || (dps < 0.0 && p(91) < dps));
    if (beyond) {
        water_limit_check();
        s.choked = true;
        clear_flow_parameters(c);
        put(91, dps);
        put(13, s.sonic.w);
        if (c->fluid_type == 2) put(1, p(26) + dps);
        else if (c->fluid_type == 1) put(26, p(1) - dps);
    }
}

// A given flow or velocity at or beyond the sonic one chokes the flow; below it the search
// starts from nine tenths of the sonic pressure difference.
void start_flow_search(BRANCH* scratch, IsothermalSearch& s) {
    BRANCH* c = C();
    s.flow_case = true;
    CurrentFluid.fluid_table_limit_flag = 0;
    s.sonic = sonic_figures(scratch);
    if (has(13)) {
        if (p(13) >= s.sonic.w) s.choked = true;
        else s.given = 1;
    } else if (has(15)) {
        if (p(15) >= s.sonic.v1) {
            s.choked = true;
        } else {
            s.given = 2;
            if (s.sonic.dp > 0.0) {
                s.lo = 1e-12;
                s.hi = s.sonic.dp;
            } else {
                s.lo = 1000.0;
                s.hi = 0.0;
            }
        }
    } else if (p(40) >= s.sonic.v2) {
        s.choked = true;
    } else {
        s.given = 3;
    }
    if (s.choked) {
        water_limit_check();
        clear_flow_parameters(c);
        put(13, s.sonic.w);
        put(91, s.sonic.dp);
    } else {
        s.target = given_value(s.given);
        copy_branch_record(scratch, c);
        apply_pressure_difference(0.9 * s.sonic.dp, false);
    }
}

bool search_converged(double q, double q_prev, double tolerance) {
    return std::fabs(1.0 - q) < tolerance || (std::fabs(q - q_prev) < 1e-6 && std::sqrt(tolerance) > std::fabs(1.0 - q)) ||
           (q > 10.0 && q_prev > 10.0 && std::fabs(q - q_prev) / q < 1e-6);
}

// The component is solved again from the scratch copy with the pressure difference found and
// the given value as the user gave it.
void keep_converged_result(BRANCH* scratch, const IsothermalSearch& s, int* changed) {
    BRANCH* c = C();
    const double dp = p(91), y = p(78);
    restore(scratch);
    for (int id : {13, 14, 15, 34, 38, 39, 40, 17}) put(id, kNotSet);
    set_given(s.given, s.target);
    apply_pressure_difference(dp, false);
    if (s.given == 1) put(13, s.target);
    put(78, y);
    if (isothermal() && c->fluid_type == 1) {
        put(25, kNotSet);
        fill_dependent_parameters(changed);
    }
    *changed = 1;
}

// The next pressure difference to try: flows and outlet velocities follow the square law through
// the last two passes, inlet velocities are bisected.
double next_pressure_difference(IsothermalSearch& s, double v, double q) {
    double dp = p(91);
    const double dp_pass = dp;
    if (s.given == 1 || s.given == 3) {
        if (s.q_prev == 0.0) {
            s.prev_v = v + 1e-12;
            s.prev_dp = dp + 1e-12;
            dp = dp / (q * q);
            s.small_steps = 0;
        } else {
            const double w = given_value(1);
            if (is_set(w) && w >= 1e-12) {
                double a = 0.0, b = 0.0;
                fit_two_points(2.0, s.prev_v, v + 1e-12, s.prev_dp, dp + 1e-12, &a, &b);
                dp = a + b * s.target * s.target;
                s.prev_v = v + 1e-12;
            } else if (++s.small_steps < 4 && std::fabs(dp) < 0.1) {
                const double pr = has(1) ? p(1) : (has(26) ? p(26) : kNotSet);
                if (is_set(pr)) dp = std::fabs(dp / pr) > 1e-6 ? 2.0 * dp : 1e-6 * pr;
            }
            s.prev_dp = dp_pass;
        }
    } else if (s.given == 2) {
        bool too_large = q > 1.0;
        if ((q > 1.0 && s.q_prev > 1.0 && q > s.q_prev) || (q < 1.0 && s.q_prev < 1.0 && q < s.q_prev))
            too_large = !too_large;
        if (dp > 0.0) (too_large ? s.hi : s.lo) = dp;
        else (too_large ? s.lo : s.hi) = dp;
        dp = (s.lo + s.hi) / 2.0;
    }
    s.q_prev = q;
    if (!(C()->fluid_type == 3 || ProgramSettings.simple_method == 2)) {
        if (dp < 1e-12) dp = has(1) ? 1e-6 * p(1) : (has(26) ? 1e-6 * p(26) : 1e-6);
        if (s.sonic.dp > 0.0 && dp > s.sonic.dp) dp = s.sonic.dp;
        if (s.sonic.dp < 0.0 && dp < s.sonic.dp) dp = s.sonic.dp;
    }
    return dp;
}

// A choked flow is the sonic one: what the user gave of the flow is now computed.
void mark_choked_flow(int* changed) {
    BRANCH* c = C();
    const bool solving = fluid_seams().solution_active && fluid_seams().solution_active();
    if (!((ProgramSettings.ProgramOptions & kOptionMatrixMethod) && solving)) c->limited_flow = 1;
    put(78, SonicLimit.expansion_factor);
    put(15, SonicLimit.inlet_velocity);
    put(40, SonicLimit.outlet_velocity);
    for (int id : {13, 14, 15, 38, 39, 40, 91})
        if (c->status[id] == kStatusGiven) c->status[id] = kStatusComputed;
    const int calculated_end = c->fluid_type == 1 ? 26 : 1;
    if (c->status[calculated_end] == kStatusGiven) c->status[calculated_end] = kStatusComputed;
    if (c->status[1] != kStatusGiven && c->status[26] != kStatusGiven) put(calculated_end, kNotSet);
    *changed = 1;
}

int isothermal_iteration(BRANCH* scratch, int* changed) {
    BRANCH* c = C();
    if (!has(9)) return 0;
    IsothermalSearch s;
    const double given_mass = has(13) ? p(13) : (has(38) ? p(38) : kNotSet);

    if (has(1) && has(26) && has(91) && !has(13)) {
        limit_given_pressure_difference(scratch, s);
    } else if (!has(91) && (has(15) || has(40) || has(13)) &&
               (has(81) || (k_formable() && (outlet_known() || (c->fluid_type == 1 && has(0) && has(1) && has(40))))) &&
               !(c->kind == 10 && shut_in_branch())) {
        start_flow_search(scratch, s);
    }

    const double tolerance = SolutionSettings.solution_tolerance;
    const int limit = static_cast<int>(SolutionSettings.max_iterations);
    int count = 0;
    for (;;) {
        int own = 0;
        fill_dependent_parameters(&own);
        if (own == 9999) {
            restore(scratch);
            clear_branch();
        }
        update_viscosity_and_friction(&own);
        if ((c->fluid_type == 1 || c->fluid_type == 2) && (has(81) || (k_formable() && (c->kind != 100 || has(11)))) && has(1) &&
            has(26) && has(91) && !has(13)) {
            if (flow_for_pressures(s.given, s.sonic, changed) != 0) return 1;
        }
        if (s.given == 0) break;

        bool last = false;
        if (++count > limit) {
            last = true;
            if (!(has(91) && std::fabs(p(91)) < 1e-4)) report_component_nonconvergence(1);
        }
        const double v = given_value(s.given);
        const double q = v / s.target;
        if (search_converged(q, s.q_prev, tolerance)) {
            keep_converged_result(scratch, s, changed);
            break;
        }
        apply_pressure_difference(next_pressure_difference(s, v, q), !last);
        if (last) break;
    }

    if (s.flow_case && is_set(given_mass) && !s.choked && (p(13) != given_mass || p(38) != given_mass)) {
        put(13, given_mass);
        put(38, given_mass);
    }
    if (s.choked) mark_choked_flow(changed);
    return 0;
}

}  // namespace

int solve_compressible_component(BRANCH* scratch, int* changed) {
    BRANCH* c = C();
    const bool known_end = inlet_known() || outlet_known();
    const bool flow = has(13) || has(38);
    const bool fanno_allowed = flow && !has(91) && adiabatic() && open_or_unset() && !shut_in_branch();
    if (known_end && has(81) && fanno_allowed) {
        gas_pipe_flow();
        if (has(13) && has(91)) {
            fill_dependent_parameters(changed);
            if (*changed != 9999) *changed = 1;
        }
        return 0;
    }
    const bool geometry = (c->kind == 100 && has(80) && has(11)) || ((c->kind == 300 || c->kind == 400) && has(72));
    if (outlet_known() && geometry && fanno_allowed) {
        fanno_with_reynolds_k(changed);
        return 0;
    }
    if ((isothermal() || c->kind == 10) && known_end) return isothermal_iteration(scratch, changed);
    return 0;
}
