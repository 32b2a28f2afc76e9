// Pumps, control valves and blocked components in a branch solution.
#include <cmath>

#include "calc/blocked.h"
#include "calc/branch_change.h"
#include "calc/branch_devices.h"
#include "calc/branch_solver.h"
#include "calc/calc_fields.h"
#include "calc/network_coupling.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"

namespace {

void unset(BRANCH* r, int id) { set_param(r, id, kNotSet); }
bool head_pressure(const BRANCH* h, int id) { return is_set(get_param(h, id)); }

bool is_control_valve(const BRANCH* k) { return k->kind == 1300; }

// The devices at which the pressure walks after a fixed-flow solution stop.
bool is_walk_device(const BRANCH* k) {
    return is_positive_displacement_pump(k) || is_control_valve(k) || k->kind == 10;
}

// Fully open, unmarked and not blocked: a component the clean-up walks pass through.
bool passes_flow(const BRANCH* head, const BRANCH* k) {
    return k->kind != 10 && k->opening == 100.0 && k->option_code != 1 && !is_blocked_component(head, k);
}

}  // namespace

bool is_running_pump(const BRANCH* k) { return (k->kind == 1200 || k->kind == 9996) && get_param(k, 125) > 0; }

bool is_positive_displacement_pump(const BRANCH* k) { return is_running_pump(k) && k->sub_kind == 1210; }

bool is_blocked_component(const BRANCH* head, const BRANCH* k) {
    if (k->opening == 0.0) return true;
    if (simultaneous_method() && k->kind == 200 && k->option_code == 1) return true;
    if (has_idle_pump_without_k(k)) return true;
    return check_valve_blocks_flow(head, k, 0) != 0;
}

void mark_blocked_component(BRANCH* head, BRANCH* k, DeviceMarks& dev) {
    if (!is_blocked_component(head, k)) return;
    if (!check_valve_blocks_flow(head, k, 0)) {
        set_param(head, 13, 1e-12);
        set_param(head, 38, 1e-12);
    }
    int& b = dev.blocked_code;
    const bool p1 = head_pressure(head, 1), p2 = head_pressure(head, 26), dp = head_pressure(head, 91);
    if (b == 0)
        b = p1 && !p2 && !dp ? 26 : (p2 && !p1 && !dp ? 1 : 91);
    else if (b == 26)
        b = 76;
    else if (b == 1)
        b = 51;
    else if (b >= 91)
        b += 100;
}

void mark_device(BRANCH* head, BRANCH* k, DeviceMarks& dev, int& direction, int& target_case, bool& iterate) {
    if (is_running_pump(k)) {
        if (!network_solution_active()) dev.pump_present = 1;
        dev.pump_kind = k->kind;
        if (k->kind == 1200) {
            dev.pump_max = get_param(k, 124);
            dev.pump_min = 1e-12;
        } else if (k->sub_kind != 1210) {
            dev.pump_min = control_value(k, 5);
            dev.pump_max = control_value(k, 6);
        }
        if (k->sub_kind == 1210) {
            dev.fixed_flow = 1;
            set_param(head, 14, get_param(k, k->kind == 1200 ? 124 : 161));
            head->status[14] = kStatusGiven;
            propagate_branch_change(head, 14);
        }
        return;
    }
    if (!is_control_valve(k)) return;
    // A shut control valve is a blocked component and nothing more: it holds no pressure and fixes
    // no flow, and an iteration on its set pressure could only end unconverged.
    if (is_blocked_component(head, k)) return;
    if (k->sub_kind == 320 && k->opening > 0) {
        dev.fixed_flow = 1;
        set_param(head, 14, get_param(k, 161));
        head->status[14] = kStatusGiven;
        propagate_branch_change(head, 14);
    } else if (k->sub_kind == 1) {
        dev.regulator_mode = 1;
        if (!is_set(get_param(k, 13)) && head_pressure(head, 26)) {
            target_case = 13;
            iterate = true;
            if (head_pressure(head, 1)) dev.fixed_flow = 1;
        }
    } else if (k->sub_kind == 1310) {
        dev.regulator_mode = 2;
        if (!is_set(get_param(k, 13)) && head_pressure(head, 1)) {
            if (head_pressure(head, 26)) {
                dev.fixed_flow = 1;
                unset(head, 26);
            }
            target_case = 12;
            iterate = true;
            direction = 0;
        } else if (is_set(get_param(k, 13)) && !head_pressure(head, 1)) {
            direction = 0;
        }
    }
}

double pump_limit_mass_flow(const BRANCH* head, const DeviceMarks& dev) {
    return convert_units(6, 4, 0, dev.pump_max, 1) * get_param(head, 3) * 3600.0;
}

void preset_control_valve(BRANCH* k) {
    if (!is_control_valve(k) || k->opening == 0.0 || k->sub_kind == 320) return;
    const double set_pressure = get_param(k, 163);
    if (k->sub_kind == 1) {
        const double p1 = get_param(k, 1);
        set_param(k, 26, is_set(p1) && p1 < set_pressure ? p1 : set_pressure);
    } else if (k->sub_kind == 1310) {
        const double p2 = get_param(k, 26);
        set_param(k, 1, is_set(p2) && p2 > set_pressure ? p2 : set_pressure);
    }
}

void preset_blocked_component(BRANCH* head, BRANCH* k, DeviceMarks& dev) {
    if (!is_blocked_component(head, k)) return;
    const int b = dev.blocked_code;
    if (b == 91) {
        const bool known = head_pressure(head, 1) && head_pressure(head, 26) && is_set(get_param(k, 1));
        set_param(k, 91, known ? get_param(k, 1) - get_param(head, 26) : kNotSet);
    } else if (b > 91) {
        set_param(k, 91, 1e-12);
        set_param(k, 26, get_param(k, 1));
    } else {
        return;
    }
    if (get_param_int(head, 114) == 3) set_param(k, 92, 1e-12);
}

void post_blocked_component(BRANCH* head, BRANCH* k, DeviceMarks& dev) {
    if (!is_blocked_component(head, k)) return;
    int& b = dev.blocked_code;
    if (b == 91) {
        if (!head_pressure(head, 1) && !head_pressure(head, 26)) unset(k, 91);
    } else if (b > 91) {
        b -= 100;
        unset(k, 91);
        unset(k, 26);
    } else {
        return;
    }
    if (get_param_int(head, 114) == 3) set_param(k, 92, 1e-12);
}

bool pump_limit_reached(BRANCH* head, const DeviceMarks& dev, double lower, double upper, double z, double m,
                        double tolerance) {
    const double per_gpm = convert_units(6, 4, 0, 1.0, 1) * get_param(head, 3) * 3600.0;
    const double w_max = dev.pump_max * per_gpm, w_min = dev.pump_min * per_gpm;
    const bool at_max = is_set(dev.pump_max) && std::fabs(lower - w_max) <= tolerance * std::fabs(w_max) && z < m;
    const bool at_min = std::fabs(upper - w_min) <= tolerance * std::fabs(w_max) && z > m;
    if (!at_max && !at_min) return false;
    plat::message_box(nullptr,
                      "This problem requires a flow rate greater than the maximum specified for the pump.  The "
                      "limiting condition for the pump has been calculated instead.",
                      "Error", plat::MB_OK | plat::MB_ICONSTOP);
    for (int p : {91, 92})
        if (head->status[p] == kStatusGiven) head->status[p] = kStatusComputed;
    return true;
}

void finish_devices(BRANCH* head, BRANCH* first, BRANCH* last, DeviceMarks& dev, double p1, double p2,
                    double dref) {
    if (dev.fixed_flow) {
        set_param(head, 1, p1);
        set_param(head, 26, p2);
        set_param(head, 91, is_set(p1) && is_set(p2) ? p1 - p2 : kNotSet);
        BRANCH* k = last;
        set_param(k, 26, p2);
        while (k != head && !is_walk_device(k)) {
            const double a = get_param(k, 26), dp = get_param(k, 91);
            set_param(k, 1, is_set(a) && is_set(dp) ? a + dp : kNotSet);
            if (k == first) break;
            BRANCH* prev = k->previous;
            if (!is_set(get_param(prev, 26))) set_param(prev, 26, get_param(k, 1));
            k = prev;
        }
        k = first;
        set_param(k, 1, p1);
        while (k != head && !is_walk_device(k)) {
            const double a = get_param(k, 1), dp = get_param(k, 91);
            set_param(k, 26, is_set(a) && is_set(dp) ? a - dp : kNotSet);
            if (k == last) {
                k = nullptr;
                break;
            }
            BRANCH* next = k->next;
            if (!is_set(get_param(next, 1))) set_param(next, 1, get_param(k, 26));
            k = next;
        }
        if (k && k != head) {
            const double a = get_param(k, 1), b = get_param(k, 26);
            if (is_set(a) && is_set(b)) {
                set_param(k, 91, a - b);
                const double rho = get_param(k, 3);
                set_param(k, 92, is_set(rho) ? (a - b) * 144.0 / rho : kNotSet);
            } else {
                unset(k, 91);
                unset(k, 92);
            }
            if (k->kind == 1200 && is_set(get_param(k, 3)) && get_param(k, 123) < get_param(k, 26) &&
                is_set(get_param(k, 123)))
                BranchSolverState.pd_discharge_flag = 1;
            if (k->kind == 9996 && is_set(control_value(k, 2)) && get_param(k, 26) > control_value(k, 2))
                BranchSolverState.pd_discharge_flag = 1;
            if (is_control_valve(k) && is_set(get_param(k, 91))) {
                calculate_along_branch(k);
                dev.regulator_mode = 3;
            }
            if (!is_set(get_param(head, 1)) || !is_set(get_param(head, 26))) {
                unset(k, 91);
                unset(k, 92);
                unset(head, 91);
            }
        }
        sum_branch_parameter(head, 92);
    }
    const int b = dev.blocked_code;
    BRANCH* forward_stop = nullptr;
    BRANCH* backward_stop = nullptr;
    if (b == 1 || b == 51) {
        unset(head, 1);
        unset(head, 91);
        BRANCH* k = first;
        while (k != head && passes_flow(head, k)) {
            for (int p : {1, 26, 91}) unset(k, p);
            k = k->next;
        }
        if (k != head) {
            unset(k, 1);
            unset(k, 91);
        }
        forward_stop = k;
    }
    if (b == 26 || b == 76) {
        unset(head, 26);
        unset(head, 91);
        BRANCH* k = last;
        while (k != head && passes_flow(head, k)) {
            for (int p : {1, 26, 91}) unset(k, p);
            k = k->previous;
        }
        if (k != head) {
            unset(k, 26);
            unset(k, 91);
        }
        backward_stop = k;
    }
    if (b == 51 || b == 76) {
        BRANCH* bs = backward_stop ? backward_stop : last;
        BRANCH* fs = forward_stop ? forward_stop : last;
        if (bs->kind != 10 && fs->kind != 10) {
            unset(fs, 26);
            for (BRANCH* k = fs->next; k && k != bs && k->kind != 10; k = k->next)
                for (int p : {1, 26, 91}) unset(k, p);
            unset(bs, 1);
        }
    }
    if (b > 90) {
        set_param(head, 26, p2);
        set_param(head, 91, is_set(get_param(head, 1)) && is_set(p2) ? get_param(head, 1) - p2 : kNotSet);
        if (head->status[91] == kStatusGiven) {
            head->status[91] = kStatusNotSet;
            for (int p : {1, 26})
                if (is_set(get_param(head, p))) head->status[p] = kStatusGiven;
        }
        BRANCH* k = last;
        while (k != head && passes_flow(head, k)) {
            set_param(k, 1, p2);
            set_param(k, 26, p2);
            set_param(k, 91, 1e-12);
            k = k->previous;
        }
        if (k != head) set_param(k, 26, p2);
    }
    if (dev.regulator_mode != 0 && first && first != head) {
        double sum = 1e-12;
        for (BRANCH* k = first; k != head && !ends_component_walk(k); k = k->next) {
            const double kf = get_param(k, 81), d = get_param(k, 11);
            if (!is_set(kf) || !is_set(d)) {
                sum = kNotSet;
                break;
            }
            sum += k->count * std::pow(dref / d, 4) * kf;
        }
        set_param(head, 81, sum);
        calculate_along_branch(head);
    }
}

void reset_pump_limit_state() { branch_calc_seams().reset_pump_limit_state(); }
