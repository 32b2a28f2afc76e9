// Journeys on the network solution as a user meets it in PVN4's real window: the solution methods
// chosen in File, Controls, a pipe changed in its data dialog under each, the network saved; what
// the saved file holds is checked.
#include "pvn4_desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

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

    // File, Controls, the Maximum Number of Iterations typed in, Use.
    static bool set_iterations(Pvn4& pvn, const char* limit) {
        pvn.file_menu("t");
        auto controls = pvn.dialog("^Solutions Controls$");
        if (!controls) return false;
        if (!pvn.enter_value(*controls, 0.601, 0.234, limit)) return false;
        pvn.press_in(*controls, 0.395, 0.918);   // Use
        if (!pvn.desk.wait_window_gone("^Solutions Controls$")) return false;
        // "Should these new controls be applied to all branches in the Network?": Yes.
        if (!pvn.desk.wait_window("^Question$", 30s)) return false;
        pvn.desk.key("Return");
        return pvn.desk.wait_window_gone("^Question$");
    }
};

// The sequence a user tried on the cooling loop: Sequential chosen, the second pipe of exchanger
// E-101 made 3-in schedule 40 (3.068 in) and 100 ft long; Single Loop chosen and the pipe made
// 101 ft; Matrix chosen and the pipe made 100 ft again; Save As. Whatever each solution reached,
// the pressures the user gave stay in the saved file: 22.696 psia at the pump's suction and 64.696
// psia at each exchanger's outlet. The Sequential and Matrix solutions converge without a message,
// and a converged solution leaves no element drawn red.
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
        const auto used = std::chrono::steady_clock::now();
        desk.wait_window_gone("^Details$");
        desk.settle(120s);   // the solution runs while the program is busy
        const bool ended = Desktop::wait_for(switch_shows_on, 120s);
        // What the solution costs in the window, repaints and all, for the log (netsolve solves the
        // same network in a fraction of a second): not a limit the journey holds it to.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - used;
        std::printf("%s: pipe data used to solution ended in the window: %.2f s\n", step.c_str(), took.count());
        std::vector<std::string> shown = pvn.answer_solution_messages(step);
        if (!ended) shown.insert(shown.begin(), "the solution did not end");
        pvn.press_in(*hardware, 0.432, 0.971);   // Use
        if (!desk.wait_window_gone("^Hardware Description")) shown.push_back("the hardware dialog stayed");
        desk.settle();
        return shown;
    };

    const auto red_symbols = [&](const std::string& shot) { return ::red_symbols(desk, at, shot); };

    // From the file's Single Loop method: two presses give Sequential, one more Single Loop, one
    // more Matrix.
    ASSERT_TRUE(pvn.step_method(2));
    const auto sequential = change_pipe("sequential", "100");
    EXPECT_TRUE(sequential.empty()) << "the Sequential method: " << (sequential.empty() ? "" : sequential[0]);
    std::vector<int32_t> red = red_symbols("sequential_red");
    if (sequential.empty()) EXPECT_TRUE(red.empty()) << "a converged solution left " << red.size() << " red";
    ASSERT_TRUE(pvn.step_method(1));
    const auto single_loop = change_pipe("single_loop", "101");
    red = red_symbols("single_loop_red");
    if (single_loop.empty()) EXPECT_TRUE(red.empty()) << "a converged solution left " << red.size() << " red";
    ASSERT_TRUE(pvn.step_method(1));
    const auto matrix = change_pipe("matrix", "100");
    EXPECT_TRUE(matrix.empty()) << "the Matrix method: " << (matrix.empty() ? "" : matrix[0]);
    red = red_symbols("matrix_red");
    EXPECT_TRUE(red.empty()) << "the converged solution left the earlier failure's mark: " << red.size() << " red, "
                             << (red.empty() ? 0 : red[0]);

    const auto saved = desk.folder() / "CHANGED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    // The file keeps no mark of the failure the last solution put right.
    for (NetworkElement* e : DemoTest::elements()) EXPECT_EQ(e->error_flag, 0) << "element " << e->number;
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

// Two parallel pipes between two tees, written by someone else from the file format alone, with
// the Sequential method it was saved with: calculations switched off, the iteration limit cut to
// two in File, Controls, and calculations switched on again solve it, and the solution does not
// settle. The message says so and names the place: the first tee, where the pipes' ends do not
// agree on its pressure, and the pipe whose end disagrees. That tee and that pipe, and no other
// element, are drawn red, so that the user can find them (the tee holds no hardware to look at).
TEST_F(SolutionJourney, ThePlaceWhereTheSolutionDidNotSettleIsDrawnRed) {
    JOURNEY_DESKTOP(desk);
    const auto network = desk.folder() / "PARALLEL.NET";
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_DIR) / ".." / "verdict" / "PARALLEL.NET", network);
    // The branches: its tees hold no hardware and are drawn white, not cyan.
    std::vector<Placed> branches, tees;
    ASSERT_TRUE(DemoTest::open_network(network.string()));
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind <= 2) branches.push_back(Placed{e->number, e->x, e->y});
        if (e->kind >= 3 && e->kind <= 7) tees.push_back(Placed{e->number, e->x, e->y});
    }
    ASSERT_EQ(branches.size(), 4u);
    ASSERT_EQ(tees.size(), 2u);
    // The connecting lines as written: their two ends and the elements they join.
    const auto lines_of = [] {
        std::map<int32_t, std::vector<int32_t>> lines;
        for (NetworkElement* e : DemoTest::elements())
            if (e->kind == 11)
                lines[e->number] = {e->x, e->y, e->end_points[0], e->links[0], e->links[1], e->links[2], e->links[3]};
        return lines;
    };
    const auto written = lines_of();
    ASSERT_EQ(written.size(), 6u);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(network));
    const auto at = pvn.symbols(branches, "opened");
    ASSERT_EQ(at.size(), branches.size());
    // Left of and above the leftmost branch the drawing is empty: no connecting line runs there.
    const Geometry area = pvn.drawing_area();
    int left = area.x + area.width, top = area.y + area.height;
    for (const auto& [number, centre] : at) {
        left = std::min(left, centre.first);
        top = std::min(top, centre.second);
    }
    const Geometry corner{area.x, area.y, left - 70 - area.x, top - 60 - area.y};
    ASSERT_GT(corner.width, 20);
    ASSERT_GT(corner.height, 20);
    EXPECT_EQ(desk.screenshot("opened_corner").count_of(corner, Rgb{0, 0, 255}, 60), 0)
        << "a line runs into the empty corner as opened";
    const Geometry g = pvn.geometry();
    const Geometry calc_switch{g.x + 552, g.y + 28, 24, 20};
    const Screenshot calculations_on = desk.screenshot("calculations_on");
    ASSERT_GT(calculations_on.count_of(calc_switch, Rgb{0, 128, 0}, 60), 10) << "calculations are not on";
    // The branch with the given inlet pressure highlighted: turning calculations on calculates it,
    // and the network from it.
    desk.click(at.at(1).first, at.at(1).second);
    const int cx = calc_switch.x + calc_switch.width / 2, cy = calc_switch.y + calc_switch.height / 2;
    desk.click(cx, cy);   // off
    ASSERT_TRUE(Desktop::wait_for([&] {
        return desk.screenshot("switch_probe").count_of(calc_switch, Rgb{0, 128, 0}, 60) <= 10;
    }, 30s)) << "calculations did not go off";
    ASSERT_TRUE(set_iterations(pvn, "2"));
    desk.settle();
    desk.click(cx, cy);   // on: the network is calculated at once
    desk.settle(120s);
    auto error = desk.wait_window("^Error$", 120s);
    ASSERT_TRUE(error) << "the solution that does not settle said nothing";
    desk.screenshot("not_reached");
    desk.key("Return");
    ASSERT_TRUE(desk.wait_window_gone("^Error$"));
    desk.settle(120s);
    // Nothing else is said.
    for (const char* c : {"^Error$", "^Warning$", "^Status$"}) EXPECT_TRUE(desk.windows(c).empty()) << c;

    // The tees are drawn white on white: where they are follows from the branches' symbols, the
    // drawing's scale being the same across and down.
    const Placed& left_branch = *std::min_element(branches.begin(), branches.end(),
                                                  [](const Placed& a, const Placed& b) { return a.x < b.x; });
    const Placed& right_branch = *std::max_element(branches.begin(), branches.end(),
                                                   [](const Placed& a, const Placed& b) { return a.x < b.x; });
    const double scale = double(at.at(right_branch.number).first - at.at(left_branch.number).first) /
                         double(right_branch.x - left_branch.x);
    auto drawn = at;
    for (const Placed& t : tees)
        drawn[t.number] = {at.at(left_branch.number).first + int(std::lround(scale * (t.x - left_branch.x))),
                           at.at(left_branch.number).second + int(std::lround(scale * (t.y - left_branch.y)))};
    const Screenshot shot = desk.screenshot("drawn_red");
    std::vector<int32_t> red;
    for (const auto& [number, centre] : drawn) {
        const Geometry around{centre.first - 4, centre.second - 4, 9, 9};
        if (shot.count_of(around, Rgb{255, 0, 0}) > 20) red.push_back(number);
    }
    std::sort(red.begin(), red.end());
    EXPECT_EQ(red, (std::vector<int32_t>{2, 9999})) << "the message names the first tee and branch 2 beside it";
    // The lines are drawn as they were, joined to the same ends: none runs into the corner.
    EXPECT_EQ(shot.count_of(corner, Rgb{0, 0, 255}, 60), 0) << "a line runs into the empty corner";

    // Saved after the calculation, the file keeps every line's ends and joins as they were written.
    const auto saved = desk.folder() / "SOLVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();
    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    EXPECT_EQ(lines_of(), written);
}

// Two loops up a slope, written by the checking kit from the file format alone, with the
// Sequential method it was saved with: a supply at 75 psia at the foot and four deliveries of given
// flow, so the loops are searched from the supply's tee. Calculations switched off and on again
// solve it without a word, and the flows saved are those of the kit's independent Newton solution
// (refsolve, lb/hr).
TEST_F(SolutionJourney, TwoLoopsFedAtOnePressureAreSolvedByTheSequentialMethod) {
    JOURNEY_DESKTOP(desk);
    const auto network = desk.folder() / "TWORISE.NET";
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_DIR) / ".." / "verdict" / "TWORISE.NET", network);
    std::vector<Placed> branches;
    ASSERT_TRUE(DemoTest::open_network(network.string()));
    for (NetworkElement* e : DemoTest::elements())
        if (e->kind <= 2) branches.push_back(Placed{e->number, e->x, e->y});
    ASSERT_EQ(branches.size(), 12u);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(network));
    const auto at = pvn.symbols(branches, "opened");
    ASSERT_TRUE(at.count(1));
    const Geometry g = pvn.geometry();
    const Geometry calc_switch{g.x + 552, g.y + 28, 24, 20};
    const int cx = calc_switch.x + calc_switch.width / 2, cy = calc_switch.y + calc_switch.height / 2;
    desk.click(at.at(1).first, at.at(1).second);   // the supply
    desk.click(cx, cy);                              // off
    ASSERT_TRUE(Desktop::wait_for([&] {
        return desk.screenshot("switch_probe").count_of(calc_switch, Rgb{0, 128, 0}, 60) <= 10;
    }, 30s)) << "calculations did not go off";
    desk.click(cx, cy);   // on: the network is calculated at once
    ASSERT_TRUE(Desktop::wait_for([&] {
        return desk.screenshot("switch_probe").count_of(calc_switch, Rgb{0, 128, 0}, 60) > 10;
    }, 120s)) << "the solution did not end";
    desk.settle(120s);
    desk.screenshot("solved");
    for (const char* c : {"^Error$", "^Warning$", "^Status$"}) EXPECT_TRUE(desk.windows(c).empty()) << c;
    const auto saved = desk.folder() / "SOLVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    const struct {
        int32_t branch;
        double lbh;
    } reference[] = {{1, 209913.0}, {2, 109982.0}, {3, 66905.2}, {4, 99931.0}, {5, 69943.4},  {6, 53045.1},
                     {7, 43076.8},  {8, -8063.8},  {9, 74968.9}, {10, 59975.1}, {11, 44981.4}, {12, 29987.6}};
    for (const auto& r : reference) {
        make_current(r.branch);
        EXPECT_NEAR(std::fabs(get_param(&current_branch_head, 13)), std::fabs(r.lbh), 0.005 * 209913.0 / 50)
            << "branch " << r.branch;
    }
}

}  // namespace
