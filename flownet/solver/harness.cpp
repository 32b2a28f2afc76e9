// The headless harness: every branch of the network is calculated through the calculation entry
// and its results printed in stable columns.
#include "solver/harness.h"
#include "solver/network_driver.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/network_file.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/seams.h"
#include "solver/calc_entry.h"
#include "solver/connectivity.h"
#include "solver/solution_check.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {
std::string column(double v) {
    if (!is_set(v) || !std::isfinite(v)) return "-127";
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

void select_method(HarnessMethod m) {
    uint32_t& o = ProgramSettings.ProgramOptions;
    o &= ~(kOptionMatrixMethod | kOptionSingleLoopMethod);
    if (m == HarnessMethod::Matrix) o |= kOptionMatrixMethod;
    if (m == HarnessMethod::SingleLoop) o |= kOptionSingleLoopMethod;
}

// A choked branch registers its limited flow as the mismatch of an entry (in state 2, or as the
// flow itself where the simultaneous method leaves the state alone): that entry records the
// sonic limit, not a failure to converge.
bool converged(const std::vector<double>& choked_flows) {
    if (SolverControl.StopRequest) return false;
    for (int i = 0; i < entry_end(); ++i) {
        const double e = SolutionTables.error[i];
        if (!is_set(e) || is_converged_error(e)) continue;
        bool choke = false;
        for (double w : choked_flows)
            if (SolutionTables.state[i] == 2 || std::fabs(e - w) <= 1e-6 * std::fabs(w)) choke = true;
        if (!choke) return false;
    }
    return true;
}

// No error entry may also mean the solver never reached a branch: a verdict of success needs
// every branch to carry its end pressures and flow.
bool branch_results_set() {
    const BRANCH* h = &current_branch_head;
    for (int p : {1, 26, 13}) {
        const double v = get_param(h, p);
        if (!is_set(v) || !std::isfinite(v)) return false;
    }
    return true;
}

// The largest Mach number of the current branch: at either end of the head and of each of its
// components. -127 when none is set.
double largest_mach() {
    const BRANCH* h = &current_branch_head;
    double largest = kNotSet;
    auto take = [&](const BRANCH* r) {
        for (int p : {42, 43}) {
            const double m = get_param(r, p);
            if (is_set(m) && std::isfinite(m) && (!is_set(largest) || std::fabs(m) > largest)) largest = std::fabs(m);
        }
    };
    take(h);
    int guard = 0;
    for (const BRANCH* r = h->next; r && r != h && r->kind != 10 && guard < 100000; r = r->next, ++guard) take(r);
    return largest;
}

// Every element joined to `start`, through tees, crosses and connecting lines.
void mark_joined(int32_t start, std::set<int32_t>& reached) {
    std::vector<int32_t> open{start};
    reached.insert(start);
    while (!open.empty()) {
        NetworkElement* e = find_element_by_number(open.back());
        open.pop_back();
        if (!e) continue;
        for (int32_t link : e->links) {
            if (link <= 0) continue;
            int32_t other = 0, leg = 0;
            follow_connection(e->number, link, &other, &leg);
            if (other > 0 && reached.insert(other).second) open.push_back(other);
        }
    }
}
}  // namespace

std::string branch_result_line(int number) {
    const BRANCH* h = &current_branch_head;
    // Where the solution did not reach a value the user gave, the line shows what it reached: the
    // branch keeps the given value, the line shows the result.
    auto shown = [&](int id) {
        const double r = reached_value(number, id);
        return is_set(r) ? r : get_param(h, id);
    };
    const double w = shown(13), rho = get_param(h, 3);
    // 7.48052 US gallons per cubic foot, 60 minutes per hour.
    const double gpm = is_set(w) && is_set(rho) && rho > 0 ? w / rho * 7.48052 / 60.0 : kNotSet;
    char text[32];
    std::snprintf(text, sizeof text, "%d", number);
    std::string line = text;
    for (double v : {shown(1), shown(26), get_param(h, 0), w, gpm, get_param(h, 15), largest_mach()})
        line += " " + column(v);
    return line;
}

HarnessResult solve_loaded_network(HarnessMethod method, std::FILE* out) {
    HarnessResult r;
    install_network_solver();
    select_method(method);
    plat::set_tick_count(0);
    SolutionTables.total_passes = 0;
    reset_solution_verdict();
    reset_fluid_data_errors();
    bool results_set = true;
    std::vector<double> choked_flows;
    if (Network.ElementCount <= 0) {
        // A lone branch: the current list.
        if (Network.CurrentElement < 1) Network.CurrentElement = 1;
        calculate_branch(0, nullptr, 0, 0, 0);
        results_set = branch_results_set();
        if (branch_choked()) choked_flows.push_back(get_param(&current_branch_head, 13));
        std::fprintf(out, "%s\n", branch_result_line(1).c_str());
        r.branches = 1;
    } else {
        std::vector<int32_t> branches;
        for_each_network_element([&](NetworkElement* e) {
            if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
        });
        // One calculation solves every branch joined to the one calculated: each part of the
        // network is calculated once, from its first branch, and judged at its end.
        std::set<int32_t> reached;
        for (int32_t n : branches) {
            if (SolverControl.StopRequest) break;
            if (reached.count(n)) continue;
            mark_joined(n, reached);
            Network.CurrentElement = 0;
            load_branch(n, 0);
            calculate_branch(0, nullptr, 0, 0, 0);
        }
        for (int32_t n : branches) {
            Network.CurrentElement = 0;
            load_branch(n, 0);
            results_set = branch_results_set() && results_set;
            if (branch_choked()) choked_flows.push_back(get_param(&current_branch_head, 13));
            std::fprintf(out, "%s\n", branch_result_line(n).c_str());
        }
        r.branches = static_cast<int>(branches.size());
    }
    // Figures worked out while the steam tables or a data file could not be read are no result.
    const bool ok = converged(choked_flows) && results_set && fluid_data_errors_raised() == 0 &&
                    static_cast<int>(worst_solution_verdict()) < static_cast<int>(SolutionVerdict::Warning);
    r.message = ok ? "Solution converged." : "Solution did not converge.";
    r.passes = SolutionTables.total_passes;
    r.exit_code = ok ? 0 : 1;
    std::fprintf(out, "Result: %s\nPasses: %d\n", r.message.c_str(), r.passes);
    return r;
}

HarnessResult run_netsolve(const std::string& host_path, HarnessMethod method, unsigned seed, std::FILE* out) {
    HarnessResult r;
    // The program's own generator from the seed given (a source a caller installed before is
    // not kept: it would go on with its own sequence, whatever the seed).
    plat::set_random_for_tests({});
    plat::seed_random(seed);
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(host_path, ec);
    if (ec || !std::filesystem::is_regular_file(p, ec)) {
        r.message = "The network file could not be read.";
        return r;
    }
    // The file is the whole network: whatever was open before (elements and cached branch
    // lists) goes first, or the reader would merge the two.
    reset_network();
    reset_branch_cache();
    int32_t zero = 0;
    if (!open_network_file(0, 0, p.string(), 0, &zero, &zero, &zero, &zero, 0, 0)) {
        r.message = "The network file could not be read.";
        return r;
    }
    return solve_loaded_network(method, out);
}
