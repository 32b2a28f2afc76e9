// What netsolve prints for the demo networks and for ring mains and grids as the benchmarks build
// them, by every method that finishes in reasonable time, compared with the outputs stored in
// golden/ beside this test: every word the same and every figure within a relative 1e-6 (a
// different order of the same arithmetic, as another linear solver takes, moves the last digits),
// so changes to how the program finds and keeps things must not change what it calculates. A change that is meant to alter the results (a mended solver)
// rewrites the stored outputs with
//     cd build && PVN_UPDATE_GOLDEN=1 ctest -R NetsolveGolden
// and the difference is read in the commit.
#include "../demo/demo_fixture.h"
#include "support/run_command.h"

#include "netbuild/demo_networks.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GoldenCase {
    const char* name;
    std::function<void()> build;          // leaves the network open; null: a shipped demo file
    const char* shipped;                  // file of the installation's DEMO folder
    std::vector<const char*> methods;     // netsolve's method names
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

void ring(int branches) {
    begin_built_network();
    LoopSpec s;
    s.branches = branches;
    build_looped_network(s);
}

void grid(int cols, int rows) {
    begin_built_network();
    GridSpec s;
    s.cols = cols;
    s.rows = rows;
    build_grid_network(s);
}

const std::vector<const char*> kAll = {"sequential", "loop", "matrix"};

// A method is left out where it ran for many minutes before the look-ups were indexed: the
// Sequential method on the larger looped networks.
std::vector<GoldenCase> cases() {
    return {
        {"cooling", build_cooling_demo, nullptr, kAll},
        {"steam", build_steam_demo, nullptr, kAll},
        {"air", build_air_demo, nullptr, kAll},
        {"shipped_cooling", nullptr, "COOLING.NET", kAll},
        {"shipped_steam", nullptr, "STEAM.NET", kAll},
        {"shipped_air", nullptr, "AIR.NET", kAll},
        {"ring20", [] { ring(20); }, nullptr, kAll},
        {"ring100", [] { ring(100); }, nullptr, {"loop", "matrix"}},
        {"ring400", [] { ring(400); }, nullptr, {"loop", "matrix"}},
        {"grid3x3", [] { grid(3, 3); }, nullptr, {"loop", "matrix"}},
        {"grid7x8", [] { grid(7, 8); }, nullptr, {"loop", "matrix"}},
    };
}

// The first difference between two outputs beyond the allowance: words compared as they stand,
// figures within a relative 1e-6 of the larger (and anything below 1e-9 as zero). A run that did
// not converge stops wherever its iteration limit finds it, which the last digits of the
// arithmetic move further: its figures are compared within 1e-4. Empty when none.
std::string first_difference(const std::string& want, const std::string& got) {
    const double allowance = want.find("Result: Solution did not converge.") != std::string::npos ? 1e-4 : 1e-6;
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) return {};
        if (more_a != more_b) return "line " + std::to_string(line) + ": one output ends first";
        std::istringstream wa(la), wb(lb);
        std::string x, y;
        for (;;) {
            const bool ha = static_cast<bool>(wa >> x), hb = static_cast<bool>(wb >> y);
            if (!ha && !hb) break;
            const std::string where = "line " + std::to_string(line) + ": \"" + la + "\" against \"" + lb + "\"";
            if (ha != hb) return where;
            if (x == y) continue;
            char* end_x = nullptr;
            char* end_y = nullptr;
            const double u = std::strtod(x.c_str(), &end_x), v = std::strtod(y.c_str(), &end_y);
            if (*end_x || *end_y || x.empty() || y.empty()) return where;
            if (std::fabs(u - v) > allowance * std::fmax(std::fabs(u), std::fabs(v)) && std::fabs(u - v) > 1e-9)
                return where;
        }
    }
}

std::string read_file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class NetsolveGolden : public DemoTest, public testing::WithParamInterface<GoldenCase> {};

TEST_P(NetsolveGolden, PrintsWhatWasStored) {
    const GoldenCase& c = GetParam();
    // The fixture's own folder: a second scratch_dir() would empty it, tables and all.
    const std::filesystem::path scratch = root;
    std::filesystem::path file;
    if (c.build) {
        c.build();
        file = scratch / (std::string(c.name) + ".NET");
        ASSERT_TRUE(save_network_file(0, 0, file.string()));
    } else {
        file = std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / c.shipped;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }
    const bool update = std::getenv("PVN_UPDATE_GOLDEN") != nullptr;
    for (const char* method : c.methods) {
        SCOPED_TRACE(method);
        const std::filesystem::path errors = scratch / "stderr.txt";
        int status = -1;
        const std::string out = pvn_test::run_command(
            pvn_test::netsolve_command(std::string("--method ") + method + " '" + file.string() + "' 2>'" +
                                       errors.string() + "'"),
            &status);
        std::string text = "exit " + std::to_string(status) + "\n" + out + "--- standard error\n" +
                           read_file_text(errors);
        // The only place a run's own folder could show.
        for (size_t at; (at = text.find(scratch.string())) != std::string::npos;)
            text.replace(at, scratch.string().size(), "<scratch>");
        const auto golden = std::filesystem::path(PVN_TEST_DIR) / "golden" / (std::string(c.name) + "_" + method + ".txt");
        if (update) {
            std::filesystem::create_directories(golden.parent_path());
            std::ofstream(golden, std::ios::binary) << text;
        }
        ASSERT_TRUE(std::filesystem::exists(golden)) << "missing " << golden;
        const std::string difference = first_difference(read_file_text(golden), text);
        EXPECT_TRUE(difference.empty()) << golden << ", " << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, NetsolveGolden, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
