// The element commands on a network drawn as the editor leaves it: selecting the whole network
// as one block at any zoom, the friction of tees and crosses, a component's status and details,
// and the component pictures that follow a rotated branch.
#include "../demo/demo_fixture.h"

#include "dialogs/dialog_stack.h"
#include "dialogs/input_commands.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netbuild/network_builder.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/placement.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/command_seams.h"
#include "shell/current_component.h"
#include "shell/element_commands.h"
#include "shell/resources.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <filesystem>

#include "platform/winui_dialog.h"

namespace {

BranchSpec water_branch(const char* name, std::vector<ComponentSpec> components = {pipe(6.065, 10.0)}) {
    BranchSpec s;
    s.name = name;
    s.fluid = water_fluid(60.0, 100.0);
    s.components = std::move(components);
    return s;
}

class ElementCommands : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        reset_command_seams();
        register_pvn4_resources();
        NetWindow.SelectedElement = 0;
        ViewState.BlockMode = 0;
    }
    void TearDown() override {
        reset_command_seams();
        NetWindow.SelectedElement = 0;
        ViewState.BlockMode = 0;
        DemoTest::TearDown();
    }
    // A tee with a supply branch and two deliveries, joined as the editor joins them.
    int32_t tee_network() {
        begin_built_network();
        const int32_t tee = add_junction(3, 2, 2);
        BranchSpec s = water_branch("Supply", {pipe(6.065, 10.0), gate_valve(6.065)});
        s.inlet_pressure = 100.0;
        add_branch(s, 1, 2, Heading::East);
        BranchSpec d = water_branch("Delivery 1");
        d.volumetric_flow = 300.0;
        add_branch(d, 2, 1, Heading::North);
        d.name = "Delivery 2";
        d.volumetric_flow = 200.0;
        add_branch(d, 3, 2, Heading::East);
        join_adjacent_elements();
        return tee;
    }
    // The equivalent length (parameter 95) of each leg item of tee n.
    static std::vector<double> leg_lengths(int32_t n) {
        Network.CurrentElement = 0;
        load_branch(n);
        std::vector<double> v;
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next)
            v.push_back(get_param(r, 95));
        return v;
    }
    static bool friction_counted(int32_t n) {
        const std::vector<double> v = leg_lengths(n);
        return std::any_of(v.begin(), v.end(), [](double l) { return l > 1.0; });
    }
};

// Select all ends with the whole network as the selected block: the block's far corner closes on
// the last cell also when See All has zoomed in far beyond one pixel per world unit.
TEST_F(ElementCommands, SelectAllTakesTheWholeNetworkAtAnyZoom) {
    struct Case {
        int client_w, client_h;
    } cases[] = {{640, 450}, {1600, 1200}, {300, 200}};
    for (const Case& c : cases) {
        tee_network();
        ViewState.client_width = c.client_w;
        ViewState.client_height = c.client_h;
        ViewState.origin_x = 2000;   // the network out of sight at first
        ViewState.origin_y = 2000;
        ensure_network_visible();
        EXPECT_EQ(ViewState.BlockMode, 7) << c.client_w;
        const int ax = screen_to_world_x(point_x(EditorState.BlockCorner1));
        const int ay = screen_to_world_y(point_y(EditorState.BlockCorner1));
        const int bx = screen_to_world_x(point_x(EditorState.BlockCorner2));
        const int by = screen_to_world_y(point_y(EditorState.BlockCorner2));
        for (NetworkElement* e : elements()) {
            EXPECT_LE(ax, e->x) << c.client_w << " element " << e->number;
            EXPECT_LE(ay, e->y) << c.client_w << " element " << e->number;
            // The whole cell, to within the rounding of one pixel.
            EXPECT_GE(bx, e->x + 50 - 500 / ViewState.zoom_x - 2) << c.client_w << " zoom " << ViewState.zoom_x;
            EXPECT_GE(by, e->y + 45 - 500 / ViewState.zoom_y - 2) << c.client_w << " zoom " << ViewState.zoom_y;
        }
    }
}

// Ignoring friction for one tee makes its legs frictionless and leaves the others; including it
// again counts it; the all-tees commands act on every tee and cross.
TEST_F(ElementCommands, TeeFrictionForOneOrEveryTee) {
    const int32_t tee = tee_network();
    const int32_t cross = add_junction(7, 5, 5);
    ASSERT_TRUE(friction_counted(tee));
    ASSERT_TRUE(friction_counted(cross));

    NetWindow.SelectedElement = tee;
    BranchFiles.NetworkModified = 0;
    CmRecalc1090();
    EXPECT_FALSE(friction_counted(tee));
    EXPECT_TRUE(friction_counted(cross));
    EXPECT_EQ(NetWindow.SelectedElement, 0);
    EXPECT_EQ(BranchFiles.NetworkModified, 1);
    EXPECT_EQ(leg_lengths(tee).size(), 4u);

    NetWindow.SelectedElement = tee;
    CmRecalc1089();
    EXPECT_TRUE(friction_counted(tee));

    NetWindow.SelectedElement = 0;
    CmRecalc1362();
    EXPECT_FALSE(friction_counted(tee));
    EXPECT_FALSE(friction_counted(cross));
    CmRecalc1361();
    EXPECT_TRUE(friction_counted(tee));
    EXPECT_TRUE(friction_counted(cross));

    // Busy: nothing changes.
    Shell.BusyLevel = 2;
    CmRecalc1362();
    Shell.BusyLevel = 0;
    EXPECT_TRUE(friction_counted(tee));
}

// Status switches the current component: a running pump stops and a stopped one runs, a valve
// shuts and opens; the change is stored with the branch.
TEST_F(ElementCommands, StatusSwitchesTheCurrentComponent) {
    begin_built_network();
    BranchSpec s = water_branch("Pumped", {pipe(4.026, 20.0), catalogue_pump("FLAT3X2", 3.068, 2.067), gate_valve(2.067)});
    s.inlet_pressure = 50.0;
    s.volumetric_flow = 100.0;
    const int32_t n = add_branch(s, 1, 1, Heading::East);
    struct Case {
        int component;
        int param;   // 125 Pump Status, else the valve's opening
    } cases[] = {{2, 125}, {3, -1}};
    auto value = [](const BRANCH* c, int param) { return param > 0 ? get_param(c, param) : c->opening; };
    for (const Case& c : cases) {
        Network.CurrentElement = 0;
        load_branch(n);
        NetWindow.SelectedElement = n;
        select_component(c.component);
        const double before = value(CurrentComponent.component, c.param);
        CmRecalc1089();
        Network.CurrentElement = 0;
        load_branch(n);
        select_component(c.component);
        const double after = value(CurrentComponent.component, c.param);
        EXPECT_DOUBLE_EQ(after, before == 0.0 ? 100.0 : 0.0) << c.component;
        CmRecalc1089();
        Network.CurrentElement = 0;
        load_branch(n);
        select_component(c.component);
        EXPECT_DOUBLE_EQ(value(CurrentComponent.component, c.param), 100.0) << c.component;
    }
}

TEST_F(ElementCommands, DetailsShowTheComponentDialog) {
    tee_network();
    NetWindow.SelectedElement = 1;
    Network.CurrentElement = 0;
    load_branch(1);
    select_component(2);   // the gate valve, also the clicked tab of the strip
    input_command_seams().component_tab = [] { return 1; };
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/component_details.png";
    std::filesystem::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    plat::DialogScript script;
    int shown = 0;
    std::string title;
    script.add(7014, [&](plat::Dialog& d) {
        ++shown;
        title = d.text();
        EXPECT_TRUE(d.grab_to_png(png));
        d.press(plat::IDCANCEL);
    });
    const int depth = DialogStack.depth;
    CmRecalc1090();
    reset_input_command_seams();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(DialogStack.depth, depth);

    // The level it pushes: kind 9036 with the detail ids.
    int kind = 0;
    std::vector<int> ids;
    command_seams().run_data_dialog = [&](int, int k, const std::vector<int>& i) {
        kind = k;
        ids = i;
        return 2;
    };
    CmRecalc1090();
    EXPECT_EQ(kind, kComponentDetailsDialog);
    EXPECT_EQ(ids, (std::vector<int>{106, 81, 83, 95, 80, 11, 4, 5, 14, 15, 0, 1, 91, 36, 29, 30, 39, 40, 25, 26}));
}

// A lone branch turned back to horizontal runs the other way, and its component pictures turn
// with it (orientation 1 or 2 in every component); the branch that was current keeps what was
// changed in it in memory.
TEST_F(ElementCommands, RotationTurnsTheComponentPictures) {
    begin_built_network();
    const int32_t other = add_branch(water_branch("Other"), 5, 5, Heading::East);
    const int32_t lone = add_branch(water_branch("Lone", {pipe(6.065, 10.0), gate_valve(6.065)}), 1, 1, Heading::East);
    NetworkElement* e = find_element_by_number(lone);
    find_element_by_number(other)->fluid_state_defined = 0;
    e->fluid_state_defined = 0;
    for (int turn = 0; turn < 4; ++turn) {
        Network.CurrentElement = 0;
        load_branch(other);
        set_param(current_branch_head.next, 80, 123.0 + turn);   // changed, not stored yet
        const int32_t reversed = e->reversed;
        ASSERT_EQ(rotate_element(e, false), RotateResult::Rotated);
        EXPECT_EQ(Network.CurrentElement, other);
        EXPECT_DOUBLE_EQ(get_param(current_branch_head.next, 80), 123.0 + turn);
        if (e->kind == 1) {   // turned back from vertical: the direction flipped
            EXPECT_NE(e->reversed, reversed);
            const double orientation = reversed ? 1.0 : 2.0;
            Network.CurrentElement = 0;
            load_branch(lone);
            for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next)
                EXPECT_DOUBLE_EQ(r->symbol_values[0], orientation) << "turn " << turn;
        }
    }
}

// Delete removes the highlighted branch with its working file; the branch that was current keeps
// what was changed in it; with nothing highlighted the next click deletes.
TEST_F(ElementCommands, DeleteRemovesTheHighlightedBranch) {
    const int32_t tee = tee_network();
    (void)tee;
    Network.CurrentElement = 0;
    load_branch(1);
    set_param(current_branch_head.next, 80, 77.0);   // changed, not stored yet
    const int before = Network.ElementCount;
    NetWindow.SelectedElement = 3;
    CmDelete();
    EXPECT_EQ(Network.ElementCount, before - 1);
    EXPECT_EQ(find_element_by_number(3), nullptr);
    EXPECT_FALSE(working_file_exists(3));
    EXPECT_EQ(NetWindow.SelectedElement, 0);
    EXPECT_EQ(BranchFiles.NetworkModified, 1);
    Network.CurrentElement = 0;
    load_branch(1);
    EXPECT_DOUBLE_EQ(get_param(current_branch_head.next, 80), 77.0);

    NetMode = 8;
    CmDelete();
    EXPECT_EQ(NetMode, 13);
    EXPECT_EQ(Network.ElementCount, before - 1);
    NetMode = 8;
}

}  // namespace
