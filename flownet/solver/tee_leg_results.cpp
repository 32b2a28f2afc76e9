// Leg operations of the tee-leg path search. All values go through the record parameters: a leg
// runs from its branch end (inlet block) to the tee centre (outlet block), its mass flow is
// positive into the tee.
#include "solver/tee_leg_results.h"

#include <cmath>
#include <string>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "solver/branch_predicates.h"
#include "solver/leg_seams.h"
#include "solver/loop_adjust.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/stagnation.h"
#include "solver/tee_solution.h"

namespace {

constexpr double kUnset = -127.0;

void make_current(int32_t n, int copy) {
    Network.CurrentElement = 0;
    load_branch(n, copy);
    Network.CurrentElement = n;
}

void derive(BRANCH* rec, int change) { solver_seams().derive_dependent_parameters(rec, change); }

// The inlet pressure and the pressure drops that follow from it; a leg set from the junction
// gets them again from its centre state.
void clear_inlet_pressure(BRANCH* rec) {
    for (int id : {1, 91, 92, 44}) set_param(rec, id, kUnset);
}

// A difference that lands on the not-set marker would read as "no value".
double off_marker(double v) { return std::fabs(v - kUnset) <= 1e-8 ? -126.99995 : v; }

bool has_flow(const BRANCH* rec) { return is_set(get_param(rec, 13)) || is_set(get_param(rec, 38)); }

// Whether element n, joined at its leg nl, has no solved values in its working file at `copy`.
// The element is loaded as the current branch.
bool neighbour_unsolved(int32_t n, int32_t nl, int copy) {
    NetworkElement* e = find_element_by_number(n);
    if (!e) return false;
    make_current(n, copy);
    if (e->kind == 1 || e->kind == 2) return !has_flow(&current_branch_head);
    const BRANCH* item = branch_item(nl);
    if (!item) return true;
    return !has_flow(item) || !is_set(get_param(item, 91));
}

}  // namespace

void solve_tee_legs(void* origin, int how, int copy, int32_t tee, int leg, double, double, double W, double T0,
                    double P0) {
    auto& t = SolutionTables;
    const bool matrix = solution_method_matrix();
    // A flow that is not set is handed on as it is, never negated into a value.
    const double out_flow = is_set(W) ? -W : W;
    (void)origin;   // the window is only a pass-through for the nested tee solution
    if (!matrix) {
        tee_seams().propagate_tee_flow(0, tee, leg, copy, out_flow);
        tee_seams().exchange_node_values(copy, tee, leg, out_flow);
    }
    if (Network.CurrentElement != tee) make_current(tee, copy);
    BRANCH* rec = branch_item(leg);
    if (!rec) return;

    bool clear_later = false;
    if (how == 0 && is_set(get_param(rec, 1))) {
        if (matrix) clear_inlet_pressure(rec);
        else clear_later = true;
    }
    if (how == 2) {
        derive(rec, 13);
        set_param(rec, 13, kUnset);
        set_param(rec, 38, kUnset);
    } else {
        float w = static_cast<float>(out_flow);
        if (matrix) leg_seams().element_loop_step(w, leg, 0);
        set_param(rec, 13, w);
        derive(rec, 13);
        set_param(rec, 38, w);
    }

    if (how == 0) {
        ++SolverControl.BranchCalcCount;
        const std::string fluid = ext_file_name_part(rec, 1);
        const double MW = get_param(rec, 48), k = get_param(rec, 9);
        const double D = get_param(rec, 11), rho = get_param(rec, 28);
        double t0 = T0, p0 = P0;
        double Ts = get_param(rec, 25), Ps = get_param(rec, 26);
        double density = -127.0, viscosity = -127.0;
        // Without a junction pressure there is no centre state to derive: the leg keeps its own.
        if (is_set(P0)) {
            if (get_param_int(rec, 114) == 3) {
                Ts = T0;
                set_param(rec, 25, T0);
                convert_stagnation_state(0, 5, fluid.c_str(), Ts, Ps, MW, k, 0.0, W, D, rho, t0,
                                         p0, Ts, Ps, density, viscosity);
                set_param(rec, 26, Ps);
                set_param(rec, 28, density);
                for (int id : {29, 30, 31}) set_param(rec, id, kUnset);
            } else {
                convert_stagnation_state(0, 4, fluid.c_str(), Ts, Ps, MW, k, 0.0, W, D, rho, t0,
                                         p0, Ts, Ps, density, viscosity);
                set_param(rec, 25, Ts);
                set_param(rec, 26, Ps);
                set_param(rec, 28, density);
                set_param(rec, 30, viscosity);
                set_param(rec, 29, kUnset);
            }
        }
    }

    recalculate_branch(rec, 0);
    if (how == 0) {
        const double K = get_param(rec, 81), dia = get_param(rec, 11), v = get_param(rec, 15);
        if (is_set(K) && is_set(dia) && is_set(v) && t.reference_diameter != 0) {
            if (matrix) {
                const double term = K * std::fabs(v);
                t.derivative_sum_now += term;
                add_matrix_term(2, rec, tee, leg - 1, static_cast<float>(term), static_cast<float>(v),
                                static_cast<float>(dia), 1);
            } else {
                relative_step(K, -v, dia);
            }
        }
    }
    if (clear_later && is_set(get_param(rec, 26)) && is_set(get_param(rec, 38))) {
        clear_inlet_pressure(rec);
        derive(rec, 38);
        recalculate_branch(rec, 0);
    }
}

int leg_value_from_files(int copy, int32_t tee, int32_t skip, int& leg, double d, double e, double& value,
                         int32_t& neighbour, int32_t& neighbour_leg, KnownCopy* left) {
    leg = -1;
    NetworkElement* el = find_element_by_number(tee);
    if (!el || el->kind <= 1 || el->kind >= 8) return 0;
    const int32_t kind = el->kind;
    int32_t links[4];
    for (int k = 0; k < 4; ++k) links[k] = el->links[k];
    int answer = 0;

    if (kind != 7) {
        for (int k = 1; k <= 4 && answer == 0; ++k) {
            int32_t n = 0, nl = 0;
            if (links[k - 1] <= 0) continue;
            follow_connection(tee, links[k - 1], &n, &nl);
            if (n <= 0 || n == skip || !neighbour_unsolved(n, nl, copy)) continue;
            value = off_marker(d - e);
            leg = k;
            neighbour = n;
            neighbour_leg = nl;
            answer = 1;
        }
    } else {
        // The cross's own leg flows are read before any neighbour replaces the current branch.
        make_current(tee, copy);
        double flows[4];
        for (int k = 1; k <= 4; ++k) {
            const BRANCH* item = branch_item(k);
            flows[k - 1] = item ? get_param(item, 13) : kUnset;
        }
        double sum = 0;
        int unsolved = 0;
        for (int k = 1; k <= 4; ++k) {
            int32_t n = 0, nl = 0;
            follow_connection(tee, links[k - 1], &n, &nl);
            if (neighbour_unsolved(n, nl, copy)) {
                ++unsolved;
                if (n != skip) {
                    leg = k;
                    neighbour = n;
                    neighbour_leg = nl;
                }
            } else if (is_set(flows[k - 1])) {
                sum += flows[k - 1];
            }
        }
        if (unsolved == 2 && leg > 0) {
            value = off_marker(sum - e);
            answer = 1;
        }
    }
    const KnownCopy now = load_known(tee, copy);
    if (left) *left = now;
    return answer;
}
