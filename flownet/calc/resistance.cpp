// Curve resistances of catalogue and custom components. A catalogue curve sits in the record's
// control-device block: forward coefficients in values 1 to 5 with the range in 7 and 8, reverse
// coefficients in 9 to 13 with the range in 15 and 16.
#include "calc/resistance.h"

#include "calc/friction.h"
#include "model/branch.h"
#include "model/params.h"
#include "model/record_fields.h"

ResistanceFlagsRecord ResistanceFlags;

void reset_resistance_flags() { ResistanceFlags = ResistanceFlagsRecord{}; }

namespace {

struct Curve {
    const double* c;
    double min;
    double max;
};

Curve curve_of(const BRANCH* rec) {
    const double* b = rec->control_block;
    if (reverse_curve_flag(rec)) return {b + 8, b[14], b[15]};
    return {b, b[6], b[7]};
}

// Clamps x into the curve's range; 1 below, 2 above, 0 inside.
int clamp_to_range(const Curve& curve, double& x) {
    if (x < curve.min) {
        x = curve.min;
        return 1;
    }
    if (x > curve.max) {
        x = curve.max;
        return 2;
    }
    return 0;
}

void store_given(BRANCH* rec, int id, double value, int* changed) {
    set_param(rec, id, value);
    rec->status[id] = kStatusGiven;
    *changed = 1;
}

bool shut(const BRANCH* rec) { return rec->opening == 0.0; }

// The resistance by the curve's form, at x; the L/D form takes its friction factor at diameter d.
void store_by_form(BRANCH* rec, const Curve& curve, double x, double d, int* changed) {
    switch (rec->library_value) {
    case 0:
        if (!is_set(get_param(rec, 81))) store_given(rec, 81, five_term_curve(curve.c, x), changed);
        break;
    case 1:
        if (!is_set(get_param(rec, 83))) store_given(rec, 83, five_term_curve(curve.c, x), changed);
        break;
    case 2:
        if (!is_set(get_param(rec, 95))) {
            double ld = five_term_curve(curve.c, x);
            store_given(rec, 95, ld, changed);
            double f = friction_factor(rec->kind, d, get_param(rec, 84));
            set_param(rec, 87, f);
            set_param(rec, 81, f * ld);
        }
        break;
    default:
        break;
    }
}

}  // namespace

double five_term_curve(const double* c, double x) {
    return c[0] + c[1] / x + c[2] / (x * x) + c[3] * x + c[4] * x * x;
}

double k_form_curve(const double* c, double x) {
    return c[0] + c[1] / x + c[2] / (x * x) + c[3] / (x * x * x) + c[4] / (x * x * x * x);
}

void flow_dependent_resistance(int* changed) {
    BRANCH* rec = &calc_record;
    double q = get_param(rec, 14);
    if (!is_set(q)) return;
    ResistanceFlags.flow_range_flag = 0;
    const Curve curve = curve_of(rec);
    ResistanceFlags.flow_range_flag = clamp_to_range(curve, q);
    if (shut(rec)) {
        set_param(rec, 81, 1e30);
        *changed = 1;
        return;
    }
    const char* fluid = test_fluid_text(rec);
    if (fluid && fluid[0] == 'I') {
        if (is_set(get_param(rec, 81))) return;
        store_given(rec, 81, k_form_curve(curve.c, q), changed);
        return;
    }
    if (is_set(get_param(rec, 91))) return;
    double dp = five_term_curve(curve.c, q);
    set_param(rec, 81, 1e-12);
    double p1 = get_param(rec, 1);
    if (is_set(p1) && dp > p1) {
        dp = 0.995 * p1;
        const double* c = curve.c;
        double slope = c[3] - c[1] / (q * q) - 2.0 * c[2] / (q * q * q) + 2.0 * c[4] * q;
        ResistanceFlags.capped_dp_slope = slope;
    }
    set_param(rec, 91, dp);
    *changed = 1;
}

void custom_component_resistance(int* changed) {
    BRANCH* rec = &calc_record;
    ResistanceFlags.flow_range_flag = 0;
    double q = kNotSet;
    const double p14 = get_param(rec, 14);
    if (is_set(p14)) {
        const double design = get_param(rec, 124);
        if (is_set(design) && design < p14) {
            q = design;
            ResistanceFlags.flow_range_flag = 2;
        } else {
            q = p14;
        }
    }
    if (shut(rec)) {
        store_given(rec, 81, 1e30, changed);
        return;
    }
    const double a = get_param(rec, 126), b = get_param(rec, 127), c = get_param(rec, 128),
                 d = get_param(rec, 129);
    if (is_set(q)) {
        if (q < 0.0) q = 0.0;
        if (is_set(get_param(rec, 81))) return;
        if (rec->status[126] != kStatusGiven && rec->status[127] != kStatusGiven &&
            rec->status[128] != kStatusGiven && rec->status[129] != kStatusGiven)
            return;
        // A coefficient the user left out adds nothing, rather than the marker's -127.
        auto term = [](double v) { return is_set(v) ? v : 0.0; };
        store_given(rec, 81, term(a) + term(b) * q + term(c) * q * q + term(d) * q * q * q, changed);
        return;
    }
    if (is_set(a) && a > 0.0 && b == 0.0 && c == 0.0 && d == 0.0 && !is_set(get_param(rec, 81)))
        store_given(rec, 81, a, changed);
}

void size_dependent_resistance(int* changed) {
    BRANCH* rec = &calc_record;
    ResistanceFlags.size_range_flag = 0;
    double x = get_param(rec, 11);
    const Curve curve = curve_of(rec);
    ResistanceFlags.size_range_flag = clamp_to_range(curve, x);
    if (shut(rec)) {
        set_param(rec, 81, 1e30);
        *changed = 1;
        return;
    }
    store_by_form(rec, curve, x, x, changed);
}

void parameter_dependent_resistance(int* changed) {
    BRANCH* rec = &calc_record;
    double x = get_param(rec, 152);
    if (shut(rec)) {
        set_param(rec, 81, 1e30);
        *changed = 1;
        return;
    }
    store_by_form(rec, curve_of(rec), x, get_param(rec, 11), changed);
}
