// The Single Loop method on irregular meshes drawn the way others draw them (the seeded generator
// of sketch_drawing.h: branches numbered in any order and drawn either way round, tees and crosses
// entered by any of their legs, two or three supplies at given pressures, deliveries of given
// flows, junctions from 0 to 150 ft up), each written to a network file, read back and solved as
// netsolve solves it, every branch held to the Newton reference computed in the test.
#include "../demo/demo_fixture.h"
#include "../integration/sketch_drawing.h"

#include <string>

namespace {

using SingleLoopMeshes = DemoTest;
using namespace sketch;

struct MeshCase {
    unsigned seed;
    int branches;   // about that many (the generator comes within a tenth or so)
};

Drawn drawn_mesh(const MeshCase& c, Sketch& s) {
    s = irregular_mesh(c.seed, c.branches);
    const Style style{c.seed, c.seed % 2 == 1};
    EXPECT_GT(scale_deliveries(s, style, 30.0), 0.0) << s.name << ": no delivery flows the supplies can hold";
    return draw(s, style);
}

TEST_F(SingleLoopMeshes, IrregularMeshesMatchTheNewtonReference) {
    const MeshCase meshes[] = {
        {1, 10},  {2, 10},  {3, 10},  {4, 10},  {5, 20},  {6, 20},  {7, 20},  {8, 20},  {1, 30},
        {2, 30},  {3, 30},  {4, 30},  {5, 30},  {7, 30},  {8, 30},  {9, 30},  {10, 30}, {2, 40},
        {5, 40},  {7, 40},  {3, 60},  {4, 60},  {5, 60},  {8, 60},  {4, 100}, {6, 100},
        // Two whose walk reaches one junction by paths that all carry their flows already: the
        // flow left over there is taken away by moving a flow that reaches it.
        {1, 40},  {1, 100},
    };
    for (const MeshCase& c : meshes) {
        Sketch s;
        const Drawn d = drawn_mesh(c, s);
        solve_and_compare(d, reference_answer(s, d), HarnessMethod::SingleLoop);
    }
}

// Meshes the method does not solve yet. Each such solution ends within its bound of passes, says it
// did not converge and names the place; when these solve, they join the family above.
TEST_F(SingleLoopMeshes, MeshesTheMethodDoesNotSolveSaySo) {
    for (const MeshCase& c : {MeshCase{6, 30}, MeshCase{1, 150}}) {
        Sketch s;
        drawn_mesh(c, s);
        boxes->clear_log();
        const HarnessResult r = large_networks::solve_saved_network("C:\\PVN4TEMP\\SKETCH.NET", HarnessMethod::SingleLoop);
        EXPECT_EQ(r.exit_code, 1) << s.name << ": " << r.message;
        bool named = false;
        for (const auto& box : boxes->log())
            if (box.text.rfind("Not all input values were reached", 0) == 0 &&
                (box.text.find("Branch ") != std::string::npos || box.text.find("Tee ") != std::string::npos))
                named = true;
        EXPECT_TRUE(named) << s.name << " did not converge without naming the place";
    }
}

}  // namespace
