// The training networks: built as the editor would leave them, with text items that explain and
// link items that lead from the contents to each lesson and back.
#include "netbuild/training_networks.h"

#include "netbuild/network_builder.h"

namespace {

// Inside diameters in inches, not nominal sizes.
constexpr double k4in = 4.026, k6in = 6.065;
// In psia; added to a gauge pressure, because the builder takes absolute ones.
constexpr double kAtmosphere = 14.696;

// World points of text items: one editor cell is 50 by 45 units.
constexpr int kLine = 30;

// Called last by each builder: the block is held by the first element, so one must already exist.
void describe(const char* name, const char* description) {
    set_network_description({name, description, "PVN4 training", "12/14/2026"});
}

void back_link(int y) { add_text_item("~TOC~Back to the contents~0~0", 60, y, 100); }

}  // namespace

// Pairs each network's file name with the function that builds it. A link item names its target
// without .NET, so renaming an entry here means changing the links to it as well.
const std::vector<TrainingNetwork>& training_networks() {
    static const std::vector<TrainingNetwork> all = {
        {"TOC.NET", build_training_contents},
        {"BRANCH.NET", build_training_branch_lesson},
        {"LOOP.NET", build_training_loop_lesson},
    };
    return all;
}

void build_training_contents() {
    begin_built_network();
    add_text_item("~|=PVN4 Training", 60, 20, 200);
    add_text_item("Right-click a blue lesson title to open it.", 60, 20 + 3 * kLine, 100);
    add_text_item("~BRANCH~1. One branch: fluid, pipe and end values~0~0", 80, 20 + 5 * kLine, 100);
    add_text_item("~LOOP~2. A looped network: tees and a ring main~0~0", 80, 20 + 7 * kLine, 100);
    describe("Training contents", "The lessons of the training; each lesson links back here.");
}

// A lone branch has no neighbour to join, so join_adjacent_elements is not called.
void build_training_branch_lesson() {
    begin_built_network();
    BranchSpec b{"Lesson 1 water line", water_fluid(60.0, 100.0), {pipe(k4in, 200.0), elbow(k4in, 2), gate_valve(k4in)}};
    // 14.696 + 60 = 74.696 psia, which the description text rounds to 74.7. The outlet pressure
    // and mass flow stay at -127, not given, and are left to the calculation.
    b.inlet_pressure = kAtmosphere + 60.0;
    b.volumetric_flow = 300.0;
    add_branch(b, 2, 4, Heading::East);
    add_text_item("~|=Lesson 1: one branch", 60, 20, 160);
    add_text_item("A branch holds its fluid, its components in the direction of flow and the values given at its ends.",
                  60, 20 + 2 * kLine, 100);
    add_text_item("Click the branch twice to see its components; press the calculation switch to solve it.", 60,
                  20 + 3 * kLine, 100);
    back_link(20 + 10 * kLine);
    describe("Lesson 1: one branch", "Water at 60 F through 200 ft of 4 in pipe, 300 gpm, 74.7 psia at the inlet.");
}

// build_looped_network joins the legs itself, so no joining call follows.
void build_training_loop_lesson() {
    begin_built_network();
    LoopSpec s;
    // Counts ring and spurs together: four corner tees, four ring branches between them and four
    // spurs, the first being the supply.
    s.branches = 8;
    s.ring_diameter = k6in;
    s.spur_diameter = k4in;
    s.first_col = 2;
    s.first_row = 4;
    build_looped_network(s);
    add_text_item("~|=Lesson 2: a looped network", 60, 20, 160);
    add_text_item("Tees join the branches of a ring main; the network solution balances the flows around the loop.",
                  60, 20 + 2 * kLine, 100);
    back_link(20 + 4 * kLine);
    describe("Lesson 2: a looped network", "A ring main of eight branches fed from one supply.");
}
