// The water state of a component record. The record's phase says which path runs: 0 asks for a
// saturated state, anything else for a single-phase one; a single-phase request whose values lie
// inside the two-phase range switches the record to phase 0 for its next evaluation.
#include "fluids/water_state.h"

#include "fluids/fluid_seams.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/params.h"

int water_state_error = 0;

namespace {

// In the water state a value is not set only when it is the marker itself.
bool given(double v) { return v != -127.0; }

double value(const BRANCH* rec, int id) { return get_param(rec, id); }

bool saturation_at_temperature(double T, SaturationRow& s) { return saturation_lookup(s, 0, T, -127.0, 1) == 0; }
bool saturation_at_pressure(double P, SaturationRow& s) { return saturation_lookup(s, 1, P, -127.0, 1) == 0; }

double inverse(float v) { return v == 0.0f ? -127.0 : 1.0 / static_cast<double>(v); }

void set_phase(BRANCH* rec, int phase) { set_param_int(rec, 110, phase); }

// A phase the user gave that the values contradict becomes a computed one.
void demote_given_phase(BRANCH* rec) {
    if (rec->status[110] == kStatusGiven) rec->status[110] = kStatusComputed;
}

// A state outside the tables: the message (not while a network solution runs, which reports on its
// own), the record's fluid state and flow values forgotten, and the failure flag for the caller.
void error_exit(BRANCH* rec) {
    const auto& seams = fluid_seams();
    if (!(seams.solution_active && seams.solution_active()) && seams.calc_error_text) seams.calc_error_text(3, 0);
    clear_flow_data(rec);
    water_state_error = 1;
}

// Quality from a value between its saturated-liquid and saturated-vapour ends, or the
// single phase that the value lies in.
void split_by_saturation(BRANCH* rec, double v, double liquid_end, double vapour_end) {
    if (liquid_end <= v && v <= vapour_end) {
        const double x = vapour_end == liquid_end ? 0.0 : (v - liquid_end) / (vapour_end - liquid_end);
        set_param(rec, 101, 100.0 * x);
        mix_two_phase_properties(rec, x);
        rec->fluid_changed = 1;
        return;
    }
    set_phase(rec, v < liquid_end ? 1 : 2);
    demote_given_phase(rec);
}

void saturated_state(BRANCH* rec) {
    SaturationRow s;
    if (given(value(rec, 50))) {
        if (!saturation_at_temperature(value(rec, 50), s) || s.P == kWaterNotSet) set_phase(rec, kWaterOutsideTables);
        else {
            set_param(rec, 51, s.P);
            store_saturation_properties(rec, s);
        }
    } else if (given(value(rec, 51))) {
        if (!saturation_at_pressure(value(rec, 51), s)) set_phase(rec, kWaterOutsideTables);
        else {
            set_param(rec, 50, s.T);
            store_saturation_properties(rec, s);
        }
    }
    if (get_param_int(rec, 110) == kWaterOutsideTables) {
        error_exit(rec);
        return;
    }
    const double quality = value(rec, 101);
    if (given(value(rec, 50))) {
        if (given(quality)) {
            mix_two_phase_properties(rec, quality * 0.01);
            rec->fluid_changed = 1;
        } else if (given(value(rec, 96))) {
            split_by_saturation(rec, value(rec, 96), value(rec, 52), value(rec, 53));
        } else if (given(value(rec, 97))) {
            split_by_saturation(rec, value(rec, 97), value(rec, 58), value(rec, 59));
        }
        return;
    }
    // Neither temperature nor pressure: a quality with an enthalpy or a specific volume.
    if (!given(quality)) return;
    int mode = 0;
    double by = -127.0;
    if (given(value(rec, 96))) {
        mode = 3;
        by = value(rec, 96);
    } else if (given(value(rec, 97))) {
        mode = 2;
        by = value(rec, 97);
    } else {
        return;
    }
    if (saturation_lookup(s, mode, by, quality * 0.01, 1) != 0) {
        error_exit(rec);
        return;
    }
    store_saturation_properties(rec, s);
    mix_two_phase_properties(rec, quality * 0.01);
    rec->fluid_changed = 1;
}

void single_phase_state(BRANCH* rec) {
    const double T = value(rec, 50), P = value(rec, 51), h = value(rec, 96), v = value(rec, 97);
    SaturationRow s;
    WaterRow r;
    if (given(T) && given(P)) {
        r = water_state_from_pt(T, P);
    } else if (given(T) && given(v)) {
        if (saturation_at_temperature(T, s) && s.v_f <= v && v <= s.v_g) {
            set_phase(rec, kWaterTwoPhase);
            return;
        }
        r = water_state_from_tv(T, v);
    } else if (!given(T) && given(P) && given(v)) {
        if (saturation_at_pressure(P, s) && s.v_f <= v && v <= s.v_g) {
            set_phase(rec, kWaterTwoPhase);
            return;
        }
        r = water_state_from_pv(P, v);
    } else if (!given(T) && given(P) && given(h)) {
        if (saturation_at_pressure(P, s) && s.h_f <= h && h <= s.h_g) {
            set_phase(rec, kWaterTwoPhase);
            return;
        }
        r = water_state_from_ph(P, h);
    } else {
        return;   // no pair these lookups resolve (temperature with enthalpy, one value alone)
    }
    if (r.phase == kWaterOutsideTables) {
        error_exit(rec);
        return;
    }
    if (r.phase == kWaterNotDetermined) return;   // its lookup has shown its own message
    rec->fluid_changed = 1;
    const int phase = get_param_int(rec, 110);
    if (phase != -127 && phase != r.phase) demote_given_phase(rec);
    store_single_phase_properties(rec, r);
}

}  // namespace

void store_saturation_properties(BRANCH* rec, const SaturationRow& s) {
    if (!given(value(rec, 50)) && !given(value(rec, 51))) {
        set_param(rec, 50, s.T);
        set_param(rec, 51, s.P);
    }
    set_param(rec, 52, s.h_f);
    set_param(rec, 53, s.h_g);
    set_param(rec, 58, s.v_f);
    set_param(rec, 59, s.v_g);
    set_param(rec, 60, inverse(s.v_f));
    set_param(rec, 61, inverse(s.v_g));
    set_param(rec, 62, s.mu_f);
    set_param(rec, 63, s.mu_g);
    set_param(rec, 64, s.s_f);
    set_param(rec, 65, s.s_g);
}

void store_single_phase_properties(BRANCH* rec, const WaterRow& r) {
    set_param(rec, 50, r.T);
    set_param(rec, 51, r.P);
    set_param(rec, 96, r.h);
    set_param(rec, 97, r.v);
    set_param(rec, 98, inverse(r.v));
    set_param(rec, 99, r.mu);
    set_param(rec, 100, r.s);
    set_phase(rec, r.phase);
}

void mix_two_phase_properties(BRANCH* rec, double x) {
    auto mix = [&](int liquid, int vapour) {
        const double f = value(rec, liquid);
        return f + (value(rec, vapour) - f) * x;
    };
    set_param(rec, 96, mix(52, 53));
    set_param(rec, 97, mix(58, 59));
    set_param(rec, 99, mix(62, 63));
    set_param(rec, 100, mix(64, 65));
}

void water_state(BRANCH* rec) {
    if (!rec) return;
    if (!water_tables().loaded && !water_tables().failed) load_water_tables();
    // Tables that could not be read fail the calculation; their message was shown when they
    // failed, once, and they are not read again.
    if (!water_tables().loaded) {
        water_state_error = 1;
        return;
    }
    water_state_error = 0;

    // Degrees of superheat or subcooling tie temperature and pressure along the saturation line.
    double d = 0;
    bool offset = false;
    if (given(value(rec, 57))) {
        d = -value(rec, 57);
        set_phase(rec, kWaterLiquid);
        offset = true;
    } else if (given(value(rec, 56))) {
        d = value(rec, 56);
        set_phase(rec, kWaterVapour);
        offset = true;
    }
    if (offset) {
        SaturationRow s;
        if (given(value(rec, 50))) {
            if (saturation_at_temperature(value(rec, 50) - d, s)) set_param(rec, 51, s.P);
            else set_phase(rec, kWaterOutsideTables);
        } else if (given(value(rec, 51))) {
            if (saturation_at_pressure(value(rec, 51), s)) set_param(rec, 50, s.T + d);
            else set_phase(rec, kWaterOutsideTables);
        }
    }

    const int phase = get_param_int(rec, 110);
    if (phase == kWaterOutsideTables) error_exit(rec);
    else if (phase == kWaterTwoPhase) saturated_state(rec);
    else single_phase_state(rec);
}

void store_water_properties(BRANCH* rec) {
    if (!rec) return;
    SaturationRow s;
    if (given(value(rec, 51)) && saturation_at_pressure(value(rec, 51), s)) {
        store_saturation_properties(rec, s);
        set_param(rec, 55, s.T);
    }
    if (given(value(rec, 50)) && saturation_at_temperature(value(rec, 50), s)) {
        store_saturation_properties(rec, s);
        set_param(rec, 54, s.P);
    }
}
