// The current branch: what follows each load of a branch file, switching branches, the copy
// fallback, the flow-assumption check of older files, the empty workspace and the tools.
#include "commands_fixture.h"

#include "fluids/fluid_props.h"
#include "model/ext_file_name.h"
#include "model/settings.h"
#include "shell/file_commands.h"

#include <cstring>

using namespace shell_test;

namespace {

using CurrentBranchTest = CommandsTest;

// Writes the current branch as a version-3 file: the same records, the shorter trailer of that
// version (its descriptions only).
void write_version3_file(const std::string& path) {
    std::vector<uint8_t> bytes = branch_file_bytes();
    bytes.resize(bytes.size() - kBranchTrailerSize);
    bytes[0] = 3;
    bytes.resize(bytes.size() + kVersion3TrailerSize, 0);
    ASSERT_TRUE(plat::save_file_atomically(path, bytes));
}

}  // namespace

TEST_F(CurrentBranchTest, SwitchingWritesTheOldBranchAndLoadsTheNewOne) {
    make_lone_branch("FIVE");
    write_branch_file("C:\\WORK\\B0700005.000");
    make_lone_branch("THREE");
    Network.CurrentElement = 3;
    set_param(current_branch_head.next, 105, 42.0);   // an edit not yet in the working file
    Shell.BranchModified = 1;

    switch_current_branch(5, 1);
    EXPECT_EQ(Network.CurrentElement, 5);
    EXPECT_STREQ(get_param_text(&current_branch_head, 109), "FIVE");
    EXPECT_EQ(title(), "PV Gridvane [Branch - FIVE]");
    EXPECT_EQ(Shell.BranchModified, 0);
    EXPECT_EQ(BranchFiles.NetworkModified, 1) << "the changed branch marks the network changed";

    // A second switch to the current branch does nothing: the old file is not written again.
    fs::remove(host("C:\\WORK\\B0700003.000"));
    switch_current_branch(5, 1);
    switch_current_branch(0, 1);
    EXPECT_FALSE(on_disk("C:\\WORK\\B0700003.000"));
    EXPECT_EQ(Network.CurrentElement, 5);

    ASSERT_TRUE(read_branch_file_from_disk("C:\\WORK\\B0700005.000", 1));
    Network.CurrentElement = 0;
    switch_current_branch(3, 0);
    EXPECT_EQ(title(), "PV Gridvane [Branch - FIVE]") << "title 0 leaves the title";
}

TEST_F(CurrentBranchTest, ACopyThatIsMissingFallsBackToTheNearestLowerOne) {
    struct Case {
        const char* what;
        std::vector<int> copies_on_disk;
        const char* loaded;   // the branch name expected, nullptr: nothing loaded
    };
    const Case kCases[] = {
        {"only .001", {1}, "COPY1"},
        {".002 and .001", {1, 2}, "COPY2"},
        {"the named .003 itself", {1, 3}, "COPY3"},
        {"only .000", {0}, "COPY0"},
        {"none", {}, nullptr},
    };
    for (const Case& c : kCases) {
        for (int v = 0; v <= 3; ++v) fs::remove(host("C:\\WORK\\B0700009.00" + std::to_string(v)));
        for (int v : c.copies_on_disk) {
            make_lone_branch(("COPY" + std::to_string(v)).c_str());
            write_branch_file("C:\\WORK\\B0700009.00" + std::to_string(v));
        }
        make_lone_branch("UNCHANGED");
        load_branch_working_file(1, 3, 1, "C:\\WORK\\B0700009.003", 0, 1);
        EXPECT_STREQ(get_param_text(&current_branch_head, 109), c.loaded ? c.loaded : "UNCHANGED") << c.what;
    }
}

TEST_F(CurrentBranchTest, ABranchLoadedByItsFileTakesTheFileNameAndItsFluidCommand) {
    struct Case {
        const char* fluid;
        int code;
        int command, selection;
    };
    const Case kCases[] = {
        {"WATER", 3, 8001, -127}, {"CLIQUID", 2, 2801, 2},   {"OIL.FLD", 3, 2800, -127},
        {"CUSTOMGAS", 1, 2803, 1}, {"AIR.FLD", 0, 2802, -127}, {"", 3, 0, -127},
    };
    for (const Case& c : kCases) {
        reset_command_state();
        make_lone_branch("INSIDE");
        set_ext_file_name_part(&current_branch_head, 1, c.fluid);
        current_branch_head.fluid_type = static_cast<int16_t>(c.code);
        write_branch_file("C:\\DOCS\\FROMDISK.BCH");
        load_branch_working_file(1, 0, 2, "C:\\DOCS\\FROMDISK.BCH", 0, 1);
        EXPECT_EQ(CommandState.FluidCommand, c.command) << c.fluid;
        EXPECT_EQ(CommandState.FluidStateSelection, c.selection) << c.fluid;
        EXPECT_STREQ(get_param_text(&current_branch_head, 109), "FROMDISK") << c.fluid;
        EXPECT_EQ(Shell.CurrentFilePath, "C:\\DOCS\\FROMDISK.BCH");
        EXPECT_EQ(title(), "PV Gridvane [Branch - FROMDISK]");
    }
}

TEST_F(CurrentBranchTest, AnOlderGasBranchSetsTheFlowAssumption) {
    const std::string kWarning =
        "The currently set flow assumption does not match the branch that is being loaded.  The current flow "
        "assumption is being changed.";
    struct Case {
        const char* what;
        int version, code;
        double inlet, outlet;
        int assumption_before, assumption_after;
        bool warns;
    };
    const Case kCases[] = {
        {"falling temperature under isothermal flow", 3, 1, 100.0, 80.0, 0, 1, true},
        {"outlet-state gas, the same", 3, 2, 100.0, 80.0, 0, 1, true},
        {"equal temperatures under isothermal flow", 3, 1, 100.0, 100.0, 0, 0, false},
        {"equal temperatures under adiabatic flow", 3, 1, 100.0, 100.0, 1, 0, true},
        {"different temperatures under adiabatic flow", 3, 2, 100.0, 80.0, 1, 1, false},
        {"a liquid", 3, 3, 100.0, 80.0, 0, 0, false},
        {"no outlet temperature", 3, 1, 100.0, -127.0, 0, 0, false},
    };
    for (const Case& c : kCases) {
        make_lone_branch("GASLINE");
        BRANCH* head = &current_branch_head;
        head->fluid_type = static_cast<int16_t>(c.code);
        set_param(head, 0, c.inlet);
        set_param(head, 25, c.outlet);
        write_version3_file("C:\\DOCS\\GASLINE.BCH");
        ProgramSettings.gas_method = c.assumption_before;
        plat::MessageBoxScript boxes;
        load_branch_working_file(1, 0, 1, "C:\\DOCS\\GASLINE.BCH", 0, 1);
        EXPECT_EQ(current_branch_head.fluid_type, c.code) << c.what;
        // The end that carries the gas's state keeps its temperature.
        if (c.code == 2) EXPECT_EQ(get_param(&current_branch_head, 25), c.outlet) << c.what;
        else EXPECT_EQ(get_param(&current_branch_head, 0), c.inlet) << c.what;
        EXPECT_EQ(ProgramSettings.gas_method, c.assumption_after) << c.what;
        ASSERT_EQ(boxes.count(), c.warns ? 1u : 0u) << c.what;
        if (c.warns) {
            EXPECT_EQ(boxes.log()[0].text, kWarning);
            EXPECT_EQ(boxes.log()[0].caption, "Warning");
        }
    }
}

TEST_F(CurrentBranchTest, ResetViewEmptiesTheWorkspace) {
    save_two_branch_network("C:\\NETS\\X.NET");
    plat::CommonDialogScript files;
    files.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    ASSERT_EQ(Network.ElementCount, 2);
    set_highlighted_branch(2);
    ViewState.zoom_x = 300;
    reset_view(1);
    EXPECT_EQ(Network.ElementCount, 0);
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_EQ(highlighted_branch(), 0);
    EXPECT_EQ(ViewState.zoom_x, 500);
    EXPECT_EQ(Shell.DocumentFileName, "");
    EXPECT_EQ(title(), "PV Gridvane [No Name]");
}

TEST_F(CurrentBranchTest, ABoxFitsTheDrawingAreasAspect) {
    network_window()->move(plat::Rect{0, 0, 800, 400});
    const plat::Rect area = network_window()->client_rect();
    ASSERT_EQ(area.right - area.left, 800);
    ASSERT_EQ(area.bottom - area.top, 400);
    struct Case {
        int32_t width, height, a_after, b_after, width_after, height_after;
    };
    const Case kCases[] = {
        {100, 100, 25, 0, 100, 50},   // narrower than the area: the height shrinks
        {200, 100, 0, 0, 200, 100},   // the same ratio
        {400, 100, 0, 100, 200, 100}, // wider: the width shrinks
        {400, 50, 0, 150, 100, 50},
    };
    for (const Case& c : kCases) {
        int32_t a = 0, b = 0, w = c.width, h = c.height;
        fit_to_drawing_aspect(a, b, w, h);
        EXPECT_EQ(a, c.a_after) << c.width << "x" << c.height;
        EXPECT_EQ(b, c.b_after) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.width_after) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.height_after) << c.width << "x" << c.height;
    }
}

TEST_F(CurrentBranchTest, ToolsChooseWhatTheNextClickMakes) {
    // The cursors drawn at build time, as the installation holds them.
    link_shipped_pictures();
    auto shown = [] { return fs::path(network_window()->cursor().file()).filename().string(); };
    std::vector<int> events;
    command_seams().tour_event = [&](int e) { events.push_back(e); };
    struct Case {
        int command, mode, cursor;
        std::vector<int> events;
    };
    const Case kCases[] = {
        {1051, 1, 312, {2, 32}}, {1132, 2, 312, {2, 33}}, {1053, 3, 312, {26, 31}}, {1137, 7, 312, {30, 31}},
        {1060, 10, 312, {15}},   {1061, 11, 323, {}},     {1058, 8, 323, {}},
    };
    for (const Case& c : kCases) {
        events.clear();
        EXPECT_TRUE(select_tool(c.command));
        EXPECT_EQ(NetMode, c.mode) << c.command;
        EXPECT_EQ(tool_cursor(), c.cursor) << c.command << " (pointing keeps the cursor)";
        EXPECT_EQ(shown(), "CUR" + std::to_string(c.cursor) + ".CUR") << c.command;
        // The click lands where the cross hairs meet.
        EXPECT_EQ(network_window()->cursor().hot_spot(), (plat::Point{15, 15})) << c.command;
        EXPECT_EQ(events, c.events) << c.command;
    }
    EXPECT_TRUE(select_tool(1050));
    EXPECT_EQ(tool_cursor(), 312);
    EXPECT_EQ(shown(), "CUR312.CUR");
    EXPECT_EQ(NetMode, 8);
    Shell.BusyLevel = 2;
    EXPECT_TRUE(select_tool(1051));
    EXPECT_EQ(NetMode, 8) << "nothing while busy";
    Shell.BusyLevel = 0;
    EXPECT_FALSE(select_tool(1099));
}
