// The demo networks of the installation folder: each opens through the program's reader without a
// message, holds the elements and junctions it is described with, and keeps the sizes equal at
// every junction, which the solver insists on. Whether each one solves is checked too, but that
// check is disabled while the network solver cannot yet solve them.
#include "demo_fixture.h"

#include "calc/describe.h"
#include "netbuild/demo_networks.h"
#include "model/branch_file.h"
#include "shell/command_line.h"
#include "shell/shell_state.h"
#include "solver/harness.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using DemoNetworks = DemoTest;

struct DemoCase {
    const char* file;
    int elements, branches, tees, crosses;
    const char* name;   // the network description's name
    HarnessMethod method;   // the method the generator solved it with
};
const DemoCase kDemos[] = {
    {"COOLING.NET", 13, 9, 3, 1, "Cooling-water loop", HarnessMethod::Matrix},
    {"STEAM.NET", 10, 7, 3, 0, "Steam header", HarnessMethod::Matrix},
    {"AIR.NET", 18, 12, 6, 0, "Compressed-air ring main", HarnessMethod::Matrix},
};

std::string demo_path(const char* file) { return std::string(PVN_TEST_INSTALL_DIR) + "DEMO/" + file; }

TEST_F(DemoNetworks, EachOpensWholeWithItsDescription) {
    for (const DemoCase& c : kDemos) {
        boxes->clear_log();
        ASSERT_TRUE(open_network(demo_path(c.file))) << c.file;
        for (const auto& box : boxes->log()) ADD_FAILURE() << c.file << ": " << box.caption << ": " << box.text;
        EXPECT_EQ(Network.ElementCount, c.elements) << c.file;
        EXPECT_EQ(Network.TeeCount, c.tees + c.crosses) << c.file;
        EXPECT_EQ(Network.OtherCount, 0) << c.file;
        int branches = 0, tees = 0, crosses = 0;
        for (NetworkElement* e : elements()) {
            if (e->kind <= 2) {
                ++branches;
                make_current(e->number);
                EXPECT_FALSE(components().empty()) << c.file << " branch " << e->number;
                EXPECT_NE(BranchDescription.branch_name[0], '\0') << c.file << " branch " << e->number;
                // A free end needs its pressure given, or nothing fixes the network's level.
                const int32_t first = e->links[0] >= 0 ? e->links[0] : e->links[1];
                const int32_t second = e->links[2] >= 0 ? e->links[2] : e->links[3];
                const bool free_inlet = (e->reversed ? second : first) == 0;
                const bool free_outlet = (e->reversed ? first : second) == 0;
                if (free_inlet) {
                    EXPECT_TRUE(is_set(get_param(&current_branch_head, 1))) << c.file << " " << e->number;
                }
                if (free_outlet) {
                    EXPECT_TRUE(is_set(get_param(&current_branch_head, 26))) << c.file << " " << e->number;
                }
            } else if (e->kind == 7) {
                ++crosses;
            } else {
                ++tees;
            }
            if (e->kind >= 3) {
                make_current(e->number);
                ASSERT_NE(current_branch_head.next, nullptr);
                EXPECT_TRUE(is_tee_leg_name(current_branch_head.next->component_name)) << c.file << " " << e->number;
            }
        }
        EXPECT_EQ(branches, c.branches) << c.file;
        EXPECT_EQ(tees, c.tees) << c.file;
        EXPECT_EQ(crosses, c.crosses) << c.file;
        EXPECT_EQ(description_text(0, 80), c.name) << c.file;
        EXPECT_GT(description_text(80, 800).size(), 100u) << c.file;
        EXPECT_FALSE(description_text(880, 40).empty()) << c.file;
        for (const std::string& f : junction_faults()) ADD_FAILURE() << c.file << ": " << f;
    }
}

// Fluids and sizes as the descriptions say: water through the catalogue pump, 150 psig
// saturated steam, 100 psig air; 8 in, 6 in and 3 in mains.
TEST_F(DemoNetworks, FluidsPumpAndMainsAreAsDescribed) {
    struct Case {
        const char* file;
        const char* fluid;
        double main_diameter;
        double pressure;   // of the supply's free inlet, psia
    };
    const Case cases[] = {
        {"COOLING.NET", "WATER", 7.981, 22.696},
        {"STEAM.NET", "WATER", 6.065, 164.696},
        {"AIR.NET", "AIR.FLD", 3.068, 114.696},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_network(demo_path(c.file))) << c.file;
        // The supply is the first branch that defines the network's fluid state.
        int32_t supply = 0;
        for (NetworkElement* e : elements())
            if (e->kind <= 2 && e->fluid_state_defined && !supply) supply = e->number;
        ASSERT_GT(supply, 0) << c.file;
        make_current(supply);
        EXPECT_STREQ(current_branch_head.fluid_file, c.fluid) << c.file;
        EXPECT_NEAR(get_param(&current_branch_head, 1), c.pressure, 1e-3) << c.file;
        ASSERT_FALSE(components().empty()) << c.file;
        EXPECT_NEAR(get_param(components().front(), 11), c.main_diameter, 1e-4) << c.file;
    }
    ASSERT_TRUE(open_network(demo_path("COOLING.NET")));
    make_current(1);
    int pumps = 0;
    for (BRANCH* r : components())
        if (r->kind == 9996) {
            ++pumps;
            EXPECT_STREQ(r->component_name, "6x4-13 Split Case");
        }
    EXPECT_EQ(pumps, 1);
}

// The run script hands the demo to the program as an absolute host path; the program keeps it as
// the network to open at start-up.
TEST_F(DemoNetworks, TheRunScriptsArgumentBecomesTheStartupNetwork) {
    reset_shell_state();
    const std::string path = demo_path("COOLING.NET");
    const char* argv[] = {"pvn4", path.c_str()};
    parse_command_line(2, argv);
    EXPECT_EQ(Shell.StartupNetwork, path);
    reset_shell_state();
}

// The shipped networks are the same whichever machine built them: their trailer names the program
// folder of an installation, never the folder they were generated in.
TEST_F(DemoNetworks, ShippedNetworksNameNoFolderOfTheBuildMachine) {
    const std::string install(PVN_TEST_INSTALL_DIR);
    const std::string build_tree = std::filesystem::path(install).parent_path().parent_path().string();
    int seen = 0;
    for (const char* folder : {"DEMO", "TRAINING"}) {
        for (const auto& entry : std::filesystem::directory_iterator(install + folder)) {
            if (entry.path().extension() != ".NET") continue;
            ++seen;
            const auto bytes = plat::read_whole_file(entry.path().string());
            ASSERT_TRUE(bytes) << entry.path();
            const std::string text(bytes->begin(), bytes->end());
            EXPECT_NE(text.find("Program Directory:  C:\\PVN4\\\n"), std::string::npos) << entry.path();
            EXPECT_EQ(text.find(build_tree), std::string::npos) << entry.path();
        }
    }
    EXPECT_GE(seen, 6);
}

// Each demo ships solved: solved again by the method that solved it, the harness reports
// convergence, the flows balance at every junction and the pressures stay above zero.
TEST_F(DemoNetworks, EachShipsSolved) {
    for (const DemoCase& c : kDemos) {
        // The harness reads the file into the open workspace: empty it first.
        reset_network();
        reset_branch_cache();
        boxes->clear_log();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = run_netsolve(demo_path(c.file), c.method, 1, out);
        std::fclose(out);
        EXPECT_EQ(r.exit_code, 0) << c.file << ": " << r.message;
        // No box (not the "Not all input values were reached" one, nor the one about branches
        // with errors) and no branch drawn red.
        for (const auto& box : boxes->log()) ADD_FAILURE() << c.file << ": " << box.caption << ": " << box.text;
        for (NetworkElement* e : elements()) EXPECT_EQ(e->error_flag, 0) << c.file << " element " << e->number;
        for (NetworkElement* e : elements()) {
            if (e->kind > 2) continue;
            make_current(e->number);
            const BRANCH* h = &current_branch_head;
            EXPECT_GT(get_param(h, 26), 0.0) << c.file << " branch " << e->number;
            // The printed frictional pressure drop is the frictional head loss in psi.
            if (is_set(get_param(h, 44)) && is_set(get_param(h, 92)) && is_set(get_param(h, 3))) {
                EXPECT_NEAR(get_param(h, 44), get_param(h, 92) * get_param(h, 3) / 144.0,
                            1e-4 * std::fabs(get_param(h, 44)) + 1e-6)
                    << c.file << " branch " << e->number;
            }
        }
        for (NetworkElement* j : elements()) {
            if (j->kind < 3 || j->kind > 7) continue;
            double sum = 0, largest = 0;
            for (int leg = 0; leg < 4; ++leg) {
                const NetworkElement* b = j->links[leg] > 0 ? find_element_by_number(j->links[leg]) : nullptr;
                if (!b || b->kind > 2) continue;
                make_current(b->number);
                const double w = get_param(&current_branch_head, 13);
                if (!is_set(w)) {
                    ADD_FAILURE() << c.file << " branch " << b->number << " has no flow";
                    continue;
                }
                // Flow runs from legs 1 and 2 to legs 3 and 4 of a branch that is not reversed.
                const bool outlet_here = (b->links[2] == j->number || b->links[3] == j->number) != (b->reversed != 0);
                sum += outlet_here ? w : -w;
                largest = std::fmax(largest, std::fabs(w));
            }
            EXPECT_GT(largest, 0.0) << c.file << " junction " << j->number;
            EXPECT_LE(std::fabs(sum), 1e-4 * largest) << c.file << " junction " << j->number;
        }
    }
}

}  // namespace

namespace {

// Each demo branch calculates alone between end pressures that its place in the network gives it,
// at the velocities its service is designed for: the branch data are sound whatever the network
// solver makes of them. The pump branch delivers about 1,100 gpm against 70 psia.
TEST_F(DemoNetworks, EachBranchCalculatesAloneAtItsDesignVelocity) {
    struct Case {
        const char* file;
        int32_t branch;
        double inlet, outlet;        // psia
        double low, high;            // the fastest component's velocity, ft/s
    };
    const Case cases[] = {
        {"COOLING.NET", 1, 22.696, 70.0, 15.0, 35.0},     // 4 in pump outlet nozzle
        {"COOLING.NET", 6, 70.0, 64.696, 5.0, 12.0},       // a 4 in exchanger line
        {"STEAM.NET", 1, 164.696, 163.0, 60.0, 160.0},     // 6 in boiler outlet
        {"STEAM.NET", 4, 163.0, 158.696, 60.0, 160.0},     // a 3 in user
        {"AIR.NET", 9, 114.696, 109.696, 40.0, 120.0},     // a 1 in drop
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_network(demo_path(c.file))) << c.file;
        make_current(c.branch);
        // The branch's list alone, as a lone branch with both end pressures given.
        reset_network();
        Network.CurrentElement = 1;
        BRANCH* h = &current_branch_head;
        for (int id : {1, 26, 13, 14, 91}) set_param(h, id, kNotSet);
        give(h, 1, c.inlet);
        give(h, 26, c.outlet);
        if (h->fluid_type != 3) give(h, 91, c.inlet - c.outlet);
        propagate_branch_change(h, 1110);
        boxes->clear_log();
        calculate_branch(0, nullptr, 0, 0, 0);
        const double w = get_param(h, 13);
        ASSERT_TRUE(is_set(w)) << c.file << " " << c.branch;
        EXPECT_GT(w, 0.0) << c.file << " " << c.branch;
        double fastest = 0;
        for (BRANCH* r : components()) fastest = std::fmax(fastest, get_param(r, 15));
        EXPECT_GT(fastest, c.low) << c.file << " " << c.branch;
        EXPECT_LT(fastest, c.high) << c.file << " " << c.branch;
        for (const auto& box : boxes->log()) ADD_FAILURE() << c.file << " " << c.branch << ": " << box.text;
    }
}

}  // namespace

namespace {

// Built afresh, each demo either solves by a method, with its flows balanced and its given ends
// met, or the solution tells the user that it did not reach them: a method may fail on a
// network, it may not claim an answer it has not found (the Sequential method once ended on the
// cooling loop with its pump dry and the pump's given suction pressure missed, silently).
TEST_F(DemoNetworks, EveryMethodSolvesEachDemoOrSaysItDidNot) {
    const struct {
        const char* name;
        void (*build)();
    } demos[] = {{"cooling", build_cooling_demo}, {"steam", build_steam_demo}, {"air", build_air_demo}};
    for (const auto& d : demos)
        for (const auto& m : kSolutionMethods) {
            d.build();
            boxes->clear_log();
            std::FILE* out = std::tmpfile();
            const HarnessResult r = solve_loaded_network(m.method, out);
            std::fclose(out);
            bool told = false;
            for (const auto& box : boxes->log())
                told = told || box.text.find("Not all input values were reached") != std::string::npos;
            if (r.exit_code == 0) {
                const double imbalance = junction_flow_imbalance();
                ASSERT_TRUE(is_set(imbalance)) << d.name << ", " << m.name;
                EXPECT_LT(imbalance, 1e-4) << d.name << ", " << m.name;
            } else {
                EXPECT_TRUE(told) << d.name << ", " << m.name << ": did not converge without saying so";
            }
        }
}

}  // namespace

namespace {

// The solution derives its components in every pass and makes their texts where they are read.
// Each demo is opened with the texts of its sized components left empty (as a network written by
// another program may leave them) and solved: after the solution, the texts a dialog reads from a
// branch, and those of the network saved and opened again, are the ones the passes' descriptions
// left, component for component: the demo's own, but where the solution leaves others (below).
// The named components keep their names throughout.
TEST_F(DemoNetworks, TextsReadAfterASolutionAreTheOnesItsPassesMade) {
    using Texts = std::map<int32_t, std::vector<std::string>>;
    // The demos were described with the program's default specification current.
    load_shipped_pipe_specification();
    // A branch whose components the solution does not derive keeps the emptied texts; the
    // Sequential method leaves an air branch turned, described in the turned direction by the
    // bores it was given.
    struct Left {
        const char* what;
        int32_t branch;
        std::vector<std::string> texts;
    };
    const Left left[] = {
        {"COOLING.NET, Matrix", 9, {"", "", "", "", "", ""}},
        {"COOLING.NET, Sequential", 9, {"", "", "", "", "", ""}},
        {"STEAM.NET, Matrix", 1, {"", "", ""}},
        {"STEAM.NET, Sequential", 1, {"", "", ""}},
        {"AIR.NET, Matrix", 7, {"", ""}},
        {"AIR.NET, Sequential", 7, {"", ""}},
    };
    auto named_kind = [](int kind) { return kind == 1200 || kind == 1300 || (kind >= 9994 && kind <= 9999); };
    auto read_texts = [&]() {
        Texts texts;
        for (NetworkElement* e : elements()) {
            if (e->kind > 7) continue;
            make_current(e->number);
            for (BRANCH* r : components()) texts[e->number].push_back(get_param_text(r, 106));
        }
        return texts;
    };
    for (const DemoCase& c : kDemos)
        for (HarnessMethod method : {HarnessMethod::Matrix, HarnessMethod::Sequential}) {
            const std::string what = std::string(c.file) + (method == HarnessMethod::Matrix ? ", Matrix" : ", Sequential");
            ASSERT_TRUE(open_network(demo_path(c.file))) << what;
            Texts expected = read_texts();
            for (const Left& l : left)
                if (what == l.what) expected[l.branch] = l.texts;
            int emptied = 0;
            for (NetworkElement* e : elements()) {
                if (e->kind > 7) continue;
                make_current(e->number);
                for (BRANCH* r : components())
                    if (!named_kind(r->kind)) {
                        set_param_text(r, 106, "");
                        ++emptied;
                    }
                store_branch(e->number, 0);
            }
            ASSERT_GT(emptied, 0) << what;
            std::FILE* out = std::tmpfile();
            solve_loaded_network(method, out);
            std::fclose(out);
            EXPECT_EQ(read_texts(), expected) << what << ", read from the branches";
            const std::string saved = "C:\\PVN4TEMP\\TEXTS.NET";
            ASSERT_TRUE(save_network_file(0, 1, saved)) << what;
            ASSERT_TRUE(open_network(plat::to_host_path(saved))) << what;
            EXPECT_EQ(read_texts(), expected) << what << ", saved and opened again";
        }
}

}  // namespace
