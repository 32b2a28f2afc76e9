// Carrying a flow that has just become known to where it must follow: the mass balance over the
// network's open ends (the last open end gets the flow that closes it), and the flow of a tee leg
// to the other legs on the same branch path and to the leg's partner element.
#pragma once
#include <cstdint>
#include <vector>

#include "solver/working_copy.h"

// Brings the free-end entry of element n (leg c for a tee or cross) up to date with its flow w,
// and, when exactly one open end still lacks its flow, gives that end the closing flow (a branch
// that receives it is calculated at once). The current branch is current again afterwards.
void exchange_node_values(int copy, int32_t n, int c, double w);

// The legs whose path number has the given magnitude, of every tee and cross of the ring that a
// look-up by its number finds (the legs of the element found), in ring order and leg order 1 to
// 4: the legs a flow on that path is handed round to, in the order it reaches them.
struct TeeLegOnPath {
    int32_t tee;
    int leg;
    bool operator==(const TeeLegOnPath&) const = default;
};
std::vector<TeeLegOnPath> tee_legs_on_path(int32_t magnitude);

// Gives flow w of leg c of tee t to every leg of a tee of the same group on the same path (with
// the sign of the path direction), and -w to the leg's partner element, which is then solved in
// propagation mode. Leaves t the current branch. Answers 0.
int propagate_tee_flow(int origin, int32_t t, int c, int copy, double w);
// The same after a load or store of t that left `arriving`, telling in `left` what its own last
// load or store of t left known (nothing known when it cannot tell).
int propagate_tee_flow_known(const KnownCopy& arriving, KnownCopy* left, int origin, int32_t t, int c, int copy,
                             double w);
