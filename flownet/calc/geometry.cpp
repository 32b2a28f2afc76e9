// Geometry and standard resistances of every component kind. Wherever pi enters it is the
// constant 3.14159265, and the 45-degree limit 0.7853981625 is a quarter of it.
#include "calc/geometry.h"

#include "calc/describe.h"
#include "calc/friction.h"
#include "calc/resistance.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_fields.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr double kPi = 3.14159265;
constexpr double kQuarterPi = 0.7853981625;
constexpr double kRightAngle = 1.570796325;
constexpr double kOneOverPi = 0.3183098865475127;
constexpr double kBlocked = 1e24;

const double kGlobe[] = {340, 150, 55};
const double kPlug[] = {18, 30, 90};
const double kStopCheck[] = {400, 200, 55};
const double kStopCheckVelocity[] = {55, 75, 140};
const double kLiftCheck[] = {600, 300, 55};        // positions 3 to 5
const double kLiftCheckVelocity[] = {40, 70, 140};
const double kTiltDisc[2][3] = {{40, 30, 20}, {120, 90, 60}};   // small, medium, large
const double kMitre[] = {2, 4, 8, 15, 25, 40, 60};
const double kBend90[] = {14, 17, 24, 30, 34, 38, 42, 46, 50};  // r/d 4, 6, ... 20
const double kRoundedEntrance[] = {0.5, 0.28, 0.24, 0.15, 0.12, 0.09, 0.07, 0.05, 0.04};

double p(const BRANCH* r, int id) { return get_param(r, id); }
void put(BRANCH* r, int id, double v) { set_param(r, id, v); }
bool given(const BRANCH* r, int id) { return r->status[id] == kStatusGiven; }
void unset_unless_given(BRANCH* r, int id) {
    if (!given(r, id)) put(r, id, kNotSet);
}
// The few tests that compare with the marker exactly.
bool exactly_unset(double v) { return v == -127.0; }

double table_at(const double* table, int n, int i) { return i >= 0 && i < n ? table[i] : kNotSet; }

// Check valves are held shut against the flow unless the simultaneous network method holds them.
bool closing_rule(const BRANCH* r) {
    const double flow = p(r, 13);
    if (!is_set(flow) || (ProgramSettings.ProgramOptions & kOptionMatrixMethod)) return false;
    return (flow > 0.0 && r->reverse_flow != 0) || (flow < 0.0 && r->reverse_flow == 0);
}

// The surface text of the record; a field that already holds exactly the text and its NUL is
// left alone, as writing it again would leave it (every pipe calculation sets it).
void set_surface_text(BRANCH* r, const char* text) {
    const size_t n = std::strlen(text);
    if (n < static_cast<size_t>(kSurfaceConditionWidth) && std::memcmp(r->surface_condition, text, n + 1) == 0) return;
    set_param_text(r, 108, text);
}

void relative_roughness_and_surface(BRANCH* r, double d) {
    const double rough = p(r, 85);
    double rel = kNotSet;
    if (is_set(rough) && is_set(d)) {
        rel = rough / (d / 12.0);
        if (rel < 1e-12) rel = 1e-12;
    }
    put(r, 84, rel);
    if (given(r, 85)) {
        set_surface_text(r, "Custom Roughness");
    } else if (!CurrentPipeSpec.rows.empty()) {
        const char* surface = get_param_text(r, 108);
        if (!surface || !*surface) {
            set_param_text(r, 108, CurrentPipeSpec.surface_condition.c_str());
            put(r, 85, CurrentPipeSpec.roughness);
        }
    }
}

void derive_pipe(BRANCH* r) {
    const double od = p(r, 66), id = p(r, 11);
    if (is_set(od) && is_set(id)) {
        put(r, 67, (od - id) / 2.0);
    } else {
        put(r, 67, kNotSet);
        put(r, 68, kNotSet);
    }
    find_nominal_size(r, od, get_param_text(r, 89));
    const double d = p(r, 11);
    if (is_set(d)) {
        put(r, 70, kPi / 4.0 * d * d);
        put(r, 71, 12.0 * p(r, 70));
        put(r, 69, p(r, 71) * 62.2853 / 1728.0);
    } else {
        for (int id2 : {70, 71, 69}) put(r, id2, kNotSet);
    }
    complete_resistance_forms(r);
    if (exactly_unset(p(r, 46))) {
        put(r, 46, 0.0);
        put(r, 37, p(r, 12));
    }
    relative_roughness_and_surface(r, p(r, 11));
}

// False when the conduit's shape lacks a dimension it needs: the conduit then has no text.
bool conduit_shape_complete(const BRANCH* r) {
    const double H = p(r, 144), W = p(r, 145), base1 = p(r, 146), base2 = p(r, 147);
    switch (r->sub_kind) {
    case 2: return is_set(W) && is_set(H);
    case 3: return is_set(base1) && is_set(H);
    case 4: return is_set(base1) && is_set(base2) && is_set(W) && is_set(H);
    default: return exactly_unset(base1) || (is_set(W) && is_set(H));
    }
}

// Returns false when the shape misses a dimension it needs.
bool derive_conduit(BRANCH* r) {
    if (!conduit_shape_complete(r)) return false;
    const double H = p(r, 144);
    double W = p(r, 145), h = p(r, 148);
    double a1 = 0.0, a2 = 0.0;
    const double base1 = p(r, 146), base2 = p(r, 147);
    double A = 0.0, P = 0.0, A_full = 0.0;
    auto over_height = [&]() {
        if (h > H) {
            plat::message_box(nullptr, "Filled height cannot be greater than the conduit height.", "Error",
                              plat::MB_OK | plat::MB_ICONSTOP);
            put(r, 148, H);
            h = H;
        }
    };
    switch (r->sub_kind) {
    case 2:
        a1 = a2 = kRightAngle;
        break;
    case 3:
        W = 0.0;
        a1 = a2 = (kPi - base1 * kPi / 180.0) / 2.0;
        break;
    case 4:
        a1 = kPi - base1 * kPi / 180.0;
        a2 = kPi - base2 * kPi / 180.0;
        break;
    default:
        break;
    }
    if (exactly_unset(base1) && r->sub_kind != 2 && r->sub_kind != 3 && r->sub_kind != 4) {
        if (exactly_unset(H)) return true;   // a circular conduit without a height still has its text
        P = kPi * H;
        A = kPi * H * H / 4.0;
        A_full = A;
        put(r, 66, P);
        put(r, 70, A);
        if (exactly_unset(h)) {
            put(r, 41, 100.0);
        } else {
            over_height();
            const double rad = H / 2.0, c = H - h;
            if (c <= rad) {
                double phi = 2.0 * std::acos((rad - c) / rad);
                P -= rad * phi;
                A -= rad * rad * (phi - std::sin(phi)) / 2.0;
            } else {
                double phi = 2.0 * std::acos((rad - h) / rad);
                P = rad * phi;
                A = rad * rad * (phi - std::sin(phi)) / 2.0;
            }
            put(r, 41, 100.0 * A / A_full);
        }
    } else {
        const double cot = 1.0 / std::tan(a1) + 1.0 / std::tan(a2);
        A_full = W * H + 0.5 * H * H * cot;
        if (exactly_unset(h)) {
            A = A_full;
            P = 2.0 * W + H * (1.0 / std::sin(a1) + 1.0 / std::sin(a2) + cot);
            put(r, 41, 100.0);
        } else {
            over_height();
            A = W * h + 0.5 * h * h * cot;
            P = W + h * (1.0 / std::sin(a1) + 1.0 / std::sin(a2));
            put(r, 41, 100.0 * A / A_full);
        }
    }
    put(r, 66, P);
    put(r, 70, A);
    put(r, 67, A / P);
    put(r, 11, 4.0 * p(r, 67));
    relative_roughness_and_surface(r, p(r, 11));
    return true;
}

// The throat of a valve, orifice or nozzle gives beta; beta and D give the throat back.
double throat_beta(BRANCH* r, double beta, double d, bool keep_beta_without_d) {
    if (given(r, 104)) {
        if (is_set(d)) beta = p(r, 104) / d;
        else if (!keep_beta_without_d) beta = kNotSet;
    } else {
        put(r, 104, kNotSet);
    }
    return beta;
}

double derive_valve(BRANCH* r, double ft, DescribeWork& w) {
    if (!is_set(r->opening)) r->opening = 100.0;
    const double d = p(r, 11);
    double beta = p(r, 72), theta = p(r, 73);
    beta = throat_beta(r, beta, d, false);
    if (given(r, 103)) beta = is_set(d) ? 2.0 * std::sqrt(p(r, 103) * kOneOverPi) / d : kNotSet;
    else put(r, 103, kNotSet);
    if (is_set(beta) && is_set(d)) {
        put(r, 104, d * beta);
        put(r, 103, kPi / 4.0 * (d * beta) * (d * beta));
    }
    if (given(r, 90) && is_set(beta)) {
        const double l = p(r, 90);
        if (!is_set(d)) {
            theta = kNotSet;
        } else if (l >= 0.0001) {
            theta = 2.0 * std::atan((1.0 - beta) * d / (2.0 * l));
        } else {
            theta = kNotSet;
            r->status[90] = kStatusNotSet;
        }
    } else if (!given(r, 90)) {
        put(r, 90, kNotSet);
    }
    if (is_set(theta)) {
        if (theta == 0.0) put(r, 90, 0.0);
        else if (is_set(d) && is_set(beta)) put(r, 90, 0.5 * d * (1.0 - beta) / std::tan(theta / 2.0));
    }
    put(r, 72, beta);
    put(r, 73, theta);
    valve_class_text(r);

    const int s = r->sub_kind, g = 10 * (s / 10);
    const int pos = g == 70 ? s - g + 2 : s - g - 1;
    const bool reduced = is_set(beta);
    w.reduced_seat = reduced;
    auto gate_like = [&](double k1) {
        if (!reduced) return k1;
        if (!is_set(theta)) return reduced_port_k_steep(k1, beta, kPi);
        if (theta >= kQuarterPi) return reduced_port_k_steep(k1, beta, theta);
        return reduced_port_k_gradual(k1, beta, theta);
    };
    double k = kNotSet;
    switch (g) {
    case 10: k = gate_like(8.0 * ft); break;
    case 20: {
        double k1 = table_at(kGlobe, 3, pos) * ft;
        k = reduced ? reduced_port_k_180(k1, beta) : k1;
        break;
    }
    case 30: k = gate_like(3.0 * ft); break;
    case 40: {
        double wall = p(r, 67);
        double dd = d + (is_set(wall) ? wall : 0.0);
        k = (dd < 8.7 ? 45.0 : dd < 14.1 ? 35.0 : 25.0) * ft;
        break;
    }
    case 50: {
        double k1 = table_at(kPlug, 3, pos) * ft;
        k = reduced ? reduced_port_k_steep(k1, beta, kPi) : k1;
        break;
    }
    case 60:
    case 70: {
        const bool stop = g == 60;
        const int i = stop ? pos : pos - 3;
        double k1 = table_at(stop ? kStopCheck : kLiftCheck, 3, i) * ft;
        put(r, 76, table_at(stop ? kStopCheckVelocity : kLiftCheckVelocity, 3, i));
        if (reduced) {
            put(r, 76, p(r, 76) * beta * beta);
            k = reduced_port_k_abrupt(k1, beta, kPi);
        } else {
            k = k1;
        }
        if (closing_rule(r)) k = kBlocked;
        break;
    }
    case 80:
        k = (pos == 0 ? 50.0 : 100.0) * ft;
        put(r, 76, 60.0 - 25.0 * pos);
        if (closing_rule(r)) k = kBlocked;
        break;
    case 90: {
        const double wall = p(r, 67);
        int size = 1;
        if (d < 8.5) size = 0;
        else if (d > 14.0 || (d > 12.5 && wall > 1.0)) size = 2;
        k = (pos == 0 || pos == 1 ? kTiltDisc[pos][size] : kNotSet) * ft;
        put(r, 76, 80.0 - 50.0 * pos);
        if (closing_rule(r)) k = kBlocked;
        break;
    }
    case 100: k = 420.0 * ft; put(r, 76, 15.0); break;
    case 110: k = 75.0 * ft; put(r, 76, 35.0); break;
    default: break;
    }
    put(r, 81, k);
    complete_resistance_forms(r);
    put(r, 95, length_from_resistance(k / ft));
    put(r, 80, length_from_resistance(d * (k / ft) / 12.0));
    return k;
}

double derive_orifice_or_nozzle(BRANCH* r) {
    const bool nozzle = r->kind == 400;
    const double d = p(r, 11);
    double beta = throat_beta(r, p(r, 72), d, nozzle);
    if (given(r, 103)) {
        if (is_set(d)) beta = std::sqrt(4.0 * p(r, 103) * kOneOverPi) / d;
    } else {
        put(r, 103, kNotSet);
    }
    if (is_set(beta) && is_set(d)) {
        put(r, 104, d * beta);
        put(r, 103, kPi / 4.0 * (d * beta) * (d * beta));
        put(r, 72, beta);
    }
    put(r, 70, kPi / 4.0 * d * d);
    if (!nozzle) put(r, 77, kNotSet);
    complete_resistance_forms(r);
    return p(r, 81);
}

void make_custom_size_current() {
    CurrentPipeSpec = PipeSpecRecord{};
    CurrentPipeSpec.file_name = kCustomSize;
    CurrentPipeSpec.title = kCustomSize;
}

double derive_reducer(BRANCH* r, DescribeWork& w) {
    const bool enlarger = r->kind == 600;
    r->sub_kind = 0;
    double d1 = p(r, 11), d2 = p(r, 36);
    double beta = p(r, 72), theta = p(r, 73), l = p(r, 90);
    double dl = enlarger ? d2 : d1;
    if (r->option_code == 1 && is_set(dl)) l = geometry_seams().nominal_pipe_size(dl);
    if (r->option_code == 1) put(r, 90, l);
    if (is_set(d1) && is_set(d2) && !given(r, 72)) {
        beta = kNotSet;
        put(r, 72, kNotSet);
    }
    if (is_set(theta) && theta > 3.141) {
        theta = l = kNotSet;
        put(r, 73, kNotSet);
        put(r, 90, kNotSet);
        r->status[73] = r->status[90] = kStatusNotSet;
    }
    if (is_set(d1) && is_set(d2) && !is_set(beta)) {
        beta = enlarger ? d1 / d2 : d2 / d1;
        put(r, 72, beta);
    }
    bool new_d1 = false, new_d2 = false;
    if (is_set(beta)) {
        if (!enlarger) {
            if (is_set(d1) && !is_set(d2)) { d2 = d1 * beta; new_d2 = true; }
            else if (is_set(d2) && !is_set(d1)) { d1 = d2 / beta; new_d1 = true; }
        } else {
            if (is_set(d2) && !is_set(d1)) { d1 = d2 * beta; new_d1 = true; }
            else if (is_set(d1) && !is_set(d2)) { d2 = d1 / beta; new_d2 = true; }
        }
    }
    char buf[32];
    if (new_d1) {
        put(r, 11, d1);
        std::snprintf(buf, sizeof buf, "%.3f", d1);
        w.inlet_text = buf;
    }
    if (new_d2) {
        put(r, 36, d2);
        std::snprintf(buf, sizeof buf, "%.3f", d2);
        w.outlet_text = buf;
        set_param_text(r, 88, buf);
        set_param_text(r, 89, "");
        set_ext_file_name_part(r, 3, kCustomSize);
        make_custom_size_current();
    }
    dl = enlarger ? d2 : d1;
    if (is_set(beta) && is_set(d2)) {
        if (given(r, 73)) {
            if (enlarger && theta >= 3.14159265) {
                theta = l = kNotSet;
                put(r, 73, kNotSet);
                put(r, 90, kNotSet);
                r->status[73] = kStatusNotSet;
            } else if (theta > 0.0) {
                l = 0.5 * dl * (1.0 - beta) / std::tan(theta / 2.0) + 1e-12;
                put(r, 90, l);
            }
        } else if (is_set(l) && l > 0.0) {
            theta = 2.0 * std::atan(0.5 * dl * (1.0 - beta) / l);
            put(r, 73, theta);
        }
    }
    if (is_set(d1)) put(r, 70, kPi / 4.0 * d1 * d1);
    double k = kNotSet;
    if (is_set(beta)) {
        const bool steep = !is_set(theta) || theta >= kQuarterPi;
        if (!enlarger) k = steep ? contraction_k_steep(beta, is_set(theta) ? theta : kPi) : contraction_k_gradual(beta, theta);
        else k = std::pow(beta, 4.0) * (steep ? enlargement_k_steep(beta) : enlargement_k_gradual(beta, theta));
    }
    if (!is_set(k) || k < 1e-12) k = 1e-12;
    put(r, 81, k);
    complete_resistance_forms(r);
    return k;
}

double derive_bend(BRANCH* r, double ft) {
    const double a = p(r, 75), x = p(r, 74);
    double k = kNotSet;
    switch (r->sub_kind) {
    case 0:
        if (is_set(x)) {
            const double mult = bend_resistance_multiplier(x);
            if (is_set(mult) && is_set(a)) {
                const double k90 = mult * ft, kf = 0.5 * kPi * ft * x;
                if (a >= 90.0) k = k90 + (a / 90.0 - 1.0) * 0.5 * (kf + k90);
                else k = 0.5 * (k90 - kf) * a / 90.0 + kf * a / 90.0 + 0.5 * (k90 - kf) * std::sqrt(a / 90.0);
            }
        }
        break;
    case 1:
        if (is_set(a)) {
            const double n = a / 15.0;
            double mult = 60.0;
            if (n < 6.0) {
                int i = static_cast<int>(std::floor(n));
                mult = kMitre[i] + (n - i) * (kMitre[i + 1] - kMitre[i]);
            }
            k = mult * ft;
        }
        break;
    case 2:
        k = 50.0 * ft;
        put(r, 75, 180.0);
        break;
    default: break;
    }
    put(r, 81, k);
    complete_resistance_forms(r);
    return k;
}

double rounded_entrance_k(BRANCH* r) {
    double x = p(r, 74);
    if (!is_set(x)) {
        x = 0.0;
        put(r, 74, 0.0);
    }
    const int i = static_cast<int>(std::floor(50.0 * x));
    const double f = 50.0 * x - i;
    if (i >= 0 && (i <= 6 || (i == 7 && f < 0.5)))
        return kRoundedEntrance[i] - f * (kRoundedEntrance[i] - kRoundedEntrance[i + 1]);
    return 0.04;
}

double derive_simple_fitting(BRANCH* r, double ft) {
    double k = kNotSet;
    const int s = r->sub_kind;
    switch (r->kind) {
    case 800: {
        static const double kElbow[] = {16, 30, 20, 14};
        if (s >= 0 && s <= 3) k = kElbow[s] * ft;
        break;
    }
    case 900: {
        put(r, 161, kNotSet);
        set_tee_auxiliary_value(r, 1e-12);
        static const double kTee[] = {20, 60, 10, 50};
        if (s >= 1 && s <= 4) k = kTee[s - 1] * ft;
        break;
    }
    case 1000: k = 0.78; break;
    case 1010:
        if (s == 1) {
            k = 0.5;
            put(r, 74, 0.0);
        } else if (s == 2) {
            k = rounded_entrance_k(r);
        }
        break;
    case 1100: k = 1.0; break;
    default: break;
    }
    put(r, 81, k);
    complete_resistance_forms(r);
    return k;
}

// The fourth power of a diameter, asked for on every description of a catalogue or custom
// component: the last few are kept under the diameter's exact bits, so a kept power is the value
// std::pow gives.
double fourth_power(double d) {
    struct Kept {
        uint64_t bits;
        double power;
        bool used;
    };
    static Kept kept[8] = {};
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Kept& k = kept[(bits ^ (bits >> 23) ^ (bits >> 41)) % 8];
    if (k.used && k.bits == bits) return k.power;
    const double power = std::pow(d, 4.0);
    k = {bits, power, true};
    return power;
}

// K, L/D and length of a catalogue or custom component from whichever of them is given.
void library_resistance_forms(BRANCH* r, double ft_id) {
    const double id = p(r, 11);
    if (given(r, 95)) {
        const double ld = p(r, 95);
        if (!exactly_unset(id) && is_set(ld)) {
            put(r, 80, id * ld / 12.0);
            put(r, 81, ld * ft_id);
        } else {
            unset_unless_given(r, 80);
            unset_unless_given(r, 81);
        }
    } else if (!exactly_unset(p(r, 81)) && !exactly_unset(id)) {
        const double ld = p(r, 81) / ft_id;
        put(r, 95, ld);
        if (!given(r, 80)) put(r, 80, id * ld / 12.0);
    } else if (given(r, 80) && !exactly_unset(id)) {
        const double ld = p(r, 80) / (id / 12.0);
        put(r, 95, ld);
        put(r, 81, ld * ft_id);
    } else {
        unset_unless_given(r, 95);
        unset_unless_given(r, 80);
    }
}

double derive_dependent_library(BRANCH* r) {
    const double id = p(r, 11);
    const double ft_id = friction_factor(9999, id, kNotSet);
    unset_unless_given(r, 81);
    if (given(r, 83) && !exactly_unset(id)) {
        const double cv = p(r, 83);
        put(r, 81, 891.0 * fourth_power(id) / (cv * cv));
    } else if (!given(r, 83)) {
        put(r, 83, kNotSet);
    }
    library_resistance_forms(r, ft_id);
    put(r, 87, kNotSet);
    if (!is_set(p(r, 36)) && is_set(id)) put(r, 36, id);
    const double k = p(r, 81);
    if (is_set(k) && !given(r, 83)) put(r, 83, std::sqrt(891.0 * fourth_power(id) / k));
    return p(r, 81);
}

// A deep copy that first gives back the texts the target owned.
void copy_replacing(BRANCH* target, BRANCH* source) {
    if (target == source) return;
    for (int n = 1; n <= 6; ++n) owned_text(*target, n) = nullptr;
    copy_branch_record(target, source);
}

double derive_constant_or_custom(BRANCH* r) {
    if (r->kind == 9999) {
        // The curve is evaluated in the calculation record; the copy back keeps the list links.
        copy_replacing(&calc_record, r);
        int changed = 0;
        custom_component_resistance(&changed);
        BRANCH* next = r->next;
        BRANCH* previous = r->previous;
        copy_replacing(r, &calc_record);
        r->next = next;
        r->previous = previous;
    }
    const double id = p(r, 11);
    const double ft_id = friction_factor(9999, id, kNotSet);
    unset_unless_given(r, 81);
    if (given(r, 83)) {
        const double d2 = p(r, 36), cv = p(r, 83), z = p(r, 46);
        if (is_set(id) && is_set(d2) && is_set(cv) && is_set(z))
            put(r, 81, (890.64 - 385.62 * z) * fourth_power(id) / (cv * cv) + 1.0 - std::pow(id / d2, 4.0));
    } else {
        put(r, 83, kNotSet);
    }
    library_resistance_forms(r, ft_id);
    const double k = p(r, 81);
    if (is_set(k) && !given(r, 83)) put(r, 83, std::sqrt(891.0 * fourth_power(id) / k));
    return p(r, 81);
}

}  // namespace

GeometrySeams& geometry_seams() {
    static GeometrySeams seams{[](double) { return kNotSet; }};
    return seams;
}

void reset_geometry_seams() { geometry_seams().nominal_pipe_size = [](double) { return kNotSet; }; }

double bend_resistance_multiplier(double x) {
    if (x >= 1.0 && x <= 1.5) return 20.0 - 12.0 * (x - 1.0);
    if (x > 1.5 && x <= 2.0) return 14.0 - 4.0 * (x - 1.5);
    if (x > 2.0 && x <= 3.0) return 12.0;
    if (x > 3.0 && x <= 4.0) return 12.0 + 2.0 * (x - 3.0);
    if (x > 4.0 && x <= 20.0) {
        const int c = static_cast<int>(x) / 2;
        const int i = c - 2;   // the entry for r/d = 2c
        const double lo = kBend90[i];
        const double hi = i + 1 < 9 ? kBend90[i + 1] : lo;
        return lo + (x - 2.0 * c) / 2.0 * (hi - lo);
    }
    return kNotSet;
}

double length_from_resistance(double length) {
    constexpr double kLongest = 1e19;
    return std::isfinite(length) ? std::clamp(length, -kLongest, kLongest) : length;
}

void complete_resistance_forms(BRANCH* r) {
    const double f = p(r, 87), id = p(r, 11);
    if (r->kind == 100) {
        const double length = p(r, 80);
        put(r, 81, is_set(length) && is_set(f) && is_set(id) ? f * 12.0 * length / id : kNotSet);
    } else {
        const double k = p(r, 81);
        put(r, 80, is_set(id) && is_set(k) && is_set(f) ? length_from_resistance(id * k / (12.0 * f)) : kNotSet);
        if (given(r, 80)) r->status[80] = kStatusComputed;
    }
    const double k = p(r, 81);
    put(r, 83, is_set(k) && is_set(id) ? 29.85 * id * id / std::sqrt(k) : kNotSet);
    if (given(r, 83)) r->status[83] = kStatusComputed;
    put(r, 95, is_set(k) && is_set(f) ? length_from_resistance(k / f) : kNotSet);
    if (given(r, 95)) r->status[95] = kStatusComputed;
}

namespace {

// The text of a record whose values the derivation left as they stand: what the derivation had
// worked out for the text besides the values (the size texts, a valve's reduced seat, a conduit's
// complete shape) is read back from them.
void make_text_of_derived(DescribeWork& w, double d2) {
    BRANCH* r = w.rec;
    r->description_stale = 0;
    if (r->kind == 10) return;
    determine_size_text(w, d2);
    if (r->kind == 500 || r->kind == 600) determine_end_texts(w);
    if (r->kind == 200) w.reduced_seat = is_set(p(r, 72));
    if (r->kind == 100 && r->sub_kind != 100) w.conduit_complete = conduit_shape_complete(r);
    build_description(w);
    store_description(w);
}

// What a description works out: the values and the text, the values alone, or the text alone
// from values derived already.
enum class Describe { ValuesAndText, Values, Text };

int16_t describe(BRANCH* r, int short_form, Describe what) {
    if (!r) return -127;
    const bool with_text = what != Describe::Values;
    // The description is worked out in the texts the last one used: every component calculation
    // describes its component. (A description made while this one is built takes texts of its
    // own.)
    static DescribeWork spare;
    static bool spare_taken = false;
    std::optional<DescribeWork> own;
    const bool outermost = !spare_taken;
    DescribeWork& w = outermost ? spare : own.emplace();
    if (outermost) {
        spare_taken = true;
        w.size_text.clear();
        w.inlet_text.clear();
        w.outlet_text.clear();
        w.text.clear();
        w.symbol = -127;
        w.reduced_seat = false;
        w.conduit_complete = true;
        w.text_in_place = false;
    }
    struct GiveBack {
        bool outermost;
        ~GiveBack() {
            if (outermost) spare_taken = false;
        }
    } give_back{outermost};
    w.rec = r;
    w.short_form = short_form;
    w.with_text = with_text;
    if (what == Describe::Text) {
        make_text_of_derived(w, p(r, 36));
        return w.symbol;
    }
    double k = kNotSet;
    const int kind = r->kind;
    const double ft = friction_factor(kind, p(r, 11), kNotSet);
    const double d2_at_start = p(r, 36);

    if (short_form && (kind == 9998 || kind == 9999) && is_tee_leg_name(get_param_text(r, 106))) {
        build_tee_leg_description(w);
        store_description(w);
        r->symbol_variant = w.symbol;
        return w.symbol;
    }

    if (what == Describe::ValuesAndText) r->description_stale = 0;

    if (kind != 10 && kind != 300 && kind != 500 && kind != 600 && !(kind >= 9994 && kind <= 9998))
        put(r, 36, p(r, 11));
    // Without the text, the size text is still worked out where it has effects of its own: a
    // given diameter brings its nominal size and schedule, and a reducer's end texts may write
    // the size into the record.
    if (with_text || kind == 500 || kind == 600 || r->status[11] == kStatusGiven) determine_size_text(w, d2_at_start);
    if (kind == 500 || kind == 600) determine_end_texts(w);

    switch (kind) {
    case 10:
        put(r, 70, kPi / 4.0 * p(r, 11) * p(r, 11));
        k = p(r, 81);
        break;
    case 100:
        if (r->sub_kind == 100) derive_pipe(r);
        else w.conduit_complete = derive_conduit(r);
        break;
    case 200: k = derive_valve(r, ft, w); break;
    case 300:
    case 400: k = derive_orifice_or_nozzle(r); break;
    case 500:
    case 600: k = derive_reducer(r, w); break;
    case 700: k = derive_bend(r, ft); break;
    case 800:
    case 900:
    case 1000:
    case 1010:
    case 1100: k = derive_simple_fitting(r, ft); break;
    case 1200:
        unset_unless_given(r, 121);
        unset_unless_given(r, 122);
        k = p(r, 125) > 0.0 ? kBlocked : p(r, 121);
        break;
    case 1300:
        valve_class_text(r);
        if (r->reverse_flow != 0) k = kBlocked;
        break;
    case 9994:
    case 9995:
    case 9997: k = derive_dependent_library(r); break;
    case 9996:
        if (p(r, 125) > 0.0) k = kBlocked;
        break;
    case 9998:
    case 9999: k = derive_constant_or_custom(r); break;
    default: break;
    }
    if (kind != 10) build_description(w);

    if (is_set(k) && r->opening == 0.0) k = kBlocked;
    if (kind != 10 && with_text) store_description(w);
    set_described_marks(r);
    put(r, 82, ft);
    if (kind != 100 && kind != 300 && kind != 400) put(r, 87, ft);
    if (is_set(k) && k < 1e-12) k = 1e-12;
    if (kind != 100) put(r, 81, k);
    r->symbol_variant = w.symbol;
    return w.symbol;
}

}  // namespace

int16_t describe_component(BRANCH* r, int short_form) { return describe(r, short_form, Describe::ValuesAndText); }

int16_t derive_described_values(BRANCH* r) { return describe(r, 0, Describe::Values); }

int16_t derive_described_values_text_later(BRANCH* r) {
    static const bool maker_given = (set_stale_description_maker(make_stale_description), true);
    (void)maker_given;
    const int16_t symbol = describe(r, 0, Describe::Values);
    // A branch head has no text of its own. The status is the one the text takes when it is made.
    if (r && r->kind != 10) {
        r->description_stale = 1;
        r->status[106] = kStatusGiven;
    }
    return symbol;
}

void make_stale_description(BRANCH* r) {
    if (r && r->description_stale) describe(r, 0, Describe::Text);
}
