// The program-wide settings records and their resets.
#include "model/settings.h"

#include <cmath>

SolutionSettingsRecord SolutionSettings;
ProgramSettingsRecord ProgramSettings;

void reset_solution_settings() { SolutionSettings = SolutionSettingsRecord{}; }

float allowed_solution_tolerance(double value) {
    if (!(value >= kMinSolutionTolerance)) return kMinSolutionTolerance;   // NaN included
    // Compared as double, so a huge value is capped before the cast could overflow. Both ends are
    // floats, so rounding in the cast cannot leave the range.
    return value > kMaxSolutionTolerance ? kMaxSolutionTolerance : static_cast<float>(value);
}

float allowed_iteration_limit(double value) {
    if (!(value >= 0.0)) return 0.0f;
    // Fractions are cut, not rounded: 12.9 becomes 12, and 10000.5 becomes 10000.
    return value > kMaxIterationLimit ? kMaxIterationLimit : static_cast<float>(std::trunc(value));
}

// Accepts what the two functions above can return. NaN fails the comparisons, and 12.5 iterations
// fails the whole-number test.
bool solution_settings_allowed(float tolerance, float iterations) {
    return tolerance >= kMinSolutionTolerance && tolerance <= kMaxSolutionTolerance && iterations >= 0.0f &&
           iterations <= kMaxIterationLimit && iterations == std::trunc(iterations);
}
void reset_program_settings() { ProgramSettings = ProgramSettingsRecord{}; }

int16_t flow_assumption_word() { return static_cast<int16_t>(ProgramSettings.gas_method); }
int16_t simple_flow_word() { return static_cast<int16_t>(ProgramSettings.simple_method); }
// Each word is judged alone: (1, 7) sets gas_method to 1 and leaves simple_method unchanged.
void apply_flow_assumption_words(int16_t flow_assumption, int16_t simple_flow) {
    if (flow_assumption == 0 || flow_assumption == 1) ProgramSettings.gas_method = flow_assumption;
    if (simple_flow >= 0 && simple_flow <= 2) ProgramSettings.simple_method = simple_flow;
}
