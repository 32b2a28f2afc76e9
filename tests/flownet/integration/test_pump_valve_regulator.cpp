// Networks with the components that hand information back to the network solution while their
// branch is solved: a pump with a check valve in a ring, a pressure regulator, and a pump that
// the given pressures force to run backward. Each is built as the editor leaves it, saved as a
// network file, opened again and solved as netsolve solves it, against the Newton calculation of
// water_network_reference.h (Darcy-Weisbach with Colebrook, the solver's junction rule, the
// pump's catalogue curve) with the valve's loss from the published resistance of a swing check
// valve (Crane TP-410: K = 50 fT for the clearway form, fT the fully rough factor of the size).
#include "integration_fixture.h"
#include "water_network_reference.h"

#include "fluids/library.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "solver/harness.h"
#include "solver/solution_tables.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace water_reference;
using ComponentNetworks = IntegrationTest;

constexpr double kGpmPerCfs = 448.83116883116884;

// The cubic head curve the catalogue fit gives the shipped pump, in ft of water against gpm.
struct PumpCurve {
    std::array<double, 4> c{};
    double min_gpm = 0, max_gpm = 0;
    double gpm(double w) const { return w / 3600.0 / kRho * kGpmPerCfs; }
    double rise_psi(double w) const {
        const double q = gpm(w);
        return (c[0] + c[1] * q + c[2] * q * q + c[3] * q * q * q) * kRho / 144.0;
    }
};
PumpCurve catalogue_curve(const char* pump_file) {
    BRANCH rec;
    init_record(&rec, 1);
    clear_branch_record(&rec);
    rec.kind = 9996;
    load_library_component(kLibraryPump, &rec, pump_file);
    PumpCurve p;
    for (int i = 0; i < 4; ++i) p.c[static_cast<size_t>(i)] = rec.control_block[i];
    p.min_gpm = rec.control_block[4];
    p.max_gpm = rec.control_block[5];
    return p;
}

// A swing check valve (angled disc) in a 6 in line.
ComponentSpec swing_check_valve() {
    ComponentSpec c;
    c.kind = 200;
    c.sub_kind = 82;
    c.inside_diameter = 6.065;
    return c;
}

// A pressure regulator holding its outlet at `set_pressure` psia.
ComponentSpec pressure_regulator(double set_pressure) {
    ComponentSpec c;
    c.kind = 1300;
    c.sub_kind = 1;
    c.inside_diameter = 6.065;
    c.given = {{163, set_pressure}};
    return c;
}

// Solves the saved network file as netsolve does (the file opened afresh) and reads each
// branch's mass flow, in the built order.
std::vector<double> netsolve_flows(const std::string& name, const Built& built, HarnessMethod m, HarnessResult* r) {
    std::FILE* out = std::tmpfile();
    *r = run_netsolve(plat::to_host_path(name), m, 1, out);
    std::fclose(out);
    return branch_flows(built);
}

double worst_deviation(const std::vector<double>& got, const std::vector<double>& expected) {
    double worst = 0;
    for (size_t b = 0; b < got.size(); ++b) {
        const double d = std::isfinite(got[b]) && is_set(got[b])
                             ? std::fabs(std::fabs(got[b]) - std::fabs(expected[b])) / std::fabs(expected[b])
                             : 1e9;
        worst = std::fmax(worst, d);
    }
    return worst;
}

// The ring of four tees of the pump loop test (ring pipes three times as long), the pump and a
// swing check valve after it in the top branch: the supply enters the top-left tee from above,
// the other three tees deliver to free ends.
Built build_pump_and_check_valve_ring() {
    begin_built_network();
    std::vector<BranchPlan> plan = four_tee_ring(3.0);
    plan[1].pump = true;   // the pump and the check valve after it in the top branch
    Built built;
    for (const BranchPlan& p : plan) {
        std::vector<ComponentSpec> middle;
        if (p.pump) middle = {catalogue_pump("SPLIT6X4", 6.065, 6.065), swing_check_valve()};
        built.numbers.push_back(add_branch(plan_branch(p, middle), p.col, p.row, p.heading));
        built.ref.pipes.push_back({p.in, p.out, plan_length(p), p.pump, p.pump ? 100 * leg_friction() : 0.0});
    }
    built.ref.nodes = 4;   // the ring's tees
    const PumpCurve pump = catalogue_curve("SPLIT6X4");
    built.ref.pump_rise = [pump](double w) { return pump.rise_psi(w); };
    join_adjacent_elements();
    return built;
}

TEST_F(ComponentNetworks, APumpAndACheckValveInARingMatchTheReference) {
    const Built built = build_pump_and_check_valve_ring();
    ASSERT_TRUE(built_network_faults().empty());
    const std::string file = "C:\\PVN4TEMP\\PUMPRING.NET";
    ASSERT_TRUE(save_network_file(0, 1, file));
    const std::vector<double> expected = built.ref.solve();
    double norm = 0;
    for (double v : built.ref.residual(expected)) norm = std::fmax(norm, std::fabs(v));
    ASSERT_LT(norm, 1e-6) << "the reference balances";
    ASSERT_GT(expected[1], 0.0) << "the pump runs forward, its check valve open";
    HarnessResult r;
    const std::vector<double> got = netsolve_flows(file, built, HarnessMethod::Matrix, &r);
    EXPECT_EQ(r.exit_code, 0) << r.message;
    EXPECT_LT(worst_deviation(got, expected), 0.005);
    // The valve takes the resistance of its kind, which the reference took from the table.
    Network.CurrentElement = 0;
    load_branch(built.numbers[1], 0);
    const BRANCH* valve = nullptr;
    for (BRANCH* k = current_branch_head.next; k && k != &current_branch_head && k->kind != 10; k = k->next)
        if (k->kind == 200) valve = k;
    ASSERT_NE(valve, nullptr);
    EXPECT_NEAR(get_param(valve, 81), 100 * leg_friction(), 1e-3 * 100 * leg_friction());
}

// The ring of four tees with a gate valve in its top branch, shut as the component status
// command leaves it: the ring is open there, and the network is the tree that remains, the shut
// branch carrying nothing. The reference is that tree.
TEST_F(ComponentNetworks, AShutValveOpensTheRingByEveryMethod) {
    begin_built_network();
    const std::vector<BranchPlan> plan = four_tee_ring(3.0);
    Built built;
    Built tree;   // the reference without the shut branch
    for (const BranchPlan& p : plan) {
        const bool top = std::string(p.name) == "Top";
        built.numbers.push_back(add_branch(plan_branch(p, top ? std::vector{gate_valve(6.065)} : std::vector<ComponentSpec>{}),
                                           p.col, p.row, p.heading));
        if (top) continue;
        tree.numbers.push_back(built.numbers.back());
        tree.ref.pipes.push_back({p.in, p.out, plan_length(p), false, 0.0});
    }
    tree.ref.nodes = 4;   // the ring's tees
    join_adjacent_elements();
    ASSERT_TRUE(built_network_faults().empty());
    // The valve shut in the top branch's working file.
    const int32_t top = built.numbers[1];
    Network.CurrentElement = 0;
    load_branch(top, 0);
    BRANCH* valve = nullptr;
    for (BRANCH* k = current_branch_head.next; k && k != &current_branch_head && k->kind != 10; k = k->next)
        if (k->kind == 200) valve = k;
    ASSERT_NE(valve, nullptr);
    valve->opening = 0.0;
    Network.CurrentElement = top;
    store_branch(top, 0);
    const std::string file = "C:\\PVN4TEMP\\SHUTRING.NET";
    ASSERT_TRUE(save_network_file(0, 1, file));
    const std::vector<double> expected = tree.ref.solve();
    for (const HarnessMethod m : {HarnessMethod::Matrix, HarnessMethod::Sequential}) {
        HarnessResult r;
        const std::vector<double> got = netsolve_flows(file, built, m, &r);
        EXPECT_EQ(r.exit_code, 0) << r.message;
        ASSERT_EQ(got.size(), plan.size());
        EXPECT_LT(std::fabs(got[1]), 1e-3 * std::fabs(expected[0])) << "the shut branch carries nothing";
        std::vector<double> rest = got;
        rest.erase(rest.begin() + 1);
        EXPECT_LT(worst_deviation(rest, expected), 0.005) << static_cast<int>(m);
    }
}

// A supply at 150 psia through a regulator set to 90 psia, then a 6 in line to a tee that
// delivers to two free ends at 60 and 70 psia.
struct RegulatedSupply {
    Built built;
    std::string file = "C:\\PVN4TEMP\\REGULATE.NET";
};
RegulatedSupply build_regulated_supply() {
    begin_built_network();
    add_junction(5, 1, 1);   // no leg 3: the supply enters by leg 1, the deliveries leave by 2 and 4
    RegulatedSupply net;
    auto add = [&](const char* name, std::vector<ComponentSpec> components, int col, int row, Heading h,
                   double inlet, double outlet) {
        BranchSpec b;
        b.name = name;
        b.fluid = water_fluid(60.0, 100.0);
        b.components = std::move(components);
        b.inlet_pressure = inlet;
        b.outlet_pressure = outlet;
        net.built.numbers.push_back(add_branch(b, col, row, h));
    };
    add("Supply", {pipe(6.065, 100), pressure_regulator(90.0), pipe(6.065, 200)}, 0, 1, Heading::East, 150.0,
        kNotSet);
    add("Out 1", {pipe(6.065, 300)}, 1, 0, Heading::North, kNotSet, 60.0);
    add("Out 2", {pipe(6.065, 150)}, 1, 2, Heading::South, kNotSet, 70.0);
    join_adjacent_elements();
    // The reference: the line after the regulator starts at its set pressure; what lies before
    // the regulator decides nothing while it has pressure to spare.
    net.built.ref.pipes = {{free_end(90.0), leg(0, 50), 200}, {leg(0, 10), free_end(60.0), 300},
                           {leg(0, 10), free_end(70.0), 150}};
    net.built.ref.nodes = 1;
    return net;
}

void check_regulated_supply(HarnessMethod m) {
    const RegulatedSupply net = build_regulated_supply();
    ASSERT_TRUE(built_network_faults().empty());
    ASSERT_TRUE(save_network_file(0, 1, net.file));
    const std::vector<double> expected = net.built.ref.solve();
    HarnessResult r;
    const std::vector<double> got = netsolve_flows(net.file, net.built, m, &r);
    EXPECT_EQ(r.exit_code, 0) << r.message;
    EXPECT_LT(worst_deviation(got, expected), 0.005);
    // The regulator's outlet holds its set pressure: the supply's outlet lies below it by the
    // loss of the 200 ft after it.
    Network.CurrentElement = 0;
    load_branch(net.built.numbers[0], 0);
    const double w = got[0];
    const double after = 90.0 - friction(w) * 200 / kD * head_psi(w);
    EXPECT_NEAR(get_param(&current_branch_head, 26), after, 0.005 * (90.0 - after));
}

TEST_F(ComponentNetworks, APressureRegulatorHoldsItsSetPressure) { check_regulated_supply(HarnessMethod::Sequential); }

// The Matrix method: the regulator holding its set pressure makes the supply's drop up to it no
// function of the flow, so only the line after it enters the supply path's equation (with the
// whole branch's resistance the method converged a fifth per pass and stopped 0.003 psi off).
TEST_F(ComponentNetworks, APressureRegulatorHoldsItsSetPressureByTheMatrixMethod) {
    check_regulated_supply(HarnessMethod::Matrix);
}

// The pump's branch feeds a tee whose deliveries are held far above anything the pump can give:
// the flow would have to run back through the running pump. The Sequential method gives the
// branch up with the network error 50 of a pump running backward; no method calls the result a
// solution.
TEST_F(ComponentNetworks, APumpForcedBackwardIsReportedWithItsError) {
    begin_built_network();
    add_junction(5, 1, 1);
    Built built;
    auto add = [&](const char* name, std::vector<ComponentSpec> components, int col, int row, Heading h,
                   double inlet, double outlet) {
        BranchSpec b;
        b.name = name;
        b.fluid = water_fluid(60.0, 100.0);
        b.components = std::move(components);
        b.inlet_pressure = inlet;
        b.outlet_pressure = outlet;
        built.numbers.push_back(add_branch(b, col, row, h));
    };
    add("Pump", {pipe(6.065, 50), catalogue_pump("SPLIT6X4", 6.065, 6.065), pipe(6.065, 50)}, 0, 1, Heading::East,
        30.0, kNotSet);
    add("Out 1", {pipe(6.065, 300)}, 1, 0, Heading::North, kNotSet, 300.0);
    add("Out 2", {pipe(6.065, 150)}, 1, 2, Heading::South, kNotSet, 310.0);
    join_adjacent_elements();
    // Against the deliveries' 300 psia the pump's shut-off head is nothing: its rise at no flow.
    const PumpCurve pump = catalogue_curve("SPLIT6X4");
    ASSERT_LT(30.0 + pump.rise_psi(0.0), 300.0);
    const std::string file = "C:\\PVN4TEMP\\BACKWARD.NET";
    ASSERT_TRUE(save_network_file(0, 1, file));
    for (const HarnessMethod m : {HarnessMethod::Sequential, HarnessMethod::Matrix}) {
        reset_network_coupling_record();
        plat::MessageBoxScript boxes;
        HarnessResult r;
        netsolve_flows(file, built, m, &r);
        EXPECT_EQ(r.exit_code, 1) << "a pump run backward is no solution";
        ASSERT_EQ(boxes.with_caption("Error").size(), 1u);
        EXPECT_NE(boxes.with_caption("Error")[0].text.find("Not all input values were reached"), std::string::npos);
        if (m == HarnessMethod::Sequential) {
            EXPECT_EQ(NetworkCoupling.error_code, 50);
        }
    }
}

// The pressure regulator of the current branch's working file.
BRANCH* ring_regulator() {
    for (BRANCH* k = current_branch_head.next; k && k != &current_branch_head && k->kind != 10; k = k->next)
        if (k->kind == 1300) return k;
    return nullptr;
}

// The ring of four tees with a pressure regulator in its left branch, whose flow runs against
// the branch's drawn direction (from the supply's tee down to the lowest delivery), written by
// another program that leaves the regulator's description empty; saved as `file`.
Built build_regulator_ring(const std::string& file) {
    begin_built_network();
    const std::vector<BranchPlan> plan = four_tee_ring(3.0);
    Built built;
    for (const BranchPlan& p : plan) {
        const bool left = std::string(p.name) == "Left";
        built.numbers.push_back(add_branch(
            plan_branch(p, left ? std::vector{pressure_regulator(95.0)} : std::vector<ComponentSpec>{}), p.col, p.row,
            p.heading));
        built.ref.pipes.push_back({p.in, p.out, plan_length(p), false, 0.0});
    }
    built.ref.nodes = 4;
    join_adjacent_elements();
    EXPECT_TRUE(built_network_faults().empty());
    const int32_t left = built.numbers[4];
    Network.CurrentElement = 0;
    load_branch(left, 0);
    BRANCH* regulator = ring_regulator();
    EXPECT_NE(regulator, nullptr);
    if (regulator) {
        set_param_text(regulator, 106, "");
        regulator->status[106] = kStatusNotSet;
    }
    Network.CurrentElement = left;
    store_branch(left, 0);
    EXPECT_TRUE(save_network_file(0, 1, file));
    return built;
}

// The calculation turns the regulator against its flow and back; a regulator against its flow
// passes nothing. After the solution it is the pressure regulator the user drew, called by its
// own kind.
TEST_F(ComponentNetworks, ARegulatorAgainstItsFlowKeepsItsOwnKindsText) {
    const std::string file = "C:\\PVN4TEMP\\REGRING.NET";
    const Built built = build_regulator_ring(file);
    ASSERT_FALSE(HasFailure());
    ASSERT_LT(built.ref.solve()[4], 0.0) << "the left branch's flow runs against its drawing";
    const int32_t left = built.numbers[4];
    auto regulator = ring_regulator;

    HarnessResult r;
    const std::vector<double> got = netsolve_flows(file, built, HarnessMethod::Sequential, &r);
    EXPECT_EQ(got[4], 1e-12) << "the regulator against its flow passes nothing";
    // The regulator as the branch's working file holds it after the solution: what its data
    // dialog, the reports and a save show.
    Network.CurrentElement = 0;
    load_branch(left, 0);
    BRANCH* solved = regulator();
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->sub_kind, 1);
    EXPECT_STREQ(get_param_text(solved, 106), "Pressure Regulator");
    EXPECT_STREQ(solved->symbol_code, "PCV");
}

// What the solution leaves in the ring is saved and opened again as the user does, File Save
// then File Open, by each method (the ring does not converge with the regulator shut against
// its flow): the file the program writes is one it reads.
TEST_F(ComponentNetworks, ARingSolvedWithItsRegulatorShutIsSavedAndOpenedAgain) {
    for (const HarnessMethod m : {HarnessMethod::Sequential, HarnessMethod::Matrix, HarnessMethod::SingleLoop}) {
        SCOPED_TRACE(static_cast<int>(m));
        const std::string file = "C:\\PVN4TEMP\\REGRING.NET";
        const Built built = build_regulator_ring(file);
        HarnessResult r;
        netsolve_flows(file, built, m, &r);
        const std::string saved = "C:\\PVN4TEMP\\REGSAVED.NET";
        const int elements = Network.ElementCount;
        boxes->clear_log();
        ASSERT_TRUE(save_network_file(0, 1, saved));
        EXPECT_TRUE(boxes->log().empty()) << boxes->log()[0].text;
        begin_built_network();
        int32_t zero = 0;
        ASSERT_EQ(open_network_file(0, 1, saved, 0, &zero, &zero, &zero, &zero, 0, 0), 1)
            << (boxes->log().empty() ? "" : boxes->log().back().text);
        EXPECT_EQ(Network.ElementCount, elements);
        Network.CurrentElement = 0;
        load_branch(built.numbers[4], 0);
        EXPECT_NE(ring_regulator(), nullptr) << "the regulator's branch opens whole";
    }
}

// A branch holding a value the reader refuses (here a pipe length beyond any the program keeps,
// as another program could leave it) is no file to save: the save says what is wrong, and the
// user's good file stays as it was and opens.
TEST_F(ComponentNetworks, ASaveThatWouldNotOpenAgainLeavesTheGoodFile) {
    const std::string file = "C:\\PVN4TEMP\\REGRING.NET";
    const Built built = build_regulator_ring(file);
    const auto good = plat::read_whole_file(file);
    ASSERT_TRUE(good);
    const int32_t left = built.numbers[4];
    Network.CurrentElement = 0;
    load_branch(left, 0);
    BRANCH* pipe = current_branch_head.next;
    ASSERT_EQ(pipe->kind, 100);
    set_param(pipe, 80, 4.43e24);
    Network.CurrentElement = left;
    store_branch(left, 0);
    boxes->clear_log();
    EXPECT_FALSE(save_network_file(0, 1, file));
    ASSERT_EQ(boxes->log().size(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "The network cannot be saved as '" + file + "': the hardware of branch " +
                                        std::to_string(left) +
                                        " is damaged (the length of component 1 (4.43e+24) is out of range). "
                                        "Nothing was written.");
    EXPECT_EQ(plat::read_whole_file(file), good);
    begin_built_network();
    int32_t zero = 0;
    EXPECT_EQ(open_network_file(0, 1, file, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
}

}  // namespace
