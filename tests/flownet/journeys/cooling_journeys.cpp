// Journeys on the shipped demo network COOLING: a new user opens it in PVN4's real window and
// works on it with the mouse and the keys; what the window shows and what the saved files hold
// are checked.
#include "pvn4_desktop.h"

#include <cmath>
#include <fstream>

using namespace pvn_journey;

namespace {

// The hardware dialog's buttons as fractions of the dialog (it keeps its proportions when it
// is shrunk into the main window).
constexpr double kCancelX = 0.565, kButtonRowY = 0.972;

class CoolingJourney : public DemoTest {
protected:
    // COOLING copied into the desktop's folder, so that the shipped one stays as it is.
    std::filesystem::path copy_cooling(Desktop& desk, const std::string& name = "COOLING.NET") {
        const auto to = desk.folder() / name;
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "DEMO" / "COOLING.NET", to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    // PVN4 started on a copy of COOLING, and the places of its thirteen symbols on the screen.
    ::testing::AssertionResult start_on_cooling(Pvn4& pvn, const std::filesystem::path& cooling,
                                                std::map<int32_t, std::pair<int, int>>& at) {
        if (!pvn.start(cooling))
            return ::testing::AssertionFailure() << "PVN4 did not start: "
                                                 << Desktop::run("cat '" + (pvn.desk.folder() / "program.log").string() + "'");
        at = pvn.symbols(placed_elements(cooling.string()), "opened");
        if (at.size() != 13u)
            return ::testing::AssertionFailure() << "the symbols of COOLING are not where the drawing should show them";
        return ::testing::AssertionSuccess();
    }

    // Opens the hardware dialog of branch n by two clicks on its symbol; the dialog's window.
    std::optional<WindowId> open_branch(Pvn4& pvn, const std::map<int32_t, std::pair<int, int>>& at, int32_t n) {
        const auto it = at.find(n);
        if (it == at.end()) return std::nullopt;
        pvn.desk.click(it->second.first, it->second.second);
        pvn.desk.click(it->second.first, it->second.second);
        return pvn.dialog("^Hardware Description");
    }
};

std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Opening a branch's data and pressing Cancel changes nothing: not the file, not the results, not
// the modified mark.
TEST_F(CoolingJourney, CancelOfBranchDialogsChangesNothing) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto before_bytes = bytes_of(cooling);
    const auto before = saved_branches(cooling.string());
    const auto layout = placed_elements(cooling.string());
    ASSERT_EQ(layout.size(), 13u);

    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling)) << desk.run("cat " + (desk.folder() / "program.log").string());
    EXPECT_FALSE(pvn.modified()) << pvn.title();
    const auto at = pvn.symbols(layout, "opened");
    ASSERT_EQ(at.size(), 13u) << "the symbols of COOLING are not where the drawing should show them";

    for (int32_t n : {1, 2, 5, 6, 9}) {
        auto dialog = open_branch(pvn, at, n);
        ASSERT_TRUE(dialog) << "no branch dialog for branch " << n;
        desk.screenshot("branch_" + std::to_string(n));
        pvn.press_in(*dialog, kCancelX, kButtonRowY);
        const bool closed = desk.wait_window_gone("^Hardware Description", 60s);
        if (!closed) desk.screenshot("branch_" + std::to_string(n) + "_still_open");
        const auto dg = desk.geometry(*dialog).value_or(Geometry{});
        ASSERT_TRUE(closed) << "Cancel did not close branch " << n << "; dialog at " << dg.x << "," << dg.y << " "
                            << dg.width << "x" << dg.height;
        EXPECT_FALSE(pvn.modified()) << "after Cancel on branch " << n << ": " << pvn.title();
    }
    desk.screenshot("after_cancels");
    EXPECT_EQ(bytes_of(cooling), before_bytes);

    // Saved under another name, the network holds the results it had. (With a branch still
    // highlighted the program asks whether the whole network is meant: Yes.)
    const auto saved = desk.folder() / "AFTER.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.screenshot("saved");
    const auto after = saved_branches(saved.string());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [n, b] : before) {
        const SavedBranch& a = after.at(n);
        EXPECT_NEAR(a.flow, b.flow, 1e-6 * std::fabs(b.flow)) << "branch " << n;
        EXPECT_NEAR(a.inlet_pressure, b.inlet_pressure, 1e-6 * std::fabs(b.inlet_pressure)) << "branch " << n;
        EXPECT_NEAR(a.outlet_pressure, b.outlet_pressure, 1e-6 * std::fabs(b.outlet_pressure)) << "branch " << n;
        EXPECT_EQ(a.diameters, b.diameters) << "branch " << n;
    }
}

// A damaged network file is refused with a message while COOLING stays open as it was.
TEST_F(CoolingJourney, ADamagedNetworkIsRefusedAndTheOpenOneStays) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    auto damaged_bytes = bytes_of(cooling);
    damaged_bytes.resize(damaged_bytes.size() / 3);
    for (size_t i = 40; i < damaged_bytes.size(); i += 7) damaged_bytes[i] = 0xFF;
    const auto damaged = desk.folder() / "DAMAGED.NET";
    {
        std::ofstream out(damaged, std::ios::binary);
        out.write(reinterpret_cast<const char*>(damaged_bytes.data()), static_cast<long>(damaged_bytes.size()));
    }
    const auto layout = placed_elements(cooling.string());

    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    const std::string title = pvn.title();
    pvn.file_menu("o");
    // "Combine with the current network?": No, open it instead.
    ASSERT_TRUE(desk.wait_window("^Question$", 60s));
    desk.key("alt+n");
    ASSERT_TRUE(pvn.file_dialog("^Open", damaged));
    auto error = desk.wait_window("^Error$", 60s);
    ASSERT_TRUE(error) << "no message about the damaged file";
    desk.screenshot("refusal");
    desk.key("Return");
    ASSERT_TRUE(desk.wait_window_gone("^Error$", 60s));
    desk.settle();
    EXPECT_EQ(pvn.title(), title);
    const auto at = pvn.symbols(layout, "still_open");
    EXPECT_EQ(at.size(), 13u) << "COOLING is no longer drawn";
}

// A deleted branch comes back with Undo, joined as it was.
TEST_F(CoolingJourney, DeleteAndUndo) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    int32_t links5[4] = {0, 0, 0, 0};
    for (NetworkElement* e : DemoTest::elements())
        if (e->number == 5) std::copy(std::begin(e->links), std::end(e->links), links5);

    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));

    // Branch 5 highlighted with a click, then Edit, Delete.
    desk.click(at[5].first, at[5].second);
    desk.settle();
    pvn.edit_menu("d");
    std::vector<Placed> without5;
    for (const Placed& p : layout)
        if (p.number != 5) without5.push_back(p);
    EXPECT_EQ(pvn.symbols(without5, "deleted").size(), 12u) << "branch 5 is still drawn";
    EXPECT_TRUE(pvn.modified());

    pvn.edit_menu("u");
    at = pvn.symbols(layout, "undone");
    EXPECT_EQ(at.size(), 13u) << "Undo did not bring branch 5 back";

    const auto saved = desk.folder() / "UNDONE.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    const NetworkElement* back = find_element_by_number(5);
    ASSERT_NE(back, nullptr) << "branch 5 is not in the saved network";
    for (int leg = 0; leg < 4; ++leg) EXPECT_EQ(back->links[leg], links5[leg]) << "leg " << leg + 1;
    const auto branches = saved_branches(saved.string());
    ASSERT_TRUE(branches.count(5));
    EXPECT_EQ(branches.at(5).diameters.size(), 1u);

}

// A block selected with two clicks is copied and pasted: it follows the mouse without leaving
// copies of itself behind, a click puts it down, and the copy has new numbers.
TEST_F(CoolingJourney, CopyAndPasteABlock) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));
    // Copy a block around branch 5 and paste it below the network.
    const int cell = std::max(20, (at[6].first - at[9998].first));
    desk.click(pvn.geometry().x + 17, pvn.geometry().y + 93);   // the block tool
    desk.settle();
    // The block tool takes two clicks: the first corner, then the opposite one.
    const int x0 = at[5].first - cell / 2 + 4, y0 = at[5].second - cell / 3;
    desk.click(x0, y0);
    desk.settle();
    desk.move_mouse(x0 + cell / 2, y0 + 10);
    desk.settle();
    desk.click(x0 + cell - 8, y0 + 2 * cell / 3);
    desk.settle();
    desk.screenshot("block");
    pvn.edit_menu("c");
    pvn.edit_menu("p");
    // The block follows the mouse: where it was a moment ago nothing of it stays.
    const Geometry area = pvn.drawing_area();
    const int px = at[5].first, py = area.y + area.height - cell;
    desk.move_mouse(px - cell / 2, py - cell / 2);
    desk.settle();
    desk.move_mouse(px, py);
    desk.settle();
    const Screenshot moving = desk.screenshot("paste_moving");
    const Rgb yellow{255, 255, 0};
    // The block's box hangs from the mouse by its top-left corner.
    EXPECT_GT(moving.count_of(Geometry{px + 2, py + 2, 8, 8}, yellow), 0) << "the block is not drawn at the mouse";
    EXPECT_EQ(moving.count_of(Geometry{px - cell / 2 + 2, py - cell / 2 + 2, 8, 8}, yellow), 0)
        << "the block was left behind where the mouse passed";
    desk.click(px, py);
    desk.settle();
    desk.screenshot("pasted");
    const auto copied = desk.folder() / "COPIED.NET";
    ASSERT_TRUE(pvn.save_as(copied));
    const auto after = placed_elements(copied.string());
    EXPECT_EQ(after.size(), 14u) << "no copy of branch 5 was pasted";
    int new_numbers = 0;
    for (const Placed& p : after) {
        EXPECT_NE(p.number, 0);
        new_numbers += std::none_of(layout.begin(), layout.end(), [&](const Placed& q) { return q.number == p.number; });
    }
    EXPECT_EQ(new_numbers, 1) << "the copy does not have a number of its own";
}

// The file brings the Single Loop method, whose searches draw random numbers that the program
// seeds from the clock: with some sequences the re-solution of the changed network ends with "Not
// all input values were reached". The user chooses the Matrix method (File, Controls) first, which
// draws none and solves it every time.
// The 8-in header's pipe is made 8-in schedule 20 (8.125 in, within the 2 % a junction allows
// without a modelled size change) through its data dialog; with calculations on (as the program
// starts) the network is solved again at once, without a message. It is saved under a new name,
// closed and opened again: the diameter, the method and the results are there, the flows balance
// at every junction and the plain-pipe branch's pressure drop is Colebrook's for its flow.
TEST_F(CoolingJourney, ChangingAPipeDiameterRecalculatesSavesAndReopens) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    const auto before = saved_branches(cooling.string());

    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));
    // The calculation switch on the control bar shows ON while no calculation runs (its stop
    // picture while one does); a click elsewhere during a calculation would stop it.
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
    ASSERT_GT(calculations_on.count_of(calc_switch, Rgb{0, 128, 0}, 60), 10) << "calculations are not on";

    // File, Controls: the Solution Method button steps Sequential, Single Loop, Matrix; from the
    // file's Single Loop one press gives Matrix.
    pvn.file_menu("t");
    auto controls = pvn.dialog("^Solutions Controls$");
    ASSERT_TRUE(controls) << "no Solutions Controls dialog";
    pvn.press_in(*controls, 0.601, 0.677);   // Solution Method
    desk.screenshot("matrix_method");
    pvn.press_in(*controls, 0.395, 0.918);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Solutions Controls$", 60s)) << "Use did not close the controls";

    auto hardware = open_branch(pvn, at, 2);
    ASSERT_TRUE(hardware);
    desk.screenshot("hardware");
    pvn.press_in(*hardware, 0.654, 0.060);   // the first row of the list: the pipe
    desk.screenshot("pipe_chosen");
    pvn.press_in(*hardware, 0.843, 0.830);   // Edit
    auto details = pvn.dialog("^Details$");
    ASSERT_TRUE(details) << "no data dialog for the pipe";
    desk.screenshot("pipe_data");
    ASSERT_TRUE(pvn.enter_value(*details, 0.601, 0.235, "8.125"));   // Inside Diameter
    desk.screenshot("pipe_data_changed");
    pvn.press_in(*details, 0.302, 0.962);   // Use
    if (!desk.windows("^Error$").empty()) {
        desk.screenshot("pipe_refused");
        desk.key("Return");
        ADD_FAILURE() << "the pipe data were refused after the diameter was changed";
        return;
    }
    ASSERT_TRUE(desk.wait_window_gone("^Details$", 60s));
    // The network is solved again with the wider pipe: the switch shows its stop picture until
    // the solution ends, and a solution that does not converge says so.
    desk.settle(120s);
    EXPECT_TRUE(Desktop::wait_for(switch_shows_on, 120s)) << "the solution did not end";
    if (!desk.windows("^Error$").empty()) {
        desk.screenshot("solution_refused");
        desk.key("Return");
        ADD_FAILURE() << "the network was not solved again after the diameter was changed";
        return;
    }
    pvn.press_in(*hardware, 0.432, 0.971);   // Use
    const bool closed = desk.wait_window_gone("^Hardware Description", 60s);
    if (!closed) desk.screenshot("hardware_still_open");
    ASSERT_TRUE(closed) << "Use did not close the branch's dialog";
    desk.settle();
    EXPECT_TRUE(pvn.modified());

    const auto saved = desk.folder() / "SMALLER.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    // Opened again in a new session: the title and the drawing are there.
    Pvn4 again(desk);
    ASSERT_TRUE(again.start(saved));
    EXPECT_FALSE(again.modified());
    EXPECT_EQ(again.symbols(layout, "reopened").size(), 13u);

    const auto after = saved_branches(saved.string());
    ASSERT_EQ(after.count(2), 1u);
    ASSERT_FALSE(after.at(2).diameters.empty());
    EXPECT_NEAR(after.at(2).diameters[0], 8.125, 1e-9);
    EXPECT_NEAR(after.at(2).lengths[0], 250.0, 1e-9) << "the pipe kept its length";
    EXPECT_GT(std::fabs(after.at(2).flow - before.at(2).flow), 0.005 * before.at(2).flow)
        << "the wider header did not change its flow";

    // Junction balance: what enters each tee leaves it (within 0.5 %).
    ProgramSettings.ProgramOptions = 0x1800;
    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    EXPECT_TRUE(ProgramSettings.ProgramOptions & kOptionMatrixMethod) << "the file does not keep the Matrix method";
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind < 3 || e->kind > 7) continue;
        double in = 0, out = 0;
        for (int leg = 0; leg < 4; ++leg) {
            const NetworkElement* b = e->links[leg] > 0 ? find_element_by_number(e->links[leg]) : nullptr;
            if (!b || b->kind > 2) continue;
            const double q = after.at(b->number).flow;
            // A branch whose outlet (link 3 or 4) meets the tee brings its flow in.
            const bool outlet_here = (b->links[2] == e->number || b->links[3] == e->number) != (b->reversed != 0);
            (outlet_here ? in : out) += q;
        }
        EXPECT_NEAR(in, out, 0.005 * std::max(in, out)) << "junction " << e->number;
    }
    // Branch 5 is one 6-in pipe: its pressure drop is the Darcy-Weisbach loss with Colebrook's
    // friction factor for its flow (water at 85 F: 62.17 lb/ft3, 0.807 cP; roughness 0.00015 ft).
    const SavedBranch& b5 = after.at(5);
    const double d_ft = 6.065 / 12.0, area = M_PI * d_ft * d_ft / 4.0, rho = 62.17, mu = 0.807 * 2.419;   // lb/(ft h)
    const double v = b5.flow / 3600.0 / rho / area;                                                      // ft/s
    const double re = rho * v * d_ft / (mu / 3600.0);
    const double f = colebrook(re, 0.00015 / d_ft);
    const double dp_psi = f * (250.0 / d_ft) * rho * v * v / (2.0 * 32.174) / 144.0;
    EXPECT_NEAR(b5.inlet_pressure - b5.outlet_pressure, dp_psi, 0.005 * dp_psi);
}

// File, Print with Pressures and Summary of Network ticked by mouse, to a PDF file named in the
// print dialog: the file holds those pages, and each page's footer names the network.
TEST_F(CoolingJourney, PrintingPressuresAndSummaryToANamedPdfFile) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    pvn.file_menu("p");
    auto reports = pvn.dialog("^Network Reports$");
    ASSERT_TRUE(reports) << "no Network Reports dialog";
    pvn.press_in(*reports, 0.0725, 0.148);   // Pressures
    pvn.press_in(*reports, 0.49, 0.767);     // Summary of Network
    desk.screenshot("reports_ticked");
    pvn.press_in(*reports, 0.21, 0.945);   // Use
    auto print = desk.wait_window("^Print", 60s);
    ASSERT_TRUE(print) << "no print dialog after Use";
    desk.screenshot("print_dialog");
    const auto pdf = desk.folder() / "cooling report.pdf";
    desk.focus(*print);
    desk.key("alt+f");   // the output file's name
    desk.key("ctrl+a");
    desk.type(pdf.string());
    desk.key("Return");
    ASSERT_TRUE(Desktop::wait_for([&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; },
                                  20s))
        << "no PDF file was written";
    desk.screenshot("printed");
    const std::string text = Desktop::run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("Pressure"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(Pvn4::upper(text).find("SUMMARY"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(Pvn4::upper(text).find("COOLING.NET"), std::string::npos) << "the footer does not name the network";
    EXPECT_EQ(text.find("PVN4TEMP"), std::string::npos) << "a working file's name is printed";
}

namespace {

// The saved network holds the same elements in the same places as the file it was opened from,
// and every branch its flow, pressures, diameters and lengths.
void expect_same_network(const std::filesystem::path& saved, const std::filesystem::path& original) {
    const auto layout = placed_elements(original.string());
    const auto after_layout = placed_elements(saved.string());
    ASSERT_EQ(after_layout.size(), layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(after_layout[i].number, layout[i].number) << "element " << i;
        EXPECT_EQ(after_layout[i].x, layout[i].x) << "element " << layout[i].number;
        EXPECT_EQ(after_layout[i].y, layout[i].y) << "element " << layout[i].number;
    }
    const auto before = saved_branches(original.string());
    const auto after = saved_branches(saved.string());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [n, b] : before) {
        const SavedBranch& a = after.at(n);
        EXPECT_NEAR(a.flow, b.flow, 1e-6 * std::fabs(b.flow)) << "branch " << n;
        EXPECT_NEAR(a.inlet_pressure, b.inlet_pressure, 1e-6 * std::fabs(b.inlet_pressure)) << "branch " << n;
        EXPECT_NEAR(a.outlet_pressure, b.outlet_pressure, 1e-6 * std::fabs(b.outlet_pressure)) << "branch " << n;
        EXPECT_EQ(a.diameters, b.diameters) << "branch " << n;
        EXPECT_EQ(a.lengths, b.lengths) << "branch " << n;
    }
}

// Pixels of one colour in the drawing area.
int colour_count(const Screenshot& shot, const Geometry& area, Rgb colour) { return shot.count_of(area, colour); }

}  // namespace

// File, Open with branch 6 highlighted is for a branch file: the path of a network typed into it
// is refused with a message, and nothing changes: no box appears on tee B, the title still says
// "(unmodified)", and the network saved afterwards holds every element and branch as it was.
TEST_F(CoolingJourney, OpenWithABranchHighlightedRefusesANetworkFile) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto other = copy_cooling(desk, "OTHER.NET");
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));
    desk.click(at.at(6).first, at.at(6).second);   // branch 6 highlighted
    desk.screenshot("highlighted");
    desk.key("ctrl+o");
    ASSERT_TRUE(pvn.file_dialog("^Open$", other));
    ASSERT_TRUE(desk.wait_window("^Error$")) << "no message about the network file";
    desk.screenshot("refusal");
    desk.key("Return");
    ASSERT_TRUE(desk.wait_window_gone("^Error$"));
    EXPECT_FALSE(pvn.modified()) << pvn.title();
    EXPECT_EQ(pvn.symbols(layout, "after_refusal").size(), 13u) << "the drawing changed";

    const auto saved = desk.folder() / "AFTER.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.settle();
    desk.screenshot("saved");
    EXPECT_TRUE(desk.windows("^Error$").empty()) << "the save found something to mend";
    expect_same_network(saved, cooling);
}

// Branch 2's pipe changed in its dialog (6.065 in, 400 ft) and confirmed with the pipe's Use: the
// network is solved again at once (a size change at its tees is refused, and the tee is drawn
// red). Cancel of the branch's dialog then puts the whole network back: the title says
// "(unmodified)", the drawing shows the results it showed, and the network saved afterwards holds
// the old pipe and the old results.
TEST_F(CoolingJourney, CancelAfterAConfirmedComponentEditPutsTheNetworkBack) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));
    const Geometry area = pvn.drawing_area();
    const Rgb green{0, 255, 0};
    desk.click(at.at(2).first, at.at(2).second);   // highlighted
    const Screenshot highlighted = desk.screenshot("highlighted");
    const int green_before = colour_count(highlighted, area, green);
    ASSERT_GT(green_before, 1000) << "the opened network shows its results";
    desk.click(at.at(2).first, at.at(2).second);   // the second click opens its components
    auto hardware = pvn.dialog("^Hardware Description");
    ASSERT_TRUE(hardware);
    pvn.press_in(*hardware, 0.654, 0.060);   // the first row: the pipe
    pvn.press_in(*hardware, 0.843, 0.830);   // Edit
    auto details = pvn.dialog("^Details$");
    ASSERT_TRUE(details) << "no data dialog for the pipe";
    ASSERT_TRUE(pvn.enter_value(*details, 0.601, 0.235, "6.065"));   // Inside Diameter
    ASSERT_TRUE(pvn.enter_value(*details, 0.601, 0.370, "400"));     // Length
    desk.screenshot("pipe_changed");
    pvn.press_in(*details, 0.302, 0.962);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Details$"));
    desk.settle(120s);   // the solution of the changed network
    if (!desk.windows("^Error$").empty()) {
        desk.screenshot("size_change_refused");
        desk.key("Return");
        ASSERT_TRUE(desk.wait_window_gone("^Error$"));
    }
    desk.screenshot("pipe_confirmed");
    pvn.press_in(*hardware, kCancelX, kButtonRowY);
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description")) << "Cancel did not close the branch's dialog";
    desk.settle(120s);
    const Screenshot cancelled = desk.screenshot("cancelled");
    EXPECT_FALSE(pvn.modified()) << pvn.title();
    EXPECT_EQ(colour_count(cancelled, area, green), green_before) << "the results shown are not those of before";

    const auto saved = desk.folder() / "CANCELLED.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    expect_same_network(saved, cooling);
}

// A block selected with the block tool by two clicks turns red; Ctrl+C copies it and Ctrl+V
// pastes it (it follows the mouse; a click puts it down); Edit, Paste pastes it again. The saved
// network holds both copies, with numbers of their own.
TEST_F(CoolingJourney, BlockCopyAndPasteWithTheKeysAndTheEditMenu) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto layout = placed_elements(cooling.string());
    Pvn4 pvn(desk);
    std::map<int32_t, std::pair<int, int>> at;
    ASSERT_TRUE(start_on_cooling(pvn, cooling, at));
    const int cell = std::max(20, (at[6].first - at[9998].first));
    desk.click(pvn.geometry().x + 17, pvn.geometry().y + 93);   // the block tool
    // The block round branch 6: a click at one corner, the mouse to the other, a click there.
    const int x0 = at[6].first - cell / 2 + 4, y0 = at[6].second - cell / 3;
    desk.click(x0, y0);
    desk.move_mouse(x0 + cell / 2, y0 + 10);
    desk.settle();
    desk.click(x0 + cell - 8, y0 + 2 * cell / 3);
    const Screenshot selected = desk.screenshot("selected");
    const Rgb red{255, 0, 0};
    EXPECT_GT(selected.count_of(Geometry{at[6].first - cell / 4, at[6].second - 8, cell / 2, 16}, red), 100)
        << "the selected branch is not drawn red";

    const Geometry area = pvn.drawing_area();
    auto paste_at = [&](int px, int py, const std::string& name) {
        desk.move_mouse(px - cell / 2, py - cell / 2);
        desk.settle();
        desk.move_mouse(px, py);
        desk.settle();
        desk.screenshot(name + "_moving");
        desk.click(px, py);
        desk.settle();
        desk.screenshot(name);
    };
    desk.key("ctrl+c");
    desk.key("ctrl+v");
    paste_at(at[5].first, area.y + area.height - cell, "pasted_by_key");
    pvn.edit_menu("p");
    paste_at(at[6].first, area.y + area.height - cell, "pasted_by_menu");

    const auto copied = desk.folder() / "COPIED.NET";
    ASSERT_TRUE(pvn.save_as(copied));
    const auto after = placed_elements(copied.string());
    EXPECT_EQ(after.size(), 15u) << "two copies of branch 6 were not pasted";
    int new_numbers = 0;
    for (const Placed& p : after)
        new_numbers += std::none_of(layout.begin(), layout.end(), [&](const Placed& q) { return q.number == p.number; });
    EXPECT_EQ(new_numbers, 2) << "the copies do not have numbers of their own";
}

// File, Print: the detailed bill of materials (Detailed (Branch by Branch)) and, through Branch
// Options, each branch's flow results, to a PDF file named in the print dialog. The text of the
// file holds the bill of materials branch by branch and, for every branch, its name with its
// inlet pressure and mass flow as the network file holds them.
TEST_F(CoolingJourney, TheDetailedReportPrintsEachBranchsFlowsAndPressures) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    const auto branches = saved_branches(cooling.string());
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    pvn.file_menu("p");
    auto reports = pvn.dialog("^Network Reports$");
    ASSERT_TRUE(reports) << "no Network Reports dialog";
    pvn.press_in(*reports, 0.466, 0.826);   // Detailed (Branch by Branch)
    pvn.press_in(*reports, 0.733, 0.945);   // Branch Options
    auto options = pvn.dialog("^Branch Reports$");
    ASSERT_TRUE(options) << "no Branch Reports dialog from Branch Options";
    pvn.press_in(*options, 0.576, 0.112);   // Flow: Summary
    desk.screenshot("branch_options");
    pvn.press_in(*options, 0.356, 0.820);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Branch Reports$"));
    desk.screenshot("reports_ticked");
    pvn.press_in(*reports, 0.21, 0.945);   // Use
    auto print = desk.wait_window("^Print", 60s);
    ASSERT_TRUE(print) << "no print dialog after Use";
    const auto pdf = desk.folder() / "detailed report.pdf";
    desk.focus(*print);
    desk.key("alt+f");   // the output file's name
    desk.key("ctrl+a");
    desk.type(pdf.string());
    desk.key("Return");
    ASSERT_TRUE(Desktop::wait_for([&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; },
                                  120s))
        << "no PDF file was written";
    desk.screenshot("printed");
    const std::string text = Desktop::run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("BILL OF MATERIALS - BRANCH 6"), std::string::npos) << text.substr(0, 3000);
    EXPECT_NE(text.find("BRANCH FLOW RESULTS"), std::string::npos) << text.substr(0, 3000);
    ASSERT_TRUE(DemoTest::open_network(cooling.string()));
    for (const auto& [n, b] : branches) {
        DemoTest::make_current(n);
        const std::string name = get_param_text(&current_branch_head, 222);   // its Description's name
        ASSERT_FALSE(name.empty()) << "branch " << n;
        const size_t at = text.find("Branch Name: " + name) != std::string::npos ? text.find("Branch Name: " + name)
                                                                                 : text.find(name);
        ASSERT_NE(at, std::string::npos) << "branch " << n << " " << name << " is not in the report";
        // The branch's own results follow its name, up to the next branch's report: its inlet
        // pressure and its mass flow, as the report writes them (grouped thousands, one decimal).
        const size_t end = text.find("Branch Name:", at + 1);
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        char pressure[32], flow[32];
        std::snprintf(pressure, sizeof pressure, "%.1f", b.inlet_pressure);
        std::snprintf(flow, sizeof flow, "%.1f", b.flow);
        std::string grouped = flow;
        for (int i = static_cast<int>(grouped.find('.')) - 3; i > 0; i -= 3) grouped.insert(static_cast<size_t>(i), ",");
        EXPECT_NE(part.find(pressure), std::string::npos) << "branch " << n << " inlet pressure " << pressure << "\n" << part;
        EXPECT_NE(part.find(grouped), std::string::npos) << "branch " << n << " mass flow " << grouped << "\n" << part;
    }
}

// The data utility started from the Utilities menu runs beside PVN4; once it has ended with its
// File, Exit, nothing of it stays behind as a process of PVN4's.
TEST_F(CoolingJourney, TheUtilityStartedFromItsMenuLeavesNoProcessBehind) {
    JOURNEY_DESKTOP(desk);
    const auto cooling = copy_cooling(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(cooling));
    desk.click(pvn.geometry().x + 281, pvn.geometry().y + 9);   // Utilities
    auto task = desk.wait_window("^PVN Utilities$", 60s, false);
    ASSERT_TRUE(task) << "the data utility did not start";
    desk.screenshot("utility");
    desk.click_in(*task, 20, 8);   // its File menu
    desk.key("e");                 // Exit
    ASSERT_TRUE(Desktop::wait_for([&] { return desk.windows("^PVN Utilities$", false).empty(); }, 60s));
    // A process of PVN4's that has ended but was never collected stays "Z" in its parent's list.
    const auto children_of_pvn4 = [&] {
        return Desktop::run("ps -o stat=,comm= --ppid " + std::to_string(desk.pid()) + " 2>/dev/null");
    };
    EXPECT_TRUE(Desktop::wait_for([&] { return children_of_pvn4().find('Z') == std::string::npos; }, 30s))
        << children_of_pvn4();
    EXPECT_TRUE(desk.running()) << "PVN4 ended with the utility";
    EXPECT_EQ(pvn.title().find("PV Gridvane"), 0u);
}
