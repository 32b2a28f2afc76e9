// Compressible networks with a junction: air from one supply through a tee to two deliveries at
// given pressures. The fluid state is defined on the supply alone; the deliveries take theirs
// through the tee.
#include "demo_fixture.h"

#include "solver/harness.h"

#include <cmath>
#include <cstdio>

namespace {

using GasNetworks = DemoTest;

constexpr double kAtmosphere = 14.696;
constexpr double k3in = 3.068, k2in = 2.067;

struct BranchResult {
    double inlet_pressure, outlet_pressure, flow, temperature;
};

struct AirTee {
    HarnessResult result;
    double imbalance;
    BranchResult branch[3];
};

// Supply (100 ft of 3 in from 100 psig) into tee; delivery A 100 ft to 95 psig, delivery B 150 ft
// to 93 psig.
AirTee solve_air_tee(HarnessMethod method, bool fittings = false) {
    begin_built_network();
    const FluidSpec air = gas_fluid("AIR.FLD", 100.0, 100.0 + kAtmosphere);
    BranchSpec supply{"Supply", air, {pipe(k3in, 100.0)}};
    supply.inlet_pressure = 100.0 + kAtmosphere;
    const int32_t source = add_branch(supply, 0, 1, Heading::East);
    add_junction(4, 1, 1);
    BranchSpec a{"Delivery A", air, {pipe(k3in, 100.0)}};
    if (fittings) a.components = {reducer(k3in, k2in), pipe(k2in, 100.0), elbow(k2in, 2), gate_valve(k2in)};
    a.outlet_pressure = 95.0 + kAtmosphere;
    add_branch(a, 2, 1, Heading::East);
    BranchSpec b{"Delivery B", air, {pipe(k3in, 150.0)}};
    if (fittings) b.components = {reducer(k3in, k2in), pipe(k2in, 150.0), gate_valve(k2in)};
    b.outlet_pressure = 93.0 + kAtmosphere;
    add_branch(b, 1, 2, Heading::South);
    join_adjacent_elements();
    define_network_fluid_state(source, 1);
    std::FILE* out = std::tmpfile();
    AirTee t{solve_loaded_network(method, out), junction_flow_imbalance(), {}};
    std::fclose(out);
    for (int n = 1; n <= 3; ++n) {
        DemoTest::make_current(n);
        const BRANCH* h = &current_branch_head;
        t.branch[n - 1] = {get_param(h, 1), get_param(h, 26), get_param(h, 13), get_param(h, 0)};
    }
    return t;
}

// Mass flow in lb/hr of air through a straight pipe between two static pressures (psia) at
// temperature T (degF), from the isothermal flow equation
//   p1^2 - p2^2 = G^2 R T / gc (f L/D + 2 ln(p1/p2))
// with the Colebrook friction factor at the flow's own Reynolds number (viscosity of air at
// 100 F, 0.0191 cP). At Mach numbers below 0.1 isothermal and adiabatic flow differ by far less
// than the tolerance used.
double isothermal_air_flow(double p1, double p2, double temperature, double diameter_in, double length_ft) {
    const double R = 1545.35 / 28.96, gc = 32.174, T = temperature + 459.67;
    const double D = diameter_in / 12, area = M_PI / 4 * D * D, eps = 0.00015, mu = 0.0191 * 6.7197e-4;
    const double P1 = p1 * 144, P2 = p2 * 144;
    double f = 0.02, G = 0;
    for (int i = 0; i < 50; ++i) {
        G = std::sqrt((P1 * P1 - P2 * P2) * gc / (R * T * (f * length_ft / D + 2 * std::log(P1 / P2))));
        const double re = G * D / mu;
        double x = 1 / std::sqrt(f);
        for (int k = 0; k < 20; ++k) x = -2 * std::log10(eps / D / 3.7 + 2.51 * x / re);
        f = 1 / (x * x);
    }
    return G * area * 3600;
}

// The three methods solve the tee: flows balance, every given end pressure is met, each
// delivery's flow is what the isothermal gas-flow equation gives between its end pressures,
// and the methods agree with each other.
TEST_F(GasNetworks, AirTeeSolvesByEveryMethodAndMatchesTheGasFlowEquation) {
    double first_supply = kNotSet;
    for (const auto& m : kSolutionMethods) {
        const AirTee t = solve_air_tee(m.method);
        EXPECT_EQ(t.result.exit_code, 0) << m.name << ": " << t.result.message;
        ASSERT_TRUE(is_set(t.imbalance)) << m.name;
        EXPECT_LT(t.imbalance, 1e-4) << m.name;
        EXPECT_NEAR(t.branch[0].inlet_pressure, 100.0 + kAtmosphere, 1e-3) << m.name;
        EXPECT_NEAR(t.branch[1].outlet_pressure, 95.0 + kAtmosphere, 0.01) << m.name;
        EXPECT_NEAR(t.branch[2].outlet_pressure, 93.0 + kAtmosphere, 0.01) << m.name;
        // The deliveries start at the tee, below the supply's own inlet pressure.
        for (int k : {1, 2}) {
            EXPECT_LT(t.branch[k].inlet_pressure, t.branch[0].inlet_pressure) << m.name;
            EXPECT_GT(t.branch[k].inlet_pressure, t.branch[k].outlet_pressure) << m.name;
        }
        const double lengths[3] = {100.0, 100.0, 150.0};
        for (int k = 0; k < 3; ++k) {
            const BranchResult& r = t.branch[k];
            const double w = isothermal_air_flow(r.inlet_pressure, r.outlet_pressure, r.temperature, k3in, lengths[k]);
            EXPECT_NEAR(r.flow, w, 0.005 * w) << m.name << " branch " << k + 1;
        }
        if (!is_set(first_supply)) first_supply = t.branch[0].flow;
        EXPECT_NEAR(t.branch[0].flow, first_supply, 2e-3 * first_supply) << m.name;
    }
}

// With reducers, elbows and valves in the deliveries the gas accelerates along them: every
// component starts where the one before it ends, loses pressure, and the last one ends at the
// delivery's given pressure. A branch compared with its target through its lumped resistance
// ended its chain elsewhere, the valve's outlet above its inlet.
TEST_F(GasNetworks, DeliveryComponentChainsEndAtTheirGivenPressures) {
    for (const auto& m : kSolutionMethods) {
        const AirTee t = solve_air_tee(m.method, true);
        const char* method = m.name;
        EXPECT_EQ(t.result.exit_code, 0) << "method " << method << ": " << t.result.message;
        const double given[3] = {kNotSet, 95.0 + kAtmosphere, 93.0 + kAtmosphere};
        for (int n = 1; n <= 3; ++n) {
            make_current(n);
            const BRANCH* h = &current_branch_head;
            double at = get_param(h, 1);
            for (BRANCH* c : components()) {
                EXPECT_NEAR(get_param(c, 1), at, 1e-4) << "method " << method << " branch " << n << " kind " << c->kind;
                EXPECT_LT(get_param(c, 26), get_param(c, 1)) << "method " << method << " branch " << n << " kind " << c->kind;
                at = get_param(c, 26);
            }
            EXPECT_NEAR(at, get_param(h, 26), 1e-4) << "method " << method << " branch " << n;
            if (is_set(given[n - 1])) {
                EXPECT_NEAR(at, given[n - 1], 5e-4 * given[n - 1]) << "method " << method << " branch " << n;
            }
        }
    }
}

}  // namespace
