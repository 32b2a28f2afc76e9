// The look over a solved branch for conditions the engineer must know about (choked flow,
// results outside a correlation's or catalogue's range, control valves and pumps that cannot do
// their job, two-phase water, unmodelled size changes), with the error mark that draws the
// branch red and the messages the user asked for.
#pragma once
#include <cstdint>

// Flags the calculations leave for the check.
struct CalculationFlagsRecord {
    int viscosity_estimated = 0;
    int flow_dependent_range = 0;   // 1 below, 2 above
    int pump_range = 0;             // 1 below, 2 above
    int size_range = 0;             // 1 below, 2 above
    int pump_pressure_exceeded = 0;
    int no_solution = 0;
};
extern CalculationFlagsRecord CalculationFlags;
// 0 show messages (default), 1 mark only, 2 mark and show (or say there is nothing).
extern int status_check_mode;
void reset_status_check_state();
// The branches the checks since the last reset found with a pressure below absolute zero: such
// figures are shown only to help correct the model, and are no solution.
int absolute_zero_branches();
void reset_absolute_zero_branches();
// The walk over a solved network begins: its first branch below absolute zero is named again.
void begin_status_walk();

void branch_status_check();
