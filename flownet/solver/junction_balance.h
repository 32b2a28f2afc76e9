// The Single Loop method's closure by flow balance. Its walk gives every tee it solves the flow
// left over by the legs already set, so the junctions it solves balance as they are met; a junction
// whose every leg is reached by a path already carrying its flow (the last tee of a looped cluster
// reached through one branch, or the one tee of a grid where the supply's flow and the flows to the
// given ends all meet) keeps what the starting flows left over. The loop corrections move flows
// round loops and never change it, and no loop's mismatch measures it: the solution settled every
// loop and still failed the junction check. The flows that no loop correction moves (the supply's,
// or the flow into such a cluster) are what it depends on: after each pass one of them is moved by
// the junction's imbalance, measured pass by pass.
#pragma once
#include <cstdint>

// A solution starts with nothing measured.
void reset_junction_balance();

// After a pass whose results are in the working files of copy `copy`: moves one flow by what is
// left over at the junction that balances worst (the flows no loop correction moves from entry
// `first` on are tried first, each kept once a pass shows it reaches that junction). Element
// `current` is current at copy `current_copy` again on return.
void close_junction_balance(int32_t first, int copy, int32_t current, int current_copy);
