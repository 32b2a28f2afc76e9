// With the branch-file cache off (-F) every working file, the solver's trial copies among them,
// lies on disk in the working folder; a network must solve as it does with the cache on. The
// files carry single-precision values, so the figures agree to that precision, not bit for bit.
#include "demo_fixture.h"

#include "model/file_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

Solved solve_file(const std::string& file, bool cache_on) {
    Solved s;
    BranchFiles.BranchCacheOn = cache_on ? 1 : 0;
    if (!DemoTest::open_network(file)) return s;
    std::FILE* out = std::tmpfile();
    s.result = solve_loaded_network(HarnessMethod::Matrix, out);
    std::rewind(out);
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        s.text += line;
        std::istringstream in(line);
        std::vector<double> row;
        double v;
        while (in >> v) row.push_back(v);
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

}  // namespace
