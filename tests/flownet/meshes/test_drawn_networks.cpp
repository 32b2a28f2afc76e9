// The Matrix method on water networks drawn the way others draw them (sketch_drawing.h): the
// smallest networks that once ran off, irregular meshes from the seeded generator, and grids and
// rings drawn with other numbers, other ways round, other legs and other given ends than the
// project's builder gives them. Each is written to a network file, read back and solved as
// netsolve solves it, and every branch is held to the Newton reference. The meshes of 300
// branches and a larger grid and ring are in tests/flownet/large.
#include "../demo/demo_fixture.h"
#include "../integration/sketch_drawing.h"

namespace {

using DrawnNetworks = DemoTest;
using namespace sketch;

// Four tees in a bridge (two loops) fed from one given pressure with one given delivery: the
// supply's flow is fixed by the delivery, so nothing but the loops is left to correct. And two
// tees joined by two branches side by side, on the way from one given pressure to another.
Sketch bridge() {
    Sketch s;
    s.name = "bridge of four tees, one supply, one delivery";
    for (int k = 0; k < 4; ++k) s.nodes.push_back({0.0, 10.02, -127, -127});
    const double lengths[5] = {750, 600, 550, 700, 620};
    const int ends[5][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}};
    for (int k = 0; k < 5; ++k) s.branches.push_back({ends[k][0], ends[k][1], 10.02, {{lengths[k], 0.00015}}});
    add_free_end(s, 0, 10.02, 150.0, 165.0, -127, true);
    add_free_end(s, 3, 10.02, 2400.0, -127, 1500.0, false);
    return s;
}

Sketch parallel_pair() {
    Sketch s;
    s.name = "two tees joined by two branches side by side, two given pressures";
    for (int k = 0; k < 4; ++k) s.nodes.push_back({0.0, 10.02, -127, -127});
    s.branches.push_back({0, 1, 10.02, {{751, 0.00015}}});
    s.branches.push_back({0, 2, 10.02, {{597, 0.00015}}});
    s.branches.push_back({1, 3, 10.02, {{547, 0.0005}}});
    s.branches.push_back({2, 3, 10.02, {{624, 0.00015}}});
    s.branches.push_back({2, 3, 10.02, {{794, 0.00015}, {756, 0.0005}, {566, 0.00015}}});
    add_free_end(s, 0, 10.02, 150.0, 165.0, -127, true);
    add_free_end(s, 1, 10.02, 2387.0, 150.0, -127, false);
    return s;
}

TEST_F(DrawnNetworks, TheSmallestNetworksThatRanOffMatchTheNewtonReference) {
    for (const Sketch& s : {bridge(), parallel_pair()})
        for (unsigned seed : {1u, 2u, 3u}) {
            const Drawn d = draw(s, Style{seed, seed == 2});
            solve_and_compare(d, reference_answer(s, d));
        }
}

// Seeds and sizes of the mesh family here: four seeds at each of six sizes (about that many
// branches each; the generator comes within a tenth or so). Seed 22 at 160 branches is one of the
// meshes the method does not solve (below).
struct MeshCase {
    unsigned seed;
    int branches;
};
const MeshCase kMeshes[] = {
    {1, 10},  {2, 10},  {3, 10},  {4, 10},  {5, 20},  {6, 20},  {7, 20},  {8, 20},  {9, 40},   {10, 40},  {11, 40},  {12, 40},
    {13, 60}, {14, 60}, {15, 60}, {16, 60}, {17, 100}, {18, 100}, {19, 100}, {20, 100}, {21, 160}, {23, 160}, {24, 160}, {25, 160},
};

Drawn drawn_mesh(const MeshCase& c, Sketch& s) {
    s = irregular_mesh(c.seed, c.branches);
    const Style style{c.seed, c.seed % 2 == 1};
    EXPECT_GT(scale_deliveries(s, style, 30.0), 0.0) << s.name << ": no delivery flows the supplies can hold";
    return draw(s, style);
}

TEST_F(DrawnNetworks, IrregularMeshesMatchTheNewtonReference) {
    for (const MeshCase& c : kMeshes) {
        Sketch s;
        const Drawn d = drawn_mesh(c, s);
        solve_and_compare(d, reference_answer(s, d));
    }
}

// Meshes the method does not solve: a junction high above its neighbours, whose branches carry
// flows the passes set from both its sides, swings between two corrections (see the README). A
// solution that ends so says it did not converge; when these solve, they join the family above.
TEST_F(DrawnNetworks, MeshesTheMethodDoesNotSolveSaySo) {
    for (const MeshCase& c : {MeshCase{37, 100}, MeshCase{22, 160}}) {
        Sketch s;
        drawn_mesh(c, s);
        const HarnessResult r = large_networks::solve_saved_network("C:\\PVN4TEMP\\SKETCH.NET");
        EXPECT_EQ(r.exit_code, 1) << s.name << ": " << r.message;
    }
}

struct ShapeCase {
    bool grid;
    int size;   // junctions a side of a grid; tees round a ring
    bool mixed, tee_friction;
    unsigned seed;
};
const ShapeCase kShapes[] = {
    {true, 4, false, false, 1}, {true, 4, true, true, 2}, {true, 7, true, false, 3}, {true, 10, false, true, 4},
    {false, 8, false, false, 5}, {false, 8, true, true, 6}, {false, 50, true, false, 7},
};

TEST_F(DrawnNetworks, GridsAndRingsDrawnOtherwiseMatchTheNewtonReference) {
    for (const ShapeCase& c : kShapes) {
        const Sketch s = c.grid ? square_grid(c.size, c.mixed, c.tee_friction) : ring_main(c.size, c.mixed, c.tee_friction);
        const Drawn d = draw(s, Style{c.seed, c.seed % 2 == 0});
        solve_and_compare(d, reference_answer(s, d));
    }
}

}  // namespace
