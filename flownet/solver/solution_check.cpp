// The check of a network's accepted results, and the user's given values kept through a solution.
#include "solver/solution_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"
#include "solver/sparse_solve.h"
#include "solver/stagnation.h"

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

// The first and last component of the current branch (null when it has none).
BRANCH* first_component() {
    BRANCH* h = head();
    return h->next && h->next != h && h->next->kind != 10 ? h->next : nullptr;
}
BRANCH* last_component() {
    BRANCH* h = head();
    return h->previous && h->previous != h && h->previous->kind != 10 ? h->previous : nullptr;
}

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

void clear_solution_results(int32_t start) {
    const int32_t remembered = Network.CurrentElement;
    std::vector<int32_t> elements;
    for_each_network_element([&](NetworkElement* e) {
        if (is_branch(e) || is_junction(e)) elements.push_back(e->number);
    });
    (void)start;
    auto forget = [](BRANCH* r, std::initializer_list<int> ids) {
        for (int id : ids)
            if (r->status[id] != kStatusGiven) {
                set_param(r, id, kNotSet);
                if (r->status[id] == kStatusComputed) r->status[id] = kStatusNotSet;
            }
    };
    for (int32_t n : elements) {
        make_current(n);
        BRANCH* h = head();
        // The flows, the pressures not given and what follows from the flow; sizes, resistances
        // of fittings and the fluid's state stay.
        // The state at each outlet is worked out by the march (a gas cools and expands).
        const std::initializer_list<int> kResults = {1,  26, 13, 38, 14, 39, 15, 40, 34, 17, 42, 43, 91,
                                                     92, 44, 86, 25, 28, 29, 30, 31, 32, 33};
        forget(h, kResults);
        for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next) {
            forget(r, kResults);
            // A pipe's friction factor and resistance follow from its flow.
            if (r->kind == 100) forget(r, {87, 81});
        }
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

namespace {

// What the check reads of a branch's accepted results.
struct BranchEnds {
    int32_t number = 0;
    int32_t reversed = 0;
    double p_in = kNotSet, p_out = kNotSet, flow = kNotSet;
    double d_in = kNotSet, d_out = kNotSet, rho_in = kNotSet, rho_out = kNotSet;
    double t_in = kNotSet, t_out = kNotSet, mw = kNotSet, k = kNotSet;
    int fluid_type = 0;
    std::string fluid;
    bool choked = false;
    bool blocked = false;   // shut, or held shut by a check valve, with no flow
    // The pressures each end must have: what the junction there asks, the value the user gave, or
    // the branch's own where nothing else is known.
    double need_in = kNotSet, need_out = kNotSet;
    int node_in = -1, node_out = -1;
};

// A place where branch ends meet: a tee or cross, two branches joined end to end, or a free end.
struct Node {
    int32_t element = 0;     // the tee or cross, else the branch of the free end
    int end = 0;             // a free end: 1 inlet, 2 outlet
    bool pressure_known = false;   // a free end whose pressure the user gave
    double imbalance = 0;    // the flow left over (lb/hr, into the node)
    double biggest = 0;      // the largest flow through it
    int column = -1;         // its pressure correction's place among the unknowns
};

// The outlet pressure the branch's components give from inlet pressure p_in at mass flow w, worked
// out on a copy of its accepted records (nothing is stored); -127 when the line chokes.
double outlet_pressure_at(int32_t n, double p_in, double w) {
    make_current(n);
    BRANCH* h = head();
    for (int id : {26, 38, 14, 39, 15, 40, 91, 92}) {
        set_param(h, id, kNotSet);
        h->status[id] = kStatusNotSet;
    }
    set_param(h, 13, w);
    h->status[13] = kStatusGiven;
    // As an edit of the flow does: every value that followed from the old flow goes.
    propagate_branch_change(h, 13);
    set_param(h, 1, p_in);
    h->status[1] = kStatusGiven;
    if (BRANCH* f = first_component()) set_param(f, 1, p_in);
    if (BRANCH* l = last_component()) set_param(l, 26, kNotSet);
    h->limited_flow = 0;
    solve_branch(nullptr, h, 0, 0);
    const double p = get_param(h, 26);
    const bool choked = h->limited_flow == 1;
    // The next load reads the accepted records again.
    Network.CurrentElement = 0;
    return choked ? kNotSet : p;
}

// The mass flow the branch's components pass between the end pressures p_in and p_out, worked out
// as a lone branch given its two end pressures is (on a copy of its accepted records); -127 when
// none is found or the line chokes.
double flow_between(int32_t n, double p_in, double p_out) {
    make_current(n);
    BRANCH* h = head();
    for (int id : {13, 38, 14, 39, 15, 40, 34, 17, 91, 92}) {
        set_param(h, id, kNotSet);
        h->status[id] = kStatusNotSet;
    }
    propagate_branch_change(h, 13);
    set_param(h, 1, p_in);
    h->status[1] = kStatusGiven;
    set_param(h, 26, p_out);
    h->status[26] = kStatusGiven;
    set_param(h, 91, p_in - p_out);
    h->status[91] = kStatusGiven;
    if (BRANCH* f = first_component()) set_param(f, 1, p_in);
    h->limited_flow = 0;
    solve_branch(nullptr, h, 0, 0);
    const double w = get_param(h, 13);
    const bool choked = h->limited_flow == 1;
    Network.CurrentElement = 0;
    return choked || !std::isfinite(w) ? kNotSet : w;
}

// The junction model of the solution: a leg that brings flow in sets the junction's total state
// from its state at the centre; a leg that takes flow out has its state at the centre from the
// junction's total state. Both as the solution works them out.
struct CentreState {
    double t0 = kNotSet, p0 = kNotSet;
};
bool liquid_leg(const BRANCH* leg) {
    const int cls = get_param_int(leg, 114);
    return cls == -127 || cls == 3;
}
CentreState total_state_from(const BRANCH* leg) {
    const double w = get_param(leg, 38), rho = get_param(leg, 28), t = get_param(leg, 25), p = get_param(leg, 26);
    const bool liquid = liquid_leg(leg);
    int kind = 0;
    if (!liquid && is_set(w) && is_set(rho) && is_set(t)) kind = 3;
    else if (liquid && is_set(w) && is_set(p) && is_set(rho)) kind = 2;
    CentreState c;
    if (!kind || !is_set(p)) return c;
    double ts = -127, ps = -127, density = -127, viscosity = -127;
    convert_stagnation_state(0, kind, get_ext_file_name_part(const_cast<BRANCH*>(leg), 1), t, p, get_param(leg, 48),
                             get_param(leg, 9), -127.0, w, get_param(leg, 11), rho, c.t0, c.p0, ts, ps, density,
                             viscosity);
    if (liquid) c.t0 = t;
    if (!is_set(c.p0) || !std::isfinite(c.p0)) c.p0 = kNotSet;
    return c;
}
double centre_static_from(const BRANCH* leg, const CentreState& junction) {
    double t0 = junction.t0, p0 = junction.p0;
    double ts = get_param(leg, 25), ps = get_param(leg, 26), density = -127, viscosity = -127;
    convert_stagnation_state(0, liquid_leg(leg) ? 5 : 4, get_ext_file_name_part(const_cast<BRANCH*>(leg), 1), ts, ps,
                             get_param(leg, 48), get_param(leg, 9), 0.0, get_param(leg, 38), get_param(leg, 11),
                             get_param(leg, 28), t0, p0, ts, ps, density, viscosity);
    return std::isfinite(ps) ? ps : kNotSet;
}

// Every element joined to `start` through branches, tees, crosses and connecting lines.
std::vector<char> joined_to(int32_t start) {
    std::vector<char> reached(20000, 0);
    std::vector<int32_t> open;
    if (start > 0 && start < 20000) {
        reached[static_cast<std::size_t>(start)] = 1;
        open.push_back(start);
    }
    while (!open.empty()) {
        const NetworkElement* e = find_element_by_number(open.back());
        open.pop_back();
        if (!e) continue;
        for (int32_t link : e->links) {
            if (link <= 0) continue;
            int32_t other = -1, leg = -1;
            follow_connection(e->number, link, &other, &leg);
            if (other > 0 && other < 20000 && !reached[static_cast<std::size_t>(other)]) {
                reached[static_cast<std::size_t>(other)] = 1;
                open.push_back(other);
            }
        }
    }
    return reached;
}

// A branch chokes where its flow reaches the sonic limit: the solution marks it limited, or its
// largest Mach number comes within 1 % of the limit (Mach 1; under the isothermal assumption the
// heat-transfer limit 1/sqrt(k)). Judged on the current branch.
bool current_branch_choked() {
    const BRANCH* h = head();
    if (h->limited_flow == 1) return true;
    if (get_param_int(h, 114) == 3) return false;
    double limit = 0.99;
    if (ProgramSettings.gas_method == 0 && is_set(h->specific_heat_ratio) && h->specific_heat_ratio > 0)
        limit = 0.99 / std::sqrt(h->specific_heat_ratio);
    auto over = [&](const BRANCH* r) {
        for (int p : {42, 43}) {
            const double m = get_param(r, p);
            if (is_set(m) && std::isfinite(m) && std::fabs(m) >= limit) return true;
        }
        return false;
    };
    if (over(h)) return true;
    int guard = 0;
    for (const BRANCH* r = h->next; r && r != h && r->kind != 10 && guard < 100000; r = r->next, ++guard)
        if (over(r)) return true;
    return false;
}

void note_worst(SolutionFault* worst, const SolutionFault& f) {
    if (!worst) return;
    const double share = f.flow_scale > 0 ? f.flow_error / f.flow_scale : 0;
    const double old = worst->flow_scale > 0 ? worst->flow_error / worst->flow_scale : -1;
    if (share > old) *worst = f;
}

// How closely accepted results must hold, whatever the method and the pass count: every flow
// within a fifth of a percent of itself (of a fiftieth of the largest flow, for smaller flows),
// every flow balance within a tenth of a percent, every pressure not given within a ten-thousandth
// of itself.
constexpr double kFlowShare = 2e-3;
constexpr double kBalanceShare = 1e-3;
constexpr double kPressureShare = 1e-4;

}  // namespace

bool branch_choked() { return current_branch_choked(); }

SolutionFault check_network_solution(int32_t start, SolutionFault* worst) {
    if (worst) *worst = SolutionFault{};
    const std::vector<char> part = joined_to(start);
    auto in_part = [&](int32_t n) { return n > 0 && n < 20000 && part[static_cast<std::size_t>(n)]; };
    const int32_t remembered = Network.CurrentElement;
    auto done = [&](SolutionFault f) {
        Network.CurrentElement = 0;
        if (remembered > 0) load_branch(remembered, 0);
        return f;
    };

    std::map<int32_t, BranchEnds> branches;
    std::vector<int32_t> junctions;
    for_each_network_element([&](NetworkElement* e) {
        if (!in_part(e->number)) return;
        if (is_branch(e)) branches[e->number].number = e->number;
        else if (is_junction(e)) junctions.push_back(e->number);
    });
    double largest = 0;
    for (auto& [n, b] : branches) {
        const NetworkElement* e = find_element_by_number(n);
        make_current(n);
        BRANCH* h = head();
        b.reversed = e ? e->reversed : 0;
        b.p_in = get_param(h, 1);
        b.p_out = get_param(h, 26);
        b.flow = get_param(h, 13);
        b.d_in = get_param(h, 11);
        b.d_out = get_param(h, 36);
        b.rho_in = get_param(h, 3);
        b.rho_out = get_param(h, 28);
        b.t_in = get_param(h, 0);
        b.t_out = get_param(h, 25);
        b.mw = get_param(h, 48);
        b.k = get_param(h, 9);
        b.fluid_type = get_param_int(h, 114);
        b.fluid = ext_file_name_part(h, 1);
        b.choked = current_branch_choked();
        for (double v : {b.p_in, b.p_out, b.flow})
            if (!is_set(v) || !std::isfinite(v)) {
                SolutionFault f;
                f.kind = SolutionFault::Kind::Unset;
                f.element = n;
                return done(f);
            }
        b.need_in = b.p_in;
        b.need_out = b.p_out;
        b.blocked = std::fabs(b.flow) <= 1e-9 && (branch_has_shut_component() || check_valve_blocks_branch());
        largest = std::max(largest, std::fabs(b.flow));
    }
    const double floor = largest / 50.0;

    // The given flows: what the solution reached where the user gave a flow.
    for (const GivenValue& g : given_values()) {
        if (is_pressure(g.id) || !is_set(g.reached) || !in_part(g.element)) continue;
        if (std::fabs(std::fabs(g.reached) - std::fabs(g.value)) <= kBalanceShare * std::fabs(g.value)) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::GivenFlow;
        f.element = g.element;
        f.end = g.id == 13 || g.id == 14 || g.id == 15 ? 1 : 2;
        f.shown = g.reached;
        f.expected = g.value;
        return done(f);
    }
    // The given pressures, except where a line chokes before the end the user gave it at (the
    // sonic limit decides the flow, and the end lies beyond the choke).
    for (const GivenValue& g : given_values()) {
        if (!is_pressure(g.id) || !is_set(g.reached) || !in_part(g.element)) continue;
        auto it = branches.find(g.element);
        if (it != branches.end() && it->second.choked) continue;
        // Held to the pressures the branch works between: a gas line that loses half its supply
        // pressure meets its outlet as closely as its inlet, not twice as closely.
        double scale = std::fabs(g.value);
        if (it != branches.end()) scale = std::max({scale, std::fabs(it->second.p_in), std::fabs(it->second.p_out)});
        if (std::fabs(g.reached - g.value) <= kPressureShare * scale) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::GivenPressure;
        f.element = g.element;
        f.end = g.id == 1 ? 1 : 2;
        f.shown = g.reached;
        f.expected = g.value;
        return done(f);
    }

    // The nodes: every junction, and every branch end that is not joined to one.
    std::vector<Node> nodes;
    auto end_of = [](const BranchEnds& b, int32_t branch_leg) {
        // Legs 1 and 2 are a branch's inlet side as drawn, 3 and 4 its outlet side.
        return (b.reversed == 0) == (branch_leg == 3 || branch_leg == 4);
    };
    for (int32_t j : junctions) {
        const NetworkElement* e = find_element_by_number(j);
        if (!e) continue;
        make_current(j);
        struct Leg {
            BranchEnds* b;
            bool outlet;
            double into;
            const BRANCH* item;
        };
        std::vector<Leg> legs;
        Node node;
        node.element = j;
        bool judged = true;
        for (int leg = 1; leg <= 4 && judged; ++leg) {
            const int32_t link = e->links[leg - 1];
            const BRANCH* item = branch_item(leg);
            if (link == 0) {
                // A free leg brings in (or takes out) the flow given there.
                const double w = item ? get_param(item, 13) : kNotSet;
                if (is_set(w) && std::isfinite(w)) {
                    node.imbalance += w;
                    node.biggest = std::max(node.biggest, std::fabs(w));
                }
                continue;
            }
            if (link < 0) continue;
            int32_t nb = -1, nb_leg = -1;
            follow_connection(j, link, &nb, &nb_leg);
            auto it = branches.find(nb);
            // A junction joined straight to another is judged by neither.
            if (it == branches.end()) judged = false;
            else {
                BranchEnds& b = it->second;
                const bool outlet = end_of(b, nb_leg);
                legs.push_back({&b, outlet, outlet ? b.flow : -b.flow, item});
            }
        }
        if (!judged || legs.empty()) continue;
        const int index = static_cast<int>(nodes.size());
        for (const Leg& l : legs) {
            node.imbalance += l.into;
            node.biggest = std::max(node.biggest, std::fabs(l.into));
            (l.outlet ? l.b->node_out : l.b->node_in) = index;
        }
        nodes.push_back(node);
        if (std::fabs(node.imbalance) > kBalanceShare * std::max(node.biggest, floor)) {
            SolutionFault f;
            f.kind = SolutionFault::Kind::Junction;
            f.element = j;
            f.flow_error = std::fabs(node.imbalance);
            f.flow_scale = std::max(node.biggest, floor);
            return done(f);
        }
        // One total state at the centre, set by the first leg that brings flow in: each branch end
        // must lie where its leg puts it from there. The leg's own pressure at the branch end moves
        // with the leg's difference from that state at the centre.
        // Each leg carries its branch's flow (a leg left from an earlier pass would not).
        for (const Leg& l : legs) {
            const double w = l.item ? get_param(l.item, 38) : kNotSet;
            if (!is_set(w) || std::fabs(w - l.into) <= kBalanceShare * std::max(std::fabs(l.into), floor)) continue;
            SolutionFault f;
            f.kind = SolutionFault::Kind::Junction;
            f.element = j;
            f.flow_error = std::fabs(w - l.into);
            f.flow_scale = std::max(std::fabs(l.into), floor);
            return done(f);
        }
        CentreState junction;
        for (const Leg& l : legs)
            if (l.into > 0 && l.item && is_set((junction = total_state_from(l.item)).p0)) break;
        if (!is_set(junction.p0)) continue;
        for (const Leg& l : legs) {
            if (!l.item || !is_set(get_param(l.item, 1))) continue;
            double off = 0;
            if (l.into > 0) {
                const CentreState here = total_state_from(l.item);
                if (!is_set(here.p0)) continue;
                off = here.p0 - junction.p0;
            } else {
                const double ps = centre_static_from(l.item, junction);
                if (!is_set(ps) || !is_set(get_param(l.item, 26))) continue;
                off = get_param(l.item, 26) - ps;
            }
            // The branch end against its leg, and the leg against the centre.
            (l.outlet ? l.b->need_out : l.b->need_in) = get_param(l.item, 1) - off;
        }
    }

    // Branch ends joined end to end share a node and a pressure; free ends are nodes of their own.
    for (auto& [n, b] : branches) {
        const NetworkElement* e = find_element_by_number(n);
        make_current(n);
        const bool given_in = head()->status[1] == kStatusGiven, given_out = head()->status[26] == kStatusGiven;
        for (int end = 1; end <= 2; ++end) {
            int& node = end == 1 ? b.node_in : b.node_out;
            if (node >= 0) continue;
            int32_t nb = -1, nb_leg = -1;
            // The legs of this end as drawn: an inlet is legs 1 and 2 unless the branch is turned.
            const bool first_side = (end == 1) == (b.reversed == 0);
            for (int leg : first_side ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{3, 4})
                if (e && e->links[leg - 1] > 0 && nb < 0) follow_connection(n, e->links[leg - 1], &nb, &nb_leg);
            auto it = nb > 0 ? branches.find(nb) : branches.end();
            if (it != branches.end() && nb != n) {
                BranchEnds& other = it->second;
                const bool other_outlet = end_of(other, nb_leg);
                int& other_node = other_outlet ? other.node_out : other.node_in;
                if (other_node >= 0) {
                    node = other_node;
                    (end == 1 ? b.need_in : b.need_out) = other_outlet ? other.p_out : other.p_in;
                    nodes[static_cast<std::size_t>(node)].imbalance += end == 1 ? -b.flow : b.flow;
                    continue;
                }
                node = static_cast<int>(nodes.size());
                Node joint;
                joint.element = n;
                joint.imbalance = end == 1 ? -b.flow : b.flow;
                nodes.push_back(joint);
                continue;
            }
            node = static_cast<int>(nodes.size());
            Node free_end;
            free_end.element = n;
            free_end.end = end;
            free_end.pressure_known = end == 1 ? given_in : given_out;
            nodes.push_back(free_end);
        }
    }

    // Each branch: its drop at its shown flow against the pressures its ends must have, and how
    // that drop moves with the flow.
    struct Row {
        int32_t branch;
        int in, out;
        double miss, slope, flow;
        bool fixed_flow;
    };
    std::vector<Row> rows;
    rows.reserve(branches.size());
    for (auto& [n, b] : branches) {
        Row r{n, b.node_in, b.node_out, 0.0, 0.0, b.flow, b.blocked || b.choked};
        if (!r.fixed_flow) {
            const double in = b.need_in, out = b.need_out;
            if (!(in > 0) || !std::isfinite(in)) {
                SolutionFault f;
                f.kind = SolutionFault::Kind::Branch;
                f.element = n;
                f.shown = in;
                f.flow_scale = std::max(std::fabs(b.flow), floor);
                f.flow_error = f.flow_scale;
                return done(f);
            }
            const Node& a = nodes[static_cast<std::size_t>(b.node_in)];
            const Node& z = nodes[static_cast<std::size_t>(b.node_out)];
            if (a.end != 0 && a.pressure_known && z.end != 0 && z.pressure_known) {
                // A line between two given pressures is solved for its flow as a whole: it is
                // judged the same way, by the flow its components pass between those pressures.
                const double w = flow_between(n, in, out);
                if (is_set(w)) {
                    r.fixed_flow = true;
                    r.miss = w - b.flow;
                }
                rows.push_back(r);
                continue;
            }
            const double at_flow = outlet_pressure_at(n, in, b.flow);
            if (!is_set(at_flow)) {
                r.fixed_flow = true;   // the line chokes at this flow: the sonic limit decides it
            } else {
                const double scale = std::max(std::fabs(b.flow), floor);
                const double step = 1e-4 * scale * (b.flow < 0 ? -1.0 : 1.0);
                const double moved = outlet_pressure_at(n, in, b.flow + step);
                r.miss = at_flow - out;
                r.slope = is_set(moved) ? (at_flow - moved) / step : 0.0;
                // A branch whose drop does not move with its flow (an open pipe end of no length)
                // is judged by its pressures alone.
                if (!(std::fabs(r.slope) > 1e-300) || !std::isfinite(r.slope)) r.slope = 0;
            }
        }
        rows.push_back(r);
    }

    // One Newton step of the network's own equations from the results: how far each flow and each
    // pressure not given would still move. Unknowns: a flow correction per branch, then a pressure
    // correction per node whose pressure is not given.
    const int B = static_cast<int>(rows.size());
    int U = 0;
    for (Node& node : nodes)
        if (!node.pressure_known) node.column = B + U++;
    std::vector<SparseEntry> entries;
    std::vector<double> rhs(static_cast<std::size_t>(B + U), 0.0);
    std::vector<std::vector<std::pair<int, double>>> node_legs(nodes.size());
    for (int i = 0; i < B; ++i) {
        const Row& r = rows[static_cast<std::size_t>(i)];
        if (r.in >= 0) node_legs[static_cast<std::size_t>(r.in)].push_back({i, -1.0});
        if (r.out >= 0) node_legs[static_cast<std::size_t>(r.out)].push_back({i, 1.0});
        if (r.fixed_flow || r.slope == 0) {
            // The flow is its own: what it is off by is known (a line between two given pressures)
            // or nothing.
            entries.push_back({i, i, 1.0});
            if (r.fixed_flow) rhs[static_cast<std::size_t>(i)] = r.miss;
            continue;
        }
        // slope dW - dP(in) + dP(out) = miss
        entries.push_back({i, i, r.slope});
        const Node& a = nodes[static_cast<std::size_t>(r.in)];
        const Node& z = nodes[static_cast<std::size_t>(r.out)];
        if (a.column >= 0) entries.push_back({i, a.column, -1.0});
        if (z.column >= 0) entries.push_back({i, z.column, 1.0});
        rhs[static_cast<std::size_t>(i)] = r.miss;
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Node& node = nodes[k];
        if (node.column < 0) continue;
        if (node.end != 0) {
            // A free end whose pressure is not given carries the flow given there.
            for (const auto& [i, sign] : node_legs[k]) entries.push_back({node.column, i, sign});
            continue;
        }
        for (const auto& [i, sign] : node_legs[k]) entries.push_back({node.column, i, sign});
        rhs[static_cast<std::size_t>(node.column)] = -node.imbalance;
    }
    std::vector<double> x;
    const bool solved = sparse_solve(B + U, entries, rhs, x) == SparseSolveStatus::solved;
    for (int i = 0; i < B; ++i) {
        const Row& r = rows[static_cast<std::size_t>(i)];
        SolutionFault f;
        f.kind = SolutionFault::Kind::Branch;
        f.element = r.branch;
        f.flow_scale = std::max(std::fabs(r.flow), floor);
        if (solved) {
            f.flow_error = std::fabs(x[static_cast<std::size_t>(i)]);
        } else {
            // No step can be worked out (a part without a given pressure): each branch by itself.
            f.flow_error = r.slope != 0 ? std::fabs(r.miss / r.slope) : 0.0;
        }
        if (!std::isfinite(f.flow_error) || f.flow_error > kFlowShare * f.flow_scale) return done(f);
        note_worst(worst, f);
    }
    if (solved)
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const Node& node = nodes[k];
            if (node.column < 0) continue;
            const double dp = x[static_cast<std::size_t>(node.column)];
            // The pressure the node holds now, from one of the branch ends there.
            double p = 0;
            for (const auto& [i, sign] : node_legs[k]) {
                const BranchEnds& b = branches[rows[static_cast<std::size_t>(i)].branch];
                p = std::max(p, std::fabs(sign > 0 ? b.p_out : b.p_in));
            }
            if (std::isfinite(dp) && std::fabs(dp) <= kPressureShare * p) continue;
            SolutionFault f;
            f.kind = SolutionFault::Kind::Pressure;
            f.element = node.element;
            f.end = node.end;
            f.flow_error = std::fabs(dp);
            f.shown = p;
            return done(f);
        }
    return done(SolutionFault{});
}

namespace {

// How far off a figure is, as a reader takes it in at a glance: "about" and `digits` significant
// digits with the unit, whole numbers written out (100, not 1e+02), and no figure long past what
// could be meant.
std::string how_far_off(double v, int digits, const char* unit) {
    if (!std::isfinite(v)) return "an amount that cannot be worked out";
    if (v >= 1e6) return std::string("more than a million ") + unit;
    if (v > 0 && v < 1e-4) return std::string("less than 0.0001 ") + unit;
    char text[64];
    if (v >= std::pow(10.0, digits - 1)) std::snprintf(text, sizeof text, "about %.0f %s", v, unit);
    else std::snprintf(text, sizeof text, "about %.*g %s", digits, v, unit);
    return text;
}

}  // namespace

std::string describe_solution_fault(const SolutionFault& f) {
    char place[32] = "";
    item_description(f.element, place);
    std::string where = place;
    while (!where.empty() && where.back() == ' ') where.pop_back();
    const char* end = f.end == 1 ? "inlet" : "outlet";
    char text[400];
    switch (f.kind) {
    case SolutionFault::Kind::None:
        return "";
    case SolutionFault::Kind::Unset:
        std::snprintf(text, sizeof text, "%s has no calculated pressures or flow.", where.c_str());
        break;
    case SolutionFault::Kind::Junction:
        std::snprintf(text, sizeof text, "The flows at %s do not balance (%.4g lb/hr left over).", where.c_str(),
                      f.flow_error);
        break;
    case SolutionFault::Kind::Branch:
        std::snprintf(text, sizeof text,
                      "The flow of %s does not agree with its pressure drop and the pressures around it: it is off "
                      "by %s.",
                      where.c_str(),
                      how_far_off(f.flow_scale > 0 ? 100.0 * f.flow_error / f.flow_scale : 0.0, 2, "percent").c_str());
        break;
    case SolutionFault::Kind::Pressure:
        if (f.end != 0)
            std::snprintf(text, sizeof text, "The %s pressure of %s is off by %s.", end, where.c_str(),
                          how_far_off(f.flow_error, 3, "psi").c_str());
        else
            std::snprintf(text, sizeof text, "The pressure at %s is off by %s.", where.c_str(),
                          how_far_off(f.flow_error, 3, "psi").c_str());
        break;
    case SolutionFault::Kind::GivenFlow:
        std::snprintf(text, sizeof text, "%s, %s: the flow given was %.6g, the solution reached %.6g.", where.c_str(),
                      end, f.expected, f.shown);
        break;
    case SolutionFault::Kind::GivenPressure:
        std::snprintf(text, sizeof text, "%s, %s: the pressure given was %.6g psia, the solution reached %.6g psia.",
                      where.c_str(), end, f.expected, f.shown);
        break;
    }
    return text;
}
