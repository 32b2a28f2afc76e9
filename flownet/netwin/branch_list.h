// The network window's helpers on the current-branch list: the edits it shares with the solver
// (reversal, tee-leg items, the kind being placed) and the prompt for a branch's inlet elevation.
#pragma once
#include <functional>
#include <string>

#include "solver/branch_edits.h"

// The one-value dialog for the inlet elevation: returns 1 when the user accepted ("&Use").
struct ValueEntryState {
    int parameter = 12;
    int unit_row = 0;
    std::string prompt;
    std::string value_text;
    std::string unit_text;
};
extern ValueEntryState ValueEntry;
// The modal dialog on resource 200; the window layer installs it, tests script it. Without it
// the entry is cancelled.
extern std::function<int(ValueEntryState& state)> run_value_dialog;
int enter_branch_elevation();
