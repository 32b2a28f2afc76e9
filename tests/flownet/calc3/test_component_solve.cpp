// The component solution of liquids, pumps and blowers: head loss from K, the open-channel forms,
// the blower and catalogue pump curves with their limit states, the flow from a head loss, and the
// non-convergence message.
#include "calc3_fixture.h"

#include "calc/friction.h"

#include <cmath>

namespace {

class ComponentSolve : public Calc3Test {
protected:
    // A liquid component in calc_record.
    BRANCH* liquid(int16_t kind, int16_t sub_kind = 0) {
        BRANCH* c = calc(kind, sub_kind);
        c->fluid_type = 3;
        return c;
    }
    int solve(int with_mach = 0) {
        int changed = 0;
        const int r = solve_component(&calc_record, with_mach, &changed);
        last_changed = changed;
        return r;
    }
    int last_changed = 0;
};

TEST_F(ComponentSolve, DarcyHeadLossFromKCountAndVelocity) {
    BRANCH* c = liquid(200);
    give(c, 81, 2.0);
    c->count = 3;
    give(c, 15, 10.0);
    EXPECT_EQ(solve(), 0);
    EXPECT_NEAR(get_param(c, 92), 3.0 * 2.0 * 100.0 / 64.348, 1e-12);
    EXPECT_NEAR(get_param(c, 92), 9.32430, 5e-6);
    EXPECT_EQ(last_changed, 1);
    // A liquid gets no Mach numbers unless asked for them.
    EXPECT_FALSE(set_at(c, 42));

    // From the head loss back to the velocity.
    liquid(200);
    give(c, 81, 2.0);
    c->count = 3;
    give(c, 92, 9.324299);
    solve();
    EXPECT_NEAR(get_param(c, 15), 10.0, 1e-5);
}

// The value completion keeps no copy of a liquid record for a second try: a liquid flowing
// against its component is turned round and solved, and stays a liquid, without asking for one.
TEST_F(ComponentSolve, ALiquidAgainstItsComponentNeverAsksForASecondTry) {
    const int16_t kinds[] = {100, 200, 300, 400, 500, 1200, 1300, 9996};
    for (int16_t kind : kinds) {
        BRANCH* c = liquid(kind);
        for (int id : {11, 36}) give(c, id, 4.026);
        give(c, 72, 0.5);
        give(c, 81, 1.5);
        give(c, 3, 62.3);
        give(c, 13, -5000.0);   // against the component
        give(c, 15, -3.0);
        EXPECT_FALSE(component_solution_may_retry(c)) << kind;
        EXPECT_EQ(solve(), 0) << kind;
        EXPECT_EQ(c->fluid_type, 3) << kind;
    }
    for (int16_t type : {1, 2, -127}) {
        BRANCH* c = calc(100);
        c->fluid_type = type;
        EXPECT_TRUE(component_solution_may_retry(c)) << type;
    }
}

TEST_F(ComponentSolve, HazenWilliamsDefaultRoughnessIsC140) {
    ProgramSettings.ProgramOptions |= kOptionHazenWilliams;
    BRANCH* c = liquid(100, 100);
    const double d = 6.065, v = 5.0, k = 10.0;
    give(c, 11, d);
    give(c, 15, v);
    give(c, 81, k);
    solve();
    ASSERT_TRUE(set_at(c, 85));
    EXPECT_DOUBLE_EQ(get_param(c, 85), 0.00015);
    EXPECT_NEAR(0.021 / get_param(c, 85), 140.0, 1e-9);
    // The length K stands for at the friction factor of that roughness.
    EXPECT_NEAR(get_param(c, 80), (d / 12.0) * k / get_param(c, 87), 1e-9);
    // Textbook Hazen-Williams, US units: V = 1.318 C R^0.63 S^0.54, R = D/4 in feet.
    const double r = d / 48.0;
    const double s = std::pow(v / (1.318 * 140.0 * std::pow(r, 0.63)), 1.0 / 0.54);
    EXPECT_NEAR(get_param(c, 92), get_param(c, 80) * s, 0.005 * get_param(c, 80) * s);
    // Hazen-Williams skips the common sequence: no friction update, no Mach numbers.
    EXPECT_FALSE(set_at(c, 86));
}

TEST_F(ComponentSolve, ManningRoughnessGivesN0011) {
    ProgramSettings.ProgramOptions |= kOptionManning;
    BRANCH* c = liquid(100, 100);
    const double d = 12.0, v = 3.0, l = 100.0;
    give(c, 11, d);
    give(c, 15, v);
    give(c, 80, l);
    give(c, 85, 0.00015);
    solve();
    // Manning, US units: V = (1.486 / n) R^(2/3) S^(1/2), R = D/4 in feet.
    const double r = d / 48.0;
    const double n = std::sqrt(get_param(c, 92) / l * 1.486 * 1.486 * std::pow(r, 4.0 / 3.0)) / v;
    EXPECT_NEAR(n, 0.011, 0.011 * 1e-4);
}

TEST_F(ComponentSolve, BlowerAboveDesignFlowRunsAtDesignFlow) {
    struct Case { double q, design; int state; double head; };
    const Case cases[] = {
        {1500.0, 1000.0, 2, -(10.0 - 0.001 * 1000.0)},   // cut to the Design Flow
        {800.0, 1000.0, 0, -(10.0 - 0.001 * 800.0)},     // inside
        {-50.0, 1000.0, 0, -10.0},                       // a reversed flow counts as none
    };
    for (const Case& k : cases) {
        BRANCH* c = liquid(1200, 1220);
        give(c, 125, 100.0);
        give(c, 124, k.design);
        give(c, 14, k.q);
        give(c, 126, 10.0);
        give(c, 127, -0.001);
        give(c, 128, 0.0);
        give(c, 129, 0.0);
        ComponentSolveState.pump_limit_state = -1;
        solve();
        EXPECT_EQ(ComponentSolveState.pump_limit_state, k.state) << k.q;
        EXPECT_NEAR(get_param(c, 92), k.head, 1e-12) << k.q;
        EXPECT_EQ(get_param(c, 81), 1e-12) << k.q;
    }
}

// A blower's curve is its pressure rise: the pressure difference (inlet less outlet) is its
// negative.
TEST_F(ComponentSolve, CatalogueBlowerBelowItsLowestFlow) {
    struct Case { double status; int state; double dp; };
    const Case cases[] = {
        {0.0, 0, 0.0},                    // idle: the curve times zero, no limit reported
        {100.0, 1, -(5.0 + 0.01 * 100)},  // running: raised to the lowest flow
    };
    for (const Case& k : cases) {
        BRANCH* c = liquid(9996, 1220);
        give(c, 125, k.status);
        const double block[] = {5.0, 0.01, 0.0, 0.0, 100.0, 1000.0, 3.0};
        for (int i = 0; i < 7; ++i) c->control_block[i] = block[i];
        give(c, 14, 50.0);
        ComponentSolveState.pump_limit_state = -1;
        solve();
        EXPECT_EQ(ComponentSolveState.pump_limit_state, k.state) << k.status;
        EXPECT_NEAR(get_param(c, 91), k.dp, 1e-12) << k.status;
    }
}

TEST_F(ComponentSolve, IdlePumpsBlockWithoutIdleK) {
    struct Case { int16_t kind; double idle_k; double k; };
    const Case cases[] = {{1200, -127.0, 1e24}, {1200, 7.5, 7.5}, {9996, -127.0, 1e24}, {9996, 4.0, 4.0}};
    for (const Case& k : cases) {
        BRANCH* c = liquid(k.kind, 0);
        give(c, 125, 0.0);
        if (k.kind == 1200) give(c, 121, k.idle_k);
        else c->control_block[6] = k.idle_k;
        solve();
        EXPECT_EQ(get_param(c, 81), k.k) << k.kind << " " << k.idle_k;
    }
}

TEST_F(ComponentSolve, ReducerWhoseLossCancelsTheVelocityChange) {
    BRANCH* c = liquid(500);
    give(c, 11, 4.0);
    give(c, 36, 2.0);
    give(c, 81, 1.0 - 16.0);
    solve();
    EXPECT_EQ(get_param(c, 91), 1e-12);
    EXPECT_EQ(ComponentSolveState.zero_drop_flag, 1);
}

TEST_F(ComponentSolve, FlowFromHeadLossIteratesOnReynolds) {
    auto prepare = [&] {
        BRANCH* c = liquid(100, 100);
        const double d = 4.026;
        give(c, 11, d);
        give(c, 92, 10.0);
        give(c, 4, 1.0 / 62.3);
        give(c, 5, 1.1);
        give(c, 84, 0.00015 / (d / 12.0));
        give(c, 80, 100.0);
        give(c, 82, friction_factor(100, d, 0.00015 / (d / 12.0)));
        return c;
    };
    BRANCH* c = prepare();
    solve();
    const double v = get_param(c, 15);
    ASSERT_GT(v, 0.0);
    // The converged velocity reproduces the head loss through the K at its own Reynolds number.
    const double re = reynolds_number(4.026, v, 62.3, 1.1);
    const double k = friction_factor_at(100, 4.026, re, get_param(c, 84)) * 100.0 / (4.026 / 12.0);
    EXPECT_NEAR(std::sqrt(10.0 * 64.348 / k), v, 1e-4 * v);

    // With one iteration allowed it stops after the first pass, short of that.
    SolutionSettings.max_iterations = 1.0f;
    c = prepare();
    solve();
    EXPECT_GT(std::fabs(get_param(c, 15) - v), 1e-4 * v);
}

TEST_F(ComponentSolve, NonConvergenceTextIsLoggedAndShownOnlyWhenAlone) {
    set_param_text(&current_record, 106, "PIPE-7");
    current_record.kind = 100;
    set_param(&current_record, 13, 1234.5);
    calc(100);
    DiagnosticLog.log_mask = kLogComponent;
    struct Case { bool solving, benchmark; double w; size_t boxes; };
    const Case cases[] = {
        {false, false, 500.0, 1}, {true, false, 500.0, 0}, {false, true, 500.0, 0},
        {false, false, 1e-13, 0}, {false, false, -127.0, 0},
    };
    int logged = 0;
    for (const Case& k : cases) {
        fluid_seams().solution_active = [&] { return k.solving; };
        BenchmarkRun.active = k.benchmark;
        set_param(&calc_record, 13, k.w);
        boxes->clear_log();
        report_component_nonconvergence(0);
        ++logged;
        ASSERT_EQ(boxes->count(), k.boxes) << k.solving << k.benchmark << k.w;
        if (k.boxes) {
            EXPECT_EQ(boxes->log()[0].caption, "Error");
            EXPECT_EQ(boxes->log()[0].text,
                      "The solution to component PIPE-7 does not converge at W=1234.500000.  This is not a normal "
                      "condition.  If possible, please forward this problem to Trevane, Incorporated for further "
                      "analysis.");
        }
    }
    BenchmarkRun.active = false;
    set_param(&calc_record, 13, 500.0);
    set_param(&calc_record, 91, 2.5);
    report_component_nonconvergence(1);
    ++logged;
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_NE(boxes->log()[0].text.find("does not converge for DP=2.500000.  This is not a normal situation."),
              std::string::npos);

    const auto bytes = plat::read_whole_file(diagnostic_log_file_name());
    ASSERT_TRUE(bytes.has_value());
    const std::string all(bytes->begin(), bytes->end());
    int lines = 0;
    for (size_t at = all.find("does not converge"); at != std::string::npos; at = all.find("does not converge", at + 1))
        ++lines;
    EXPECT_EQ(lines, logged);
}

}  // namespace
