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

// An editor with tables: its status line lies below its template's area, 10 dialog units high.
std::optional<Dialog> wait_editor(Desktop& desk, const std::string& title_regex, int dlu_width, int dlu_height) {
    return wait_dialog(desk, title_regex, dlu_width, dlu_height + 10);
}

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
    return wait_editor(desk, "^Pump Data", 399, 258);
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
    auto fluid = wait_editor(desk, "^Fluid Data", 399, 259);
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
    auto pd = wait_editor(desk, "^Pump Data", 399, 258);
    ASSERT_TRUE(pd);
    EXPECT_GT(grey_in_equation_lines(*pd, "pd_pump"), 1000) << "the PD pump's lines are not greyed";
    click_at(desk, *pd, 327 + 16, 245 + 5);   // Cancel
    ASSERT_TRUE(Desktop::wait_for([&] {
        confirm_box(desk);
        return desk.windows("^Pump Data").empty();
    }));
    file_menu(desk, task, "os");
    ASSERT_TRUE(choose_file(desk, "STEEP2X1.PMP"));
    auto centrifugal = wait_editor(desk, "^Pump Data", 399, 258);
    ASSERT_TRUE(centrifugal);
    EXPECT_LT(grey_in_equation_lines(*centrifugal, "centrifugal_after_pd"), 50) << "the equation lines are greyed";
}

// Help > Contents where no program shows PDF documents: the user is told at once, over the window
// that asked (not after the opener's search of many seconds), and no child process is left behind.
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
    auto d = wait_editor(desk, "^Flow Dependent Component Data", 399, 259);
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

// Esc in a field after an edit asks whether to save the changes: No closes the editor and leaves
// the file as it was; Yes, after the same edit again, saves it. Esc without an edit closes at once.
TEST(UtilityJourney, EscAfterAnEditAsksAndNoKeepsTheFileYesSavesIt) {
    JOURNEY_DESKTOP(desk);
    const CopiedUtility utility = start_copied_utility(desk);
    const fs::path installation = utility.installation;
    const WindowId task = utility.task;
    ASSERT_NE(task, 0u);
    const fs::path file = installation / "PUMPS" / "STEEP2X1.PMP";
    const std::string before = bytes_of(file);
    auto edit_range_and_escape = [&](const std::string& shot) {
        auto pump = open_pump_file(desk, task, "STEEP2X1.PMP");
        if (!pump) return false;
        click_at(desk, *pump, 90 + 17, 157 + 5);   // Min flow
        desk.key("ctrl+a");
        desk.type("5");
        click_at(desk, *pump, 140 + 16, 157 + 5);  // Max flow
        desk.key("ctrl+a");
        desk.type("90");
        desk.key("Escape");
        const bool asked = desk.wait_window("^Question$", 10s).has_value();
        desk.screenshot(shot);
        return asked;
    };
    auto answer = [&](const std::string& key) {
        auto box = desk.wait_window("^Question$", 1s);
        if (!box) return false;
        desk.focus(*box);
        desk.key(key);
        return desk.wait_window_gone("^Question$");
    };

    ASSERT_TRUE(edit_range_and_escape("esc_asks")) << "no question; see " << desk.screenshot("esc_no_question").file();
    EXPECT_FALSE(desk.windows("^Pump Data").empty()) << "the editor closed before the answer";
    ASSERT_TRUE(answer("alt+n"));   // No
    EXPECT_TRUE(desk.wait_window_gone("^Pump Data")) << desk.screenshot("no_left_it_open").file();
    EXPECT_EQ(bytes_of(file), before) << "No changed the file";

    ASSERT_TRUE(edit_range_and_escape("esc_asks_again"));
    ASSERT_TRUE(answer("alt+y"));   // Yes
    ASSERT_TRUE(desk.wait_window_gone("^Pump Data", 10s)) << desk.screenshot("yes_not_saved").file();
    const std::string dump = Desktop::run("'" + std::string(PVN_BINARY_DIR) + "/catdump' '" + file.string() + "'");
    EXPECT_NE(dump.find("10017  \"5\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("10018  \"90\""), std::string::npos) << dump;

    // Nothing changed: Esc closes at once, the task window is the program's only window.
    auto pump = open_pump_file(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(pump);
    click_at(desk, *pump, 90 + 17, 157 + 5);
    desk.key("Escape");
    EXPECT_TRUE(desk.wait_window_gone("^Pump Data")) << desk.screenshot("esc_unchanged").file();
    for (WindowId w : desk.windows("^")) EXPECT_EQ(desk.title(w), "PVN Utilities");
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
    auto d = wait_editor(desk, "^Parameter Dependent Component Data", 399, 259);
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

namespace {

std::string catdump(const fs::path& file) {
    return Desktop::run("'" + std::string(PVN_BINARY_DIR) + "/catdump' '" + file.string() + "'");
}

// Saves the open editor with its Save button (at dlu_x, dlu_y) and waits until it has closed,
// confirming the notes that come on the way.
bool save_and_close(Desktop& desk, const Dialog& d, const std::string& title_regex, double dlu_x, double dlu_y) {
    click_at(desk, d, dlu_x, dlu_y);
    return Desktop::wait_for(
        [&] {
            if (desk.windows(title_regex).empty()) return true;
            confirm_box(desk);
            return false;
        },
        10s);
}

}  // namespace

// A point added to a pump with Insert: the cursor goes into the new row, so the values typed fill
// it and the point the cursor was on stays; saved and opened again, every point is there.
TEST(UtilityJourney, APointInsertedIntoAPumpIsSavedBesideTheOthers) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    auto pump = open_pump_file(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(pump);
    // Row 3 of the table holds the point 40 gpm, 238 ft.
    auto row_y = [](int n) { return 55.0 + (n - 1) * 9.4; };
    click_at(desk, *pump, 308, row_y(3));
    auto focused = desk.screenshot("pump_table_focused");
    EXPECT_GT(dark_pixels(focused, pump->rect(2, 258, 395, 9)), 100)
        << "the status line names no keys; see " << focused.file();
    desk.key("Insert");
    desk.type("50");
    desk.key("Tab");
    desk.type("220");
    desk.key("Return");
    desk.screenshot("pump_point_inserted");
    ASSERT_TRUE(save_and_close(desk, *pump, "^Pump Data", 215 + 16, 245 + 5)) << desk.screenshot("pump_not_saved").file();
    const std::string dump = catdump(installation / "PUMPS" / "STEEP2X1.PMP");
    for (const char* point : {"\n  0 300\n", "\n  20 272\n", "\n  40 238\n", "\n  50 220\n", "\n  60 198\n", "\n  100 100\n"})
        EXPECT_NE(dump.find(point), std::string::npos) << point << dump;

    auto again = open_pump_file(desk, task, "STEEP2X1.PMP");
    ASSERT_TRUE(again);
    desk.screenshot("pump_reopened");
}

// A pipe size added with Insert below the first row: that row and the one after keep their
// schedules, the new size is typed in full (Tab passes over the wall and weight the editor
// calculates), and Save As writes them all.
TEST(UtilityJourney, APipeSizeInsertedIsSavedAndTheRowAboveKept) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    file_menu(desk, task, "op");
    ASSERT_TRUE(choose_file(desk, "PVC.SPC"));
    auto d = wait_editor(desk, "^Pipe Spec Data", 292, 250);
    ASSERT_TRUE(d) << desk.screenshot("no_pipe_editor").file();
    const auto opened = desk.screenshot("pipe_opened");
    // The first row's size (the table opens sorted: 1/8 in Schedule 40, then 80).
    click_at(desk, *d, 22 + 35, 87 + 22);
    desk.key("Insert");
    desk.type("24");
    desk.key("Tab");
    desk.type("120");
    desk.key("Tab");
    desk.type("24");
    desk.key("Tab");
    desk.type("20.376");
    desk.key("Tab");   // over the calculated wall and weight, on to the next row
    desk.screenshot("pipe_size_inserted");
    click_at(desk, *d, 143 + 16, 234 + 5);   // Save As
    ASSERT_TRUE(choose_file(desk, "PVC2.SPC")) << desk.screenshot("no_file_dialog").file();
    ASSERT_TRUE(Desktop::wait_for(
        [&] {
            if (desk.windows("^Pipe Spec Data").empty()) return true;
            confirm_box(desk);
            return false;
        },
        10s))
        << desk.screenshot("pipe_not_saved").file();
    const std::string dump = catdump(installation / "PIPES" / "PVC2.SPC");
    EXPECT_NE(dump.find("\"1/8\" \"40\" 0.405 0.269 0.068"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"1/8\" \"80\" 0.405 0.215 0.095"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"24\" \"120\" 24 20.376 1.812"), std::string::npos) << dump;
    EXPECT_NE(dump.find("47 rows"), std::string::npos) << dump;
}

// A flow-dependent point added with Insert in the middle of the forward table is saved beside the
// point the cursor was on.
TEST(UtilityJourney, AFlowDependentPointInsertedIsSavedBesideTheOthers) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    components_menu(desk, task, "fo");
    ASSERT_TRUE(choose_file(desk, "BSTRAIN2.LFD"));
    auto d = wait_editor(desk, "^Flow Dependent Component Data", 399, 259);
    ASSERT_TRUE(d) << desk.screenshot("no_flow_editor").file();
    auto row_y = [](int n) { return 51.5 + (n - 1) * 9.5; };
    click_at(desk, *d, 330, row_y(3));   // 60 gpm, 0.375 psi
    desk.key("Insert");
    desk.type("70");
    desk.key("Tab");
    desk.type("0.5");
    desk.key("Return");
    desk.screenshot("flow_point_inserted");
    ASSERT_TRUE(save_and_close(desk, *d, "^Flow Dependent Component Data", 215 + 16, 245 + 5))
        << desk.screenshot("flow_not_saved").file();
    const std::string dump = catdump(installation / "FLIBRARY" / "BSTRAIN2.LFD");
    EXPECT_NE(dump.find("table 1 (control 10120): 9 rows"), std::string::npos) << dump;
    for (const char* point : {"\n  60 0.375\n", "\n  70 0.5\n", "\n  80 0.655\n"})
        EXPECT_NE(dump.find(point), std::string::npos) << point << dump;
}

// An Outlet ID typed into a Cv component, which a Cv file cannot keep, is refused with the rule
// and the field emptied; the saved file holds what the editor shows.
TEST(UtilityJourney, AnOutletTypedIntoACvComponentIsRefusedSayingWhy) {
    JOURNEY_DESKTOP(desk);
    const auto [installation, task] = start_copied_utility(desk);
    ASSERT_NE(task, 0u);
    components_menu(desk, task, "po");
    ASSERT_TRUE(choose_file(desk, "CV4BFLY.LPD"));
    auto d = wait_editor(desk, "^Parameter Dependent Component Data", 399, 259);
    ASSERT_TRUE(d) << desk.screenshot("no_parm_editor").file();
    click_at(desk, *d, 56 + 14, 127 + 5);   // Outlet ID
    desk.type("3");
    desk.key("Tab");
    auto error = desk.wait_window("^Error$", 10s);
    ASSERT_TRUE(error) << "nothing said; see " << desk.screenshot("cv_outlet_taken").file();
    desk.screenshot("cv_outlet_refused");
    desk.focus(*error);
    desk.key("Return");
    ASSERT_TRUE(desk.wait_window_gone("^Error$"));
    desk.screenshot("cv_outlet_emptied");
    ASSERT_TRUE(save_and_close(desk, *d, "^Parameter Dependent Component Data", 215 + 16, 245 + 5))
        << desk.screenshot("cv_not_saved").file();
    const std::string dump = catdump(installation / "PLIBRARY" / "CV4BFLY.LPD");
    EXPECT_NE(dump.find("10199  \"\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("10161  \"1\""), std::string::npos) << "still Cv\n" << dump;
}
