// The frame of a component's hydraulic solution and everything it does for liquids and water,
// pumps and blowers, and the Mach numbers it leaves. The gas paths live in compressible_solve.cpp.
#include "calc/component_solve.h"

#include "calc/blocked.h"
#include "calc/complete_params.h"
#include "calc/friction.h"
#include "calc/geometry.h"
#include "calc/orifice.h"
#include "calc/reversal.h"
#include "fluids/fluid_seams.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

ComponentSolveStateRecord ComponentSolveState;

void reset_component_solve_state() { ComponentSolveState = ComponentSolveStateRecord{}; }

ComponentSolveSeams& component_solve_seams() {
    static ComponentSolveSeams seams = [] {
        ComponentSolveSeams s;
        s.branch_has_shut_component = branch_has_shut_component;
        return s;
    }();
    return seams;
}

void reset_component_solve_seams() { component_solve_seams().branch_has_shut_component = branch_has_shut_component; }

namespace {

constexpr double kOneOverTwoG = 0.015540498539193138;   // 1 / 64.348
constexpr double kTwoG = 64.348;
constexpr double kGasConstant = 1545.33;
constexpr double kRankine = 459.67;
// Bit 0x2 of the options (the simultaneous network method).
constexpr uint32_t kOptionClosedValves = kOptionMatrixMethod;

BRANCH* C() { return &calc_record; }
double p(int id) { return get_param(C(), id); }
bool has(int id) { return is_set(get_param(C(), id)); }
void put(int id, double v) { set_param(C(), id, v); }

double count_of(const BRANCH* rec) { return rec->count >= 1 ? rec->count : 1; }
double pow4(double x) { return x * x * x * x; }

// A curve result that would read as "not set" is moved just off the marker.
double lowered(double v) { return std::fabs(v + 127.0) <= 1e-8 ? v - 1e-12 : v; }

double pump_status_factor() {
    const double s = 0.01 * p(125);
    return s * s;
}

// The head-curve coefficients, flow range and idle loss coefficient of a catalogue pump.
double catalogue_value(int n) { return C()->control_block[n]; }
double catalogue_curve(double q) {
    return catalogue_value(0) + catalogue_value(1) * q + catalogue_value(2) * q * q + catalogue_value(3) * q * q * q;
}

// The catalogue flow range moves q into it and sets the pump limit state.
double catalogue_flow(double q, bool move) {
    ComponentSolveState.pump_limit_state = 0;
    const double low = catalogue_value(4), high = catalogue_value(5);
    if (is_set(low) && q < low) {
        if (p(125) != 0.0) ComponentSolveState.pump_limit_state = 1;
        if (move) q = low;
    } else if (is_set(high) && q > high) {
        ComponentSolveState.pump_limit_state = 2;
        if (move) q = high;
    }
    return q;
}

// K of an orifice or nozzle from its coefficient at a Reynolds number; pipes are not handled here.
void restriction_k(double re) {
    BRANCH* c = C();
    const double beta = p(72);
    if (c->kind == 300) {
        const double coefficient = orifice_coefficient(p(11), p(36), beta, p(150), re, c->sub_kind);
        put(77, coefficient);
        if (is_set(coefficient)) put(81, flow_coefficient_to_k(300, beta, coefficient, c->sub_kind, p(11), p(36)));
    } else if (c->kind == 400) {
        const double coefficient = is_set(re) ? nozzle_coefficient(beta, re) : 0.9975 / std::sqrt(1.0 - pow4(beta));
        put(77, coefficient);
        put(81, 1.0 / (pow4(beta) * coefficient * coefficient));
    }
}

void custom_gas_default_k(int* changed) {
    BRANCH* c = C();
    if (has(81)) return;
    if (c->kind == 100 && has(11) && has(80)) {
        const double f = friction_factor(100, p(11), p(84));
        if (!is_set(f)) return;
        put(87, f);
        put(81, f * p(80) / (p(11) / 12.0));
        *changed = 1;
    } else if ((c->kind == 300 && has(11)) || c->kind == 400) {
        if (!has(72)) return;
        restriction_k(c->kind == 300 ? 1000000.0 : kNotSet);
        if (has(81)) *changed = 1;
    }
}

// Length and roughness that a K factor stands for when the open-channel forms lack them.
bool open_channel_inputs(int* changed) {
    if (!has(11) || !has(15)) return false;
    if (!has(81) && (!has(80) || !has(85))) return false;
    if (has(92)) return false;
    if (!has(80) || !has(85)) {
        put(85, kDefaultAbsoluteRoughness);
        const double d = p(11);
        const double f = friction_factor(C()->kind, d, kDefaultAbsoluteRoughness / (d / 12.0));
        if (!is_set(f)) return false;
        put(87, f);
        put(80, (d / 12.0) * p(81) / f);
        *changed = 1;
    }
    return true;
}

void hazen_williams(int* changed) {
    if (!open_channel_inputs(changed)) return;
    const double c_hw = 0.021 / p(85);
    const double r = static_cast<double>(p(11) * (1.0L / 48.0L));
    const double h = p(80) * std::pow(0.7587253414264036 * p(15) / c_hw / std::pow(r, 0.63), 1.85);
    put(92, h);
    *changed = 1;
}

void manning(int* changed) {
    if (!open_channel_inputs(changed)) return;
    const double r = static_cast<double>(p(11) * (1.0L / 48.0L));
    const double v = p(15);
    const double h = p(80) * (1.815e-8 / p(85)) * v * v * 0.45289855072463764 / std::pow(r, 1.333333333);
    put(92, h);
    *changed = 1;
}

void pressure_devices(int* changed) {
    BRANCH* c = C();
    if (is_pressure_device(c)) {
        if (c->sub_kind != 1220) {
            if (has(14) && !has(39)) {
                put(39, p(14));
                put(92, kNotSet);
                put(81, kNotSet);
                *changed = 1;
            }
        } else if (c->kind == 1200 && has(14) && !has(92)) {
            // A catalogue blower's curve lives in its control-device block and is taken below.
            ComponentSolveState.pump_limit_state = 0;
            double q = p(14) < 0.0 ? 0.0 : p(14);
            if (has(124) && p(124) < q) {
                q = p(124);
                ComponentSolveState.pump_limit_state = 2;
            }
            const double h = -(p(126) + p(127) * q + p(128) * q * q + p(129) * q * q * q) * pump_status_factor();
            put(92, lowered(h));
            put(81, 1e-12);
            *changed = 1;
        }
    }
    if (c->kind != 9996 || !has(14)) return;
    if (c->sub_kind != 1220) {
        if (has(92)) return;
        const double q = catalogue_flow(p(14), true);
        put(92, lowered(-catalogue_curve(q) * pump_status_factor()));
    } else {
        // A blower's curve is its pressure rise: the pressure difference across it (inlet less
        // outlet) is the curve's negative, as a pump's head loss is its head's negative.
        if (has(91)) return;
        const double q = catalogue_flow(p(14), true);
        put(91, lowered(-catalogue_curve(q) * pump_status_factor()));
    }
    put(81, kNotSet);
    *changed = 1;
}

void store_k(double k, int* changed) {
    if (p(81) != k) *changed = 1;
    put(81, k);
}

// The velocity that a head loss drives through a K that depends on the Reynolds number.
void flow_from_head_loss(int* changed) {
    BRANCH* c = C();
    if (!has(92) || !has(4) || !has(5) || !has(11) || has(15) || has(13) || has(81)) return;
    const bool pipe = c->kind == 100 && has(84) && has(80) && has(82);
    const bool restriction = (c->kind == 300 || c->kind == 400) && has(72);
    if (!pipe && !restriction) return;
    const double d = p(11), n = count_of(c), h = p(92), beta = p(72);
    if (pipe) put(81, p(82) * p(80) / (d / 12.0));
    else restriction_k(c->kind == 300 ? 1000000.0 : kNotSet);
    if (!has(81)) return;
    double v = std::sqrt(h * kTwoG / (n * p(81)));
    put(15, v);
    const double tolerance = SolutionSettings.solution_tolerance;
    const int limit = static_cast<int>(SolutionSettings.max_iterations);
    for (int pass = 1;; ++pass) {
        const double kept = v;
        const double re = reynolds_number(d, v, 1.0 / p(4), p(5));
        put(86, re);
        if (pipe) {
            const double f = friction_factor_at(100, d, re, p(84));
            put(87, f);
            if (is_set(f)) put(81, f * p(80) / (d / 12.0));
        } else if (c->kind == 300) {
            const double x = re / (beta * beta * beta);
            restriction_k(x >= 10000.0 ? x : 10000.0);
        } else {
            restriction_k(re);
        }
        if (!has(81)) break;
        v = std::sqrt(h * kTwoG / (n * p(81)));
        put(15, v);
        if (v == 0.0 || std::fabs(v - kept) / v <= tolerance || pass >= limit) break;
    }
    *changed = 1;
}

void incompressible_darcy(int* changed) {
    BRANCH* c = C();
    const double n = count_of(c);
    if (has(81) && has(15) && !has(92)) {
        const double v = p(15);
        put(92, n * p(81) * v * v * kOneOverTwoG);
        *changed = 1;
    }
    if (has(81) && !has(13) && has(92) && p(92) > 0.0 && !has(15)) {
        put(15, std::sqrt(p(92) * 2.0 * 32.174 / (n * p(81))));
        *changed = 1;
    }
    pressure_devices(changed);
    if (c->kind == 1200 && p(125) == 0.0) store_k(has(121) ? p(121) : 1e24, changed);
    if ((c->kind == 1200 || (c->kind == 9996 && c->sub_kind != 1220)) && has(15) &&
        (ProgramSettings.ProgramOptions & kOptionClosedValves) && has(81) && c->reverse_flow && !has(92)) {
        const double v = p(15);
        put(92, p(81) * v * v / kTwoG);
        *changed = 1;
    }
    if (c->kind == 9996 && p(125) == 0.0) store_k(is_set(catalogue_value(6)) ? catalogue_value(6) : 1e24, changed);
    flow_from_head_loss(changed);
}

// The outlet flow of a catalogue blower: its inlet flow follows from the inlet state the curve's
// pressure rise sets, so the two are averaged until they agree.
void blower_from_outlet_flow(int* changed) {
    float q = static_cast<float>(p(39));
    const double tolerance = SolutionSettings.solution_tolerance;
    const int limit = static_cast<int>(SolutionSettings.max_iterations);
    for (int pass = 1;; ++pass) {
        for (int id : {4, 3, 5, 6, 15}) put(id, kNotSet);
        if (ProgramSettings.gas_method == 1) put(0, kNotSet);
        catalogue_flow(q, false);
        put(91, lowered(-catalogue_curve(q) * pump_status_factor()));
        put(1, p(91) + p(26));
        fill_dependent_parameters(changed);
        if (!has(4) || !has(29) || p(29) == 0.0) break;
        const double q_in = p(39) * p(4) / p(29);
        put(14, q_in);
        const float e = static_cast<float>(std::fabs(q - q_in) / q_in * 100.0);
        q = static_cast<float>((q + q_in) / 2.0);
        if (!(e > tolerance) || pass >= limit) break;
    }
    *changed = 1;
    put(81, kNotSet);
}

void mach_numbers(int* changed) {
    if (ProgramSettings.simple_method != 1) {
        if (has(9) && has(48) && has(15) && has(0) && !has(42)) {
            const float a = static_cast<float>(std::sqrt(p(9) * 32.174 * kGasConstant / p(48) * (p(0) + kRankine)));
            put(42, std::fabs(p(15)) / a);
            *changed = 1;
        }
        if (has(9) && has(48) && has(40) && has(25) && !has(43)) {
            const float a = static_cast<float>(std::sqrt(p(9) * 32.174 * kGasConstant / p(48) * (p(25) + kRankine)));
            put(43, std::fabs(p(40)) / a);
            *changed = 1;
        }
        return;
    }
    const double c_star = SonicLimit.outlet_velocity;
    if (!is_set(c_star)) return;
    if (has(15) && has(3) && has(1) && has(26) && has(28) && !has(42)) {
        put(42, std::fabs(p(15)) / (std::sqrt(p(1) * p(28) / (p(26) * p(3))) * c_star));
        *changed = 1;
    }
    if (has(40) && !has(43)) {
        put(43, std::fabs(p(40)) / c_star);
        *changed = 1;
    }
}

int solve_in_frame(int with_mach, int* changed, const std::string& fluid) {
    BRANCH* c = C();
    // Asked in every pass: the lengths are compared first, and most names differ in length.
    if (std::string_view(fluid) == "CUSTOMGAS") custom_gas_default_k(changed);
    const bool liquid = c->fluid_type == 3;
    if (liquid && has(11) && has(36) && p(11) != p(36) && has(81) &&
        std::fabs(pow4(p(11) / p(36)) + p(81) - 1.0) < 1e-12) {
        put(91, 1e-12);
        ComponentSolveState.zero_drop_flag = 1;
    }
    if (liquid) {
        const uint32_t options = ProgramSettings.ProgramOptions;
        if (options & kOptionHazenWilliams) {
            hazen_williams(changed);
            return 0;
        }
        if (options & kOptionManning) {
            manning(changed);
            return 0;
        }
        incompressible_darcy(changed);
    }

    // Nothing above touches the record's texts: the name given on entry is still its fluid.
    update_viscosity_and_friction(changed, fluid);
    fill_dependent_parameters(changed);
    const bool blower = c->kind == 9996 && c->sub_kind == 1220;
    if (blower && has(14) && !has(91)) {
        const double q = catalogue_flow(p(14), true);
        put(91, lowered(-catalogue_curve(q) * pump_status_factor()));
        *changed = 1;
        put(81, kNotSet);
    } else if (blower && has(39) && !has(91)) {
        blower_from_outlet_flow(changed);
    } else if (!liquid && !(has(13) && has(91)) && c->kind != 1200 && c->kind != 9996) {
        // Only the gas solution keeps a copy of the record between its trials: the blank record
        // is made here, not for every component. It is the only path that returns 1, which
        // component_solution_may_retry relies on.
        auto scratch = std::make_unique<BRANCH>();
        init_blank_record(scratch.get(), 1);
        if (solve_compressible_component(scratch.get(), changed) != 0) return 1;
    }
    if (!liquid || with_mach != 0) mach_numbers(changed);
    return 0;
}

// The solution in the record's own frame. known_fluid, when given, is the record's fluid name as
// read before: within a value completion nothing sets the calc record's fluid name (no rule of the
// completion names a fluid, and the copies put back into it are copies of itself), so the name
// the completion read when it took the record is the one a read here would give. Without it the
// name is read here, after the reversal, as ever.
int solve_component_in(int with_mach, int* changed, const std::string* known_fluid) {
    BRANCH* c = C();
    c->reverse_flow = 0;
    if (has(13) && p(13) < 0.0) {
        c->reverse_flow = 1;
    } else if (c->fluid_type == 3 && has(92) && p(92) < 0.0 && !is_pressure_device(c) && has(11) && has(36) &&
               !(p(36) > p(11))) {
        c->reverse_flow = 1;
    }
    const int reversed = reverse_for_calculation();
    const int result = known_fluid ? solve_in_frame(with_mach, changed, *known_fluid)
                                   : solve_in_frame(with_mach, changed, std::string(ext_file_name_part(c, 1)));
    reverse_if_flagged(reversed);
    return result;
}

}  // namespace

int solve_component(BRANCH* rec, int with_mach, int* changed) {
    (void)rec;   // always calc_record
    return solve_component_in(with_mach, changed, nullptr);
}

int solve_component(BRANCH* rec, int with_mach, int* changed, const std::string& fluid) {
    (void)rec;   // always calc_record
    return solve_component_in(with_mach, changed, &fluid);
}

void report_component_nonconvergence(int which) {
    make_stale_description(&current_record);
    const char* name = get_param_text(&current_record, 106);
    char text[512];
    if (which == 0) {
        std::snprintf(text, sizeof text,
                      "The solution to component %s does not converge at W=%f.  This is not a normal condition.  "
                      "If possible, please forward this problem to Trevane, Incorporated for further analysis.",
                      name ? name : "", get_param(&current_record, 13));
    } else {
        std::snprintf(text, sizeof text,
                      "The solution to component %s does not converge for DP=%f.  This is not a normal situation.  "
                      "If possible, please forward this problem to Trevane, Incorporated for further analysis.",
                      name ? name : "", p(91));
    }
    write_diagnostic_log(text, kLogComponent);
    const auto& active = fluid_seams().solution_active;
    const bool solving = active && active();
    const double w = p(13);
    if (!solving && !BenchmarkRun.active && is_set(w) && std::fabs(w) > 1e-12)
        plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR);
}
