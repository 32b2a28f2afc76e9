// The plain defaults of the network coupling: a lone branch with no network solution running.
#include "calc/network_coupling.h"

#include <cmath>

#include "calc/branch_devices.h"
#include "calc/branch_solver.h"
#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "model/branch.h"
#include "model/params.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/settings.h"

namespace {

// A lone branch with no network solution: nothing runs, nothing is registered, there is no
// solution to reset and no loop to linearise. The title and the progress display are the
// shell's and have no such default.
NetworkCouplingSeams make_defaults() {
    NetworkCouplingSeams s;
    s.solution_active = [] { return false; };
    s.can_solve = [](int, int*, int, int, int, int) { return 1; };
    s.reset_solution_state = [](int, int) {};
    s.clear_error_table = [] {};
    s.reset_element_stamp = [] {};
    s.set_current_tee_leg = [](int) {};
    s.mark_document_modified = [] { BranchFiles.NetworkModified = 1; };
    s.reload_branch = [](int branch) {
        Network.CurrentElement = branch;
        load_branch_working_file(0, 0, 1, working_file_name(branch), 0, 0); };
    s.progress_value = [] { return -1; };
    s.entries_in_use = [] { return 0; };
    s.last_unset_solution_entry = [](int) { return 0; };
    s.branch_end_state = [](int, BRANCH*, int, double, int, int) { return 0; };
    s.entry_state = [](int) { return 0; };
    s.set_entry_state = [](int, int) {};
    s.set_bookkeeping_mark = [](int, int) {};
    s.set_entry_error = [](int, double) {};
    s.set_network_error_code = [](int) {};
    s.equation_count = [] { return 0; };
    s.loop_reference_diameter = [] { return 0.0; };
    s.add_to_loop = [](double, double, double) {};
    s.add_matrix_term = [](int, BRANCH*, int, int, double, double, double, double, int, int) {};
    s.relative_step = [](double, double, double) {};
    s.restart_path_terms = [] {};
    s.set_pump_leg_entry = [](BRANCH*) {};
    s.set_pump_reversal_flag = [] {};
    s.first_specified_value_set = [] { return false; };
    return s;
}

NetworkCouplingSeams g_seams = make_defaults();

}  // namespace

NetworkCouplingSeams& network_coupling() { return g_seams; }
void reset_network_coupling() { g_seams = make_defaults(); }

NetworkCouplingRecord NetworkCoupling;
void reset_network_coupling_record() { NetworkCoupling = NetworkCouplingRecord{}; }

bool network_solution_active() { return g_seams.solution_active(); }
bool simultaneous_method() { return (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0; }
bool single_loop_method() { return (ProgramSettings.ProgramOptions & kOptionSingleLoopMethod) != 0; }

// ---- the hooks of a march ----
namespace {

// The pressure regulator of the march that holds its set pressure (null none): its own loss and
// every loss before it follow from the set pressure, not from the flow.
const BRANCH* g_holding_regulator = nullptr;

void give_up_branch(bool progress_shown) {
    if (progress_shown) network_coupling().close_progress();
    BranchSolverState.branch_solution_running = 0;
}

}  // namespace

bool couple_before_component(BRANCH* head, BRANCH* k, const DeviceMarks&, int direction, double ref_flow,
                             bool progress_shown) {
    auto& net = network_coupling();
    const bool active = network_solution_active();
    if (active && is_running_pump(k)) {
        const int count = net.entries_in_use();
        net.set_bookkeeping_mark(net.last_unset_solution_entry(count), 1);
        const double w_in = get_param(k, 13), w_out = get_param(k, 38);
        const bool reversed = (is_set(w_in) && w_in < 0) || (is_set(w_out) && w_out < 0);
        if (reversed) {
            if (single_loop_method() && net.first_specified_value_set()) {
                if (!is_set(w_in)) set_param(k, 13, w_out);
                set_param(k, 91, 0.0);
                if (is_set(get_param(k, 1)))
                    set_param(k, 26, get_param(k, 1));
                else if (is_set(get_param(k, 26)))
                    set_param(k, 1, get_param(k, 26));
                if (!simultaneous_method()) net.set_pump_reversal_flag();
            } else if (!simultaneous_method()) {
                give_up_branch(progress_shown);
                const int end = is_set(get_param(k, 13)) && get_param(k, 13) >= 0 ? 26 : 1;
                const int entry = net.branch_end_state(end, k, count, ref_flow + 100.0, 0, 0);
                if (net.entry_state(entry) != 8) {
                    net.set_network_error_code(50);
                    net.set_entry_state(entry, 3);
                    net.set_bookkeeping_mark(entry, 1);
                    return false;
                }
                net.set_entry_error(entry, kNotSet);
                BranchSolverState.branch_solution_running = 1;
            }
        }
    }
    g_holding_regulator = nullptr;
    if (k->kind == 1300) {
        const double set_pressure = get_param(k, 163);
        // Marched from its inlet with pressure to spare, the regulator brings its outlet to the set
        // pressure.
        if (active && simultaneous_method() && direction == 1 && k->sub_kind == 1 && k->opening > 0 &&
            is_set(set_pressure) && is_set(get_param(k, 1)) && get_param(k, 1) > set_pressure)
            g_holding_regulator = k;
        if (is_set(set_pressure)) {
            if (direction == 1 && k->sub_kind == 1310 && is_set(get_param(k, 1)))
                net.branch_end_state(1, k, net.entries_in_use(), get_param(k, 1) - set_pressure, 0, 0);
            if (direction == 0 && k->sub_kind == 1 && is_set(get_param(k, 26)))
                net.branch_end_state(26, k, net.entries_in_use(), get_param(k, 26) - set_pressure, 0, 0);
        }
    }
    (void)head;
    return true;
}

void couple_after_component(BRANCH* k, bool stepped) {
    auto& net = network_coupling();
    if (k == g_holding_regulator) {
        g_holding_regulator = nullptr;
        if (is_set(get_param(k, 26)) && std::fabs(get_param(k, 26) - get_param(k, 163)) < 1e-6 * get_param(k, 163) + 1e-9) {
            net.restart_path_terms();
            return;
        }
    }
    const double v = std::fabs(get_param(k, 15));
    const double d = get_param(k, 11);
    const double kf = get_param(k, 81);
    const bool velocity_set = is_set(get_param(k, 15));
    const int branch = current_branch_number();
    if (stepped) {
        if (simultaneous_method() && velocity_set && is_set(kf)) {
            net.add_to_loop(std::fabs(kf * v), 0, 0);
            net.add_matrix_term(6, k, branch, 0, std::fabs(kf * v), kf, v, d, 1, 1);
        }
        return;
    }
    const double dl = net.loop_reference_diameter();
    if (!network_solution_active() || dl == 0.0) return;
    if (k->kind == 100) {
        const double mu = get_param(k, 5), rho = get_param(k, 3);
        if (!is_set(kf)) return;
        if (!is_set(mu) || !is_set(rho)) {
            // A pipe worked out without the fluid's viscosity (a gas whose viscosity did not reach
            // this leg takes the fully rough K) still carries its path's drop: without a term the
            // Matrix method saw the path's flow move no pressure, put every mismatch of the leg on
            // the supply path, and an air tee swung between its legs until the passes ran out.
            if (simultaneous_method() && velocity_set) {
                net.add_to_loop(kf * v, 0, 0);
                net.add_matrix_term(8, k, branch, 0, kf * v, kf, v, d, 1, 1);
            }
            return;
        }
        const double re = get_param(k, 86), le = get_param(k, 95);
        double s = 0.0;
        if (re >= 4000) {
            const double a = get_param(k, 84) * 0.27027027027027023;
            const double b = (mu * 0.04632768361581921 / rho) / d;
            const double x = b / std::pow(v, 0.9) + a;
            const double lx = std::log(x);
            s = le * (2.65095 * v / (lx * lx) + 2.38585 * b * std::pow(v, 0.1) / (lx * lx * lx) / x);
        } else if (re <= 2000) {
            s = le * (mu * 0.516545601291364 / rho) / d;
        }
        if (simultaneous_method()) {
            if (re <= 2000 || re >= 4000) {
                s = s * 0.5 / (v + 1e-12);
                net.add_to_loop(s * v, 0, 0);
                net.add_matrix_term(7, k, branch, 0, s * v, s, v, d, 1, 1);
            } else {
                net.add_to_loop(kf * v, 0, 0);
                net.add_matrix_term(8, k, branch, 0, kf * v, kf, v, d, 1, 1);
            }
        } else if (single_loop_method()) {
            if (re <= 2000)
                s = s * 0.5 - kf * v;
            else if (re >= 4000)
                s = (s * 0.5 - kf * v) * 0.5;
            net.relative_step(s, v, d);
        }
        return;
    }
    if (is_running_pump(k)) {
        if (!is_set(get_param(k, 91)) || !is_set(d) || !velocity_set) return;
        const double area = 3.14159265 * (d / 24.0) * (d / 24.0);
        const double f = 448.83 * area;
        const double q = v * area * 448.833;
        double vv = v;
        double b, c, dd;
        bool outside;
        auto coef = [](double x) { return is_set(x) ? x : 0.0; };
        if (k->kind == 1200) {
            const double design = get_param(k, 124);
            if (is_set(design) && q > design) vv = design / f;
            b = coef(get_param(k, 127));
            c = coef(get_param(k, 128));
            dd = coef(get_param(k, 129));
            outside = (is_set(design) && q > design) || q < 1e-12;
        } else {
            const double lo = control_value(k, 5), hi = control_value(k, 6);
            if (q < lo) vv = lo / f;
            if (q > hi) vv = hi / f;
            b = coef(control_value(k, 2));
            c = coef(control_value(k, 3));
            dd = coef(control_value(k, 4));
            outside = q < lo || q > hi;
        }
        double sigma = outside ? 0.0 : 3 * dd * f * f * f * vv * vv + b * f + 2 * c * f * f * vv;
        if (!simultaneous_method()) {
            net.relative_step(sigma, vv, d);
        } else {
            sigma = -sigma * 0.5 * 2 * 32.174;
            net.set_pump_leg_entry(k);
            net.add_to_loop(vv * sigma, 0, 0);
            net.add_matrix_term(9, k, branch, 0, sigma, sigma, vv, d, 1, 1);
        }
        net.add_to_loop(0, sigma < 1e14 ? std::pow(dl / d, 4) * sigma : 0.0, vv);
        return;
    }
    if (simultaneous_method() && velocity_set && is_set(kf)) {
        net.add_to_loop(kf * v, 0, 0);
        net.add_matrix_term(10, k, branch, 0, kf * v, kf, v, d, 1, 1);
    }
}

bool couple_choke(BRANCH* head, BRANCH* k, int ahead, int direction, double ref_flow, bool progress_shown) {
    if (!network_solution_active() || k->limited_flow != 1) return true;
    auto& net = network_coupling();
    const double flow = get_param(k, direction == 1 ? 13 : 38);
    const double stamp = ahead + (ref_flow - flow) / ref_flow;
    const int entry = net.last_unset_solution_entry(net.entries_in_use());
    if (simultaneous_method() || stamp <= 0.05 * SolutionSettings.solution_tolerance || net.entry_state(entry) == 8)
        return true;
    give_up_branch(progress_shown);
    set_param(head, 38, stamp);
    head->limited_flow = 1;
    return false;
}
