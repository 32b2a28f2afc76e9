// Grids and ring mains of water pipes drawn as the editor draws them, saved to a network file,
// solved from that file by the Matrix method and compared branch by branch with the Newton
// calculation of node_newton_reference.h. Used by the tests of large networks.
#pragma once
#include "../demo/demo_fixture.h"
#include "node_newton_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "model/settings.h"
#include "platform/winpath.h"
#include "solver/connectivity.h"
#include "solver/harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace large_networks {

namespace ref = node_reference;

inline double lb_per_hr(double gpm) { return gpm * 60.0 / 7.48052 * ref::kRho; }

// Legs 1 to 4 point west, north, east and south.
constexpr int kLegCol[4] = {-1, 0, 1, 0};
constexpr int kLegRow[4] = {0, -1, 0, 1};

// The network as drawn and its reference, kept side by side.
struct Drawn {
    ref::Network net;
    std::vector<int32_t> numbers;   // the element number of each reference branch
    std::map<std::pair<int, int>, int> cells;   // occupied cells
    std::vector<std::pair<int, int>> junction_cells;
    std::vector<int32_t> junctions;
    std::vector<unsigned> junction_legs;
    double supply_pressure = 0;
};

// One way a network takes or gives water at a junction's open leg: a supply branch from a given
// pressure, a delivery branch with its flow given and its far end free, or a delivery branch to a
// given pressure at its far end. (A network file holds no flow at a tee's own leg: the reader
// clears it, as it tells the user.)
struct Feed {
    enum Kind { Supply, DeliveryBranch, DeliveryToPressure } kind;
    double value;   // psia for a supply or a delivery to a pressure, gpm for a demand
};

class Drawing {
public:
    explicit Drawing(bool tee_friction) : tee_friction_(tee_friction) {}
    // A junction at the cell with the legs named (bit per leg, 1 to 4 as bits 0 to 3).
    int junction(int col, int row, unsigned legs) {
        const int node = static_cast<int>(d.junction_cells.size());
        d.junction_cells.push_back({col, row});
        d.junction_legs.push_back(legs);
        d.cells[{col, row}] = 1;
        return node;
    }
    // Places every junction; legs must be final by now.
    void place_junctions() {
        TeeLossOption = tee_friction_ ? 1 : 0;
        for (size_t j = 0; j < d.junction_cells.size(); ++j)
            d.junctions.push_back(add_junction(kind_of_legs(d.junction_legs[j]), d.junction_cells[j].first + kOrigin,
                                               d.junction_cells[j].second + kOrigin));
        TeeLossOption = 1;
        d.net.nodes = static_cast<int>(d.junction_cells.size());
        d.net.demand.assign(d.junction_cells.size(), 0.0);
    }
    // The tee friction of junction `node`'s leg (0 to 3) in f velocity heads.
    double leg_ld(int node, int leg) const {
        if (!tee_friction_) return 0.0;
        const int32_t kind = kind_of_legs(d.junction_legs[static_cast<size_t>(node)]);
        const int opposite = kind == 3 ? 1 : kind == 4 ? 3 : kind == 5 ? 0 : kind == 6 ? 2 : -1;
        return kind != 7 && leg == opposite ? 50.0 : 10.0;
    }
    // A main from junction a's leg to junction b, through the cell between them.
    void main(int a, int leg, int b, const ref::Pipe& p) {
        const auto [ca, ra] = d.junction_cells[static_cast<size_t>(a)];
        const int col = ca + kLegCol[leg], row = ra + kLegRow[leg];
        static constexpr Heading kAway[4] = {Heading::West, Heading::North, Heading::East, Heading::South};
        BranchSpec s;
        s.name = "Main " + std::to_string(++mains_);
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(p.diameter_in, p.length_ft, p.roughness_ft)};
        d.numbers.push_back(add_branch(s, col + kOrigin, row + kOrigin, kAway[leg]));
        d.cells[{col, row}] = 2;
        ref::Branch rb;
        rb.in = {a, 0, leg_ld(a, leg)};
        rb.out = {b, 0, leg_ld(b, (leg + 2) % 4)};
        rb.pipe = p;
        d.net.branches.push_back(rb);
    }
    // What junction `node` takes or gives at its open leg.
    void feed(int node, int leg, const Feed& f, const ref::Pipe& p) {
        const auto [cj, rj] = d.junction_cells[static_cast<size_t>(node)];
        static constexpr Heading kInward[4] = {Heading::East, Heading::South, Heading::West, Heading::North};
        static constexpr Heading kAway[4] = {Heading::West, Heading::North, Heading::East, Heading::South};
        const int col = cj + kLegCol[leg], row = rj + kLegRow[leg];
        BranchSpec s;
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(p.diameter_in, p.length_ft, p.roughness_ft)};
        ref::Branch rb;
        rb.pipe = p;
        const bool supply = f.kind == Feed::Supply;
        if (supply) {
            s.name = "Supply " + std::to_string(++supplies_);
            s.inlet_pressure = f.value;
            rb.in = {-1, f.value, 0};
            rb.out = {node, 0, leg_ld(node, leg)};
            d.supply_pressure = std::max(d.supply_pressure, f.value);
        } else if (f.kind == Feed::DeliveryToPressure) {
            s.name = "Delivery " + std::to_string(++deliveries_);
            s.outlet_pressure = f.value;
            rb.in = {node, 0, leg_ld(node, leg)};
            rb.out = {-1, f.value, 0};
        } else {
            s.name = "Delivery " + std::to_string(++deliveries_);
            s.volumetric_flow = f.value;
            rb.in = {node, 0, leg_ld(node, leg)};
            rb.out = {-1, 0, 0};
            rb.given_flow = lb_per_hr(f.value);
        }
        d.numbers.push_back(add_branch(s, col + kOrigin, row + kOrigin, supply ? kInward[leg] : kAway[leg]));
        d.cells[{col, row}] = 2;
        d.net.branches.push_back(rb);
    }
    bool empty(int col, int row) const { return !d.cells.count({col, row}); }

    Drawn d;

private:
    static constexpr int kOrigin = 2;   // room above and left of the drawing for spurs
    bool tee_friction_;
    int mains_ = 0, supplies_ = 0, deliveries_ = 0;
};

// The mixed pipes: lengths from 60 to 340 ft, and new and older steel.
inline ref::Pipe pipe_of(bool mixed, int i) {
    ref::Pipe p;
    p.length_ft = mixed ? 60.0 + (i * 37) % 281 : 150.0;
    p.roughness_ft = mixed && i % 3 == 0 ? 0.0005 : 0.00015;
    return p;
}

struct Case {
    const char* name;
    bool grid;
    int size;            // junctions a side for a grid; branches about the ring for a ring
    bool mixed;
    bool two_supplies;
    bool tee_friction;
    // A ring's deliveries go to a given pressure at their far ends (psia) instead of taking given flows.
    double delivery_pressure = 0;
};

// A square grid of size by size junctions (crosses inside, tees on the edges and corners): the
// supply into the top-left corner; at the other corners delivery branches with their flows given,
// or at the bottom right a second supply.
inline void draw_grid(Drawing& g, const Case& c) {
    const int n = c.size;
    std::vector<std::vector<int>> at(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n)));
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) {
            unsigned legs = 0;
            if (col > 0) legs |= 1u;
            if (r > 0) legs |= 2u;
            if (col < n - 1) legs |= 4u;
            if (r < n - 1) legs |= 8u;
            if ((col == 0 || col == n - 1) && (r == 0 || r == n - 1)) legs |= r == 0 ? 2u : 8u;
            at[static_cast<size_t>(r)][static_cast<size_t>(col)] = g.junction(2 * col, 2 * r, legs);
        }
    g.place_junctions();
    int i = 0;
    for (int r = 0; r < n; ++r)
        for (int col = 0; col + 1 < n; ++col)
            g.main(at[static_cast<size_t>(r)][static_cast<size_t>(col)], 2, at[static_cast<size_t>(r)][static_cast<size_t>(col) + 1],
                   pipe_of(c.mixed, i++));
    for (int r = 0; r + 1 < n; ++r)
        for (int col = 0; col < n; ++col)
            g.main(at[static_cast<size_t>(r)][static_cast<size_t>(col)], 3, at[static_cast<size_t>(r) + 1][static_cast<size_t>(col)],
                   pipe_of(c.mixed, i++));
    const size_t last = static_cast<size_t>(n - 1);
    g.feed(at[0][0], 1, {Feed::Supply, 100.0}, pipe_of(false, 0));
    g.feed(at[0][last], 1, {Feed::DeliveryBranch, 300.0}, pipe_of(c.mixed, 1));
    g.feed(at[last][0], 3, {Feed::DeliveryBranch, 250.0}, pipe_of(c.mixed, 2));
    if (c.two_supplies) g.feed(at[last][last], 3, {Feed::Supply, 98.0}, pipe_of(false, 0));
    else if (c.delivery_pressure > 0) g.feed(at[last][last], 3, {Feed::DeliveryToPressure, c.delivery_pressure}, pipe_of(c.mixed, 3));
    else g.feed(at[last][last], 3, {Feed::DeliveryBranch, 200.0}, pipe_of(c.mixed, 3));
}

// A ring main folded to fit the drawing (a rectangle's edge would run off it past a few hundred
// junctions): east along the top row, down the right-hand column, then up and down between rows 2
// and `depth`, four columns apart, back to the left-hand column, and up it to the start. Every turn
// is a junction, and every junction has one more branch out of the ring: the supplies on the top
// row, and elsewhere delivery branches with small given flows. Half the branches are the ring's.
inline void draw_ring(Drawing& g, const Case& c) {
    // Places around the ring for a width x (even) and depth r (even).
    int depth = 2 * static_cast<int>(std::sqrt(c.size / 4.0) / 1.5 + 1);
    if (depth < 4) depth = 4;
    std::vector<std::pair<int, int>> path;
    for (int x = 4;; x += 4) {
        path.clear();
        for (int col = 0; col < x; ++col) path.push_back({col, 0});
        for (int r = 0; r < depth; ++r) path.push_back({x, r});
        int col = x, row = depth;
        bool down = false;
        while (col > 4) {
            for (int k = 0; k < 4; ++k) path.push_back({col - k, row});
            col -= 4;
            const int to = down ? depth : 2;
            for (int r = row; r != to; r += down ? 1 : -1) path.push_back({col, r});
            row = to;
            down = !down;
        }
        for (int k = col; k > 0; --k) path.push_back({k, row});
        for (int r = row; r > 0; --r) path.push_back({0, r});
        if (static_cast<int>(path.size()) >= c.size) break;
    }
    const int places = static_cast<int>(path.size());
    auto leg_toward = [](std::pair<int, int> a, std::pair<int, int> b) {
        for (int leg = 0; leg < 4; ++leg)
            if (a.first + kLegCol[leg] == b.first && a.second + kLegRow[leg] == b.second) return leg;
        return -1;
    };
    for (const auto& p : path) g.d.cells[p] = 2;
    std::vector<int> open_leg;
    for (int i = 0; i < places; i += 2) {
        const auto here = path[static_cast<size_t>(i)];
        const int a = leg_toward(here, path[static_cast<size_t>((i + places - 1) % places)]);
        const int b = leg_toward(here, path[static_cast<size_t>(i + 1)]);
        int open = -1;
        for (int leg : {1, 3, 0, 2})
            if (leg != a && leg != b && g.empty(here.first + kLegCol[leg], here.second + kLegRow[leg])) {
                open = leg;
                break;
            }
        EXPECT_GE(open, 0);
        open_leg.push_back(open);
        g.junction(here.first, here.second, (1u << a) | (1u << b) | (1u << open));
    }
    g.place_junctions();
    const int junctions = places / 2;
    for (int j = 0; j < junctions; ++j) {
        const auto here = path[static_cast<size_t>(2 * j)];
        const auto next = path[static_cast<size_t>(2 * j + 1)];
        g.main(j, leg_toward(here, next), (j + 1) % junctions, pipe_of(c.mixed, j));
    }
    // The supplies: at the top left, and the middle of the top row.
    int top_count = 0;
    while (top_count < junctions && path[static_cast<size_t>(2 * top_count)].second == 0) ++top_count;
    const int second = c.two_supplies ? top_count / 2 : -1;
    // gpm drawn at each open leg: the longer the ring, the less in all, so that its far side
    // stays well above the demands' pressures.
    const double each = 300.0 * std::sqrt(100.0 / c.size) / (junctions - 1);
    for (int j = 0; j < junctions; ++j) {
        if (j == 0) g.feed(j, open_leg[0], {Feed::Supply, 100.0}, pipe_of(false, 0));
        else if (j == second) g.feed(j, open_leg[static_cast<size_t>(j)], {Feed::Supply, 99.0}, pipe_of(false, 0));
        else if (c.delivery_pressure > 0)
            g.feed(j, open_leg[static_cast<size_t>(j)], {Feed::DeliveryToPressure, c.delivery_pressure}, pipe_of(c.mixed, j + 7));
        else g.feed(j, open_leg[static_cast<size_t>(j)], {Feed::DeliveryBranch, each}, pipe_of(c.mixed, j + 7));
    }
}

// The solved network's branches (element numbers `numbers`, read from their working files) against
// the reference's flows `w` (lb/hr) and junction pressures `x`: flows within 0.5 % of the
// reference, a flow far below the network's largest within 0.5 % of a fiftieth of it (near a
// ring's meeting point the flows fall towards none); end pressures within `pressure_tolerance`.
inline void expect_branches_match(const ref::Network& net, const std::vector<int32_t>& numbers,
                                  const std::vector<double>& w, const std::vector<double>& x,
                                  double pressure_tolerance, const std::string& what) {
    double largest = 0;
    for (double v : w) largest = std::max(largest, std::fabs(v));
    int flow_misses = 0, pressure_misses = 0;
    for (size_t b = 0; b < numbers.size(); ++b) {
        Network.CurrentElement = 0;
        load_branch(numbers[b], 0);
        const BRANCH* h = &current_branch_head;
        const ref::Branch& rb = net.branches[b];
        const double flow_tolerance = 0.005 * std::max(std::fabs(w[b]), largest / 50);
        // A branch whose flow runs against its drawn direction is turned round by the solution:
        // its flow is shown positive, from the other end.
        const bool turned = w[b] < 0;
        const double got = get_param(h, 13);
        if (!(std::fabs(got - std::fabs(w[b])) <= flow_tolerance) && flow_misses++ < 5)
            ADD_FAILURE() << what << ", branch " << numbers[b] << ": flow " << got << " lb/hr, reference " << w[b];
        const double in = net.inlet_static(rb, x, w[b]);
        const double got_in = get_param(h, turned ? 26 : 1);
        if (!(std::fabs(got_in - in) <= pressure_tolerance) && pressure_misses++ < 5)
            ADD_FAILURE() << what << ", branch " << numbers[b] << ": inlet " << got_in << " psia, reference " << in;
        if (rb.out.node >= 0 || rb.given_flow < 0) {
            const double out = net.outlet_static(rb, x, w[b]);
            const double got_out = get_param(h, turned ? 1 : 26);
            if (!(std::fabs(got_out - out) <= pressure_tolerance) && pressure_misses++ < 5)
                ADD_FAILURE() << what << ", branch " << numbers[b] << ": outlet " << got_out << " psia, reference "
                              << out;
        }
    }
    EXPECT_EQ(flow_misses, 0) << what;
    EXPECT_EQ(pressure_misses, 0) << what;
}

// Every junction's total pressure from the reference's solution, and each branch's end pressures
// within 0.5 % of the network's largest drop.
inline void expect_matches(const Drawn& d, const std::string& what) {
    std::vector<double> w, x;
    d.net.solve(95.0, &w, &x);
    double lowest = d.supply_pressure;
    for (size_t b = 0; b < d.net.branches.size(); ++b) {
        const ref::Branch& rb = d.net.branches[b];
        if (rb.out.node < 0 && rb.given_flow < 0) continue;
        lowest = std::min(lowest, d.net.outlet_static(rb, x, w[b]));
    }
    expect_branches_match(d.net, d.numbers, w, x, 0.005 * (d.supply_pressure - lowest) + 0.01, what);
}

// Saves the open network with the program's writer as `name` (on drive C:), reads it back and
// solves it by the Matrix method as netsolve does.
inline HarnessResult solve_saved_network(const std::string& name, HarnessMethod method = HarnessMethod::Matrix) {
    SolutionSettings.max_iterations = 80.0f;
    EXPECT_TRUE(save_network_file(0, 1, name)) << name;
    std::FILE* out = std::tmpfile();
    const HarnessResult r = run_netsolve(plat::to_host_path(name), method, 0, out);
    std::fclose(out);
    return r;
}

inline void solve_case(const Case& c) {
    begin_built_network();
    Drawing g(c.tee_friction);
    if (c.grid) draw_grid(g, c);
    else draw_ring(g, c);
    join_adjacent_elements();
    ASSERT_TRUE(built_network_faults().empty()) << c.name << ": " << built_network_faults().front();
    const HarnessResult r = solve_saved_network("C:\\PVN4TEMP\\LARGE.NET");
    const std::string what = std::string(c.name) + " (" + std::to_string(g.d.numbers.size()) + " branches)";
    EXPECT_EQ(r.exit_code, 0) << what << ": " << r.message << " after " << r.passes << " passes";
    expect_matches(g.d, what);
}

}  // namespace large_networks
