// The calculation entry. Each activation keeps its working values in its own frame and raises the
// shared nesting level, so it can call itself through the tee exchange and the solution driver.
// The outermost call of a chain brackets the whole calculation (busy level, stop button, specified
// node values) and restores all of it at the end.
#include "solver/calc_entry.h"

#include "platform/seams.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/loop_adjust.h"
#include "solver/matrix_method.h"
#include "solver/network_driver.h"
#include "solver/preparation.h"
#include "solver/search_allowance.h"
#include "solver/solution_tables.h"
#include "solver/solution_check.h"
#include "solver/solution_start.h"
#include "solver/solver_seams.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"
#include "solver/working_copy.h"
#include "solver/progress.h"

namespace {
BRANCH* head() { return &current_branch_head; }
int g_busy_previous = 0;

void invalidate() {
    ++SolverControl.InvalidateCount;
    solver_seams().invalidate_network();
}

void pump() { pump_solver_messages(0); }

bool network_has_elements() { return Network.ElementCount > 0; }

void reload(int32_t n, int copy) {
    if (Network.CurrentElement != n) load_branch(n, copy);
}

// The outermost calculation of a network judges what its chain leaves: the chains opened inside
// it (a node pressure met by another round) are part of it.
struct ChainVerdict {
    int open = 0;
    bool judge = false;
    bool recorded = false;
    int32_t start = 0;
};
ChainVerdict g_chain;

void open_chain_verdict(int32_t branch, int level, int mode) {
    if (g_chain.open++ > 0) return;
    g_chain.judge = network_has_elements() && SolverControl.CalculationsEnabled && level == 0 && mode == 0;
    g_chain.recorded = false;
    g_chain.start = branch;
    hold_closing_messages();
}

// The given values are noted once the branch the calculation starts from is stored: its working
// copy in memory may hold the edit that started the calculation.
void note_chain_given_values() {
    if (!g_chain.judge || g_chain.recorded) return;
    g_chain.recorded = true;
    record_given_values();
    clear_solution_failure_marks();
    begin_network_calculation();
}

void close_chain_verdict() {
    if (g_chain.open <= 0 || --g_chain.open > 0) return;
    const bool judge = g_chain.recorded && SolverControl.CalculationsEnabled && !SolverControl.StopRequest;
    if (!judge && g_chain.recorded) restore_given_values();
    const SolutionFault fault = close_solution_verdict(judge, g_chain.start);
    if (g_chain.recorded)
        end_network_calculation(judge && fault.kind == SolutionFault::Kind::None &&
                                static_cast<int>(calculation_verdict()) < static_cast<int>(SolutionVerdict::Warning));
    if (!g_chain.recorded) forget_given_values();
    g_chain.judge = g_chain.recorded = false;
}

// Ends the chain's bracket when this is the outermost calculation.
void finish_chain() {
    if (SolverControl.SolveActive == 0 && SolverControl.CalcNesting == 0) {
        check_specified_values();
        close_chain_verdict();
        if (model_seams().end_busy) model_seams().end_busy(g_busy_previous);
        show_solve_buttons();
    }
}

void close_chain() {
    if (SolverControl.SolveActive == 0 && SolverControl.CalcNesting > 0) --SolverControl.CalcNesting;
    finish_chain();
}

// Carries the reference elevation from its branch over the network.
void propagate_elevations() {
    auto& c = SolverControl;
    Network.CurrentElement = 0;
    load_branch(c.ElevationReferenceBranch, 0);
    c.ReferenceElevation = get_param(head(), 12);
    reset_solution_state(0, 0);
    reset_solution_state(0, 6);
    int32_t counter = -2;
    can_solve(-2, &counter, 0, 0, -1, c.ElevationReferenceBranch);
}

double signed_marker_safe(double v) {
    if (v == -127.0) return -126.99995;
    if (v == 127.0) return 126.99995;
    return v;
}

int choose_target(BRANCH* h, int end_param) {
    int target = 0;
    const bool pin = is_set(get_param(h, 1)), pout = is_set(get_param(h, 26));
    if (pin && pout && !branch_has_shut_component() && !has_control_valve(h, 1)) {
        const bool gin = h->status[1] == kStatusGiven, gout = h->status[26] == kStatusGiven;
        if (gin && gout) target = 0;
        else if (gout) target = 26;
        else if (gin) target = 1;
        else if (end_param == 1) target = 26;
        else if (end_param == 26) target = 1;
        else if (is_set(get_param(h, 13))) target = 26;
        else if (is_set(get_param(h, 38))) target = 1;
    }
    const bool dp_unset = !is_set(get_param(h, 91));
    if (h->fluid_type == 1 && is_set(get_param(h, 13)) && dp_unset) {
        if (h->status[39] == kStatusGiven) target = 39;
        else if (h->status[40] == kStatusGiven) target = 40;
    }
    if (h->fluid_type == 2 && is_set(get_param(h, 38)) && dp_unset) {
        if (h->status[14] == kStatusGiven) target = 14;
        else if (h->status[15] == kStatusGiven) target = 15;
    }
    for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next)
        if ((r->kind == 1200 || r->kind == 9996) && (r->sub_kind == 1210 || get_param(r, 125) == 0)) target = 0;
    return target;
}

void release_target(BRANCH* h, int target) {
    set_param(h, target, kNotSet);
    BRANCH* first = h->next && h->next != h && h->next->kind != 10 ? h->next : nullptr;
    BRANCH* last = h->previous && h->previous != h && h->previous->kind != 10 ? h->previous : nullptr;
    if ((target == 1 || target == 14 || target == 15) && first) set_param(first, target, kNotSet);
    if ((target == 39 || target == 40) && last) set_param(last, target, kNotSet);
}

void exchange_only(BRANCH* h) {
    double q34 = get_param(h, 34), q17 = get_param(h, 17);
    if (is_set(q17) && !is_set(q34)) set_param(h, 34, q34 = q17);
    if (is_set(q34) && !is_set(q17)) set_param(h, 17, q34);
    const char* fluid = get_ext_file_name_part(h, 1);
    const double mw = get_param(h, 48);
    if (is_set(q34) && fluid && *fluid && std::string(fluid) != "WATER" && is_set(mw) && !is_set(get_param(h, 13))) {
        const double t = SolutionSettings.standard_base_temperature;
        if (std::string(fluid) == "CUSTOMGAS") {
            set_param(h, 13, (t + 459.67) / 519.67 * q34 * 60.0 * mw * 0.002636);
        } else {
            const double density = solver_seams().fluid_density(fluid, t, 14.696, mw);
            if (is_set(density)) set_param(h, 13, q34 * 60.0 * density);
        }
    }
    const bool given = h->status[39] == kStatusGiven || h->status[40] == kStatusGiven ||
                       h->status[14] == kStatusGiven || h->status[15] == kStatusGiven;
    if (!given && !is_set(get_param(h, 91))) {
        if (is_set(get_param(h, 13))) {
            set_param(h, 38, get_param(h, 13));
            set_param(h, 39, kNotSet);
            set_param(h, 40, kNotSet);
        } else if (is_set(get_param(h, 38))) {
            set_param(h, 13, get_param(h, 38));
            set_param(h, 14, kNotSet);
            set_param(h, 15, kNotSet);
        }
    }
}
}  // namespace

void show_solve_buttons() {
    if (!SolverControl.SolveButtonsSwapped) return;
    SolverControl.SolveButtonsSwapped = 0;
    solver_seams().solve_buttons_swapped(false);
}

void hide_solve_buttons() {
    if (SolverControl.SolveButtonsSwapped) return;
    SolverControl.SolveButtonsSwapped = 1;
    solver_seams().solve_buttons_swapped(true);
    invalidate();
    pump();
}

void apply_specified_values() {
    if (SpecifiedNodeValues.empty()) return;
    const int32_t remembered = Network.CurrentElement;
    for (auto& v : SpecifiedNodeValues) {
        Network.CurrentElement = 0;
        load_branch(v.element, 0);
        const int end = v.side ? 1 : 0;
        const int p = 1 + 25 * end, m = 13 + 25 * end;
        // An end that had no flow when its pressure was given starts from a flow its size can
        // carry (8000 lb/hr per square inch of diameter), or 1000 lb/hr.
        if (!is_set(v.values[2]) || v.values[2] == 0)
            v.values[2] = is_set(v.values[0]) && v.values[0] > 0 ? 8000.0f * v.values[0] * v.values[0] : 1000.0f;
        set_param(head(), m, v.values[2]);   // the entry's current flow
        head()->status[m] = kStatusGiven;
        set_param(head(), p, kNotSet);
        head()->status[p] = kStatusNotSet;
        solver_seams().propagate_branch_change(head(), m);
        solver_seams().solve_branch(nullptr, head(), 0, 0);
        store_branch(v.element, 0);
    }
    Network.CurrentElement = 0;
    load_branch(remembered, 0);
}

void check_specified_values() {
    if (SpecifiedNodeValues.empty()) return;
    const int32_t remembered = Network.CurrentElement;
    for (auto& v : SpecifiedNodeValues) {
        Network.CurrentElement = 0;
        load_branch(v.element, 0);
        const int end = v.side ? 1 : 0;
        const int p = 1 + 25 * end, m = 13 + 25 * end;
        // What the solution made of the end goes before the given pressure covers it: the
        // calculation switch steers the end's flow by it. An end that already holds the given
        // pressure again has not been solved since.
        if (head()->status[p] != kStatusGiven)
            v.solved_pressure = is_set(get_param(head(), 91)) && is_set(get_param(head(), p))
                                    ? static_cast<float>(get_param(head(), p))
                                    : -127.0f;
        if (!is_set(get_param(head(), 91)) || !is_set(get_param(head(), p))) {
            head()->status[m] = kStatusNotSet;
            solver_seams().propagate_branch_change(head(), m);
        } else {
            head()->status[m] = kStatusNotSet;
        }
        set_param(head(), p, v.values[1]);   // the given pressure
        head()->status[p] = kStatusGiven;
        store_branch(v.element, 0);
    }
    Network.CurrentElement = 0;
    load_branch(remembered, 0);
}

int32_t solve_from_node(int end, void* window, int progress, int level, BRANCH* scratch, int32_t branch,
                        int32_t neighbour, int32_t link_a, int32_t link_b) {
    const int32_t remembered = Network.CurrentElement;
    if (SolverControl.TeeRootSolution) return 0;
    SolverControl.RepeatSolution = 0;
    int32_t result = 0;
    if (SolverControl.SolveActive == 0) {
        int calls = 0;
        if (!SolverControl.CalculationsEnabled || SolverControl.StopRequest) SolverControl.RepeatSolution = 0;
        else
            do {
                result = solver_seams().solve_network(end, window, progress, level, scratch, branch, neighbour, link_a,
                                                      link_b);
                ++calls;
            } while (SolverControl.RepeatSolution && calls < Network.ElementCount &&
                     SolverControl.CalculationsEnabled && !SolverControl.StopRequest);
    } else {
        result = solver_seams().solve_network(end, window, progress, level, scratch, branch, neighbour, link_a, link_b);
    }
    if (!SolverControl.StopRequest && SolverControl.CalculationsEnabled) {
        // Only a marked element can have a pending solution; a mark made while these are solved
        // brings the next look.
        if (take_pending_solution_mark()) for_each_network_element([&](NetworkElement* e) {
            ElementSolution& s = element_solution(e);
            if (s.pending <= 0) return;
            Network.CurrentElement = 0;
            load_branch(e->number, 0);
            set_param(head(), 13, s.pending == 1 ? 1e-12 : -1e-12);
            s.pending = 0;
            calculate_branch(0, window, 1, 0, 0);
        });
    } else {
        result = 0;
    }
    Network.CurrentElement = 0;
    load_branch(remembered, 0);
    return result;
}

namespace {
// The pressure and flow histories of the node pressures given at branch ends, by element and end:
// the secant search for the flow that meets each pressure carries them from one chain to the next.
struct NodeHistory {
    float pressure = static_cast<float>(kNotSet), previous_pressure = static_cast<float>(kNotSet),
          older_pressure = static_cast<float>(kNotSet);
    float previous_flow = static_cast<float>(kNotSet), older_flow = static_cast<float>(kNotSet);
};
std::map<std::pair<int32_t, int>, NodeHistory> g_node_histories;
int g_node_rounds = 0;

// A node pressure given through the node dialog is met under the Matrix method by the flow at that
// end: after each outermost chain the flow moves by a secant step towards the pressure, and the
// chain runs again until no flow moves (at most the iteration limit).
[[gnu::noinline]] void meet_node_pressures(int32_t branch, int level, void* window, int progress, int end_param) {
    auto& c = SolverControl;
    reload(branch, 0);
    c.CheckValveChange = 0;
    reset_solution_state(0, 3);
    int32_t counter = 1;
    can_solve(-10, &counter, 1, 0, -1, branch);
    reload(branch, 0);
    bool changed = false;
    // A given node pressure the last chain left further off than the tolerance: the pressure
    // written back below would show it as met.
    bool missed = false;
    const double tol = solution_tolerance();
    if (!SpecifiedNodeValues.empty() && c.CalculationsEnabled && !c.StopRequest) {
        const int32_t remembered = Network.CurrentElement;
        for (SpecifiedNodeValue& v : SpecifiedNodeValues) {
            Network.CurrentElement = 0;
            load_branch(v.element, 0);
            const int end = v.side ? 1 : 0;
            NodeHistory& hst = g_node_histories[{v.element, end}];
            const double now = get_param(head(), 1 + 25 * end);
            const float target = v.values[1];
            if (!is_set(now) || target == 0) continue;
            hst.pressure = static_cast<float>(now);
            if (std::fabs(now - target) / std::fabs(target) <= tol) continue;
            missed = true;
            float flow = v.values[2];
            const float before = flow;
            secant_step(&hst.pressure, &hst.previous_pressure, &hst.older_pressure, &flow, &hst.previous_flow,
                        &hst.older_flow, target);
            v.values[2] = flow;
            if (flow != 0 && std::fabs(before - flow) / std::fabs(flow) > tol) changed = true;
        }
        Network.CurrentElement = 0;
        load_branch(remembered, 0);
    }
    check_specified_values();
    if ((c.CheckValveChange || changed) && g_node_rounds < static_cast<int>(SolutionSettings.max_iterations)) {
        ++g_node_rounds;
        solver_seams().apply_branch_change(head(), 1110);
        calculate_branch(level, window, progress, 0, end_param);
        --g_node_rounds;
    } else if (missed && c.CalculationsEnabled && !c.StopRequest) {
        // No further chain will move the flows (the rounds ran out, or the secant step no longer
        // moves them): the solution stays shown, but it is no convergence.
        report_values_not_reached();
    }
    if (g_node_rounds == 0) {
        solver_seams().check_mass_balance();
        g_node_histories.clear();
    }
}
}  // namespace

namespace {
// The walk ends at this level: its depth is lowered again.
bool end_level() {
    lower_walk_depth();
    return false;
}

// A chain that has opened more chains inside itself than the network has elements (ten in a
// small network) has lost its way: a tee solution of a repaired file that starts it again and again from one
// junction, each time with a preparation that builds the equation tables anew. A sound
// network's chains nest a level or two.
bool chain_lost_its_way() {
    const auto& c = SolverControl;
    return c.SolveActive == 0 && c.CalcNesting > std::max<int>(Network.ElementCount, 10);
}

// The outermost call opens a chain of calculations: the given values are applied and the
// Solve buttons hidden while it runs.
void open_chain(int32_t branch, int level, int mode) {
    // The searches draw random numbers now and then: every calculation draws them from the
    // program's seed afresh, so that it depends on the network and that seed alone, not on
    // how many numbers the calculations before it happened to draw.
    plat::restart_random();
    // The searches before the driver's first pass have an allowance of their own.
    open_search_allowance();
    open_chain_verdict(branch, level, mode);
    apply_specified_values();
    g_busy_previous = model_seams().begin_busy ? model_seams().begin_busy(21) : 0;
    hide_solve_buttons();
}

// At the outermost level the loops are numbered from the branch and the fluid state registered
// for the pass the branch belongs to.
void number_chain_loops(int32_t branch, int level, NetworkElement* element) {
    auto& c = SolverControl;
    if (!c.CheckValveChange) invalidate();
    reset_solution_states({{level, 4}, {level, 9}, {level, 10}, {level, 12}});
    int32_t counter = 1;
    can_solve(1, &counter, 1, level, -1, branch);
    number_loops(4, branch);
    if (element) {
        ElementSolution& s = element_solution(element);
        const int32_t g = static_cast<int32_t>(s.pass_number);
        if (g != WalkState.FluidPass || WalkState.FluidPass == 0)
            WalkState.FluidPass = g != 0 ? g : (WalkState.FluidPass < 0 ? 1 : WalkState.FluidPass + 1);
        reset_solution_state(level, 7);
        s.pass_number = WalkState.FluidPass;
        counter = 1;
        can_solve(-8, &counter, 1, level, -1, branch);
    }
    if (!c.CheckValveChange) invalidate();
}

// Outside a network solution, a calculation in a network prepares its chain first: the
// solution entries from this level on cleared, the tees checked for unmodelled size changes,
// the loops numbered and the fluid state carried through the network. False when a tee's size
// change ended the chain.
bool prepare_network_chain(int32_t branch, int level, NetworkElement* element) {
    auto& c = SolverControl;
    clear_solution_entries_from(level);
    store_branch(branch, level);
    note_chain_given_values();
    reset_solution_state(level, 12);
    if (check_tee_sizes(level)) {
        plat::message_box(nullptr,
                          "One or more tees have unmodelled size changes or elevation mismatches around loops.  "
                          "These tees are marked in red.  These size changes or elevation changes must be "
                          "explicitly modelled before a solution can be obtained.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
        c.PaintMode = 11;
        reload(branch, level);
        finish_chain();
        return false;
    }
    reload(branch, level);
    if (level == 0 && c.CalcNesting == 0) number_chain_loops(branch, level, element);
    propagate_fluid_state();
    if (g_chain.recorded) note_network_as_found();
    reload(branch, level);
    if (element) element_solution(element).leg_values_changed = 0;
    if (!c.CheckValveChange) invalidate();
    ++c.CalcNesting;
    return true;
}

// With calculations switched off nothing is solved: the chain closes (after the elevations are
// carried on from the reference branch).
void close_chain_unsolved(int32_t branch, int level) {
    auto& c = SolverControl;
    if (c.SolveActive == 0 && c.CalcNesting > 0) --c.CalcNesting;
    if (c.SolveActive == 0 && c.CalcNesting == 0) {
        if (level == 0 && c.ElevationReferenceBranch != 0) {
            propagate_elevations();
            reload(branch, level);
        }
        finish_chain();
    }
}

// Whether a check valve of the branch blocks it.
bool check_valve_blocks(BRANCH* h) {
    bool blocked = false;
    for (BRANCH* r = h->next; r && r != h && r->kind != 10 && !blocked; r = r->next)
        blocked = solver_seams().check_valve_blocks_flow(h, r, 0) != 0;
    return blocked;
}

// A blocked branch's mismatch is registered for the solution entry (or it is solved once as it
// stands) and the walk goes no further.
void settle_blocked_branch(BRANCH* h, double in, void* window, int progress, int level, int end_param, int32_t base,
                           ElementSolution& es) {
    auto& c = SolverControl;
    auto& t = SolutionTables;
    if (!network_has_elements() || es.calculated_level < 1) {
        if (network_has_elements()) es.calculated_level = level;
        const bool inside = c.CurrentEntry >= 0 && c.CurrentEntry < kSolutionEntries;
        const int16_t now = inside ? t.state[c.CurrentEntry] : 0;
        if (now == 8) {
            set_entry_state(register_end_mismatch(end_param, h, base, 1e-12, 0), 5);
        } else if (now == 5) {
            if (solution_method_single_loop()) {
                set_entry_state(register_end_mismatch(end_param, h, base, in, 0), 5);
                c.HalveStepsRequest = 1;
            }
        } else {
            set_entry_state(register_end_mismatch(end_param, h, base, in, 0), 5);
        }
        close_chain();
        c.ReworkEntry = -1;
        c.ReworkLevel = 9999;
        return;
    }
    if (base >= 0 && base < kSolutionEntries) t.state[base] = 0;
    solver_seams().solve_branch(window, h, progress, level);
    close_chain();
    if (solution_method_single_loop()) {
        set_entry_state(register_end_mismatch(1, h, base, get_param(h, 13), 0), 5);
        c.HalveStepsRequest = 1;
    }
}

// Solve the branch (or, in exchange mode, only hand its end values on); the step of the relative
// correction comes from its resistance, velocity and size.
void solve_or_exchange(BRANCH* h, void* window, int progress, int level, int mode, int target, ElementSolution& es) {
    auto& t = SolutionTables;
    if (mode != 0) {
        exchange_only(h);
        return;
    }
    h->limited_flow = 0;
    solver_seams().solve_branch(window, h, progress, level);
    const double k = get_param(h, 81), d = get_param(h, 11), v = get_param(h, 15);
    if (is_set(k) && is_set(d) && t.reference_diameter != 0 && is_set(v)) {
        if (!solution_method_matrix()) relative_step(k, v, d);
        else if (target && is_set(get_param(h, target))) t.derivative_sum_now += std::fabs(v);
    }
    if (network_has_elements() && es.calculated_level == 0) es.calculated_level = level;
}

// A lone branch (no network) ends here, before anything is stored for neighbours.
void end_lone_branch() {
    auto& c = SolverControl;
    invalidate();
    if (c.SolveActive == 0 && c.CalcNesting > 0) --c.CalcNesting;
    finish_chain();
    if (c.SolveActive == 0 && c.CalcNesting == 0) c.StopRequest = 0;
}

// Early stops: a sequential entry still far from its target, or a Single Loop entry waiting for
// its loop correction, ends the walk (true).
bool walk_stops_early(int32_t branch, int level, int mode, int32_t base) {
    const auto& c = SolverControl;
    const auto& t = SolutionTables;
    const double tol = 0.05 * solution_tolerance();
    const bool base_ok = base >= 0 && base < entry_end();   // past the entries in use: free
    if (!solution_method_matrix() && !solution_method_single_loop() && base_ok && is_set(t.error[base]) &&
        std::fabs(t.error[base]) > tol) {
        store_branch(branch, level);
        // A calculation ended here, outside a solution, on a mismatch the starting flows left (a
        // pressure below zero, a loop they could not close) still warns of the branches in error,
        // as one that ran to its end does: it ended without a word.
        if (mode == 0 && c.SolveActive == 0 && c.CalcNesting == 1) warn_error_branches();
        close_chain();
        return true;
    }
    if (solution_method_single_loop() && base_ok && is_set(t.error[base]) && (t.state[base] == 2 || t.state[base] == 3) &&
        !is_set(t.loop_correction[0])) {
        close_chain();
        return true;
    }
    return false;
}

// The branch's computed end value `target` against the value the user gave, `saved_target`:
// the mismatch is registered for the entry, a limited flow is recorded as such, and a value met
// within tolerance is shown as given. False when the walk ends here (the branch stored).
bool judge_against_target(BRANCH* h, int32_t branch, int level, int end_param, int32_t base, int target,
                          double saved_target) {
    auto& c = SolverControl;
    auto& t = SolutionTables;
    const double tol = 0.05 * solution_tolerance();
    c.LastTarget = saved_target;
    double computed = get_param(h, target);
    // With the cache off the branch's other end value comes back from its working file in
    // single precision, so the recomputed end can miss the value the user gave by a rounding
    // step of that precision; such a miss is no mismatch. With the cache on the values stay
    // whole and nothing is forgiven.
    if (!BranchFiles.BranchCacheOn && std::fabs(computed - saved_target) <= std::ldexp(std::fabs(saved_target), -20))
        computed = saved_target;
    const double e = solution_method_matrix() ? computed - saved_target : (computed - saved_target) / saved_target;
    int32_t entry = register_end_mismatch(end_param, h, base, signed_marker_safe(e), 0);
    if (entry < 0) entry = 0;
    if (entry < kSolutionEntries) {
        t.reference_value[entry] = saved_target;
        set_entry_state(entry, 1);
    }
    if (h->limited_flow == 1 && entry < kSolutionEntries) {
        set_entry_error(entry, get_param(h, 38));
        set_entry_state(entry, 2);
        c.FlowDirection = get_param(h, 13) < 0 ? -entry : entry;
        set_param(h, 38, get_param(h, 13));
        recalculate_branch(h, 0);
        store_branch(branch, level);
        return true;
    }
    // Met, the given value is shown as given. The Matrix method's mismatch is in the units of
    // the value (psi): met is judged against the value, as the other methods judge theirs.
    const double miss = solution_method_matrix() && std::fabs(saved_target) > 1.0 ? e / saved_target : e;
    if (std::fabs(miss) < tol &&
        ((target == 1 && h->status[1] == kStatusGiven) || (target == 26 && h->status[26] == kStatusGiven))) {
        set_param(h, target, saved_target);
        if (is_set(get_param(h, 1)) && is_set(get_param(h, 26))) set_param(h, 91, get_param(h, 1) - get_param(h, 26));
    }
    if (std::fabs(e) > tol && !solution_method_single_loop() && entry < kSolutionEntries) {
        set_entry_state(entry, h->limited_flow == 1 && !solution_method_matrix() ? 2 : 1);
        if ((entry != c.ReworkEntry || c.ReworkEntry < 0) && t.state[entry] != 8) {
            store_branch(branch, level);
            close_chain();
            return false;
        }
        t.first_error[entry] = t.error[entry];
        set_entry_error(entry, 1e-12);
        t.state[entry] = 0;
        set_param(h, 38, get_param(h, 13));
        c.ReworkEntry = -1;
        c.ReworkLevel = 9999;
    } else if (entry < kSolutionEntries) {
        if (!solution_method_single_loop() && t.state[entry] == -127) t.state[entry] = 0;
        else if (solution_method_single_loop()) set_entry_state(entry, h->limited_flow == 1 ? 2 : 1);
    }
    return true;
}

// A branch without an end value to aim at: the value released is put back, a limited flow is
// registered, and a negative pressure of the sequential method ends the walk (false, the branch
// stored).
bool judge_without_target(BRANCH* h, int32_t branch, int level, int end_param, int32_t base, int target,
                          double saved_target) {
    auto& c = SolverControl;
    if (target) set_param(h, target, saved_target);
    if (h->limited_flow == 1) {
        set_entry_state(register_end_mismatch(end_param, h, base, get_param(h, 38), 0), 2);
        c.FlowDirection = get_param(h, 13) < 0 ? -1 : 1;
        set_param(h, 38, get_param(h, 13));
        recalculate_branch(h, 0);
        store_branch(branch, level);
    } else if (!solution_method_matrix() && !solution_method_single_loop() && register_negative_pressure(h)) {
        store_branch(branch, level);
        close_chain();
        return false;
    }
    return true;
}

// One level of the walk up to the hand-over to the neighbours: the chain opened (outermost call),
// the branch solved and its end value judged. False when the walk ends at this level (the walk
// depth lowered again); else the branch and its element, the branch stored at `level`. Kept out
// of calculate_branch, whose frame stays on the stack while the neighbours are solved.
[[gnu::noinline]] bool calculate_branch_here(int level, void* window, int progress, int mode, int end_param,
                                             int32_t* branch_out, NetworkElement** element_out) {
    auto& c = SolverControl;
    auto& t = SolutionTables;
    // One level deeper in the walk; no current branch, or a stop the user asked for, ends it here.
    if (!raise_walk_depth()) return false;
    if (chain_lost_its_way()) {
        stop_nested_too_deeply();
        return end_level();
    }
    const int32_t branch = Network.CurrentElement;
    if (branch < 1) return end_level();
    const int32_t base = last_unset_solution_entry(c.CurrentEntry);
    pump();
    if (c.StopRequest) return end_level();
    if (c.SolveActive == 0 && c.CalcNesting == 0) open_chain(branch, level, mode);
    NetworkElement* element = find_element_by_number(branch);
    if (c.SolveActive == 0 && network_has_elements()) {
        if (!prepare_network_chain(branch, level, element)) return end_level();
    } else if (c.SolveActive == 0) {
        ++c.CalcNesting;
    }
    BRANCH* h = head();
    // During a solution the branch is marked for repainting; in a network only a branch element
    // is solved.
    if (element) element_solution(element).block_mark = 0;
    if (!c.CalculationsEnabled) {
        close_chain_unsolved(branch, level);
        return end_level();
    }
    if (mode == 0 && c.SolveActive && element) {
        element_solution(element).redraw_counter = level;
        invalidate();
        if (!c.CheckValveChange) solver_seams().repaint_network(6);
    }
    // A lone branch has no element and goes on; in a network the branch must be a branch element.
    if (network_has_elements() && (!element || element->kind > 2)) {
        close_chain();
        return end_level();
    }
    ElementSolution& es = element_solution(element);
    // A branch without inflow whose check valve blocks it goes no further.
    if (mode == 0) {
        const double in = get_param(h, 13);
        if (is_set(in) && in <= 1e-12 && check_valve_blocks(h)) {
            settle_blocked_branch(h, in, window, progress, level, end_param, base, es);
            return end_level();
        }
    }
    // The end value the solution aims at is released, so that the branch solution computes it;
    // the given value is kept to compare with.
    int target = 0;
    double saved_target = kNotSet;
    if (mode == 0 && c.SolveActive && element && !is_specified_value_element(path_number(element, 1))) {
        target = choose_target(h, end_param);
        if (target) {
            saved_target = get_param(h, target);
            release_target(h, target);
        }
    }
    solve_or_exchange(h, window, progress, level, mode, target, es);
    if (!network_has_elements()) {
        end_lone_branch();
        return end_level();
    }
    ++c.BranchCalcCount;
    if (walk_stops_early(branch, level, mode, base)) return end_level();
    // A blocked entry without a mismatch gets one.
    const bool base_ok = base >= 0 && base < entry_end();
    if (mode == 0 && base_ok && t.state[base] == 5 && !is_set(t.error[base]))
        register_end_mismatch(1, h, base, get_param(h, 13), 0);
    const bool go_on = target && is_set(get_param(h, target))
                           ? judge_against_target(h, branch, level, end_param, base, target, saved_target)
                           : judge_without_target(h, branch, level, end_param, base, target, saved_target);
    if (!go_on) return end_level();
    store_branch(branch, level);
    *branch_out = branch;
    *element_out = element;
    return true;
}
}  // namespace

namespace {
// What one level of the walk hands to the neighbours at its branch's ends.
struct BranchEnds {
    int32_t branch;
    int level, mode, progress;
    void* window;
    int32_t links[4];
    // The copy of the branch handed to its neighbours, made when there is a neighbour; each use
    // writes every field of it first.
    std::unique_ptr<BRANCH> scratch;
};

// The solution from the node at one end, called through a call of its own: its arguments are
// not laid out in the frame of walk_to_end, which stays on the stack while the walk goes on.
[[gnu::noinline]] int solve_from_end(BranchEnds& w, int end, int32_t nb) {
    return solve_from_node(end, w.window, w.progress, w.level, w.scratch.get(), w.branch, nb, w.links[end == 1 ? 0 : 1],
                           w.links[end == 1 ? 2 : 3]);
}

// The neighbour at one end of the branch: the exchange, and the neighbour solved while it changes.
// False when an earlier level is to be reworked.
[[gnu::noinline]] bool walk_to_end(BranchEnds& w, int end, bool repeat) {
    auto& c = SolverControl;
    const int32_t nb = branch_end_neighbours(end, w.branch, &w.links[0], &w.links[2], &w.links[1], &w.links[3]);
    if (nb <= 0) return true;
    if (!w.scratch) w.scratch = new_branch_copy(head());
    else copy_branch_record(w.scratch.get(), head());
    // The exchange makes the neighbour current at this level first: right after its load, or
    // the store of it below, that load is not made again.
    KnownCopy known;
    if (Network.CurrentElement != nb) known = load_known(nb, w.level);
    // An exchange settles in a round or two, a gas line's in a few more. One that still
    // reports a change after as many rounds as the network has elements (ten in a small
    // network) is not settling: an end joined to two elements at
    // once, as the repair of a file whose elements lay on top of each other can leave it,
    // takes the values of one and gives them to the other for ever. Every round calculates the neighbour
    // as a chain of its own (a preparation that numbers the loops and builds the equation
    // tables anew, and often a whole solution), so such a network ran for minutes: the
    // exchange ends there, as the repeated solutions from a node do, and the solution is
    // judged as it stands.
    const int rounds = std::max<int>(Network.ElementCount, 10);
    for (int guard = 0; guard < rounds; ++guard) {
        int32_t leg_result = 0;
        int changed = exchange_at_joined_end(known, w.mode, end, w.level, w.window, w.progress, w.scratch.get(),
                                             w.links[end == 1 ? 2 : 3], &leg_result);
        known = KnownCopy{};
        if (!changed && w.mode == 0) changed = solve_from_end(w, end, nb);
        if (!changed || c.StopRequest) break;
        if (c.ReworkLevel < w.level) {
            reload(w.branch, w.level);
            return false;
        }
        calculate_branch(w.level, w.window, w.progress, w.mode, leg_result);
        known = store_known(Network.CurrentElement, w.level);
        if (!repeat) break;
    }
    reload(w.branch, w.level);
    return true;
}

// Closing the chain: the Matrix method meets the node pressures, the elevations are carried
// on, and the outermost call warns of branches in error and repaints.
[[gnu::noinline]] void close_branch_level(int32_t branch, NetworkElement* element, int level, void* window,
                                          int progress, int mode, int end_param) {
    auto& c = SolverControl;
    if (c.CalcNesting > 0 && c.SolveActive == 0) --c.CalcNesting;
    if (solution_method_matrix() && c.CalcNesting == 0 && c.SolveActive == 0 && mode == 0)
        meet_node_pressures(branch, level, window, progress, end_param);
    if (level == 0 && c.ElevationReferenceBranch == 0 && element) {
        reload(branch, 0);
        element_solution(element).leg_values_changed = 0;
        reset_solution_state(0, 6);
    } else if (level == 0 && c.ElevationReferenceBranch != 0) {
        propagate_elevations();
    }
    if (c.SolveActive == 0 && c.CalcNesting == 0) {
        if (mode == 0) {
            warn_error_branches();
            invalidate();
        }
        finish_chain();
        c.StopRequest = 0;
    }
    reload(branch, level);
    lower_walk_depth();
}
}  // namespace

void calculate_branch(int level, void* window, int progress, int mode, int end_param) {
    auto& c = SolverControl;
    BranchEnds w{0, level, mode, progress, window, {-1, -1, -1, -1}, nullptr};
    NetworkElement* element = nullptr;
    if (!calculate_branch_here(level, window, progress, mode, end_param, &w.branch, &element)) return;
    ElementSolution& es = element_solution(element);
    // The result goes on to the neighbours at both ends (the inlet end first unless the program
    // options ask for the outlet end), each neighbour that changed being solved in turn.
    auto set_order = [&](int v) {
        if (es.end_order != 13 && es.end_order < 27) es.end_order = v;
    };
    bool ok = true;
    if (!(ProgramSettings.ProgramOptions & 0x400)) {
        set_order(1);
        ok = walk_to_end(w, 1, true);
        if (ok) {
            set_order(26);
            if (!c.StopRequest) ok = walk_to_end(w, 2, true);
        }
    } else {
        ok = walk_to_end(w, 2, true);
        if (ok) {
            set_order(1);
            if (!c.StopRequest) ok = walk_to_end(w, 1, false);
        }
    }
    if (!ok) {
        close_chain();
        return lower_walk_depth();
    }
    close_branch_level(w.branch, element, level, window, progress, mode, end_param);
}

bool calculation_chain_open() { return g_chain.open > 0; }
