// Journeys on solving a network again in PVN4's real window: the method changed in File, Controls
// after a solution, a failed solution and the one after it, and how long the window takes over a
// solution against the headless tool.
#include "pvn4_desktop.h"
#include "support/run_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <tuple>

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


    // The calculation switch turned off and on again, with the branch at `highlight` highlighted
    // first by a click on its symbol (none: as highlighted now; a click on a highlighted branch
    // opens its data): the network is solved from it. The seconds from the second click of the
    // switch until the program is idle again (its message shown, or none).
    static double recalculate(Pvn4& pvn, std::optional<std::pair<int, int>> highlight) {
        if (highlight) {
            pvn.desk.click(highlight->first, highlight->second);
            pvn.desk.settle();
        }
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

// A method as File, Controls chooses it from the cooling demo's own (Single Loop): the presses of
// the Solution Method button, and the name netsolve knows it by.
struct CoolingMethod {
    const char* name;
    int presses;
    const char* tool_method;
};

void PrintTo(const CoolingMethod& m, std::ostream* os) { *os << m.name; }

class CoolingRepaintJourney : public SolveAgainJourney, public ::testing::WithParamInterface<CoolingMethod> {};

// COOLING solved again by a method in the window, and the same file by netsolve: the window
// repaints the network while the solution runs, at the display's pace, so that it takes about as
// long as the solution itself. The two times go to the log; the window's figures, saved, are
// netsolve's.
TEST_P(CoolingRepaintJourney, TakesAboutAsLongAsTheToolWithTheRepaints) {
    const CoolingMethod m = GetParam();
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(placed_elements(cooling.string()), "opened");
    ASSERT_EQ(at.size(), 13u);
    if (m.presses > 0) ASSERT_TRUE(pvn.step_method(m.presses)) << "the controls did not close";
    const double window_s = recalculate(pvn, at.at(1));
    desk.screenshot("solved");
    const auto shown = answer_boxes(pvn, m.tool_method);
    const auto saved = desk.folder() / "SOLVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    const std::string tool = pvn_test::run_command(
        pvn_test::netsolve_command(std::string("--method ") + m.tool_method + " '" + cooling.string() + "' 2>/dev/null"),
        &status);
    const double tool_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("COOLING by %s: %.2f s in the window (%zu boxes), %.2f s in netsolve (exit %d)\n", m.name, window_s,
                shown.size(), tool_s, status);
    RecordProperty("window_seconds", std::to_string(window_s));
    RecordProperty("netsolve_seconds", std::to_string(tool_s));
    // The window says it converged when the tool does: no box, exit 0.
    EXPECT_EQ(shown.empty(), status == 0) << tool;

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

INSTANTIATE_TEST_SUITE_P(Methods, CoolingRepaintJourney,
                         ::testing::Values(CoolingMethod{"Single Loop", 0, "loop"}, CoolingMethod{"Matrix", 1, "matrix"},
                                           CoolingMethod{"Sequential", 2, "sequential"}),
                         [](const ::testing::TestParamInfo<CoolingMethod>& info) {
                             return std::string(info.param.tool_method);
                         });

// What a saved network is, apart from its results: each branch's direction, and its records in
// order with their kinds and the values the user gave them.
std::map<int32_t, std::string> saved_shape(const std::filesystem::path& file) {
    std::map<int32_t, std::string> shape;
    if (!DemoTest::open_network(file.string())) return shape;
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind > 2) continue;
        DemoTest::make_current(e->number);
        std::ostringstream s;
        s << (e->reversed ? "turned" : "as drawn");
        for (const BRANCH* r = &current_branch_head;;) {
            s << " | " << r->kind << "/" << r->sub_kind << ":";
            for (int id = 0; id < kStatusCount; ++id)
                if (r->status[id] == kStatusGiven && is_set(get_param(r, id))) s << " " << id << "=" << get_param(r, id);
            r = r->next;
            if (!r || r == &current_branch_head || r->kind == 10) break;
        }
        shape[e->number] = s.str();
    }
    return shape;
}

// A network solved by one method in the pump tree journey: the boxes it showed and the file it was
// saved to (empty: not saved).
struct Solved {
    std::vector<std::string> boxes;
    std::filesystem::path file;
};

// The network as drawn, whatever each method made of it: as the program reads each file, and as
// netdump prints it (the first line names the file). `first` is the file the others are held to.
void expect_saved_as_drawn(const Solved& first, std::initializer_list<const Solved*> others) {
    const auto as_drawn = saved_shape(first.file);
    ASSERT_EQ(as_drawn.size(), 5u);
    const auto dumped = [](const std::filesystem::path& file) {
        int status = -1;
        const std::string text = pvn_test::run_command(pvn_test::tool_command("netdump", "'" + file.string() + "'"), &status);
        EXPECT_EQ(status, 0) << "netdump " << file.filename();
        return text.substr(std::min(text.size(), text.find('\n')));
    };
    const std::string dump_as_drawn = dumped(first.file);
    EXPECT_NE(dump_as_drawn.find("Component 2: kind 9996"), std::string::npos) << "the pump is not second:\n" << dump_as_drawn;
    for (const Solved* s : others) {
        EXPECT_EQ(saved_shape(s->file), as_drawn) << s->file.filename();
        EXPECT_EQ(dumped(s->file), dump_as_drawn) << s->file.filename();
    }
}

// The Matrix method's answer to the pump tree, the same answer the second time, and the Single
// Loop method's when it gives one.
void expect_pump_tree_answer(const Solved& matrix, const Solved& matrix_again, const Solved& single_loop) {
    // The end values as given, the flows balanced at the tees (branches in the order drawn: supply,
    // A to B, the 30 gpm delivery, the 25 gpm delivery, the rising branch), and the same answer the
    // second time.
    const auto answer = saved_branches(matrix.file);
    ASSERT_EQ(answer.size(), 5u);
    const double lb_per_gpm = answer.at(3).flow / 30.0;   // the 30 gpm delivery sets the density
    EXPECT_NEAR(answer.at(4).flow, 25.0 * lb_per_gpm, 1e-3 * answer.at(4).flow);
    EXPECT_NEAR(answer.at(1).inlet_pressure, 15.0, 1e-4);
    EXPECT_NEAR(answer.at(5).outlet_pressure, 50.0, 1e-4);
    EXPECT_NEAR(answer.at(1).flow, answer.at(2).flow + answer.at(3).flow, 1e-3 * answer.at(1).flow) << "tee A";
    EXPECT_NEAR(answer.at(2).flow, answer.at(4).flow + answer.at(5).flow, 1e-3 * answer.at(2).flow) << "tee B";
    for (const auto& [n, b] : saved_branches(matrix_again.file))
        EXPECT_NEAR(b.flow, answer.at(n).flow, 1e-4 * std::fabs(answer.at(n).flow)) << "branch " << n;
    // The Single Loop method either says it did not reach the answer, or gives the Matrix method's.
    if (single_loop.boxes.empty())
        for (const auto& [n, b] : saved_branches(single_loop.file))
            EXPECT_NEAR(b.flow, answer.at(n).flow, 1e-3 * std::fabs(answer.at(n).flow)) << "Single Loop, branch " << n;
}

// The pump tree of a user: a supply at 15 psia, a branch of a 2.067 in pipe of 20 ft, the catalogue
// pump "2x1-8 Steep Curve", an enlarger 1.049 -> 2.067 in and a pipe of 30 ft, then tee A; from it
// a pipe to tee B and one to a delivery of 30 gpm; from tee B a pipe to a delivery of 25 gpm and
// one rising 30 ft to an end held at 50 psia; water at 70 F. A tree, no loop: drawn from File, New
// with the mouse, its values given in its dialogs. Then solved by the Matrix method a new network
// has, by the Single Loop method and by the Matrix method again, each chosen in File, Controls,
// and saved after each. Whatever a method made of it, each file holds the network as drawn: no
// branch turned round, no component moved, no value given changed; the Matrix method's answer
// balances and is the same the second time; the Single Loop method's, when it gives one, is the same.
TEST_F(SolveAgainJourney, APumpTreeStaysAsDrawnWhateverTheMethodsMakeOfIt) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    const Geometry g = pvn.geometry();
    const auto tool = [&](int x, int y) {
        desk.click(g.x + x, g.y + y);
        desk.settle();
    };
    const auto put = [&](int x, int y, const std::string& name) {
        desk.click(x, y);
        desk.settle();
        desk.screenshot(name);
    };
    // The supply from the left, tee A (its branch leg down), the branch to tee B, the delivery below
    // tee A, tee B, the delivery right of it and the branch below it.
    constexpr int kHorizontal = 190, kVertical = 378, kTeeDown = 378;
    const int cx = g.x + 200, cy = g.y + 300;
    struct Placing {
        int tool_x, tool_y, dx, dy;
        const char* name;
    };
    for (const Placing& p : {Placing{17, kHorizontal, 0, 0, "supply"}, Placing{48, kTeeDown, 71, 4, "tee_a"},
                             Placing{17, kHorizontal, 121, 4, "a_to_b"}, Placing{17, kVertical, 96, 27, "delivery_30"},
                             Placing{48, kTeeDown, 171, 4, "tee_b"}, Placing{17, kHorizontal, 221, 4, "delivery_25"},
                             Placing{17, kVertical, 196, 27, "rising"}}) {
        tool(p.tool_x, p.tool_y);
        put(cx + p.dx, cy + p.dy, p.name);
    }
    const std::pair<int, int> supply{cx + 46, cy + 4}, a_to_b{cx + 146, cy + 4}, delivery_30{cx + 96, cy + 50},
        delivery_25{cx + 245, cy + 4}, rising{cx + 195, cy + 50};

    // A branch's component list: two clicks on its symbol.
    const auto hardware_of = [&](std::pair<int, int> at) {
        desk.click(at.first, at.second);
        if (desk.windows("^Hardware Description").empty()) desk.click(at.first, at.second);
        return pvn.dialog("^Hardware Description");
    };
    // Add in the component list (before the fluid reaches the branch, its short form), the answer
    // to the question where the component goes when there is one, and a category by its row.
    const auto add = [&](WindowId hardware, const char* answer, int category_row) {
        pvn.press_in(hardware, 0.669, 0.673);
        desk.settle();
        if (!desk.windows("^Question$").empty()) desk.key(answer);
        if (!pvn.dialog("^Component Categories$")) return false;
        for (int i = 0; i <= category_row; ++i) desk.key("Down");
        desk.key("Return");
        return true;
    };
    const auto add_pipe = [&](WindowId hardware, const char* answer, const std::string& feet) {
        if (!add(hardware, answer, 0) || !pvn.dialog("^Pipes")) return ::testing::AssertionFailure() << "no pipes";
        desk.key("Return");   // Select Component: the first, the pipe
        auto pipe = pvn.dialog("^Pipe/Tubing");
        if (!pipe) return ::testing::AssertionFailure() << "no pipe data";
        if (!pvn.enter_value(*pipe, 0.601, 0.271, "2.067") || !pvn.enter_value(*pipe, 0.601, 0.428, feet))
            return ::testing::AssertionFailure() << "the pipe's values";
        pvn.press_in(*pipe, 0.304, 0.955);   // Use
        if (!desk.wait_window_gone("^Pipe/Tubing")) return ::testing::AssertionFailure() << "the pipe was refused";
        desk.settle();
        return ::testing::AssertionSuccess();
    };
    const auto use = [&](WindowId hardware, const std::string& name) {
        desk.screenshot(name + "_list");
        pvn.press_in(hardware, 0.434, 0.927);   // Use
        return desk.wait_window_gone("^Hardware Description");
    };

    // The supply branch: the pump, the enlarger after it, the pipe after that, and the pipe before
    // the pump (its first row chosen, Add, Yes: before the first component).
    {
        auto hardware = hardware_of(supply);
        ASSERT_TRUE(hardware) << "no component list for the supply";
        ASSERT_TRUE(add(*hardware, "alt+n", 7));   // Pumps
        auto pumps = pvn.dialog("^Pumps");
        ASSERT_TRUE(pumps);
        pvn.press_in(*pumps, 0.146, 0.35);   // the sixth: 2x1-8 Steep Curve
        desk.screenshot("pump_chosen");
        desk.key("Return");                 // Select Component
        desk.settle();
        ASSERT_TRUE(pvn.dialog("^Pump Status$")) << "the pump's running state is not asked for";
        desk.key("Return");                 // Running, Use
        ASSERT_TRUE(desk.wait_window_gone("^Pumps"));
        desk.settle();
        ASSERT_TRUE(add(*hardware, "alt+n", 5));   // Reducers, Enlargers; after the pump
        auto reducers = pvn.dialog("^Reducers");
        ASSERT_TRUE(reducers);
        pvn.press_in(*reducers, 0.146, 0.167);   // the second: Enlarger
        desk.key("Return");
        auto size = pvn.dialog("^Size$");
        ASSERT_TRUE(size) << "no sizes asked for the enlarger";
        // Each diameter through the size dialog it opens: the inside diameter typed, Use.
        const auto diameter = [&](double fy, const std::string& inches) {
            pvn.press_in(*size, 0.60, fy);
            const auto sizes = desk.windows("^Size$");
            if (sizes.size() != 2u) return ::testing::AssertionFailure() << "no size dialog for " << inches;
            const WindowId inner = sizes.back() == *size ? sizes.front() : sizes.back();
            if (!pvn.enter_value(inner, 0.60, 0.686, inches)) return ::testing::AssertionFailure() << "inside diameter";
            pvn.press_in(inner, 0.392, 0.888);
            if (!Desktop::wait_for([&] { return desk.windows("^Size$").size() == 1u; }, 30s))
                return ::testing::AssertionFailure() << "the size dialog stays";
            return ::testing::AssertionSuccess();
        };
        ASSERT_TRUE(diameter(0.153, "1.049"));   // Minimum Diameter
        ASSERT_TRUE(diameter(0.249, "2.067"));   // Maximum Diameter
        desk.screenshot("enlarger");
        pvn.press_in(*size, 0.39, 0.904);   // Use
        ASSERT_TRUE(desk.wait_window_gone("^Size$"));
        desk.settle();
        ASSERT_TRUE(add_pipe(*hardware, "alt+n", "30"));
        pvn.press_in(*hardware, 0.80, 0.113);   // the first row: the pump
        ASSERT_TRUE(add_pipe(*hardware, "alt+y", "20"));
        ASSERT_TRUE(use(*hardware, "supply"));
    }
    for (const auto& [at, feet, name] : {std::tuple{a_to_b, "50", "a_to_b"}, std::tuple{delivery_30, "40", "delivery_30"},
                                         std::tuple{delivery_25, "40", "delivery_25"}, std::tuple{rising, "60", "rising"}}) {
        auto hardware = hardware_of(at);
        ASSERT_TRUE(hardware) << "no component list for " << name;
        ASSERT_TRUE(add_pipe(*hardware, "alt+n", feet)) << name;
        // The branch to the held end rises 30 ft: its pipe's outlet elevation.
        if (std::string(name) == "rising") ASSERT_TRUE(pvn.enter_value(*hardware, 0.369, 0.806, "30"));
        ASSERT_TRUE(use(*hardware, name)) << name;
    }

    // Water through the fluid marker's menu at the supply's free end.
    const int end_x = cx + 20, end_y = cy + 4;
    tool(17, 251);
    put(end_x - 3, end_y + 5, "marker");
    desk.click(end_x - 1, end_y + 21);
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water) << "the fluid marker's menu did not give the water dialog";
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "70"));   // Fluid Temperature
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "15"));   // Fluid Pressure
    pvn.press_in(*water, 0.304, 0.938);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    // The given values at the free ends, in their node dialogs (liquid form).
    ASSERT_TRUE(give_node_value(pvn, end_x, end_y, true, "15", "supply"));
    ASSERT_TRUE(give_node_value(pvn, cx + 96, cy + 72, false, "30", "delivery_30"));
    ASSERT_TRUE(give_node_value(pvn, cx + 270, cy + 4, false, "25", "delivery_25"));
    ASSERT_TRUE(give_node_value(pvn, cx + 196, cy + 72, true, "50", "held_end"));
    desk.screenshot("given");

    // Each step: the method chosen in File, Controls (presses of its button from the one before:
    // Sequential, Single Loop, Matrix in turn), the network solved from the supply, saved.
    const auto solve = [&](int presses, const std::string& name, std::optional<std::pair<int, int>> highlight) {
        Solved s;
        if (presses > 0 && !pvn.step_method(presses)) return s;
        recalculate(pvn, highlight);
        desk.screenshot(name);
        s.boxes = answer_boxes(pvn, name);
        s.file = desk.folder() / (name + ".NET");
        if (!pvn.save_as(s.file)) s.file.clear();
        return s;
    };
    // The Matrix method a new network has; the Single Loop method (two presses); the Matrix method
    // again (one more).
    const Solved matrix = solve(0, "MATRIX", supply);
    const Solved single_loop = solve(2, "SINGLE_LOOP", std::nullopt);
    const Solved matrix_again = solve(1, "MATRIX_AGAIN", std::nullopt);
    desk.stop();
    for (const Solved* s : {&matrix, &single_loop, &matrix_again})
        ASSERT_FALSE(s->file.empty()) << "a step was not saved";
    std::printf("The Single Loop method after the Matrix method: %zu boxes\n", single_loop.boxes.size());
    EXPECT_TRUE(matrix.boxes.empty()) << "the Matrix method did not solve the pump tree";
    EXPECT_TRUE(matrix_again.boxes.empty()) << "the Matrix method after the Single Loop method";

    ASSERT_NO_FATAL_FAILURE(expect_saved_as_drawn(matrix, {&single_loop, &matrix_again}));
    expect_pump_tree_answer(matrix, matrix_again, single_loop);
}

}  // namespace

