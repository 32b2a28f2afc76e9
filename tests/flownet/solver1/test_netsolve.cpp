// The solver harness: a lone branch solved in-process, and the netsolve tool on a saved network,
// a damaged one and a missing one.
#include "solver_fixture.h"
#include "support/run_command.h"

#include "model/network_file.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "solver/harness.h"

#include <cstdio>
#include <string>

namespace {

// Solves small networks in two ways and checks what the caller gets back. In-process tests replace
// the branch solver, run solve_loaded_network and read its HarnessResult, one of them also the
// text it wrote to a temporary stream. The tool test saves a network to disk, starts netsolve on
// it and reads the exit status and output. The status is 0 for a converged solution, 1 for one
// that did not converge and 2 for input that is refused.
class NetsolveTest : public SolverTest {};

std::string run_tool(const std::string& args, int* status) {
    // Error output is joined to standard output so that the returned text holds messages and
    // results together. The arguments pass through a shell, which is why callers put paths in
    // single quotes.
    return pvn_test::run_command(pvn_test::netsolve_command(args + " 2>&1"), status);
}

TEST_F(NetsolveTest, LoneBranchLineHasTheDocumentedColumns) {
    // The outlet becomes 100 - 12.5 = 87.5, the second pressure in the expected line. Parameter 15
    // is set to a value of its own so that its column can be recognised.
    solver_seams().solve_branch = [](void*, BRANCH* head, int, int) {
        set_param(head, 26, get_param(head, 1) - 12.5);
        set_param(head, 15, 7.25);
        return 0;
    };
    make_current_branch({100});
    set_param(&current_branch_head, 1, 100.0);
    set_param(&current_branch_head, 0, 60.0);
    set_param(&current_branch_head, 13, 3600.0);
    set_param(&current_branch_head, 3, 62.4);   // lb/ft3
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const HarnessResult r = solve_loaded_network(HarnessMethod::Sequential, out);
    // The stream stands at its end after the solve, and C requires a repositioning between writing
    // to a stream and reading from it.
    std::rewind(out);
    char buf[512] = {};
    std::string text;
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.branches, 1);
    // 3600 lb/hr of water at 62.4 lb/ft3: 57.6923 ft3/hr, times 7.48052 gal/ft3 over 60 minutes.
    char want_gpm[32];
    std::snprintf(want_gpm, sizeof want_gpm, "%.6f", 3600.0 / 62.4 * 7.48052 / 60.0);
    // After the branch number come parameters 1, 26, 0 and 13, the volume flow worked out above
    // and parameter 15. The closing dash is a column without a value.
    const std::string want = std::string("1 100.000000 87.500000 60.000000 3600.000000 ") + want_gpm + " 7.250000 -\n" +
                             "Result: Solution converged.\nPasses: 0\n";
    EXPECT_EQ(text, want);
}

TEST_F(NetsolveTest, ToolSolvesASavedNetworkAndRefusesBadFiles) {
    add_element(1, 1, {0, -1, 0, -1});
    BRANCH* h = load(1);
    set_param(h, 1, 50.0);
    h->status[1] = kStatusGiven;
    store_branch(1, 0);
    const std::string name = "C:\\PVN4TEMP\\SOLVE.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));
    // The tool runs as a separate process, so it sees neither the loaded network nor a solver
    // seam. It needs the saved file, under the host's form of the path.
    const std::string host = plat::to_host_path(name);
    int status = -1;
    std::string out = run_tool("--method sequential --seed 7 '" + host + "'", &status);
    // Nothing to calculate with: the branch keeps no outlet pressure or flow, which is no success.
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("1 50.000000 - - - - - -\n"), std::string::npos) << out;
    // And says so, naming the branch.
    EXPECT_NE(out.find("Branch 1 was left without calculated pressures or flow"), std::string::npos) << out;
    EXPECT_NE(out.find("Result: Solution did not converge.\nPasses: 0\n"), std::string::npos) << out;

    // The other methods end with the same status on this network, and they too still print the
    // branch line with its given inlet pressure.
    for (const char* method : {"loop", "matrix"}) {
        out = run_tool(std::string("--method ") + method + " '" + host + "'", &status);
        EXPECT_EQ(status, 1) << method << out;
        EXPECT_NE(out.find("1 50.000000 "), std::string::npos) << method << out;
    }

    out = run_tool("'" + host + ".missing'", &status);
    EXPECT_EQ(status, 2) << out;

    auto bytes = *plat::read_whole_file(name);
    // Cut to 100 bytes, the file can still be opened but is no longer complete. It must give the
    // same status as a missing file and not 1, which is kept for a solution that failed.
    bytes.resize(100);
    ASSERT_TRUE(plat::save_file_atomically(name, bytes));
    out = run_tool("'" + host + "'", &status);
    EXPECT_EQ(status, 2) << out;

    out = run_tool("--method nonsense '" + host + "'", &status);
    EXPECT_EQ(status, 2) << out;
}

}  // namespace

namespace {

class NetsolveExitTest : public SolverTest {};

TEST_F(NetsolveExitTest, AnEntryLeftUnconvergedExitsWithOne) {
    make_current_branch({100});
    SolutionTables.error[5] = 0.5;   // a mismatch far above 0.05 times the tolerance
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const HarnessResult r = solve_loaded_network(HarnessMethod::Sequential, out);
    std::fclose(out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.message, "Solution did not converge.");
}

}  // namespace

namespace {

class NetsolveResultsTest : public SolverTest {};

// A branch left without an end pressure or its flow is a failure, even with no error entry set.
TEST_F(NetsolveResultsTest, ABranchWithoutPressuresOrFlowIsNotConverged) {
    // The 0 is the control case: nothing is left out and the run must converge. Each other number
    // names the one parameter that stays unset, either end pressure or the flow.
    for (int missing : {0, 1, 26, 13}) {
        // The case number is captured by value because the seam keeps the lambda beyond this
        // statement.
        solver_seams().solve_branch = [missing](void*, BRANCH* head, int, int) {
            if (missing != 26) set_param(head, 26, get_param(head, 1) - 12.5);
            return 0;
        };
        // The branch is made anew in every pass, so a value set for one case cannot hide what the
        // next one leaves out.
        make_current_branch({100});
        if (missing != 1) set_param(&current_branch_head, 1, 100.0);
        if (missing != 13) set_param(&current_branch_head, 13, 3600.0);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        const HarnessResult r = solve_loaded_network(HarnessMethod::Sequential, out);
        std::fclose(out);
        EXPECT_EQ(r.exit_code, missing == 0 ? 0 : 1) << "parameter " << missing;
        EXPECT_EQ(r.message, missing == 0 ? "Solution converged." : "Solution did not converge.") << missing;
    }
}

}  // namespace
