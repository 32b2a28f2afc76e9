// The calculation entry in a network: tee size refusal, propagation through a changed tee end,
// targets while a solution runs, the nesting limit and the post-solution warning.
#include "solver_fixture.h"

#include "solver/calc_entry.h"
#include "solver/preparation.h"

namespace {

// Runs the calculation entry and the steps around it on one small network, a branch feeding a tee
// with two branches behind it. SetUp installs a solver that takes 10 psi off a known inlet and
// logs the element number in solved, which shows which branches were calculated and in what order.
// Tests edit an element by loading it, changing it and storing it before they load another. Solver
// control and walk depth are global state, so many tests also check that these return to their
// starting values. Most later fixtures reuse this network, while StartFlowTest builds a branch of
// its own.
class NetworkCalcTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        solver_seams().solve_branch = [this](void*, BRANCH* head, int, int) {
            solved.push_back(Network.CurrentElement);
            // Without a known inlet the outlet is left alone, yet the call is still logged and
            // reports success.
            if (is_set(get_param(head, 1))) set_param(head, 26, get_param(head, 1) - 10.0);
            return 0;
        };
        // Branch 1 - tee A (9999) - branches 2 and 3, every pipe 6 inches.
        add_element(1, 1, {0, -1, 9999, -1});
        add_element(3, 9999, {1, 2, 3, -1});
        add_element(1, 2, {9999, -1, 0, -1});
        add_element(1, 3, {9999, -1, 0, -1});
        for (int b : {1, 2, 3}) {
            BRANCH* h = load(b);
            // Both size parameters are equal on every pipe, so the tee passes the size check until
            // a test changes one of them.
            set_param(h->next, 11, 6.065);
            set_param(h->next, 36, 6.065);
            store_branch(b, 0);
        }
    }
    std::vector<int32_t> solved;
};

TEST_F(NetworkCalcTest, TeeWithUnmodelledSizeChangeIsRefused) {
    BRANCH* h = load(2);
    // The odd size is on branch 2 while the calculation starts from branch 1. The refusal must
    // therefore come from a look at the tee before any branch is solved.
    set_param(h->next, 11, 4.026);
    store_branch(2, 0);
    load(1);
    calculate_branch(0, nullptr, 0, 0, 0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Error");
    EXPECT_NE(boxes->log()[0].text.find("One or more tees have unmodelled size changes"), std::string::npos);
    EXPECT_EQ(SolverControl.PaintMode, 11);
    EXPECT_TRUE(solved.empty());
    EXPECT_EQ(SolverControl.CalcNesting, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
    EXPECT_EQ(Network.CurrentElement, 1);
}

TEST_F(NetworkCalcTest, ChangedTeeEndCalculatesTheNeighbour) {
    int exchanges = 0;
    solver_seams().exchange_tee_end_values = [&](int, int end, int, void*, int, BRANCH*, int32_t, int32_t* leg) {
        ++exchanges;
        // Only the first exchange, and only at end 2, reports a change. A seam that reported one
        // on every call could keep sending the calculation on to branch 2.
        if (end != 2 || exchanges > 1) return 0;
        load(2);   // the tee passed the values on into branch 2
        *leg = 1;
        return 1;
    };
    BRANCH* h = load(1);
    set_param(h, 1, 100.0);
    h->status[1] = kStatusGiven;
    store_branch(1, 0);
    load(1);
    calculate_branch(0, nullptr, 0, 0, 0);
    ASSERT_GE(solved.size(), 2u);
    // Branch 1 is solved first, then branch 2, which the seam left loaded. The entry must still
    // come back to branch 1 at the end.
    EXPECT_EQ(solved[0], 1);
    EXPECT_EQ(solved[1], 2);
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_DOUBLE_EQ(get_param(load(1), 26), 90.0);   // stored at copy 0
    EXPECT_EQ(SolverControl.CalcNesting, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
    EXPECT_EQ(SolverControl.StopRequest, 0);
}

TEST_F(NetworkCalcTest, TargetWhileASolutionRuns) {
    struct Case {
        const char* name;
        bool inlet_given, outlet_given;
        double outlet;
        bool registered;
        double error;
    };
    // The fake solver loses 10 psi: an outlet given as 85 is missed by (90 - 85) / 85.
    const Case cases[] = {
        {"both pressures given: no target", true, true, 85.0, false, 0},
        {"inlet given: the inlet is the target, not computed", true, false, 85.0, false, 0},
        {"outlet given: the outlet is the target", false, true, 85.0, true, (90.0 - 85.0) / 85.0},
    };
    for (const auto& c : cases) {
        // Emptying the tables for each case makes entry 0 the next free one, so a target left by
        // an earlier case cannot be taken for a new one.
        reset_solution_tables();
        SolverControl.SolveActive = 1;
        BRANCH* h = load(1);
        set_param(h, 1, 100.0);
        set_param(h, 26, c.outlet);
        set_param(h, 13, 1000.0);
        h->status[1] = c.inlet_given ? kStatusGiven : kStatusComputed;
        h->status[26] = c.outlet_given ? kStatusGiven : kStatusComputed;
        store_branch(1, 0);
        load(1);
        // In the last case the solver turns the inlet of 100 into 90 against a typed 85. The error
        // is relative to the target, 5 / 85 or about 0.0588, and the reference value stays at the
        // typed 85.
        calculate_branch(1, nullptr, 0, 0, 0);
        const bool any = is_set(SolutionTables.error[0]);
        if (c.registered) {
            EXPECT_TRUE(any) << c.name;
            EXPECT_NEAR(SolutionTables.error[0], c.error, 1e-12) << c.name;
            EXPECT_DOUBLE_EQ(SolutionTables.reference_value[0], c.outlet) << c.name;
            EXPECT_EQ(SolutionTables.state[0], 1) << c.name;
        } else {
            EXPECT_FALSE(any) << c.name;
            EXPECT_DOUBLE_EQ(get_param(&current_branch_head, 1), 100.0) << c.name;   // put back
        }
        EXPECT_EQ(WalkState.WalkDepth, 0) << c.name;
    }
    SolverControl.SolveActive = 0;
}

TEST_F(NetworkCalcTest, NestingLimitRefusesTheCalculationOnce) {
    load(1);
    // At this depth no slot is left for another walk. The first call shows the message and raises
    // StopRequest; the second ends at once on that request, so there is only one box. Neither call
    // may change the depth.
    WalkState.WalkDepth = kWalkSlots - 1;
    calculate_branch(0, nullptr, 0, 0, 0);
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_TRUE(solved.empty());
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(WalkState.WalkDepth, kWalkSlots - 1);
    EXPECT_EQ(SolverControl.StopRequest, 1);
}

TEST_F(NetworkCalcTest, CalculationsDisabledOnlyCloseTheChain) {
    // Leaving early must still wind everything back: a nesting count, walk depth or swapped
    // buttons left over would affect the next calculation.
    SolverControl.CalculationsEnabled = 0;
    load(1);
    calculate_branch(0, nullptr, 0, 0, 0);
    EXPECT_TRUE(solved.empty());
    EXPECT_EQ(SolverControl.CalcNesting, 0);
    EXPECT_EQ(SolverControl.SolveButtonsSwapped, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

TEST_F(NetworkCalcTest, LoneBranchWithErrorsIsWarnedAbout) {
    // SetUp has already built the tee network, which must go before a lone branch can be tested.
    reset_network();
    make_current_branch({100});
    // The flag is raised inside the check, so the box shows that warn_error_branches runs the
    // check first and reads the flag afterwards.
    solver_seams().branch_status_check = [] { SolverControl.ErrorBranchesFlag = 1; };
    warn_error_branches();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Warning");
    EXPECT_EQ(boxes->log()[0].style, plat::MB_OK | plat::MB_ICONSTOP);
}

TEST_F(NetworkCalcTest, LegChoiceSkipsALegWithFlowAndPressure) {
    load(9999);
    // The tee's second item already has both a flow and a pressure, so that leg has nothing left
    // to find. Leg 3, whose branch has only a pressure, is taken.
    set_param(branch_item(2), 13, 100.0);
    set_param(branch_item(2), 26, 50.0);
    store_branch(9999, 0);
    BRANCH* h = load(3);
    set_param(h, 1, 40.0);
    store_branch(3, 0);
    // The four numbers before 9999 are the tee's links, with -1 for the leg it lacks. The result
    // is a leg number, which here equals the branch number.
    const int leg = choose_tee_leg(0, 1, 1, 2, 3, -1, 9999);
    EXPECT_EQ(leg, 3);
}

}  // namespace

namespace {

class StartFlowTest : public SolverTest {};

TEST_F(StartFlowTest, ClosedValveStartsAtATinyFlowWithItsFlowsNotGiven) {
    add_element(1, 1, {0, -1, 0, -1});
    // This gives the loaded branch a component of kind 100 followed by one of kind 200. The store
    // below puts them into element 1, from where start_branch_flow can work on them.
    make_current_branch({100, 200});
    current_branch_head.next->next->opening = 0;
    set_param(&current_branch_head, 13, 500.0);
    current_branch_head.status[13] = kStatusGiven;
    current_branch_head.status[14] = kStatusGiven;
    set_param(&current_branch_head, 91, 4.0);
    store_branch(1, 0);
    load(1);
    // As the network's preparation starts the flows: inside the solution.
    ++SolverControl.SolveActive;
    // A typed flow of 500 cannot pass a valve with opening 0, so it gives way to 1e-12. The given
    // marks on 13 and 14 go as well, or the tiny flow would pass for one the user typed.
    start_branch_flow(1, 0);
    --SolverControl.SolveActive;
    BRANCH* h = load(1);
    EXPECT_DOUBLE_EQ(get_param(h, 13), 1e-12);
    EXPECT_EQ(h->status[13], kStatusNotSet);
    EXPECT_EQ(h->status[14], kStatusNotSet);
    EXPECT_FALSE(is_set(get_param(h, 91)));
    EXPECT_EQ(SolverControl.ShutFlowStart, 1);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

}  // namespace

namespace {

class BlockedBranchTest : public NetworkCalcTest {};

TEST_F(BlockedBranchTest, BlockedBranchRegistersStateFiveAndStops) {
    int exchanges = 0;
    solver_seams().exchange_tee_end_values = [&](int, int, int, void*, int, BRANCH*, int32_t, int32_t*) {
        ++exchanges;
        return 0;
    };
    struct Case {
        const char* name;
        int16_t current_state;
        double want;
        int16_t want_state;
    };
    // A reworked entry keeps its state 8: registration never overwrites it.
    const Case cases[] = {{"open entry", 0, 0.0, 5}, {"entry being reworked", 8, 1e-12, 8}};
    for (const auto& c : cases) {
        // Both resets are needed, for the tables and for the state kept per element, so that the
        // first case leaves nothing behind for the second.
        reset_solution_tables();
        reset_element_solutions();
        SolverControl.SolveActive = 1;
        SolverControl.CurrentEntry = 0;
        // Set after the reset, which would wipe it. CurrentEntry points at this entry, so the
        // blocked branch registers here.
        SolutionTables.state[0] = c.current_state;
        make_current_branch({200});
        current_branch_head.next->sub_kind = 70;   // a check valve
        set_param(&current_branch_head, 13, 0.0);
        Network.CurrentElement = 1;
        store_branch(1, 1);
        calculate_branch(1, nullptr, 0, 0, 1);
        // The two cases differ in the error as well as the state: 0 for the open entry, 1e-12 for
        // the reworked one. The comparison allows only a few units in the last place, so neither
        // value passes for the other.
        EXPECT_DOUBLE_EQ(SolutionTables.error[0], c.want) << c.name;
        EXPECT_EQ(SolutionTables.state[0], c.want_state) << c.name;
        EXPECT_EQ(exchanges, 0) << c.name;   // the neighbours are not visited
        EXPECT_TRUE(solved.empty()) << c.name;
        EXPECT_EQ(WalkState.WalkDepth, 0) << c.name;
    }
    SolverControl.SolveActive = 0;
}

}  // namespace

namespace {

class SpecifiedNodeTest : public NetworkCalcTest {};

TEST_F(SpecifiedNodeTest, GivenPressureIsSolvedAsAFlowAndPutBack) {
    // The list is global, so it is emptied before the test and again at its end.
    SpecifiedNodeValues.clear();
    add_specified_value(2, 1, 6.065f, 35.0f, 1200.0f);   // branch 2, outlet, diameter, pressure, flow
    std::vector<double> flows_seen;
    solver_seams().solve_branch = [&](void*, BRANCH* head, int, int) {
        if (Network.CurrentElement == 2) flows_seen.push_back(get_param(head, 38));
        return 0;
    };
    // Branch 2 cannot be held by pressure and flow at once. The given 35 is taken off parameter
    // 26, the flow of 1200 is given at 38 in its place, and the branch is solved once in that
    // form.
    apply_specified_values();
    BRANCH* h = load(2);
    EXPECT_DOUBLE_EQ(get_param(h, 38), 1200.0);
    EXPECT_EQ(h->status[38], kStatusGiven);
    EXPECT_FALSE(is_set(get_param(h, 26)));
    EXPECT_EQ(h->status[26], kStatusNotSet);
    ASSERT_EQ(flows_seen.size(), 1u);
    // This undoes the exchange and so must follow apply_specified_values. The branch no longer
    // held the pressure, so 35 has to come back from what was specified, and the flow loses its
    // given mark.
    check_specified_values();
    h = load(2);
    EXPECT_DOUBLE_EQ(get_param(h, 26), 35.0);
    EXPECT_EQ(h->status[26], kStatusGiven);
    EXPECT_EQ(h->status[38], kStatusNotSet);
    SpecifiedNodeValues.clear();
}

}  // namespace

namespace {

class PostSolutionTest : public NetworkCalcTest {};

TEST_F(PostSolutionTest, SizesWithinTwoPercentAreEqualAndGoToTheLegItems) {
    BRANCH* h = load(2);
    set_param(h->next, 11, 6.065 * 1.015);
    store_branch(2, 0);
    load(1);
    // Besides accepting the 1.5 percent difference, the check writes sizes to the tee's leg items.
    // The tee is loaded only afterwards to see them, and leg 2 must show 6.065, not its own pipe's
    // 6.156.
    EXPECT_EQ(check_tee_sizes(0), 0);
    load(9999);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_DOUBLE_EQ(get_param(branch_item(k), 11), 6.065) << k;
        EXPECT_DOUBLE_EQ(get_param(branch_item(k), 36), 6.065) << k;
    }
    h = load(3);
    // Branch 2 is still 1.5 percent oversize, so branch 3 is within 2 percent of it. The 3 percent
    // difference from branch 1 is what makes the check fail.
    set_param(h->next, 11, 6.065 * 1.03);
    store_branch(3, 0);
    load(1);
    EXPECT_EQ(check_tee_sizes(0), 1);
    EXPECT_EQ(Network.CurrentElement, 1);
}

TEST_F(PostSolutionTest, BranchWithNegativeFlowIsTurnedAfterTheSolution) {
    solver_seams().solve_branch = [](void*, BRANCH* head, int, int) {
        // The negative flow appears only while reverse_flow is 0. Without that condition the
        // branch would show -40 again after being turned.
        if (Network.CurrentElement == 2 && head->reverse_flow == 0) set_param(head, 13, -40.0);
        return 0;
    };
    int checks = 0;
    // This check leaves ErrorBranchesFlag alone, so no warning box may appear.
    solver_seams().branch_status_check = [&] { ++checks; };
    load(1);
    warn_error_branches();
    EXPECT_EQ(find_element_by_number(2)->reversed, 1);
    EXPECT_EQ(find_element_by_number(1)->reversed, 0);
    EXPECT_EQ(checks, 3);   // every branch, once
    EXPECT_EQ(SolverControl.StatusCheckMode, 0);
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_EQ(boxes->count(), 0u);
}

}  // namespace

namespace {

class LegChoiceTest : public NetworkCalcTest {};

TEST_F(LegChoiceTest, SecondPassDecidesWhenNoLegScoresAboveZero) {
    BRANCH* h = load(2);
    set_param(h, 1, 60.0);
    set_param(h, 13, 900.0);   // pressure and flow: -800, then 1600
    store_branch(2, 0);
    h = load(3);
    set_param(h, 26, 20.0);    // a pressure only: 0, then 1
    store_branch(3, 0);
    // The first pass gives leg 2 -800 and leg 3 0, so neither is above zero. In the second pass
    // leg 3 is chosen with 1 against 1600, and the score style of 1 shows that this pass was
    // reached.
    EXPECT_EQ(choose_tee_leg(0, 1, 1, 2, 3, -1, 9999), 3);
    EXPECT_EQ(WalkState.SearchScoreStyle, 1);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

}  // namespace
