// Free-end balance and tee flow propagation.
#include "solver/free_end.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/leg_seams.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"
#include "solver/working_copy.h"

namespace {

// The branch end at link `leg` is its inlet: links 1 and 2 unless the branch is reversed.
bool is_inlet_link(const NetworkElement* e, int leg) {
    return e->reversed == 0 ? (leg == 1 || leg == 2) : (leg == 3 || leg == 4);
}

void close_entry(int entry, int copy) {
    FreeEndFlowTableRecord& t = FreeEndFlowTable;
    const double inflow = -t.sum;
    ++t.flow_count;
    t.copy[entry] = static_cast<int16_t>(copy);
    t.flow[entry] = inflow;
    t.sum += inflow;
}

// The tees and crosses of the ring in ring order, each with the element a look-up by its number
// finds, made again when the ring changes: a tee flow is handed round the tees of its group on
// every leg solution, and the ring holds twice as many other elements. A tee no look-up finds is
// left out (it is never handed a flow).
struct RingTee {
    int32_t number;
    NetworkElement* element;   // the first element of the ring carrying the number
    NetworkElement* in_ring;   // the tee itself, whose group is asked
};
struct RingTees {
    std::vector<RingTee> tees;
};
std::shared_ptr<const RingTees> ring_tees() {
    static std::shared_ptr<const RingTees> list;
    static uint64_t version = 0;
    static int16_t count = -1;
    if (!list || version != element_ring_version() || count != Network.ElementCount) {
        auto made = std::make_shared<RingTees>();
        NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
            if (e->kind < 3 || e->kind > 7) continue;
            NetworkElement* const found = find_element(e->number, 0);
            if (!found) continue;
            made->tees.push_back({e->number, found, e});
        }
        list = std::move(made);
        version = element_ring_version();
        count = Network.ElementCount;
    }
    return list;
}

// The legs of the ring's tees by the magnitude of their path numbers: a flow is handed round on
// every leg solution to the few legs on its path, and a look through every tee for them cost more
// than the rest of the hand-round on a large network. Made again when the tee list is made again
// or any path number changes; within one magnitude the legs stand in ring order, then leg order,
// the order the hand-round gives them their flows in.
struct PathLeg {
    int32_t magnitude;
    uint32_t tee;   // the position in the ring's tee list
    int32_t leg;    // 1 to 4
    bool operator<(const PathLeg& o) const { return magnitude < o.magnitude; }
};
struct PathLegIndex {
    std::shared_ptr<const RingTees> ring;
    std::vector<PathLeg> legs;
};
const PathLegIndex& path_leg_index() {
    static PathLegIndex index;
    static uint64_t version = 0;
    std::shared_ptr<const RingTees> ring = ring_tees();
    if (index.ring != ring || version != element_leg_values_version()) {
        index.legs.clear();
        for (size_t k = 0; k < ring->tees.size(); ++k)
            for (int j = 1; j <= 4; ++j)
                if (const int32_t q = path_number(ring->tees[k].element, j); q != 0)
                    index.legs.push_back({std::abs(q), static_cast<uint32_t>(k), j});
        // Stable: the ring and leg order stays within each magnitude.
        std::stable_sort(index.legs.begin(), index.legs.end());
        index.ring = std::move(ring);
        version = element_leg_values_version();
    }
    return index;
}

std::pair<const PathLeg*, const PathLeg*> legs_with_magnitude(const PathLegIndex& index, int32_t magnitude) {
    const PathLeg* const first = index.legs.data();
    return std::equal_range(first, first + index.legs.size(), PathLeg{magnitude, 0, 0});
}

}  // namespace

void exchange_node_values(int copy, int32_t n, int c, double w) {
    NetworkElement* e = find_element(n, 0);
    if (!e) return;
    const int type = e->kind <= 2 ? 1 : 2;
    int free_end = 0;
    if (type == 1) {
        for (int k = 1; k <= 4 && !free_end; ++k)
            if (e->links[k - 1] == 0) free_end = k;
    } else if (c >= 1 && c <= 4 && e->links[c - 1] == 0) {
        free_end = c;
    }
    if (!free_end) return;

    FreeEndFlowTableRecord& t = FreeEndFlowTable;
    const int own = find_free_end_entry(n, free_end);
    if (own >= 0 && is_set(w) && t.flow[own] != w) register_free_end(type, e->reversed, n, free_end, copy);

    // Only the last open end can be closed by the balance.
    if (t.count - t.flow_count != 1) return;
    int entry = -1;
    for (int i = 0; i < t.count && i < kFreeEndEntries && entry < 0; ++i)
        if (!is_set(t.flow[i])) entry = i;
    if (entry < 0) return;
    const int32_t g = t.element[entry];
    const int32_t previous = Network.CurrentElement;
    store_branch(previous, copy);
    load_branch(g, copy);
    NetworkElement* ge = find_element(g, 0);
    if (!ge) {
        load_branch(previous, copy);
        return;
    }
    if (ge->kind <= 2) {
        BRANCH* head = &current_branch_head;
        if (!is_set(get_param(head, 13))) {
            set_param(head, 13, is_inlet_link(ge, t.leg[entry]) ? -t.sum : t.sum);
            store_branch(g, copy);
            close_entry(entry, copy);
            calculate_branch(copy, nullptr, 0, 1, 0);
        }
    } else {
        BRANCH* item = branch_item(t.leg[entry]);
        if (item && !is_set(get_param(item, 13))) {
            set_param(item, 13, -t.sum);
            store_branch(g, copy);
            close_entry(entry, copy);
        }
    }
    load_branch(previous, copy);
}

std::vector<TeeLegOnPath> tee_legs_on_path(int32_t magnitude) {
    std::vector<TeeLegOnPath> legs;
    const PathLegIndex& index = path_leg_index();
    for (auto [at, end] = legs_with_magnitude(index, magnitude); at != end; ++at)
        legs.push_back({index.ring->tees[at->tee].number, at->leg});
    return legs;
}

int propagate_tee_flow(int origin, int32_t t, int c, int copy, double w) {
    return propagate_tee_flow_known(KnownCopy{}, nullptr, origin, t, c, copy, w);
}

int propagate_tee_flow_known(const KnownCopy& arriving, KnownCopy* left, int /*origin*/, int32_t t, int c,
                             int copy, double w) {
    if (left) *left = KnownCopy{};
    NetworkElement* tee = find_element(t, 0);
    if (!tee) return 0;
    const auto& group_number = leg_seams().group_number;
    const int32_t group = static_cast<int32_t>(group_number(tee));
    if (c < 1 || c > 4) return 0;
    // What the last load or store of t left known, while nothing else has been loaded or written.
    // The caller's own store of t just before is not made again.
    KnownCopy known = arriving.stored && arriving.holds(t, copy) ? arriving : store_known(t, copy);
    const int32_t p = path_number(tee, c);

    // Every leg of the group on the same path, in the direction of its path number. A tee's group
    // is asked once, at its first leg on the path (a group depends on the tee alone). A flow that is
    // not set gives them nothing: negated, the marker became a flow of 127 lb/hr, and the path it
    // was given to counted as known, its loop never searched.
    if (p != 0 && is_set(w)) {
        const int32_t magnitude = std::abs(p);
        auto give = [&](const RingTee& r, int j) {
            const int32_t q = path_number(r.element, j);
            if (std::abs(q) != magnitude || (r.number == t && j == c)) return;
            known = KnownCopy{};
            load_branch(r.number, copy);
            BRANCH* item = branch_item(j);
            if (!item || is_set(get_param(item, 13))) return;
            const double flow = q == p ? w : -w;
            set_param(item, 13, flow);
            solver_seams().derive_dependent_parameters(item, 13);
            set_param(item, 38, flow);
            store_branch(r.number, copy);
        };
        auto on_path = [&](const RingTee& r) {
            for (int j = 1; j <= 4; ++j)
                if (std::abs(path_number(r.element, j)) == magnitude) return true;
            return false;
        };
        const PathLegIndex& index = path_leg_index();
        const std::shared_ptr<const RingTees> ring = index.ring;
        const uint64_t version = element_leg_values_version();
        auto [at, end] = legs_with_magnitude(index, magnitude);
        size_t asked = SIZE_MAX;
        bool in_group = false;
        for (; at != end; ++at) {
            const PathLeg here = *at;   // the index is made again once a path number changes
            const RingTee& r = ring->tees[here.tee];
            if (here.tee != asked) {
                asked = here.tee;
                in_group = static_cast<int32_t>(group_number(r.in_ring)) == group;
            }
            if (!in_group) continue;
            give(r, here.leg);
            if (element_leg_values_version() == version) continue;
            // Loads, stores and the derived values leave the path numbers as they are; should one
            // change all the same, the legs still to come are looked for tee by tee, as the
            // index would have listed them had it been made again.
            for (int j = here.leg + 1; j <= 4; ++j) give(r, j);
            for (size_t k = here.tee + 1; k < ring->tees.size(); ++k) {
                const RingTee& o = ring->tees[k];
                if (!on_path(o) || static_cast<int32_t>(group_number(o.in_ring)) != group) continue;
                for (int j = 1; j <= 4; ++j) give(o, j);
            }
            break;
        }
    }

    // A load of t while t is current loads nothing: the list is what the legs above left.
    if (Network.CurrentElement != t) known = load_known_over(t, copy);
    tee = find_element(t, 0);
    if (tee && partner_element(tee, c) > 0 && is_set(w)) {
        const int32_t partner = partner_element(tee, c);
        const int partner_leg_number = partner_leg(tee, c);
        store_branch(t, copy);
        known = KnownCopy{};
        load_branch(partner, copy);
        BRANCH* item = branch_item(partner_leg_number);
        if (item && !is_set(get_param(item, 13))) {
            set_param(item, 13, -w);
            set_param(item, 38, -w);
            store_branch(partner, copy);
            BRANCH leg_copy;
            init_blank_record(&leg_copy, 1);
            copy_branch_record(&leg_copy, item);
            solver_seams().solve_tee(copy, 1, nullptr, 0, t, &leg_copy, 0);
        }
    }
    if (Network.CurrentElement != t) known = load_known_over(t, copy);
    if (left) *left = known;
    return 0;
}
