// Reynolds numbers, friction factors, loss-coefficient formulas and orifice coefficients.
#include "calc_fixture.h"

#include "calc/friction.h"
#include "calc/orifice.h"

#include <cmath>

namespace {

// The Colebrook equation 1/sqrt(f) = -2 log10(e/3.7 + 2.51/(Re sqrt(f))) solved by bisection
// on x = 1/sqrt(f): x + 2 log10(e/3.7 + 2.51 x / Re) rises with x.
double colebrook_by_bisection(double re, double eps) {
    // The sign of g tells which side of the root a trial x lies on: a positive value means x is
    // too large.
    auto g = [&](double x) { return x + 2.0 * std::log10(eps / 3.7 + 2.51 * x / re); };
    // The bracket spans f = 1/x^2 from 100 down to 0.0001. Bisection needs g negative at lo and
    // positive at hi, and nothing checks this, so inputs must keep the root inside.
    double lo = 0.1, hi = 100.0;
    // Two hundred halvings go far past the 53 bits of a double, so no convergence test is needed.
    for (int i = 0; i < 200; ++i) {
        double mid = 0.5 * (lo + hi);
        (g(mid) > 0.0 ? hi : lo) = mid;
    }
    double x = 0.5 * (lo + hi);
    return 1.0 / (x * x);
}

}  // namespace

using FrictionTest = CalcTest;

TEST_F(FrictionTest, ReynoldsNumberUsesSpeedMagnitudeAndNeverZero) {
    // With the last argument at 1 the expected value is the plain product, 46388.16.
    EXPECT_DOUBLE_EQ(reynolds_number(2.0, 3.0, 62.4, 1.0), 123.9 * 2.0 * 3.0 * 62.4);
    EXPECT_DOUBLE_EQ(reynolds_number(2.0, -3.0, 62.4, 1.0), reynolds_number(2.0, 3.0, 62.4, 1.0));
    // A speed of zero gives a tiny positive number, so a later 64/Re stays finite.
    EXPECT_EQ(reynolds_number(2.0, 0.0, 62.4, 1.0), 1e-12);
    // The marker -127 for a missing value is handed on instead of being multiplied into a
    // plausible number.
    EXPECT_EQ(reynolds_number(-127.0, 3.0, 62.4, 1.0), -127.0);
}

TEST_F(FrictionTest, FrictionFactorAtLaminarTransitionAndTurbulent) {
    const double eps = 0.001;
    EXPECT_DOUBLE_EQ(friction_factor_at(100, 2.0, 1999.9, eps), 64.0 / 1999.9);
    // At 2000 the blend still has its full laminar share, 64/2000 = 0.032, so the thirtyfold
    // roughness of the next check changes nothing.
    EXPECT_NEAR(friction_factor_at(100, 2.0, 2000.0, eps), 0.032, 1e-15);
    EXPECT_NEAR(friction_factor_at(100, 2.0, 2000.0, 0.03), 0.032, 1e-15);
    // Plain 64/Re would be 6.4e14 here; the result stops at 64000, which is 64/0.001.
    EXPECT_EQ(friction_factor_at(100, 2.0, 1e-13, eps), 64000.0);
    EXPECT_EQ(friction_factor_at(100, 2.0, 5000.0, 0.0), -127.0);
    EXPECT_EQ(friction_factor_at(100, 2.0, -127.0, eps), -127.0);
    // Re 4000 ends the transition, so no laminar share is left in the factor.
    EXPECT_NEAR(friction_factor_at(100, 2.0, 4000.0, eps), colebrook_by_bisection(4000.0, eps), 1e-9);
    // Halfway through the transition the laminar and turbulent values are blended equally.
    double turb = colebrook_by_bisection(3000.0, eps);
    // Both parts are taken at Re 3000 itself, not at the ends 2000 and 4000: the laminar one is
    // 64/3000 = 0.02133.
    EXPECT_NEAR(friction_factor_at(100, 2.0, 3000.0, eps), 0.5 * 64.0 / 3000.0 + 0.5 * turb, 1e-9);
}

TEST_F(FrictionTest, ColebrookAgreesWithAnIndependentSolution) {
    for (double re : {4000.0, 1e4, 1e5, 1e6, 1e7, 1e8})
        for (double eps : {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.05}) {
            double expected = colebrook_by_bisection(re, eps);
            // The tolerance scales with the expected factor, so smooth and rough cases are held to
            // the same relative accuracy.
            EXPECT_NEAR(friction_factor_at(100, 2.0, re, eps), expected, 1e-6 * expected)
                << "Re " << re << " eps " << eps;
        }
}

TEST_F(FrictionTest, CompleteTurbulenceOfPipesAndFittings) {
    // A pipe (100) needs a roughness of its own; the valve (200) below falls back on a default
    // when none is given.
    EXPECT_EQ(friction_factor(100, 2.067, -127.0), -127.0);
    EXPECT_EQ(friction_factor(100, 2.067, 0.0), -127.0);
    // von Karman's fully rough law with the default roughness 0.00015 ft of a 2.067 in valve.
    const double eps = 0.00015 / (2.067 / 12.0);
    // x is -1/sqrt(f), about -7.2565; squaring drops the sign and gives f = 0.01899.
    const double x = 2.0 * std::log10(eps / 3.7);
    EXPECT_NEAR(friction_factor(200, 2.067, -127.0), 1.0 / (x * x), 1e-12);
    EXPECT_NEAR(friction_factor(200, 2.067, -127.0), 0.0189907, 5e-8);
    EXPECT_NEAR(8.0 * friction_factor(200, 2.067, -127.0), 0.151926, 5e-7);
    EXPECT_EQ(friction_factor(200, -127.0, -127.0), -127.0);

    // With the basis at 0 a fitting takes its factor at the settings' Reynolds number instead of
    // at complete turbulence.
    ProgramSettings.turbulent_fitting = 0;
    ProgramSettings.reynolds_number = 4000.0;
    EXPECT_NEAR(friction_factor(200, 2.067, -127.0), colebrook_by_bisection(4000.0, eps), 1e-9);
    EXPECT_EQ(ProgramSettings.turbulent_fitting, 0);   // the basis comes back after the nested call
}

// The factor of a diameter asked for again is the one worked out for the settings of the moment:
// a change of basis or of the user Reynolds number between two asks gives the new value.
TEST_F(FrictionTest, RepeatedAsksFollowTheFittingBasis) {
    const double d = 4.026, eps = 0.00015 / (d / 12.0);
    const double x = 2.0 * std::log10(eps / 3.7);
    const double rough = 1.0 / (x * x);
    struct Ask { int turbulent; double reynolds; double expected; };
    // The order of the rows matters. Some neighbours differ in the basis alone, others in the
    // Reynolds number alone, and the last row returns to an earlier pair after a different one, so
    // a factor kept under too few inputs would show up.
    const Ask asks[] = {
        {1, 4000.0, rough},
        {0, 4000.0, colebrook_by_bisection(4000.0, eps)},
        {0, 1e5, colebrook_by_bisection(1e5, eps)},
        {0, 1500.0, 64.0 / 1500.0},
        {1, 1e5, rough},
        {0, 1e5, colebrook_by_bisection(1e5, eps)},
    };
    for (const Ask& a : asks) {
        ProgramSettings.turbulent_fitting = a.turbulent;
        ProgramSettings.reynolds_number = a.reynolds;
        // The second ask must give the same value, whether it is worked out again or remembered.
        for (int again = 0; again < 2; ++again)
            EXPECT_NEAR(friction_factor(200, d, -127.0), a.expected, 1e-9 * a.expected)
                << "basis " << a.turbulent << " Re " << a.reynolds << " ask " << again;
    }
    // A given roughness is its own input: the default one of the same diameter is not taken for it.
    ProgramSettings.turbulent_fitting = 1;
    // The given 0.002 is already relative to the diameter, so it is not divided by d/12 as the
    // default 0.00015 ft is.
    const double y = 2.0 * std::log10(0.002 / 3.7);
    EXPECT_NEAR(friction_factor(200, d, 0.002), 1.0 / (y * y), 1e-12);
    EXPECT_NEAR(friction_factor(200, d, -127.0), rough, 1e-12);
}

TEST_F(FrictionTest, LossCoefficientFormulas) {
    const double b = 0.5, t = 0.6;
    // For b = 0.5 the literals below are 1 - b^2 = 0.75 and (1 - b^2)^2 = 0.5625, b4 is 0.0625,
    // and 0.3 is half the cone angle t in radians.
    const double b4 = std::pow(b, 4.0);
    EXPECT_NEAR(contraction_k_gradual(b, t), 0.8 * std::sin(0.3) * 0.75 / b4, 1e-12);
    EXPECT_NEAR(contraction_k_steep(b, t), 0.5 * 0.75 * std::sqrt(std::sin(0.3)) / b4, 1e-12);
    EXPECT_NEAR(enlargement_k_gradual(b, t), 2.6 * std::sin(0.3) * 0.5625 / b4, 1e-12);
    EXPECT_EQ(enlargement_k_steep(1.0), 0.0);
    // Traced: (0.2 + 0.5 * 0.9375) / 0.0625 = 10.7.
    EXPECT_NEAR(reduced_port_k_180(0.2, b), (0.2 + b * (0.5 * 0.75 + 0.5625)) / b4, 1e-12);
    EXPECT_NEAR(reduced_port_k_abrupt(0.2, b, t),
                0.2 / b4 + b * (contraction_k_steep(b, t) + enlargement_k_steep(b)), 1e-12);
    EXPECT_GT(enlargement_k_steep(1e-3), 1e10);
}

TEST_F(FrictionTest, QuadraticRoot) {
    // A zero discriminant gives the double root; the next case has discriminant -3 and no real
    // root, hence -127; the last has roots 2 and -2, and the larger is returned.
    EXPECT_EQ(quadratic_root(1, 2, 1), -1.0);
    EXPECT_EQ(quadratic_root(1, 1, 1), -127.0);
    EXPECT_DOUBLE_EQ(quadratic_root(1, 0, -4), 2.0);
}

TEST_F(FrictionTest, OrificeCoefficientsByEdgeType) {
    DiagnosticLog.log_mask = 0;
    const double b = 0.5;
    // Between equal pipes the fit has a Reynolds term and is divided by the approach factor sqrt(1
    // - b^4), about 0.968.
    const double poly = (0.601283 - 0.05006 * b + 0.168688 * b * b - 0.12187 * b * b * b +
                         (73.86248 * b * b + 21.14127 * b - 1.79572) * std::pow(1e6, -0.75)) /
                        std::sqrt(1 - std::pow(b, 4.0));
    EXPECT_NEAR(orifice_coefficient(4.0, 4.0, b, 0.1, 1e6, 310), poly, 1e-12);
    // At the larger ratio 0.75 another fit applies, with neither a Reynolds term nor the approach
    // divisor.
    const double b2 = 0.75;
    EXPECT_NEAR(orifice_coefficient(4.0, 4.0, b2, 0.1, 1e6, 310),
                0.612145 + 0.050719 * b2 - 0.15707 * b2 * b2 + 0.342107 * b2 * b2 * b2, 1e-12);
    EXPECT_EQ(orifice_coefficient(4.0, 4.0, b, 0.1, 1e6, 321), -127.0);
    EXPECT_EQ(orifice_coefficient(4.0, 5.0, b, 0.1, 1e6, 315), -127.0);

    // Meter orifice between unequal pipes: the resistance form, C = 1 / (beta^2 sqrt(zeta)).
    const double d0 = 2.0, a1 = 0.25, a2 = (2.0 / 5.0) * (2.0 / 5.0);
    const double t = 0.707 * std::pow(1 - a1, 0.375) + (1 - a2);
    // The factor (4/2)^4 = 16 refers the resistance to the upstream pipe. Here t is about 1.4747
    // and zeta about 34.80, so C comes to about 0.678.
    const double zeta = std::pow(4.0 / d0, 4.0) * t * t;
    EXPECT_NEAR(orifice_coefficient(4.0, 5.0, b, 0.1, 1e6, 310), 1.0 / (b * b * std::sqrt(zeta)), 1e-12);
    // Flow orifice: the positive root of beta^2 C^2 + beta^2 sqrt(zeta) C = 1.
    const double c = orifice_coefficient(4.0, 5.0, b, 0.1, 1e6, 320);
    // The result is put back into the equation instead of being compared with a second solution; c
    // is about 0.614.
    EXPECT_NEAR(b * b * c * c + b * b * std::sqrt(zeta) * c, 1.0, 1e-12);
    for (int sub : {322, 323, 324}) {
        double cc = orifice_coefficient(4.0, 5.0, b, 0.4, 1e6, sub);
        EXPECT_GT(cc, 0.0) << sub;
        EXPECT_LT(cc, 2.0) << sub;
    }
}

TEST_F(FrictionTest, NozzleAndLossFromFlowCoefficient) {
    const double b = 0.6, ap = std::sqrt(1 - std::pow(b, 4.0));
    EXPECT_NEAR(nozzle_coefficient(b, -127.0), 0.9975 / ap, 1e-12);
    // The Reynolds number is divided by b^3 = 0.216: 1e5 becomes about 4.6e5 and takes exponent
    // 0.5, while 1e7 becomes about 4.6e7 and takes 0.2.
    const double ren = 1e5 / (b * b * b);
    EXPECT_NEAR(nozzle_coefficient(b, 1e5), (0.9975 - 0.00653 * std::pow(1e6 / ren, 0.5)) / ap, 1e-12);
    EXPECT_NEAR(nozzle_coefficient(b, 1e7), (0.9975 - 0.00653 * std::pow(1e6 / (1e7 / (b * b * b)), 0.2)) / ap, 1e-12);
    // b4c2 is about 0.04982, so the plain form gives K = 20.07. The flow orifice (320) comes out
    // lower: 12.85 between equal pipes and 14.90 between unequal ones.
    const double c = 0.62, b4c2 = std::pow(b, 4.0) * c * c;
    EXPECT_NEAR(flow_coefficient_to_k(400, b, c, 0, 4, 4), 1 / b4c2, 1e-12);
    EXPECT_NEAR(flow_coefficient_to_k(300, b, c, 310, 4, 5), 1 / b4c2, 1e-12);
    EXPECT_NEAR(flow_coefficient_to_k(300, b, c, 320, 4, 4), (1 - b * b) / b4c2, 1e-12);
    EXPECT_NEAR(flow_coefficient_to_k(300, b, c, 320, 4, 5), std::pow(1 - b * c * b * c, 2) / b4c2, 1e-12);
}
