// Loop flow adjustment of the Single Loop and Matrix methods: after each pass, the loop whose
// registered mismatch is largest (now and then a random one) gets a flow correction from a
// velocity-head linearisation; the same code keeps the loop status bars, takes back half of an
// overshooting correction, and decides whether the iteration goes on, stops, or asks the user.
#pragma once
#include <cstdint>

#include "solver/solution_tables.h"

// Linearisation choice 1, 2 or 3 (command-line option -A).
extern int32_t SolverMethod;

struct LoopAdjustState {
    // Entries that received the last correction, one bit each (any entry of the table may).
    uint16_t corrected[(kSolutionEntries + 15) / 16] = {};
    int32_t reversed_end = 0;       // the last correction of entry 0 was subtracted
};
extern LoopAdjustState LoopAdjust;
void reset_loop_adjust();

void adjust_specified_values(int32_t first, int32_t* end, int32_t* pass);
// The flow correction (lb/hr) the velocity-head linearisation gives loop `c` for its registered
// mismatch, -127 when it gives none; `base` receives the first entry the correction reaches.
double loop_correction_flow(int32_t first, int32_t c, int32_t* base);
// The corrections of one pass: the marks of the last ones cleared, then each loop's change added
// to the flows of the entries that belong to it (from entry `base` on).
void begin_loop_corrections();
void correct_loop(int32_t c, int32_t base, double W, int32_t end);
void update_loop_status_values(int32_t first);
void halve_solution_steps();
void ask_refine_solution(double error, int32_t* question_done, int32_t* pass, int32_t max_iterations, int kind);
void relative_step(double K, double velocity, double diameter);
