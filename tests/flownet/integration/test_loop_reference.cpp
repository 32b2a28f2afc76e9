// A looped water network against a Newton calculation written here from the textbook relations:
// Darcy-Weisbach with the Colebrook friction factor for the pipes, and the junction rule of the
// solver: the branches at a tee meet at one total pressure, each leg carrying a loss of
// f x L/D (50 on the leg opposite the missing one, 10 on the run legs) in velocity heads.
#include "integration_fixture.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_builder.h"
#include "solver/harness.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using LoopReference = IntegrationTest;

// Water at 60 F (published tables): density 62.37 lb/ft3, viscosity 1.121 cP.
constexpr double kRho = 62.37;
constexpr double kMu = 1.121 * 6.71969e-4;   // lb/(ft s)
constexpr double kEps = 0.00015;             // ft, commercial steel
constexpr double kD = 6.065 / 12.0;          // ft
constexpr double kArea = 3.14159265358979 / 4 * kD * kD;
constexpr double kGc = 32.174;

double colebrook(double re) {
    if (re < 1e-9) return 0.02;
    if (re < 2100) return 64 / re;
    double f = 0.02;
    for (int i = 0; i < 100; ++i) {
        const double r = -2 * std::log10(kEps / kD / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1 / (r * r);
    }
    return f;
}
// Velocity head in psi and velocity of a mass flow in lb/hr.
double velocity(double w) { return w / 3600.0 / kRho / kArea; }
double head_psi(double w) {
    const double v = velocity(w);
    return kRho * v * v / (2 * kGc * 144);
}
double friction(double w) { return colebrook(kRho * std::fabs(velocity(w)) * kD / kMu); }

// One end of a branch: a free end with its given static pressure, or leg `ld` (its L/D) of
// junction `node`.
struct End {
    int node = -1;
    double pressure = 0;
    double ld = 0;
};
struct Pipe {
    End in, out;
    double length;   // ft of pipe in the branch
};

// A tee leg takes the fully rough friction factor of its size (the Colebrook limit for an
// infinite Reynolds number).
double leg_friction() {
    const double r = 2 * std::log10(3.7 * kD / kEps);
    return 1 / (r * r);
}

// Static pressure at a branch end joined to a junction of total pressure p0, with the flow into
// the tee q: the leg loses f L/D velocity heads in the direction of flow.
double end_static(const End& e, double p0, double q) {
    const double h = head_psi(q);
    return p0 - h + (q >= 0 ? 1 : -1) * leg_friction() * e.ld * h;
}

struct Reference {
    std::vector<Pipe> pipes;
    int nodes = 0;
    // Unknowns: branch flows (lb/hr), then junction total pressures (psia).
    std::vector<double> residual(const std::vector<double>& x) const {
        const size_t nb = pipes.size();
        std::vector<double> r(nb + static_cast<size_t>(nodes), 0.0);
        for (size_t b = 0; b < nb; ++b) {
            const Pipe& p = pipes[b];
            const double w = x[b];
            const double pin = p.in.node < 0 ? p.in.pressure : end_static(p.in, x[nb + p.in.node], -w);
            const double pout = p.out.node < 0 ? p.out.pressure : end_static(p.out, x[nb + p.out.node], w);
            const double loss = friction(w) * p.length / kD * head_psi(w);
            r[b] = pin - pout - (w >= 0 ? loss : -loss);
            if (p.in.node >= 0) r[nb + p.in.node] -= w / 1e5;
            if (p.out.node >= 0) r[nb + p.out.node] += w / 1e5;
        }
        return r;
    }
    std::vector<double> solve(std::vector<double> x) const {
        const size_t n = x.size();
        for (int iter = 0; iter < 100; ++iter) {
            const std::vector<double> r = residual(x);
            double norm = 0;
            for (double v : r) norm = std::fmax(norm, std::fabs(v));
            if (norm < 1e-10) break;
            std::vector<std::vector<double>> a(n, std::vector<double>(n + 1));
            for (size_t j = 0; j < n; ++j) {
                std::vector<double> y = x;
                const double h = 1e-6 * std::fmax(1.0, std::fabs(x[j]));
                y[j] += h;
                const std::vector<double> ry = residual(y);
                for (size_t i = 0; i < n; ++i) a[i][j] = (ry[i] - r[i]) / h;
            }
            for (size_t i = 0; i < n; ++i) a[i][n] = -r[i];
            for (size_t c = 0; c < n; ++c) {
                size_t piv = c;
                for (size_t i = c + 1; i < n; ++i)
                    if (std::fabs(a[i][c]) > std::fabs(a[piv][c])) piv = i;
                std::swap(a[c], a[piv]);
                for (size_t i = 0; i < n; ++i) {
                    if (i == c) continue;
                    const double m = a[i][c] / a[c][c];
                    for (size_t k = c; k <= n; ++k) a[i][k] -= m * a[c][k];
                }
            }
            for (size_t i = 0; i < n; ++i) x[i] += a[i][n] / a[i][i];
        }
        return x;
    }
};

// A network on the editor's grid with the same network for the reference: junctions (kind and
// cell), then branches of 6 in schedule 40 pipes with their ends. The leg L/D at each end follows
// the kind: kind 3 lacks leg 4, kind 4 leg 2, kind 5 leg 3, kind 6 leg 1, and the leg opposite
// the missing one (the branch leg) has L/D 50, the run legs 10.
struct JunctionPlan {
    int32_t kind;
    int col, row;
};
struct BranchPlan {
    const char* name;
    std::vector<double> lengths;
    int col, row;
    Heading heading;
    End in, out;
};
struct Built {
    std::vector<int32_t> numbers;   // element numbers in the order of the plan's branches
    Reference ref;
};
Built build_plan(const std::vector<JunctionPlan>& junctions, const std::vector<BranchPlan>& branches) {
    begin_built_network();
    for (const JunctionPlan& j : junctions) add_junction(j.kind, j.col, j.row);
    Built built;
    for (const BranchPlan& p : branches) {
        BranchSpec b;
        b.name = p.name;
        b.fluid = water_fluid(60.0, 100.0);
        double total = 0;
        for (double l : p.lengths) {
            b.components.push_back(pipe(6.065, l));
            total += l;
        }
        if (p.in.node < 0) b.inlet_pressure = p.in.pressure;
        if (p.out.node < 0) b.outlet_pressure = p.out.pressure;
        built.numbers.push_back(add_branch(b, p.col, p.row, p.heading));
        built.ref.pipes.push_back({p.in, p.out, total});
    }
    built.ref.nodes = static_cast<int>(junctions.size());
    join_adjacent_elements();
    return built;
}

End free_end(double pressure) { return {-1, pressure, 0}; }
End leg(int node, double ld) { return {node, 0, ld}; }

// A ring of four tees on the corners of a square, two pipes in each ring branch, the supply into
// the top-left tee from above and deliveries out of the other three: twelve pipes, one loop.
Built build_ring() {
    return build_plan({{6, 1, 1}, {5, 3, 1}, {5, 3, 3}, {6, 1, 3}},
                      {
                          {"Supply", {60, 60}, 1, 0, Heading::South, free_end(100.0), leg(0, 10)},
                          {"Top", {120, 130}, 2, 1, Heading::East, leg(0, 50), leg(1, 50)},
                          {"Right", {100, 80}, 3, 2, Heading::South, leg(1, 10), leg(2, 10)},
                          {"Bottom", {150, 140}, 2, 3, Heading::West, leg(2, 50), leg(3, 50)},
                          {"Left", {90, 110}, 1, 2, Heading::North, leg(3, 10), leg(0, 10)},
                          {"Out 1", {100}, 3, 0, Heading::North, leg(1, 10), free_end(88.0)},
                          {"Out 2", {100}, 3, 4, Heading::South, leg(2, 10), free_end(86.0)},
                          {"Out 3", {120}, 1, 4, Heading::South, leg(3, 10), free_end(80.0)},
                      });
}

// Two loops side by side: tees A B C over D E F, the supply into A from above, deliveries out of
// C (up), D and F (down): eleven branches, twelve pipes, two loops, four supply and demand points.
Built build_two_loops() {
    return build_plan({{6, 1, 1}, {4, 3, 1}, {5, 5, 1}, {6, 1, 3}, {3, 3, 3}, {5, 5, 3}},
                      {
                          {"Supply", {60, 60}, 1, 0, Heading::South, free_end(100.0), leg(0, 10)},
                          {"A-B", {200}, 2, 1, Heading::East, leg(0, 50), leg(1, 10)},
                          {"B-C", {250}, 4, 1, Heading::East, leg(1, 10), leg(2, 50)},
                          {"D-E", {200}, 2, 3, Heading::East, leg(3, 50), leg(4, 10)},
                          {"E-F", {300}, 4, 3, Heading::East, leg(4, 10), leg(5, 50)},
                          {"A-D", {150}, 1, 2, Heading::South, leg(0, 10), leg(3, 10)},
                          {"B-E", {150}, 3, 2, Heading::South, leg(1, 50), leg(4, 50)},
                          {"C-F", {150}, 5, 2, Heading::South, leg(2, 10), leg(5, 10)},
                          {"C out", {100}, 5, 0, Heading::North, leg(2, 10), free_end(88.0)},
                          {"D out", {100}, 1, 4, Heading::South, leg(3, 10), free_end(85.0)},
                          {"F out", {120}, 5, 4, Heading::South, leg(5, 10), free_end(82.0)},
                      });
}

std::vector<double> solved_flows(const Built& built, HarnessMethod m, HarnessResult* result) {
    std::FILE* out = std::tmpfile();
    *result = solve_loaded_network(m, out);
    std::fclose(out);
    std::vector<double> w;
    for (int32_t n : built.numbers) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        w.push_back(get_param(&current_branch_head, 13));
    }
    return w;
}

void expect_matches_reference(Built (*build)(), HarnessMethod m, const char* name) {
    Built built = build();
    ASSERT_TRUE(built_network_faults().empty()) << name;
    std::vector<double> x(built.ref.pipes.size() + static_cast<size_t>(built.ref.nodes), 3e5);
    for (size_t i = built.ref.pipes.size(); i < x.size(); ++i) x[i] = 92.0;
    const std::vector<double> expected = built.ref.solve(x);
    HarnessResult r;
    const std::vector<double> got = solved_flows(built, m, &r);
    EXPECT_EQ(r.exit_code, 0) << name;
    for (size_t b = 0; b < got.size(); ++b)
        // A branch's own inlet need not be the reference's: the magnitudes are compared, and the
        // balance at the tees fixes the directions.
        EXPECT_NEAR(std::fabs(got[b]), std::fabs(expected[b]), 0.005 * std::fabs(expected[b])) << name << " branch " << b;
}

TEST_F(LoopReference, SingleLoopMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::SingleLoop, "ring, Single Loop");
}
TEST_F(LoopReference, SequentialMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::Sequential, "ring, Sequential");
}
TEST_F(LoopReference, SequentialMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::Sequential, "two loops, Sequential");
}
TEST_F(LoopReference, MatrixMatchesNewtonOnTheRing) {
    expect_matches_reference(build_ring, HarnessMethod::Matrix, "ring, Matrix");
}
TEST_F(LoopReference, MatrixMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::Matrix, "two loops, Matrix");
}
// The branch between the loops carries a small flow: its pressure drop is a few hundredths of a
// psi, so the loops have to close to the convergence limit, not just near it.
TEST_F(LoopReference, SingleLoopMatchesNewtonOnTwoLoops) {
    expect_matches_reference(build_two_loops, HarnessMethod::SingleLoop, "two loops, Single Loop");
}

}  // namespace
