// Setting a tee leg from the flow a path carries away from the tee, and choosing the leg through
// which the rest of a tee's inflow continues.
#include "../solver1/solver_fixture.h"

#include <cmath>

#include "solver/leg_seams.h"
#include "solver/loop_adjust.h"
#include "solver/tee_leg_path.h"
#include "solver/tee_leg_results.h"
#include "solver/tee_solution.h"

namespace {

class TeeLegResultsTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_tee_seams();
        reset_path_seams();
        reset_leg_seams();
    }
    void TearDown() override {
        reset_tee_seams();
        reset_path_seams();
        reset_leg_seams();
        ProgramSettings.ProgramOptions = 0;
        SolverMethod = 3;
        SolverTest::TearDown();
    }
    // Tee `tee` of `kind` whose legs 1..n lead to one-pipe branches tee+1 .. tee+n.
    static void make_star(int32_t tee, int32_t kind, int legs) {
        std::vector<int32_t> links(4, -1);
        for (int k = 0; k < legs; ++k) links[static_cast<size_t>(k)] = tee + 1 + k;
        add_element(kind, tee, links);
        for (int k = 0; k < legs; ++k) add_element(1, tee + 1 + k, {tee, -1, 0, -1});
    }
    static void solve_branch(int32_t n, double flow) {
        BRANCH* h = load(n);
        set_param(h, 13, flow);
        set_param(h, 38, flow);
        store_branch(n, 0);
    }
    static void set_item(int32_t tee, int leg, int id, double v) {
        load(tee);
        set_param(branch_item(leg), id, v);
        store_branch(tee, 0);
    }
};

TEST_F(TeeLegResultsTest, TeeContinuesThroughFirstUnsolvedNeighbour) {
    struct Case {
        const char* name;
        bool solve2, solve3;
        int32_t skip;
        double d, e;
        int answer, leg;
        double value;
    };
    const Case cases[] = {
        {"first unsolved leg, skipping the searched neighbour", false, false, 101, 500, 200, 1, 2, 300},
        {"a solved neighbour is passed over", true, false, 101, 500, 200, 1, 3, 300},
        {"every other neighbour solved", true, true, 101, 500, 200, 0, -1, 0},
        {"a difference on the marker is kept off it", false, false, 101, -100, 27, 1, 2, -126.99995},
    };
    for (const auto& c : cases) {
        reset_network();
        make_star(100, 3, 3);
        if (c.solve2) solve_branch(102, 40);
        if (c.solve3) solve_branch(103, 40);
        int leg = 0;
        double value = 0;
        int32_t n = 0, nl = 0;
        load(100);
        EXPECT_EQ(leg_value_from_files(0, 100, c.skip, leg, c.d, c.e, value, n, nl), c.answer) << c.name;
        EXPECT_EQ(leg, c.leg) << c.name;
        if (c.answer) {
            EXPECT_NEAR(value, c.value, 1e-9) << c.name;
            EXPECT_EQ(n, 100 + c.leg) << c.name;
            EXPECT_EQ(nl, 1) << c.name;
        }
        EXPECT_EQ(Network.CurrentElement, 100) << c.name << ": the tee is current again";
    }
}

TEST_F(TeeLegResultsTest, TeeNeighbourNeedsFlowAndDifferentialPressure) {
    // Tee 100 leg 1 joins tee 200 at its leg 2.
    add_element(3, 100, {200, -1, -1, -1});
    add_element(3, 200, {-1, 100, -1, -1});
    int leg = 0;
    double value = 0;
    int32_t n = 0, nl = 0;
    EXPECT_EQ(leg_value_from_files(0, 100, 0, leg, 10, 4, value, n, nl), 1) << "no flow: unsolved";
    EXPECT_EQ(n, 200);
    EXPECT_EQ(nl, 2);
    set_item(200, 2, 13, 50.0);
    EXPECT_EQ(leg_value_from_files(0, 100, 0, leg, 10, 4, value, n, nl), 1) << "flow but no dp: unsolved";
    set_item(200, 2, 91, 1.5);
    EXPECT_EQ(leg_value_from_files(0, 100, 0, leg, 10, 4, value, n, nl), 0) << "flow and dp: solved";
    EXPECT_EQ(leg, -1);
}

TEST_F(TeeLegResultsTest, CrossContinuesOnlyWithExactlyTwoUnsolvedNeighbours) {
    make_star(300, 7, 4);
    // Leg flows into the cross: 120 and 30 through the solved legs 1 and 2.
    set_item(300, 1, 13, 120.0);
    set_item(300, 2, 13, 30.0);
    solve_branch(301, 120);
    solve_branch(302, 30);
    int leg = 0;
    double value = 0;
    int32_t n = 0, nl = 0;
    EXPECT_EQ(leg_value_from_files(0, 300, 303, leg, 0, 100, value, n, nl), 1);
    EXPECT_EQ(leg, 4);
    EXPECT_EQ(n, 304);
    EXPECT_NEAR(value, 150.0 - 100.0, 1e-9) << "sum of the solved legs minus e";
    EXPECT_EQ(Network.CurrentElement, 300);

    reset_network();
    make_star(300, 7, 4);
    solve_branch(301, 120);
    EXPECT_EQ(leg_value_from_files(0, 300, 303, leg, 0, 100, value, n, nl), 0) << "three unsolved";
    EXPECT_EQ(Network.CurrentElement, 300);
}

TEST_F(TeeLegResultsTest, NoTeeNoLeg) {
    add_element(1, 5, {-1, -1, 0, -1});
    add_element(8, 6, {});
    int leg = 0;
    double value = 0;
    int32_t n = 0, nl = 0;
    for (int32_t e : {5, 6, 77}) {
        EXPECT_EQ(leg_value_from_files(0, e, 0, leg, 1, 0, value, n, nl), 0) << e;
        EXPECT_EQ(leg, -1) << e;
    }
}

TEST_F(TeeLegResultsTest, PathSeamAnswersTheChosenLeg) {
    make_star(100, 3, 3);
    double flow = 0;
    int32_t n = 0, nl = 0;
    load(100);
    EXPECT_EQ(path_seams().leg_value_from_files(0, 100, 101, 1, 500, 200, &flow, &n, &nl), 2);
    EXPECT_EQ(flow, 300);
    EXPECT_EQ(n, 102);
}

// W is the flow leaving the tee through the leg; the leg's own flow is positive into the tee.
TEST_F(TeeLegResultsTest, FlowOnlyAndClearing) {
    make_star(100, 3, 3);
    std::vector<std::pair<int, double>> handed;
    tee_seams().propagate_tee_flow = [&](int, int32_t, int leg, int, double w) { handed.emplace_back(leg, w); };
    tee_seams().exchange_node_values = [&](int, int32_t, int leg, double w) { handed.emplace_back(10 + leg, w); };
    load(100);
    solve_tee_legs(nullptr, 1, 0, 100, 2, kNotSet, kNotSet, 0.1, kNotSet, kNotSet);
    BRANCH* leg = branch_item(2);
    EXPECT_EQ(get_param(leg, 13), static_cast<double>(-0.1f)) << "single precision";
    EXPECT_EQ(get_param(leg, 38), static_cast<double>(-0.1f));
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], std::make_pair(2, -0.1));
    EXPECT_EQ(handed[1], std::make_pair(12, -0.1));

    solve_tee_legs(nullptr, 2, 0, 100, 2, kNotSet, kNotSet, 0.1, kNotSet, kNotSet);
    EXPECT_FALSE(is_set(get_param(branch_item(2), 13)));
    EXPECT_FALSE(is_set(get_param(branch_item(2), 38)));

    // The Matrix method hands nothing on; the path's trial-flow rule may replace the flow.
    handed.clear();
    ProgramSettings.ProgramOptions = kOptionMatrixMethod;
    leg_seams().element_loop_step = [](float& f, int32_t leg, int) { if (leg == 3) f = 42.0f; };
    solve_tee_legs(nullptr, 1, 0, 100, 3, kNotSet, kNotSet, 5.0, kNotSet, kNotSet);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(get_param(branch_item(3), 13), 42.0);
}

TEST_F(TeeLegResultsTest, FullLegFromJunctionStateOfALiquid) {
    make_star(100, 3, 3);
    int recalculated = 0;
    solver_seams().calculate_along_branch = [&](BRANCH*) { ++recalculated; };
    load(100);
    BRANCH* leg = branch_item(1);
    const double rho = 62.3, D = 4.026, W = 36000.0, T0 = 70.0, P0 = 100.0;
    set_param_int(leg, 114, 3);
    set_param(leg, 28, rho);
    set_param(leg, 11, D);
    set_param(leg, 1, 120.0);   // an old inlet pressure that the new centre state replaces
    set_param(leg, 91, 3.0);
    set_param(leg, 81, 0.5);
    set_param(leg, 15, -2.0);
    SolutionTables.reference_diameter = 2.0;
    SolutionTables.derivative_sum_now = 0;
    SolverMethod = 2;
    const int count = SolverControl.BranchCalcCount;
    solve_tee_legs(nullptr, 0, 0, 100, 1, kNotSet, kNotSet, W, T0, P0);
    leg = branch_item(1);
    // Static pressure from the total pressure less the velocity head (lb/h, inches, psia).
    const double area = 3.14159265358979 * (D / 24) * (D / 24);
    const double V = W / 3600.0 / area / rho;
    const double Ps = P0 - rho * V * V / (2 * 32.174) / 144.0;
    EXPECT_NEAR(get_param(leg, 26), Ps, 1e-3);
    EXPECT_EQ(get_param(leg, 25), T0);
    EXPECT_NEAR(get_param(leg, 28), rho, 1e-4);
    for (int id : {29, 30, 31}) EXPECT_FALSE(is_set(get_param(leg, id))) << id;
    EXPECT_EQ(get_param(leg, 13), -W);
    EXPECT_EQ(SolverControl.BranchCalcCount, count + 1);
    // The old inlet pressure is cleared once the centre state stands, and the leg is calculated again.
    EXPECT_FALSE(is_set(get_param(leg, 1)));
    EXPECT_FALSE(is_set(get_param(leg, 91)));
    EXPECT_EQ(recalculated, 2);
    // The leg's loss enters the loop sums with the velocity reversed.
    EXPECT_NEAR(SolutionTables.derivative_sum_now, 2.0 * 0.5 * (2.0 / D) * (2.0 / D), 1e-12);
}

TEST_F(TeeLegResultsTest, NoJunctionPressureKeepsTheLegState) {
    make_star(100, 3, 3);
    load(100);
    set_param_int(branch_item(1), 114, 3);
    set_param(branch_item(1), 26, 55.0);
    solve_tee_legs(nullptr, 0, 0, 100, 1, kNotSet, kNotSet, 100.0, 70.0, kNotSet);
    EXPECT_EQ(get_param(branch_item(1), 26), 55.0);
}

TEST_F(TeeLegResultsTest, TeeSolutionComparesEndsForReal) {
    make_star(100, 3, 3);
    BRANCH source, target;
    init_blank_record(&source, 1);
    init_blank_record(&target, 1);
    // The target inlet counted reversed (-1) agrees with a source flow of the opposite sign.
    set_param(&source, 13, 10.0);
    set_param(&target, 13, -10.0);
    int drive = 0;
    EXPECT_EQ(tee_seams().calculate_tee_leg(&drive, 1, 1, &source, &target, 1, -1, 0), 0);
    set_param(&target, 13, kNotSet);
    EXPECT_EQ(tee_seams().calculate_tee_leg(&drive, 1, 1, &source, &target, 1, -1, 0), 1);
}

}  // namespace

namespace {

// Legs marked done in one solution (or in the preparation before it) must not stop the next
// solution from crossing the tee.
TEST_F(TeeLegResultsTest, NewSolutionClearsTheTeeJunctionAndDoneLegs) {
    make_star(100, 3, 3);
    for (int level : {1, 0}) {
        TeeMarks& m = tee_marks(100);
        m.done_legs = 7;
        m.junction_pressure = 50.0;
        m.junction_leg = 1;
        reset_solution_state(level, 2);
        const bool cleared = level == 0;
        EXPECT_EQ(element_flag(100, 1) == 0, cleared) << level;
        EXPECT_EQ(tee_marks(100).junction_pressure == -127.0, cleared) << level;
        EXPECT_EQ(tee_marks(100).junction_leg == 0, cleared) << level;
    }
    reset_tee_marks();
}

// The trial resets visit only the tees whose junction pressure may be set; a tee cleared by one
// trial and set again by the next must be cleared again, a tee outside the ring never.
TEST_F(TeeLegResultsTest, EveryTrialClearsTheJunctionsSetAtItsCopy) {
    make_star(100, 3, 3);
    reset_tee_marks();
    tee_marks(555).junction_pressure = 70.0;   // no element of the ring has this number
    tee_marks(555).junction_copy = 3;
    for (int trial = 0; trial < 3; ++trial) {
        tee_marks(100).junction_pressure = 50.0 + trial;
        tee_marks(100).junction_copy = 2;
        tee_marks(100).done_legs = 5;
        reset_solution_states({{1, 2}, {1, 8}});
        EXPECT_EQ(tee_marks(100).junction_pressure, -127.0) << trial;
        EXPECT_EQ(tee_marks(100).done_legs, 0) << trial;
        EXPECT_EQ(tee_marks(100).junction_copy, 10000) << trial;
        EXPECT_EQ(tee_marks(555).junction_pressure, 70.0) << trial;
    }
    // Set below the trial's copy: kept.
    tee_marks(100).junction_pressure = 60.0;
    tee_marks(100).junction_copy = 1;
    reset_solution_states({{2, 2}});
    EXPECT_EQ(tee_marks(100).junction_pressure, 60.0);
    reset_tee_marks();
}

}  // namespace
