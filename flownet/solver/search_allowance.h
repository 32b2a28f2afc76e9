// The allowance of trials the Sequential method's flow searches may make.
#pragma once
#include <cstdint>

// The flow searches of the Sequential method nest: every trial of a search runs the searches
// beyond its path again, so a pass's trials grow as the iteration limit to the power of the
// nesting. The searches of one pass may make four times as many trials as two searches nested one
// in the other to the iteration limit (4 x 80 x 80 with the initial limit), those of one solution
// twice that: the two-loop ladders and rings the method solves take at most 11,000 trials in a
// pass and 35,000 in a solution. The driver opens a solution's allowance and each pass's (a search
// outside a solution opens one of its own). Once one is spent, each search makes one trial only,
// and the driver ends the solution after that pass, unconverged, and tells the user why.
void open_search_allowance();
void open_pass_search_allowance();
bool search_allowance_exhausted();
// The trials the searches have made since the solution's allowance was opened (0: none ran).
int64_t search_trials_made();
// The larger share of its allowance that the pass or the solution has spent, in percent (0 to 100).
int search_allowance_spent();
// One more trial of the searches; false once the pass or the solution has spent its allowance.
bool take_search_trial();
