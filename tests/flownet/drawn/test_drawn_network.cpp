// A tee network drawn from File New as the user draws it: branches and a tee placed by clicks on
// the network window, water given through the fluid marker's menu and its dialog. The fluid
// given at the supply's end must be the whole network's: every branch and every tee leg holds it.
// A test program of its own, so that no other test's solutions draw from the random sequence first.
#include "flownet/shell/commands_fixture.h"

#include "fluids/library.h"
#include "fluids/units.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"

#include "platform/msgbox.h"
#include "platform/seams.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_commands.h"
#include "dialogs/input_dialog.h"
#include "dialogs/library_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace shell_test;

namespace {

class DrawnNetworkTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        install_shell_services();
        for (const char* folder : {"UNITS", "PUMPS", "PIPES", "MATLS", "BITMAPS"})
            fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / folder, install_ / folder);
        load_unit_files();
        SolverControl.CalculationsEnabled = 1;
        SolverControl.StopRequest = 0;
        plat::seed_random(1);
    }

    static TR537& window() {
        TR537* w = network_window();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // One left click on the network window with a tool chosen (the tool box sets the mode).
    static void click(int mode, int x, int y) {
        TR537& w = window();
        if (mode >= 0) NetMode = mode;
        plat::click_mouse(w, {x, y});
        w.update();
    }

    // File New, then a supply branch, a tee with its branch leg down on the supply's right end, a
    // delivery branch on the tee's right leg and a vertical delivery on its bottom leg.
    static void draw_tee_network() {
        Network.CurrentElement = 0;
        CmFileNew();
        TR537& w = window();
        w.move(plat::Rect{0, 0, 640, 480});
        w.invalidate();
        w.update();
        click(1, 89, 79);
        click(4, 146, 92);
        click(1, 196, 92);
        click(2, 161, 151);
    }

    // Water at 85 F and 50 psia through the fluid marker: the fluid node set beside the supply's
    // free inlet end, a click on the marker, Water... from its menu, the two values typed into
    // the water dialog, Use.
    void give_water_at_supply() {
        const NetworkElement* supply = find_element_by_number(1);
        ASSERT_NE(supply, nullptr);
        const int ex = point_x(supply->end_points[0]) + end_width(), ey = point_y(supply->end_points[0]) + end_height();
        click(10, ex - 3, ey + 5);
        ASSERT_EQ(supply->fluid_state_defined, 1) << "no fluid node at the supply";
        const int32_t marker = element_view(find_element_by_number(1)).node_anchor;
        plat::PopupMenuScript menu({8001});
        plat::DialogScript script;
        script.add(15, [&script](plat::Dialog& d) {
            for (const auto& entry : {std::pair{kFirstValueButton, "85"}, std::pair{kFirstValueButton + 1, "50"}}) {
                const std::string text = entry.second;
                script.add(kDataInputResource, [text](plat::Dialog& v) {
                    v.control(202).put_text("");
                    plat::type_text(v.control(202), text);
                    v.press(plat::IDOK);
                    if (v.is_open()) v.press(plat::IDCANCEL);
                });
                d.press(entry.first);
            }
            d.press(1);   // Use
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
        click(8, point_x(marker) + 8, point_y(marker) + 8);
        EXPECT_EQ(menu.shown(), 1) << "the marker's menu did not show";
        ASSERT_FALSE(script.log().empty()) << "no water dialog";
        // The log lists the dialogs as they ended: the value dialogs inside first.
        EXPECT_EQ(script.log().back().resource_id, 15);
        EXPECT_EQ(script.log().back().result, 1) << "the water dialog was not ended by Use";
    }

    struct Held {
        std::string where, fluid;
        double code, density;
    };
    // The centre of an element's end (link 1 to 4) on the window.
    static std::pair<int, int> end_centre(int32_t n, int link) {
        const NetworkElement* e = find_element_by_number(n);
        return {point_x(e->end_points[link - 1]) + end_width(), point_y(e->end_points[link - 1]) + end_height()};
    }

    // The fluid each branch and each connected tee leg holds: its fluid file name, its fluid
    // state code and its density.
    static std::vector<Held> fluids_held() {
        std::vector<Held> out;
        auto held = [&](const std::string& where, const BRANCH* r) {
            out.push_back({where, get_ext_file_name_part(const_cast<BRANCH*>(r), 1), get_param(r, 114), get_param(r, 3)});
        };
        std::vector<std::pair<int32_t, int32_t>> elements;
        for_each_network_element([&](NetworkElement* e) {
            if (e->kind <= 7) elements.emplace_back(e->number, e->kind);
        });
        for (const auto& [n, kind] : elements) {
            Network.CurrentElement = 0;
            load_branch(n);
            if (kind <= 2) {
                held("branch " + std::to_string(n), &current_branch_head);
                continue;
            }
            const NetworkElement* tee = find_element_by_number(n);
            for (int k = 1; k <= 4; ++k)
                if (tee->links[k - 1] >= 0)
                    if (const BRANCH* item = branch_item(k))
                        held("tee leg " + std::to_string(k), item);
        }
        return out;
    }
};

}  // namespace

TEST_F(DrawnNetworkTest, WaterGivenAtTheSupplyReachesEveryBranchAndTeeLeg) {
    plat::MessageBoxScript boxes;
    draw_tee_network();
    ASSERT_EQ(Network.ElementCount, 4);
    give_water_at_supply();
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
    // Subcooled water is a liquid: the supply's fluid state code says so.
    Network.CurrentElement = 0;
    load_branch(1);
    EXPECT_EQ(get_param(&current_branch_head, 114), 3.0);
    const auto held = fluids_held();
    EXPECT_EQ(held.size(), 6u);
    // Water at 85 F: 62.17 lb/ft3 (published steam tables).
    for (const auto& h : held) {
        EXPECT_EQ(h.fluid, "WATER") << h.where;
        EXPECT_EQ(h.code, 3.0) << h.where;
        EXPECT_NEAR(h.density, 62.17, 0.02) << h.where;
    }
}

// With the water given, a click on a delivery's free end opens the node dialog of that end in the
// liquid form: the flow, temperature and pressure of the outlet, without the gas rows, each row
// named as the outlet's.
TEST_F(DrawnNetworkTest, TheDeliveryEndsOpenTheLiquidNodeDialogOfTheirOutlet) {
    plat::MessageBoxScript boxes;
    draw_tee_network();
    ASSERT_EQ(Network.ElementCount, 4);
    ASSERT_EQ(find_element_by_number(3)->links[1], 9999) << "the vertical delivery hangs from the tee";
    give_water_at_supply();
    std::vector<int> events;
    editor_seams().tour_event = [&](int e) { events.push_back(e); };
    struct EndCase {
        int32_t branch;
        int link;
        int outlet_event;
    };
    for (const EndCase& c : {EndCase{2, 3, 5002}, EndCase{3, 4, 5003}}) {
        events.clear();
        plat::DialogScript script;
        int resource = 0;
        std::vector<std::string> labels;
        script.add([&](plat::Dialog& d) {
            resource = d.resource_id();
            for (plat::Control* c : d.controls())
                if (c->kind() == plat::ControlKind::Static) labels.push_back(c->text());
            d.press(plat::IDCANCEL);
        });
        const auto [x, y] = end_centre(c.branch, c.link);
        click(8, x, y);
        EXPECT_EQ(resource, 83) << "branch " << c.branch;
        // Each row is named by the outlet value it holds.
        EXPECT_EQ(labels, (std::vector<std::string>{"Outlet Mass Flow Rate:", "Outlet Volumetric Flow Rate:",
                                                    "Outlet Velocity:", "Outlet Temperature:", "Outlet Pressure:"}))
            << "branch " << c.branch;
        EXPECT_NE(std::find(events.begin(), events.end(), c.outlet_event), events.end()) << "branch " << c.branch;
    }
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
}

// The given values typed into the node dialogs of the free ends are kept: the supply's pressure
// and each delivery's volumetric flow, with the mass flow the water's density gives. With
// calculations switched off nothing is solved: no end gets a pressure it was not given.
TEST_F(DrawnNetworkTest, GivenEndValuesTypedIntoTheNodeDialogsAreKept) {
    plat::MessageBoxScript boxes;
    draw_tee_network();
    give_water_at_supply();
    SolverControl.CalculationsEnabled = 0;
    struct Given {
        int32_t branch;
        int link, row, id;
        const char* text;
        double value;
    };
    const Given kGiven[] = {{1, 1, 4, 1, "64.7", 64.7}, {2, 3, 1, 39, "120", 120.0}, {3, 4, 1, 39, "80", 80.0}};
    for (const Given& g : kGiven) {
        plat::DialogScript script;
        script.add(83, [&script, g](plat::Dialog& d) {
            script.add(kDataInputResource, [g](plat::Dialog& v) {
                v.control(202).put_text("");
                plat::type_text(v.control(202), g.text);
                v.press(plat::IDOK);
                if (v.is_open()) v.press(plat::IDCANCEL);
            });
            d.press(kFirstValueButton + g.row);
            d.press(1);   // Use
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
        const auto [x, y] = end_centre(g.branch, g.link);
        click(8, x, y);
        ASSERT_FALSE(script.log().empty()) << "branch " << g.branch;
        EXPECT_EQ(script.log().back().result, 1) << "branch " << g.branch;
    }
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
    // 7.48052 US gallons per cubic foot, 60 minutes per hour.
    const double rho = 62.17;
    for (const Given& g : kGiven) {
        Network.CurrentElement = 0;
        load_branch(g.branch);
        const BRANCH* h = &current_branch_head;
        EXPECT_NEAR(get_param(h, g.id), g.value, 1e-3 * g.value) << "branch " << g.branch;
        EXPECT_EQ(h->status[g.id], kStatusGiven) << "branch " << g.branch;
        for (int id : {1, 26})
            if (id != g.id) EXPECT_FALSE(is_set(get_param(h, id))) << "branch " << g.branch << " solved: " << id;
        if (g.id == 39)
            EXPECT_NEAR(get_param(h, 38), g.value / 7.48052 * 60.0 * rho, 2e-3 * g.value / 7.48052 * 60.0 * rho)
                << "branch " << g.branch;
    }
}

// Values typed one after another into a branch's list are all kept: the check of each entry
// walks the network, and the list's earlier entries (not yet in the branch's working file until
// Use) stay. Use keeps both; Cancel none.
TEST_F(DrawnNetworkTest, EndValuesTypedIntoTheBranchListAreAllKept) {
    plat::MessageBoxScript boxes;
    draw_tee_network();
    give_water_at_supply();
    for (const int end_button : {1, 2}) {   // Use, then Cancel
        if (end_button == 2) {
            // Cleared again through the list's own entries, so that Cancel has something to drop.
            Network.CurrentElement = 0;
            load_branch(1);
            for (int id : {1, 14}) {
                set_param(&current_branch_head, id, kNotSet);
                current_branch_head.status[id] = kStatusNotSet;
            }
            store_branch(1, 0);
        }
        plat::DialogScript script;
        std::vector<std::pair<double, double>> shown;   // the flow and the pressure after each entry
        script.add(12, [&](plat::Dialog& d) {
            for (const auto& entry : {std::pair{kFirstValueButton + 8, "100"}, std::pair{kFirstValueButton + 10, "50"}}) {
                const std::string text = entry.second;
                script.add(kDataInputResource, [text](plat::Dialog& v) {
                    v.control(202).put_text("");
                    plat::type_text(v.control(202), text);
                    v.press(plat::IDOK);
                    if (v.is_open()) v.press(plat::IDCANCEL);
                });
                d.press(entry.first);
                shown.emplace_back(get_param(&current_branch_head, 14), get_param(&current_branch_head, 1));
            }
            d.press(end_button);
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
        const NetworkElement* e = find_element_by_number(1);
        const int x = point_x(element_view(e).symbol_anchor) + 10, y = point_y(element_view(e).symbol_anchor) + 10;
        click(8, x, y);
        if (shown.empty()) click(8, x, y);
        ASSERT_EQ(shown.size(), 2u) << "the branch's list did not open";
        EXPECT_NEAR(shown[1].first, 100.0, 1e-9) << "the flow was lost when the pressure was typed";
        EXPECT_NEAR(shown[1].second, 50.0, 1e-9);
        Network.CurrentElement = 0;
        load_branch(1);
        const BRANCH* h = &current_branch_head;
        if (end_button == 1) {
            EXPECT_EQ(h->status[14], kStatusGiven);
            EXPECT_NEAR(get_param(h, 14), 100.0, 1e-9);
            EXPECT_EQ(h->status[1], kStatusGiven);
            EXPECT_NEAR(get_param(h, 1), 50.0, 1e-9);
        } else {
            EXPECT_NE(h->status[14], kStatusGiven) << "Cancel kept the flow";
            EXPECT_NE(h->status[1], kStatusGiven) << "Cancel kept the pressure";
        }
    }
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
}

namespace {

// The slot of parameter id in the innermost data dialog.
int slot_of(int id) {
    const std::vector<int> ids = dialog_level_ids();
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}

// A value typed into the row of the innermost data dialog that holds parameter id: its value
// button, the one-line input, OK.
void type_into(plat::DialogScript& script, plat::Dialog& d, int id, const std::string& text) {
    const int slot = slot_of(id);
    ASSERT_GE(slot, 0) << "no row for parameter " << id;
    script.add(kDataInputResource, [text](plat::Dialog& v) {
        v.control(202).put_text("");
        plat::type_text(v.control(202), text);
        v.press(plat::IDOK);
        if (v.is_open()) v.press(plat::IDCANCEL);
    });
    d.press(kFirstValueButton + slot);
}

// What the row of parameter id shows.
std::string shown_in(plat::Dialog& d, int id) {
    const int slot = slot_of(id);
    return slot < 0 ? std::string("(no row)") : d.control(kFirstValueButton + slot).get_text();
}

}  // namespace

// A lone branch as a new user draws it: water given at its inlet, a pipe added through the list's
// Add (the list then highlights the pipe), then the flow and the inlet pressure typed into the
// list. Each value stays in sight as typed, and Use keeps both; the branch keeps its pipe and
// its water. With the branch files in the cache and on disk (the -F option).
class LoneBranchListTest : public DrawnNetworkTest, public testing::WithParamInterface<int> {};

TEST_P(LoneBranchListTest, EndValuesTypedAfterAddingAPipeAreShownAndKept) {
    // The component library as the program lists it at start.
    for (const char* folder : {"LIBRARY", "FLIBRARY", "PLIBRARY", "SLIBRARY"})
        fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / folder, install_ / folder);
    build_component_categories();
    {
        BranchFiles.BranchCacheOn = GetParam();
        plat::MessageBoxScript boxes;
        Network.CurrentElement = 0;
        CmFileNew();
        window().move(plat::Rect{0, 0, 640, 480});
        window().invalidate();
        window().update();
        click(1, 89, 79);
        ASSERT_EQ(Network.ElementCount, 1);
        give_water_at_supply();
        plat::DialogScript script;
        std::vector<std::pair<std::string, std::string>> shown;   // the flow and the pressure after each entry
        int list_result = 0;
        script.add(12, [&](plat::Dialog& d) {
            script.add(kComponentCategoriesResource, [](plat::Dialog& c) {
                for (int i = 0; i < c.control(102).item_count(); ++i)
                    if (c.control(102).item_text(i).starts_with("Pipes")) c.control(102).choose_item(i);
                c.press(plat::IDOK);
            });
            script.add(kComponentsResource, [](plat::Dialog& c) { c.press(plat::IDOK); });   // the pipe
            script.add([&script](plat::Dialog& p) {
                type_into(script, p, 11, "3.068");   // inside diameter, in
                type_into(script, p, 80, "100");     // length, ft
                p.press(1);                          // Use
                if (p.is_open()) p.press(plat::IDCANCEL);
            });
            d.press(input_command::kAdd);
            for (const auto& [id, text] : {std::pair{14, "100"}, std::pair{1, "50"}}) {
                type_into(script, d, id, text);
                shown.emplace_back(shown_in(d, 14), shown_in(d, 1));
            }
            d.press(1);   // Use
            list_result = d.is_open() ? 0 : 1;
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
        const NetworkElement* e = find_element_by_number(1);
        const int x = point_x(element_view(e).symbol_anchor) + 10, y = point_y(element_view(e).symbol_anchor) + 10;
        click(8, x, y);
        if (shown.empty()) click(8, x, y);
        for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
        ASSERT_EQ(shown.size(), 2u) << "the branch's list did not open";
        EXPECT_EQ(std::strtod(shown[0].first.c_str(), nullptr), 100.0) << "the typed flow vanished: " << shown[0].first;
        EXPECT_EQ(std::strtod(shown[1].first.c_str(), nullptr), 100.0) << "the flow vanished when the pressure was typed";
        EXPECT_EQ(std::strtod(shown[1].second.c_str(), nullptr), 50.0) << "the typed pressure vanished: " << shown[1].second;
        EXPECT_EQ(list_result, 1) << "Use did not close the list";
        Network.CurrentElement = 0;
        load_branch(1);
        const BRANCH* h = &current_branch_head;
        ASSERT_NE(h->next, nullptr) << "the branch lost its components";
        EXPECT_NEAR(get_param(h->next, 11), 3.068, 1e-6) << "no pipe in the branch";
        EXPECT_NEAR(get_param(h->next, 80), 100.0, 1e-6);
        EXPECT_EQ(get_param(h, 114), 3.0) << "the branch lost its water";
        EXPECT_EQ(h->status[14], kStatusGiven);
        EXPECT_NEAR(get_param(h, 14), 100.0, 1e-9);
        EXPECT_EQ(h->status[1], kStatusGiven);
        EXPECT_NEAR(get_param(h, 1), 50.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(BranchFiles, LoneBranchListTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& i) { return i.param ? "InTheCache" : "OnDisk"; });
