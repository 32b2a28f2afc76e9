// The shipped cooling-water loop as a user meets it: opened from its file, a pipe of it changed in
// its data dialog (or nothing changed) and the network solved again by the program's own
// calculation. The solution must converge to the network's answer, checked against figures worked
// out here: the flows balance at every junction, the given end pressures hold, and the plain 6-in
// pipe's pressure drop is the Darcy-Weisbach loss with Colebrook's friction factor for its flow.
// A test program of its own, so that no other test's solutions draw from the random sequence first.
#include "flownet/shell/commands_fixture.h"

#include "calc/branch_change.h"
#include "calc/derive.h"
#include "fluids/units.h"
#include "shell/branch_commands.h"
#include "shell/calc_switch.h"
#include "shell/file_commands.h"
#include "shell/startup.h"
#include "shell/view_keys.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"

#include "platform/common_dialogs.h"
#include "platform/msgbox.h"
#include "platform/seams.h"

#include <cmath>
#include <map>

using namespace shell_test;

namespace {

struct Solved {
    double inlet = 0, outlet = 0, flow = 0;
};

class ReopenedNetworkTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        install_shell_services();
        for (const char* folder : {"UNITS", "PUMPS", "PIPES", "MATLS"})
            fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / folder, install_ / folder);
        load_unit_files();
        SolverControl.CalculationsEnabled = 1;
        SolverControl.StopRequest = 0;
        // The Single Loop method's searches draw random numbers: the sequence netsolve starts from.
        plat::seed_random(1);
        fs::copy_file(fs::path(PVN_TEST_INSTALL_DIR) / "DEMO" / "COOLING.NET", host("C:\\NETS\\COOLING.NET"));
    }

    // File, Open as the user picks it, with calculations on.
    static void open_cooling() {
        reset_view(1);
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\COOLING.NET");
        load_or_merge_file(0);
        ASSERT_EQ(Network.ElementCount, 13);
    }

    static std::map<int32_t, Solved> solved_branches() {
        std::vector<int32_t> branches;
        for_each_network_element([&](NetworkElement* e) {
            if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
        });
        std::map<int32_t, Solved> out;
        for (int32_t n : branches) {
            Network.CurrentElement = 0;
            load_branch(n);
            const BRANCH* h = &current_branch_head;
            out[n] = {get_param(h, 1), get_param(h, 26), get_param(h, 13)};
        }
        return out;
    }

    // The branch's first pipe given a new inside diameter as its data dialog leaves it (Edit on
    // the pipe, the diameter typed, Use): the pipe changed, the branch stored, the change carried
    // over the network and the network calculated from that branch.
    static void give_pipe_diameter(int32_t branch, double inches) {
        set_highlighted_branch(branch);
        switch_current_branch(branch, 1);
        BRANCH* pipe = current_branch_head.next;
        ASSERT_NE(pipe, nullptr);
        ASSERT_EQ(pipe->kind, 100);
        set_param(pipe, 11, inches);
        pipe->status[11] = kStatusGiven;
        derive_dependent_parameters(pipe, 11, 0);
        store_branch(Network.CurrentElement);
        apply_branch_change(&current_branch_head, 113);
        calculate_current_branch();
    }

    // The k-th pipe (from 1) of the branch given a new inside diameter and length through its data
    // dialog, as give_pipe_diameter does for the first; the boxes shown are returned.
    static std::vector<std::string> give_pipe(int32_t branch, int k, double inches, double feet) {
        set_highlighted_branch(branch);
        switch_current_branch(branch, 1);
        BRANCH* pipe = current_branch_head.next;
        for (int seen = 0; pipe && pipe != &current_branch_head; pipe = pipe->next)
            if (pipe->kind == 100 && ++seen == k) break;
        EXPECT_TRUE(pipe && pipe->kind == 100);
        if (!pipe || pipe->kind != 100) return {};
        set_param(pipe, 11, inches);
        pipe->status[11] = kStatusGiven;
        derive_dependent_parameters(pipe, 11, 0);
        set_param(pipe, 80, feet);
        pipe->status[80] = kStatusGiven;
        derive_dependent_parameters(pipe, 80, 0);
        store_branch(Network.CurrentElement);
        plat::MessageBoxScript boxes;
        apply_branch_change(&current_branch_head, 113);
        calculate_current_branch();
        std::vector<std::string> shown;
        for (const auto& b : boxes.log()) shown.push_back(b.caption + ": " + b.text);
        return shown;
    }

    static void use_method(uint32_t option) {
        ProgramSettings.ProgramOptions &= ~(kOptionSingleLoopMethod | kOptionMatrixMethod);
        ProgramSettings.ProgramOptions |= option;
    }
};

// Water at 85 F in a 6-in schedule 40 pipe (6.065 in, roughness 0.00015 ft): the Darcy-Weisbach
// pressure drop in psi of a run of `length_ft` for a mass flow in lb/hr, with the friction factor
// by Colebrook's equation (62.17 lb/ft3, 0.807 cP).
double colebrook_drop_psi(double flow_lb_hr, double length_ft) {
    const double d = 6.065 / 12.0, area = M_PI * d * d / 4.0, rho = 62.17, mu = 0.807 * 6.7197e-4;   // lb/(ft s)
    const double v = flow_lb_hr / 3600.0 / rho / area;
    const double re = rho * v * d / mu;
    double f = 0.02;
    for (int i = 0; i < 100; ++i) {
        const double x = -2.0 * std::log10(0.00015 / d / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1.0 / (x * x);
    }
    return f * (length_ft / d) * rho * v * v / (2.0 * 32.174) / 144.0;
}

// What comes into each tee and cross leaves it; the pump takes water at the basin's 22.696 psia
// and each exchanger gets it at 64.696 psia; branch 5 is one 6-in pipe of 250 ft.
void expect_network_answer(const std::map<int32_t, Solved>& s, const std::string& what) {
    for (const auto& [n, b] : s) {
        EXPECT_TRUE(is_set(b.flow) && b.flow > 0) << what << ": branch " << n << " flow " << b.flow;
        EXPECT_TRUE(is_set(b.inlet) && is_set(b.outlet)) << what << ": branch " << n;
    }
    EXPECT_NEAR(s.at(1).inlet, 22.696, 1e-3 * 22.696) << what;
    for (int32_t n : {6, 7, 8, 9}) EXPECT_NEAR(s.at(n).outlet, 64.696, 1e-3 * 64.696) << what << ": branch " << n;
    // Tee A takes the pump's flow to headers 2 and 3; tee B takes header 2 to header 4 and E-101;
    // tee C takes header 3 to header 5 and E-102; cross D takes headers 4 and 5 to E-103, E-104.
    const struct {
        const char* name;
        std::vector<int32_t> in, out;
    } junctions[] = {{"A", {1}, {2, 3}}, {"B", {2}, {4, 6}}, {"C", {3}, {5, 7}}, {"D", {4, 5}, {8, 9}}};
    for (const auto& j : junctions) {
        double in = 0, out = 0;
        for (int32_t n : j.in) in += s.at(n).flow;
        for (int32_t n : j.out) out += s.at(n).flow;
        EXPECT_NEAR(in, out, 1e-3 * in) << what << ": junction " << j.name;
    }
    const double drop = colebrook_drop_psi(s.at(5).flow, 250.0);
    EXPECT_NEAR(s.at(5).inlet - s.at(5).outlet, drop, 0.005 * drop) << what;
}

}  // namespace

// The shipped network holds its solution: the checks hold on it as opened.
TEST_F(ReopenedNetworkTest, TheShippedSolutionIsTheNetworksAnswer) {
    open_cooling();
    expect_network_answer(solved_branches(), "as shipped");
}

// The 8-in header widened to 8.125 in (schedule 20) through its data dialog: the network is solved
// again to convergence, the header carries more than before, and the answer holds. With
// calculations switched off and on again and nothing changed, the solution stays as it was.
// The file brings its own solution method (the Single Loop method); the Matrix method, chosen
// after the file is opened, is checked too. (The Sequential method does not solve this loop, from
// its shipped solution nor from nothing: see below.)
TEST_F(ReopenedNetworkTest, AChangedPipeOrARecalculationSolvesTheNetworkAgain) {
    // The working files in the branch-file cache, as the program keeps them unless started with -F.
    Shell.BranchFileCacheOn = 1;
    BranchFiles.BranchCacheOn = 1;
    const struct {
        const char* name;
        bool chosen;
        uint32_t option;
    } methods[] = {{"the file's", false, 0u}, {"matrix", true, kOptionMatrixMethod}};
    for (const auto& [name, chosen, option] : methods) {
        const std::string what = name;
        const auto open = [chosen = chosen, option = option] {
            open_cooling();
            if (chosen) {
                ProgramSettings.ProgramOptions &= ~(kOptionSingleLoopMethod | kOptionMatrixMethod);
                ProgramSettings.ProgramOptions |= option;
            }
        };

        open();
        const auto before = solved_branches();
        {
            plat::MessageBoxScript boxes;
            give_pipe_diameter(2, 8.125);
            for (const auto& b : boxes.log()) ADD_FAILURE() << what << ": " << b.caption << ": " << b.text;
        }
        const auto after = solved_branches();
        expect_network_answer(after, what + ", wider header");
        EXPECT_GT(after.at(2).flow, before.at(2).flow * 1.005) << what;
        EXPECT_GT(after.at(1).flow, before.at(1).flow) << what;

        open();
        {
            plat::MessageBoxScript boxes;
            set_highlighted_branch(5);
            switch_current_branch(5, 1);
            SolverControl.CalculationsEnabled = 1;
            CmCalcSwitch();
            CmCalcSwitch();
            ASSERT_EQ(SolverControl.CalculationsEnabled, 1);
            for (const auto& b : boxes.log()) ADD_FAILURE() << what << ": " << b.caption << ": " << b.text;
        }
        const auto again = solved_branches();
        expect_network_answer(again, what + ", recalculated");
        for (const auto& [n, b] : before)
            EXPECT_NEAR(again.at(n).flow, b.flow, 1e-3 * b.flow) << what << ": branch " << n;
        set_highlighted_branch(0);
    }
}

// The widened header solved again from several random sequences (the program seeds its sequence
// from the clock, so any of them is what some user gets): now and then the Single Loop method
// corrects a loop chosen at random, which leaves the pump's supply path uncorrected for passes on
// end. Every run must end with the network's answer and no message. The Sequential method, whose
// search of the flow into the header at the cross once had the loop's closing mismatch to go by
// on its first trial only (that closure left the closing leg done for the rest of the search),
// solves it too.
TEST_F(ReopenedNetworkTest, TheWidenedHeaderSolvesWhateverTheRandomSequence) {
    Shell.BranchFileCacheOn = 1;
    BranchFiles.BranchCacheOn = 1;
    const struct {
        const char* name;
        uint32_t option;
    } methods[] = {{"single loop", kOptionSingleLoopMethod}, {"matrix", kOptionMatrixMethod}, {"sequential", 0u}};
#ifdef PVN_SANITIZE_UNDEFINED
    // The sanitizer build runs the solver some ten times slower: a few sequences there.
    const unsigned seeds[] = {2u, 3u, 20261216u};
#else
    const unsigned seeds[] = {2u, 3u, 6u, 8u, 9u, 11u, 12u, 4093u, 65537u, 20261216u};
#endif
    for (const auto& m : methods) {
        for (unsigned seed : seeds) {
            // The Sequential method's solution takes longest: one of the sequences.
            if (m.option == 0u && seed != 2u) continue;
            const std::string what = std::string(m.name) + ", seed " + std::to_string(seed);
            open_cooling();
            ProgramSettings.ProgramOptions &= ~(kOptionSingleLoopMethod | kOptionMatrixMethod);
            ProgramSettings.ProgramOptions |= m.option;
            plat::seed_random(seed);
            {
                plat::MessageBoxScript boxes;
                give_pipe_diameter(2, 8.125);
                for (const auto& b : boxes.log()) ADD_FAILURE() << what << ": " << b.caption << ": " << b.text;
            }
            expect_network_answer(solved_branches(), what);
        }
    }
}

// One program run solves one network after another. A calculation draws its random numbers from
// the program's seed afresh: the widened header solved by Single Loop first, and again after
// other calculations have drawn numbers of their own, takes the same passes to the same figures.
TEST_F(ReopenedNetworkTest, ASolutionDoesNotDependOnTheSolutionsBeforeIt) {
    Shell.BranchFileCacheOn = 1;
    BranchFiles.BranchCacheOn = 1;
    plat::seed_random(11);
    auto widen = [](uint32_t option) {
        open_cooling();
        ProgramSettings.ProgramOptions &= ~(kOptionSingleLoopMethod | kOptionMatrixMethod);
        ProgramSettings.ProgramOptions |= option;
        plat::MessageBoxScript boxes;
        give_pipe_diameter(2, 8.125);
        for (const auto& b : boxes.log()) ADD_FAILURE() << b.caption << ": " << b.text;
        return SolutionTables.total_passes;
    };
    for (uint32_t first : {kOptionSingleLoopMethod}) {
        const int32_t passes = widen(first);
        const auto alone = solved_branches();
        // Others in between: the shipped header recalculated by Single Loop (its random choices
        // draw numbers) and the widened one by Matrix.
        open_cooling();
        set_highlighted_branch(5);
        switch_current_branch(5, 1);
        {
            plat::MessageBoxScript boxes;
            CmCalcSwitch();
            CmCalcSwitch();
        }
        set_highlighted_branch(0);
        widen(kOptionMatrixMethod);
        EXPECT_EQ(widen(first), passes) << "method " << first;
        const auto after = solved_branches();
        for (const auto& [n, b] : alone) {
            EXPECT_EQ(after.at(n).flow, b.flow) << "method " << first << ", branch " << n;
            EXPECT_EQ(after.at(n).inlet, b.inlet) << "method " << first << ", branch " << n;
            EXPECT_EQ(after.at(n).outlet, b.outlet) << "method " << first << ", branch " << n;
        }
    }
}

// The sequence a user tried: a pipe of exchanger E-101 changed under each method in turn, then the
// network saved. Whatever each solution reached, the pump's suction pressure and the exchangers'
// outlet pressures stay as given, in the network and in the saved file; and the last solution is
// the one the same change gives when made straight after opening.
TEST_F(ReopenedNetworkTest, MethodsSwitchedAndAPipeChangedKeepTheGivenPressures) {
    Shell.BranchFileCacheOn = 1;
    BranchFiles.BranchCacheOn = 1;
    open_cooling();
    use_method(0u);
    const auto sequential = give_pipe(6, 2, 3.068, 100.0);
    use_method(kOptionSingleLoopMethod);
    const auto single_loop = give_pipe(6, 2, 3.068, 101.0);
    use_method(kOptionMatrixMethod);
    const auto matrix = give_pipe(6, 2, 3.068, 100.0);
    const int32_t passes = SolutionTables.total_passes;
    const auto last = solved_branches();
    for (const auto& shown : {sequential, single_loop, matrix})
        for (const std::string& box : shown) std::printf("  %s\n", box.c_str());

    plat::CommonDialogScript save;
    save.add_file("C:\\NETS\\COPY.NET");
    CmFileSaveAs();
    reset_view(1);
    plat::CommonDialogScript open;
    open.add_file("C:\\NETS\\COPY.NET");
    load_or_merge_file(0);
    ASSERT_EQ(Network.ElementCount, 13);
    const struct {
        int32_t branch;
        int id;
        double psia;
    } given[] = {{1, 1, 22.696}, {6, 26, 64.696}, {7, 26, 64.696}, {8, 26, 64.696}, {9, 26, 64.696}};
    for (const auto& g : given) {
        Network.CurrentElement = 0;
        load_branch(g.branch);
        EXPECT_EQ(current_branch_head.status[g.id], kStatusGiven) << "branch " << g.branch;
        EXPECT_NEAR(get_param(&current_branch_head, g.id), g.psia, 1e-4) << "branch " << g.branch;
    }

    // The same change straight after opening, by the Matrix method.
    open_cooling();
    use_method(kOptionMatrixMethod);
    give_pipe(6, 2, 3.068, 100.0);
    EXPECT_EQ(SolutionTables.total_passes, passes);
    for (const auto& [n, b] : solved_branches()) {
        EXPECT_NEAR(last.at(n).flow, b.flow, 1e-6 * b.flow) << "branch " << n;
        EXPECT_NEAR(last.at(n).outlet, b.outlet, 1e-6 * b.outlet) << "branch " << n;
    }
}
