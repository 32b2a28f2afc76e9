// How network solutions end: the verdicts of a calculation, the closing messages held until the
// whole calculation is checked, and the judgements of a finished solution (junction balances,
// the given end values, the solution entries) that decide what the user is told.
#include "solver/solution_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "platform/msgbox.h"
#include "solver/branch_predicates.h"
#include "solver/connectivity.h"
#include "solver/network_driver.h"
#include "solver/search_allowance.h"
#include "solver/solution_check.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

namespace {

BRANCH* head() { return &current_branch_head; }

void make_current(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
}

SolutionVerdict g_verdict = SolutionVerdict::Silent;
SolutionVerdict g_calculation_verdict = SolutionVerdict::Silent;   // of the calculation running or last run
void note_verdict(SolutionVerdict v) {
    if (static_cast<int>(v) > static_cast<int>(g_verdict)) g_verdict = v;
    if (static_cast<int>(v) > static_cast<int>(g_calculation_verdict)) g_calculation_verdict = v;
}

constexpr const char* kNotReachedText =
    "Not all input values were reached in the solution.  This can occur if the result is sonic "
    "(for a gas), or if the program had trouble converging.  This (mathematical) non-convergence "
    "may be a result of the algorithm used and may not be significant for your actual problem "
    "and your desired result.  Please review the calculated results before use.  Contact "
    "Trevane, Incorporated if more help is needed.";

// The closing messages of the solutions of one calculation wait until the whole calculation has
// been checked: a method may call its own result converged where the check finds it is not, and
// the user is told once, and the truth.
struct ClosingMessage {
    std::string text, caption;
    unsigned style;
    SolutionVerdict verdict;
    int32_t place;   // the element the method names (0 none)
    bool reason;     // why the solution ended: shown whatever the check finds
};
struct ClosingMessages {
    bool held = false;
    std::vector<ClosingMessage> messages;
};
ClosingMessages& closing() {
    static ClosingMessages c;
    return c;
}

void closing_message(const std::string& text, const char* caption, unsigned style, SolutionVerdict v,
                     int32_t place = 0, bool reason = false) {
    note_verdict(v);
    if (closing().held) {
        closing().messages.push_back({text, caption, style, v, place, reason});
        return;
    }
    plat::message_box(nullptr, text, caption, style);
}

// The element of a solution entry that stays above the closing message's limit, 0 when none does.
int first_entry_not_reached(bool relative);
int32_t place_not_reached() {
    const int i = first_entry_not_reached(true);
    if (i < 0) return 0;
    const int32_t n = SolutionTables.element_number[i];
    return find_element_by_number(n) ? n : 0;
}

void tell_not_reached(int32_t place = 0) {
    closing_message(kNotReachedText, "Error", plat::MB_OK | plat::MB_ICONSTOP, SolutionVerdict::Error,
                    place ? place : place_not_reached());
}

// The element where a solution failed is drawn red, as a branch with an error is.
void mark_failed_element(int32_t element) {
    if (mark_solution_failure(element)) solver_seams().invalidate_network();
}

std::string named_place(int32_t element) {
    if (element <= 0) return "";
    char text[32] = "";
    item_description(element, text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Flows that do not balance at a tee or cross of the solved network are not its answer, whatever
// the solution entries say: a search can settle where every given end is met while a path between
// two tees carries what the junctions cannot take (flows of millions of lb/hr round a pumped
// ring). A junction joined straight to another is not judged, nor, in a trial pass, one whose
// branch has no flow yet. In the accepted results (`unsolved_counts`) a joined branch left without
// its flow or its end pressure at the junction was never reached by the solution: a loop walked
// only once its reference path had met its end pressure, with the flows it started from.
// How far a branch end may lie from the pressure of the junction leg it is joined to, relative to
// that pressure: the closing message's own limit for a converged value (five times the initial
// solution tolerance), fixed whatever the pass count.
constexpr double kJunctionPressureMiss = 5e-5;

// Judged on the working files of copy `copy`: the accepted results (0), or a trial pass's own.
bool junctions_out_of_balance(int copy = 0, bool unsolved_counts = false) {
    bool out = false;
    for_each_network_element([&](NetworkElement* j) {
        if (out || j->kind < 3 || j->kind > 7) return;
        if (static_cast<int32_t>(element_solution(j).pass_number) != WalkState.FluidPass) return;
        double sum = 0, largest = 0;
        for (int leg = 1; leg <= 4; ++leg) {
            // A free leg takes out (or brings in) the flow given there, positive into the tee.
            if (j->links[leg - 1] == 0) {
                make_current(j->number, copy);
                const double w = leg_inlet_flow(leg - 1);
                if (!is_set(w) || !std::isfinite(w)) return;
                sum += w;
                largest = std::max(largest, std::fabs(w));
                continue;
            }
            if (j->links[leg - 1] < 0) continue;
            int32_t nb = -1, nb_leg = -1;
            follow_connection(j->number, j->links[leg - 1], &nb, &nb_leg);
            const NetworkElement* b = nb > 0 ? find_element_by_number(nb) : nullptr;
            if (!b || (b->kind != 1 && b->kind != 2)) return;
            make_current(j->number, copy);
            const BRANCH* item = branch_item(leg);
            const double at_leg = item ? get_param(item, 1) : kNotSet;
            make_current(nb, copy);
            const double w = get_param(head(), 13);
            // A branch's flow runs from legs 1 and 2 to legs 3 and 4, the other way when reversed.
            const bool outlet_here = (b->reversed == 0) == (nb_leg == 3 || nb_leg == 4);
            if (unsolved_counts) {
                const double end = get_param(head(), outlet_here ? 26 : 1);
                if (!is_set(w) || !std::isfinite(w) || !is_set(end) || !std::isfinite(end)) {
                    out = true;
                    return;
                }
            }
            if (!is_set(w) || !std::isfinite(w)) return;
            sum += outlet_here ? w : -w;
            largest = std::max(largest, std::fabs(w));
            // Every branch meets the junction at the pressure the junction holds at that leg: a
            // loop whose pressures do not close leaves a branch end off its leg's pressure, even
            // where every flow balances and every given end is met.
            const double p = get_param(head(), outlet_here ? 26 : 1);
            if (is_set(at_leg) && is_set(p) && std::isfinite(p) && std::fabs(p - at_leg) > kJunctionPressureMiss * std::fabs(p))
                out = true;
        }
        if (largest > 0 && std::fabs(sum) > 1e-3 * largest) out = true;
    });
    return out;
}

// The end pressures the user gave, as a solution starts: a solution that ends with one of them
// missed by more than the half percent the Single Loop method accepts with a warning has not
// found the network's answer, even where no solution entry says so (a reference search that
// settles on a flow that leaves a pump branch dry).
struct GivenEnd {
    int32_t branch;
    int id;
    double value;
    int32_t reversed;
};
std::vector<GivenEnd>& given_ends() {
    static std::vector<GivenEnd> ends;
    return ends;
}

}  // namespace

void record_given_ends(int level) {
    auto& ends = given_ends();
    ends.clear();
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
    });
    for (int32_t n : branches) {
        make_current(n, level);
        const NetworkElement* e = find_element_by_number(n);
        for (int id : {1, 26, 13, 14})
            if (head()->status[id] == kStatusGiven && is_set(get_param(head(), id)))
                ends.push_back({n, id, get_param(head(), id), e ? e->reversed : 0});
    }
}

namespace {

// A branch that the solution turned round carries its given pressure at its other end.
bool given_ends_missed(int copy = 0) {
    for (const GivenEnd& g : given_ends()) {
        const NetworkElement* e = find_element_by_number(g.branch);
        if (!e) continue;
        make_current(g.branch, copy);
        if (g.id == 13 || g.id == 14) {
            // A given flow is the user's: the solution keeps it (in either direction of drawing).
            const double v = get_param(head(), g.id);
            if (!is_set(v) || std::fabs(std::fabs(v) - std::fabs(g.value)) > 1e-3 * std::fabs(g.value)) return true;
            continue;
        }
        const int id = e->reversed != g.reversed ? (g.id == 1 ? 26 : 1) : g.id;
        // A branch that chokes gives up its given end pressure (its status is no longer given)
        // and says so itself.
        if (head()->status[id] != kStatusGiven) continue;
        const double v = get_param(head(), id);
        if (is_set(v) && std::fabs(v - g.value) > 5e-3 * std::fabs(g.value)) return true;
        // The Single Loop method stops once its loop closures are small against the end pressures.
        // A delivery far round a ring main has a pressure drop smaller still, and its flow can then
        // be far off (twice as large) while every loop closes. Its drop goes with the flow squared:
        // a miss of more than a twentieth of the branch's own drop is a flow some percent off.
        const double p1 = get_param(head(), 1), p2 = get_param(head(), 26);
        if (solution_method_single_loop() && is_set(v) && is_set(p1) && is_set(p2) &&
            std::fabs(v - g.value) > 0.05 * std::fabs(p1 - p2) + 1e-4)
            return true;
    }
    return false;
}

// The closing message's limit for a solution entry: five times the solution tolerance.
double five_tolerances() { return 0.05 * solution_tolerance() * 100; }

// The first solution entry whose mismatch is above five tolerances (a blocked flow, state 5, is
// not judged), or -1 when there is none. The Matrix method keeps a mismatch in the units of the
// value it compares (psi for a pressure) for its system's rows; the closing judgement
// (`relative`) takes it against that value, as the other methods keep theirs: a gas outlet
// 0.00008 psi off its 80 psia, a millionth, is reached.
int first_entry_not_reached(bool relative) {
    const double five_tol = five_tolerances();
    const auto& t = SolutionTables;
    const bool scaled = relative && solution_method_matrix();
    for (int i = 0, end = error_scan_end(); i < end; ++i) {
        double x = t.error[i];
        if (!is_set(x) || t.state[i] == 5) continue;
        if (scaled && is_set(t.reference_value[i]) && std::fabs(t.reference_value[i]) > 1.0) x /= t.reference_value[i];
        if (std::fabs(x) <= five_tol) continue;
        return i;
    }
    return -1;
}

}  // namespace

// What a finished Matrix pass has earned, judged on its own working files at copy `copy`: every
// junction balanced with each branch end at its leg's pressure, every given pressure and flow
// kept, and no mismatch left above the closing message's limit. These limits are fixed: they are
// the ones the closing message judges the accepted results by, whatever the pass count.
bool matrix_pass_earned(int copy) {
    return first_entry_not_reached(false) < 0 && !junctions_out_of_balance(copy) && !given_ends_missed(copy);
}

// Whether the simultaneous correction just made moved no path flow by more than ten solution
// tolerances of that flow (of a ten-thousandth of the largest path flow, for flows below it). Near
// the answer the corrections only follow the rounding of the branch calculations; a larger one is
// a step still on its way. Each flow is judged against itself: in a large grid or far round a ring
// main a branch carrying a thousandth of the largest flow drops a millionth of the largest drop,
// and a step judged against the largest flow would leave it off by percents.
bool matrix_flows_settled() {
    const auto& t = SolutionTables;
    double largest_flow = 0;
    int paths = 0;
    for (; paths < entry_end() && is_set(t.loop_flow[paths]); ++paths)
        largest_flow = std::max(largest_flow, std::fabs(t.loop_flow[paths]));
    if (largest_flow <= 0) return false;
    const double floor = 1e-4 * largest_flow;
    for (int i = 0; i < paths; ++i) {
        if (!is_set(t.loop_correction[i])) continue;
        if (!std::isfinite(t.loop_correction[i])) return false;
        const double own = std::max(std::fabs(t.loop_flow[i]), floor);
        if (std::fabs(t.loop_correction[i]) > 10 * solution_tolerance() * own) return false;
    }
    return true;
}

void tell_user(double entry0_error) {
    const double five_tol = five_tolerances();
    const double e = SolutionTables.largest_error;
    char text[600];
    if (SolverControl.CalculationsEnabled && (junctions_out_of_balance(0, true) || given_ends_missed())) {
        tell_not_reached();
        return;
    }
    if (solution_method_single_loop() && std::fabs(entry0_error) < 0.005) {
        if (std::fabs(entry0_error) > 0.001) {
            std::snprintf(text, sizeof text,
                          "Not all input values were reached exactly.  The worst error was %0.1f percent of the input "
                          "value.",
                          std::fabs(entry0_error) * 100);
            closing_message(text, "Warning", plat::MB_OK | plat::MB_ICONINFORMATION, SolutionVerdict::Warning);
        }
        return;
    }
    // Sequential method: every finished pass leaves the reference loop's mismatch in entry 0. A
    // solution that ends with entry 0 empty ran out of passes without ever closing that loop,
    // whatever the other entries say.
    if (!solution_method_single_loop() && !solution_method_matrix() && !is_set(entry0_error) &&
        SolverControl.CalculationsEnabled) {
        tell_not_reached();
        return;
    }
    if (!solution_method_single_loop() && std::fabs(e) < 0.001 && std::fabs(e) > five_tol) {
        std::snprintf(text, sizeof text, "All values converged.  Maximum error was %0.2f percent of the input values.",
                      e * 100);
        closing_message(text, "Status", plat::MB_OK | plat::MB_ICONINFORMATION, SolutionVerdict::Converged);
        return;
    }
    if (first_entry_not_reached(true) >= 0) tell_not_reached();
}

SolutionVerdict worst_solution_verdict() { return g_verdict; }
SolutionVerdict calculation_verdict() { return g_calculation_verdict; }
void reset_solution_verdict() { g_verdict = SolutionVerdict::Silent; }

void report_values_not_reached() { tell_not_reached(); }

void report_pass_not_finished() {
    closing_message("The solution was ended after a pass whose flow searches at the junctions used the maximum "
                    "number of iterations for every branch and junction of the network without settling: the "
                    "values shown are those of that pass.  The Matrix method may solve this network.",
                    "Error", plat::MB_OK | plat::MB_ICONSTOP, SolutionVerdict::Error, 0, true);
}

void hold_closing_messages() {
    g_calculation_verdict = SolutionVerdict::Silent;
    closing().held = true;
    closing().messages.clear();
}

SolutionFault close_solution_verdict(bool judge, int32_t start) {
    ClosingMessages& c = closing();
    c.held = false;
    std::vector<ClosingMessage> messages;
    messages.swap(c.messages);
    SolutionFault fault;
    if (judge) {
        restore_given_values();
        fault = check_network_solution(start);
    }
    // A network whose values are not all there yet (still being drawn or given) has no results to
    // judge: no solution could run, and nothing was called converged. Where the Sequential method's
    // flow searches did run, a branch left without its results is where they gave up: said, as any
    // other place the solution did not reach.
    if (fault.kind == SolutionFault::Kind::Unset && search_trials_made() == 0) fault = SolutionFault{};
    if (fault.kind != SolutionFault::Kind::None) {
        // What the method said of itself gives way to what the results show.
        note_verdict(SolutionVerdict::Error);
        plat::message_box(nullptr, std::string(kNotReachedText) + "\n\n" + describe_solution_fault(fault), "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        mark_failed_element(fault.element);
        // A branch end that disagrees with its junction is named with the junction: both are shown.
        if (fault.branch > 0) mark_failed_element(fault.branch);
        for (const ClosingMessage& m : messages)
            if (m.reason) plat::message_box(nullptr, m.text, m.caption.c_str(), m.style);
        return fault;
    }
    for (const ClosingMessage& m : messages) {
        std::string text = m.text;
        if (m.verdict == SolutionVerdict::Error && m.place > 0)
            text += "\n\nThe solution did not settle at " + named_place(m.place) + ".";
        plat::message_box(nullptr, text, m.caption.c_str(), m.style);
        if (m.verdict == SolutionVerdict::Error && m.place > 0) mark_failed_element(m.place);
    }
    return fault;
}
