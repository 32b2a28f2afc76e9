// Gas-flow formulas of one component and the exact fits of the network solver's step limiter.
#include "calc/compressible.h"

#include "calc/calc_seams.h"
#include "calc/reversal.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"

#include <cmath>
#include <cstring>

int CriticalRatioEvaluations = 0;

namespace {

constexpr double kPi = 3.14159265;
constexpr double kG = 32.174;
constexpr double kTwoG = 64.348;
constexpr double kRankine = 459.67;
constexpr double kGasConstant = 1545.33;
// 1/1.000001: a flow held just below the sonic limit for the network method.
constexpr double kBelowSonic = 0.999999000001;
// k/1.3 is formed as k times this long double, and 1/g likewise.
constexpr long double kInv13 = 0.769230769230769230769L;
constexpr long double kInvG = 0.0310809970784484366L;

double area_ft2(double d_inches) { return kPi * (d_inches / 24.0) * (d_inches / 24.0); }

double k_over_13(double k) { return static_cast<double>(k * kInv13); }

double count_of(const BRANCH* rec) { return rec->count >= 1 ? rec->count : 1; }

bool set_at(const BRANCH* r, int id) { return is_set(get_param(r, id)); }

// A result must not read as "not set", and a pressure difference is never exactly 0.
double settled(double v) { return std::fabs(v + 127.0) <= 1e-8 ? -126.99995 : v; }
double settled_dp(double v) { return v == 0.0 ? 1e-12 : settled(v); }

bool matrix_method() { return (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0; }

void mark_choked(BRANCH* rec) {
    if (matrix_method() && calc_seams().simultaneous_equation_count() >= 2) return;
    rec->limited_flow = 1;
}

}  // namespace

// ---- mass flow for two end pressures ----

void gas_branch_state(BRANCH* rec, int use_k) {
    if (!rec) return;
    const double n = count_of(rec);
    if (ProgramSettings.simple_method == 2) {
        for (int id : {4, 11, 81, 36, 91, 46})
            if (!set_at(rec, id)) return;
        const double a1 = area_ft2(get_param(rec, 11)), a2 = area_ft2(get_param(rec, 36));
        const double v1 = get_param(rec, 4);
        const double s = kTwoG / ((a1 / a2) * (a1 / a2) + n * get_param(rec, 81) - 1.0);
        const double h = s * (144.0 * get_param(rec, 91) * v1 - get_param(rec, 46));
        set_param(rec, 13, h > 1e-6 ? (3600.0 / v1) * a1 * std::sqrt(h) : 5e-13);
        return;
    }
    const double kp = use_k == 1 ? get_param(rec, 9) : 1.0;
    const double v1_start = get_param(rec, 4), p1 = get_param(rec, 1);
    if (!is_set(v1_start) || !is_set(p1) || !is_set(kp) || !set_at(rec, 11)) return;
    const double a1 = area_ft2(get_param(rec, 11));
    double c1 = v1_start * std::pow(p1, 1.0 / kp);
    if (c1 < 1e-12) c1 = 1e-12;
    double c2 = c1;
    double w = kNotSet;
    for (int pass = 0; pass < 2; ++pass) {
        const double c_mean = (c1 + c2) / 2.0 + 1e-12;
        const double q = (3600.0 * a1) * (3600.0 * a1) * 144.0 / c_mean;
        double p2 = get_param(rec, 26);
        const double v1 = get_param(rec, 4);
        if (is_set(p2) && p1 < p2) {
            // Flow against the pressures: the sonic flow at the inlet state.
            w = 3600.0 * 12.0 * a1 * std::sqrt(get_param(rec, 9) * kG * p1 * v1) / v1;
        } else if (is_set(p2) && set_at(rec, 81) && set_at(rec, 46)) {
            if (p2 == p1) {
                p2 = 0.99 * p2;
                set_param(rec, 26, p2);
            }
            const double e = (kp + 1.0) / kp;
            w = std::sqrt(q * 2.0 * kG * (kp / (kp + 1.0)) * (std::pow(p1, e) - std::pow(p2, e)) /
                          (n * get_param(rec, 81) + (2.0 / kp) * std::log(p1 / p2)));
            const bool isothermal = ProgramSettings.gas_method == 0;
            const double mw = get_param(rec, 48);
            const double d1 = get_param(rec, 11), d2 = get_param(rec, 36);
            double t_o = kNotSet, v_o = kNotSet;
            if (rec->fluid_type == 1) {
                if (isothermal) {
                    v_o = p1 * v1 / p2;
                    t_o = get_param(rec, 0);
                } else {
                    adiabatic_end_state(nullptr, p1, p2, v1, get_param(rec, 0), mw, kp, d1, d2, w, &t_o, &v_o);
                }
                if (is_set(v_o)) {
                    set_param(rec, 29, v_o);
                    set_param(rec, 25, t_o);
                    c2 = std::fmax(v_o * std::pow(p2, 1.0 / kp), 1e-12);
                }
            } else {
                const double v2 = get_param(rec, 29);
                if (isothermal) {
                    v_o = p2 * v2 / p1;
                    t_o = get_param(rec, 25);
                } else {
                    adiabatic_end_state(nullptr, p2, p1, v2, get_param(rec, 25), mw, kp, d2, d1, w, &t_o, &v_o);
                }
                if (is_set(v_o)) {
                    set_param(rec, 4, v_o);
                    set_param(rec, 0, t_o);
                    c2 = std::fmax(v_o * std::pow(p1, 1.0 / kp), 1e-12);
                }
            }
        }
        if (!(std::fabs(c1 + c2) / 2.0 - c_mean > 0.01 * SolutionSettings.solution_tolerance)) break;
    }
    set_param(rec, 13, w);
}

void adiabatic_end_state(const char*, double p_k, double p_o, double v_k, double t_k, double mw, double k,
                         double d_k, double d_o, double w, double* t_o, double* v_o) {
    const double r_k = p_k * v_k / (t_k + kRankine);
    const double cp = (kGasConstant / mw) / (1.0 - 1.0 / k);
    const double a_k = area_ft2(d_k), a_o = area_ft2(d_o);
    const double u = (w / 3600.0) * r_k / (p_o * a_o);
    const double a = u * u * static_cast<double>(0.5L * kInvG) / cp;
    const double v_known = (w / 3600.0) / a_k * v_k;
    const double t0 = t_k + kRankine + v_known * v_known / (kTwoG * cp);
    double t = w >= 1e-10 ? (std::sqrt(4.0 * a * t0 + 1.0) - 1.0) / (2.0 * a) - kRankine : t_k;
    if (t < -459.66) t = -459.66;
    *t_o = t;
    *v_o = is_set(p_o) && is_set(t) ? r_k * (t + kRankine) / p_o : kNotSet;
}

// ---- adiabatic flow with friction (Fanno) ----

double fanno_resistance(double m1, double m2, double k) {
    const double m1s = m1 * m1, m2s = m2 * m2;
    return (1.0 / k) * (1.0 / m1s - 1.0 / m2s) +
           ((k + 1.0) / (2.0 * k)) *
               std::log((m1s / m2s) * (1.0 + (k - 1.0) / 2.0 * m2s) / (1.0 + (k - 1.0) / 2.0 * m1s));
}

double fanno_choking_mach(double nk, double k) {
    double lo = 0.0, hi = 1.0, m = 0.5;
    for (int pass = 0; pass < 200 && hi - lo > 1e-12; ++pass) {
        const double ms = m * m;
        const double fl = (1.0 - ms) / (k * ms) + ((k + 1.0) / (2.0 * k)) * std::log((k + 1.0) * ms / (2.0 + (k - 1.0) * ms));
        if (nk >= fl) hi = m;
        else lo = m;
        m = (lo + hi) / 2.0;
    }
    return m;
}

namespace {

// The inlet Mach number for a known outlet Mach number m2 and resistance nk.
double inlet_mach_for(double m2, double nk, double k) {
    double lo = 0.0, hi = m2, m1 = std::fmax(m2 / 2.0, 1e-12);
    for (int pass = 0; pass < 200 && hi - lo > 1e-12; ++pass) {
        const double f = fanno_resistance(m1, m2, k);
        if (f < nk) hi = m1;
        else if (f > nk) lo = m1;
        else break;
        m1 = (lo + hi) / 2.0;
    }
    return m1;
}

// The outlet Mach number for a known inlet Mach number m1 and resistance nk.
double outlet_mach_for(double m1, double nk, double k) {
    double lo = m1, hi = 1.0, m2 = (m1 + 1.0) / 2.0;
    for (int pass = 0; pass < 200 && hi - lo > 1e-12; ++pass) {
        if (fanno_resistance(m1, m2, k) <= nk) lo = m2;
        else hi = m2;
        m2 = (lo + hi) / 2.0;
    }
    return m2;
}

// R per pound for the Fanno relations. Steam is far from an ideal gas near saturation (P v some
// 7 % below R T at 150 psia): it takes P v / T of the known end's state from the steam tables, so
// its velocities and Mach numbers follow the density the tables give. Gases take 1545.33 / MW.
double known_end_gas_constant(BRANCH* rec) {
    const bool outlet = rec->fluid_type != 1;
    const double p = get_param(rec, outlet ? 26 : 1), t = get_param(rec, outlet ? 25 : 0);
    double v = get_param(rec, outlet ? 29 : 4);
    if (!is_set(v) || v <= 0.0) {
        const double rho = get_param(rec, outlet ? 28 : 3);
        v = is_set(rho) && rho > 0.0 ? 1.0 / rho : kNotSet;
    }
    if (is_set(p) && p > 0.0 && is_set(t) && t + kRankine > 0.0 && is_set(v) && v > 0.0 &&
        std::strcmp(get_ext_file_name_part(rec, 1), "WATER") == 0)
        return p * 144.0 * v / (t + kRankine);
    return kGasConstant / get_param(rec, 48);
}

void note_choked_flow(double flow, int reversed) {
    calc_seams().note_element_value(static_cast<float>(reversed ? -flow : flow));
}

}  // namespace

void gas_pipe_flow() {
    BRANCH* rec = &calc_record;
    const double k = get_param(rec, 9);
    const double r = known_end_gas_constant(rec);
    const double cp = r / (1.0 - 1.0 / k);
    const double area = area_ft2(get_param(rec, 11));
    const bool inlet_flow = set_at(rec, 13), outlet_flow = set_at(rec, 38);
    if (!inlet_flow && !outlet_flow) return;
    if (!inlet_flow) set_param(rec, 13, get_param(rec, 38));
    if (!outlet_flow) set_param(rec, 38, get_param(rec, 13));

    int reversed = 0;
    if (get_param(rec, 13) < 0.0) {
        rec->reverse_flow = 1;
        reversed = reverse_for_calculation();
    }
    const double w = get_param(rec, 13);
    const double nk = count_of(rec) * get_param(rec, 81);

    if (rec->fluid_type != 1) {
        const double t2 = get_param(rec, 25), p2 = get_param(rec, 26);
        const double t2a = t2 + kRankine;
        double rho2 = get_param(rec, 28);
        if (!is_set(rho2)) rho2 = 1.0 / get_param(rec, 29);
        double v2 = (w / 3600.0) / area / rho2;
        const double c2 = std::sqrt(k * kG * r * t2a);
        if (matrix_method() && v2 >= c2) {
            v2 = kBelowSonic * c2;
            note_choked_flow(kBelowSonic * c2 * area * 3600.0 * rho2, reversed);
        }
        if (v2 > c2) {
            const double choked = c2 * rho2 * area * 3600.0;
            set_param(rec, 13, choked);
            set_param(rec, 38, choked);
            set_param(rec, 42, kNotSet);
            set_param(rec, 43, kNotSet);
            v2 = c2;
            mark_choked(rec);
        }
        const double m2 = std::fmax(v2 / c2, 1e-12);
        const double m1 = inlet_mach_for(m2, nk, k);
        double t1, p1;
        if (m1 * m1 > 1e-10) {
            const double t0 = t2a + v2 * v2 / (kTwoG * cp);
            t1 = t0 / (1.0 + (k - 1.0) / 2.0 * m1 * m1) - kRankine;
            p1 = p2 * m2 / (m1 + 1e-12) * std::sqrt((2.0 + (k - 1.0) * m2 * m2) / (k + 1.0)) *
                 std::sqrt((k + 1.0) / (2.0 + (k - 1.0) * m1 * m1));
        } else {
            p1 = p2 + 1e-12;
            t1 = t2;
        }
        set_param(rec, 0, settled(t1));
        set_param(rec, 1, settled(p1));
        set_param(rec, 91, settled_dp(p1 - p2));
        const double v2_state = get_param(rec, 29);
        if (v2_state > 0.0) {
            set_param(rec, 4, p2 * v2_state * (t1 + kRankine) / (t2 + kRankine) / p1);
        } else {
            set_param(rec, 29, 1e-12);
            set_param(rec, 4, 1e-12);
        }
        set_param(rec, 42, kNotSet);
    } else {
        const double t1 = get_param(rec, 0), p1 = get_param(rec, 1), v1 = get_param(rec, 4);
        const double t1a = t1 + kRankine;
        double rho1 = get_param(rec, 3);
        if (!is_set(rho1)) rho1 = 1.0 / v1;
        double vel1 = (w / 3600.0) / area * v1;
        const double c1 = std::sqrt(k * kG * r * t1a);
        const double mc = fanno_choking_mach(nk, k);
        if (matrix_method() && vel1 / c1 >= mc) {
            vel1 = kBelowSonic * c1;
            note_choked_flow(rho1 * area * mc * c1 * 3600.0 * kBelowSonic, reversed);
        }
        if (vel1 / c1 >= mc) {
            mark_choked(rec);
            const double t2 = (t1a + (mc * c1) * (mc * c1) / (kTwoG * cp)) / (1.0 + (k - 1.0) / 2.0) - kRankine;
            const double choked = rho1 * area * mc * c1 * 3600.0;
            set_param(rec, 13, choked);
            set_param(rec, 38, choked);
            const double c2 = std::sqrt(k * kG * r * (t2 + kRankine));
            const double p2 = (p1 * v1 / t1a) * (t2 + kRankine) / (area * c2 * 3600.0 / choked);
            set_param(rec, 25, settled(t2));
            set_param(rec, 26, settled(p2));
            for (int id : {14, 15, 34, 38, 39, 40, 17, 42, 43}) rec->status[id] = kStatusNotSet;
            set_param(rec, 91, settled_dp(p1 - p2));
        } else {
            const double m1 = vel1 / c1;
            const double m2 = outlet_mach_for(m1, nk, k);
            double t2, p2;
            if (std::fabs(vel1) > 1e-10) {
                t2 = (t1a + vel1 * vel1 / (kTwoG * cp)) / (1.0 + (k - 1.0) / 2.0 * m2 * m2) - kRankine;
                p2 = m1 * p1 * std::sqrt((2.0 + (k - 1.0) * m1 * m1) / (k + 1.0)) / m2 *
                     std::sqrt((k + 1.0) / (2.0 + (k - 1.0) * m2 * m2));
                set_param(rec, 91, settled_dp(p1 - p2));
            } else {
                t2 = t1;
                p2 = p1 - 1e-12;
                set_param(rec, 91, 1e-12);
            }
            set_param(rec, 25, settled(t2));
            set_param(rec, 26, settled(p2));
            set_param(rec, 29, p1 * v1 * (t2 + kRankine) / (t1 + kRankine) / p2);
            set_param(rec, 43, kNotSet);
        }
    }
    rec->fluid_changed = 0;
    if (reversed) reverse_if_flagged(1);
}

// ---- critical pressure-drop ratio and expansion factors ----

double critical_pressure_drop_ratio(int kind, double z, double k) {
    double result;
    if (kind == 300 || kind == 400) {
        const double target = (k + 1.0) / 2.0;
        const double b4 = z * z * z * z;
        const bool nozzle = kind == 400;
        double lo = nozzle ? 0.5 : 0.3, hi = nozzle ? 1.0 : 0.9;
        double r = nozzle ? 0.75 : 0.6;
        double best_r = r, best_miss = HUGE_VAL;
        const double tolerance = SolutionSettings.solution_tolerance;
        CriticalRatioEvaluations = 0;
        for (;;) {
            const double f = nozzle ? 1.0 / std::pow(r, 1.0 - 1.0 / k) + ((k - 1.0) / 2.0) * b4 * std::pow(r, 2.0 / k)
                                    : std::pow(r, (1.0 - k) / k) + ((k - 1.0) / 2.0) * b4 * std::pow(r, 2.0 / k);
            ++CriticalRatioEvaluations;
            const double miss = std::fabs(f - target);
            if (miss < best_miss) {
                best_miss = miss;
                best_r = r;
            }
            if (!nozzle) {
                if (CriticalRatioEvaluations >= 30 || miss < 1e-4) break;
            } else if (miss < tolerance) {
                break;
            }
            const double width = hi - lo;
            if (target >= f) {
                hi = r;
                if (nozzle && hi > 0.999) hi = 0.999;
            } else {
                lo = r;
            }
            // The nozzle search has no pass limit of its own: it ends with the best r once the
            // bracket can shrink no further.
            if (nozzle && !(hi - lo < width)) {
                r = best_r;
                break;
            }
            r = (lo + hi) / 2.0;
        }
        result = 1.0 - r;
    } else {
        const double kr = k_over_13(k);
        const double l = std::log(z + 2.0);
        if (z >= 50.0 * (k - 1.0))
            result = std::pow(kr, 0.4 / l) * (1.0 - std::exp(-1.0377 * std::pow(z - 4.63, 0.197)));
        else if (z >= 0.5)
            result = std::pow(kr, 0.734 / l) * (1.122373 * std::pow(z, 0.35147) - 0.631177 * std::pow(z, 0.444162));
        else
            result = std::pow(kr, 0.734 / l) * (1.109178 * std::pow(z, 0.298097) - 0.638716 * std::pow(z, 0.297708));
    }
    return result > 1.0 ? 0.9999 : result;
}

double expansion_factor_slope(int kind, double z, double k) {
    const double xc = critical_pressure_drop_ratio(kind, z, k);
    const double kr = k_over_13(k);
    if (z < 50.0 * (k - 1.0))
        return 0.375883 * std::pow(kr, 0.19 * std::log(z + 15.0)) - (1.0 - 0.414745 * std::pow(kr, -1.24)) / xc;
    return -0.282 * std::pow(kr, 0.378) / xc;
}

double expansion_factor(int kind, double z, double k, double dp, double p1) {
    const double x = dp / p1;
    if (kind == 300) return 1.0 - (0.41 + 0.35 * z * z * z * z) * x / k;
    if (kind == 400) {
        double r = (p1 - dp) / p1;
        if (r < 1e-12) r = 1e-12;
        if (r >= 1.0) r = 0.99999;
        const double b4 = z * z * z * z;
        const double r2k = std::pow(r, 2.0 / k);
        return std::sqrt((1.0 - b4) * k * r2k * (1.0 - std::pow(r, (k - 1.0) / k)) /
                         ((k - 1.0) * (1.0 - r) * (1.0 - b4 * r2k)));
    }
    const double xc = critical_pressure_drop_ratio(kind, z, k);
    const double s = expansion_factor_slope(kind, z, k);
    const double yc = 1.0 + s * xc;
    if (z < 1.0) return 1.0 - (1.0 - yc) * std::pow(std::sqrt(x) / std::sqrt(xc), z);
    if (z < 4.0) return 1.0 - (1.0 - yc) * std::sqrt(x) / std::sqrt(xc);
    return 1.0 + s * x;
}

// ---- the step limiter's fits ----

double signed_pow(double a, double b, int keep_sign) {
    const double v = std::pow(std::fabs(a), b);
    return a < 0.0 && keep_sign == 1 ? -v : v;
}

void solver_hook(double*, double) {}

namespace {

double fit_value(double y) {
    if (std::fabs(y) < 1e-12) y = y < 0.0 ? -1e-12 : 1e-12;
    if (y > 1e30) y = 1e30;
    if (y < -1e30) y = -1e30;
    return y;
}

}  // namespace

void fit_two_points(double a, double x1, double x2, double y1, double y2, double* A, double* B) {
    y1 = fit_value(y1);
    y2 = fit_value(y2);
    const double t1 = signed_pow(x1, a, 0), t2 = signed_pow(x2, a, 0);
    const double s = 1.0 / y1 + 1.0 / y2;
    const double d = 1.0 / (y1 * y1) + 1.0 / (y2 * y2);
    const double j = t1 / y1 + t2 / y2;
    const double u = t1 / (y1 * y1) + t2 / (y2 * y2);
    const double t = t1 * t1 / (y1 * y1) + t2 * t2 / (y2 * y2);
    double b = 1e20;
    if (u != 0.0) {
        const double denominator = u - t * d / u;
        if (denominator != 0.0) b = (s - d * j / u) / denominator;
    }
    *B = b;
    *A = d == 0.0 ? 1e20 : (s - b * u) / d;
}

void fit_three_points(double x1, double x2, double x3, double y1, double y2, double y3, double* c0, double* c1,
                      double* c2) {
    const double xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    double s[5] = {0, 0, 0, 0, 0};   // sums of x^j / y^2
    double t[3] = {0, 0, 0};         // sums of x^j / y
    for (int i = 0; i < 3; ++i) {
        double power = 1.0;
        for (int j = 0; j < 5; ++j) {
            s[j] += power / (ys[i] * ys[i]);
            if (j < 3) t[j] += power / ys[i];
            power *= xs[i];
        }
    }
    const double a11 = s[2] - s[1] * s[1] / s[0];
    const double a12 = s[3] - s[1] * s[2] / s[0];
    const double a22 = s[4] - s[2] * s[2] / s[0];
    const double b1 = -t[1] + s[1] * t[0] / s[0];
    const double b2 = -t[2] + s[2] * t[0] / s[0];
    *c2 = (b2 - a12 * b1 / a11) / (a22 - a12 * a12 / a11);
    *c1 = (b1 - a12 * *c2) / a11;
    *c0 = (-t[0] - *c1 * s[1] - *c2 * s[2]) / s[0];
}
