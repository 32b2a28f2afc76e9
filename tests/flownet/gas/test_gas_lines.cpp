// Single air lines solved as a user solves them: one branch drawn in the editor, the network's
// fluid state at its inlet node, end pressures given, nothing solved stored; checked against the
// isothermal gas-flow equation and Fanno flow worked out in gas_reference.h.
#include "../demo/demo_fixture.h"
#include "gas_reference.h"

#include "model/settings.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using GasLines = DemoTest;

constexpr double kT1 = 70.0;   // degF at the supply

struct LineResult {
    HarnessResult result;
    double inlet_pressure, outlet_pressure, flow;
    std::vector<double> columns;   // the printed branch line
};

LineResult read_result(const HarnessResult& result, std::FILE* out) {
    LineResult r{result, 0, 0, 0, {}};
    std::rewind(out);
    char text[512];
    if (std::fgets(text, sizeof text, out)) {
        std::istringstream in(text);
        double v;
        while (in >> v) r.columns.push_back(v);
    }
    std::fclose(out);
    if (r.columns.size() == 8) {
        r.inlet_pressure = r.columns[1];
        r.outlet_pressure = r.columns[2];
        r.flow = r.columns[4];
    }
    return r;
}

// One branch from the supply at p1 to a free end at p2, the fluid state at its inlet node.
void build_air_line(double p1, double p2, const std::vector<ComponentSpec>& components) {
    begin_built_network();
    BranchSpec line{"Air line", gas_fluid("AIR.FLD", kT1, p1), components};
    line.inlet_pressure = p1;
    line.outlet_pressure = p2;
    const int32_t n = add_branch(line, 1, 1, Heading::East);
    define_network_fluid_state(n, 1);
}

LineResult solve_air_line(HarnessMethod method, double p1, double p2, const gasref::Pipe& p) {
    build_air_line(p1, p2, {pipe(p.diameter_in, p.length_ft)});
    std::FILE* out = std::tmpfile();
    const HarnessResult h = solve_loaded_network(method, out);
    return read_result(h, out);
}

double mu_air() { return gasref::air_viscosity(kT1); }

double reference_flow(int assumption, double p1, double p2, const gasref::Pipe& p) {
    if (assumption == 0) return gasref::isothermal_flow(p1, p2, kT1, p, gasref::kAirMw, mu_air());
    return gasref::fanno_flow(p1, kT1, p2, p, gasref::kAirMw, gasref::kAirK, mu_air()).flow;
}

const char* assumption_name(int a) { return a == 0 ? "isothermal" : "adiabatic"; }

struct LineCase {
    const char* name;
    double p1, p2;
    gasref::Pipe pipe;
};
// Below the sonic limit: a small drop (Mach 0.13 at the outlet) and a large one (Mach 0.53).
const LineCase kLines[] = {
    {"2 in, 200 ft, 100 to 80 psia", 100.0, 80.0, {2.067, 200.0}},
    {"2 in, 100 ft, 100 to 40 psia", 100.0, 40.0, {2.067, 100.0}},
};

// A lone gas branch with both end pressures given is solved as a gas under the flow assumption
// in force, by every method: the flow of the isothermal equation or of Fanno flow, the given
// pressures met. (Solved as a liquid it came out 14 % to 49 % high, the same under both
// assumptions.)
TEST_F(GasLines, AirLinesMatchTheirReferenceUnderEitherAssumption) {
    for (const LineCase& c : kLines) {
        double answers[2] = {0, 0};
        for (int assumption : {0, 1}) {
            const double expected = reference_flow(assumption, c.p1, c.p2, c.pipe);
            for (const auto& m : kSolutionMethods) {
                ProgramSettings.gas_method = assumption;
                const LineResult r = solve_air_line(m.method, c.p1, c.p2, c.pipe);
                const std::string what = std::string(c.name) + ", " + assumption_name(assumption) + ", " + m.name;
                EXPECT_EQ(r.result.exit_code, 0) << what << ": " << r.result.message;
                EXPECT_NEAR(r.flow, expected, 0.005 * expected) << what;
                EXPECT_NEAR(r.inlet_pressure, c.p1, 0.5) << what;
                EXPECT_NEAR(r.outlet_pressure, c.p2, 0.5) << what;
                answers[assumption] = r.flow;
            }
        }
        // The two assumptions give the two answers their references give.
        const double ratio = reference_flow(1, c.p1, c.p2, c.pipe) / reference_flow(0, c.p1, c.p2, c.pipe);
        EXPECT_NEAR(answers[1] / answers[0], ratio, 0.002) << c.name;
    }
}

// The isothermal line's limiting flow: the outlet reaches Mach 1/sqrt(k), where
// P2 = G sqrt(R T / gc); beyond it more heat would have to flow in than any pipe can take.
double isothermal_limit_pressure(double p1, const gasref::Pipe& p) {
    const double r = gasref::kUniversalR / gasref::kAirMw, t = kT1 + gasref::kRankine;
    double p2 = 0.5 * p1;
    for (int i = 0; i < 200; ++i) {
        const double g = reference_flow(0, p1, p2, p) / 3600.0 / p.area();
        p2 = 0.5 * p2 + 0.5 * g * std::sqrt(r * t / gasref::kGc) / 144.0;
    }
    return p2;
}

// Blowing to the atmosphere through a short line chokes it: the flow is the critical Fanno flow,
// the outlet stays at the sonic pressure well above the given back pressure, the printed Mach
// number is 1.0, and the solution counts as converged (exit 0): the sonic limit is the answer.
// Under the isothermal assumption the line is limited by heat transfer at Mach 1/sqrt(k).
TEST_F(GasLines, ChokedAirLineGivesTheCriticalFlowAndConverges) {
    const gasref::Pipe line{2.067, 50.0};
    const double p1 = 100.0, back = 14.696;
    const gasref::FannoResult fanno = gasref::fanno_flow(p1, kT1, back, line, gasref::kAirMw, gasref::kAirK, mu_air());
    ASSERT_TRUE(fanno.choked);
    const double iso_p2 = isothermal_limit_pressure(p1, line);
    const double iso_flow = reference_flow(0, p1, iso_p2, line);
    for (int assumption : {1, 0}) {
        for (const auto& m : kSolutionMethods) {
            ProgramSettings.gas_method = assumption;
            const LineResult r = solve_air_line(m.method, p1, back, line);
            const std::string what = std::string(assumption_name(assumption)) + ", " + m.name;
            EXPECT_EQ(r.result.exit_code, 0) << what << ": " << r.result.message;
            ASSERT_EQ(r.columns.size(), 8u) << what;
            EXPECT_NEAR(r.inlet_pressure, p1, 0.5) << what;
            if (assumption == 1) {
                EXPECT_NEAR(r.flow, fanno.flow, 0.005 * fanno.flow) << what;
                EXPECT_NEAR(r.outlet_pressure, fanno.outlet_pressure, 0.5) << what;
                EXPECT_NEAR(r.columns[7], 1.0, 0.005) << what << ": the Mach column";
            } else {
                EXPECT_NEAR(r.flow, iso_flow, 0.005 * iso_flow) << what;
                EXPECT_NEAR(r.outlet_pressure, iso_p2, 0.5) << what;
                EXPECT_NEAR(r.columns[7], 1.0 / std::sqrt(gasref::kAirK), 0.01) << what << ": the Mach column";
            }
        }
    }
}

// A network keeps the flow assumption it was saved with: opened while the program is set to the
// other one, it is still solved under its own (the isothermal copy 1 % below the adiabatic one
// here, as their references say).
TEST_F(GasLines, SavedNetworksKeepTheirFlowAssumption) {
    const LineCase& c = kLines[1];
    for (int saved : {0, 1}) {
        ProgramSettings.gas_method = saved;
        build_air_line(c.p1, c.p2, {pipe(c.pipe.diameter_in, c.pipe.length_ft)});
        const std::string path = (root / (saved == 0 ? "ISO.NET" : "ADIA.NET")).string();
        ASSERT_TRUE(save_network_file(0, 0, path));
        begin_built_network();
        ProgramSettings.gas_method = 1 - saved;
        std::FILE* out = std::tmpfile();
        const HarnessResult h = run_netsolve(path, HarnessMethod::Sequential, 1, out);
        const LineResult r = read_result(h, out);
        const double expected = reference_flow(saved, c.p1, c.p2, c.pipe);
        EXPECT_EQ(r.result.exit_code, 0) << assumption_name(saved) << ": " << r.result.message;
        EXPECT_NEAR(r.flow, expected, 0.005 * expected) << "saved " << assumption_name(saved);
        EXPECT_EQ(ProgramSettings.gas_method, saved);
    }
}

// The shipped blower raises the pressure of air by what its source gives (about 1.8 psi at
// 800 cfm), not by thousands of psi: a line of 6 in pipe with the blower, fed with air at
// atmospheric pressure and 800 cfm.
TEST_F(GasLines, ShippedBlowerRaisesThePressureItsCurveStates) {
    // The source's points (cfm, psi) near the duty, for air at 70 F and 14.7 psia.
    const double q[3] = {600.0, 800.0, 1000.0}, dp[3] = {1.951, 1.769, 1.535};
    const double p1 = 14.696;
    const double rho = p1 * 144.0 * gasref::kAirMw / (gasref::kUniversalR * (kT1 + gasref::kRankine));
    const double w = 800.0 * 60.0 * rho;
    for (const auto& m : kSolutionMethods) {
        begin_built_network();
        BranchSpec line{"Blower line", gas_fluid("AIR.FLD", kT1, p1),
                        {pipe(6.065, 10.0), catalogue_pump("BLOWER", 6.065, 6.065), pipe(6.065, 10.0)}};
        line.inlet_pressure = p1;
        line.mass_flow = w;
        const int32_t n = add_branch(line, 1, 1, Heading::East);
        define_network_fluid_state(n, 1);
        std::FILE* out = std::tmpfile();
        const LineResult r = read_result(solve_loaded_network(m.method, out), out);
        make_current(n);
        const std::vector<BRANCH*> list = components();
        ASSERT_EQ(list.size(), 3u) << m.name;
        const BRANCH* blower = list[1];
        ASSERT_EQ(blower->kind, 9996) << m.name;
        // The blower's inlet flow in cfm (its volumetric flow is kept in gpm).
        const double cfm = get_param(blower, 14) / 7.48052;
        ASSERT_GT(cfm, 700.0) << m.name;
        ASSERT_LT(cfm, 900.0) << m.name;
        // The source's rise at that flow, by the parabola through its three points.
        double expected = 0;
        for (int i = 0; i < 3; ++i) {
            double term = dp[i];
            for (int j = 0; j < 3; ++j)
                if (j != i) term *= (cfm - q[j]) / (q[i] - q[j]);
            expected += term;
        }
        EXPECT_NEAR(-get_param(blower, 91), expected, 0.03 * expected) << m.name;
        EXPECT_NEAR(get_param(blower, 26) - get_param(blower, 1), expected, 0.03 * expected) << m.name;
        EXPECT_GT(r.outlet_pressure, p1 + 0.9 * expected - 0.1) << m.name;
        EXPECT_LT(r.outlet_pressure, p1 + expected) << m.name;
    }
}

}  // namespace
