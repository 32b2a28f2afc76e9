// Axis ranges of a curve graph: the extremes of the value lists, the tick scale of an axis
// (a power-of-ten unit, a step of 1 or 2 and a count of intervals), the multiplier shown in the
// caption, the part of the y axis below zero, and the tick label offsets for the captions.
#include "dr_graph.h"

#include "CORE/gen_util.h"
#include "graphs.h"

#include <cmath>

namespace dr_graph {
namespace {

double min_r1(double value, double current) { return value < current ? value : current; }
double max_r1(double value, double current) { return value > current ? value : current; }

}  // namespace

bool find_min_and_max(const Reals& list, double xmin0, double xmax0, double ymin0, double ymax0, double& xmin,
                      double& xmax, double& ymin, double& ymax) {
    if (list.size() % 2 != 0) return false;
    double x_lo = xmin0, x_hi = xmax0, y_lo = ymin0, y_hi = ymax0;
    for (size_t i = 0; i < list.size(); i += 2) {
        x_lo = min_r1(list[i], x_lo);
        x_hi = max_r1(list[i], x_hi);
        y_lo = min_r1(list[i + 1], y_lo);
        y_hi = max_r1(list[i + 1], y_hi);
    }
    xmin = x_lo;
    xmax = x_hi;
    ymin = y_lo;
    ymax = y_hi;
    return true;
}

bool set_range(const Reals& coefs, double lower, double upper, Reals& out) {
    if (coefs.size() != 7 && coefs.size() != 6) return false;
    out.assign(coefs.begin(), coefs.end() - 2);
    out.push_back(lower);
    out.push_back(upper);
    return true;
}

double next_whole(double x) { return std::trunc(x + 0.9999999999); }

bool find_ticks_and_mults(double span, double b, double c, double d, double& unit, double& step, int& count) {
    // Without a positive span the search below would shrink the spacings for ever.
    if (!std::isfinite(span) || !(span > 0.0)) return false;
    // Each pass moves the spacings by a factor of 10 at least; the double range is crossed long
    // before this many passes, so a spacing gone to zero or infinity ends the search too.
    for (int pass = 0; pass < 4000; ++pass) {
        if (!(b > 0.0) || !std::isfinite(c)) return false;
        if (span / b > 1e7) {
            b *= 1e6;
            c *= 1e6;
            d *= 1e6;
            continue;
        }
        if (span / b > 1) {
            const double n = next_whole(span / b);
            if (n >= 2 && n <= 10) {
                unit = d;
                step = b / d;
                count = static_cast<int>(n);
                return true;
            }
        }
        if (span / c > 1) {
            const double n = next_whole(span / c);
            if (n >= 2 && n <= 10) {
                unit = d;
                step = c / d;
                count = static_cast<int>(n);
                return true;
            }
        }
        const double nc = next_whole(span / c);
        if (nc < 2) {
            b *= 0.1;
            c *= 0.1;
            d *= 0.1;
        } else if (nc > 10) {
            b *= 10;
            c *= 10;
            d *= 10;
        } else {
            return false;
        }
    }
    return false;
}

void adjust_mults(double unit, double step, double& shown_unit, double& shown_step) {
    if (unit > 1 && unit < 101) {
        shown_unit = unit / 10;
        shown_step = step * 10;
    } else {
        shown_unit = unit;
        shown_step = step;
    }
}

double get_the_rightymax(double ymax) {
    if (get_extent() == 1 && ymax > 0) {
        double unit = 0, step = 0;
        int count = 0;
        if (find_ticks_and_mults(ymax, 1.0, 2.0, 1.0, unit, step, count)) return count * unit * step;
    }
    return ymax;
}

double min_r2(int mode, const Reals& list) {
    if (mode != -1) return 0.0;
    double m = 0.0;
    return min_r(list, m) ? m : 0.0;
}

bool max_r2(int mode, const Reals& list, double& value) {
    if (list.empty()) return false;
    if (mode == -1) {
        value = list.front();
        return true;
    }
    return max_r(list, value);
}

double calculate_range(int mode, double low, double high) {
    if (mode == 1) return high;
    if (low >= 0) return high;
    if (high < 0) return -low;
    return high - low;
}

bool adjust_y_ticks(int mode, double low, double high, int count, double unit, double step, int& count_out,
                    double& depth) {
    if (mode == 1) {
        count_out = count;
        depth = 0.0;
        return true;
    }
    if (mode != -1) return false;
    if (low >= 0) {
        count_out = count;
        depth = 0.0;
    } else if (high >= 0) {
        const double r = std::round(std::fabs(low / unit / step) + 0.50001);
        const double top = (count - r) * unit * step;
        const int add_one = top < high ? 1 : 0;
        count_out = count + add_one;
        depth = r * unit * step;
    } else {
        count_out = count;
        depth = count * unit * step;
    }
    return true;
}

void set_x_tickoffset(int offset) {
    int held = 0;
    if (!graphs::graphindex("xtickoffset", held)) graphs::add_graphindex("xtickoffset", offset);
}

void set_y_tickoffset(int offset) {
    int held = 0;
    if (!graphs::graphindex("ytickoffset", held)) graphs::add_graphindex("ytickoffset", offset);
}

}  // namespace dr_graph
