// The hydraulic solution of one component held in calc_record: given the state at its known end
// and its flow or its pressure drop, the other one. Liquids and water by the Darcy, Hazen-Williams
// or Manning forms, pumps and blowers by their curves, gases by the adiabatic friction relations
// or the isothermal flow iteration up to the sonic limit.
#pragma once
#include <functional>

#include "model/branch.h"

// What the solution leaves for its callers beside the record.
struct ComponentSolveStateRecord {
    // An incompressible size change exactly cancels the component's loss.
    int zero_drop_flag = 0;
    // 0 the pump curve was used inside its range, 1 the flow was raised to the lowest catalogue
    // flow of a running pump, 2 the flow was cut to the highest catalogue flow or the Design Flow.
    int pump_limit_state = 0;
};
extern ComponentSolveStateRecord ComponentSolveState;
void reset_component_solve_state();

// What the solution asks of the network solver, replaceable so that tests can fake it.
struct ComponentSolveSeams {
    // 1 when the current branch holds a component that stops its flow. Default: the solver's walk.
    std::function<int()> branch_has_shut_component;
};
ComponentSolveSeams& component_solve_seams();
void reset_component_solve_seams();

// rec is always calc_record. with_mach: the Mach numbers also for a liquid. *changed is set to 1
// when a value was calculated (never cleared here; 9999 when the record proved unsolvable).
// Returns 1 when a gas flow runs against the component: the caller restores the record and
// solves it once more.
int solve_component(BRANCH* rec, int with_mach, int* changed);
// False when solve_component cannot return 1 for the record: a liquid record is solved by the
// liquid forms only, and the reversal before them keeps it a liquid one (it exchanges only the
// gas flow types 1 and 2). A caller need not keep a copy of such a record for the second try.
// ---- shared with the compressible part of the solution ----
// The gas paths of solve_component; scratch holds a blank record of the same layout.
int solve_compressible_component(BRANCH* scratch, int* changed);
// Logs a component's non-convergence and shows it outside a network solution and a benchmark
// run when the calculation record carries a flow. which 0: at a flow W, 1: for a pressure drop.
void report_component_nonconvergence(int which);

inline bool component_solution_may_retry(const BRANCH* rec) { return rec->fluid_type != 3; }
