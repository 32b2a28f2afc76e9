// The network walk: the solvability count, the range corrections, the nesting limit and the
// free-end table.
#include "solver_fixture.h"

#include <string>

#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"

namespace {

class WalkTest : public SolverTest {};

TEST_F(WalkTest, OneBranchWithPressureAndFlowIsCountedTwice) {
    add_element(1, 1, {0, -1, 0, -1});
    BRANCH* h = load(1);
    set_param(h, 1, 100.0);
    h->status[1] = kStatusGiven;
    set_param(h, 13, 5000.0);
    h->status[13] = kStatusGiven;
    store_branch(1, 0);
    reset_solution_state(0, 0);
    int32_t counter = 0;
    EXPECT_EQ(can_solve(0, &counter, 0, 0, -1, 1), 0);
    EXPECT_EQ(WalkState.extra, 2);
    EXPECT_EQ(WalkState.PressureSeen, 1);
    EXPECT_EQ(WalkState.SolveLevel, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

TEST_F(WalkTest, BranchWithoutGivenValuesCostsItsFreeEnds) {
    add_element(1, 1, {0, -1, 0, -1});
    reset_solution_state(0, 0);
    int32_t counter = 0;
    EXPECT_EQ(can_solve(0, &counter, 0, 0, -1, 1), -1);
    EXPECT_EQ(WalkState.extra, -2);
}

TEST_F(WalkTest, CopiesAboveTheUsersLevelAreNotWalked) {
    add_element(1, 1, {0, -1, 0, -1});
    int32_t counter = 0;
    EXPECT_EQ(can_solve(0, &counter, 0, 2, -1, 1), 1);
    EXPECT_EQ(can_solve(-3, &counter, 0, 1, -1, 1), 1);
    EXPECT_EQ(WalkState.extra, 0);
}

TEST_F(WalkTest, RangeCorrectionsAreMadeAndLogged) {
    struct Case {
        const char* name;
        int16_t size_div;
        float tolerance;
        float loops;
        int flow;
        int16_t want_size;
        float want_tolerance;
        float want_loops;
        int want_flow;
        size_t notes;
    };
    const Case cases[] = {
        {"size 0", 0, 1e-5f, 80, 1, 20, 1e-5f, 80, 1, 1},
        {"size 10001", 10001, 1e-5f, 80, 1, 20, 1e-5f, 80, 1, 1},
        {"size 10000 stays", 10000, 1e-5f, 80, 1, 10000, 1e-5f, 80, 1, 0},
        {"tolerance 1e-13", 20, 1e-13f, 80, 1, 20, 1e-12f, 80, 1, 1},
        {"tolerance 0", 20, 0.0f, 80, 1, 20, 1e-12f, 80, 1, 1},
        {"tolerance 100.5", 20, 100.5f, 80, 1, 20, 1e-12f, 80, 1, 1},
        {"tolerance 100 stays", 20, 100.0f, 80, 1, 20, 100.0f, 80, 1, 0},
        {"loops 0.5", 20, 1e-5f, 0.5f, 1, 20, 1e-5f, 80, 1, 1},
        {"loops 1001", 20, 1e-5f, 1001, 1, 20, 1e-5f, 80, 1, 1},
        {"flow assumption 2", 20, 1e-5f, 80, 2, 20, 1e-5f, 80, 1, 1},
    };
    for (const auto& c : cases) {
        reset_solution_settings();
        RangeCorrections.clear();
        SolutionSettings.size_divisions = c.size_div;
        SolutionSettings.solution_tolerance = c.tolerance;
        SolutionSettings.max_iterations = c.loops;
        ProgramSettings.gas_method = c.flow;
        correct_solution_settings(12);
        EXPECT_EQ(SolutionSettings.size_divisions, c.want_size) << c.name;
        EXPECT_EQ(SolutionSettings.solution_tolerance, c.want_tolerance) << c.name;
        EXPECT_EQ(SolutionSettings.max_iterations, c.want_loops) << c.name;
        EXPECT_EQ(ProgramSettings.gas_method, c.want_flow) << c.name;
        EXPECT_EQ(RangeCorrections.size(), c.notes) << c.name;
    }
    EXPECT_NE(RangeCorrections.back().find("flow assumption for branch 12"), std::string::npos);
}

TEST_F(WalkTest, ChangeWalkCorrectsTheSettingsOnEveryBranch) {
    add_element(1, 1, {0, -1, 0, -1});
    SolutionSettings.solution_tolerance = 0.0f;
    reset_solution_state(0, 0);
    int32_t counter = -1;
    can_solve(-1, &counter, 1110, 0, -1, 1);
    EXPECT_EQ(SolutionSettings.solution_tolerance, 1e-12f);
    ASSERT_EQ(RangeCorrections.size(), 1u);
    EXPECT_EQ(RangeCorrections[0],
              "Solution tolerance for branch 1 (under controls) is out of range.  Adjusting to smallest allowed value");
}

TEST_F(WalkTest, AChainLongerThanTheFirstTablesIsWalkedToItsEnd) {
    // A chain of branches joined end to end, deeper than the tables the walk starts with: they
    // grow with it, and the walk comes back from the far end.
    const int n = kWalkSlots + 50;
    for (int i = 1; i <= n; ++i) add_element(1, i, {i > 1 ? i - 1 : 0, -1, i < n ? i + 1 : 0, -1});
    reset_solution_state(0, 0);
    int32_t counter = 0;
    load(1);
    can_solve(0, &counter, 0, 0, -1, 1);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(SolverControl.StopRequest, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
    EXPECT_EQ(WalkState.SolveLevel, 0);
}

TEST_F(WalkTest, NestingFarBeyondTheNetworkStopsTheWalkWithOneMessage) {
    // Eight levels for every element of the network (and at least the first tables) bound a walk
    // that has lost its way.
    add_element(1, 1, {0, -1, 0, -1});
    WalkState.WalkDepth = kWalkSlots - 2;
    EXPECT_TRUE(raise_walk_depth());
    EXPECT_FALSE(raise_walk_depth());
    EXPECT_FALSE(raise_walk_depth());
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(SolverControl.StopRequest, 1);
    WalkState.WalkDepth = 0;
}

TEST_F(WalkTest, FreeEndTableRefusesTheEntryPastItsSize) {
    for (int i = 0; i < kFreeEndEntries; ++i) ASSERT_EQ(free_end_entry(i + 1, 1), i);
    EXPECT_EQ(free_end_entry(1, 1), 0);   // found again, not appended
    EXPECT_EQ(free_end_entry(9000, 2), -1);
    EXPECT_EQ(free_end_entry(9001, 2), -1);
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(FreeEndFlowTable.count, kFreeEndEntries);
}

// An end's entry is found by its element and leg, whether the entries were appended one by one or
// the table was written in place (the first of two alike answers), and a cleared table holds none
// even where its numbers stay.
TEST_F(WalkTest, FreeEndEntriesAreFoundByTheirEnds) {
    EXPECT_EQ(free_end_entry(5, 1), 0);
    EXPECT_EQ(free_end_entry(5, 3), 1);
    EXPECT_EQ(free_end_entry(9001, 2), 2);
    EXPECT_EQ(find_free_end_entry(5, 3), 1);
    EXPECT_EQ(find_free_end_entry(9001, 2), 2);
    EXPECT_EQ(find_free_end_entry(5, 2), -1);
    EXPECT_EQ(find_free_end_entry(9001 + 65536, 2), -1);   // not the number cut to the table's width
    EXPECT_EQ(free_end_entry(5, 3), 1);                      // found again, not appended
    EXPECT_EQ(FreeEndFlowTable.count, 3);

    clear_free_end_table(false);
    EXPECT_EQ(find_free_end_entry(5, 1), -1);
    EXPECT_EQ(free_end_entry(5, 3), 0);

    FreeEndFlowTable.count = 3;
    for (int i = 0; i < 3; ++i) {
        FreeEndFlowTable.element[i] = static_cast<int16_t>(i == 0 ? 8 : 7);
        FreeEndFlowTable.leg[i] = 4;
    }
    EXPECT_EQ(find_free_end_entry(7, 4), 1);
    EXPECT_EQ(find_free_end_entry(5, 3), -1);
    EXPECT_EQ(free_end_entry(6, 1), 3);
    EXPECT_EQ(find_free_end_entry(6, 1), 3);
}

TEST_F(WalkTest, FreeEndsOfABranchAreRegisteredWithTheirFlowSign) {
    add_element(1, 1, {0, -1, 0, -1});
    BRANCH* h = load(1);
    set_param(h, 13, 250.0);
    store_branch(1, 0);
    reset_solution_state(0, 0);
    WalkState.FluidPass = 1;
    element_solution(find_element_by_number(1)).pass_number = 1;
    int32_t counter = 1;
    can_solve(-8, &counter, 1, 0, -1, 1);
    ASSERT_EQ(FreeEndFlowTable.count, 2);
    EXPECT_EQ(FreeEndFlowTable.flow_count, 2);
    EXPECT_DOUBLE_EQ(FreeEndFlowTable.flow[0], 250.0);    // inlet: into the network
    EXPECT_DOUBLE_EQ(FreeEndFlowTable.flow[1], -250.0);   // outlet
    EXPECT_DOUBLE_EQ(FreeEndFlowTable.sum, 0.0);
}

TEST_F(WalkTest, FluidSourceIsFoundThroughATee) {
    add_element(1, 1, {0, -1, 9999, -1});
    add_element(3, 9999, {1, 2, 3, -1});
    add_element(1, 2, {9999, -1, 0, -1});
    add_element(1, 3, {9999, -1, 0, -1})->fluid_state_defined = 1;
    reset_solution_state(0, 0);
    int32_t counter = 1;
    load(1);
    EXPECT_EQ(can_solve(-3, &counter, 1, 0, -1, 1), 3);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

TEST_F(WalkTest, PathNumberingGivesTheLegsOfATeeTheirOwnNumbers) {
    add_element(1, 1, {0, -1, 9999, -1});
    add_element(3, 9999, {1, 2, 3, -1});
    add_element(1, 2, {9999, -1, 0, -1});
    add_element(1, 3, {9999, -1, 0, -1});
    reset_solution_state(0, 1);
    reset_solution_state(0, 0);
    int32_t counter = 1;
    load(1);
    can_solve(1, &counter, 1, 0, -1, 1);
    NetworkElement* tee = find_element_by_number(9999);
    EXPECT_EQ(path_number(find_element_by_number(1), 1), 1);
    EXPECT_NE(path_number(tee, 2), 0);
    EXPECT_NE(path_number(tee, 3), 0);
    EXPECT_NE(std::abs(path_number(tee, 2)), std::abs(path_number(tee, 3)));
    EXPECT_EQ(path_number(find_element_by_number(2), 1), std::abs(path_number(tee, 2)));
}

}  // namespace

namespace {

class CheckValveWalkTest : public SolverTest {};

TEST_F(CheckValveWalkTest, ReverseFlowMarksTheValveBlocking) {
    add_element(1, 1, {0, -1, 0, -1});
    make_current_branch({100, 200});
    BRANCH* valve = current_branch_head.next->next;
    valve->sub_kind = 60;
    set_param(valve, 13, -5.0);
    store_branch(1, 0);
    reset_solution_state(0, 0);
    int32_t counter = -10;
    can_solve(-10, &counter, 0, 0, -1, 1);
    EXPECT_EQ(SolverControl.CheckValveBlocks, 1);
    BRANCH* h = load(1);
    EXPECT_EQ(h->next->next->option_code, 1);
    EXPECT_EQ(branch_has_shut_component(), 0);   // the blocking flag counts only for the Matrix method
    ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
    EXPECT_EQ(branch_has_shut_component(), 1);
}

}  // namespace

namespace {

class ElevationWalkTest : public SolverTest {};

TEST_F(ElevationWalkTest, ReferenceElevationIsCarriedDownstreamWithCalculationsOff) {
    add_element(1, 1, {0, -1, 2, -1});
    add_element(1, 2, {1, -1, 0, -1});
    const double changes[3] = {0, 5.0, 10.0};
    for (int b : {1, 2}) {
        BRANCH* h = load(b);
        set_param(h, 46, changes[b]);
        if (b == 1) set_param(h, 12, 100.0);
        store_branch(b, 0);
    }
    SolverControl.ElevationReferenceBranch = 1;
    SolverControl.CalculationsEnabled = 0;
    load(2);
    calculate_branch(0, nullptr, 0, 0, 0);
    BRANCH* h = load(1);
    EXPECT_DOUBLE_EQ(get_param(h, 12), 100.0);
    EXPECT_DOUBLE_EQ(get_param(h, 37), 105.0);
    h = load(2);
    EXPECT_DOUBLE_EQ(get_param(h, 12), 105.0);
    EXPECT_DOUBLE_EQ(get_param(h, 37), 115.0);
    EXPECT_EQ(SolverControl.CalcNesting, 0);
    EXPECT_EQ(WalkState.WalkDepth, 0);
}

}  // namespace
