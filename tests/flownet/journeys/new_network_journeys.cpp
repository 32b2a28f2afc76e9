// Journeys from an empty workspace: a new user follows the Getting Started pane, draws a branch,
// gives it water through the fluid marker's menu and opens its component list.
#include "pvn4_desktop.h"

using namespace pvn_journey;

namespace {

class NewNetworkJourney : public DemoTest {};

// The tool box's buttons, from the main window's top-left corner.
constexpr int kToolX = 17, kHorizontalBranchY = 190, kFluidNodeY = 251;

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

}  // namespace

// The Getting Started tour from Start: every page's instruction is done as it is written and the
// page turns by itself, up to the open component list of the new branch.
TEST_F(NewNetworkJourney, TheGettingStartedTourCanBeFollowedAsWritten) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start({}, true));
    // The splash closes by itself; a click before that would only close it. The tour's pane shows
    // once it has closed.
    Desktop::wait_for([&] { return pvn.title().find("[No Name]") != std::string::npos; }, 10s);
    const Geometry g = pvn.geometry();
    const Geometry pane{g.x + 720, g.y + 70, 290, 120};   // the pane's text
    const Geometry screen{0, 0, desk.screen_width(), desk.screen_height()};
    const bool shown = Desktop::wait_for([&] {
        const Screenshot now = desk.screenshot("waiting_for_the_pane");
        return now.count_of(screen, Rgb{220, 252, 192}) == 0 && now.count_of(pane, Rgb{170, 194, 221}) > 1000;
    }, 20s);
    ASSERT_TRUE(shown) << "the splash did not close or the tour's pane did not show";
    desk.screenshot("tour_start");

    auto step = [&](const std::string& name, const std::function<void()>& act) {
        const Screenshot before = desk.screenshot(name + "_before");
        act();
        const bool turned = Desktop::wait_for([&] { return pane_changed(desk, before, pane); }, 5s);
        desk.screenshot(name + "_after");
        return turned;
    };
    // Start: the first step's page.
    ASSERT_TRUE(step("start", [&] { desk.click(g.x + 752, g.y + 717); })) << "Start did not turn the page";
    // Step 1: pick the horizontal branch tool.
    ASSERT_TRUE(step("step1", [&] { desk.click(g.x + kToolX, g.y + kHorizontalBranchY); }));
    // Step 2: click in the drawing area. In a new workspace the branch takes the grid cell
    // beside the click: its left end's circle is at (+21, +35) from the click.
    const int bx = g.x + 250, by = g.y + 450;
    ASSERT_TRUE(step("step2", [&] { desk.click(bx, by); }));
    const int end_x = bx + 21, end_y = by + 35;
    EXPECT_EQ(desk.screenshot("branch").pixel(end_x, end_y), (Rgb{255, 255, 255})) << "no free end where expected";
    // Step 3: Insert, Fluid Node (the circle of the tool box), a click near the branch's left
    // end, a click on the marker, Water... from its menu, temperature and pressure, Use.
    const Screenshot before3 = desk.screenshot("step3_before");
    desk.click(g.x + kToolX, g.y + kFluidNodeY);
    desk.settle();
    desk.click(end_x - 3, end_y + 5);
    desk.settle();
    desk.screenshot("marker");
    // The marker sits just below the end.
    desk.click(end_x - 1, end_y + 21);
    std::this_thread::sleep_for(700ms);
    desk.screenshot("fluid_menu");
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water) << "the fluid marker's menu did not give the water dialog";
    pvn.press_in(*water, 0.599, 0.107);   // Fluid Temperature
    ASSERT_TRUE(pvn.dialog("^Data Input$"));
    desk.key("ctrl+a");
    desk.type("85");
    desk.key("Return");
    desk.wait_window_gone("^Data Input$", 5s);
    pvn.press_in(*water, 0.599, 0.172);   // Fluid Pressure
    ASSERT_TRUE(pvn.dialog("^Data Input$"));
    desk.key("ctrl+a");
    desk.type("50");
    desk.key("Return");
    desk.wait_window_gone("^Data Input$", 5s);
    desk.screenshot("water");
    pvn.press_in(*water, 0.304, 0.938);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Water", 5s));
    EXPECT_TRUE(Desktop::wait_for([&] { return pane_changed(desk, before3, pane); }, 5s))
        << "the page of step 3 did not turn when the water dialog closed";
    desk.screenshot("step3_after");

    // Step 4: click the branch once, then again: its component list opens. The branch's symbol
    // is the middle of its cell.
    const int sx = end_x + 25, sy = end_y;
    desk.click(sx, sy);
    if (!desk.wait_window("^Hardware Description", 1500ms)) desk.click(sx, sy);
    auto hardware = pvn.dialog("^Hardware Description");
    ASSERT_TRUE(hardware) << "the second click did not open the component list";
    desk.screenshot("step4_after");
    // Step 5: Add opens the component categories.
    const auto hg = desk.geometry(*hardware);
    ASSERT_TRUE(hg);
    pvn.press_in(*hardware, 0.668, 0.872);   // Add
    auto categories = desk.wait_window("^Component Categories$", 5s);
    EXPECT_TRUE(categories) << "Add did not open the component library";
    desk.screenshot("step5_after");
}
