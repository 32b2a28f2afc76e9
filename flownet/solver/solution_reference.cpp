// What a network solution starts from: the reference branch chosen by its end pressures, the flow
// the balance over the open ends fixes, the first guess of the flow and the paths' flags.
#include "solver/solution_reference.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/free_end.h"
#include "solver/network_driver.h"
#include "solver/solution_tables.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

namespace {

BRANCH* head() { return &current_branch_head; }

void make_current(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
}

}  // namespace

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
