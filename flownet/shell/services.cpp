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
#include "fluids/fluid_list.h"
#include "fluids/fluid_props.h"
#include "fluids/gas_family.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/units.h"
#include "fluids/fluid_seams.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/branch_file.h"
#include "model/diag_log.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/seams.h"
#include "model/status_check.h"
#include "solver/branch_edits.h"
#include "shell/report_seams.h"
#include "shell/shell_seams.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "dialogs/status_dialog.h"
#include "solver/branch_predicates.h"
#include "solver/connectivity.h"
#include "solver/loop_adjust.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/matrix_method.h"
#include "solver/network_driver.h"
#include "solver/preparation.h"
#include "solver/progress.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>
#include <vector>

namespace {

// The solver's flag: raised for the whole of a network solution.
bool solver_running() { return SolverControl.SolveActive > 0; }

// A branch solved on its own, outside a calculation (as a network file is written, a report made,
// or a change's walk over the network prepares its branches), keeps the end values the user gave:
// a gas line that chokes on a flow it cannot carry, or before the outlet pressure given, works out
// its sonic figures, but the flow and pressures given stay the user's. (A calculation puts back
// what it was given itself when it ends, and judges what its solution reached.)
void solve_keeping_given_values(const plat::Window* window, BRANCH* head, int progress, int level) {
    struct Kept {
        int id;
        double value;
    };
    std::vector<Kept> given;
    if (SolverControl.SolveActive == 0 && SolverControl.CalcNesting == 0 && !calculation_chain_open())
        for (int id : {1, 26, 13, 14, 15, 34, 38, 39, 40, 17, 91, 92})
            if (head->status[id] == kStatusGiven) given.push_back({id, get_param(head, id)});
    solve_branch(window, head, progress, level);
    for (const Kept& k : given) {
        set_param(head, k.id, k.value);
        head->status[k.id] = kStatusGiven;
    }
}

void solve_whole_branch(BRANCH* head) { solve_keeping_given_values(nullptr, head, 0, 0); }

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
        solve_keeping_given_values(static_cast<const plat::Window*>(window), head, progress, level);
        return 0;
    };
    s.apply_branch_change = [](BRANCH* head, int change) { apply_branch_change(head, change); };
    s.calculate_along_branch = [](BRANCH* rec) { calculate_along_branch(rec); };
    s.propagate_branch_change = [](BRANCH* head, int change) { propagate_branch_change(head, change); };
    s.derive_dependent_parameters = [](BRANCH* rec, int change) { derive_dependent_parameters(rec, change, 0); };
    s.reverse_component = [](BRANCH* rec) { reverse_component(rec); };
    // The check reads the one program-wide mode of the data model; the solver's walk after a
    // solution sets its own (1: mark the branches with errors red, show nothing), which the check
    // takes for that walk. Without it every solution showed each branch's warnings again and
    // never took the red off a branch put right.
    s.branch_status_check = [] {
        const int saved = status_check_mode;
        if (SolverControl.StatusCheckMode != 0) status_check_mode = SolverControl.StatusCheckMode;
        branch_status_check();
        status_check_mode = saved;
    };
    s.check_mass_balance = [] { check_mass_balance(); };
    s.fluid_density = [](const char* fluid, double temperature, double pressure, double molecular_weight) {
        return fluid_density(fluid ? fluid : "", temperature, pressure, molecular_weight);
    };
}

// A benchmark run (-T) solves every branch with the components of its hardware file in place of
// the branch's own: the head keeps its values and takes the file's components.
void load_benchmark_hardware() {
    if (!BenchmarkRun.active) return;
    char name[64];
    std::snprintf(name, sizeof name, "BENCH\\HARD%d.BCH", static_cast<int>(BranchFiles.benchmark_hardware));
    const std::string path = plat::install_folder() + name;
    if (!plat::file_exists(path)) return;
    BRANCH saved;
    init_record(&saved, 1);
    copy_branch_record(&saved, &current_branch_head);
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    load_branch_working_file(0, 0, 1, path, 1, 1);
    // The head takes its values back; the components stay those of the file (a record copy
    // would take the old list's links with it).
    BRANCH* const first = current_branch_head.next;
    BRANCH* const last = current_branch_head.previous;
    copy_branch_record(&current_branch_head, &saved);
    current_branch_head.next = first;
    current_branch_head.previous = last;
    saved.next = saved.previous = nullptr;
    propagate_branch_change(&current_branch_head, 113);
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
    f.load_benchmark_hardware = load_benchmark_hardware;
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
    n.restart_path_terms = [] {
        if (SolverControl.SolveActive == 0 || !EquationTables.built) return;
        NetworkElement* e = find_element_by_number(Network.CurrentElement);
        const int32_t number = e ? path_number(e, 1) : 0;
        if (number == 0 || number == -9999) return;
        restart_path_resistance(number);
    };
    n.reset_solution_state = [](int level, int mode) { reset_solution_state(level, mode); };
    n.clear_error_table = [] { free_every_entry_error(); };
    n.reset_element_stamp = [] { NetworkCoupling.element_stamp = -1; };
    n.set_current_tee_leg = [](int leg) { SolverControl.CurrentLeg = leg; };
    n.mark_document_modified = [] { BranchFiles.NetworkModified = 1; };
    n.reload_branch = [](int branch) {
        Network.CurrentElement = branch;
        load_branch_working_file(0, 0, 1, working_file_name(branch), 0, 0);
    };
    // The branch solver's own progress display is for a branch solved alone: while a network
    // solution shows its status dialog the branch solver leaves it to that.
    n.progress_value = [] { return solution_status_progress(); };
    n.pump_waiting_messages = [] { pump_waiting_messages(0); };
    // The solution entries: the branch solver registers from the entries in use onward, as the
    // calculation entry does.
    n.entries_in_use = [] { return static_cast<int>(SolverControl.CurrentEntry); };
    n.last_unset_solution_entry = [](int count) { return static_cast<int>(last_unset_solution_entry(count)); };
    n.branch_end_state = [](int end, BRANCH* component, int count, double value, int tag, int) {
        return static_cast<int>(register_end_mismatch(end, component, count, value, tag));
    };
    n.entry_state = [](int entry) {
        return entry >= 0 && entry < kSolutionEntries ? static_cast<int>(SolutionTables.state[entry]) : 0;
    };
    n.set_entry_state = [](int entry, int state) { set_entry_state(entry, static_cast<int16_t>(state)); };
    n.set_bookkeeping_mark = [](int entry, int mark) {
        if (entry >= 0 && entry < kSolutionEntries) NetworkCoupling.bookkeeping[entry] = static_cast<int16_t>(mark);
    };
    n.set_entry_error = [](int entry, double value) {
        if (entry >= 0 && entry < kSolutionEntries) set_entry_error(entry, value);
    };
    n.set_network_error_code = [](int code) { NetworkCoupling.error_code = code; };
    // The unknowns of the Matrix method's system, 0 while it has none.
    n.equation_count = [] { return EquationTables.built ? static_cast<int>(EquationTables.PathCount) : 0; };
    n.add_to_loop = [](double terms, double slopes, double velocities) {
        NetworkCoupling.loop_terms += terms;
        NetworkCoupling.loop_pump_slopes += slopes;
        NetworkCoupling.loop_pump_velocities += velocities;
    };
    n.relative_step = [](double term, double velocity, double diameter) { relative_step(term, velocity, diameter); };
    n.set_pump_leg_entry = [](BRANCH*) {
        const int32_t element = Network.CurrentElement;
        for (int32_t e : NetworkCoupling.pump_leg_elements)
            if (e == element) return;
        NetworkCoupling.pump_leg_elements.push_back(element);
    };
    n.set_pump_reversal_flag = [] { NetworkCoupling.pump_reversal = 1; };
    n.first_specified_value_set = [] {
        return !SpecifiedNodeValues.empty() && is_set(SpecifiedNodeValues.front().values[0]);
    };
    calc_seams().check_valve_change_flag = [] { return static_cast<int>(SolverControl.CheckValveChange); };
    calc_seams().simultaneous_equation_count = [] {
        return EquationTables.built ? static_cast<int>(EquationTables.PathCount) : 0;
    };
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
    // A component loaded from a catalogue is described by the calculations.
    fluid_seams().describe_component = [](BRANCH* rec) { describe_component(rec, 0); };
    model_seams().tee_item_list = [](int store_copy, int32_t kind) { make_tee_item_list(store_copy, kind); };
    install_catalogue_services();
    wire_solver();
    // Between its steps the solver pumps through the status dialog's pump, which also keeps the
    // busy cursor.
    solver_progress_seams().pump_messages = [](int tag) { pump_waiting_messages(tag); };
    wire_files();
    wire_coupling();
    wire_reports();
    // The network driver and the tee exchange, and the solution flag the fluids ask.
    install_network_solver();
}

void load_calculation_catalogues() {
    list_fluid_files();
    load_compress_family();
    build_component_categories();
    load_unit_files();
    list_pipe_specs();
    CurrentPipeSpec.file_name = ProgramSettings.default_spec_file.empty() ? std::string(kDefaultPipeSpec)
                                                                          : ProgramSettings.default_spec_file;
    load_pipe_spec();
    list_materials();
}
