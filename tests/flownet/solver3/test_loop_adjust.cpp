// Loop flow correction: the velocity-head linearisation against figures worked out here, the
// skipped pass on a vanishing slope or density, the random choice, step halving and the
// question and stop rules.
#include "../solver1/solver_fixture.h"

#include <cmath>

#include "platform/seams.h"
#include "solver/loop_adjust.h"
#include "solver/matrix_method.h"

namespace {

// Checks one pass of the loop flow correction and what surrounds it: which entry is chosen, by how
// much the flows of its loop change, how half of that is taken back, and when the solver asks the
// user or stops. Each test fills SolutionTables by hand, runs adjust_specified_values and reads
// the tables and the pass counter back. The fixture fixes the random source and the clock, because
// both influence the choices, and TearDown releases them again.
class LoopAdjustTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_loop_adjust();
        reset_equation_tables();
        SolverMethod = 3;
        // The method bits are cleared before one is set, so two methods are not selected at once.
        ProgramSettings.ProgramOptions = (ProgramSettings.ProgramOptions & ~0x6u) | kOptionSingleLoopMethod;
        // 99 % 100 is not below 5, so the random choice stays off unless a test installs its own
        // draws.
        plat::set_random_for_tests([] { return 99; });
        plat::set_tick_count(100);
        start_solution_tables();
        SolverControl.SolveActive = 1;
        current_branch_head.fluid_type = 3;
        auto& t = SolutionTables;
        t.reference_diameter = 4.0;
        t.reference_velocity = 3.0;
        t.reference_density = 62.4;
        // No entry was corrected before, so the rule against taking the same entry twice rules
        // none out.
        t.previous_correction_entry = -1;
    }
    void TearDown() override {
        plat::set_random_for_tests({});
        plat::set_tick_count(0);
        SolverControl.SolveActive = 0;
        SolverTest::TearDown();
    }
    // Entry 0 and entry 1 in one loop; entry 1 misses its target of 100 psia by 10 %.
    void two_entry_loop() {
        auto& t = SolutionTables;
        t.loop_flow[0] = 1000;
        t.loop_flow[1] = 500;
        t.error[1] = 0.1;
        t.reference_value[1] = 100;
        t.value[0] = 95;
        t.derivative_sum[1] = 2.0;
        t.end_diameter[1] = 4.0;
        t.end_velocity[1] = 3.0;
        set_loop_member(1, 0);
        set_loop_member(1, 1);
    }
};

TEST_F(LoopAdjustTest, CorrectionFollowsTheVelocityHeadLinearisation) {
    two_entry_loop();
    // pass starts at 3 so that its return to 0 after a correction can be seen.
    int32_t end = 2, pass = 3;
    adjust_specified_values(0, &end, &pass);
    // A = 95 - 100, B = 95 - 1.1 x 100; X = (4/4)^2 x 3 - 3 = 0; dv = 4633.056 / 62.4 x (A - B) / D.
    const double dv = 4633.056 / 62.4 * 10.0 / (2.0 + 1e-12);
    // Turns the velocity into lb/hr through a 4 inch bore: 16 x pi/4 / 144 is the area in square
    // feet and 3600 the seconds in an hour. The density cancels against the one in dv, and W is
    // about 7.28 million.
    const double W = 16.0 * dv * 62.4 * 3.14159265 * 0.25 / 144.0 * 3600.0;
    auto& t = SolutionTables;
    EXPECT_EQ(t.correction_entry, 1);
    EXPECT_NEAR(t.loop_flow[1], 500 + W, 1e-6 * W);
    EXPECT_NEAR(t.loop_flow[0], 1000 + W, 1e-6 * W);
    // The stored correction has the opposite sign to the change in the flows; halving adds half of
    // it back.
    EXPECT_NEAR(t.loop_correction[1], -W, 1e-6 * W);
    EXPECT_DOUBLE_EQ(t.error[0], 0.1);   // entry `first` carries the largest loop error
    EXPECT_EQ(t.set_entry_count, 1);
    EXPECT_EQ(pass, 0);
    // Halving takes back half of the correction of every corrected loop.
    halve_solution_steps();
    EXPECT_NEAR(t.loop_flow[1], 500 + W / 2, 1e-6 * W);
    EXPECT_NEAR(t.loop_flow[0], 1000 + W / 2, 1e-6 * W);
}

// A large network's loop holds entries far up the table: each of them takes the correction, and
// halving takes back half of it there as at the first entries.
TEST_F(LoopAdjustTest, CorrectionAndHalvingReachEntriesFarUpTheTable) {
    // Makes room for entries up to 2000 before the test writes to them.
    reach_entries(2001);
    two_entry_loop();
    auto& t = SolutionTables;
    for (int32_t j = 2; j <= 2000; ++j) t.loop_flow[j] = 10.0;
    // Entry 1999 beside it has the same flow but is not in the loop, so it shows whether the
    // correction spills over.
    set_loop_member(1, 2000);
    int32_t end = 2, pass = 3;
    adjust_specified_values(0, &end, &pass);
    const double W = t.loop_flow[1] - 500;
    // With a W near 0 the checks below would pass even if entry 2000 were never reached.
    ASSERT_GT(W, 1.0);
    EXPECT_NEAR(t.loop_flow[2000], 10 + W, 1e-9 * W);
    EXPECT_DOUBLE_EQ(t.loop_flow[1999], 10.0) << "not a member";
    halve_solution_steps();
    EXPECT_NEAR(t.loop_flow[2000], 10 + W / 2, 1e-9 * W);
    EXPECT_DOUBLE_EQ(t.loop_flow[1999], 10.0);
}

TEST_F(LoopAdjustTest, InletReferenceEndSubtractsFromEntryZero) {
    two_entry_loop();
    // An end of 1 in place of 2 makes the correction lower entry 0 while entry 1 still rises.
    int32_t end = 1, pass = 0;
    adjust_specified_values(0, &end, &pass);
    EXPECT_LT(SolutionTables.loop_flow[0], 1000);
    EXPECT_GT(SolutionTables.loop_flow[1], 500);
    EXPECT_EQ(LoopAdjust.reversed_end, 1);
}

TEST_F(LoopAdjustTest, VanishingSlopeOrDensitySkipsThePass) {
    struct Case { const char* name; double derivative; double density; };
    // The first slope cancels the 1e-12 added to it exactly, so the correction would divide by 0.
    // The other two cases do the same through the density.
    const Case cases[] = {{"D + X zero", -1e-12, 62.4}, {"density zero", 2.0, 0.0}, {"density tiny", 2.0, 1e-13}};
    for (const auto& c : cases) {
        // Each case needs untouched tables, so the fixture is rebuilt by hand; the last SetUp is
        // matched by the framework's own TearDown.
        TearDown();
        SetUp();
        two_entry_loop();
        SolutionTables.derivative_sum[1] = c.derivative;
        SolutionTables.reference_density = c.density;
        int32_t end = 2, pass = 0;
        adjust_specified_values(0, &end, &pass);
        EXPECT_EQ(SolutionTables.loop_flow[0], 1000) << c.name;
        EXPECT_EQ(SolutionTables.loop_flow[1], 500) << c.name;
        EXPECT_TRUE(std::isfinite(SolutionTables.loop_correction[0])) << c.name;
        EXPECT_EQ(SolutionTables.stall_count, 0) << c.name;   // the statistics still run
        // A skipped pass must still record the errors, or the stop rules would work with old
        // figures.
        EXPECT_DOUBLE_EQ(SolutionTables.largest_error, 0.1) << c.name;
    }
}

TEST_F(LoopAdjustTest, RandomChoiceAndPreviousChoice) {
    auto& t = SolutionTables;
    for (int i = 0; i < 4; ++i) t.loop_flow[i] = 100;
    t.error[1] = 0.3, t.error[2] = 0.2, t.error[3] = 0.1;
    t.reference_density = 0;   // no correction, only the choice
    int32_t end = 2, pass = 0;
    // Entry 1 has the largest error, 0.3, but was the previous choice, so entry 2 with 0.2 is
    // taken. largest_error still reports 0.3, as it describes the state of the solution and not
    // the choice.
    t.previous_correction_entry = 1;
    adjust_specified_values(0, &end, &pass);
    EXPECT_EQ(t.correction_entry, 2) << "the previous choice is not taken twice by the largest-error rule";
    EXPECT_DOUBLE_EQ(t.largest_error, 0.3);
    // One draw in twenty: 4 % 100 < 5, then 1 % 3 = 1.
    int draws = 0;
    plat::set_random_for_tests([&] { return draws++ == 0 ? 4 : 1; });
    t.previous_correction_entry = 2;
    adjust_specified_values(0, &end, &pass);
    EXPECT_EQ(t.correction_entry, 1);
    // A random draw below `first` keeps the largest-error choice.
    draws = 0;
    // The 4 opens the random branch and the 0 picks entry 0, which lies below the first entry, 1.
    // The choice falls back to the largest error, and since entry 1 was taken last, that gives
    // entry 2.
    plat::set_random_for_tests([&] { return draws++ == 0 ? 4 : 0; });
    t.previous_correction_entry = 1;
    adjust_specified_values(1, &end, &pass);
    EXPECT_EQ(t.correction_entry, 2);
}

TEST_F(LoopAdjustTest, QuestionAndStopRules) {
    struct Case {
        const char* name;
        uint32_t method;
        int ticks;
        double error;
        int answer;      // 0: no box expected
        int32_t want_pass;
    };
    // The value pass takes when the solution is to stop; 0 lets it go on.
    const int32_t M = 80;
    // An error of 8e-5 is small enough to ask about, but only after enough ticks: 1 for the loop
    // method, 12 for the matrix method. The convergence limit is 5e-7, so 3e-7 stops without a
    // question while 3e-5 goes on.
    const Case cases[] = {
        {"loop, first tick, reasonable, No", kOptionSingleLoopMethod, 1, 8e-5, plat::IDNO, M},
        {"loop, first tick, reasonable, Yes", kOptionSingleLoopMethod, 1, 8e-5, plat::IDYES, 0},
        {"loop, within the first tick", kOptionSingleLoopMethod, 0, 8e-5, 0, 0},
        {"loop, within the convergence limit stops quietly", kOptionSingleLoopMethod, 0, 3e-7, 0, M},
        {"loop, below 5e-5 but above the limit goes on", kOptionSingleLoopMethod, 0, 3e-5, 0, 0},
        {"matrix, 11 ticks", kOptionMatrixMethod, 11, 8e-5, 0, 0},
        {"matrix, 12 ticks, No", kOptionMatrixMethod, 12, 8e-5, plat::IDNO, M},
        {"loop, large error", kOptionSingleLoopMethod, 5, 0.01, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ProgramSettings.ProgramOptions = (ProgramSettings.ProgramOptions & ~0x6u) | c.method;
        plat::advance_ticks(c.ticks);
        auto& t = SolutionTables;
        t.loop_flow[0] = 100;
        t.error[0] = c.error;
        t.reference_value[0] = 1;
        // No correction is made, so the outcome depends on the error and the clock alone.
        t.reference_density = 0;
        if (c.answer) boxes->add_answer(c.answer);
        // Starts at neither 0 nor 80, so both outcomes show as a change.
        int32_t end = 2, pass = 5;
        adjust_specified_values(0, &end, &pass);
        EXPECT_EQ(pass, c.want_pass) << c.name;
        EXPECT_EQ(boxes->count(), c.answer ? 1u : 0u) << c.name;
        if (c.answer) {
            EXPECT_EQ(boxes->log()[0].caption, "Question") << c.name;
            EXPECT_NE(boxes->log()[0].text.find("Reasonable accuracy (0.000080%)"), std::string::npos) << c.name;
        }
    }
}

TEST_F(LoopAdjustTest, LoopStatusValues) {
    auto& t = SolutionTables;
    t.error[1] = 5e-6;    // ten times the convergence limit: one decade
    t.error[2] = 0.0;
    // The status counts decades above the limit of 5e-7 and ignores the sign: 5e-4 is 1000 times
    // the limit, hence 3. An error of 0 gives 0 instead of a logarithm of 0.
    t.error[3] = -5e-4;
    t.set_entry_count = 3;
    update_loop_status_values(1);
    EXPECT_NEAR(t.loop_status[1], 1.0, 1e-6) << t.loop_status[1];
    EXPECT_EQ(t.loop_status[2], 0.0);
    EXPECT_NEAR(t.loop_status[3], 3.0, 1e-6) << t.loop_status[3];
    // Entry 0 takes the largest status, 3, and not the sum of 4.
    EXPECT_NEAR(t.loop_status[0], 3.0, 1e-6);
}

TEST_F(LoopAdjustTest, RelativeStepByMethod) {
    auto& t = SolutionTables;
    // Zeroed before each call so that the figure read is that one step's own.
    t.derivative_sum_now = 0;
    relative_step(2.0, -6.0, 2.0);   // method 3: |v| K (Dref/d)^2 = 6 x 2 x 4
    EXPECT_DOUBLE_EQ(t.derivative_sum_now, 48.0);
    SolverMethod = 1;
    t.derivative_sum_now = 0;
    // The reference velocity is 3 from SetUp, so v/vr is 2 and its square 4; the diameter ratio of
    // method 3 plays no part here.
    relative_step(2.0, 6.0, 2.0);    // |vr| (v/vr)^2 K = 3 x 4 x 2
    EXPECT_DOUBLE_EQ(t.derivative_sum_now, 24.0);
}

}  // namespace
