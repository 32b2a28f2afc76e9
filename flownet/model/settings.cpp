// The program-wide settings records and their resets.
#include "model/settings.h"

SolutionSettingsRecord SolutionSettings;
ProgramSettingsRecord ProgramSettings;

void reset_solution_settings() { SolutionSettings = SolutionSettingsRecord{}; }
void reset_program_settings() { ProgramSettings = ProgramSettingsRecord{}; }

int16_t flow_assumption_word() { return static_cast<int16_t>(ProgramSettings.gas_method); }
int16_t simple_flow_word() { return static_cast<int16_t>(ProgramSettings.simple_method); }
void apply_flow_assumption_words(int16_t flow_assumption, int16_t simple_flow) {
    if (flow_assumption == 0 || flow_assumption == 1) ProgramSettings.gas_method = flow_assumption;
    if (simple_flow >= 0 && simple_flow <= 2) ProgramSettings.simple_method = simple_flow;
}
