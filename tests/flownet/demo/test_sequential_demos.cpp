// The shipped demos by the Sequential method: each converges with no message and nothing drawn
// red, which the closing check grants only when every junction balances and every branch's flow
// agrees with its drop and the pressures around it; and it finds the flows the Matrix method finds.
// (Cooling water with its pump, a steam header at 165 psia, a compressed-air ring main.)
#include "demo_fixture.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

using SequentialDemos = DemoTest;

std::map<int32_t, double> solved_flows(const char* file, HarnessMethod method, HarnessResult* r) {
    reset_network();
    reset_branch_cache();
    std::FILE* out = std::tmpfile();
    *r = run_netsolve(std::string(PVN_TEST_INSTALL_DIR) + "DEMO/" + file, method, 1, out);
    std::fclose(out);
    std::map<int32_t, double> flows;
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind > 2) continue;
        DemoTest::make_current(e->number);
        flows[e->number] = std::fabs(get_param(&current_branch_head, 13));
    }
    return flows;
}

TEST_F(SequentialDemos, EachShippedDemoIsSolvedAsTheMatrixMethodSolvesIt) {
    for (const char* file : {"COOLING.NET", "STEAM.NET", "AIR.NET"}) {
        HarnessResult matrix, sequential;
        const std::map<int32_t, double> expected = solved_flows(file, HarnessMethod::Matrix, &matrix);
        ASSERT_EQ(matrix.exit_code, 0) << file;
        boxes->clear_log();
        const std::map<int32_t, double> got = solved_flows(file, HarnessMethod::Sequential, &sequential);
        EXPECT_EQ(sequential.exit_code, 0) << file << ": " << sequential.message;
        for (const auto& box : boxes->log()) ADD_FAILURE() << file << ": " << box.caption << ": " << box.text;
        for (NetworkElement* e : elements()) EXPECT_EQ(e->error_flag, 0) << file << " element " << e->number;
        double largest = 0;
        for (const auto& [n, w] : expected) largest = std::max(largest, w);
        for (const auto& [n, w] : expected)
            EXPECT_NEAR(got.at(n), w, 0.005 * std::max(w, largest / 50)) << file << " branch " << n;
    }
}

}  // namespace
