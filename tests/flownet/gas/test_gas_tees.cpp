// Air tees and a steam header built as the editor builds them: one fluid-state node at the
// supply's inlet, pressures given at the free ends, nothing solved stored. Each is solved by
// every method from that unsolved start and checked branch by branch against the flow that a
// calculation written here gives between the branch's end pressures: the isothermal gas-flow
// equation or Fanno flow for air, and for steam the gas-flow equation with the product p v held
// at its value in the published steam tables.
#include "../demo/demo_fixture.h"
#include "gas_reference.h"

#include "model/elements.h"
#include "model/settings.h"
#include "solver/connectivity.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

plat::MessageBoxScript* g_boxes = nullptr;

class GasTees : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        g_boxes = boxes.get();
    }
};

constexpr double kAirT = 70.0;

struct TeeSpec {
    const char* name;
    FluidSpec fluid;
    double supply_pressure, pressure_a, pressure_b;
    gasref::Pipe supply, a, b;
};

struct TeeResult {
    HarnessResult result;
    std::string text;
    double imbalance;
    double p_in[3], p_out[3], flow[3], temperature[3];
    bool not_reached_told;   // the "Not all input values were reached" message was shown
};

// Supply (East) into a tee; user A East of the tee, user B South of it.
TeeResult solve_tee(const TeeSpec& t, HarnessMethod method) {
    begin_built_network();
    BranchSpec supply{"Supply", t.fluid, {pipe(t.supply.diameter_in, t.supply.length_ft, t.supply.roughness_ft)}};
    supply.inlet_pressure = t.supply_pressure;
    add_branch(supply, 0, 1, Heading::East);
    add_junction(4, 1, 1);
    BranchSpec a{"User A", t.fluid, {pipe(t.a.diameter_in, t.a.length_ft, t.a.roughness_ft)}};
    a.outlet_pressure = t.pressure_a;
    add_branch(a, 2, 1, Heading::East);
    BranchSpec b{"User B", t.fluid, {pipe(t.b.diameter_in, t.b.length_ft, t.b.roughness_ft)}};
    b.outlet_pressure = t.pressure_b;
    add_branch(b, 1, 2, Heading::South);
    join_adjacent_elements();
    g_boxes->clear_log();
    std::FILE* out = std::tmpfile();
    TeeResult r{solve_loaded_network(method, out), "", 0, {}, {}, {}, {}, false};
    std::rewind(out);
    char buf[400];
    while (std::fgets(buf, sizeof buf, out)) r.text += buf;
    std::fclose(out);
    for (const auto& box : g_boxes->log())
        if (box.text.rfind("Not all input values were reached", 0) == 0) r.not_reached_told = true;
    r.imbalance = junction_flow_imbalance();
    for (int n = 1; n <= 3; ++n) {
        DemoTest::make_current(n);
        const BRANCH* h = &current_branch_head;
        r.p_in[n - 1] = get_param(h, 1);
        r.p_out[n - 1] = get_param(h, 26);
        r.flow[n - 1] = get_param(h, 13);
        r.temperature[n - 1] = get_param(h, 0);
    }
    return r;
}

// A solution that counts as converged must be the network's answer: flows balanced at the tee,
// every given pressure met, each branch carrying the reference flow between its end pressures.
// `reference` gives a branch's flow from its inlet state and end pressures.
template <typename Reference>
void expect_solved(const TeeSpec& t, const TeeResult& r, const std::string& what, Reference reference) {
    ASSERT_EQ(r.result.exit_code, 0) << what << ": " << r.result.message << "\n" << r.text;
    ASSERT_TRUE(is_set(r.imbalance)) << what;
    EXPECT_LT(r.imbalance, 1e-3) << what;
    EXPECT_NEAR(r.p_in[0], t.supply_pressure, 0.5) << what;
    EXPECT_NEAR(r.p_out[1], t.pressure_a, 0.5) << what;
    EXPECT_NEAR(r.p_out[2], t.pressure_b, 0.5) << what;
    const gasref::Pipe* pipes[3] = {&t.supply, &t.a, &t.b};
    for (int k = 0; k < 3; ++k) {
        // The users start at the tee, below the end of the supply.
        if (k > 0) {
            EXPECT_LT(r.p_in[k], r.p_in[0]) << what;
        }
        const double w = reference(r.p_in[k], r.temperature[k], r.p_out[k], *pipes[k]);
        EXPECT_NEAR(r.flow[k], w, 0.005 * w) << what << ", branch " << k + 1 << "\n" << r.text;
    }
}

// Supply at 120 psia: outlets at 70 and 60 psia (the users lose half the supply pressure, the
// supply line runs at Mach 0.27), and at 115 and 112 psia (a few per cent).
const TeeSpec kAirTees[] = {
    {"air tee, large drops", gas_fluid("AIR.FLD", kAirT, 120.0), 120.0, 70.0, 60.0,
     {2.067, 100.0}, {2.067, 100.0}, {2.067, 150.0}},
    {"air tee, small drops", gas_fluid("AIR.FLD", kAirT, 120.0), 120.0, 115.0, 112.0,
     {3.068, 100.0}, {3.068, 100.0}, {3.068, 150.0}},
    // Rough 3 in pipe from 100 psia to users at 50 and 40 psia: Mach 0.38 at the end of the supply
    // line. A first guess a sixth of the answer overshot past the sonic limit of the legs.
    {"air tee, rough pipe to half the supply pressure", gas_fluid("AIR.FLD", kAirT, 100.0), 100.0, 50.0, 40.0,
     {3.068, 50.0, 0.00085}, {3.068, 100.0, 0.00085}, {3.068, 150.0, 0.00085}},
};

// Every method under either flow assumption solves each tee; the Single Loop method may instead
// say that not all values were reached where the isothermal supply line runs near its limit,
// never "converged" with a wrong answer. (Matrix ran off to millions of lb/hr once its first
// correction overshot the supply line's sonic limit; Single Loop stopped at the choke with nothing
// solved past the tee, and on the rough tee under the adiabatic assumption its corrections from a
// first guess far below the answer carried the legs past their sonic limit: it ended "Choke flow
// has occurred" at Mach 0.38 with the flows 86 % off.)
TEST_F(GasTees, AirTeesSolveByEveryMethod) {
    for (const TeeSpec& t : kAirTees) {
        for (int assumption : {0, 1}) {
            double first_supply = kNotSet;
            for (const auto& m : kSolutionMethods) {
                ProgramSettings.gas_method = assumption;
                const TeeResult r = solve_tee(t, m.method);
                const std::string what =
                    std::string(t.name) + (assumption ? ", adiabatic, " : ", isothermal, ") + m.name;
                // Isothermal, the rough tee's supply line runs within a fifth of its heat-transfer
                // limit: the Single Loop method may stop short of it, and then says so.
                if (m.method == HarnessMethod::SingleLoop && assumption == 0 && r.result.exit_code != 0) {
                    EXPECT_TRUE(r.not_reached_told) << what << ": ended without its message\n" << r.text;
                    continue;
                }
                expect_solved(t, r, what, [&](double p1, double t1, double p2, const gasref::Pipe& p) {
                    const double mu = gasref::air_viscosity(t1);
                    if (assumption == 0) return gasref::isothermal_flow(p1, p2, t1, p, gasref::kAirMw, mu);
                    return gasref::fanno_flow(p1, t1, p2, p, gasref::kAirMw, gasref::kAirK, mu).flow;
                });
                if (!is_set(first_supply)) first_supply = r.flow[0];
                EXPECT_NEAR(r.flow[0], first_supply, 0.005 * first_supply) << what;
            }
        }
    }
}

// Saturated steam at 150 psia into a header tee with two users at 140 and 137 psia. Reference:
// the gas-flow equation P1^2 - P2^2 = G^2 (P1 v1) (f L/D + 2 ln(P1/P2)) / gc with p v held at
// its value for saturated steam at 150 psia, v = 3.015 cu ft/lb (ASME Steam Tables): through a
// throttling drop of 10 psi the product changes by less than 0.3 % (at 140 psia and the same
// enthalpy, 1194.1 Btu/lb, the tables give about 357 F and 3.22 cu ft/lb). Viscosity of the
// vapour near 360 F: 0.0150 cP.
TEST_F(GasTees, SteamHeaderWithTwoUsersSolvesByEveryMethod) {
    const TeeSpec header{"steam header", saturated_steam_fluid(150.0), 150.0, 140.0, 137.0,
                         {3.068, 200.0}, {3.068, 100.0}, {3.068, 150.0}};
    const double pv = 150.0 * 144.0 * 3.015;   // ft lbf / lb
    const double mu = 0.0150 * 6.719689751e-4;
    const auto steam_flow = [&](double p1, double, double p2, const gasref::Pipe& p) {
        const double P1 = p1 * 144.0, P2 = p2 * 144.0, d = p.d();
        double f = 0.015, g = 0.0;
        for (int i = 0; i < 60; ++i) {
            g = std::sqrt((P1 * P1 - P2 * P2) * gasref::kGc / (pv * (f * p.length_ft / d + 2.0 * std::log(P1 / P2))));
            f = gasref::colebrook(g * d / mu, p.roughness_ft / d);
        }
        return g * p.area() * 3600.0;
    };
    for (int assumption : {0, 1}) {
        for (const auto& m : kSolutionMethods) {
            ProgramSettings.gas_method = assumption;
            const TeeResult r = solve_tee(header, m.method);
            const std::string what = std::string(header.name) + (assumption ? ", adiabatic, " : ", isothermal, ") + m.name;
            if (m.method == HarnessMethod::SingleLoop && r.result.exit_code != 0) {
                EXPECT_TRUE(r.not_reached_told) << what << ": ended without its message\n" << r.text;
                continue;
            }
            expect_solved(header, r, what, steam_flow);
        }
    }
}

// A ring main of four air tees without tee friction, drawn as the editor draws it: A at the top
// left fed from 100 psia, B, C and D round the square, each with an outlet branch to a given
// pressure. Solved by the Matrix or the Single Loop method under either assumption it must be the
// ring's answer: every branch carries the flow between its own end pressures (Fanno flow, or the
// isothermal gas-flow equation), the branches meet each tee at one total pressure and the flows
// balance there. The two assumptions differ in their pipes only, by a few tenths of a percent
// here: the ring's flows under one are those under the other within half a percent. (Under
// the isothermal assumption both methods once ended "converged" with the two mains that carry
// their flow against the direction they were drawn in 1 and 3 % off their end pressures.)
TEST_F(GasTees, AirRingSolvesByMatrixAndSingleLoop) {
    const FluidSpec air = gas_fluid("AIR.FLD", kAirT, 100.0);
    const gasref::Pipe main{2.067, 150.0}, feed{2.067, 100.0};
    struct Outlet {
        const char* name;
        int col, row;
        Heading heading;
        double pressure;
    };
    const Outlet outlets[3] = {{"Outlet B", 3, 0, Heading::North, 80.0},
                               {"Outlet C", 4, 3, Heading::East, 70.0},
                               {"Outlet D", 1, 4, Heading::South, 76.0}};
    std::map<HarnessMethod, std::vector<double>> adiabatic_flows;
    for (int assumption : {1, 0}) for (HarnessMethod method : {HarnessMethod::Matrix, HarnessMethod::SingleLoop}) {
        ProgramSettings.gas_method = assumption;
        const bool adiabatic = assumption == 1;
        const std::string what = std::string(adiabatic ? "air ring, adiabatic, " : "air ring, isothermal, ") +
                                 (method == HarnessMethod::Matrix ? "Matrix" : "Single Loop");
        begin_built_network();
        BranchSpec supply{"Supply", air, {pipe(feed.diameter_in, feed.length_ft)}};
        supply.inlet_pressure = 100.0;
        std::vector<int32_t> branches = {add_branch(supply, 0, 1, Heading::East)};
        const int32_t saved_tee_loss = TeeLossOption;
        TeeLossOption = 0;
        const int32_t tee_a = add_junction(kind_of_legs(0x1 | 0x4 | 0x8), 1, 1);
        const int32_t tee_b = add_junction(kind_of_legs(0x1 | 0x2 | 0x8), 3, 1);
        const int32_t tee_c = add_junction(kind_of_legs(0x2 | 0x1 | 0x4), 3, 3);
        const int32_t tee_d = add_junction(kind_of_legs(0x4 | 0x2 | 0x8), 1, 3);
        TeeLossOption = saved_tee_loss;
        const struct { const char* name; int col, row; Heading heading; } mains[4] = {
            {"A-B", 2, 1, Heading::East}, {"B-C", 3, 2, Heading::South}, {"C-D", 2, 3, Heading::West},
            {"D-A", 1, 2, Heading::North}};
        for (const auto& m : mains)
            branches.push_back(add_branch({m.name, air, {pipe(main.diameter_in, main.length_ft)}}, m.col, m.row, m.heading));
        for (const Outlet& o : outlets) {
            BranchSpec b{o.name, air, {pipe(feed.diameter_in, feed.length_ft)}};
            b.outlet_pressure = o.pressure;
            branches.push_back(add_branch(b, o.col, o.row, o.heading));
        }
        join_adjacent_elements();
        ASSERT_TRUE(built_network_faults().empty()) << what << ": " << built_network_faults().front();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(method, out);
        std::string text;
        std::rewind(out);
        char buf[400];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        std::fclose(out);
        ASSERT_EQ(r.exit_code, 0) << what << ": " << r.message << " after " << r.passes << " passes\n" << text;
        const double imbalance = junction_flow_imbalance();
        ASSERT_TRUE(is_set(imbalance)) << what;
        EXPECT_LT(imbalance, 1e-3) << what;
        // Each branch against the textbook flow between its own end pressures.
        struct Ends {
            double p_in, p_out, flow, temperature;
        };
        std::vector<Ends> ends;
        for (size_t k = 0; k < branches.size(); ++k) {
            DemoTest::make_current(branches[k]);
            const BRANCH* h = &current_branch_head;
            ends.push_back({get_param(h, 1), get_param(h, 26), get_param(h, 13), get_param(h, 0)});
            const gasref::Pipe& p = k >= 1 && k <= 4 ? main : feed;
            const Ends& e = ends.back();
            ASSERT_GT(e.p_in, e.p_out) << what << ", branch " << k + 1;
            const double mu = gasref::air_viscosity(e.temperature);
            const double w = adiabatic ? gasref::fanno_flow(e.p_in, e.temperature, e.p_out, p, gasref::kAirMw, gasref::kAirK, mu).flow
                                       : gasref::isothermal_flow(e.p_in, e.p_out, e.temperature, p, gasref::kAirMw, mu);
            EXPECT_NEAR(e.flow, w, 0.005 * w) << what << ", branch " << k + 1 << "\n" << text;
        }
        // The same ring under the other assumption.
        std::vector<double>& flows = adiabatic_flows[method];
        for (size_t k = 0; k < ends.size(); ++k) {
            if (adiabatic) flows.push_back(ends[k].flow);
            else if (k < flows.size())
                EXPECT_NEAR(std::fabs(ends[k].flow), std::fabs(flows[k]), 0.005 * std::fabs(flows[k]))
                    << what << ", branch " << k + 1 << " against the adiabatic ring";
        }
        // The given pressures are met.
        EXPECT_NEAR(ends[0].p_in, 100.0, 0.05) << what;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ends[static_cast<size_t>(5 + k)].p_out, outlets[k].pressure, 0.05) << what;
        // The branches that meet at a tee meet it at one pressure (a branch the solution turned
        // round shows its flow from the other end: the pressures at the tee are then its inlet's).
        // That is the total pressure, the static one raised by the end's velocity: in adiabatic
        // flow p0 = p (T0 / T)^(k / (k - 1)), T = T0 - v^2 / (2 cp gc), v = G R T / p, with the
        // stagnation temperature of the supply's air throughout; in isothermal flow, where
        // dp / rho = -v dv at the one temperature T, p0 = p exp(v^2 / (2 gc R T)).
        const auto total_pressure = [adiabatic](double p, double flow, const gasref::Pipe& pipe) {
            const double r = gasref::kUniversalR / gasref::kAirMw, k = gasref::kAirK;
            const double cp = r * k / (k - 1.0), t0 = kAirT + gasref::kRankine;
            const double g = flow / 3600.0 / pipe.area();
            if (!adiabatic) {
                const double v = g * r * t0 / (p * 144.0);
                return p * std::exp(v * v / (2.0 * gasref::kGc * r * t0));
            }
            double t = t0;
            for (int i = 0; i < 50; ++i) {
                const double v = g * r * t / (p * 144.0);
                t = t0 - v * v / (2.0 * cp * gasref::kGc);
            }
            return p * std::pow(t0 / t, k / (k - 1.0));
        };
        std::map<int32_t, std::vector<double>> at_tee;
        for (size_t k = 0; k < branches.size(); ++k) {
            const NetworkElement* e = find_element_by_number(branches[k]);
            ASSERT_NE(e, nullptr);
            for (int leg = 0; leg < 4; ++leg) {
                const int32_t j = e->links[leg];
                if (j != tee_a && j != tee_b && j != tee_c && j != tee_d) continue;
                const bool outlet_end = (leg >= 2) != (e->reversed != 0);
                const double p = outlet_end ? ends[k].p_out : ends[k].p_in;
                at_tee[j].push_back(total_pressure(p, ends[k].flow, k >= 1 && k <= 4 ? main : feed));
            }
        }
        ASSERT_EQ(at_tee.size(), 4u) << what;
        for (const auto& [tee, pressures] : at_tee)
            for (double p : pressures) EXPECT_NEAR(p, pressures.front(), 0.05) << what << ", tee " << tee;
    }
}

}  // namespace

namespace {

// Networks of air written from the file format alone by a writer that shares no code with the
// program (an ideal "CUSTOMGAS" of molecular weight 28.9644 and k 1.4): a tee from 100 psia to
// users at 50 and 40 psia (Mach 0.38 at the end of the supply line) and a tree of two tees from
// 120 psia to outlets at 95, 90 and 80 psia (Mach 0.16 at most), both adiabatic in rough 3 in
// pipe, someone else's drawing; and two drawn here the same way in other sizes, orders and
// directions: an isothermal tee of 4 in steel entered from below with its longer user numbered
// last (140 psia to 118 and 100 psia), and an adiabatic tree of three 2 in tees numbered across
// its levels (90 psia to 70, 74, 60 and 66 psia; one user takes a fiftieth of the flow through a
// drop of a hundredth of a psi).
struct KitNetwork {
    const char* file;
    double diameter, roughness;                     // in, ft: every pipe's
    bool isothermal;
    std::vector<double> lengths;                    // ft, by branch number
    std::vector<std::array<int, 3>> junctions;      // the branch in, the two out (numbers)
    double highest, lowest;                         // psia: the supply, the lowest outlet
};
const KitNetwork kKitNetworks[] = {
    {"AIR_TEE.NET", 3.068, 0.00085, false, {50.0, 100.0, 150.0}, {{1, 2, 3}}, 100.0, 40.0},
    {"AIR_TREE.NET", 3.068, 0.00085, false, {150.0, 80.0, 120.0, 60.0, 200.0}, {{1, 2, 3}, {3, 4, 5}}, 120.0, 80.0},
    {"AIR_TEE4.NET", 4.026, 0.00015, true, {80.0, 60.0, 250.0}, {{1, 2, 3}}, 140.0, 100.0},
    {"AIR_TREE2.NET", 2.067, 0.00015, false, {60.0, 140.0, 40.0, 90.0, 75.0, 30.0, 20.0},
     {{1, 3, 5}, {3, 4, 6}, {5, 2, 7}}, 90.0, 60.0},
};
constexpr double kKitMw = 28.9644, kKitK = 1.4;
// A custom gas carries no viscosity: its pipes take the fully rough friction factor, which the
// reference's Colebrook equation gives at an unbounded Reynolds number.
constexpr double kNoViscosity = 1e-30;   // lb/(ft s)

struct PrintedBranch {
    double p_in, p_out, temperature, flow, mach;
};
std::vector<PrintedBranch> printed_branches(const std::string& text) {
    std::vector<PrintedBranch> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int number = 0;
        double v[7];
        if (!(l >> number)) continue;
        int n = 0;
        while (n < 7 && l >> v[n]) ++n;
        if (n == 7) rows.push_back({v[0], v[1], v[2], v[3], v[6]});
    }
    return rows;
}

}  // namespace

// Solved by every method, each branch carries the Fanno flow (or the isothermal gas-flow
// equation's) between its printed end pressures, and the flows balance at each tee; a choke is
// said only where a branch reaches sonic velocity. (Single Loop ended the tee "Choke flow has
// occurred" at Mach 0.38 with the flows 86 % off: its corrections from a first guess far below
// the answer carried the legs past their sonic limit. The Matrix method ended both "Not all input
// values were reached" after its 40 passes: a user's pipe, worked out without a viscosity, gave
// its path no term, so every pass put that user's mismatch on the supply path and the flows swung
// between the users.)
TEST_F(GasTees, AirNetworksWrittenElsewhereChokeOnlyAtSonicVelocity) {
    for (const KitNetwork& k : kKitNetworks)
        for (const auto& m : kSolutionMethods) {
            const std::string what = std::string(k.file) + ", " + m.name;
            g_boxes->clear_log();
            reset_network();
            reset_branch_cache();
            std::FILE* out = std::tmpfile();
            const HarnessResult r =
                run_netsolve((std::filesystem::path(PVN_TEST_DIR) / "kit" / k.file).string(), m.method, 1, out);
            std::string text;
            std::rewind(out);
            char buf[400];
            while (std::fgets(buf, sizeof buf, out)) text += buf;
            std::fclose(out);
            const std::vector<PrintedBranch> rows = printed_branches(text);
            ASSERT_EQ(rows.size(), k.lengths.size()) << what << "\n" << text;
            bool sonic = false, told_choke = false;
            for (const PrintedBranch& b : rows) sonic = sonic || b.mach >= 0.99;
            for (const auto& box : g_boxes->log()) {
                told_choke = told_choke || box.text.rfind("Choke flow has occurred", 0) == 0;
            }
            EXPECT_FALSE(told_choke && !sonic) << what << ": a choke said below sonic velocity\n" << text;
            // Solved or not, the figures shown are those of air flowing down from the supply: no
            // Mach number past sonic velocity, no pressure outside the given ones.
            for (const PrintedBranch& b : rows) {
                EXPECT_LE(b.mach, 1.0 + 1e-6) << what << "\n" << text;
                for (double p : {b.p_in, b.p_out}) {
                    EXPECT_LE(p, k.highest + 0.5) << what << "\n" << text;
                    EXPECT_GE(p, k.lowest - 0.5) << what << "\n" << text;
                }
            }
            ASSERT_EQ(r.exit_code, 0) << what << ": " << r.message << "\n" << text;
            EXPECT_FALSE(told_choke) << what;
            // Within 0.5 % of the flow, or of what 0.005 psi of its drop moves it (a user's branch
            // that loses a tenth of a psi).
            for (size_t n = 0; n < rows.size(); ++n) {
                const PrintedBranch& b = rows[n];
                const gasref::Pipe p{k.diameter, k.lengths[n], k.roughness};
                auto reference = [&](double p2) {
                    if (k.isothermal) return gasref::isothermal_flow(b.p_in, p2, b.temperature, p, kKitMw, kNoViscosity);
                    return gasref::fanno_flow(b.p_in, b.temperature, p2, p, kKitMw, kKitK, kNoViscosity).flow;
                };
                EXPECT_GE(b.flow, 0.995 * reference(b.p_out + 0.005)) << what << ", branch " << n + 1 << "\n" << text;
                EXPECT_LE(b.flow, 1.005 * reference(b.p_out - 0.005)) << what << ", branch " << n + 1 << "\n" << text;
            }
            for (const auto& j : k.junctions) {
                const double in = rows[j[0] - 1].flow, out = rows[j[1] - 1].flow + rows[j[2] - 1].flow;
                EXPECT_NEAR(in, out, 1e-3 * in) << what << ", junction after branch " << j[0];
            }
        }
}
