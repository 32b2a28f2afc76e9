// Rotating elements of a network drawn as the editor leaves it: kinds, direction, legs, and the
// refusals for a connected element or one that holds the fluid.
#include "../demo/demo_fixture.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_builder.h"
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

namespace {

// The solver's table of limiting link values keeps 800 links; further links are refused in order.
TEST(LinkValues, TableRefusesLinksPastItsRoom) {
    clear_remembered_loop_flows();
    for (int i = 1; i <= kRememberedLoopFlowsMax + 5; ++i) remember_loop_flow(i, -static_cast<double>(i));
    EXPECT_EQ(RememberedLoopFlows.count, kRememberedLoopFlowsMax);
    EXPECT_EQ(RememberedLoopFlows.paths.back(), kRememberedLoopFlowsMax);
    EXPECT_DOUBLE_EQ(RememberedLoopFlows.flows.front(), -1.0);
    clear_remembered_loop_flows();
}

}  // namespace
