// The fitted curve of a graph as point lists: the three curve forms evaluated in checked
// arithmetic, the sampling of a curve over a range, and the split into the part drawn solid
// (inside the valid range), the part drawn dotted (the data range beyond it, "Range Of Data"
// only) and the markers at the ends of the valid range.
#include "dr_graph.h"

#include "fitarith.h"

namespace dr_graph {
namespace {

using fitarith::Num;

// The curve's value from its bare coefficients (five for types 1 and 2, four for type 3),
// summed from A in the order of the terms; powers by repeated multiplication or division.
bool curve_value(int eq_type, double xv, const Reals& k, Num& value) {
    const Num x = xv;
    // The size has to match the type, so a list that still carries its two range limits is
    // refused. Callers strip those with head() first.
    if ((eq_type == 1 || eq_type == 2) && k.size() == 5) {
        const Num a = k[0], b = k[1], c = k[2], d = k[3], e = k[4];
        // With x = 2, type 1 gives a + b/2 + c/4 + 2d + 4e, and type 2 gives a + b/2 + c/4 + d/8 +
        // e/16.
        if (eq_type == 1)
            value = a + b / x + c / x / x + d * x + e * x * x;
        else
            value = a + b / x + c / x / x + d / x / x / x + e / x / x / x / x;
        return true;
    }
    if (eq_type == 3 && k.size() == 4) {
        const Num a = k[0], b = k[1], c = k[2], d = k[3];
        value = a + b * x + c * x * x + d * x * x * x;
        return true;
    }
    return false;
}

// Mode -1 shows signed values; every other mode shows a value below zero as zero.
double shown_value(int mode, double value) {
    double v = value;
    // The value must come first in the list: for mode -1 max_r2 returns the front entry without
    // comparing. A value of -3 therefore stays -3 in mode -1 and becomes 0 in the others.
    max_r2(mode, {value, 0.0}, v);
    return v;
}

// Needs n no larger than the list. The callers here test the list size before they cut it.
Reals head(const Reals& list, size_t n) { return Reals(list.begin(), list.begin() + static_cast<long>(n)); }

// Clears the dotted flag however the sampling ends (a fault included).
struct DottedNow {
    // calc_pts reads this shared flag to choose its last count, 100 instead of 50, so it must stay
    // set for the whole sampling call.
    DottedNow() { store().dotted_now = true; }
    ~DottedNow() { store().dotted_now = false; }
};

bool y_at(int mode, int eq_type, double x, const Reals& coefs, double& y) { return calc_pt(mode, eq_type, x, coefs, y); }

// S(a, b): the solid sample over another range; D(a, b): the dotted one.
bool solid_sample(int mode, int eq_type, const Reals& coefs, double a, double b, Reals& out) {
    Reals ranged;
    // The samplers take their range from the last two entries, so those are replaced in a copy and
    // the caller's valid range stays as it was.
    if (!set_range(coefs, a, b, ranged)) return false;
    // An empty sample still counts as success. When b is not above a, for instance when the data
    // start exactly at the limit, the piece is just left out and the graph is still drawn.
    out = generate_line_points(mode, eq_type, ranged);
    return true;
}

bool dotted_sample(int mode, int eq_type, const Reals& coefs, double a, double b, Reals& out) {
    Reals ranged;
    if (!set_range(coefs, a, b, ranged)) return false;
    out = generate_dotted_points(mode, eq_type, ranged);
    return true;
}

// The points of a piece left of the data that lie inside the plot box.
Reals boxed(const Reals& list, double xmax, double ytop) {
    Reals kept;
    limit_eqpoints(list, 0.0, xmax, 0.0, ytop, kept);
    return kept;
}

// Appends to the list, so several calls can collect their markers in one. There is no test against
// the plot box here, unlike picked_marker.
bool marker(int mode, int eq_type, const Reals& coefs, double x, Reals& out) {
    double y = 0;
    if (!y_at(mode, eq_type, x, coefs, y)) return false;
    out.push_back(x);
    out.push_back(y);
    return true;
}

// A point outside the box adds nothing and is still a success; false means only that the curve
// gave no value at x.
bool picked_marker(int mode, int eq_type, const Reals& coefs, double x, double ytop, Reals& out) {
    double y = 0;
    if (!y_at(mode, eq_type, x, coefs, y)) return false;
    const Reals p = pick_point(x, y, ytop);
    out.insert(out.end(), p.begin(), p.end());
    return true;
}

Reals joined(const Reals& first, const Reals& second) {
    Reals out;
    add_lists(first, second, out);
    return out;
}

}  // namespace

// The full list is the bare coefficients followed by the two range limits: 5 + 2 for types 1 and
// 2, 4 + 2 for type 3. Another size, or a type that does not fit it, is refused and y is left
// alone.
bool calc_pt(int mode, int eq_type, double x, const Reals& coefs, double& y) {
    size_t bare = 0;
    if ((eq_type == 1 || eq_type == 2) && coefs.size() == 7)
        bare = 5;
    else if (eq_type == 3 && coefs.size() == 6)
        bare = 4;
    else
        return false;
    Num v;
    if (!curve_value(eq_type, x, head(coefs, bare), v)) return false;
    y = shown_value(mode, v.v);
    return true;
}

// Takes bare coefficients and evaluates from count n up to and including the last count, so
// starting at 0 yields 51 points, or 101 while the dotted flag is set. If one evaluation is
// refused, it returns false with the output untouched.
bool calc_pts(int mode, int eq_type, double n, double x, double step, const Reals& coefs, Reals acc, Reals& points) {
    Reals forward;
    Num xn = x, count = n;
    const Num dx = step;
    for (;;) {
        const double last = store().dotted_now ? 100.0 : 50.0;
        if (count.v > last) break;
        Num v;
        if (!curve_value(eq_type, xn.v, coefs, v)) return false;
        forward.push_back(xn.v);
        forward.push_back(shown_value(mode, v.v));
        count = count + 1.0;
        xn = xn + dx;
    }
    // Each new point went in front: the list runs from the last point computed back to the first.
    points.clear();
    points.reserve(forward.size() + acc.size());
    // Walks back pair by pair, so x values 0, 1, 2 come out as 2, 1, 0, with acc after them. The
    // joins in the list builders rely on this right-to-left order.
    for (size_t i = forward.size(); i >= 2; i -= 2) {
        points.push_back(forward[i - 2]);
        points.push_back(forward[i - 1]);
    }
    points.insert(points.end(), acc.begin(), acc.end());
    return true;
}

Reals generate_line_points(int mode, int eq_type, const Reals& coefs) {
    size_t bare = 0, lo_at = 0;
    if (eq_type == 3) {
        bare = 4;
        lo_at = 4;
    } else if (eq_type < 3) {
        // Types below 1 get this far too, but curve_value refuses them and the result is an empty
        // list.
        bare = 5;
        lo_at = 5;
    } else {
        return {};
    }
    if (coefs.size() < lo_at + 2) return {};
    const Num lower = coefs[lo_at], upper = coefs[lo_at + 1];
    if (!(upper > lower)) return {};
    // A range of 10 to 60 gives a step of 1 and points at 10, 11 and so on up to 60. The divisor
    // has to agree with the last count in calc_pts, or the curve would stop short of the upper
    // limit or run past it.
    const Num step = (upper - lower) / 50.0;
    Reals points;
    if (!calc_pts(mode, eq_type, 0.0, lower.v, step.v, head(coefs, bare), {}, points)) return {};
    return points;
}

Reals generate_dotted_points(int mode, int eq_type, const Reals& coefs) {
    if (coefs.size() != 7) return {};
    const Num lower = coefs[5], upper = coefs[6];
    if (!(upper > lower)) return {};
    // Raised only after the early returns and held until this function is left, so the 100 steps
    // below match the count calc_pts uses.
    DottedNow flag;
    const Num step = (upper - lower) / 100.0;
    Reals points;
    if (!calc_pts(mode, eq_type, 0.0, lower.v, step.v, head(coefs, 5), {}, points)) return {};
    return points;
}

bool get_appl_limits(const Reals& coefs, double& lo, double& hi) {
    if (coefs.size() != 7 && coefs.size() != 6) return false;
    lo = coefs[coefs.size() - 2];
    hi = coefs[coefs.size() - 1];
    return true;
}

// The two cases without overlap must be tested first, as the later tests assume that data and
// valid range overlap. With limits 10 and 50, data from 0 to 40 give 1, 20 to 40 give 2, 20 to 80
// give 3, 60 to 80 give 4, 0 to 5 give 5 and 0 to 80 give 6.
int pick_mode(double xmin, double xmax, double lo, double hi) {
    if (xmin >= hi) return 4;
    if (xmax <= lo) return 5;
    if (xmin <= lo && xmax <= hi) return 1;
    if (xmin <= lo && xmax > hi) return 6;
    if (xmin > lo && xmax <= hi) return 2;
    return 3;
}

bool generate_solid_list(int mode, int eq_type, int pos_case, const Reals& coefs, double xmin, double xmax, double lo,
                         double hi, double ytop, Reals& solid, Reals& markers) {
    solid.clear();
    markers.clear();
    Reals a, b;
    switch (pos_case) {
    case 1:
        return solid_sample(mode, eq_type, coefs, lo, xmax, solid) && marker(mode, eq_type, coefs, lo, markers);
    case 2:
        return solid_sample(mode, eq_type, coefs, lo, xmax, solid) &&
               picked_marker(mode, eq_type, coefs, lo, ytop, markers);
    case 3:
        // The piece over the data goes first. It runs from hi down to xmin and the second from
        // xmin down to lo, so the joined list is one unbroken line; the other order would draw a
        // stroke back across the graph. Only the part left of the data is cut to the box.
        if (!solid_sample(mode, eq_type, coefs, xmin, hi, a) || !solid_sample(mode, eq_type, coefs, lo, xmin, b))
            return false;
        solid = joined(a, boxed(b, xmax, ytop));
        return picked_marker(mode, eq_type, coefs, lo, ytop, markers);
    case 4:
        if (!solid_sample(mode, eq_type, coefs, lo, hi, a)) return false;
        solid = boxed(a, xmax, ytop);
        return picked_marker(mode, eq_type, coefs, lo, ytop, markers) &&
               picked_marker(mode, eq_type, coefs, hi, ytop, markers);
    case 5:
        // All data lie below the valid range, so there is no solid part and no marker.
        return true;
    case 6:
        return solid_sample(mode, eq_type, coefs, lo, hi, solid) && marker(mode, eq_type, coefs, lo, markers) &&
               marker(mode, eq_type, coefs, hi, markers);
    default:
        return false;
    }
}

bool generate_dot_list(int mode, int eq_type, int pos_case, const Reals& coefs, double xmin, double xmax, double lo,
                       double hi, double ytop, Reals& dotted, Reals& markers) {
    dotted.clear();
    markers.clear();
    Reals a, b;
    switch (pos_case) {
    case 1:
        return dotted_sample(mode, eq_type, coefs, xmin, lo, dotted);
    case 2:
        return true;
    case 3:
        // The marker at hi is added here, while generate_solid_list adds the one at lo for the
        // same case.
        return dotted_sample(mode, eq_type, coefs, hi, xmax, dotted) && marker(mode, eq_type, coefs, hi, markers);
    case 4:
        // Same order as in the solid case 3: xmax down to xmin, then xmin down to hi, which keeps
        // the line continuous.
        if (!dotted_sample(mode, eq_type, coefs, xmin, xmax, a) || !dotted_sample(mode, eq_type, coefs, hi, xmin, b))
            return false;
        dotted = joined(a, boxed(b, xmax, ytop));
        return true;
    case 5:
    case 6:
        return dotted_sample(mode, eq_type, coefs, xmin, xmax, dotted);
    default:
        return false;
    }
}

bool find_data_lists(int mode, int eq_type, double xmin, double xmax, double ymin, double ytop, const Reals& coefs,
                     DataLists& out) {
    // Results are gathered in a local and moved out at the end, so a failure leaves the caller's
    // lists unchanged.
    DataLists r;
    double lo = 0, hi = 0;
    if (get_extent() == 1) {
        if (!get_appl_limits(coefs, lo, hi)) return false;
        const int pos_case = pick_mode(xmin, xmax, lo, hi);
        Reals solid_markers, dotted_markers;
        if (!generate_solid_list(mode, eq_type, pos_case, coefs, xmin, xmax, lo, hi, ytop, r.solid, solid_markers))
            return false;
        if (!generate_dot_list(mode, eq_type, pos_case, coefs, xmin, xmax, lo, hi, ytop, r.dotted, dotted_markers))
            return false;
        r.markers = joined(solid_markers, dotted_markers);
    } else {
        // For the other extent the curve covers its own valid range whatever the data span, with a
        // marker at both ends and no dotted part.
        r.solid = generate_line_points(mode, eq_type, coefs);
        if (!get_appl_limits(coefs, lo, hi)) return false;
        if (!marker(mode, eq_type, coefs, lo, r.markers) || !marker(mode, eq_type, coefs, hi, r.markers)) return false;
    }
    double x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
    if (!find_min_and_max(r.solid, xmin, xmax, ymin, ytop, x_lo, x_hi, y_lo, y_hi)) return false;
    // Continues from the extremes of the first call. The same variables can be input and output
    // because the starting values are passed by copy.
    if (!find_min_and_max(r.dotted, x_lo, x_hi, y_lo, y_hi, x_lo, x_hi, y_lo, y_hi)) return false;
    r.x_extent = x_hi;
    r.y_high = y_hi;
    // min_r2 gives 0 for every mode but -1, so only signed curves can have a low end below zero.
    r.y_low = min_r2(mode, {y_lo, 0.0});
    out = std::move(r);
    return true;
}

bool limit_eqpoints(const Reals& points, double xlo, double xhi, double ylo, double yhi, Reals& kept) {
    if (points.size() % 2 != 0) return false;
    kept.clear();
    for (size_t i = 0; i < points.size(); i += 2) {
        const double x = points[i], y = points[i + 1];
        // Both bounds are inclusive, so points on the frame are kept. A coordinate that is not a
        // number fails the comparisons and is dropped.
        if (xlo <= x && x <= xhi && ylo <= y && y <= yhi) {
            kept.push_back(x);
            kept.push_back(y);
        }
    }
    return true;
}

bool add_lists(const Reals& first, const Reals& second, Reals& out) {
    // An odd first list would shift the second one, turning its x values into y values.
    if (first.size() % 2 != 0) return false;
    out = first;
    out.insert(out.end(), second.begin(), second.end());
    return true;
}

Reals pick_point(double x, double y, double ytop) {
    if (y <= ytop && y >= 0.0) return {x, y};
    return {};
}

}  // namespace dr_graph
