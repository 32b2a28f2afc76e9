// Journeys on the network solution as a user meets it in PVN4's real window: the solution methods
// chosen in File, Controls, a pipe changed in its data dialog under each, the network saved; what
// the saved file holds is checked.
#include "pvn4_desktop.h"

#include <cmath>

using namespace pvn_journey;

namespace {

class SolutionJourney : public DemoTest {
protected:
    // COOLING copied into the desktop's folder, so that the shipped one stays as it is.
    static std::filesystem::path copy_cooling(Desktop& desk) {
        const auto to = desk.folder() / "COOLING.NET";
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / "COOLING.NET", to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    // File, Controls, the Solution Method button pressed `presses` times (it steps Sequential,
    // Single Loop, Matrix), Use.
    static bool step_method(Pvn4& pvn, int presses) {
        pvn.file_menu("t");
        auto controls = pvn.dialog("^Solutions Controls$");
        if (!controls) return false;
        for (int i = 0; i < presses; ++i) pvn.press_in(*controls, 0.601, 0.677);
        pvn.press_in(*controls, 0.395, 0.918);   // Use
        return pvn.desk.wait_window_gone("^Solutions Controls$");
    }
};

// The sequence a user tried on the cooling loop: Sequential chosen, the second pipe of exchanger
// E-101 made 3-in schedule 40 (3.068 in) and 100 ft long; Single Loop chosen and the pipe made
// 101 ft; Matrix chosen and the pipe made 100 ft again; Save As. Whatever each solution reached
// (the Sequential method says it did not converge), the pressures the user gave stay in the saved
// file: 22.696 psia at the pump's suction and 64.696 psia at each exchanger's outlet. The last
// solution, by the Matrix method, converges without a message.
TEST_F(SolutionJourney, MethodsSwitchedAndAPipeChangedKeepTheGivenPressures) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 13u);
    const Geometry g = pvn.geometry();
    const Geometry calc_switch{g.x + 552, g.y + 28, 24, 20};
    const Screenshot calculations_on = desk.screenshot("calculations_on");
    const auto switch_shows_on = [&] {
        const Screenshot now = desk.screenshot("switch_probe");
        for (int y = calc_switch.y; y < calc_switch.y + calc_switch.height; ++y)
            for (int x = calc_switch.x; x < calc_switch.x + calc_switch.width; ++x)
                if (!(now.pixel(x, y) == calculations_on.pixel(x, y))) return false;
        return true;
    };

    // The pipe changed through branch 6's hardware dialog; the boxes the solution showed, by caption.
    const auto change_pipe = [&](const std::string& step, const char* length) -> std::vector<std::string> {
        const auto it = at.find(6);
        if (it == at.end()) return {"no branch 6"};
        desk.click(it->second.first, it->second.second);
        desk.click(it->second.first, it->second.second);
        auto hardware = pvn.dialog("^Hardware Description");
        if (!hardware) return {"no hardware dialog"};
        // The list: reducer, pipe, elbows, valve, pipe, valve. The fifth row is the second pipe.
        pvn.press_in(*hardware, 0.654, 0.060);
        for (int i = 0; i < 4; ++i) desk.key("Down");
        desk.screenshot(step + "_second_pipe");
        pvn.press_in(*hardware, 0.843, 0.830);   // Edit
        auto details = pvn.dialog("^Details$");
        if (!details) return {"no data dialog for the pipe"};
        if (!pvn.enter_value(*details, 0.601, 0.235, "3.068")) return {"no inside diameter"};
        if (!pvn.enter_value(*details, 0.601, 0.371, length)) return {"no length"};
        desk.screenshot(step + "_pipe_data");
        pvn.press_in(*details, 0.302, 0.969);   // Use
        desk.wait_window_gone("^Details$");
        desk.settle(120s);   // the solution runs while the program is busy
        std::vector<std::string> shown;
        if (!Desktop::wait_for(switch_shows_on, 120s)) shown.push_back("the solution did not end");
        for (;;) {
            std::optional<WindowId> box;
            std::string caption;
            // The program is idle: a message of the solution is shown now or not at all.
            for (const char* c : {"^Error$", "^Warning$", "^Status$"})
                if (const auto ws = desk.windows(c); !ws.empty()) {
                    box = ws.front();
                    caption = c;
                    break;
                }
            if (!box) break;
            desk.screenshot(step + "_box_" + std::to_string(shown.size()));
            shown.push_back(caption);
            desk.key("Return");
            desk.wait_window_gone(caption);
            desk.settle(120s);
        }
        pvn.press_in(*hardware, 0.432, 0.971);   // Use
        if (!desk.wait_window_gone("^Hardware Description")) shown.push_back("the hardware dialog stayed");
        desk.settle();
        return shown;
    };

    // From the file's Single Loop method: two presses give Sequential, one more Single Loop, one
    // more Matrix.
    ASSERT_TRUE(step_method(pvn, 2));
    const auto sequential = change_pipe("sequential", "100");
    EXPECT_FALSE(sequential.empty()) << "the Sequential method said nothing";
    for (const std::string& s : sequential) EXPECT_EQ(s, "^Error$") << "sequential";
    ASSERT_TRUE(step_method(pvn, 1));
    change_pipe("single_loop", "101");
    ASSERT_TRUE(step_method(pvn, 1));
    const auto matrix = change_pipe("matrix", "100");
    EXPECT_TRUE(matrix.empty()) << "the Matrix method: " << (matrix.empty() ? "" : matrix[0]);

    const auto saved = desk.folder() / "CHANGED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    const struct {
        int32_t branch;
        bool inlet;
        double psia;
    } given[] = {{1, true, 22.696}, {6, false, 64.696}, {7, false, 64.696}, {8, false, 64.696}, {9, false, 64.696}};
    for (const auto& gv : given) {
        const NetworkElement* e = find_element_by_number(gv.branch);
        ASSERT_NE(e, nullptr);
        make_current(gv.branch);
        // A branch the solution turned round holds its given end pressure at its other end.
        const int id = (gv.inlet != (e->reversed != 0)) ? 1 : 26;
        EXPECT_EQ(current_branch_head.status[id], kStatusGiven) << "branch " << gv.branch;
        EXPECT_NEAR(get_param(&current_branch_head, id), gv.psia, 1e-4) << "branch " << gv.branch;
    }
    const auto after = saved_branches(saved.string());
    ASSERT_EQ(after.count(6), 1u);
    ASSERT_GE(after.at(6).diameters.size(), 5u);
    EXPECT_NEAR(after.at(6).diameters[4], 3.068, 1e-6);
}

}  // namespace
