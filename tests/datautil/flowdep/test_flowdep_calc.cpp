// The flow-dependent editor's arithmetic: the twelve fitted values between English and Metric
// units, measured points turned into loss coefficients (against the editor's worked figures and
// against the energy equation computed here), the saved form, the default reverse curve, and the
// clean-up of stored values before a save.
#include "flowdep.h"
#include "rules_db.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using flowdep::Reals;

constexpr double P = 14.5037743987, G = 4.402867288;

class FlowdepCalcTest : public testing::Test {
protected:
    void SetUp() override { rules_db::reset(); }
    void TearDown() override { rules_db::reset(); }
    // The fit's inputs as the dialog stores them: direction, elevation, inlet, outlet, density.
    static void geometry(double direction, double elevation, double inlet, double outlet, double density) {
        rules_db::reset();
        rules_db::add_fact_r(0, direction);
        rules_db::add_fact_r(1, elevation);
        rules_db::add_fact_r(2, inlet);
        rules_db::add_fact_r(3, outlet);
        rules_db::add_fact_r(4, density);
    }
};

TEST_F(FlowdepCalcTest, FittedValuesConvertBetweenTheUnitSystems) {
    const Reals english = {P, 2.0, 3.0, 4.0, 5.0, 7.5, 1.0, 2.0, 3.0, G * G * G * G, G, 10 * G};
    Reals e, m;
    ASSERT_TRUE(flowdep::convert_units("English", english, e, m));
    EXPECT_EQ(e, english);   // the list of the given system passes unchanged
    EXPECT_NEAR(m[0], 1.0, 1e-15);
    EXPECT_NEAR(m[1], 2.0 / P / G, 1e-15);
    EXPECT_NEAR(m[2], 3.0 / P / G / G, 1e-15);
    EXPECT_NEAR(m[3], 4.0 / P * G, 1e-13);
    EXPECT_NEAR(m[4], 5.0 / P * G * G, 1e-12);
    EXPECT_EQ(m[5], 7.5);    // K1 has no unit
    EXPECT_NEAR(m[9], 1.0, 1e-13);
    EXPECT_NEAR(m[10], 1.0, 1e-15);
    EXPECT_NEAR(m[11], 10.0, 1e-13);
    // And back again.
    Reals e2, m2;
    ASSERT_TRUE(flowdep::convert_units("Metric", m, e2, m2));
    EXPECT_EQ(m2, m);
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(e2[i], english[i], 1e-12 * std::max(1.0, std::fabs(english[i]))) << i;
    // Another unit text or another count fails.
    EXPECT_FALSE(flowdep::convert_units("english", english, e, m));
    EXPECT_FALSE(flowdep::convert_units("", english, e, m));
    EXPECT_FALSE(flowdep::convert_units("English", Reals(11, 1.0), e, m));
    EXPECT_FALSE(flowdep::convert_units("Metric", Reals(13, 1.0), e, m));
}

TEST_F(FlowdepCalcTest, NumbersAndDirections) {
    EXPECT_EQ(flowdep::str_real_default(7.0, ""), 7.0);
    EXPECT_EQ(flowdep::str_real_default(7.0, "1.2  "), 1.2);
    EXPECT_FALSE(flowdep::str_real_default(7.0, "1.2 lb").has_value());
    EXPECT_EQ(flowdep::get_fwd_or_rev(10120), 1.0);
    EXPECT_EQ(flowdep::get_fwd_or_rev(10122), 0.0);
    EXPECT_FALSE(flowdep::get_fwd_or_rev(10121).has_value());
}

// The editor's worked figures, to six significant digits.
TEST_F(FlowdepCalcTest, PointsTurnIntoLossCoefficients) {
    struct Case {
        const char* what;
        std::string units;
        double direction, elevation, inlet, outlet, density, q, dp, k;
    };
    const Case cases[] = {
        {"equal bores forward", "English", 1.0, 0, 1, 1, 62.4, 10, 1, 8.89883},
        {"equal bores reverse", "English", 0.0, 0, 1, 1, 62.4, 10, 1, 8.89883},
        {"a rise of 2 ft forward", "English", 1.0, 2, 1, 1, 62.4, 10, 1, 1.18651},
        {"a rise of 2 ft reverse", "English", 0.0, 2, 1, 1, 62.4, 10, 1, 16.6112},
        {"2 in into 1 in forward", "English", 1.0, 0, 2, 1, 62.4, 50, 2, -3.60949},
        {"2 in into 1 in reverse", "English", 0.0, 0, 2, 1, 62.4, 50, 2, 1.64941},
        {"metric forward", "Metric", 1.0, 30.48, 5.08, 2.54, 1.0, 10, 0.5, 35.0573},
    };
    for (const Case& c : cases) {
        geometry(c.direction, c.elevation, c.inlet, c.outlet, c.density);
        Reals k;
        ASSERT_TRUE(flowdep::convert_to_k_data(c.units, {c.q, c.dp}, k)) << c.what;
        ASSERT_EQ(k.size(), 2u) << c.what;
        EXPECT_NEAR(k[0], c.q, 1e-12) << c.what;   // the flow comes back in the dialog's units
        EXPECT_NEAR(k[1], c.k, 5e-6 * std::fabs(c.k)) << c.what;
    }
    // Several points keep their order; an empty list gives an empty list in both systems.
    geometry(1.0, 0, 1, 1, 62.4);
    Reals k;
    ASSERT_TRUE(flowdep::convert_to_k_data("English", {20, 3, 10, 1}, k));
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0], 20);
    EXPECT_NEAR(k[3], 8.89883, 1e-4);
    for (const char* units : {"English", "Metric"}) {
        k = {1, 2};
        EXPECT_TRUE(flowdep::convert_to_k_data(units, {}, k));
        EXPECT_TRUE(k.empty());
    }
    Reals english;
    EXPECT_TRUE(flowdep::convert_to_english_data({}, english));
    EXPECT_TRUE(english.empty());
    EXPECT_FALSE(flowdep::convert_to_english_data({1, 2, 3}, english));
}

TEST_F(FlowdepCalcTest, LossCoefficientsAgreeWithTheEnergyEquation) {
    // V = Q * 231 in3/gal / 60 s/min / (pi d^2 / 4) in2 / 12 in/ft; K * V^2/2g equals the pressure
    // head plus the rise against the flow plus the difference of the velocity heads.
    const double g = 32.174, pi = std::acos(-1.0);
    auto velocity = [&](double q, double d) { return q * 231.0 / 60.0 / (pi * d * d / 4.0) / 12.0; };
    struct Case {
        double direction, elevation, q, dp;
    };
    for (const Case c : {Case{1.0, 0, 10, 1}, Case{0.0, 0, 10, 1}, Case{1.0, 2, 10, 1}, Case{0.0, 2, 10, 1},
                         Case{1.0, 0, 37, 4.5}}) {
        const double d = 1.0, rho = 62.4;
        const double v = velocity(c.q, d);
        const double rise = c.direction == 1.0 ? -c.elevation : c.elevation;
        const double expected = (144.0 * c.dp / rho + rise) / (v * v / (2 * g));
        geometry(c.direction, c.elevation, d, d, rho);
        Reals k;
        ASSERT_TRUE(flowdep::convert_to_k_data("English", {c.q, c.dp}, k));
        EXPECT_NEAR(k[1], expected, 1e-5 * std::fabs(expected)) << c.q << " " << c.elevation << " " << c.direction;
    }
}

TEST_F(FlowdepCalcTest, ConversionFailsWithoutItsInputs) {
    Reals k;
    geometry(1.0, 0, 1, 1, 62.4);
    EXPECT_FALSE(flowdep::convert_to_k_data("metric", {10, 1}, k));
    EXPECT_FALSE(flowdep::convert_to_k_data("English", {10, 1, 20}, k));
    geometry(0.5, 0, 1, 1, 62.4);
    EXPECT_FALSE(flowdep::convert_to_k_data("English", {10, 1}, k));
    geometry(1.0, 0, 1, 1, 62.4);
    rules_db::remove_fact_r(4);
    EXPECT_FALSE(flowdep::convert_to_k_data("English", {10, 1}, k));
    rules_db::remove_fact_r(0);
    rules_db::add_fact_r(4, 62.4);
    EXPECT_FALSE(flowdep::convert_to_k_data("English", {10, 1}, k));
}

// A zero bore or density can be typed: it gives no K, and no arithmetic fault.
TEST_F(FlowdepCalcTest, AZeroBoreOrDensityGivesNoK) {
    struct Case {
        double inlet, outlet, density;
    };
    for (const Case c : {Case{0, 1, 62.4}, Case{1, 0, 62.4}, Case{1, 1, 0}})
        for (double direction : {1.0, 0.0})
            for (const char* units : {"English", "Metric"}) {
                geometry(direction, 0, c.inlet, c.outlet, c.density);
                Reals k = {5, 5};
                EXPECT_FALSE(flowdep::convert_to_k_data(units, {10, 1}, k)) << c.inlet << c.outlet << c.density;
                EXPECT_EQ(k, (Reals{5, 5}));
            }
    // The default reverse curve keeps the forward values, as for a missing bore.
    const Reals fwd = {1, 2, 3, 4, 5};
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 1}}) {
        geometry(1.0, 0, c.inlet, c.outlet, 1);
        Reals rev;
        ASSERT_TRUE(flowdep::convert_rev("Incompressible", fwd, rev));
        EXPECT_EQ(rev, fwd);
    }
}

TEST_F(FlowdepCalcTest, TheSavedFormAndTheDefaultReverseCurve) {
    const Reals dp = {1, 2, 3, 4, 5}, k = {6, 7, 8, 9, 10};
    Reals chosen;
    ASSERT_TRUE(flowdep::pick_list("Compressible", dp, k, chosen));
    EXPECT_EQ(chosen, dp);
    for (const char* fluid : {"Incompressible", "", "compressible"}) {
        ASSERT_TRUE(flowdep::pick_list(fluid, dp, k, chosen)) << fluid;
        EXPECT_EQ(chosen, k) << fluid;
    }
    EXPECT_FALSE(flowdep::pick_list("Incompressible", dp, {1, 2}, chosen));

    struct Case {
        const char* fluid;
        double inlet, outlet, factor;
    };
    for (const Case c : {Case{"Incompressible", 2, 1, 0.0625}, Case{"Incompressible", 1.5, 1.5, 1.0},
                         Case{"Compressible", 2, 1, 1.0}, Case{"Other", 2, 1, 1.0}}) {
        geometry(1.0, 0, c.inlet, c.outlet, 62.4);
        Reals rev;
        ASSERT_TRUE(flowdep::convert_rev(c.fluid, {16, -32, 0, 8, 1}, rev)) << c.fluid;
        const Reals expected = {16 * c.factor, -32 * c.factor, 0, 8 * c.factor, 1 * c.factor};
        EXPECT_EQ(rev, expected) << c.fluid << " " << c.inlet;
    }
    rules_db::reset();
    Reals rev;
    ASSERT_TRUE(flowdep::convert_rev("Incompressible", k, rev));   // no bores stored
    EXPECT_EQ(rev, k);
    EXPECT_FALSE(flowdep::convert_rev("Incompressible", {1, 2}, rev));
}

TEST_F(FlowdepCalcTest, SavedValuesAreRemovedAboveTen) {
    for (int n : {0, 1, 4, 10, 11, 17, 24, 51, 62, 63, 74}) rules_db::add_fact_r(n, n);
    rules_db::add_fact_r(11, 99);
    flowdep::retractallabove10();
    std::vector<int> left;
    for (const auto& f : rules_db::facts_r().items()) left.push_back(f.number);
    EXPECT_EQ(left, (std::vector<int>{0, 1, 4, 10}));
    flowdep::retractallabove10();   // nothing to remove
    EXPECT_EQ(rules_db::facts_r().size(), 4u);
}

}  // namespace
