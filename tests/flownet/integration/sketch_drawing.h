// Water networks drawn the way someone else draws them, for the tests of the solution methods on
// networks the project's builder never makes: a sketch (junctions and free ends with their
// elevations, branches of pipes and sudden size changes, given pressures and given flows) is
// drawn into an element list of its own, branches numbered in any order and drawn either way
// round, tees and crosses of every kind entered by any of their legs, every joint a connecting
// line, the fluid defined on any branch. The network is saved by the program's writer, read back
// and solved as netsolve solves it, and each branch is compared with the Newton calculation of
// node_newton_reference.h. Also the seeded generator of irregular meshes and the grids and rings
// drawn this way.
#pragma once
#include "large_network_drawing.h"
#include "node_newton_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/branch_list.h"
#include "platform/winpath.h"
#include "solver/connectivity.h"
#include "solver/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sketch {

namespace ref = node_reference;

using large_networks::lb_per_hr;

// A junction (where three or four branches meet) or a free end (one branch), by its place in the
// sketch. A free end may hold a given static pressure or, on a delivery, a given flow drawn off.
struct Node {
    double elevation_ft = 0;
    double bore_in = 0;          // a junction: the inside diameter its branches meet it at
    double pressure = -127;      // a free end: the given pressure (psia)
    double delivery_gpm = -127;  // a free end: the flow given on its branch, drawn off there
};

// A branch from node `from` to node `to` (the way its flow runs as drawn): pipes of one bore in
// series, with a sudden size change at an end where a junction's bore differs.
struct Branch {
    int from = 0, to = 0;
    double bore_in = 6.065;
    std::vector<std::pair<double, double>> pipes;   // length (ft) and absolute roughness (ft)
};

struct Sketch {
    std::vector<Node> nodes;
    std::vector<Branch> branches;
    bool tee_friction = false;
    std::string name;
};

// How the sketch is drawn: the seed chooses the numbers, the kinds and legs of the junctions, the
// way round each branch is drawn, where everything stands and which branch defines the fluid.
struct Style {
    unsigned seed = 1;
    // A delivery's flow given at its outlet (the volumetric outflow) instead of on its inlet.
    bool delivery_at_outlet = false;
};

// The drawn network beside its reference.
struct Drawn {
    ref::Network net;
    std::vector<int32_t> numbers;   // element number of each sketch branch
    std::vector<int32_t> junction_numbers;   // element number of each sketch node that is a junction
    double highest_pressure = 0;
    std::string name;
};

inline int degree(const Sketch& s, int node) {
    int d = 0;
    for (const Branch& b : s.branches) d += (b.from == node) + (b.to == node);
    return d;
}

// The pieces of a branch in the order drawn, with the size changes its junctions ask for.
inline std::vector<ref::Piece> pieces_of(const Sketch& s, const Branch& b) {
    std::vector<ref::Piece> out;
    auto change = [&](double from_bore, double to_bore) {
        if (std::fabs(from_bore - to_bore) < 1e-9) return;
        ref::Piece c;
        c.size_change = true;
        c.d_in = from_bore;
        c.d_out = to_bore;
        out.push_back(c);
    };
    const Node& a = s.nodes[static_cast<size_t>(b.from)];
    const Node& z = s.nodes[static_cast<size_t>(b.to)];
    if (a.bore_in > 0) change(a.bore_in, b.bore_in);
    for (const auto& [length, roughness] : b.pipes) {
        ref::Piece p;
        p.pipe = {b.bore_in, length, roughness};
        out.push_back(p);
    }
    if (z.bore_in > 0) change(b.bore_in, z.bore_in);
    return out;
}

namespace detail {

// Legs 1 to 4 of each junction kind (3 lacks leg 4, 4 leg 2, 5 leg 3, 6 leg 1, 7 has all four),
// and the leg facing the missing one (the side leg, 50 L/D with tee friction on).
inline std::vector<int> legs_of(int32_t kind) {
    switch (kind) {
    case 3: return {1, 2, 3};
    case 4: return {1, 3, 4};
    case 5: return {1, 2, 4};
    case 6: return {2, 3, 4};
    default: return {1, 2, 3, 4};
    }
}
inline int side_leg(int32_t kind) { return kind == 3 ? 2 : kind == 4 ? 4 : kind == 5 ? 1 : kind == 6 ? 3 : 0; }

// Leg end points of an element standing at (x, y), where the editor draws them.
inline int32_t leg_point(const NetworkElement& e, int leg) {
    static const int dx[4] = {-9, 16, 41, 16};
    static const int dy[4] = {14, -8, 14, 37};
    return pack_point(static_cast<int16_t>(e.x + dx[leg - 1]), static_cast<int16_t>(e.y + dy[leg - 1]));
}

}  // namespace detail

// Draws the sketch into the open (emptied) workspace.
inline Drawn draw(const Sketch& s, const Style& style) {
    using namespace detail;
    std::mt19937 rng(style.seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    begin_built_network();
    Drawn d;
    d.name = s.name;
    const size_t nb = s.branches.size(), nn = s.nodes.size();

    // Numbers: branches anywhere from 1 up, junctions anywhere in the tee range, in no order.
    std::vector<int32_t> branch_numbers(nb * 3 + 5);
    std::iota(branch_numbers.begin(), branch_numbers.end(), 1);
    std::shuffle(branch_numbers.begin(), branch_numbers.end(), rng);
    branch_numbers.resize(nb);
    std::vector<int> junctions;
    for (size_t n = 0; n < nn; ++n)
        if (degree(s, static_cast<int>(n)) >= 3) junctions.push_back(static_cast<int>(n));
    EXPECT_LE(junctions.size(), 1000u) << s.name;
    std::vector<int32_t> tee_numbers(1000);
    std::iota(tee_numbers.begin(), tee_numbers.end(), 9000);
    std::shuffle(tee_numbers.begin(), tee_numbers.end(), rng);
    std::vector<int32_t>& junction_number = d.junction_numbers;
    junction_number.assign(nn, 0);
    std::vector<int> reference_node(nn, -1);
    for (size_t j = 0; j < junctions.size(); ++j) {
        junction_number[static_cast<size_t>(junctions[j])] = tee_numbers[j];
        reference_node[static_cast<size_t>(junctions[j])] = static_cast<int>(j);
    }

    // Places: every element in a cell of its own, the cells dealt out at random.
    const size_t elements = nb + junctions.size();
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(elements)) * 1.5)) + 1;
    std::vector<int> cells(static_cast<size_t>(cols) * static_cast<size_t>(cols));
    std::iota(cells.begin(), cells.end(), 0);
    std::shuffle(cells.begin(), cells.end(), rng);
    size_t next_cell = 0;
    auto place = [&](NetworkElement* e) {
        const int cell = cells[next_cell++];
        e->x = static_cast<int16_t>(50 * (2 + cell % cols));
        e->y = static_cast<int16_t>(45 * (2 + cell / cols));
        e->key = new_element_key();
        for (int leg = 1; leg <= 4; ++leg)
            if (e->links[leg - 1] >= 0) e->end_points[leg - 1] = leg_point(*e, leg);
    };

    // The junctions, in a shuffled order: kinds and the legs each branch end takes.
    std::vector<std::vector<int>> free_legs(nn);
    std::vector<int32_t> kind_of(nn, 0);
    std::vector<int> order = junctions;
    std::shuffle(order.begin(), order.end(), rng);
    const int32_t saved_tee_loss = TeeLossOption;
    TeeLossOption = s.tee_friction ? 1 : 0;
    for (int n : order) {
        const int deg = degree(s, n);
        const int32_t kind = deg == 4 ? 7 : 3 + pick(4);
        NetworkElement* e = append_network_element(kind, junction_number[static_cast<size_t>(n)]);
        place(e);
        kind_of[static_cast<size_t>(n)] = kind;
        std::vector<int> legs = legs_of(kind);
        std::shuffle(legs.begin(), legs.end(), rng);
        free_legs[static_cast<size_t>(n)] = legs;
        Network.CurrentElement = e->number;
        make_tee_item_list(0, kind);
    }
    TeeLossOption = saved_tee_loss;

    // The fluid is defined on a branch chosen at random.
    const size_t source = static_cast<size_t>(pick(static_cast<int>(nb)));
    std::vector<size_t> branch_order(nb);
    std::iota(branch_order.begin(), branch_order.end(), 0);
    std::shuffle(branch_order.begin(), branch_order.end(), rng);
    int32_t next_line = 10001;
    auto join = [&](NetworkElement* branch, int branch_leg, int node) {
        NetworkElement* tee = find_element_by_number(junction_number[static_cast<size_t>(node)]);
        std::vector<int>& legs = free_legs[static_cast<size_t>(node)];
        const int tee_leg = legs.back();
        legs.pop_back();
        NetworkElement* line = append_network_element(11, next_line++);
        line->key = line->number;
        const int32_t at_branch = leg_point(*branch, branch_leg), at_tee = leg_point(*tee, tee_leg);
        line->x = point_x(at_branch);
        line->y = point_y(at_branch);
        line->end_points[0] = at_tee;
        line->links[0] = tee->number;
        line->links[1] = branch->number;
        line->values[0] = line->values[1] = -127.0;
        branch->links[branch_leg - 1] = line->number;
        tee->links[tee_leg - 1] = line->number;
        return tee_leg;
    };
    std::vector<int> in_leg(nb, 0), out_leg(nb, 0);
    d.numbers.assign(nb, 0);
    d.net.branches.assign(nb, ref::Branch{});
    for (size_t i : branch_order) {
        const Branch& b = s.branches[i];
        const Node& a = s.nodes[static_cast<size_t>(b.from)];
        const Node& z = s.nodes[static_cast<size_t>(b.to)];
        // Drawn across or down the sheet, either way round: a reversed branch has its inlet at the
        // leg its kind places at the far side.
        const int32_t kind = 1 + pick(2);
        NetworkElement* e = append_network_element(kind, branch_numbers[i]);
        place(e);
        e->reversed = pick(2);
        e->has_hardware = 1;
        e->fluid_state_defined = i == source ? 1 : 0;
        e->fluid_state_end = i == source ? 1 : 0;
        const int near_leg = kind == 1 ? 1 : 2, far_leg = kind == 1 ? 3 : 4;
        const int inlet_leg = e->reversed ? far_leg : near_leg, outlet_leg = e->reversed ? near_leg : far_leg;
        if (a.bore_in > 0) in_leg[i] = join(e, inlet_leg, b.from);
        if (z.bore_in > 0) out_leg[i] = join(e, outlet_leg, b.to);

        BranchSpec spec;
        spec.name = "Branch " + std::to_string(branch_numbers[i]);
        spec.fluid = water_fluid(60.0, 100.0);
        const std::vector<ref::Piece> pieces = pieces_of(s, b);
        double length = 0;
        for (const ref::Piece& p : pieces)
            if (!p.size_change) length += p.pipe.length_ft;
        const double rise = z.elevation_ft - a.elevation_ft;
        for (const ref::Piece& p : pieces) {
            if (p.size_change) {
                // A sudden change: no fitting length, so no angle.
                ComponentSpec c;
                c.kind = p.d_out < p.d_in ? 500 : 600;
                c.sub_kind = 0;
                c.inside_diameter = p.d_in;
                c.outlet_diameter = p.d_out;
                spec.components.push_back(c);
            } else {
                ComponentSpec c = pipe(p.pipe.diameter_in, p.pipe.length_ft, p.pipe.roughness_ft);
                if (rise != 0) c.given.push_back({46, rise * p.pipe.length_ft / length});
                spec.components.push_back(c);
            }
        }
        std::vector<std::pair<int, double>> given = {{12, a.elevation_ft}};
        if (a.pressure > 0) spec.inlet_pressure = a.pressure;
        if (z.pressure > 0) spec.outlet_pressure = z.pressure;
        if (z.delivery_gpm > 0) {
            if (style.delivery_at_outlet) given.push_back({39, z.delivery_gpm});
            else spec.volumetric_flow = z.delivery_gpm;
        }
        store_branch_list(e->number, spec, i == source, given);
        d.numbers[i] = e->number;

        ref::Branch rb;
        rb.pieces = pieces;
        rb.pipe = {b.bore_in, length, 0.00015};
        rb.rise_ft = rise;
        auto end = [&](int node, int leg, const Node& n) {
            ref::End x;
            if (n.bore_in > 0) {
                x.node = reference_node[static_cast<size_t>(node)];
                const int32_t k = kind_of[static_cast<size_t>(node)];
                x.ld = !s.tee_friction ? 0.0 : (k != 7 && leg == side_leg(k)) ? 50.0 : 10.0;
            } else {
                x.pressure = n.pressure;
            }
            return x;
        };
        rb.in = end(b.from, in_leg[i], a);
        rb.out = end(b.to, out_leg[i], z);
        if (z.delivery_gpm > 0) rb.given_flow = lb_per_hr(z.delivery_gpm);
        d.net.branches[i] = rb;
        d.highest_pressure = std::max({d.highest_pressure, a.pressure, z.pressure});
    }
    d.net.nodes = static_cast<int>(junctions.size());
    d.net.demand.assign(junctions.size(), 0.0);
    return d;
}

// The reference's answer: each branch's flow (lb/hr), the junctions' total pressures and the
// largest imbalance left at a junction (lb/hr).
struct Answer {
    std::vector<double> w, x;
    double left = 0;
};
// Solved from the pressures the junctions would hold standing still at the supplies' mean head.
inline Answer reference_answer(const Sketch& s, const Drawn& d) {
    double head = 0;
    int supplies = 0;
    for (const Node& n : s.nodes)
        if (n.pressure > 0) head += n.pressure + ref::kRho * n.elevation_ft / 144.0, ++supplies;
    head = supplies ? head / supplies : 100.0;
    std::vector<double> start;
    for (size_t n = 0; n < s.nodes.size(); ++n)
        if (degree(s, static_cast<int>(n)) >= 3) start.push_back(head - ref::kRho * s.nodes[n].elevation_ft / 144.0);
    Answer a;
    a.left = d.net.solve(start, &a.w, &a.x);
    return a;
}

// ---- Sketches ----

// The bores of the meshes: 4, 6, 8 and 10 in schedule 40.
inline constexpr double kBores[4] = {4.026, 6.065, 8.071, 10.02};

// A free end joined to junction `node` by a branch of `bore` and `length`: a supply from the given
// pressure, a delivery of the given flow, either drawn into the junction or out of it.
inline void add_free_end(Sketch& s, int node, double bore, double length, double pressure, double delivery_gpm,
                         bool drawn_inward) {
    Node n;
    n.elevation_ft = s.nodes[static_cast<size_t>(node)].elevation_ft;
    n.pressure = pressure;
    n.delivery_gpm = delivery_gpm;
    s.nodes.push_back(n);
    Branch b;
    const int end = static_cast<int>(s.nodes.size()) - 1;
    // A delivery is drawn from its junction, its flow given on it; a supply either way round.
    const bool inward = delivery_gpm > 0 ? false : drawn_inward;
    b.from = inward ? end : node;
    b.to = inward ? node : end;
    b.bore_in = bore;
    b.pipes = {{length, 0.00015}};
    s.branches.push_back(b);
}

// The largest flow at which the network still holds every junction above `lowest` psia: the
// deliveries are scaled down until the reference holds it there. The scale used (0 when none
// did).
inline double scale_deliveries(Sketch& s, const Style& style, double lowest) {
    double scale = 1.0;
    for (int round = 0; round < 12; ++round, scale *= 0.7) {
        Sketch t = s;
        for (Node& n : t.nodes)
            if (n.delivery_gpm > 0) n.delivery_gpm *= scale;
        Drawn d = draw(t, style);
        const Answer a = reference_answer(t, d);
        bool low = !(a.left < 1.0);
        for (double x : a.x) low = low || !(x > lowest);
        for (size_t b = 0; b < d.net.branches.size() && !low; ++b)
            low = !(d.net.inlet_static(d.net.branches[b], a.x, a.w[b]) > lowest);
        if (!low) {
            s = t;
            return scale;
        }
    }
    return 0;
}

// An irregular mesh of about `branches` branches (10 to 300) from the seed: junctions on a
// lattice joined to their neighbours and now and then across a diagonal, with links taken out at
// random as long as the mesh stays whole and now and then a second main beside a first; each
// junction of its own bore (4 to 10 in) and its own elevation (0 to 150 ft), each main of its own
// bore and one to three pipes, reduced or enlarged where it meets a junction of another bore; two
// or three supplies at given pressures and deliveries of given flows at the junctions left with
// two mains.
inline Sketch irregular_mesh(unsigned seed, int branches) {
    std::mt19937 rng(seed * 7919u + 17u);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Sketch s;
    s.name = "irregular mesh, seed " + std::to_string(seed) + ", about " + std::to_string(branches) + " branches";
    s.tee_friction = seed % 3 == 0;
    // About one and a half mains and two thirds of a free end per junction.
    const int junctions = std::max(4, static_cast<int>(std::round(branches / 2.2)));
    int cols = std::max(2, static_cast<int>(std::round(std::sqrt(junctions * 1.3))));
    int rows = std::max(2, (junctions + cols - 1) / cols);
    const int n = cols * rows;
    for (int k = 0; k < n; ++k) {
        Node j;
        j.elevation_ft = std::round(uniform(0, 150));
        j.bore_in = kBores[pick(4)];
        s.nodes.push_back(j);
    }
    // Candidate mains: lattice neighbours, and a diagonal in some cells.
    std::vector<std::pair<int, int>> links;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int k = r * cols + c;
            if (c + 1 < cols) links.push_back({k, k + 1});
            if (r + 1 < rows) links.push_back({k, k + cols});
            if (c + 1 < cols && r + 1 < rows && pick(4) == 0) {
                if (pick(2)) links.push_back({k, k + cols + 1});
                else links.push_back({k + 1, k + cols});
            }
        }
    std::shuffle(links.begin(), links.end(), rng);
    std::vector<int> mains(static_cast<size_t>(n), 0);
    for (const auto& [a, b] : links) ++mains[static_cast<size_t>(a)], ++mains[static_cast<size_t>(b)];
    auto connected_without = [&](size_t skip) {
        std::vector<int> seen(static_cast<size_t>(n), 0), stack = {0};
        seen[0] = 1;
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            for (size_t i = 0; i < links.size(); ++i) {
                if (i == skip) continue;
                const int o = links[i].first == k ? links[i].second : links[i].second == k ? links[i].first : -1;
                if (o >= 0 && !seen[static_cast<size_t>(o)]) seen[static_cast<size_t>(o)] = 1, stack.push_back(o);
            }
        }
        return std::all_of(seen.begin(), seen.end(), [](int v) { return v != 0; });
    };
    // Thin the mesh: no junction keeps more than four mains or fewer than two, and about a fifth
    // of the links go where the mesh stays whole.
    for (size_t i = 0; i < links.size();) {
        const auto [a, b] = links[i];
        const bool crowded = mains[static_cast<size_t>(a)] > 4 || mains[static_cast<size_t>(b)] > 4;
        const bool spare = mains[static_cast<size_t>(a)] > 2 && mains[static_cast<size_t>(b)] > 2;
        if ((crowded || (spare && pick(5) == 0)) && spare && connected_without(i)) {
            --mains[static_cast<size_t>(a)], --mains[static_cast<size_t>(b)];
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    // Now and then a second main beside one already there, between the same two junctions.
    for (size_t i = 0, count = links.size(); i < count; ++i) {
        const auto [a, b] = links[i];
        if (mains[static_cast<size_t>(a)] <= 3 && mains[static_cast<size_t>(b)] <= 3 && pick(12) == 0) {
            ++mains[static_cast<size_t>(a)], ++mains[static_cast<size_t>(b)];
            links.push_back({a, b});
        }
    }
    for (const auto& [a, b] : links) {
        Branch m;
        m.from = pick(2) ? a : b;
        m.to = m.from == a ? b : a;
        // Most mains take the bore of one of their junctions; some another.
        const int choice = pick(5);
        m.bore_in = choice < 2   ? s.nodes[static_cast<size_t>(a)].bore_in
                    : choice < 4 ? s.nodes[static_cast<size_t>(b)].bore_in
                                 : kBores[pick(4)];
        const int pipes = 1 + pick(3);
        for (int p = 0; p < pipes; ++p)
            m.pipes.push_back({std::round(uniform(60, 400)), pick(3) == 0 ? 0.0005 : 0.00015});
        s.branches.push_back(m);
    }
    // Supplies at two or three junctions with a leg to spare, their pressures a few psi about one
    // head (a supply low down holds more pressure than one high up).
    std::vector<int> open;
    for (int k = 0; k < n; ++k)
        if (mains[static_cast<size_t>(k)] <= 3) open.push_back(k);
    std::shuffle(open.begin(), open.end(), rng);
    const int supplies = std::min(static_cast<int>(open.size()), 2 + pick(2));
    std::vector<char> fed(static_cast<size_t>(n), 0);
    for (int i = 0; i < supplies; ++i) {
        const int k = open[static_cast<size_t>(i)];
        fed[static_cast<size_t>(k)] = 1;
        const double pressure = 190.0 - ref::kRho * s.nodes[static_cast<size_t>(k)].elevation_ft / 144.0;
        add_free_end(s, k, 10.02, 100.0, std::round(pressure + uniform(-5, 5)), -127, pick(4) != 0);
    }
    // Deliveries at every junction left with two mains, and at some with three: about 2000 gpm
    // in all, shared unevenly.
    std::vector<int> delivering;
    for (int k = 0; k < n; ++k) {
        const int m = mains[static_cast<size_t>(k)];
        if (!fed[static_cast<size_t>(k)] && (m == 2 || (m == 3 && pick(3) == 0))) delivering.push_back(k);
    }
    const double each = 2000.0 / std::max<size_t>(delivering.size(), 1);
    for (int k : delivering)
        add_free_end(s, k, s.nodes[static_cast<size_t>(k)].bore_in, std::round(uniform(20, 120)), -127,
                     std::round(each * uniform(0.4, 1.6) * 10) / 10, false);
    return s;
}

// A square grid of n by n junctions of one bore (crosses inside, tees at the edges), of pipes
// of equal or mixed lengths, fed at the middle of its top edge from a given pressure and at its
// left edge's middle from a second, with deliveries of given flows at the four corners.
inline Sketch square_grid(int n, bool mixed, bool tee_friction) {
    Sketch s;
    s.name = std::to_string(n) + "x" + std::to_string(n) + " grid of " + (mixed ? "mixed" : "equal") + " pipes" +
             (tee_friction ? ", tee friction" : "");
    s.tee_friction = tee_friction;
    for (int k = 0; k < n * n; ++k) {
        Node j;
        j.bore_in = 6.065;
        j.elevation_ft = mixed ? (k / n) * 2.0 : 0.0;
        s.nodes.push_back(j);
    }
    int i = 0;
    auto main = [&](int a, int b) {
        Branch m;
        m.from = (i % 3 == 1) ? b : a;   // every third main drawn against the grid's run
        m.to = m.from == a ? b : a;
        m.bore_in = 6.065;
        m.pipes = {{mixed ? 60.0 + (i * 37) % 281 : 150.0, mixed && i % 3 == 0 ? 0.0005 : 0.00015}};
        s.branches.push_back(m);
        ++i;
    };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c + 1 < n; ++c) main(r * n + c, r * n + c + 1);
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c < n; ++c) main(r * n + c, (r + 1) * n + c);
    const int mid = n / 2;
    add_free_end(s, mid, 6.065, 150.0, 100.0, -127, true);
    add_free_end(s, mid * n, 6.065, 150.0, 98.0, -127, false);
    const double each = 150.0 * std::sqrt(10.0 / n);
    for (int corner : {0, n - 1, n * (n - 1), n * n - 1}) add_free_end(s, corner, 4.026, 100.0, -127, each, false);
    return s;
}

// A ring main of `junctions` tees of one bore, each with a free end: a supply at the first tee
// from a given pressure and an outlet held at a given pressure a third of the way round (it draws
// or feeds as the ring needs), deliveries of given flows at the others.
inline Sketch ring_main(int junctions, bool mixed, bool tee_friction) {
    Sketch s;
    s.name = "ring of " + std::to_string(junctions) + " tees, " + (mixed ? "mixed" : "equal") + " pipes" +
             (tee_friction ? ", tee friction" : "");
    s.tee_friction = tee_friction;
    for (int k = 0; k < junctions; ++k) {
        Node j;
        j.bore_in = 6.065;
        s.nodes.push_back(j);
    }
    for (int k = 0; k < junctions; ++k) {
        Branch m;
        const int a = k, b = (k + 1) % junctions;
        m.from = k % 4 == 3 ? b : a;
        m.to = m.from == a ? b : a;
        m.bore_in = 6.065;
        m.pipes = {{mixed ? 60.0 + (k * 37) % 281 : 150.0, mixed && k % 3 == 0 ? 0.0005 : 0.00015}};
        s.branches.push_back(m);
    }
    const double each = 300.0 * std::sqrt(100.0 / (2.0 * junctions)) / junctions;
    for (int k = 0; k < junctions; ++k) {
        if (k == 0) add_free_end(s, k, 6.065, 100.0, 100.0, -127, false);
        else if (k == junctions / 3) add_free_end(s, k, 4.026, 100.0, 99.0, -127, true);
        else add_free_end(s, k, 4.026, 100.0, -127, each, false);
    }
    return s;
}

// Saves the drawn network with the program's writer, reads it back and solves it by the method
// (the Matrix method unless another is named) as netsolve does; then every branch against the
// reference: flows within 0.5 % (a flow below a fiftieth of the largest within 0.5 % of a fiftieth
// of the largest), end pressures within 0.5 % of the difference between the network's highest and
// lowest pressures. The passes taken.
inline int solve_and_compare(const Drawn& d, const Answer& want, HarnessMethod method = HarnessMethod::Matrix) {
    EXPECT_LT(want.left, 1.0) << d.name << ": the reference left " << want.left << " lb/hr at a junction";
    const HarnessResult r = large_networks::solve_saved_network("C:\\PVN4TEMP\\SKETCH.NET", method);
    const std::string what = d.name + " (" + std::to_string(d.numbers.size()) + " branches)";
    EXPECT_EQ(r.exit_code, 0) << what << ": " << r.message << " after " << r.passes << " passes";
    EXPECT_EQ(r.branches, static_cast<int>(d.numbers.size())) << what << ": the file read back";
    double highest = 0, lowest = 1e30;
    for (size_t b = 0; b < d.net.branches.size(); ++b) {
        const ref::Branch& rb = d.net.branches[b];
        const double in = d.net.inlet_static(rb, want.x, want.w[b]);
        highest = std::max(highest, in);
        lowest = std::min(lowest, in);
        if (rb.out.node >= 0 || rb.given_flow < 0) {
            const double o = d.net.outlet_static(rb, want.x, want.w[b]);
            highest = std::max(highest, o);
            lowest = std::min(lowest, o);
        }
    }
    large_networks::expect_branches_match(d.net, d.numbers, want.w, want.x, 0.005 * (highest - lowest) + 0.01, what);
    return r.passes;
}

}  // namespace sketch
