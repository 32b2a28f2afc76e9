// Branch change application, its propagation along the branch and the block copies.
#include "calc/branch_change.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "calc/derive.h"
#include "calc/network_coupling.h"
#include "calc/calc_seams.h"
#include "calc/component_solve.h"
#include "calc/value_completion.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"

namespace {

constexpr int kControlValve = 1300;

int flow_type(const BRANCH* r) { return get_param_int(r, 114); }
// In line, and the loops over ids unrolled, so that the ids of the block copies, all constants,
// come down to their fields.
inline __attribute__((always_inline)) void unset(BRANCH* r, int id) { set_param(r, id, kNotSet); }
inline __attribute__((always_inline)) void copy_param(BRANCH* d, int did, const BRANCH* s, int sid) {
    set_param(d, did, get_param(s, sid));
}

// While a network solution runs a missing pressure must not wipe a known one.
void carry_pressure(BRANCH* d, int did, const BRANCH* s, int sid) {
    double p = get_param(s, sid);
    if (network_solution_active() && !is_set(p)) return;
    set_param(d, did, p);
}

void carry_heat_ratio(BRANCH* d, const BRANCH* s) {
    if (is_set(get_param(d, 9)) && !is_set(get_param(s, 9))) return;
    copy_param(d, 9, s, 9);
}

// Whether the record names no fluid, as its file-name read finds it. Without an extended name
// every catalogue name sits in its short field, and the read comes down to ending the texts in
// their fields and a look at that field (empty, or the "::" that defers to an extended name).
bool names_no_fluid(BRANCH* r) {
    if (r->owned_text_4.get() != nullptr) return get_ext_file_name_part(r, 1)[0] == '\0';
    terminate_branch_texts(r);
    const char* f = r->fluid_file;
    return f[0] == '\0' || (f[0] == ':' && f[1] == ':' && f[2] == '\0');
}

// The pipe specification name written to a record. A record without an extended name whose short
// field already holds the name would only have its texts ended in their fields.
void carry_spec_name(BRANCH* r, const std::string& spec) {
    if (r->owned_text_4.get() == nullptr && spec.size() <= 12) {
        terminate_branch_texts(r);
        const size_t n = std::min(spec.size(), static_cast<size_t>(kPipeSpecFileWidth - 1));
        if (std::memcmp(r->pipe_spec_file, spec.data(), n) == 0 && r->pipe_spec_file[n] == '\0') return;
    }
    set_ext_file_name_part(r, 3, spec.c_str());
}

void carry_fluid_name(BRANCH* d, BRANCH* s) {
    if (!names_no_fluid(d)) return;
    std::string name = ext_file_name_part(s, 1);
    set_ext_file_name_part(d, 1, name.c_str());
}

void carry_flow_type(BRANCH* d, const BRANCH* s, bool take) {
    if (take || flow_type(d) == -127) set_param_int(d, 114, flow_type(s));
    d->fluid_changed = 0;
}

}  // namespace

bool is_tee_leg_item(const BRANCH* rec) {
    if (!rec) return false;
    char alt[] = "TEE_LEG\xDE" "BCH1-4";
    return std::strcmp(rec->component_name, "TEE_LEG BCH1-4") == 0 || std::strcmp(rec->component_name, alt) == 0;
}

bool ends_component_walk(const BRANCH* rec) { return !rec || rec->kind == 10 || rec->kind == -127; }

namespace {
BranchCalcSeams make_calc_defaults() {
    BranchCalcSeams s;
    s.calculate_component = [](BRANCH* rec) { calculate_component(rec); };
    s.reset_pump_limit_state = [] { ComponentSolveState.pump_limit_state = 0; };
    return s;
}
BranchCalcSeams g_calc = make_calc_defaults();
}  // namespace

BranchCalcSeams& branch_calc_seams() { return g_calc; }
void reset_branch_calc_seams() { g_calc = make_calc_defaults(); }

void calculate_along_branch(BRANCH* rec) { g_calc.calculate_component(rec); }

void apply_branch_change(BRANCH* head, int id) {
    auto& net = network_coupling();
    if (network_item_count() == 0) {
        propagate_branch_change(head, id);
        return;
    }
    const int remembered = current_branch_number();
    net.reset_solution_state(0, 2);
    propagate_branch_change(head, id);
    net.reset_solution_state(0, 0);
    int flag = 1;
    net.can_solve(-1, &flag, id == 1111 ? 1111 : 1110, 0, -1, remembered);
    net.clear_error_table();
    if (current_branch_number() != remembered) net.reload_branch(remembered);
    net.mark_document_modified();
    // A tool without a window (netsolve, the harness) has no title to refresh.
    if (net.refresh_title) net.refresh_title();
    net.reset_element_stamp();
}

void propagate_branch_change(BRANCH* head, int id) {
    derive_dependent_parameters(head, id, 0);
    BRANCH* first = head->next;
    if (!first || first->kind == 10) return;
    if (!is_tee_leg_item(first)) copy_inlet_block(head, first, 1);
    for (BRANCH* k = first; !ends_component_walk(k); k = k->next) derive_dependent_parameters(k, id, 0);
}

void copy_inlet_block(BRANCH* s, BRANCH* d, int m) {
    copy_param(d, 0, s, 0);
    if (m != 2) carry_pressure(d, 1, s, 1);
    #pragma GCC unroll 16
    for (int p = 3; p <= 8; ++p) copy_param(d, p, s, p);
    carry_heat_ratio(d, s);
    #pragma GCC unroll 16
    for (int p : {12, 13, 24, 48}) copy_param(d, p, s, p);
    if (m == 1 && d->kind != kControlValve) unset(d, 26);
    if (m != 3) {
        #pragma GCC unroll 16
        for (int p : {14, 15, 34}) unset(d, p);
        if (m == 1) {
            if (d->status[38] != kStatusGiven) unset(d, 38);
            #pragma GCC unroll 16
            for (int p : {39, 40, 17}) unset(d, p);
            if (flow_type(s) == 1) {
                unset(d, 25);
                #pragma GCC unroll 16
                for (int p = 28; p <= 32; ++p) unset(d, p);
            }
        }
    }
    // The head shows the size of its first component.
    set_param_text(s, 88, get_param_text(d, 88));
    set_param_text(s, 89, get_param_text(d, 89));
    copy_param(s, 66, d, 66);
    std::string spec = ext_file_name_part(d, 3);
    carry_spec_name(s, spec);
    carry_fluid_name(d, s);
    carry_flow_type(d, s, m == 1 || m == 3);
}

void pass_outlet_to_inlet(BRANCH* s, BRANCH* d, int m) {
    copy_param(d, 0, s, 25);
    if (m != 2) carry_pressure(d, 1, s, 26);
    #pragma GCC unroll 16
    for (int p = 3; p <= 8; ++p) copy_param(d, p, s, p + 25);
    carry_heat_ratio(d, s);
    copy_param(d, 12, s, 37);
    copy_param(d, 13, s, 38);
    copy_param(d, 24, s, 24);
    copy_param(d, 48, s, 48);
    if (m != 3) {
        #pragma GCC unroll 16
        for (int p : {14, 15, 34}) unset(d, p);
        if (m == 1) {
            if (d->kind != kControlValve) unset(d, 26);
            unset(d, 17);
            if (d->status[38] != kStatusGiven) unset(d, 38);
            unset(d, 39);
            unset(d, 40);
        }
        if (flow_type(s) == 1) {
            unset(d, 25);
            #pragma GCC unroll 16
            for (int p = 28; p <= 32; ++p) unset(d, p);
        }
    }
    carry_fluid_name(d, s);
    carry_flow_type(d, s, m == 1 || m == 3);
}

void pass_inlet_to_outlet(BRANCH* s, BRANCH* d, int m) {
    copy_param(d, 25, s, 0);
    if (m != 2) carry_pressure(d, 26, s, 1);
    #pragma GCC unroll 16
    for (int p = 28; p <= 33; ++p) copy_param(d, p, s, p - 25);
    carry_heat_ratio(d, s);
    copy_param(d, 37, s, 12);
    copy_param(d, 38, s, 13);
    copy_param(d, 24, s, 24);
    copy_param(d, 48, s, 48);
    copy_param(d, 13, d, 38);
    if (m == 1) {
        if (d->kind != kControlValve) unset(d, 1);
        #pragma GCC unroll 16
        for (int p : {14, 15, 34, 17, 39, 40}) unset(d, p);
    }
    if (flow_type(s) == 2) {
        unset(d, 0);
        #pragma GCC unroll 16
        for (int p = 3; p <= 7; ++p) unset(d, p);
    }
    carry_fluid_name(d, s);
    carry_flow_type(d, s, m == 1);
}

void copy_outlet_block(BRANCH* s, BRANCH* d, int m) {
    carry_heat_ratio(d, s);
    copy_param(d, 25, s, 25);
    if (m != 2) carry_pressure(d, 26, s, 26);
    #pragma GCC unroll 16
    for (int p : {28, 29, 30, 31, 32, 33, 37, 38, 48}) copy_param(d, p, s, p);
    if (d->status[13] != kStatusGiven) unset(d, 13);
    if (m == 1) {
        #pragma GCC unroll 16
        for (int p : {14, 15, 34, 17, 39, 40}) unset(d, p);
    }
    if (flow_type(s) == 2) {
        #pragma GCC unroll 16
        for (int p : {0, 1, 3, 4, 5, 6, 7}) unset(d, p);
    }
    carry_fluid_name(d, s);
    carry_flow_type(d, s, m == 1);
}

void sum_branch_parameter(BRANCH* head, int id) {
    double sum = 0.0;
    for (BRANCH* k = head->next; k && k->kind != 10; k = k->next) {
        if (id == 92 && (k->kind == 1200 || k->kind == 9996)) continue;
        double v = get_param(k, id);
        if (v == kNotSet || sum == kNotSet) {
            sum = kNotSet;
            break;
        }
        sum += v;
        if (sum == kNotSet) break;
    }
    set_param(head, id, sum);
}
