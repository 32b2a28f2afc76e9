// Water, three branches on one tee: a given pressure at each free end. The leg mass flows at the
// tee must balance and the three solution methods must agree.
//
// The tee is built with real tee-leg items (kind 9999, named "TEE_LEG\xDE" "BCH1-4"): bare items
// of kind -127 lose their name when the exchange derives the leg, and store_branch then drops
// the tee as "not a tee".
#include "integration_fixture.h"

#include "model/branch_cache.h"
#include "model/settings.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "solver/harness.h"
#include "netwin/branch_list.h"

#include <cmath>
#include <cstdio>

namespace {

using TeeNetwork = IntegrationTest;

void build_branch(int32_t n, int32_t in, int32_t out, double p_in, double p_out, double length) {
    NetworkElement* e = append_network_element(1, n);
    e->key = n;
    e->links[0] = in;
    e->links[1] = -1;
    e->links[2] = out;
    e->links[3] = -1;
    e->fluid_state_defined = 1;
    Network.CurrentElement = n;
    release_branch_records(&current_branch_head);
    IntegrationTest::water_head(60.0, 100.0);
    BRANCH* pipe = IntegrationTest::append(100, 100, 6.065);
    IntegrationTest::give(pipe, 80, length);
    IntegrationTest::give(pipe, 85, 0.00015);
    if (p_in > 0) IntegrationTest::give(IntegrationTest::head(), 1, p_in);
    if (p_out > 0) IntegrationTest::give(IntegrationTest::head(), 26, p_out);
    propagate_branch_change(IntegrationTest::head(), 1110);
    store_branch(n, 0);
}

struct Outcome {
    HarnessResult result;
    double legs[3];
    double supply_outlet_pressure;
    double delivery_outlet_pressure = kNotSet;  // branch 2, given 90 psia
    double delivery_flow = kNotSet;
};

// Tee 100 (legs 1 to 3) fed by branch 1 from 100 psia, branches 2 and 3 out to 90 and 85 psia.
Outcome solve_tee_network(HarnessMethod m) {
    reset_network();
    reset_solution_tables();
    reset_walk_state();
    NetworkElement* t = append_network_element(3, 100);
    t->key = 100;
    t->links[0] = 1;
    t->links[1] = 2;
    t->links[2] = 3;
    t->links[3] = -1;
    Network.CurrentElement = 100;
    make_tee_item_list(0, 3);
    build_branch(1, 0, 100, 100.0, 0, 200.0);
    build_branch(2, 100, 0, 0, 90.0, 300.0);
    build_branch(3, 100, 0, 0, 85.0, 400.0);
    std::FILE* out = std::tmpfile();
    Outcome o{solve_loaded_network(m, out), {}, kNotSet};
    std::fclose(out);
    Network.CurrentElement = 0;
    load_branch(1, 0);
    o.supply_outlet_pressure = get_param(&current_branch_head, 26);
    Network.CurrentElement = 0;
    load_branch(2, 0);
    o.delivery_outlet_pressure = get_param(&current_branch_head, 26);
    o.delivery_flow = get_param(&current_branch_head, 13);
    Network.CurrentElement = 0;
    load_branch(100, 0);
    for (int k = 1; k <= 3; ++k) o.legs[k - 1] = branch_item(k) ? get_param(branch_item(k), 13) : kNotSet;
    return o;
}

// Every trial of the delivery leg's search must calculate the branch beyond the tee, so that its
// given end pressure registers a mismatch and steers the flow. Uncalculated, the search saw no
// mismatch and the flow ran away to about 160 ft/s in the 6 inch pipe.
TEST_F(TeeNetwork, DeliveryEndPressureSteersItsLeg) {
    const Outcome o = solve_tee_network(HarnessMethod::Sequential);
    EXPECT_NEAR(o.delivery_outlet_pressure, 90.0, 1e-3);
    ASSERT_TRUE(is_set(o.delivery_flow));
    EXPECT_GT(o.delivery_flow, 0);
    // Water at 60 F (62.37 lb/ft3) in 6.065 inch bore: velocity in ft/s from lb/hr.
    const double area = 3.14159265358979 / 4 * std::pow(6.065 / 12, 2);
    EXPECT_LT(o.delivery_flow / 3600 / 62.37 / area, 20.0);
}

// Leg mass flows at the tee balance, flow enters through leg 1 and leaves through legs 2 and 3, and
// the junction lies between the supply and the lower delivery pressure.
void expect_balanced(const Outcome& o, const char* method) {
    EXPECT_EQ(o.result.exit_code, 0) << method;
    for (double w : o.legs) ASSERT_TRUE(is_set(w)) << method;
    const double big = std::fmax(std::fabs(o.legs[0]), std::fmax(std::fabs(o.legs[1]), std::fabs(o.legs[2])));
    EXPECT_LT(std::fabs(o.legs[0] + o.legs[1] + o.legs[2]) / big, 5e-7) << method;
    EXPECT_GT(o.legs[0], 0) << method;
    EXPECT_LT(o.legs[1], 0) << method;
    EXPECT_LT(o.legs[2], 0) << method;
    EXPECT_GT(o.supply_outlet_pressure, 85.0) << method;
    EXPECT_LT(o.supply_outlet_pressure, 100.0) << method;
    EXPECT_NEAR(o.delivery_outlet_pressure, 90.0, 5e-5 * 90.0) << method;
}

// The Sequential method searches every end to within 0.05 x tolerance of its given pressure. The
// Single Loop method stops once its largest end error is below 5e-5 of the end pressure; with
// about 8 psi across a delivery branch that leaves the flows a few parts in 10 000 apart.
TEST_F(TeeNetwork, SequentialAndSingleLoopBalanceTheTeeAndAgree) {
    const Outcome sequential = solve_tee_network(HarnessMethod::Sequential);
    expect_balanced(sequential, "Sequential");
    const Outcome single = solve_tee_network(HarnessMethod::SingleLoop);
    expect_balanced(single, "Single Loop");
    EXPECT_NEAR(single.legs[0], sequential.legs[0], 1e-3 * sequential.legs[0]);
}

// Cut short at its iteration limit, the solution accepts its best trial: the harness must see
// that the given delivery pressures were not reached and not call that a success.
TEST_F(TeeNetwork, UnconvergedSolutionIsReportedAsSuch) {
    SolutionSettings.max_iterations = 2.0f;
    const Outcome o = solve_tee_network(HarnessMethod::Sequential);
    EXPECT_EQ(o.result.exit_code, 1);
    EXPECT_EQ(o.result.message, "Solution did not converge.");
}

TEST_F(TeeNetwork, MatrixBalancesTheTeeLikeSequential) {
    const Outcome sequential = solve_tee_network(HarnessMethod::Sequential);
    const Outcome matrix = solve_tee_network(HarnessMethod::Matrix);
    expect_balanced(matrix, "Matrix");
    EXPECT_NEAR(matrix.legs[0], sequential.legs[0], 1e-3 * sequential.legs[0]);
}

}  // namespace
