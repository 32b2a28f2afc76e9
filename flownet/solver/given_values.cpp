// The values the user gave in a network, kept through a solution: noted as the outermost
// calculation starts, put back where a calculation replaced them, with what it reached there; and
// the results that a new solution clears.
#include "solver/solution_check.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"

namespace {

BRANCH* head() { return &current_branch_head; }

void make_current(int32_t n) {
    Network.CurrentElement = 0;
    load_branch(n, 0);
}

std::vector<GivenValue>& store() {
    static std::vector<GivenValue> values;
    return values;
}

// The places in the store of each element's branch values (leg 0), in the store's order, sorted by
// element: a result line asks for its branch's few values instead of reading every given value of
// the network. Made on the first ask after the store is filled or emptied; nothing else changes
// which element, leg or end a stored value has.
std::vector<std::pair<int32_t, uint32_t>>& branch_value_places() {
    static std::vector<std::pair<int32_t, uint32_t>> places;
    return places;
}
bool g_places_made = false;

void forget_branch_value_places() {
    branch_value_places().clear();
    g_places_made = false;
}

const std::vector<std::pair<int32_t, uint32_t>>& made_branch_value_places() {
    auto& places = branch_value_places();
    if (g_places_made) return places;
    const std::vector<GivenValue>& values = store();
    places.clear();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].leg == 0) places.push_back({values[i].element, static_cast<uint32_t>(i)});
    std::sort(places.begin(), places.end());
    g_places_made = true;
    return places;
}

bool is_branch(const NetworkElement* e) { return e && (e->kind == 1 || e->kind == 2); }
bool is_junction(const NetworkElement* e) { return e && e->kind >= 3 && e->kind <= 7; }

// The same quantity at the other end of a branch that was turned round.
int other_end(int id) {
    switch (id) {
    case 1: return 26;
    case 26: return 1;
    case 13: return 38;
    case 38: return 13;
    case 14: return 39;
    case 39: return 14;
    case 15: return 40;
    case 40: return 15;
    default: return id;
    }
}

bool is_pressure(int id) { return id == 1 || id == 26; }

constexpr int kGivenIds[] = {1, 26, 13, 38, 14, 39, 15, 40};

}  // namespace

const std::vector<GivenValue>& given_values() { return store(); }

double reached_value(int32_t element, int id) {
    const NetworkElement* e = find_element_by_number(element);
    if (!e) return kNotSet;
    const auto& places = made_branch_value_places();
    const std::vector<GivenValue>& values = store();
    auto at = std::lower_bound(places.begin(), places.end(), std::pair<int32_t, uint32_t>{element, 0});
    for (; at != places.end() && at->first == element; ++at) {
        const GivenValue& g = values[at->second];
        if (!is_set(g.reached)) continue;
        const int now = e->reversed != g.reversed ? other_end(g.id) : g.id;
        if (now == id) return g.reached;
    }
    return kNotSet;
}
void forget_given_values() {
    store().clear();
    forget_branch_value_places();
}

std::vector<GivenValue> network_given_values() {
    std::vector<GivenValue> values;
    const int32_t remembered = Network.CurrentElement;
    std::vector<std::pair<int32_t, int32_t>> elements;   // number, kind
    for_each_network_element([&](NetworkElement* e) {
        if (is_branch(e) || is_junction(e)) elements.push_back({e->number, e->kind});
    });
    for (const auto& [number, kind] : elements) {
        const int32_t n = number;
        const NetworkElement* e = find_element_by_number(n);
        if (!e) continue;
        make_current(n);
        if (kind <= 2) {
            for (int id : kGivenIds) {
                // A pressure given at a node keeps its own book: the calculation meets it by the
                // flow at that end, and puts it back itself.
                const bool outlet = !(id == 1 || id == 13 || id == 14 || id == 15);
                if (std::any_of(SpecifiedNodeValues.begin(), SpecifiedNodeValues.end(),
                                [&](const SpecifiedNodeValue& v) { return v.element == n && (v.side != 0) == outlet; }))
                    continue;
                if (head()->status[id] == kStatusGiven && is_set(get_param(head(), id)))
                    values.push_back({n, id, 0, get_param(head(), id), e->reversed, kNotSet});
            }
            continue;
        }
        for (int leg = 1; leg <= 4; ++leg) {
            if (e->links[leg - 1] != 0) continue;
            const BRANCH* item = branch_item(leg);
            if (!item) continue;
            for (int id : {13, 14})
                if (item->status[id] == kStatusGiven && is_set(get_param(item, id)))
                    values.push_back({n, id, leg, get_param(item, id), 0, kNotSet});
        }
    }
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
    return values;
}

void record_given_values() {
    store() = network_given_values();
    forget_branch_value_places();
}

bool is_result_parameter(const BRANCH* r, int id) {
    // The flows, the pressures not given and what follows from the flow; sizes, resistances of
    // fittings and the fluid's state stay. The state at each outlet is worked out by the march (a
    // gas cools and expands). A pipe's friction factor and resistance follow from its flow.
    switch (id) {
    case 1: case 26: case 13: case 38: case 14: case 39: case 15: case 40: case 34: case 17: case 42: case 43:
    case 91: case 92: case 44: case 86: case 25: case 28: case 29: case 30: case 31: case 32: case 33:
        return true;
    case 87: case 81:
        return r->kind == 100;
    default:
        return false;
    }
}

void clear_current_branch_results() {
    BRANCH* h = head();
    auto forget = [](BRANCH* r) {
        for (int id = 0; id < kStatusCount; ++id)
            if (is_result_parameter(r, id) && r->status[id] != kStatusGiven) {
                set_param(r, id, kNotSet);
                if (r->status[id] == kStatusComputed) r->status[id] = kStatusNotSet;
            }
    };
    forget(h);
    for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next) forget(r);
}

void clear_solution_results(int32_t start) {
    const int32_t remembered = Network.CurrentElement;
    std::vector<int32_t> elements;
    for_each_network_element([&](NetworkElement* e) {
        if (is_branch(e) || is_junction(e)) elements.push_back(e->number);
    });
    (void)start;
    for (int32_t n : elements) {
        make_current(n);
        clear_current_branch_results();
        store_branch(n, 0);
    }
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
}

void restore_given_values() { put_back_given_values(store(), true); }

void put_back_given_values(std::vector<GivenValue>& values, bool released_too) {
    const int32_t remembered = Network.CurrentElement;
    for (GivenValue& g : values) {
        g.reached = kNotSet;
        const NetworkElement* e = find_element_by_number(g.element);
        if (!e) continue;
        make_current(g.element);
        BRANCH* rec = g.leg > 0 ? branch_item(g.leg) : head();
        if (!rec) continue;
        // A branch the solution turned round holds the value at its other end; a flow there runs
        // the other way round, so only its size is the user's.
        const bool turned = g.leg == 0 && e->reversed != g.reversed;
        const int id = turned ? other_end(g.id) : g.id;
        const double now = get_param(rec, id);
        const double want = turned && !is_pressure(g.id) && is_set(now) && now * g.value < 0 ? -g.value : g.value;
        if (now == want && rec->status[id] == kStatusGiven) continue;
        if (!released_too && rec->status[id] != kStatusGiven) continue;
        // The components keep what the solution made of them (a line that chokes ends at its
        // sonic pressure, short of the pressure given beyond it).
        g.reached = now;
        set_param(rec, id, want);
        rec->status[id] = kStatusGiven;
        store_branch(g.element, 0);
    }
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
}
