// How the loops' corrections move each other's mismatches, measured pass by pass, and the
// corrections of the measured loops taken together.
#include "solver/loop_coupling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/branch.h"
#include "solver/junction_balance.h"
#include "solver/loop_adjust.h"
#include "solver/solution_tables.h"

namespace {

// What identifies a loop from one pass to the next: its entry, the tee or branch it closes at and
// the path it belongs to. A pass that registers its loops otherwise (a flow turned round, a loop
// registered elsewhere) starts the measures afresh.
struct LoopKey {
    int32_t entry, element, branch, group;
    bool tee_row;
    bool operator==(const LoopKey&) const = default;
};

struct Coupling {
    std::vector<LoopKey> keys;
    // How loop i's mismatch moves per lb/hr of loop j's correction, column j at [j * n + i].
    std::vector<double> slope;
    std::vector<char> measured;
    std::vector<double> last_error, last_step;
    bool stepped = false;
    double last_largest = 0;
    bool together = false;   // the measured loops are corrected together from now on
    std::vector<double> near_largest;   // the largest mismatch of each pass since it came near
};
Coupling g_coupling;

// How far (in solution tolerances) the mismatches must move for a pass to measure anything.
constexpr double kMeasurable = 1.0;
// How much larger than the loops' own corrections together the corrections taken together may be.
constexpr double kLargestStep = 4.0;

// The largest relative mismatch below which the loops may be corrected together (the one below
// which the method counts a solution as stalling), and the passes in which, near the answer, the
// one-loop corrections must halve it.
constexpr double kNearAnswer = 0.02;
constexpr std::size_t kStalledPasses = 20;

bool correctable_state(int16_t s) { return s == 0 || s == 1 || s == 6 || s == 7 || s == 9; }

// The loops of this pass: the entries from `first` on with a flow and a registered mismatch, as the
// method's choice reads them, less those whose flow a limit or a block holds.
std::vector<LoopKey> pass_loops(int32_t first) {
    const auto& t = SolutionTables;
    std::vector<LoopKey> keys;
    for (int32_t i = first; i < entry_end(); ++i) {
        if (!is_set(t.loop_flow[i])) {
            if (i > first) break;
            continue;
        }
        if (!is_set(t.error[i]) || !correctable_state(t.state[i])) continue;
        keys.push_back({i, t.element_number[i], t.branch_number[i], t.group_id[i], t.state[i] == 6 || t.state[i] == 7});
    }
    return keys;
}

// Solves a * x = b (n by n, column-major) by elimination with partial pivoting; false when the
// measures leave it singular.
bool solve_dense(std::vector<double> a, std::vector<double> b, std::vector<double>& x) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[k * n + i]) > std::fabs(a[k * n + p])) p = i;
        if (!(std::fabs(a[k * n + p]) > 1e-300)) return false;
        if (p != k) {
            for (std::size_t j = 0; j < n; ++j) std::swap(a[j * n + k], a[j * n + p]);
            std::swap(b[k], b[p]);
        }
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = a[k * n + i] / a[k * n + k];
            if (f == 0) continue;
            for (std::size_t j = k; j < n; ++j) a[j * n + i] -= f * a[j * n + k];
            b[i] -= f * b[k];
        }
    }
    x.assign(n, 0.0);
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= a[j * n + k] * x[j];
        x[k] = s / a[k * n + k];
        if (!std::isfinite(x[k])) return false;
    }
    return true;
}

// The last pass's corrections judged by the mismatches they left: the measures move by the
// difference between what they foretold and what the pass shows (each loop corrected alone
// measures its own column afresh).
void learn_from_last_pass(Coupling& g, const std::vector<double>& error) {
    const std::size_t n = g.keys.size();
    // Mismatches that moved no further than the branch calculations' own rounding measure nothing.
    double moved_most = 0;
    for (std::size_t i = 0; i < n; ++i) moved_most = std::max(moved_most, std::fabs(error[i] - g.last_error[i]));
    if (!(moved_most > kMeasurable * solution_tolerance())) return;
    double norm = 0;
    int moved = 0;
    for (std::size_t j = 0; j < n; ++j)
        if (g.last_step[j] != 0) {
            norm += g.last_step[j] * g.last_step[j];
            ++moved;
        }
    if (!(norm > 0)) return;
    for (std::size_t i = 0; i < n; ++i) {
        double foretold = 0;
        for (std::size_t j = 0; j < n; ++j) foretold += g.slope[j * n + i] * g.last_step[j];
        const double miss = (error[i] - g.last_error[i]) - foretold;
        for (std::size_t j = 0; j < n; ++j)
            if (g.last_step[j] != 0) g.slope[j * n + i] += miss * g.last_step[j] / norm;
    }
    if (moved == 1)
        for (std::size_t j = 0; j < n; ++j)
            if (g.last_step[j] != 0) g.measured[j] = 1;
}

// Starts the measures for this pass's loops: each loop's own slope from its linearisation, the
// others' unmeasured (nothing).
void start_measures(Coupling& g, const std::vector<LoopKey>& keys, int32_t first) {
    const std::size_t n = keys.size();
    Coupling kept;
    kept.together = g.together;
    kept.near_largest = std::move(g.near_largest);
    g = std::move(kept);
    g.keys = keys;
    g.slope.assign(n * n, 0.0);
    g.measured.assign(n, 0);
    const auto& t = SolutionTables;
    for (std::size_t j = 0; j < n; ++j) {
        const double w = loop_correction_flow(first, keys[j].entry, nullptr);
        if (is_set(w) && w != 0) g.slope[j * n + j] = -t.error[keys[j].entry] / w;
    }
}

}  // namespace

void reset_loop_coupling() {
    g_coupling = Coupling{};
    reset_junction_balance();
}

std::vector<LoopStep> plan_loop_corrections(int32_t first, int32_t chosen) {
    Coupling& g = g_coupling;
    const auto& t = SolutionTables;
    const std::vector<LoopKey> keys = pass_loops(first);
    const std::size_t n = keys.size();
    std::vector<double> error(n);
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        error[i] = t.error[keys[i].entry];
        largest = std::max(largest, std::fabs(error[i]));
    }
    if (keys != g.keys) start_measures(g, keys, first);
    else if (g.stepped) learn_from_last_pass(g, error);
    // A step taken together that did not halve the largest mismatch is not trusted again until the
    // chosen loop has been measured once more on its own.
    const bool together_failed = g.stepped && g.last_largest > 0 && largest > 0.5 * g.last_largest &&
                                 std::count(g.last_step.begin(), g.last_step.end(), 0.0) + 1 < static_cast<long>(n);
    std::size_t c = n;
    for (std::size_t i = 0; i < n; ++i)
        if (keys[i].entry == chosen) c = i;
    std::vector<double> step(n, 0.0);
    // The loops' own corrections, one loop a pass, go on while they close in on the answer (a
    // solution they reach keeps the figures it always had). Loops near it that no longer halve
    // their largest mismatch in kStalledPasses passes, each correction undoing another's, are
    // corrected together from then on. A lone loop whose own correction left it further from its
    // answer than it was (its linearisation knows nothing of a pump on it, whose head falls as the
    // flow grows) is corrected from its measure wherever it stands. A gas's mismatches carry the
    // rounding of its march through each line: its loops are corrected one at a time.
    if (largest < kNearAnswer) g.near_largest.push_back(largest);
    else g.near_largest.clear();
    if (current_branch_head.fluid_type == 3) {
        const std::size_t k = g.near_largest.size();
        if (k > kStalledPasses && largest > 0.5 * g.near_largest[k - 1 - kStalledPasses]) g.together = true;
        if (n == 1 && g.stepped && largest > g.last_largest && g.measured[0]) g.together = true;
    }
    if (c < n && g.measured[c] && !together_failed && g.together && (largest < kNearAnswer || n == 1)) {
        // Every measured loop together: the corrections that cancel their mismatches as measured.
        std::vector<std::size_t> set;
        for (std::size_t i = 0; i < n; ++i)
            if (g.measured[i]) set.push_back(i);
        const std::size_t m = set.size();
        std::vector<double> a(m * m), b(m), x;
        for (std::size_t jj = 0; jj < m; ++jj) {
            b[jj] = -error[set[jj]];
            for (std::size_t ii = 0; ii < m; ++ii) a[jj * m + ii] = g.slope[set[jj] * n + set[ii]];
        }
        if (solve_dense(a, b, x)) {
            // Within a few times what the loops' own corrections would move together: a measure
            // that rounding spoilt gives no step beyond that.
            double own = 0, taken = 0;
            for (std::size_t k = 0; k < m; ++k) {
                const double w = loop_correction_flow(first, keys[set[k]].entry, nullptr);
                if (is_set(w)) own += w * w;
                taken += x[k] * x[k];
            }
            const double scale = taken > kLargestStep * kLargestStep * own && taken > 0
                                     ? kLargestStep * std::sqrt(own / taken)
                                     : 1.0;
            for (std::size_t k = 0; k < m; ++k) step[set[k]] = x[k] * scale;
        }
    }
    if (c == n) {
        // The chosen loop's flow is held (a limit, a block): it is corrected as the method chose,
        // and nothing is measured from it.
        g.stepped = false;
        const double w = loop_correction_flow(first, chosen, nullptr);
        if (!is_set(w)) return {};
        return {{chosen, w}};
    }
    if (std::all_of(step.begin(), step.end(), [](double v) { return v == 0; })) {
        const double w = loop_correction_flow(first, chosen, nullptr);
        if (is_set(w)) step[c] = w;
    }
    // A gas loop's correction at most doubles or empties its flow (see loop_correction_flow).
    if (current_branch_head.fluid_type != 3)
        for (std::size_t i = 0; i < n; ++i) {
            const double cap = std::fabs(t.loop_flow[keys[i].entry]);
            if (std::fabs(step[i]) > cap) step[i] = step[i] < 0 ? -cap : cap;
        }
    g.last_error = error;
    g.last_step = step;
    g.last_largest = largest;
    g.stepped = std::any_of(step.begin(), step.end(), [](double v) { return v != 0; });
    std::vector<LoopStep> plan;
    for (std::size_t i = 0; i < n; ++i)
        if (step[i] != 0) plan.push_back({keys[i].entry, step[i]});
    return plan;
}
