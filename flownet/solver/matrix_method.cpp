// The one linear correction per pass of the Matrix method (gather, solve, correct, judge), with
// the secant update that the calculation entry shares.
#include "solver/matrix_method.h"

#include <algorithm>
#include <cmath>

#include "model/branch.h"
#include "model/settings.h"
#include "solver/connectivity.h"
#include "solver/equation_tables.h"
#include "solver/loop_adjust.h"
#include "solver/pass_system.h"
#include "solver/progress.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {
// The path count above which a pass's share of its correction follows the mismatches.
constexpr int kStepControlPaths = 500;

double tol() { return solution_tolerance(); }

// The column of the path whose flow entry i carries: the reference's path for entry 0, the
// searched leg's path for the others. The tag only names the path at which the mismatch was
// measured, which lies further along when the path passes a tee.
int32_t correction_column(int i, int N) {
    const auto& t = SolutionTables;
    const int32_t own = mag(t.group_id[i]);
    return (own >= 1 && own <= N ? own : mag(t.entry_tag[i])) - 1;
}

// A gas path's flow far below its answer carries a small pressure drop, and the correction
// linearised there overshoots by the square of the ratio: from a first guess at a third of the
// answer it passed the sonic limit of every leg, and the passes ran off into choked legs and
// pressures of a million psi. The whole step is shortened, in its own direction, so that no path
// flow moves by more than half of itself (of a tenth of the largest path flow, for smaller
// flows) in one pass.
double compressible_step(const std::vector<double>& solution, int N, int D) {
    const auto& t = SolutionTables;
    double largest_flow = 0;
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i < entry_end() && is_set(t.loop_flow[i])) largest_flow = std::max(largest_flow, std::fabs(t.loop_flow[i]));
    }
    double step = 1.0;
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
        const int32_t column = correction_column(i, N);
        if (column < 0 || column >= N || !std::isfinite(solution[static_cast<size_t>(column)])) continue;
        const double move = std::fabs(solution[static_cast<size_t>(column)]);
        const double room = 0.5 * std::max(std::fabs(t.loop_flow[i]), 0.1 * largest_flow);
        if (move * step > room) step = room / move;
    }
    return step;
}

// The linear correction is exact only near the solution. On a large network the passes can
// settle into a swing in which each correction overshoots the last, the loop mismatches growing
// every other pass: a pass whose largest mismatch grew takes half the share of the correction
// the last one took, and a pass whose mismatch fell takes back twice its share, up to the whole.
// Networks of a few hundred paths converge without it, as they always have; it is kept to the
// larger ones.
double liquid_step_share(const PassShape& shape, const std::vector<double>& b) {
    auto& q = EquationTables;
    if (shape.N <= kStepControlPaths) return 1.0;
    double mismatch = 0;
    for (int r = shape.D; r < shape.K + shape.D && r < shape.N; ++r)
        mismatch = std::max(mismatch, std::fabs(b[static_cast<size_t>(r)]));
    if (q.LastMismatch >= 0 && mismatch > q.LastMismatch) q.StepShare = std::max(q.StepShare * 0.5, 1.0 / 16);
    else q.StepShare = std::min(q.StepShare * 2, 1.0);
    q.LastMismatch = mismatch;
    return q.StepShare;
}

// Linearised at flows far from the solution (a first guess that halves the flow at every tee
// leaves the far paths nearly still), a liquid's correction can exceed every flow of the network
// many times over and drive the end pressures below zero. The whole step is then shortened, in
// its own direction, to twice the largest flow.
double liquid_step(const std::vector<double>& solution, int N, int D, double step) {
    const auto& t = SolutionTables;
    double largest_flow = 0, largest_correction = 0;
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
        largest_flow = std::max(largest_flow, std::fabs(t.loop_flow[i]));
        const int32_t column = correction_column(i, N);
        if (column < 0 || column >= N || !std::isfinite(solution[static_cast<size_t>(column)])) continue;
        const double rho = t.density[i] == 0 ? t.end_density[i] : t.density[i];
        largest_correction = std::max(largest_correction, std::fabs(solution[static_cast<size_t>(column)] * rho * kMassPerVelocityDiameterSquared));
    }
    if (largest_flow > 0 && largest_correction * step > 2 * largest_flow) step = 2 * largest_flow / largest_correction;
    return step;
}

// The share of the solved correction this pass takes.
double correction_step(const PassShape& shape, const std::vector<double>& b, const std::vector<double>& solution) {
    if (shape.code != 3) return compressible_step(solution, shape.N, shape.D);
    return liquid_step(solution, shape.N, shape.D, liquid_step_share(shape, b));
}

// How the corrections judged the pass: the largest mismatch of an entry still moving, and whether
// a correction is still large for the fluid.
struct PassVerdict {
    double worst = 0;
    bool not_converged = false;
};

// Entry i's flow corrected by its path's solution x times `step`, and the verdict told whether
// the flow still moves.
void correct_entry_flow(int i, int32_t own, double x, double step, const PassShape& shape, int sign, PassVerdict& verdict) {
    auto& t = SolutionTables;
    const auto& q = EquationTables;
    const int code = shape.code, passes = shape.passes;
    double correction = x;
    if (code == 3) correction = x * t.density[i] * kMassPerVelocityDiameterSquared * step;
    else correction = x * step;
    t.loop_correction[i] = correction;
    const double old = t.loop_flow[i];
    // An entry's flow leaves its tee; a path that reaches that tee runs the other way.
    const bool against = i > 0 && own >= 1 && own <= q.PathCount && q.PathTo[static_cast<size_t>(own)] == t.element_number[i] &&
                         q.PathFrom[static_cast<size_t>(own)] != t.element_number[i];
    if ((i == 0 && sign == 1) || against) set_loop_flow(i, nonzero_sum(static_cast<float>(old), static_cast<float>(correction)));
    else set_loop_flow(i, nonzero_sum(static_cast<float>(old), static_cast<float>(-correction)));
    if (code == 3 && std::fabs(x) > (passes / 100) * tol()) verdict.not_converged = true;
    const double change = old != 0 ? std::fabs(correction / old) : 0.0;
    const bool changed = t.loop_flow[i] != old;
    const double p2 = static_cast<double>(passes) * passes;
    if ((code == 3 && changed && (change > tol() || change > p2 * 6e-7 * tol() * 0.05 * 10000)) ||
        (changed && change > tol() && change > p2 * 6e-8 * tol() * 0.05 * 200)) {
        if (std::fabs(t.error[i]) > std::fabs(verdict.worst) && is_set(t.error[i])) verdict.worst = t.error[i];
        t.largest_error = 1.0;
    }
}

// Every entry's flow corrected by the solution, and the entries' errors set from the verdict: a
// pass whose corrections and tee rows are all within tolerance settles every entry; otherwise the
// reference entry carries the largest error left.
void apply_corrections(const PassSystem& system, const std::vector<double>& solution, int sign) {
    auto& t = SolutionTables;
    const PassShape& shape = system.shape();
    const std::vector<double>& b = system.right_hand_sides();
    const int N = shape.N, D = shape.D;
    t.largest_error = 0;
    PassVerdict verdict;
    verdict.not_converged = shape.code != 3;
    const double step = correction_step(shape, b, solution);
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
        if (t.density[i] == 0) t.density[i] = t.end_density[i];
        const int32_t column = correction_column(i, N);
        if (column < 0 || column >= N) continue;
        const double x = solution[static_cast<size_t>(column)];
        // A singular system can give no usable correction: that flow stays as it was.
        if (!std::isfinite(x)) continue;
        correct_entry_flow(i, mag(t.group_id[i]), x, step, shape, sign, verdict);
    }
    // Tee rows still far from balance.
    for (int r = shape.K + shape.skipped; r < N; ++r) {
        const double v = b[static_cast<size_t>(r)];
        if (v > 100 * tol() && v > std::fabs(verdict.worst)) {
            verdict.worst = std::fabs(v);
            t.largest_error = 1.0;
        }
    }
    if (t.largest_error == 0 || !verdict.not_converged) {
        for (int i = 0; i < shape.K + shape.skipped && i < kSolutionEntries; ++i) set_entry_error(i, 1e-12);
    } else {
        set_entry_error(D, verdict.worst);
    }
}

// Whether this pass solves a simultaneous correction at all.
bool simultaneous_pass_wanted() {
    const auto& q = EquationTables;
    const auto& sc = SolverControl;
    return !(sc.StopRequest || !sc.CalculationsEnabled || !(ProgramSettings.ProgramOptions & kOptionMatrixMethod) ||
             q.TeeEquationCount <= 0 || !q.built);
}

// The unknowns and rows of this pass, and the entries counted: those with a mismatch set (K) and
// those without (skipped). A tee root's own entry is no unknown, and the paths before its tag
// are marked known.
PassShape count_pass_shape() {
    const auto& q = EquationTables;
    auto& t = SolutionTables;
    PassShape shape;
    shape.D = SolverControl.TeeRootSolution ? 1 : 0;
    int N = 0;
    for (int i = 0; i < static_cast<int>(q.PathList.size()); ++i) {
        const int32_t p = q.PathList[static_cast<size_t>(i)];
        if (p < 9000) N = std::max(N, static_cast<int>(p));
    }
    shape.N = std::min(N, static_cast<int>(q.PathCount));
    shape.E = q.PathCount;
    shape.L = q.LoopEquationCount;
    shape.T = q.TeeEquationCount;
    shape.code = WalkState.FluidStateCode;
    shape.passes = t.total_passes;
    shape.loops = SolutionSettings.max_iterations;
    int i0 = 0;
    if (shape.D == 1) {
        i0 = 1;
        shape.skipped = 1;
        for (int32_t p = 1; p < mag(t.entry_tag[1]); ++p) set_loop_flag(p, 1);
    }
    for (int i = i0; i < entry_end() && is_set(t.loop_flow[i]); ++i) {
        if (!is_set(t.density[i]) || t.density[i] == 0) t.density[i] = t.end_density[i];
        if (is_set(t.error[i])) ++shape.K;
        else ++shape.skipped;
    }
    return shape;
}

// The per-pass parts go; the tee rows stay. Of the entry and loop rows only the entry rows
// written in this pass hold anything.
void end_simultaneous_pass() {
    auto& q = EquationTables;
    auto& t = SolutionTables;
    clear_path_list();
    for (int i = 0; i < entry_end(); ++i)
        if (is_set(t.loop_flow[i])) t.group_id[i] = 0;
    clear_path_marks();
    for (int32_t p = 1; p <= q.PathCount; ++p) {
        double& r = q.PathResistance[static_cast<size_t>(p)];
        if (r == 0.0 && !std::signbit(r)) continue;
        r = 0.0;
        note_path_change(p, kValueChanged);
    }
    std::fill(q.PathSquareTerm.begin(), q.PathSquareTerm.end(), 0.0);
    for (const int32_t r : q.WrittenEntryRows) {
        q.Routes.release(q.EntryRoute[static_cast<size_t>(r)]);
        q.EntryRoute[static_cast<size_t>(r)] = RouteStore::kNone;
        q.EntryRowWritten[static_cast<size_t>(r)] = 0;
    }
    q.WrittenEntryRows.clear();
    reset_solution_state(0, 4);
}
}  // namespace

void solve_simultaneous(int sign) {
    if (!simultaneous_pass_wanted()) return;
    const PassShape shape = count_pass_shape();
    if (shape.K == 0) {
        set_entry_error(0, 1e-12);
        return;
    }
    SolutionTables.set_entry_count = shape.K;
    update_loop_status_values(shape.D);
    if (shape.N <= 0) return;
    PassSystem system(shape);
    pump_solver_messages(0);
    system.set_loop_right_hand_sides();
    system.gather_rows();
    system.set_tee_right_hand_sides();
    system.condition();
    pump_solver_messages(0);
    std::vector<double> solution;
    const bool solved = system.solve(solution);
    pump_solver_messages(0);
    if (solved) apply_corrections(system, solution, sign);
    pump_solver_messages(0);
    end_simultaneous_pass();
}

float nonzero_sum(float a, float b) {
    float s = a + b;
    if (s > 0 && s < 1e-12f) s = 1e-12f;
    else if (s < 0 && s > -1e-12f) s = -1e-12f;
    return s;
}

float secant_step(float* y, float* y1, float* y0, float* x, float* x1, float* x0, double target) {
    if (!is_set(*y1) && !is_set(*y0)) {
        *y1 = *y;
        *x1 = *x;
        *x = 1.1f * *x;
        return *x;
    }
    const float x_old = *x;
    const float slope = *x1 != *x ? (*y1 - *y) / (*x1 - *x) : 0.9f;
    *y0 = *y1;
    *y1 = *y;
    *x0 = *x1;
    *x1 = *x;
    if (slope != 0) *x = static_cast<float>(x_old - (*y - target) / slope);
    else *x = 2 * *x;
    if (*x < 0) *x = *x1 / 2;
    return *x;
}
