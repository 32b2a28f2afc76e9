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

// The junction model of the solution: every leg of a tee or cross meets the others at one total
// state at the centre. A branch end lies where its leg puts it from there: the leg's loss (its K on
// the velocity head, in the direction of its flow) between the branch end and the centre, and the
// velocity head between the static and the total state at the centre. A leg that brings flow in
// sets the total state from its static state at the centre; under the adiabatic method a gas leg
// that takes flow out has its static state from the total one (warmer than the static), as the
// solution works them out.
bool liquid_leg(const BRANCH* leg) {
    const int cls = get_param_int(leg, 114);
    return cls == -127 || cls == 3;
}
double leg_value_or(const BRANCH* leg, int id, double otherwise) {
    const double v = leg ? get_param(leg, id) : kNotSet;
    return is_set(v) && std::isfinite(v) ? v : otherwise;
}

// The state at the centre that the pressure a branch end shows gives through its leg.
struct LegCentre {
    bool liquid = true;
    double into = 0;                            // the flow it brings into the centre (lb/hr)
    double d = kNotSet, rho = kNotSet, t = kNotSet, mw = kNotSet, k = kNotSet;
    std::string fluid;
    double ps = kNotSet;                        // static pressure at the centre
    double t0 = kNotSet, p0 = kNotSet;          // the total state it gives
};

LegCentre leg_centre(const BRANCH* leg, const BranchEnds& b, bool outlet, double into) {
    LegCentre c;
    c.into = into;
    c.liquid = leg ? liquid_leg(leg) : b.fluid_type == 3;
    c.d = leg_value_or(leg, 11, outlet ? b.d_out : b.d_in);
    c.rho = leg_value_or(leg, 28, outlet ? b.rho_out : b.rho_in);
    if (!(c.rho > 0)) c.rho = outlet ? b.rho_out : b.rho_in;
    c.t = leg_value_or(leg, 25, outlet ? b.t_out : b.t_in);
    c.mw = leg_value_or(leg, 48, b.mw);
    c.k = leg_value_or(leg, 9, b.k);
    c.fluid = leg ? ext_file_name_part(const_cast<BRANCH*>(leg), 1) : b.fluid;
    if (!is_set(c.d) || !(c.d > 0) || !is_set(c.rho) || !(c.rho > 0)) return c;
    auto total_from = [&](int kind, double p, double* t0) {
        double p0 = kNotSet, ts = kNotSet, ps = kNotSet, density = kNotSet, viscosity = kNotSet;
        convert_stagnation_state(0, kind, c.fluid.c_str(), c.t, p, c.mw, c.k, -127.0, std::fabs(into), c.d, c.rho, *t0,
                                 p0, ts, ps, density, viscosity);
        return p0;
    };
    double t0 = kNotSet;
    // The leg's loss: a liquid's is its K on the velocity head, in the direction of its flow; a
    // gas expands through it, and its loss is the one the solution worked out for the leg at this
    // flow (the leg's flow is the branch's, judged above).
    const double shown = outlet ? b.p_out : b.p_in;
    const double leg_in = leg_value_or(leg, 1, kNotSet), leg_out = leg_value_or(leg, 26, kNotSet);
    if (!c.liquid && is_set(leg_in) && is_set(leg_out)) {
        c.ps = shown - (leg_in - leg_out);
    } else {
        const double loss = std::max(leg_value_or(leg, 81, 0.0), 0.0) * total_from(2, 0.0, &t0);
        c.ps = shown - loss * (into < 0 ? -1.0 : 1.0);
    }
    const double p0 = total_from(c.liquid ? 2 : 3, c.ps, &t0);
    if (is_set(p0) && std::isfinite(p0)) {
        c.p0 = p0;
        c.t0 = c.liquid ? c.t : t0;
    }
    return c;
}

// The static pressure at the centre that a gas leg taking flow out has from the junction's total
// state.
double gas_centre_static(const LegCentre& c, double t0, double p0) {
    double ts = c.t, ps = c.ps, density = kNotSet, viscosity = kNotSet;
    convert_stagnation_state(0, 4, c.fluid.c_str(), ts, ps, c.mw, c.k, 0.0, c.into, c.d, c.rho, t0, p0, ts, ps, density,
                             viscosity);
    return std::isfinite(ps) ? ps : kNotSet;
}

// A branch joined to a leg of a tee or cross: which end, and the flow it brings into the centre.
struct JunctionLeg {
    BranchEnds* b;
    bool outlet;
    double into;
    const BRANCH* item;
};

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

SolutionFault end_pressure_fault(int32_t j, const JunctionLeg& l, double asked, double off) {
    SolutionFault f;
    f.kind = SolutionFault::Kind::EndPressure;
    f.element = j;
    f.branch = l.b->number;
    f.end = l.outlet ? 2 : 1;
    f.shown = l.outlet ? l.b->p_out : l.b->p_in;
    f.expected = asked;
    f.flow_error = std::fabs(off);
    return f;
}

// A gas junction whose only inflow comes from a line that chokes has no leg that sets its total
// state: the legs that take flow out can still share one only where their static pressures at the
// centre lie no further apart than their velocity heads.
SolutionFault gas_outflow_disagreement(int32_t j, const std::vector<JunctionLeg>& legs,
                                       const std::vector<LegCentre>& centres) {
    std::vector<std::pair<double, std::size_t>> statics;
    for (std::size_t i = 0; i < legs.size(); ++i)
        if (is_set(centres[i].p0) && is_set(centres[i].ps)) statics.push_back({centres[i].ps, i});
    if (statics.empty()) return SolutionFault{};
    std::sort(statics.begin(), statics.end());
    const LegCentre& middle = centres[statics[(statics.size() - 1) / 2].second];
    SolutionFault worst;
    for (const auto& [ps, i] : statics) {
        const LegCentre& c = centres[i];
        const double off = ps - middle.ps;
        const double allowed = kPressureShare * std::fabs(middle.p0) + std::fabs(c.p0 - c.ps) +
                               std::fabs(middle.p0 - middle.ps);
        if (std::fabs(off) <= allowed || std::fabs(off) <= worst.flow_error) continue;
        const double shown = legs[i].outlet ? legs[i].b->p_out : legs[i].b->p_in;
        worst = end_pressure_fault(j, legs[i], shown - off, off);
    }
    return worst;
}

// The first branch end at junction `j` whose pressure does not give the junction's total state
// (kind None when they all agree). Each end's pressure as the junction asks it is kept for the
// branch's own judgement: the same pressure, less how far it lies from what the junction gives.
SolutionFault junction_disagreement(int32_t j, const std::vector<JunctionLeg>& legs) {
    std::vector<LegCentre> centres(legs.size());
    std::vector<std::pair<double, std::size_t>> totals;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const JunctionLeg& l = legs[i];
        // A line that chokes ends at its sonic pressure, above the junction it discharges into; a
        // shut one holds no pressure of the junction at its far end.
        if (l.b->blocked || (l.b->choked && l.into > 0)) continue;
        centres[i] = leg_centre(l.item, *l.b, l.outlet, l.into);
        // A gas leg that takes flow out does not set the total state: it is set from it.
        if (is_set(centres[i].p0) && (centres[i].liquid || l.into > 0)) totals.push_back({centres[i].p0, i});
    }
    if (totals.empty()) return gas_outflow_disagreement(j, legs, centres);
    // The junction's total state is the one most of its ends give: one end off is named, not the
    // rest.
    std::sort(totals.begin(), totals.end());
    const LegCentre& junction = centres[totals[(totals.size() - 1) / 2].second];
    SolutionFault worst;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const LegCentre& c = centres[i];
        if (!is_set(c.p0)) continue;
        double off = c.p0 - junction.p0;
        if (!c.liquid && c.into <= 0) {
            const double ps = gas_centre_static(c, junction.t0, junction.p0);
            if (!is_set(ps)) continue;
            off = c.ps - ps;
        }
        const JunctionLeg& l = legs[i];
        const double shown = l.outlet ? l.b->p_out : l.b->p_in;
        const double asked = shown - off;
        (l.outlet ? l.b->need_out : l.b->need_in) = asked;
        if (std::fabs(off) <= kPressureShare * std::fabs(junction.p0) || std::fabs(off) <= worst.flow_error) continue;
        worst = end_pressure_fault(j, l, asked, off);
    }
    return worst;
}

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

    // A flow given through a branch that a shut component (a shut valve, an idle pump without a
    // resistance, a check valve against the flow) closes cannot be delivered: no solution meets it,
    // and the rest of the network is left without the pressures beyond it.
    for (const GivenValue& g : given_values()) {
        if (is_pressure(g.id) || g.leg != 0 || !in_part(g.element) || !is_set(g.value) || g.value == 0.0) continue;
        make_current(g.element);
        if (!branch_has_shut_component() && !check_valve_blocks_branch()) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::BlockedFlow;
        f.element = g.element;
        f.end = g.id == 13 || g.id == 14 || g.id == 15 ? 1 : 2;
        f.expected = g.value;
        return done(f);
    }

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
        std::vector<JunctionLeg> legs;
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
        for (const JunctionLeg& l : legs) {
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
        // Each leg carries its branch's flow (a leg left from an earlier pass would not).
        for (const JunctionLeg& l : legs) {
            const double w = l.item ? get_param(l.item, 38) : kNotSet;
            if (!is_set(w) || std::fabs(w - l.into) <= kBalanceShare * std::max(std::fabs(l.into), floor)) continue;
            SolutionFault f;
            f.kind = SolutionFault::Kind::Junction;
            f.element = j;
            f.flow_error = std::fabs(w - l.into);
            f.flow_scale = std::max(std::fabs(l.into), floor);
            return done(f);
        }
        // The branch ends there agree on the junction's pressure: each, through its leg, gives the
        // same total pressure at the centre. Judged on the pressures the branches show, not on
        // what the legs were last handed (a junction the solution never reached holds none, and
        // each branch then agreed with nothing but its own ends).
        if (SolutionFault f = junction_disagreement(j, legs); f.kind != SolutionFault::Kind::None) return done(f);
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
                    const double there = other_outlet ? other.p_out : other.p_in;
                    const double shown = end == 1 ? b.p_in : b.p_out;
                    (end == 1 ? b.need_in : b.need_out) = there;
                    if (std::fabs(shown - there) > kPressureShare * std::max(std::fabs(shown), std::fabs(there))) {
                        SolutionFault f;
                        f.kind = SolutionFault::Kind::EndPressure;
                        f.element = f.branch = n;
                        f.end = end;
                        f.shown = shown;
                        f.expected = there;
                        f.flow_error = std::fabs(shown - there);
                        return done(f);
                    }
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

// A figure to `digits` significant digits as a reader writes it, never in the exponent form
// ("120", not "1.2e+02"; "0.00031", not "3.1e-04").
std::string plain_figure(double v, int digits) {
    if (!std::isfinite(v)) return "an unknown amount";
    const double size = std::fabs(v);
    const int magnitude = size > 0 ? static_cast<int>(std::floor(std::log10(size))) : 0;
    const int decimals = std::clamp(digits - 1 - magnitude, 0, 12);
    // Above the digits kept, the figure is rounded to them ("about 13400000000", not every digit).
    if (magnitude >= digits) {
        const double step = std::pow(10.0, magnitude - digits + 1);
        v = std::round(v / step) * step;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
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
        std::snprintf(text, sizeof text, "The flows at %s do not balance (%s lb/hr left over).", where.c_str(),
                      plain_figure(f.flow_error, 4).c_str());
        break;
    case SolutionFault::Kind::Branch:
        std::snprintf(text, sizeof text,
                      "The flow of %s does not agree with its pressure drop and the pressures around it: it is off "
                      "by about %s percent.",
                      where.c_str(), plain_figure(f.flow_scale > 0 ? 100.0 * f.flow_error / f.flow_scale : 0.0, 2).c_str());
        break;
    case SolutionFault::Kind::Pressure:
        if (f.end != 0)
            std::snprintf(text, sizeof text, "The %s pressure of %s is off by about %s psi.", end, where.c_str(),
                          plain_figure(f.flow_error, 3).c_str());
        else
            std::snprintf(text, sizeof text, "The pressure at %s is off by about %s psi.", where.c_str(),
                          plain_figure(f.flow_error, 3).c_str());
        break;
    case SolutionFault::Kind::EndPressure: {
        char branch[32] = "";
        item_description(f.branch, branch);
        std::string which = branch;
        while (!which.empty() && which.back() == ' ') which.pop_back();
        if (f.branch == f.element)
            std::snprintf(text, sizeof text,
                          "The branches joined at the %s of %s do not agree on its pressure: %s shows %.6g psia "
                          "there, the branch joined to it %.6g psia.",
                          end, where.c_str(), where.c_str(), f.shown, f.expected);
        else
            std::snprintf(text, sizeof text,
                          "The branch ends at %s do not agree on its pressure: %s shows %.6g psia at its %s, where "
                          "the other branches there ask %.6g psia.",
                          where.c_str(), which.c_str(), f.shown, end, f.expected);
        break;
    }
    case SolutionFault::Kind::GivenFlow:
        std::snprintf(text, sizeof text, "%s, %s: the flow given was %s, the solution reached %s.", where.c_str(),
                      end, plain_figure(f.expected, 6).c_str(), plain_figure(f.shown, 6).c_str());
        break;
    case SolutionFault::Kind::GivenPressure:
        std::snprintf(text, sizeof text, "%s, %s: the pressure given was %s psia, the solution reached %s psia.",
                      where.c_str(), end, plain_figure(f.expected, 6).c_str(), plain_figure(f.shown, 6).c_str());
        break;
    case SolutionFault::Kind::BlockedFlow:
        std::snprintf(text, sizeof text,
                      "%s, %s: a flow of %s is given, but a shut valve or an idle pump closes the branch.  Open it, "
                      "or clear the flow given there.",
                      where.c_str(), end, plain_figure(f.expected, 6).c_str());
        break;
    }
    return text;
}
