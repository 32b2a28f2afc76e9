// Lookups in the shipped steam tables: known states, the edge cases of the searches, and loading.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fluids/fluid_seams.h"
#include "fluids/format_seams.h"
#include "fluids/water_state.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/params.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "support/scratch.h"
#include "tools/standalone/if97.h"

namespace fs = std::filesystem;

namespace {

class WaterTablesTest : public ::testing::Test {
protected:
    std::vector<int> errors;
    bool active = false;

    void SetUp() override {
        plat::set_install_folder_for_tests("");
        reset_fluid_seams();
        fluid_seams().calc_error_text = [this](int code, int) { errors.push_back(code); };
        fluid_seams().solution_active = [this] { return active; };
        reset_water_tables();
    }
    void TearDown() override {
        plat::set_install_folder_for_tests("");
        reset_fluid_seams();
        reset_water_tables();
    }
    SaturationRow sat_at_pressure(double P) {
        SaturationRow s;
        EXPECT_EQ(saturation_lookup(s, 1, P, -127, 1), 0) << "P " << P;
        return s;
    }
};

// ---- known states ----

TEST_F(WaterTablesTest, KnownStatesMatchSteamTableFigures) {
    // IAPWS-IF97 in US units: water boils at 212 degF under 14.709 psia; water at 60 degF and
    // 14.696 psia weighs 62.37 lb/ft3; steam at 500 psia and 600 degF holds 1298.6 Btu/lb.
    SaturationRow s;
    ASSERT_EQ(saturation_lookup(s, 0, 212.0, -127, 1), 0);
    EXPECT_NEAR(s.P / 14.709, 1.0, 0.001);

    const WaterRow cold = water_state_from_pt(60.0, 14.696);
    EXPECT_EQ(cold.phase, kWaterLiquid);
    EXPECT_NEAR((1.0 / cold.v) / 62.37, 1.0, 0.001);

    const WaterRow steam = water_state_from_pt(600.0, 500.0);
    EXPECT_EQ(steam.phase, kWaterVapour);
    EXPECT_NEAR(steam.h / 1298.6, 1.0, 0.003);
}

TEST_F(WaterTablesTest, ReleaseVerificationPointsInTheTablesRange) {
    // Verification points published with IAPWS-IF97 (K, MPa, m3/kg, kJ/kg), converted here with
    // 1 psi = 6894.757293 Pa, 1 ft3/lb = 0.0624279606 m3/kg, 1 Btu/lb = 2.326 kJ/kg.
    struct Case { double T_K, p_MPa, v, h; int16_t phase; };
    const Case cases[] = {
        {300, 3, 0.100215168e-2, 0.115331273e3, kWaterLiquid},     // region 1
        {500, 3, 0.120241800e-2, 0.975542239e3, kWaterLiquid},     // region 1
        {700, 0.0035, 0.923015898e2, 0.333568375e4, kWaterVapour},  // region 2
        {750, 78.3095639, 1.0 / 500, 0.225868845e4, kWaterSupercritical},  // region 3
    };
    for (const auto& c : cases) {
        const double T = c.T_K * 1.8 - 459.67, P = c.p_MPa * 1e6 / 6894.757293168;
        const WaterRow w = water_state_from_pt(T, P);
        EXPECT_EQ(w.phase, c.phase) << "T " << T << " P " << P;
        EXPECT_NEAR(w.v * 0.0624279606 / c.v, 1.0, 0.005) << "T " << T << " P " << P;
        EXPECT_NEAR(w.h * 2.326 / c.h, 1.0, 0.003) << "T " << T << " P " << P;
    }
    // Saturation pressure at 500 K: 2.63889776 MPa.
    SaturationRow s;
    ASSERT_EQ(saturation_lookup(s, 0, 500 * 1.8 - 459.67, -127, 1), 0);
    EXPECT_NEAR(s.P * 6894.757293168 / 2.63889776e6, 1.0, 0.001);
}

TEST_F(WaterTablesTest, EveryPairLookupFindsTheSameState) {
    // A state found by temperature and pressure is found again from each other pair of its values.
    struct Case { double T, P; };
    const Case cases[] = {{60, 14.696}, {300, 1000}, {600, 500}, {250, 5}, {900, 8000}, {500, 14000},
                          {300, 66.5}, {300, 67.5}, {550, 1040}, {550, 1060}};  // the last four beside boiling
    for (const auto& c : cases) {
        const WaterRow a = water_state_from_pt(c.T, c.P);
        ASSERT_LT(a.phase, 98) << c.T << " " << c.P;
        const WaterRow by_tv = water_state_from_tv(c.T, a.v);
        const WaterRow by_ph = water_state_from_ph(c.P, a.h);
        const WaterRow by_pv = water_state_from_pv(c.P, a.v);
        // By specific volume a small error in v is a larger one in T: v hardly changes with T.
        const struct { const char* name; const WaterRow* w; double dT; } found[] = {
            {"tv", &by_tv, 0.01}, {"ph", &by_ph, 0.5}, {"pv", &by_pv, 1.0}};
        for (const auto& f : found) {
            EXPECT_EQ(f.w->phase, a.phase) << f.name << " " << c.T << " " << c.P;
            EXPECT_NEAR(f.w->T, c.T, f.dT) << f.name << " " << c.T << " " << c.P;
            EXPECT_NEAR(f.w->P / c.P, 1.0, 0.01) << f.name << " " << c.T << " " << c.P;
            EXPECT_NEAR(f.w->h / a.h, 1.0, 0.003) << f.name << " " << c.T << " " << c.P;
        }
    }
}

// ---- edge cases of the searches ----

TEST_F(WaterTablesTest, SaturatedEnthalpyIsTwoPhaseWhileSaturatedVolumeIsNot) {
    for (double P : {14.696, 100.0, 500.0, 1500.0}) {
        const SaturationRow s = sat_at_pressure(P);
        const WaterRow liquid_h = water_state_from_ph(P, s.h_f);
        EXPECT_EQ(liquid_h.phase, kWaterTwoPhase) << P;
        EXPECT_EQ(liquid_h.v, s.v_f) << "quality 0 at " << P;
        const WaterRow vapour_h = water_state_from_ph(P, s.h_g);
        EXPECT_EQ(vapour_h.phase, kWaterTwoPhase) << P;
        EXPECT_EQ(vapour_h.v, s.v_g) << "quality 1 at " << P;
        const WaterRow liquid_v = water_state_from_pv(P, s.v_f), vapour_v = water_state_from_pv(P, s.v_g);
        EXPECT_EQ(liquid_v.phase, kWaterLiquid) << P;
        EXPECT_EQ(vapour_v.phase, kWaterVapour) << P;
        // Both still describe the saturated state they border on.
        EXPECT_NEAR(liquid_v.T, s.T, 1.0) << P;
        EXPECT_NEAR(liquid_v.h / s.h_f, 1.0, 0.003) << P;
        EXPECT_NEAR(vapour_v.T, s.T, 1.0) << P;
        EXPECT_NEAR(vapour_v.h / s.h_g, 1.0, 0.003) << P;
        // Halfway between: a mixture carrying every value.
        const WaterRow mix = water_state_from_pv(P, 0.5 * (s.v_f + s.v_g));
        EXPECT_EQ(mix.phase, kWaterTwoPhase);
        EXPECT_NEAR(mix.h, 0.5 * (s.h_f + s.h_g), 1e-3);
    }
}

TEST_F(WaterTablesTest, TemperatureAndVolumeInsideTheDomeGiveTheMixture) {
    for (double T : {61.1, 300.0, 650.0}) {
        SaturationRow s;
        ASSERT_EQ(saturation_lookup(s, 0, T, -127, 1), 0);
        const double v = s.v_f + 0.25 * (s.v_g - s.v_f);
        const WaterRow w = water_state_from_tv(T, v);
        EXPECT_EQ(w.phase, kWaterTwoPhase) << T;
        EXPECT_NEAR(w.h, s.h_f + 0.25 * (s.h_g - s.h_f), 1e-2) << T;
        EXPECT_EQ(w.P, s.P) << T;
    }
}

TEST_F(WaterTablesTest, SaturationTemperatureGivesTheLiquidSide) {
    for (double P : {14.696, 300.0, 2000.0}) {
        const SaturationRow s = sat_at_pressure(P);
        const WaterRow w = water_state_from_pt(s.T, P);
        EXPECT_EQ(w.phase, kWaterLiquid) << P;
        EXPECT_NEAR(w.v, s.v_f, 1e-6) << P;
    }
}

TEST_F(WaterTablesTest, PressuresAbove15000AreHeldThereOnlyWhileASolutionRuns) {
    struct Lookup { const char* name; WaterRow (*fn)(double, double); double x; };
    const Lookup lookups[] = {
        {"pt", +[](double P, double T) { return water_state_from_pt(T, P); }, 300.0},   // degF
        {"ph", water_state_from_ph, 300.0},   // Btu/lb
        {"pv", water_state_from_pv, 0.017},   // ft3/lb
    };
    for (const auto& l : lookups) {
        active = false;
        const WaterRow at_limit = l.fn(15000.0, l.x);
        ASSERT_LT(at_limit.phase, 98) << l.name;
        EXPECT_EQ(l.fn(20000.0, l.x).phase, kWaterOutsideTables) << l.name << " outside a solution";
        const WaterRow above = l.fn(15500.0, l.x);
        ASSERT_LT(above.phase, 98) << l.name;
        EXPECT_GT(above.P, 15000.0f) << l.name << " is looked up unchanged outside a solution";

        active = true;
        for (double P : {15500.0, 20000.0}) {
            const WaterRow held = l.fn(P, l.x);
            EXPECT_EQ(held.phase, at_limit.phase) << l.name << " " << P;
            EXPECT_EQ(held.P, at_limit.P) << l.name << " " << P;
            EXPECT_EQ(held.v, at_limit.v) << l.name << " " << P;
        }
    }
    // The pair by temperature and specific volume has no pressure to hold.
    active = true;
    EXPECT_LT(water_state_from_tv(300.0, 0.0172).phase, 98);
}

TEST_F(WaterTablesTest, TheSolverFlagIsTheOneTheFormattingSees) {
    reset_fluid_seams();
    format_services().solution_active = [] { return true; };
    EXPECT_LT(water_state_from_pt(300.0, 20000.0).phase, 98);
    reset_format_services();
    EXPECT_EQ(water_state_from_pt(300.0, 20000.0).phase, kWaterOutsideTables);
}

TEST_F(WaterTablesTest, PhaseCodesAcrossTheCriticalRegion) {
    struct Case { double T, P; int16_t phase; const char* why; };
    const Case cases[] = {
        {800.0, 5000.0, kWaterSupercritical, "above 705.47 degF and 3208.2 psia"},
        {1000.0, 10000.0, kWaterSupercritical, "far above both"},
        {700.0, 5000.0, kWaterLiquid, "compressed liquid above the critical pressure"},
        {800.0, 3000.0, kWaterVapour, "superheated below the critical pressure"},
        // IF97's critical point (705.10 degF, 3200.1 psia) lies below the one these constants
        // name, so a state between the two is not marked supercritical.
        {706.0, 3205.0, kWaterLiquid, "between the two critical points"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(water_state_from_pt(c.T, c.P).phase, c.phase) << c.why;
    const WaterRow w = water_state_from_pt(800.0, 5000.0);
    EXPECT_EQ(water_state_from_ph(5000.0, w.h).phase, kWaterSupercritical);
    // Exactly the critical pressure on a supercritical isotherm is still inside the tables.
    const float pc = water_tables().saturation.back().P;
    for (double T : {710.0, 750.0, 1000.0}) EXPECT_LT(water_state_from_pt(T, pc).phase, 98) << T;
}

TEST_F(WaterTablesTest, SaturationSearches) {
    SaturationRow s;
    ASSERT_EQ(load_water_tables(), 0);
    const auto& rows = water_tables().saturation;
    struct Case { int mode; double value, a, b; int result; const char* what; };
    const Case cases[] = {
        {0, 32.0, -127, 1, 0, "first row's temperature"},
        {0, 31.99, -127, 1, -1, "below the first row"},
        {0, rows.back().T, -127, 1, 0, "last row's temperature"},
        {0, rows.back().T + 0.01, -127, 1, -1, "beyond the last row"},
        {1, rows.front().P, -127, 1, 0, "first row's pressure"},
        {1, rows.back().P + 0.1, -127, 1, -1, "beyond the critical pressure"},
        {2, 10.0, 0.5, 1, -1, "volume of a half-and-half mixture"},
        {2, 10.0, 0.1, 1, 0, "volume of quality 0.1"},
        {2, 10.0, 0.9, 1, 0, "volume of quality 0.9"},
        {2, 3304.8, 1, 1, -1, "beyond the largest vapour volume"},
        {3, 1204.8, 1, 1, 0, "the largest vapour enthalpy"},
        // The tables' true maximum is near 1205.2 Btu/lb, yet the searches stop at 1204.8.
        {3, 1205.0, 1, 1, -1, "above the largest vapour enthalpy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturation_lookup(s, c.mode, c.value, c.a, c.b), c.result) << c.what;

    // Saturated vapour of 1200 Btu/lb: below 450 psia on rows 0-149, above it on rows 148 on.
    ASSERT_EQ(saturation_lookup(s, 3, 1200.0, 1, 1), 0);
    EXPECT_LT(s.P, 450.0f);
    EXPECT_NEAR(s.h_g, 1200.0, 0.01);
    ASSERT_EQ(saturation_lookup(s, 3, 1200.0, 1, 0), 0);
    EXPECT_GT(s.P, 450.0f);
    EXPECT_NEAR(s.h_g, 1200.0, 0.01);
    // The maximum sits between rows 148 and 149, so each half is monotonic.
    EXPECT_GE(rows[149].h_g, rows[148].h_g - 1e-3f);
    for (int i = 0; i < 149; ++i) EXPECT_LE(rows[i].h_g, rows[i + 1].h_g) << i;
    for (size_t i = 148; i + 1 < rows.size(); ++i) EXPECT_GE(rows[i].h_g, rows[i + 1].h_g) << i;
}

TEST_F(WaterTablesTest, AnIsothermKeyIsTheLowerSideAndTheNextOneTheUpper) {
    ASSERT_EQ(load_water_tables(), 0);
    const auto& idx = water_tables().index[kTemperatureTable];
    const int n = static_cast<int>(idx.size());
    for (int i : {0, 1, n / 2, n - 2, n - 1}) EXPECT_EQ(find_table_row(idx[i].key, kTemperatureTable), i) << i;
    EXPECT_EQ(find_table_row(idx[0].key - 0.01, kTemperatureTable), -1);
    EXPECT_EQ(find_table_row(idx[n - 1].key + 0.01, kTemperatureTable), -1);
    EXPECT_EQ(find_table_row(std::numeric_limits<double>::quiet_NaN(), kTemperatureTable), -1);
    EXPECT_EQ(find_table_row(100.0, 2), -1);

    const int i = n / 3;
    water_state_from_pt(idx[i].key, 14000.0);
    EXPECT_EQ(water_tables().side_result[0].T, idx[i].key);
    EXPECT_EQ(water_tables().side_result[1].T, idx[i + 1].key);
}

TEST_F(WaterTablesTest, ShortIsolinesAreNotExtendedTowardSaturation) {
    ASSERT_EQ(load_water_tables(), 0);
    WaterTables& wt = water_tables();
    const int e = find_table_row(100.0, kTemperatureTable);   // 100 degF: saturation at 0.95 psia
    auto& rows = water_isoline(kTemperatureTable, e);
    size_t first_liquid = 0;
    while (rows[first_liquid].phase != kWaterLiquid) ++first_liquid;
    const double between = 0.5 * (0.9505 + rows[first_liquid].P);   // liquid, below the first liquid row

    rows.erase(rows.begin(), rows.begin() + first_liquid);        // keep only the liquid rows
    ASSERT_EQ(interpolate_single_phase(e, 1, between, kTemperatureTable, 0), 1);
    EXPECT_EQ(wt.side_result[0].T, rows[0].T) << "a long isoline reaches the saturation line";

    rows.resize(3);
    ASSERT_EQ(interpolate_single_phase(e, 1, between, kTemperatureTable, 0), 1);
    EXPECT_LT(wt.side_result[0].T, rows[0].T) << "a three-row isoline is skipped for the one below";
}

TEST_F(WaterTablesTest, NotSetViscosityFollowsTheRule) {
    ASSERT_EQ(load_water_tables(), 0);
    WaterTables& wt = water_tables();
    const int e = find_table_row(200.0, kTemperatureTable);
    const float lower_T = wt.index[kTemperatureTable][e].key;
    for (auto& r : water_isoline(kTemperatureTable, e + 1)) r.mu = kWaterNotSet;
    // The second end not set: the value stands only where the second end does not count.
    EXPECT_NE(water_state_from_pt(lower_T, 1000.0).mu, kWaterNotSet);
    EXPECT_EQ(water_state_from_pt(lower_T + 1.0, 1000.0).mu, kWaterNotSet);
    // The first end not set: never a value.
    for (auto& r : water_isoline(kTemperatureTable, e)) r.s = kWaterNotSet;
    EXPECT_EQ(water_state_from_pt(lower_T, 1000.0).s, kWaterNotSet);
}

TEST_F(WaterTablesTest, CompressedLiquidJustBelowBoilingByEnthalpy) {
    // Between two isobars where the lower one boils at this enthalpy and the upper one does not,
    // the state lies between the saturated liquid of that enthalpy and the upper isobar, anywhere
    // on the saturation line (up to 906 Btu/lb), not only below the vapour-enthalpy maximum.
    for (double P : {200.0, 1000.0, 1800.0, 2500.0}) {
        const double Ts = if97::F_from_K(if97::Tsat(if97::MPa_from_psia(P)));
        const double T = Ts - 0.3;
        const double h = if97::btu_lb(if97::region1(if97::MPa_from_psia(P), if97::K_from_F(T)).h);
        const WaterRow w = water_state_from_ph(P, h);
        EXPECT_EQ(w.phase, kWaterLiquid) << P;
        EXPECT_NEAR(w.T, T, 0.5) << P;
    }
}

TEST_F(WaterTablesTest, NotANumberIsOutsideTheTables) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SaturationRow s;
    for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(saturation_lookup(s, mode, nan, 1, 1), -1) << mode;
    EXPECT_EQ(water_state_from_pt(nan, 100).phase, kWaterOutsideTables);
    EXPECT_EQ(water_state_from_pt(300, nan).phase, kWaterOutsideTables);
    EXPECT_EQ(water_state_from_ph(nan, 100).phase, kWaterOutsideTables);
    EXPECT_EQ(water_state_from_ph(100, nan).phase, kWaterOutsideTables);
    EXPECT_EQ(water_state_from_pv(100, nan).phase, kWaterOutsideTables);
    EXPECT_EQ(water_state_from_tv(300, nan).phase, kWaterOutsideTables);
}

// ---- loading ----

fs::path shipped_fluids() { return fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS"; }

// A copy of the shipped tables in a scratch installation folder, with the file's bytes changed.
fs::path install_copy(const char* changed = nullptr, size_t keep_bytes = 0, bool remove = false) {
    const fs::path root = pvn_test::scratch_dir();
    fs::create_directories(root / "FLUIDS");
    for (const char* name : {"WATER.IDX", "WATER1.DAT", "WATER2.DAT", "WATER3.DAT"}) {
        const fs::path to = root / "FLUIDS" / name;
        fs::copy_file(shipped_fluids() / name, to, fs::copy_options::overwrite_existing);
        if (changed && std::string(changed) == name) {
            if (remove) fs::remove(to);
            else fs::resize_file(to, keep_bytes);
        }
    }
    plat::set_install_folder_for_tests(root.string() + "/");
    return root;
}

TEST_F(WaterTablesTest, DamagedOrMissingFilesLeaveTheTablesUnloaded) {
    struct Case { const char* file; size_t keep; bool remove; std::vector<int> codes; const char* what; };
    const Case cases[] = {
        {"WATER.IDX", 0, true, {1}, "index missing"},
        {"WATER1.DAT", 0, true, {1}, "saturation table missing"},
        {"WATER2.DAT", 0, true, {1}, "temperature table missing"},
        {"WATER3.DAT", 0, true, {1}, "pressure table missing"},
        {"WATER.IDX", 40, false, {5}, "index cut short"},
        {"WATER1.DAT", 400, false, {5}, "saturation table cut short"},
        {"WATER2.DAT", 26 * 100, false, {5}, "temperature table cut short"},
        {"WATER3.DAT", 26 * 100, false, {5}, "pressure table cut short"},
    };
    for (const auto& c : cases) {
        errors.clear();
        reset_water_tables();
        install_copy(c.file, c.keep, c.remove);
        EXPECT_EQ(load_water_tables(), -1) << c.what;
        EXPECT_FALSE(water_tables().loaded) << c.what;
        EXPECT_EQ(errors, c.codes) << c.what;
        // The failure is remembered: later lookups fail without a message and without reading
        // the files again (they are gone now, and nothing notices).
        errors.clear();
        fs::remove_all(fs::path(plat::install_folder()) / "FLUIDS");
        SaturationRow s;
        EXPECT_EQ(saturation_lookup(s, 0, 212, -127, 1), -1) << c.what;
        EXPECT_EQ(water_state_from_pt(212, 100).phase, kWaterOutsideTables) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what;
        EXPECT_TRUE(water_tables().failed) << c.what;
    }
    // The next run (the tables reset) reads whole files again.
    install_copy();
    reset_water_tables();
    errors.clear();
    EXPECT_EQ(water_state_from_pt(212, 100).phase, kWaterLiquid);
    EXPECT_TRUE(errors.empty());
}

// A calculation of a water record with damaged tables fails at once: one message, no property
// set, and the second calculation reads nothing.
TEST_F(WaterTablesTest, ADamagedTableFailsTheWaterStateOnce) {
    install_copy("WATER1.DAT", 400, false);
    BRANCH rec;
    clear_branch_record(&rec);
    for (int k = 0; k < 3; ++k) {
        set_param(&rec, 50, 212.0);
        set_param(&rec, 51, 100.0);
        water_state(&rec);
        EXPECT_EQ(water_state_error, 1) << k;
        EXPECT_FALSE(is_set(get_param(&rec, 98))) << k;
    }
    EXPECT_EQ(errors, std::vector<int>{5});
}

TEST_F(WaterTablesTest, IndexCountsBeyondTheFileAreRefused) {
    // An index claiming more saturation rows than the table holds, or an isoline reaching past
    // its data file, is damage rather than data.
    const fs::path root = install_copy();
    const fs::path idx = root / "FLUIDS" / "WATER.IDX";
    std::vector<char> bytes((std::istreambuf_iterator<char>(std::ifstream(idx, std::ios::binary).rdbuf())), {});

    auto write_with = [&](size_t pos, int16_t value) {
        std::vector<char> b = bytes;
        b[pos] = static_cast<char>(value & 0xff);
        b[pos + 1] = static_cast<char>((value >> 8) & 0xff);
        std::ofstream(idx, std::ios::binary | std::ios::trunc).write(b.data(), b.size());
    };
    struct Case { size_t pos; int16_t value; int code; const char* what; };
    const Case cases[] = {
        {0, 20000, 5, "more saturation rows than the file holds"},
        {0, 100, 5, "fewer saturation rows than the enthalpy split needs"},
        {4, 30000, 5, "more isotherms than the index holds"},
        {4, -3, 5, "a negative isotherm count"},
        {6 + 4 + 2, 0x7fff, 5, "an isotherm starting past its data file"},
        {6 + 8, 1, 5, "an isotherm of a single row"},
    };
    for (const auto& c : cases) {
        errors.clear();
        reset_water_tables();
        write_with(c.pos, c.value);
        EXPECT_EQ(load_water_tables(), -1) << c.what;
        if (c.code > 0) EXPECT_EQ(errors, std::vector<int>{c.code}) << c.what;
        else EXPECT_TRUE(errors.empty()) << c.what;
    }
}

TEST(WaterTableMessages, MissingTablesShowTheFluidDataMessage) {
    plat::MessageBoxScript script;
    reset_fluid_seams();
    reset_water_tables();
    plat::set_install_folder_for_tests(pvn_test::scratch_dir().string() + "/");
    EXPECT_EQ(load_water_tables(), -1);
    plat::set_install_folder_for_tests("");
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.log()[0].text, "Unable to locate fluid property data files.");
    EXPECT_EQ(script.log()[0].caption, "Error");
    EXPECT_EQ(script.log()[0].style & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    reset_water_tables();
}

}  // namespace

namespace {

TEST_F(WaterTablesTest, EveryLookupOverTheWholeRangeGivesAStateOrAFailureCode) {
    // Sweeps far past the tables' edges: each answer is either a failure code or a finite state
    // that holds the two values it was asked for.
    int found = 0;
    auto check = [&found](const WaterRow& w, const char* what, double a, double b, float WaterRow::*fa,
                          float WaterRow::*fb) {
        if (w.phase >= 98) return;
        ++found;
        ASSERT_TRUE(w.phase >= 0 && w.phase <= 3) << what << " " << a << " " << b;
        for (float x : {w.T, w.P, w.h, w.v})
            ASSERT_TRUE(std::isfinite(x)) << what << " " << a << " " << b;
        ASSERT_GT(w.v, 0.0f) << what << " " << a << " " << b;
        EXPECT_NEAR(w.*fa, a, 1e-3 * std::fabs(a) + 0.05) << what << " " << a << " " << b;
        EXPECT_NEAR(w.*fb, b, 1e-3 * std::fabs(b) + 0.05) << what << " " << a << " " << b;
    };
    for (double P = 0.05; P < 30000.0; P *= 1.37) {
        for (double T = 20.0; T < 1500.0; T += 13.7)
            check(water_state_from_pt(T, P), "pt", T, P, &WaterRow::T, &WaterRow::P);
        for (double h = -20.0; h < 1800.0; h += 17.3)
            check(water_state_from_ph(P, h), "ph", P, h, &WaterRow::P, &WaterRow::h);
        for (double v = 0.01; v < 5000.0; v *= 1.29)
            check(water_state_from_pv(P, v), "pv", P, v, &WaterRow::P, &WaterRow::v);
    }
    for (double T = 20.0; T < 1500.0; T += 13.7)
        for (double v = 0.01; v < 5000.0; v *= 1.29)
            check(water_state_from_tv(T, v), "tv", T, v, &WaterRow::T, &WaterRow::v);
    EXPECT_GT(found, 10000);
}

}  // namespace

namespace {

// Above the critical temperature each isotherm holds two rows at the critical pressure, vapour
// then liquid. Lookups at and around that pressure, by pressure and by the rows' own volumes, find
// a finite state on every such isotherm and never divide by the pair's zero width.
TEST_F(WaterTablesTest, TheZeroWidthPairOnSupercriticalIsothermsIsCrossedSafely) {
    ASSERT_EQ(load_water_tables(), 0);
    const WaterTables& wt = water_tables();
    const float pc = wt.saturation.back().P;
    int pairs = 0;
    // The last isotherm is the tables' edge: a lookup there has no upper isotherm to bracket it.
    for (size_t i = 0; i + 1 < wt.isolines[kTemperatureTable].size(); ++i) {
        const std::vector<WaterRow>& R = water_isoline(kTemperatureTable, static_cast<int>(i));
        for (size_t k = 0; k + 1 < R.size(); ++k) {
            if (R[k].P != R[k + 1].P) continue;
            ++pairs;
            EXPECT_EQ(R[k].P, pc) << "isotherm " << R[k].T;
            const double T = R[k].T;
            for (double P : {double(pc) - 0.5, double(pc) - 1e-3, double(pc), double(pc) + 1e-3, double(pc) + 0.5}) {
                const WaterRow w = water_state_from_pt(T, P);
                ASSERT_LT(w.phase, 98) << T << " " << P;
                EXPECT_TRUE(std::isfinite(w.v) && w.v > 0 && std::isfinite(w.h)) << T << " " << P;
                EXPECT_NEAR(w.P, P, 1e-3 * P) << T;
            }
            for (double v : {double(R[k].v), double(R[k + 1].v), 0.5 * (R[k].v + R[k + 1].v)}) {
                const WaterRow w = water_state_from_tv(T, v);
                if (w.phase >= 98) continue;   // a failure code is an answer; a NaN is not
                EXPECT_TRUE(std::isfinite(w.P) && std::isfinite(w.h)) << T << " " << v;
            }
        }
    }
    EXPECT_GT(pairs, 0);
    EXPECT_TRUE(errors.empty() || errors == std::vector<int>(errors.size(), 3));
}

}  // namespace
