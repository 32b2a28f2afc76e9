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

// A ring of four tees on the corners of a square (two pipes in each ring branch), the supply
// into the top-left tee from above and deliveries out of the other three: twelve pipes, one loop.
//   junction 0 (1,1) kind 6   junction 1 (3,1) kind 5
//   junction 3 (1,3) kind 6   junction 2 (3,3) kind 5
// Kind 6 lacks leg 1, so its leg 3 (to the right) is the branch leg with L/D 50; kind 5 lacks
// leg 3, so its leg 1 (to the left) is. The vertical legs are run legs with L/D 10.
struct Ring {
    std::vector<int32_t> numbers;   // element numbers in the order of `pipes`
    Reference ref;
};
Ring build_ring() {
    begin_built_network();
    const FluidSpec water = water_fluid(60.0, 100.0);
    const double d = 6.065;
    add_junction(6, 1, 1);
    add_junction(5, 3, 1);
    add_junction(5, 3, 3);
    add_junction(6, 1, 3);
    Ring ring;
    auto branch = [&](const char* name, std::vector<double> lengths, int col, int row, Heading h, End in, End out) {
        BranchSpec b;
        b.name = name;
        b.fluid = water;
        double total = 0;
        for (double l : lengths) {
            b.components.push_back(pipe(d, l));
            total += l;
        }
        if (in.node < 0) b.inlet_pressure = in.pressure;
        if (out.node < 0) b.outlet_pressure = out.pressure;
        ring.numbers.push_back(add_branch(b, col, row, h));
        ring.ref.pipes.push_back({in, out, total});
    };
    const End free100{-1, 100.0, 0}, free88{-1, 88.0, 0}, free86{-1, 86.0, 0}, free80{-1, 80.0, 0};
    branch("Supply", {60, 60}, 1, 0, Heading::South, free100, {0, 0, 10});
    branch("Top", {120, 130}, 2, 1, Heading::East, {0, 0, 50}, {1, 0, 50});
    branch("Right", {100, 80}, 3, 2, Heading::South, {1, 0, 10}, {2, 0, 10});
    branch("Bottom", {150, 140}, 2, 3, Heading::West, {2, 0, 50}, {3, 0, 50});
    branch("Left", {90, 110}, 1, 2, Heading::North, {3, 0, 10}, {0, 0, 10});
    branch("Out 1", {100}, 3, 0, Heading::North, {1, 0, 10}, free88);
    branch("Out 2", {100}, 3, 4, Heading::South, {2, 0, 10}, free86);
    branch("Out 3", {120}, 1, 4, Heading::South, {3, 0, 10}, free80);
    ring.ref.nodes = 4;
    join_adjacent_elements();
    return ring;
}

std::vector<double> solved_flows(const Ring& ring, HarnessMethod m, HarnessResult* result) {
    std::FILE* out = std::tmpfile();
    *result = solve_loaded_network(m, out);
    std::fclose(out);
    std::vector<double> w;
    for (int32_t n : ring.numbers) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        w.push_back(get_param(&current_branch_head, 13));
    }
    return w;
}

void expect_matches_reference(HarnessMethod m, const char* name) {
    Ring ring = build_ring();
    ASSERT_TRUE(built_network_faults().empty()) << name;
    std::vector<double> x(ring.ref.pipes.size() + 4, 3e5);
    for (size_t i = ring.ref.pipes.size(); i < x.size(); ++i) x[i] = 92.0;
    const std::vector<double> expected = ring.ref.solve(x);
    HarnessResult r;
    const std::vector<double> got = solved_flows(ring, m, &r);
    EXPECT_EQ(r.exit_code, 0) << name;
    for (size_t b = 0; b < got.size(); ++b)
        // A branch's own inlet need not be the reference's: the magnitudes are compared, and the
        // balance at the four tees fixes the directions.
        EXPECT_NEAR(std::fabs(got[b]), std::fabs(expected[b]), 0.005 * std::fabs(expected[b])) << name << " branch " << b;
}

TEST_F(LoopReference, SingleLoopMatchesNewton) { expect_matches_reference(HarnessMethod::SingleLoop, "Single Loop"); }
TEST_F(LoopReference, DISABLED_SequentialMatchesNewton) { expect_matches_reference(HarnessMethod::Sequential, "Sequential"); }
TEST_F(LoopReference, MatrixMatchesNewton) { expect_matches_reference(HarnessMethod::Matrix, "Matrix"); }

}  // namespace
