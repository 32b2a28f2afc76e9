// The data utility as a user drives it: the real program in a real window, real clicks and keys,
// what the screen shows read back from screenshots, and the files it writes read back.
#include "support/desktop_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using journey::Desktop;
using journey::Geometry;
using journey::Rgb;
using journey::WindowId;

namespace {

// A dialog on the screen, with its template's size in dialog units, so that controls are found
// where the template puts them.
struct Dialog {
    WindowId id = 0;
    Geometry g;
    double sx = 1, sy = 1;
    int x(double dlu_x) const { return g.x + static_cast<int>(dlu_x * sx + 0.5); }
    int y(double dlu_y) const { return g.y + static_cast<int>(dlu_y * sy + 0.5); }
    Geometry rect(double dx, double dy, double dw, double dh) const {
        return Geometry{x(dx), y(dy), static_cast<int>(dw * sx), static_cast<int>(dh * sy)};
    }
};

std::optional<Dialog> wait_dialog(Desktop& desk, const std::string& title_regex, int dlu_width, int dlu_height) {
    auto w = desk.wait_window(title_regex);
    if (!w) return std::nullopt;
    auto g = desk.geometry(*w);
    if (!g) return std::nullopt;
    Dialog d{*w, *g, static_cast<double>(g->width) / dlu_width, static_cast<double>(g->height) / dlu_height};
    return d;
}

void click_at(Desktop& desk, const Dialog& d, double dlu_x, double dlu_y) { desk.click(d.x(dlu_x), d.y(dlu_y)); }

std::string program_log(Desktop& desk) { return Desktop::run("cat '" + (desk.folder() / "program.log").string() + "'"); }

// The task window, up and drawn.
WindowId start_utility(Desktop& desk) {
    EXPECT_TRUE(desk.start(journey::w_pvutils_program()));
    auto w = desk.wait_window("^PVN Utilities$");
    EXPECT_TRUE(w) << program_log(desk);
    return w ? *w : 0;
}

// Menus are opened by a click on their title in the task window's menu bar and walked by their
// underlined letters.
void menu(Desktop& desk, WindowId task, int title_x, const std::string& letters) {
    desk.click_in(task, title_x, 8);
    for (char c : letters) desk.key(std::string(1, c));
}
void file_menu(Desktop& desk, WindowId task, const std::string& letters) { menu(desk, task, 20, letters); }
// Components > Flow Dependent ("fo") or Parameter Dependent ("po") > Open.
void components_menu(Desktop& desk, WindowId task, const std::string& letters) { menu(desk, task, 177, letters); }

// The program of a copy of the installation, whose files the journey may change: the copy and
// the task window.
struct CopiedUtility {
    fs::path installation;
    WindowId task = 0;
};
CopiedUtility start_copied_utility(Desktop& desk) {
    CopiedUtility u{desk.copy_installation()};
    EXPECT_TRUE(desk.start(u.installation / "KDUTILS" / "w_pvutils"));
    auto w = desk.wait_window("^PVN Utilities$");
    EXPECT_TRUE(w) << program_log(desk);
    if (w) u.task = *w;
    return u;
}

// The file-selection dialog (350 x 152 dialog units): the typed name is taken with Return.
bool choose_file(Desktop& desk, const std::string& name) {
    auto d = wait_dialog(desk, "^Open File$", 350, 152);
    if (!d) return false;
    click_at(desk, *d, 23 + 90, 118 + 5);
    desk.key("ctrl+a");
    desk.type(name);
    desk.key("Return");
    return true;
}

// The pump editor (399 x 258 dialog units) on a pump file; a shipped pump opens with its range of
// flow, so that its curve is fitted and drawn.
std::optional<Dialog> open_pump_file(Desktop& desk, WindowId task, const std::string& file) {
    file_menu(desk, task, "os");
    if (!choose_file(desk, file)) return std::nullopt;
    return wait_dialog(desk, "^Pump Data", 399, 258);
}

// The same, showing its graph.
std::optional<Dialog> open_pump(Desktop& desk, WindowId task, const std::string& file) {
    auto d = open_pump_file(desk, task, file);
    if (d) click_at(desk, *d, 2 + 7, 28 + 13);   // the Graph tab
    return d;
}

// The bytes of a file.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A catalogue file's bytes without its header's save time (bytes 4 to 23).
std::string without_save_time(std::string bytes) {
    if (bytes.size() >= 24) bytes.replace(4, 20, 20, '*');
    return bytes;
}

// Dark pixels (text, lines) in r.
int dark_pixels(const journey::Screenshot& s, const Geometry& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Rgb p = s.pixel(x, y);
            if (p.r < 90 && p.g < 90 && p.b < 90) ++n;
        }
    return n;
}

// The graph panel of the pump editor.
Geometry pump_graph(const Dialog& d) { return d.rect(18, 4, 228, 178); }

// The red data points in r: their pixel count and the box round the rightmost one.
struct RedPoints {
    int pixels = 0;
    Geometry right_box;
};
RedPoints red_points(const journey::Screenshot& s, const Geometry& r) {
    RedPoints out;
    auto red = [&](int x, int y) {
        Rgb p = s.pixel(x, y);
        return p.r > 200 && p.g < 60 && p.b < 60;
    };
    int right = -1;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (red(x, y)) ++out.pixels, right = std::max(right, x);
    if (right < 0) return out;
    int x0 = right, y0 = 1 << 30, y1 = -1;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = right - 12; x <= right; ++x)
            if (red(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    out.right_box = Geometry{x0, y0, right - x0 + 1, y1 - y0 + 1};
    return out;
}

// Confirms with Return the first message box of the program that is up (any window but the task
// window, the editors and the file dialog); false when there is none.
bool confirm_box(Desktop& desk) {
    for (WindowId w : desk.windows("^")) {
        const std::string t = desk.title(w);
        if (t == "PVN Utilities" || t.rfind("Pump Data", 0) == 0 || t.rfind("Fluid Data", 0) == 0 || t == "Open File")
            continue;
        desk.focus(w);
        desk.key("Return");
        return true;
    }
    return false;
}

}  // namespace

// File > Exit ends the program, not only its window.
TEST(UtilityJourney, FileExitEndsTheProcess) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    file_menu(desk, task, "e");
    EXPECT_TRUE(desk.wait_exit(1s)) << "the program still runs a second after File > Exit";
    EXPECT_EQ(desk.exit_status(), 0);
}

// A changed point is refitted and the graph shows only the new point and curve; the pump saved
// under a new name holds the change and opens again.
TEST(UtilityJourney, PumpPointChangeRedrawsCleanAndSavesAs) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    auto pump = open_pump(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(pump) << program_log(desk);
    const Geometry graph = pump_graph(*pump);
    auto before = desk.screenshot("pump_graph_before");
    const RedPoints old_points = red_points(before, graph);
    ASSERT_GT(old_points.pixels, 0) << "no data points drawn; see " << before.file();
    ASSERT_GT(old_points.right_box.width, 0);

    // Head of the last point (100 gpm) from 100 ft to 160 ft; the cell is left with the arrow key.
    click_at(desk, *pump, 346, 102);
    desk.type("160");
    desk.key("Return");
    desk.key("Up");
    auto after = desk.screenshot("pump_graph_after");
    const RedPoints new_points = red_points(after, graph);
    Geometry old_spot = old_points.right_box;
    EXPECT_EQ(red_points(after, old_spot).pixels, 0)
        << "the old point is still drawn; see " << after.file();
    // As many point pixels as before: six points, none left over.
    EXPECT_NEAR(new_points.pixels, old_points.pixels, old_points.pixels / 6) << after.file();
    EXPECT_LT(new_points.right_box.y, old_spot.y) << "the point did not move up";

    // Save As to a file of the drive's root; the location warning is answered Yes and the note
    // on where PVN4 looks for pumps is read.
    click_at(desk, *pump, 252 + 16, 245 + 5);
    ASSERT_TRUE(choose_file(desk, "C:\\MYPUMP.PMP"));
    auto warning = wait_dialog(desk, "^Save Location Warning$", 272, 92);
    ASSERT_TRUE(warning);
    click_at(desk, *warning, 40 + 28, 70 + 7);   // YES
    const fs::path saved = desk.drive_root() / "c" / "MYPUMP.PMP";
    ASSERT_TRUE(Desktop::wait_for(
        [&] {
            confirm_box(desk);
            return fs::exists(saved) && desk.windows("^Pump Data").empty();
        },
        10s))
        << desk.screenshot("save_as").file();
    const std::string dump = Desktop::run("'" + std::string(PVN_BINARY_DIR) + "/catdump' '" + saved.string() + "'");
    EXPECT_NE(dump.find("100 160"), std::string::npos) << dump;

    // Opened again, the editor shows the saved file.
    file_menu(desk, task, "os");
    ASSERT_TRUE(choose_file(desk, "C:\\MYPUMP.PMP"));
    auto again = desk.wait_window("^Pump Data.*MYPUMP", 5s);
    EXPECT_TRUE(again) << desk.screenshot("reopened").file();
}

// Grid Off in Graph Options takes the grid away; Grid On brings it back. The check boxes are
// clicked with the mouse.
TEST(UtilityJourney, GraphGridOffAndOn) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    auto pump = open_pump(desk, task, "FLAT3X2.PMP");
    ASSERT_TRUE(pump);
    const Geometry graph = pump_graph(*pump);
    // The grid's grey dots, in the plot's upper middle where neither curve nor captions lie.
    const Geometry grid_area{graph.x + graph.width / 3, graph.y + graph.height / 4, graph.width / 3, graph.height / 5};
    auto grid_pixels = [&](const std::string& name) {
        auto s = desk.screenshot(name);
        int n = 0;
        for (int y = grid_area.y; y < grid_area.y + grid_area.height; ++y)
            for (int x = grid_area.x; x < grid_area.x + grid_area.width; ++x) {
                Rgb p = s.pixel(x, y);
                if (p.r == p.g && p.g == p.b && p.r > 100 && p.r < 230) ++n;
            }
        return n;
    };
    ASSERT_GT(grid_pixels("grid_on"), 20) << "no grid to begin with";

    auto options = [&](double dlu_x, double dlu_y) {
        click_at(desk, *pump, 218 + 13, 4 + 5);
        auto d = wait_dialog(desk, "^Graph Options$", 138, 53);
        ASSERT_TRUE(d);
        click_at(desk, *d, dlu_x, dlu_y);
        auto shot = desk.screenshot("graph_options");
        click_at(desk, *d, 22 + 20, 37 + 6);   // OK
        ASSERT_TRUE(desk.wait_window_gone("^Graph Options$"));
    };
    options(7 + 5, 23 + 5);   // Grid Off
    EXPECT_EQ(grid_pixels("grid_off"), 0);
    options(7 + 5, 12 + 5);   // Grid On
    EXPECT_GT(grid_pixels("grid_on_again"), 20);
}

// Print Options by mouse, then a pump's report printed to a PDF file named in the print dialog.
TEST(UtilityJourney, PrintOptionsByMouseAndReportToPdfFile) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    file_menu(desk, task, "p");
    auto d = wait_dialog(desk, "^Print Options$", 160, 74);
    ASSERT_TRUE(d);
    // A box's tick is dark pixels in its square.
    auto ticked = [&](const journey::Screenshot& s, double dlu_y) {
        Geometry box{d->x(16), d->y(dlu_y), static_cast<int>(10 * d->sx), static_cast<int>(10 * d->sy)};
        return s.count_of(box, Rgb{0, 0, 0}, 80) > 4;
    };
    auto first = desk.screenshot("print_options");
    EXPECT_TRUE(ticked(first, 14));
    EXPECT_FALSE(ticked(first, 25));
    click_at(desk, *d, 16 + 5, 25 + 5);   // File (Text Only)
    auto second = desk.screenshot("print_options_file");
    EXPECT_TRUE(ticked(second, 25)) << "the click did not tick the box; see " << second.file();
    EXPECT_FALSE(ticked(second, 14));
    click_at(desk, *d, 16 + 5, 14 + 5);   // Printer again
    auto third = desk.screenshot("print_options_printer");
    EXPECT_TRUE(ticked(third, 14)) << third.file();
    click_at(desk, *d, 8 + 22, 55 + 7);   // OK
    ASSERT_TRUE(desk.wait_window_gone("^Print Options$"));

    auto pump = open_pump(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(pump);
    click_at(desk, *pump, 290 + 16, 245 + 5);   // Print
    auto print = desk.wait_window("^Print", 10s);
    ASSERT_TRUE(print) << desk.screenshot("no_print_dialog").file();
    auto shot = desk.screenshot("print_dialog");
    // The dialog names the PDF file; the user types another name into it.
    const fs::path pdf = desk.folder() / "steep pump.pdf";
    desk.focus(*print);
    desk.key("alt+f");   // "Output file"
    desk.key("ctrl+a");
    desk.type(pdf.string());
    desk.screenshot("print_dialog_named");
    desk.key("Return");
    ASSERT_TRUE(Desktop::wait_for([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10s))
        << desk.screenshot("no_pdf").file();
    EXPECT_FALSE(fs::exists(desk.pdf_file())) << "the report went to the default file as well";
    const std::string text = Desktop::run("pdftotext '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("2x1-8 Steep Curve"), std::string::npos) << text;
}

// A pump file cut short is refused with a message, and no editor opens.
TEST(UtilityJourney, DamagedPumpFileIsRefusedWithAMessage) {
    JOURNEY_DESKTOP(desk);
    std::ifstream in(fs::path(PVN_TEST_INSTALL_DIR) / "PUMPS" / "SPLIT6X4.PMP", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 200u);
    // In folders of their own: a folder shown in the file dialog has its files' details read.
    fs::create_directories(desk.drive_root() / "c" / "a");
    fs::create_directories(desk.drive_root() / "c" / "b");
    std::ofstream(desk.drive_root() / "c" / "a" / "CUT.PMP", std::ios::binary) << bytes.substr(0, 200);
    std::ofstream(desk.drive_root() / "c" / "b" / "FF.PMP", std::ios::binary) << std::string(bytes.size(), '\xFF');
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    for (const char* name : {"C:\\A\\CUT.PMP", "C:\\B\\FF.PMP"}) {
        SCOPED_TRACE(name);
        file_menu(desk, task, "os");
        ASSERT_TRUE(choose_file(desk, name)) << desk.screenshot("no_file_dialog").file();
        auto note = desk.wait_window("^(Note|Error)$", 5s);
        EXPECT_TRUE(note) << "no message; see " << desk.screenshot("damaged").file();
        EXPECT_TRUE(desk.windows("^Pump Data").empty());
        if (!note) continue;
        desk.screenshot(std::string("damaged_") + (name[5] == 'C' ? "cut" : "ff"));
        desk.focus(*note);
        desk.key("Return");
        ASSERT_TRUE(desk.wait_window_gone("^(Note|Error)$"));
    }
}

// A new liquid: a molecular weight that is not a number is named in the fluid's error list (not
// a failure of the save); with a number the fluid is saved in the fluids folder under a name the
// user is told, and the file holds what was typed.
TEST(UtilityJourney, NewLiquidIsCheckedSavedAndNamed) {
    JOURNEY_DESKTOP(desk);
    const fs::path installation = desk.copy_installation();
    ASSERT_TRUE(desk.start(installation / "KDUTILS" / "w_pvutils"));
    auto task = desk.wait_window("^PVN Utilities$");
    ASSERT_TRUE(task) << program_log(desk);
    file_menu(desk, *task, "nl");
    auto fluid = wait_dialog(desk, "^Fluid Data", 399, 259);
    ASSERT_TRUE(fluid);
    click_at(desk, *fluid, 14 + 37, 12 + 5);
    desk.type("Water");
    click_at(desk, *fluid, 102 + 37, 12 + 5);
    desk.type("Journey Liquid");
    click_at(desk, *fluid, 14 + 35, 40 + 5);   // Fluid Type: the first item, Incompressible
    desk.key("Return");
    // Two data points: temperature, density, viscosity, saturation pressure.
    desk.click(fluid->g.x + 479, fluid->g.y + 79);
    desk.type("60\t62.4\t1.1\t0.26\t");
    desk.click(fluid->g.x + 479, fluid->g.y + 98);
    desk.type("100\t62.0\t0.68\t0.95\t");
    click_at(desk, *fluid, 148 + 12, 40 + 5);
    desk.type("xyz");
    click_at(desk, *fluid, 230 + 15, 244 + 5);   // Save
    auto errors = desk.wait_window("^FLUID DATA ERROR", 5s);
    EXPECT_TRUE(errors) << "no error list; see " << desk.screenshot("fluid_xyz").file();
    EXPECT_TRUE(desk.windows("^File Save Failure$").empty());
    desk.screenshot("fluid_errors");
    ASSERT_TRUE(Desktop::wait_for([&] { return !confirm_box(desk); }));

    click_at(desk, *fluid, 148 + 12, 40 + 5);
    desk.key("ctrl+a");
    desk.type("18.02");
    click_at(desk, *fluid, 230 + 15, 244 + 5);   // Save
    auto told = desk.wait_window("^File Saved$", 5s);
    EXPECT_TRUE(told) << "the user is not told the new file's name; see " << desk.screenshot("fluid_saved").file();
    desk.screenshot("fluid_saved");
    ASSERT_TRUE(Desktop::wait_for(
        [&] {
            confirm_box(desk);
            return desk.windows("^Fluid Data").empty();
        },
        5s));
    // The one new file of the fluids folder holds the fluid.
    std::string found;
    for (const auto& e : fs::directory_iterator(installation / "FLUIDS"))
        if (!fs::exists(fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS" / e.path().filename())) found = e.path().string();
    ASSERT_FALSE(found.empty()) << "no new file in the fluids folder";
    const std::string dump = Desktop::run("'" + std::string(PVN_BINARY_DIR) + "/catdump' '" + found + "'");
    EXPECT_NE(dump.find("Journey Liquid"), std::string::npos) << dump;
    EXPECT_NE(dump.find("18.02"), std::string::npos) << dump;
}

// The positive-displacement pump's greyed equation lines belong to its own editor: a centrifugal
// pump opened after it shows its lines in their usual colours.
TEST(UtilityJourney, PumpEditorForgetsAnEarlierPumpsGreyedLines) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    auto grey_in_equation_lines = [&](const Dialog& d, const std::string& name) {
        auto s = desk.screenshot(name);
        return s.count_of(d.rect(21, 205, 370, 31), Rgb{192, 192, 192}, 2);
    };
    file_menu(desk, task, "os");
    ASSERT_TRUE(choose_file(desk, "PDPUMP.PMP"));
    auto pd = wait_dialog(desk, "^Pump Data", 399, 258);
    ASSERT_TRUE(pd);
    EXPECT_GT(grey_in_equation_lines(*pd, "pd_pump"), 1000) << "the PD pump's lines are not greyed";
    click_at(desk, *pd, 327 + 16, 245 + 5);   // Cancel
    ASSERT_TRUE(Desktop::wait_for([&] {
        confirm_box(desk);
        return desk.windows("^Pump Data").empty();
    }));
    file_menu(desk, task, "os");
    ASSERT_TRUE(choose_file(desk, "STEEP2X1.PMP"));
    auto centrifugal = wait_dialog(desk, "^Pump Data", 399, 258);
    ASSERT_TRUE(centrifugal);
    EXPECT_LT(grey_in_equation_lines(*centrifugal, "centrifugal_after_pd"), 50) << "the equation lines are greyed";
}

// Help > Contents where no program shows PDF documents: the user is told once the desktop's opener
// has ended unsuccessfully, and no child process is left behind.
TEST(UtilityJourney, HelpWithoutAViewerSaysSo) {
    JOURNEY_DESKTOP(desk);
    if (!Desktop::run("xdg-mime query default application/pdf 2>/dev/null").empty())
        GTEST_SKIP() << "a PDF viewer is installed here";
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    // The menu by its underlined letter: where the Help title lies depends on the desktop's font.
    desk.focus(task);
    desk.key("alt+h");
    desk.key("c");
    // The desktop's opener says whether it showed the manual when it ends, after its search.
    auto box = desk.wait_window("^Help$", 30s);
    EXPECT_TRUE(box) << "nothing said; see " << desk.screenshot("help").file();
    if (box) desk.screenshot("help_box");
    const std::string children = Desktop::run("ps -o stat= --ppid " + std::to_string(desk.pid()));
    EXPECT_EQ(children.find('Z'), std::string::npos) << "a zombie child: " << children;
}

// A table opened from a file shows only the file's rows: Insert adds an empty row below the
// cursor's row, Enter takes a typed value and refits at once, Ctrl+Delete removes the cursor's row,
// and Save writes the table as it is shown.
TEST(UtilityJourney, RowsAreAddedAndDeletedInAnOpenedFile) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    components_menu(desk, task, "fo");
    ASSERT_TRUE(choose_file(desk, "BSTRAIN2.LFD"));
    auto d = wait_dialog(desk, "^Flow Dependent Component Data", 399, 259);
    ASSERT_TRUE(d) << desk.screenshot("no_flow_editor").file();
    // The forward table's cells: flow and pressure drop of row n (eight rows in the file).
    auto row_y = [](int n) { return 51.5 + (n - 1) * 9.5; };
    const double flow_x = 290, dp_x = 330;
    const Geometry equation = d->rect(25, 194, 360, 8);
    const auto before = desk.screenshot("flow_opened");
    auto changed = [](const journey::Screenshot& a, const journey::Screenshot& b, const Geometry& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) n += !(a.pixel(x, y) == b.pixel(x, y));
        return n;
    };

    click_at(desk, *d, dp_x, row_y(8));
    desk.key("Insert");
    const auto inserted = desk.screenshot("flow_row_inserted");
    EXPECT_GT(changed(before, inserted, d->rect(275, row_y(9) - 3, 70, 6)), 50)
        << "no ninth row after Insert; see " << inserted.file();
    click_at(desk, *d, flow_x, row_y(9));
    desk.type("180");
    desk.key("Tab");
    desk.type("3.2");
    desk.key("Return");
    const auto refitted = desk.screenshot("flow_ninth_point");
    EXPECT_GT(changed(before, refitted, equation), 20) << "Enter did not refit the curve; see " << refitted.file();

    click_at(desk, *d, flow_x, row_y(1));
    desk.key("ctrl+Delete");
    desk.screenshot("flow_first_row_deleted");
    click_at(desk, *d, 215 + 16, 245 + 5);   // Save
    ASSERT_TRUE(desk.wait_window_gone("^Flow Dependent Component Data", 10s)) << desk.screenshot("not_saved").file();
    const std::string dump =
        Desktop::run("'" + std::string(PVN_BINARY_DIR) + "/catdump' '" + (installation / "FLIBRARY" / "BSTRAIN2.LFD").string() + "'");
    EXPECT_NE(dump.find("table 1 (control 10120): 8 rows\n  180 3.2\n  160 2.53"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("  20 0.045"), std::string::npos) << dump;
}

// Esc in a field after an edit ends the editor at once, without a question, as Cancel does; the
// file keeps what it held.
TEST(UtilityJourney, EscAfterAnEditEndsTheEditorAndLeavesTheFile) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    const fs::path file = installation / "PUMPS" / "STEEP2X1.PMP";
    const std::string before = bytes_of(file);
    auto pump = open_pump_file(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(pump);
    click_at(desk, *pump, 90 + 17, 157 + 5);   // Min flow
    desk.key("ctrl+a");
    desk.type("5");
    click_at(desk, *pump, 140 + 16, 157 + 5);  // Max flow
    desk.key("ctrl+a");
    desk.type("90");
    desk.screenshot("esc_edited");
    desk.key("Escape");
    EXPECT_TRUE(desk.wait_window_gone("^Pump Data")) << desk.screenshot("esc").file();
    // No question came up: the task window is the program's only window.
    for (WindowId w : desk.windows("^")) EXPECT_EQ(desk.title(w), "PVN Utilities");
    EXPECT_EQ(bytes_of(file), before);
}

// A shipped pump opens whole: its equation, its valid range and its graph with the points and the
// curve; Save writes it back as it was shipped.
TEST(UtilityJourney, AShippedPumpOpensGraphedAndSavesUnchanged) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    const fs::path file = installation / "PUMPS" / "FLAT3X2.PMP";
    const std::string before = bytes_of(file);
    auto pump = open_pump(desk, task, "FLAT3X2.PMP");
    ASSERT_TRUE(pump);
    const auto shot = desk.screenshot("shipped_pump");
    EXPECT_GT(red_points(shot, pump_graph(*pump)).pixels, 8 * 10) << "no points; see " << shot.file();
    EXPECT_GT(dark_pixels(shot, pump_graph(*pump)), 2000) << "no axes or curve; see " << shot.file();
    EXPECT_GT(dark_pixels(shot, pump->rect(25, 207, 360, 8)), 100) << "no equation; see " << shot.file();
    EXPECT_GT(dark_pixels(shot, pump->rect(25, 225, 360, 8)), 100) << "no valid range; see " << shot.file();
    click_at(desk, *pump, 215 + 16, 245 + 5);   // Save
    ASSERT_TRUE(desk.wait_window_gone("^Pump Data", 10s)) << desk.screenshot("pump_not_saved").file();
    EXPECT_TRUE(desk.windows("^(Note|Error|PUMP DATA ERROR)").empty());
    EXPECT_EQ(without_save_time(bytes_of(file)), without_save_time(before));
}

// A Cv component printed untouched: the report says nothing of modified data, and it shows the
// outlet and the elevation as the editor does, empty ("Not Specified").
TEST(UtilityJourney, AnUntouchedCvComponentPrintsWithoutAModifiedNotice) {
    JOURNEY_DESKTOP(desk);
    WindowId task = start_utility(desk);
    ASSERT_NE(task, 0u);
    components_menu(desk, task, "po");
    ASSERT_TRUE(choose_file(desk, "CV4BFLY.LPD"));
    auto d = wait_dialog(desk, "^Parameter Dependent Component Data", 399, 259);
    ASSERT_TRUE(d) << desk.screenshot("no_parm_editor").file();
    desk.screenshot("cv_opened");
    click_at(desk, *d, 289 + 16, 245 + 5);   // Print
    auto print = desk.wait_window("^Print", 10s);
    ASSERT_TRUE(print) << desk.screenshot("no_print_dialog").file();
    const fs::path pdf = desk.folder() / "cv valve.pdf";
    desk.focus(*print);
    desk.key("alt+f");
    desk.key("ctrl+a");
    desk.type(pdf.string());
    desk.key("Return");
    ASSERT_TRUE(Desktop::wait_for([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10s))
        << desk.screenshot("no_pdf").file();
    ASSERT_TRUE(desk.wait_window_gone("^Print", 10s));
    const std::string text = Desktop::run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("4 in Butterfly"), std::string::npos) << text;
    EXPECT_EQ(text.find("modified"), std::string::npos) << text;
    EXPECT_NE(text.find("Outlet ID: Not Specified"), std::string::npos) << text;
    EXPECT_NE(text.find("Elevation Change: Not Specified"), std::string::npos) << text;
}
