// The tee-leg path solution: direct hand-over, the flow search with its trial history, the
// blocked-flow rule and the tee-rooted solution of the Single Loop method.
#include "solver/tee_leg_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "calc/branch_solver.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/seams.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/end_matching.h"
#include "solver/junction_balance.h"
#include "solver/loop_adjust.h"
#include "solver/loop_coupling.h"
#include "solver/matrix_method.h"
#include "solver/network_driver.h"
#include "solver/solution_start.h"
#include "solver/solution_tables.h"
#include "solver/search_allowance.h"
#include "solver/solver_seams.h"
#include "solver/step_control.h"
#include "solver/tee_leg_results.h"
#include "solver/tee_solution.h"
#include "solver/trial_marks.h"
#include "solver/walk_state.h"
#include "solver/working_copy.h"

// A branch handed a new flow at its tee end lacks some of its end state until it is calculated;
// the custom liquid carries no temperatures.
int missing_fluid_state(BRANCH* rec) {
    const char* fluid = get_ext_file_name_part(rec, 1);
    const bool cliquid = fluid && std::strcmp(fluid, "CLIQUID") == 0;
    static const int kIds[] = {0, 1, 13, 14, 15, 25, 26, 38, 39, 40, 91};
    for (int id : kIds) {
        if (cliquid && (id == 0 || id == 25)) continue;
        if (std::fabs(get_param(rec, id) - kNotSet) <= 1e-8) return 1;
    }
    return 0;
}

namespace {

BRANCH* head() { return &current_branch_head; }
PathSeams& storage() {
    static PathSeams s;
    return s;
}
void make_current(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
    Network.CurrentElement = n;
}
bool sequential() { return !solution_method_matrix() && !solution_method_single_loop(); }
double tiny_signed(double v) {
    if (std::fabs(v) >= 1e-12) return v;
    return v < 0 ? -1e-12 : 1e-12;
}

struct PathLevel {
    TrialHistory h;
    double outer_lower, outer_upper, exponent, saved_derivative, leg_outlet_pressure, third_flow;
    double ep, xp, eo, xo;   // the blocked-flow memory
    int32_t sp, so;
    int32_t entry, exchange, saved_count, third_leg, third_neighbour, third_neighbour_leg, third_found;
    int32_t widened, tee;
    uint64_t free_below;   // entries 0-63 below the path's own that were free when its pass began
    TeeLegState leg;       // what the trials read of the leg the search starts from
    // The search's arguments and running values, read by its parts that run between the nested
    // path solutions.
    KnownCopy* left;
    void* window;
    double W, T0, P0, W38, T, x0;
    double limit;           // the entry's convergence limit (T is tighter in a nested search)
    int32_t closer_trials;  // trials made since the error came within the limit
    // Sequential method: the junctions whose check gave the search its mismatch (a few kept).
    int32_t measured[4];
    int32_t measured_count;
    int32_t C, leg_number, P, max_loop, pass_count, progress, neighbour, neighbour_leg;
    int32_t* changed;
    bool outer, root_end;
    KnownCopy before_path, stored, after_path;   // what a trial's loads and stores of the tee left known
    KnownCopy arriving;                           // what a nested path solution arrives with
    int32_t call_mode;
    TeeLegPathCall call;                          // the arguments of a nested path solution
    int32_t first_element, port;                  // where the trial's path begins
    TeeMarks* marks;          // the tee's marks, as handed out when the search began
    int32_t done_at_start;    // the tee's legs already done when the search began
    bool opened_root;         // this search opened the tee-rooted solution (its entry is 1)
    NetworkElement* element;  // the tee
};
// One slot for each search nested in another: the walk's levels between two searches (the
// branches and junctions it passes through) take none, and going round a large ring those are
// most of its levels.
LevelSlots<PathLevel> g_levels(4);
int g_search_depth = 0;
struct NestedSearch {
    NestedSearch() { ++g_search_depth; }
    ~NestedSearch() { --g_search_depth; }
    NestedSearch(const NestedSearch&) = delete;
    NestedSearch& operator=(const NestedSearch&) = delete;
};

// Every membership row of a free entry loses or gains bit `entry`.
void set_membership(int32_t entry, bool on) { set_member_in_free_rows(entry, on); }
// The default of PathSeams::leg_value_from_files; with `left`, what its last load of the tee left
// known.
int leg_value_and_known(int copy, int32_t tee, int32_t skip, double d, double e, double* flow, int32_t* neighbour,
                        int32_t* neighbour_leg, KnownCopy* left) {
    int leg = -1;
    double value = kNotSet;
    int32_t n = 0, nl = 0;
    if (!::leg_value_from_files(copy, tee, skip, leg, d, e, value, n, nl, left)) return 0;
    if (flow) *flow = value;
    if (neighbour) *neighbour = n;
    if (neighbour_leg) *neighbour_leg = nl;
    return leg;
}
int leg_value_from_working_copies(int copy, int32_t tee, int32_t skip, int, double d, double e, double* flow,
                                  int32_t* neighbour, int32_t* neighbour_leg) {
    return leg_value_and_known(copy, tee, skip, d, e, flow, neighbour, neighbour_leg, nullptr);
}
// The seam's answer and, when the seam holds the default, what it left known (else nothing).
int leg_value_known(PathSeams& ps, KnownCopy* left, int copy, int32_t tee, int32_t skip, int leg, double d, double e,
                    double* flow, int32_t* neighbour, int32_t* neighbour_leg) {
    *left = KnownCopy{};
    using LegValue = int (*)(int, int32_t, int32_t, int, double, double, double*, int32_t*, int32_t*);
    if (const LegValue* f = ps.leg_value_from_files.target<LegValue>(); f && *f == &leg_value_from_working_copies)
        return leg_value_and_known(copy, tee, skip, d, e, flow, neighbour, neighbour_leg, left);
    return ps.leg_value_from_files(copy, tee, skip, leg, d, e, flow, neighbour, neighbour_leg);
}

void clear_all_members() { reset_loop_members(0); }

// Whether any entry after `e` holds a mismatch the last trial registered.
bool mismatch_after(int32_t e) {
    const auto& t = SolutionTables;
    for (int32_t i = e + 1, end = error_scan_end(); i < end; ++i)
        if (is_set(t.error[i])) return true;
    return false;
}
}  // namespace

PathSeams& path_seams() {
    PathSeams& s = storage();
    if (!s.solve_tee_legs) reset_path_seams();
    return s;
}

void reset_path_seams() {
    PathSeams& s = storage();
    s.solve_tee_legs = ::solve_tee_legs;
    s.leg_value_from_files = leg_value_from_working_copies;
    s.mark_leg_coefficient = [](int32_t tee, int leg, int) {
        NetworkElement* e = find_element_by_number(tee);
        if (!e || leg < 1 || leg > 4) return;
        const int32_t p = path_number(e, leg);
        const auto& q = EquationTables;
        // The path that closes a loop is handed on from both of its tees; its direction stays the
        // one the tee rows were built with.
        if (p != 0 && p != -9999 && std::abs(p) < static_cast<int32_t>(q.PathTo.size()) &&
            q.PathTo[static_cast<size_t>(std::abs(p))] == tee)
            return;
        set_tee_rows_coefficient(tee, p, -1.0);
    };
}

void solve_tee_leg_path(double W, int32_t* mode, int32_t pass_count, double T0, double P0, double W38, int C,
                        void* window, int progress, int32_t reversed, int32_t neighbour, int leg, int32_t neighbour_leg,
                        int32_t* changed) {
    solve_tee_leg_path_known(KnownCopy{}, nullptr, W, mode, pass_count, T0, P0, W38, C, window, progress, reversed,
                             neighbour, leg, neighbour_leg, changed);
}

namespace {
// The flow search of a path whose flow the tee's hand-over leaves unknown: solve_tee_leg_path_known
// ends in it, with the tee current at C, once the hand-over finds the search is wanted. It is
// entered in the place of that call (a tail call where the compiler can be made to), so that the
// walk round a ring, which nests a hand-over and a search for every tee, holds one frame for the
// search and none for the hand-over that started it.
[[gnu::noinline]] void search_tee_leg_path(const TeeLegPathCall& call);
// Whether the flow into the leg (copy legrec) is to be searched for: the conditions for the search.
[[gnu::noinline]] bool search_wanted(BRANCH* legrec, double T0, double P0, int C, int32_t tee, int32_t neighbour) {
    if (get_param(legrec, 114) > 5) set_param_int(legrec, 114, 3);
    reset_solution_state(C, 0);
    const char* fluid = get_ext_file_name_part(legrec, 1);
    const bool cliquid = fluid && std::strcmp(fluid, "CLIQUID") == 0;
    const double cls = get_param(legrec, 114);
    int32_t scratch = 0;
    WalkState.EditBranch = tee;
    const bool search = (is_set(T0) || cliquid) && is_set(P0) && !is_set(get_param(legrec, 38)) &&
                        !is_set(get_param(legrec, 13)) && is_set(cls) && cls != 0 &&
                        can_solve(0, &scratch, 1, C, tee, neighbour) >= 0;
    WalkState.EditBranch = 0;
    return search;
}
// The seams and tables the trials call, each through a call of its own: the copies of their
// arguments are made in that call's frame, not in the search's, which stays on the stack while the
// trials walk on.
[[gnu::noinline]] void set_tee_legs(void* window, int mode, int copy, int32_t tee, int leg, double p_out, double w38,
                                    double W, double T0, double P0) {
    path_seams().solve_tee_legs(window, mode, copy, tee, leg, p_out, w38, W, T0, P0);
}
[[gnu::noinline]] void mark_leg(int32_t tee, int leg, int kind) { path_seams().mark_leg_coefficient(tee, leg, kind); }
[[gnu::noinline]] void restore_branch_copy(int level, int trial) { driver_seams().restore_branch_copy(level, trial); }
[[gnu::noinline]] void reset_trial_states(int copy) { reset_solution_states({{copy, 2}, {copy, 8}}); }
[[gnu::noinline]] void reset_root_states() { reset_solution_states({{0, 4}, {1, 11}}); }
// What the hand-over hands to the search it ends in (nothing runs in between): the copy of the
// leg and the tee, which is no longer the current element by then.
struct SearchStart {
    BRANCH* leg = nullptr;
    int32_t tee = 0;
};
SearchStart g_search_start;
}  // namespace

#if defined(__clang__)
#define TAIL_CALL [[clang::musttail]]
#else
#define TAIL_CALL
#endif

namespace {
// The tee current at `copy` made current again as the last thing done before a path solution
// returns to the tee's level, and what that leaves known handed back there.
[[gnu::noinline]] void leave_path(int32_t tee, int copy, KnownCopy* left) {
    const KnownCopy now = make_known_current(KnownCopy{}, tee, copy);
    if (left) *left = now;
    lower_walk_depth();
}

// The hand-over of the tee's leg `leg` to the element joined there, short of calculating that
// element: kHanded when its end values changed hands (*res tells the calculation which end), and
// kSearch when the flow into the leg is to be searched for (what the search needs in
// g_search_start). Kept
// out of the frame of solve_tee_leg_path_known, which stays on the stack while the walk goes on
// from the element handed to.
enum HandOver { kHanded, kSearch, kLeave, kLower };
[[gnu::noinline]] HandOver hand_over_tee_leg(const KnownCopy& arriving, int m, double T0, double P0, int C,
                                             void* window, int progress, int32_t tee, int32_t neighbour, int leg,
                                             int32_t neighbour_leg, int32_t* res) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t base = last_unset_solution_entry(sc.CurrentEntry);
    make_known_current(arriving, tee, C);
    // A copy writes every field: the record is cleared only when there is no leg to copy.
    std::unique_ptr<BRANCH> work;
    if (BRANCH* r = branch_item(leg)) {
        work = new_branch_copy(r);
    } else {
        work = std::make_unique<BRANCH>();
        clear_branch_record(work.get());
    }
    if (!find_element_by_number(neighbour)) return kLeave;
    const KnownCopy at_neighbour = load_known(neighbour, C);
    // Direct hand-over.
    if (exchange_tee_end_values_known(at_neighbour, m, 1, C, window, progress, work.get(), neighbour_leg, res) == 1) {
        const double T = 0.05 * solution_tolerance();
        if (sc.ReworkLevel < C || (is_set(t.error[base]) && std::fabs(t.error[base]) > T && !solution_method_matrix()))
            return kLower;
        // Nothing after reads the leg's copy, and the calculation can walk on round the network
        // through every tee beyond: it is not held while that runs.
        return kHanded;
    }
    if (m == 1) {
        reset_solution_state(C, 0);
        return kLeave;
    }
    if (!search_wanted(work.get(), T0, P0, C, tee, neighbour)) return kLeave;
    g_search_start.leg = work.release();
    g_search_start.tee = tee;
    return kSearch;
}
}  // namespace

void solve_tee_leg_path_known(const KnownCopy& arriving, KnownCopy* left, double W, int32_t* mode, int32_t pass_count,
                              double T0, double P0, double W38, int C, void* window, int progress, int32_t reversed,
                              int32_t neighbour, int leg, int32_t neighbour_leg, int32_t* changed) {
    solve_tee_leg_path_call(TeeLegPathCall{&arriving, left, W, T0, P0, W38, mode, pass_count, C, window, progress,
                                           reversed, neighbour, leg, neighbour_leg, changed});
}

void solve_tee_leg_path_call(const TeeLegPathCall& a) {
    KnownCopy* const left = a.left;
    const int C = a.copy, leg = a.leg;
    const int32_t neighbour = a.neighbour;
    void* const window = a.window;
    const int progress = a.progress;
    if (left) *left = KnownCopy{};
    if (!raise_walk_depth()) return;
    if (neighbour < 1) {
        lower_walk_depth();
        return;
    }
    const int32_t tee = Network.CurrentElement;
    int32_t res = 0;
    const int m = *a.mode == 1 ? 1 : 0;
    switch (hand_over_tee_leg(*a.arriving, m, a.T0, a.P0, C, window, progress, tee, neighbour, leg, a.neighbour_leg,
                              &res)) {
    case kLower:
        lower_walk_depth();
        return;
    case kLeave:
        leave_path(tee, C, left);
        return;
    case kHanded: {
        const double w13 = get_param(head(), 13), p26 = get_param(head(), 26);
        if (m == 1 || C == 0 || missing_fluid_state(head())) {
            if (m == 0 && solution_method_matrix()) mark_leg(tee, leg, 2);
            calculate_branch(C, window, progress, m, res);
            if (SolverControl.ReworkLevel < C) {
                lower_walk_depth();
                return;
            }
        }
        store_branch(Network.CurrentElement, C);
        if (m == 0 && (get_param(head(), 13) != w13 || get_param(head(), 26) != p26)) *a.changed = 1;
        reset_solution_state(C, 0);
        leave_path(tee, C, left);
        return;
    }
    case kSearch:
        break;
    }
    TAIL_CALL return search_tee_leg_path(a);
}

namespace {
// The slot of the search at the current depth, cleared for a search from the current tee (made
// here: a cleared slot held in the search's frame would take as much room there as the slot).
[[gnu::noinline]] PathLevel& fresh_path_level(int32_t tee) {
    PathLevel& L = g_levels[g_search_depth];
    L = PathLevel{};
    L.h.begin(0, 0);
    L.ep = L.xp = L.eo = L.xo = kNotSet;
    L.sp = L.so = -127;
    // The path's entry is not known before the search starts: no outer pass may take an earlier
    // activation's entry for its own.
    L.entry = -1;
    L.tee = tee;
    return L;
}

// The search's start: the tee-rooted solution of the Single Loop method opened (*outer set) where it
// is wanted, the bracket and the few values of the leg that the trials read set in L; answers the
// first trial. Kept out of the search's frame, which stays on the stack while its trials walk on.
[[gnu::noinline]] double begin_path_search(PathLevel& L, BRANCH* legrec, double W, double T0, int C,
                                           int32_t* changed, bool* outer) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const double T = 0.05 * solution_tolerance();
    reset_solution_state(C, 0);
    // A tee-rooted solution of the Single Loop method.
    if (solution_method_single_loop() && t.reference_diameter == 0 && sc.TeeRootSolution == 0) {
        reset_solution_states({{0, 4}, {1, 2}});
        t.leg_entry_count = 0;
        sc.BranchCalcCount = 0;
        sc.FlowDirection = 0;
        sc.CurrentEntry = 0;
        sc.TeeRootSolution = 1;
        *outer = true;
        reset_solution_state(C, 11);
        free_entry_error(0);
        start_solution_statistics(get_param(legrec, 11), get_param(legrec, 3), 1);
        reset_loop_coupling();
        WalkState.PathSign = 1;
        t.total_passes = 0;
        clear_all_members();
        free_entry_error(1);
        t.first_error[1] = kNotSet;
        t.state[1] = -127;
    }
    // The first trial and the bracket.
    L.marks = &tee_marks(tee);
    double x0 = L.marks->path_split;
    if (!solution_method_single_loop() && is_set(x0)) {
        if (std::fabs(x0) > 1000) x0 = x0 < 0 ? -1000 : 1000;
        if (x0 == 0) x0 = 1e-12;
        if (std::fabs(x0) < T) x0 = x0 < 0 ? -2 * T : 2 * T;
    }
    NetworkElement* te = find_element_by_number(tee);
    L.element = te;
    if (is_set(W) && (is_set(x0) || std::fabs(W) > 1e-12)) {
        // A Single Loop solution's first pass splits every tee's inflow evenly, except in a re-solve
        // from the last converged solution: the split each tee kept from it is nearer the answer
        // than an even one (from even splits, COOLING took more passes after an edit than from
        // nothing).
        if (!is_set(x0) || (solution_method_single_loop() && !is_set(t.loop_correction[0]) && !warm_start_ready()))
            x0 = W / (te && te->kind == 7 ? 3 : 2);
        else if (!solution_method_single_loop())
            x0 = x0 * W;
        if (std::fabs(x0) < 0.001) x0 = x0 / (std::fabs(x0) + 1e-12);
    }
    if (!is_set(x0) || std::fabs(x0) < 1e-12) {
        x0 = !is_set(x0) ? initial_flow_guess(get_param(legrec, 3), get_param(legrec, 11), legrec->fluid_type) : 1.0;
        if (x0 == 0) x0 = 1e-12;
    }
    const double F = estimate_initial_flow(T0, get_param(legrec, 26), legrec);
    // Sequential method: a split kept from a pass that sent the flow the other way can leave the
    // leg next to nothing of a real inflow. Near no flow the end the search aims at hardly moves:
    // the first trials find the mismatch flat, take the slope's sign from rounding, and the search
    // gives up on a wrong bracket. It starts from an even split instead.
    if (sequential() && is_set(W) && std::fabs(W) > 1e-12 && std::fabs(x0) < 0.001 * std::fabs(F))
        x0 = W / (te && te->kind == 7 ? 3 : 2);
    L.outer_lower = -10 * F;
    L.outer_upper = 10 * F;
    double& lower = L.h.lower;
    double& upper = L.h.upper;
    lower = 0.001 * L.outer_lower;
    upper = 0.001 * L.outer_upper;
    L.ep = kNotSet;
    L.saved_derivative = t.derivative_sum_now;
    L.sp = L.so = -127;
    *changed = 1;
    ++sc.CurrentEntry;
    if (std::fabs(x0) > 0.001 * 10 * F) {
        lower = -1000 * std::fabs(x0);
        upper = 1000 * std::fabs(x0);
    }
    // The trials nest a search for every tee met beyond this one: from here on the leg is read from
    // its few values, not held whole.
    L.leg = tee_leg_state(legrec);
    return x0;
}


// The parts of a search that run between its nested path solutions, each a call of its own with
// the search's values in its slot L: the search's frame, which stays on the stack while the trials
// walk on round the network, holds little more than the slot.

// The start of a pass of the search (false: no entry left for it).
[[gnu::noinline]] bool begin_search_pass(PathLevel& L) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const int C = L.C;
    const int N = C + 1;
    const int leg = L.leg_number;
    int32_t& P = L.P;
    int32_t& e = L.entry;
    const double cls = L.leg.flow_class;
    const TeeLegState& leg_state = L.leg;
    TeeMarks& tm = *L.marks;
    NetworkElement* te = L.element;
    // The Matrix restart of a tee-rooted solution.
    if (solution_method_matrix() && sc.TeeRootSolution == 1 && e == 1) {
        sc.CurrentEntry = 1;
        remove_branch_backups(1, 0);
        reset_root_states();
        t.leg_entry_count = 0;
        sc.BranchCalcCount = 0;
        sc.FlowDirection = 0;
        t.derivative_sum_now = 0;
        clear_all_members();
        free_entry_error(0);
        t.first_error[0] = kNotSet;
        t.state[0] = -127;
        put_entry_tag(0, -127);
        t.branch_number[0] = -127;
    }
    // Every pass of a tee-rooted solution is the root's: the searches nested in its last pass
    // took entries beyond its own and (under the Single Loop method) keep them, and a pass that
    // took the next free one for the root's would neither count nor correct the loops, and go
    // round for ever.
    if (L.opened_root) sc.CurrentEntry = 1;
    // The search starts clean: the entries from the current one on are cleared, and the leg's
    // outlet pressure and the flow exponent (2, or from the gas's heat-capacity ratio under the
    // adiabatic method) are taken; the current entry becomes the search's.
    clear_entry_marks_from(std::max(sc.CurrentEntry, 0));
    L.leg_outlet_pressure = leg_state.outlet_pressure;
    L.exponent = 2.0;
    if (cls != 3 && ProgramSettings.gas_method == 1) {
        const double k = leg_state.specific_heat_ratio;
        if (is_set(k) && k > 0) L.exponent = 2 * k / (k + 1);
    }
    L.widened = 0;
    L.closer_trials = 0;
    L.measured_count = 0;
    L.saved_count = sc.BranchCalcCount;
    P = 0;
    L.third_found = 0;
    tm.first_exchange_copy = N;
    if (t.leg_entry_count <= sc.CurrentEntry) t.leg_entry_count = sc.CurrentEntry;
    if (sc.CurrentEntry < 0 || sc.CurrentEntry >= kSolutionEntries) return false;
    reach_entry(sc.CurrentEntry);
    t.state[sc.CurrentEntry] = 0;
    e = sc.CurrentEntry;
    // Sequential method: the entry's flow is what the last search made at this entry left, through
    // another tee as often as not. A search starts from its own first trial, so that what it finds
    // depends on the trial it is part of and on nothing else.
    if (sequential()) set_loop_flow(e, kNotSet);
    set_membership(e, true);
    t.element_number[e] = static_cast<int16_t>(tee);
    t.group_id[e] = static_cast<int16_t>(te ? std::abs(path_number(te, leg)) : 0);
    t.path_derivative_sum[e] = t.derivative_sum_now;
    t.diameter[e] = leg_state.diameter;
    if (e == 1 && t.loop_correction[0] == 0.0 && sc.TeeRootSolution) t.loop_correction[0] = kNotSet;
    L.free_below = 0;
    for (int32_t i = 0; i < e && i < 64; ++i)
        if (!is_set(t.error[i])) L.free_below |= uint64_t{1} << i;
    return true;
}

// The start of a trial: the tables reset and the tee's legs set from the trial flow (false: the
// search's allowance is spent).
[[gnu::noinline]] bool begin_trial(PathLevel& L) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const int C = L.C;
    const int N = C + 1;
    const int leg = L.leg_number;
    const double W38 = L.W38;
    const double T0 = L.T0;
    const double P0 = L.P0;
    void* const window = L.window;
    double& x0 = L.x0;
    int32_t& P = L.P;
    int32_t& e = L.entry;
    const TeeLegState& leg_state = L.leg;
    NetworkElement* te = L.element;
    // Once the pass has spent its allowance, every search makes its one trial and no
    // more: the pass ends as a walk through the network, and the solution with it.
    if (sequential() && !take_search_trial() && P > 0) return false;
    const bool root = e == 1 && sc.TeeRootSolution;
    if (solution_method_single_loop() && root && sc.HalveStepsRequest && is_set(t.loop_correction[0])) {
        halve_solution_steps();
        sc.HalveStepsRequest = 0;
    }
    t.derivative_sum_now = L.saved_derivative;
    if (root) {
        ++t.total_passes;
        // Every row loses all its words, then names entry 1 as a member of every loop.
        reset_loop_members(2);
        tee_marks(tee).junction_pressure = static_cast<float>(P0);
        free_entry_error(0);
    }
    sc.CurrentEntry = e;
    if (!is_set(t.loop_flow[e])) set_loop_flow(e, x0);
    else x0 = t.loop_flow[e];
    if (solution_method_matrix()) set_loop_flow(e, x0);
    reset_trial_states(N);
    if (sequential()) {
        // The search's own tee and the junctions that measured it are walked again in every
        // trial: their legs come back undone.
        int32_t walked_again[1 + 4] = {tee};
        for (int k = 0; k < L.measured_count; ++k) walked_again[1 + k] = L.measured[k];
        restore_trial_marks(N, walked_again, 1 + L.measured_count);
        note_trial_marks(tee, N);
    }
    // The root of a tee-rooted solution keeps its junction from one trial to the next, and with it
    // the legs the last trial's walk marked done: the walk that comes back round the loop would
    // find the leg it comes in by done, hand nothing over and leave the loop's entry empty. Every
    // trial starts from the tee as the search found it.
    if (root) L.marks->done_legs = L.done_at_start;
    free_entry_error(e);
    // A loop that closes on a tee met before this path registers its mismatch in an entry
    // below this one (an outer search's). Each trial walks the loop again and registers it
    // anew; left from the last trial, it would stop this trial at the first tee beyond.
    if (sequential())
        for (int32_t i = 0; i < e && i < 64; ++i)
            if ((L.free_below >> i) & 1u) {
                free_entry_error(i);
                t.first_error[i] = kNotSet;
                if (t.state[i] != 8) t.state[i] = 0;
            }
    sc.BranchCalcCount = L.saved_count;
    if (solution_method_matrix() && te) set_path_touched(path_number(te, leg), 1);
    if (sequential()) {
        auto& f = FreeEndFlowTable;
        double sum = 0;
        for (int i = 0; i < f.count && i < kFreeEndEntries; ++i) {
            if (f.copy[i] >= N) {
                if (is_set(f.flow[i])) --f.flow_count;
                f.copy[i] = -1;
                f.flow[i] = kNotSet;
            } else if (is_set(f.flow[i]) && f.element[i] != 0) {
                sum += f.flow[i];
            }
        }
        f.sum = sum;
    }
    if (root) sc.BranchCalcCount = 0;
    sc.FlowDirection = 0;
    if (t.state[e] != 5 && t.state[e] != 8) t.state[e] = 0;
    if (solution_method_single_loop() && root) unset_entries_from(2, false);
    if (N - 1 >= sc.ReworkLevel) sc.ReworkLevel = 9999;
    ++P;
    remove_branch_backups(N, 0);
    make_current(tee, C);
    // The tee's legs from the trial.
    sc.CurrentLeg = leg;
    set_tee_legs(window, 0, N, tee, leg, L.leg_outlet_pressure, W38, x0, T0, P0);
    if (solution_method_matrix()) mark_leg(tee, leg, 2);
    store_branch(tee, N);
    if (BRANCH* r = branch_item(leg)) {
        t.value[e] = P0;
        set_loop_flow(e, -get_param(r, 13));
        t.loop_velocity[e] = get_param(r, 40);
        t.density[e] = leg_state.density;
        if (root) {
            const double v = -get_param(r, 15);
            t.reference_velocity = v == 0 ? 1e-12 : v;
        }
    }
    return true;
}

// The third path of a trial: when the tee's third leg carries the rest of the inflow, that leg is
// set and its path is to be solved from L.stored into L.before_path (answers the leg, else 0).
[[gnu::noinline]] int begin_third_path(PathLevel& L) {
    const int32_t tee = L.tee;
    const int N = L.C + 1;
    double third = 0;
    int32_t tn = 0, tnl = 0;
    const int third_leg = leg_value_known(path_seams(), &L.before_path, N, tee, L.neighbour, L.leg_number, L.W38, L.x0,
                                          &third, &tn, &tnl);
    if (third_leg > 0) {
        third = tiny_signed(third);
        if (!L.third_found) tee_marks(tn).pending_exchange = 1;
        L.third_found = 1;
        L.third_leg = third_leg;
        L.third_neighbour = tn;
        L.third_neighbour_leg = tnl;
        L.third_flow = third;
        make_known_current(L.before_path, tee, N);
        if (BRANCH* r = branch_item(third_leg)) copy_tee_leg_state(L.leg, r);
        L.marks->mismatch_bits |= (1 << third_leg) << 4;
        set_tee_legs(L.window, 1, N, tee, third_leg, kNotSet, L.W38, third, L.T0, L.P0);
        L.stored = store_known(tee, N);
    }
    return third_leg;
}

// The trial's path: true when it is to be solved from L.after_path into L.after_path, from
// L.first_element joined at L.port.
[[gnu::noinline]] bool begin_trial_path(PathLevel& L) {
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const int N = L.C + 1, leg = L.leg_number;
    NetworkElement* te = L.element;
    if (solution_method_single_loop() || solution_method_matrix()) sc.CurrentEntry = L.entry;
    const KnownCopy at_tee = make_known_current(L.before_path, tee, N);
    L.first_element = -1;
    L.port = -1;
    if (te) follow_connection(tee, te->links[leg - 1], &L.first_element, &L.port);
    L.after_path = make_known_current(at_tee, tee, N);
    if (BRANCH* r = branch_item(leg); r && register_limited_flow(static_cast<float>(-L.x0), r) == 0) {
        return true;
    } else if (r) {
        L.after_path = KnownCopy{};
    }
    return false;
}

// Sequential method: the junction whose check filled the search's entry in the trial just made (a
// mismatch of state 6 or 7 is registered by the tee it was found at) is kept with the search.
void note_measuring_junction(PathLevel& L) {
    const auto& t = SolutionTables;
    const int32_t e = L.entry;
    if (e < 0 || e >= kSolutionEntries || !is_set(t.error[e]) || (t.state[e] != 6 && t.state[e] != 7)) return;
    const int32_t tee = t.branch_number[e];
    for (int k = 0; k < L.measured_count; ++k)
        if (L.measured[k] == tee) return;
    if (L.measured_count < 4) L.measured[L.measured_count++] = tee;
}

// The trial judged once its paths are solved, and the next trial chosen (false: the search ends
// here, its walk depth lowered).
[[gnu::noinline]] bool judge_trial(PathLevel& L) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const int C = L.C;
    const int N = C + 1;
    const int leg = L.leg_number;
    const int32_t MAXLOOP = L.max_loop;
    const double T = L.T;
    double& x0 = L.x0;
    int32_t& P = L.P;
    int32_t& e = L.entry;
    double& lower = L.h.lower;
    double& upper = L.h.upper;
    bool& outer = L.outer;
    make_known_current(L.after_path, tee, N);
    if (sequential()) note_measuring_junction(L);
    if (sc.ReworkLevel < e) {
        --sc.CurrentEntry;
        lower_walk_depth();
        return false;
    }
    sc.ReworkLevel = 9999;
    if (solution_method_single_loop() && (t.state[e] == 2 || t.state[e] == 3 || t.state[e] == 5) &&
        is_set(t.loop_correction[0]) && !sc.TeeRootSolution) {
        lower_walk_depth();
        return false;
    }
    // A trial whose walk left no mismatch, neither in the path's own entry nor in any entry
    // after it, stopped short of every end it could be judged at, and tells the search
    // nothing. The trials after it would be as blind, and each would run every search
    // nested below this one again (on a grid, the iteration limit to the power of the
    // nesting): the search ends at its best trial instead, unconverged.
    if (sequential() && !is_set(t.error[e]) && t.state[e] != 5 && !mismatch_after(e)) {
        int best = 0;
        for (int k = 1; k <= 3; ++k) {
            const double r = L.h.residual[k];
            if (is_set(r) && is_end_kind(L.h.state[k]) &&
                (best == 0 || std::fabs(r) < std::fabs(L.h.residual[best])))
                best = k;
        }
        sc.ReworkEntry = e;
        put_entry_state(e, 8);
        upper = lower;
        if (best > 0 && P < MAXLOOP - 1 && L.h.value[best] != x0) {
            // One more trial puts the path back where it was judged best.
            x0 = L.h.value[best];
            P = MAXLOOP - 1;
        } else {
            P = MAXLOOP;
        }
        set_loop_flow(e, x0);
        return true;
    }
    // A nested search whose error has come within the entry's limit tries twice more to settle
    // closer; below the rounding of the calculations beyond it no trial does, and it ends there.
    if (sequential() && L.T < L.limit && std::fabs(t.error[e]) <= L.limit && ++L.closer_trials > 2) P = MAXLOOP;
    if (solution_method_matrix()) P = MAXLOOP;
    // The next trial.
    const bool loop_root = e == 1 && solution_method_single_loop();
    bool loop_moves_flow = false;
    if (solution_method_matrix() || ((std::fabs(t.error[e]) <= T || P >= MAXLOOP) && !loop_root)) {
        if (sequential() && t.state[e] != 5 && std::fabs(t.error[e]) > T) t.state[e] = 0;
    } else {
        if (t.state[e] != 5) {
            L.h.value[0] = x0;
            L.h.residual[0] = t.error[e];
            L.h.state[0] = t.state[e];
            L.h.calc_count[0] = sc.BranchCalcCount;
            L.h.end_code[0] = sc.FlowDirection;
            L.h.pass = P;
            match_branch_ends(L.h, T);
            if (L.h.state[0] != 9) match_branch_ends_direct(L.h, N, L.exponent, sc.LastTarget);
            x0 = L.h.value[0];
        }
        if (!L.widened && std::fabs(upper) > 1e-12 && (upper - lower) / upper < 0.1) {
            L.widened = 1;
            if (lower > 0.9 * 0.001 * L.outer_upper) upper = L.outer_upper;
            if (upper < 0.9 * 0.001 * L.outer_lower) lower = L.outer_lower;
        }
        const double half = (upper - lower) / 2;
        if (P >= MAXLOOP) {
            if (!(solution_method_single_loop() && (t.state[e] == 2 || t.state[e] == 3))) put_entry_state(e, 8);
        } else if (x0 == upper || x0 == lower || upper - half == upper || lower + half == lower ||
                   std::fabs(upper - lower) < 2 * T || P == MAXLOOP - 1) {
            t.state[e] = 0;
            if (x0 != 0 && is_set(L.xp) && std::fabs(x0 - L.xp) < 100) {
                x0 = L.xp;
            } else if (upper != 0 && std::fabs((upper - lower) / (lower + 1e-12)) < std::sqrt(solution_tolerance()) &&
                       upper != lower) {
                x0 = (upper + lower) / 2;
            } else {
                for (int k = 1; k <= 3; ++k) {
                    const double r = L.h.residual[k];
                    if (is_set(r) && is_end_kind(L.h.state[k]) && std::fabs(r) < std::fabs(t.error[e])) {
                        x0 = L.h.value[k];
                        set_entry_error(e, r);
                    }
                }
            }
            sc.ReworkEntry = e;
            put_entry_state(e, 8);
            upper = lower;
            P = MAXLOOP - 1;
        } else if (std::fabs(t.error[e]) > T || (e == 1 && sc.TeeRootSolution)) {
            if (solution_method_single_loop() && e == 1 && sc.TeeRootSolution && !sc.StopRequest) {
                int32_t scratch_end = 1;
                close_junction_balance(1, N, tee, N);
                adjust_specified_values(1, &scratch_end, &P);
                if (std::fabs(t.error[1]) < T) outer = false;
                // The loop correction just made is the next trial's flow: the one-trial search
                // step must not take its place.
                loop_moves_flow = true;
            } else if (solution_method_single_loop() &&
                       (t.state[e] == 2 || t.state[e] == 3 || t.state[e] == 5)) {
                set_loop_flow(e, x0);
                const double r1 = L.h.residual[1], r2 = L.h.residual[2], r3 = L.h.residual[3];
                const bool still = std::fabs((r1 - r2) / (std::fabs(r2) + 1e-12)) < solution_tolerance() &&
                                   std::fabs((r2 - r3) / (std::fabs(r3) + 1e-12)) < solution_tolerance();
                if ((t.state[e] == 2 || t.state[e] == 3) && still) {
                    // A limited flow or a negative pressure that no trial moves any more is the
                    // caller's mismatch: hand it back to the level below.
                    make_current(tee, N);
                    const int32_t g = register_end_mismatch(26, branch_item(leg), e, t.error[e], 0);
                    if (g >= 0 && g < kSolutionEntries) {
                        put_entry_state(g, t.state[e]);
                        sc.ReworkLevel = g;
                        for (int32_t k = g; k <= e && k < kSolutionEntries; ++k) set_loop_flow(k, kNotSet);
                    }
                    --sc.CurrentEntry;
                    leave_path(tee, L.C, L.left);
                    return false;
                }
            } else if (solution_method_single_loop()) {
                // The loop corrections move this flow: one trial per outer pass.
                P = MAXLOOP;
                loop_moves_flow = true;
            }
            if (!solution_method_single_loop()) t.state[e] = 0;
        } else if (solution_method_single_loop() && t.state[e] != 2 && t.state[e] != 3 && t.state[e] != 5) {
            P = MAXLOOP;
            loop_moves_flow = true;
        }
        // The path's own one-trial step has no slope: it scales the flow by the miss as if
        // the end's pressure fell as the flow grows. On a path fed from its end (a supply
        // through a pump) that pressure rises with the flow, the step runs the wrong way,
        // and once the miss passes the end's own pressure it doubles the flow every pass.
        // Where the loop corrections move this flow, it stays the flow just tried.
        if (!loop_moves_flow) set_loop_flow(e, x0);
    }
    if (is_set(t.error[e]))
        t.loop_status[e] = t.error[e] == 0 ? 0 : std::log10(std::fabs(t.error[e]) / T);
    return true;
}

// The end of a pass of the search (false: the search stops repeating).
[[gnu::noinline]] bool end_search_pass(PathLevel& L) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const int32_t tee = L.tee;
    const int C = L.C;
    const int N = C + 1;
    const int leg = L.leg_number;
    const double W = L.W;
    double& x0 = L.x0;
    int32_t& e = L.entry;
    double& lower = L.h.lower;
    double& upper = L.h.upper;
    TeeMarks& tm = *L.marks;
    NetworkElement* te = L.element;
    // After the trials.
    tm.path_split = t.state[e] == 8         ? kNotSet
                    : solution_method_single_loop() ? x0
                    : is_set(W) && W != 0   ? x0 / W
                                            : x0;
    if (upper == lower && t.state[e] == 8) put_entry_state(e, static_cast<int16_t>(L.h.state[1]));
    if (solution_method_matrix() && te) set_path_touched(path_number(te, leg), 0);
    if (solution_method_single_loop()) t.derivative_sum_now = L.saved_derivative;
    if (e == sc.ReworkEntry) sc.ReworkEntry = -1;
    // Under the Matrix method every path searched in a pass keeps its own entry: its flow and
    // its mismatch are one column and one row of the pass's system.
    if (!solution_method_single_loop() && !solution_method_matrix()) --sc.CurrentEntry;
    set_membership(e, false);
    L.root_end = e == 1 && sc.TeeRootSolution == 1;
    const bool root_end = L.root_end;
    if (sequential()) keep_trial_marks(C);
    if (!sc.StopRequest && !root_end) {
        restore_branch_copy(C, N);
        make_current(tee, N);
        remove_branch_backups(N, 0);
    }
    if (sc.SolveActive == 0) {
        t.set_entry_count = 0;
        t.leg_entry_count = 0;
    }
    if (sc.StopRequest) return false;
    if (!solution_method_single_loop() && !solution_method_matrix() &&
        (solution_error_too_large(sc.CurrentEntry) ||
         (sc.CurrentEntry >= 0 && sc.CurrentEntry < kSolutionEntries && t.state[sc.CurrentEntry] == 5 &&
          !sc.TeeRootSolution)))
        return false;
    return true;
}

// A path solution nested in the search, its arguments laid out in the search's slot (what is known
// on arrival copied there first: the solution clears what it leaves known before it reads it).
[[gnu::always_inline]] inline void solve_path_from_slot(PathLevel& L, const KnownCopy& arriving, KnownCopy* left,
                                                        double W, int mode, int32_t pass_count, int copy,
                                                        int32_t neighbour, int leg, int32_t neighbour_leg) {
    L.arriving = arriving;
    L.call_mode = mode;
    L.call = TeeLegPathCall{&L.arriving, left,         W,           kNotSet,       kNotSet, kNotSet,
                            &L.call_mode, pass_count,  copy,        L.window,      L.progress,
                            0,            neighbour,   leg,         neighbour_leg, L.changed};
    solve_tee_leg_path_call(L.call);
}

void search_tee_leg_path(const TeeLegPathCall& call) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    std::unique_ptr<BRANCH> work(std::exchange(g_search_start.leg, nullptr));
    const NestedSearch nested;
    PathLevel& L = fresh_path_level(g_search_start.tee);
    L.left = call.left;
    L.window = call.window;
    L.W = call.W;
    L.T0 = call.T0;
    L.P0 = call.P0;
    L.W38 = call.W38;
    L.C = call.copy;
    L.leg_number = call.leg;
    L.pass_count = call.pass_count;
    L.progress = call.progress;
    L.neighbour = call.neighbour;
    L.neighbour_leg = call.neighbour_leg;
    L.changed = call.changed;
    L.max_loop = static_cast<int32_t>(SolutionSettings.max_iterations);
    L.T = 0.05 * solution_tolerance();
    // Sequential method: a search made inside another search's trial is part of what that trial
    // measures. Stopped at the limit, two runs of one trial differ by the noise of where each
    // stopped, several times the limit once it has passed through a few tees, and the outer search
    // never settles: the inner one settles a hundred times closer.
    L.limit = L.T;
    if (sequential() && g_search_depth > 1) L.T *= 0.01;
    L.outer = false;
    L.P = 0;
    // From here on the arguments are read from the slot: none is held in the frame while the
    // trials walk on.
    const int32_t& tee = L.tee;
    const double& W = L.W;
    const double& T0 = L.T0;
    const double& P0 = L.P0;
    const double& W38 = L.W38;
    const int& C = L.C;
    const int& leg = L.leg_number;
    const int32_t& pass_count = L.pass_count;
    void* const& window = L.window;
    const int32_t& neighbour_leg = L.neighbour_leg;
    int32_t* const& changed = L.changed;
    auto leave = [&L](const KnownCopy& known = KnownCopy{}) {
        const KnownCopy now = make_known_current(known, L.tee, L.C);
        if (L.left) *L.left = now;
        lower_walk_depth();
    };
    const int32_t MAXLOOP = L.max_loop;
    const double T = L.T;
    const int N = C + 1;
    bool& outer = L.outer;
    double& x0 = L.x0;
    x0 = begin_path_search(L, work.get(), W, T0, C, changed, &outer);
    L.opened_root = outer;
    L.done_at_start = L.marks->done_legs;
    work.reset();
    NetworkElement* te = L.element;
    int32_t& P = L.P;
    int32_t& e = L.entry;
    // What the last pass of the loop below leaves known for the final return.
    KnownCopy at_end;
    do {
        at_end = KnownCopy{};
        if (!begin_search_pass(L)) break;
        // The trials.
        while (!sc.StopRequest && sc.CalculationsEnabled && P < MAXLOOP && (!is_set(t.error[e]) || std::fabs(t.error[e]) > T)) {
            if (!begin_trial(L)) break;
            // The rest of the inflow along the third path.
            if (const int third_leg = begin_third_path(L); third_leg > 0) {
                solve_path_from_slot(L, L.stored, &L.before_path, L.third_flow, 1, pass_count, N, L.third_neighbour,
                                     third_leg, L.third_neighbour_leg);
            }
            // The path.
            if (begin_trial_path(L)) {
                solve_path_from_slot(L, L.after_path, &L.after_path, x0, 0, pass_count, N, L.first_element, leg,
                                     L.port);
            }
            if (!judge_trial(L)) return;
        }
        if (!end_search_pass(L)) break;
        if (L.third_found && (solution_method_single_loop() || sc.CurrentEntry < sc.ReworkLevel)) {
            make_current(tee, N);
            const double third = tiny_signed(L.third_flow);
            if (solution_method_matrix() && te) {
                set_path_touched(path_number(te, L.third_leg), 1);
                mark_leg(tee, L.third_leg, 2);
            }
            sc.CurrentLeg = neighbour_leg;
            // The search's own walk can come back into this tee through the third path and close
            // a loop here: the junction then holds the pressure that walk arrived with, and the
            // loop's mismatch is registered once, as the junction's. Under the Matrix method the
            // third path is set from that pressure; set from the one the tee was entered with, its
            // first branch would show the same mismatch again and register it a second time, with
            // a row that is a route and no loop, in an entry the system counts (the entry of a
            // supply whose flow the deliveries fix, or of a path still to close): a bridge of four
            // tees fed at one pressure, or two branches in parallel between two tees, then ran off
            // to pressures below zero. (Liquids: a gas junction's state is its total temperature as
            // well, and gas rings solve as the tee was entered.)
            double third_P0 = P0;
            const double junction = tee_marks(tee).junction_pressure;
            if (solution_method_matrix() && WalkState.FluidStateCode == 3 && is_set(junction)) third_P0 = junction;
            set_tee_legs(window, 0, C, tee, L.third_leg, kNotSet, W38, third, T0, third_P0);
            KnownCopy& after_third = L.after_path;
            after_third = store_known(tee, C);
            if (BRANCH* r = branch_item(L.third_leg); r && register_limited_flow(-third, r) == 0) {
                solve_path_from_slot(L, after_third, &after_third, third, 0, 0, C, L.third_neighbour, L.third_leg,
                                     L.third_neighbour_leg);
            } else if (r) {
                after_third = KnownCopy{};
            }
            at_end = make_known_current(after_third, tee, C);
            if (solution_method_matrix() && te) set_path_touched(path_number(te, L.third_leg), 0);
        }
        if (L.third_neighbour > 0) tee_marks(L.third_neighbour).pending_exchange = 0;
        if (solution_method_matrix() && !sc.StopRequest && L.root_end) {
            at_end = KnownCopy{};
            int32_t scratch_end = 1;
            adjust_specified_values(1, &scratch_end, &P);
            if (std::fabs(t.error[1]) < T) outer = false;
        }
        // A tee-rooted solution counts ten passes to an iteration: once it has spent its limit it
        // ends, converged or not. Each round above starts its trials afresh, so without this a
        // root whose search spends its trials at once (a limit of one) went round for ever.
        if (outer && t.total_passes >= 10 * static_cast<int64_t>(MAXLOOP)) outer = false;
    } while (!sc.StopRequest && sc.CalculationsEnabled && outer);
    // The end of a tee-rooted solution.
    if (sc.TeeRootSolution && e == 1) {
        at_end = KnownCopy{};
        if (!sc.StopRequest && sc.CalculationsEnabled) restore_branch_copy(0, 1);
        remove_branch_backups(1, 0);
        sc.TeeRootSolution = 0;
        t.set_entry_count = t.leg_entry_count = 0;
        sc.CurrentEntry = 0;
        t.largest_error = 0;
        t.previous_largest_error = kNotSet;
        t.loop_correction[0] = kNotSet;
        sc.HalveStepsRequest = 0;
        t.diameter[0] = kNotSet;
        t.reference_diameter = 0;
        t.reference_velocity = 0;
    }
    leave(at_end);
}
}  // namespace
