// Journeys on solving a network again in PVN4's real window: the method changed in File, Controls
// after a solution, a failed solution and the one after it, and how long the window takes over a
// solution against the headless tool.
#include "pvn4_desktop.h"
#include "support/run_command.h"

#include <cmath>
#include <cstdio>

using namespace pvn_journey;

namespace {

class SolveAgainJourney : public DemoTest {
protected:
    static std::filesystem::path copy_demo(Desktop& desk, const char* name) {
        const auto to = desk.folder() / name;
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / name, to,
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

    // With branch `at` highlighted (a click on its symbol), the calculation switch turned off and on
    // again: the network is solved from it. The seconds from the second click of the switch until
    // the program is idle again (its message shown, or none).
    static double recalculate(Pvn4& pvn, std::pair<int, int> at) {
        pvn.desk.click(at.first, at.second);
        pvn.desk.settle();
        const Geometry g = pvn.geometry();
        pvn.desk.click(g.x + 563, g.y + 38);
        pvn.desk.settle();
        const auto start = std::chrono::steady_clock::now();
        pvn.desk.click(g.x + 563, g.y + 38);
        pvn.desk.settle(300s);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The captions of the boxes the solution showed, each answered with Return.
    static std::vector<std::string> answer_boxes(Pvn4& pvn, const std::string& step) {
        std::vector<std::string> shown;
        for (;;) {
            std::optional<WindowId> box;
            std::string caption;
            for (const char* c : {"^Error$", "^Warning$", "^Status$", "^Waring$"})
                if (const auto ws = pvn.desk.windows(c); !ws.empty()) {
                    box = ws.front();
                    caption = c;
                    break;
                }
            if (!box) break;
            pvn.desk.screenshot(step + "_box_" + std::to_string(shown.size()));
            shown.push_back(caption);
            pvn.desk.key("Return");
            pvn.desk.wait_window_gone(caption);
            pvn.desk.settle(120s);
        }
        return shown;
    }
};

// COOLING solved again by the Sequential method in the window, and the same file by netsolve: the
// window repaints the network while the solution runs, at the display's pace, so that it takes
// about as long as the solution itself. The two times go to the log; the window's figures, saved,
// are netsolve's.
TEST_F(SolveAgainJourney, SequentialOnCoolingTakesAboutAsLongAsTheToolWithTheRepaints) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(placed_elements(cooling.string()), "opened");
    ASSERT_EQ(at.size(), 13u);
    // From the file's Single Loop method two presses give Sequential.
    ASSERT_TRUE(step_method(pvn, 2)) << "the controls did not close";
    const double window_s = recalculate(pvn, at.at(1));
    desk.screenshot("solved");
    const auto shown = answer_boxes(pvn, "sequential");
    const auto saved = desk.folder() / "SOLVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    const std::string tool = pvn_test::run_command(
        pvn_test::netsolve_command("--method sequential '" + cooling.string() + "' 2>/dev/null"), &status);
    const double tool_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("COOLING by Sequential: %.2f s in the window (%zu boxes), %.2f s in netsolve\n", window_s, shown.size(),
                tool_s);
    RecordProperty("window_seconds", std::to_string(window_s));
    RecordProperty("netsolve_seconds", std::to_string(tool_s));

    // The window's figures are the tool's: the flow of every branch.
    const auto branches = saved_branches(saved.string());
    std::istringstream lines(tool);
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int n = 0;
        std::string w[8];
        if (!(words >> n)) continue;
        for (int k = 1; k < 5 && (words >> w[k]); ++k) {
        }
        if (!branches.count(n) || w[4] == kNotSetColumn) continue;
        const double flow = std::strtod(w[4].c_str(), nullptr);
        EXPECT_NEAR(std::fabs(branches.at(n).flow), std::fabs(flow), 1e-4 * std::fabs(flow)) << "branch " << n;
        ++compared;
    }
    EXPECT_EQ(compared, 9) << tool;
}

}  // namespace
