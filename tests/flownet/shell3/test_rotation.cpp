// Rotating elements of a network drawn as the editor leaves it: kinds, direction, legs, and the
// refusals for a connected element or one that holds the fluid.
#include "../demo/demo_fixture.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "netbuild/network_builder.h"
#include "shell/element_commands.h"

namespace {

using Rotation = DemoTest;

BranchSpec water_branch(const char* name) {
    BranchSpec s;
    s.name = name;
    s.fluid = water_fluid(60.0, 100.0);
    s.components = {pipe(4.026, 50.0)};
    s.volumetric_flow = 100.0;
    return s;
}

TEST_F(Rotation, KindsTurnAndLegsFollow) {
    struct Case {
        int kind;
        bool reverse;
        int expected_kind;
        bool direction_inverted;
        int legs[4];   // 0 free, -1 absent
    } cases[] = {
        {1, false, 2, false, {-1, 0, -1, 0}},
        {2, false, 1, true, {0, -1, 0, -1}},
        {1, true, 2, true, {-1, 0, -1, 0}},
        {2, true, 1, false, {0, -1, 0, -1}},
        {3, false, 6, false, {-1, 0, 0, 0}},
        {3, true, 5, false, {0, 0, -1, 0}},
        {6, false, 4, false, {0, -1, 0, 0}},
        {7, false, 7, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        begin_built_network();
        int32_t n = 0;
        if (c.kind <= 2) n = add_branch(water_branch("Lone"), 2, 2, c.kind == 1 ? Heading::East : Heading::South);
        else n = add_junction(c.kind, 2, 2);
        NetworkElement* e = find_element_by_number(n);
        ASSERT_NE(e, nullptr);
        e->fluid_state_defined = 0;   // a lone element; the fluid test is below
        const int32_t reversed = e->reversed;
        BranchFiles.NetworkModified = 0;
        EXPECT_EQ(rotate_element(e, c.reverse), RotateResult::Rotated) << c.kind;
        EXPECT_EQ(e->kind, c.expected_kind) << c.kind << (c.reverse ? " back" : "");
        EXPECT_EQ(e->reversed != reversed, c.direction_inverted) << c.kind << (c.reverse ? " back" : "");
        for (int leg = 0; leg < 4; ++leg) EXPECT_EQ(e->links[leg], c.legs[leg]) << c.kind << " leg " << leg + 1;
        EXPECT_EQ(BranchFiles.NetworkModified, 1);
    }
}

TEST_F(Rotation, ConnectedOrFluidHoldingElementsStay) {
    begin_built_network();
    const int32_t tee = add_junction(3, 2, 2);
    const int32_t supply = add_branch(water_branch("Supply"), 1, 2, Heading::East);
    join_adjacent_elements();
    NetworkElement* t = find_element_by_number(tee);
    EXPECT_EQ(rotate_element(t, false), RotateResult::Connected);
    EXPECT_EQ(t->kind, 3);

    begin_built_network();
    const int32_t lone = add_branch(water_branch("Lone"), 1, 1, Heading::East);
    define_network_fluid_state(lone, 1);
    NetworkElement* b = find_element_by_number(lone);
    EXPECT_EQ(rotate_element(b, false), RotateResult::HoldsFluid);
    EXPECT_EQ(b->kind, 1);
    EXPECT_EQ(rotate_element(nullptr, false), RotateResult::NothingSelected);
    (void)supply;
}

}  // namespace

#include "solver/branch_predicates.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {

// The solver's table of limiting link values keeps 800 links; further links are refused in order.
TEST(LinkValues, TableRefusesLinksPastItsRoom) {
    clear_remembered_loop_flows();
    for (int i = 1; i <= kRememberedLoopFlowsMax + 5; ++i)
        EXPECT_EQ(remember_loop_flow(i, -static_cast<double>(i)), i <= kRememberedLoopFlowsMax) << i;
    EXPECT_EQ(RememberedLoopFlows.count, kRememberedLoopFlowsMax);
    EXPECT_EQ(RememberedLoopFlows.paths.back(), kRememberedLoopFlowsMax);
    EXPECT_DOUBLE_EQ(RememberedLoopFlows.flows.front(), -1.0);
    clear_remembered_loop_flows();
}

}  // namespace

namespace {

using LinkValueNotes = DemoTest;

// The compressible calculation notes its limiting value for the link of the current branch or
// tee: a branch keeps it negated, a tee as it is, both with its sign, and the link keeps the value
// of smallest magnitude. With one numbered network nothing is noted.
TEST_F(LinkValueNotes, SmallestMagnitudeWithTheSignOfTheNoter) {
    struct Case {
        int32_t current;        // branch 3, or the tee renumbered 9001
        int paths;              // networks in the solver's table
        std::vector<float> calls;
        std::vector<double> stored;   // the table entry after each call (-127 none)
    } cases[] = {
        {3, 3, {5.0f, -3.0f, 4.0f}, {-5.0, 3.0, 3.0}},
        {9001, 3, {5.0f, 7.0f, -2.0f}, {5.0, 5.0, -2.0}},
        {3, 1, {5.0f}, {-127.0}},
        {3, 3, {-127.0f, 6.0f}, {-127.0, -6.0}},
    };
    for (const Case& c : cases) {
        begin_built_network();
        add_branch(water_branch("One"), 1, 1, Heading::East);
        add_branch(water_branch("Two"), 1, 3, Heading::East);
        const int32_t three = add_branch(water_branch("Three"), 1, 5, Heading::East);
        const int32_t tee = add_junction(3, 6, 6);
        ASSERT_EQ(three, 3);
        NetworkElement* t = find_element_by_number(tee);
        t->number = 9001;
        set_path_number(find_element_by_number(3), 1, 7);
        for (int leg = 1; leg <= 4; ++leg) set_path_number(t, leg, -7);   // the same link, seen from the tee
        clear_remembered_loop_flows();
        EquationTables.built = true;
        EquationTables.PathCount = c.paths;
        Network.CurrentElement = c.current;
        SolverControl.CurrentLeg = 2;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            note_element_value(c.calls[i]);
            if (c.stored[i] == -127.0) {
                EXPECT_EQ(RememberedLoopFlows.count, 0) << c.current << " call " << i;
                continue;
            }
            ASSERT_EQ(RememberedLoopFlows.count, 1) << c.current << " call " << i;
            EXPECT_DOUBLE_EQ(RememberedLoopFlows.flows[0], c.stored[i]) << c.current << " call " << i;
            EXPECT_EQ(std::abs(RememberedLoopFlows.paths[0]), 7);
            EXPECT_EQ(RememberedLoopFlows.branches[0], c.current);
        }
        EquationTables.built = false;
        EquationTables.PathCount = 0;
        Network.CurrentElement = 0;
        clear_remembered_loop_flows();
    }
}

}  // namespace
