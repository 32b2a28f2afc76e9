// The value completion of one record: the markers it stores for flows and pressure differences,
// the standard density, elevations and standing liquids, a water pipe against Darcy-Weisbach with
// an independently computed Colebrook factor, the balance rules and the pass cap.
#include "calc3_fixture.h"

#include "calc/orifice.h"
#include "fluids/water_tables.h"

#include <cmath>

namespace {

using ValueCompletion = Calc3Test;

double orifice_coefficient_probe(double re) { return orifice_coefficient(4.0, 4.0, 0.5, -127.0, re, 310); }

std::unique_ptr<BRANCH> liquid_valve() {
    auto rec = Calc3Test::fresh_record(200);
    set_ext_file_name_part(rec.get(), 1, "CLIQUID");
    rec->fluid_type = 3;
    return rec;
}

TEST_F(ValueCompletion, LiquidHeadLossFromKCountAndVelocity) {
    auto rec = liquid_valve();
    give(rec.get(), 81, 2.0);
    rec->count = 3;
    give(rec.get(), 15, 10.0);
    calculate_component(rec.get());
    EXPECT_NEAR(get_param(rec.get(), 92), 9.32430, 5e-6);
}

TEST_F(ValueCompletion, FlowAndPressureMarkers) {
    struct Case { const char* what; int id; double in; int other; double other_in; int out_id; double out; uint8_t status; };
    const Case cases[] = {
        {"zero flow", 13, 0.0, -1, 0.0, 13, -1e-12, kStatusGiven},
        {"tiny flow", 13, 5e-13, -1, 0.0, 13, 1e-12, kStatusGiven},
        {"tiny reversed flow", 38, -5e-13, -1, 0.0, 38, -1e-12, kStatusGiven},
        {"equal end pressures", 1, 50.0, 26, 50.0, 91, 1e-12, kStatusGiven},
        {"user DP of -127", 91, -127.0, -1, 0.0, 91, -126.99995, kStatusGiven},
    };
    for (const Case& k : cases) {
        auto rec = fresh_record(200);
        give(rec.get(), k.id, k.in);
        if (k.other >= 0) give(rec.get(), k.other, k.other_in);
        rec->status[k.id] = k.status;
        calculate_component(rec.get());
        EXPECT_EQ(get_param(rec.get(), k.out_id), k.out) << k.what;
    }
}

TEST_F(ValueCompletion, IdealStandardDensityAt60F) {
    for (double mw : {2.016, 16.04, 28.9644, 44.01}) {
        auto rec = fresh_record(100, 100);
        set_ext_file_name_part(rec.get(), 1, "CUSTOMGAS");
        rec->fluid_type = 1;
        give(rec.get(), 48, mw);
        give(rec.get(), 34, 100.0);
        calculate_component(rec.get());
        EXPECT_NEAR(get_param(rec.get(), 13) / (60.0 * 100.0), 0.002636 * mw, 1e-12 * mw) << mw;
    }
}

TEST_F(ValueCompletion, ElevationsOfFittingsTeeLegsAndPipes) {
    struct Case { const char* what; int16_t kind; const char* name; double z1, z2, dz; bool dz_given; double out2, outdz; };
    const Case cases[] = {
        {"valve: outlet at the inlet", 200, "", 10.0, 25.0, -127.0, false, 10.0, 15.0},
        {"tee leg", 9999, "TEE_LEG BCH1-4", 10.0, 25.0, 15.0, true, 10.0, 0.0},
        {"tee leg, marked blank", 9999, "TEE_LEG\xde" "BCH1-4", 10.0, 25.0, 15.0, true, 10.0, 0.0},
        {"pipe: outlet from the change", 100, "", 10.0, -127.0, 4.0, true, 14.0, 4.0},
        {"no elevations: both zero, the change left to the next call", 200, "", -127.0, -127.0, -127.0, false, 0.0, -127.0},
    };
    for (const Case& k : cases) {
        auto rec = fresh_record(k.kind);
        set_param_text(rec.get(), 106, k.name);
        set_param(rec.get(), 12, k.z1);
        set_param(rec.get(), 37, k.z2);
        if (k.dz_given) give(rec.get(), 46, k.dz);
        calculate_component(rec.get());
        EXPECT_EQ(get_param(rec.get(), 37), k.out2) << k.what;
        if (k.kind != 200 || k.z1 == -127.0) {
            EXPECT_EQ(get_param(rec.get(), 46), k.outdz) << k.what;
        }
    }
}

TEST_F(ValueCompletion, ElevationChangeComputedAsTheMarker) {
    auto rec = fresh_record(100, 100);
    give(rec.get(), 12, 200.0);
    give(rec.get(), 37, 73.0);
    calculate_component(rec.get());
    EXPECT_EQ(get_param(rec.get(), 46), -126.99995);
}

TEST_F(ValueCompletion, RecordWithoutFluidLosesItsStateProperties) {
    auto rec = fresh_record(200);
    rec->fluid_type = 3;
    for (int id : {3, 7, 4, 5, 8, 6, 28, 32, 29, 30, 33, 31}) give(rec.get(), id, 1.5);
    calculate_component(rec.get());
    for (int id : {3, 7, 4, 5, 8, 6, 28, 32, 29, 30, 33, 31}) EXPECT_FALSE(set_at(rec.get(), id)) << id;
}

TEST_F(ValueCompletion, StandingLiquidInAnOpenComponent) {
    auto rec = liquid_valve();
    give(rec.get(), 13, 0.0);
    give(rec.get(), 12, 0.0);
    give(rec.get(), 46, 23.1);
    give(rec.get(), 37, 23.1);
    give(rec.get(), 3, 62.4);
    give(rec.get(), 1, 100.0);
    calculate_component(rec.get());
    EXPECT_NEAR(get_param(rec.get(), 26), 100.0 - 23.1 * 62.4 / 144.0, 1e-9);
    EXPECT_NEAR(get_param(rec.get(), 92), 1e-12, 1e-18);   // 0, held at the smallest head loss

    // A shut valve keeps its outlet pressure open.
    rec = liquid_valve();
    rec->opening = 0.0;
    give(rec.get(), 13, 0.0);
    give(rec.get(), 12, 0.0);
    give(rec.get(), 46, 23.1);
    give(rec.get(), 3, 62.4);
    give(rec.get(), 1, 100.0);
    calculate_component(rec.get());
    EXPECT_NE(get_param(rec.get(), 26), 100.0 - 23.1 * 62.4 / 144.0);
}

TEST_F(ValueCompletion, IsShutComponentLooksAlongABranchHead) {
    auto head = fresh_record(10);
    auto a = fresh_record(200);
    auto b = fresh_record(100);
    head->next = a.get();
    a->next = b.get();
    EXPECT_EQ(is_shut_component(head.get()), 0);
    b->opening = 0.0;
    EXPECT_EQ(is_shut_component(head.get()), 1);
    EXPECT_EQ(is_shut_component(a.get()), 0);
    EXPECT_EQ(is_shut_component(b.get()), 1);
}

// Independent reference: Darcy-Weisbach with a Colebrook friction factor solved here.
double colebrook(double re, double relative_roughness) {
    double f = 0.02;
    for (int i = 0; i < 100; ++i) {
        const double rhs = -2.0 * std::log10(relative_roughness / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1.0 / (rhs * rhs);
    }
    return f;
}

TEST_F(ValueCompletion, WaterPipeAgainstDarcyWeisbachAndColebrook) {
    const double d_in = 4.026, length = 250.0, roughness = 0.00015, gpm = 300.0;
    auto rec = fresh_record(100, 100);
    set_ext_file_name_part(rec.get(), 1, "WATER");
    rec->fluid_type = 3;
    give(rec.get(), 50, 60.0);
    give(rec.get(), 51, 100.0);
    water_state(rec.get());
    ASSERT_EQ(rec->fluid_changed, 1);
    give(rec.get(), 11, d_in);
    give(rec.get(), 80, length);
    give(rec.get(), 84, roughness / (d_in / 12.0));
    give(rec.get(), 14, gpm);
    give(rec.get(), 1, 100.0);
    rec->count = 1;
    calculate_component(rec.get());

    // The water properties straight from the shipped tables.
    const WaterRow w = water_state_from_pt(60.0, 100.0);
    const double rho = 1.0 / w.v;
    const double mu = w.mu * 6.719689751e-4;                // cP to lb/(ft s)
    const double d = d_in / 12.0;
    const double area = 3.14159265358979 / 4.0 * d * d;
    const double v = gpm / 448.83116883116884 / area;      // US gallons per minute to ft3/s
    const double re = rho * v * d / mu;
    const double f = colebrook(re, roughness / d);
    const double h = f * length / d * v * v / (2.0 * 32.174);
    EXPECT_NEAR(get_param(rec.get(), 15), v, 1e-6 * v);
    EXPECT_NEAR(get_param(rec.get(), 92), h, 0.005 * h);
    // The balance carries the loss into the end pressures.
    EXPECT_NEAR(get_param(rec.get(), 91), get_param(rec.get(), 92) * get_param(rec.get(), 3) / 144.0, 1e-9);
    EXPECT_NEAR(get_param(rec.get(), 26), 100.0 - get_param(rec.get(), 91), 1e-9);
}

TEST_F(ValueCompletion, BalanceAndResistanceRules) {
    // An orifice of the second form with equal diameters and beta in range, and outside it.
    for (double beta : {0.5, 0.8}) {
        auto rec = fresh_record(300, 320);
        rec->fluid_type = 3;
        give(rec.get(), 11, 4.0);
        give(rec.get(), 36, 4.0);
        give(rec.get(), 72, beta);
        give(rec.get(), 86, 500000.0);
        calculate_component(rec.get());
        const double c = get_param(rec.get(), 77);
        ASSERT_TRUE(is_set(c)) << beta;
        const double b4c2 = std::pow(beta, 4) * c * c;
        const double expected = beta <= 0.7 ? (1.0 - beta * beta) / b4c2 : std::pow(1.0 - beta * c * beta * c, 2) / b4c2;
        EXPECT_NEAR(get_param(rec.get(), 81), expected, 1e-9 * expected) << beta;
    }
    // A control valve with a head loss and no inlet velocity is closed.
    auto valve = fresh_record(1300, 0);
    valve->fluid_type = 3;
    give(valve.get(), 92, 5.0);
    give(valve.get(), 15, 0.0);
    calculate_component(valve.get());
    EXPECT_EQ(get_param(valve.get(), 81), 1e24);
    // K from L/D and the friction factor, and the Cv that follows from it.
    auto fitting = fresh_record(200);
    fitting->fluid_type = 3;
    give(fitting.get(), 11, 2.0);
    give(fitting.get(), 95, 30.0);
    give(fitting.get(), 87, 0.019);
    give(fitting.get(), 46, 0.0);
    calculate_component(fitting.get());
    EXPECT_NEAR(get_param(fitting.get(), 81), 30.0 * 0.019, 1e-12);
    EXPECT_NEAR(get_param(fitting.get(), 83), std::sqrt(16.0 * 890.64 / (1.0 + 0.57 - 1.0)), 1e-9);
}

TEST_F(ValueCompletion, OrificeAndNozzleCoefficientsAtLowAndHighReynolds) {
    // An orifice whose Re / beta^3 is below 10000 takes the coefficient for 10000.
    for (double re : {500.0, 1000.0}) {
        auto rec = fresh_record(300, 310);
        rec->fluid_type = 3;
        give(rec.get(), 11, 4.0);
        give(rec.get(), 36, 4.0);
        give(rec.get(), 72, 0.5);
        give(rec.get(), 86, re);
        calculate_component(rec.get());
        EXPECT_NEAR(get_param(rec.get(), 77), orifice_coefficient_probe(10000.0), 1e-12) << re;
    }
    // A nozzle: exponent 0.2 above x = 10^6, 0.5 at or below it (textbook ASME long-radius form).
    struct Case { double re; double exponent; };
    for (const Case& k : {Case{2e6 * 0.125, 0.2}, Case{1e6 * 0.125, 0.5}, Case{5e5 * 0.125, 0.5}}) {
        auto rec = fresh_record(400);
        rec->fluid_type = 3;
        give(rec.get(), 11, 4.0);
        give(rec.get(), 72, 0.5);
        give(rec.get(), 86, k.re);
        calculate_component(rec.get());
        const double x = k.re / 0.125;
        const double c = (0.9975 - 0.00653 * std::pow(1e6 / x, k.exponent)) / std::sqrt(1.0 - 0.0625);
        EXPECT_NEAR(get_param(rec.get(), 77), c, 1e-12) << k.re;
        EXPECT_NEAR(get_param(rec.get(), 81), 1.0 / (0.0625 * c * c), 1e-9) << k.re;
    }
}

TEST_F(ValueCompletion, PressureRegulatorRelatesDropAndHeadDirectly) {
    auto rec = fresh_record(1300, 1);
    set_ext_file_name_part(rec.get(), 1, "CLIQUID");
    rec->fluid_type = 3;
    give(rec.get(), 11, 2.0);
    give(rec.get(), 36, 3.0);
    give(rec.get(), 81, 4.0);
    give(rec.get(), 3, 62.4);
    give(rec.get(), 91, 10.0);
    give(rec.get(), 12, 0.0);
    give(rec.get(), 37, 0.0);
    calculate_component(rec.get());
    // Not the incompressible balance with its diameter term: 144 / rho * DP.
    EXPECT_NEAR(get_param(rec.get(), 92), 144.0 / 62.4 * 10.0, 1e-9);
}

TEST_F(ValueCompletion, EnteredLiquidStateReachesBothEnds) {
    auto rec = liquid_valve();
    rec->fluid_changed = 1;
    give(rec.get(), 50, 70.0);
    give(rec.get(), 98, 62.3);
    give(rec.get(), 99, 0.98);
    calculate_component(rec.get());
    EXPECT_EQ(rec->fluid_changed, 0);
    for (int id : {0, 25}) EXPECT_EQ(get_param(rec.get(), id), 70.0) << id;
    for (int id : {3, 28}) EXPECT_EQ(get_param(rec.get(), id), 62.3) << id;
    for (int id : {5, 30}) EXPECT_EQ(get_param(rec.get(), id), 0.98) << id;
    EXPECT_NEAR(get_param(rec.get(), 97), 1.0 / 62.3, 1e-15);
}

TEST_F(ValueCompletion, RulesThatKeepChangingStopAfterTwentyPasses) {
    // A shut flow-dependent component without a known end: its resistance rule fires in every pass.
    auto rec = fresh_record(9997);
    rec->fluid_type = 0;
    rec->opening = 0.0;
    give(rec.get(), 14, 10.0);
    calculate_component(rec.get());
    EXPECT_EQ(CompletionState.last_pass_count, 20);
    EXPECT_EQ(get_param(rec.get(), 81), 1e30);

    // A record that settles stops as soon as a pass changes nothing.
    auto quiet = liquid_valve();
    give(quiet.get(), 81, 2.0);
    give(quiet.get(), 15, 10.0);
    calculate_component(quiet.get());
    EXPECT_LT(CompletionState.last_pass_count, 20);
}

TEST_F(ValueCompletion, CopyBackKeepsLinksAndTexts) {
    auto head = fresh_record(10);
    auto rec = liquid_valve();
    set_param_text(rec.get(), 106, "GATE-3");
    rec->previous = head.get();
    head->next = rec.get();
    give(rec.get(), 81, 2.0);
    give(rec.get(), 15, 10.0);
    calculate_component(rec.get());
    EXPECT_EQ(rec->previous, head.get());
    EXPECT_EQ(rec->next, nullptr);
    EXPECT_STREQ(rec->component_name, "GATE-3");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "CLIQUID");
}

// The record goes into the calculation record and comes back whole, its heap texts too: a name
// too long for its field (in the extended file name) and a description, each the record's own
// copy, never shared with the calculation record; and the calculation of the next record starts
// from that record alone.
TEST_F(ValueCompletion, TheRecordComesBackWithItsOwnTexts) {
    struct Case { const char* what; const char* spec; const char* description; };
    const Case kCases[] = {
        {"long specification name and description", "A LONG PIPE SPECIFICATION.SPC", "Gate valve, flanged"},
        {"long specification name only", "A LONG PIPE SPECIFICATION.SPC", nullptr},
        {"description only", "SHORT.SPC", "Gate valve, flanged"},
        {"no heap texts", "SHORT.SPC", nullptr},
    };
    auto results_of = [](BRANCH* r) { return std::vector<double>{get_param(r, 92), get_param(r, 91), get_param(r, 14)}; };
    auto plain = liquid_valve();
    give(plain.get(), 81, 2.0);
    give(plain.get(), 15, 10.0);
    calculate_component(plain.get());
    const std::vector<double> expected = results_of(plain.get());
    for (const Case& c : kCases) {
        auto rec = liquid_valve();
        set_ext_file_name_part(rec.get(), 3, c.spec);
        if (c.description) rec->owned_text_1 = duplicate_owned_text(c.description);
        give(rec.get(), 81, 2.0);
        give(rec.get(), 15, 10.0);
        calculate_component(rec.get());
        EXPECT_EQ(results_of(rec.get()), expected) << c.what;
        for (int n : {1, 4})
            if (owned_text(*rec, n)) EXPECT_NE(owned_text(*rec, n).get(), owned_text(calc_record, n).get()) << c.what;
        EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), c.spec) << c.what;
        EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "CLIQUID") << c.what;
        if (c.description) EXPECT_STREQ(rec->owned_text_1, c.description) << c.what;
        else EXPECT_EQ(rec->owned_text_1, nullptr) << c.what;
    }
    // A record without texts after one with them takes none from the calculation record.
    auto bare = liquid_valve();
    give(bare.get(), 81, 2.0);
    give(bare.get(), 15, 10.0);
    calculate_component(bare.get());
    EXPECT_EQ(bare->owned_text_1, nullptr);
    EXPECT_EQ(bare->owned_text_4, nullptr);
    EXPECT_EQ(results_of(bare.get()), expected);
}

}  // namespace
