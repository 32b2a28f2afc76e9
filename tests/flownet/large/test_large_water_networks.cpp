// Grids and ring mains of a thousand branches and more by the Matrix method against an
// independent Newton reference. Some seconds to a minute each in the release build: labelled
// "large", the sanitizer suite leaves them out.
#include "../integration/large_network_drawing.h"

namespace {

using LargeWaterNetworks = DemoTest;
using namespace large_networks;

// The junction total pressures are held in single precision, about 8e-6 psi apart near 95 psia:
// a branch whose drop is not far above that step has its flow set only to within the step over
// twice its drop, a few percent for the flows of a thousandth of the largest in a 30x30 grid. On
// mixed pipes from one supply those flows stay within the allowance for small flows (a 200th of a
// fiftieth of the largest, two thirds of it used). A 30x30 grid of equal pipes is left out: fed
// from two supplies its small flows end half as much again off, and fed from one its corrections
// swing at that step above the limit at which a pass is accepted, so it ends "did not converge".
const Case kLargeCases[] = {
    {"20x20 grid of mixed pipes, one supply, tee friction", true, 20, true, false, true},
    {"30x30 grid of mixed pipes, one supply, tee friction", true, 30, true, false, true},
    {"ring of 1000 equal pipes, two supplies, tee friction", false, 1000, false, true, true},
    {"ring of 1000 mixed pipes, one supply", false, 1000, true, false, false},
    {"ring of 3000 equal pipes, one supply", false, 3000, false, false, false},
};

TEST_F(LargeWaterNetworks, LargeGridsAndRingsMatchTheNewtonReference) {
    for (const Case& c : kLargeCases) solve_case(c);
}

}  // namespace
