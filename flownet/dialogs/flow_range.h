// The warning of value entry when an entered flow lies outside the limits of a component of the
// current branch (custom components, pumps, library pumps, flow-dependent components).
#pragma once
#include <string>

// 1 when the user refused the out-of-range flow (parameter id of the current-branch record was
// cleared), else 0.
int check_flow_range(int id);
// The limit (in the flow unit of the check) in the display unit of parameter id, "%f %s".
std::string flow_limit_text(double limit, double factor, int id);

// Hands the check to value entry.
void install_flow_range_seams();
