// A Newton calculation of a water network written from the textbook relations, for tests to
// compare the solver with: Darcy-Weisbach with the Colebrook friction factor for the pipes, the
// junction rule of the solver (the branches at a tee meet at one total pressure, each leg losing
// f x L/D velocity heads: 50 on the leg opposite the missing one, 10 on the run legs, f the fully
// rough factor of the size), and optionally the rise of a pump in one branch.
#pragma once
#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/params.h"
#include "solver/harness.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace water_reference {

// Water at 60 F (published tables): density 62.37 lb/ft3, viscosity 1.121 cP.
constexpr double kRho = 62.37;
constexpr double kMu = 1.121 * 6.71969e-4;   // lb/(ft s)
constexpr double kEps = 0.00015;             // ft, commercial steel
constexpr double kD = 6.065 / 12.0;          // ft, 6 in schedule 40
constexpr double kArea = 3.14159265358979 / 4 * kD * kD;
constexpr double kGc = 32.174;

inline double colebrook(double re) {
    if (re < 1e-9) return 0.02;
    if (re < 2100) return 64 / re;
    double f = 0.02;
    for (int i = 0; i < 100; ++i) {
        const double r = -2 * std::log10(kEps / kD / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1 / (r * r);
    }
    return f;
}
// Velocity (ft/s) and velocity head (psi) of a mass flow in lb/hr.
inline double velocity(double w) { return w / 3600.0 / kRho / kArea; }
inline double head_psi(double w) {
    const double v = velocity(w);
    return kRho * v * v / (2 * kGc * 144);
}
inline double friction(double w) { return colebrook(kRho * std::fabs(velocity(w)) * kD / kMu); }
// A tee leg takes the fully rough friction factor of its size (the Colebrook limit for an
// infinite Reynolds number).
inline double leg_friction() {
    const double r = 2 * std::log10(3.7 * kD / kEps);
    return 1 / (r * r);
}

// One end of a branch: a free end with its given static pressure, or leg `ld` (its L/D) of
// junction `node`.
struct End {
    int node = -1;
    double pressure = 0;
    double ld = 0;
};
inline End free_end(double pressure) { return {-1, pressure, 0}; }
inline End leg(int node, double ld) { return {node, 0, ld}; }

// Static pressure at a branch end joined to a junction of total pressure p0, with the flow into
// the tee q: the leg loses f L/D velocity heads in the direction of flow.
inline double end_static(const End& e, double p0, double q) {
    const double h = head_psi(q);
    return p0 - h + (q >= 0 ? 1 : -1) * leg_friction() * e.ld * h;
}

struct Pipe {
    End in, out;
    double length;       // ft of pipe in the branch
    bool pump = false;   // the branch holds the pump
    double fitting_k = 0;   // velocity heads lost in the branch's fittings (a check valve)
};

struct Reference {
    std::vector<Pipe> pipes;
    int nodes = 0;
    std::function<double(double)> pump_rise;   // psi at a mass flow, for the pump's branch
    std::vector<double> demand;                // lb/hr drawn off at each junction's free legs, when any
    // Unknowns: branch flows (lb/hr), then junction total pressures (psia).
    std::vector<double> residual(const std::vector<double>& x) const {
        const size_t nb = pipes.size();
        std::vector<double> r(nb + static_cast<size_t>(nodes), 0.0);
        for (size_t b = 0; b < nb; ++b) {
            const Pipe& p = pipes[b];
            const double w = x[b];
            const double pin = p.in.node < 0 ? p.in.pressure : end_static(p.in, x[nb + p.in.node], -w);
            const double pout = p.out.node < 0 ? p.out.pressure : end_static(p.out, x[nb + p.out.node], w);
            const double loss = (friction(w) * p.length / kD + p.fitting_k) * head_psi(w);
            r[b] = pin - pout - (w >= 0 ? loss : -loss) + (p.pump && pump_rise ? pump_rise(w) : 0.0);
            if (p.in.node >= 0) r[nb + p.in.node] -= w / 1e5;
            if (p.out.node >= 0) r[nb + p.out.node] += w / 1e5;
        }
        for (size_t j = 0; j < demand.size() && j < static_cast<size_t>(nodes); ++j) r[nb + j] -= demand[j] / 1e5;
        return r;
    }
    // The static pressures at the inlet and outlet of pipe b in the solution x.
    std::pair<double, double> end_pressures(const std::vector<double>& x, size_t b) const {
        const size_t nb = pipes.size();
        const Pipe& p = pipes[b];
        const double w = x[b];
        return {p.in.node < 0 ? p.in.pressure : end_static(p.in, x[nb + p.in.node], -w),
                p.out.node < 0 ? p.out.pressure : end_static(p.out, x[nb + p.out.node], w)};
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
            // A full step from a start far off can overshoot into reversed flows; halve it while
            // the largest residual grows.
            std::vector<double> step(n);
            for (size_t i = 0; i < n; ++i) step[i] = a[i][n] / a[i][i];
            double scale = 1.0;
            for (int k = 0; k < 30; ++k, scale *= 0.5) {
                std::vector<double> y = x;
                for (size_t i = 0; i < n; ++i) y[i] += scale * step[i];
                double ny = 0;
                for (double v : residual(y)) ny = std::fmax(ny, std::fabs(v));
                if (ny < norm || k == 29) {
                    x = y;
                    break;
                }
            }
        }
        return x;
    }
    // Solved from 3e5 lb/hr in every branch and 92 psia at every junction.
    std::vector<double> solve() const {
        std::vector<double> x(pipes.size() + static_cast<size_t>(nodes), 3e5);
        for (size_t i = pipes.size(); i < x.size(); ++i) x[i] = 92.0;
        return solve(x);
    }
};

// One branch of a network plan on the editor's grid: its name, its pipe lengths (6 in schedule
// 40), its cell and heading, its two ends and whether the pump sits after its first pipe.
struct BranchPlan {
    const char* name;
    std::vector<double> lengths;
    int col, row;
    Heading heading;
    End in, out;
    bool pump = false;
};

// The ring of four tees of the loop reference test, its ring pipes `scale` times as long: the
// supply enters the top-left tee from above, the other three tees deliver to free ends. Adds the
// four junctions to the workspace being built and gives the branches' plan (no pump).
inline std::vector<BranchPlan> four_tee_ring(double scale) {
    const int junctions[4][3] = {{6, 1, 1}, {5, 3, 1}, {5, 3, 3}, {6, 1, 3}};
    for (const auto& j : junctions) add_junction(j[0], j[1], j[2]);
    const double s = scale;
    return {
        {"Supply", {60, 60}, 1, 0, Heading::South, free_end(100.0), leg(0, 10)},
        {"Top", {120 * s, 130 * s}, 2, 1, Heading::East, leg(0, 50), leg(1, 50)},
        {"Right", {100 * s, 80 * s}, 3, 2, Heading::South, leg(1, 10), leg(2, 10)},
        {"Bottom", {150 * s, 140 * s}, 2, 3, Heading::West, leg(2, 50), leg(3, 50)},
        {"Left", {90 * s, 110 * s}, 1, 2, Heading::North, leg(3, 10), leg(0, 10)},
        {"Out 1", {100}, 3, 0, Heading::North, leg(1, 10), free_end(88.0)},
        {"Out 2", {100}, 3, 4, Heading::South, leg(2, 10), free_end(86.0)},
        {"Out 3", {120}, 1, 4, Heading::South, leg(3, 10), free_end(80.0)},
    };
}

// A plan's branch as the editor and the data dialogs leave it: water at 60 degF, its pipes of
// 6 in schedule 40 with `middle` between the first and the second, and the pressures of its free
// ends given.
inline BranchSpec plan_branch(const BranchPlan& p, std::vector<ComponentSpec> middle = {}) {
    BranchSpec b;
    b.name = p.name;
    b.fluid = water_fluid(60.0, 100.0);
    b.components.push_back(pipe(6.065, p.lengths[0]));
    for (ComponentSpec& c : middle) b.components.push_back(std::move(c));
    if (p.lengths.size() > 1) b.components.push_back(pipe(6.065, p.lengths[1]));
    if (p.in.node < 0) b.inlet_pressure = p.in.pressure;
    if (p.out.node < 0) b.outlet_pressure = p.out.pressure;
    return b;
}
// The feet of pipe in a plan's branch.
inline double plan_length(const BranchPlan& p) {
    double total = 0;
    for (double l : p.lengths) total += l;
    return total;
}

// A network built into the open workspace with its reference: the element numbers in the order
// of the reference's pipes.
struct Built {
    std::vector<int32_t> numbers;
    Reference ref;
};

// Each branch's mass flow as its working file holds it, in the built order.
inline std::vector<double> branch_flows(const Built& built) {
    std::vector<double> w;
    for (int32_t n : built.numbers) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        w.push_back(get_param(&current_branch_head, 13));
    }
    return w;
}

// Solves the open network by a method and reads each branch's mass flow, in the built order.
inline std::vector<double> solved_flows(const Built& built, HarnessMethod m, HarnessResult* result) {
    std::FILE* out = std::tmpfile();
    *result = solve_loaded_network(m, out);
    std::fclose(out);
    return branch_flows(built);
}

}  // namespace water_reference
