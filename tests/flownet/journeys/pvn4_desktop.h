// What the PVN4 journeys share: PVN4 started on a network as the README starts it, in its real
// window on a desktop of its own; the places of the network's symbols found in a screenshot; the
// data dialogs found by their titles and their buttons by their place in them; the saved files
// read back through the program's own reader.
#pragma once
#include "../demo/demo_fixture.h"
#include "support/desktop_driver.h"
#include "support/run_command.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pvn_journey {

using namespace std::chrono_literals;
using journey::Desktop;
using journey::Geometry;
using journey::Rgb;
using journey::Screenshot;
using journey::WindowId;

// The main window's title begins with the edition word.
inline const char* kMainTitle = "^PV Gridvane";

// The tool box's buttons, from the main window's top-left corner.
constexpr int kToolX = 17, kHorizontalBranchY = 190, kFluidNodeY = 251;

// A symbol of the drawing: a box of one colour (a branch or tee in cyan), in screen pixels.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
    int width() const { return right - left + 1; }
};

// The boxes of `colour` inside `area`: connected runs of the colour, joined when they touch or
// lie within `gap` pixels of each other (a branch symbol's arrow splits its box).
inline std::vector<Box> colour_boxes(const Screenshot& shot, const Geometry& area, Rgb colour, int gap = 2) {
    const int w = area.width, h = area.height;
    std::vector<int> label(static_cast<size_t>(w) * h, -1);
    std::vector<Box> boxes;
    auto is = [&](int x, int y) { return shot.pixel(area.x + x, area.y + y) == colour; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (label[static_cast<size_t>(y) * w + x] >= 0 || !is(x, y)) continue;
            Box b{x, y, x, y};
            std::vector<std::pair<int, int>> stack{{x, y}};
            label[static_cast<size_t>(y) * w + x] = static_cast<int>(boxes.size());
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                b.left = std::min(b.left, px);
                b.right = std::max(b.right, px);
                b.top = std::min(b.top, py);
                b.bottom = std::max(b.bottom, py);
                const int nx[4] = {px + 1, px - 1, px, px}, ny[4] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                    int& l = label[static_cast<size_t>(ny[k]) * w + nx[k]];
                    if (l >= 0 || !is(nx[k], ny[k])) continue;
                    l = static_cast<int>(boxes.size());
                    stack.push_back({nx[k], ny[k]});
                }
            }
            boxes.push_back(b);
        }
    // Join boxes that touch or nearly do.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                if (a.left - gap <= b.right && b.left - gap <= a.right && a.top - gap <= b.bottom &&
                    b.top - gap <= a.bottom) {
                    boxes[i] = Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                   std::max(a.bottom, b.bottom)};
                    boxes.erase(boxes.begin() + static_cast<long>(j));
                    joined = true;
                }
            }
    }
    // Specks (a pixel or two of the colour in a picture) are not symbols.
    std::erase_if(boxes, [](const Box& b) { return b.width() < 5 || b.bottom - b.top < 5; });
    for (Box& b : boxes) {
        b.left += area.x;
        b.right += area.x;
        b.top += area.y;
        b.bottom += area.y;
    }
    return boxes;
}

// An element of a network as a file holds it: its number and its cell in world units.
struct Placed {
    int32_t number = 0;
    int x = 0, y = 0;
};

// The screen centre of every element's symbol: the symbols found (cyan boxes) matched to the
// elements by their rows and their order along each row. Empty when the counts differ.
inline std::map<int32_t, std::pair<int, int>> symbol_centres(const std::vector<Box>& boxes,
                                                             std::vector<Placed> elements) {
    std::map<int32_t, std::pair<int, int>> out;
    if (boxes.size() != elements.size() || boxes.empty()) return out;
    std::vector<Box> b = boxes;
    std::sort(elements.begin(), elements.end(), [](const Placed& p, const Placed& q) {
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    // Rows of symbols: centres within a third of a symbol of each other share a row.
    std::sort(b.begin(), b.end(), [](const Box& p, const Box& q) { return p.cy() < q.cy(); });
    std::vector<std::vector<Box>> rows;
    for (const Box& x : b) {
        if (rows.empty() || x.cy() - rows.back().front().cy() > x.width() / 3 + 2) rows.push_back({});
        rows.back().push_back(x);
    }
    std::vector<Box> ordered;
    for (auto& r : rows) {
        std::sort(r.begin(), r.end(), [](const Box& p, const Box& q) { return p.cx() < q.cx(); });
        ordered.insert(ordered.end(), r.begin(), r.end());
    }
    for (size_t i = 0; i < elements.size(); ++i) out[elements[i].number] = {ordered[i].cx(), ordered[i].cy()};
    return out;
}

// A PVN4 session on a desktop of its own.
class Pvn4 {
public:
    explicit Pvn4(Desktop& d) : desk(d) {}

    // Starts PVN4 on `network` (a host path; empty for none) and waits for its main window with
    // the splash gone; the Getting Started pane is closed unless `keep_tour`.
    bool start(const std::filesystem::path& network, bool keep_tour = false) {
        std::vector<std::string> args;
        if (!network.empty()) args.push_back(network.string());
        if (!desk.start(journey::pvn4_program(), args)) return false;
        auto w = desk.wait_window(kMainTitle, 60s);
        if (!w) return false;
        main = *w;
        // The splash closes itself; the title then names the network, and the network is fitted
        // into the window once it has settled.
        if (!network.empty()) {
            const std::string stem = upper(network.filename().string());
            Desktop::wait_for([&] { return title().find(stem) != std::string::npos; }, 60s);
        }
        desk.settle();
        if (!keep_tour) close_tour();
        return true;
    }

    // Starts PVN4 without a network and makes an empty workspace with File, New, the Getting
    // Started pane closed.
    bool start_in_new_workspace() {
        if (!start({})) return false;
        Desktop::wait_for([&] { return title().find("[No Name]") != std::string::npos; }, 60s);
        file_menu("n");
        close_tour();
        return true;
    }

    // File, Save As of the whole network (Yes when the program asks whether the whole network is
    // meant, with a branch highlighted) into `file`; true once the file is there.
    bool save_as(const std::filesystem::path& file) {
        file_menu("a");
        if (!desk.windows("^Question$").empty()) desk.key("alt+y");
        if (!file_dialog("^Save As$", file)) return false;
        return Desktop::wait_for([&] { return std::filesystem::exists(file); }, 30s);
    }

    std::string title() { return desk.title(main); }
    bool modified() { return title().find("(unmodified)") == std::string::npos; }
    Geometry geometry() { return desk.geometry(main).value_or(Geometry{}); }

    // The drawing area: right of the tool box, below the control bar, above the status bar.
    Geometry drawing_area() {
        const Geometry g = geometry();
        return Geometry{g.x + 72, g.y + 60, tour_open ? 620 : g.width - 80, g.height - 60 - 34};
    }

    // The Getting Started pane goes with its Close button and the message that follows.
    void close_tour() {
        const Geometry g = geometry();
        desk.click(g.x + 976, g.y + 717);
        // The click has been handled: the message is there now or never.
        if (!desk.windows("^Information$").empty()) {
            desk.key("Return");
            desk.wait_window_gone("^Information$");
        }
        tour_open = false;
        desk.settle();
    }

    // A menu of the menu bar by its place, then an item by its underlined letter.
    void menu(int x, const std::string& letter) {
        const Geometry g = geometry();
        desk.click(g.x + x, g.y + 9);   // the menu is open once the program is idle again
        desk.key(letter);
    }
    void file_menu(const std::string& letter) { menu(20, letter); }
    void edit_menu(const std::string& letter) { menu(56, letter); }
    void view_menu(const std::string& letter) { menu(96, letter); }
    void insert_menu(const std::string& letter) { menu(142, letter); }

    // Types a file name into the open file dialog (titled `title`) and confirms it.
    bool file_dialog(const std::string& title_regex, const std::filesystem::path& file) {
        auto d = desk.wait_window(title_regex, 60s);
        if (!d) {
            desk.screenshot("no_file_dialog");
            return false;
        }
        desk.settle();
        desk.focus(*d);
        desk.type(file.string());
        desk.key("Return");
        return desk.wait_window_gone(title_regex);
    }

    // The symbols of the network in the drawing area as a screenshot shows them.
    std::map<int32_t, std::pair<int, int>> symbols(const std::vector<Placed>& elements, const std::string& shot_name) {
        const Screenshot shot = desk.screenshot(shot_name);
        return symbol_centres(colour_boxes(shot, drawing_area(), Rgb{0, 255, 255}), elements);
    }

    // A dialog by its title, once it has settled (a data dialog sizes and places itself after it
    // is shown).
    std::optional<WindowId> dialog(const std::string& title_regex, std::chrono::milliseconds timeout = 30s) {
        auto w = desk.wait_window(title_regex, timeout);
        if (w) desk.settle();
        return w;
    }

    // A dialog's button by its place as a fraction of the dialog (the data dialogs shrink as a
    // whole to fit the main window).
    void press_in(WindowId dialog, double fx, double fy) {
        const auto g = desk.geometry(dialog);
        if (!g) return;
        desk.click(g->x + static_cast<int>(fx * g->width), g->y + static_cast<int>(fy * g->height));
        desk.settle();
    }

    // A value typed into a data dialog's row: a click on the row opens the one-line input, the
    // text replaces what it holds, Return closes it. False when the input did not open or close.
    bool enter_value(WindowId dialog_id, double fx, double fy, const std::string& text) {
        press_in(dialog_id, fx, fy);
        if (!dialog("^Data Input$")) return false;
        desk.key("ctrl+a");
        desk.type(text);
        desk.key("Return");
        return desk.wait_window_gone("^Data Input$");
    }

    // File, Controls, the Solution Method button pressed `presses` times (it steps Sequential,
    // Single Loop, Matrix), Use.
    bool step_method(int presses) {
        file_menu("t");
        auto controls = dialog("^Solutions Controls$");
        if (!controls) return false;
        for (int i = 0; i < presses; ++i) press_in(*controls, 0.601, 0.677);
        press_in(*controls, 0.395, 0.918);   // Use
        return desk.wait_window_gone("^Solutions Controls$");
    }

    // The messages a solution shows once the program is idle, by caption, each answered with
    // Return and its screenshot taken as `step`_box_N.
    std::vector<std::string> answer_solution_messages(const std::string& step) {
        std::vector<std::string> shown;
        desk.settle(120s);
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
        return shown;
    }

    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    Desktop& desk;
    WindowId main = 0;
    bool tour_open = true;
};

// The elements whose symbols a screenshot shows red (a symbol's middle is red when its element
// carries an error mark).
inline std::vector<int32_t> red_symbols(Desktop& desk, const std::map<int32_t, std::pair<int, int>>& at,
                                        const std::string& shot) {
    const Screenshot now = desk.screenshot(shot);
    std::vector<int32_t> red;
    for (const auto& [number, centre] : at)
        if (now.count_of(Geometry{centre.first - 4, centre.second - 4, 9, 9}, Rgb{255, 0, 0}) > 20)
            red.push_back(number);
    return red;
}

// A value given at a free end in the node dialog a click at (x, y) opens: a pressure, or else a
// flow, typed into its field (the dialog's liquid or gas form), then Use. `name` names the end in
// messages and screenshots.
inline ::testing::AssertionResult give_node_value(Pvn4& pvn, int x, int y, bool pressure, const std::string& value,
                                                  const std::string& name) {
    Desktop& desk = pvn.desk;
    desk.click(x, y);
    auto d = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
    if (!d) {
        desk.screenshot(name + "_no_node_dialog");
        return ::testing::AssertionFailure() << "no node dialog at the " << name;
    }
    const Geometry ng = desk.geometry(*d).value_or(Geometry{});
    const bool liquid = ng.height * 276 < ng.width * 130;
    const double fy = liquid ? (pressure ? 0.681 : 0.319) : (pressure ? 0.743 : 0.257);
    if (!pvn.enter_value(*d, 0.601, fy, value)) return ::testing::AssertionFailure() << "no entry at the " << name;
    desk.screenshot(name + "_node");
    pvn.press_in(*d, 0.395, liquid ? 0.888 : 0.910);   // Use
    if (!desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"))
        return ::testing::AssertionFailure() << "the node dialog of the " << name << " stays";
    return ::testing::AssertionSuccess();
}

// The elements of a network file with their cells, read through the program's reader.
inline std::vector<Placed> placed_elements(const std::string& path) {
    std::vector<Placed> out;
    if (!DemoTest::open_network(path)) return out;
    for (NetworkElement* e : DemoTest::elements())
        if (e->kind < 8) out.push_back(Placed{e->number, e->x, e->y});
    return out;
}

// The values of one branch of a saved network: inlet mass flow (lb/h), inlet and outlet
// pressure (psia), and the components' inside diameters.
struct SavedBranch {
    double flow = kNotSet, inlet_pressure = kNotSet, outlet_pressure = kNotSet, dp = kNotSet;
    std::vector<double> diameters;
    std::vector<double> lengths;
};
inline std::map<int32_t, SavedBranch> saved_branches(const std::string& path) {
    std::map<int32_t, SavedBranch> out;
    if (!DemoTest::open_network(path)) return out;
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind > 2) continue;
        DemoTest::make_current(e->number);
        SavedBranch b;
        b.flow = get_param(&current_branch_head, 13);
        b.inlet_pressure = get_param(&current_branch_head, 1);
        b.outlet_pressure = get_param(&current_branch_head, 26);
        b.dp = get_param(&current_branch_head, 91);
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next) {
            b.diameters.push_back(get_param(r, 11));
            b.lengths.push_back(get_param(r, 80));
        }
        out[e->number] = b;
    }
    return out;
}

// One answer: the results the window saved and netsolve's for the same file, by the method the
// file was solved with, agree to the digits the program shows them with (one decimal of a psi and
// of a lb/hr; of a large flow, a few millionths, where a solution started again from the kept
// single-precision figures settles). A network whose answer the window reached step by step, from
// the solutions before each change, settles its flows within `flow_share` of netsolve's instead.
inline ::testing::AssertionResult netsolve_agrees(const std::filesystem::path& file, double flow_share = 5e-6) {
    // The file names its method (the program's settings take it when the file is read).
    ProgramSettings.ProgramOptions &= ~(kOptionMatrixMethod | kOptionSingleLoopMethod);
    const std::map<int32_t, SavedBranch> saved = saved_branches(file.string());
    const uint32_t options = ProgramSettings.ProgramOptions;
    const char* method = (options & kOptionMatrixMethod)       ? "matrix"
                         : (options & kOptionSingleLoopMethod) ? "loop"
                                                               : "sequential";
    int status = -1;
    const std::string out = pvn_test::run_command(
        pvn_test::netsolve_command(std::string("--method ") + method + " '" + file.string() + "' 2>/dev/null"), &status);
    std::ostringstream differences;
    size_t lines = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        int number = 0;
        double p_in = 0, p_out = 0, temperature = 0, flow = 0;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &number, &p_in, &p_out, &temperature, &flow) != 5) continue;
        ++lines;
        const auto it = saved.find(number);
        if (it == saved.end()) continue;
        const SavedBranch& b = it->second;
        const double flow_off = std::fabs(std::fabs(b.flow) - std::fabs(flow));
        if (std::fabs(b.inlet_pressure - p_in) > 0.05 || std::fabs(b.outlet_pressure - p_out) > 0.05 ||
            !(flow_off <= std::max(0.05, flow_share * std::fabs(flow)))) {
            differences << "branch " << number << ": saved " << b.inlet_pressure << " " << b.outlet_pressure
                        << " " << b.flow << ", netsolve " << p_in << " " << p_out << " " << flow << "\n";
        }
    }
    if (lines != saved.size())
        return ::testing::AssertionFailure() << "netsolve (" << method << ") printed " << lines << " branches of "
                                             << saved.size() << ":\n" << out;
    if (!differences.str().empty())
        return ::testing::AssertionFailure() << "the window and netsolve (" << method << ") differ:\n"
                                             << differences.str();
    return ::testing::AssertionSuccess();
}

// The Darcy friction factor of a round pipe by Colebrook's equation, solved by fixed-point
// iteration, for Reynolds number re and relative roughness rr: the journeys' independent reference.
inline double colebrook(double re, double rr) {
    double f = 0.02;
    for (int i = 0; i < 100; ++i) {
        const double x = -2.0 * std::log10(rr / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1.0 / (x * x);
    }
    return f;
}

}  // namespace pvn_journey
