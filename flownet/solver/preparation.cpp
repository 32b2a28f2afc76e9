// Network preparation, the leg choice and the post-solution walk.
#include "solver/preparation.h"

#include <memory>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "model/status_check.h"
#include "platform/msgbox.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/solution_check.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"
#include "solver/progress.h"

ComponentLimitFlags ComponentLimits;

namespace {
BRANCH* head() { return &current_branch_head; }
int busy(int level) { return model_seams().begin_busy ? model_seams().begin_busy(level) : 0; }
void unbusy(int previous) {
    if (model_seams().end_busy) model_seams().end_busy(previous);
}
void load_fresh(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
}
int working_copy() { return 0; }

void new_registration_pass(NetworkElement* e, int32_t* pass, bool change_p) {
    ElementSolution& s = element_solution(e);
    auto& w = WalkState;
    if (static_cast<int32_t>(s.pass_number) != w.FluidPass || w.FluidPass == 0) {
        if (s.pass_number != 0) w.FluidPass = static_cast<int32_t>(s.pass_number);
        else {
            w.FluidPass = w.FluidPass + 1;
            if (change_p) *pass = w.FluidPass;
        }
        reset_solution_states({{working_copy(), 7}, {working_copy(), 10}});
        int32_t counter = 1;
        can_solve(-8, &counter, 1, working_copy(), -1, e->number);
    }
    element_solution(e).pass_number = w.FluidPass;
}
}  // namespace

void propagate_fluid_state() {
    auto& w = WalkState;
    const int previous = busy(22);
    const int32_t s_branch = Network.CurrentElement;
    NetworkElement* se = find_element_by_number(s_branch);
    int32_t pass = se ? static_cast<int32_t>(element_solution(se).pass_number) : 0;
    reset_solution_state(0, 0);
    int32_t counter = 1;
    const int32_t found = can_solve(-3, &counter, 1, 0, -1, s_branch);
    if (found <= 0) {
        load_fresh(s_branch, working_copy());
        return unbusy(previous);
    }
    w.FluidStateSource = found;
    load_fresh(found, 0);
    BRANCH* h = head();
    const int code = h->fluid_type;
    if (code == 3) {
        // A change at the source's fluid node (its end pressure typed in, its fluid edited)
        // clears the inlet state, and for water the properties it is taken from: that state, not
        // the cleared one, is the network's. A recalculation takes the state from the fluid's
        // properties before it works them out (the water's from its temperature and pressure),
        // so a second one is needed when the first had to work them out.
        auto state_missing = [&] {
            return h->fluid_changed == 1 || !is_set(get_param(h, 3)) || !is_set(get_param(h, 5));
        };
        if (state_missing()) {
            for (int k = 0; k < 2 && state_missing(); ++k) {
                h->fluid_changed = 1;
                recalculate_branch(h, 0);
            }
            store_branch(found, 0);
        }
        w.fluid_temperature = get_param(h, 0);
        w.fluid_density = get_param(h, 3);
        w.fluid_viscosity = get_param(h, 5);
        w.fluid_file = get_ext_file_name_part(h, 1);
        w.FluidStateCode = 3;
    } else if (code == -127 || code == 0) {
        load_fresh(s_branch, working_copy());
        return unbusy(previous);
    } else {
        h->fluid_changed = 1;
        recalculate_branch(h, 0);
        solver_seams().solve_branch(nullptr, h, 0, 0);
        store_branch(found, 0);
        w.FluidStateCode = code;
        w.fluid_file = get_ext_file_name_part(h, 1);
        w.fluid_molecular_weight = get_param(h, 48);
    }
    reset_solution_state(0, 0);
    counter = 1;
    can_solve(-4, &counter, 1, 0, -1, found);
    ++SolverControl.SolveActive;
    load_fresh(s_branch, working_copy());
    reset_solution_state(0, 3);
    reset_solution_state(working_copy(), 9);
    clear_loop_flags();
    if (SolverControl.CalculationsEnabled) {
        // The starting flows are calculated with a solution active: a branch meets an end value
        // the user gave as its target, and where it misses it the value reached is left in the
        // user's place. Put back below, or the solution to come takes it for the user's value.
        std::vector<GivenValue> given = network_given_values();
        counter = 1;
        can_solve(1, &counter, 1, working_copy(), -1, s_branch);
        number_loops(1, s_branch);
        reset_solution_state(working_copy(), 10);
        counter = 1;
        can_solve(-8, &counter, 1, working_copy(), -1, s_branch);
        for_each_network_element([&](NetworkElement* e) {
            if (SolverControl.StopRequest || static_cast<int32_t>(element_solution(e).pass_number) != pass) return;
            if (e->kind <= 2) {
                new_registration_pass(e, &pass, true);
                load_fresh(e->number, working_copy());
                start_branch_flow(e->number, 1);
            } else if (e->kind <= 7) {
                load_fresh(e->number, working_copy());
                for (int k = 1; k <= 4; ++k) {
                    if (e->links[k - 1] < 0) continue;
                    BRANCH* item = branch_item(k);
                    if (!item) continue;
                    auto scratch = new_branch_copy(item);
                    if (has_specified_flow_or_pressure(scratch.get(), 1)) {
                        solver_seams().solve_tee(working_copy(), 0, nullptr, 0, e->number, scratch.get(), 0);
                        if (Network.CurrentElement != e->number) load_fresh(e->number, working_copy());
                    }
                }
            }
        });
        // The given flows carried over the tees marked the legs they passed done, before any
        // junction had its pressure. The starting flows that follow are the calculation that
        // reaches the loops: a supply whose flow the deliveries fixed must be let in at its tee,
        // or the loops beyond it are left for a calculation outside the preparation, which
        // searches them with no solution running and registers nothing. Only a command's own
        // calculation lets them go: one started inside another's walk (a repaired network's end
        // joined twice starts one at every exchange) keeps the junctions as that walk left them,
        // or every level of the nesting walks the whole network again.
        if (SolverControl.CalcNesting == 0) reset_solution_state(working_copy(), 2);
        number_loops(2, s_branch);
        for_each_network_element([&](NetworkElement* e) {
            if (SolverControl.StopRequest || e->kind > 2 ||
                static_cast<int32_t>(element_solution(e).pass_number) != pass)
                return;
            new_registration_pass(e, &pass, false);
            load_fresh(e->number, working_copy());
            start_branch_flow(e->number, 0);
        });
        // The starting flows mark the tee legs they passed as done, as a solution's pass does.
        // The calculation that follows is no pass of that solution: a leg left marked would turn
        // away the pressure it brings, and a tree whose flows the free-end balance has closed
        // would keep its deliveries without pressures.
        reset_solution_state(working_copy(), 2);
        put_back_given_values(given, false);
    }
    load_fresh(s_branch, working_copy());
    --SolverControl.SolveActive;
    unbusy(previous);
}

void start_branch_flow(int32_t branch, int mark_paths) {
    BRANCH* h = head();
    NetworkElement* e = find_element_by_number(branch);
    const bool matrix = solution_method_matrix();
    const int32_t path = e ? path_number(e, 1) : 0;
    BRANCH* fixing = nullptr;
    for (BRANCH* r = h->next; r && r != h && r->kind != 10 && !fixing; r = r->next) {
        const bool idle = get_param(r, 125) == 0;
        if (r->opening <= 0 || (matrix && r->kind == 200 && r->option_code == 1) || (r->kind == 1300 && r->sub_kind == 320) || (r->kind == 1200 && r->sub_kind == 1210) ||
            (r->kind == 1200 && idle && !is_set(get_param(r, 121))) ||
            (r->kind == 9996 && (r->sub_kind == 1210 || (idle && !is_set(r->control_block[kIdleResistanceSlot])))))
            fixing = r;
    }
    if (matrix && mark_paths && path != 0 && has_running_pump()) or_loop_flag(path, 2);
    if (fixing) {
        if (fixing->opening <= 0) set_param(h, 13, 1e-12);
        else if (fixing->kind == 1200 && fixing->sub_kind == 1210) set_param(h, 14, get_param(fixing, 124));
        else if (fixing->kind == 9996 || fixing->kind == 1300) set_param(h, 14, get_param(fixing, 161));
        else set_param(h, 13, 1e-12);
        for (int id : {91, 92, 44}) set_param(h, id, kNotSet);
        for (int id : {13, 14, 15, 34, 38, 39, 40, 17}) h->status[id] = kStatusNotSet;
        // The component fixes the branch's flow: the paths of the legs it is joined to are known.
        if (matrix && mark_paths && path != 0) mark_loop_entries(branch);
        SolverControl.ShutFlowStart = fixing->opening <= 0 ? 1 : 0;
        calculate_branch(0, nullptr, 1, mark_paths, 0);
        solver_seams().exchange_node_values(branch, 1e-12);
        return;
    }
    bool any = false, given = false;
    for (int id : {13, 38, 34, 14, 15, 39, 40, 17}) {
        any = any || is_set(get_param(h, id));
        given = given || h->status[id] == kStatusGiven;
    }
    if (!any) return;
    if (matrix && mark_paths && path != 0) {
        if (given) set_loop_flag(path, 1);
        if (has_running_pump()) or_loop_flag(path, 2);
    }
    calculate_branch(0, nullptr, 1, mark_paths, 0);
    solver_seams().exchange_node_values(branch, get_param(head(), 13));
}

int choose_tee_leg(int copy, int skip, int32_t l1, int32_t l2, int32_t l3, int32_t l4, int32_t tee) {
    const int32_t links[4] = {l1, l2, l3, l4};
    auto& w = WalkState;
    w.SearchDepthMax = 100;
    int choice = 0;
    for (int style = 0; style <= 1; ++style) {
        w.SearchScoreStyle = style;
        int best = 9999;
        choice = 0;
        for (int i = 1; i <= 4; ++i) {
            if (links[i - 1] <= 0 || i == skip) continue;
            load_fresh(tee, copy);
            const BRANCH* item = branch_item(i);
            if (item && is_set(get_param(item, 13)) && is_set(get_param(item, 26))) continue;
            reset_solution_state(0, 0);
            reset_solution_state(0, 3);
            int32_t n = -1, leg = -1;
            follow_connection(tee, links[i - 1], &n, &leg);
            int32_t counter = 1;
            int score = 0;
            can_solve_retry(&score, -6, &counter, 0, copy, tee, n);
            if (score > -9990 && score < best) {
                if (!(style == 1 && i == 4)) best = score;
                choice = i;
            }
        }
        if (style == 0 && best > 0 && choice) return choice;
    }
    return choice;
}

void warn_error_branches() {
    auto& c = SolverControl;
    c.ErrorBranchesFlag = 0;
    if (Network.ElementCount <= 0) {
        solver_seams().branch_status_check();
        if (c.ErrorBranchesFlag)
            plat::message_box(nullptr,
                              "One or more branches have error or warning messages.  These branches are colored red.  "
                              "Click on a red branch with the right mouse button to see all error and warning messages.",
                              "Warning", plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    if (c.SolveActive > 0) return;
    const int previous = busy(23);
    const int32_t start = Network.CurrentElement;
    reset_solution_state(0, 3);
    c.StatusCheckMode = 1;
    begin_status_walk();
    int32_t counter = 1;
    can_solve(-5, &counter, 0, 0, -1, start);
    c.StatusCheckMode = 0;
    load_fresh(start, 0);
    unbusy(previous);
    ++c.InvalidateCount;
    solver_seams().invalidate_network();
    pump_solver_messages(5);
}

void check_pump_limits(BRANCH* r) {
    if (!r) return;
    if (r->sub_kind == 1210) {
        const double out = get_param(r, 26);
        if (is_set(out)) {
            const double max_out = get_param(r, 123);
            if ((r->kind == 1200 && is_set(max_out) && max_out < out) ||
                (r->kind == 9996 && is_set(get_param(r, 162)) && out > get_param(r, 162)))
                ComponentLimits.pump_outlet_pressure = 1;
        }
    }
}
