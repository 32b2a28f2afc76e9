// Next trial value of a flow search.
#include "solver/step_control.h"

#include <algorithm>
#include <cmath>

#include "calc/compressible.h"
#include "model/settings.h"
#include "platform/seams.h"

namespace {

bool matrix_method() { return (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0; }
bool single_loop_method() { return (ProgramSettings.ProgramOptions & kOptionSingleLoopMethod) != 0; }
bool is_set_value(double v) { return v + 127.0 > 1e-8 || v + 127.0 < -1e-8; }
bool inside(double v, double lower, double upper) { return v >= lower && v <= upper; }
bool strictly_inside(double v, double lower, double upper) { return v > lower && v < upper; }

// Of two roots, the one nearer to `target`; the first on a tie.
double nearer(double a, double b, double target) {
    return std::fabs(b - target) < std::fabs(a - target) ? b : a;
}

}  // namespace

// Large flows are fitted on a reduced scale so that their powers stay well inside range.
double iteration_step_scale(double q1, double q2) { return std::fabs(q1) + std::fabs(q2) >= 10000.0 ? 100000.0 : 1.0; }

void limit_iteration_step(int32_t, int32_t, int32_t, int32_t count, int32_t, double E, double y3, double y2,
                          double y1, double q3, double q2, double q1, double G, double lower, double upper,
                          double& result) {
    const double S = iteration_step_scale(q1, q2);
    if (G == 0.0) G = 1.0;
    if (count == 0) return;
    double x = result;
    if (count == 1) {
        if (single_loop_method()) {
            if (std::fabs(y1) < 1.0) x = q1 * std::sqrt(std::fabs(y1 + 1.0));
            else x = y1 >= 1.0 ? 2.0 * q1 : q1 / 2.0;
        } else {
            if (std::fabs(y1) < 0.1) x = q1 * std::sqrt(std::fabs(4.0 * y1 + 1.0));
            else x = y1 >= 0.0 ? 1.08 * q1 : 0.92 * q1;
        }
    } else if (count == 2) {
        if (y1 == y2) {
            x = 5.0 * q2;
        } else {
            const double Y1 = (y1 + 1.0 + 1e-12) * G, Y2 = (y2 + 1.0 + 1e-12) * G;
            double A = 0.0, B = 0.0;
            bracket_gas_root(E, q2 / S, q1 / S, Y2, Y1, &A, &B);
            const double u = B == 0.0 ? 1e24 : (G - A) / B;
            const double rise = (y2 + 1.0) - (y1 + 1.0);
            const double slope = q1 == q2 ? 1e12 * rise : rise / (q2 - q1);
            const double sign = slope < 0.0 ? -1.0 : 1.0;
            // u is the fitted (q / S)^E at the target, so the flow is its E-th root: a square root
            // only for the liquid's E of 2. A gas in adiabatic flow has E near 1.1, where a square
            // root put the next trial about three times too far.
            const double root = E > 0.0 ? 1.0 / E : 0.5;
            x = u > 0.0 ? S * sign * std::pow(u, root) : -(S * sign * std::pow(-u, root));
            if (std::fabs(x + q1) > std::fabs(x - q1)) x = -x;
        }
    } else if (count == 3) {
        if (y1 == y2 && y2 == y3) {
            x = 2.0 * q3;
        } else {
            const double Y1 = (y1 + 1.0 + 1e-12) * G, Y2 = (y2 + 1.0 + 1e-12) * G, Y3 = (y3 + 1.0 + 1e-12) * G;
            double a = 0.0, b = 0.0, c = 0.0;
            solve_gas_root(q3 / S, q2 / S, q1 / S, Y3, Y2, Y1, &a, &b, &c);
            // The fit answers the parabola through the negated end values.
            a = -a;
            b = -b;
            c = -c;
            if (c == 0.0) {
                x = 1e24;
            } else if (a == G) {
                x = -S * b / (2.0 * c);
            } else {
                const double D = b * b - 4.0 * (a - G) * c;
                if (D > 0.0) {
                    const double X1 = (-b + std::sqrt(D)) / (2.0 * c);
                    const double X2 = (-b - std::sqrt(D)) / (2.0 * c);
                    x = S * X1;
                    if (!inside(S * X1, lower, upper)) {
                        if (inside(S * X2, lower, upper)) x = S * X2;
                        else x = S * nearer(X1, X2, q3 / S);
                    } else if (strictly_inside(S * X2, lower, upper)) {
                        // Two roots in the bracket: the one nearer the best trial so far.
                        double best_q = q3, best_y = std::fabs(y3);
                        if (std::fabs(y2) < best_y) best_q = q2, best_y = std::fabs(y2);
                        if (std::fabs(y1) < best_y) best_q = q1;
                        x = S * nearer(X1, X2, best_q / S);
                    }
                } else {
                    // No real root: step to the vertex, shaken by up to half the largest trial so that a
                    // search caught on a flat parabola moves on.
                    const double largest = std::max({std::fabs(q1), std::fabs(q2), std::fabs(q3)});
                    const int R = plat::rand_next();
                    x = -S * b / (2.0 * c) + 0.01 * static_cast<double>(R % 100 - 50) * largest;
                }
            }
        }
    }
    result = x;
    solver_hook(&result, q1);
}

void match_branch_ends_direct(TrialHistory& h, int32_t level, double E, double last_target) {
    double* xs = h.value;
    double* r = h.residual;
    const int32_t* s = h.state;
    double& lower = h.lower;
    double& upper = h.upper;
    const double xp = xs[0];
    double x = xs[0];

    auto fit = [&](int count, double target) {
        limit_iteration_step(s[0], level, 1, count, 1, E, r[3], r[2], r[1], xs[3], xs[2], xs[1], target, lower, upper, x);
    };
    if (matrix_method() && s[1] != -127 && s[2] != -127 && s[3] != -127) {
        fit(3, 1.0);
    } else if (single_loop_method() && s[0] != 2 && s[0] != 3) {
        limit_iteration_step(s[0], level, 1, 1, 1, E, r[3], r[2], r[0], xs[3], xs[2], xs[0], last_target, lower, upper, x);
    } else if (s[0] == 8 && s[1] != 8) {
        x = (5.0 * upper + 4.0 * lower) / 9.0;
    } else if (s[1] == 2 && s[2] == 2) {
        x = x / 2.0;
    } else if (s[1] == 3 && s[2] == 3) {
        fit(3, 1.0);
    } else if (s[1] == 3) {
        x = x / 2.0;
    } else if (h.pass % 10 == 0) {
        x = (lower + upper) / 2.0;
    } else if (is_set_value(r[1]) && !is_set_value(r[2]) && !is_set_value(r[3])) {
        fit(1, last_target);
    } else if (is_set_value(r[1]) && is_set_value(r[2]) && !is_set_value(r[3])) {
        fit(2, last_target);
    } else if (is_set_value(r[1]) && is_set_value(r[2]) && is_set_value(r[3])) {
        fit(3, last_target);
    }

    // Residuals that no longer move say nothing about the slope: step out boldly.
    if (r[1] == r[2] && r[2] == r[3]) x = 2.0 * xp;
    if (x == xp) x = (s[1] == 2 || s[1] == 3) ? x / 2.0 : 1.05 * x;

    const double w = (upper - lower) / (upper + 1e-12);
    if (x <= lower) {
        if (w < 0.05) x = lower + (upper - lower) / 2.0;
        else if (std::fabs(r[0]) < 0.1 && lower < 1.05 * x && 1.05 * x < upper) x = 1.05 * x;
        else x = w < 0.1 ? (lower + upper) / 2.0 : (3.0 * lower + upper) / 4.0;
    } else if (x >= upper) {
        if (w < 0.05) x = lower + (upper - lower) / 2.0;
        else if (std::fabs(r[0]) < 0.1 && lower < x / 1.05 && x / 1.05 < upper) x = x / 1.05;
        else x = w < 0.1 ? (lower + upper) / 2.0 : (lower + 3.0 * upper) / 4.0;
    }

    // A fit through trials that coincide divides by nothing: the middle of the bracket instead.
    if (!std::isfinite(x)) x = std::isfinite(lower + upper) ? (lower + upper) / 2.0 : 0.0;
    // A value already tried teaches nothing: move to fresh points of the bracket.
    if (x == xp) {
        x = (lower + upper) / 2.0;
        if (x == xp) x = (5.0 * upper + 2.0 * lower) / 7.0;
    }
    if (x == xs[1]) x = (3.0 * upper + lower) / 4.0;
    if (x == xs[2]) x = (upper + 3.0 * lower) / 4.0;
    if (x == xs[3]) x = (lower + upper) / 2.0;
    if (x == xs[1]) x = (3.0 * upper + 2.0 * lower) / 5.0;
    if (x == xs[2]) x = (2.0 * upper + 3.0 * lower) / 5.0;
    if (x == xs[3]) x = (3.0 * upper + 4.0 * lower) / 7.0;
    if (x == xs[1] || x == xs[2] || x == xs[3]) x = (6.0 * upper + 5.0 * lower) / 11.0;
    if (x == xp) {
        x = (lower + upper) / 2.0;
        if (x == xp) x = (3.0 * lower + upper) / 4.0;
    }

    // Zero would lose the direction of the flow.
    if (std::fabs(x) < 1e-10) x = x <= 0.0 ? -1e-10 : 1e-10;
    xs[0] = x;
}
