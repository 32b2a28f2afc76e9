// The smallest network with demands users draw: one supply at a given pressure feeding a tee, and
// two deliveries out of it, each with a given flow and no given pressure. The flows follow from
// the mass balance alone, and every branch end pressure from the supply pressure down through the
// pipes and the tee legs (water_network_reference.h).
#include "../demo/demo_fixture.h"
#include "water_network_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/settings.h"
#include "solver/harness.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace water_reference;
using TeeDemands = DemoTest;

// gpm of water at 60 F to lb/hr: 7.48052 gallons per cubic foot.
double lb_per_hr(double gpm) { return gpm * 60.0 / 7.48052 * kRho; }

struct Delivery {
    double gpm;
    double length;
};

// Tee (kind 3: legs west, north, east) fed through its west leg from 100 psia by a 200 ft supply;
// the deliveries leave through its north and east legs. The reference holds the pipes in the
// order of the built branches and, as its solution, the given flows and the junction's total
// pressure that the supply pipe leaves.
Built build_supply_tee(const Delivery (&out)[2], Reference* ref, std::vector<double>* x) {
    begin_built_network();
    add_junction(3, 2, 2);
    Built built;
    BranchSpec s;
    s.name = "Supply";
    s.fluid = water_fluid(60.0, 100.0);
    s.components = {pipe(6.065, 200.0)};
    s.inlet_pressure = 100.0;
    built.numbers.push_back(add_branch(s, 1, 2, Heading::East));
    built.ref.pipes.push_back({free_end(100.0), leg(0, 10.0), 200.0});
    const int cols[2] = {2, 3}, rows[2] = {1, 2};
    const Heading headings[2] = {Heading::North, Heading::East};
    const double lds[2] = {50.0, 10.0};
    double total = 0;
    for (int k = 0; k < 2; ++k) {
        BranchSpec d;
        d.name = "Delivery " + std::to_string(k + 1);
        d.fluid = water_fluid(60.0, 100.0);
        d.components = {pipe(6.065, out[k].length)};
        d.volumetric_flow = out[k].gpm;
        built.numbers.push_back(add_branch(d, cols[k], rows[k], headings[k]));
        built.ref.pipes.push_back({leg(0, lds[k]), free_end(0.0), out[k].length});
        total += out[k].gpm;
    }
    built.ref.nodes = 1;
    join_adjacent_elements();
    EXPECT_TRUE(built_network_faults().empty());
    // The supply's outlet static pressure after its pipe, and the junction's total pressure behind
    // its leg loss.
    const double w = lb_per_hr(total);
    const double outlet = 100.0 - friction(w) * 200.0 / kD * head_psi(w);
    const double p0 = outlet + head_psi(w) - leg_friction() * 10.0 * head_psi(w);
    *x = {w, lb_per_hr(out[0].gpm), lb_per_hr(out[1].gpm), p0};
    *ref = built.ref;
    return built;
}

// Pressure at the far end of a delivery: its inlet pressure less its pipe's loss.
double delivery_outlet(const Reference& ref, const std::vector<double>& x, size_t b) {
    const double w = x[b];
    return ref.end_pressures(x, b).first - friction(w) * ref.pipes[b].length / kD * head_psi(w);
}

// A supply at a given pressure through a tee to deliveries of 300 and 200 gpm: the supply carries
// their 500 gpm, no branch turns round, and the pressures fall from the supply along the flow.
TEST_F(TeeDemands, SupplyThroughATeeToTwoGivenFlows) {
    const Delivery out[2] = {{300.0, 300.0}, {200.0, 400.0}};
    for (const NamedMethod& nm : kSolutionMethods) {
        SolutionSettings.max_iterations = 80.0f;
        Reference ref;
        std::vector<double> x;
        const Built built = build_supply_tee(out, &ref, &x);
        HarnessResult r;
        const std::vector<double> w = solved_flows(built, nm.method, &r);
        EXPECT_EQ(r.exit_code, 0) << nm.name << ": " << r.message;
        for (size_t b = 0; b < 3; ++b) {
            EXPECT_NEAR(w[b], x[b], 0.005 * x[b]) << nm.name << ", branch " << built.numbers[b];
            Network.CurrentElement = 0;
            load_branch(built.numbers[b], 0);
            const double p1 = get_param(&current_branch_head, 1), p2 = get_param(&current_branch_head, 26);
            const auto [rin, rout0] = ref.end_pressures(x, b);
            const double rout = b == 0 ? rout0 : delivery_outlet(ref, x, b);
            EXPECT_NEAR(p1, rin, 0.5) << nm.name << ", branch " << built.numbers[b] << " inlet";
            EXPECT_NEAR(p2, rout, 0.5) << nm.name << ", branch " << built.numbers[b] << " outlet";
        }
    }
}

}  // namespace

namespace {

// The same demands drawn off at the tee's own free legs, as the node dialog enters them: the
// supply alone is a branch, and it carries their sum.
TEST_F(TeeDemands, SupplyToDemandsAtTheTeesFreeLegs) {
    for (const NamedMethod& nm : kSolutionMethods) {
        SolutionSettings.max_iterations = 80.0f;
        begin_built_network();
        const int32_t tee = add_junction(3, 2, 2);
        BranchSpec s;
        s.name = "Supply";
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(6.065, 200.0)};
        s.inlet_pressure = 100.0;
        Built built;
        built.numbers.push_back(add_branch(s, 1, 2, Heading::East));
        join_adjacent_elements();
        ASSERT_TRUE(give_junction_leg_flow(tee, 2, -300.0));
        ASSERT_TRUE(give_junction_leg_flow(tee, 3, -200.0));
        HarnessResult r;
        const std::vector<double> w = solved_flows(built, nm.method, &r);
        const double expected = lb_per_hr(500.0);
        EXPECT_EQ(r.exit_code, 0) << nm.name << ": " << r.message;
        EXPECT_NEAR(w[0], expected, 0.005 * expected) << nm.name;
        Network.CurrentElement = 0;
        load_branch(built.numbers[0], 0);
        const double loss = friction(expected) * 200.0 / kD * head_psi(expected);
        EXPECT_NEAR(get_param(&current_branch_head, 26), 100.0 - loss, 0.5) << nm.name;
    }
}

}  // namespace
