// Looped water networks of every family a user draws (rings of tees, ladders, square grids of tees
// and crosses), built as the editor leaves them (one fluid-state node, nothing solved stored), with
// either a given pressure at every free end or one given pressure and demands at the other tees'
// free legs. Each is solved from that unsolved start by every method and checked against the
// Newton calculation of water_network_reference.h (Darcy-Weisbach with Colebrook, water at 60 F
// from the published tables, the solver's junction rule).
#include "../demo/demo_fixture.h"
#include "water_network_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/settings.h"
#include "solver/harness.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace water_reference;
using NetworkFamilies = DemoTest;

constexpr const char* kNotReached = "Not all input values were reached in the solution.";

// gpm of water at 60 F to lb/hr: 7.48052 gallons per cubic foot.
double lb_per_hr(double gpm) { return gpm * 60.0 / 7.48052 * kRho; }

// A free end of a junction: a branch out of its free leg to a given pressure (or in from one, for
// the supply), or a demand drawn off at the leg itself.
struct FreeEnd {
    int junction;
    int leg;               // 1 west, 2 north, 3 east, 4 south
    bool supply = false;   // flows in through a branch from its given inlet pressure
    double pressure = -127;
    double demand_gpm = 0;   // drawn off at the free leg when no pressure is given
};

struct Layout {
    std::string name;
    std::vector<std::pair<int, int>> spots;   // junction places (x, y) on a coarse grid
    std::vector<std::pair<int, int>> mains;   // junction a to its east or south neighbour b
    std::vector<FreeEnd> ends;
};

int junction_at(const Layout& l, int x, int y) {
    for (size_t i = 0; i < l.spots.size(); ++i)
        if (l.spots[i].first == x && l.spots[i].second == y) return static_cast<int>(i);
    return -1;
}

// Tees lose 50 velocity heads of L/D on the leg opposite the missing one and 10 on the run legs;
// every leg of a cross loses 10.
double leg_ld(int32_t kind, int leg) {
    const int opposite = kind == 3 ? 2 : kind == 4 ? 4 : kind == 5 ? 1 : kind == 6 ? 3 : 0;
    return leg == opposite ? 50.0 : 10.0;
}
// Pipe lengths differ from branch to branch so that no flow is zero by symmetry.
double main_length(size_t i) { return 150.0 + 35.0 * static_cast<double>(i % 5); }

struct BuiltFamily {
    Built built;
    std::vector<int32_t> junctions;
};

BuiltFamily build_layout(const Layout& l) {
    begin_built_network();
    const size_t nj = l.spots.size();
    std::vector<unsigned> legs(nj, 0);
    for (const auto& [a, b] : l.mains) {
        const bool east = l.spots[b].first > l.spots[a].first;
        legs[a] |= 1u << (east ? 2 : 3);
        legs[b] |= 1u << (east ? 0 : 1);
    }
    for (const FreeEnd& f : l.ends) legs[f.junction] |= 1u << (f.leg - 1);
    BuiltFamily out;
    std::vector<int32_t> kinds;
    const auto col = [&](int j) { return 2 + 2 * l.spots[j].first; };
    const auto row = [&](int j) { return 2 + 2 * l.spots[j].second; };
    for (size_t j = 0; j < nj; ++j) {
        kinds.push_back(kind_of_legs(legs[j]));
        out.junctions.push_back(add_junction(kinds.back(), col(static_cast<int>(j)), row(static_cast<int>(j))));
    }
    Built& built = out.built;
    const auto add = [&](const BranchSpec& b, int c, int r, Heading h, End in, End outlet, double length) {
        built.numbers.push_back(add_branch(b, c, r, h));
        built.ref.pipes.push_back({in, outlet, length});
    };
    for (size_t i = 0; i < l.mains.size(); ++i) {
        const auto [a, b] = l.mains[i];
        const bool east = l.spots[b].first > l.spots[a].first;
        BranchSpec s;
        s.name = "Main " + std::to_string(i + 1);
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(6.065, main_length(i))};
        add(s, col(a) + (east ? 1 : 0), row(a) + (east ? 0 : 1), east ? Heading::East : Heading::South,
            leg(a, leg_ld(kinds[a], east ? 3 : 4)), leg(b, leg_ld(kinds[b], east ? 1 : 2)), main_length(i));
    }
    static const int dc[4] = {-1, 0, 1, 0}, dr[4] = {0, -1, 0, 1};
    static const Heading outward[4] = {Heading::West, Heading::North, Heading::East, Heading::South};
    static const Heading inward[4] = {Heading::East, Heading::South, Heading::West, Heading::North};
    built.ref.demand.assign(nj, 0.0);
    for (const FreeEnd& f : l.ends) {
        if (f.pressure < 0) {
            built.ref.demand[f.junction] += lb_per_hr(f.demand_gpm);
            continue;
        }
        BranchSpec s;
        s.name = f.supply ? "Supply" : "Delivery";
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(6.065, 100.0)};
        const End at = leg(f.junction, leg_ld(kinds[f.junction], f.leg));
        const int c = col(f.junction) + dc[f.leg - 1], r = row(f.junction) + dr[f.leg - 1];
        if (f.supply) {
            s.inlet_pressure = f.pressure;
            add(s, c, r, inward[f.leg - 1], free_end(f.pressure), at, 100.0);
        } else {
            s.outlet_pressure = f.pressure;
            add(s, c, r, outward[f.leg - 1], at, free_end(f.pressure), 100.0);
        }
    }
    built.ref.nodes = static_cast<int>(nj);
    join_adjacent_elements();
    for (const FreeEnd& f : l.ends)
        if (f.pressure < 0) {
            EXPECT_TRUE(give_junction_leg_flow(out.junctions[f.junction], f.leg, -f.demand_gpm));
        }
    return out;
}

// The free ends of the corners (or of every place of a ring): the first the supply, the others
// deliveries at given pressures, or demands of `total_gpm` shared out unevenly.
void add_free_ends(Layout& l, const std::vector<std::pair<int, int>>& places, bool demands, double total_gpm) {
    const size_t n = places.size();
    for (size_t i = 0; i < n; ++i) {
        FreeEnd f{places[i].first, places[i].second};
        if (i == 0) {
            f.supply = true;
            f.pressure = demands ? 90.0 : 100.0;
        } else if (demands) {
            f.demand_gpm = total_gpm / static_cast<double>(n - 1) * (0.6 + 0.4 * static_cast<double>(i % 3));
        } else {
            f.pressure = 80.0 + static_cast<double>((i * 7) % 11);
        }
        l.ends.push_back(f);
    }
}

// A ring of tees round a w by h rectangle of places, each tee with a free leg pointing out.
Layout ring(int w, int h, bool demands) {
    Layout l;
    l.name = "ring of " + std::to_string(2 * (w + h) - 4) + " tees";
    for (int x = 0; x < w; ++x) l.spots.push_back({x, 0});
    for (int y = 1; y < h; ++y) l.spots.push_back({w - 1, y});
    for (int x = w - 2; x >= 0; --x) l.spots.push_back({x, h - 1});
    for (int y = h - 2; y >= 1; --y) l.spots.push_back({0, y});
    std::vector<std::pair<int, int>> places;
    for (size_t i = 0; i < l.spots.size(); ++i) {
        const auto [x, y] = l.spots[i];
        places.push_back({static_cast<int>(i), y == 0 ? 2 : y == h - 1 ? 4 : x == 0 ? 1 : 3});
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = junction_at(l, x, y);
            if (a < 0) continue;
            const int e = junction_at(l, x + 1, y), s = junction_at(l, x, y + 1);
            if (e >= 0 && (y == 0 || y == h - 1)) l.mains.push_back({a, e});
            if (s >= 0 && (x == 0 || x == w - 1)) l.mains.push_back({a, s});
        }
    add_free_ends(l, places, demands, 600.0);
    return l;
}

// Junctions on every place of a cols by rows grid joined to their east and south neighbours:
// tees on the edges, crosses inside, and a free leg out of each corner. Two rows make a ladder.
Layout grid(int cols, int rows, bool demands) {
    Layout l;
    l.name = (rows == 2 ? "ladder of " : "grid of ") + std::to_string(cols) + "x" + std::to_string(rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) l.spots.push_back({x, y});
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if (x + 1 < cols) l.mains.push_back({y * cols + x, y * cols + x + 1});
            if (y + 1 < rows) l.mains.push_back({y * cols + x, (y + 1) * cols + x});
        }
    const int last = cols * rows - 1;
    add_free_ends(l, {{0, 2}, {cols - 1, 2}, {last, 4}, {last - cols + 1, 4}}, demands, 700.0);
    return l;
}

struct Verdict {
    bool matches = false;      // every flow and end pressure within the limits
    bool converged = false;    // the harness's verdict
    bool told_not_reached = false;
    int passes = 0;
    std::string worst;
};

// Solves the built network by method m and compares it with the reference: flows within 0.5 %
// (a flow near zero within 0.1 % of the supply's), branch end pressures within 0.5 psi.
Verdict solve_and_compare(const BuiltFamily& f, HarnessMethod m, plat::MessageBoxScript* boxes) {
    const std::vector<double> expected = f.built.ref.solve();
    const size_t nb = f.built.ref.pipes.size();
    double supply = 0;
    for (size_t b = 0; b < nb; ++b)
        if (f.built.ref.pipes[b].in.node < 0) supply = std::fmax(supply, std::fabs(expected[b]));
    boxes->clear_log();
    HarnessResult r;
    std::FILE* out = std::tmpfile();
    r = solve_loaded_network(m, out);
    std::fclose(out);
    Verdict v;
    v.converged = r.exit_code == 0;
    v.passes = r.passes;
    for (const auto& box : boxes->log())
        if (box.text.rfind(kNotReached, 0) == 0) v.told_not_reached = true;
    v.matches = true;
    char text[200];
    for (size_t b = 0; b < nb; ++b) {
        Network.CurrentElement = 0;
        load_branch(f.built.numbers[b], 0);
        const double w = get_param(&current_branch_head, 13);
        const double p1 = get_param(&current_branch_head, 1), p2 = get_param(&current_branch_head, 26);
        const auto [rin, rout] = f.built.ref.end_pressures(expected, b);
        const bool flow_ok = is_set(w) && std::isfinite(w) &&
                             std::fabs(std::fabs(w) - std::fabs(expected[b])) <=
                                 0.005 * std::fabs(expected[b]) + 0.001 * supply;
        const bool pressure_ok = is_set(p1) && is_set(p2) &&
                                 std::fabs(std::fmax(p1, p2) - std::fmax(rin, rout)) <= 0.5 &&
                                 std::fabs(std::fmin(p1, p2) - std::fmin(rin, rout)) <= 0.5;
        if (!(flow_ok && pressure_ok) && v.matches) {
            std::snprintf(text, sizeof text, "branch %d: %.1f lb/hr (%.1f expected), %.2f/%.2f psia (%.2f/%.2f)",
                          f.built.numbers[b], w, expected[b], p1, p2, rin, rout);
            v.worst = text;
            v.matches = false;
        }
    }
    return v;
}

struct Case {
    Layout (*layout)(int, int, bool);
    int a, b;
    bool demands;
    int bounded_passes;   // 0: the methods run to their own end; else the Sequential and Single Loop
                          // methods stop after this many passes and must then say that they did not
                          // converge: their nested searches make each pass long on grids
};

const char* method_name(HarnessMethod m) {
    return m == HarnessMethod::Matrix ? "Matrix" : m == HarnessMethod::SingleLoop ? "Single Loop" : "Sequential";
}

void check_family(const Case& c, plat::MessageBoxScript* boxes) {
    const Layout l = c.layout(c.a, c.b, c.demands);
    const std::string name = l.name + (c.demands ? ", demands" : ", pressures");
    for (const NamedMethod& nm : kSolutionMethods) {
        SolutionSettings.max_iterations = 80.0f;
        if (c.bounded_passes && nm.method != HarnessMethod::Matrix)
            SolutionSettings.max_iterations = static_cast<float>(c.bounded_passes);
        const BuiltFamily f = build_layout(l);
        size_t open_legs = 0;   // the demands' free legs are the only open ones
        for (const FreeEnd& e : l.ends) open_legs += e.pressure < 0 ? 1 : 0;
        ASSERT_EQ(built_network_faults().size(), open_legs) << name;
        const Verdict v = solve_and_compare(f, nm.method, boxes);
        // The Matrix method solves every family, with a given pressure at each free end or with one
        // given pressure and demands elsewhere. The other methods must say so when they end
        // unconverged.
        if (nm.method == HarnessMethod::Matrix) {
            EXPECT_TRUE(v.converged && v.matches) << name << ", Matrix: " << v.worst;
        } else if (v.converged) {
            // Never "converged" with a wrong answer.
            EXPECT_TRUE(v.matches) << name << ", " << nm.name << ": " << v.worst;
        } else {
            EXPECT_TRUE(v.told_not_reached) << name << ", " << nm.name << " ended unconverged without saying so";
        }
        std::printf("%s, %s: %s%s (%d passes) %s\n", name.c_str(), method_name(nm.method),
                    v.converged ? "converged" : v.told_not_reached ? "not reached" : "unconverged", v.matches ? ", matches" : "",
                    v.passes, v.worst.c_str());
    }
}

TEST_F(NetworkFamilies, RingsWithPressuresAtEveryFreeEnd) {
    for (const Case& c : {Case{ring, 2, 2, false, 0}, Case{ring, 3, 3, false, 0}, Case{ring, 6, 3, false, 0}})
        check_family(c, boxes.get());
}

TEST_F(NetworkFamilies, RingsWithOnePressureAndDemands) {
    for (const Case& c : {Case{ring, 2, 2, true, 0}, Case{ring, 3, 3, true, 0}, Case{ring, 6, 3, true, 0}})
        check_family(c, boxes.get());
}

TEST_F(NetworkFamilies, LaddersAndSmallGrids) {
    for (const Case& c : {Case{grid, 3, 2, false, 0}, Case{grid, 3, 2, true, 20}, Case{grid, 3, 3, false, 2},
                          Case{grid, 3, 3, true, 2}})
        check_family(c, boxes.get());
}

TEST_F(NetworkFamilies, SquareGridOfFourByFour) {
    for (const Case& c : {Case{grid, 4, 4, false, 2}, Case{grid, 4, 4, true, 2}}) check_family(c, boxes.get());
}

// A hundred junctions and 184 branches: with pressures at the free ends the Matrix method runs to
// its end, the others are cut short.
TEST_F(NetworkFamilies, SquareGridOfTenByTenWithPressures) { check_family(Case{grid, 10, 10, false, 1}, boxes.get()); }
TEST_F(NetworkFamilies, SquareGridOfTenByTenWithDemands) { check_family(Case{grid, 10, 10, true, 1}, boxes.get()); }

}  // namespace

namespace {

// A ring main of 50 tees (100 branches) with a given pressure at every free end: the deliveries
// far round the ring have almost no driving pressure, so their flows can be far off while every
// loop closes within the tolerance. The Single Loop method must not call that converged.
TEST_F(NetworkFamilies, SingleLoopOnARingMainOfFiftyTees) {
    Layout l = ring(20, 7, false);
    for (size_t i = 1; i < l.ends.size(); ++i) l.ends[i].pressure = 85.0;
    const BuiltFamily f = build_layout(l);
    SolutionSettings.max_iterations = 80.0f;
    const Verdict v = solve_and_compare(f, HarnessMethod::SingleLoop, boxes.get());
    std::printf("%s, Single Loop: %s%s (%d passes) %s\n", l.name.c_str(),
                v.converged ? "converged" : v.told_not_reached ? "not reached" : "unconverged", v.matches ? ", matches" : "",
                v.passes, v.worst.c_str());
    if (v.converged) {
        EXPECT_TRUE(v.matches) << v.worst;
    } else {
        EXPECT_TRUE(v.told_not_reached);
    }
}

}  // namespace

namespace {

// The same ring main by the Matrix method: its far deliveries lie below what the pressure tests
// can tell apart, so a solution that stopped while its corrections were still on their way would
// leave their flows off. The solution ends on the pass that reached the answer, whatever the
// iteration limit (the limit only bounds a solution that does not get there).
TEST_F(NetworkFamilies, MatrixOnARingMainOfFiftyTeesEndsWhereItConvergedWhateverTheLimit) {
    Layout l = ring(20, 7, false);
    for (size_t i = 1; i < l.ends.size(); ++i) l.ends[i].pressure = 85.0;
    int first_passes = -1;
    for (const float limit : {80.0f, 40.0f, 30.0f}) {
        const BuiltFamily f = build_layout(l);
        SolutionSettings.max_iterations = limit;
        const Verdict v = solve_and_compare(f, HarnessMethod::Matrix, boxes.get());
        std::printf("%s, Matrix, limit %g: %s%s (%d passes) %s\n", l.name.c_str(), limit,
                    v.converged ? "converged" : v.told_not_reached ? "not reached" : "unconverged",
                    v.matches ? ", matches" : "", v.passes, v.worst.c_str());
        EXPECT_TRUE(v.converged && v.matches) << "limit " << limit << ": " << v.worst;
        if (first_passes < 0) first_passes = v.passes;
        EXPECT_EQ(v.passes, first_passes) << "limit " << limit;
    }
    SolutionSettings.max_iterations = 80.0f;
}

}  // namespace
