// Grids and ring mains by the Matrix method against an independent Newton reference: the sizes
// that solve in a few seconds (the larger ones are in tests/flownet/large, run by the release suite only).
#include "large_network_drawing.h"

namespace {

using LargeNetworks = DemoTest;
using namespace large_networks;

const Case kSmallCases[] = {
    {"10x10 grid of equal pipes, one supply", true, 10, false, false, false},
    {"10x10 grid of mixed pipes, two supplies, tee friction", true, 10, true, true, true},
    {"ring of 100 equal pipes, one supply", false, 100, false, false, false},
    {"ring of 100 mixed pipes, two supplies, tee friction", false, 100, true, true, true},
};

TEST_F(LargeNetworks, GridsAndRingsMatchTheNewtonReference) {
    for (const Case& c : kSmallCases) solve_case(c);
}

}  // namespace
