// The commands on the current branch's data and on the workspace: the fluid, hardware, flow,
// description and unit dialogs, the clear commands, closing the branch view, a branch or the
// whole network, and recalculating the results of every branch.
#pragma once
#include "model/branch.h"

// The branch in its network (the calculation of the network window's current branch).
void calculate_current_branch();

// Closes the network: every working file removed, the workspace emptied, an empty branch 1.
void CmResetBranch();
// Clears the current branch (retitle 1: the main title is set again).
void close_branch_view(int retitle);

// The fluid dialogs (2800 to 2803, 8001); false when the command ended without a change.
bool CmFluid(int command);
void CmFluidDatabase();
void CmHardware();
void CmFlows();
void CmDescription();
void CmUnitConversion();

void CmClearFluid();
void CmClearHardware();
void CmClearFlow();
void CmClearSize();
void CmClearDescription();
void CmClearAll();
void CmResetResults();

void CmCloseAll();
void CmCloseBranch();
