// Journeys from an empty workspace: a new user follows the Getting Started pane to a solved
// branch, and draws, gives and solves a tee network.
#include "pvn4_desktop.h"

#include <cmath>
#include <tuple>

using namespace pvn_journey;

namespace {

class NewNetworkJourney : public DemoTest {};

// The pane's page number, shown in its top-right corner as "-n-": read back through the page's
// own instruction text is not possible from pixels, so the journey waits for the pane's picture
// to change after each step.
bool pane_changed(Desktop& desk, const Screenshot& before, const Geometry& pane) {
    const Screenshot now = desk.screenshot("pane_probe");
    for (int y = pane.y; y < pane.y + pane.height; y += 2)
        for (int x = pane.x; x < pane.x + pane.width; x += 2)
            if (!(now.pixel(x, y) == before.pixel(x, y))) return true;
    return false;
}

// Whether a field shows text: a few dark pixels in it.
bool has_text(const Screenshot& shot, const Geometry& field) {
    int dark = 0;
    for (int y = field.y; y < field.y + field.height; ++y)
        for (int x = field.x; x < field.x + field.width; ++x) {
            const Rgb p = shot.pixel(x, y);
            if (p.r + p.g + p.b < 240) ++dark;
        }
    return dark >= 6;
}

}  // namespace

// The Getting Started tour on the network that scripts/run opens (the demo COOLING.NET, with the
// pane shown as a new user first sees it), from Start to its last page: every page's instruction
// is done as it is written and the page turns by itself, or by Next where the page asks for it.
// File New closes the demo; the branch drawn, given water, a pipe and its end values is
// calculated, saved as the last page says, and its saved flow and pressure drop are
// Darcy-Weisbach's with Colebrook's friction factor.
TEST_F(NewNetworkJourney, TheGettingStartedTourCanBeFollowedAsWritten) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = desk.folder() / "COOLING.NET";
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / "COOLING.NET", cooling);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling, true));
    const Geometry g = pvn.geometry();
    const Geometry pane{g.x + 720, g.y + 70, 290, 120};   // the pane's text
    const Geometry screen{0, 0, desk.screen_width(), desk.screen_height()};
    const bool shown = Desktop::wait_for([&] {
        const Screenshot now = desk.screenshot("waiting_for_the_pane");
        return now.count_of(screen, Rgb{220, 252, 192}) == 0 && now.count_of(pane, Rgb{170, 194, 221}) > 1000;
    }, 60s);
    ASSERT_TRUE(shown) << "the splash did not close or the tour's pane did not show";
    desk.screenshot("tour_start");

    auto step = [&](const std::string& name, const std::function<void()>& act) {
        const Screenshot before = desk.screenshot(name + "_before");
        act();
        desk.settle();
        const bool turned = pane_changed(desk, before, pane);
        desk.screenshot(name + "_after");
        return turned;
    };
    // Start: the first step's page.
    ASSERT_TRUE(step("start", [&] { desk.click(g.x + 752, g.y + 717); })) << "Start did not turn the page";
    // Step 1: File, New, and Yes to closing the demo: an empty workspace.
    ASSERT_TRUE(step("step1", [&] { pvn.file_menu("n"); })) << "File New did not turn the page";
    ASSERT_FALSE(desk.windows("^Question$").empty()) << "no question whether to close the demo";
    desk.key("alt+y");
    ASSERT_TRUE(desk.wait_window_gone("^Question$"));
    EXPECT_NE(pvn.title().find("[No Name]"), std::string::npos) << pvn.title();
    // Step 2: pick the horizontal branch tool.
    ASSERT_TRUE(step("step2", [&] { desk.click(g.x + kToolX, g.y + kHorizontalBranchY); }));
    // Step 3: click in the drawing area. In a new workspace the branch takes the grid cell
    // beside the click: its left end's circle is at (+21, +35) from the click.
    const int bx = g.x + 250, by = g.y + 450;
    ASSERT_TRUE(step("step3", [&] { desk.click(bx, by); }));
    const int end_x = bx + 21, end_y = by + 35;
    EXPECT_EQ(desk.screenshot("branch").pixel(end_x, end_y), (Rgb{255, 255, 255})) << "no free end where expected";
    // Step 4: Insert, Fluid Node (the circle of the tool box), a click on the circle at the
    // branch's left end, a click on the marker, Water... from its menu, temperature and pressure,
    // Use.
    const Screenshot before4 = desk.screenshot("step4_before");
    desk.click(g.x + kToolX, g.y + kFluidNodeY);
    desk.settle();
    desk.click(end_x - 3, end_y + 5);
    desk.settle();
    desk.screenshot("marker");
    // The marker sits just below the end.
    desk.click(end_x - 1, end_y + 21);
    desk.screenshot("fluid_menu");
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water) << "the fluid marker's menu did not give the water dialog";
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "85"));   // Fluid Temperature
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "50"));   // Fluid Pressure
    desk.screenshot("water");
    pvn.press_in(*water, 0.304, 0.938);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    desk.settle();
    EXPECT_TRUE(pane_changed(desk, before4, pane)) << "the page of step 4 did not turn when the water dialog closed";
    desk.screenshot("step4_after");

    // Step 5: click the branch once, then again: its component list opens. The branch's symbol
    // is the middle of its cell.
    const int sx = end_x + 25, sy = end_y;
    desk.click(sx, sy);
    if (desk.windows("^Hardware Description").empty()) desk.click(sx, sy);
    auto hardware = pvn.dialog("^Hardware Description");
    ASSERT_TRUE(hardware) << "the second click did not open the component list";
    desk.screenshot("step5_after");
    // The list keeps left of the pane: the page can be read beside it.
    const auto placed = desk.geometry(*hardware);
    ASSERT_TRUE(placed);
    EXPECT_LE(placed->x + placed->width, pane.x) << "the component list covers the tour's page";
    // Step 6: Add opens the component categories.
    const auto hg = desk.geometry(*hardware);
    ASSERT_TRUE(hg);
    // The branch holds water: its list is the liquid form, with the branch's end values.
    pvn.press_in(*hardware, 0.670, 0.831);   // Add
    auto categories = desk.wait_window("^Component Categories$");
    ASSERT_TRUE(categories) << "Add did not open the component library";
    desk.screenshot("step6_after");
    // Still step 6: a pipe, its inside diameter and its length.
    desk.key("Return");   // Show Components, with Pipes, Conduit chosen
    ASSERT_TRUE(pvn.dialog("^Pipes")) << "no pipes";
    desk.key("Return");   // Select Component: the first, the pipe
    auto pipe = pvn.dialog("^Pipe/Tubing");
    ASSERT_TRUE(pipe) << "no pipe data";
    ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.271, "3.068"));   // Inside Diameter, in
    ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.428, "100"));     // Length, ft
    pvn.press_in(*pipe, 0.304, 0.955);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Pipe/Tubing")) << "the pipe was refused";
    desk.screenshot("step6_pipe");

    // Step 7: the branch's end values typed into its list, the flow first and then the pressure
    // at its inlet; each stays in its row; Use closes the list and turns the page.
    const Screenshot before7 = desk.screenshot("step7_before");
    const auto row = [&](double fy) {
        // The middle of a row's value field, where its text stands (clear of the focus frame).
        return Geometry{hg->x + static_cast<int>(0.34 * hg->width), hg->y + static_cast<int>(fy * hg->height) - 3,
                        static_cast<int>(0.06 * hg->width), 7};
    };
    constexpr double kFlowRow = 0.4195, kInletPressureRow = 0.495, kOutletPressureRow = 0.901;
    ASSERT_TRUE(pvn.enter_value(*hardware, 0.3705, kFlowRow, "150"));   // Inlet Volumetric Flow Rate, gpm
    EXPECT_TRUE(has_text(desk.screenshot("step7_flow"), row(kFlowRow))) << "the typed flow was dropped";
    ASSERT_TRUE(pvn.enter_value(*hardware, 0.3705, kInletPressureRow, "50"));   // Inlet Pressure, psia
    const Screenshot values = desk.screenshot("step7_values");
    EXPECT_TRUE(has_text(values, row(kFlowRow))) << "the flow was dropped when the pressure was typed";
    EXPECT_TRUE(has_text(values, row(kInletPressureRow))) << "the typed pressure was dropped";
    EXPECT_FALSE(has_text(values, row(kOutletPressureRow))) << "the outlet pressure is shown before Use";
    pvn.press_in(*hardware, 0.4345, 0.964);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description")) << "Use did not close the list";
    desk.settle();
    EXPECT_TRUE(pane_changed(desk, before7, pane)) << "the page of step 7 did not turn when the list closed";
    desk.screenshot("step7_after");

    // Step 8: the calculation switch pressed twice, off and on again: the branch is calculated and
    // its results drawn; Next.
    desk.click(g.x + 563, g.y + 38);
    desk.screenshot("step8_off");
    desk.click(g.x + 563, g.y + 38);
    desk.settle(120s);
    desk.screenshot("step8_calculated");
    if (!desk.windows("^Error$|^Warning$").empty()) {
        desk.screenshot("step8_message");
        ADD_FAILURE() << "the calculation showed a message";
        desk.key("Return");
    }
    ASSERT_TRUE(step("step8", [&] { desk.click(g.x + 888, g.y + 717); })) << "Next did not turn the page";
    // Step 9 asks for a printout and Next; the tour's last page names Save As in the File menu.
    ASSERT_TRUE(step("step9", [&] { desk.click(g.x + 888, g.y + 717); })) << "Next did not turn the page";
    // That is the last page: Next turns nothing any more.
    EXPECT_FALSE(step("last", [&] { desk.click(g.x + 888, g.y + 717); })) << "a page after the last";
    const auto saved = desk.folder() / "TOUR.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.screenshot("saved");
    desk.stop();

    // The saved branch against Darcy-Weisbach with Colebrook's friction factor. Water at 85 F from a
    // published table: 62.17 lb/ft3, 0.807 cP; commercial steel, roughness 0.00015 ft; 3.068 in
    // inside, 100 ft long, 150 gpm.
    const double rho = 62.17, mu = 0.807 * 6.7197e-4, d_ft = 3.068 / 12.0, area = M_PI * d_ft * d_ft / 4.0;
    const double q = 150.0 * 0.133681 / 60.0, v = q / area, re = rho * v * d_ft / mu;
    const double f = colebrook(re, 0.00015 / d_ft);
    const double drop = f * (100.0 / d_ft) * rho * v * v / (2.0 * 32.174) / 144.0;
    const auto b = saved_branches(saved.string());
    ASSERT_EQ(b.size(), 1u);
    const SavedBranch& branch = b.begin()->second;
    EXPECT_NEAR(branch.flow, q * 3600.0 * rho, 0.005 * q * 3600.0 * rho);
    EXPECT_NEAR(branch.inlet_pressure, 50.0, 1e-3);
    EXPECT_NEAR(branch.inlet_pressure - branch.outlet_pressure, drop, 0.005 * drop);
    ASSERT_EQ(branch.diameters.size(), 1u);
    EXPECT_NEAR(branch.diameters[0], 3.068, 1e-6);
}

// A tee network drawn from File New with the mouse: a supply branch, a tee (its branch leg down)
// and two delivery branches, each joined by a click at the free end it continues; water given
// through the fluid marker's menu; a 3-in pipe added to each branch through Add; the supply
// pressure and the two delivery flows given in the node dialogs of the free ends; the
// calculation switch turned off and on. Saved, reopened: the flows add up at the tee and each
// pipe's pressure drop is Darcy-Weisbach's with Colebrook's friction factor.
TEST_F(NewNetworkJourney, ATeeNetworkIsDrawnGivenSolvedSavedAndReopened) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    const Geometry g = pvn.geometry();
    desk.screenshot("file_new");
    // Nothing cut or copied yet: the Edit menu's Paste is greyed (no black text in its row).
    desk.click(g.x + 56, g.y + 9);
    const Screenshot edit = desk.screenshot("edit_menu");
    int black = 0;
    for (int y = g.y + 90; y < g.y + 104; ++y)
        for (int x = g.x + 66; x < g.x + 120; ++x) {
            const Rgb p = edit.pixel(x, y);
            if (p.r + p.g + p.b < 150) ++black;
        }
    EXPECT_EQ(black, 0) << "Paste is offered with nothing to paste";
    desk.key("Escape");
    desk.settle();
    auto tool = [&](int x, int y) {
        desk.click(g.x + x, g.y + y);
        desk.settle();
    };
    auto put = [&](int x, int y, const std::string& name) {
        desk.click(x, y);
        desk.settle();
        desk.screenshot(name);
    };
    const int cx = g.x + 250, cy = g.y + 300;
    tool(kToolX, kHorizontalBranchY);
    put(cx, cy, "supply");
    tool(48, 378);   // tee, branch leg down
    put(cx + 71, cy + 4, "tee");
    tool(kToolX, kHorizontalBranchY);
    put(cx + 121, cy + 4, "delivery1");
    tool(17, 378);   // vertical branch
    put(cx + 96, cy + 27, "delivery2");
    // A pipe on each branch: two clicks open its component list, Add, the Pipes category, the
    // pipe; inside diameter and length typed in; Use twice.
    auto add_pipe = [&](int x, int y, const std::string& diameter, const std::string& length,
                        const std::string& name) {
        desk.click(x, y);
        if (desk.windows("^Hardware Description").empty()) desk.click(x, y);
        auto hardware = pvn.dialog("^Hardware Description");
        if (!hardware) return ::testing::AssertionFailure() << "no component list for the " << name;
        // A branch the fluid has not reached yet shows the short form of the list.
        const Geometry hg = desk.geometry(*hardware).value_or(Geometry{});
        const bool full = hg.height > hg.width;
        pvn.press_in(*hardware, full ? 0.668 : 0.669, full ? 0.872 : 0.673);   // Add
        if (!pvn.dialog("^Component Categories$")) {
            desk.screenshot(name + "_add_did_nothing");
            return ::testing::AssertionFailure() << "Add did nothing";
        }
        desk.key("Return");   // Show Components, with Pipes, Conduit chosen
        if (!pvn.dialog("^Pipes")) return ::testing::AssertionFailure() << "no pipes";
        desk.key("Return");   // Select Component: the first, the pipe
        auto pipe = pvn.dialog("^Pipe/Tubing");
        if (!pipe) return ::testing::AssertionFailure() << "no pipe data for the " << name;
        if (!pvn.enter_value(*pipe, 0.601, 0.271, diameter)) return ::testing::AssertionFailure() << "inside diameter";
        if (!pvn.enter_value(*pipe, 0.601, 0.428, length)) return ::testing::AssertionFailure() << "length";
        desk.screenshot(name + "_pipe");
        pvn.press_in(*pipe, 0.304, 0.955);   // Use
        // A refusal shows its box over the pipe's dialog, which stays.
        desk.settle();
        if (!desk.wait_window_gone("^Pipe/Tubing") || !desk.windows("^Error$").empty()) {
            desk.screenshot(name + "_refused");
            if (!desk.windows("^Error$").empty()) desk.key("Return");
            return ::testing::AssertionFailure() << "the pipe of the " << name << " was refused or stays";
        }
        desk.screenshot(name + "_list");
        pvn.press_in(*hardware, full ? 0.432 : 0.435, full ? 0.971 : 0.929);   // Use
        if (!desk.wait_window_gone("^Hardware Description"))
            return ::testing::AssertionFailure() << "the component list of the " << name << " stays";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(add_pipe(cx + 46, cy + 4, "3.068", "200", "supply"));
    ASSERT_TRUE(add_pipe(cx + 145, cy + 4, "3.068", "150", "delivery1"));
    ASSERT_TRUE(add_pipe(cx + 96, cy + 50, "3.068", "100", "delivery2"));
    desk.screenshot("piped");
    // Water through the fluid marker's menu, at the supply's free end.
    const int end_x = cx + 20, end_y = cy + 4;
    tool(kToolX, kFluidNodeY);
    put(end_x - 3, end_y + 5, "marker");
    desk.click(end_x - 1, end_y + 21);
    desk.screenshot("fluid_menu");
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water) << "the fluid marker's menu did not give the water dialog";
    desk.screenshot("water");
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "85"));   // Fluid Temperature
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "50"));   // Fluid Pressure
    desk.screenshot("water_given");
    pvn.press_in(*water, 0.304, 0.938);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    // The given values at the free ends: a click on an end opens its node dialog, in its liquid
    // form (five rows) or, before the fluid has reached the branch, its general form (seven).
    ASSERT_TRUE(give_node_value(pvn, cx + 20, cy + 4, true, "64.7", "supply"));        // pressure, psia
    ASSERT_TRUE(give_node_value(pvn, cx + 170, cy + 4, false, "120", "delivery1"));   // volumetric flow, gpm
    ASSERT_TRUE(give_node_value(pvn, cx + 96, cy + 72, false, "80", "delivery2"));
    desk.screenshot("given");
    // The calculation switch off and on again: the given values are solved for.
    desk.click(g.x + 563, g.y + 38);
    desk.screenshot("calculations_off");
    desk.click(g.x + 563, g.y + 38);
    desk.settle(120s);
    desk.screenshot("calculated");
    if (!desk.windows("^Error$|^Warning$|^Waring$").empty()) {
        desk.screenshot("calculation_message");
        desk.key("Return");
    }
    const auto saved = desk.folder() / "TEE.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    // A pressure asked of the solved delivery whose flow is given: the end would be given twice,
    // so the entry is refused with the warning to clear a value first, and nothing changes.
    desk.click(cx + 170, cy + 4);
    auto node = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
    ASSERT_TRUE(node) << "no node dialog at the delivery";
    pvn.press_in(*node, 0.601, 0.681);   // Outlet Pressure
    desk.settle(120s);
    const auto warning = desk.windows("^Warning$");
    desk.screenshot("second_value");
    EXPECT_EQ(warning.size(), 1u) << "a pressure over the given flow was not warned of";
    EXPECT_TRUE(desk.windows("^Data Input$").empty()) << "a pressure over the given flow was asked for";
    if (!warning.empty()) desk.key("Return");
    if (!desk.windows("^Data Input$").empty()) desk.key("Escape");
    pvn.press_in(*node, 0.395, 0.888);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"));
    const auto unchanged = desk.folder() / "TEE_AGAIN.NET";
    ASSERT_TRUE(pvn.save_as(unchanged));
    desk.stop();
    {
        ASSERT_TRUE(DemoTest::open_network(unchanged.string()));
        DemoTest::make_current(2);
        EXPECT_NE(current_branch_head.status[26], kStatusGiven) << "the refused pressure was taken";
        EXPECT_EQ(current_branch_head.status[39], kStatusGiven) << "the given flow was lost";
        EXPECT_NEAR(get_param(&current_branch_head, 39), 120.0, 1e-3);
    }

    // Opened again in a new session: the drawing is there.
    Pvn4 again(desk);
    ASSERT_TRUE(again.start(saved));
    EXPECT_FALSE(again.modified());
    again.desk.screenshot("reopened");
    again.desk.stop();

    // Water at 85 F from a published table: 62.17 lb/ft3, 0.807 cP; commercial steel, roughness
    // 0.00015 ft; 3-in schedule 40 pipe, 3.068 in inside. The pressure drop of a pipe of length
    // l ft carrying q gpm, by Darcy-Weisbach with Colebrook's friction factor, in psi.
    const double rho = 62.17, mu = 0.807 * 6.7197e-4, d_ft = 3.068 / 12.0, area = M_PI * d_ft * d_ft / 4.0;
    const auto lb_per_h = [&](double gpm) { return gpm * 0.13368 * 60.0 * rho; };
    const auto drop = [&](double l, double gpm) {
        const double v = gpm * 0.13368 / 60.0 / area;
        const double re = rho * v * d_ft / mu;
        const double f = colebrook(re, 0.00015 / d_ft);
        return f * (l / d_ft) * rho * v * v / (2.0 * 32.174) / 144.0;
    };
    const auto b = saved_branches(saved.string());
    ASSERT_EQ(b.size(), 3u);
    const SavedBranch &supply = b.at(1), &d1 = b.at(2), &d2 = b.at(3);
    // Flows: each delivery what was given, and the supply the two together.
    EXPECT_NEAR(d1.flow, lb_per_h(120.0), 0.005 * lb_per_h(120.0));
    EXPECT_NEAR(d2.flow, lb_per_h(80.0), 0.005 * lb_per_h(80.0));
    EXPECT_NEAR(supply.flow, d1.flow + d2.flow, 0.005 * (d1.flow + d2.flow)) << "the flows do not add up at the tee";
    // Pressures: the given supply pressure, then each pipe's drop.
    EXPECT_NEAR(supply.inlet_pressure, 64.7, 1e-3);
    const double at_tee = 64.7 - drop(200.0, 200.0);
    EXPECT_NEAR(supply.outlet_pressure, at_tee, 0.005 * at_tee);
    for (const auto& [branch, l, gpm] : {std::tuple{&d1, 150.0, 120.0}, std::tuple{&d2, 100.0, 80.0}}) {
        EXPECT_NEAR(branch->inlet_pressure, at_tee, 0.005 * at_tee) << gpm << " gpm";
        const double out = at_tee - drop(l, gpm);
        EXPECT_NEAR(branch->outlet_pressure, out, 0.005 * out) << gpm << " gpm";
        EXPECT_NEAR(branch->inlet_pressure - branch->outlet_pressure, drop(l, gpm), 0.005 * drop(l, gpm))
            << gpm << " gpm";
    }
    for (const auto& [n, v] : b) {
        ASSERT_EQ(v.diameters.size(), 1u) << "branch " << n;
        EXPECT_NEAR(v.diameters[0], 3.068, 1e-6) << "branch " << n;   // kept in single precision
    }
    EXPECT_TRUE(netsolve_agrees(saved)) << "the window's answer is not netsolve's";
}

// A gas line drawn from File New: the isothermal flow assumption chosen in File, Preferences; one
// branch with air from the fluid database at 60 F and 100 psia at its inlet (the fluid marker),
// a 2-in schedule 40 pipe of 100 ft added through Add, 50 psia given at its outlet in the
// component list; the calculation switch turned off and on; saved. The saved flow is that of the
// isothermal gas-flow equation between the two pressures.
TEST_F(NewNetworkJourney, AGasLineIsSolvedAsTheIsothermalFlowEquationSays) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    const Geometry g = pvn.geometry();
    // File, Preferences: Gas Flow Assumption from ADIABATIC to ISOTHERMAL.
    pvn.file_menu("r");
    auto preferences = pvn.dialog("^Preferences$");
    ASSERT_TRUE(preferences) << "no Preferences dialog";
    pvn.press_in(*preferences, 0.601, 0.269);   // Gas Flow Assumption
    desk.screenshot("isothermal");
    pvn.press_in(*preferences, 0.249, 0.929);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Preferences$"));

    const int cx = g.x + 250, cy = g.y + 300;
    desk.click(g.x + kToolX, g.y + kHorizontalBranchY);
    desk.click(cx, cy);
    desk.screenshot("branch");
    // Air from the fluid database, at the branch's inlet.
    const int end_x = cx + 20, end_y = cy + 4;
    desk.click(g.x + kToolX, g.y + kFluidNodeY);
    desk.click(end_x - 3, end_y + 5);
    desk.click(end_x - 1, end_y + 21);   // the marker: its menu
    desk.screenshot("fluid_menu");
    desk.key("f");   // Fluid Database...
    ASSERT_TRUE(pvn.dialog("^Fluid Categories$")) << "no fluid database";
    desk.key("Down");     // Gases
    desk.key("Return");   // Show Fluids
    ASSERT_TRUE(pvn.dialog("^Gases$")) << "no gases";
    desk.key("Return");   // Use Fluid: the first, air
    auto air = pvn.dialog("^Gas \\[Air\\]");
    ASSERT_TRUE(air) << "no data dialog for air";
    ASSERT_TRUE(pvn.enter_value(*air, 0.601, 0.377, "60"));    // Fluid Temperature, deg F
    ASSERT_TRUE(pvn.enter_value(*air, 0.601, 0.438, "100"));   // Fluid Pressure, psia
    desk.screenshot("air");
    pvn.press_in(*air, 0.213, 0.939);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Gas \\[Air\\]")) << "the air was refused";

    // The pipe, through the branch's component list (its gas form), and the outlet pressure.
    desk.click(cx + 46, cy + 4);
    if (desk.windows("^Hardware Description").empty()) desk.click(cx + 46, cy + 4);
    auto hardware = pvn.dialog("^Hardware Description");
    ASSERT_TRUE(hardware) << "no component list";
    pvn.press_in(*hardware, 0.668, 0.872);   // Add
    ASSERT_TRUE(pvn.dialog("^Component Categories$")) << "Add did nothing";
    desk.key("Return");   // Show Components, with Pipes, Conduit chosen
    ASSERT_TRUE(pvn.dialog("^Pipes"));
    desk.key("Return");   // Select Component: the first, the pipe
    auto pipe = pvn.dialog("^Pipe/Tubing");
    ASSERT_TRUE(pipe) << "no pipe data";
    ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.271, "2.067"));   // Inside Diameter, in
    ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.428, "100"));     // Length, ft
    pvn.press_in(*pipe, 0.304, 0.955);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Pipe/Tubing")) << "the pipe was refused";
    ASSERT_TRUE(pvn.enter_value(*hardware, 0.370, 0.923, "50"));   // Outlet Pressure, psia
    desk.screenshot("given");
    pvn.press_in(*hardware, 0.432, 0.971);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description")) << "the component list stays";

    // The calculation switch off and on again.
    desk.click(g.x + 563, g.y + 38);
    desk.click(g.x + 563, g.y + 38);
    desk.settle(120s);
    desk.screenshot("calculated");
    if (!desk.windows("^Error$|^Warning$|^Waring$").empty()) {
        desk.screenshot("calculation_message");
        ADD_FAILURE() << "the calculation showed a message";
        desk.key("Return");
    }
    const auto saved = desk.folder() / "GAS.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    // The isothermal flow of an ideal gas in a pipe of constant friction factor f (in SI units):
    //   p1^2 - p2^2 = G^2 (R T) (f L / D + 2 ln(p1 / p2)),   G = mass flow / area,
    // with Colebrook's f at Re = G D / mu. Air: molar mass 28.96 kg/kmol, viscosity at 60 F
    // 1.787e-5 Pa s (published tables); commercial steel, roughness 0.00015 ft; 2.067 in inside,
    // 100 ft long.
    const double psi = 6894.757, p1 = 100.0 * psi, p2 = 50.0 * psi;
    const double RT = 8314.46 / 28.96 * ((60.0 - 32.0) / 1.8 + 273.15), mu = 1.787e-5;
    const double d = 2.067 * 0.0254, length = 100.0 * 0.3048, area = M_PI * d * d / 4.0;
    double f = 0.02, G = 0;
    for (int i = 0; i < 50; ++i) {
        G = std::sqrt((p1 * p1 - p2 * p2) / (RT * (f * length / d + 2.0 * std::log(p1 / p2))));
        f = colebrook(G * d / mu, 0.00015 * 0.3048 / d);
    }
    const double lb_per_h = G * area * 3600.0 / 0.45359237;
    const auto b = saved_branches(saved.string());
    ASSERT_EQ(b.size(), 1u);
    const SavedBranch& line = b.begin()->second;
    EXPECT_NEAR(line.inlet_pressure, 100.0, 1e-3);
    EXPECT_NEAR(line.outlet_pressure, 50.0, 1e-3);
    // The outlet pressure is the user's: kept as typed, whatever the calculation reached there.
    EXPECT_FLOAT_EQ(line.outlet_pressure, 50.0) << "the outlet pressure typed";
    EXPECT_NEAR(line.flow, lb_per_h, 0.01 * lb_per_h) << "the isothermal flow equation gives " << lb_per_h << " lb/h";
    ASSERT_EQ(line.diameters.size(), 1u);
    EXPECT_NEAR(line.diameters[0], 2.067, 1e-6);
    // The window's answer, with air's compressibility, is netsolve's.
    EXPECT_TRUE(netsolve_agrees(saved));
}
