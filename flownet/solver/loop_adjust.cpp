// Loop flow correction, loop status values, step halving and the stop and question rules.
#include "solver/loop_adjust.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/branch.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/seams.h"
#include "solver/loop_coupling.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"

int32_t SolverMethod = 3;
LoopAdjustState LoopAdjust;

namespace {
constexpr double kHeadToPsi = 4633.056;   // 2 x 32.174 x 72

void mark_corrected(int32_t entry) { LoopAdjust.corrected[entry / 16] |= static_cast<uint16_t>(1u << (entry % 16)); }
bool was_corrected(int32_t entry) { return (LoopAdjust.corrected[entry / 16] >> (entry % 16)) & 1u; }

}  // namespace

double loop_correction_flow(int32_t first, int32_t c, int32_t* base) {
    auto& t = SolutionTables;
    int32_t b = first;
    double A = kNotSet, B = kNotSet, C = 0.0;
    double V = t.value[first];
    const bool tee_row = t.state[c] == 6 || t.state[c] == 7;
    if (tee_row) {
        for (int32_t j = first; j < entry_end(); ++j) {
            if (t.element_number[j] != t.branch_number[c]) continue;
            V = t.value[j];
            A = 0;
            B = -(t.error[c] * t.reference_value[c]);
            C = t.path_derivative_sum[j];
            b = j;
            break;
        }
    }
    if (base) *base = b;
    const double D = t.derivative_sum[c] - C + 1e-12;
    if (!is_set(B)) {
        A = V - t.reference_value[c];
        B = V - (t.error[c] + 1) * t.reference_value[c];
    }
    double rho = t.reference_density;
    if (current_branch_head.fluid_type != 3 && t.end_density[c] > 0 && t.end_density[c] < rho)
        rho = t.end_density[c];
    const double vr = t.reference_velocity;
    double X = 0;
    if (!tee_row) {
        if (SolverMethod == 1) X = std::fabs(t.loop_velocity[c] * t.end_velocity[c] / vr) - std::fabs(vr);
        else if (SolverMethod == 2)
            X = std::pow(t.diameter[c] / t.end_diameter[c], 2) * std::fabs(t.end_velocity[c]) - std::fabs(vr);
        else X = std::pow(t.reference_diameter / t.end_diameter[c], 2) * std::fabs(t.end_velocity[c]) - std::fabs(vr);
    }
    // A vanishing slope or reference density would turn the correction into an infinite flow:
    // this pass then makes no correction and the next pass measures the loop afresh.
    if (!(std::fabs(D + X) >= 1e-12) || !(t.reference_density >= 1e-12)) return kNotSet;
    const double dv = tee_row ? -(kHeadToPsi / t.reference_density) * B / D
                              : (kHeadToPsi / t.reference_density) * (A - B) / (D + X);
    const double sign = (D + X) < 0 ? -1.0 : 1.0;
    double W = t.reference_diameter * t.reference_diameter * dv * rho * 3.14159265 * 0.25 / 144.0 * 3600.0 * sign;
    if (!std::isfinite(W)) return kNotSet;
    // A gas loop's flow far below its answer carries a small pressure drop, and the correction
    // linearised there overshoots by the square of the ratio (from a first guess at a sixth of the
    // answer, to three times it), past the sonic limit of its legs: the choked trials then steered
    // the search. A correction at most doubles or empties the corrected loop's flow; from above,
    // the linearised steps come down onto the answer.
    if (current_branch_head.fluid_type != 3 && is_set(t.loop_flow[c])) {
        const double cap = std::fabs(t.loop_flow[c]);
        if (std::fabs(W) > cap) W = W < 0 ? -cap : cap;
    }
    return W;
}

void begin_loop_corrections() {
    std::memset(LoopAdjust.corrected, 0, sizeof LoopAdjust.corrected);
    auto& t = SolutionTables;
    for (int32_t j = 1; j < entry_end(); ++j) t.loop_correction[j] = 0;
}

void correct_loop(int32_t c, int32_t b, double W, int32_t end) {
    auto& t = SolutionTables;
    const double vr = t.reference_velocity;
    if (!was_corrected(0)) t.loop_correction[0] = -W;
    for (int32_t j = b; j < entry_end(); ++j) {
        if (!is_set(t.loop_flow[j]) || !is_loop_member(c, j)) continue;
        double change = W;
        if (SolverMethod == 1)
            change = std::pow(t.diameter[j] / t.reference_diameter, 2) * std::fabs(t.loop_velocity[j] / vr) * W;
        else if (SolverMethod == 2) change = std::pow(t.diameter[j] / t.reference_diameter, 2) * W;
        // Several loops corrected in one pass each add their change to a member they share.
        t.loop_correction[j] = (was_corrected(j) ? t.loop_correction[j] : 0.0) - change;
        mark_corrected(j);
        if (j == 0) {
            if (end == 1) {
                set_loop_flow(0, t.loop_flow[0] - change);
                LoopAdjust.reversed_end = 1;
            } else {
                set_loop_flow(0, t.loop_flow[0] + change);
                LoopAdjust.reversed_end = 0;
            }
        } else {
            set_loop_flow(j, t.loop_flow[j] + change);
        }
    }
}

namespace {

void apply_correction(int32_t first, int32_t c, int32_t end) {
    int32_t b = first;
    const double W = loop_correction_flow(first, c, &b);
    if (!is_set(W)) return;
    begin_loop_corrections();
    correct_loop(c, b, W, end);
}

void question_and_stop_rules(int32_t* pass) {
    auto& t = SolutionTables;
    const int32_t M = static_cast<int32_t>(SolutionSettings.max_iterations);
    const double e = std::fabs(t.largest_error);
    const int32_t n = t.total_passes;
    const double s = t.stall_count > 0 ? t.stall_error_sum / t.stall_count : 0.0;
    if (t.question_done == 0) {
        const int64_t limit = solution_method_single_loop() ? 1 : 12;
        if (plat::tick_count() - t.start_tick < limit) t.question_done = 1;
    }
    if (t.question_done == 0) {
        if (e < 1e-4) ask_refine_solution(t.largest_error, &t.question_done, pass, M, 0);
        else if (e < 0.001 && n > 200) ask_refine_solution(t.largest_error, &t.question_done, pass, M, 1);
        else if (e < 0.005 && n > 400) ask_refine_solution(t.largest_error, &t.question_done, pass, M, 1);
        if (*pass < M && t.question_done == 0) {
            const int c = t.stall_count;
            if ((c > 20 && s < 5e-5) || (c > 40 && s < 1e-4) || (c > 75 && s < 2.5e-4) || (c > 100 && s < 5e-4) ||
                (c > 500 && s < 0.001))
                ask_refine_solution(t.largest_error, &t.question_done, pass, M, 0);
        }
    }
    // Stopping at once takes the limit every entry converges to. A fixed 5e-5 ended a solution a
    // hundred times short of it at the initial tolerance: the errors are relative to absolute
    // pressures, so two low-loss loops side by side kept branch flows a percent off while the
    // solution reported convergence. The rules for long and stalled solutions still end the rest.
    if (*pass < M) {
        if (e < 0.05 * solution_tolerance() || (e < 2.5e-4 && n > 400) || (e < 5e-4 && n > 800) ||
            (e < 0.001 && n > 1000))
            *pass = M;
    }
    if (*pass < M) {
        const int c = t.stall_count;
        if ((c > 100 && s < 1e-4) || (c > 120 && s < 2e-4) || (c > 160 && s < 5e-4) || (c > 200 && s < 0.001) ||
            (c > 400 && s < 0.002) || (c > 750 && s < 0.005))
            *pass = M;
    }
}
}  // namespace

void reset_loop_adjust() { LoopAdjust = LoopAdjustState{}; }

void adjust_specified_values(int32_t first, int32_t* end, int32_t* pass) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    if (first < 0 || first >= kSolutionEntries) return;
    if (t.correction_entry == 0 && first != 0) t.correction_entry = 1;
    const bool matrix = solution_method_matrix();
    if (!matrix && !solution_method_single_loop()) return;
    if (sc.HalveStepsRequest || t.state[first] == 2 || t.state[first] == 5) return;
    t.largest_error = 0;
    t.largest_correction_error = 0;
    if (matrix && (EquationTables.TeeEquationCount > 0 || sc.SolveActive == 0)) {
        solve_simultaneous(*end);
        *pass += 1;
        return;
    }
    int32_t count = 0;
    for (int32_t i = first; i < entry_end(); ++i) {
        if (!is_set(t.loop_flow[i])) {
            if (i > first) break;
            continue;
        }
        if (!is_set(t.error[i])) continue;
        ++count;
        const double mag = std::fabs(t.error[i]);
        if (mag >= std::fabs(t.largest_error)) {
            t.largest_error = t.error[i];
            if (i != t.previous_correction_entry) t.correction_entry = i;
        }
        if (i != t.previous_correction_entry && mag >= t.largest_correction_error) {
            t.largest_correction_error = mag;
            t.correction_entry = i;
        }
    }
    if (plat::rand_next() % 100 < 5 && count > 0) {
        const int32_t r = plat::rand_next() % count;
        if (r >= first) t.correction_entry = r;
        t.largest_correction_error = std::fabs(t.error[t.correction_entry]);
    }
    t.set_entry_count = count;
    update_loop_status_values(first);
    t.previous_correction_entry = t.correction_entry;
    t.previous_largest_error = t.largest_error;
    if (std::fabs(t.largest_error) >= 0.02) {
        t.stall_count = 0;
        t.stall_error_sum = 0;
    } else {
        t.stall_count += 1;
        t.stall_error_sum += std::fabs(t.largest_error);
    }
    const int32_t c = t.correction_entry;
    if (c >= 0 && c < entry_end() && is_set(t.loop_flow[c])) {
        if (matrix) {
            apply_correction(first, c, *end);
        } else {
            const std::vector<LoopStep> steps = plan_loop_corrections(first, c);
            if (!steps.empty()) begin_loop_corrections();
            for (const LoopStep& s : steps) {
                int32_t b = first;
                loop_correction_flow(first, s.loop, &b);
                correct_loop(s.loop, b, s.flow, *end);
            }
        }
        *pass = t.total_passes / 10;
        set_entry_error(first, t.largest_error);
    }
    if (!sc.StopRequest && !sc.HalveStepsRequest) question_and_stop_rules(pass);
    if (*pass < static_cast<int32_t>(SolutionSettings.max_iterations)) *pass = 0;
}

void update_loop_status_values(int32_t first) {
    auto& t = SolutionTables;
    const double limit = 0.05 * solution_tolerance();
    double m = limit;
    const bool matrix = solution_method_matrix();
    for (int32_t i = first; i < first + t.set_entry_count && i < entry_end(); ++i) {
        if (i < 0) continue;
        const double e = t.error[i];
        if (!is_set(e)) continue;
        double v;
        if (matrix) v = 0.2 * std::log10((std::fabs(e / t.reference_value[i]) + 1e-12) / limit);
        else v = e == 0 ? 0.0 : std::log10(std::fabs(e) / limit);
        if (!std::isfinite(v)) v = 0.0;
        t.loop_status[i] = v;
        if (v > m) m = v;
    }
    t.loop_status[0] = m;
}

void halve_solution_steps() {
    if (solution_method_matrix()) return;
    auto& t = SolutionTables;
    t.loop_correction[0] *= 0.5;
    int32_t last = 0;
    for (int32_t i = 1; i < entry_end(); ++i) {
        if (!is_set(t.loop_flow[i])) continue;
        t.loop_correction[i] *= 0.5;
        last = i;
    }
    for (int32_t i = 0; i <= last; ++i) {
        if (i > 0 && !is_set(t.loop_flow[i])) break;
        if (!was_corrected(i)) continue;
        if (i == 0 && LoopAdjust.reversed_end) set_loop_flow(0, t.loop_flow[0] - t.loop_correction[0]);
        else set_loop_flow(i, t.loop_flow[i] + t.loop_correction[i]);
    }
}

void ask_refine_solution(double error, int32_t* question_done, int32_t* pass, int32_t max_iterations, int kind) {
    if (*question_done != 0) return;
    char text[400];
    if (kind == 1)
        std::snprintf(text, sizeof text,
                      "Marginal accuracy (%f%%) has been achieved with %d iterations. This may be the best convergence "
                      "that can be obtained.  Do you wish to attempt to improve the solution with more iterations?",
                      error, 10 * *pass - 1);
    else
        std::snprintf(text, sizeof text,
                      "Reasonable accuracy (%f%%) has been achieved with %d iterations.  Do you wish to continue to "
                      "refine the solution?",
                      error, 10 * *pass - 1);
    if (plat::message_box(nullptr, text, "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        *pass = max_iterations;
    *question_done = 1;
}

void relative_step(double K, double velocity, double diameter) {
    auto& t = SolutionTables;
    if (SolverMethod == 1) {
        const double vr = t.reference_velocity;
        const double r = velocity / vr;
        t.derivative_sum_now += std::fabs(vr) * std::fabs(r) * std::fabs(r) * K;
    } else {
        const double r = t.reference_diameter / diameter;
        t.derivative_sum_now += std::fabs(velocity) * K * r * r;
    }
}
