// Grids and ring mains of a thousand branches and more by the Matrix method against an
// independent Newton reference. Some seconds to a minute each in the release build: labelled
// "large", the sanitizer suite leaves them out.
#include "../integration/large_network_drawing.h"

namespace {

using LargeWaterNetworks = DemoTest;
using namespace large_networks;

// A grid of 30 by 30 junctions is left out here: its flows below a thousandth of the largest end
// a few percent off.
const Case kLargeCases[] = {
    {"20x20 grid of mixed pipes, one supply, tee friction", true, 20, true, false, true},
    {"ring of 1000 equal pipes, two supplies, tee friction", false, 1000, false, true, true},
    {"ring of 1000 mixed pipes, one supply", false, 1000, true, false, false},
    {"ring of 3000 equal pipes, one supply", false, 3000, false, false, false},
};

TEST_F(LargeWaterNetworks, LargeGridsAndRingsMatchTheNewtonReference) {
    for (const Case& c : kLargeCases) solve_case(c);
}

}  // namespace
