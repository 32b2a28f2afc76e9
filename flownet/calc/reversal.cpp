// Component reversal: the exchange of the inlet and outlet values and the adaptation of each
// kind of component to the opposite direction of flow.
#include "calc/reversal.h"

#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "calc/describe.h"
#include "calc/friction.h"
#include "calc/geometry.h"
#include "calc/network_coupling.h"
#include "calc/orifice.h"
#include "calc/resistance.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr int kVolumetricFlowCategory = 6;

inline __attribute__((always_inline)) bool set_at(const BRANCH* r, int id) { return is_set(get_param(r, id)); }

void unset_with_status(BRANCH* r, int id) {
    set_param(r, id, kNotSet);
    r->status[id] = kStatusNotSet;
}

void store_given(BRANCH* r, int id, double v) {
    set_param(r, id, v);
    r->status[id] = kStatusGiven;
}

double pow4(double x) { return x * x * x * x; }

// The flow values, and from them the Reynolds number, of the record just reversed; not set when
// the record lacks what it needs.
double reversed_reynolds_number(BRANCH* c) {
    if (set_at(c, 13) && set_at(c, 3) && !set_at(c, 14)) {
        double q = get_param(c, 13) / (3600.0 * get_param(c, 3));
        set_param(c, 14, convert_units(kVolumetricFlowCategory, 0, 4, q, 1));
    }
    if (set_at(c, 14) && set_at(c, 70) && !set_at(c, 15)) {
        double q = convert_units(kVolumetricFlowCategory, 4, 0, get_param(c, 14), 1);
        set_param(c, 15, q / (get_param(c, 70) / 144.0));
    }
    if (set_at(c, 15) && set_at(c, 3) && set_at(c, 5)) {
        double re = reynolds_number(get_param(c, 11), get_param(c, 15), get_param(c, 3), get_param(c, 5));
        set_param(c, 86, re);
        return re;
    }
    if (std::strcmp(get_ext_file_name_part(c, 1), "CUSTOMGAS") == 0) return 1e9;
    return kNotSet;
}

// K of an orifice or nozzle whose beta was referred to the new inlet diameter.
void orifice_or_nozzle_k(BRANCH* c, double re) {
    const double beta = get_param(c, 72);
    if (set_at(c, 81) || !is_set(beta) || !is_set(re)) return;
    const double d1 = get_param(c, 11), d2 = get_param(c, 36);
    if (c->kind == 300 && is_set(d1)) {
        const double r_theta = re / (beta * beta * beta);
        const double coefficient =
            orifice_coefficient(d1, d2, beta, get_param(c, 150), std::max(r_theta, 10000.0), c->sub_kind);
        set_param(c, 77, coefficient);
        if (!is_set(coefficient)) return;
        const double b4 = pow4(beta), c2 = coefficient * coefficient;
        double k;
        if (c->sub_kind < 320) k = 1.0 / (c2 * b4);
        else if (beta >= 0.2 && beta <= 0.7 && d1 == d2) k = (1.0 - beta * beta) / (c2 * b4);
        else k = (1.0 - (beta * coefficient) * (beta * coefficient)) * (1.0 - (beta * coefficient) * (beta * coefficient)) / (b4 * c2);
        set_param(c, 81, k);
        return;
    }
    const double x = re / (beta * beta * beta);
    const double e = x > 1e6 ? 0.2 : 0.5;
    const double discharge = 0.9975 - 0.00653 * std::pow(1e6 / x, e);
    const double coefficient = discharge / std::sqrt(1.0 - pow4(beta));
    set_param(c, 77, coefficient);
    set_param(c, 81, 1.0 / (coefficient * coefficient * pow4(beta)));
}

void reverse_pump(BRANCH* r) {
    if (r->reverse_flow != 0) {
        set_saved_pump_status(r, get_param(r, 125));
        set_param(r, 125, 0.0);
    } else if (is_set(saved_pump_status(r))) {
        // A pump that was never turned against its flow has no saved status to restore.
        set_param(r, 125, saved_pump_status(r));
    }
    if (r->kind != 9996) return;
    // The catalogue pump's two idle resistances take turns; the reverse-curve flag says which.
    const bool first = reverse_curve_flag(r) != 0;
    const int k_value = first ? 7 : 8, ld_value = first ? 9 : 10;
    if (is_set(control_value(r, k_value))) {
        set_param(r, 81, control_value(r, k_value));
        derive_dependent_parameters(r, 81, 0);
    } else if (is_set(control_value(r, ld_value))) {
        set_param(r, 95, control_value(r, ld_value));
        derive_dependent_parameters(r, 95, 0);
    }
    set_reverse_curve_flag(r, first ? 0 : 1);
}

// A constant catalogue component: forward data (values 1 to 3) or reverse data (4 to 6).
void reverse_constant_component(BRANCH* r) {
    const double w1 = get_param(r, 13), w2 = get_param(r, 38);
    if (is_set(w1) && !(w1 > 0.0) && !(w2 > 0.0)) return;
    for (int id : {81, 83, 95}) unset_with_status(r, id);
    const bool has_reverse = is_set(control_value(r, 4)) || is_set(control_value(r, 5)) || is_set(control_value(r, 6));
    const int first = reverse_curve_flag(r) == 0 || !has_reverse ? 1 : 4;
    const int ids[3] = {95, 81, 83};
    for (int i = 0; i < 3; ++i) {
        double v = control_value(r, first + i);
        if (!is_set(v)) continue;
        if (first == 4 && v < 1e-12) v = 1e-12;
        store_given(r, ids[i], v);
        break;
    }
}

// A component drawn with symbol 45 carries both directions' L/D, K and Cv.
void reverse_symbol_45(BRANCH* r) {
    const int first = r->reverse_flow == 0 ? 1 : 4;
    const int ids[3] = {95, 81, 83};
    for (int i = 0; i < 3; ++i) {
        const double v = control_value(r, first + i);
        if (is_set(v)) store_given(r, ids[i], v);
        else unset_with_status(r, ids[i]);
    }
}

}  // namespace

namespace {

// An id of 0 to 153 read and written through the general switch without a field of its own: it
// reads as not set and takes no value (the 16-bit integers read through it are left out).
bool without_field(int id) {
    return id >= 0 && id <= 153 && id != 110 && id != 111 && id != 114 && id != 130 && id != 149 &&
           param_detail::kDirect.offset[id] < 0;
}

inline void exchange_parameters(BRANCH* rec, int a, int b) {
    // In a record with a kind, two values in plain fields come to a plain exchange, and two ids
    // without a field exchange nothing but their status bytes. (A record without a kind reads
    // every value as not set.)
    if (rec && rec->kind != 0) {
        double* fa = param_detail::direct_field(rec, a);
        double* fb = param_detail::direct_field(rec, b);
        if ((fa && fb) || (!fa && !fb && without_field(a) && without_field(b))) {
            if (fa) std::swap(*fa, *fb);
            if (a < kStatusCount && b < kStatusCount) std::swap(rec->status[a], rec->status[b]);
            return;
        }
    }
    const double va = get_param(rec, a);
    set_param(rec, a, get_param(rec, b));
    set_param(rec, b, va);
    if (a < kStatusCount && b < kStatusCount) std::swap(rec->status[a], rec->status[b]);
}

// The inlet and outlet values that change places when a component is turned around.
constexpr int kEndPairs[][2] = {{0, 25}, {1, 26},  {3, 28},  {4, 29},  {5, 30},  {6, 31},  {7, 32}, {8, 33},
                                {10, 35}, {11, 36}, {12, 37}, {13, 38}, {14, 39}, {15, 40}, {17, 34}};
constexpr int kEndPairCount = static_cast<int>(std::size(kEndPairs));

// Where each pair lies in the record, worked out once: every reversal exchanges them all.
struct EndPairPlan {
    int16_t offset[kEndPairCount][2];   // byte offsets of the two fields; -1 for an id without one
    bool plain = true;                  // every pair either two fields or two ids without a field
};

EndPairPlan make_end_pair_plan() {
    EndPairPlan plan;
    for (int i = 0; i < kEndPairCount; ++i) {
        const int a = kEndPairs[i][0], b = kEndPairs[i][1];
        plan.offset[i][0] = param_detail::kDirect.offset[a];
        plan.offset[i][1] = param_detail::kDirect.offset[b];
        const bool fields = plan.offset[i][0] >= 0 && plan.offset[i][1] >= 0;
        const bool none = plan.offset[i][0] < 0 && plan.offset[i][1] < 0 && without_field(a) && without_field(b);
        if (!fields && !none) plan.plain = false;
        if (a >= kStatusCount || b >= kStatusCount) plan.plain = false;
    }
    return plan;
}

void exchange_end_values(BRANCH* rec) {
    static const EndPairPlan plan = make_end_pair_plan();
    if (rec->kind == 0 || !plan.plain) {
        for (const auto& pair : kEndPairs) exchange_parameters(rec, pair[0], pair[1]);
        return;
    }
    char* const base = reinterpret_cast<char*>(static_cast<BRANCH_DATA*>(rec));
    for (int i = 0; i < kEndPairCount; ++i) {
        const int oa = plan.offset[i][0], ob = plan.offset[i][1];
        if (oa >= 0) std::swap(*reinterpret_cast<double*>(base + oa), *reinterpret_cast<double*>(base + ob));
        std::swap(rec->status[kEndPairs[i][0]], rec->status[kEndPairs[i][1]]);
    }
}

// The flows and differences that change sign when a component is turned around.
constexpr int kSignedIds[] = {13, 14, 15, 34, 38, 39, 40, 17, 91, 44, 92, 46};

constexpr int kSignedCount = static_cast<int>(std::size(kSignedIds));

// Where each of them lies in the record, worked out once: every reversal turns them all.
struct SignPlan {
    int16_t offset[kSignedCount];
    bool plain = true;   // every one of them in a field of its own
};

SignPlan make_sign_plan() {
    SignPlan plan;
    for (int i = 0; i < kSignedCount; ++i) {
        plan.offset[i] = param_detail::kDirect.offset[kSignedIds[i]];
        if (plan.offset[i] < 0) plan.plain = false;
    }
    return plan;
}

void change_signs(BRANCH* rec) {
    // A record without a kind reads every value as not set: nothing changes sign there.
    if (rec->kind == 0) return;
    static const SignPlan plan = make_sign_plan();
    if (plan.plain) {
        char* const base = reinterpret_cast<char*>(static_cast<BRANCH_DATA*>(rec));
        for (int i = 0; i < kSignedCount; ++i) {
            double* f = reinterpret_cast<double*>(base + plan.offset[i]);
            if (is_set(*f)) *f = 0.0 - *f;
        }
        return;
    }
    for (int id : kSignedIds) {
        if (double* f = param_detail::direct_field(rec, id)) {
            if (is_set(*f)) *f = 0.0 - *f;
        } else {
            const double v = get_param(rec, id);
            if (is_set(v)) set_param(rec, id, 0.0 - v);
        }
    }
}

}  // namespace

void swap_parameters(BRANCH* rec, int a, int b) { exchange_parameters(rec, a, b); }

void adjust_reversed_component(BRANCH* rec) {
    set_reverse_curve_flag(rec, reverse_curve_flag(rec) > 0 ? 0 : 1);
    // The flow values are worked out on the record being reversed itself, which is the
    // calculation record when the component solution reverses it.
    const double re = reversed_reynolds_number(rec);
    switch (rec->kind) {
    case 1100:
        rec->kind = rec->symbol_variant == 37 ? 1000 : 1010;
        break;
    case 1000: case 1010:
        rec->kind = 1100;
        break;
    case 600:
        rec->kind = 500;
        set_param_text(rec, 106, "");
        break;
    case 500:
        rec->kind = 600;
        set_param_text(rec, 106, "");
        break;
    case 300: case 400: {
        const double beta = get_param(rec, 72);
        const double d1 = get_param(rec, 11), d2 = get_param(rec, 36);
        if (is_set(beta) && is_set(d1) && is_set(d2) && d1 != 0.0) set_param(rec, 72, beta * d2 / d1);
        orifice_or_nozzle_k(rec, re);
        break;
    }
    case 1200: case 9996:
        reverse_pump(rec);
        break;
    case 1300:
        if (rec->sub_kind == 1) rec->sub_kind = 1310;
        else if (rec->sub_kind == 1310) rec->sub_kind = 1;
        break;
    case 9994: case 9995: case 9997:
        for (int id : {81, 83, 95}) unset_with_status(rec, id);
        break;
    case 9998:
        reverse_constant_component(rec);
        break;
    default:
        if (rec->symbol_variant == 45) reverse_symbol_45(rec);
        break;
    }
}

namespace {

// with_text false leaves the description as it was: the caller turns the record back, and that
// turn makes the text from scratch (a named component's text takes its name back off the text it
// finds, whichever of the two it is). In a network solution the turn back too leaves the text to
// be made where it is read.
void turn_component(BRANCH* rec, bool with_text) {
    if (!rec) return;
    exchange_end_values(rec);
    change_signs(rec);
    // The Mach numbers belong to their ends. The outlet flow area kept by the component
    // calculation pairs with the calculation record's own inlet area only.
    exchange_parameters(rec, 42, 43);
    if (rec == &calc_record) {
        const double a1 = get_param(rec, 70);
        set_param(rec, 70, ComponentCalcState.outlet_flow_area);
        ComponentCalcState.outlet_flow_area = a1;
    }
    const double z1 = get_param(rec, 12), dz = get_param(rec, 46);
    set_param(rec, 37, is_set(z1) && is_set(dz) ? z1 + dz : kNotSet);
    if (rec->fluid_type == 1) rec->fluid_type = 2;
    else if (rec->fluid_type == 2) rec->fluid_type = 1;
    if (NetworkElement* e = find_element(current_branch_number(), 0))
        if (fluid_node_mark(*e) != 0 && e->fluid_state_end != 0) e->fluid_state_end = 3 - e->fluid_state_end;
    adjust_reversed_component(rec);
    if (!with_text) derive_described_values(rec);
    else if (network_solution_active()) derive_described_values_text_later(rec);
    else describe_component(rec, 0);
    int changed = 0;
    switch (rec->kind) {
    case 9997: flow_dependent_resistance(&changed); break;
    case 9994: size_dependent_resistance(&changed); break;
    case 9995: parameter_dependent_resistance(&changed); break;
    default: break;
    }
}

}  // namespace

void reverse_component(BRANCH* rec) { turn_component(rec, true); }

int reverse_for_calculation() {
    if (calc_record.reverse_flow == 0) return 0;
    // A control valve's text is its name: without a name of the user's, any description made in
    // the turned direction (by a derivation during the calculation) would name a pressure
    // regulator "Back-Pressure Regulator", and the turn back keeps a name. Its own kind's text,
    // given first, is the name it keeps through both turns.
    name_control_valve_by_kind(&calc_record);
    turn_component(&calc_record, false);
    return 1;
}

int reverse_if_flagged(int force) {
    if (calc_record.reverse_flow == 0 && force == 0) return 0;
    // Turning back, the record is already in its drawn direction for the reversal's own tests
    // (a pump gets its status back, symbol-45 data their forward values).
    if (force != 0) calc_record.reverse_flow = 0;
    reverse_component(&calc_record);
    return 1;
}
