// Branch end matching. The search compares trials pairwise and trusts a pair only when both came
// from the same kind of calculation (entry state and end code); the order of the rules decides
// which one applies, so it is kept exactly.
#include "solver/end_matching.h"

#include <cmath>

#include "model/settings.h"
#include "solver/solution_tables.h"

namespace {

constexpr double kUnset = -127.0;

bool set(double v) { return v + 127.0 > 1e-8 || v + 127.0 < -1e-8; }
bool is_2_3(int32_t s) { return s == 2 || s == 3; }
bool is_6_7(int32_t s) { return s == 6 || s == 7; }
bool is_2_3_8(int32_t s) { return s == 2 || s == 3 || s == 8; }
bool matrix_method() { return (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0; }

void copy_slot(double x[4], double r[4], int32_t s[4], int32_t t[4], int32_t d[4], int to, int from) {
    x[to] = x[from];
    r[to] = r[from];
    s[to] = s[from];
    t[to] = t[from];
    d[to] = d[from];
}

void empty_slot(double r[4], int32_t s[4], int k) {
    r[k] = kUnset;
    s[k] = 0;
}

// +1 or -1, or "not set" for a slope that is flat to the last 1e-12.
int slope_sign(double g) {
    if (g > 1e-12) return 1;
    if (g < -1e-12) return -1;
    return -127;
}

// A pair ratio reduced to its sign, 0 for equal values.
int ratio_sign(double ri, double rj, double xi, double xj) {
    if (xi == xj) return 0;
    const double g = (ri - rj) / (xi - xj);
    return g > 0.0 ? 1 : g < 0.0 ? -1 : 0;
}

void order_bounds(double& lower, double& upper) {
    if (upper < lower) {
        const double t = lower;
        lower = upper;
        upper = t;
    }
}

// The bracket drawn in to the history's values nearest the current trial on either side; the
// residuals of the history are then dropped (their trials came from another kind of calculation).
void squeeze_around_current(TrialHistory& h) {
    const double* x = h.value;
    for (int k = 1; k <= 3; ++k)
        if ((k == 1 || set(h.residual[k])) && x[0] < x[k] && x[k] < h.upper) h.upper = x[k];
    for (int k = 1; k <= 3; ++k)
        if ((k == 1 || set(h.residual[k])) && h.lower < x[k] && x[k] < x[0]) h.lower = x[k];
    for (int k = 1; k <= 3; ++k) h.residual[k] = kUnset;
}

// What the entries after the current one registered, standing in for a trial without a residual.
double later_entry_error_sum() {
    double sum = 0.0;
    for (int i = SolverControl.CurrentEntry + 1; i < entry_end(); ++i) {
        if (i < 0) continue;
        const int s = SolutionTables.state[i];
        if (set(SolutionTables.first_error[i]) && (s == 0 || s == 1 || s == 3 || s == 6 || s == 7))
            sum += SolutionTables.first_error[i];
    }
    return sum;
}

void record(TrialHistory& h) { record_trial(h.value, h.residual, h.state, h.calc_count, h.end_code); }

void match(TrialHistory& h, double limit, int depth);

// Neither of the last two trials a comparison and a junction result among them: trials of
// mixed calculation kinds that may yet be compared.
void reconcile_states(TrialHistory& h, double limit, int depth) {
    double* r = h.residual;
    int32_t* s = h.state;
    if (check_trial_consistency(r, h.value, s, h.calc_count, h.end_code) == 1 ||
        has_mixed_signs(r[0], r[1], r[2], r[3])) {
        for (int k = 0; k < 4; ++k) s[k] = 1;
        match(h, limit, depth + 1);
        return;
    }
    if (!set(r[3])) {
        record(h);
        return;
    }
    // One trial of the other kind among three alike is dropped.
    const int32_t sum = s[0] + s[1] + s[2] + s[3];
    const int32_t odd = sum == 25 ? 7 : sum == 27 ? 6 : 0;
    if (odd)
        for (int k = 0; k < 4; ++k)
            if (s[k] == odd) {
                r[k] = kUnset;
                break;
            }
    for (int k = 0; k < 4; ++k) s[k] = set(r[k]) ? 1 : 0;
    match(h, limit, depth + 1);
}

void match(TrialHistory& h, double limit, int depth) {
    double* x = h.value;
    double* r = h.residual;
    int32_t* s = h.state;
    int32_t* t = h.calc_count;
    int32_t* d = h.end_code;
    double& lower = h.lower;
    double& upper = h.upper;
    // A restart always finds the states it rewrote; the bound only guards against a fault.
    if (depth > 4) {
        record(h);
        return;
    }

    // A trial without its own residual is judged by what the later entries registered.
    if (!set(r[0]) && s[0] == 0) {
        if (matrix_method()) return;
        r[0] = later_entry_error_sum();
        s[0] = 8;
    }
    // A blocked trial (state 5) gives the search nothing to go on.
    if (s[0] == 5) return;
    // Two limit results of branch calculations (a limited flow or a pressure below zero, states
    // 2 and 3): the older of two trials bounds the newer.
    if (is_2_3(s[0])) {
        if (is_2_3(s[1])) {
            for (int k = 1; k <= 3; ++k) {
                if (!is_2_3(s[k])) continue;
                if (!((d[0] != 50 && d[k] != 50) || d[0] == d[k])) continue;
                if (t[k] < t[0]) {
                    if (x[k] < x[0] && x[k] > lower) lower = x[k];
                    else if (x[k] > x[0] && x[k] < upper) upper = x[k];
                } else if (t[0] < t[k]) {
                    if (x[0] > x[k] && x[0] < upper) upper = x[0];
                    else if (x[0] < x[k] && x[0] > lower) lower = x[0];
                }
            }
        } else if (!set(r[1])) {
            record(h);
            return;
        }
    }
    // A limit result after a reworked one (state 8): the older trials no longer count.
    if (is_2_3(s[0]) && s[1] == 8)
        for (int k = 1; k <= 3; ++k) empty_slot(r, s, k);
    // Nothing to compare with, or the first pass: the trial is only recorded.
    if ((!set(r[1]) && !set(r[2]) && !set(r[3])) || h.pass == 1) {
        record(h);
        return;
    }
    // A junction result (states 6 and 7) after a comparison (state 1) counts as a comparison.
    if (s[1] == 1 && is_6_7(s[0])) s[0] = 1;
    // Neither of the last two trials is a comparison: bounds from every pair of limit or reworked
    // results, or from a junction result against one of them; other mixtures are reconciled.
    if (s[0] != 1 && s[1] != 1) {
        if (is_2_3_8(s[0]) && is_2_3_8(s[1])) {
            static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
            for (const auto& p : kPairs) {
                const int a = p[0], b = p[1];
                choose_iteration_bounds(x[a], x[b], r[a], r[b], s[a], s[b], t[a], t[b], d[a], d[b], lower, upper);
            }
            record(h);
            return;
        }
        if (!is_6_7(s[0]) && !is_6_7(s[1])) return;
        if (is_2_3_8(s[0]) && is_6_7(s[1])) {
            if (x[1] < x[0]) upper = x[0];
            else if (x[1] > x[0]) lower = x[0];
            return;
        }
        if (is_6_7(s[0]) && is_2_3_8(s[1])) {
            squeeze_around_current(h);
            record(h);
            return;
        }
        reconcile_states(h, limit, depth);
        return;
    }
    // A limit or reworked result after a comparison: the current trial bounds the bracket on the
    // side away from the earlier one.
    if (is_2_3_8(s[0]) && s[1] == 1) {
        if (x[1] < x[0]) upper = x[0];
        else if (x[1] > x[0]) lower = x[0];
        return;
    }
    // Only one of the two is a comparison: the bracket is drawn in around the current trial.
    if (!(s[0] == 1 && s[1] == 1)) {
        squeeze_around_current(h);
        record(h);
        return;
    }
    // Both trials comparisons: slopes between the trials.
    const double g01 = x[0] != x[1] ? 1000.0 * (r[0] - r[1]) / (x[0] - x[1]) : 1e20;
    const int sg01 = slope_sign(g01);
    int sg02 = -127, sg12 = -127, sg03 = -127;
    if (set(r[2])) {
        if (x[0] != x[2]) sg02 = slope_sign(1000.0 * (r[0] - r[2]) / (x[0] - x[2]));
        if (x[1] != x[2]) sg12 = slope_sign(1000.0 * (r[1] - r[2]) / (x[1] - x[2]));
    }
    if (set(r[3]) && x[0] != x[3]) sg03 = slope_sign(1000.0 * (r[0] - r[3]) / (x[0] - x[3]));

    // 11a. Slopes that disagree while the residuals keep one sign: one trial is off the curve.
    auto differ = [](int a, int b) { return a != -127 && b != -127 && a != b; };
    const bool disagree = differ(sg01, sg02) || differ(sg12, sg02) || differ(sg12, sg01) || differ(sg03, sg02) ||
                          differ(sg03, sg12) || differ(sg03, sg01);
    const int32_t mixed = has_mixed_signs(r[0], r[1], r[2], r[3]);
    double slope = g01;
    if (disagree) {
        slope = estimate_trial_slope(0, g01, s, r, x, lower, upper);
        if (!mixed) {
            drop_odd_slope_trial(r, sg01, sg02, sg12, sg03);
            order_bounds(lower, upper);
            record(h);
            return;
        }
    }
    // 11b.
    const double q = estimate_trial_slope(0, slope, s, r, x, lower, upper);
    if (!mixed) {
        if (r[0] < 0.0) {
            if (q > 0.0) {
                const double v = extreme_over_negative(1, r, x);
                if (v != 0.0) lower = v;
            } else if (q < 0.0) {
                const double v = extreme_over_negative(0, r, x);
                if (v != 0.0) upper = v;
            }
        } else if (r[0] > 0.0) {
            if (q > 0.0) {
                const double v = extreme_over_positive(1, r, x);
                if (v != 0.0) upper = v;
            } else if (q < 0.0) {
                const double v = extreme_over_positive(0, r, x);
                if (v != 0.0) lower = v;
            }
        }
        if (q == 0.0 && r[0] != 0.0) {
            // Flat residuals far from converged: the bracket closes on the current value.
            const double M = (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]) + std::fabs(r[3])) / 4.0;
            if (M > 10.0 * limit && std::fabs(r[0] - r[1]) < 0.1 * M && std::fabs(r[1] - r[2]) < 0.1 * M &&
                std::fabs(r[2] - r[3]) < 0.1 * M && upper != -lower) {
                upper = x[0] == 0.0 ? lower / 2.0 : x[0];
                lower = upper;
            }
        }
    } else {
        estimate_trial_slope(1, q, s, r, x, lower, upper);
    }
    // 11c. Residuals that stopped changing in a narrow bracket: take its middle.
    order_bounds(lower, upper);
    if (r[1] == r[2] && r[2] == r[3] && (upper == 0.0 || std::fabs((upper - lower) / upper) < 0.1)) {
        lower = upper = (lower + upper) / 2.0;
        record(h);
        return;
    }
    // 11d. Residuals all small: stay at the current value unless the bracket is already narrow.
    const double small = 10.0 * limit;
    if (std::fabs(r[1]) < small && std::fabs(r[2]) < small && std::fabs(r[3]) < small &&
        !(upper != 0.0 && std::fabs((upper - lower) / upper) <= 0.1))
        lower = upper = x[0];
    record(h);
}

}  // namespace

void match_branch_ends(TrialHistory& h, double limit) { match(h, limit, 0); }

void record_trial(double x[4], double r[4], int32_t s[4], int32_t t[4], int32_t d[4]) {
    if (is_2_3(s[0]) && (s[1] == 1 || is_6_7(s[1]))) return;
    if ((s[0] == 1 || is_6_7(s[0])) && is_2_3(s[1])) {
        // A trial of another kind starts the history afresh.
        for (int k = 1; k <= 3; ++k) x[k] = r[k] = kUnset;
        copy_slot(x, r, s, t, d, 1, 0);
        s[2] = s[3] = 0;
        return;
    }
    int positive = 0, negative = 0;
    if (set(r[0]) && set(r[1]) && set(r[2]) && set(r[3]))
        for (int k = 0; k < 4; ++k) (r[k] > 0.0 ? positive : negative) += 1;
    int target = 0;
    for (int k = 1; k <= 3 && !target; ++k)
        if (!set(r[k])) target = k;
    if (!target) {
        // Replace the worst trial, but never the only one on its side of the root.
        double largest = 0.0;
        for (int k = 1; k <= 3; ++k) {
            if (positive == 1 && r[k] > 0.0) continue;
            if (negative == 1 && r[k] < 0.0) continue;
            if (std::fabs(r[k]) > largest) {
                largest = std::fabs(r[k]);
                target = k;
            }
        }
    }
    if (target) copy_slot(x, r, s, t, d, target, 0);

    // Two trials of one branch calculation count once.
    if (!(set(r[1]) && set(r[2]) && set(r[3]) && is_2_3(s[1]))) return;
    auto same = [&](int a, int b) { return t[a] == t[b] && d[a] == d[b]; };
    const bool p12 = same(1, 2), p13 = same(1, 3), p23 = same(2, 3);
    if (p12 && p13) return;   // three equal slots stay
    if (p12) {
        if (t[3] < t[1]) {
            empty_slot(r, s, 3);
        } else {
            copy_slot(x, r, s, t, d, 1, 3);
            empty_slot(r, s, 2);
            empty_slot(r, s, 3);
        }
    } else if (p13) {
        if (t[2] < t[3]) {
            copy_slot(x, r, s, t, d, 2, 3);
            empty_slot(r, s, 3);
        } else {
            copy_slot(x, r, s, t, d, 1, 2);
            empty_slot(r, s, 2);
            empty_slot(r, s, 3);
        }
    } else if (p23) {
        if (t[1] < t[3]) {
            copy_slot(x, r, s, t, d, 1, 3);
            empty_slot(r, s, 3);
        } else {
            empty_slot(r, s, 2);
            empty_slot(r, s, 3);
        }
    }
}

int32_t check_trial_consistency(const double r[4], const double x[4], int32_t s[4], int32_t t[4], int32_t d[4]) {
    if (!set(r[3])) return 0;
    int count = 1;
    for (int k = 1; k <= 3; ++k)
        if (set(r[k]) && s[k] == s[0]) ++count;
    static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    int sum = 0;
    for (const auto& p : kPairs) sum += ratio_sign(r[p[0]], r[p[1]], x[p[0]], x[p[1]]);
    if (std::abs(sum) > 5.5) return 1;
    if (count != 3) return 0;

    int excluded = -1;
    double g = 0.0;
    if (s[1] == s[0]) {
        if (x[0] != x[1]) g = (r[0] - r[1]) / (x[0] - x[1]);
        if (r[2] != r[0] && x[2] < x[0]) excluded = 2;
        if (r[3] != r[0] && x[3] < x[0]) excluded = 3;
    } else {
        if (x[0] != x[2]) g = (r[0] - r[2]) / (x[0] - x[2]);
        if (x[1] < x[0]) excluded = 1;
        if (s[3] != s[0] && x[3] < x[0]) excluded = 3;
    }
    double w[4] = {r[0], r[1], r[2], r[3]};
    double xc[4] = {x[0], x[1], x[2], x[3]};
    if (excluded >= 0) {
        clear_indexed_value(excluded, w);
    } else if (!has_mixed_signs(r[0], r[1], r[2], r[3])) {
        const bool positive_front = (set(r[0]) && r[0] > 0.0) || (set(r[1]) && r[1] > 0.0);
        if ((g > 0.0 && positive_front) || (g <= 0.0 && !positive_front))
            for (double& v : w) v = 1.0;
    }
    // Only the bookkeeping of the slots (states, counts, end codes) takes the effect.
    record_trial(xc, w, s, t, d);
    return 0;
}

double estimate_trial_slope(int mode, double slope, const int32_t s[4], const double r[4], const double x[4],
                            double& lower, double& upper) {
    if (mode == 0) {
        int a = 0, b = 1;
        for (int k = 2; k <= 3; ++k) {
            if (!set(r[k])) continue;
            if (std::fabs(r[k]) < std::fabs(r[a])) {
                a = k;
                if (std::fabs(r[0]) < std::fabs(r[b])) b = 0;
            } else if (std::fabs(r[k]) < std::fabs(r[b])) {
                b = k;
            }
        }
        if (x[a] == x[b]) return 0.0;
        const double g = 1000.0 * (r[a] - r[b]) / (x[a] - x[b]);
        if (std::fabs(g) > std::fabs(1000.0 * slope)) return std::fabs(g) <= 1e-12 ? 0.0 : 1000.0 * g;
        return std::fabs(slope) <= 1e-12 ? 0.0 : slope;
    }
    // Mode 1: bracket between the nearest trials on either side of the root.
    double negated[4];
    for (int k = 0; k < 4; ++k) negated[k] = set(r[k]) ? static_cast<double>(static_cast<float>(-r[k])) : r[k];
    double rp = kUnset, xp = kUnset, rn = kUnset, xn = kUnset;
    auto pick = [&](int mode_p, int mode_n) {
        pick_extreme_trial(mode_p, rp, xp, r, s, x);
        pick_extreme_trial(mode_n, rn, xn, negated, s, x);
        if (set(rn)) rn = -rn;
    };
    if (slope < 0.0) pick(1, 0);
    else pick(0, 1);
    auto found = [&] { return set(rp) && set(rn) && xp != xn; };
    if (found()) {
        const double g = 1000.0 * (rp - rn) / (xp - xn);
        const int given = slope > 1e-12 ? 1 : slope < -1e-12 ? -1 : 0;
        const int got = g > 0.0 ? 1 : -1;
        if (g != 0.0 && got != given) {
            if (g > 0.0) pick(0, 1);
            else pick(1, 0);
        }
    }
    if (!found()) return 0.0;
    lower = xp < xn ? xp : xn;
    upper = xp < xn ? xn : xp;
    return 1000.0 * (rp - rn) / (xp - xn);
}

void choose_iteration_bounds(double xa, double xb, double ra, double rb, int32_t sa, int32_t sb, int32_t ta,
                             int32_t tb, int32_t da, int32_t db, double& lower, double& upper) {
    if (!is_2_3(sa) || !is_2_3(sb) || ta != tb || da != db) return;
    if (xa == 0.0) return;
    auto take_lower = [&](double v) {
        if (v > lower && v < upper) lower = v;
    };
    auto take_upper = [&](double v) {
        if (v > lower && v < upper) upper = v;
    };
    if (std::fabs(rb) < std::fabs(ra)) {
        if (xb < xa) take_upper(xb);
        else if (xb > xa) take_lower(xb);
    } else if (std::fabs(ra) < std::fabs(rb)) {
        if (xa > xb) take_lower(xa);
        else if (xa < xb) take_upper(xa);
    }
}

void pick_extreme_trial(int mode, double& best_residual, double& best_value, const double r[4], const int32_t s[4],
                        const double x[4]) {
    auto candidate = [&](int k) { return set(r[k]) && r[k] > 0.0 && (s[k] == 0 || s[k] == 1 || is_6_7(s[k])); };
    int chosen = -1;
    for (int k = 0; k < 4 && chosen < 0; ++k)
        if (candidate(k)) chosen = k;
    if (chosen < 0) {
        best_residual = best_value = kUnset;
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        if (!candidate(k)) continue;
        if (mode == 0 ? x[k] < x[chosen] : x[k] > x[chosen]) chosen = k;
    }
    best_residual = r[chosen];
    best_value = x[chosen];
}

int32_t has_mixed_signs(double w0, double w1, double w2, double w3) {
    if (!set(w0) || !set(w1)) return 0;
    const double w[4] = {w0, w1, w2, w3};
    const bool negative = w0 < 0.0;
    for (int k = 1; k < 4 && set(w[k]); ++k)
        if ((w[k] < 0.0) != negative) return 1;
    return 0;
}

double extreme_over_positive(int mode, const double w[4], const double v[4]) {
    double best = mode == 1 ? 1e30 : -1e30;
    for (int k = 0; k < 4; ++k) {
        // The first trial is taken on its sign alone.
        if (!(w[k] > 0.0) || (k > 0 && !set(w[k]))) continue;
        if (mode == 1 ? v[k] < best : v[k] > best) best = v[k];
    }
    return best;
}

double extreme_over_negative(int mode, const double w[4], const double v[4]) {
    double best = mode == 1 ? -1e30 : 1e30;
    for (int k = 0; k < 4; ++k) {
        if (!(w[k] < 0.0) || (k > 0 && !set(w[k]))) continue;
        if (mode == 1 ? v[k] > best : v[k] < best) best = v[k];
    }
    return best;
}

void clear_indexed_value(int k, double w[4]) {
    if (k >= 0 && k <= 3) w[k] = kUnset;
}

void drop_odd_slope_trial(double r[4], int g01, int g02, int g12, int g03) {
    if (g03 == -127) return;
    if (g01 == g02 && g02 == g03 && g12 != g01) r[2] = kUnset;
    else if (g02 == g12 && g12 == g03 && g01 != g02) r[1] = kUnset;
    else if (g01 == g02 && g02 == g12 && g03 != g01) r[3] = kUnset;
}
