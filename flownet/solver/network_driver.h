// The outer iteration of a network solution: choose the reference branch, guess its inlet flow,
// and repeat passes (solve it, carry the result through the network, correct the flows) at a
// trial copy level until the reference entry converges, the iteration limit is reached or the
// user stops; then accept the trial copies and tell the user how well the values were met.
#pragma once
#include <cstdint>
#include <functional>

struct BRANCH;

// The search state of the reference flow handed to the end matching: the current trial x[0]
// with its residual r[0], three older trials, and the bracket.
struct DriverSearch {
    double x[4] = {0, 0, 0, 0};
    double r[4] = {-127, -127, -127, -127};
    int32_t s[4] = {0, 0, 0, 0};
    int32_t t[4] = {0, 0, 0, 0};
    int32_t d[4] = {0, 0, 0, 0};
    double lower = 0, upper = 0;
    int32_t pass = 0;
};

// What the driver uses of layers built elsewhere, each with a plain default.
struct DriverSeams {
    // The end matching and its step control: the next trial into s.x[0].
    std::function<void(DriverSearch& s, int32_t* state, double limit, int trial_level, double exponent)> match_ends;
    // An upper estimate of the flow a branch can carry (lb/hr).
    std::function<double(double temperature, double pressure, BRANCH* record)> estimate_initial_flow;
    // The trial working files of copy `trial` replace those of copy `level`.
    std::function<void(int level, int trial)> restore_branch_copy;
    // The modeless progress dialog of a solution started from a data dialog.
    std::function<void(int progress)> show_progress;
    // 0 or more while a data dialog is open.
    std::function<int()> dialog_depth;
};
DriverSeams& driver_seams();
void reset_driver_seams();

int32_t solve_network(int end, void* window, int progress, int level, BRANCH* scratch, int32_t start_branch,
                      int32_t neighbour, int32_t link_a, int32_t link_b);
double initial_flow_guess(double density, double diameter, int state_code);
void mark_loop_flags(int32_t pass);

// The most serious closing message of the solutions since the last reset, for callers that run
// headless and must tell success from failure without reading the boxes.
enum class SolutionVerdict { Silent = 0, Converged = 1, Warning = 2, Error = 3 };
SolutionVerdict worst_solution_verdict();
// The most serious closing message of the calculation running now, or of the last one.
SolutionVerdict calculation_verdict();
// The message that not every input value was reached, and the verdict with it.
void report_values_not_reached();
void reset_solution_verdict();
// A pass of the Sequential method whose flow searches spent their allowance (see
// open_search_allowance): why the solution was ended, and the verdict with it.
void report_pass_not_finished();
// The status dialog's gauge while a pass runs, when the solution shows the dialog: the larger of
// the share of the iteration limit the passes have used and the share of its allowance that the
// pass's searches have spent.
void show_pass_search_progress(int percent);
// The closing messages of the solutions of the calculation that starts now wait for its end.
void hold_closing_messages();
// The end of a calculation: when `judge`, the given values are put back and the results of the
// part of the network joined to `start` checked; the held messages are shown, or, where the check
// fails, the message that not every value was reached, naming the place (drawn red). Returns the
// failure found.
struct SolutionFault;
SolutionFault close_solution_verdict(bool judge, int32_t start);

// Forgets what the solutions so far left in the solver (path splits, pass numbers, remembered
// flows, the solution's and the Matrix method's tables); the controls stay.
void forget_solution_state();

// Puts the driver (and the tee exchange, when it is built) behind the calculation entry's seams.
void install_network_solver();

// The one-shot initial flow of the command line (-G).
extern double CommandLineInitialFlow;
