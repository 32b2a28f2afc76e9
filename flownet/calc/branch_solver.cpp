// The branch solver: preparation walk, case selection, first estimate, the march and the
// iteration on the mass flow, and the results written back to the branch head.
#include "calc/branch_solver.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "calc/branch_change.h"
#include "calc/branch_devices.h"
#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "calc/friction.h"
#include "calc/network_coupling.h"
#include "calc/orifice.h"
#include "calc/compressible.h"
#include "calc/resistance.h"
#include "fluids/fluid_props.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"

// Finds the mass flow at which a walk through a branch's chain of components meets the values
// given on the branch head. solve_branch calls solve_branch_once, which prepares the chain, picks
// the parameter to meet, makes a first estimate, then alternates march and iteration_step until
// the flow settles or the search gives up; results then writes back to the head. Trial values live
// in the global BranchSolutionRecord, reached as S, so the head still shows what was given while S
// changes. As that record and BranchSolverState are shared by successive solves, one solve has to
// end before another starts.
BranchSolverStateRecord BranchSolverState;
BRANCH BranchSolutionRecord;

void reset_branch_solver_state() { BranchSolverState = BranchSolverStateRecord{}; }

void recalculate_record(BRANCH* rec) { calculate_along_branch(rec); }

namespace {

// Target parameter of each case.
constexpr int kTargetParam[14] = {0, 91, 15, 40, 13, 92, 91, 14, 39, 91, 91, 92, 1, 26};


// Keeps a computed value that happens to equal the unset marker from being read as missing: an
// elevation of -100 with a change of -27 gives -127, which is stored as -126.99995 instead.
double set_or_shift(double v) { return v == kNotSet ? -126.99995 : v; }

// An unset operand makes the difference unset, so the marker itself never enters the subtraction.
double diff_or_unset(double a, double b) { return is_set(a) && is_set(b) ? a - b : kNotSet; }

// The status matters as much as the value: given() tests the status, while is_set looks at the
// value alone, so a parameter can be set without being given.
void set_given(BRANCH* r, int id, double v) {
    set_param(r, id, v);
    r->status[id] = kStatusGiven;
}

bool given(const BRANCH* r, int id) { return r->status[id] == kStatusGiven; }

// The weight of a component in the work estimate of the progress display.
int work_weight(const BRANCH* k, int divisions, int ftype) {
    // Sections are counted only where march splits a component, which needs a size change (11
    // against 36) or an elevation change (46). The size change is tested first, so a component
    // with both counts size_divisions. Otherwise the weight is the component's count.
    const bool settings_count = !ProgramSettings.simple_method && ftype != 3 && k->kind != 9996 && k->kind != 9997;
    if (settings_count && divisions && get_param(k, 11) != get_param(k, 36)) return SolutionSettings.size_divisions;
    if (settings_count && divisions && get_param(k, 46) != 0.0) return SolutionSettings.elevation_divisions;
    return k->count;
}

// The lumped loss contribution of a component without its own K factor; -127 when it has none.
double kind_loss(BRANCH* k, double dref) {
    const double d = get_param(k, 11);
    // Refers a loss at diameter d to the diameter dref, since the velocity head goes with the
    // inverse fourth power of the diameter. With dref 4 and d 2 the factor is 16.
    const double scale = std::pow(dref / d, 4);
    switch (k->kind) {
    case 100: {
        double f = friction_factor(k->kind, d, get_param(k, 84));
        double len = get_param(k, 80);
        if (!is_set(f) || !is_set(len)) return kNotSet;
        // Dividing by 12 turns the diameter from inches into the feet of the length. With f 0.02,
        // length 100 and d 6 the loss is 100 * 0.02 / 0.5 = 4, before the scaling to dref.
        return (len * f / (d / 12.0)) * scale;
    }
    case 300: {
        double b = get_param(k, 72);
        double cd = orifice_coefficient(d, get_param(k, 36), b, get_param(k, 150), 1000000.0, k->sub_kind);
        if (!is_set(cd) || !is_set(b)) return kNotSet;
        double b4 = b * b * b * b;
        if (k->sub_kind < 320) return 1.0 / (cd * cd * b4);
        if (b >= 0.2 && b <= 0.7 && d == get_param(k, 36)) return (1.0 - b * b) / (cd * cd * b4);
        double x = 1.0 - (b * cd) * (b * cd);
        return x * x / (cd * cd * b4);
    }
    case 400: {
        double b = get_param(k, 72);
        if (!is_set(b)) return kNotSet;
        double b4 = b * b * b * b;
        double cd = 0.9975 / std::sqrt(1.0 - b4);
        return 1.0 / (cd * cd * b4);
    }
    case 1200:
    case 9996:
        return 0.0;
    case 9997:
        return 1e-12;
    default:
        // An unset result here makes the whole lumped sum in prepare unset, because a partial sum
        // would understate the resistance of the branch.
        return kNotSet;
    }
}

// The state of one solve. A fresh Solver is made for each run, so bounds and earlier trials do not
// leak from one branch to the next; what S points to is global and does outlive it.
struct Solver {
    BRANCH* head;
    BRANCH* S = &BranchSolutionRecord;
    BRANCH* first = nullptr;
    BRANCH* last = nullptr;
    // Direction of the march: 1 goes from first to last starting at the inlet values, 0 goes from
    // last to first starting at the outlet values. It also decides whether parameter 13 or 38
    // carries the trial flow.
    int t = 1;
    int ftype = 0;
    // Index into kTargetParam; 0 means that no target has been chosen.
    int c = 0;
    bool iterate = false;
    // Nonzero while the search bisects for the choking flow instead of following the target.
    int o = 0;
    // F and E bound the trial flow W from below and above. C is the upper end of the choke
    // bisection and bD its lower end. D and v hold the previous flow and ratio; m is the target
    // value and Z the value reached. The sign w tells whether Z rises (1) or falls (-1) with the
    // flow, and is 0 until two trials have been compared.
    double F = 0, E = 1e20, C = 0, bD = 0, D = 0, v = 0, w = 0, W = 0, m = 0, Z = 0, prevZ = 0;
    double ref_flow = 1.0;
    double dref = 0;
    // The head's end pressures as they stood before the solve; back_walk and finish_devices need
    // them after results has changed the head.
    double P1 = kNotSet, P2 = kNotSet;
    int iterations = 0;
    int work_done = 0, work_estimate = 0, threshold = 20;
    bool progress_shown = false;
    int show_progress = 0;
    int component_count = 0;
    DeviceMarks dev;
    double g = 0;

    double tol() const { return SolutionSettings.solution_tolerance; }
    int target() const { return kTargetParam[c]; }

    // Closes the progress display only if this solve opened it, so a display opened elsewhere
    // stays up.
    void finish() {
        if (progress_shown) network_coupling().close_progress();
        BranchSolverState.branch_solution_running = 0;
    }

    // Makes a flow the known input of S for the next march. Parameter 114 is set again first, and
    // the flow is marked as given at the end where the march starts, so that the change is
    // propagated from that value.
    void put_trial_flow(double flow) {
        W = flow;
        set_param_int(S, 114, ftype);
        if (t == 1) {
            set_given(S, 13, W);
            propagate_branch_change(S, 13);
        } else {
            set_given(S, 38, W);
            propagate_branch_change(S, 38);
        }
    }

    bool prepare();
    void select_case();
    bool first_estimate();
    // Returns false when the solution was given up (network abandonment).
    bool march();
    // Returns true when another march is wanted. False means either convergence or the end of the
    // search, and in both cases results uses the last march.
    bool iteration_step();
    void results();
    void back_walk();
};

// Links the components into a ring through the head, chains their elevations, sums their losses
// and copies the head into S. Returns false when the component counts add up to zero, as there is
// then nothing to march through.
bool Solver::prepare() {
    // The lower bound is the negative of the estimate, which leaves room for a solution with
    // reversed flow.
    F = -estimate_initial_flow(kNotSet, kNotSet, head);
    E = 1e20;
    ref_flow = 1.0;
    ftype = get_param_int(head, 114);
    const bool flow_given = has_given_flow(head) != 0;
    int divisions = flow_given ? (!is_set(get_param(head, 91)) && !is_set(get_param(head, 92)))
                               : (given(head, 91) || given(head, 92));
    dref = get_param(first, 11);
    set_param(head, 11, dref);
    set_param(head, 81, kNotSet);
    set_param(head, 83, kNotSet);
    double elevation = get_param(head, 12);
    P1 = get_param(head, 1);
    P2 = get_param(head, 26);
    first->previous = head;
    if (network_solution_active()) {
        // Within a network solution the flow may be known at one end only. It is copied to the
        // other, and kept as the reference flow handed to the coupling calls.
        if (!is_set(get_param(head, 13)) && is_set(get_param(head, 38))) {
            set_param(head, 13, get_param(head, 38));
            ref_flow = get_param(head, 38);
        } else if (is_set(get_param(head, 13))) {
            set_param(head, 38, get_param(head, 13));
            ref_flow = get_param(head, 13);
        }
        // With only the outlet pressure known, the march has to start at the outlet.
        if (is_set(P2) && !is_set(P1)) t = 0;
    }
    int count_sum = 0;
    double k_sum = 0.0;
    g = 0.0;
    for (BRANCH* k = first; !ends_component_walk(k); k = k->next) {
        set_param(k, 12, elevation);
        double dz = get_param(k, 46);
        // An unset change leaves the elevation as it was, so the component counts as level.
        if (is_set(dz)) elevation = set_or_shift(elevation + dz);
        set_param(k, 37, elevation);
        mark_blocked_component(head, k, dev);
        mark_device(head, k, dev, t, c, iterate);
        count_sum += k->count;
        work_estimate += work_weight(k, divisions, ftype);
        last = k;
        ++component_count;
        const double kf = get_param(k, 81), d = get_param(k, 11);
        // Once one component has no usable loss, g stays unset for the rest of the walk. Otherwise
        // it collects losses referred to dref, while k_sum below adds the K factors as they stand,
        // without scaling or count.
        if (g != kNotSet) {
            if (is_set(kf) && is_set(d))
                g += k->count * kf * std::pow(dref / d, 4);
            else {
                double x = is_set(d) ? kind_loss(k, dref) : kNotSet;
                g = x == kNotSet ? kNotSet : g + x;
            }
        }
        if (k_sum != kNotSet) k_sum = is_set(kf) ? k_sum + kf : kNotSet;
        // The head takes the first non-empty part 3 met along the chain, and later components do
        // not replace it.
        if (get_ext_file_name_part(head, 3)[0] == '\0') {
            std::string spec = ext_file_name_part(k, 3);
            if (!spec.empty()) set_ext_file_name_part(head, 3, spec.c_str());
        }
    }
    // Closing the ring lets a walk in either direction recognise its end by reaching the head.
    last->next = head;
    head->previous = last;
    set_param(head, 81, k_sum);
    set_param(head, 94, count_sum);
    if (count_sum == 0) return false;
    BranchSolverState.branch_solution_running = 1;
    set_param(head, 36, get_param(last, 36));
    set_param(head, 37, elevation);
    set_param(head, 46, diff_or_unset(elevation, get_param(head, 12)));
    if (!is_set(get_param(head, 91)) && is_set(get_param(head, 1)) && is_set(get_param(head, 26)))
        set_param(head, 91, set_or_shift(get_param(head, 1) - get_param(head, 26)));
    // S is reused from branch to branch, so the texts it owns are released and their pointers
    // cleared before the copy overwrites them.
    for (int n = 1; n <= 6; ++n) {
        release_owned_text(owned_text(*S, n));
        owned_text(*S, n) = nullptr;
    }
    copy_branch_record(S, head);
    // The copy brings the head's own links, so S is tied explicitly to both ends of the chain.
    S->next = first;
    S->previous = last;
    return true;
}

// Chooses the target, the march direction and whether to iterate. A value at the end where the
// march starts can be used directly; one at the far end is known only after the march and needs a
// search.
void Solver::select_case() {
    const bool flow_unset = get_param(head, 13) == kNotSet;
    if (dev.regulator_mode != 0) {
        recalculate_record(S);
    } else if (!has_given_flow(head) && !is_set(get_param(head, 91)) && !is_set(get_param(head, 92))) {
        if (network_solution_active() && ftype == 2) {
            recalculate_record(S);
            t = 0;
        }
    } else {
        recalculate_record(S);
        if (ftype == 1 && c == 0 && flow_unset) {
            // The tests that follow are not exclusive: a later match overwrites an earlier one, so
            // their order is the priority. For type 1, a given 40 wins over 39, and 39 over 91.
            if (given(head, 91)) c = dev.pump_present ? 6 : 1, iterate = true;
            if (given(head, 39)) c = 8, iterate = true;
            if (given(head, 40)) c = 3, iterate = true;
        }
        if (ftype == 2 && c == 0 && flow_unset) {
            if (given(head, 91)) c = dev.pump_present ? 6 : 1, t = 0, iterate = true;
            if (given(head, 14)) c = 7, t = 0, iterate = true;
            if (given(head, 15)) c = 2, t = 0, iterate = true;
        }
        if (ftype == 3 && get_ext_file_name_part(head, 1)[0] != '\0' && c == 0 && flow_unset) {
            if (is_set(get_param(head, 92))) c = 5, iterate = true;
            if (is_set(get_param(head, 91))) c = 6, iterate = true;
        }
        // A gas line whose two end pressures are given, and not its flow, is solved for the flow
        // that meets them, whatever flow a first estimate left in it: the fluid's preparation
        // works the line out once as one lumped component, and that flow, taken as known, missed
        // the outlet pressure by percents.
        if (c == 0 && (ftype == 1 || ftype == 2) && given(head, 1) && given(head, 26) && !has_given_flow(head) &&
            !network_solution_active() && dev.regulator_mode == 0) {
            c = dev.pump_present ? 6 : 1;
            iterate = true;
            if (ftype == 2) t = 0;
        }
        if (c == 0) {
            // A limit already reported by the recalculation of S starts the search in choke mode,
            // but only when no network items exist.
            if (S->limited_flow == 1 && network_item_count() == 0) o = 1, iterate = true;
            // These cases name a target without asking for iteration, so the branch is normally
            // marched once at the known flow. As above, the last match wins: 38 beats 40, 39, 15
            // and 14.
            if (given(head, 14)) c = 7;
            if (given(head, 15)) c = 2;
            if (given(head, 39)) c = 8;
            if (given(head, 40)) c = 3;
            if (given(head, 38)) c = 1;
            if (c == 0 && is_set(get_param(head, 13))) c = 4;
            if (ftype == 2) t = 0;
        }
    }
    // Comes last because a fixed-flow device overrides the case, direction and iteration chosen
    // above, unless a regulator mode is active.
    if (dev.fixed_flow && dev.regulator_mode == 0) {
        c = 7;
        t = 1;
        iterate = false;
    }
    if (o)
        work_estimate *= 22;
    else if (iterate)
        work_estimate *= 20;
    // The display opens only for estimates above this figure. A type 1 branch in a network needs
    // more than 8 * 30 = 240, a type 3 branch of WATER outside one more than 20 / 2 = 10.
    threshold = (ftype == 1 || ftype == 2) ? 8 : 20;
    if (std::string(get_ext_file_name_part(head, 1)) == "WATER") threshold /= 2;
    if (network_item_count() != 0) threshold *= 30;
    if (!simultaneous_method() && network_coupling().progress_value() < 0 && work_estimate > threshold &&
        show_progress) {
        network_coupling().open_progress();
        network_coupling().set_progress(0);
        network_coupling().pump_waiting_messages();
        progress_shown = true;
    }
}

// Treats the branch as one lumped loss g to get a starting flow. Returns false when that gives no
// flow, and the caller then drops the iteration and marches once.
bool Solver::first_estimate() {
    m = get_param(head, target());
    // A tiny positive loss replaces zero, so a chain without resistance still has a usable K.
    if (g == 0.0) g = 1e-12;
    set_param(S, 81, g);
    set_solved_k_field(head, g);
    recalculate_record(S);
    if (c == 6 && is_set(get_param(S, 92)) && get_param(S, 92) < 0 && !dev.pump_present)
        BranchSolverState.no_solution_flag = 1;
    const double s13 = get_param(S, 13);
    if (is_set(s13) || (dev.pump_present && (c == 5 || c == 6)) || dev.regulator_mode != 0) {
        // Without a pump the upper limit is twice the lumped flow, and the first trial is 0.82 of
        // that: a lumped flow of 100 gives C = E = 200 and W = 164. With a pump the limit comes
        // from the pump instead.
        C = dev.pump_present ? pump_limit_mass_flow(head, dev) : 2.0 * s13;
        E = dev.regulator_mode != 0 ? estimate_initial_flow(kNotSet, kNotSet, head) : C;
        if (S->limited_flow == 1 && network_item_count() == 0) o = 1;
        W = dev.regulator_mode != 0 ? 0.001 * 0.82 * E : 0.82 * E;
        set_given(S, 13, W);
        propagate_branch_change(S, 13);
        return true;
    }
    return false;
}

// Calculates the components one after another, each starting from its neighbour's result, and
// gathers the outcome in S. If a component cannot take the trial flow, the flow is changed and the
// whole chain starts again, since results already passed along belong to the old flow.
bool Solver::march() {
    auto& net = network_coupling();
    bool restart = true;
    while (restart) {
        restart = false;
        ResistanceFlags.flow_range_flag = 0;
        ResistanceFlags.size_range_flag = 0;
        reset_pump_limit_state();
        CurrentFluid.fluid_table_limit_flag = 0;
        // Only the block at the starting end is loaded from S; the other end is filled as the
        // march arrives there.
        if (t == 1) {
            copy_inlet_block(S, first, 1);
            if (dev.regulator_mode != 0) set_param(first, 1, get_param(head, 1));
        } else {
            copy_outlet_block(S, last, 1);
            if (dev.regulator_mode != 0) set_param(last, 26, get_param(head, 26));
        }
        g = 0.0;
        int ahead = component_count;
        for (BRANCH* k = t == 1 ? first : last; k != head && !ends_component_walk(k);) {
            CurrentFluid.fluid_table_limit_flag = 0;
            // Cleared before each component, so that a slope read below was raised by this
            // component and not by an earlier one.
            ResistanceFlags.capped_dp_slope = 0.0;
            preset_control_valve(k);
            preset_blocked_component(head, k, dev);
            if (!couple_before_component(head, k, dev, t, ref_flow, progress_shown)) return false;
            // Whole components are calculated in one go; those with a change of elevation or size
            // are divided, because conditions vary along them.
            const bool whole = ftype == 3 || ProgramSettings.simple_method ||
                               (get_param(k, 46) == 0.0 && get_param(k, 11) == get_param(k, 36));
            if (whole) {
                recalculate_record(k);
                couple_after_component(k, false);
            } else {
                calculate_with_area_change(t, k, &work_done, work_estimate, threshold, show_progress);
                couple_after_component(k, true);
            }
            post_blocked_component(head, k, dev);
            --ahead;
            if (!couple_choke(head, k, ahead, t, ref_flow, progress_shown)) return false;
            if (work_estimate > threshold) {
                work_done += work_weight(k, 1, ftype);
                if (progress_shown) {
                    net.set_progress(work_done * 100 / work_estimate);
                    net.pump_waiting_messages();
                }
            }
            const double kflow = get_param(k, t == 1 ? 13 : 38);
            const double slope = ResistanceFlags.capped_dp_slope;
            const bool limits_given = given(head, 91) || given(head, 92);
            // The sign of the capped slope tells which way the flow must go. The range flag counts
            // only if 91 or 92 is given, as the flow is then free to move.
            const bool too_big = slope > 0 || (ResistanceFlags.flow_range_flag == 2 && limits_given);
            const bool too_small = slope < 0 || (ResistanceFlags.flow_range_flag == 1 && limits_given);
            // Restarts and iteration steps draw on the same count. Once it passes the maximum, the
            // march runs to its end regardless and iteration_step stops the search.
            const bool can_restart = iterations <= SolutionSettings.max_iterations;
            if ((too_big || too_small) && can_restart) {
                double next;
                if (too_big) {
                    // The failing flow becomes the new upper bound. At 100 the next trial is 90,
                    // but with F at 95 that would fall outside, so the middle, 97.5, is taken.
                    E = kflow;
                    next = 0.9 * kflow;
                    if (next < F) next = (F + E) / 2;
                } else {
                    // The mirror case raises the lower bound. At 100 the next trial is 105, or 101
                    // when E is 102.
                    F = kflow;
                    next = 1.05 * kflow;
                    if (next > E) next = (F + E) / 2;
                }
                put_trial_flow(next);
                ++iterations;
                g = 0.0;
                o = 0;
                ResistanceFlags.flow_range_flag = 0;
                work_estimate = static_cast<int>(work_estimate * 1.1);
                restart = true;
                break;
            }
            if (k->limited_flow == 1 && !network_solution_active() && can_restart) {
                // A choked branch that had no target now gets its known flow as one, so
                // iteration_step can tell whether that flow is reachable.
                if (c == 0 && is_set(get_param(head, 13))) {
                    c = 4;
                    m = get_param(head, 13);
                }
                // C becomes the smallest flow seen to choke; near zero it has not been set yet, so
                // W is taken. The next trial halves the gap to bD, the largest flow that passed:
                // with bD 0 and C 164 it is 82.
                if (W < C || std::fabs(C) < 1e-12) C = W;
                put_trial_flow((C + bD) / 2);
                iterate = true;
                o = 1;
                ++iterations;
                restart = true;
                break;
            }
            const double kf = get_param(k, 81);
            if (is_set(kf)) {
                const double kk = std::pow(dref / get_param(k, 11), 4) * kf;
                // On a component, 94 holds its loss referred to dref; on the head the same
                // parameter holds the sum of the counts.
                set_param(k, 94, kk);
                // Kinds 1200 and 9996 neither add to g nor make it unset, in line with the zero
                // loss they have in kind_loss.
                if (g != kNotSet && k->kind != 1200 && k->kind != 9996) g += k->count * kk;
            } else if (g != kNotSet && k->kind != 1200 && k->kind != 9996) {
                g = kNotSet;
            }
            if (t == 1) {
                // The last component has no neighbour to feed, so its outlet goes to S. Leaving by
                // break keeps restart false and ends the march.
                if (k == last) {
                    carry_outlet_to_branch(k, S, head, 1);
                    break;
                }
                pass_outlet_to_inlet(k, k->next, 1);
                k = k->next;
            } else {
                if (k == first) {
                    carry_inlet_to_branch(k, S, head, dev.regulator_mode);
                    break;
                }
                pass_inlet_to_outlet(k, k->previous, 1);
                k = k->previous;
            }
        }
    }
    if (g == 0.0) g = 1e-12;
    set_param(S, 81, g);
    set_param(S, 91, diff_or_unset(get_param(S, 1), get_param(S, 26)));
    if (ftype == 3) {
        // For type 3 the totals are sums over the components, replacing the plain end-pressure
        // difference set just above.
        sum_branch_parameter(S, 92);
        sum_branch_parameter(S, 91);
        const bool missing92 = !is_set(get_param(S, 92)), missing91 = !is_set(get_param(S, 91));
        if (missing92 || missing91) {
            if (c == 5 || c == 6) {
                set_param(S, 13, kNotSet);
                propagate_branch_change(S, 13);
                derive_dependent_parameters(head, c == 5 ? 92 : 91, 0);
            }
            // Without the totals there is no value to compare with the target, so searching on
            // would be pointless.
            if (dev.regulator_mode == 0) iterate = false;
        }
    }
    if (dev.regulator_mode == 1) set_param(S, 1, get_param(head, 1));
    if (dev.regulator_mode == 2) set_param(S, 26, get_param(head, 26));
    return true;
}

// Compares the march with the target and sets the next trial flow. The ratio r stands for trial
// flow over needed flow: 1 is a match, above 1 asks for less flow and below 1 for more.
bool Solver::iteration_step() {
    ++iterations;
    if (iterations > SolutionSettings.max_iterations) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "BRULES The solution to the branch does not converge at W=%f.  This is not a normal "
                      "condition.  If possible, please send this problem to Trevane, Incorporated for further "
                      "analysis.",
                      get_param(S, 13));
        const double w13 = get_param(S, 13);
        if (!network_solution_active() && !BenchmarkRun.active && is_set(w13) && std::fabs(w13) > 1e-12)
            plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
        write_diagnostic_log(text, kLogBranchRules);
        return false;
    }
    // Brings the derived parameters of S up to date with the marched values before the target is
    // read from it.
    if (!dev.pump_present) {
        S->fluid_changed = 0;
        recalculate_record(S);
    }
    Z = get_param(S, target());
    if (o) {
        // While the target is not exceeded, or m is 0, choking governs and the flow is pushed up
        // towards C. The bisection ends when the gap is under 5 percent of the tolerance: with a
        // tolerance of 0.001 and C 100, bD must be above 99.995.
        if (m == 0.0 || Z <= m) {
            if ((C - bD) / C < 0.05 * tol()) {
                if (!(simultaneous_method() && network_solution_active())) S->limited_flow = 1;
                return false;
            }
            bD = W;
            put_trial_flow((C + bD) / 2);
            return true;
        }
        // The target was passed at a flow that does not choke, so the ordinary search takes over.
        o = 0;
    }
    if (W > bD) bD = W;
    // Found once, on the second trial, while D and prevZ still hold the first one.
    if (w == 0 && v != 0) w = ((Z <= prevZ && W <= D) || (Z > prevZ && W > D)) ? 1 : -1;
    // At the lower bound, with the target still calling for less flow, no flow in range can meet
    // it.
    if (c == 6 && W == F) {
        if ((w > 0 && Z - m > 0.01) || (w < 0 && m - Z > 0.01)) BranchSolverState.no_solution_flag = 1;
    }
    // At the upper bound, with more flow still needed, the bound is doubled. Only beyond 1e12 is
    // the branch flagged as having no solution.
    if ((c == 6 || c == 1) && W == E) {
        if ((w > 0 && m - Z > 0.01) || (w < 0 && Z - m > 0.01)) {
            E = 2 * E;
            if (E > 1e12) BranchSolverState.no_solution_flag = 1;
        }
    }
    double r;
    if (given(head, 91) && ftype != 3 && ProgramSettings.gas_method == 1 && ProgramSettings.simple_method == 1) {
        r = simple_adiabatic_flow_ratio(get_param(head, 91), get_param(head, 1), S, first);
    } else if (c == 6 || (c == 5 && dev.pump_present)) {
        if (std::fabs(Z - m) < tol()) {
            r = 1;
        } else if (w < 0) {
            if (Z > m) {
                // This equals W / E, so dividing the flow by it aims at the upper bound. With W 82
                // and E 100 it is 0.82, leading back to 100.
                r = 1 - (E - W) / E;
                F = W;
            } else {
                // Grows with the distance from the lower bound: W 100 and F 50 give 1.5, and W
                // becomes the new upper bound.
                r = (W - F) / W + 1;
                E = W;
            }
        } else if (Z > m) {
            if (w == 0) {
                // On the first trial the response sign is unknown, so a fixed moderate reduction
                // is used and neither bound is moved.
                r = 1.2;
            } else {
                r = (W - F) / W + 1;
                E = W;
            }
        } else if (Z < m) {
            r = 1 - (E - W) / E;
            if (w > 0) F = W;
        } else {
            r = 1;
        }
    } else if (c == 1) {
        // Where the drop goes with the square of the flow, a square root would make the full
        // correction; the fourth root makes a gentler one. A drop 16 times too large gives r = 2.
        r = std::fabs(Z - m) >= 1e-12 ? std::pow(std::fabs(Z / m), 0.25) : 1.0;
    } else if ((Z > 0 && m > 0) || (Z < 0 && m < 0)) {
        r = std::sqrt(Z / m);
    } else {
        // Opposite signs mean the flow runs the wrong way. The negative ratio reverses it: Z 4 and
        // m -1 give about -2, so a flow of 100 becomes -50.
        r = -std::sqrt(std::fabs(Z / m + 1e-12));
    }
    if (dev.pump_present && pump_limit_reached(head, dev, F, E, Z, m, tol())) return false;
    if (std::fabs(r - 1) < tol()) return false;
    double next;
    if (v == 0) {
        D = W;
        prevZ = Z;
        if (r == 0) return true;
        next = D / r;
        if (std::fabs(next) < 1e-12) next = 1e-12;
        // The first correction rests on a single point and could overshoot, so it is capped at C.
        if (next > C) next = C;
    } else {
        const bool dp_target = target() == 91 || (c == 5 && dev.pump_present);
        // For pressure targets, ratios on both sides of 1 bracket the answer, and the middle of
        // the two flows is taken instead of interpolating.
        if (dp_target && ((r > 1 && v < 1) || (r < 1 && v > 1)))
            next = (W + D) / 2;
        else if (r == v)
            next = r == 0 ? D * 0.5 : D / r;
        else
            next = D + (W - D) * (1 - v) / (r - v);
        if (next > E) next = E;
        if (next < F) next = F;
        // A flow of exactly zero would break the ratios formed with W and D in the next step.
        if (std::fabs(next) < 1e-12) next = 1e-12;
        D = W;
    }
    v = r;
    put_trial_flow(next);
    return true;
}

// Writes the last march back to the head. Given values are kept unless the branch is choked,
// because a choked branch cannot be held to them.
void Solver::results() {
    if (dev.fixed_flow) {
        if (!is_set(P1) && is_set(get_param(S, 1))) P1 = get_param(S, 1);
        if (!is_set(P2) && is_set(get_param(S, 26))) P2 = get_param(S, 26);
    }
    head->control_block[17] = CurrentFluid.fluid_table_limit_flag;
    const bool choked = S->limited_flow == 1;
    if (is_set(get_param(S, 13))) {
        // When the simultaneous method has equations, the flows on the head are left alone at this
        // point.
        const bool keep_flows = simultaneous_method() && network_coupling().equation_count() != 0;
        if (!keep_flows) {
            if (!given(head, 13) || choked) set_param(head, 13, get_param(S, 13));
            if (!given(head, 38) || choked) set_param(head, 38, get_param(S, 38));
        }
        // Makes both ends carry the same mass flow. A given value wins; otherwise the end where
        // the march started supplies it.
        if (t == 0) {
            if (given(head, 13))
                set_param(head, 38, get_param(head, 13));
            else if (is_set(get_param(head, 38)))
                set_param(head, 13, get_param(head, 38));
            else {
                set_param(head, 13, get_param(S, 38));
                set_param(head, 38, get_param(S, 38));
            }
        } else {
            if (given(head, 38))
                set_param(head, 13, get_param(head, 38));
            else if (is_set(get_param(head, 13)))
                set_param(head, 38, get_param(head, 13));
            else {
                set_param(head, 13, get_param(S, 13));
                set_param(head, 38, get_param(S, 13));
            }
        }
        // These are cleared so that the recalculation of the head below does not meet values
        // belonging to the old flow.
        for (int p : {14, 15, 34, 17, 39, 40})
            if (!given(head, p) || choked) set_param(head, p, kNotSet);
        set_param(head, 81, get_param(S, 81));
    }
    if (ftype == 3) {
        if (!given(head, 92) || dev.pump_present) {
            set_param(head, 92, get_param(S, 92));
            // The frictional pressure drop is the head loss in psi: left from an earlier march it
            // would contradict the new head loss, so it is derived again from it.
            if (!given(head, 44)) set_param(head, 44, kNotSet);
        }
        if (!given(head, 91) || dev.pump_present) {
            set_param(head, 91, get_param(S, 91));
            if (!given(head, 26) || dev.pump_present) set_param(head, 26, get_param(S, 26));
        }
    } else if (ftype == 1) {
        for (int p : {25, 28, 29, 30}) set_param(head, p, get_param(S, p));
        // A given end pressure that a network solution released as its target takes the marched
        // value: left unset, the head's own calculation would fill it from the branch's lumped K,
        // which for a gas is not what the components give (accelerations, expansion), and the
        // solution would meet the target with the component chain ending elsewhere.
        if (!given(head, 26) || choked || !is_set(get_param(head, 26))) set_param(head, 26, get_param(S, 26));
    } else if (ftype == 2) {
        for (int p : {0, 3, 4, 5}) set_param(head, p, get_param(S, p));
        if (!given(head, 1) || choked || !is_set(get_param(head, 1))) set_param(head, 1, get_param(S, 1));
    }
    if (ftype == 0 || ftype == 1 || ftype == 2) {
        if ((choked || !given(head, 91)) && is_set(get_param(head, 1)) && is_set(get_param(head, 26)))
            set_param(head, 91, get_param(head, 1) - get_param(head, 26));
        set_param(head, 42, get_param(first, 42));
        set_param(head, 43, get_param(last, 43));
    }
    if (choked) {
        // Runs before the statuses are lowered below, so the head is worked out while its given
        // values still count as given.
        recalculate_record(head);
        if (!has_given_flow(head)) {
            if (ftype == 2 && given(head, 1)) {
                // With no flow given, the far-end pressure has to yield to choking: it becomes a
                // result and is passed to the component at that end.
                head->status[1] = kStatusComputed;
                set_param(first, 1, get_param(head, 1));
            }
            if (ftype == 1 && given(head, 26)) {
                head->status[26] = kStatusComputed;
                set_param(last, 26, get_param(head, 26));
            }
        }
        for (int p : {91, 13, 14, 15, 34, 17, 38, 39, 40})
            if (given(head, p)) head->status[p] = kStatusComputed;
        if (!(simultaneous_method() && network_solution_active())) head->limited_flow = 1;
    } else {
        head->fluid_changed = 0;
        recalculate_record(head);
    }
}

// Fills in pressures when only the outlet pressure was known but the march ran from the inlet.
// Going upstream, each inlet is the outlet plus the drop: outlet 50 with drops 3 and 2 gives 53,
// then 55. An unset drop leaves everything upstream of it unset.
void Solver::back_walk() {
    set_param(head, 26, P2);
    for (BRANCH* k = last; k && k != head && !ends_component_walk(k); k = k->previous) {
        set_param(k, 1, is_set(get_param(k, 26)) && is_set(get_param(k, 91))
                            ? get_param(k, 26) + get_param(k, 91)
                            : kNotSet);
        if (k == first) break;
        set_param(k->previous, 26, get_param(k, 1));
    }
    set_param(head, 1, get_param(first, 1));
    set_param(head, 91, diff_or_unset(get_param(head, 1), get_param(head, 26)));
}

}  // namespace

namespace {

// Runs one complete solve. Each way out has to call end_busy, so that the busy state taken at the
// start is handed back.
void solve_branch_once(BRANCH* head, int show_progress) {
    auto& ms = model_seams();
    const int previous_busy = ms.begin_busy ? ms.begin_busy(400) : 0;
    auto end_busy = [&] {
        if (ms.end_busy) ms.end_busy(previous_busy);
    };
    network_coupling().set_current_tee_leg(1);
    Solver s;
    s.head = head;
    s.show_progress = show_progress;
    s.first = head->next;
    // A branch without components has nothing to march, so the head's own calculation is enough.
    if (!s.first || s.first->kind == 10) {
        recalculate_record(head);
        BranchSolverState.branch_solution_running = 0;
        end_busy();
        return;
    }
    if (is_tee_leg_item(s.first)) {
        BranchSolverState.branch_solution_running = 0;
        end_busy();
        return;
    }
    if (!s.prepare()) {
        BranchSolverState.branch_solution_running = 0;
        end_busy();
        return;
    }
    s.select_case();
    // Must be decided before the march and results, which can fill the inlet pressure and hide
    // that it was unknown.
    const bool back_walk_after =
        is_set(get_param(head, 26)) && !is_set(get_param(head, 1)) && s.t == 1 && s.dev.regulator_mode == 0;
    if (s.iterate && !s.first_estimate()) s.iterate = false;
    // Read back from S because the estimate marks parameter 13, while a march from the outlet
    // works with 38.
    s.W = get_param(s.S, s.t == 1 ? 13 : 38);
    for (;;) {
        // The solution was given up, so nothing from this march is written to the head.
        if (!s.march()) {
            BranchSolverState.last_iteration_count = s.iterations;
            end_busy();
            return;
        }
        // A restart inside march may have changed the trial flow, and iteration_step needs the
        // flow that was actually marched.
        s.W = get_param(s.S, s.t == 1 ? 13 : 38);
        if (!s.iterate || !s.iteration_step()) break;
    }
    BranchSolverState.last_iteration_count = s.iterations;
    s.results();
    // A choked result keeps its marched pressures, since adding the drops back from the outlet
    // would overwrite them.
    if (back_walk_after && s.S->limited_flow != 1) s.back_walk();
    if (is_set(get_param(head, 26)) && !is_set(get_param(s.last, 26))) set_param(s.last, 26, get_param(head, 26));
    finish_devices(head, s.first, s.last, s.dev, s.P1, s.P2, s.dref);
    s.finish();
    end_busy();
}

bool is_pressure_regulator(const BRANCH* k) {
    return k->kind == 1300 && (k->sub_kind == 1 || k->sub_kind == 1310);
}

}  // namespace

void solve_branch(const plat::Window*, BRANCH* head, int show_progress, int) {
    solve_branch_once(head, show_progress);
    // A pressure or back-pressure regulator passes no flow against itself: when its set pressure
    // cannot be held between the branch's end pressures (a pressure regulator set below the
    // pressure downstream, a back-pressure regulator set above the pressure upstream) the only
    // solution the march finds runs backward and climbs the pressure across the regulator. The
    // regulator then stays shut, and the branch is solved again as blocked by it.
    if (network_solution_active()) return;
    const double flow = get_param(head, 13);
    // Only a flow that is set and negative calls for a second solve; an empty chain has no
    // regulator to shut.
    if (!is_set(flow) || flow >= 0.0 || !head->next || head->next->kind == 10) return;
    std::vector<std::pair<BRANCH*, double>> closed;
    // The openings are remembered so they can be put back; regulators already shut are passed
    // over, and if none is open the backward result stands.
    for (BRANCH* k = head->next; k && k != head && !ends_component_walk(k); k = k->next)
        if (is_pressure_regulator(k) && k->opening > 0.0) closed.push_back({k, k->opening});
    if (closed.empty()) return;
    for (auto& [k, opening] : closed) k->opening = 0.0;
    // The components' results of the backward solution are cleared, as a change of the branch
    // clears them, so that none of them is taken for a given value.
    for (BRANCH* k = head->next; k && k != head && !ends_component_walk(k); k = k->next)
        derive_dependent_parameters(k, 1110, 0);
    solve_branch_once(head, show_progress);
    // The shut state served only for the second solve, so the model gets its own openings back.
    for (auto& [k, opening] : closed) k->opening = opening;
}

// The id loops of the two carries are unrolled: each id is then a constant and reaches its field.
void carry_outlet_to_branch(BRANCH* s, BRANCH* d, BRANCH* h, int m) {
    set_param(d, 25, get_param(s, 25));
    if (m != 0 && get_param_int(d, 114) == 1 && ProgramSettings.gas_method == 0) set_param(d, 25, kNotSet);
    if (m != 2) {
        double p = get_param(s, 26);
        // During a network solution an unset pressure does not erase the one already in d.
        if (!(network_solution_active() && !is_set(p))) set_param(d, 26, p);
    }
    #pragma GCC unroll 16
    for (int p : {28, 29, 30, 31, 32, 33, 37}) set_param(d, p, get_param(s, p));
    if (m != 0) {
        #pragma GCC unroll 16
        for (int p : {38, 39, 40, 43}) set_param(d, p, get_param(s, p));
    } else {
        int ft = get_param_int(s, 114);
        set_param_int(d, 114, ft == 1 ? 2 : ft);
    }
    // Comes after d has taken the marched pressure, so d keeps the computed value for the
    // iteration while the component shows the given one.
    if (given(h, 26)) set_param(s, 26, get_param(h, 26));
    if (get_ext_file_name_part(d, 1)[0] == '\0') {
        std::string name = ext_file_name_part(s, 1);
        set_ext_file_name_part(d, 1, name.c_str());
    }
    // Parameter 9 is copied unless that would replace a set value with an unset one.
    if (!(is_set(get_param(d, 9)) && !is_set(get_param(s, 9)))) set_param(d, 9, get_param(s, 9));
}

// The inlet counterpart, used when the march ends at the first component.
void carry_inlet_to_branch(BRANCH* s, BRANCH* d, BRANCH* h, int regulator_mode) {
    set_param(d, 0, get_param(s, 0));
    if (get_param_int(d, 114) == 2 && ProgramSettings.gas_method == 0) set_param(d, 0, kNotSet);
    set_param(d, 1, get_param(s, 1));
    #pragma GCC unroll 16
    for (int p = 3; p <= 8; ++p) set_param(d, p, get_param(s, p));
    if (!(is_set(get_param(d, 9)) && !is_set(get_param(s, 9)))) set_param(d, 9, get_param(s, 9));
    #pragma GCC unroll 16
    for (int p : {12, 13, 14, 15, 42, 24, 48}) set_param(d, p, get_param(s, p));
    // Outside type 2, a given inlet pressure on the head replaces the marched one, except in
    // regulator mode 2.
    if (get_param_int(d, 114) != 2 && given(h, 1) && regulator_mode != 2) set_param(d, 1, get_param(h, 1));
    set_param_text(d, 88, get_param_text(s, 88));
    set_param_text(d, 89, get_param_text(s, 89));
    set_param(d, 66, get_param(s, 66));
    if (get_ext_file_name_part(d, 1)[0] == '\0') {
        std::string name = ext_file_name_part(s, 1);
        set_ext_file_name_part(d, 1, name.c_str());
    }
}

// Ratio of the current flow to the one that gives the drop dpg, allowing for gas expansion. Flow
// goes with the root of the drop times an expansion term falling linearly with it, so y alone
// would not do. With f 0.6, x 0.1 and y 1.21 the result is about 0.915, raising the flow by some 9
// percent; y = 1 gives exactly 1.
double simple_adiabatic_flow_ratio(double dpg, double p, BRANCH* r, BRANCH* k1) {
    const double k = get_param(r, 9);
    const double f = 2.0 * expansion_factor_slope(k1->kind, get_param(k1, 81) * k1->count, k);
    const double x = get_param(k1, 91) / p;
    const double y = dpg / get_param(r, 91);
    return 1.0 / std::sqrt(((1.0 - y * f * x) * y) / (1.0 - f * x));
}
