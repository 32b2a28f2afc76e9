// The network solution driver: the pass loop at the trial copy level from the reference branch,
// the correction of the reference flow by a bracketing search, and the end of a solution; the
// driver's seams and their installation.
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
#include "solver/solution_reference.h"
#include "solver/solution_verdict.h"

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

}  // namespace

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

namespace {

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

}  // namespace

DriverSeams& driver_seams() {
    DriverSeams& s = storage();
    if (!s.match_ends) reset_driver_seams();
    return s;
}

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

// What one network solution holds while its passes run.
struct NetworkSolve {
    void* window = nullptr;
    int level = 0;
    int trial = 0;   // the copy level the passes' trials are made at
    Reference ref;
    std::unique_ptr<BRANCH> ref_copy = std::make_unique<BRANCH>();   // the reference branch's record
    NetworkElement* ref_element = nullptr;
    bool candidate = false;   // the scan found a branch the network can be solved from
    bool matrix = false, single_now = false, status_dialog = false;
    // The bracketing search of the reference flow.
    DriverSearch search;
    double lower_limit = 0, upper_limit = 0;
    bool widened = false;
    bool searches_exhausted = false;
    int32_t pass = 0, every_pass = 0, max_passes = 0;
    double exponent = 2.0;
    double last_error = kNotSet, prev = 0;
    double guess = 0;
    double limit = 0;   // the mismatch a pass must come within
    // The pass's own: the reference's trial flow, and the flow the balance fixes it at (kNotSet:
    // none).
    float trial_flow = 0;
    double fixed_flow = kNotSet;
    BRANCH* rc() const { return ref_copy.get(); }
};

// The reference of the solution: the branch the scan chooses in the outermost solution (the one
// asked for, in a nested one), its record kept aside.
void choose_reference(NetworkSolve& s, const NetworkElement* start, BRANCH* scratch) {
    auto& sc = SolverControl;
    const int32_t g = start ? static_cast<int32_t>(element_solution(start).pass_number) : 0;
    clear_branch_record(s.rc());
    if (sc.SolveActive == 0) {
        sc.RepeatSolution = 0;
        record_given_ends(s.level);
        Reference found;
        if (scan_reference(s.level, g, found, s.candidate)) {
            s.ref = found;
            sc.RepeatSolution = 1;
        }
        make_current(s.ref.branch, s.level);
        copy_branch_record(s.rc(), head());
        make_current(s.ref.neighbour, s.level);
    } else if (scratch) {
        copy_branch_record(s.rc(), scratch);
    }
    s.ref_element = find_element_by_number(s.ref.branch);
}

// Whether the reference has something to start from (an end pressure given or known, or a
// pressure with its fluid state), no flow of its own, a fluid, and a network it can solve.
bool reference_can_run(const NetworkSolve& s) {
    BRANCH* rc = s.rc();
    const double rin = get_param(rc, 1), rout = get_param(rc, 26);
    bool anything = rc->status[1] == kStatusGiven || rc->status[26] == kStatusGiven;
    if (!anything && (is_set(rin) || is_set(rout)) && s.ref_element && s.ref_element->fluid_state_defined)
        anything = true;
    if (!anything && is_set(get_param(rc, 51)) &&
        ((rc->fluid_type == 1 && is_set(rin)) || (rc->fluid_type == 2 && is_set(rout))))
        anything = true;
    int32_t counter = 0;
    return anything && !is_set(get_param(rc, 13)) && rc->fluid_type != 0 && is_set(rc->fluid_type) &&
           s.candidate && can_solve(0, &counter, 0, s.level, s.ref.branch, s.ref.neighbour) >= 0;
}

// A solution that cannot run leaves the network as it found it.
void give_up_solution(const NetworkSolve& s, int32_t start_branch) {
    auto& sc = SolverControl;
    reset_solution_state(s.level, 0);
    if (start_branch > 0) make_current(start_branch, s.level);
    --sc.SolveActive;
    if (sc.SolveActive == 0) {
        clear_solution_entries();
        if (Network.ActiveElement > 0) make_current(Network.ActiveElement, s.level);
    }
}

void open_progress(NetworkSolve& s) {
    DriverSeams& ds = driver_seams();
    s.matrix = solution_method_matrix();
    s.status_dialog = !s.matrix && s.level == 0 && ds.dialog_depth() >= 0;
    if (s.status_dialog) ds.show_progress(0);
    g_gauge = PassGauge{s.status_dialog, 0};
    open_search_allowance();
}

// The paths of the network numbered from the reference, its loops and the flows known before
// the solution registered, and the paths' flags set.
void number_network_paths(NetworkSolve& s) {
    const int level = s.level;
    const Reference& ref = s.ref;
    int32_t counter = 0;
    reset_solution_state(level, 1);
    // The Matrix method needs every path numbered: its numbering starts at the reference itself
    // (path 1, the counter at 1) and walks both of its ends, so the tee at the reference's far end
    // and the paths beyond it are numbered too. The other methods number from the reference's far
    // side only, which their merging of paths at tees is built on.
    if (s.matrix) {
        counter = 1;
        can_solve(1, &counter, 0, level, -1, ref.branch);
    } else {
        counter = 0;
        can_solve(1, &counter, 0, level, ref.neighbour, ref.branch);
    }
    number_loops(3, ref.branch);
    if (s.matrix && s.ref_element) set_reference_path(path_number(s.ref_element, 1), ref.neighbour);
    if (s.ref_element) {
        auto& es = element_solution(s.ref_element);
        // The Matrix method keeps no free-end flows while it runs, but the flows given at the open
        // ends before it starts still decide whether the balance fixes the reference's flow.
        if (static_cast<int32_t>(es.pass_number) != WalkState.FluidPass || WalkState.FluidPass == 0 || s.matrix) {
            WalkState.FluidPass = es.pass_number != 0 ? static_cast<int32_t>(es.pass_number) : WalkState.FluidPass + 1;
            reset_solution_states({{level, 7}, {level, 10}});
            counter = 0;
            if (s.matrix) {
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
}

// The simultaneous solution method is refused for a compressible problem unless the program
// options allow the Single Loop method there (0x800); the switch it made is taken back when the
// method is not asked for.
void settle_method_for_fluid(bool matrix) {
    uint32_t& o = ProgramSettings.ProgramOptions;
    if (!(o & 0x800) && head()->fluid_type != 3 && (o & kOptionSingleLoopMethod) && !matrix) {
        plat::message_box(nullptr, "The simultaneous solution method cannot be used for compressible problems.",
                          "Waring", plat::MB_OK | plat::MB_ICONSTOP);
        o += 0xC;
    } else if ((o & 0x10) && !(o & 0x4)) {
        o -= 0xC;
    }
}

// The search's bracket and first guess, and entry 0 of the tables made the reference's.
void prepare_search(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    BRANCH* rc = s.rc();
    s.trial = s.level + 1;
    const double E = driver_seams().estimate_initial_flow(kNotSet, kNotSet, rc);
    s.lower_limit = -E;
    s.upper_limit = E;
    s.search.lower = 0.01 * s.lower_limit;
    s.search.upper = 0.01 * s.upper_limit;
    t.total_passes = 0;
    clear_remembered_loop_flows();
    s.max_passes = static_cast<int32_t>(SolutionSettings.max_iterations);
    settle_method_for_fluid(s.matrix);
    s.single_now = solution_method_single_loop();

    if (CommandLineInitialFlow != 0) {
        note_starting_flow(s.ref.branch, CommandLineInitialFlow);
        CommandLineInitialFlow = 0;
    }
    s.guess = remembered_starting_flow(s.ref.branch);
    if (s.guess == 0) s.guess = initial_flow_guess(get_param(rc, 3), get_param(rc, 11), rc->fluid_type);
    if (s.guess == 0) s.guess = (2 * s.search.upper + s.search.lower) / 3;

    reach_entries_for_network();
    reset_solution_state(s.level, 11);
    if (rc->fluid_type != 3 && ProgramSettings.gas_method == 1) {
        const double k = get_param(rc, 9);
        if (is_set(k) && k > 0) s.exponent = 2 * k / (k + 1);
    }
    hide_solve_buttons();
    reset_solution_states({{0, 4}, {0, 11}, {0, 2}});
    sc.CurrentEntry = 0;
    t.leg_entry_count = 0;
    t.value[0] = kNotSet;
    t.element_number[0] = static_cast<int16_t>(s.ref.branch);
    t.density[0] = get_param(head(), 3);
    t.group_id[0] = static_cast<int16_t>(s.ref_element ? std::abs(path_number(s.ref_element, 1)) : 0);
    t.path_derivative_sum[0] = 0;
    t.diameter[0] = get_param(rc, 11);
    WalkState.PathSign = 1;
    start_solution_statistics(get_param(rc, 11), get_param(rc, 3), 0);
    reset_loop_coupling();
    if (s.matrix && s.ref_element) set_path_touched(path_number(s.ref_element, 1), 1);
    s.limit = 0.05 * solution_tolerance();
}

// Each pass starts from the reference path: the Matrix method numbers its entries from 0
// again; the Single Loop method also restarts its pass count and bracket and takes the
// loop's current flow as the guess.
void restart_from_reference(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    if (s.matrix && s.ref_element) {
        set_path_touched(path_number(s.ref_element, 1), 1);
        // The simultaneous correction of the last pass names the reference flow by its path.
        t.group_id[0] = static_cast<int16_t>(std::abs(path_number(s.ref_element, 1)));
        // The paths searched in a pass take their entries in the same order every pass.
        sc.CurrentEntry = 0;
    }
    if (s.single_now) {
        sc.CurrentEntry = 0;
        s.pass = 0;
        s.search.lower = 0.01 * s.lower_limit;
        s.search.upper = 0.01 * s.upper_limit;
        if (sc.HalveStepsRequest) {
            halve_solution_steps();
            sc.HalveStepsRequest = 0;
        }
        if (is_set(t.loop_flow[0]) && t.state[0] != 5 && t.state[0] != 2) s.guess = t.loop_flow[0];
        t.state[0] = 0;
        set_loop_flow(0, s.guess);
    }
}

// The free-end flows noted at this trial's level or deeper are forgotten; the others are summed
// again.
void forget_trial_free_end_flows(int trial) {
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

// The network is repainted between passes: once whole, as without a solution, then as the
// running solution shows it.
void repaint_between_passes(int32_t pass) {
    auto& sc = SolverControl;
    const int32_t keep = sc.SolveActive;
    sc.SolveActive = 0;
    solver_seams().invalidate_network();
    if (!sc.CheckValveChange) solver_seams().repaint_network(pass == 0 ? 17 : 19);
    sc.SolveActive = keep;
    if (!sc.CheckValveChange) solver_seams().repaint_network(20);
}

// The pass opens: the entries of the last one cleared, the balance's fixed flow taken, the network
// repainted, the errors and states of this level cleared, the pass counted, its search allowance
// opened, and a rework left from an earlier pass dropped.
void open_pass(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    restart_from_reference(s);
    // Every row of every entry cleared, all of its words; entry 0 a member of each loop.
    unset_entries_from(1, true);
    reset_loop_members(1);
    clear_every_entry_tag();
    t.branch_number[0] = 0;
    t.derivative_sum_now = 0;
    forget_trial_free_end_flows(s.trial);
    s.fixed_flow = balance_fixed_flow(s.ref_element, s.trial);
    if (is_set(s.fixed_flow)) s.guess = s.fixed_flow;
    // Nor is it an unknown of the simultaneous correction.
    if (s.matrix && is_set(s.fixed_flow) && s.ref_element) or_loop_flag(std::abs(path_number(s.ref_element, 1)), 1);
    repaint_between_passes(s.pass);
    pump_solver_messages(0);
    t.largest_error = 0;
    if (s.status_dialog) driver_seams().show_progress(0);
    reset_solution_states({{s.level, 2}, {s.trial, 8}});
    free_entry_error(0);
    t.first_error[0] = 0;
    if (t.state[0] != 5 && t.state[0] != 8) t.state[0] = 0;
    sc.BranchCalcCount = 0;
    sc.FlowDirection = 0;
    ++s.pass;
    ++t.total_passes;
    open_pass_search_allowance();
    if (!(s.pass == s.max_passes && sc.ReworkEntry == 0)) sc.ReworkEntry = -1;
    if (s.trial - 1 <= sc.ReworkLevel) sc.ReworkLevel = 9999;
    remove_branch_backups(s.trial, 0);
}

// The reference flow of this pass: the guess, a positive start on a path flagged for forward
// flow, and held below a sonic limit noted for the path; given to the reference branch.
void set_reference_trial_flow(NetworkSolve& s) {
    float f = static_cast<float>(s.guess);
    if (f < 0 && s.ref_element && (loop_flag(path_number(s.ref_element, 1)) & 2)) f = 500.0f;
    set_loop_flow(0, f);
    if (s.matrix && s.ref_element) {
        // A trial beyond the flow at which a gas line of the reference path reached its sonic
        // limit cannot be passed: the limit noted for the path replaces it, once. (Corrected
        // onward from a trial the line cannot pass, the path's pressure mismatch tells
        // nothing and the search ran off.)
        const float limited = take_remembered_loop_flow(path_number(s.ref_element, 1), f);
        if (limited != f) {
            f = limited;
            set_loop_flow(0, f);
        }
    }
    s.trial_flow = f;
    make_current(s.ref.branch, s.trial);
    set_param(head(), 13, f);
}

// A check valve that blocks the reference branch ends this solution: the branch is marked and
// the solution is made again.
void end_on_blocked_reference(const NetworkSolve& s) {
    auto& sc = SolverControl;
    if (s.ref_element) mark_pending_solution(element_solution(s.ref_element), s.guess <= 0 ? 2 : 1);
    if (s.status_dialog) driver_seams().show_progress(-1);
    g_gauge = PassGauge{};
    --sc.SolveActive;
    sc.RepeatSolution = 1;
}

// A component limits the flow. The branch solver left the relative excess of the trial over the
// flow the line can pass in the outlet flow: that is the reference's mismatch (state 2, a limited
// flow), and the search comes back below the limit.
void note_limited_reference_flow(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    if (head()->limited_flow != 1) return;
    const double out = get_param(head(), 38);
    if (std::fabs(out) <= s.limit) {
        set_param(head(), 38, get_param(head(), 13));
        solver_seams().solve_branch(s.window, head(), 0, s.trial);
    } else {
        const int32_t i = register_end_mismatch(s.ref.end, head(), sc.CurrentEntry, out, 0);
        sc.FlowDirection = out <= 0 ? -1 : 1;
        if (i >= 0 && i < kSolutionEntries && t.state[i] != 8) set_entry_state(i, 2);
        set_param(head(), 38, get_param(head(), 13));
    }
}

// The reference branch solved with the trial flow: its end value and velocity become entry
// 0's, and its resistance enters the step (or, under the Matrix method, the equations).
void solve_reference_branch(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const Reference& ref = s.ref;
    solver_seams().solve_branch(s.window, head(), 0, s.trial);
    const double v = get_param(head(), ref.end == 1 ? 40 : 15);
    t.value[0] = get_param(head(), ref.end == 1 ? 26 : 1);
    t.loop_velocity[0] = v;
    t.reference_velocity = v == 0 ? 1e-12 : v;
    if (is_set(get_param(head(), 15)) && is_set(get_param(head(), 81))) {
        if (!s.matrix) {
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
    note_limited_reference_flow(s);
}

// Each trial is shown: the reference branch is drawn as the trial left it, and a check valve's
// change of the last trial no longer holds the repaints back.
void show_trial(const NetworkSolve& s) {
    SolverControl.CheckValveChange = 0;
    if (NetworkElement* re = find_element_by_number(s.ref.branch)) element_solution(re).redraw_counter = s.trial;
    RedrawDepth = 0;
    solver_seams().invalidate_network();
    solver_seams().repaint_network(21);
}

// The reference is stored and its values go to the nodes and to the neighbour at its reference
// end, which is solved in turn unless the program options solve from the other end.
void carry_reference_to_neighbour(NetworkSolve& s) {
    const auto& t = SolutionTables;
    const Reference& ref = s.ref;
    store_branch(ref.branch, s.trial);
    ::exchange_node_values(s.trial, ref.branch, 0, get_param(head(), 13));
    if (Network.CurrentElement != ref.branch) make_current(ref.branch, s.trial);
    copy_branch_record(s.rc(), head());
    make_current(ref.neighbour, s.trial);
    if (!(ProgramSettings.ProgramOptions & 0x400) && (s.matrix || s.single_now || t.error[0] == kNotSet)) {
        int32_t leg = 0;
        if (solver_seams().exchange_tee_end_values(0, ref.end, s.trial, s.window, 0, s.rc(), ref.link_b, &leg)) {
            calculate_branch(s.trial, s.window, 0, 0, leg);
            store_branch(Network.CurrentElement, s.trial);
        }
    }
}

// The bookkeeping of the pass's entry 0.
void close_pass_entries(const NetworkSolve& s) {
    auto& t = SolutionTables;
    // The balance closed the reference's flow: its loop has nothing left to close (under the
    // Matrix method the simultaneous correction settles entry 0 with the others).
    if (is_set(s.fixed_flow) && !is_set(t.error[0]) && !s.matrix) set_entry_error(0, 0);
    // A Single Loop pass that ended on a limit is not counted, and an entry 0 in state 9 counts
    // as an ordinary comparison.
    if (s.single_now && (t.state[0] == 2 || t.state[0] == 3)) --t.total_passes;
    if (t.state[0] == 9) t.state[0] = 1;
    if (!s.matrix && !s.single_now && !SolverControl.StopRequest) note_quiet_loop_closure(WalkState.FluidPass);
}

// A blocked reference branch steps its guess within the bracket, away from the last trial, by how
// its mismatch moved.
void step_past_blocked_branch(NetworkSolve& s) {
    const auto& t = SolutionTables;
    double& guess = s.guess;
    double& prev = s.prev;
    if (!is_set(s.last_error)) {
        s.last_error = t.error[0];
        prev = guess;
        guess *= 1.01;
        return;
    }
    double& lo = s.search.lower;
    double& hi = s.search.upper;
    if (s.last_error <= t.error[0]) {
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
    s.last_error = t.error[0];
}

// The next guess of the reference flow: a pass that met the tolerance, used its passes or found
// the branch blocked steps within the bracket (a blocked branch away from the last trial);
// otherwise the end-matching search proposes it from the trial history.
void choose_next_guess(NetworkSolve& s) {
    const auto& t = SolutionTables;
    const auto& sc = SolverControl;
    if ((std::fabs(t.error[0]) <= s.limit && t.state[0] != 3) || s.pass >= s.max_passes || t.state[0] == 5) {
        if (t.state[0] == 5) step_past_blocked_branch(s);
        return;
    }
    if (is_set(s.fixed_flow) || (s.matrix && EquationTables.TeeEquationCount > 0)) return;
    DriverSearch& search = s.search;
    search.x[0] = s.guess;
    search.r[0] = t.error[0];
    search.s[0] = t.state[0];
    search.t[0] = sc.BranchCalcCount;
    search.d[0] = sc.FlowDirection;
    search.pass = s.pass;
    int32_t state = t.state[0];
    driver_seams().match_ends(search, &state, s.limit, s.trial, s.exponent);
    s.guess = search.x[0];
    if (s.single_now && !is_set(t.loop_correction[0]) && (t.state[0] == 2 || t.state[0] == 3)) set_loop_flow(0, s.guess);
}

// The pass on the progress gauge (the Single Loop method counts its passes on its own scale).
void show_pass_progress(const NetworkSolve& s) {
    if (!s.status_dialog) return;
    const auto& t = SolutionTables;
    const int32_t M = s.max_passes;
    const int value = s.single_now ? (t.total_passes < 400 ? t.total_passes * 20 / M : t.total_passes * 4 / M)
                                   : s.pass * 100 / M;
    driver_seams().show_progress(value);
    g_gauge.passes = value;
}

// A bracket narrowed to a tenth of its top is widened once to the full limits, in case the answer
// lies outside it. A collapsed bracket (or the last pass but one) ends the search: the guess is
// nudged off the last trial and entry 0 is reworked (state 8) in one more pass.
void widen_or_close_bracket(NetworkSolve& s) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    double& lo = s.search.lower;
    double& hi = s.search.upper;
    double& guess = s.guess;
    if (!s.widened && std::fabs(hi) > 1e-12 && (hi - lo) / hi < 0.1) {
        s.widened = true;
        if (lo > 0.009 * s.upper_limit) hi = s.upper_limit;
        if (hi < 0.009 * s.lower_limit) lo = s.lower_limit;
    }
    if (s.pass >= s.max_passes) return;
    const bool collapsed = guess == hi || guess == lo || hi - (hi - lo) / 2 == hi || lo + (hi - lo) / 2 == lo ||
                           hi - lo < 0.1 * solution_tolerance() || s.pass == s.max_passes - 1 ||
                           (std::fabs(t.error[0]) < s.limit && t.state[0] == 2);
    if (!collapsed) {
        if (std::fabs(t.error[0]) >= s.limit && (!s.single_now || t.state[0] == 5)) t.state[0] = 0;
        return;
    }
    if (t.state[0] == 5 || (guess != 0 && std::fabs(guess - s.prev) < 0.1)) {
        guess = s.prev < hi ? s.prev * 0.999999999999 : s.prev * 1.000000000001;
    } else {
        t.state[0] = 0;
        if (hi != 0 && (hi - lo) / hi < 0.1 && hi != lo) guess = (hi + lo) / 2;
    }
    s.pass = s.max_passes - 1;
    sc.ReworkEntry = sc.CurrentEntry;
    t.state[0] = 8;
}

// The values the user gave are moved toward their targets; under the simultaneous correction the
// reference flow follows that correction. Whether that correction was made.
bool move_given_values(NetworkSolve& s) {
    const auto& t = SolutionTables;
    const bool simultaneous = s.matrix && EquationTables.TeeEquationCount > 0;
    if (t.state[0] == 2 || t.state[0] == 3) return false;
    int32_t e = s.ref.end;
    if (s.single_now && !SolverControl.StopRequest) close_junction_balance(0, s.trial, Network.CurrentElement, s.level);
    adjust_specified_values(0, &e, &s.pass);
    // The simultaneous correction moves the reference flow together with every other path
    // flow; a search of its own on entry 0 alone would fight the other corrections. A
    // converged pass keeps the flow it was calculated with, so the accepted copies and the
    // final calculation of the reference agree.
    if (simultaneous) s.guess = std::fabs(t.error[0]) > s.limit && is_set(t.loop_flow[0]) ? t.loop_flow[0] : s.trial_flow;
    return simultaneous;
}

// The sequential method's largest mismatch of the pass, over the entries set in order; entry 0's
// distance from convergence, in decades of its mismatch over the tolerance.
void note_pass_errors(const NetworkSolve& s) {
    auto& t = SolutionTables;
    if (!s.matrix && !s.single_now && !SolverControl.StopRequest) {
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
    if (is_set(t.error[0]))
        t.loop_status[0] = std::fabs(t.error[0]) <= 1e-10 ? 0 : std::log10(std::fabs(t.error[0]) / (s.limit + 1e-12));
}

// Whether the pass just made is the solution's last.
bool last_pass(NetworkSolve& s, bool corrected) {
    const auto& t = SolutionTables;
    const auto& sc = SolverControl;
    // The pass ends the solution on a stop request, with calculations switched off, or at the
    // pass limit.
    pump_solver_messages(0);
    if (sc.StopRequest || !sc.CalculationsEnabled || s.pass >= s.max_passes) return true;
    // A pass that spent its searches' allowance (its own or the solution's) was the last one the
    // solution can make.
    if (!s.matrix && !s.single_now && search_allowance_exhausted()) {
        s.searches_exhausted = true;
        return true;
    }
    // The simultaneous correction judges a pass by how far each path flow still moves, and
    // the branch calculations leave their pressures only to about the solution tolerance:
    // near the answer the corrections swing at that level and the flow test is met by chance,
    // so the pass limit ended nearly every solution. A pass that has earned what the closing
    // message asks of the accepted results is the answer: it is accepted as calculated.
    // Solutions nested in a tee-leg path search, and a pass that is to be reworked, go on.
    if (corrected && sc.SolveActive == 1 && !sc.TeeRootSolution && std::fabs(t.error[0]) > s.limit &&
        !sc.HalveStepsRequest && t.state[0] != 8 && matrix_flows_settled()) {
        const bool earned = matrix_pass_earned(s.trial);
        // The judgement loads every branch: the reference is current again, as the pass left it.
        if (Network.CurrentElement != s.ref.branch) make_current(s.ref.branch, s.level);
        if (earned) {
            s.guess = s.trial_flow;
            return true;
        }
    }
    // The Single Loop method restarts its pass count with every loop correction and does not
    // count a pass that met a sonic limit: a search that swings between a choked trial and
    // one below it would never end. Ten times the iteration limit of passes ends it with
    // the mismatch it has.
    if (++s.every_pass >= 10 * std::max(s.max_passes, 10)) return true;
    return !(std::fabs(t.error[0]) > s.limit || sc.HalveStepsRequest || t.state[0] == 3 || t.state[0] == 2);
}

// One pass from the reference's trial flow through the network; false when a check valve blocked
// the reference and the solution ended.
bool run_pass(NetworkSolve& s) {
    open_pass(s);
    set_reference_trial_flow(s);
    if (check_valve_blocks_branch()) {
        end_on_blocked_reference(s);
        return false;
    }
    solve_reference_branch(s);
    show_trial(s);
    carry_reference_to_neighbour(s);
    close_pass_entries(s);
    choose_next_guess(s);
    show_pass_progress(s);
    if (Network.CurrentElement != s.ref.branch) make_current(s.ref.branch, s.level);
    widen_or_close_bracket(s);
    return true;
}

// What the closing message is told of the solution's end.
struct FinalErrors {
    double entry0 = 0, largest = 0;
};

// The solution is over: its per-solution tables are emptied and the gauge closed; the final
// mismatches are kept for the message to the user.
FinalErrors empty_solution_tables(const NetworkSolve& s) {
    auto& t = SolutionTables;
    FinalErrors final_errors;
    final_errors.entry0 = t.error[0];
    t.diameter[0] = kNotSet;
    EquationTables.TeeEquationCount = 0;
    t.reference_diameter = 0;
    t.reference_velocity = 0;
    t.set_entry_count = 0;
    final_errors.largest = t.largest_error;
    t.largest_error = 0;
    t.previous_largest_error = kNotSet;
    t.loop_correction[0] = kNotSet;
    t.leg_entry_count = 0;
    if (s.status_dialog) driver_seams().show_progress(-1);
    g_gauge = PassGauge{};
    reset_solution_state(0, 6);
    return final_errors;
}

// The branch copies the trials replaced are put back (unless the solution was stopped), and the
// reference is solved and stored once more with the flow found.
void keep_found_flow(const NetworkSolve& s) {
    const auto& sc = SolverControl;
    if (!s.ref_element || element_solution(s.ref_element).pending == 0) {
        if (!sc.StopRequest && sc.CalculationsEnabled) driver_seams().restore_branch_copy(s.level, s.trial);
        remove_branch_backups(s.trial, 0);
    }
    if (sc.StopRequest) return;
    note_starting_flow(s.ref.branch, s.guess);
    make_current(s.ref.branch, s.level);
    solver_seams().solve_branch(s.window, head(), 0, s.level);
    store_branch(s.ref.branch, s.level);
}

// The outermost solution tells the user how it ended, clears its entries and warns of branches
// left in error.
void close_outermost_solution(const NetworkSolve& s, const FinalErrors& final_errors) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    make_texts_left_stale();
    show_solve_buttons();
    if (!sc.StopRequest) {
        t.largest_error = final_errors.largest;
        tell_user(final_errors.entry0);
        t.largest_error = 0;
        if (s.searches_exhausted) report_pass_not_finished();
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

void finish_solution(const NetworkSolve& s) {
    auto& sc = SolverControl;
    const FinalErrors final_errors = empty_solution_tables(s);
    keep_found_flow(s);
    // Back at the level the solution was called from.
    make_current(s.ref.neighbour, s.level);
    --sc.SolveActive;
    reset_solution_state(s.level, 0);
    if (sc.SolveActive == 0) close_outermost_solution(s, final_errors);
    // The element the user had selected is current again.
    if (Network.ActiveElement > 0) make_current(Network.ActiveElement, s.level);
}

}  // namespace

int32_t solve_network(int end, void* window, int, int level, BRANCH* scratch, int32_t start_branch,
                      int32_t neighbour, int32_t link_a, int32_t link_b) {
    auto& sc = SolverControl;
    // The driver's seams take their defaults on first use, which also forgets an initial flow the
    // command line gave before they were installed.
    driver_seams();
    if (neighbour < 1 || level > 0) return 0;
    NetworkElement* start = start_branch > 0 ? find_element_by_number(start_branch) : nullptr;
    if (start_branch > 0 && (!start || (start->kind != 1 && start->kind != 2))) return 0;

    NetworkSolve s;
    s.window = window;
    s.level = level;
    s.ref = Reference{start_branch, neighbour, end, link_a, link_b};
    choose_reference(s, start, scratch);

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

    if (!reference_can_run(s)) {
        give_up_solution(s, start_branch);
        return 0;
    }
    open_progress(s);
    number_network_paths(s);
    prepare_search(s);
    for (;;) {
        if (!run_pass(s)) return 0;
        const bool corrected = move_given_values(s);
        note_pass_errors(s);
        if (last_pass(s, corrected)) break;
    }
    finish_solution(s);
    return 0;
}
