// What a network solution starts from: the reference branch it is solved from, the flow the
// balance over the open ends fixes, and the paths' flags before the first pass.
#pragma once
#include <cstdint>

struct NetworkElement;

// The reference branch, the neighbour at its reference end and that end (1 inlet, 2 outlet), and
// the tee and leg it is joined to there.
struct Reference {
    int32_t branch = 0, neighbour = 0, end = 1, link_a = 0, link_b = 0;
};

// The reference scan among the branches of pass `pass`: the branch with the highest known end
// pressure from which the network can be solved (false when none). `candidate` tells whether a
// branch the network can be solved from was found at all.
bool scan_reference(int level, int32_t pass, Reference& ref, bool& candidate);

// The reference's flow as the mass balance over the open ends fixes it, kNotSet when it does not.
double balance_fixed_flow(const NetworkElement* ref_element, int trial);
