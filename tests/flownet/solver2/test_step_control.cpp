// Choice of the next trial value: the fits of one, two and three trials, the bracket rules and the
// guards against repeating a value or reaching zero.
#include "solver/step_control.h"
#include "solver/end_matching.h"

#include <gtest/gtest.h>
#include <cmath>

#include "model/settings.h"
#include "platform/seams.h"

namespace {

struct StepControl : ::testing::Test {
    void SetUp() override { reset_program_settings(); }
    void TearDown() override {
        reset_program_settings();
        plat::set_random_for_tests({});
    }
};

double step(int count, double E, double y3, double y2, double y1, double q3, double q2, double q1, double G,
            double lower, double upper) {
    double result = -999.0;
    limit_iteration_step(0, 0, 1, count, 1, E, y3, y2, y1, q3, q2, q1, G, lower, upper, result);
    return result;
}

TEST_F(StepControl, OneAndTwoPointSteps) {
    struct Case { const char* name; int count; double y2, y1, q2, q1, want; };
    const Case kCases[] = {
        {"no points leave the result", 0, 0.0, 0.0, 1.0, 2.0, -999.0},
        {"small residual: square-root step", 1, 0.0, 0.02, 0.0, 10.0, 10.0 * std::sqrt(1.08)},
        {"large positive residual", 1, 0.0, 0.5, 0.0, 10.0, 10.8},
        {"large negative residual", 1, 0.0, -0.5, 0.0, 10.0, 9.2},
        {"two equal residuals: five times the second value", 2, 0.3, 0.3, 7.0, 3.0, 35.0},
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(step(c.count, 2.0, 0.0, c.y2, c.y1, 0.0, c.q2, c.q1, 1.0, -1e9, 1e9), c.want, 1e-12) << c.name;
}

TEST_F(StepControl, SingleLoopOnePointStep) {
    ProgramSettings.ProgramOptions |= kOptionSingleLoopMethod;
    EXPECT_NEAR(step(1, 2.0, 0, 0, 0.44, 0, 0, 10.0, 1.0, -1e9, 1e9), 12.0, 1e-12);
    EXPECT_EQ(step(1, 2.0, 0, 0, 1.0, 0, 0, 10.0, 1.0, -1e9, 1e9), 20.0);
    EXPECT_EQ(step(1, 2.0, 0, 0, -1.0, 0, 0, 10.0, 1.0, -1e9, 1e9), 5.0);
}

TEST_F(StepControl, TwoPointFitSolvesTheEndValueModel) {
    // End values on Y = 0.5 + 2 X^E (target 1): the root is X = 0.25^(1/E), handed back against
    // the sign of the first point. E is 2 for a liquid and 2k/(k+1) for a gas in adiabatic flow
    // (1.2 for k = 1.5): a square root taken whatever E put a gas's next trial far off.
    for (double E : {2.0, 1.2, 2.0 * 1.135 / 2.135}) {
        auto y_at = [E](double q) { return 0.5 + 2.0 * std::pow(q, E) - 1.0 - 1e-12; };
        EXPECT_NEAR(step(2, E, 0, y_at(0.3), y_at(0.2), 0, 0.3, 0.2, 1.0, -1e9, 1e9), -std::pow(0.25, 1.0 / E), 1e-9)
            << "E " << E;
    }
}

TEST_F(StepControl, LargeValuesAreFittedOnAReducedScale) {
    struct Case { double q1, q2, scale; };
    const Case kCases[] = {{6000.0, 3999.99, 1.0}, {6000.0, 4000.0, 100000.0}, {-6000.0, -4000.0, 100000.0}};
    for (const auto& c : kCases) EXPECT_EQ(iteration_step_scale(c.q1, c.q2), c.scale) << c.q1 << " " << c.q2;
    // On the reduced scale the fit still finds the root of Y = 0.5 + 2 (q / 1e5)^2 at 50000.
    auto y_at = [](double q) { return 0.5 + 2.0 * (q / 1e5) * (q / 1e5) - 1.0 - 1e-12; };
    EXPECT_NEAR(step(2, 2.0, 0, y_at(30000.0), y_at(20000.0), 0, 30000.0, 20000.0, 1.0, -1e9, 1e9), -50000.0, 1e-6);
}

TEST_F(StepControl, ThreePointParabolaRoots) {
    // End values on Y = X^2 with target 4: roots +2 and -2; the middle point has the smallest residual.
    auto y_at = [](double q) { return q * q / 4.0 - 1.0 - 1e-12; };
    struct Case { double lower, upper, want; };
    const Case kCases[] = {
        {0.0, 10.0, 2.0},     // only the first root inside
        {-10.0, -1.0, -2.0},  // only the second
        {5.0, 10.0, 2.0},     // neither: the one nearer the third point
        {-10.0, 10.0, 2.0},   // both: the one nearer the best point (2)
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(step(3, 2.0, y_at(3.0), y_at(2.0), y_at(1.0), 3.0, 2.0, 1.0, 4.0, c.lower, c.upper), c.want, 1e-6)
            << c.lower << ".." << c.upper;
    EXPECT_EQ(step(3, 2.0, 0.25, 0.25, 0.25, 3.0, 2.0, 1.0, 4.0, 0, 10), 6.0);   // equal residuals: twice q3
}

TEST_F(StepControl, ParabolaWithoutRootIsShakenReproducibly) {
    // Y = 2 + X^2 never reaches 1: the vertex (0) plus (R mod 100 - 50) hundredths of the largest value.
    auto y_at = [](double q) { return 2.0 + q * q - 1.0 - 1e-12; };
    struct Case { int r; double want; };
    const Case kCases[] = {{75, 0.75}, {10, -1.2}, {150, 0.0}};
    for (const auto& c : kCases) {
        plat::set_random_for_tests([&] { return c.r; });
        const double a = step(3, 2.0, y_at(3.0), y_at(2.0), y_at(1.0), 3.0, 2.0, 1.0, 1.0, -10, 10);
        const double b = step(3, 2.0, y_at(3.0), y_at(2.0), y_at(1.0), 3.0, 2.0, 1.0, 1.0, -10, 10);
        EXPECT_NEAR(a, c.want, 1e-9) << c.r;
        EXPECT_EQ(a, b) << c.r;
    }
}

TrialHistory history(double x0, double x1, double r1, double r2, double r3, double lower, double upper, int pass) {
    TrialHistory h;
    h.begin(lower, upper);
    h.value[0] = x0;
    h.value[1] = x1;
    h.value[2] = x1 + 0.37;
    h.value[3] = x1 + 0.61;
    h.residual[0] = 0.05;
    h.residual[1] = r1;
    h.residual[2] = r2;
    h.residual[3] = r3;
    for (int k = 0; k < 4; ++k) h.state[k] = 1;
    h.pass = pass;
    return h;
}

TEST_F(StepControl, DirectChoiceOfTheNextValue) {
    struct Case { const char* name; TrialHistory h; double want; };
    const Case kCases[] = {
        {"pass 10 with a partial history: midpoint", history(3.0, 2.0, 0.4, -127, -127, 1.0, 9.0, 10), 5.0},
        {"pass 0 too", history(3.0, 2.0, 0.4, -127, -127, 1.0, 9.0, 0), 5.0},
        {"pass 20 too", history(3.0, 2.0, 0.4, -127, -127, 1.0, 9.0, 20), 5.0},
        {"a zero midpoint becomes -1e-10", history(3.0, 2.0, 0.4, -127, -127, -1.0, 1.0, 10), -1e-10},
        {"a tiny positive value becomes +1e-10", history(3.0, 2.0, 0.4, -127, -127, -1.0, 1.0 + 1e-10, 10), 1e-10},
        {"three equal residuals double the previous value", history(2.0, 7.0, 0.2, 0.2, 0.2, 0.0, 100.0, 3), 4.0},
        {"a single-point bracket yields its point", history(3.0, 2.0, 0.4, 0.3, -127, 6.0, 6.0, 3), 6.0},
    };
    for (const auto& c : kCases) {
        TrialHistory h = c.h;
        match_branch_ends_direct(h, 0, 2.0, 1.0);
        EXPECT_EQ(h.value[0], c.want) << c.name;
        EXPECT_EQ(h.lower, c.h.lower) << c.name;
        EXPECT_EQ(h.upper, c.h.upper) << c.name;
    }
}

TEST_F(StepControl, NeverRepeatsAValue) {
    // A gathered state 8 trial steps to 5/9 of the bracket; when that is the current value, another.
    TrialHistory h = history(0.0, 2.0, 0.4, -127, -127, 0.0, 9.0, 3);
    h.state[0] = 8;
    h.value[0] = 5.0;   // (5 * 9 + 4 * 0) / 9
    match_branch_ends_direct(h, 0, 2.0, 1.0);
    EXPECT_NE(h.value[0], 5.0);
    EXPECT_GT(h.value[0], 0.0);
    EXPECT_LT(h.value[0], 9.0);
}

// Trials that all sit on one value, one of them with another residual (a search whose network
// answers differently at the same flow): the fits divide by nothing, and the next trial must still
// be a number inside the bracket.
TEST_F(StepControl, CoincidingTrialsStillGiveANumber) {
    TrialHistory h;
    h.begin(388771.3287011534, 388771.33731119416);
    const double x[4] = {388771.33713548002, 388771.3287011534, 388771.33731119416, 388772.24344905833};
    const double r[4] = {-118.59057472781859, 1.1374515473309459, -118.59057472781859, -118.59078293184703};
    for (int k = 0; k < 4; ++k) {
        h.value[k] = x[k];
        h.residual[k] = r[k];
        h.state[k] = 1;
        h.calc_count[k] = 8;
    }
    h.pass = 8;
    match_branch_ends(h, 5e-7);
    match_branch_ends_direct(h, 1, 2.0, 64.696);
    EXPECT_TRUE(std::isfinite(h.value[0]));
    EXPECT_NEAR(h.value[0], 388771.0, 1.0);
}

}  // namespace
