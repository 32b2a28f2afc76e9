// The shape of a fitted pump curve (its turning points and real roots, recorded as bound_fact
// rows in the order the range rules meet them) and the choice of its valid flow range.
#include "CORE/gen_util.h"
#include "fitarith.h"
#include "pu_coef.h"

#include <optional>

namespace PU_COEF {

using fitarith::Num;

namespace {

void add_row(const std::string& name, const std::string& t1, const std::string& t2, double value) {
    store().bound_fact.add({name, t1, t2, value});
}

// H = D*Q*Q*Q + (C*Q*Q + (B*Q + A)), each product from the left.
Num head(Num A, Num B, Num C, Num D, Num q) { return ((D * q) * q) * q + ((C * q) * q + (B * q + A)); }

bool set_type_inf_pts(double n, double q1, double q2, double s1, double s2, double h1, double h2) {
    if (n == 1.0) {
        add_row(pick_pos_or_neg(q1), pick_pos_or_neg(h1), pick_min_or_max(s1), q1);
        return true;
    }
    if (n == 2.0) {
        const std::string f1 = pick_pos_or_neg(q1), g1 = pick_pos_or_neg(h1), k1 = pick_min_or_max(s1);
        const std::string f2 = pick_pos_or_neg(q2), g2 = pick_pos_or_neg(h2), k2 = pick_min_or_max(s2);
        add_row(f1, g1, k1, q1);
        add_row(f2, g2, k2, q2);
        return true;
    }
    return false;
}

bool get_remain(const std::vector<double>& list, double lo, double hi, double& other) {
    if (list.size() != 3) return false;
    for (double v : list)
        if (v != lo && v != hi) {
            other = v;
            return true;
        }
    return false;
}

void add_roots_min_max(const std::vector<double>& roots) {
    double lo, hi;
    min_r(roots, lo);
    max_r(roots, hi);
    add_row("root", "min", pick_pos_or_neg(lo), lo);
    add_row("root", "max", pick_pos_or_neg(hi), hi);
}

}  // namespace

bool find_bounds(double Av, double Bv, double Cv, double Dv, double& qmin, double& qmax) {
    const Num A = Av, B = Bv, C = Cv, D = Dv;
    const Num C2 = C * 2.0, D3 = D * 3.0;
    const Num m1 = -1.0;
    if (D != 0.0) {
        const Num disc = C2 * C2 - (D3 * 4.0) * B;
        if (disc > 0.0) {
            Num s = fitarith::sqrt(disc);
            Num q1 = ((C2 * m1) + s) / (D3 * 2.0);
            Num q2 = ((C2 * m1) - s) / (D3 * 2.0);
            Num s1 = (D3 * 2.0) * q1 + C2;
            Num s2 = (D3 * 2.0) * q2 + C2;
            Num h1 = head(A, B, C, D, q1), h2 = head(A, B, C, D, q2);
            if (set_num_and_type_of_inf_pts(q1.v, q2.v, s1.v, s2.v, h1.v, h2.v) && calc_solutions(3.0, Av, Bv, Cv, Dv)) {
                set_boundaries(Av, Bv, Cv, Dv, qmin, qmax);
                return true;
            }
        }
        if (disc == 0.0) {
            Num q1 = ((C2 * m1) + fitarith::sqrt(disc)) / (D3 * 2.0);
            Num s1 = (D3 * 2.0) * q1 + C2;
            Num h1 = head(A, B, C, D, q1);
            if (set_num_and_type_of_inf_pts(q1.v, q1.v, s1.v, s1.v, h1.v, h1.v) && calc_solutions(3.0, Av, Bv, Cv, Dv)) {
                set_boundaries(Av, Bv, Cv, Dv, qmin, qmax);
                return true;
            }
        }
        // Its own grouping of the discriminant decides that the cubic has no turning point.
        const Num disc3 = (C * 4.0) * C - (B * 12.0) * D;
        if (disc3 < 0.0) {
            add_row("nips", "", "", 0.0);
            if (calc_solutions(3.0, Av, Bv, Cv, Dv)) {
                set_boundaries(Av, Bv, Cv, Dv, qmin, qmax);
                return true;
            }
        }
        return false;
    }
    if (C != 0.0) {
        Num qt = (Num(0.0) - B) / (C * 2.0);
        Num st = C * 2.0;
        Num ht = (C * qt) * qt + (B * qt + A);
        if (set_num_and_type_of_inf_pts(qt.v, qt.v, st.v, st.v, ht.v, ht.v) && calc_solutions(2.0, Av, Bv, Cv, Dv)) {
            set_boundaries(Av, Bv, Cv, Dv, qmin, qmax);
            return true;
        }
        return false;
    }
    add_row("nips", "", "", 0.0);
    if (!calc_solutions(1.0, Av, Bv, Cv, Dv)) return false;
    set_boundaries(Av, Bv, Cv, Dv, qmin, qmax);
    return true;
}

bool set_num_and_type_of_inf_pts(double q1, double q2, double s1, double s2, double h1, double h2) {
    if (q1 == q2) {
        add_row("nips", "", "", 1.0);
        return set_type_inf_pts(1.0, q1, q2, s1, s2, h1, h2);
    }
    add_row("nips", "", "", 2.0);
    return set_type_inf_pts(2.0, q1, q2, s1, s2, h1, h2);
}

std::string pick_min_or_max(double s) {
    if (s < 0.0) return "max";
    if (s > 0.0) return "min";
    return "none";
}

std::string pick_pos_or_neg(double x) { return x >= 0.0 ? "p" : "n"; }

bool decide_how_many(double delta, double x, double& count) {
    if (delta > 0.0)
        count = 1.0;
    else if (delta == 0.0 && x != 0.0)
        count = 2.0;
    else if (delta == 0.0 && x == 0.0)
        count = 1.0;
    else if (delta < 0.0)
        count = 3.0;
    else
        return false;
    return true;
}

bool calc_solutions(double degree, double Av, double Bv, double Cv, double Dv) {
    const Num A = Av, B = Bv, C = Cv, D = Dv;
    if (degree == 3.0) {
        if (!(fitarith::abs(D) > 0.0)) return false;
        Num a = C / D, b = B / D, c = A / D;
        Num P = (Num(1.0) / 3.0) * (Num(3.0) * b - a * a);
        Num Qd = (Num(1.0) / 27.0) * (Num(27.0) * c + (((a * 2.0) * a) * a - (Num(9.0) * a) * b));
        Num delta = (Qd * Qd) / 4.0 + ((P * P) * P) / 27.0;
        double count;
        if (!decide_how_many(delta.v, Qd.v, count)) return false;
        add_row("norts", "", "", count);
        return get_actual_solutions(3.0, count, Av, Bv, Cv, Dv, a.v, b.v, c.v, P.v, Qd.v, delta.v);
    }
    if (degree == 2.0) {
        Num E = B * B - (A * 4.0) * C;
        if (E >= 0.0) {
            Num s = fitarith::sqrt(E);
            double count;
            decide_how_many(0.0, s.v, count);
            add_row("norts", "", "", count);
            return get_actual_solutions(2.0, count, Av, Bv, Cv, Dv, s.v, 0.0, 0.0, 0.0, 0.0, 0.0);
        }
        // No real root: the vertex of an upward parabola at positive flow stands in for one.
        Num qv = (Num(0.0) - B) / (C * 2.0);
        if (!(qv > 0.0)) return false;
        add_row("root", "max", "p", qv.v);
        return true;
    }
    if (degree == 1.0 && B != 0.0) {
        add_row("norts", "", "", 1.0);
        return get_actual_solutions(1.0, 1.0, Av, Bv, Cv, Dv, Bv, 0.0, 0.0, 0.0, 0.0, 0.0);
    }
    return false;
}

bool get_actual_solutions(double degree, double count, double Av, double Bv, double Cv, double, double r1, double,
                          double, double r4, double r5, double r6) {
    const Num A = Av, B = Bv, C = Cv;
    if (degree == 1.0 && count == 1.0) {
        Num x = (Num(0.0) - A) / B;
        add_row("root", "max", pick_pos_or_neg(x.v), x.v);
        return true;
    }
    if (count == 0.0) return true;
    if (degree == 2.0 && count == 1.0) {
        Num x = (Num(0.0) - B) / (C * 2.0);
        add_row("root", "max", pick_pos_or_neg(x.v), x.v);
        return true;
    }
    if (degree == 2.0 && count == 2.0) {
        const Num S = r1;
        Num x1 = ((Num(0.0) - B) + S) / (C * 2.0);
        Num x2 = ((Num(0.0) - B) - S) / (C * 2.0);
        add_roots_min_max({x1.v, x2.v});
        return true;
    }
    const Num a = r1, p = r4, q = r5, delta = r6;
    if (degree == 3.0 && (count == 1.0 || count == 2.0)) {
        Num s = fitarith::sqrt(delta);
        Num u = cube_root((s - q / 2.0).v);
        Num v = cube_root(((Num(0.0) - s) - q / 2.0).v);
        Num x1 = (u + v) - a / 3.0;
        if (count == 1.0) {
            add_row("root", "max", pick_pos_or_neg(x1.v), x1.v);
            return true;
        }
        Num x2 = (Num(0.0) - (u + v) / 2.0) - a / 3.0;
        add_roots_min_max({x1.v, x2.v});
        return true;
    }
    if (degree == 3.0 && count == 3.0) {
        Num T = (Num(-4.0) / 3.0) * p;
        if (!(T > 0.0)) return false;
        Num R = fitarith::sqrt(T);
        Num k = (q * 3.0) / (p * R);
        if (k == 0.0 || k < -1.0 || k > 1.0) return false;
        Num w = fitarith::sqrt(Num(1.0) - k * k);
        Num z = w / k;
        Num alpha = fitarith::atan(z);
        Num theta = calc_theta(alpha.v);
        const Num pi9 = 3.141592653;
        Num x1 = R * fitarith::cos(theta) - a / 3.0;
        Num x2 = R * fitarith::cos((Num(2.0) * pi9) / 3.0 + theta) - a / 3.0;
        Num x3 = R * fitarith::cos((Num(4.0) * pi9) / 3.0 + theta) - a / 3.0;
        const std::vector<double> roots{x1.v, x2.v, x3.v};
        double lo, hi, other;
        min_r(roots, lo);
        max_r(roots, hi);
        if (!get_remain(roots, lo, hi, other)) return false;
        add_row("root", "min", pick_pos_or_neg(lo), lo);
        add_row("root", "max", pick_pos_or_neg(hi), hi);
        add_row("root", "other", pick_pos_or_neg(other), other);
        return true;
    }
    return false;
}

double cube_root(double xv) {
    const Num x = xv;
    if (x == 0.0) return 0.0;
    if (x < 0.0) return (fitarith::exp(fitarith::log(x * -1.0) / 3.0) * -1.0).v;
    return fitarith::exp(fitarith::log(x) / 3.0).v;
}

double calc_theta(double angle) { return angle < 0.0 ? (angle + 3.14159) / 3.0 : angle / 3.0; }

// ---- the range rules ----

// The valid flow range of H = A + B*Q + C*Q^2 + D*Q^3: a stretch where the head falls as the flow
// grows (there one head gives one flow), from 0 flow or a turning point to a root or the next
// turning point. The cases are tried in order and the first that gives a range wins; -1, -1
// means the curve has no usable range.
void set_boundaries(double, double B, double C, double D, double& qmin, double& qmax) {
    const auto& rows = store().bound_fact.items();
    auto nips = [&](double n) {
        for (const auto& r : rows)
            if (r.name == "nips" && r.text1.empty() && r.text2.empty() && r.value == n) return true;
        return false;
    };
    // Turning points by flow sign, head sign and kind (nullptr: any), in the order recorded.
    auto tp = [&](const char* fsign, const char* hsign, const char* kind) {
        std::vector<double> out;
        for (const auto& r : rows) {
            if (r.name != "p" && r.name != "n") continue;
            if ((fsign && r.name != fsign) || (hsign && r.text1 != hsign) || (kind && r.text2 != kind)) continue;
            out.push_back(r.value);
        }
        return out;
    };
    std::vector<double> roots, pos_roots;
    for (const auto& r : rows)
        if (r.name == "root") {
            roots.push_back(r.value);
            if (r.text2 == "p") pos_roots.push_back(r.value);
        }
    std::vector<double> flows;
    for (const auto& f : store().factors.items())
        if (f.name == "f") flows.push_back(f.value);
    auto data_in = [&](double lo, double hi) {
        for (double q : flows)
            if (lo <= q && q <= hi) return true;
        return false;
    };
    auto max0 = [](double r) {
        double m;
        max_r({0.0, r}, m);
        return m;
    };
    auto set = [&](double lo, double hi) {
        qmin = lo;
        qmax = hi;
    };
    // A candidate range of a cubic counts only with a fitted flow inside it.
    auto set_checked = [&](double lo, double hi) {
        if (!data_in(lo, hi)) return false;
        set(lo, hi);
        return true;
    };

    if (C == 0.0 && D == 0.0) {
        for (double r : pos_roots)
            if (B < 0.0) return set(0.0, r);
        if (B > 0.0) return set(-1.0, -1.0);
    }
    if (D == 0.0) {
        if (nips(1.0)) {
            for (double r : tp("p", "p", "min")) return set(0.0, r);
            for (double r1 : tp("p", "n", "min"))
                for (double r2 : pos_roots)
                    if (r2 < r1) return set(0.0, r2);
            if (!tp("n", nullptr, "min").empty()) return set(-1.0, -1.0);
            for (double r1 : tp("p", "p", "max"))
                for (double r2 : pos_roots)
                    if (r2 > r1) return set(r1, r2);
            if (!tp("n", "p", "max").empty())
                for (double r2 : roots)
                    if (r2 > 0.0) return set(0.0, r2);
        }
        return set(-1.0, -1.0);
    }
    // A cubic with two turning points.
    if (nips(2.0)) {
        const auto pmax = tp(nullptr, "p", "max"), anymax = tp(nullptr, nullptr, "max");
        const auto anymin = tp(nullptr, nullptr, "min"), nmin = tp(nullptr, "n", "min");
        // The maximum below the minimum, head 0 or more at it: the curve falls from the maximum to
        // the minimum, and the range ends where the head reaches zero between them...
        for (double r1 : pmax)
            for (double r2 : anymin)
                if (r1 < r2)
                    for (double r3 : pos_roots)
                        if (r1 <= r3 && r3 <= r2 && set_checked(max0(r1), r3)) return;
        // ...or, with no such root (or no point of the table on that stretch), at the minimum.
        for (double r1 : pmax)
            for (double r2 : anymin)
                if (r1 < r2 && set_checked(max0(r1), r2)) return;
        // Any other maximum below a minimum: the falling stretch lies below zero head, or no point
        // of the table lies on it: no range.
        for (double r1 : anymax)
            for (double r2 : anymin)
                if (r1 < r2) return set(-1.0, -1.0);
        // The minimum below the maximum, head below 0 at the minimum and 0 or more at the maximum:
        // the curve falls from 0 flow to the root before the minimum...
        for (double r1 : pmax)
            for (double r2 : nmin)
                if (r1 > r2)
                    for (double r3 : roots)
                        if (0.0 < r3 && r3 <= r2 && set_checked(0.0, r3)) return;
        // ...or, past the rise, from the maximum down to the root beyond it.
        for (double r1 : pmax)
            for (double r2 : nmin)
                if (r1 > r2)
                    for (double r3 : pos_roots)
                        if (r3 >= r1 && set_checked(max0(r1), r3)) return;
        // Neither stretch holds a point of the table: no range.
        for (double r1 : pmax)
            for (double r2 : nmin)
                if (r1 > r2) return set(-1.0, -1.0);
        const auto ppmax = tp("p", "p", "max"), ppmin = tp("p", "p", "min");
        // Both turning points at flows and heads of 0 or more, the minimum first: the head falls
        // from 0 flow to the minimum...
        for (double r1 : ppmax)
            for (double r2 : ppmin)
                if (r1 > r2 && set_checked(0.0, r2)) return;
        // ...or, past the rise, from the maximum to the root beyond it.
        for (double r1 : ppmax)
            for (double r2 : ppmin)
                if (r1 > r2)
                    for (double r3 : pos_roots)
                        if (r3 > r1 && set_checked(r1, r3)) return;
        // The minimum at negative flow, head 0 or more at the maximum: from the maximum (or 0 flow)
        // to the root beyond it.
        for (double r1 : pmax)
            for (double r2 : tp("n", nullptr, "min"))
                if (r1 > r2)
                    for (double r3 : pos_roots)
                        if (r3 > r1 && set_checked(max0(r1), r3)) return;
        // Any other cubic that turns twice: no range.
        for (double r1 : anymax)
            for (double r2 : anymin)
                if (r1 > r2) return set(-1.0, -1.0);
    }
    // A cubic with one turning point (its two coincide).
    if (nips(1.0)) {
        // Head 0 or more there on a curve that does not rise at 0 flow (B <= 0): from the turning
        // point (or 0 flow) to the root beyond it.
        for (double r1 : tp(nullptr, "p", nullptr))
            for (double r2 : pos_roots)
                if (r2 > r1 && B <= 0.0 && set_checked(max0(r1), r2)) return;
        // Failing that, a maximum at a flow and head of 0 or more: from it to the root beyond.
        for (double r1 : tp("p", "p", "max"))
            for (double r2 : pos_roots)
                if (r2 > r1 && set_checked(r1, r2)) return;
    }
    // A cubic without turning points that falls at 0 flow (B <= 0): from 0 to its root.
    if (nips(0.0))
        for (double r : pos_roots)
            if (B <= 0.0 && set_checked(0.0, r)) return;
    set(-1.0, -1.0);
}

}  // namespace PU_COEF
