// The flow- and parameter-dependent reports printed from their editors as a user does it: a
// component is saved, opened again from its file, and the Print button sends its report through
// the program's own templates to a text-and-graphics printout or to the PDF printer.
#include "../flowdep/flowdep_fixture.h"
#include "../resdep/resdep_fixture.h"

#include "../reports/report_fixture.h"

#include "REPORTS/pr_ops.h"
#include "REPORTS/reports.h"
#include "REPORTS/rept_defs.h"
#include "data_desc.h"
#include "dbasedom.h"
#include "utilfunc.h"

#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/printer.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Renders the PDF's pages into the screenshot folder; the page files made, in order.
std::vector<std::filesystem::path> pdf_pages(const std::filesystem::path& pdf, const std::string& stem) {
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    for (int n = 1; n < 10; ++n) std::filesystem::remove(shots / (stem + "-" + std::to_string(n) + ".png"));
    const auto out = shots / stem;
    if (std::system(("pdftoppm -r 60 -png '" + pdf.string() + "' '" + out.string() + "'").c_str()) != 0) return {};
    std::vector<std::filesystem::path> pages;
    for (int n = 1; std::filesystem::exists(shots / (stem + "-" + std::to_string(n) + ".png")); ++n)
        pages.push_back(shots / (stem + "-" + std::to_string(n) + ".png"));
    return pages;
}

class FlowEditorReport : public flowdep_test::FlowdepDialogTest {
protected:
    void SetUp() override {
        FlowdepDialogTest::SetUp();
        rept_defs::use_templates_for_tests(nullptr);
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
        folder("C:\\PRINTOUT");
        out_ = plat::to_host_path("C:\\PRINTOUT");
    }
    void TearDown() override {
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        FlowdepDialogTest::TearDown();
    }
    // Saves a valve with both tables in the fluid given and returns its file, named as on the
    // user's drive (the drive is the test's own folder), so that the printouts read the same
    // wherever the tests run.
    std::string saved_valve(const std::string& fluid) {
        EXPECT_TRUE(run([&](plat::Dialog& d) {
            choose(d, flowdep::kFluidType, fluid);
            fill_valid(d);
            type_rows(d, flowdep::kReverseTable, flowdep_test::kReverseRows);
            d.press(plat::IDOK);
        }));
        const auto files = files_in("C:\\INST\\FLIBRARY", ".lfd");
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : "C:\\INST\\FLIBRARY\\" + files[0].filename().string();
    }
    // Opens the file and presses Print; to a text file with its graphs when a name is given.
    std::string print(const std::string& path, const std::string& name) {
        dbasedom::reset();
        std::string text;
        if (!name.empty()) {
            dbasedom::store().print_to_file.add({});
            dbasedom::store().print_save_graphic.add({});
            text = "C:\\PRINTOUT\\" + name + ".txt";
            files_.add_file(text);
        }
        run(
            [&](plat::Dialog& d) {
                d.press(flowdep::kPrint);
                d.press(plat::IDCANCEL);
            },
            path);
        return name.empty() ? std::string() : read_text(plat::to_host_path(text));
    }
    plat::CommonDialogScript files_;
    std::filesystem::path out_;  // where the printouts and their graphs go
};

TEST_F(FlowEditorReport, AnIncompressibleValveWithBothDirectionsSavesFourGraphsInPrintOrder) {
    const std::string text = print(saved_valve("Incompressible"), "Base");
    report_test::expect_golden("editor_saved_incompressible.txt", text);
    for (const char* s : {"FLOW DEPENDENT COMPONENT DATA", "Component Name:  Gate Valve 2", "Created By: RWS",
                          "FORWARD FLOW DATA POINTS", "CALCULATED FORWARD FLOW RESISTANCE CURVE",
                          "REVERSE FLOW DATA POINTS", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "K = K1 + K2/Q"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("No Reverse Flow Data"), std::string::npos) << text;
    EXPECT_EQ(text.find("DATA DOES NOT DESCRIBE"), std::string::npos) << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    // The list of saved graphs closes the printout and names them in the order they were drawn.
    const size_t list = text.find("GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES");
    ASSERT_NE(list, std::string::npos) << text;
    size_t at = list;
    auto before = std::filesystem::file_time_type::min();
    for (int n = 1; n <= 4; ++n) {
        const std::string bmp = "Base" + std::to_string(n) + ".bmp";
        const size_t named = text.find(bmp, at);
        EXPECT_NE(named, std::string::npos) << bmp << " listed after the one before\n" << text.substr(list);
        if (named != std::string::npos) at = named;
        plat::Bitmap saved;
        ASSERT_TRUE(saved.load((out_ / bmp).string())) << bmp;
        EXPECT_GT(saved.width(), 100);
        const auto written = std::filesystem::last_write_time(out_ / bmp);
        EXPECT_GE(written, before) << bmp << " written after the one before";
        before = written;
    }
    EXPECT_FALSE(std::filesystem::exists(out_ / "Base5.bmp"));
    // Nothing but the four names follows the list's heading.
    std::istringstream tail(text.substr(list));
    std::string line;
    int lines = 0;
    while (std::getline(tail, line))
        if (line.find_first_not_of(" \r") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 5) << text.substr(list);
    // One saved graph as a PNG to look at.
    plat::Bitmap first;
    ASSERT_TRUE(first.load((out_ / "Base1.bmp").string()));
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(first.save_png((shots / "report_flowdep_Base1.png").string()));
}

TEST_F(FlowEditorReport, ACompressibleValveSavesTwoGraphs) {
    const std::string text = print(saved_valve("Compressible"), "Gas");
    report_test::expect_golden("editor_saved_compressible.txt", text);
    for (const char* s : {"FLOW DEPENDENT COMPONENT DATA", "FORWARD FLOW DATA POINTS", "REVERSE FLOW DATA POINTS",
                          "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES", "Gas1.bmp", "Gas2.bmp"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(out_ / "Gas1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "Gas2.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out_ / "Gas3.bmp"));
}

TEST_F(FlowEditorReport, OnThePdfPrinterTheFourGraphsTakeTwoPagesAfterTheText) {
    print(saved_valve("Incompressible"), "");
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto pages = pdf_pages(pdf, "report_flowdep_editor");
    EXPECT_EQ(pages.size(), 5u) << "three pages of text, then two of graphs";
}

TEST_F(FlowEditorReport, OnThePdfPrinterACompressibleValvesTwoGraphsShareOnePage) {
    print(saved_valve("Compressible"), "");
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto pages = pdf_pages(pdf, "report_flowdep_gas");
    EXPECT_EQ(pages.size(), 3u) << "two pages of text, then one of graphs";
}

class ParmEditorReport : public resdep_test::ResdepTest {
protected:
    void SetUp() override {
        ResdepTest::SetUp();
        rept_defs::use_templates_for_tests(nullptr);
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
        folder("C:\\PRINTOUT");
    }
    void TearDown() override {
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        ResdepTest::TearDown();
    }
    plat::CommonDialogScript files_;
};

TEST_F(ParmEditorReport, ALoadedComponentWithBothDirectionsPrintsItsCurvesAndGraphs) {
    ASSERT_TRUE(run(T(), [&](plat::Dialog& d) {
        fill(T(), d, resdep_test::kParmRows);
        type_rows(d, T().rev_table, {{"10", "6"}, {"20", "3.5"}, {"40", "2.4"}, {"80", "1.8"}});
        d.press(plat::IDOK);
    }));
    const auto files = saved(T());
    ASSERT_EQ(files.size(), 1u);
    dbasedom::reset();
    dbasedom::store().print_to_file.add({});
    dbasedom::store().print_save_graphic.add({});
    // The file and the printout named as on the user's drive, so that the printout reads the same
    // wherever the tests run.
    const std::string text_file = "C:\\PRINTOUT\\Opening.txt";
    files_.add_file(text_file);
    run(
        T(),
        [&](plat::Dialog& d) {
            d.press(10057);   // Print
            d.press(plat::IDCANCEL);
        },
        "C:\\INST\\PLIBRARY\\" + files[0].filename().string());
    const std::string text = read_text(plat::to_host_path(text_file));
    report_test::expect_golden("editor_saved_parm_k.txt", text);
    for (const char* s : {"PARAMETER DEPENDENT COMPONENT DATA", "Component Name:  GV-1", "Created By: Tester",
                          "FORWARD FLOW DATA POINTS", "CALCULATED FORWARD FLOW RESISTANCE CURVE",
                          "REVERSE FLOW DATA POINTS", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "Opening",
                          "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("DATA DOES NOT DESCRIBE"), std::string::npos) << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    const std::filesystem::path out = plat::to_host_path("C:\\PRINTOUT");
    EXPECT_TRUE(std::filesystem::exists(out / "Opening1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(out / "Opening2.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out / "Opening3.bmp"));
}

// ---- Loaded files printed from their editors, the text printouts kept as golden files ----

// Whether a printed line, its leading blanks taken off, starts with the text.
bool has_line(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '),
                         start.size(), start) == 0)
            return true;
    return false;
}

// A component file as the catalogue writer leaves it: the basic record as the editor's store holds
// it (for "T" the resistance type as its three buttons, the marked one "X"), and the two tables.
struct CurveFile {
    std::string kind;  // "T" parameter-dependent, "W" flow-dependent
    datahandling::Texts basic;
    datahandling::TextTable forward, reverse;
};

class CurveEditorPrintout : public resdep_test::ResdepTest {
protected:
    void SetUp() override {
        ResdepTest::SetUp();
        kcoef::reset();
        folder("C:\\INST\\FLIBRARY");
        folder("C:\\PRINTOUT");
        rept_defs::use_templates_for_tests(nullptr);
    }
    void TearDown() override {
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        ResdepTest::TearDown();
    }
    // Writes the file through the catalogue writer under the installation's folder of its kind.
    // The drive is the test's own folder and the clock is fixed, so the file's path and save time
    // print the same wherever the tests run.
    static std::string write_file(const CurveFile& f, const std::string& stem) {
        const bool parm = f.kind == "T";
        const std::string path =
            std::string(parm ? "C:\\INST\\PLIBRARY\\" : "C:\\INST\\FLIBRARY\\") + stem + (parm ? ".lpd" : ".lfd");
        datahandling::clear();
        rules_db::reset();
        datahandling::replace_workingfile(f.kind, path);
        datahandling::replace_table_data(data_desc::kBasicControl, {f.basic});
        datahandling::replace_table_data(parm ? 10181 : flowdep::kForwardTable, f.forward);
        datahandling::replace_table_data(parm ? 10183 : flowdep::kReverseTable, f.reverse);
        // The curves the editor fitted before its save, valid over the flows or parameter values of
        // their tables (flows in gpm); a print fits the tables afresh.
        const bool metric = f.basic[parm ? 7 : 4] == "Metric";
        const double to_english = !parm && metric ? 4.402867288 : 1.0;
        int n = parm ? 1 : 11;
        const datahandling::TextTable* tables[] = {&f.forward, f.reverse.empty() ? &f.forward : &f.reverse};
        for (const auto* table : tables) {
            for (double v : {0.5, 0.01, 0.002, 0.0003, 0.00004}) rules_db::add_fact_r(n++, v);
            rules_db::add_fact_r(n++, std::stod(table->front()[0]) * to_english);
            rules_db::add_fact_r(n++, std::stod(table->back()[0]) * to_english);
        }
        EXPECT_FALSE(test_access(f.kind));
        datahandling::set_filemodified();
        EXPECT_TRUE(write_results(f.kind, 1));
        datahandling::clear();
        rules_db::reset();
        return path;
    }
    // Chooses the printout's destination in the Print Options dialog, then opens the file in its
    // editor, presses Print and closes the editor: to "Files (Text And Graphics)" under the name
    // given to the file dialog, to the "Printer" when no name is given.
    void print(const std::string& kind, const std::string& path, const std::string& text_file) {
        const int destination = text_file.empty() ? pr_ops::kPrinter : pr_ops::kFilesTextAndGraphics;
        {
            plat::DialogScript options;
            options.add(pr_ops::kPrintOptionsDialog, [&](plat::Dialog& d) {
                d.press(destination);
                d.press(plat::IDOK);
            });
            dlg_print_options_Create(nullptr);
            ASSERT_EQ(options.log().size(), 1u);
        }
        ASSERT_EQ(dbasedom::store().print_to_file.empty(), text_file.empty());
        ASSERT_EQ(dbasedom::store().print_save_graphic.empty(), text_file.empty());
        if (!text_file.empty()) files_.add_file(text_file);
        const auto step = [](plat::Dialog& d) {
            d.press(flowdep::kPrint);
            d.press(plat::IDCANCEL);
        };
        if (kind == "T") {
            run(T(), step, path);
        } else {
            script_.add(flowdep::kDialog, step);
            flowdep::open_flowdep_editor(nullptr, path);
        }
    }
    plat::CommonDialogScript files_;
};

TEST_F(CurveEditorPrintout, LoadedFilesPrintToTextAndGraphicsFilesAndToThePdfPrinter) {
    struct Case {
        const char* name;  // the file's, the printout's and the golden's
        CurveFile file;
        int graphs;        // bitmaps saved beside the text printout
        size_t pdf_pages;  // text pages, then pages of graphs
        std::vector<std::string> lines;  // lines of the printout that the case is about
        std::vector<std::pair<std::string, double>> figures;  // forward coefficients printed as "name = value"
    };
    // The resistance coefficient from its definition, DP = K rho v^2 / 2 with v = Q / area: a fitted
    // DP = A + E Q^2 is K = E / f + (A / f) / Q^2 with f the pressure drop of K = 1 at unit flow.
    const double pi = 3.14159265358979;
    // English: 2 in pipe, 62.4 lbm/ft3 (g_c = 32.174), gpm = 0.133680556 ft3/min, psi = 144 lbf/ft2.
    const double f_english = 62.4 / (2 * 32.174) * std::pow(0.133680556 / 60 / (pi / 4 * std::pow(2.0 / 12, 2)), 2) / 144;
    // Metric: 10 cm pipe, 1 gm/cc = 1000 kg/m3, flow in m3/hr, bar = 100000 Pa.
    const double f_metric = 1000.0 / 2 * std::pow(1.0 / 3600 / (pi / 4 * 0.1 * 0.1), 2) / 1e5;
    const datahandling::TextTable none;
    const std::vector<Case> cases = {
        {"CVENG",
         {"T",
          {"Valves", "Control Valve", "J. Smith", "", "X", "", "Globe body, equal percentage trim", "English", "2",
           "", "", "10", "90", "Valve Position", "psig"},
          {{"10", "2"}, {"30", "8"}, {"50", "20"}, {"70", "45"}, {"90", "80"}},
          {{"10", "1.8"}, {"30", "7.5"}, {"50", "19"}, {"70", "43"}, {"90", "76"}}},
         2,
         3,
         {"Data Input For (Resistance Tyype):  CV",
          "Elevation Change: Not Specified  (Elevation change is not allowed for components"},
         {}},
        {"CVMET",
         {"T",
          {"Valves", "Butterfly Valve", "A. Jones", "", "X", "", "Wafer body", "Metric", "15", "", "", "10",
           "90", "Disc Angle", "degrees"},
          {{"10", "5"}, {"30", "40"}, {"50", "120"}, {"70", "300"}, {"90", "600"}},
          none},
         1,
         3,
         {"Data Input For (Resistance Tyype):  CV", "No Reverse Flow Data"},
         {}},
        {"LDENG",
         {"T",
          {"Fittings", "Swing Check", "J. Smith", "", "", "X", "", "English", "4", "4", "1.5", "1", "10",
           "Flow Velocity", "ft/s"},
          {{"1", "400"}, {"3", "200"}, {"5", "135"}, {"8", "100"}, {"10", "90"}},
          none},
         1,
         3,
         {"Data Input For (Resistance Tyype):  L/D", "Description:  NONE",
          "Elevation Change: 1.500 ft  (Positive Elevation Change Means Outlet"},
         {}},
        {"LDMET",
         {"T",
          {"Fittings", "Plug Valve", "A. Jones", "", "", "X", "Lubricated plug", "Metric", "5", "4", "50", "10",
           "90", "Opening", "%"},
          {{"10", "900"}, {"30", "300"}, {"50", "120"}, {"70", "60"}, {"90", "35"}},
          {{"10", "1000"}, {"30", "330"}, {"50", "130"}, {"70", "65"}, {"90", "38"}}},
         2,
         3,
         {"Data Input For (Resistance Tyype):  L/D"},
         {}},
        {"WATERENG",
         {"W",
          {"Valves", "Gate Valve 2", "RWS", "", "English", "2", "2", "0", "10", "50", "Incompressible", "62.4"},
          {{"10", "0.6"}, {"20", "1.8"}, {"30", "3.8"}, {"40", "6.6"}, {"50", "10.2"}},
          {{"10", "0.7"}, {"20", "2.05"}, {"30", "4.3"}, {"40", "7.45"}, {"50", "11.5"}}},
         4,
         5,
         {"Data Based On Fluid Type: Incompressible", "Data Based On Fluid Of Density: 62.400 lbm/ft3"},
         {{"A", 0.2}, {"E", 0.004}, {"K1", 0.004 / f_english}, {"K3", 0.2 / f_english}}},
        {"WATERMET",
         {"W",
          {"Strainers", "Y Strainer", "A. Jones", "Basket type", "Metric", "10", "10", "", "5", "50",
           "Incompressible", "1"},
          {{"5", "0.015"}, {"15", "0.055"}, {"25", "0.135"}, {"35", "0.255"}, {"50", "0.51"}},
          {{"5", "0.02625"}, {"15", "0.07625"}, {"25", "0.17625"}, {"35", "0.32625"}, {"50", "0.645"}}},
         4,
         5,
         {"Data Based On Fluid Type: Incompressible",
          "Elevation Change: Not Specified  (If Not Specified, elevation difference"},
         {{"A", 0.01}, {"E", 0.0002}, {"K1", 0.0002 / f_metric}, {"K3", 0.01 / f_metric}}},
        {"GASMET",
         {"W",
          {"Valves", "Gas Regulator", "A. Jones", "", "Metric", "5", "5", "20", "10", "100", "Compressible",
           "0.0012"},
          {{"10", "0.053"}, {"30", "0.077"}, {"50", "0.125"}, {"70", "0.197"}, {"100", "0.35"}},
          {{"10", "0.0636"}, {"30", "0.0924"}, {"50", "0.15"}, {"70", "0.2364"}, {"100", "0.42"}}},
         2,
         3,
         {"Data Based On Fluid Type: Compressible"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file(c.file, c.name);
        ASSERT_TRUE(plat::file_exists(path));
        for (const auto& box : boxes_.log()) ADD_FAILURE() << "writing: " << box.caption << ": " << box.text;
        boxes_.clear_log();

        // To "Files (Text And Graphics)": the text printout and its graphs beside it.
        const std::string text_file = std::string("C:\\PRINTOUT\\") + c.name + ".txt";
        print(c.file.kind, path, text_file);
        const std::string text = read_text(plat::to_host_path(text_file));
        report_test::expect_golden(std::string("editor_") + c.name + ".txt", text);
        for (const auto& line : c.lines) EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
        EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
        EXPECT_EQ(text.find("Data has been modified"), std::string::npos) << "nothing was changed\n" << text;
        for (const auto& [name, expected] : c.figures) {
            const size_t at = text.find(" " + name + " = ");
            ASSERT_NE(at, std::string::npos) << name;
            std::string figure = text.substr(at + name.size() + 4, text.find(' ', at + name.size() + 4) - at - name.size() - 4);
            std::erase(figure, ',');
            EXPECT_NEAR(std::stod(figure), expected, 1e-4 * std::fabs(expected) + 1e-9) << name;
        }
        for (int n = 1; n <= c.graphs + 1; ++n) {
            const std::string bmp = std::string("C:\\PRINTOUT\\") + c.name + std::to_string(n) + ".bmp";
            plat::Bitmap saved;
            EXPECT_EQ(saved.load(plat::to_host_path(bmp)), n <= c.graphs) << bmp;
            EXPECT_EQ(text.find(bmp) != std::string::npos, n <= c.graphs) << bmp << " listed\n" << text;
        }

        // To the PDF printer: rendered page by page for a look.
        const auto pdf = dir_ / (std::string(c.name) + ".pdf");
        plat::print_setup().pdf_file = pdf.string();
        print(c.file.kind, path, "");
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const auto pages = pdf_pages(pdf, std::string("report_editor_") + c.name);
        EXPECT_EQ(pages.size(), c.pdf_pages);
        for (const auto& box : boxes_.log()) ADD_FAILURE() << box.caption << ": " << box.text;
        boxes_.clear_log();
    }
}

// The curve files the installation ships print, untouched, as the data they hold: no notice of
// data modified since the save, and a Cv component's outlet and elevation as the editor shows
// them (empty, "Not Specified").
TEST_F(CurveEditorPrintout, TheShippedCurveFilesPrintUntouchedAsTheyAreSaved) {
    folder("C:\\INST\\PLIBRARY");
    int printed = 0;
    for (const auto& [kind, folder_name] : {std::pair{"T", "PLIBRARY"}, std::pair{"W", "FLIBRARY"}}) {
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / folder_name)) {
            const std::string name = e.path().filename().string();
            SCOPED_TRACE(name);
            const std::string path = std::string("C:\\INST\\") + folder_name + "\\" + name;
            std::filesystem::copy_file(e.path(), plat::to_host_path(path), std::filesystem::copy_options::overwrite_existing);
            const std::string text_file = "C:\\PRINTOUT\\" + e.path().stem().string() + ".txt";
            print(kind, path, text_file);
            const std::string text = read_text(plat::to_host_path(text_file));
            ASSERT_FALSE(text.empty());
            ++printed;
            EXPECT_EQ(text.find("Data has been modified"), std::string::npos) << text;
            if (has_line(text, "Data Input For (Resistance Tyype):  CV")) {
                EXPECT_TRUE(has_line(text, "Outlet ID: Not Specified")) << text;
                EXPECT_TRUE(has_line(text, "Elevation Change: Not Specified  (Elevation change is not allowed")) << text;
            }
            for (const auto& box : boxes_.log()) ADD_FAILURE() << box.caption << ": " << box.text;
            boxes_.clear_log();
        }
    }
    EXPECT_GE(printed, 3);
}

}  // namespace
