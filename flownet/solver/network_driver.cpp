// The network solution driver: reference choice, the pass loop at the trial copy level, the
// correction of the reference flow by a bracketing search, and the closing of a solution.
#include "solver/network_driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "solver/progress.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/seams.h"
#include "calc/branch_solver.h"
#include "calc/geometry.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/end_matching.h"
#include "solver/free_end.h"
#include "solver/junction_balance.h"
#include "solver/search_allowance.h"
#include "solver/step_control.h"
#include "solver/loop_adjust.h"
#include "solver/loop_coupling.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"
#include "solver/tee_solution.h"
#include "solver/leg_seams.h"
#include "fluids/format_seams.h"
#include "solver/solution_check.h"
#include "solver/solution_start.h"

double CommandLineInitialFlow = 0;

namespace {
BRANCH* head() { return &current_branch_head; }

double signed_max(double a, double b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

void make_current(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
}

// The end matching and its step control over the driver's search state.
void matching_ends(DriverSearch& s, int32_t* state, double limit, int trial_level, double exponent) {
    TrialHistory h;
    for (int k = 0; k < 4; ++k) {
        h.value[k] = s.x[k];
        h.residual[k] = s.r[k];
        h.state[k] = s.s[k];
        h.calc_count[k] = s.t[k];
        h.end_code[k] = s.d[k];
    }
    h.lower = s.lower;
    h.upper = s.upper;
    h.pass = s.pass;
    match_branch_ends(h, limit);
    if (h.state[0] != 9) match_branch_ends_direct(h, trial_level, exponent, SolverControl.LastTarget);
    if (state) *state = h.state[0];
    for (int k = 0; k < 4; ++k) {
        s.x[k] = h.value[k];
        s.r[k] = h.residual[k];
        s.s[k] = h.state[k];
        s.t[k] = h.calc_count[k];
        s.d[k] = h.end_code[k];
    }
    s.lower = h.lower;
    s.upper = h.upper;
    s.pass = h.pass;
}

DriverSeams& storage() {
    static DriverSeams s;
    return s;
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

}  // namespace

void report_values_not_reached() { tell_not_reached(); }

void report_pass_not_finished() {
    closing_message("The solution was ended after a pass whose flow searches at the junctions used the maximum "
                    "number of iterations for every branch and junction of the network without settling: the "
                    "values shown are those of that pass.  The Matrix method may solve this network.",
                    "Error", plat::MB_OK | plat::MB_ICONSTOP, SolutionVerdict::Error, 0, true);
}

namespace {
// The gauge of the status dialog the running solution shows (none: not shown).
struct PassGauge {
    bool shown = false;
    int passes = 0;   // the share of the iteration limit the passes have used, in percent
};
PassGauge g_gauge;
}  // namespace

void show_pass_search_progress(int percent) {
    if (!g_gauge.shown) return;
    driver_seams().show_progress(std::max(g_gauge.passes, percent));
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

namespace {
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

// Sequential method: the mismatch of the reference loop is the pressure difference where the loop
// closes on itself, and the tee hands over no difference when the two sides agree within the
// tolerance, so a converged loop leaves entry 0 empty. A pass that reached every tee of the
// network (there is one at least, and each has its junction pressure) and filled other entries,
// every one of them converged and none held (limited flow, negative pressure, blocked flow,
// rework), has met every value it measured: entry 0 then takes the largest of those errors and
// reads as converged. A pass that registered nothing, or lost its way before some tee, proves
// nothing and leaves entry 0 empty.
void note_quiet_loop_closure(int32_t pass_number) {
    auto& t = SolutionTables;
    if (is_set(t.error[0]) || t.state[0] != 0) return;
    bool any = false;
    double largest = 0;
    for (int i = 1, end = error_scan_end(); i < end; ++i) {
        if (!is_set(t.error[i])) continue;
        const int16_t s = t.state[i];
        if (!is_converged_error(t.error[i]) || s == 2 || s == 3 || s == 5 || s == 8) return;
        any = true;
        largest = signed_max(largest, t.error[i]);
    }
    if (!any) return;
    int tees = 0;
    bool every_tee = true;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind < 3 || e->kind > 7 || static_cast<int32_t>(element_solution(e).pass_number) != pass_number) return;
        ++tees;
        if (!is_set(tee_marks(e->number).junction_pressure)) every_tee = false;
    });
    if (tees == 0 || !every_tee) return;
    set_entry_error(0, largest);
    t.first_error[0] = largest;
}

struct Reference {
    int32_t branch = 0, neighbour = 0, end = 1, link_a = 0, link_b = 0;
};

// The reference scan: the branch with the highest known end pressure from which the network can
// be solved.
bool scan_reference(int level, int32_t pass, Reference& ref, bool& candidate) {
    double best = 0;
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if ((e->kind == 1 || e->kind == 2) && static_cast<int32_t>(element_solution(e).pass_number) == pass)
            branches.push_back(e->number);
    });
    const bool outlet_first = (ProgramSettings.ProgramOptions & 0x400) != 0;
    for (int32_t b : branches) {
        make_current(b, level);
        BRANCH* h = head();
        const double pin = get_param(h, 1), pout = get_param(h, 26);
        if (!is_set(pin) && !is_set(pout)) continue;
        NetworkElement* e = find_element_by_number(b);
        if (is_set(get_param(h, 13)) || h->fluid_type == 0 || !is_set(h->fluid_type) ||
            (e && element_solution(e).pending != 0))
            continue;
        reset_solution_state(level, 0);
        // Whether an end pressure of this branch would become the best (the branch is current).
        const bool end_given[2] = {h->status[1] == kStatusGiven, h->status[26] == kStatusGiven};
        auto would_take = [&](bool strictly) {
            const double p[2] = {pin, pout};
            for (int k = 0; k < 2; ++k)
                if (is_set(p[k]) && (p[k] > best || (!strictly && end_given[k] && p[k] == best))) return true;
            return false;
        };
        // The walk from an end only tells whether the network can be solved from there: once one
        // could, an end whose pressures cannot beat the best needs no walk. A walk leaves nothing
        // the resets after it do not clear, save the count of extra ends that the first end's
        // walk hands to the second's (so the first is walked whenever the second is) and its
        // diagnostic lines (so all are walked while those are kept).
        const bool logged = diagnostic_log_keeps(kLogSolvability);
        const bool second_walked = logged || !candidate || would_take(true);
        auto side = [&](int end, bool strictly) {
            int32_t in_n = 0, in_leg = 0, out_n = 0, out_leg = 0;
            const int32_t n = branch_end_neighbours(end, b, &in_n, &in_leg, &out_n, &out_leg);
            if (n <= 0) return;
            const bool first = end == (outlet_first ? 2 : 1);
            if (candidate && !logged && !would_take(strictly) && (!first || !second_walked)) return;
            int32_t counter = 0;
            if (can_solve(0, &counter, 0, level, b, n) <= 0) return;
            candidate = true;
            make_current(b, level);
            BRANCH* hh = head();
            for (int id : {1, 26}) {
                const double p = get_param(hh, id);
                if (!is_set(p)) continue;
                const bool given = hh->status[id] == kStatusGiven;
                if (p > best || (!strictly && given && p == best)) {
                    best = p;
                    ref.branch = b;
                    ref.neighbour = n;
                    ref.end = end;
                    ref.link_a = end == 1 ? in_n : out_n;
                    ref.link_b = end == 1 ? in_leg : out_leg;
                }
            }
        };
        side(outlet_first ? 2 : 1, outlet_first);
        reset_solution_state(level, 12);
        side(outlet_first ? 1 : 2, true);
        reset_solution_state(level, 0);
    }
    return best != 0;
}

// The mass balance over the open ends fixes the reference's flow when every other free end of the
// network carries a flow given before the solution (registered below the trial level) and the
// reference's own open end is the one left. Nothing else can then steer that flow: with no other
// given pressure no mismatch reaches the reference's entry, and a search on it would wander.
// kNotSet otherwise.
double balance_fixed_flow(const NetworkElement* ref_element, int trial) {
    const FreeEndFlowTableRecord& f = FreeEndFlowTable;
    if (!ref_element || f.count < 2 || f.count - f.flow_count != 1) return kNotSet;
    int open = -1;
    double sum = 0;
    for (int i = 0; i < f.count && i < kFreeEndEntries; ++i) {
        if (!is_set(f.flow[i])) {
            if (open >= 0) return kNotSet;
            open = i;
        } else if (f.copy[i] < 0 || f.copy[i] >= trial) {
            return kNotSet;
        } else {
            sum += f.flow[i];
        }
    }
    if (open < 0 || f.element[open] != ref_element->number) return kNotSet;
    const int leg = f.leg[open];
    const bool inlet = ref_element->reversed == 0 ? (leg == 1 || leg == 2) : (leg == 3 || leg == 4);
    return inlet ? -sum : sum;
}

}  // namespace

DriverSeams& driver_seams() {
    DriverSeams& s = storage();
    if (!s.match_ends) reset_driver_seams();
    return s;
}

SolutionVerdict worst_solution_verdict() { return g_verdict; }
SolutionVerdict calculation_verdict() { return g_calculation_verdict; }
void reset_solution_verdict() { g_verdict = SolutionVerdict::Silent; }

void reset_driver_seams() {
    DriverSeams& s = storage();
    s.match_ends = matching_ends;
    s.estimate_initial_flow = estimate_initial_flow;
    s.restore_branch_copy = [](int level, int trial) { rename_cached_copy(trial, level, 0); };
    s.show_progress = [](int) {};
    s.dialog_depth = [] { return -1; };
    CommandLineInitialFlow = 0;
}

void forget_solution_state() {
    reset_element_solutions();
    reset_tee_marks();
    reset_equation_tables();
    const SolverControlRecord control = SolverControl;
    reset_solution_tables();
    SolverControl = control;
}

void install_network_solver() {
    // Path splits, pass numbers, remembered flows and the solution's tables belong to one network:
    // a network opened after another is solved from none of the other's entries and mismatches.
    // The calculation switch and the other controls stay as the user set them.
    set_network_reset_hook([] {
        forget_solution_state();
        forget_warm_start();
    });
    solver_seams().solve_network = solve_network;
    solver_seams().exchange_tee_end_values = exchange_tee_end_values;
    // The calculations ask whether a solution runs; the fluids' and the value texts' defaults ask
    // each other, so the solver answers for both.
    format_services().solution_active = [] { return SolverControl.SolveActive > 0; };
    // Every caller has made the tee (or the partner tee) current: that names the tee to solve.
    solver_seams().solve_tee = solve_tee;
    leg_seams().element_loop_step = [](float& flow, int32_t leg, int no_pump_rule) {
        element_loop_step(&flow, leg, no_pump_rule);
    };
    // A flow that becomes known at a branch's free end closes the balance over the open ends, and
    // a tee leg's flow carries along its path: without them a delivery given on its own branch
    // never reached the supply. The preparation and the path numbering work on copy 0.
    solver_seams().exchange_node_values = [](int32_t branch, double flow) {
        ::exchange_node_values(0, branch, 0, flow);
    };
    solver_seams().propagate_tee_flow = [](int32_t tee, int leg, double flow) {
        ::propagate_tee_flow(0, tee, leg, 0, flow);
    };
    leg_seams().equation_rows = [] {
        const EquationTablesRecord& q = EquationTables;
        return q.built ? static_cast<int>(q.PathCount) : 0;
    };
}

double initial_flow_guess(double density, double diameter, int state_code) {
    if (!is_set(diameter)) return 2000.0;
    if (!is_set(density)) density = 1.0;
    const double v = state_code == 3 ? 5.0 : 50.0;
    return 19.63495375 * diameter * diameter * density * v;
}

void mark_loop_flags(int32_t pass) {
    clear_loop_flags();
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if ((e->kind == 1 || e->kind == 2) && static_cast<int32_t>(element_solution(e).pass_number) == pass)
            branches.push_back(e->number);
    });
    for (int32_t b : branches) {
        make_current(b, 0);
        NetworkElement* e = find_element_by_number(b);
        if (!e) continue;
        const int32_t p = path_number(e, 1);
        if (p == 0 || p == -9999) continue;
        const bool shut = branch_has_shut_component() != 0;
        if (!shut && branch_has_flow_values(head())) set_loop_flag(p, 1);
        // A shut branch carries no flow: the paths of the legs it is joined to are known.
        if (shut) mark_loop_entries(b);
        // The pump mark stands on its own: a running pump's path whose flow the solution still has
        // to find (no flow value yet) is the very path the pump rule of the tee legs keeps turned
        // the pump's way. Left unmarked, a ring whose supply splits against the pump finds the
        // pump idled by the reversed flow and settles on the pump-off balance.
        if (has_running_pump()) or_loop_flag(p, 2);
    }
    // A flow given at a tee's free leg (a demand or a supply the node dialog entered) is known like
    // a branch's given flow: the path that leg stands for is no unknown of the solution.
    std::vector<int32_t> tees;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind >= 3 && e->kind <= 7 && static_cast<int32_t>(element_solution(e).pass_number) == pass)
            tees.push_back(e->number);
    });
    for (int32_t n : tees) {
        make_current(n, 0);
        NetworkElement* e = find_element_by_number(n);
        if (!e) continue;
        for (int k = 1; k <= 4; ++k) {
            const int32_t p = path_number(e, k);
            if (e->links[k - 1] != 0 || p == 0 || p == -9999) continue;
            BRANCH* item = branch_item(k);
            if (item && (is_set(get_param(item, 13)) || is_set(get_param(item, 14)))) set_loop_flag(p, 1);
        }
    }
}

namespace {
// A solution derives its components without their description texts, which are made where they are
// read: those of the records it leaves in the cache, the current list and the calculation's
// records are made as it ends, before the user is told how it ended.
void make_texts_left_stale() {
    make_stale_cache_descriptions();
    make_stale_descriptions(&current_branch_head);
    make_stale_description(&calc_record);
    make_stale_description(&current_record);
}
}  // namespace

int32_t solve_network(int end, void* window, int, int level, BRANCH* scratch, int32_t start_branch,
                      int32_t neighbour, int32_t link_a, int32_t link_b) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    DriverSeams& ds = driver_seams();
    if (neighbour < 1 || level > 0) return 0;
    NetworkElement* start = start_branch > 0 ? find_element_by_number(start_branch) : nullptr;
    if (start_branch > 0 && (!start || (start->kind != 1 && start->kind != 2))) return 0;
    const int32_t g = start ? static_cast<int32_t>(element_solution(start).pass_number) : 0;

    auto ref_copy = std::make_unique<BRANCH>();
    clear_branch_record(ref_copy.get());
    Reference ref{start_branch, neighbour, end, link_a, link_b};
    bool candidate = false;
    if (sc.SolveActive == 0) {
        sc.RepeatSolution = 0;
        record_given_ends(level);
        Reference found;
        if (scan_reference(level, g, found, candidate)) {
            ref = found;
            sc.RepeatSolution = 1;
        }
        make_current(ref.branch, level);
        copy_branch_record(ref_copy.get(), head());
        make_current(ref.neighbour, level);
    } else if (scratch) {
        copy_branch_record(ref_copy.get(), scratch);
    }
    NetworkElement* ref_element = find_element_by_number(ref.branch);

    ++sc.SolveActive;
    // However the outermost solution ends, the texts it left to be made are made before anything
    // after it reads them.
    struct TextsMadeAtEnd {
        ~TextsMadeAtEnd() {
            if (SolverControl.SolveActive == 0) make_texts_left_stale();
        }
    } texts_made_at_end;
    reset_solution_state(level, 0);
    sc.TeeRootSolution = 0;

    BRANCH* rc = ref_copy.get();
    const double rin = get_param(rc, 1), rout = get_param(rc, 26);
    bool anything = rc->status[1] == kStatusGiven || rc->status[26] == kStatusGiven;
    if (!anything && (is_set(rin) || is_set(rout)) && ref_element && ref_element->fluid_state_defined) anything = true;
    if (!anything && is_set(get_param(rc, 51)) &&
        ((rc->fluid_type == 1 && is_set(rin)) || (rc->fluid_type == 2 && is_set(rout))))
        anything = true;
    int32_t counter = 0;
    const bool runs = anything && !is_set(get_param(rc, 13)) && rc->fluid_type != 0 &&
                      is_set(rc->fluid_type) && candidate &&
                      can_solve(0, &counter, 0, level, ref.branch, ref.neighbour) >= 0;
    if (!runs) {
        reset_solution_state(level, 0);
        if (start_branch > 0) make_current(start_branch, level);
        --sc.SolveActive;
        if (sc.SolveActive == 0) {
            clear_solution_entries();
            if (Network.ActiveElement > 0) make_current(Network.ActiveElement, level);
        }
        return 0;
    }

    const bool matrix = solution_method_matrix();
    const bool status_dialog = !matrix && level == 0 && ds.dialog_depth() >= 0;
    if (status_dialog) ds.show_progress(0);
    g_gauge = PassGauge{status_dialog, 0};
    open_search_allowance();

    reset_solution_state(level, 1);
    // The Matrix method needs every path numbered: its numbering starts at the reference itself
    // (path 1, the counter at 1) and walks both of its ends, so the tee at the reference's far end
    // and the paths beyond it are numbered too. The other methods number from the reference's far
    // side only, which their merging of paths at tees is built on.
    if (matrix) {
        counter = 1;
        can_solve(1, &counter, 0, level, -1, ref.branch);
    } else {
        counter = 0;
        can_solve(1, &counter, 0, level, ref.neighbour, ref.branch);
    }
    number_loops(3, ref.branch);
    if (matrix && ref_element) set_reference_path(path_number(ref_element, 1), ref.neighbour);
    if (ref_element) {
        auto& es = element_solution(ref_element);
        // The Matrix method keeps no free-end flows while it runs, but the flows given at the open
        // ends before it starts still decide whether the balance fixes the reference's flow.
        if (static_cast<int32_t>(es.pass_number) != WalkState.FluidPass || WalkState.FluidPass == 0 || matrix) {
            WalkState.FluidPass = es.pass_number != 0 ? static_cast<int32_t>(es.pass_number) : WalkState.FluidPass + 1;
            reset_solution_states({{level, 7}, {level, 10}});
            counter = 0;
            if (matrix) {
                // Both ends of the reference, as a registration started at an open end walks.
                ProgramSettings.ProgramOptions &= ~kOptionMatrixMethod;
                counter = 1;
                can_solve(-8, &counter, 1, level, -1, ref.branch);
                ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
            } else {
                can_solve(-8, &counter, 0, level, ref.neighbour, ref.branch);
            }
            es.pass_number = WalkState.FluidPass;
        }
    }
    mark_loop_flags(WalkState.FluidPass);
    make_current(ref.branch, level);

    const int trial = level + 1;
    const double E = ds.estimate_initial_flow(kNotSet, kNotSet, rc);
    const double lower_limit = -E, upper_limit = E;
    DriverSearch search;
    search.lower = 0.01 * lower_limit;
    search.upper = 0.01 * upper_limit;
    bool widened = false;
    bool searches_exhausted = false;
    int32_t pass = 0;
    double exponent = 2.0;
    double last_error = kNotSet, prev = 0;
    t.total_passes = 0;
    clear_remembered_loop_flows();
    const int32_t M = static_cast<int32_t>(SolutionSettings.max_iterations);
    const bool single = solution_method_single_loop();

    if (ProgramSettings.ProgramOptions & 0x800) {
        // Single Loop on compressible problems is allowed.
    }
    if (!(ProgramSettings.ProgramOptions & 0x800) && head()->fluid_type != 3 &&
        (ProgramSettings.ProgramOptions & kOptionSingleLoopMethod) && !matrix) {
        plat::message_box(nullptr, "The simultaneous solution method cannot be used for compressible problems.",
                          "Waring", plat::MB_OK | plat::MB_ICONSTOP);
        ProgramSettings.ProgramOptions += 0xC;
    } else if ((ProgramSettings.ProgramOptions & 0x10) && !(ProgramSettings.ProgramOptions & 0x4)) {
        ProgramSettings.ProgramOptions -= 0xC;
    }
    const bool single_now = solution_method_single_loop();

    if (CommandLineInitialFlow != 0) {
        note_starting_flow(ref.branch, CommandLineInitialFlow);
        CommandLineInitialFlow = 0;
    }
    double guess = remembered_starting_flow(ref.branch);
    if (guess == 0) guess = initial_flow_guess(get_param(rc, 3), get_param(rc, 11), rc->fluid_type);
    if (guess == 0) guess = (2 * search.upper + search.lower) / 3;

    reach_entries_for_network();
    reset_solution_state(level, 11);
    if (rc->fluid_type != 3 && ProgramSettings.gas_method == 1) {
        const double k = get_param(rc, 9);
        if (is_set(k) && k > 0) exponent = 2 * k / (k + 1);
    }
    hide_solve_buttons();
    reset_solution_states({{0, 4}, {0, 11}, {0, 2}});
    sc.CurrentEntry = 0;
    t.leg_entry_count = 0;
    t.value[0] = kNotSet;
    t.element_number[0] = static_cast<int16_t>(ref.branch);
    t.density[0] = get_param(head(), 3);
    t.group_id[0] = static_cast<int16_t>(ref_element ? std::abs(path_number(ref_element, 1)) : 0);
    t.path_derivative_sum[0] = 0;
    t.diameter[0] = get_param(rc, 11);
    WalkState.PathSign = 1;
    start_solution_statistics(get_param(rc, 11), get_param(rc, 3), 0);
    reset_loop_coupling();
    if (matrix && ref_element) set_path_touched(path_number(ref_element, 1), 1);

    const double limit = 0.05 * solution_tolerance();
    int32_t every_pass = 0;
    for (;;) {
        // Each pass starts from the reference path: the Matrix method numbers its entries from 0
        // again; the Single Loop method also restarts its pass count and bracket and takes the
        // loop's current flow as the guess.
        if (matrix && ref_element) {
            set_path_touched(path_number(ref_element, 1), 1);
            // The simultaneous correction of the last pass names the reference flow by its path.
            t.group_id[0] = static_cast<int16_t>(std::abs(path_number(ref_element, 1)));
            // The paths searched in a pass take their entries in the same order every pass.
            sc.CurrentEntry = 0;
        }
        if (single_now) {
            sc.CurrentEntry = 0;
            pass = 0;
            search.lower = 0.01 * lower_limit;
            search.upper = 0.01 * upper_limit;
            if (sc.HalveStepsRequest) {
                halve_solution_steps();
                sc.HalveStepsRequest = 0;
            }
            if (is_set(t.loop_flow[0]) && t.state[0] != 5 && t.state[0] != 2) guess = t.loop_flow[0];
            t.state[0] = 0;
            set_loop_flow(0, guess);
        }
        // Every row of every entry cleared, all of its words; entry 0 a member of each loop.
        unset_entries_from(1, true);
        reset_loop_members(1);
        clear_every_entry_tag();
        t.branch_number[0] = 0;
        t.derivative_sum_now = 0;
        // The free-end flows noted at this trial's level or deeper are forgotten; the others are
        // summed again.
        {
            auto& f = FreeEndFlowTable;
            double sum = 0;
            for (int i = 0; i < f.count && i < kFreeEndEntries; ++i) {
                if (f.copy[i] >= trial) {
                    if (is_set(f.flow[i])) --f.flow_count;
                    f.copy[i] = -1;
                    f.flow[i] = kNotSet;
                } else if (is_set(f.flow[i]) && f.copy[i] >= 0 && f.element[i] != 0) {
                    sum += f.flow[i];
                }
            }
            f.sum = sum;
        }
        const double fixed_flow = balance_fixed_flow(ref_element, trial);
        if (is_set(fixed_flow)) guess = fixed_flow;
        // Nor is it an unknown of the simultaneous correction.
        if (matrix && is_set(fixed_flow) && ref_element) or_loop_flag(std::abs(path_number(ref_element, 1)), 1);
        // The network is repainted between passes: once whole, as without a solution, then as the
        // running solution shows it.
        {
            const int32_t keep = sc.SolveActive;
            sc.SolveActive = 0;
            solver_seams().invalidate_network();
            if (!sc.CheckValveChange) solver_seams().repaint_network(pass == 0 ? 17 : 19);
            sc.SolveActive = keep;
            if (!sc.CheckValveChange) solver_seams().repaint_network(20);
        }
        pump_solver_messages(0);
        // The pass opens: the errors and states of this level cleared, the pass counted, its search
        // allowance opened, and a rework left from an earlier pass dropped.
        t.largest_error = 0;
        if (status_dialog) ds.show_progress(0);
        reset_solution_states({{level, 2}, {trial, 8}});
        free_entry_error(0);
        t.first_error[0] = 0;
        if (t.state[0] != 5 && t.state[0] != 8) t.state[0] = 0;
        sc.BranchCalcCount = 0;
        sc.FlowDirection = 0;
        ++pass;
        ++t.total_passes;
        open_pass_search_allowance();
        if (!(pass == M && sc.ReworkEntry == 0)) sc.ReworkEntry = -1;
        if (trial - 1 <= sc.ReworkLevel) sc.ReworkLevel = 9999;
        remove_branch_backups(trial, 0);
        // The reference flow of this pass: the guess, a positive start on a path flagged for forward
        // flow, and held below a sonic limit noted for the path.
        float f = static_cast<float>(guess);
        if (f < 0 && ref_element && (loop_flag(path_number(ref_element, 1)) & 2)) f = 500.0f;
        set_loop_flow(0, f);
        if (matrix && ref_element) {
            // A trial beyond the flow at which a gas line of the reference path reached its sonic
            // limit cannot be passed: the limit noted for the path replaces it, once. (Corrected
            // onward from a trial the line cannot pass, the path's pressure mismatch tells
            // nothing and the search ran off.)
            const float limited = take_remembered_loop_flow(path_number(ref_element, 1), f);
            if (limited != f) {
                f = limited;
                set_loop_flow(0, f);
            }
        }
        make_current(ref.branch, trial);
        set_param(head(), 13, f);
        // A check valve that blocks the reference branch ends this solution: the branch is marked
        // and the solution is made again.
        if (check_valve_blocks_branch()) {
            if (ref_element) mark_pending_solution(element_solution(ref_element), guess <= 0 ? 2 : 1);
            if (status_dialog) ds.show_progress(-1);
            g_gauge = PassGauge{};
            --sc.SolveActive;
            sc.RepeatSolution = 1;
            return 0;
        }
        // The reference branch solved with the trial flow: its end value and velocity become entry
        // 0's, and its resistance enters the step (or, under the Matrix method, the equations).
        solver_seams().solve_branch(window, head(), 0, trial);
        const double v = get_param(head(), ref.end == 1 ? 40 : 15);
        t.value[0] = get_param(head(), ref.end == 1 ? 26 : 1);
        t.loop_velocity[0] = v;
        t.reference_velocity = v == 0 ? 1e-12 : v;
        if (is_set(get_param(head(), 15)) && is_set(get_param(head(), 81))) {
            if (!matrix) {
                relative_step(get_param(head(), 81), get_param(head(), 15), get_param(head(), 11));
            } else {
                const float term = static_cast<float>(-(v * v / (std::fabs(v) + 1e-12)));
                t.derivative_sum_now += term;
                add_matrix_term(3, head(), ref.branch, 0, term, static_cast<float>(v),
                                static_cast<float>(get_param(head(), ref.end == 1 ? 36 : 11)), 1);
            }
        }
        ++sc.BranchCalcCount;
        // A reference joined at both ends along its line is walked from its inlet end first.
        if (NetworkElement* re = find_element_by_number(ref.branch)) {
            ElementSolution& es = element_solution(re);
            if ((re->links[0] > 0 && re->links[2] > 0) || (re->links[1] > 0 && re->links[3] > 0)) es.end_order = 1;
        }
        // A component limits the flow. The branch solver left the relative excess of the
        // trial over the flow the line can pass in the outlet flow: that is the reference's
        // mismatch (state 2, a limited flow), and the search comes back below the limit.
        if (head()->limited_flow == 1) {
            const double out = get_param(head(), 38);
            if (std::fabs(out) <= limit) {
                set_param(head(), 38, get_param(head(), 13));
                solver_seams().solve_branch(window, head(), 0, trial);
            } else {
                const int32_t i = register_end_mismatch(ref.end, head(), sc.CurrentEntry, out, 0);
                sc.FlowDirection = out <= 0 ? -1 : 1;
                if (i >= 0 && i < kSolutionEntries && t.state[i] != 8) set_entry_state(i, 2);
                set_param(head(), 38, get_param(head(), 13));
            }
        }
        // Each trial is shown: the reference branch is drawn as the trial left it, and a check
        // valve's change of the last trial no longer holds the repaints back.
        sc.CheckValveChange = 0;
        if (NetworkElement* re = find_element_by_number(ref.branch)) element_solution(re).redraw_counter = trial;
        RedrawDepth = 0;
        solver_seams().invalidate_network();
        solver_seams().repaint_network(21);
        // The reference is stored and its values go to the nodes and to the neighbour at its
        // reference end, which is solved in turn unless the program options solve from the other end.
        store_branch(ref.branch, trial);
        ::exchange_node_values(trial, ref.branch, 0, get_param(head(), 13));
        if (Network.CurrentElement != ref.branch) make_current(ref.branch, trial);
        copy_branch_record(rc, head());
        make_current(ref.neighbour, trial);
        if (!(ProgramSettings.ProgramOptions & 0x400) && (matrix || single_now || t.error[0] == kNotSet)) {
            int32_t leg = 0;
            if (solver_seams().exchange_tee_end_values(0, ref.end, trial, window, 0, rc, ref.link_b, &leg)) {
                calculate_branch(trial, window, 0, 0, leg);
                store_branch(Network.CurrentElement, trial);
            }
        }
        // The balance closed the reference's flow: its loop has nothing left to close (under the
        // Matrix method the simultaneous correction settles entry 0 with the others).
        if (is_set(fixed_flow) && !is_set(t.error[0]) && !matrix) set_entry_error(0, 0);
        // Bookkeeping of the pass: a Single Loop pass that ended on a limit is not counted, and an
        // entry 0 in state 9 counts as an ordinary comparison.
        if (single_now && (t.state[0] == 2 || t.state[0] == 3)) --t.total_passes;
        if (t.state[0] == 9) t.state[0] = 1;
        if (!matrix && !single_now && !sc.StopRequest) note_quiet_loop_closure(WalkState.FluidPass);
        // The next guess of the reference flow: a pass that met the tolerance, used its passes or
        // found the branch blocked steps within the bracket (a blocked branch away from the last
        // trial); otherwise the end-matching search proposes it from the trial history.
        if ((std::fabs(t.error[0]) <= limit && t.state[0] != 3) || pass >= M || t.state[0] == 5) {
            if (t.state[0] == 5) {
                if (!is_set(last_error)) {
                    last_error = t.error[0];
                    prev = guess;
                    guess *= 1.01;
                } else {
                    double& lo = search.lower;
                    double& hi = search.upper;
                    if (last_error <= t.error[0]) {
                        if (guess > prev) {
                            if (guess > lo) lo = guess;
                            prev = guess;
                            guess = 0.1 * (9 * lo + hi);
                        } else if (guess < prev) {
                            if (guess < hi) hi = guess;
                            prev = guess;
                            guess = 0.1 * (9 * hi + lo);
                        }
                        if (guess >= hi || guess <= lo) guess = (hi + lo) / 2;
                        if (guess == prev) guess = (2 * hi + lo) / 3;
                    } else if (guess > prev) {
                        if (prev < hi) hi = prev;
                        prev = guess;
                        guess = 0.1 * (9 * hi + lo);
                    } else if (guess < prev) {
                        if (prev > lo) lo = prev;
                        prev = guess;
                        guess = 0.1 * (9 * lo + hi);
                    }
                    last_error = t.error[0];
                }
            }
        } else if (!is_set(fixed_flow) && (!matrix || EquationTables.TeeEquationCount <= 0)) {
            search.x[0] = guess;
            search.r[0] = t.error[0];
            search.s[0] = t.state[0];
            search.t[0] = sc.BranchCalcCount;
            search.d[0] = sc.FlowDirection;
            search.pass = pass;
            int32_t state = t.state[0];
            ds.match_ends(search, &state, limit, trial, exponent);
            guess = search.x[0];
            if (single_now && !is_set(t.loop_correction[0]) && (t.state[0] == 2 || t.state[0] == 3))
                set_loop_flow(0, guess);
        }
        // The pass on the progress gauge (the Single Loop method counts its passes on its own scale).
        if (status_dialog) {
            const int value = single_now ? (t.total_passes < 400 ? t.total_passes * 20 / M : t.total_passes * 4 / M)
                                         : pass * 100 / M;
            ds.show_progress(value);
            g_gauge.passes = value;
        }
        if (Network.CurrentElement != ref.branch) make_current(ref.branch, level);
        // A bracket narrowed to a tenth of its top is widened once to the full limits, in case the
        // answer lies outside it.
        double& lo = search.lower;
        double& hi = search.upper;
        if (!widened && std::fabs(hi) > 1e-12 && (hi - lo) / hi < 0.1) {
            widened = true;
            if (lo > 0.009 * upper_limit) hi = upper_limit;
            if (hi < 0.009 * lower_limit) lo = lower_limit;
        }
        // A collapsed bracket (or the last pass but one) ends the search: the guess is nudged off the
        // last trial and entry 0 is reworked (state 8) in one more pass.
        if (pass < M) {
            const bool collapsed = guess == hi || guess == lo || hi - (hi - lo) / 2 == hi || lo + (hi - lo) / 2 == lo ||
                                   hi - lo < 0.1 * solution_tolerance() || pass == M - 1 ||
                                   (std::fabs(t.error[0]) < limit && t.state[0] == 2);
            if (!collapsed) {
                if (std::fabs(t.error[0]) >= limit && (!single_now || t.state[0] == 5)) t.state[0] = 0;
            } else {
                if (t.state[0] == 5 || (guess != 0 && std::fabs(guess - prev) < 0.1)) {
                    guess = prev < hi ? prev * 0.999999999999 : prev * 1.000000000001;
                } else {
                    t.state[0] = 0;
                    if (hi != 0 && (hi - lo) / hi < 0.1 && hi != lo) guess = (hi + lo) / 2;
                }
                pass = M - 1;
                sc.ReworkEntry = sc.CurrentEntry;
                t.state[0] = 8;
            }
        }
        // The values the user gave are moved toward their targets; under the simultaneous
        // correction the reference flow follows that correction.
        const bool simultaneous = matrix && EquationTables.TeeEquationCount > 0;
        bool corrected = false;
        if (t.state[0] != 2 && t.state[0] != 3) {
            int32_t e = ref.end;
            corrected = simultaneous;
            if (single_now && !sc.StopRequest) close_junction_balance(0, trial, Network.CurrentElement, level);
            adjust_specified_values(0, &e, &pass);
            // The simultaneous correction moves the reference flow together with every other path
            // flow; a search of its own on entry 0 alone would fight the other corrections. A
            // converged pass keeps the flow it was calculated with, so the accepted copies and the
            // final calculation of the reference agree.
            if (simultaneous) guess = std::fabs(t.error[0]) > limit && is_set(t.loop_flow[0]) ? t.loop_flow[0] : f;
        }
        // The sequential method's largest mismatch of the pass, over the entries set in order.
        if (!matrix && !single_now && !sc.StopRequest) {
            double largest = 0;
            for (int i = 0; i < entry_end(); ++i) {
                if (!is_set(t.error[i])) {
                    if (i > 0) break;
                    continue;
                }
                largest = signed_max(largest, t.error[i]);
            }
            t.largest_error = largest;
        }
        // Entry 0's distance from convergence, in decades of its mismatch over the tolerance.
        if (is_set(t.error[0]))
            t.loop_status[0] = std::fabs(t.error[0]) <= 1e-10 ? 0 : std::log10(std::fabs(t.error[0]) / (limit + 1e-12));
        // The pass ends the solution on a stop request, with calculations switched off, or at the
        // pass limit.
        pump_solver_messages(0);
        if (sc.StopRequest || !sc.CalculationsEnabled || pass >= M) break;
        // A pass that spent its searches' allowance (its own or the solution's) was the last one the
        // solution can make.
        if (!matrix && !single_now && search_allowance_exhausted()) {
            searches_exhausted = true;
            break;
        }
        // The simultaneous correction judges a pass by how far each path flow still moves, and
        // the branch calculations leave their pressures only to about the solution tolerance:
        // near the answer the corrections swing at that level and the flow test is met by chance,
        // so the pass limit ended nearly every solution. A pass that has earned what the closing
        // message asks of the accepted results is the answer: it is accepted as calculated.
        // Solutions nested in a tee-leg path search, and a pass that is to be reworked, go on.
        if (corrected && sc.SolveActive == 1 && !sc.TeeRootSolution && std::fabs(t.error[0]) > limit &&
            !sc.HalveStepsRequest && t.state[0] != 8 && matrix_flows_settled()) {
            const bool earned = matrix_pass_earned(trial);
            // The judgement loads every branch: the reference is current again, as the pass left it.
            if (Network.CurrentElement != ref.branch) make_current(ref.branch, level);
            if (earned) {
                guess = f;
                break;
            }
        }
        // The Single Loop method restarts its pass count with every loop correction and does not
        // count a pass that met a sonic limit: a search that swings between a choked trial and
        // one below it would never end. Ten times the iteration limit of passes ends it with
        // the mismatch it has.
        if (++every_pass >= 10 * std::max(M, 10)) break;
        if (!(std::fabs(t.error[0]) > limit || sc.HalveStepsRequest || t.state[0] == 3 || t.state[0] == 2)) break;
    }

    // The solution is over: its per-solution tables are emptied and the gauge closed; the final
    // mismatches are kept for the message to the user.
    const double entry0_error = t.error[0];
    t.diameter[0] = kNotSet;
    EquationTables.TeeEquationCount = 0;
    t.reference_diameter = 0;
    t.reference_velocity = 0;
    t.set_entry_count = 0;
    const double final_largest = t.largest_error;
    t.largest_error = 0;
    t.previous_largest_error = kNotSet;
    t.loop_correction[0] = kNotSet;
    t.leg_entry_count = 0;
    if (status_dialog) ds.show_progress(-1);
    g_gauge = PassGauge{};
    reset_solution_state(0, 6);
    // The branch copies the trials replaced are put back (unless the solution was stopped), and
    // the reference is solved and stored once more with the flow found.
    if (!ref_element || element_solution(ref_element).pending == 0) {
        if (!sc.StopRequest && sc.CalculationsEnabled) ds.restore_branch_copy(level, trial);
        remove_branch_backups(trial, 0);
    }
    if (!sc.StopRequest) {
        note_starting_flow(ref.branch, guess);
        make_current(ref.branch, level);
        solver_seams().solve_branch(window, head(), 0, level);
        store_branch(ref.branch, level);
    }
    // Back at the level the solution was called from.
    make_current(ref.neighbour, level);
    --sc.SolveActive;
    reset_solution_state(level, 0);
    // The outermost solution tells the user how it ended, clears its entries and warns of
    // branches left in error.
    if (sc.SolveActive == 0) {
        make_texts_left_stale();
        show_solve_buttons();
        if (!sc.StopRequest) {
            t.largest_error = final_largest;
            tell_user(entry0_error);
            t.largest_error = 0;
            if (searches_exhausted) report_pass_not_finished();
        }
        for (int i = 0; i < entry_end(); ++i) {
            free_entry_error(i);
            t.first_error[i] = kNotSet;
            t.state[i] = 0;
        }
        sc.RepeatSolution = 1;
        if (sc.ErrorBranchesFlag) {
            sc.ErrorBranchesFlag = 0;
            plat::message_box(nullptr,
                              "One or more branches have error or warning messages.  These branches are colored red.  "
                              "Click on a red branch with the right mouse button to see all error and warning "
                              "messages.",
                              "Warning", plat::MB_OK | plat::MB_ICONSTOP);
        }
    }
    // The element the user had selected is current again.
    if (Network.ActiveElement > 0) make_current(Network.ActiveElement, level);
    (void)single;
    return 0;
}
