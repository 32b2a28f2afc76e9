// A pressure given at a branch end through the node dialog is met under the Matrix method by
// moving that end's flow, chain after chain, and is put back as given once the chains end. The
// verdict has to come from the pressure the last chain reached, not from the value put back.
#include "../demo/demo_fixture.h"
#include "water_network_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_services.h"
#include "model/settings.h"
#include "solver/harness.h"
#include "solver/network_driver.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using NodePressures = DemoTest;
using namespace water_reference;

double lb_per_hr_of_gpm(double gpm) { return gpm * 60.0 / 7.48052 * kRho; }

// A supply at 100 psia into a tee (kind 3: legs west, north, east); a delivery of 300 gpm given on
// its branch to the north and a second delivery to the east whose outlet pressure is given at its
// node.
int32_t build_tee(double node_pressure) {
    begin_built_network();
    BranchSpec supply;
    supply.name = "Supply";
    supply.fluid = water_fluid(60.0, 100.0);
    supply.components = {pipe(6.065, 200.0)};
    supply.inlet_pressure = 100.0;
    add_branch(supply, 1, 2, Heading::East);
    add_junction(3, 2, 2);
    BranchSpec north;
    north.name = "Delivery 1";
    north.fluid = water_fluid(60.0, 100.0);
    north.components = {pipe(6.065, 120.0)};
    north.volumetric_flow = 300.0;
    add_branch(north, 2, 1, Heading::North);
    BranchSpec east;
    east.name = "Delivery 2";
    east.fluid = water_fluid(60.0, 100.0);
    east.components = {pipe(6.065, 150.0)};
    east.outlet_pressure = node_pressure;
    const int32_t n = add_branch(east, 3, 2, Heading::East);
    join_adjacent_elements();
    EXPECT_TRUE(built_network_faults().empty());
    // As the node dialog leaves it: the pressure given at the outlet, and the end in the table.
    SpecifiedNodeValues.clear();
    EXPECT_TRUE(add_specified_value(n, 1, 6.065f, static_cast<float>(node_pressure), -127.0f));
    return n;
}

TEST_F(NodePressures, AConvergedVerdictNeedsTheGivenPressureReached) {
    struct Case {
        double node_pressure;
        float iterations;
        bool reachable;
    };
    // 90 psia is met within a few chains; 120 psia lies above the supply (the end would have to
    // feed the network, and the flow search keeps to flows out of it), so no chain meets it.
    const Case cases[] = {{90.0, 80.0f, true}, {120.0, 80.0f, false}};
    for (const Case& c : cases) {
        const int32_t n = build_tee(c.node_pressure);
        SolutionSettings.max_iterations = c.iterations;
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(HarnessMethod::Matrix, out);
        std::fclose(out);
        const std::string what = "node pressure " + std::to_string(c.node_pressure);
        Network.CurrentElement = 0;
        load_branch(n, 0);
        const double w = get_param(&current_branch_head, 13);
        if (c.reachable) {
            EXPECT_EQ(r.exit_code, 0) << what << ": " << r.message;
            // The flow that leaves 90 psia at the outlet: the junction total pressure from the
            // supply side, then down the delivery (tee friction on: L/D 10 on the run legs).
            const double total = lb_per_hr_of_gpm(300.0) + w;
            const double p0 = 100.0 - friction(total) * 200.0 / kD * head_psi(total) + head_psi(total) -
                              leg_friction() * 10.0 * head_psi(total);
            const double out_p = p0 - head_psi(w) - leg_friction() * 10.0 * head_psi(w) -
                                 friction(w) * 150.0 / kD * head_psi(w);
            EXPECT_NEAR(out_p, c.node_pressure, 0.1) << what << " at " << w << " lb/hr";
        } else {
            EXPECT_EQ(r.exit_code, 1) << what << ": the pressure is not reached at " << w << " lb/hr";
            EXPECT_EQ(worst_solution_verdict(), SolutionVerdict::Error) << what;
        }
        SpecifiedNodeValues.clear();
    }
}

}  // namespace
