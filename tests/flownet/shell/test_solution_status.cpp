// The "Updating Solution ..." dialog of a network solution started while a data dialog is open:
// it shows the pass as a percentage, and the user's Stop (Esc or the switch) ends the solution
// with the network's files as they were before it, the dialog closed.
#include "commands_fixture.h"

#include "dialogs/dialog_stack.h"
#include "fluids/units.h"
#include "dialogs/status_dialog.h"
#include "shell/branch_commands.h"
#include "shell/file_commands.h"
#include "shell/startup.h"
#include "shell/view_keys.h"
#include "solver/connectivity.h"
#include "solver/progress.h"
#include "solver/solution_tables.h"

#include "platform/common_dialogs.h"

#include <array>
#include <vector>

using namespace shell_test;

namespace {

class SolutionStatusTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // The program's own services and the unit tables its calculations convert through.
        install_shell_services();
        fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "UNITS", install_ / "UNITS");
        load_unit_files();
        SolverControl.CalculationsEnabled = 1;
        SolverControl.StopRequest = 0;
    }
    // Two water branches joined end to end, as the editor leaves them, opened as a user does.
    static void open_two() {
        save_two_branch_network("C:\\NETS\\TWO.NET");
        reset_view(1);
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\TWO.NET");
        load_or_merge_file(0);
    }
    void TearDown() override {
        while (DialogStack.depth >= 0) pop_dialog_level();
        close_solution_status();
        reset_dialog_view_seams();
        CommandsTest::TearDown();
    }
};

// Every branch's mass flow and end pressures in the working files.
std::vector<double> branch_values() {
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
    });
    std::vector<double> v;
    for (int32_t n : branches) {
        Network.CurrentElement = 0;
        load_branch(n);
        for (int p : {1, 26, 13}) v.push_back(get_param(&current_branch_head, p));
    }
    return v;
}

// The supply branch calculated from its data dialog (open over the window), by the Sequential
// method.
void calculate_supply_from_its_dialog() {
    ProgramSettings.ProgramOptions &= ~(kOptionMatrixMethod | kOptionSingleLoopMethod);
    ASSERT_TRUE(push_dialog_level(9003, {1, 26, 13}));
    Network.CurrentElement = 0;
    load_branch(1);
    Network.CurrentElement = 1;
    calculate_current_branch();
}

}  // namespace

TEST_F(SolutionStatusTest, TheStatusDialogShowsEachPassOfTheSolution) {
    open_two();
    std::vector<int> shown;
    bool open_while_shown = true;
    dialog_view_seams().show_gauge = [&](int percent) {
        shown.push_back(percent);
        open_while_shown = open_while_shown && SolutionStatus.dialog != nullptr && SolutionStatus.progress >= 0;
    };
    calculate_supply_from_its_dialog();
    // Each pass starts at 0 and ends with its share of the iteration limit (pass x 100 / 80).
    std::vector<int> ends;
    for (int v : shown)
        if (v > 0) ends.push_back(v);
    ASSERT_GE(ends.size(), 2u) << "the solution takes passes";
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(ends[i], static_cast<int>((i + 1) * 100 / 80)) << i;
    EXPECT_TRUE(open_while_shown);
    EXPECT_EQ(SolutionStatus.dialog, nullptr) << "the dialog closes with the solution";
    EXPECT_EQ(SolutionStatus.progress, -1);
    // The solution reached the network's files.
    Network.CurrentElement = 0;
    load_branch(1);
    EXPECT_TRUE(is_set(get_param(&current_branch_head, 13)));
}

TEST_F(SolutionStatusTest, StopEndsTheSolutionWithTheNetworkAsItWas) {
    open_two();
    const std::vector<double> before = branch_values();
    // Stop, pressed while the dialog lets the window's messages through after the first pass.
    int passes = 0;
    dialog_view_seams().show_gauge = [&](int percent) {
        if (percent > 0 && ++passes == 1) request_stop();
    };
    plat::MessageBoxScript boxes;
    calculate_supply_from_its_dialog();
    EXPECT_EQ(passes, 1) << "no pass runs after the Stop";
    EXPECT_EQ(SolutionStatus.dialog, nullptr);
    EXPECT_EQ(SolverControl.SolveActive, 0);
    EXPECT_EQ(branch_values(), before) << "the trial passes never reach the working files";
    EXPECT_TRUE(boxes.with_caption("Error").empty()) << "a stopped solution is not reported as failed";
}

TEST_F(SolutionStatusTest, TheSolutionLetsTheWindowsMessagesThroughBetweenItsSteps) {
    open_two();
    // The solver pumps through the program's pump, which hands the window its waiting messages.
    const auto program_pump = solver_progress_seams().pump_messages;
    int solver_pumps = 0, window_pumps = 0;
    solver_progress_seams().pump_messages = [&](int tag) {
        ++solver_pumps;
        program_pump(tag);
    };
    dialog_view_seams().pump_messages = [&] { ++window_pumps; };
    calculate_supply_from_its_dialog();
    reset_solver_progress_seams();
    EXPECT_GT(solver_pumps, 0) << "the solution pumps between its steps";
    EXPECT_GE(window_pumps, solver_pumps) << "every pump of the solver reaches the window";
}
