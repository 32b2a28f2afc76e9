// Journeys on what the network window shows and keeps: the marks of solutions that failed or found
// unmodelled size changes, the fluid marker, the zoom, and the files saved afterwards, on the
// shipped demo networks in PVN4's real window.
#include "pvn4_desktop.h"

#include "platform/winfile.h"

#include <regex>
#include <set>

using namespace pvn_journey;

namespace {

class WindowJourney : public DemoTest {
protected:
    // A shipped demo network copied into the desktop's folder, so that the shipped one stays.
    static std::filesystem::path copy_demo(Desktop& desk, const std::string& name) {
        const auto to = desk.folder() / name;
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / name, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }


    // The buttons of a branch's "Hardware Description" dialog as fractions of it: the full form
    // with the results of a steam branch, or the short form of a branch without results.
    struct HardwareForm {
        double list_x, first_row_y, add_x, edit_x, delete_x, buttons_y, use_x, use_y;
    };
    static HardwareForm hardware_form(Desktop& desk, WindowId dialog) {
        const Geometry g = desk.geometry(dialog).value_or(Geometry{});
        if (g.height > g.width) return {0.675, 0.044, 0.668, 0.841, 0.929, 0.872, 0.432, 0.971};
        return {0.653, 0.113, 0.669, 0.844, 0.930, 0.673, 0.435, 0.929};
    }

    // Two clicks on a branch's symbol open its component list.
    static std::optional<WindowId> open_hardware(Pvn4& pvn, const std::map<int32_t, std::pair<int, int>>& at,
                                                 int32_t branch) {
        const auto it = at.find(branch);
        if (it == at.end()) return std::nullopt;
        pvn.desk.click(it->second.first, it->second.second);
        if (pvn.desk.windows("^Hardware Description").empty()) pvn.desk.click(it->second.first, it->second.second);
        return pvn.dialog("^Hardware Description");
    }

    // Component `row` (from 0) of the open list picked: a click on the first, Down for the rest.
    static void pick_row(Pvn4& pvn, WindowId hardware, int row) {
        const HardwareForm f = hardware_form(pvn.desk, hardware);
        pvn.press_in(hardware, f.list_x, f.first_row_y);
        for (int i = 0; i < row; ++i) pvn.desk.key("Down");
        pvn.desk.settle();
    }

    // The inside diameter of component `row` of a branch typed into its pipe data; the messages
    // the solution showed (answered), then the list closed with Use.
    static std::vector<std::string> set_pipe_diameter(Pvn4& pvn, const std::map<int32_t, std::pair<int, int>>& at,
                                                      int32_t branch, int row, const std::string& diameter,
                                                      const std::string& step) {
        auto hardware = open_hardware(pvn, at, branch);
        if (!hardware) return {"no component list"};
        pick_row(pvn, *hardware, row);
        const HardwareForm f = hardware_form(pvn.desk, *hardware);
        pvn.press_in(*hardware, f.edit_x, f.buttons_y);
        auto details = pvn.dialog("^Details$");
        if (!details) return {"no data dialog for the pipe"};
        if (!pvn.enter_value(*details, 0.601, 0.235, diameter)) return {"no inside diameter"};
        pvn.press_in(*details, 0.302, 0.969);   // Use
        pvn.desk.wait_window_gone("^Details$");
        std::vector<std::string> shown = pvn.answer_solution_messages(step);
        const HardwareForm after = hardware_form(pvn.desk, *hardware);
        pvn.press_in(*hardware, after.use_x, after.use_y);
        if (!pvn.desk.wait_window_gone("^Hardware Description")) shown.push_back("the component list stayed");
        const auto closing = pvn.answer_solution_messages(step + "_closed");
        shown.insert(shown.end(), closing.begin(), closing.end());
        return shown;
    }
};

}  // namespace

// On the steam tree, the header pipe between tees A and B made 4 in (4.026): the tee where the
// size changes unmodelled is marked red and said so once; no branch is. The pipe back at 6 in: the
// solution is good, and no mark stays. A 6-in pipe put after the 3-in valve at the end of the
// last branch: that branch's potential unmodelled size change is marked red on it, and the
// warning that branches are marked comes once. The pipe taken out again: the mark goes with the
// next good solution, and the saved file keeps none.
TEST_F(WindowJourney, SizeChangeMarksAreWhereTheyAreOnceAndGoWithAGoodSolution) {
    JOURNEY_DESKTOP(desk);
    const auto steam = copy_demo(desk, "STEAM.NET");
    const auto layout = placed_elements(steam.string());
    ASSERT_EQ(layout.size(), 10u);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(steam));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 10u) << "the symbols of STEAM are not where the drawing should show them";
    EXPECT_TRUE(red_symbols(desk, at, "opened_red").empty());

    // Tee A joins branches 1, 2 and 4; tee B joins 2, 3 and 5.
    const auto narrowed = set_pipe_diameter(pvn, at, 2, 0, "4.026", "narrowed");
    ASSERT_EQ(narrowed.size(), 1u) << "the size change was told " << narrowed.size() << " times";
    EXPECT_EQ(narrowed[0], "^Error$");
    std::vector<int32_t> red = red_symbols(desk, at, "narrowed_red");
    ASSERT_EQ(red.size(), 1u) << "elements marked for the size change: " << red.size();
    EXPECT_TRUE(red[0] == 9999 || red[0] == 9998) << "the marked tee " << red[0] << " is not one of branch 2's";

    const auto widened = set_pipe_diameter(pvn, at, 2, 0, "6.065", "widened");
    EXPECT_TRUE(widened.empty()) << "the good solution said " << (widened.empty() ? "" : widened[0]);
    red = red_symbols(desk, at, "widened_red");
    EXPECT_TRUE(red.empty()) << "a mark stayed after a good solution: " << (red.empty() ? 0 : red[0]);

    // A 6-in pipe after the last component of branch 7 (reducer, pipe, elbows, valve).
    {
        auto hardware = open_hardware(pvn, at, 7);
        ASSERT_TRUE(hardware) << "no component list for branch 7";
        pick_row(pvn, *hardware, 3);
        const HardwareForm f = hardware_form(desk, *hardware);
        pvn.press_in(*hardware, f.add_x, f.buttons_y);
        ASSERT_TRUE(pvn.dialog("^Component Categories$")) << "Add did nothing";
        desk.key("Return");   // Show Components, with Pipes, Conduit chosen
        ASSERT_TRUE(pvn.dialog("^Pipes"));
        desk.key("Return");   // Select Component: the first, the pipe
        auto pipe = pvn.dialog("^Pipe/Tubing");
        ASSERT_TRUE(pipe) << "no pipe data";
        ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.271, "6.065"));   // Inside Diameter, in
        ASSERT_TRUE(pvn.enter_value(*pipe, 0.601, 0.428, "10"));      // Length, ft
        pvn.press_in(*pipe, 0.304, 0.955);                            // Use
        ASSERT_TRUE(desk.wait_window_gone("^Pipe/Tubing")) << "the pipe was refused";
        auto shown = pvn.answer_solution_messages("added");
        const HardwareForm after = hardware_form(desk, *hardware);
        pvn.press_in(*hardware, after.use_x, after.use_y);
        ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
        const auto closing = pvn.answer_solution_messages("added_closed");
        shown.insert(shown.end(), closing.begin(), closing.end());
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("^Warning$")), 1)
            << "warnings after the pipe was added: " << shown.size();
    }
    red = red_symbols(desk, at, "added_red");
    ASSERT_EQ(red.size(), 1u) << "elements marked for the size change in branch 7: " << red.size();
    EXPECT_EQ(red[0], 7);

    // The pipe out again.
    {
        auto hardware = open_hardware(pvn, at, 7);
        ASSERT_TRUE(hardware) << "no component list for branch 7";
        pick_row(pvn, *hardware, 4);
        const HardwareForm f = hardware_form(desk, *hardware);
        pvn.press_in(*hardware, f.delete_x, f.buttons_y);
        auto shown = pvn.answer_solution_messages("removed");
        const HardwareForm after = hardware_form(desk, *hardware);
        pvn.press_in(*hardware, after.use_x, after.use_y);
        ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
        const auto closing = pvn.answer_solution_messages("removed_closed");
        shown.insert(shown.end(), closing.begin(), closing.end());
        EXPECT_TRUE(shown.empty()) << "the good solution said " << (shown.empty() ? "" : shown[0]);
    }
    red = red_symbols(desk, at, "removed_red");
    EXPECT_TRUE(red.empty()) << "a mark stayed after a good solution: " << (red.empty() ? 0 : red[0]);

    const auto saved = desk.folder() / "SAVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();
    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    for (NetworkElement* e : DemoTest::elements()) EXPECT_EQ(e->error_flag, 0) << "element " << e->number;
    const auto branches = saved_branches(saved.string());
    ASSERT_EQ(branches.count(7), 1u);
    EXPECT_EQ(branches.at(7).diameters.size(), 4u) << "the added pipe is still in branch 7";
}

// On the shipped steam tree the fluid marker beside branch 1's inlet opens the water dialog of the
// fluid it carries. After File New, a network of two branches gets water at a marker on its second
// branch; after File New again, a one-branch network's marker opens the water dialog from its
// menu: no branch of a network closed before still owns the fluid.
TEST_F(WindowJourney, FluidMarkersOpenTheirFluidAlsoAfterFileNew) {
    JOURNEY_DESKTOP(desk);
    const auto steam = copy_demo(desk, "STEAM.NET");
    const auto layout = placed_elements(steam.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(steam));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 10u) << "the symbols of STEAM are not where the drawing should show them";
    // The marker is the magenta circle left of and below branch 1's symbol.
    const auto markers = colour_boxes(desk.screenshot("marker"), pvn.drawing_area(), Rgb{255, 0, 255});
    ASSERT_EQ(markers.size(), 1u) << "fluid markers drawn: " << markers.size();
    EXPECT_LT(markers[0].cx(), at.at(1).first) << "the marker is not at branch 1's inlet";
    desk.click(markers[0].cx(), markers[0].cy());
    auto water = pvn.dialog("^Water", 60s);
    ASSERT_TRUE(water) << "the marker opened no dialog";
    desk.screenshot("steam_dialog");
    desk.key("Escape");
    ASSERT_TRUE(desk.wait_window_gone("^Water"));

    const Geometry g = pvn.geometry();
    const int cx = g.x + 250, cy = g.y + 300;
    // File New (Yes to closing the network, No to saving it) and `branches` joined branches from
    // (cx, cy) on, with a fluid marker at the last one's outlet; its menu's Water...; the water
    // dialog, or nothing when the marker was refused.
    const auto new_network_with_water = [&](int branches, const std::string& step) -> std::optional<WindowId> {
        pvn.file_menu("n");
        if (!pvn.dialog("^Question$")) return std::nullopt;
        desk.key("alt+y");
        if (pvn.dialog("^Question$", 10s)) desk.key("alt+n");
        if (!Desktop::wait_for([&] { return pvn.title().find("[No Name]") != std::string::npos; }, 30s))
            return std::nullopt;
        for (int k = 0; k < branches; ++k) {
            desk.click(g.x + kToolX, g.y + kHorizontalBranchY);
            desk.click(cx + 71 * k, cy + 4 * (k > 0));   // joined at the free outlet before it
            desk.settle();
        }
        const int end_x = cx + 20 + 50 * branches, end_y = cy + 4;
        desk.click(g.x + kToolX, g.y + kFluidNodeY);
        desk.click(end_x - 3, end_y + 5);
        desk.settle();
        desk.click(end_x - 1, end_y + 21);
        desk.screenshot(step + "_fluid_menu");
        desk.key("w");
        auto dialog = pvn.dialog("^Water", 30s);
        desk.screenshot(step + "_water");
        return dialog;
    };
    water = new_network_with_water(2, "two_branches");
    ASSERT_TRUE(water) << "the two-branch network's marker opened no water dialog";
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "85"));   // Fluid Temperature
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "50"));   // Fluid Pressure
    pvn.press_in(*water, 0.304, 0.938);                         // Use
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    pvn.answer_solution_messages("two_branches_solved");

    water = new_network_with_water(1, "one_branch");
    EXPECT_TRUE(desk.windows("^Error$").empty()) << "the marker was refused";
    ASSERT_TRUE(water) << "the one-branch network's marker opened no water dialog";
    desk.key("Escape");
}

// File > Close with a branch of COOLING highlighted asks first whether the network is to be
// closed: No keeps everything and asks nothing more; Yes closes the network just opened, which
// has no changes to save, and leaves an empty workspace. No branch is deleted on the way.
TEST_F(WindowJourney, CloseWithABranchHighlightedAsksAboutTheNetworkFirst) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 13u);
    desk.click(at.at(6).first, at.at(6).second);
    desk.settle();
    const std::string title = pvn.title();

    pvn.file_menu("c");
    ASSERT_TRUE(pvn.dialog("^Question$")) << "Close asked nothing";
    desk.screenshot("first_question");
    desk.key("alt+n");
    desk.settle();
    EXPECT_TRUE(desk.windows("^Question$").empty()) << "No to the first question asked another";
    if (!desk.windows("^Question$").empty()) {
        desk.screenshot("second_question");
        desk.key("alt+n");
        desk.settle();
    }
    EXPECT_EQ(pvn.title(), title);
    EXPECT_EQ(pvn.symbols(layout, "kept").size(), 13u) << "an element went";

    pvn.file_menu("c");
    ASSERT_TRUE(pvn.dialog("^Question$")) << "Close asked nothing";
    desk.key("alt+y");
    desk.settle();
    // A network just opened is not changed: no save question follows.
    EXPECT_TRUE(desk.windows("^Question$").empty()) << "an unchanged network was offered for saving";
    if (!desk.windows("^Question$").empty()) desk.key("alt+n");
    EXPECT_TRUE(Desktop::wait_for([&] { return pvn.title().find("[No Name]") != std::string::npos; }, 30s))
        << pvn.title();
    EXPECT_TRUE(colour_boxes(desk.screenshot("closed"), pvn.drawing_area(), Rgb{0, 255, 255}).empty())
        << "symbols are left on the drawing";
}

// File > Print on COOLING with Branch Options' Flow Summary, Hardware Table and One Page Summary,
// to a PDF file: every page starts with the report's title line (the edition, the page number and
// the date and time), the pages are numbered in order, and every branch's report names its
// branch by number, with its flow results, its component list and its summary.
TEST_F(WindowJourney, PrintedBranchReportsSayWhichBranchAndPageTheyAre) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    pvn.file_menu("p");
    auto reports = pvn.dialog("^Network Reports$");
    ASSERT_TRUE(reports) << "no Network Reports dialog";
    pvn.press_in(*reports, 0.733, 0.945);   // Branch Options
    auto options = pvn.dialog("^Branch Reports$");
    ASSERT_TRUE(options) << "no Branch Reports dialog from Branch Options";
    pvn.press_in(*options, 0.576, 0.112);   // Flow: Summary
    pvn.press_in(*options, 0.080, 0.451);   // Hardware: Table
    pvn.press_in(*options, 0.572, 0.510);   // Miscellaneous: One Page Summary
    desk.screenshot("branch_options");
    pvn.press_in(*options, 0.356, 0.820);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Branch Reports$"));
    pvn.press_in(*reports, 0.21, 0.945);    // Use
    auto print = desk.wait_window("^Print", 60s);
    ASSERT_TRUE(print) << "no print dialog after Use";
    const auto pdf = desk.folder() / "branch reports.pdf";
    desk.focus(*print);
    desk.key("alt+f");   // the output file's name
    desk.key("ctrl+a");
    desk.type(pdf.string());
    desk.key("Return");
    ASSERT_TRUE(Desktop::wait_for([&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; },
                                  120s))
        << "no PDF file was written";
    desk.settle(120s);
    // The first page as a picture beside the PDF, to look at.
    Desktop::run("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf.string() + "' '" + (desk.folder() / "page").string() + "'");
    const std::string text = Desktop::run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    std::vector<std::string> pages;
    for (size_t from = 0; from < text.size();) {
        const size_t feed = text.find('\f', from);
        pages.push_back(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from));
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    ASSERT_GE(pages.size(), 9u) << text.substr(0, 3000);
    const std::regex title_line(R"(PV Gridvane, Version 4\s+-(\d+)-\s+\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4})");
    const std::regex branch_line(R"(Branch:\s+(\d+)\s)");
    int previous_page = 0;
    std::set<int> branches;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(pages[i], m, title_line)) << "page " << i + 1 << " has no title line:\n" << pages[i];
        const int number = std::stoi(m[1]);
        EXPECT_GT(number, previous_page) << "page " << i + 1;
        previous_page = number;
        if (pages[i].find("BRANCH FLOW RESULTS") != std::string::npos) {
            ASSERT_TRUE(std::regex_search(pages[i], m, branch_line)) << "page " << i + 1 << " names no branch:\n"
                                                                     << pages[i];
            branches.insert(std::stoi(m[1]));
            EXPECT_NE(pages[i].find("BRANCH SUMMARY"), std::string::npos) << "page " << i + 1;
        }
    }
    EXPECT_EQ(branches, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "branches named: " << branches.size();
    EXPECT_NE(text.find("BRANCH HARDWARE"), std::string::npos) << "no component list";
}

namespace {

// A folder of a few kilobytes on a file system of its own, filled up: writing into it fails with
// "no space left". Needs the right to mount (root, as the test machines run the suite).
class FullFolder {
public:
    explicit FullFolder(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (Desktop::run("mount -t tmpfs -o size=16k tmpfs '" + folder_.string() + "' 2>&1; echo $?") != "0\n")
            return;
        mounted_ = true;
        Desktop::run("dd if=/dev/zero of='" + (folder_ / "FILLER").string() + "' bs=1k count=64 2>/dev/null");
    }
    ~FullFolder() {
        if (mounted_) Desktop::run("umount '" + folder_.string() + "' 2>/dev/null");
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    bool mounted() const { return mounted_; }
    // The entries of the folder other than the filler.
    std::vector<std::string> written() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename() != "FILLER") out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace

// Save As into a folder whose disk is full, of one branch of COOLING and of the whole network:
// each is refused with an error (the message says the disk or folder is full and names the file,
// as the screenshots show), nothing is left in the folder, and the network is then saved
// elsewhere as usual.
TEST_F(WindowJourney, SaveAsOnAFullDiskIsRefusedAndLeavesNothing) {
    JOURNEY_DESKTOP(desk);
    FullFolder full(desk.folder() / "full");
    if (!full.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    const auto cooling = copy_demo(desk, "COOLING.NET");
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 13u);
    desk.click(at.at(6).first, at.at(6).second);
    desk.settle();

    // Save As of the whole network (Yes) or of the highlighted branch alone (No).
    const auto save_as_into_full = [&](const char* answer, const std::string& name) {
        pvn.file_menu("a");
        if (pvn.dialog("^Question$")) desk.key(answer);
        if (!pvn.file_dialog("^Save As$", desk.folder() / "full" / name)) return std::string("no file dialog");
        auto error = pvn.dialog("^Error$", 60s);
        desk.screenshot(name + "_refused");
        if (!error) return std::string("no error");
        desk.key("Return");
        desk.wait_window_gone("^Error$");
        desk.settle();
        return std::string("error");
    };
    EXPECT_EQ(save_as_into_full("alt+n", "PIPE6.BCH"), "error") << "the branch";
    EXPECT_EQ(save_as_into_full("alt+y", "WHOLE.NET"), "error") << "the network";
    EXPECT_TRUE(full.written().empty()) << "left in the full folder: " << full.written().front();

    const auto saved = desk.folder() / "SAVED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    EXPECT_EQ(placed_elements(saved.string()).size(), 13u);
}

// A grid of a hundred branches, written by the checking kit from the file format, solved again
// with the calculation switch turned off and on: while the solution runs, and while its closing
// message is up, the window keeps showing the network (the branches being solved drawn over it),
// never a white window with one red symbol.
TEST_F(WindowJourney, TheNetworkStaysDrawnWhileASolutionRunsAndItsMessageIsUp) {
    JOURNEY_DESKTOP(desk);
    // The checking kit's grid_100 case as its netwrite.py writes it, kept compressed beside this test.
    const auto grid = desk.folder() / "GRID.NET";
    Desktop::run("gzip -dc '" + (std::filesystem::path(PVN_TEST_DIR) / "GRID100.NET.gz").string() + "' > '" +
                 grid.string() + "'");
    ASSERT_GT(std::filesystem::file_size(grid), 100000u) << "the grid could not be unpacked";
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(grid));
    const Geometry area = pvn.drawing_area();
    // The symbols' fill: cyan, or red where a branch is being solved.
    const auto symbols_shown = [&](const Screenshot& shot) {
        return shot.count_of(area, Rgb{0, 255, 255}) + shot.count_of(area, Rgb{255, 0, 0});
    };
    const Screenshot opened = desk.screenshot("opened");
    const int drawn = symbols_shown(opened);
    ASSERT_GT(drawn, 1000) << "the grid is not drawn";
    const Geometry g = pvn.geometry();
    const Geometry calc_switch{g.x + 552, g.y + 28, 24, 20};
    const auto switch_on = [&](const Screenshot& shot) {
        for (int y = calc_switch.y; y < calc_switch.y + calc_switch.height; ++y)
            for (int x = calc_switch.x; x < calc_switch.x + calc_switch.width; ++x)
                if (!(shot.pixel(x, y) == opened.pixel(x, y))) return false;
        return true;
    };
    const int cx = calc_switch.x + calc_switch.width / 2, cy = calc_switch.y + calc_switch.height / 2;
    desk.click(cx, cy);   // off
    ASSERT_TRUE(Desktop::wait_for([&] { return !switch_on(desk.screenshot("switch_probe")); }, 30s));
    desk.settle();
    desk.move_mouse(cx, cy);
    // On: the network is solved at once. The click is sent without waiting for the program to be
    // idle (it is not, until the solution ends); screenshots until the switch shows ON again or a
    // message is up.
    Desktop::run("DISPLAY=" + desk.display() + " xdotool click 1");
    int during = 0;
    for (int shot = 0; shot < 400; ++shot) {
        const Screenshot now = desk.screenshot("running_" + std::to_string(shot % 10));
        if (!desk.windows("^(Error|Warning|Status)$").empty() || switch_on(now)) break;
        ++during;
        EXPECT_GT(symbols_shown(now), drawn / 2) << "screenshot " << shot << " while the solution runs";
    }
    desk.settle(120s);
    const Screenshot closing = desk.screenshot("closing_message");
    if (!desk.windows("^(Error|Warning|Status)$").empty())
        EXPECT_GT(symbols_shown(closing), drawn / 3) << "while the closing message is up";
    if (during == 0) GTEST_SKIP() << "the solution ended before a screenshot could be taken while it ran";
}

// View > Zoom In pressed thirteen times on COOLING: the zoom stops at the largest the drawing can
// hold, the window still shows the grid and the part of the network at its middle, and the saved
// file keeps that view.
TEST_F(WindowJourney, ZoomInStopsWhereTheDrawingStillShows) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const Geometry area = pvn.drawing_area();
    for (int i = 0; i < 13; ++i) pvn.view_menu("i");
    const Screenshot zoomed = desk.screenshot("zoomed");
    const int white = zoomed.count_of(area, Rgb{255, 255, 255});
    EXPECT_LT(white, area.width * area.height * 99 / 100) << "the drawing is empty";
    EXPECT_GT(zoomed.count_of(area, Rgb{0, 0, 0}), 100) << "no grid or outline is drawn";
    pvn.view_menu("i");
    EXPECT_TRUE(Desktop::wait_for([&] {
        return desk.screenshot("zoomed_again").count_of(area, Rgb{255, 255, 255}) == white;
    }, 5s)) << "Zoom In at the largest zoom changed the view";
    const auto saved = desk.folder() / "ZOOMED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();
    NetworkFileLayout layout;
    const auto bytes = plat::read_whole_file(saved.string());
    ASSERT_TRUE(bytes && parse_network_file(*bytes, layout));
    EXPECT_EQ(layout.header.zoom_x, kLargestZoom);
    EXPECT_EQ(layout.header.zoom_y, kLargestZoom);
}

// A block drawn round branch 6 of COOLING with the block tool and copied with Ctrl+C: neither
// changes the network, so the title still says "(unmodified)" and closing it asks no question
// about saving.
TEST_F(WindowJourney, SelectingAndCopyingABlockLeavesTheNetworkUnmodified) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 13u);
    ASSERT_FALSE(pvn.modified()) << pvn.title();
    const int cell = std::max(20, at.at(6).first - at.at(9998).first);
    desk.click(pvn.geometry().x + 17, pvn.geometry().y + 93);   // the block tool
    const int x0 = at.at(6).first - cell / 2 + 4, y0 = at.at(6).second - cell / 3;
    desk.click(x0, y0);
    desk.move_mouse(x0 + cell / 2, y0 + 10);
    desk.settle();
    desk.click(x0 + cell - 8, y0 + 2 * cell / 3);
    desk.screenshot("selected");
    EXPECT_FALSE(pvn.modified()) << "after the block was selected: " << pvn.title();
    desk.key("ctrl+c");
    desk.settle();
    desk.screenshot("copied");
    EXPECT_FALSE(pvn.modified()) << "after the block was copied: " << pvn.title();
    desk.key("Escape");
    desk.settle();
    // File > Close: the question whether to close, Yes, and no question about saving.
    pvn.file_menu("c");
    ASSERT_TRUE(pvn.dialog("^Question$"));
    desk.key("alt+y");
    desk.settle();
    EXPECT_TRUE(desk.windows("^Question$").empty()) << "closing asked about saving an unchanged network";
    if (!desk.windows("^Question$").empty()) desk.key("alt+n");
}

// File > Save As on COOLING: the dialog starts in the network's own folder (a bare name saves the
// network beside it); a name of 300 characters is refused with a message saying it is too long;
// saving over a read-only network file is refused with a message naming it (screenshots), the
// file as it was.
TEST_F(WindowJourney, SaveAsStartsBesideTheNetworkAndSaysWhatItRefuses) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));

    // A bare name: saved in the folder the dialog starts in.
    pvn.file_menu("a");
    if (pvn.dialog("^Question$", 5s)) desk.key("alt+y");
    ASSERT_TRUE(pvn.file_dialog("^Save As$", "BESIDE.NET"));
    EXPECT_TRUE(Desktop::wait_for([&] { return std::filesystem::exists(desk.folder() / "BESIDE.NET"); }, 30s))
        << "not saved beside COOLING.NET";

    // Three hundred characters.
    pvn.file_menu("a");
    if (pvn.dialog("^Question$", 5s)) desk.key("alt+y");
    auto dialog = pvn.dialog("^Save As$");
    ASSERT_TRUE(dialog) << "no Save As dialog";
    desk.focus(*dialog);
    desk.type(std::string(296, 'N') + ".NET");
    desk.key("Return");
    EXPECT_TRUE(pvn.dialog("^Error$", 10s)) << "the long name was refused without a word";
    desk.screenshot("long_name");
    desk.key("Return");
    desk.wait_window_gone("^Error$");
    desk.focus(*dialog);
    desk.key("Escape");
    ASSERT_TRUE(desk.wait_window_gone("^Save As$"));

    // Over a read-only file.
    const auto locked = desk.folder() / "LOCKED.NET";
    std::filesystem::copy_file(cooling, locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const auto before = std::filesystem::file_size(locked);
    pvn.file_menu("a");
    if (pvn.dialog("^Question$", 5s)) desk.key("alt+y");
    dialog = pvn.dialog("^Save As$");
    ASSERT_TRUE(dialog);
    desk.focus(*dialog);
    desk.type(locked.string());
    desk.key("Return");
    desk.settle();
    // The dialog asks whether to replace the file that is there: Yes.
    if (!desk.windows("^Save As$").empty() && desk.windows("^Error$").empty()) {
        desk.screenshot("replace_question");
        desk.key("alt+y");
        desk.settle();
    }
    EXPECT_TRUE(pvn.dialog("^Error$", 30s)) << "saving over a read-only file said nothing";
    desk.screenshot("read_only");
    desk.key("Return");
    EXPECT_EQ(std::filesystem::file_size(locked), before);
}

// A message that names a file with a long name (saving over a read-only network file whose name
// has 200 characters) is wrapped to fit the 1024-pixel main window.
TEST_F(WindowJourney, AMessageWithALongFileNameFitsTheWindow) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    const auto locked = desk.folder() / (std::string(200, 'L') + ".NET");
    std::filesystem::copy_file(cooling, locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    pvn.file_menu("a");
    auto dialog = pvn.dialog("^Save As$");
    ASSERT_TRUE(dialog) << "no Save As dialog";
    desk.focus(*dialog);
    desk.type(locked.filename().string());
    desk.key("Return");
    desk.settle();
    if (!desk.windows("^Save As$").empty()) desk.key("alt+y");   // replace the file that is there
    auto error = pvn.dialog("^Error$", 30s);
    ASSERT_TRUE(error) << "saving over a read-only file said nothing";
    desk.screenshot("message");
    const Geometry box = desk.geometry(*error).value_or(Geometry{});
    EXPECT_LE(box.width, pvn.geometry().width) << "the message is wider than the window";
    EXPECT_GT(box.width, 100);
    desk.key("Return");
}

// COOLING opened with File > Open (No to merging it with the network open), then saved with
// File > Save: the file is one entry of the recent files (the File menu lists what the registry
// keeps), not two.
TEST_F(WindowJourney, TheRecentFilesListTheOpenNetworkOnce) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_demo(desk, "COOLING.NET");
    const auto steam = copy_demo(desk, "STEAM.NET");
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(steam));
    pvn.file_menu("o");
    if (pvn.dialog("^Question$", 10s)) desk.key("alt+n");
    ASSERT_TRUE(pvn.file_dialog("^Open$", cooling));
    ASSERT_TRUE(Desktop::wait_for([&] { return pvn.title().find("COOLING.NET") != std::string::npos; }, 60s));
    desk.settle();
    const auto before = std::filesystem::last_write_time(cooling);
    pvn.file_menu("s");
    ASSERT_TRUE(Desktop::wait_for([&] { return std::filesystem::last_write_time(cooling) != before; }, 30s))
        << "File > Save wrote nothing";
    desk.settle();
    desk.click(pvn.geometry().x + 20, pvn.geometry().y + 9);   // the File menu open, to look at
    desk.screenshot("file_menu");
    desk.key("Escape");
    const std::string registry = Desktop::run("cat '" + desk.registry().string() + "'");
    int listed = 0;
    for (size_t at = 0; (at = registry.find("COOLING.NET", at)) != std::string::npos; ++at) ++listed;
    EXPECT_EQ(listed, 1) << registry;
}
