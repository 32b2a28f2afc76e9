// Every assignment here names a concrete function, never another seam, so no pair of seams can
// end up calling each other.
#include "shell/services.h"

#include "calc/blocked.h"
#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/derive.h"
#include "calc/describe.h"
#include "calc/geometry.h"
#include "fluids/pipe_specs.h"
#include "calc/network_coupling.h"
#include "calc/reversal.h"
#include "fluids/catalogue_services.h"
#include "fluids/fluid_props.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/seams.h"
#include "model/status_check.h"
#include "netwin/branch_list.h"
#include "shell/report_seams.h"
#include "shell/shell_seams.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/matrix_method.h"
#include "solver/network_driver.h"
#include "solver/preparation.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

namespace {

// The solver's flag: raised for the whole of a network solution.
bool solver_running() { return SolverControl.SolveActive > 0; }

void solve_whole_branch(BRANCH* head) { solve_branch(nullptr, head, 0, 0); }

bool water_saturation(double p, double h, double& hf, double& hg) {
    const WaterRow row = water_state_from_ph(p, h);
    if (row.phase != kWaterTwoPhase) return false;
    SaturationRow sat;
    if (saturation_lookup(sat, 1, p, 0.0, 0.0) != 0) return false;
    hf = sat.h_f;
    hg = sat.h_g;
    return true;
}

void wire_solver() {
    SolverSeams& s = solver_seams();
    s.solve_branch = [](void* window, BRANCH* head, int progress, int level) {
        solve_branch(static_cast<const plat::Window*>(window), head, progress, level);
        return 0;
    };
    s.apply_branch_change = [](BRANCH* head, int change) { apply_branch_change(head, change); };
    s.calculate_along_branch = [](BRANCH* rec) { calculate_along_branch(rec); };
    s.propagate_branch_change = [](BRANCH* head, int change) { propagate_branch_change(head, change); };
    s.derive_dependent_parameters = [](BRANCH* rec, int change) { derive_dependent_parameters(rec, change, 0); };
    s.reverse_component = [](BRANCH* rec) { reverse_component(rec); };
    s.branch_status_check = [] { branch_status_check(); };
    s.check_mass_balance = [] { check_mass_balance(); };
    s.fluid_density = [](const char* fluid, double temperature, double pressure, double molecular_weight) {
        return fluid_density(fluid ? fluid : "", temperature, pressure, molecular_weight);
    };
}

void wire_files() {
    FileSeams& f = file_seams();
    f.solve_branch = solve_whole_branch;
    f.calculate_along_branch = [](BRANCH* rec) { calculate_along_branch(rec); };
    f.describe_component = [](BRANCH* rec, int mode) { describe_component(rec, mode); };
    // Records of the oldest branch files carry no sub-kind: it is read from their description.
    f.component_subtype_name = [](BRANCH* rec) { subkind_from_description(rec); };
    f.reverse_component = [](BRANCH* rec) { reverse_component(rec); };
    f.reset_branch_results = [](BRANCH* head, int mode) { reset_branch_results(head, mode); };
    f.apply_branch_change = [](BRANCH* head, int id) { apply_branch_change(head, id); };
    f.propagate_branch_change = [](BRANCH* head, int id) { propagate_branch_change(head, id); };
    f.check_pump_limits = [](BRANCH* rec) { check_pump_limits(rec); };
    f.check_valve_blocks_branch = [] { return check_valve_blocks_branch_at(0); };
    f.water_saturation = water_saturation;
    f.nominal_pipe_size = nominal_pipe_size;
    // A reducer or enlarger marked for the standard length takes it from the same table.
    geometry_seams().nominal_pipe_size = nominal_pipe_size;
}

void wire_coupling() {
    NetworkCouplingSeams& n = network_coupling();
    n.solution_active = solver_running;
    n.can_solve = [](int check_mode, int* flag, int change_code, int mode, int extra, int branch) {
        return can_solve(check_mode, flag, change_code, mode, extra, branch);
    };
    // The Matrix method takes every component's linearised term into the path of its branch. The
    // other methods linearise a branch as a whole in the calculation entry, so the branch solver
    // sees a loop diameter only under the Matrix method.
    n.loop_reference_diameter = [] {
        return solution_method_matrix() ? SolutionTables.reference_diameter : 0.0;
    };
    n.add_matrix_term = [](int code, BRANCH* component, int branch, int leg, double term, double, double velocity,
                           double diameter, int list_flag, int) {
        add_matrix_term(code, component, branch, leg, static_cast<float>(term), static_cast<float>(velocity),
                        static_cast<float>(diameter), list_flag);
    };
    calc_seams().check_valve_change_flag = [] { return static_cast<int>(SolverControl.CheckValveChange); };
    // The branch the solver found carrying the network's fluid state.
    calc_seams().fluid_state_branch = [] { return static_cast<int>(WalkState.FluidStateSource); };
    calc_seams().note_element_value = [](float value) { note_element_value(value); };
}

void wire_reports() {
    ReportSeams& r = report_seams();
    r.solve_branch = solve_whole_branch;
    r.propagate_branch_change = [](BRANCH* head, int code) { propagate_branch_change(head, code); };
    r.set_family_parameter = [](double value) { CurrentFluid.family_parameter = value; };
}

}  // namespace

void install_program_services() {
    install_fluid_model_seams();
    model_seams().tee_item_list = [](int store_copy, int32_t kind) { make_tee_item_list(store_copy, kind); };
    install_catalogue_services();
    wire_solver();
    wire_files();
    wire_coupling();
    wire_reports();
    // The network driver and the tee exchange, and the solution flag the fluids ask.
    install_network_solver();
}
