// Static and total states of a pipe end, checked against the textbook relations: the dynamic
// pressure rho V^2 / (2 g_c), the isentropic relations of a perfect gas, continuity, and the
// sonic state T*/T0 = 2/(k+1), p*/p0 = (2/(k+1))^(k/(k-1)).
#include "solver/stagnation.h"

#include <gtest/gtest.h>
#include <cmath>

#include "model/settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Stagnation : ::testing::Test {
    void SetUp() override { reset_program_settings(); }
    void TearDown() override { reset_program_settings(); }
};

struct Result { double T0 = -1, P0 = -1, Ts = -1, Ps = -1, density = 0, viscosity = 0; };

Result convert(int kind, const char* fluid, float T, float P, float MW, float k, float W, float D, float rho,
               float T0 = -1, float P0 = -1) {
    Result r;
    r.T0 = T0;
    r.P0 = P0;
    convert_stagnation_state(0, kind, fluid, T, P, MW, k, 0.0, W, D, rho, r.T0, r.P0, r.Ts, r.Ps, r.density,
                             r.viscosity);
    return r;
}

// Velocity (ft/s) of W lb/h through D inches at rho lb/ft3.
double velocity(double W, double D, double rho) { return W / 3600.0 / (kPi * D * D / 576.0) / rho; }

TEST_F(Stagnation, IncompressibleVelocityHead) {
    // Water, 36000 lb/h through 2 in: the dynamic pressure rho V^2 / (2 * 32.174) lbf/ft2, in psi.
    const double V = velocity(36000.0, 2.0, 62.4);
    const double dynamic = 62.4 * V * V / (2.0 * 32.174) / 144.0;
    Result total = convert(2, "WATER", 60.0f, 50.0f, 18.0f, 1.3f, 36000.0f, 2.0f, 62.4f);
    EXPECT_EQ(total.T0, 60.0f);
    EXPECT_NEAR(total.P0, 50.0 + dynamic, 1e-4);
    Result stat = convert(5, "WATER", 0, 0, 18.0f, 1.3f, -36000.0f, 2.0f, 62.4f, 60.0f, 50.0f);
    EXPECT_EQ(stat.Ts, 60.0f);
    EXPECT_NEAR(stat.Ps, 50.0 - dynamic, 1e-4);
    EXPECT_EQ(stat.density, 62.4f);
    EXPECT_EQ(stat.viscosity, -127.0f);
    // No flow: the static pressure is the total pressure; a zero density is raised before dividing.
    Result still = convert(5, "WATER", 0, 0, 18.0f, 1.3f, 0.0f, 2.0f, 0.0f, 60.0f, 50.0f);
    EXPECT_EQ(still.Ps, 50.0f);
    EXPECT_EQ(still.density, 1e-12);
}

TEST_F(Stagnation, CompressibleTotalState) {
    ProgramSettings.gas_method = 1;   // adiabatic
    // Air at 100 degF, 100 psia, 0.5 lb/ft3, 10000 lb/h through 3 in.
    const double V = velocity(10000.0, 3.0, 0.5);
    const double cp = 1545.33 / 29.0 / (1.0 - 1.0 / 1.4);   // ft lbf / (lb degR)
    const double T0 = 100.0 + V * V / (2.0 * 32.174 * cp);
    Result r = convert(3, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, 1.4f, -10000.0f, 3.0f, 0.5f);
    EXPECT_NEAR(r.T0, T0, 1e-3);
    EXPECT_NEAR(r.P0, 100.0 * std::pow((T0 + 459.67) / 559.67, 3.5), 1e-3);
    Result t = convert(1, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, 1.4f, 10000.0f, 3.0f, 0.5f);
    EXPECT_NEAR(t.T0, T0, 1e-3);
    EXPECT_EQ(t.P0, -127.0f);

    // Limits: a huge flow stops at 35000 degF; with k near 1 the velocity limit of 50000 ft/s shows.
    EXPECT_EQ(convert(3, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, 1.4f, 1e12f, 3.0f, 0.5f).T0, 35000.0f);
    const float k = 1.0001f;
    const double rise = 50000.0 * 50000.0 * 0.5 / 32.174 / (1545.33 / 29.0) * (1.0 - 1.0 / k);
    const float W = static_cast<float>(500000.0 * 3600.0 * kPi * 9.0 / 576.0 * 0.5);   // 500000 ft/s unlimited
    EXPECT_NEAR(convert(3, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, k, W, 3.0f, 0.5f).T0, 100.0 + rise, 1e-3);

}

// Under the isothermal assumption a junction regains the velocity head as well, at the stream's
// own temperature: dp / rho = -V dV with rho = p / (R T) gives p0 = p exp(V^2 / (2 g R T)). At low
// Mach numbers that is the isentropic total pressure within terms of the fourth power of Mach.
TEST_F(Stagnation, IsothermalTotalStateRegainsTheVelocityHead) {
    const double MW = 29.0, R = 1545.33 / MW, TR = 100.0 + 459.67, P = 100.0, rho = P * 144.0 / (R * TR);
    const double V = velocity(10000.0, 3.0, rho);
    const double p0 = P * std::exp(V * V / (2.0 * 32.174 * R * TR));
    ProgramSettings.gas_method = 0;
    Result iso = convert(3, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, 1.4f, -10000.0f, 3.0f, static_cast<float>(rho));
    EXPECT_EQ(iso.T0, 100.0f);
    EXPECT_NEAR(iso.P0, p0, 1e-4);
    ProgramSettings.gas_method = 1;
    Result adiabatic = convert(3, "CUSTOMGAS", 100.0f, 100.0f, 29.0f, 1.4f, -10000.0f, 3.0f, static_cast<float>(rho));
    EXPECT_NEAR(iso.P0 - P, adiabatic.P0 - P, 0.002 * (adiabatic.P0 - P)) << "the two assumptions' velocity heads";

    // And back: the static state at the junction's total state carries the flow, at T0.
    ProgramSettings.gas_method = 0;
    for (float W : {10000.0f, -10000.0f}) {
        Result s = convert(4, "CUSTOMGAS", 0, 0, 29.0f, 1.4f, W, 3.0f, 0.5f, 100.0f, static_cast<float>(p0));
        EXPECT_EQ(s.Ts, 100.0f) << W;
        EXPECT_NEAR(s.Ps, P, 1e-6) << W;
        EXPECT_NEAR(s.density, 29.0 * s.Ps / (10.7316 * TR), 1e-4) << W;
    }
    // A flow above the isothermal limit ends at the limit state, where V = sqrt(g R T) and so
    // p0 = p exp(1/2).
    Result limit = convert(4, "CUSTOMGAS", 0, 0, 29.0f, 1.4f, 1e7f, 3.0f, 0.5f, 100.0f, 80.0f);
    EXPECT_EQ(limit.Ts, 100.0f);
    EXPECT_NEAR(limit.Ps, 80.0 * std::exp(-0.5), 1e-9);
}

TEST_F(Stagnation, CompressibleStaticStateCarriesTheFlow) {
    ProgramSettings.gas_method = 1;
    const double k = 1.4, MW = 29.0, T0 = 100.0, P0 = 100.0, D = 3.0;
    for (float W : {20000.0f, -20000.0f}) {
        Result r = convert(4, "CUSTOMGAS", 0, 0, 29.0f, 1.4f, W, 3.0f, 0.5f, 100.0f, 100.0f);
        const double R = 1545.33 / MW, cp = R / (1.0 - 1.0 / k);
        const double TsR = r.Ts + 459.67, T0R = T0 + 459.67;
        const double V = std::sqrt(2.0 * 32.174 * cp * (T0R - TsR));   // energy equation
        const double rho = r.Ps * 144.0 / (R * TsR);                    // perfect gas
        EXPECT_NEAR(rho * V * kPi * D * D / 576.0 * 3600.0, std::fabs(W), 1e-4 * std::fabs(W)) << W;   // continuity
        EXPECT_NEAR(r.Ps / P0, std::pow(TsR / T0R, k / (k - 1.0)), 1e-6) << W;                          // isentropic
        EXPECT_LT(V, std::sqrt(k * 32.174 * R * TsR)) << W;                                              // subsonic
        EXPECT_NEAR(r.density, 29.0 * r.Ps / (10.7316 * TsR), 1e-4) << W;   // the fluid's ideal-gas density
    }
}

TEST_F(Stagnation, FlowAboveChokingEndsAtTheSonicState) {
    ProgramSettings.gas_method = 1;
    const double k = 1.4, T0R = 100.0 + 459.67;
    Result r = convert(4, "CUSTOMGAS", 0, 0, 29.0f, 1.4f, 1e7f, 3.0f, 0.5f, 100.0f, 100.0f);
    const double sonic_T = 2.0 * T0R / (k + 1.0) - 459.67;
    EXPECT_NEAR(r.Ts, sonic_T, 1e-6 * std::fabs(sonic_T) + 1e-4);
    EXPECT_NEAR(r.Ps, 100.0 * std::pow(2.0 / (k + 1.0), k / (k - 1.0)), 1e-4);
}

TEST_F(Stagnation, FallbackOnlyWithoutASearchableState) {
    ProgramSettings.gas_method = 1;
    struct Case { const char* name; float T0, MW; };
    const Case kCases[] = {{"total temperature at most 1 degR", -459.0f, 29.0f}, {"no molecular weight", 100.0f, -127.0f}};
    for (const auto& c : kCases) {
        Result r = convert(4, "CUSTOMGAS", 0, 0, c.MW, 1.4f, 1000.0f, 3.0f, 0.5f, c.T0, 100.0f);
        EXPECT_EQ(r.Ts, -458.67) << c.name;
        EXPECT_EQ(r.Ps, 1.0f) << c.name;
    }
}

TEST_F(Stagnation, EqualStatesAndOtherKinds) {
    ProgramSettings.gas_method = 0;
    Result same = convert(6, "CUSTOMGAS", 0, 0, 29.0f, 1.4f, 1e7f, 3.0f, 0.5f, 100.0f, 80.0f);
    EXPECT_EQ(same.Ts, 100.0f);
    EXPECT_EQ(same.Ps, 80.0f);
    EXPECT_NEAR(same.density, 29.0 * 80.0 / (10.7316 * 559.67), 1e-4);
    for (int kind : {0, 7}) {
        Result r = convert(kind, "CUSTOMGAS", 1, 2, 29.0f, 1.4f, 100.0f, 3.0f, 0.5f, 5.0f, 6.0f);
        EXPECT_EQ(r.T0, 5.0f) << kind;
        EXPECT_EQ(r.P0, 6.0f) << kind;
        EXPECT_EQ(r.Ts, -1.0f) << kind;
        EXPECT_EQ(r.density, -127.0f) << kind;
        EXPECT_EQ(r.viscosity, -127.0f) << kind;
    }
}

}  // namespace
