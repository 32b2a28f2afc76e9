// Dependent parameters of a record after one of its values changed: the entry with its working
// copy, and the rules of end pressures, flows, geometry and component data. The fluid-state
// rules are in fluid_state_rules.cpp.
#include "calc/derive.h"

#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/derive_rules.h"
#include "calc/geometry.h"
#include "calc/network_coupling.h"
#include "fluids/pipe_specs.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"

#include <cstdint>
#include <cstring>

DerivationStateRecord DerivationState;

void reset_derivation_state() { DerivationState = DerivationStateRecord{}; }

// ---- the context helpers ----

bool DeriveContext::set(int id) const { return is_set(get_param(w, id)); }
double DeriveContext::p(int id) const { return get_param(w, id); }
void DeriveContext::put(int id, double v) const { set_param(w, id, v); }
void DeriveContext::derive(int id) const { derive_dependent_parameters(w, id, 1); }
std::string DeriveContext::fluid() const { return ext_file_name_part(w, 1); }
void DeriveContext::put_sum(int target, int a, double sign, int b) const {
    if (set(a) && set(b)) put(target, p(a) + sign * p(b));
}
void DeriveContext::dp_fill() const {
    double dp = p(1) - p(26);
    put(91, dp == 0.0 ? 1e-12 : dp);
}

int has_given_flow(const BRANCH* rec) {
#pragma GCC unroll 8
    for (int id : {13, 14, 15, 38, 39, 40, 34, 17})
        if (rec->status[id] == kStatusGiven) return 1;
    return 0;
}

namespace {

bool is_pump(const BRANCH* r) { return r->kind == 1200 || r->kind == 9996; }

// A diameter entered without a pipe size belongs to no specification.
void make_custom_pipe_spec() {
    PipeSpecRecord& spec = CurrentPipeSpec;
    spec.file_name = kCustomSize;
    spec.title = kCustomSize;
    spec.save_time.clear();
    spec.surface_condition.clear();
    spec.roughness = kNotSet;
    spec.density = kNotSet;
    spec.rows.clear();
}

// ---- results reset (113) and fluid or results changed (110) ----

void rule_113(const DeriveContext& c) {
    BRANCH* w = c.w;
    const bool head = w->kind == 10;
    const bool network_open = network_item_count() != 0;
    // Unrolled, here and below, so that every id is a constant and its clearing comes down to
    // its field: the solver resets the results of every branch in every pass.
#pragma GCC unroll 8
    for (int id : {13, 14, 15, 38, 34, 17, 39, 40}) {
        if (c.given(id)) continue;
        c.clear(id);
        if (id == 15) c.clear(42);
        if (id == 40) c.clear(43);
    }
    if (!c.given(91)) c.clear(91);
    else if (network_open && !head) c.clear(91);
    c.clear_unless_given(92);
    c.clear_unless_given(44);
    if ((network_open && !c.set(98)) || !head) {
        if (c.flow_type() == 1 && c.given(26)) c.clear(91);
        if (c.flow_type() == 2 && c.given(1)) c.clear(91);
    }
    if (has_given_flow(w)) {
        if (c.flow_type() == 3 && calc_seams().pump_or_regulator_kind(w) != 1) {
            if (c.given(1)) c.clear(26);
            if (c.given(26) && !c.given(91) && !c.given(92)) c.clear(1);
        }
        if (c.flow_type() == 1) c.clear(26);
        else if (c.flow_type() == 2) c.clear(1);
    } else {
        clear_flow_parameters(w);
    }
    const int chosen_end = calc_seams().chosen_fluid_state_end();
    if (c.fluid_state_end == 1 || c.flow_type() == 1 || (c.flow_type() == 0 && chosen_end == 1)) {
        c.clear(25);
        if (!(c.given(26) && network_open)) c.clear(26);
        for (int id : {28, 29, 30, 31, 32, 33}) c.clear(id);
    }
    if (c.fluid_state_end == 2 || c.flow_type() == 2 || (c.flow_type() == 0 && chosen_end == 2)) {
        c.clear(0);
        if (!(c.given(1) && network_open)) c.clear(1);
        for (int id : {3, 4, 5, 6, 7, 8}) c.clear(id);
    }
    switch (w->kind) {
    case 100: case 300: case 9997: case 400: case 1300: case 10:
        c.clear(77);
        c.clear(81);
        if (head) set_solved_k_field(w, kNotSet);
        c.clear(83);
        if (!head) c.clear(93);
        c.clear(95);
        if (w->kind != 100) c.clear(80);
        c.clear(82);
        c.clear_unless_given(87);
        break;
    default:
        break;
    }
    if (!c.given(86)) {
        c.clear(47);
        c.clear(86);
    }
    if (is_pump(w) && w->sub_kind != 1210) c.clear(132);
    if (w->kind == 9999 && (c.given(126) || c.given(127) || c.given(128) || c.given(129)))
        for (int id : {80, 81, 83, 93, 95}) c.clear(id);
    w->limited_flow = 0;
    c.clear(42);
    c.clear(43);
    c.clear(78);
}

void rule_110(const DeriveContext& c) {
    BRANCH* w = c.w;
    c.derive(113);
#pragma GCC unroll 9
    for (int id : {13, 14, 15, 34, 17, 38, 39, 40, 44}) {
        if (c.given(id)) continue;
        c.clear(id);
        if (id == 15) c.clear(42);
        if (id == 40) c.clear(43);
    }
    if (c.flow_type() == 3 && !c.network_fluid_state) {
        c.clear(34);
        c.clear(17);
        c.clear_unless_given(1);
        c.clear_unless_given(26);
    }
    if (!c.given(91) && !(w->kind == 100 && w->sub_kind == 9999 && c.p(91) == 0.0)) c.clear(91);
    c.clear_unless_given(92);
    if (c.fluid() == "WATER" && w->fluid_state_code == -127) c.clear(101);
    if (is_pump(w) && w->sub_kind != 1210) c.clear(132);
}

// ---- end pressures and their difference ----

void rule_1(const DeriveContext& c) {
    BRANCH* w = c.w;
    if (w->kind == 1200 && w->sub_kind == 1210) return;
    if (c.given(26) && c.set(26)) {
        if (c.set(1)) c.dp_fill();
        c.derive(91);
        if (c.given(91) && c.flow_type() == 3) c.put_sum(26, 1, -1.0, 91);
        return;
    }
    if (c.given(91) && c.flow_type() != 2) c.put(26, kNotSet);
    if (has_given_flow(w)) {
        if (c.set(26) && c.flow_type() == 2) {
            if (c.set(1)) {
                c.dp_fill();
                c.mark_given(91);
                c.derive(91);
            }
            return;
        }
        c.clear(26);
        c.clear(91);
    } else {
        if (c.flow_type() == 3 && c.given(92)) {
            c.clear(26);
            return;
        }
        if (c.set(26) && c.flow_type() == 2 && c.set(51)) {
            c.dp_fill();
            c.mark_given(91);
            c.put(1, kNotSet);
            DerivationState.pressure_split_marker = 1;
            c.derive(91);
            // Only this one derivation of 91 may skip its consistency test.
            DerivationState.pressure_split_marker = 0;
            c.put_sum(1, 26, 1.0, 91);
            return;
        }
    }
    if (c.flow_type() != 1) return;
    w->fluid_changed = 1;
    if (!c.given(51) && c.set(51) && c.p(51) != c.p(1)) {
        calc_error_text(13, 0);
        reset_branch_results(w, 3);
        c.derive(110);
        return;
    }
    if (c.set(51)) c.put(51, c.p(1));
    c.derive(51);
    c.derive(113);
    for (int id : {0, 3, 4, 5, 6, 7, 8}) c.clear(id);
    // The inlet state is cleared to be evaluated again at the new pressure; the fluid rule just
    // derived leaves the flag at 0, which would leave the branch without any inlet state.
    w->fluid_changed = 1;
}

void rule_26(const DeriveContext& c) {
    BRANCH* w = c.w;
    if (w->kind == 1200 && w->sub_kind == 1210) return;
    if (c.given(1) && c.set(1)) {
        if (c.set(26)) {
            c.mark_given(91);
            c.dp_fill();
        }
        if (c.given(91) && c.flow_type() == 3) c.put_sum(1, 26, 1.0, 91);
        c.derive(91);
        return;
    }
    if (c.given(91) && c.flow_type() != 1) c.put(1, kNotSet);
    if (has_given_flow(w)) {
        if (c.set(1) && c.flow_type() == 1) {
            if (c.set(26)) {
                c.dp_fill();
                c.mark_given(91);
                c.derive(91);
            }
            return;
        }
        c.clear(1);
        c.clear(91);
    } else {
        if (c.flow_type() == 3 && c.given(92)) {
            c.clear(1);
            return;
        }
        if (c.set(1) && c.flow_type() == 1 && c.set(51)) {
            c.dp_fill();
            c.mark_given(91);
            DerivationState.pressure_split_marker = 1;
            c.derive(91);
            DerivationState.pressure_split_marker = 0;
            return;
        }
    }
    if (c.flow_type() != 2) return;
    w->fluid_changed = 1;
    if (!c.given(51) && c.set(51) && c.p(51) != c.p(26)) {
        calc_error_text(14, 0);
        reset_branch_results(w, 3);
        c.derive(110);
        return;
    }
    if (c.set(51)) c.put(51, c.p(26));
    c.derive(51);
    c.derive(113);
    for (int id : {25, 28, 29, 30, 31, 32, 33}) c.clear(id);
    // As for the inlet pressure: the outlet state is evaluated again at the new pressure.
    w->fluid_changed = 1;
}

void rule_91(const DeriveContext& c) {
    BRANCH* w = c.w;
    if (!c.tee_side_flow) clear_flow_parameters(w);
    c.clear(44);
    c.clear(92);
    const bool marker_clear = DerivationState.pressure_split_marker == 0;
    if (c.set(1) && c.flow_type() == 1) {
        const bool outlet_given = c.given(26) && c.set(26);
        if (outlet_given && c.p(1) - c.p(26) != c.p(91) && marker_clear) {
            if (c.given(51) || !c.set(51)) {
                c.put_sum(51, 26, 1.0, 91);
                c.derive(51);
            } else {
                calc_error_text(13, 0);
                clear_branch_end_values(w);
                reset_branch_results(w, 3);
                c.derive(110);
            }
        }
        if (!(c.given(26) && c.set(26))) c.put(26, kNotSet);
    }
    if (c.set(26) && c.flow_type() == 2) {
        const bool inlet_given = c.given(1) && c.set(1);
        if (inlet_given && c.p(1) - c.p(26) != c.p(91) && marker_clear) {
            if (c.given(51) || !c.set(51)) {
                c.put_sum(51, 1, -1.0, 91);
                c.derive(51);
            } else {
                calc_error_text(13, 0);
                clear_branch_end_values(w);
                c.derive(110);
            }
        }
        if (!(c.given(1) && c.set(1)) && c.set(91)) c.put_sum(1, 26, 1.0, 91);
    }
    if ((c.flow_type() == 3 || c.flow_type() == -127) && c.set(91)) {
        if (c.given(1)) c.put_sum(26, 1, -1.0, 91);
        else if (c.given(26)) c.put_sum(1, 26, 1.0, 91);
        else if (c.set(1)) c.put_sum(26, 1, -1.0, 91);
        else if (c.set(26)) c.put_sum(1, 26, 1.0, 91);
    }
    c.derive(113);
}

void rule_92(const DeriveContext& c) {
    if (!c.tee_side_flow) clear_flow_parameters(c.w);
    c.clear(44);
    c.clear(91);
    if (c.given(1)) c.clear(26);
    if (c.given(26)) c.clear(1);
    c.derive(113);
}

// ---- flows ----

// One group of a flow rule: ids cleared in order, skipped under a tee side flow when unless_tee.
struct ClearGroup {
    std::initializer_list<int> ids;
    bool unless_tee;
    bool head_kept;
};

void clear_groups(const DeriveContext& c, std::initializer_list<ClearGroup> groups) {
    for (const ClearGroup& g : groups) {
        if (g.unless_tee && c.tee_side_flow) continue;
        for (int id : g.ids) {
            if (g.head_kept) c.clear_head_kept(id);
            else c.clear(id);
        }
    }
}

bool flow_rule(const DeriveContext& c, int id) {
    const ClearGroup pressure_drops{{91, 92}, false, true};
    switch (id) {
    case 13:
        clear_groups(c, {{{14, 15, 42}, false, false}, {{38, 39, 40, 43}, true, false}, pressure_drops,
                         {{44, 34, 17}, false, false}});
        break;
    case 14:
        clear_groups(c, {{{13, 15, 42}, false, false}, {{38, 39, 40, 43}, true, false}, pressure_drops,
                         {{44, 34, 17}, false, false}});
        break;
    case 15:
        clear_groups(c, {{{13, 14}, false, false}, {{38, 39, 40, 43}, true, false}, pressure_drops,
                         {{44, 34, 17}, false, false}});
        break;
    case 17:
        clear_groups(c, {{{13, 14, 15, 42}, true, false}, pressure_drops, {{38, 39, 40, 43, 44}, false, false}});
        break;
    case 34:
        clear_groups(c, {{{38, 39, 40, 43}, true, false}, pressure_drops, {{13, 14, 15, 42, 44}, false, false}});
        break;
    case 38:
        clear_groups(c, {{{13, 14, 15, 42, 34}, true, false}, pressure_drops,
                         {{39, 44, 40, 43, 17}, false, false}});
        break;
    case 39:
        clear_groups(c, {{{13, 14, 15, 42, 34}, true, false}, pressure_drops,
                         {{38, 40, 43, 17, 44}, false, false}});
        break;
    case 40:
        clear_groups(c, {{{13, 14, 15, 42, 34}, true, false}, pressure_drops, {{38, 39, 17, 44}, false, false}});
        break;
    case 44:
        clear_flow_parameters(c.w);
        c.clear(91);
        c.clear(92);
        break;
    default:
        return false;
    }
    c.derive(113);
    // The mass flow is the same at both ends unless a tee takes or adds flow; copied after the
    // results reset, which would clear the copy.
    if (!c.tee_side_flow && id == 13) c.put(38, c.p(13));
    if (!c.tee_side_flow && id == 38) c.put(13, c.p(38));
    return true;
}

// ---- geometry and component data ----

void rule_11(const DeriveContext& c) {
    BRANCH* w = c.w;
    if (w->kind == 9994) {
        for (int id : {81, 83, 95, 80}) c.clear(id);
    } else {
        const bool pump = is_pump(w);
        if (!c.given(81) && !(pump && c.p(125) == 0.0)) c.clear(81);
        if (!c.given(83) && !pump) c.clear(83);
        if (!c.given(93) && w->kind != 10) c.clear(93);
        c.clear_unless_given(95);
        if (!c.given(80) && w->kind != 100) c.clear(80);
    }
    if (c.given(11) && w->nominal_size[0] == '\0') {
        set_ext_file_name_part(w, 3, "Custom Size");
        c.clear_unless_given(66);
        make_custom_pipe_spec();
        w->status[105] = kStatusNotSet;
        set_param_text(w, 88, "");
        set_param_text(w, 89, "");
    }
    c.clear(84);
    if (!c.given(86)) {
        c.clear(47);
        c.clear(86);
    }
    c.clear(82);
    c.clear(87);
    c.derive(113);
}

// Length (80), Absolute Roughness (85) and the surface text (108).
void loss_rule(const DeriveContext& c, int id) {
    BRANCH* w = c.w;
    const bool drop_given = c.given(91) || c.given(92) || (id == 85 && c.given(44));
    if (drop_given) {
        for (int f : {13, 14, 15, 42, 38, 39, 40, 43, 34, 17}) c.clear(f);
    } else {
        c.clear(44);
        c.clear(91);
        c.clear(92);
    }
    const bool head = w->kind == 10;
    switch (id) {
    case 80:
        c.clear(81);
        c.clear(83);
        if (!head) c.clear(93);
        c.clear(95);
        if (w->kind == 9999)
            for (int f : {124, 126, 127, 128, 129}) c.clear(f);
        for (int f : {47, 86, 82, 87}) c.clear(f);
        break;
    case 85:
        c.clear_unless_given(81);
        if (!head) c.clear(93);
        c.clear_unless_given(95);
        for (int f : {82, 84, 87}) c.clear(f);
        if (!c.given(86)) {
            c.clear(47);
            c.clear(86);
        }
        break;
    default:   // the surface text (108)
        c.clear_unless_given(81);
        if (!head) c.clear(93);
        c.clear_unless_given(95);
        if (!c.given(86)) {
            c.clear(47);
            c.clear(86);
        }
        c.clear(82);
        w->status[85] = kStatusNotSet;
        c.clear(84);
        c.clear(87);
        break;
    }
    if (c.given(26)) c.clear(1);
    if (c.set(1)) c.clear(26);
}

bool component_rule(const DeriveContext& c, int id) {
    BRANCH* w = c.w;
    switch (id) {
    case 11:
        rule_11(c);
        return true;
    case 45:
        c.clear(77);
        set_param_text(w, 107, "Custom Material");
        return true;
    case 46:
        // An elevation without both of its terms stays unset rather than offset from the marker.
        c.put(37, c.set(12) && c.set(46) ? c.p(12) + c.p(46) : kNotSet);
        c.derive(11);
        return true;
    case 72:
        if (w->kind == 600 || w->kind == 500) {
            c.clear(36);
        } else {
            c.clear(103);
            c.clear(104);
            if (c.p(72) == 1.0)
                for (int f : {72, 103, 104}) c.put(f, kNotSet);
        }
        return true;
    case 73:
        w->option_code = -127;
        c.clear(90);
        if (c.p(73) == 1.0) {
            c.put(73, kNotSet);
            c.put(90, kNotSet);
        }
        return true;
    case 80: case 85: case 108:
        loss_rule(c, id);
        return true;
    case 81:
        if (!c.given(83) && !is_pump(w)) c.clear(83);
        c.clear(80);
        c.clear(95);
        if (is_pump(w) && w->sub_kind != 1210) c.clear(132);
        c.derive(113);
        return true;
    case 83: case 95:
        for (int f : {80, 81, 83, 95})
            if (f != id) c.clear(f);
        if (w->kind == 9999)
            for (int f : {124, 126, 127, 128, 129}) c.clear(f);
        c.derive(113);
        return true;
    case 90:
        w->option_code = -127;
        c.clear(73);
        if (c.p(90) < 1e-12) {
            c.put(73, kNotSet);
            c.put(90, kNotSet);
        }
        return true;
    case 103:
        c.clear(72);
        c.clear(104);
        return true;
    case 104:
        c.clear(72);
        c.clear(103);
        return true;
    case 107:
        c.clear(45);
        c.clear(77);
        return true;
    case 117: case 121: case 125:
        for (int f : {80, 81, 83, 95}) c.clear(f);
        c.derive(113);
        return true;
    case 124: case 126: case 127: case 128: case 129:
        if (w->kind == 9999) {
            for (int f : {81, 80, 83}) c.clear(f);
            c.derive(113);
        }
        return true;
    case 152:
        for (int f : {81, 83, 80, 95}) c.clear(f);
        return true;
    default:
        return false;
    }
}

void apply_rule(const DeriveContext& c, int id) {
    switch (id) {
    case 1: rule_1(c); return;
    case 26: rule_26(c); return;
    case 91: case 118: rule_91(c); return;
    case 92: case 119: rule_92(c); return;
    case 110: rule_110(c); return;
    case 113: rule_113(c); return;
    default: break;
    }
    if (flow_rule(c, id)) return;
    if (component_rule(c, id)) return;
    apply_fluid_state_rule(c, id);
}

bool tee_with_side_flow(const BRANCH* r) { return r->kind == 900 && get_param(r, 161) > 0.0; }

// Every computed status byte (1) becomes not set (129). Each top-level derivation does this to the
// whole status block, so it goes sixteen bytes at a time: the bytes equal to 1 get their high bit,
// which turns 0x01 into 0x81. The last block overlaps the one before it; a byte already turned
// is no longer 1, so it is left alone the second time.
void forget_computed_status(uint8_t* status) {
    static_assert(kStatusComputed == 0x01 && kStatusNotSet == 0x81, "the block form relies on these codes");
    static_assert(kStatusCount >= 16, "the status block holds at least one block of sixteen");
    typedef uint8_t Block __attribute__((vector_size(16)));
    auto turn = [status](int at) {
        Block bytes;
        std::memcpy(&bytes, status + at, sizeof bytes);
        const Block computed = reinterpret_cast<Block>(bytes == static_cast<uint8_t>(kStatusComputed));
        bytes |= computed & static_cast<uint8_t>(0x80);
        std::memcpy(status + at, &bytes, sizeof bytes);
    };
    int at = 0;
    for (; at + 16 <= kStatusCount; at += 16) turn(at);
    if (at < kStatusCount) turn(kStatusCount - 16);
}

}  // namespace

void derive_dependent_parameters(BRANCH* rec, int id, int nested) {
    if (!rec || rec->kind == 0) return;

    DeriveContext c;
    c.w = &calc_record;
    const int fs_branch = calc_seams().fluid_state_branch();
    if (fs_branch != 0) {
        const NetworkElement* e = find_element(fs_branch, 0);
        if (e && e->fluid_state_end > 0) {
            c.network_fluid_state = true;
            if (current_branch_number() == fs_branch) c.fluid_state_end = e->fluid_state_end;
        }
    }

    if (rec->kind == 10) {
        for (const BRANCH* r = rec->next; r && r->kind != 10; r = r->next)
            if (tee_with_side_flow(r)) {
                c.tee_side_flow = true;
                break;
            }
    } else {
        c.tee_side_flow = tee_with_side_flow(rec);
    }

    copy_branch_record(c.w, rec);
    // The rules read the fluid-state end as the flow type; the record keeps its own afterwards
    // (a gas branch stays a gas branch, a liquid one keeps 3).
    const int16_t own_flow_type = c.w->fluid_type;
    if (c.fluid_state_end != 0) c.w->fluid_type = static_cast<int16_t>(c.fluid_state_end);
    if (nested == 0) forget_computed_status(c.w->status);

    apply_rule(c, id);

    if (nested != 0) return;
    if (c.fluid_state_end != 0) c.w->fluid_type = own_flow_type;
    copy_branch_record(rec, c.w);
    if (network_solution_active()) derive_described_values_text_later(rec);
    else describe_component(rec, 0);
}
