#include "solver/search_allowance.h"

#include <algorithm>

#include "model/settings.h"
#include "solver/network_driver.h"

namespace {
// The trials the Sequential method's searches have made in the running pass and solution, and
// what each may make: four and eight times the iteration limit squared.
struct SearchAllowance {
    int64_t pass_trials = 0, solution_trials = 0;
    int64_t pass_allowed = 0, solution_allowed = 0;   // 0: none open
    int shown = 0;                                     // the percentage last shown on the gauge
};
SearchAllowance g_allowance;
}  // namespace

bool take_search_trial() {
    SearchAllowance& a = g_allowance;
    if (a.solution_allowed <= 0) open_search_allowance();
    ++a.pass_trials;
    ++a.solution_trials;
    if (search_allowance_exhausted()) return false;
    // The status dialog's gauge moves while a long pass runs.
    const int spent = search_allowance_spent();
    if (spent > a.shown) {
        a.shown = spent;
        show_pass_search_progress(spent);
    }
    return true;
}

void open_search_allowance() {
    const int64_t limit = std::max<int64_t>(1, static_cast<int64_t>(SolutionSettings.max_iterations));
    g_allowance = SearchAllowance{};
    g_allowance.pass_allowed = 4 * limit * limit;
    g_allowance.solution_allowed = 8 * limit * limit;
}

void open_pass_search_allowance() {
    if (g_allowance.solution_allowed <= 0) open_search_allowance();
    g_allowance.pass_trials = 0;
}

bool search_allowance_exhausted() {
    const SearchAllowance& a = g_allowance;
    return a.solution_allowed > 0 && (a.pass_trials > a.pass_allowed || a.solution_trials > a.solution_allowed);
}

int64_t search_trials_made() { return g_allowance.solution_trials; }

int search_allowance_spent() {
    const SearchAllowance& a = g_allowance;
    if (a.solution_allowed <= 0) return 0;
    const int64_t share = std::max(a.pass_trials * 100 / a.pass_allowed, a.solution_trials * 100 / a.solution_allowed);
    return static_cast<int>(std::min<int64_t>(100, share));
}
