// The calculation entry on a lone branch, the preparation of a network's fluid state and the
// branch predicates.
#include "solver_fixture.h"

#include "model/ext_file_name.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/preparation.h"

#include <cstring>

namespace {

class CalcEntryTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        // A fake branch solver: 10 psi lost along the branch, the flow carried through.
        solver_seams().solve_branch = [this](void*, BRANCH* head, int, int) {
            ++solves;
            set_param(head, 26, get_param(head, 1) - 10.0);
            set_param(head, 38, get_param(head, 13));
            return 0;
        };
    }
    int solves = 0;
};

TEST_F(CalcEntryTest, LoneBranchIsSolvedThroughTheEntry) {
    make_current_branch({100});
    Network.CurrentElement = 1;
    set_param(&current_branch_head, 1, 150.0);
    current_branch_head.status[1] = kStatusGiven;
    set_param(&current_branch_head, 13, 3600.0);
    current_branch_head.status[13] = kStatusGiven;
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_EQ(solves, 1);
    EXPECT_DOUBLE_EQ(get_param(&current_branch_head, 26), 140.0);
    EXPECT_DOUBLE_EQ(get_param(&current_branch_head, 38), 3600.0);
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
    EXPECT_EQ(SolverControl.StopRequest, 0);
    EXPECT_EQ(SolverControl.CalcNesting, 0);
    EXPECT_EQ(SolverControl.SolveButtonsSwapped, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
    EXPECT_GT(SolverControl.InvalidateCount, 0);
    EXPECT_FALSE(working_file_exists(1, 0));   // a lone branch ends before anything is stored
    EXPECT_EQ(Network.CurrentElement, 1);
}

TEST_F(CalcEntryTest, StopRequestEndsAtOnceAndNoBranchNumberDoesNothing) {
    make_current_branch({100});
    Network.CurrentElement = 0;
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_EQ(solves, 0);
    Network.CurrentElement = 1;
    SolverControl.StopRequest = 1;
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_EQ(solves, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

TEST_F(CalcEntryTest, BlockedBranchRegistersNothingOutsideASolution) {
    make_current_branch({200});
    current_branch_head.next->sub_kind = 60;   // a check valve
    Network.CurrentElement = 1;
    set_param(&current_branch_head, 13, 0.0);
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_EQ(solves, 0);   // blocked: not solved
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
    EXPECT_EQ(SolverControl.CalcNesting, 0);
}

TEST_F(CalcEntryTest, FluidStateGoesToEveryBranchAndLeg) {
    add_element(1, 1, {0, -1, 9999, -1});
    add_element(3, 9999, {1, 2, 3, -1});
    add_element(1, 2, {9999, -1, 0, -1});
    add_element(1, 3, {9999, -1, 0, -1})->fluid_state_defined = 1;
    BRANCH* h = load(3);
    set_param_int(h, 114, 3);
    h->fluid_state_code = 7;   // another field: the walk must neither read nor spread it
    set_param(h, 0, 70.0);
    set_param(h, 3, 62.3);
    set_param(h, 5, 0.98);
    set_ext_file_name_part(h, 1, "WATER");
    store_branch(3, 0);
    SolverControl.CalculationsEnabled = 0;
    load(1);
    propagate_fluid_state();
    EXPECT_EQ(WalkState.FluidStateSource, 3);
    EXPECT_EQ(Network.CurrentElement, 1);
    for (int b : {1, 2}) {
        h = load(b);
        // The liquid flow type the value completion keys on; losing it leaves every pipe
        // without a pressure drop while the network is solved.
        EXPECT_EQ(get_param_int(h, 114), 3) << b;
        EXPECT_EQ(h->fluid_changed, 0) << b;
        EXPECT_NE(h->fluid_state_code, 7) << b;
        EXPECT_DOUBLE_EQ(get_param(h, 0), 70.0) << b;
        EXPECT_DOUBLE_EQ(get_param(h, 3), 62.3) << b;
        EXPECT_STREQ(get_ext_file_name_part(h, 1), "WATER") << b;
    }
    load(9999);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(get_param_int(branch_item(k), 114), 3) << k;
        EXPECT_DOUBLE_EQ(get_param(branch_item(k), 0), 70.0) << k;
    }
    EXPECT_EQ(SolverControl.SolveActive, 0);
}

// Switching calculations on prepares the network first: every branch is calculated from its
// starting flow with a solution active, aiming at the end pressure the user gave. A branch that
// misses it (its components give another pressure at that flow) must leave the given pressure as
// typed, or the solution that follows aims at the first miss instead.
TEST_F(CalcEntryTest, TheStartingFlowsLeaveTheGivenEndPressuresAsTyped) {
    // The components at the starting flow: 10 psi lost from a known inlet, 20 psi from a known
    // outlet (the flow is not yet the one that makes the two agree); a given end that is set stays.
    solver_seams().solve_branch = [](void*, BRANCH* head, int, int) {
        auto open = [head](int id) { return head->status[id] != kStatusGiven || !is_set(get_param(head, id)); };
        if (is_set(get_param(head, 1))) {
            if (open(26)) set_param(head, 26, get_param(head, 1) - 10.0);
        } else if (open(1)) {
            set_param(head, 1, get_param(head, 26) + 20.0);
        }
        set_param(head, 38, get_param(head, 13));
        return 0;
    };
    const struct {
        int given, other;
        double typed, known;
    } cases[] = {{26, 1, 50.0, 100.0}, {1, 26, 150.0, 100.0}};
    for (const auto& c : cases) {
        reset_network();
        add_element(1, 1, {0, -1, 0, -1})->fluid_state_defined = 1;
        BRANCH* h = load(1);
        set_param_int(h, 114, 3);
        set_param(h, 0, 70.0);
        set_param(h, 3, 62.3);
        set_param(h, 5, 0.98);
        set_ext_file_name_part(h, 1, "WATER");
        set_param(h, c.given, c.typed);
        h->status[c.given] = kStatusGiven;
        set_param(h, c.other, c.known);
        set_param(h, 13, 3600.0);
        store_branch(1, 0);
        SolverControl.CalculationsEnabled = 1;
        load(1);
        propagate_fluid_state();
        h = load(1);
        EXPECT_EQ(get_param(h, c.given), c.typed) << "parameter " << c.given;
        EXPECT_EQ(h->status[c.given], kStatusGiven) << "parameter " << c.given;
        EXPECT_EQ(SolverControl.SolveActive, 0);
    }
}

TEST_F(CalcEntryTest, FluidSourceWithCodeZeroPreparesNothing) {
    add_element(1, 1, {0, -1, 2, -1})->fluid_state_defined = 1;
    add_element(1, 2, {1, -1, 0, -1});
    BRANCH* h = load(1);
    set_param_int(h, 114, 0);
    set_param(h, 0, 70.0);
    store_branch(1, 0);
    load(1);
    propagate_fluid_state();
    h = load(2);
    EXPECT_FALSE(is_set(get_param(h, 0)));
    EXPECT_EQ(SolverControl.SolveActive, 0);
}

TEST_F(CalcEntryTest, BranchPredicates) {
    make_current_branch({1300});
    BRANCH* valve = current_branch_head.next;
    valve->sub_kind = 320;
    EXPECT_EQ(has_control_valve(&current_branch_head, 2), 1);
    EXPECT_EQ(has_control_valve(&current_branch_head, 0), 0);
    EXPECT_EQ(has_control_valve(&current_branch_head, 1), 1);
    valve->kind = 200;
    valve->opening = 50;   // partly open counts as shut
    EXPECT_EQ(branch_has_shut_component(), 1);
    valve->opening = 100;
    valve->sub_kind = 70;
    set_param(&current_branch_head, 13, 1e-12);
    EXPECT_EQ(check_valve_blocks_branch(), 0);   // strictly below 1e-12
    set_param(&current_branch_head, 13, 0.0);
    EXPECT_EQ(check_valve_blocks_branch(), 1);
    make_current_branch({});
    EXPECT_EQ(branch_has_shut_component(), 0);
}

TEST_F(CalcEntryTest, RecalculationWithoutRegisteringLeavesTheTables) {
    make_current_branch({100});
    SolverControl.SolveActive = 1;
    current_branch_head.limited_flow = 1;
    set_param(&current_branch_head, 38, 500.0);
    EXPECT_EQ(recalculate_branch(&current_branch_head, 0), 0);
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
    EXPECT_EQ(recalculate_branch(&current_branch_head, 1), 1);
    EXPECT_DOUBLE_EQ(SolutionTables.error[0], 500.0);
    EXPECT_EQ(SolutionTables.state[0], 2);
}

}  // namespace

namespace {

class LoopStepTest : public SolverTest {};

TEST_F(LoopStepTest, RememberedFlowIsUsedOnceWithTheTrialSign) {
    add_element(1, 1, {0, -1, 2, -1});
    add_element(1, 2, {1, -1, 0, -1});
    set_path_number(find_element_by_number(1), 1, 4);
    load(1);
    clear_remembered_loop_flows();
    remember_loop_flow(-4, 300.0);
    float flow = -500.0f;
    element_loop_step(&flow, 1, 0);
    EXPECT_FLOAT_EQ(flow, -300.0f);
    EXPECT_FALSE(is_set(RememberedLoopFlows.flows[0]));
    element_loop_step(&flow, 1, 0);   // used up: nothing more
    EXPECT_FLOAT_EQ(flow, -300.0f);
}

TEST_F(LoopStepTest, PumpOnlyLoopTurnsTheTrialFlow) {
    add_element(1, 1, {0, -1, 2, -1});
    add_element(1, 2, {1, -1, 0, -1});
    set_path_number(find_element_by_number(1), 1, 3);
    load(1);
    clear_remembered_loop_flows();
    set_loop_flag(3, 2);
    float flow = 50.0f;   // leg 3 leads into branch 2 at its inlet: forward
    element_loop_step(&flow, 3, 0);
    EXPECT_FLOAT_EQ(flow, -1000.0f);
    flow = 50.0f;
    element_loop_step(&flow, 3, 1);   // the pump rule is off
    EXPECT_FLOAT_EQ(flow, 50.0f);
    set_loop_flag(3, 3);              // a known flow in the loop too
    element_loop_step(&flow, 3, 0);
    EXPECT_FLOAT_EQ(flow, 50.0f);
}

}  // namespace
