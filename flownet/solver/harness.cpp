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
#include "model/status_check.h"
#include "platform/msgbox.h"
#include "platform/seams.h"
#include "solver/calc_entry.h"
#include "solver/connectivity.h"
#include "solver/solution_check.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {
// A value the solution did not reach is no number: it reads "-", never as the not-set marker.
std::string column(double v) {
    if (!is_set(v) || !std::isfinite(v)) return kNotSetColumn;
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

// The first solution entry still off, as a choked branch does not leave it: -1 when none is.
// A choked branch registers its limited flow as the mismatch of an entry (in state 2, or as the
// flow itself where the simultaneous method leaves the state alone): that entry records the
// sonic limit, not a failure to converge.
int first_entry_off(const std::vector<double>& choked_flows) {
    for (int i = 0; i < entry_end(); ++i) {
        const double e = SolutionTables.error[i];
        if (!is_set(e) || is_converged_error(e)) continue;
        bool choke = false;
        for (double w : choked_flows)
            if (SolutionTables.state[i] == 2 || std::fabs(e - w) <= 1e-6 * std::fabs(w)) choke = true;
        if (!choke) return i;
    }
    return -1;
}

std::string place_text(int32_t element) {
    char text[32] = "";
    item_description(element, text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Why a run that no message called a failure did not converge, naming the place: a branch the
// solution left without results, or the first value it did not reach.
std::string why_not_converged(int32_t unsolved, int entry_off) {
    if (SolverControl.StopRequest) return "The solution was stopped before it converged.";
    if (unsolved > 0)
        return "The network was not solved: " + place_text(unsolved) + " was left without calculated pressures or flow.";
    std::string text = "Not all input values were reached in the solution.";
    const int32_t place = entry_off >= 0 ? SolutionTables.element_number[entry_off] : 0;
    if (place > 0 && find_element_by_number(place)) text += "  The solution did not settle at " + place_text(place) + ".";
    return text;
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

void print_branch_lines(bool converged, std::FILE* out) {
    if (Network.ElementCount <= 0) {
        std::fprintf(out, "%s\n", branch_result_line(1, converged).c_str());
        return;
    }
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
    });
    for (int32_t n : branches) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        std::fprintf(out, "%s\n", branch_result_line(n, converged).c_str());
    }
}

std::string branch_result_line(int number, bool converged) {
    const BRANCH* h = &current_branch_head;
    // A converged solution misses a value the user gave only where a line chokes before its given
    // outlet pressure: the line shows the sonic pressure the pipe's end reached. A refused run
    // shows the value given, as the network holds it: the closing message says what it reached.
    const bool sonic = converged && branch_choked();
    auto shown = [&](int id) {
        const double r = sonic ? reached_value(number, id) : kNotSet;
        return is_set(r) ? r : get_param(h, id);
    };
    const double w = shown(13), rho = get_param(h, 3);
    // 7.48052 US gallons per cubic foot, 60 minutes per hour.
    const double gpm = is_set(w) && is_set(rho) && rho > 0 ? w / rho * 7.48052 / 60.0 : kNotSet;
    char text[32];
    std::snprintf(text, sizeof text, "%d", number);
    std::string line = text;
    // The velocity follows from the flow: without a flow the solution reached, it is none either.
    const double velocity = is_set(w) ? get_param(h, 15) : kNotSet;
    for (double v : {shown(1), shown(26), get_param(h, 0), w, gpm, velocity, largest_mach()})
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
    reset_absolute_zero_branches();
    int32_t unsolved = 0;   // the first branch left without results
    std::vector<double> choked_flows;
    if (Network.ElementCount <= 0) {
        // A lone branch: the current list.
        if (Network.CurrentElement < 1) Network.CurrentElement = 1;
        calculate_branch(0, nullptr, 0, 0, 0);
        if (!branch_results_set()) unsolved = Network.CurrentElement;
        if (branch_choked()) choked_flows.push_back(get_param(&current_branch_head, 13));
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
            if (!unsolved && !branch_results_set()) unsolved = n;
            if (branch_choked()) choked_flows.push_back(get_param(&current_branch_head, 13));
        }
        r.branches = static_cast<int>(branches.size());
    }
    // Figures worked out while the steam tables or a data file could not be read are no result.
    const int entry_off = SolverControl.StopRequest ? -1 : first_entry_off(choked_flows);
    // The status check tells of a pressure below absolute zero itself: such figures are no solution.
    const bool told = static_cast<int>(worst_solution_verdict()) >= static_cast<int>(SolutionVerdict::Warning) ||
                      absolute_zero_branches() > 0;
    const bool ok = !SolverControl.StopRequest && entry_off < 0 && unsolved == 0 && fluid_data_errors_raised() == 0 &&
                    !told;
    if (!ok && !told && fluid_data_errors_raised() == 0)
        plat::message_box(nullptr, why_not_converged(unsolved, entry_off), "Error", plat::MB_OK | plat::MB_ICONSTOP);
    print_branch_lines(ok, out);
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
