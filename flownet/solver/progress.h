// Between the steps of a long solution the solver lets the program hand out its waiting window
// messages, so that the gauge repaints, the branch list follows and the Stop button is heard. The
// solver does not know the windows: the program installs its pump (the status dialog's, which
// also keeps the busy cursor) at start-up. Until then, and wherever nothing else is installed,
// the platform's own pump runs; tests install a fake and call reset_solver_progress_seams().
#pragma once
#include <functional>

struct SolverProgressSeams {
    // tag: the step that pumps (0 an iteration of the solution, 5 the preparation).
    std::function<void(int tag)> pump_messages;
};
SolverProgressSeams& solver_progress_seams();
void reset_solver_progress_seams();

// Runs the installed pump once.
void pump_solver_messages(int tag);
