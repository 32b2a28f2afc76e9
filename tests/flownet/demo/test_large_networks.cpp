// Networks with many given ends: every delivery's end pressure is a solution entry of its own,
// and the Matrix method keeps one coefficient row per entry.
#include "demo_fixture.h"

#include "solver/harness.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using LargeNetworks = DemoTest;

struct RingSolution {
    HarnessResult result;
    double imbalance;
    LoopedNetwork ring;
    std::vector<double> flows;   // by branch number - 1
    double flow(int32_t n) const { return std::fabs(flows[static_cast<size_t>(n - 1)]); }
};

RingSolution solve_ring(int branches, HarnessMethod method) {
    begin_built_network();
    LoopSpec s;
    s.branches = branches;
    const LoopedNetwork ring = build_looped_network(s);
    std::FILE* out = std::tmpfile();
    RingSolution r{solve_loaded_network(method, out), junction_flow_imbalance(), ring, {}};
    std::fclose(out);
    for (int32_t n = 1; n <= branches; ++n) {
        DemoTest::make_current(n);
        r.flows.push_back(get_param(&current_branch_head, 13));
    }
    return r;
}

// A ring of 44 tees with 43 deliveries: more given ends than the 40 that once had a row in the
// simultaneous system, beyond which its corrections ran away. The Matrix solution converges,
// balances and agrees with the Single Loop method's where that one converges; far round the ring
// the Single Loop method leaves small deliveries off and must then say it did not reach them.
TEST_F(LargeNetworks, MatrixSolvesARingWithMoreThanFortyDeliveries) {
    const RingSolution matrix = solve_ring(88, HarnessMethod::Matrix);
    EXPECT_EQ(matrix.result.exit_code, 0) << matrix.result.message;
    ASSERT_TRUE(is_set(matrix.imbalance));
    EXPECT_LT(matrix.imbalance, 1e-6);
    const RingSolution loop = solve_ring(88, HarnessMethod::SingleLoop);
    if (loop.result.exit_code != 0) {
        EXPECT_EQ(loop.result.message, "Solution did not converge.");
        return;
    }
    for (double w : matrix.flows) ASSERT_TRUE(is_set(w));
    // The supply agrees within 0.5 %. Far round the ring the pressure left to drive a delivery is a
    // few hundredths of a psi, and there the flows rest on pressure differences near the
    // convergence limit: every other branch is compared against the supply's flow.
    const double supply = loop.flow(loop.ring.supply);
    EXPECT_NEAR(matrix.flow(matrix.ring.supply), supply, 0.005 * supply);
    for (int32_t n = 1; n <= static_cast<int32_t>(matrix.flows.size()); ++n)
        EXPECT_NEAR(matrix.flow(n), loop.flow(n), 0.005 * supply) << "branch " << n;
}

}  // namespace
