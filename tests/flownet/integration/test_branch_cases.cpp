// The branch solver's special cases calculated end to end with the program's own component
// calculations, steam tables, shipped fluids and pump catalogue, checked against figures worked
// out here from textbook formulas: Darcy-Weisbach with a Colebrook friction factor iterated in the
// test, ideal-gas densities, Sutherland's viscosity law, the gradual contraction and enlargement
// coefficients, Bernoulli's recovery, and the isentropic critical mass flux.
//
// A liquid (water) is always an incompressible branch (flow type 3); the solving directions 1
// (from the inlet) and 2 (from the outlet) belong to gases, so the backward march is shown with
// air. A gas head is set up as the fluid dialog leaves it: the fluid file loaded into the head,
// the fluid temperature and pressure stated at the known end, the state evaluated once so that
// its density exists, and the state then handed to the end (fluid-state flag 1).
#include "integration_fixture.h"

#include "fluids/fluid_props.h"
#include "fluids/library.h"
#include "fluids/water_tables.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kG = 32.174;                  // ft/s2, and lbm ft / (lbf s2)
constexpr double kGpmPerCfs = 448.83116883116884;
constexpr double kUniversalR = 1545.33;        // ft lbf / (lbmol R)
constexpr double kRankine = 459.67;
constexpr double kCpToLbPerFtS = 6.719689751e-4;
// Air as the shipped fluid file states it (molecular weight, heat capacity ratio, Sutherland).
constexpr double kAirM = 28.9647;
constexpr double kAirK = 1.4;

class BranchCases : public IntegrationTest {
public:
    // The current branch's head as air, its state (t degF, p psia) given at the end that the flow
    // type names: the inlet for 1, the outlet for 2.
    static void air_head(int flow_type, double t, double p) {
        BRANCH* h = head();
        clear_branch_record(h);
        h->kind = 10;
        set_ext_file_name_part(h, 1, "AIR.FLD");
        std::string name = "AIR.FLD";
        ASSERT_EQ(load_branch_fluid(name, h), 1);
        h->fluid_type = static_cast<int16_t>(flow_type);
        give(h, 50, t);
        give(h, 51, p);
        calculate_along_branch(h);
        h->fluid_changed = 1;
        calculate_along_branch(h);
    }
};

// Colebrook-White by fixed-point iteration on 1/sqrt(f).
double colebrook_factor(double re, double relative_roughness) {
    double x = 8.0;
    for (int i = 0; i < 200; ++i) x = -2.0 * std::log10(relative_roughness / 3.7 + 2.51 * x / re);
    return 1.0 / (x * x);
}

double area_ft2(double d_in) { return kPi / 4.0 * (d_in / 12.0) * (d_in / 12.0); }

// Frictional loss (psi) of a pipe at velocity v (ft/s) for a fluid of density rho (lb/ft3) and
// viscosity mu (lb/(ft s)).
double darcy_dp(double rho, double mu, double d_in, double length, double roughness, double v) {
    const double d = d_in / 12.0;
    const double f = colebrook_factor(rho * std::fabs(v) * d / mu, roughness / d);
    return f * length / d * rho * v * v / (2 * kG) / 144.0;
}

struct Water {
    double rho, mu;   // lb/ft3, lb/(ft s)
};
Water water_at(double t, double p) {
    const WaterRow w = water_state_from_pt(t, p);
    return {1.0 / w.v, w.mu * kCpToLbPerFtS};
}

double air_density(double t, double p) { return p * 144.0 * kAirM / (kUniversalR * (t + kRankine)); }
// Sutherland's law with the reference point of the shipped air file: 0.01716 cP at 32 degF (273.15
// K) and a Sutherland constant of 110.4 K.
double air_viscosity(double t) {
    const double tk = (t + kRankine) / 1.8;
    return 0.01716 * std::pow(tk / 273.15, 1.5) * (273.15 + 110.4) / (tk + 110.4) * kCpToLbPerFtS;
}

BRANCH* add_pipe(double d, double length) {
    BRANCH* p = IntegrationTest::append(100, 100, d);
    IntegrationTest::give(p, 80, length);
    IntegrationTest::give(p, 85, 0.00015);
    return p;
}

// The whole branch changed (as after a dialog closes), then calculated as the calculate command
// does for a lone branch.
void calculate_lone_branch() {
    propagate_branch_change(IntegrationTest::head(), 1110);
    Network.CurrentElement = 1;
    calculate_branch(0, nullptr, 0, 0, 0);
}

// A gas branch solved from its inlet: the whole-branch change resets the outlet values of such a
// branch, so the outlet pressure is entered afterwards, as the data dialog enters it.
void calculate_from_inlet(double outlet_pressure) {
    propagate_branch_change(IntegrationTest::head(), 1110);
    IntegrationTest::give(IntegrationTest::head(), 26, outlet_pressure);
    propagate_branch_change(IntegrationTest::head(), 26);
    Network.CurrentElement = 1;
    calculate_branch(0, nullptr, 0, 0, 0);
}

// ---- the backward march ----

TEST_F(BranchCases, GivenOutletPressureAndInletVelocityMarchFromTheOutlet) {
    // Two pipes of 4.026 in, 200 ft and 100 ft; air leaving at 60 degF and 50 psia. Each pipe is
    // solved from its outlet with a known flow, its friction factor taken at the flow's Reynolds
    // number as for a pipe solved from its inlet.
    struct Case { const char* what; double velocity; };
    const Case cases[] = {
        {"air at 8 ft/s", 8.0},
        {"air at 40 ft/s", 40.0},
    };
    const double d = 4.026, p2 = 50.0, t = 60.0;
    for (const Case& c : cases) {
        release_branch_records(head());
        air_head(2, t, p2);
        BRANCH* first = add_pipe(d, 200.0);
        BRANCH* last = add_pipe(d, 100.0);
        give(head(), 26, p2);
        give(head(), 15, c.velocity);
        calculate_lone_branch();

        // Solved from the outlet: the given outlet pressure stands at the last component, the inlet
        // pressure is a result.
        EXPECT_EQ(get_param_int(head(), 114), 2) << c.what;
        EXPECT_EQ(get_param(last, 26), p2) << c.what;
        EXPECT_EQ(head()->status[26], kStatusGiven) << c.what;
        EXPECT_NE(head()->status[1], kStatusGiven) << c.what;
        const double p1 = get_param(head(), 1);
        ASSERT_TRUE(is_set(p1)) << c.what;
        EXPECT_EQ(get_param(first, 1), p1) << c.what;
        EXPECT_NEAR(get_param(first, 15), c.velocity, c.velocity * 10 * solution_tolerance()) << c.what;

        // The flow is the given velocity at the inlet density of the calculated inlet pressure.
        const double w = get_param(head(), 13);
        ASSERT_TRUE(is_set(w)) << c.what;
        EXPECT_NEAR(w, 3600.0 * air_density(t, p1) * c.velocity * area_ft2(d), 0.002 * w) << c.what;

        // Darcy-Weisbach over the 300 ft at the mean density and velocity.
        const double rho = air_density(t, (p1 + p2) / 2);
        const double v = w / 3600.0 / rho / area_ft2(d);
        const double expected = darcy_dp(rho, air_viscosity(t), d, 300.0, 0.00015, v);
        EXPECT_NEAR(p1 - p2, expected, 0.005 * expected) << c.what << ": " << p1 - p2 << " vs " << expected;
        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
    }
}

TEST_F(BranchCases, WaterWithGivenOutletPressureAndInletVelocityIsRebuiltFromTheOutlet) {
    // Water is incompressible: the given velocity is a given flow, the branch is marched once and
    // the inlet pressures are rebuilt backward from the given outlet pressure.
    const double d = 4.026, v = 6.0;
    water_head(60.0, 50.0);
    BRANCH* first = add_pipe(d, 200.0);
    BRANCH* last = add_pipe(d, 100.0);
    give(head(), 26, 50.0);
    give(head(), 15, v);
    calculate_lone_branch();

    const Water water = water_at(60.0, 50.0);
    const double expected = darcy_dp(water.rho, water.mu, d, 300.0, 0.00015, v);
    ASSERT_TRUE(is_set(get_param(head(), 1)));
    EXPECT_EQ(get_param(last, 26), 50.0);
    EXPECT_NEAR(get_param(head(), 1) - 50.0, expected, 0.005 * expected);
    EXPECT_EQ(get_param(first, 1), get_param(head(), 1));
    EXPECT_NEAR(get_param(head(), 13), 3600.0 * water.rho * v * area_ft2(d), 1e-6 * get_param(head(), 13));
}

}  // namespace

namespace {

// ---- the iteration limit ----

TEST_F(BranchCases, IterationLimitWritesTheBrulesLineAndShowsTheBoxOnlyOutsideNetworkAndBenchmark) {
    DiagnosticLog.log_mask = kLogBranchRules;
    SolutionSettings.max_iterations = 1;
    struct Case { const char* what; bool network; bool bench; size_t boxes; };
    const Case cases[] = {
        {"interactive", false, false, 1},
        {"inside a network solution", true, false, 0},
        {"benchmark run", false, true, 0},
    };
    for (const Case& c : cases) {
        boxes->clear_log();
        release_branch_records(head());
        water_head(60.0, 100.0);
        add_pipe(6.065, 100.0);
        append(200, 10, 6.065);
        give(head(), 1, 100.0);
        give(head(), 26, 90.0);
        propagate_branch_change(head(), 1110);
        SolverControl.SolveActive = c.network ? 1 : 0;
        BenchmarkRun.active = c.bench;
        solve_branch(nullptr, head(), 0, 0);
        SolverControl.SolveActive = 0;
        BenchmarkRun.active = false;
        const auto shown = boxes->with_caption("Error");
        ASSERT_EQ(shown.size(), c.boxes) << c.what;
        // The stopped iteration leaves a real, non-zero trial flow, the one the message names.
        const double w = get_param(&BranchSolutionRecord, 13);
        ASSERT_TRUE(is_set(w)) << c.what;
        EXPECT_GT(std::fabs(w), 1e-12) << c.what;
        char expected[64];
        std::snprintf(expected, sizeof expected, "at W=%f.", w);
        if (c.boxes) {
            EXPECT_EQ(shown[0].text.rfind("BRULES The solution to the branch does not converge ", 0), 0u) << c.what;
            EXPECT_NE(shown[0].text.find(expected), std::string::npos) << shown[0].text;
        }
    }
    std::ifstream in(root / "drive" / "c" / "PVN4.LOG");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("BRULES The solution to the branch does not converge at W=", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 3u) << log;
}

// ---- blocked components ----

TEST_F(BranchCases, ShutValveStopsTheFlowAndTakesThePressureDifference) {
    // Pipe, shut gate valve, pipe, with the end pressures the case gives.
    struct Case { const char* what; double p1, p2; };
    const Case cases[] = {
        {"both end pressures given", 100.0, 60.0},
        {"only the inlet pressure given", 100.0, kNotSet},
        {"only the outlet pressure given", kNotSet, 60.0},
    };
    for (const Case& c : cases) {
        release_branch_records(head());
        water_head(60.0, 100.0);
        BRANCH* before = add_pipe(6.065, 100.0);
        BRANCH* valve = append(200, 10, 6.065);
        BRANCH* after = add_pipe(6.065, 100.0);
        valve->opening = 0.0;
        if (is_set(c.p1)) give(head(), 1, c.p1);
        if (is_set(c.p2)) give(head(), 26, c.p2);
        calculate_lone_branch();

        EXPECT_EQ(get_param(head(), 13), 1e-12) << c.what;
        EXPECT_EQ(get_param(head(), 38), 1e-12) << c.what;
        for (BRANCH* r : components()) EXPECT_EQ(get_param(r, 13), 1e-12) << c.what << " kind " << r->kind;
        // Without flow a pipe loses nothing: the side of the valve whose end pressure is known
        // stands at that pressure, the other side cannot be known.
        if (is_set(c.p1)) {
            EXPECT_NEAR(get_param(before, 1), c.p1, 1e-9) << c.what;
            EXPECT_NEAR(get_param(before, 26), c.p1, 1e-9) << c.what;
            EXPECT_NEAR(get_param(valve, 1), c.p1, 1e-9) << c.what;
        } else {
            EXPECT_FALSE(is_set(get_param(before, 1))) << c.what;
            EXPECT_FALSE(is_set(get_param(valve, 1))) << c.what;
            EXPECT_FALSE(is_set(get_param(head(), 1))) << c.what;
        }
        if (is_set(c.p2)) {
            EXPECT_EQ(get_param(after, 1), c.p2) << c.what;
            EXPECT_EQ(get_param(after, 26), c.p2) << c.what;
            EXPECT_EQ(get_param(valve, 26), c.p2) << c.what;
        } else {
            EXPECT_FALSE(is_set(get_param(after, 26))) << c.what;
            EXPECT_FALSE(is_set(get_param(valve, 26))) << c.what;
            EXPECT_FALSE(is_set(get_param(head(), 26))) << c.what;
        }
        if (is_set(c.p1) && is_set(c.p2)) {
            // The whole difference stands across the shut valve.
            EXPECT_NEAR(get_param(valve, 91), c.p1 - c.p2, 1e-9) << c.what;
            EXPECT_EQ(get_param(after, 91), 1e-12) << c.what;
            EXPECT_NEAR(get_param(head(), 91), c.p1 - c.p2, 1e-9) << c.what;
        } else {
            EXPECT_FALSE(is_set(get_param(valve, 91))) << c.what;
            EXPECT_FALSE(is_set(get_param(head(), 91))) << c.what;
        }
        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
    }
}

}  // namespace

namespace {

// ---- pumps and control valves ----

TEST_F(BranchCases, PositiveDisplacementPumpFixesTheFlowAtItsDesignFlow) {
    // Suction pipe 2.067 in x 20 ft, the pump, discharge pipe 1.61 in x 200 ft; water at 60 degF
    // from 20 psia into the given discharge pressure.
    struct Case { const char* what; bool catalogue; double design_gpm; double p2; int discharge_flag; };
    const Case cases[] = {
        {"shipped gear pump (50 gpm, relief 250 psia)", true, 50.0, 150.0, 0},
        {"shipped gear pump above its relief pressure", true, 50.0, 300.0, 1},
        {"program pump with a Design Flow of 30 gpm", false, 30.0, 150.0, 0},
    };
    const double p1 = 20.0;
    for (const Case& c : cases) {
        release_branch_records(head());
        BranchSolverState.pd_discharge_flag = 0;
        water_head(60.0, p1);
        BRANCH* suction = add_pipe(2.067, 20.0);
        BRANCH* pump;
        if (c.catalogue) {
            pump = append(9996, 0, -1);
            load_library_component(kLibraryPump, pump, "PDPUMP");
            ASSERT_EQ(pump->sub_kind, 1210) << c.what;
            EXPECT_EQ(get_param(pump, 161), c.design_gpm) << c.what;
        } else {
            pump = append(1200, 1210, 2.067);
            give(pump, 124, c.design_gpm);
            give(pump, 123, 250.0);
            give(pump, 36, 1.61);
        }
        pump->count = 1;
        pump->opening = 100.0;
        give(pump, 125, 100.0);
        BRANCH* discharge = add_pipe(1.61, 200.0);
        give(head(), 1, p1);
        give(head(), 26, c.p2);
        calculate_lone_branch();

        const Water water = water_at(60.0, p1);
        const double q = c.design_gpm / kGpmPerCfs;   // ft3/s
        EXPECT_EQ(get_param(head(), 14), c.design_gpm) << c.what;
        EXPECT_EQ(head()->status[14], kStatusGiven) << c.what;
        EXPECT_NEAR(get_param(head(), 13), q * water.rho * 3600.0, 1e-3 * get_param(head(), 13)) << c.what;
        // The pressures are rebuilt from both ends up to the pump.
        const double dp_suction = darcy_dp(water.rho, water.mu, 2.067, 20.0, 0.00015, q / area_ft2(2.067));
        const double dp_discharge = darcy_dp(water.rho, water.mu, 1.61, 200.0, 0.00015, q / area_ft2(1.61));
        EXPECT_EQ(get_param(suction, 1), p1) << c.what;
        EXPECT_NEAR(p1 - get_param(suction, 26), dp_suction, 0.005 * dp_suction) << c.what;
        EXPECT_EQ(get_param(discharge, 26), c.p2) << c.what;
        EXPECT_NEAR(get_param(discharge, 1) - c.p2, dp_discharge, 0.005 * dp_discharge) << c.what;
        EXPECT_EQ(get_param(pump, 1), get_param(suction, 26)) << c.what;
        EXPECT_EQ(get_param(pump, 26), get_param(discharge, 1)) << c.what;
        // The pump's head is its pressure rise in feet of the pumped water: a head gained.
        const double rise = get_param(pump, 91);
        EXPECT_NEAR(rise, get_param(pump, 1) - get_param(pump, 26), 1e-9) << c.what;
        EXPECT_NEAR(-rise, c.p2 + dp_discharge - (p1 - dp_suction), 0.005 * std::fabs(rise)) << c.what;
        EXPECT_LT(get_param(pump, 92), 0.0) << c.what;
        EXPECT_NEAR(get_param(pump, 92), rise * 144.0 / get_param(pump, 3), 1e-9 * std::fabs(rise)) << c.what;
        EXPECT_NEAR(get_param(pump, 3), water.rho, 1e-6 * water.rho) << c.what;
        // The branch's head loss is the pipes' alone.
        EXPECT_NEAR(get_param(head(), 92), get_param(suction, 92) + get_param(discharge, 92), 1e-9) << c.what;
        EXPECT_EQ(BranchSolverState.pd_discharge_flag, c.discharge_flag) << c.what;
    }
}

TEST_F(BranchCases, RegulatorsHoldTheirSetPressureOrPassALowerInletPressure) {
    // Pipe 2.067 in x 100 ft, the regulator, pipe 2.067 in x 100 ft, water at 60 degF from 60 psia
    // to 20 psia. A pressure regulator holds its outlet at the set pressure when that is below its
    // inlet pressure and passes the inlet pressure through when it is not (the branch then flows
    // as if it were not there); a back-pressure regulator holds its inlet at the set pressure.
    struct Case { const char* what; int16_t sub_kind; double set_pressure; };
    const Case cases[] = {
        {"pressure regulator set above the inlet pressure", 1, 80.0},
        {"pressure regulator set to 35 psia", 1, 35.0},
        {"back-pressure regulator set to 45 psia", 1310, 45.0},
    };
    const double p1 = 60.0, p2 = 20.0, d = 2.067;
    for (const Case& c : cases) {
        release_branch_records(head());
        water_head(60.0, p1);
        BRANCH* upstream = add_pipe(d, 100.0);
        BRANCH* regulator = append(1300, c.sub_kind, d);
        give(regulator, 163, c.set_pressure);
        BRANCH* downstream = add_pipe(d, 100.0);
        give(head(), 1, p1);
        give(head(), 26, p2);
        calculate_lone_branch();

        const Water water = water_at(60.0, p1);
        const double w = get_param(head(), 13);
        ASSERT_TRUE(is_set(w)) << c.what;
        EXPECT_GT(w, 0.0) << c.what;
        const double v = w / 3600.0 / water.rho / area_ft2(d);
        const double pipe_dp = darcy_dp(water.rho, water.mu, d, 100.0, 0.00015, v);
        const double tol = 10 * solution_tolerance();
        EXPECT_EQ(get_param(upstream, 1), p1) << c.what;
        EXPECT_NEAR(get_param(downstream, 26), p2, tol * p2) << c.what;
        const double inlet = get_param(regulator, 1), outlet = get_param(regulator, 26);
        EXPECT_NEAR(inlet, p1 - pipe_dp, 0.005 * pipe_dp) << c.what;
        EXPECT_NEAR(outlet, p2 + pipe_dp, 0.005 * pipe_dp) << c.what;
        if (c.sub_kind == 1 && c.set_pressure > p1) {
            // No pressure is taken by the regulator: the two pipes share the whole difference.
            EXPECT_NEAR(outlet, inlet, tol * inlet) << c.what;
            EXPECT_NEAR(2 * pipe_dp, p1 - p2, 0.005 * (p1 - p2)) << c.what;
        } else {
            // The set pressure drives one pipe; the regulator takes the rest.
            const double held = c.sub_kind == 1 ? outlet : inlet;
            EXPECT_NEAR(held, c.set_pressure, tol * c.set_pressure) << c.what;
            const double driving = c.sub_kind == 1 ? c.set_pressure - p2 : p1 - c.set_pressure;
            EXPECT_NEAR(pipe_dp, driving, 0.005 * driving) << c.what;
            EXPECT_NEAR(get_param(regulator, 91), p1 - p2 - 2 * driving, tol * p1) << c.what;
        }
        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
    }
}

TEST_F(BranchCases, ShutRegulatorOrOneThatCannotHoldItsSetPressureBlocksTheBranch) {
    // The same branch. A regulator that is shut, or whose set pressure cannot be held between the
    // branch's end pressures, passes no flow: the branch is blocked at the regulator, with the
    // pattern of a shut valve.
    struct Case { const char* what; int16_t sub_kind; double set_pressure; double opening; };
    const Case cases[] = {
        {"shut pressure regulator", 1, 25.0, 0.0},
        {"shut back-pressure regulator", 1310, 45.0, 0.0},
        {"pressure regulator set below the outlet pressure", 1, 10.0, 100.0},
        {"back-pressure regulator set above the inlet pressure", 1310, 70.0, 100.0},
    };
    const double p1 = 60.0, p2 = 20.0, d = 2.067;
    for (const Case& c : cases) {
        release_branch_records(head());
        water_head(60.0, p1);
        BRANCH* upstream = add_pipe(d, 100.0);
        BRANCH* regulator = append(1300, c.sub_kind, d);
        give(regulator, 163, c.set_pressure);
        regulator->opening = c.opening;
        BRANCH* downstream = add_pipe(d, 100.0);
        give(head(), 1, p1);
        give(head(), 26, p2);
        calculate_lone_branch();

        EXPECT_EQ(get_param(head(), 13), 1e-12) << c.what;
        for (BRANCH* r : components()) EXPECT_EQ(get_param(r, 13), 1e-12) << c.what << " kind " << r->kind;
        EXPECT_NEAR(get_param(upstream, 26), p1, 1e-9) << c.what;
        EXPECT_NEAR(get_param(regulator, 1), p1, 1e-9) << c.what;
        EXPECT_EQ(get_param(regulator, 26), p2) << c.what;
        EXPECT_NEAR(get_param(regulator, 91), p1 - p2, 1e-9) << c.what;
        EXPECT_EQ(get_param(downstream, 1), p2) << c.what;
        EXPECT_EQ(get_param(downstream, 91), 1e-12) << c.what;
        EXPECT_EQ(regulator->opening, c.opening) << c.what;
        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
    }
}

// ---- choked gas flow ----

// The isentropic critical mass flow (lb/h) of a perfect gas through an area a (ft2) from the
// stagnation state p0 (psia), t0 (degR).
double critical_flow(double a, double p0, double t0) {
    const double k = kAirK, r = kUniversalR / kAirM;
    return 3600.0 * a * p0 * 144.0 * std::sqrt(k * kG / (r * t0)) * std::pow(2.0 / (k + 1), (k + 1) / (2 * (k - 1)));
}

TEST_F(BranchCases, GasReducerChokesAtTheCriticalFlow) {
    // Air at 100 psia and 60 degF through 1 ft of 4.026 in pipe and a conical reducer to 1.049 in,
    // discharging to 14.7 psia: far below the critical pressure ratio, so the throat is sonic.
    struct Case { const char* what; double theta; };
    const Case cases[] = {
        {"reducer of 30 degrees included angle", 0.5236},
        {"reducer of 10 degrees included angle", 0.1745},
    };
    const double p1 = 100.0, t1 = 60.0, d1 = 4.026, d2 = 1.049;
    for (const Case& c : cases) {
        release_branch_records(head());
        air_head(1, t1, p1);
        BRANCH* pipe = add_pipe(d1, 1.0);
        BRANCH* reducer = append(500, 0, d1);
        give(reducer, 36, d2);
        give(reducer, 73, c.theta);
        calculate_from_inlet(14.7);

        EXPECT_EQ(head()->limited_flow, 1) << c.what;
        EXPECT_EQ(head()->status[26], kStatusComputed) << c.what;
        const double w = get_param(head(), 13);
        ASSERT_TRUE(is_set(w)) << c.what;
        EXPECT_EQ(get_param(head(), 38), w) << c.what;

        // The reducer's own loss (taken at its inlet velocity, gradual-contraction coefficient
        // 0.8 sin(theta/2) (1 - beta^2) / beta^4) and the pipe's come off the stagnation pressure
        // before the gas accelerates to the throat; the stagnation temperature stays.
        const double beta = d2 / d1;
        const double k_reducer = 0.8 * std::sin(c.theta / 2) * (1 - beta * beta) / std::pow(beta, 4);
        const double rho1 = air_density(t1, p1);
        const double t0 = t1 + kRankine;
        double stagnation = p1;
        double expected = critical_flow(area_ft2(d2), p1, t0);
        for (int i = 0; i < 50; ++i) {
            const double v = expected / 3600.0 / rho1 / area_ft2(d1);
            const double losses = darcy_dp(rho1, air_viscosity(t1), d1, 1.0, 0.00015, v) +
                                  k_reducer * rho1 * v * v / (2 * kG) / 144.0;
            stagnation = p1 - losses;
            expected = critical_flow(area_ft2(d2), stagnation, t0);
        }
        EXPECT_NEAR(w, expected, 0.005 * expected) << c.what << ": " << w << " vs " << expected;
        EXPECT_NEAR(get_param(reducer, 81), k_reducer, 1e-3 * k_reducer) << c.what;
        // Sonic throat: the critical temperature 2 T0 / (k + 1) and the critical pressure ratio.
        EXPECT_NEAR(get_param(reducer, 25) + kRankine, 2 * t0 / (kAirK + 1), 0.002 * t0) << c.what;
        const double throat = stagnation * std::pow(2 / (kAirK + 1), kAirK / (kAirK - 1));
        EXPECT_NEAR(get_param(head(), 26), throat, 0.005 * throat) << c.what;
        // The transition leaves the reducer's diameters as they were.
        EXPECT_EQ(get_param(reducer, 11), d1) << c.what;
        EXPECT_EQ(get_param(reducer, 36), d2) << c.what;
        EXPECT_NEAR(get_param(pipe, 13), w, 1e-9 * w) << c.what;
    }
}

}  // namespace

namespace {

// ---- a gas end pressure entered through the data dialog ----

TEST_F(BranchCases, GasBranchStillSolvesAfterItsKnownEndPressureIsEntered) {
    // Air stated at 60 degF and 100 psia at the known end; the user then enters 120 psia for that
    // end's pressure and a flow of 5000 lb/h through 100 ft of 4.026 in pipe. The end's state is
    // evaluated again at the new pressure and the pipe's loss follows from it.
    struct Case { const char* what; int flow_type; int pressure_id; };
    const Case cases[] = {
        {"solved from the inlet, inlet pressure entered", 1, 1},
        {"solved from the outlet, outlet pressure entered", 2, 26},
    };
    const double t = 60.0, p = 120.0, w = 5000.0, d = 4.026;
    for (const Case& c : cases) {
        release_branch_records(head());
        air_head(c.flow_type, t, 100.0);
        BRANCH* pipe = add_pipe(d, 100.0);
        propagate_branch_change(head(), 1110);
        give(head(), c.pressure_id, p);
        propagate_branch_change(head(), c.pressure_id);
        give(head(), 13, w);
        propagate_branch_change(head(), 13);
        Network.CurrentElement = 1;
        calculate_branch(0, nullptr, 0, 0, 0);

        // A given flow is marched once, from the known end, without iterating.
        EXPECT_EQ(BranchSolverState.last_iteration_count, 0) << c.what;
        const int known_density = c.flow_type == 1 ? 3 : 28;
        EXPECT_NEAR(get_param(pipe, known_density), air_density(t, p), 0.002 * air_density(t, p)) << c.what;
        EXPECT_EQ(get_param(pipe, c.pressure_id), p) << c.what;
        const double dp = get_param(pipe, 91);
        ASSERT_TRUE(is_set(dp)) << c.what;
        const double rho = air_density(t, c.flow_type == 1 ? p - dp / 2 : p + dp / 2);
        const double expected = darcy_dp(rho, air_viscosity(t), d, 100.0, 0.00015, w / 3600.0 / rho / area_ft2(d));
        EXPECT_NEAR(dp, expected, 0.005 * expected) << c.what << ": " << dp << " vs " << expected;
        const int other = c.flow_type == 1 ? 26 : 1;
        EXPECT_NEAR(get_param(head(), other), c.flow_type == 1 ? p - dp : p + dp, 1e-6) << c.what;
    }
}

}  // namespace

namespace {

// ---- a gas enlarger ----

TEST_F(BranchCases, GasEnlargerRecoversPressureAndLosesWhatItsKFactorSays) {
    // Air at 100 psia and 60 degF, 5000 lb/h through 10 ft of 2.067 in pipe, a 28.6 degree
    // enlarger to 4.026 in and 10 ft of 4.026 in pipe. The gas expands before the enlarger's losses
    // are taken at the larger diameter; its K factor belongs to its inlet diameter (the gradual
    // enlargement coefficient 2.6 sin(theta/2) (1 - beta^2)^2 of the small pipe's velocity head).
    struct Case { const char* what; int16_t gas_method; };
    const Case cases[] = {
        {"adiabatic", 1},
        {"isothermal", 0},
    };
    const double p1 = 100.0, t = 60.0, w = 5000.0, d1 = 2.067, d2 = 4.026, theta = 0.5;
    for (const Case& c : cases) {
        ProgramSettings.gas_method = c.gas_method;
        boxes->clear_log();
        release_branch_records(head());
        air_head(1, t, p1);
        add_pipe(d1, 10.0);
        BRANCH* enlarger = append(600, 0, d1);
        give(enlarger, 36, d2);
        give(enlarger, 73, theta);
        add_pipe(d2, 10.0);
        propagate_branch_change(head(), 1110);
        give(head(), 13, w);
        propagate_branch_change(head(), 13);
        Network.CurrentElement = 1;
        calculate_branch(0, nullptr, 0, 0, 0);

        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
        for (BRANCH* r : components()) EXPECT_NEAR(get_param(r, 13), w, 1e-9 * w) << c.what << " kind " << r->kind;
        EXPECT_EQ(get_param(enlarger, 11), d1) << c.what;
        EXPECT_EQ(get_param(enlarger, 36), d2) << c.what;
        const double beta = d1 / d2;
        const double k1 = 2.6 * std::sin(theta / 2) * (1 - beta * beta) * (1 - beta * beta);
        EXPECT_NEAR(get_param(enlarger, 81), k1, 1e-6 * k1) << c.what;

        const double inlet = get_param(enlarger, 1);
        ASSERT_TRUE(is_set(inlet)) << c.what;
        const double rho = air_density(t, inlet);
        const double v1 = w / 3600.0 / rho / area_ft2(d1), v2 = w / 3600.0 / rho / area_ft2(d2);
        const double loss = k1 * rho * v1 * v1 / (2 * kG) / 144.0;
        const double recovery = rho * (v1 * v1 - v2 * v2) / (2 * kG) / 144.0;
        if (c.gas_method == 1) {
            // Bernoulli at this low Mach number, less the enlarger's loss.
            EXPECT_NEAR(get_param(enlarger, 91), loss - recovery, 0.01 * recovery) << c.what << ": "
                << get_param(enlarger, 91) << " vs " << loss - recovery;
        } else {
            // The isothermal transition recovers nothing: the enlarger's drop is its loss.
            EXPECT_NEAR(get_param(enlarger, 91), loss, 0.01 * loss) << c.what << ": " << get_param(enlarger, 91)
                << " vs " << loss;
        }
    }
}

}  // namespace
