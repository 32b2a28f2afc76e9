// The network walk: every element reached through branch ends, tee legs and connecting lines is
// visited once per walk and worked on by the walk's mode. The nesting level is checked at every
// raise, so a network deeper than the level slots stops the calculation instead of overrunning.
#include "solver/can_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/branch_edits.h"
#include "solver/branch_predicates.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"
#include "solver/solution_start.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

// One text per corrected setting, in the order of correction. Texts are appended here and not
// cleared, so they add up over all branches corrected.
std::vector<std::string> RangeCorrections;

namespace {
// The address stays the same while its contents change with every make_current. A pointer kept
// across a walk step therefore shows whatever element was loaded last, which is why the walk loads
// its own element again after each recursive call.
BRANCH* head() { return &current_branch_head; }

void make_current(int32_t n, int copy) { load_branch(n, copy); }

// The message is written by a call of its own: its text is not held in the frames of the walk's
// recursive steps, which inline the check.
[[gnu::noinline]] void write_exit_log(int site, int mode) {
    // snprintf cuts a longer text to fit. The csmode is printed as a fixed 0 because log_exit lets
    // only csmode 0 through.
    char text[160];
    std::snprintf(text, sizeof text, "C_NETB About to leave can_solve at %d, mode=%d,csmode=%d,extra=%d,SolveLevel=%d",
                  site, mode, 0, WalkState.extra, WalkState.SolveLevel);
    write_diagnostic_log(text, kLogSolvability);
}

// The log level is asked before any text is built, so a walk with the log off pays only for the
// test at each exit.
void log_exit(int csmode, int site, int mode) {
    if (csmode != 0 || !diagnostic_log_keeps(kLogSolvability)) return;
    write_exit_log(site, mode);
}

bool given_status(const BRANCH* r) {
    for (int id : {13, 14, 15, 34, 1, 38, 39, 40, 17, 26})
        if (r->status[id] == kStatusGiven) return true;
    return false;
}

// The format must take exactly one integer, the branch number. A text over 199 characters is cut,
// and the same text goes to the list and to the log.
void note_correction(const char* format, int32_t branch) {
    char text[200];
    std::snprintf(text, sizeof text, format, branch);
    RangeCorrections.emplace_back(text);
    write_diagnostic_log(text, kLogAlways);
}
}  // namespace

// Puts settings that are out of range back to usable values in place and returns how many were
// changed, 0 to 5. The branch number only serves the message: the settings are the shared ones,
// and gas_method belongs to the whole program, so once corrected for one branch it is not reported
// again for the next unless something sets it wrong anew.
int correct_solution_settings(int32_t branch) {
    auto& s = SolutionSettings;
    int n = 0;
    if (s.size_divisions < 1 || s.size_divisions > 10000) {
        s.size_divisions = 20;
        note_correction("Divisions for size changes for branch %d (under controls) is out of range.  Adjusting to 20.", branch);
        ++n;
    }
    if (s.elevation_divisions < 1 || s.elevation_divisions > 10000) {
        s.elevation_divisions = 10;
        note_correction("Divisions for elevation changes for branch %d (under controls) is out of range.  Adjusting to 10.",
                        branch);
        ++n;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is corrected too. A
    // value that is too large also goes to the lower limit: 150 becomes 1e-12, not 100.
    if (!(s.solution_tolerance >= 1e-12f && s.solution_tolerance <= 100.0f)) {
        s.solution_tolerance = 1e-12f;
        note_correction("Solution tolerance for branch %d (under controls) is out of range.  Adjusting to smallest allowed value",
                        branch);
        ++n;
    }
    if (!(s.max_iterations >= 1.0f && s.max_iterations <= 1000.0f)) {
        s.max_iterations = 80.0f;
        note_correction("Maximum loops for branch %d (under controls) is out of range.  Adjusting to 80", branch);
        ++n;
    }
    if (ProgramSettings.gas_method != 0 && ProgramSettings.gas_method != 1) {
        ProgramSettings.gas_method = 1;
        note_correction("The flow assumption for branch %d (under preferences) is invalid.  Setting Adiabatic flow.", branch);
        ++n;
    }
    return n;
}

void copy_param_from(BRANCH* target, const BRANCH* source, int id) { set_param(target, id, get_param(source, id)); }

// The 2 % is taken from the first size, so the order of the arguments matters slightly. With a =
// 100, b = 101 counts as equal and b = 103 as different. A size that is not set counts as equal to
// anything.
int leg_size_differs(double a, double b) {
    if (!is_set(a) || !is_set(b)) return 0;
    return std::fabs(a - b) > 0.02 * a ? 1 : 0;
}

// Answers 1 when the leg lies at the outlet end: legs 3 and 4, or legs 1 and 2 on a reversed
// branch. An unknown element or one of a kind above 2 gives 0, the same answer as an inlet leg, so
// 0 alone does not prove an inlet.
int branch_end_type_matches(int32_t element, int32_t leg) {
    const NetworkElement* e = find_element_by_number(element);
    if (!e || e->kind > 2) return 0;
    if (e->reversed == 1) return leg == 1 || leg == 2 ? 1 : 0;
    return leg == 3 || leg == 4 ? 1 : 0;
}

// Needs the branch to be current, with its flow (13) set and parameter 0 not zero; otherwise
// nothing is held to block. The records form a ring, so the loop ends on coming back to the head,
// at a null, or at a record of kind 10.
int check_valve_blocks_branch_at(int direction) {
    BRANCH* h = head();
    if (!is_set(get_param(h, 13)) || get_param(h, 0) == 0) return 0;
    for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next)
        if (r->kind == 200 && solver_seams().check_valve_blocks_flow(h, r, direction) != 0) return 1;
    return 0;
}

void mark_blocking_check_valves() {
    BRANCH* h = head();
    for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next) {
        // Whole-number division makes this the range 60 to 119 of sub_kind; other records of kind
        // 200 keep their option_code.
        if (r->kind != 200 || r->sub_kind / 10 < 6 || r->sub_kind / 10 > 11) continue;
        const float flow = static_cast<float>(get_param(r, 13));
        const bool set = is_set(flow);
        // Cleared first, so a mark left by an earlier walk does not outlive a change of flow.
        // CheckValveBlocks, by contrast, is only raised here, and whoever reads it must lower it
        // before the walk.
        r->option_code = -127;
        // The sign of the flow is held against the valve's own direction: -5 blocks with
        // reverse_flow 0 and passes with reverse_flow 1. A flow of zero or one not set does not
        // block.
        if ((set && flow < 0 && r->reverse_flow == 0) || (set && flow > 0 && r->reverse_flow == 1)) {
            r->option_code = 1;
            SolverControl.CheckValveBlocks = 1;
        }
    }
}

// Enters the flow at one open end into FreeEndFlowTable, counted positive into the network. For an
// element outside the present pass it first starts a -8 walk, which calls back here for the open
// ends it reaches. If the element already belongs to the pass, it must be the current one, since
// its flow is read from the loaded data.
void register_free_end(int type, int reversed, int32_t element, int32_t leg, int mode) {
    if (ProgramSettings.ProgramOptions & kOptionMatrixMethod) return;
    NetworkElement* e = find_element_by_number(element);
    if (!e) return;
    const int32_t current = Network.CurrentElement;
    ElementSolution& s = element_solution(e);
    if (s.pass_number != WalkState.FluidPass) {
        // An element that carries a pass number brings that pass back; only one without a number
        // opens a new pass. With FluidPass 4, an element stamped 2 sets it to 2, and an unstamped
        // one sets it to 5.
        WalkState.FluidPass = s.pass_number != 0 ? static_cast<int32_t>(s.pass_number) : WalkState.FluidPass + 1;
        reset_solution_states({{mode, 7}, {mode, 10}});
        int32_t counter = 1;
        can_solve(-8, &counter, 1, mode, -1, element);
        // The walk may leave another element loaded, and the flow below is read from the current
        // one.
        make_current(element, mode);
    }
    const int i = free_end_entry(element, leg);
    if (i >= 0) {
        auto& t = FreeEndFlowTable;
        double flow = kNotSet;
        if (type == 1) {
            const double f = get_param(head(), 13);
            if (is_set(f)) {
                // Parameter 13 runs along the branch, so at an outlet it leaves the network and
                // changes sign: a flow of 8 enters as 8 at the inlet end and as -8 at the outlet
                // end.
                const bool inlet = (!reversed && (leg == 1 || leg == 2)) || (reversed && (leg == 3 || leg == 4));
                flow = inlet ? f : -f;
            }
        } else {
            flow = leg_inlet_flow(leg - 1);
        }
        // An end met a second time, for instance first by the walk and then by the call that
        // started it, keeps its first entry. Without this test its flow would go into the sum
        // twice.
        if (is_set(flow) && !is_set(t.flow[i])) {
            t.flow[i] = flow;
            t.sum += flow;
            t.copy[i] = static_cast<int16_t>(mode);
            ++t.flow_count;
        }
    }
    if (Network.CurrentElement != current) make_current(current, mode);
}

namespace {
// Stands in for the counter when can_solve gets a null one. It is shared by all such walks and
// keeps its value from one to the next.
int32_t g_leg_value_dummy = 0;

// Called for one branch at a tee after another. The first with a usable size sets value and
// size_text and returns 0; later ones are held against it. A 1 means the sizes are more than 2 %
// apart, and the branch head has then taken the diameter of its own end. A smaller difference is
// not a conflict and only aligns the head and its size text.
int transfer_tee_leg_values(double& value, BRANCH* h, int at_outlet, std::string& size_text) {
    if (branch_is_empty(h) || is_tee_leg_name(h->next->component_name)) return 0;
    const int id = at_outlet ? 36 : 11;
    // The size comes from the component at the end that meets the tee, the last record for an
    // outlet and the first for an inlet, because sizes may change along the branch. The head's own
    // value serves only if there is no such record.
    BRANCH* end_rec = at_outlet ? h->previous : h->next;
    const double end_diameter = end_rec && end_rec != h ? get_param(end_rec, id) : get_param(h, id);
    if (!is_set(value)) {
        value = end_diameter;
        size_text = h->nominal_size;
        return 0;
    }
    if (leg_size_differs(value, end_diameter)) {
        set_param(h, id, end_diameter);
        return 1;
    }
    if (get_param(h, id) != value) {
        set_param(h, id, end_diameter);
        set_fixed_text(h->nominal_size, kNominalSizeWidth, size_text.c_str());
    }
    return 0;
}

// The bookkeeping of one can_solve call. Once the walk depth is raised, each way out must pass
// exactly once through leave or mode0_result, which lower the depth again and take back SolveLevel
// if this call raised it.
struct Frame {
    int csmode, mode, lvl;
    bool raised_solve = false;
    int leave(int result, int site) {
        if (raised_solve && WalkState.SolveLevel > 0) --WalkState.SolveLevel;
        log_exit(csmode, site, mode);
        lower_walk_depth();
        return result;
    }
    // The exit for csmode 0. SolveLevel is lowered before it is tested, so 0 means the outermost
    // call, and only there does a shortage show as -1. With extra at -1, a nested call still
    // returns 1 and the outermost returns -1.
    int mode0_result(int site) {
        if (raised_solve && WalkState.SolveLevel > 0) --WalkState.SolveLevel;
        raised_solve = false;
        const int r = WalkState.SolveLevel == 0 && WalkState.extra < 0 ? -1 : 1;
        log_exit(csmode, site, mode);
        lower_walk_depth();
        return r;
    }
};

// The value passed in usually comes from f.leave, so the frame is already closed by then. A caller
// that gets true must return the result at once and not leave a second time.
bool done(int* result, int value) {
    *result = value;
    return true;
}

// What the walk does at a branch before it goes on through the branch's ends (its mode's work on
// the branch): true when the walk ends at the branch, with the answer in *result. Kept out of
// branch_steps, whose frame stays on the stack while the walk goes on beyond the branch.
[[gnu::noinline]] bool branch_work(Frame& f, NetworkElement* e, int hops, int32_t from, int* result) {
    auto& w = WalkState;
    const int csmode = f.csmode, mode = f.mode, lvl = f.lvl;
    const int32_t number = e->number;
    ElementSolution& s = element_solution(e);
    // Kept from before the mark is set, so that the count of components further down is made on
    // the first visit only.
    WalkSlot.visit_on_entry[lvl] = s.visit_level;
    // A new element is marked and worked on. One already marked ends the walk, with 1 for -1 and
    // -2 and 0 for the others; the exception is path numbering while FirstPathClosed is set, which
    // may pass through again. mode + 1 keeps the mark above 0 even for mode 0.
    if (csmode == 0 || s.visit_level < 1) {
        s.visit_level = (csmode == -6 || csmode == -7) ? w.SolveLevel : mode + 1;
        note_visit_mark(e, s);
        if (csmode > 0) set_path_number(e, 1, csmode);
    } else if (!(csmode > 0 && w.FirstPathClosed)) {
        return done(result, f.leave(csmode == -1 || csmode == -2 ? 1 : 0, 2));
    }
    make_current(number, mode);
    BRANCH* h = head();
    if (csmode > 0 && WalkSlot.visit_on_entry[lvl] < 1 && file_seams().count_non_fitting_components)
        s.non_fitting_count = file_seams().count_non_fitting_components();
    switch (csmode) {
    case -1:
        s.block_mark = 0;
        solver_seams().propagate_branch_change(h, hops);
        correct_solution_settings(number);
        break;
    case -2: {
        if (SolverControl.ElevationReferenceBranch == 0) {
            // The outlet must be moved first, as it needs the old inlet value. An inlet at 100 and
            // an outlet at 130 become 0 and 30.
            set_param(h, 37, get_param(h, 37) - get_param(h, 12));
            set_param(h, 12, 0.0);
            WalkSlot.inlet_elevation[lvl] = WalkSlot.outlet_elevation[lvl] = 0;
        } else {
            const int32_t out = branch_end_neighbours(2, number);
            const double dz = is_set(get_param(h, 46)) ? get_param(h, 46) : 0.0;
            // The end the walk came in by takes the reference. With a reference of 50 and a rise
            // of 10, coming in at the inlet gives 50 and 60, and coming in at the outlet gives 40
            // and 50. A branch without a neighbour at its outlet is treated as entered at the
            // inlet.
            if (out == 0 || out != from) {
                set_param(h, 12, SolverControl.ReferenceElevation);
                set_param(h, 37, SolverControl.ReferenceElevation + dz);
            } else {
                set_param(h, 37, SolverControl.ReferenceElevation);
                set_param(h, 12, SolverControl.ReferenceElevation - dz);
            }
            solver_seams().solve_branch(nullptr, h, 0, mode);
            // Read back after the solution, so the neighbours are given the elevations as it left
            // them.
            WalkSlot.inlet_elevation[lvl] = get_param(h, 12);
            WalkSlot.outlet_elevation[lvl] = get_param(h, 37);
        }
        break;
    }
    case -3:
        // The element's number is the answer of the search. As it is not 0, the callers above pass
        // it up at once without trying further ends or legs.
        if (e->fluid_state_defined > 0) return done(result, f.leave(number, 3));
        break;
    case -4:
        if (w.FluidStateCode == 3) {
            set_param(h, 0, w.fluid_temperature);
            set_param(h, 3, w.fluid_density);
            set_param(h, 5, w.fluid_viscosity);
            set_ext_file_name_part(h, 1, w.fluid_file.c_str());
            h->fluid_type = 3;
            h->fluid_changed = 0;
            solver_seams().solve_branch(nullptr, h, 0, mode);
        } else if (number == w.FluidStateSource) {
            h->fluid_type = static_cast<int16_t>(w.FluidStateCode);
        } else {
            h->fluid_type = 0;
            set_ext_file_name_part(h, 1, w.fluid_file.c_str());
            set_param(h, 48, w.fluid_molecular_weight);
        }
        break;
    case -8:
        // Stamped before the open ends are registered: register_free_end would otherwise find the
        // element outside the pass and start another walk from it.
        s.pass_number = w.FluidPass;
        for (int k = 1; k <= 4; ++k)
            if (e->links[k - 1] == 0) register_free_end(1, e->reversed, number, k, mode);
        break;
    case -5: {
        // The results of a calculation that did not converge are looked over as they stand: solved
        // again at their flows, or turned round by them, a branch keeps what the calculation put
        // back (a pump against a reversed flow was left idled, and the next solution went wrong).
        if (!results_not_converged()) {
            solver_seams().solve_branch(nullptr, h, 0, mode);
            const double in = get_param(h, 13), out = get_param(h, 38);
            // A negative flow at either end turns the branch round, unless a check valve stops it
            // in that direction. It is then solved again in its new direction.
            if (((is_set(in) && in < 0) || (is_set(out) && out < 0)) && check_valve_blocks_branch_at(1) == 0) {
                reverse_current_branch(0);
                solver_seams().solve_branch(nullptr, h, 0, mode);
            }
        }
        s.leg_values_changed = 0;
        solver_seams().branch_status_check();
        break;
    }
    case -6: {
        ++WalkSlot.hops[lvl];
        const bool flow = is_set(get_param(h, 13)) || is_set(get_param(h, 38));
        const bool pressure = is_set(get_param(h, 1)) || is_set(get_param(h, 26));
        // Scores the find in one of two styles. Flow and pressure together end the search with
        // 1600 or -800, pressure alone with 1 or 0; with neither, the search goes on beyond the
        // branch.
        if (flow && pressure) return done(result, f.leave(w.SearchScoreStyle == 1 ? 1600 : -800, 4));
        if (pressure) return done(result, f.leave(w.SearchScoreStyle == 1 ? 1 : 0, 5));
        break;
    }
    case -10: mark_blocking_check_valves(); break;
    default: break;
    }
    // Changes to the loaded branch last only through this store, since the walk loads the
    // neighbours into the same place. The -6 search, the count (0) and path numbering (above 0) do
    // not store the branch.
    if (csmode != -6 && csmode != 0 && csmode <= 0) store_branch(number, mode);

    // The count behind csmode 0: extra rises for what is given and falls for what is missing.
    // Pressure with flow adds 2 and ends here, a shut component adds 1 and ends here, any other
    // given value adds 1 and goes on, and an empty branch takes 1 away. A filled branch with
    // nothing given leaves the count alone and goes on.
    if (csmode == 0) {
        const bool pressure = is_set(get_param(h, 1)) || is_set(get_param(h, 26));
        const bool shut = branch_has_shut_component() != 0;
        const bool flows = branch_has_flow_values(h) != 0;
        const bool given = pressure || flows || shut || number == w.EditBranch;
        const bool empty = branch_is_empty(h);
        if (given) {
            if (pressure) w.PressureSeen = 1;
            if (empty) {
                --w.extra;
                // Lowered here rather than in leave, because the answer on the next lines must
                // already see level 0 in the outermost call. Clearing raised_solve keeps leave
                // from lowering it again.
                if (f.raised_solve && w.SolveLevel > 0) --w.SolveLevel;
                f.raised_solve = false;
                return done(result, f.leave(w.SolveLevel == 0 && w.extra < 0 ? 0 : 1, 6));
            }
            if (!shut && pressure && flows) {
                w.extra += 2;
                return done(result, f.leave(0, 7));
            }
            if (shut) {
                w.extra += 1;
                return done(result, f.leave(0, 8));
            }
            w.extra += 1;
        } else if (empty) {
            --w.extra;
            return done(result, f.leave(0, 9));
        }
    }
    // Paths are not numbered through a shut component or a control valve; the walk turns back
    // here.
    if (csmode > 0 && (branch_has_shut_component() || has_control_valve(h, 2))) return done(result, f.leave(0, 88));

    return false;
}

// Does the work on the branch, then follows its inlet and outlet except the one leading back to
// from. With from at -1 both ends are followed.
int branch_steps(Frame& f, NetworkElement* e, int32_t* counter, int hops, int32_t from) {
    if (int result = 0; branch_work(f, e, hops, from, &result)) return result;
    auto& w = WalkState;
    const int csmode = f.csmode, mode = f.mode, lvl = f.lvl;
    const int32_t number = e->number;
    // Higher than the scores set in branch_work, so an end not followed does not win the minimum
    // taken for -6 below.
    int results[2] = {9999, 9999};
    bool followed = false;
    for (int end = 1; end <= 2; ++end) {
        if (end == 2 && SolverControl.StopRequest) break;
        const int32_t nb = branch_end_neighbours(end, number);
        if (nb == 0) {
            --w.extra;
            continue;
        }
        if (nb == from) continue;
        followed = true;
        // Set anew for each end from this level's slot, since the walk beyond the first end
        // overwrites the shared value.
        SolverControl.ReferenceElevation = end == 1 ? WalkSlot.inlet_elevation[lvl] : WalkSlot.outlet_elevation[lvl];
        if (csmode == -6) reset_solution_state(w.SolveLevel, 3);
        make_current(nb, mode);
        const int r = can_solve(csmode, counter, WalkSlot.hops[lvl], mode, number, nb);
        // FirstPathOpen shows that a tee was reached through the first end. The first path then
        // still has to run out through the second end, and FirstPathClosed makes the next tee on
        // that side end it.
        if (end == 1 && csmode == 1 && w.FirstPathOpen) w.FirstPathClosed = 1;
        make_current(number, mode);
        // An end that answers 0 costs one. When both ends answer and the count is not negative
        // after either, one is gained: with extra at 0 after each end, the branch leaves it at 1.
        if (csmode == 0) {
            if (r == 0) --w.extra;
            else if (end == 1 && w.extra >= 0) WalkSlot.inlet_balanced[lvl] = 1;
            else if (end == 2 && w.extra >= 0 && WalkSlot.inlet_balanced[lvl]) ++w.extra;
        }
        // The first answer other than 0 settles these modes, a fluid source found (-3) or sizes
        // that conflict (-7), so the second end may be left out.
        if ((csmode == -3 || csmode == -7) && r != 0) return f.leave(r, 10 + end);
        results[end - 1] = r;
        if (end == 1) WalkSlot.inlet_result[lvl] = r;
    }
    if (csmode == -6) {
        reset_solution_state(w.SolveLevel, 3);
        return f.leave(followed ? std::min(results[0], results[1]) : 15000, 13);
    }
    if (csmode == -3) return f.leave(0, 14);
    if (csmode == 0) return f.mode0_result(15);
    return f.leave(0, 16);
}

// Whether leg k of the tee leads back to the element the walk came from (-1: none).
bool tee_leg_leads_back(const NetworkElement* e, int k, int32_t from) {
    const int32_t link = e->links[k - 1];
    if (link < 0) return false;
    // An open leg counts as the way in when the walk began without an origin. tee_steps then
    // passes it over and does not take it for a missing value.
    if (link == 0) return from == -1;
    int32_t n = -1, leg = -1;
    follow_connection(e->number, link, &n, &leg);
    return n == from;
}

// What the walk does at a tee before it goes on through the tee's legs (its mode's work on the
// tee): true when the walk ends at the tee, with the answer in *result. Kept out of tee_steps,
// whose frame stays on the stack while the walk goes on beyond the tee.
[[gnu::noinline]] bool tee_work(Frame& f, NetworkElement* e, int hops, int32_t from, int* result) {
    auto& w = WalkState;
    const int csmode = f.csmode, mode = f.mode, lvl = f.lvl;
    const int32_t number = e->number;
    ElementSolution& s = element_solution(e);
    // Gives up with a negative score, which makes can_solve_retry try again with a higher limit.
    if (csmode == -6 && w.SearchDepthLimit < w.SolveLevel) return done(result, f.leave(-9999, 20));
    auto leads_back = [&](int k) { return tee_leg_leads_back(e, k, from); };
    if (csmode == 1) {
        w.FirstPathOpen = 1;
        // The first path has run out through the branch's other end. The leg it arrives by gets
        // PathSign, both flags go back for the next numbering, and the tee's other legs are not
        // followed.
        if (w.FirstPathClosed) {
            w.FirstPathOpen = w.FirstPathClosed = 0;
            for (int k = 1; k <= 4; ++k)
                if (leads_back(k)) {
                    set_path_number(e, k, w.PathSign);
                    break;
                }
            return done(result, f.leave(1, 21));
        }
    }
    // A tee already marked ends all walks with a negative csmode, each with its own answer. Path
    // numbering goes on, as the leg it now arrives by may still lack a number.
    if (s.visit_level < 1) {
        s.visit_level = csmode == -6 ? w.SolveLevel : mode + 1;
        note_visit_mark(e, s);
    } else if (csmode == -1 || csmode == -2) {
        return done(result, f.leave(1, 22));
    } else if (csmode < 0 && csmode != -6) {
        return done(result, f.leave(0, 23));
    } else if (csmode == -6) {
        return done(result, f.leave(w.SearchScoreStyle == 1 ? s.visit_level : -6, 24));
    }
    // The arriving leg takes the path's number with PathSign. tee_steps sets PathSign to -1, so
    // path 3 stands as 3 on the leg it leaves by and as -3 on the leg it reaches.
    if (csmode > 0)
        for (int k = 1; k <= 4; ++k)
            if (leads_back(k) && path_number(e, k) == 0) {
                set_path_number(e, k, w.PathSign * csmode);
                break;
            }
    make_current(number, 0);
    BRANCH* h = head();
    switch (csmode) {
    case -4:
        for (int k = 1; k <= 4; ++k) {
            BRANCH* item = branch_item(k);
            if (e->links[k - 1] < 0 || !item) continue;
            set_ext_file_name_part(item, 1, w.fluid_file.c_str());
            if (w.FluidStateCode == 3) {
                set_param(item, 0, w.fluid_temperature);
                set_param(item, 3, w.fluid_density);
                set_param(item, 5, w.fluid_viscosity);
                item->fluid_type = 3;
                item->fluid_changed = 0;
                recalculate_branch(h, 0);
            } else {
                if (number != w.FluidStateSource) item->fluid_type = 0;
                set_param(item, 48, w.fluid_molecular_weight);
            }
        }
        store_branch(number, 0);
        break;
    case -8:
        s.pass_number = w.FluidPass;
        for (int k = 1; k <= 4; ++k)
            if (e->links[k - 1] == 0) register_free_end(2, 0, number, k, mode);
        break;
    case -1:
        // An empty tee has its item list made first, so that the loop below finds leg items to
        // work on.
        if (branch_is_empty(h)) {
            NetMode = e->kind;
            make_tee_item_list(0, e->kind);
        }
        for (int k = 1; k <= 4; ++k)
            if (BRANCH* item = branch_item(k)) {
                solver_seams().derive_dependent_parameters(item, hops);
                // The leg takes its size again from the branch joined to it when the network is
                // solved next; that happens only to a leg whose size is not set (a size of 0 would
                // be kept, and the solution would run with a closed leg).
                if (item->status[11] != kStatusGiven) set_param(item, 11, kNotSet);
            }
        s.known_pressure = -127;
        s.solution_counter = 0;
        s.second_counter = 10000;
        s.block_mark = 0;
        s.end_flags[0] = 0;
        store_branch(number, 0);
        break;
    case -2:
        // A tee has no height of its own, so both ends of each leg get the same elevation.
        for (int k = 1; k <= 4; ++k)
            if (BRANCH* item = branch_item(k); item && e->links[k - 1] >= 0) {
                set_param(item, 12, SolverControl.ReferenceElevation);
                set_param(item, 37, SolverControl.ReferenceElevation);
            }
        store_branch(number, 0);
        break;
    case -6:
        // A known pressure ends the search here; otherwise the tee counts as one more hop.
        if (is_set(s.known_pressure)) return done(result, f.leave(w.SearchScoreStyle == 1 ? s.redraw_counter : 0, 25));
        ++WalkSlot.hops[lvl];
        break;
    case 0:
        if (is_set(s.known_pressure)) return done(result, f.leave(1, 26));
        break;
    // Compares the branches joined to the tee and ends here in either case, so the check does not
    // spread beyond the tees first reached. Open legs and legs whose neighbour is not found are
    // left out.
    case -7: {
        s.leg_values_changed = 0;
        std::string size_text;
        for (int k = 1; k <= 4; ++k) {
            if (e->links[k - 1] <= 0) continue;
            int32_t n = -1, leg = -1;
            follow_connection(number, e->links[k - 1], &n, &leg);
            if (n <= 0) continue;
            Network.CurrentElement = 0;
            load_branch(n, 0);
            const bool was_set = is_set(WalkSlot.leg_value[lvl]);
            const int r = transfer_tee_leg_values(WalkSlot.leg_value[lvl], head(), branch_end_type_matches(n, leg),
                                                  size_text);
            // The first conflict ends the check: the branch is stored with its own end size, the
            // tee is marked as failed, and the tee's legs keep the sizes they had.
            if (was_set && r == 1) {
                store_branch(n, 0);
                s.leg_values_changed = 1;
                mark_solution_failure(number);
                note_visit_mark(e, s);
                return done(result, f.leave(1, 27));
            }
        }
        s.leg_values_changed = 0;
        // Without a conflict the common size goes to both ends of each leg present, open legs
        // included. Branches of 100 and 101 give legs of 100, the size met first.
        if (is_set(WalkSlot.leg_value[lvl])) {
            Network.CurrentElement = 0;
            load_branch(number, 0);
            for (int k = 1; k <= 4; ++k)
                if (BRANCH* item = branch_item(k); item && e->links[k - 1] >= 0) {
                    set_param(item, 11, WalkSlot.leg_value[lvl]);
                    set_param(item, 36, WalkSlot.leg_value[lvl]);
                    set_fixed_text(item->nominal_size, kNominalSizeWidth, size_text.c_str());
                }
            store_branch(number, 0);
        }
        return done(result, f.leave(0, 28));
    }
    default: break;
    }

    return false;
}

// Does the work on the tee, then walks through each linked leg except the one leading back.
// Answers are gathered by mode: a score for -6, the first hit for -3, the balance for 0, and
// otherwise the sum.
int tee_steps(Frame& f, NetworkElement* e, int32_t* counter, int hops, int32_t from) {
    if (int result = 0; tee_work(f, e, hops, from, &result)) return result;
    auto& w = WalkState;
    const int csmode = f.csmode, mode = f.mode, lvl = f.lvl;
    const int32_t number = e->number;
    auto leads_back = [&](int k) { return tee_leg_leads_back(e, k, from); };
    int32_t score = 0, sum = 0;
    bool saw_six = false;
    WalkSlot.hops_copy[lvl] = WalkSlot.hops[lvl];
    WalkSlot.arriving_path[lvl] = -1;
    for (int k = 1; k <= 4; ++k) {
        const int32_t link = e->links[k - 1];
        if (link < 0) continue;
        // The walk through the previous leg left another element loaded. The item belongs to the
        // loaded tee, so what is needed from it is read before the neighbour is loaded.
        make_current(number, 0);
        const BRANCH* item = branch_item(k);
        const bool given = has_specified_flow_or_pressure(item, 2) != 0;
        if (leads_back(k)) {
            if (given) ++w.extra;
            continue;
        }
        // An open leg with nothing specified is one more unknown for the count, and it ends path
        // numbering at this tee.
        if (link == 0 && !given) {
            if (csmode == 0) --w.extra;
            if (csmode > 0) return f.leave(0, 29);
        }
        if (link > 0 && given && csmode == 0) ++w.extra;
        // A leg without a number opens a new path. The raised counter is passed on below as the
        // csmode, so the branches beyond are marked with the same number.
        if (csmode > 0 && path_number(e, k) == 0) set_path_number(e, k, ++*counter);
        if (link <= 0) continue;
        WalkSlot.end_type[lvl] = e->reversed == 1 ? 2 : 1;
        int32_t n = -1, leg = -1;
        follow_connection(number, link, &n, &leg);
        WalkSlot.neighbour[lvl] = n;
        WalkSlot.neighbour_leg[lvl] = leg;
        if (n <= 0) continue;
        make_current(n, mode);
        int r = 0;
        if (csmode == -2) {
            // The walk beyond a leg moves the reference. Putting it back gives every leg the tee's
            // own elevation to start from.
            const double saved = SolverControl.ReferenceElevation;
            r = can_solve(-2, counter, hops + 1, mode, number, n);
            SolverControl.ReferenceElevation = saved;
        } else if (csmode == -1) {
            // Done before the walk, so it also runs for a neighbour visited earlier, at which
            // can_solve turns back without doing this work.
            solver_seams().propagate_branch_change(head(), hops);
            r = can_solve(-1, counter, hops, mode, number, n);
        } else if (csmode <= -3 && csmode != -7) {
            if (csmode == -6) reset_solution_state(w.SolveLevel, 3);
            r = can_solve(csmode, counter, WalkSlot.hops[lvl], mode, number, n);
            WalkSlot.leg_result[lvl][k - 1] = r;
            if (csmode == -6) {
                if (r == -6) saw_six = true;
                fold_search_score(w.SolveLevel, r, &score);
            }
        } else {
            w.PathSign = WalkSlot.arriving_path[lvl];
            // The counter becomes the next csmode. In a count (csmode 0) it is not raised here, so
            // it must come in as 0 for the walk to keep counting beyond the tee.
            r = can_solve(*counter, counter, hops + 1, mode, number, n);
        }
        sum += r;
        make_current(number, 0);
        if (csmode == 0 && r == 0) --w.extra;
        if (csmode == -3 && r != 0) return f.leave(r, 30);
        // Every leg is searched from the same number of hops.
        if (csmode == -6) WalkSlot.hops[lvl] = WalkSlot.hops_copy[lvl];
        if (SolverControl.StopRequest) break;
    }
    if (csmode == -6) {
        reset_solution_state(w.SolveLevel, 3);
        if (w.SearchScoreStyle == 1) return f.leave(score + 800, 31);
        // A leg that answered -6 led to a tee already visited, and the score is halved for it: -20
        // gives -8 instead of -18.
        return f.leave((saw_six ? score / 2 : score) + 2, 31);
    }
    if (csmode == -3 || csmode == -7) return f.leave(0, 32);
    if (csmode == 0) return f.mode0_result(33);
    return f.leave(sum, 34);
}
}  // namespace

// One step of the walk, calling itself through branch_steps and tee_steps. A csmode below 0 picks
// the work done, 0 counts given against missing values, and above 0 is the path number to hand
// out. from is the element the walk came from, or -1 at the start.
int can_solve(int csmode, int32_t* counter, int hops, int mode, int32_t from, int32_t element) {
    if (!counter) counter = &g_leg_value_dummy;
    // Returns without leave, as nothing has been raised yet that would have to be lowered.
    if (!raise_walk_depth()) return 0;
    Frame f{csmode, mode, walk_slot()};
    const int lvl = f.lvl;
    // The slots are used again by later calls at the same depth, so what an earlier one left is
    // cleared before anything reads it.
    WalkSlot.leg_value[lvl] = kNotSet;
    WalkSlot.hops[lvl] = hops;
    WalkSlot.hops_copy[lvl] = hops;
    WalkSlot.end_type[lvl] = 1;
    WalkSlot.inlet_balanced[lvl] = 0;
    for (int k = 0; k < 4; ++k) WalkSlot.leg_result[lvl][k] = -1;
    WalkSlot.inlet_result[lvl] = 9999;
    WalkSlot.inlet_elevation[lvl] = WalkSlot.outlet_elevation[lvl] = 0;
    if (SolverControl.StopRequest) return f.leave(0, 1);
    // With a mode above 0, only the -6 search and the check valve marking (-10) in mode 1 go on;
    // other walks answer 1 at once.
    if (mode > 0 && csmode != -6 && !(mode == 1 && csmode == -10)) return f.leave(1, 1);
    NetworkElement* e = find_element_by_number(element);
    if (!e) return f.leave(0, 1);
    // In a count, an element met again closes a loop and is not walked a second time. It adds one
    // if it has a given value or is the branch being edited. SolveLevel is not yet raised for this
    // call, so 0 here means the outermost one.
    if (csmode == 0 && element_solution(e).visit_level > 0) {
        make_current(element, mode);
        if (e->kind <= 2 && given_status(head())) ++WalkState.extra;
        else if (Network.CurrentElement == WalkState.EditBranch) ++WalkState.extra;
        return f.leave(WalkState.SolveLevel == 0 && WalkState.extra < 0 ? 0 : 1, 1);
    }
    // Raised only after the early exits; the flag tells leave to take it back.
    ++WalkState.SolveLevel;
    f.raised_solve = true;
    if (e->kind == 1 || e->kind == 2) return branch_steps(f, e, counter, hops, from);
    if (e->kind >= 3 && e->kind <= 7) return tee_steps(f, e, counter, hops, from);
    return f.leave(0, 1);
}

// Repeats the walk with a depth limit growing from 8 while the answer is negative. With
// SearchDepthMax at 10, it tries 8, 9 and 10 at most. It runs at least once even if the maximum is
// below 8, and result holds the answer of the last try.
int can_solve_retry(int* result, int csmode, int32_t* counter, int hops, int mode, int32_t from, int32_t element) {
    WalkState.SearchDepthLimit = 8;
    int r = 0;
    do {
        r = can_solve(csmode, counter, hops, mode, from, element);
        if (result) *result = r;
        ++WalkState.SearchDepthLimit;
    } while (r < 0 && WalkState.SearchDepthLimit <= WalkState.SearchDepthMax && !SolverControl.StopRequest);
    return r;
}

// Checks the tees around the current element and returns 1 when branch sizes at one of them
// conflict. The walk loads other elements, so the starting one is loaded again, from the copy the
// caller names.
int check_tee_sizes(int copy) {
    const int32_t remembered = Network.CurrentElement;
    reset_solution_state(0, 3);
    // Holds the same value as the csmode, since a tee may pass the counter on as the mode.
    int32_t counter = -7;
    const int r = can_solve(-7, &counter, 0, 0, -1, remembered);
    Network.CurrentElement = 0;
    load_branch(remembered, copy);
    return r;
}
