// The check of a network's accepted results: every junction balances and its branch ends agree on
// its pressure, every branch passes its flow between its ends' pressures, and every given value is met.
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

bool is_branch(const NetworkElement* e) { return e && (e->kind == 1 || e->kind == 2); }
bool is_junction(const NetworkElement* e) { return e && e->kind >= 3 && e->kind <= 7; }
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

// What the check gathers of the part of the network it judges.
struct CheckedPart {
    std::vector<char> part;                   // the elements joined to the start, by number
    std::map<int32_t, BranchEnds> branches;   // its branches' accepted results
    std::vector<int32_t> junctions;           // its tees and crosses
    std::vector<Node> nodes;                  // every place where branch ends meet
    double floor = 0;                         // the smallest flow a share is taken of
    bool contains(int32_t n) const { return n > 0 && n < 20000 && part[static_cast<std::size_t>(n)]; }
};

// A branch's drop at its shown flow against the pressures its ends must have, and how that drop
// moves with the flow.
struct BranchRow {
    int32_t branch;
    int in, out;
    double miss, slope, flow;
    bool fixed_flow;
};

bool found(const SolutionFault& f) { return f.kind != SolutionFault::Kind::None; }

// A branch end's place among the legs as drawn: legs 1 and 2 are a branch's inlet side, 3 and 4
// its outlet side (the other way round for a turned branch).
bool is_outlet_leg(const BranchEnds& b, int32_t branch_leg) {
    return (b.reversed == 0) == (branch_leg == 3 || branch_leg == 4);
}

// A flow given through a branch that a shut component (a shut valve, an idle pump without a
// resistance, a check valve against the flow) closes cannot be delivered: no solution meets it,
// and the rest of the network is left without the pressures beyond it.
SolutionFault flow_through_shut_branch(const CheckedPart& c) {
    for (const GivenValue& g : given_values()) {
        if (is_pressure(g.id) || g.leg != 0 || !c.contains(g.element) || !is_set(g.value) || g.value == 0.0) continue;
        make_current(g.element);
        if (!branch_has_shut_component() && !check_valve_blocks_branch()) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::BlockedFlow;
        f.element = g.element;
        f.end = g.id == 13 || g.id == 14 || g.id == 15 ? 1 : 2;
        f.expected = g.value;
        return f;
    }
    return SolutionFault{};
}

void list_branches_and_junctions(CheckedPart& c) {
    for_each_network_element([&](NetworkElement* e) {
        if (!c.contains(e->number)) return;
        if (is_branch(e)) c.branches[e->number].number = e->number;
        else if (is_junction(e)) c.junctions.push_back(e->number);
    });
}

// The accepted results of every branch; a branch without its end pressures and flow is named.
SolutionFault read_branch_results(CheckedPart& c) {
    double largest = 0;
    for (auto& [n, b] : c.branches) {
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
                return f;
            }
        b.need_in = b.p_in;
        b.need_out = b.p_out;
        b.blocked = std::fabs(b.flow) <= 1e-9 && (branch_has_shut_component() || check_valve_blocks_branch());
        largest = std::max(largest, std::fabs(b.flow));
    }
    c.floor = largest / 50.0;
    return SolutionFault{};
}

// The given flows: what the solution reached where the user gave a flow.
SolutionFault given_flow_missed(const CheckedPart& c) {
    for (const GivenValue& g : given_values()) {
        if (is_pressure(g.id) || !is_set(g.reached) || !c.contains(g.element)) continue;
        if (std::fabs(std::fabs(g.reached) - std::fabs(g.value)) <= kBalanceShare * std::fabs(g.value)) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::GivenFlow;
        f.element = g.element;
        f.end = g.id == 13 || g.id == 14 || g.id == 15 ? 1 : 2;
        f.shown = g.reached;
        f.expected = g.value;
        return f;
    }
    return SolutionFault{};
}

// The given pressures, except where a line chokes before the end the user gave it at (the
// sonic limit decides the flow, and the end lies beyond the choke).
SolutionFault given_pressure_missed(const CheckedPart& c) {
    for (const GivenValue& g : given_values()) {
        if (!is_pressure(g.id) || !is_set(g.reached) || !c.contains(g.element)) continue;
        auto it = c.branches.find(g.element);
        if (it != c.branches.end() && it->second.choked) continue;
        // Held to the pressures the branch works between: a gas line that loses half its supply
        // pressure meets its outlet as closely as its inlet, not twice as closely.
        double scale = std::fabs(g.value);
        if (it != c.branches.end())
            scale = std::max({scale, std::fabs(it->second.p_in), std::fabs(it->second.p_out)});
        if (std::fabs(g.reached - g.value) <= kPressureShare * scale) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::GivenPressure;
        f.element = g.element;
        f.end = g.id == 1 ? 1 : 2;
        f.shown = g.reached;
        f.expected = g.value;
        return f;
    }
    return SolutionFault{};
}

// The branches joined to the legs of junction `j` (the current element), and into `node` the
// flows its free legs bring in; false when a leg is joined straight to another junction, which
// is judged by neither.
bool gather_junction_legs(CheckedPart& c, int32_t j, const NetworkElement* e, Node& node,
                          std::vector<JunctionLeg>& legs) {
    for (int leg = 1; leg <= 4; ++leg) {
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
        auto it = c.branches.find(nb);
        if (it == c.branches.end()) return false;
        BranchEnds& b = it->second;
        const bool outlet = is_outlet_leg(b, nb_leg);
        legs.push_back({&b, outlet, outlet ? b.flow : -b.flow, item});
    }
    return true;
}

SolutionFault junction_fault(int32_t j, double error, double scale) {
    SolutionFault f;
    f.kind = SolutionFault::Kind::Junction;
    f.element = j;
    f.flow_error = error;
    f.flow_scale = scale;
    return f;
}

// Junction `j` as a node: its flows balance, each leg carries its branch's flow, and the branch
// ends there agree on its pressure.
SolutionFault judge_junction(CheckedPart& c, int32_t j) {
    const NetworkElement* e = find_element_by_number(j);
    if (!e) return SolutionFault{};
    make_current(j);
    std::vector<JunctionLeg> legs;
    Node node;
    node.element = j;
    if (!gather_junction_legs(c, j, e, node, legs) || legs.empty()) return SolutionFault{};
    const int index = static_cast<int>(c.nodes.size());
    for (const JunctionLeg& l : legs) {
        node.imbalance += l.into;
        node.biggest = std::max(node.biggest, std::fabs(l.into));
        (l.outlet ? l.b->node_out : l.b->node_in) = index;
    }
    c.nodes.push_back(node);
    if (std::fabs(node.imbalance) > kBalanceShare * std::max(node.biggest, c.floor))
        return junction_fault(j, std::fabs(node.imbalance), std::max(node.biggest, c.floor));
    // Each leg carries its branch's flow (a leg left from an earlier pass would not).
    for (const JunctionLeg& l : legs) {
        const double w = l.item ? get_param(l.item, 38) : kNotSet;
        if (!is_set(w) || std::fabs(w - l.into) <= kBalanceShare * std::max(std::fabs(l.into), c.floor)) continue;
        return junction_fault(j, std::fabs(w - l.into), std::max(std::fabs(l.into), c.floor));
    }
    // The branch ends there agree on the junction's pressure: each, through its leg, gives the
    // same total pressure at the centre. Judged on the pressures the branches show, not on
    // what the legs were last handed (a junction the solution never reached holds none, and
    // each branch then agreed with nothing but its own ends).
    return junction_disagreement(j, legs);
}

// The nodes of the junctions: every tee and cross.
SolutionFault judge_junctions(CheckedPart& c) {
    for (int32_t j : c.junctions)
        if (SolutionFault f = judge_junction(c, j); found(f)) return f;
    return SolutionFault{};
}

// End `end` of branch `n` joined end to end to another branch's end `other_outlet` whose node is
// already made: they share it, and its pressure.
SolutionFault share_joined_node(CheckedPart& c, int32_t n, BranchEnds& b, int end, const BranchEnds& other,
                                bool other_outlet) {
    int& node = end == 1 ? b.node_in : b.node_out;
    node = other_outlet ? other.node_out : other.node_in;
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
        return f;
    }
    c.nodes[static_cast<std::size_t>(node)].imbalance += end == 1 ? -b.flow : b.flow;
    return SolutionFault{};
}

// The node of end `end` of branch `n` that no junction gave it: shared with the branch end it is
// joined to, or a node of its own (a joint, or a free end).
SolutionFault make_end_node(CheckedPart& c, int32_t n, BranchEnds& b, int end, const NetworkElement* e,
                            bool pressure_given) {
    int& node = end == 1 ? b.node_in : b.node_out;
    int32_t nb = -1, nb_leg = -1;
    // The legs of this end as drawn: an inlet is legs 1 and 2 unless the branch is turned.
    const bool first_side = (end == 1) == (b.reversed == 0);
    for (int leg : first_side ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{3, 4})
        if (e && e->links[leg - 1] > 0 && nb < 0) follow_connection(n, e->links[leg - 1], &nb, &nb_leg);
    auto it = nb > 0 ? c.branches.find(nb) : c.branches.end();
    if (it != c.branches.end() && nb != n) {
        BranchEnds& other = it->second;
        const bool other_outlet = is_outlet_leg(other, nb_leg);
        const int other_node = other_outlet ? other.node_out : other.node_in;
        if (other_node >= 0) return share_joined_node(c, n, b, end, other, other_outlet);
        node = static_cast<int>(c.nodes.size());
        Node joint;
        joint.element = n;
        joint.imbalance = end == 1 ? -b.flow : b.flow;
        c.nodes.push_back(joint);
        return SolutionFault{};
    }
    node = static_cast<int>(c.nodes.size());
    Node free_end;
    free_end.element = n;
    free_end.end = end;
    free_end.pressure_known = pressure_given;
    c.nodes.push_back(free_end);
    return SolutionFault{};
}

// Branch ends joined end to end share a node and a pressure; free ends are nodes of their own.
SolutionFault join_branch_ends(CheckedPart& c) {
    for (auto& [n, b] : c.branches) {
        const NetworkElement* e = find_element_by_number(n);
        make_current(n);
        const bool given_in = head()->status[1] == kStatusGiven, given_out = head()->status[26] == kStatusGiven;
        for (int end = 1; end <= 2; ++end) {
            if ((end == 1 ? b.node_in : b.node_out) >= 0) continue;
            if (SolutionFault f = make_end_node(c, n, b, end, e, end == 1 ? given_in : given_out); found(f)) return f;
        }
    }
    return SolutionFault{};
}

// Branch `n`'s row: its drop at its shown flow against the pressures its ends must have, and how
// that drop moves with the flow. A branch whose inlet must have no pressure is named.
SolutionFault branch_row(const CheckedPart& c, int32_t n, const BranchEnds& b, BranchRow& r) {
    r = BranchRow{n, b.node_in, b.node_out, 0.0, 0.0, b.flow, b.blocked || b.choked};
    if (r.fixed_flow) return SolutionFault{};
    const double in = b.need_in, out = b.need_out;
    if (!(in > 0) || !std::isfinite(in)) {
        SolutionFault f;
        f.kind = SolutionFault::Kind::Branch;
        f.element = n;
        f.shown = in;
        f.flow_scale = std::max(std::fabs(b.flow), c.floor);
        f.flow_error = f.flow_scale;
        return f;
    }
    const Node& a = c.nodes[static_cast<std::size_t>(b.node_in)];
    const Node& z = c.nodes[static_cast<std::size_t>(b.node_out)];
    if (a.end != 0 && a.pressure_known && z.end != 0 && z.pressure_known) {
        // A line between two given pressures is solved for its flow as a whole: it is
        // judged the same way, by the flow its components pass between those pressures.
        const double w = flow_between(n, in, out);
        if (is_set(w)) {
            r.fixed_flow = true;
            r.miss = w - b.flow;
        }
        return SolutionFault{};
    }
    const double at_flow = outlet_pressure_at(n, in, b.flow);
    if (!is_set(at_flow)) {
        r.fixed_flow = true;   // the line chokes at this flow: the sonic limit decides it
        return SolutionFault{};
    }
    const double scale = std::max(std::fabs(b.flow), c.floor);
    const double step = 1e-4 * scale * (b.flow < 0 ? -1.0 : 1.0);
    const double moved = outlet_pressure_at(n, in, b.flow + step);
    r.miss = at_flow - out;
    r.slope = is_set(moved) ? (at_flow - moved) / step : 0.0;
    // A branch whose drop does not move with its flow (an open pipe end of no length)
    // is judged by its pressures alone.
    if (!(std::fabs(r.slope) > 1e-300) || !std::isfinite(r.slope)) r.slope = 0;
    return SolutionFault{};
}

SolutionFault branch_rows(const CheckedPart& c, std::vector<BranchRow>& rows) {
    rows.reserve(c.branches.size());
    for (const auto& [n, b] : c.branches) {
        BranchRow r;
        if (SolutionFault f = branch_row(c, n, b, r); found(f)) return f;
        rows.push_back(r);
    }
    return SolutionFault{};
}

// One Newton step of the network's own equations from the results: how far each flow and each
// pressure not given would still move.
struct NewtonStep {
    std::vector<double> x;   // a flow correction per branch, then a pressure correction per node not given
    bool solved = false;
    std::vector<std::vector<std::pair<int, double>>> node_legs;   // each node's rows, and their sign into it
};

NewtonStep newton_step(CheckedPart& c, const std::vector<BranchRow>& rows) {
    NewtonStep step;
    const int B = static_cast<int>(rows.size());
    int U = 0;
    for (Node& node : c.nodes)
        if (!node.pressure_known) node.column = B + U++;
    std::vector<SparseEntry> entries;
    std::vector<double> rhs(static_cast<std::size_t>(B + U), 0.0);
    step.node_legs.resize(c.nodes.size());
    for (int i = 0; i < B; ++i) {
        const BranchRow& r = rows[static_cast<std::size_t>(i)];
        if (r.in >= 0) step.node_legs[static_cast<std::size_t>(r.in)].push_back({i, -1.0});
        if (r.out >= 0) step.node_legs[static_cast<std::size_t>(r.out)].push_back({i, 1.0});
        if (r.fixed_flow || r.slope == 0) {
            // The flow is its own: what it is off by is known (a line between two given pressures)
            // or nothing.
            entries.push_back({i, i, 1.0});
            if (r.fixed_flow) rhs[static_cast<std::size_t>(i)] = r.miss;
            continue;
        }
        // slope dW - dP(in) + dP(out) = miss
        entries.push_back({i, i, r.slope});
        const Node& a = c.nodes[static_cast<std::size_t>(r.in)];
        const Node& z = c.nodes[static_cast<std::size_t>(r.out)];
        if (a.column >= 0) entries.push_back({i, a.column, -1.0});
        if (z.column >= 0) entries.push_back({i, z.column, 1.0});
        rhs[static_cast<std::size_t>(i)] = r.miss;
    }
    for (std::size_t k = 0; k < c.nodes.size(); ++k) {
        const Node& node = c.nodes[k];
        if (node.column < 0) continue;
        if (node.end != 0) {
            // A free end whose pressure is not given carries the flow given there.
            for (const auto& [i, sign] : step.node_legs[k]) entries.push_back({node.column, i, sign});
            continue;
        }
        for (const auto& [i, sign] : step.node_legs[k]) entries.push_back({node.column, i, sign});
        rhs[static_cast<std::size_t>(node.column)] = -node.imbalance;
    }
    step.solved = sparse_solve(B + U, entries, rhs, step.x) == SparseSolveStatus::solved;
    return step;
}

// Each branch's flow would move by its step no more than its share; the worst of them is noted.
SolutionFault flow_step_too_large(const CheckedPart& c, const std::vector<BranchRow>& rows, const NewtonStep& step,
                                  SolutionFault* worst) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BranchRow& r = rows[i];
        SolutionFault f;
        f.kind = SolutionFault::Kind::Branch;
        f.element = r.branch;
        f.flow_scale = std::max(std::fabs(r.flow), c.floor);
        if (step.solved) {
            f.flow_error = std::fabs(step.x[i]);
        } else {
            // No step can be worked out (a part without a given pressure): each branch by itself.
            f.flow_error = r.slope != 0 ? std::fabs(r.miss / r.slope) : 0.0;
        }
        if (!std::isfinite(f.flow_error) || f.flow_error > kFlowShare * f.flow_scale) return f;
        note_worst(worst, f);
    }
    return SolutionFault{};
}

// Each node's pressure not given would move by its step no more than its share of the pressure
// it holds now.
SolutionFault pressure_step_too_large(CheckedPart& c, const std::vector<BranchRow>& rows, const NewtonStep& step) {
    if (!step.solved) return SolutionFault{};
    for (std::size_t k = 0; k < c.nodes.size(); ++k) {
        const Node& node = c.nodes[k];
        if (node.column < 0) continue;
        const double dp = step.x[static_cast<std::size_t>(node.column)];
        // The pressure the node holds now, from one of the branch ends there.
        double p = 0;
        for (const auto& [i, sign] : step.node_legs[k]) {
            const BranchEnds& b = c.branches[rows[static_cast<std::size_t>(i)].branch];
            p = std::max(p, std::fabs(sign > 0 ? b.p_out : b.p_in));
        }
        if (std::isfinite(dp) && std::fabs(dp) <= kPressureShare * p) continue;
        SolutionFault f;
        f.kind = SolutionFault::Kind::Pressure;
        f.element = node.element;
        f.end = node.end;
        f.flow_error = std::fabs(dp);
        f.shown = p;
        return f;
    }
    return SolutionFault{};
}

// The judgement of the part's results, step by step: the first fault found ends it.
SolutionFault judge_part(CheckedPart& c, SolutionFault* worst) {
    if (SolutionFault f = flow_through_shut_branch(c); found(f)) return f;
    list_branches_and_junctions(c);
    if (SolutionFault f = read_branch_results(c); found(f)) return f;
    if (SolutionFault f = given_flow_missed(c); found(f)) return f;
    if (SolutionFault f = given_pressure_missed(c); found(f)) return f;
    if (SolutionFault f = judge_junctions(c); found(f)) return f;
    if (SolutionFault f = join_branch_ends(c); found(f)) return f;
    std::vector<BranchRow> rows;
    if (SolutionFault f = branch_rows(c, rows); found(f)) return f;
    const NewtonStep step = newton_step(c, rows);
    if (SolutionFault f = flow_step_too_large(c, rows, step, worst); found(f)) return f;
    return pressure_step_too_large(c, rows, step);
}

}  // namespace

bool branch_choked() { return current_branch_choked(); }

SolutionFault check_network_solution(int32_t start, SolutionFault* worst) {
    if (worst) *worst = SolutionFault{};
    CheckedPart c;
    c.part = joined_to(start);
    const int32_t remembered = Network.CurrentElement;
    const SolutionFault f = judge_part(c, worst);
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
    return f;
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

