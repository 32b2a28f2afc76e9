// What the branch solver and the branch-change entry exchange with the network solver: its
// solvability check, its solution tables and loop accumulators, its progress display and the
// busy and title services of the shell. Each is a replaceable function. Where a lone branch with
// no network solution running is the whole story (nothing to register, no solution to reset)
// the plain default is that behaviour; the progress display and the title have none of their own
// and start empty. The program installs every field at start-up, tests install fakes.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct BRANCH;

struct NetworkCouplingSeams {
    // A network solution is in progress (default: never; the network solver installs its flag).
    std::function<bool()> solution_active;
    // The solvability check after a change of branch `branch` (it may load other branches).
    std::function<int(int check_mode, int* flag, int change_code, int mode, int extra, int branch)> can_solve;
    std::function<void(int level, int mode)> reset_solution_state;
    // Sets every entry of the solver's error table to not set.
    std::function<void()> clear_error_table;
    std::function<void()> reset_element_stamp;
    std::function<void(int leg)> set_current_tee_leg;
    // The document-modified mark and the main window title.
    std::function<void()> mark_document_modified;
    std::function<void()> refresh_title;
    // Reloads working file `name` into the current branch without solving it.
    std::function<void(int branch)> reload_branch;
    // 0 or more while the network solver shows its own progress, -1 otherwise.
    std::function<int()> progress_value;
    // The solution tables.
    std::function<int()> entries_in_use;
    std::function<int(int count)> last_unset_solution_entry;
    std::function<int(int end, BRANCH* component, int count, double value, int a, int b)> branch_end_state;
    std::function<int(int entry)> entry_state;
    std::function<void(int entry, int state)> set_entry_state;
    std::function<void(int entry, int mark)> set_bookkeeping_mark;
    std::function<void(int entry, double value)> set_entry_error;
    std::function<void(int code)> set_network_error_code;
    std::function<int()> equation_count;
    // Linearisation of the loop and simultaneous methods.
    std::function<double()> loop_reference_diameter;
    // Adds to the three loop accumulators (resistance terms, pump slopes, pump velocities).
    std::function<void(double terms, double slopes, double velocities)> add_to_loop;
    std::function<void(int code, BRANCH* component, int branch, int zero, double term, double coefficient,
                       double velocity, double diameter, int a, int b)> add_matrix_term;
    std::function<void(double term, double velocity, double diameter)> relative_step;
    // Drops the simultaneous method's flow-dependent terms gathered so far on the current
    // branch's path: a pressure regulator holding its set pressure decides the pressure after it,
    // whatever the flow does to the drops before it.
    std::function<void()> restart_path_terms;
    std::function<void(BRANCH* component)> set_pump_leg_entry;
    std::function<void()> set_pump_reversal_flag;
    std::function<bool()> first_specified_value_set;
    // The branch solver's progress dialog ("Updating Solution ...") and the message pump.
    std::function<void()> open_progress;
    std::function<void(int percent)> set_progress;
    std::function<void()> close_progress;
    std::function<void()> pump_waiting_messages;
};

NetworkCouplingSeams& network_coupling();
void reset_network_coupling();

// What the branch solver leaves for the network solver besides the solution tables: the
// bookkeeping marks of the entries, the error code of the last abandoned branch, the pump-reversal
// flag, the three loop accumulators and the elements whose pump leg the Matrix method marked.
struct NetworkCouplingRecord {
    int16_t bookkeeping[9000] = {};   // one per solution entry
    int32_t error_code = 0;
    int32_t pump_reversal = 0;
    double loop_terms = 0.0;           // sum of resistance terms
    double loop_pump_slopes = 0.0;     // sum of pump slopes referred to the loop diameter
    double loop_pump_velocities = 0.0; // sum of pump velocities
    int32_t element_stamp = 0;
    std::vector<int32_t> pump_leg_elements;
};
extern NetworkCouplingRecord NetworkCoupling;
void reset_network_coupling_record();

// Shorthands the solver reads often.
bool network_solution_active();
bool simultaneous_method();   // ProgramOptions bit 2
bool single_loop_method();    // ProgramOptions bit 4
