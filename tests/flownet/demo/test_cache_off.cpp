// With the branch-file cache off (-F) every working file, the solver's trial copies among them,
// lies on disk in the working folder; a network must solve as it does with the cache on. The
// files carry single-precision values, so the figures agree to that precision, not bit for bit.
#include "demo_fixture.h"

#include "model/file_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CacheOffSolution = DemoTest;

struct Solved {
    HarnessResult result;
    std::vector<std::vector<double>> rows;   // one per branch: its number and figures
    std::string text;
};

Solved solve_file(const std::string& file, bool cache_on, HarnessMethod method = HarnessMethod::Matrix) {
    Solved s;
    BranchFiles.BranchCacheOn = cache_on ? 1 : 0;
    if (!DemoTest::open_network(file)) return s;
    std::FILE* out = std::tmpfile();
    s.result = solve_loaded_network(method, out);
    std::rewind(out);
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        s.text += line;
        std::istringstream in(line);
        std::vector<double> row;
        // A figure not set reads "-": kept as the not-set marker for the comparisons.
        for (std::string word; in >> word;) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (word == kNotSetColumn) row.push_back(kNotSet);
            else if (end && *end == '\0') row.push_back(v);
            else break;
        }
        if (row.size() == 8) s.rows.push_back(row);
    }
    std::fclose(out);
    BranchFiles.BranchCacheOn = 1;
    return s;
}

TEST_F(CacheOffSolution, ARingMainSolvesAsWithTheCacheOn) {
    // A ring main of four branches with its supply and deliveries, as the editor leaves it.
    begin_built_network();
    LoopSpec spec;
    spec.branches = 4;
    build_looped_network(spec);
    const std::string file = (root / "RING.NET").string();
    ASSERT_TRUE(save_network_file(0, 0, file));

    const Solved on = solve_file(file, true);
    const Solved off = solve_file(file, false);
    ASSERT_EQ(on.result.exit_code, 0) << on.text;
    EXPECT_EQ(off.result.exit_code, 0) << off.text;
    EXPECT_EQ(off.result.message, "Solution converged.");
    EXPECT_GT(off.result.passes, 0);
    ASSERT_EQ(off.rows.size(), on.rows.size()) << off.text;
    for (size_t i = 0; i < on.rows.size(); ++i) {
        ASSERT_EQ(off.rows[i][0], on.rows[i][0]);
        // End pressures, flows and velocity: within a part in ten thousand of the cache's figures.
        for (size_t k = 1; k < on.rows[i].size(); ++k)
            EXPECT_NEAR(off.rows[i][k], on.rows[i][k], 1e-4 * std::max(1.0, std::fabs(on.rows[i][k])))
                << "branch " << on.rows[i][0] << ", column " << k << "\n" << on.text << off.text;
    }
}

// Networks of one branch, drawn and filled in as a user does: the branch is the fluid-state
// node, the user gives its fluid, its hardware and two end values. With the cache off the
// solution reads the branch back from a working file that holds single-precision values; it
// must still reach the values the user gave and say so.
struct OneBranchCase {
    const char* name;
    BranchSpec spec;
};

std::vector<OneBranchCase> one_branch_cases() {
    std::vector<OneBranchCase> cases;
    {
        BranchSpec b;   // inlet pressure and flow given: the outlet pressure is found
        b.name = "SUPPLY";
        b.fluid = water_fluid(60.0, 100.0);
        b.components = {pipe(4.026, 100.0)};
        b.inlet_pressure = 100.0;
        b.volumetric_flow = 200.0;
        cases.push_back({"inlet pressure and flow", b});
    }
    {
        BranchSpec b;   // both end pressures given: the flow is found
        b.name = "TRANSFER";
        b.fluid = water_fluid(80.0, 150.0);
        b.components = {pipe(3.068, 250.0), elbow(3.068, 2), gate_valve(3.068), pipe(3.068, 120.0)};
        b.inlet_pressure = 150.0;
        b.outlet_pressure = 120.0;
        cases.push_back({"both end pressures", b});
    }
    {
        BranchSpec b;   // inlet pressure and mass flow through fittings: the outlet pressure is found
        b.name = "DELIVERY";
        b.fluid = water_fluid(60.0, 80.0);
        b.components = {pipe(2.067, 300.0), elbow(2.067), gate_valve(2.067)};
        b.inlet_pressure = 80.0;
        b.mass_flow = 45000.0;
        cases.push_back({"inlet pressure and mass flow", b});
    }
    {
        BranchSpec b;   // a narrowing line between two given pressures
        b.name = "REDUCED";
        b.fluid = water_fluid(100.0, 120.0);
        b.components = {pipe(6.065, 200.0), size_change(6.065, 4.026), pipe(4.026, 150.0)};
        b.inlet_pressure = 120.0;
        b.outlet_pressure = 110.0;
        cases.push_back({"narrowing line", b});
    }
    return cases;
}

TEST_F(CacheOffSolution, AOneBranchNetworkConvergesByEveryMethodWithTheCacheOnAndOff) {
    for (const OneBranchCase& c : one_branch_cases()) {
        begin_built_network();
        add_branch(c.spec, 1, 1, Heading::East);
        const std::string file = (root / "ONE.NET").string();
        ASSERT_TRUE(save_network_file(0, 0, file)) << c.name;
        for (const NamedMethod& m : kSolutionMethods) {
            const Solved on = solve_file(file, true, m.method);
            const Solved off = solve_file(file, false, m.method);
            ASSERT_EQ(on.result.message, "Solution converged.") << c.name << ", " << m.name << "\n" << on.text;
            EXPECT_EQ(off.result.message, "Solution converged.") << c.name << ", " << m.name << "\n" << off.text;
            ASSERT_EQ(on.rows.size(), 1u) << on.text;
            ASSERT_EQ(off.rows.size(), 1u) << off.text;
            // The given ends are met on both runs (columns: number, inlet and outlet pressure, ...).
            const std::vector<double>& r = off.rows[0];
            if (c.spec.inlet_pressure != -127.0) {
                EXPECT_NEAR(r[1], c.spec.inlet_pressure, 1e-3) << c.name;
            }
            if (c.spec.outlet_pressure != -127.0) {
                EXPECT_NEAR(r[2], c.spec.outlet_pressure, 1e-3) << c.name;
            }
            for (size_t k = 1; k < r.size(); ++k)
                EXPECT_NEAR(r[k], on.rows[0][k], 1e-4 * std::max(1.0, std::fabs(on.rows[0][k])))
                    << c.name << ", " << m.name << ", column " << k << "\n" << on.text << off.text;
        }
    }
}

}  // namespace
