// A Newton calculation of large water networks on their junction equations, written from the
// textbook relations for tests to compare the solver with: Darcy-Weisbach with the Colebrook
// friction factor in every pipe, the sudden contraction and enlargement coefficients of Crane's
// TP-410 where a branch changes size (0.5 (1 - b^2) and (1 - b^2)^2 velocity heads of the smaller
// end, b the ratio of the diameters), Bernoulli along each branch (its rise, and the change of
// velocity head between its ends), water at 60 F, and the junction rule the solver states for its
// tees and crosses (the branches at a junction meet at one total pressure; each leg loses f x L/D
// velocity heads in the direction of flow, f the fully rough factor of the size). The unknowns are the junctions' total pressures; each branch's flow follows from the
// pressures at its ends, and the junctions' mass balances are driven to zero. The Jacobian of a
// network of pipes is symmetric and, with one pressure given, positive definite, so each Newton
// step is solved by conjugate gradients and networks of thousands of branches take a moment.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace node_reference {

// Water at 60 F and 100 psia, the state the networks' fluid is given at (IAPWS-IF97: 999.289 kg/m3,
// 1.1207 mPa s). A difference in density between two supplies at other elevations moves their
// shares of the flow by that fraction of the elevation head.
constexpr double kRho = 62.3836;               // lb/ft3
constexpr double kMu = 1.1207 * 6.71969e-4;    // lb/(ft s)
constexpr double kGc = 32.174;
constexpr double kPi = 3.14159265358979;

struct Pipe {
    double diameter_in = 6.065;
    double length_ft = 100.0;
    double roughness_ft = 0.00015;
};

inline double turbulent(double re, double rel_roughness) {
    // Swamee-Jain to start; the fixed point then settles in a few rounds.
    const double t = std::log10(rel_roughness / 3.7 + 5.74 / std::pow(re, 0.9));
    double f = 0.25 / (t * t);
    for (int i = 0; i < 8; ++i) {
        const double r = -2 * std::log10(rel_roughness / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1 / (r * r);
    }
    return f;
}

inline double colebrook(double re, double rel_roughness) {
    if (re < 1e-9) return 0.02;
    if (re < 2000) return 64 / re;
    // Between laminar and turbulent flow the two factors are weighed in a straight line from 2000
    // to 4000.
    if (re < 4000) return (64 / re * (4000 - re) + turbulent(re, rel_roughness) * (re - 2000)) / 2000;
    return turbulent(re, rel_roughness);
}

// One end of a branch: a free end with a given static pressure (node -1), or a leg of junction
// `node` whose tee friction is `ld` velocity heads of f (0 with tee friction off).
struct End {
    int node = -1;
    double pressure = 0;
    double ld = 0;
};

// A piece of a branch in the order it is drawn: a pipe, or a sudden change of size from d_in to
// d_out (inches, as drawn).
struct Piece {
    bool size_change = false;
    Pipe pipe;
    double d_in = 0, d_out = 0;
};

struct Branch {
    End in, out;
    Pipe pipe;                  // the branch, when it is one pipe (no pieces)
    double given_flow = -1;     // lb/hr when the branch's flow is given (its far end free, no pressure)
    std::vector<Piece> pieces;  // the branch, when it is more than one pipe
    double rise_ft = 0;         // outlet elevation above the inlet's

    double inlet_diameter() const {
        if (pieces.empty()) return pipe.diameter_in;
        return pieces.front().size_change ? pieces.front().d_in : pieces.front().pipe.diameter_in;
    }
    double outlet_diameter() const {
        if (pieces.empty()) return pipe.diameter_in;
        return pieces.back().size_change ? pieces.back().d_out : pieces.back().pipe.diameter_in;
    }
};

struct Network {
    int nodes = 0;
    std::vector<Branch> branches;
    std::vector<double> demand;   // lb/hr drawn off at each junction's free legs
    mutable std::vector<double> last_;   // the flows of the last balance: each branch's next start

    static double area(double diameter_in) {
        const double d = diameter_in / 12;
        return kPi / 4 * d * d;
    }
    static double area(const Pipe& p) { return area(p.diameter_in); }
    // Velocity head (psi) of a mass flow (lb/hr) in a bore of the diameter (in).
    static double head(double diameter_in, double w) {
        const double v = w / 3600.0 / kRho / area(diameter_in);
        return kRho * v * v / (2 * kGc * 144);
    }
    static double head(const Pipe& p, double w) { return head(p.diameter_in, w); }
    // A tee leg is of new steel whatever the pipes joined to it.
    static double leg_friction(double diameter_in) {
        const double r = 2 * std::log10(3.7 * (diameter_in / 12) / 0.00015);
        return 1 / (r * r);
    }
    static double pipe_loss(const Pipe& p, double w) {
        const double d = p.diameter_in / 12;
        const double v = std::fabs(w) / 3600.0 / kRho / area(p);
        const double f = colebrook(kRho * v * d / kMu, p.roughness_ft / d);
        return f * p.length_ft / d * head(p, w);
    }
    // A sudden change of size, in velocity heads of its smaller end: a contraction where the flow
    // enters at the larger end, an enlargement where it enters at the smaller.
    static double size_change_loss(const Piece& c, double w) {
        const double small = std::min(c.d_in, c.d_out), large = std::max(c.d_in, c.d_out);
        const double b2 = (small / large) * (small / large);
        const double entry = w >= 0 ? c.d_in : c.d_out;
        const double k = entry == large ? 0.5 * (1 - b2) : (1 - b2) * (1 - b2);
        return k * head(small, w);
    }
    static double branch_loss(const Branch& b, double w) {
        if (b.pieces.empty()) return pipe_loss(b.pipe, w);
        double loss = 0;
        for (const Piece& c : b.pieces) loss += c.size_change ? size_change_loss(c, w) : pipe_loss(c.pipe, w);
        return loss;
    }
    // Static pressure at a branch end of the diameter joined to a junction of total pressure p0,
    // with q the flow into the junction.
    static double end_static(const End& e, double diameter_in, double p0, double q) {
        const double h = head(diameter_in, q);
        return p0 - h + (q >= 0 ? 1 : -1) * leg_friction(diameter_in) * e.ld * h;
    }
    double inlet_static(const Branch& b, const std::vector<double>& x, double w) const {
        return b.in.node < 0 ? b.in.pressure
                             : end_static(b.in, b.inlet_diameter(), x[static_cast<size_t>(b.in.node)], -w);
    }
    double outlet_static(const Branch& b, const std::vector<double>& x, double w) const {
        return b.out.node < 0 ? b.out.pressure
                              : end_static(b.out, b.outlet_diameter(), x[static_cast<size_t>(b.out.node)], w);
    }
    // What the branch's own relation misses at flow w (Bernoulli from its inlet to its outlet):
    // falls as w rises.
    double miss(const Branch& b, const std::vector<double>& x, double w) const {
        const double loss = branch_loss(b, w);
        const double speed_up = head(b.outlet_diameter(), w) - head(b.inlet_diameter(), w);
        return inlet_static(b, x, w) - outlet_static(b, x, w) - kRho * b.rise_ft / 144.0 - speed_up -
               (w >= 0 ? loss : -loss);
    }
    // The flow the junction pressures x drive through branch b (bisection on a bracket, then
    // secant polish), and d(flow)/d(inlet junction pressure).
    double flow(const Branch& b, const std::vector<double>& x, double guess, double* slope) const {
        if (b.given_flow >= 0) {
            *slope = 0;
            return b.given_flow;
        }
        auto derivative = [&](double w) {
            const double dw = 1e-4 * std::max(1.0, std::fabs(w));
            return (miss(b, x, w + dw) - miss(b, x, w - dw)) / (2 * dw);
        };
        // Newton from the last flow; a bracket and bisection when it does not settle.
        double w = guess;
        for (int i = 0; i < 30; ++i) {
            const double m = miss(b, x, w), dm = derivative(w);
            if (!(dm < 0)) break;
            const double next = w - m / dm;
            if (std::fabs(next - w) <= 1e-10 * std::max(1.0, std::fabs(w))) {
                *slope = -1.0 / derivative(next);
                return next;
            }
            w = next;
        }
        double lo = -1e4, hi = 1e4;
        while (miss(b, x, lo) < 0) lo *= 4;
        while (miss(b, x, hi) > 0) hi *= 4;
        for (int i = 0; i < 200 && hi - lo > 1e-9 * std::max(1.0, std::fabs(hi)); ++i) {
            const double m = 0.5 * (lo + hi);
            (miss(b, x, m) > 0 ? lo : hi) = m;
        }
        w = 0.5 * (lo + hi);
        const double dm = derivative(w);
        *slope = dm != 0 ? -1.0 / dm : 0.0;
        return w;
    }
    // Mass balance of every junction (lb/hr in minus out) and each branch's flow and slope.
    std::vector<double> balance(const std::vector<double>& x, std::vector<double>* w, std::vector<double>* s) const {
        std::vector<double> r(static_cast<size_t>(nodes), 0.0);
        w->assign(branches.size(), 0.0);
        s->assign(branches.size(), 0.0);
        for (size_t k = 0; k < branches.size(); ++k) {
            const Branch& b = branches[k];
            const double q = flow(b, x, k < last_.size() ? last_[k] : 1000.0, &(*s)[k]);
            (*w)[k] = q;
            if (b.in.node >= 0) r[static_cast<size_t>(b.in.node)] -= q;
            if (b.out.node >= 0) r[static_cast<size_t>(b.out.node)] += q;
        }
        for (size_t j = 0; j < demand.size(); ++j) r[j] -= demand[j];
        last_ = *w;
        return r;
    }
    // Solves from every junction at `start` psia; the branch flows (lb/hr) and junction total
    // pressures of the solution. The largest imbalance left at a junction (lb/hr).
    double solve(double start, std::vector<double>* w, std::vector<double>* x) const {
        return solve(std::vector<double>(static_cast<size_t>(nodes), start), w, x);
    }
    // The same from the junction pressures `start`.
    double solve(const std::vector<double>& start, std::vector<double>* w, std::vector<double>* x) const {
        *x = start;
        std::vector<double> s;
        const size_t n = static_cast<size_t>(nodes);
        for (int iter = 0; iter < 100; ++iter) {
            std::vector<double> r = balance(*x, w, &s);
            double norm = 0;
            for (double v : r) norm = std::max(norm, std::fabs(v));
            if (norm < 1e-7) break;
            // J dx = -r with J the (negative definite) Jacobian of the balances: A = -J is solved
            // by conjugate gradients with a diagonal preconditioner.
            auto apply = [&](const std::vector<double>& v) {
                std::vector<double> out(n, 0.0);
                for (size_t k = 0; k < branches.size(); ++k) {
                    const Branch& b = branches[k];
                    const double g = s[k];
                    const double vi = b.in.node >= 0 ? v[static_cast<size_t>(b.in.node)] : 0.0;
                    const double vo = b.out.node >= 0 ? v[static_cast<size_t>(b.out.node)] : 0.0;
                    const double dq = g * (vi - vo);
                    if (b.in.node >= 0) out[static_cast<size_t>(b.in.node)] += dq;
                    if (b.out.node >= 0) out[static_cast<size_t>(b.out.node)] -= dq;
                }
                return out;
            };
            std::vector<double> diag(n, 0.0);
            for (size_t k = 0; k < branches.size(); ++k) {
                const Branch& b = branches[k];
                if (b.in.node >= 0) diag[static_cast<size_t>(b.in.node)] += s[k];
                if (b.out.node >= 0) diag[static_cast<size_t>(b.out.node)] += s[k];
            }
            std::vector<double> dx(n, 0.0), res = r, z(n), p(n);
            for (size_t i = 0; i < n; ++i) z[i] = diag[i] > 0 ? res[i] / diag[i] : res[i];
            p = z;
            double rz = 0;
            for (size_t i = 0; i < n; ++i) rz += res[i] * z[i];
            for (int k = 0; k < 20 * static_cast<int>(n) + 100; ++k) {
                const std::vector<double> ap = apply(p);
                double pap = 0;
                for (size_t i = 0; i < n; ++i) pap += p[i] * ap[i];
                if (pap <= 0) break;
                const double a = rz / pap;
                double rn = 0;
                for (size_t i = 0; i < n; ++i) {
                    dx[i] += a * p[i];
                    res[i] -= a * ap[i];
                    rn = std::max(rn, std::fabs(res[i]));
                }
                if (rn < 1e-10 * norm + 1e-12) break;
                double rz2 = 0;
                for (size_t i = 0; i < n; ++i) {
                    z[i] = diag[i] > 0 ? res[i] / diag[i] : res[i];
                    rz2 += res[i] * z[i];
                }
                for (size_t i = 0; i < n; ++i) p[i] = z[i] + rz2 / rz * p[i];
                rz = rz2;
            }
            // A = -J, so A dx = r gives J dx = -r. The step is halved while the balance grows.
            double scale = 1.0;
            for (int k = 0; k < 30; ++k, scale *= 0.5) {
                std::vector<double> y = *x;
                for (size_t i = 0; i < n; ++i) y[i] += scale * dx[i];
                std::vector<double> w2, s2;
                const std::vector<double> kept = last_;
                double ny = 0;
                for (double v : balance(y, &w2, &s2)) ny = std::max(ny, std::fabs(v));
                if (!(ny < norm) && k < 29) last_ = kept;
                if (ny < norm || k == 29) {
                    *x = y;
                    break;
                }
            }
        }
        double left = 0;
        for (double v : balance(*x, w, &s)) left = std::max(left, std::fabs(v));
        return left;
    }
};

}  // namespace node_reference
