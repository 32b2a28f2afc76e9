// The Matrix method on larger water networks drawn the way others draw them (sketch_drawing.h):
// irregular meshes of about 300 branches from the seeded generator, a 20 by 20 grid and a ring
// main of 300 tees drawn with other numbers, ways round, legs and given ends than the project's
// builder gives them, each written to a network file, read back, solved as netsolve solves it and
// held to the Newton reference. Some seconds each: labelled "large" with the folder.
#include "../demo/demo_fixture.h"
#include "../integration/sketch_drawing.h"

namespace {

using DrawnLargeNetworks = DemoTest;
using namespace sketch;

// Six seeds of the mesh family at about 300 branches (270 to 280 as generated).
const unsigned kMeshSeeds[] = {1, 2, 3, 4, 5, 6};

TEST_F(DrawnLargeNetworks, IrregularMeshesOfThreeHundredBranchesMatchTheNewtonReference) {
    for (unsigned seed : kMeshSeeds) {
        Sketch s = irregular_mesh(seed, 300);
        const Style style{seed, seed % 2 == 1};
        ASSERT_GT(scale_deliveries(s, style, 30.0), 0.0) << s.name << ": no delivery flows the supplies can hold";
        const Drawn d = draw(s, style);
        solve_and_compare(d, reference_answer(s, d));
    }
}

TEST_F(DrawnLargeNetworks, AGridAndARingDrawnOtherwiseMatchTheNewtonReference) {
    for (const Sketch& s : {square_grid(20, true, true), ring_main(300, true, false)}) {
        const Drawn d = draw(s, Style{7, true});
        solve_and_compare(d, reference_answer(s, d));
    }
}

}  // namespace
