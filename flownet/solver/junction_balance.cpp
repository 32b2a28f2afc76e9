// The flow left over at the junctions of a Single Loop pass, and the flows moved to take it away.
#include "solver/junction_balance.h"

#include <cmath>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/params.h"
#include "solver/connectivity.h"
#include "solver/loop_adjust.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {

struct Balance {
    int32_t junction = 0;      // the junction the last step was taken for
    int32_t entry = -1;        // the entry it moved
    double left_over = 0;      // what was left over there before it
    double step = 0;
    std::vector<int32_t> tried;   // entries found not to reach the junction
};
Balance g_balance;

// The working copy of branch or tee `n` that the pass left, loaded without making one: the highest
// copy from `copy` down that exists (the trials copy a working file up only when they change it).
bool load_pass_copy(int32_t n, int copy) {
    for (int c = copy; c >= 0; --c)
        if (working_file_exists(n, c)) {
            Network.CurrentElement = 0;
            load_branch(n, c);
            return true;
        }
    return false;
}

// The flow left over at junction j (into it positive), kNotSet when a leg has no flow yet; a free
// leg takes out or brings in the flow given there.
double left_over_at(const NetworkElement* j, int copy, double* throughput) {
    double sum = 0, largest = 0;
    for (int leg = 1; leg <= 4; ++leg) {
        const int32_t link = j->links[leg - 1];
        if (link < 0) continue;
        double w = kNotSet;
        if (link == 0) {
            if (!load_pass_copy(j->number, copy)) return kNotSet;
            w = leg_inlet_flow(leg - 1);
        } else {
            int32_t nb = -1, nb_leg = -1;
            follow_connection(j->number, link, &nb, &nb_leg);
            const NetworkElement* b = nb > 0 ? find_element_by_number(nb) : nullptr;
            if (!b || (b->kind != 1 && b->kind != 2) || !load_pass_copy(nb, copy)) return kNotSet;
            w = get_param(&current_branch_head, 13);
            // A branch's flow runs from legs 1 and 2 to legs 3 and 4, the other way when reversed.
            const bool outlet_here = (b->reversed == 0) == (nb_leg == 3 || nb_leg == 4);
            if (is_set(w) && !outlet_here) w = -w;
        }
        if (!is_set(w) || !std::isfinite(w)) return kNotSet;
        sum += w;
        largest = std::max(largest, std::fabs(w));
    }
    *throughput = largest;
    return sum;
}

// The junction of this pass that balances worst (beyond a thousandth of its largest leg flow,
// the junction check's own limit) and what is left over there; 0 when every one balances.
double worst_junction(int copy, int32_t* where) {
    double worst = 0;
    *where = 0;
    for_each_network_element([&](NetworkElement* j) {
        if (j->kind < 3 || j->kind > 7) return;
        if (static_cast<int32_t>(element_solution(j).pass_number) != WalkState.FluidPass) return;
        double throughput = 0;
        const double sum = left_over_at(j, copy, &throughput);
        if (!is_set(sum) || !(std::fabs(sum) > 1e-3 * throughput)) return;
        if (std::fabs(sum) > std::fabs(worst)) {
            worst = sum;
            *where = j->number;
        }
    });
    return worst;
}

// The entries with a flow, from `first` on (and the supply's, entry 0): first those whose flow no
// loop's correction moves, then the rest.
std::vector<int32_t> balance_candidates(int32_t first) {
    const auto& t = SolutionTables;
    int32_t end = first;
    while (end < entry_end() && is_set(t.loop_flow[end])) ++end;
    std::vector<char> moved(static_cast<size_t>(std::max(end, int32_t{1})), 0);
    for (int32_t c = first; c < end; ++c) {
        if (!is_set(t.error[c])) continue;
        int32_t base = first;
        loop_correction_flow(first, c, &base);
        for (int32_t j = std::max(base, int32_t{0}); j < end; ++j)
            if (is_loop_member(c, j)) moved[static_cast<size_t>(j)] = 1;
    }
    std::vector<int32_t> entries;
    const int32_t from = first > 0 && is_set(t.loop_flow[0]) ? 0 : first;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t j = from; j < end; ++j) {
            if (j > 0 && j < first) continue;
            const bool unmoved = j >= static_cast<int32_t>(moved.size()) || !moved[static_cast<size_t>(j)];
            if (unmoved == (pass == 0)) entries.push_back(j);
        }
    return entries;
}

bool tried(const Balance& b, int32_t entry) {
    for (int32_t k : b.tried)
        if (k == entry) return true;
    return false;
}

}  // namespace

void reset_junction_balance() { g_balance = Balance{}; }

void close_junction_balance(int32_t first, int copy, int32_t current, int current_copy) {
    auto& t = SolutionTables;
    Balance& b = g_balance;
    int32_t where = 0;
    const double left = worst_junction(copy, &where);
    Network.CurrentElement = 0;
    load_branch(current, current_copy);
    if (where == 0) {
        b.entry = -1;
        return;
    }
    if (where != b.junction) {
        b = Balance{};
        b.junction = where;
    }
    // The last step measured: a flow that left the junction as it was does not reach it, and is
    // put back; another is tried.
    double slope = 1.0;
    if (b.entry >= 0 && b.step != 0) {
        const double measured = (left - b.left_over) / b.step;
        if (std::fabs(measured) < 0.5) {
            set_loop_flow(b.entry, t.loop_flow[b.entry] - b.step);
            b.tried.push_back(b.entry);
            b.entry = -1;
        } else {
            slope = measured;
        }
    }
    if (b.entry < 0) {
        for (int32_t k : balance_candidates(first))
            if (!tried(b, k)) {
                b.entry = k;
                break;
            }
        if (b.entry < 0) return;
    }
    if (!is_set(t.loop_flow[b.entry])) return;
    b.step = -left / slope;
    b.left_over = left;
    set_loop_flow(b.entry, t.loop_flow[b.entry] + b.step);
}
