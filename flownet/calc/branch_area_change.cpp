// Diameter and elevation changes of a compressible march: the component is calculated at one
// diameter and the area change follows as a loss-free transition, adiabatic (isentropic with the
// stagnation enthalpy kept) or isothermal, which may choke the flow.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "calc/network_coupling.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"

namespace {

constexpr double kPi = 3.14159265;
constexpr double kG = 32.174;

double area_of(double d) { return kPi * (d / 24.0) * (d / 24.0); }

double specific_heat(const BRANCH* k) {
    const double kk = get_param(k, 9), m = get_param(k, 48);
    return (1545.33 / m) / (1.0 - 1.0 / kk);
}

// The isentropic state of a transition: P v^k = s and P v = Rg T.
struct Isentrope {
    double s = 0, rg = 0, k = 1.4;
    double volume(double t_abs) const { return std::pow(t_abs * rg / s, 1.0 / (1.0 - k)); }
};

Isentrope isentrope_of(int direction, const BRANCH* c) {
    Isentrope i;
    i.k = get_param(c, 9);
    if (direction == 1) {
        i.rg = get_param(c, 26) * get_param(c, 29) / (get_param(c, 25) + 459.67);
        i.s = get_param(c, 26) * std::pow(get_param(c, 29), i.k);
    } else {
        i.rg = get_param(c, 1) * get_param(c, 4) / (get_param(c, 0) + 459.67);
        i.s = get_param(c, 1) * std::pow(get_param(c, 4), i.k);
    }
    return i;
}

double velocity_from_energy(double difference, double cp) {
    return difference > 0 ? std::sqrt(difference * 2 * kG * cp) : 1e-12;
}

bool is_fixed_resistance_kind(int kind) {
    return kind == 300 || kind == 9995 || kind == 9996 || kind == 9997 || kind == 9998;
}

}  // namespace

double critical_flow(double s, double rg, double k, double m, double cp, double t_start, double t_known,
                     double a_known, double a_new, double v_known, double dz) {
    Isentrope i{s, rg, k};
    double t = t_start;
    double w = 0.0;
    for (int pass = 0; pass < 100; ++pass) {
        const double c = std::sqrt(k * kG * 1545.33 / m * t);
        w = 3600.0 * a_new * c / i.volume(t);
        const double v = w / 3600.0 * v_known / a_known;
        const double next = 2.0 * ((v * v / (2 * kG * cp)) + t_known - dz / cp) / (k + 1.0);
        const bool settled = std::fabs(next - t) <= 1e-12;
        t = next;
        if (w > 1e12 || t > 10000.0 || settled) break;
    }
    return w;
}

double adiabatic_outlet_temperature(int direction, BRANCH* c, double t_low, double t_high, double t0, double dz) {
    const double k = get_param(c, 9), m = get_param(c, 48), cp = specific_heat(c);
    const Isentrope i = isentrope_of(direction, c);
    const double t_star = 2.0 * (t0 - dz / cp) / (1.0 + k);
    t_low = std::max(t_low, t_star);
    const double t_known = (direction == 1 ? get_param(c, 25) : get_param(c, 0)) + 459.67;
    const double a_known = area_of(get_param(c, direction == 1 ? 11 : 36));
    const double a_new = area_of(get_param(c, direction == 1 ? 36 : 11));
    const double v_known = get_param(c, direction == 1 ? 29 : 4);
    const double w_star = critical_flow(i.s, i.rg, k, m, cp, t_star, t_known, a_known, a_new, v_known, dz);
    const double w = get_param(c, 13);
    if (!simultaneous_method() && std::fabs(w_star) < std::fabs(w)) {
        c->limited_flow = 1;
        set_param(c, 13, w_star);
        set_param(c, 38, w_star);
        return t_star - 459.67;
    }
    const double q = std::pow(w / 3600.0 / a_new, 2) / (2 * kG * cp);
    double t = (t_low + t_high) / 2;
    for (int pass = 0; pass < 100; ++pass) {
        t = (t_low + t_high) / 2;
        const double v = i.volume(t);
        if (t0 / t < 1.0 + q * v * v / t + (dz / cp) / t)
            t_high = t;
        else
            t_low = t;
        if ((t_high - t_low) / t_high <= 1e-12) break;
    }
    return t - 459.67;
}

void adiabatic_transition(int direction, BRANCH* c) {
    if (c->limited_flow == 1 || !is_set(get_param(c, 91)) || !is_set(get_param(c, 13))) return;
    const bool expansion = get_param(c, 36) > get_param(c, 11);
    const double cp = specific_heat(c);
    const Isentrope i = isentrope_of(direction, c);
    const double w = get_param(c, 13);
    if (direction == 1) {
        const double t_out = get_param(c, 25) + 459.67, v_out = get_param(c, 40);
        const double t0 = t_out + v_out * v_out / (2 * kG * cp);
        const double dz = get_param(c, 37) - get_param(c, 12);
        const double lo = expansion ? t_out - dz / cp : 0.0;
        const double hi = expansion ? t0 - dz / cp : t_out - dz / cp;
        const double t = adiabatic_outlet_temperature(direction, c, lo, hi, t0, dz);
        if (c->limited_flow == 1) return;
        const double v = i.volume(t + 459.67);
        set_param(c, 25, t);
        set_param(c, 26, (t + 459.67) * i.rg / v);
        if (!is_set(get_param(c, 15)))
            set_param(c, 15, velocity_from_energy(t0 - (get_param(c, 0) + 459.67), cp));
        set_param(c, 40, w / 3600.0 * v / area_of(get_param(c, 36)));
        set_param(c, 29, v);
        set_param(c, 28, 1.0 / v);
        set_param(c, 39, kNotSet);
    } else {
        const double t_in = get_param(c, 0) + 459.67, v_in = get_param(c, 15);
        const double t0 = t_in + v_in * v_in / (2 * kG * cp);
        const double dz = get_param(c, 12) - get_param(c, 37);
        const double lo = expansion ? 0.0 : t_in - dz / cp;
        const double hi = expansion ? t_in - dz / cp : t0 - dz / cp;
        const double t = adiabatic_outlet_temperature(direction, c, lo, hi, t0, dz);
        if (c->limited_flow == 1) return;
        const double v = i.volume(t + 459.67);
        set_param(c, 0, t);
        set_param(c, 1, (t + 459.67) * i.rg / v);
        if (!is_set(get_param(c, 40)))
            set_param(c, 40, velocity_from_energy(t0 - (get_param(c, 25) + 459.67), cp));
        set_param(c, 15, velocity_from_energy(t0 - (t + 459.67), cp));
        set_param(c, 4, v);
        set_param(c, 3, 1.0 / v);
        set_param(c, 14, kNotSet);
    }
}

void isothermal_transition(int direction, BRANCH* c) {
    if (direction != 1) return;
    if (c->limited_flow == 1 || !is_set(get_param(c, 91)) || !is_set(get_param(c, 13))) return;
    const double pv = get_param(c, 26) * get_param(c, 29);
    const double dz = get_param(c, 37) - get_param(c, 12);
    const double rg = 49719.44742 / get_param(c, 48);
    const double p1 = get_param(c, 1), t_abs = get_param(c, 25) + 459.67, v1 = get_param(c, 15);
    const double d_in = get_param(c, 11), d_out = get_param(c, 36);
    const double pc = p1 * std::exp(-((t_abs * rg - v1 * v1) / (2 * kG) + dz) / (144.0 * pv));
    const double wc = std::sqrt(t_abs * rg) * 3600.0 * pc * area_of(d_out) / pv;
    if (wc < get_param(c, 13)) {
        set_param(c, 13, wc);
        set_param(c, 38, wc);
        if (!(simultaneous_method() && network_solution_active())) c->limited_flow = 1;
    }
    const bool expansion = d_out > d_in;
    double pa = pc, pb = get_param(c, 26) * std::exp(-dz / (144.0 * pv));
    double p = (pa + pb) / 2;
    for (int pass = 0; pass < 100; ++pass) {
        p = (pa + pb) / 2;
        const double y = -dz - 144.0 * pv * std::log(p / p1);
        const double x = std::pow(1.0 / (area_of(d_out) * p), 2) - std::pow(1.0 / (area_of(d_in) * p1), 2);
        if (x < 0) {
            if (expansion)
                pa = p;
            else
                pb = p;
        } else if (get_param(c, 13) < std::sqrt(64.348 * y / x) * 3600.0 / pv) {
            pa = p;
        } else {
            pb = p;
        }
        if ((pb - pa) / pb <= 1e-12) break;
    }
    set_param(c, 26, p);
    set_param(c, 29, p1 * get_param(c, 4) / p);
    set_param(c, 28, 1.0 / get_param(c, 29));
}

void calculate_in_steps(int t, BRANCH* c, int* work_done, int work_estimate, int threshold, int show_progress) {
    const bool flow_set = is_set(get_param(c, 13)) || is_set(get_param(c, 38));
    const int ftype = get_param_int(c, 114);
    if (c->kind == 10 || (flow_set && is_set(get_param(c, 91))) || is_fixed_resistance_kind(c->kind) ||
        (get_param(c, 13) == kNotSet && get_param(c, 38) == kNotSet && get_param(c, 91) == kNotSet) ||
        ftype == -127 || ftype == 0 || get_ext_file_name_part(c, 1)[0] == '\0') {
        recalculate_record(c);
        return;
    }
    const double w13 = get_param(c, 13);
    if (is_set(w13) && std::fabs(w13) <= 1e-10) {
        set_param(c, 91, 1e-12);
        if (is_set(get_param(c, 0)))
            set_param(c, 25, get_param(c, 0));
        else
            set_param(c, 0, get_param(c, 25));
        recalculate_record(c);
        return;
    }
    char text[kComponentNameWidth];
    std::memcpy(text, c->component_name, sizeof text);
    const double d_in = get_param(c, 11), d_out = get_param(c, 36);
    const double z_in = get_param(c, 12), z_out = get_param(c, 37);
    const double saved_k = get_param(c, 81), saved_cv = get_param(c, 83), saved_le = get_param(c, 95),
                 saved_l = get_param(c, 80);
    if (t == 1) {
        set_param(c, 36, d_in);
        set_param(c, 37, z_in);
    } else {
        set_param(c, 11, d_out);
        set_param(c, 12, z_out);
    }
    set_param(c, 46, 0.0);
    set_param(c, 91, kNotSet);
    // A transition piece has no losses: at one diameter it changes nothing. Its drop is given as
    // none, since the isothermal flow equation without friction finds no drop for a flow below its
    // limit and would iterate to no end.
    if (saved_k <= 1e-12 && saved_l <= 1e-12 && saved_le <= 1e-12 && is_set(saved_k)) {
        set_param(c, 91, 1e-12);
        if (t == 1 && is_set(get_param(c, 0))) set_param(c, 25, get_param(c, 0));
        if (t != 1 && is_set(get_param(c, 25))) set_param(c, 0, get_param(c, 25));
    }
    if (c->kind == 500 || c->kind == 600) c->component_name[0] = '\0';
    recalculate_record(c);
    set_param(c, 11, d_in);
    set_param(c, 36, d_out);
    set_param(c, 12, z_in);
    set_param(c, 37, z_out);
    const bool choked = c->limited_flow == 1;
    if (!choked && d_in != d_out) {
        if (ProgramSettings.gas_method == 1)
            adiabatic_transition(t, c);
        else
            isothermal_transition(t, c);
    }
    if (work_estimate > threshold && work_done) {
        if (show_progress) network_coupling().set_progress((*work_done + 1) * 100 / work_estimate);
        network_coupling().pump_waiting_messages();
    }
    const bool ended_choked = c->limited_flow == 1;
    set_param(c, 46, z_out - z_in);
    // The state at the marching start comes again from the neighbour; the far end stays.
    const int far_ids[3] = {t == 1 ? 25 : 0, t == 1 ? 26 : 1, t == 1 ? 29 : 4};
    double far[3];
    for (int n = 0; n < 3; ++n) far[n] = get_param(c, far_ids[n]);
    const double marching_flow = get_param(c, t == 1 ? 13 : 38);
    if (t == 1) {
        BRANCH* prev = c->previous;
        if (prev && prev->kind == 10)
            copy_inlet_block(&BranchSolutionRecord, c, 1);
        else if (prev)
            pass_outlet_to_inlet(prev, c, 1);
        if (prev && prev->kind != 10) set_param(c, 11, get_param(prev, 36));
    } else {
        BRANCH* next = c->next;
        if (next && next->kind == 10)
            copy_outlet_block(&BranchSolutionRecord, c, 1);
        else if (next)
            pass_inlet_to_outlet(next, c, 1);
        if (next && next->kind != 10) set_param(c, 36, get_param(next, 11));
    }
    for (int n = 0; n < 3; ++n) set_param(c, far_ids[n], far[n]);
    if (!ended_choked) {
        set_param(c, 13, marching_flow);
        set_param(c, 38, marching_flow);
    }
    const double p1 = get_param(c, 1), p2 = get_param(c, 26);
    set_param(c, 91, is_set(p1) && is_set(p2) ? p1 - p2 : kNotSet);
    set_param(c, 81, saved_k);
    set_param(c, 83, saved_cv);
    set_param(c, 95, saved_le);
    set_param(c, 80, saved_l);
    for (int p : {42, 43, 92}) set_param(c, p, kNotSet);
    std::memcpy(c->component_name, text, sizeof text);
    recalculate_record(c);
    if (ended_choked) c->limited_flow = 1;
}

// The march's handling of a component whose diameter or elevation changes.
void calculate_with_area_change(int t, BRANCH* c, int* work_done, int work_estimate, int threshold,
                                int show_progress) {
    const double d_in = get_param(c, 11), d_out = get_param(c, 36);
    const double own_k = get_param(c, 81);
    BRANCH piece;
    init_blank_record(&piece, 1);
    copy_branch_record(&piece, c);
    set_param(&piece, 81, 1e-12);
    set_param(&piece, 83, 1e16);
    set_param(&piece, 80, 1e-12);
    set_param(&piece, 95, 1e-12);
    set_param(&piece, 46, 0.0);
    set_param(&piece, 37, get_param(&piece, 12));
    const bool determined =
        (is_set(get_param(c, 13)) || is_set(get_param(c, 38))) && is_set(get_param(c, 91));
    const bool one_diameter = !determined && (c->kind == 10 || is_fixed_resistance_kind(c->kind)) && d_in != d_out;
    const bool expands_first = !one_diameter && !determined && (t == 1 ? d_in < d_out : d_out < d_in);
    if (one_diameter) {
        if (t == 1)
            set_param(c, 36, d_in);
        else
            set_param(c, 11, d_out);
    } else if (expands_first) {
        calculate_in_steps(t, &piece, work_done, work_estimate, threshold, show_progress);
        if (t == 1) {
            pass_outlet_to_inlet(&piece, c, 1);
            set_param(c, 11, get_param(&piece, 36));
            // A K factor belongs to the component's inside diameter; taken at the larger outlet
            // diameter it must grow with the fourth power of the diameter ratio to stand for the
            // same loss.
            if (is_set(own_k) && d_in > 0.0) set_param(c, 81, own_k * std::pow(d_out / d_in, 4));
        } else {
            pass_inlet_to_outlet(&piece, c, 1);
            set_param(c, 36, get_param(&piece, 11));
        }
    }
    if (one_diameter) {
        recalculate_record(c);
        set_param(c, 11, d_in);
        set_param(c, 36, d_out);
        if (c->limited_flow != 1) {
            if (ProgramSettings.gas_method == 1)
                adiabatic_transition(t, c);
            else
                isothermal_transition(t, c);
        }
    } else {
        calculate_in_steps(t, c, work_done, work_estimate, threshold, show_progress);
        if (expands_first) {
            if (t == 1) {
                for (int p : {0, 1, 3, 4, 11, 13}) set_param(c, p, get_param(&piece, p));
                for (int p : {14, 15, 42}) set_param(c, p, kNotSet);
            } else {
                for (int p : {25, 26, 28, 29, 36, 38}) set_param(c, p, get_param(&piece, p));
                for (int p : {39, 40, 43}) set_param(c, p, kNotSet);
            }
            recalculate_record(c);
        }
    }
    set_param(c, 11, d_in);
    set_param(c, 36, d_out);
    if (expands_first && t == 1) set_param(c, 81, own_k);
}
