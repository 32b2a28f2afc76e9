// The second half of every pass of the value completion: the resistance of each component kind in
// its K, Cv, length and L/D forms, the pump power, the component's own solution, and the balance of
// end pressures, pressure difference, head loss, elevations and velocities.
#include "calc/complete_params.h"
#include "calc/completion_rules.h"
#include "calc/component_solve.h"
#include "calc/derive.h"
#include "calc/geometry.h"
#include "calc/orifice.h"
#include "calc/resistance.h"
#include "calc/value_completion.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/params.h"
#include "model/settings.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The component's own solution with the fluid name the value completion read when it took the
// record (component_solve.cpp).
int solve_component(BRANCH* rec, int with_mach, int* changed, const std::string& fluid);

namespace {

constexpr double kTwoG = 64.348;
// The bisection of the inlet-flow search stops here at the latest; it ends sooner once the
// bracket no longer shrinks.
constexpr int kInletSearchBisections = 200;

BRANCH* C() { return &calc_record; }
double p(int id) { return get_param(C(), id); }
bool has(int id) { return is_set(get_param(C(), id)); }
void put(int id, double v) { set_param(C(), id, v); }

double pow4(double x) { return x * x * x * x; }
double count_of(const BRANCH* rec) { return rec->count >= 1 ? rec->count : 1; }

double pconv(double x) { return convert_units(3, 0, 1, x, 1); }
double pback(double x) { return convert_units(3, 1, 0, x, 1); }

// A copy of the calc record as it was, for a second try. Every component's own solution keeps one,
// so the records are kept for the next (one per nesting level) instead of made and blanked each
// time; the copy writes every field, and a record put back holds no texts.
class CalcRecordCopy {
public:
    CalcRecordCopy() {
        std::vector<std::unique_ptr<BRANCH>>& p = pool();
        if (p.empty()) {
            rec_ = new_branch_copy(C());
        } else {
            rec_ = std::move(p.back());
            p.pop_back();
            copy_branch_record(rec_.get(), C());
        }
    }
    ~CalcRecordCopy() {
        for (int n = 1; n <= 6; ++n) owned_text(*rec_, n) = nullptr;
        pool().push_back(std::move(rec_));
    }
    CalcRecordCopy(const CalcRecordCopy&) = delete;
    CalcRecordCopy& operator=(const CalcRecordCopy&) = delete;
    BRANCH* get() const { return rec_.get(); }

private:
    static std::vector<std::unique_ptr<BRANCH>>& pool() {
        // Never destroyed: at exit the records it holds stay reachable.
        static auto* p = new std::vector<std::unique_ptr<BRANCH>>;
        return *p;
    }
    std::unique_ptr<BRANCH> rec_;
};

void fill(CompletionPass& pass, int id, double v) {
    put(id, v);
    pass.changed = 1;
}

void orifice_rule(CompletionPass& pass, BRANCH* c) {
    if (!has(11) || !has(72) || !has(86) || has(81)) return;
    const double beta = p(72);
    double x = p(86) / (beta * beta * beta);
    if (x < 10000.0) x = 10000.0;
    const double coefficient = orifice_coefficient(p(11), p(36), beta, p(150), x, c->sub_kind);
    put(77, coefficient);
    if (!is_set(coefficient)) return;
    const double b4c2 = pow4(beta) * coefficient * coefficient;
    const bool second_form = c->sub_kind >= 320;
    if (beta >= 0.2 && beta <= 0.7 && p(11) == p(36)) {
        fill(pass, 81, second_form ? (1.0 - beta * beta) / b4c2 : 1.0 / b4c2);
    } else {
        const double bc = 1.0 - (beta * coefficient) * (beta * coefficient);
        fill(pass, 81, second_form ? bc * bc / b4c2 : 1.0 / b4c2);
    }
}

void nozzle_rule(CompletionPass& pass) {
    if (!has(86) || !has(72) || has(81)) return;
    const double beta = p(72);
    const double x = p(86) / (beta * beta * beta);
    const double c = x > 1000000.0 ? 0.9975 - 0.00653 * std::pow(1000000.0 / x, 0.2)
                                   : 0.9975 - 0.00653 * std::pow(1000000.0 / x, 0.5);
    put(77, c / std::sqrt(1.0 - pow4(beta)));
    fill(pass, 81, 1.0 / (pow4(beta) * p(77) * p(77)));
}

void resistance_forms(CompletionPass& pass, BRANCH* c) {
    if (c->kind == -127 || c->kind == 1200 || c->kind == 9996) return;
    const bool geometry = has(11) && has(36) && has(46);
    if (!has(83) && has(81) && geometry) {
        const double r = pow4(p(11)) * (890.64 - 385.62 * p(46)) / (pow4(p(11) / p(36)) + p(81) - 1.0);
        if (r > 1e-12) fill(pass, 83, std::sqrt(r));
    }
    if (!has(81) && has(83) && geometry)
        fill(pass, 81, pow4(p(11)) / (p(83) * p(83)) * (890.64 - 385.62 * p(46)) + 1.0 - pow4(p(11) / p(36)));
    if (!has(80) && has(11) && has(81) && has(87)) fill(pass, 80, length_from_resistance((p(11) / 12.0) * p(81) / p(87)));
    if (!has(95) && has(81) && has(87)) fill(pass, 95, length_from_resistance(p(81) / p(87)));
    if (c->kind != 10 && !has(81) && has(95) && has(87)) fill(pass, 81, p(95) * p(87));
}

// The component's own solution; a flow found running against the component is solved once more
// from the record as it was.
// The record put back is a copy of the calc record itself: its fluid name stays the one given.
void own_solution(CompletionPass& pass, const std::string* fluid) {
    auto solve = [&] {
        return fluid ? solve_component(C(), pass.network_fluid, &pass.changed, *fluid)
                     : solve_component(C(), pass.network_fluid, &pass.changed);
    };
    if (!component_solution_may_retry(C())) {
        solve();
        return;
    }
    const CalcRecordCopy scratch;
    const int remembered = pass.changed;
    if (solve() != 0) {
        copy_branch_record(C(), scratch.get());
        pass.changed = remembered;
        ++CompletionState.reversed_flow_retries;
        solve();
    }
}

void incompressible_balance(CompletionPass& pass, const BRANCH* c) {
    const int zero_drop = ComponentSolveState.zero_drop_flag;
    const bool elevations = has(12) && has(37);
    if (has(11) && has(36) && has(91) && has(81) && has(3) && !has(92) && zero_drop == 0) {
        double h = 144.0 / p(3) * p(91);
        if (elevations) h += p(12) - p(37);
        const double n = count_of(c);
        fill(pass, 92, std::fabs(h / (1.0 - (1.0 - pow4(p(11) / p(36))) / (n * p(81)))));
    }
    const bool velocities = has(15) && has(40);
    const bool same_size = has(11) && p(11) == p(36);
    if ((velocities || same_size) && elevations) {
        // None of these rules applies without the pressure unit rows. They are looked at only once
        // a rule's values call for it: most passes find these values known.
        int units = -1;
        auto units_ok = [&units] {
            if (units < 0) units = is_set(pconv(0.0)) ? 1 : 0;
            return units == 1;
        };
        const double dz = p(12) - p(37);
        const double vh = velocities ? (p(15) * p(15) - p(40) * p(40)) / kTwoG : 0.0;
        if (!has(26) && has(1) && has(92) && !has(91) && has(3) && units_ok()) {
            if (velocities) fill(pass, 26, pback((pconv(p(1)) * 144.0 / p(3) + vh + dz - p(92)) * p(3) / 144.0));
            else if (has(28)) fill(pass, 26, pback((pconv(p(1)) * 144.0 / p(3) + dz - p(92)) * p(28) / 144.0));
        }
        if (!has(1) && has(26) && has(92) && !has(91) && has(28) && has(3) && units_ok())
            fill(pass, 1, pback((pconv(p(26)) * 144.0 / p(28) - vh - dz + p(92)) * p(3) / 144.0));
        if (velocities && !has(92) && has(1) && has(26) && has(3) && has(28) && units_ok())
            fill(pass, 92, std::fabs(pconv(p(1)) * 144.0 / p(3) + vh + dz - pconv(p(26)) * 144.0 / p(28)));
        if (!has(91) && has(92) && has(3) && units_ok()) {
            if (velocities) fill(pass, 91, (-vh - dz + p(92)) * p(3) / 144.0);
            else if (same_size) fill(pass, 91, p(3) / 144.0 * (-dz + p(92)));
        }
        if (!has(92) && has(91) && has(3) && zero_drop == 0 && units_ok()) {
            if (velocities) fill(pass, 92, std::fabs(144.0 / p(3) * p(91) + dz + vh));
            else if (same_size) fill(pass, 92, std::fabs(144.0 / p(3) * p(91) + dz));
        }
    }
    if (has(92) && std::fabs(p(92)) < 1e-12) put(92, 1e-12);
}

}  // namespace

void inlet_flow_search(CompletionPass& pass) {
    const CalcRecordCopy saved;
    const double target = get_param(saved.get(), 39);
    double lo = kNotSet, hi = kNotSet, q = target;
    int n = 0;
    auto evaluate = [&](double flow) {
        BRANCH* c = C();
        put(14, flow);
        c->status[14] = kStatusGiven;
        derive_dependent_parameters(c, 14, 0);
        int own = 0;
        flow_dependent_resistance(&own);
        put(1, p(26) + p(91));
        const double k = p(9);
        const double outlet = p(14) * p(29) / std::pow(std::pow(p(29), k) * p(26) / p(1), 1.0 / k);
        put(39, outlet);
        return outlet;
    };
    while (!is_set(lo) || !is_set(hi)) {
        if (n >= 100) break;
        ++n;
        const double outlet = evaluate(q);
        if (target >= outlet) {
            lo = q;
            q = 2.0 * q;
        } else {
            hi = q;
            q = q / 2.0;
        }
    }
    if (!is_set(lo) || !is_set(hi)) {
        copy_branch_record(C(), saved.get());
        return;
    }
    // The bisection ends on the tolerance, or once the bracket no longer shrinks (or at its cap)
    // with the flow that came closest to the target.
    const double tolerance = SolutionSettings.solution_tolerance;
    double best_q = kNotSet, best_miss = HUGE_VAL;
    bool converged = false;
    for (int step = 0; step < kInletSearchBisections; ++step) {
        q = (lo + hi) / 2.0;
        const double outlet = evaluate(q);
        const double miss = std::fabs(outlet - target);
        if (miss < best_miss) {
            best_miss = miss;
            best_q = q;
        }
        if (miss <= tolerance) {
            converged = true;
            break;
        }
        const double old_lo = lo, old_hi = hi;
        if (target >= outlet) lo = q;
        else hi = q;
        if (lo == old_lo && hi == old_hi) break;
    }
    if (!converged && q != best_q) evaluate(best_q);
    BRANCH* s = saved.get();
    set_param(s, 91, p(91));
    set_param(s, 1, p(26) + p(91));
    set_param(s, 4, p(4));
    set_param(s, 14, p(14));
    copy_branch_record(C(), s);
    pass.changed = 1;
}

namespace {

void balance_rules(CompletionPass& pass, const std::string* fluid) {
    BRANCH* c = C();
    const int kind = c->kind;
    const int type = c->fluid_type;
    // The K factor referred to the outlet size (K goes with the fourth power of the diameter), and a
    // pipe's K from its friction: f L / D, the length in ft and the diameter in inches.
    if (kind != 10 && !has(93) && has(81) && has(11) && has(36)) fill(pass, 93, p(81) / pow4(p(11) / p(36)));
    if (kind == 100 && !has(81) && has(87) && has(80) && has(11)) fill(pass, 81, p(87) * p(80) / (p(11) / 12.0));
    // Resistances from curves: a library component's by flow (for a gas its pressure drop; given
    // only the outlet flow, the inlet flow is searched for), size or parameter, a custom
    // component's, and a control valve's K from its head loss and velocity (K = 2 g h / v^2).
    if (kind == 9997) {
        if (type == 3 && has(14) && !has(81)) flow_dependent_resistance(&pass.changed);
        else if (type != 3 && has(14) && !has(91)) flow_dependent_resistance(&pass.changed);
        else if (type != 3 && has(39) && !has(91)) inlet_flow_search(pass);
    }
    if (kind == 9999 && !has(81)) custom_component_resistance(&pass.changed);
    if (kind == 1300 && has(15) && has(92) && !has(81))
        fill(pass, 81, p(15) == 0.0 ? 1e24 : 2.0 * 32.174 * p(92) / (p(15) * p(15)));
    if (kind == 9994 && has(11) && !has(81)) size_dependent_resistance(&pass.changed);
    if (kind == 9995 && has(152) && !has(81)) parameter_dependent_resistance(&pass.changed);
    // Orifices and nozzles: K from a discharge coefficient that depends on the Reynolds number.
    if (kind == 300) orifice_rule(pass, c);
    if (kind == 400) nozzle_rule(pass);
    resistance_forms(pass, c);
    // The power (hp) of a pump or regulator: gpm x lb/ft3 x ft / 247000 (33000 ft lbf/min per hp,
    // 7.48 gal per ft3) over the efficiency in percent. A pump's head loss is negative, its power
    // positive.
    const bool device = is_pressure_device(c) != 0;
    if (device && !has(132) && has(14) && has(3) && has(92) && has(131))
        fill(pass, 132, -p(14) * p(3) * p(92) / (247000.0 * p(131) * 0.01));
    own_solution(pass, fluid);
    // The frictional pressure drop (psi) and the head loss (ft), each from the other through the
    // density.
    if (!has(92) && has(44) && has(3)) fill(pass, 92, p(44) * 144.0 / p(3));
    if (!has(44) && has(92) && has(3)) fill(pass, 44, p(92) * p(3) / 144.0);
    // A pump's head is a total head, as a pump curve gives it: what the pump adds is the rise of
    // pressure, velocity head and elevation from suction to discharge, so a discharge smaller than
    // the suction leaves less pressure rise than the head. Where the two sizes differ the balance
    // waits for the velocities at both ends.
    const bool pump = type == 3 && (kind == 9996 || kind == 1200) && c->sub_kind != 1220 && c->sub_kind != 1210;
    const bool sizes_differ = has(11) && has(36) && p(11) != p(36);
    const bool lift_known = !pump || !sizes_differ || (has(15) && has(40));
    double lift = 0.0;
    if (pump && has(15) && has(40)) lift += (p(40) * p(40) - p(15) * p(15)) / 64.348;
    if (pump && has(12) && has(37)) lift += p(37) - p(12);
    if (kind == 9996 && c->sub_kind != 1220 && type == 3 && !has(92) && has(91) && has(3) && lift_known)
        fill(pass, 92, p(91) * 144.0 / p(3) - lift);
    // A liquid through anything but a pump or regulator: the energy balance of pressures, velocity
    // heads and elevations. Through a pump or regulator: the pressure change and the head, each
    // from the other, less the lift.
    const bool device_now = is_pressure_device(c) != 0;
    if (type == 3 && !device_now) incompressible_balance(pass, c);
    if (device_now && kind != 10 && c->sub_kind != 1210 && lift_known) {
        if (type == 3 && !has(92) && has(91) && has(3)) fill(pass, 92, 144.0 / p(3) * p(91) - lift);
        if (!has(91) && has(92) && has(3)) fill(pass, 91, p(3) / 144.0 * (p(92) + lift));
    }
    // End pressures: the outlet's is the inlet's less the pressure drop, whichever two are known.
    if (!has(26) && has(1) && has(91)) {
        put(26, p(1) - p(91));
        if (has(26)) pass.changed = 1;
    }
    if (!has(1) && has(26) && has(91)) {
        put(1, p(26) + p(91));
        if (has(1)) pass.changed = 1;
    }
    if (!has(91) && has(1) && has(26)) fill(pass, 91, p(1) - p(26));
}

}  // namespace

void run_balance_rules(CompletionPass& pass) { balance_rules(pass, nullptr); }

void run_balance_rules(CompletionPass& pass, const std::string& fluid) { balance_rules(pass, &fluid); }
