// The command-line tools on real data: netsolve on a saved one-branch network, which it calculates
// with the program's own branch solver and steam tables.
#include "integration_fixture.h"
#include "support/run_command.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "solver/harness.h"
#include "platform/winpath.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using NetworkTools = IntegrationTest;

// Runs netsolve; its standard error joins the output unless `errors` is false.
std::string run_tool(const std::string& args, int* status, bool errors = true) {
    // The redirection goes after the arguments. With `errors` false only standard output is
    // captured, so the text can be compared with output that never held error messages.
    return pvn_test::run_command(pvn_test::netsolve_command(args + (errors ? " 2>&1" : " 2>/dev/null")), status);
}

TEST_F(NetworkTools, NetsolveCalculatesALoneWaterBranch) {
    NetworkElement* e = append_network_element(1, 1);
    e->key = 1;
    e->links[0] = 0;
    e->links[2] = 0;
    e->fluid_state_defined = 1;
    Network.CurrentElement = 1;
    water_head(60.0, 100.0);
    BRANCH* pipe = append(100, 100, 6.065);
    give(pipe, 80, 100.0);
    give(pipe, 85, 0.00015);
    append(200, 10, 6.065);
    // Slots 1 and 26 give a pressure at both ends, 100.0 and 90.0, which leaves the flow in slot
    // 13 as the unknown that the tool and the solver here must agree on.
    give(head(), 1, 100.0);
    give(head(), 26, 90.0);
    propagate_branch_change(head(), 1110);
    // The edits above were made on the working branch, so it is stored as branch 1 before the
    // network is saved.
    store_branch(1, 0);
    const std::string name = "C:\\PVN4TEMP\\LONE.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));

    int status = -1;
    const std::string out = run_tool("'" + plat::to_host_path(name) + "'", &status);
    EXPECT_EQ(status, 0) << out;
    // number, P1, P2, T, W (lb/hr), gpm, velocity, ...
    int number = 0;
    double p1 = 0, p2 = 0, t = 0, w = 0, gpm = 0;
    // The scan starts at the first character of the output, and standard error is joined to it, so
    // a message printed ahead of the branch row makes the count fall short of 6. Columns after the
    // sixth are ignored.
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %lf %lf %lf %lf %lf", &number, &p1, &p2, &t, &w, &gpm), 6) << out;
    EXPECT_EQ(number, 1);
    EXPECT_DOUBLE_EQ(p1, 100.0);
    EXPECT_DOUBLE_EQ(p2, 90.0);
    EXPECT_GT(gpm, 1.0) << out;
    // The same flow as the branch solved here.
    calculate_branch(0, nullptr, 0, 0, 0);
    const double here = get_param(head(), 13);
    ASSERT_TRUE(is_set(here));
    // The tolerance is relative: a flow of 200000 lb/hr may differ by 20.
    EXPECT_NEAR(w, here, 1e-4 * here) << out;
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// search in the caller.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Unlike the lone branch above, no outlet pressure is given here. It is the calculated result,
// worked out once by the solver in this process and once by the program in its batch run, then
// looked up in the printed report.
TEST_F(NetworkTools, BatchRunPrintsTheCalculatedBranch) {
    water_head(60.0, 100.0);
    BRANCH* pipe = append(100, 100, 6.065);
    give(pipe, 80, 300.0);
    give(pipe, 85, 0.00015);
    append(200, 10, 6.065);
    set_param_text(head(), 109, "REAL WATER LINE");
    give(head(), 1, 100.0);
    give(head(), 14, 1000.0);
    propagate_branch_change(head(), 1110);
    // The bytes are taken before calculate_branch runs, so the file carries the branch as given
    // and the batch run has to find the outlet pressure itself.
    const auto bytes = branch_file_bytes();
    {
        // The enclosing block closes both streams at its end, which flushes the files to disk
        // before the program is started.
        std::ofstream f(root / "REAL.BRN", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream list(root / "JOBS.LST");
        list << "REAL.BRN\n";
    }
    // The outlet pressure the program's solver gives the same branch here.
    Network.CurrentElement = 1;
    calculate_branch(0, nullptr, 0, 0, 0);
    const double p2 = get_param(components().back(), 26);
    ASSERT_TRUE(is_set(p2));
    // A drop of more than 1 psi from the 100.0 given at the inlet keeps the printed inlet pressure
    // from passing for the outlet one.
    ASSERT_LT(p2, 99.0);

    const auto work = root / "work";
    std::filesystem::create_directories(work);
    // Changing to `root` first lets the bare names JOBS.LST and REAL.BRN resolve. The xcb platform
    // with empty display variables leaves no screen to connect to, so the batch run has to finish
    // without one.
    const std::string cmd = "cd '" + root.string() + "' && env KDTEMP='" + work.string() +
                            "' QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= '" + PVN_TEST_INSTALL_DIR +
                            "pvn4' -BJOBS.LST > run.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_all(root / "run.log");
    const std::string out = read_all(root / "JOBS.OUT");
    ASSERT_NE(out.find("REAL WATER LINE"), std::string::npos) << out;
    // If the results heading is absent, the inner search returns npos and the outer search from
    // there also returns npos, so the next assertion covers both texts.
    const size_t outlet = out.find("Outlet:", out.find("BRANCH FLOW RESULTS"));
    ASSERT_NE(outlet, std::string::npos) << out;
    char want[32];
    // The pressure is looked up as rounded text: 97.26 is searched for as "97.3 psia".
    std::snprintf(want, sizeof want, "%.1f psia", p2);
    const size_t at = out.find(want, outlet);
    EXPECT_NE(at, std::string::npos) << want << "\n" << out;
    // The match must also lie ahead of the hardware section, so the same figure printed further
    // down does not count.
    EXPECT_LT(at, out.find("BRANCH HARDWARE")) << want;
}

}  // namespace

namespace {

using NetsolveMatchesHarness = IntegrationTest;

// The harness writes to a temporary file, which has to be rewound before it is read back. Lines
// longer than the buffer arrive in pieces and are joined again.
std::string harness_here(const std::string& host, HarnessMethod m, int* exit_code) {
    std::FILE* out = std::tmpfile();
    const HarnessResult r = run_netsolve(host, m, 1, out);
    *exit_code = r.exit_code;
    std::rewind(out);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    return text;
}

// The tool prints, line for line, what the harness prints inside the tests for the same file.
TEST_F(NetsolveMatchesHarness, TeeAndRingNetworks) {
    // `method` goes to the harness and `flag` to the tool's command line, so both must name the
    // same method in each row.
    struct Case {
        const char* file;
        int ring_branches;   // 0: the one-tee network
        HarnessMethod method;
        const char* flag;
    };
    const Case cases[] = {
        {"C:\\PVN4TEMP\\TEE.NET", 0, HarnessMethod::Sequential, "sequential"},
        {"C:\\PVN4TEMP\\RING.NET", 8, HarnessMethod::SingleLoop, "loop"},
    };
    for (const Case& c : cases) {
        begin_built_network();
        if (c.ring_branches == 0) {
            add_junction(3, 1, 1);
            const double lengths[] = {200, 300, 400};
            const int cols[] = {0, 2, 1}, rows[] = {1, 1, 0};
            const Heading headings[] = {Heading::East, Heading::East, Heading::North};
            // Each branch gets one given pressure, leaving the flows to be solved. Index 0 is the
            // supply at 100.0 west of the tee; index 1 runs east, 300 long, to 90.0; index 2 runs
            // north, 400 long, to 85.0.
            for (int i = 0; i < 3; ++i) {
                BranchSpec b;
                b.name = "Branch";
                b.fluid = water_fluid(60.0, 100.0);
                b.components = {pipe(6.065, lengths[i])};
                if (i == 0) b.inlet_pressure = 100.0;
                else b.outlet_pressure = i == 1 ? 90.0 : 85.0;
                add_branch(b, cols[i], rows[i], headings[i]);
            }
            join_adjacent_elements();
        } else {
            LoopSpec spec;
            spec.branches = c.ring_branches;
            build_looped_network(spec);
        }
        ASSERT_TRUE(save_network_file(0, 1, c.file)) << c.file;
        const std::string host = plat::to_host_path(c.file);
        int status = -1, here_code = -1;
        // Standard error is dropped because harness_here collects only what the harness writes to
        // its output file, and the two texts are compared whole.
        const std::string tool = run_tool(std::string("--method ") + c.flag + " '" + host + "'", &status, false);
        const std::string here = harness_here(host, c.method, &here_code);
        EXPECT_EQ(status, 0) << c.file << "\n" << tool;
        EXPECT_EQ(here_code, 0) << c.file << "\n" << here;
        EXPECT_EQ(tool, here) << c.file;
    }
}

}  // namespace

namespace {

using NetsolveInstallation = IntegrationTest;

// Run from the top of the tree with no variable set, the tool finds the installation folder the
// build puts beside it and solves the demo with the shipped steam tables: no error on standard
// error and every branch with its velocity. A copy of the tool beside an installation folder whose
// steam tables cannot be read says so on standard error and never reports convergence.
TEST_F(NetsolveInstallation, FindsTheFolderBesideItAndFailsWithoutItsSteamTables) {
    const std::filesystem::path binary(PVN_BINARY_DIR);
    // The demo path is relative to the parent of the build folder, where the command changes to:
    // for /x/build it runs build/netsolve on build/pvn/DEMO/COOLING.NET from /x.
    const auto demo = std::filesystem::path(binary.filename()) / "pvn" / "DEMO" / "COOLING.NET";
    ASSERT_TRUE(std::filesystem::exists(binary / "pvn" / "DEMO" / "COOLING.NET"));
    const auto errors = root / "errors.txt";
    int status = -1;
    const std::string out = pvn_test::run_command(
        "cd '" + binary.parent_path().string() + "' && env -u PVN_INSTALL_DIR '" + (binary.filename() / "netsolve").string() +
            "' --method loop '" + demo.string() + "' 2>'" + errors.string() + "'",
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Result: Solution converged."), std::string::npos) << out;
    std::ifstream err_in(errors);
    std::stringstream err;
    err << err_in.rdbuf();
    EXPECT_EQ(err.str(), "");
    std::istringstream lines(out);
    std::string line;
    int branches = 0;
    while (std::getline(lines, line)) {
        // Branch rows begin with their number, so headings, blank lines and the closing message
        // are skipped.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        ++branches;
        std::istringstream cols(line);
        std::string v[8];
        for (std::string& c : v) cols >> c;
        EXPECT_NE(v[6], kNotSetColumn) << "velocity: " << line;
    }
    // Without this count, output with no branch rows would pass the loop unchecked.
    EXPECT_GT(branches, 0);

    // The same tool beside an installation folder without readable steam tables.
    const auto copy = root / "tool";
    std::filesystem::create_directories(copy / "pvn" / "FLUIDS");
    std::filesystem::copy_file(binary / "netsolve", copy / "netsolve");
    std::filesystem::copy_file(binary / "pvn" / "DEMO" / "COOLING.NET", copy / "COOLING.NET");
    // The temporary stream closes at the end of the statement, so the unusable index is on disk
    // before the tool starts.
    std::ofstream(copy / "pvn" / "FLUIDS" / "WATER.IDX") << "damaged";
    const std::string bad = pvn_test::run_command(
        "cd '" + copy.string() + "' && env -u PVN_INSTALL_DIR ./netsolve COOLING.NET 2>&1", &status);
    EXPECT_TRUE(status == 1 || status == 2) << bad;
    EXPECT_EQ(bad.find("Result: Solution converged."), std::string::npos) << bad;
    EXPECT_TRUE(bad.find("Error reading data from disk") != std::string::npos ||
                bad.find("Unable to locate fluid property data files") != std::string::npos)
        << bad;
}

}  // namespace
