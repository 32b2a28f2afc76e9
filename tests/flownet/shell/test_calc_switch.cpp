// The calculation switch on the control bar: its picture says on or off, a running calculation
// shows the stop picture and marks itself running, and switching on calculates the branches the
// user has given end pressures; R turns the highlighted branch round.
#include "commands_fixture.h"

#include "shell/branch_commands.h"
#include "shell/calc_switch.h"
#include "shell/startup.h"
#include "fluids/units.h"

#include <cmath>
#include "shell/file_commands.h"
#include "shell/view_keys.h"
#include "model/network_services.h"
#include "model/settings.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"

using namespace shell_test;

namespace {

using CalcSwitchTest = CommandsTest;

TEST_F(CalcSwitchTest, TheSwitchShowsItsStateAndARunningCalculationItsStopPicture) {
    link_shipped_pictures();
    // The program's own services and the unit tables its calculations convert through, as at start.
    install_shell_services();
    fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "UNITS", install_ / "UNITS");
    load_unit_files();
    // The frame again, now that its button pictures are there, wide enough to show the switch.
    destroy_main_window();
    init_main_window();
    main_frame()->move(plat::Rect{0, 0, 1600, 500});
    plat::ToolBar& bar = main_frame()->tool_bar();
    EXPECT_EQ(bar.button_picture(1086), "#915");

    // A network as the user leaves it, opened, with its results not yet worked out.
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    {
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    ASSERT_EQ(Network.ElementCount, 2);

    // Off: the picture changes and nothing is calculated.
    main_frame()->send_command(1086);
    EXPECT_EQ(SolverControl.CalculationsEnabled, 0);
    EXPECT_EQ(bar.button_picture(1086), "#916");
    EXPECT_FALSE(Shell.CalculationRunning);

    // On: the branches with given end pressures are calculated; while the calculation runs the
    // switch shows the stop picture and the program knows a calculation runs.
    std::vector<std::pair<bool, std::string>> seen;
    auto& seam = solver_seams().solve_buttons_swapped;
    const auto shell_seam = seam;
    seam = [&](bool running) {
        shell_seam(running);
        seen.emplace_back(Shell.CalculationRunning, bar.button_picture(1086));
    };
    main_frame()->send_command(1091);
    EXPECT_EQ(SolverControl.CalculationsEnabled, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (std::pair<bool, std::string>{true, "#60"}));
    EXPECT_EQ(seen.back(), (std::pair<bool, std::string>{false, "#915"}));
    EXPECT_FALSE(Shell.CalculationRunning);
    EXPECT_EQ(bar.button_picture(1086), "#915");
    // The supply branch, given its inlet pressure, now carries an outlet pressure between the
    // two given ends, the one the delivery starts from, and both carry the same flow.
    Network.CurrentElement = 0;
    load_branch(1);
    const double supply_out = get_param(&current_branch_head, 26), supply_flow = get_param(&current_branch_head, 13);
    Network.CurrentElement = 0;
    load_branch(2);
    EXPECT_GT(supply_out, 50.0);
    EXPECT_LT(supply_out, 100.0);
    EXPECT_NEAR(get_param(&current_branch_head, 1), supply_out, 1e-3);
    EXPECT_NEAR(get_param(&current_branch_head, 13), supply_flow, 1e-3 * std::fabs(supply_flow));
    EXPECT_GT(supply_flow, 0.0);

    // A click on the stop picture while a calculation runs switches off and asks it to stop.
    seam = [&](bool running) {
        shell_seam(running);
        if (running) main_frame()->send_command(1086);
    };
    Network.CurrentElement = 0;
    load_branch(1);
    calculate_current_branch();
    EXPECT_EQ(SolverControl.CalculationsEnabled, 0);
    EXPECT_FALSE(Shell.CalculationRunning);
    EXPECT_EQ(bar.button_picture(1086), "#916");

    const std::string png = (fs::path(PVN_BINARY_DIR) / "screenshots" / "calc_switch_off.png").string();
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(main_frame()->grab_to_png(png));
}

// A supply at 150 psia to a tee whose two deliveries end at 60 and 70 psia: the second
// delivery's end pressure as the node dialog takes it, or given plainly.
int32_t save_tee_network(const std::string& path) {
    begin_built_network();
    add_junction(5, 1, 1);
    int32_t last = 0;
    auto add = [&](const char* name, double length, int col, int row, Heading h, double inlet, double outlet) {
        BranchSpec b;
        b.name = name;
        b.fluid = water_fluid(60.0, 100.0);
        b.components = {pipe(6.065, length)};
        b.inlet_pressure = inlet;
        b.outlet_pressure = outlet;
        last = add_branch(b, col, row, h);
    };
    add("SUPPLY", 200, 0, 1, Heading::East, 150.0, kNotSet);
    add("OUT 1", 300, 1, 0, Heading::North, kNotSet, 60.0);
    add("OUT 2", 150, 1, 2, Heading::South, kNotSet, 70.0);
    join_adjacent_elements();
    EXPECT_TRUE(save_network_file(0, 0, path));
    return last;
}

// A pressure given at a free end through the node dialog is met by the flow at that end: the
// switch steers that flow until the solved end pressure is the given one, by every method.
TEST_F(CalcSwitchTest, SwitchingOnAdjustsTheFlowAtAGivenNodePressure) {
    install_shell_services();
    fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "UNITS", install_ / "UNITS");
    load_unit_files();
    const int32_t out2 = save_tee_network("C:\\NETS\\TEE.NET");
    // The working files in the branch-file cache, as a run without -F keeps them: every round
    // writes them all.
    Shell.BranchFileCacheOn = 1;
    BranchFiles.BranchCacheOn = 1;
    const auto open_network = [] {
        reset_view(1);
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\TEE.NET");
        load_or_merge_file(0);
        ASSERT_EQ(Network.ElementCount, 4);
    };
    const auto branch_value = [](int32_t n, int id) {
        Network.CurrentElement = 0;
        load_branch(n);
        return get_param(&current_branch_head, id);
    };
    const auto switch_on = [] {
        SolverControl.CalculationsEnabled = 0;
        main_frame()->send_command(1086);
        ASSERT_EQ(SolverControl.CalculationsEnabled, 1);
    };
    const std::pair<const char*, uint32_t> methods[] = {
        {"sequential", 0u}, {"single loop", kOptionSingleLoopMethod}, {"matrix", kOptionMatrixMethod}};
    const uint32_t options = ProgramSettings.ProgramOptions & ~(kOptionSingleLoopMethod | kOptionMatrixMethod);
    for (const auto& [name, method] : methods) {
        ProgramSettings.ProgramOptions = options | method;
        // The same network with the delivery's end pressure given plainly: the flow it carries.
        open_network();
        switch_on();
        const double flow = branch_value(out2, 13), supply = branch_value(1, 13);
        ASSERT_GT(flow, 1000.0) << name;

        // The user gives that end's pressure in the node dialog, as the dialog leaves it: the
        // pressure given, no flow, the end registered with the pressure.
        open_network();
        Network.CurrentElement = 0;
        load_branch(out2);
        BRANCH* head = &current_branch_head;
        ASSERT_EQ(head->status[26], kStatusGiven);
        ASSERT_TRUE(add_specified_value(out2, 1, static_cast<float>(get_param(head, 36)),
                                        static_cast<float>(get_param(head, 26)), static_cast<float>(get_param(head, 38))));
        switch_on();
        ASSERT_EQ(SpecifiedNodeValues.size(), 1u) << name;
        EXPECT_NEAR(SpecifiedNodeValues[0].values[2], flow, 5e-3 * flow) << name;
        EXPECT_NEAR(SpecifiedNodeValues[0].solved_pressure, 70.0, 0.07) << name;
        EXPECT_NEAR(branch_value(out2, 13), flow, 5e-3 * flow) << name;
        EXPECT_NEAR(branch_value(1, 13), supply, 5e-3 * supply) << name;
        // The working file holds the given pressure again, as the user gave it.
        EXPECT_DOUBLE_EQ(branch_value(out2, 26), 70.0) << name;
        SpecifiedNodeValues.clear();
    }
    ProgramSettings.ProgramOptions = options;
}

TEST_F(CalcSwitchTest, RTurnsTheHighlightedBranchRound) {
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    {
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    // Nothing highlighted: R does nothing.
    reverse_highlighted_branch();
    EXPECT_EQ(find_element_by_number(2)->reversed, 0);
    EXPECT_EQ(BranchFiles.NetworkModified, 0);

    // The two branches are joined end to end: they are one chain, and the chain turns.
    set_highlighted_branch(2);
    EXPECT_EQ(network_key_command('r', false), 1064);
    main_frame()->send_command(1064);
    EXPECT_EQ(find_element_by_number(2)->reversed, 1);
    EXPECT_EQ(find_element_by_number(1)->reversed, 1);
    EXPECT_EQ(BranchFiles.NetworkModified, 1);
    // The working files hold the turned lists: each component is passed the other way.
    for (int32_t n : {1, 2}) {
        Network.CurrentElement = 0;
        load_branch(n);
        ASSERT_NE(current_branch_head.next, &current_branch_head);
        EXPECT_EQ(current_branch_head.next->reverse_flow, 1) << n;
    }
    // A branch standing apart turns alone.
    save_two_branch_network("C:\\NETS\\Y.NET", true);
    reset_view(1);
    {
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\Y.NET");
        load_or_merge_file(0);
    }
    set_highlighted_branch(3);
    main_frame()->send_command(1064);
    EXPECT_EQ(find_element_by_number(3)->reversed, 1);
    EXPECT_EQ(find_element_by_number(1)->reversed, 0);
    EXPECT_EQ(find_element_by_number(2)->reversed, 0);
}

}  // namespace
