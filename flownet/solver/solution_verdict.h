// How a network solution ended, as the driver asks it: the given end values noted as it starts,
// whether a pass of the Matrix method has earned acceptance, and the closing message.
#pragma once
#include <cstdint>

// Notes the end pressures and flows the user gave, as a solution starts (copy `level`).
void record_given_ends(int level);
// What a finished Matrix pass has earned, judged on its own working files at copy `copy`.
bool matrix_pass_earned(int copy);
// Whether the simultaneous correction just made moved no path flow by more than ten solution
// tolerances of that flow.
bool matrix_flows_settled();
// The closing message of the outermost solution, from entry 0's final mismatch and the largest.
void tell_user(double entry0_error);
