// Fluid loading and the properties of single fluid files, custom fluids, the ideal gas and water.
#include "fluid_fixture.h"

#include <cmath>

namespace {

constexpr double kR = 10.731458333333332;   // psia ft3/(lbmol degR)

FluidSpec oil() {
    FluidSpec s;
    s.name = "Light Oil";
    s.type = kFluidIncompressible;
    s.molecular_weight = 200;
    s.viscosity_rows = {{50, 10}, {100, 5}, {150, 3}};
    s.density_rows = {{50, 55}, {150, 53}};
    return s;
}

FluidSpec methane() {
    FluidSpec s;
    s.name = "Methane";
    s.type = kFluidCompressible;
    s.molecular_weight = 16.04;
    s.specific_heat_ratio = 1.31;
    s.critical_temperature = -116.6;
    s.critical_pressure = 667.8;
    return s;
}

TEST_F(FluidTest, IdealGasAndCustomLiquid) {
    double z = 5.0;
    // Air at 60 degF and one atmosphere with the program's gas constant 1545.33/144.
    EXPECT_NEAR(fluid_density("CUSTOMGAS", 60, 14.696, 28.9644, &z), 0.0763268, 5e-8);
    EXPECT_NEAR(fluid_density("customgas", 60, 14.696, 28.9644), 0.0763268, 5e-8);
    EXPECT_EQ(z, 5.0) << "Z is the caller's own for the ideal gas";
    EXPECT_EQ(fluid_viscosity("CUSTOMGAS", 60, 14.696, 0), -127.0);
    EXPECT_EQ(fluid_density("CLIQUID", 60, 14.696, 0, &z), -127.0);
    EXPECT_EQ(fluid_viscosity("CLIQUID", 60, 14.696, 1), -127.0);
    for (const char* name : {"WATER", "CUSTOMGAS", "CLIQUID"}) {
        EXPECT_EQ(fluid_temperature_for_density(name, 50), -127.0) << name;
        EXPECT_EQ(fluid_temperature_for_viscosity(name, 1), -127.0) << name;
    }
    EXPECT_EQ(z, 5.0);
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FluidTest, WaterComesFromTheSteamTablesAndLeavesTheCalculationRecordAlone) {
    calc_record.kind = 100;
    calc_record.inlet_pressure = 123.0;
    calc_record.fluid_temperature = 77.0;
    double z = 5.0;
    // Liquid water at 60 degF and 1 atm: 62.37 lb/ft3 (IAPWS-IF97), 1.122 cP (IAPWS 2008).
    const double rho = fluid_density("WATER", 60, 14.696, 0, &z);
    EXPECT_NEAR(rho, 62.37, 62.37 * 0.001);
    EXPECT_NEAR(fluid_viscosity("water", 60, 14.696, 0), 1.122, 1.122 * 0.01);
    EXPECT_EQ(z, 5.0);
    EXPECT_EQ(calc_record.kind, 100);
    EXPECT_EQ(calc_record.inlet_pressure, 123.0);
    EXPECT_EQ(calc_record.fluid_temperature, 77.0);
    EXPECT_EQ(fluid_density("WATER", -127, 14.696, 0), -127.0);
    EXPECT_EQ(fluid_viscosity("WATER", 60, -127, 0), -127.0);
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FluidTest, TablesInterpolateAndClampOnlyWhenAllowed) {
    write_fluid("OIL.FLD", oil());
    struct Case { double T; int clamp; double mu; int flag; };
    const Case kCases[] = {
        {75, 0, 7.5, 0}, {50, 0, 10, 0}, {150, 0, 3, 0}, {125, 1, 4, 0},
        {40, 0, -127, 0}, {160, 0, -127, 0},
        {40, 1, 10, 1}, {160, 1, 3, 1},
    };
    for (const auto& c : kCases) {
        CurrentFluid.fluid_table_limit_flag = 0;
        EXPECT_DOUBLE_EQ(fluid_viscosity("oil.fld", c.T, 14.7, c.clamp), c.mu) << "T " << c.T << " clamp " << c.clamp;
        EXPECT_EQ(CurrentFluid.fluid_table_limit_flag, c.flag) << "T " << c.T << " clamp " << c.clamp;
    }
    double z = 5.0;
    EXPECT_DOUBLE_EQ(fluid_density("OIL.FLD", 100, 14.7, 0, &z), 54.0);
    EXPECT_EQ(z, -127.0);
    // The density table never clamps, and a liquid has no gas-law density to fall back on.
    EXPECT_EQ(fluid_density("OIL.FLD", 200, 14.7, 0, &z), -127.0);
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FluidTest, EquationsAndTheirRanges) {
    FluidSpec s;
    s.type = kFluidIncompressible;
    s.viscosity = equation(0, 0, 100, {2, -0.01});        // 2 - 0.01 T on 0..100 degF
    s.density = equation(1, 32, 200, {60, -0.5, 0.5, 0, 0, 0, 0});   // 60 - 0.5 sqrt(T)
    write_fluid("EQN.FLD", s);
    struct Case { double T; int clamp; double mu; };
    const Case kViscosity[] = {
        {50, 0, 1.5}, {150, 0, -127}, {150, 1, 1.0}, {150, 2, 0.5}, {-10, 0, -127}, {-10, 1, 2.0},
    };
    for (const auto& c : kViscosity)
        EXPECT_NEAR(fluid_viscosity("EQN.FLD", c.T, 14.7, c.clamp), c.mu, 1e-12) << "T " << c.T << " clamp " << c.clamp;
    EXPECT_NEAR(fluid_density("EQN.FLD", 100, 14.7, 0), 55.0, 1e-12);
    EXPECT_EQ(fluid_density("EQN.FLD", 250, 14.7, 0), -127.0);
    EXPECT_EQ(fluid_density("EQN.FLD", 20, 14.7, 0), -127.0);
    EXPECT_EQ(fluid_temperature_from_ph("EQN.FLD", 14.7, 100), -127.0);
}

TEST_F(FluidTest, InverseTemperatureBisectionEndsWhateverTheTolerance) {
    FluidSpec s;
    s.viscosity = equation(0, 0, 100, {2, -0.01});
    s.density = equation(1, 32, 200, {60, -0.5, 0.5, 0, 0, 0, 0});
    write_fluid("EQN.FLD", s);
    // Roots from the equations by hand: 60 - 0.5 sqrt(T) = 55 at T = 100; 2 - 0.01 T = 1.5 at 50.
    struct Case { float tolerance; double density_T, viscosity_T, within; };
    const Case kCases[] = {
        {1e-5f, 100, 50, 1e-4},
        {0.0f, 100, 50, 1e-9},
        {-1.0f, 100, 50, 1e-9},
    };
    for (const auto& c : kCases) {
        SolutionSettings.solution_tolerance = c.tolerance;
        EXPECT_NEAR(fluid_temperature_for_density("EQN.FLD", 55.0), c.density_T, c.within) << c.tolerance;
        EXPECT_NEAR(fluid_temperature_for_viscosity("EQN.FLD", 1.5), c.viscosity_T, c.within) << c.tolerance;
    }
    // A value the equation never takes ends at one end of its range.
    SolutionSettings.solution_tolerance = 1e-5f;
    const double beyond = fluid_temperature_for_density("EQN.FLD", 70.0);
    EXPECT_TRUE(std::fabs(beyond - 32) < 1e-3 || std::fabs(beyond - 200) < 1e-3) << beyond;
}

TEST_F(FluidTest, TemperatureForADensityTakesTheFirstSegmentThatHoldsIt) {
    FluidSpec s;
    s.density_rows = {{0, 10}, {100, 20}, {200, 10}};
    write_fluid("HUMP.FLD", s);
    struct Case { double rho, T; };
    const Case kCases[] = {{15, 50}, {20, 100}, {10, 0}, {12, 20}, {25, -127}, {5, -127}};
    for (const auto& c : kCases) EXPECT_DOUBLE_EQ(fluid_temperature_for_density("HUMP.FLD", c.rho), c.T) << c.rho;
    EXPECT_EQ(fluid_temperature_for_viscosity("HUMP.FLD", 1.0), -127.0) << "no viscosity data";
}

TEST_F(FluidTest, SutherlandViscosityNeedsAllThreeValues) {
    // Air: C = 110.4 K, mu0 = 0.01716 cP at 273.15 K (32 degF). At 212 degF = 373.15 K the textbook
    // Sutherland law in kelvin gives the reference below.
    const double T0 = 273.15, T = 373.15, C = 110.4, mu0 = 0.01716;
    const double expected = mu0 * std::pow(T / T0, 1.5) * (T0 + C) / (T + C);
    struct Case { double c, t0, mu0, mu; };
    const Case kCases[] = {
        {C, 32, mu0, expected}, {-127, 32, mu0, -127}, {C, -127, mu0, -127}, {C, 32, -127, -127},
    };
    for (const auto& c : kCases) {
        FluidSpec s = methane();
        s.sutherland = c.c;
        s.reference_temperature = c.t0;
        s.reference_viscosity = c.mu0;
        write_fluid("SUTH.FLD", s);
        reset_current_fluid();
        EXPECT_NEAR(fluid_viscosity("SUTH.FLD", 212, 14.7, 0), c.mu, 1e-9) << c.c << " " << c.t0 << " " << c.mu0;
    }
}

TEST_F(FluidTest, GasDensityFromTheGasLawWithOrWithoutTheCompressibilityChart) {
    write_fluid("GAS.FLD", methane());
    FluidSpec no_critical = methane();
    no_critical.critical_pressure = -127;
    write_fluid("NOCRIT.FLD", no_critical);
    FluidSpec no_weight = methane();
    no_weight.molecular_weight = -127;
    write_fluid("NOMW.FLD", no_weight);

    const double T = 60, P = 100;
    const double ideal = 16.04 * P / (kR * (T + 459.67));
    double z = 5.0;
    // Without "COMPRESS.FAM" every gas is ideal.
    EXPECT_NEAR(fluid_density("GAS.FLD", T, P, 0, &z), ideal, 1e-12);
    EXPECT_EQ(z, -127.0);
    EXPECT_NEAR(fluid_density("NOCRIT.FLD", T, P, 0, &z), ideal, 1e-12);
    EXPECT_EQ(fluid_density("NOMW.FLD", T, P, 0, &z), -127.0) << "no molecular weight, no density";
    FluidSpec bare_liquid;
    bare_liquid.molecular_weight = 100;
    write_fluid("BARE.FLD", bare_liquid);
    EXPECT_EQ(fluid_density("BARE.FLD", T, P, 0, &z), -127.0) << "a liquid without density data";
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FluidTest, LoadingStoresTheFluidValuesInTheRecord) {
    write_fluid("GAS.FLD", methane());
    write_fluid("OIL.FLD", oil());
    auto rec = fresh_record();

    // First load of a gas: the flow type becomes compressible whatever the record held.
    set_param_int(rec.get(), 114, 2);
    std::string name = "gas.fld";
    EXPECT_EQ(load_branch_fluid(name, rec.get()), 1);
    EXPECT_EQ(name, "GAS.FLD");
    EXPECT_EQ(get_param_int(rec.get(), 114), 0);
    EXPECT_EQ(get_param(rec.get(), 48), 16.04);
    EXPECT_EQ(get_param(rec.get(), 9), 1.31);
    EXPECT_DOUBLE_EQ(get_param(rec.get(), 49), 16.04 / 28.9644);
    EXPECT_EQ(CurrentFluid.current_fluid_file, "GAS.FLD");

    // A repeated load keeps the solving direction of a compressible record.
    set_param_int(rec.get(), 114, 2);
    EXPECT_EQ(load_branch_fluid("GAS.FLD", rec.get()), 1);
    EXPECT_EQ(get_param_int(rec.get(), 114), 2);
    set_param_int(rec.get(), 114, 3);
    EXPECT_EQ(load_branch_fluid("GAS.FLD", rec.get()), 1);
    EXPECT_EQ(get_param_int(rec.get(), 114), 0);

    // A liquid gets a specific gravity from its molecular weight only on a repeated load.
    auto liquid = fresh_record();
    EXPECT_EQ(load_branch_fluid("OIL.FLD", liquid.get()), 1);
    EXPECT_EQ(get_param_int(liquid.get(), 114), 3);
    EXPECT_EQ(get_param(liquid.get(), 49), -127.0);
    EXPECT_EQ(load_branch_fluid("OIL.FLD", liquid.get()), 1);
    EXPECT_DOUBLE_EQ(get_param(liquid.get(), 49), 200 / 28.9644);
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FluidTest, FluidWordsAndMissingOrRefusedFilesLoadNothing) {
    write_fluid("OIL.FLD", oil());
    struct Case { const char* name; std::vector<std::string> boxes; };
    const std::string missing = std::string("Error: ") + kMissingText;
    const Case kCases[] = {
        {"", {}}, {"WATER", {}}, {"customgas", {}}, {"CLIQUID", {}}, {"COMPRESS.FAM", {}},
        {"NOPE.FLD", {missing}},
        {"..\\OIL.FLD", {missing}},            // names from a record stay inside FLUIDS
        {"SUB\\OIL.FLD", {missing}},
        {"C:OIL.FLD", {missing}},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record();
        EXPECT_EQ(load_branch_fluid(c.name, rec.get()), 0) << c.name;
        EXPECT_EQ(get_param(rec.get(), 48), -127.0) << c.name;
        EXPECT_EQ(take_boxes(), c.boxes) << c.name;
    }
    EXPECT_EQ(fluid_density("..\\OIL.FLD", 100, 14.7, 0), -127.0);
}

TEST_F(FluidTest, DisplayNames) {
    write_fluid("OIL.FLD", oil());
    struct Case { const char* name; const char* display; };
    const Case kCases[] = {
        {"WATER", "Water"}, {"CUSTOMGAS", "Ideal Gas"}, {"CLIQUID", ""}, {"", ""},
        {"oil.fld", "Light Oil"}, {"COMPRESS.FAM", ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(fluid_display_name(c.name), c.display) << c.name;
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_EQ(fluid_display_name("NOPE.FLD"), "");
    EXPECT_EQ(take_boxes().size(), 1u);
}

TEST_F(FluidTest, AFileSavedAgainIsReportedOnceAndReadAtOnce) {
    FluidSpec first = oil();
    write_fluid("OIL.FLD", first);
    auto rec = fresh_record();
    EXPECT_EQ(load_branch_fluid("OIL.FLD", rec.get()), 1);
    EXPECT_EQ(load_branch_fluid("OIL.FLD", rec.get()), 1);
    EXPECT_DOUBLE_EQ(fluid_density("OIL.FLD", 100, 14.7, 0), 54.0);

    // The data utility saves the fluid again a second later with new values.
    FluidSpec second = oil();
    second.saved = " 7/ 3/2024  9:05:04";
    second.molecular_weight = 180;
    second.density_rows = {{50, 45}, {150, 43}};
    write_fluid("OIL.FLD", second);

    EXPECT_DOUBLE_EQ(fluid_density("OIL.FLD", 100, 14.7, 0), 44.0) << "the new file's values at once";
    auto shown = boxes->log();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kModifiedText);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].style & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    boxes->clear_log();

    EXPECT_EQ(load_branch_fluid("OIL.FLD", rec.get()), 1);
    EXPECT_EQ(get_param(rec.get(), 48), 180.0);
    EXPECT_DOUBLE_EQ(fluid_density("OIL.FLD", 100, 14.7, 0), 44.0);
    EXPECT_TRUE(take_boxes().empty()) << "reported once";
}

TEST_F(FluidTest, DamagedFluidFilesAreRefused) {
    auto good = fluid_file_bytes(oil());
    auto short_header = std::vector<uint8_t>(good.begin(), good.begin() + 310);
    auto short_rows = std::vector<uint8_t>(good.begin(), good.end() - 8);
    auto negative = good;
    plat::put_le16(negative.data() + 310, static_cast<uint16_t>(-3));
    auto huge = good;
    plat::put_le16(huge.data() + 312, 30000);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case kCases[] = {
        {"ends inside the header", short_header},
        {"ends inside the rows", short_rows},
        {"negative row count", negative},
        {"more rows than bytes", huge},
    };
    EXPECT_TRUE(parse_fluid_header(good).has_value());
    for (const auto& c : kCases) {
        EXPECT_FALSE(parse_fluid_header(c.bytes).has_value()) << c.what;
        write("BAD.FLD", c.bytes);
        reset_current_fluid();
        auto rec = fresh_record();
        EXPECT_EQ(load_branch_fluid("BAD.FLD", rec.get()), 0) << c.what;
        EXPECT_EQ(fluid_viscosity("BAD.FLD", 75, 14.7, 1), -127.0) << c.what;
        auto shown = take_boxes();
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown[0], std::string("Error: ") + kDiskText) << c.what;
    }
}

TEST_F(FluidTest, FluidDescriptionsThroughTheDataModel) {
    install_fluid_model_seams();
    write_fluid("OIL.FLD", oil());
    auto rec = fresh_record();
    set_param_text(rec.get(), 115, "OIL.FLD");
    EXPECT_STREQ(get_param_text(rec.get(), 115), "Light Oil");
    EXPECT_EQ(std::string(get_setting_text(rec.get(), 218)), "Light Oil");
}

}  // namespace

// A fluid file that is missing or damaged is said once, as the steam tables' failure is: a
// solution asks for its fluid hundreds of times. Once the file is there (or mended) it is read.
TEST_F(FluidTest, AFluidFileThatFailedIsSaidOnceUntilItChanges) {
    const auto air = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "FLUIDS/AIR.FLD");
    if (!air) GTEST_SKIP() << "no shipped fluid files";
    auto rec = fresh_record(10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(load_branch_fluid("AIR.FLD", rec.get()), 0);
    EXPECT_EQ(take_boxes(), std::vector<std::string>{"Error: Unable to locate fluid property data files."});

    auto damaged = *air;
    damaged.push_back(0);
    write("AIR.FLD", damaged);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(load_branch_fluid("AIR.FLD", rec.get()), 0);
    ASSERT_EQ(take_boxes().size(), 1u) << "the damaged file is said once";

    write("AIR.FLD", *air);
    EXPECT_EQ(load_branch_fluid("AIR.FLD", rec.get()), 1);
    EXPECT_TRUE(take_boxes().empty());
}
