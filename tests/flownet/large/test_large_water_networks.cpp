// Grids and ring mains of a thousand branches and more by the Matrix method against an
// independent Newton reference. Some seconds to a minute each in the release build: labelled
// "large", the sanitizer suite leaves them out.
#include "../integration/large_network_drawing.h"

namespace {

using LargeWaterNetworks = DemoTest;
using namespace large_networks;

// In a 30x30 grid the flows of a thousandth of the largest drop a few millionths of a psi: the
// junctions' total pressures must be worked to better than a float's step (about 8e-6 psi near
// 95 psia), and each flow must have settled against itself, for these to come out right (with
// single precision the grid of equal pipes fed from one supply ended "did not converge").
const Case kLargeCases[] = {
    {"20x20 grid of mixed pipes, one supply, tee friction", true, 20, true, false, true},
    {"30x30 grid of equal pipes, one supply, tee friction", true, 30, false, false, true},
    {"30x30 grid of mixed pipes, one supply, tee friction", true, 30, true, false, true},
    {"30x30 grid of equal pipes, two supplies", true, 30, false, true, false},
    {"ring of 1000 equal pipes, two supplies, tee friction", false, 1000, false, true, true},
    {"ring of 1000 mixed pipes, one supply", false, 1000, true, false, false},
    {"ring of 3000 equal pipes, one supply", false, 3000, false, false, false},
};

TEST_F(LargeWaterNetworks, LargeGridsAndRingsMatchTheNewtonReference) {
    for (const Case& c : kLargeCases) solve_case(c);
}

}  // namespace
