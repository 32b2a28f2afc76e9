// The Single Loop method's corrections of loops that share branches. Each loop's correction, taken
// from its own velocity-head linearisation, moves the mismatches of every loop it shares branches
// with: two loops side by side, corrected in turn, handed the same mismatch back and forth for
// hundreds of passes. Every pass measures how the last corrections moved every loop's mismatch.
// Once the one-loop corrections no longer close in on the answer, a loop chosen again after it has
// been measured is corrected together with every other measured loop, from those measures, so that
// its correction no longer undoes theirs; a solution the one-loop corrections reach is left to them.
#pragma once
#include <cstdint>
#include <vector>

// One loop's correction of a pass: its entry and the flow (lb/hr) added round it.
struct LoopStep {
    int32_t loop = 0;
    double flow = 0;
};

// A solution starts with every loop unmeasured.
void reset_loop_coupling();

// The corrections to make after a pass whose loops registered their mismatches in the entries from
// `first` on, the method having chosen loop `chosen`: that loop's own correction, or (once they no
// longer close in, and the chosen loop has been measured) the corrections of all measured loops
// taken together. Notes them for the next pass to measure. Empty: no correction this pass.
std::vector<LoopStep> plan_loop_corrections(int32_t first, int32_t chosen);
