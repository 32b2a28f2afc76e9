// The flow- and parameter-dependent reports printed from their editors as a user does it: a
// component is saved, opened again from its file, and the Print button sends its report through
// the program's own templates to a text-and-graphics printout or to the PDF printer.
#include "../flowdep/flowdep_fixture.h"
#include "../resdep/resdep_fixture.h"

#include "REPORTS/reports.h"
#include "REPORTS/rept_defs.h"
#include "dbasedom.h"

#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/printer.h"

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
    }
    void TearDown() override {
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        FlowdepDialogTest::TearDown();
    }
    // Saves a valve with both tables in the fluid given and returns its file.
    std::string saved_valve(const std::string& fluid) {
        EXPECT_TRUE(run([&](plat::Dialog& d) {
            choose(d, flowdep::kFluidType, fluid);
            fill_valid(d);
            type_rows(d, flowdep::kReverseTable, flowdep_test::kReverseRows);
            d.press(plat::IDOK);
        }));
        const auto files = files_in("C:\\INST\\FLIBRARY", ".lfd");
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : files[0].string();
    }
    // Opens the file and presses Print; to a text file with its graphs when a name is given.
    std::string print(const std::string& path, const std::string& name) {
        dbasedom::reset();
        std::filesystem::path text;
        if (!name.empty()) {
            dbasedom::store().print_to_file.add({});
            dbasedom::store().print_save_graphic.add({});
            text = dir_ / (name + ".txt");
            files_.add_file(text.string());
        }
        run(
            [&](plat::Dialog& d) {
                d.press(flowdep::kPrint);
                d.press(plat::IDCANCEL);
            },
            path);
        return name.empty() ? std::string() : read_text(text);
    }
    plat::CommonDialogScript files_;
};

TEST_F(FlowEditorReport, AnIncompressibleValveWithBothDirectionsSavesFourGraphsInPrintOrder) {
    const std::string text = print(saved_valve("Incompressible"), "Base");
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
        ASSERT_TRUE(saved.load((dir_ / bmp).string())) << bmp;
        EXPECT_GT(saved.width(), 100);
        const auto written = std::filesystem::last_write_time(dir_ / bmp);
        EXPECT_GE(written, before) << bmp << " written after the one before";
        before = written;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Base5.bmp"));
    // Nothing but the four names follows the list's heading.
    std::istringstream tail(text.substr(list));
    std::string line;
    int lines = 0;
    while (std::getline(tail, line))
        if (line.find_first_not_of(" \r") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 5) << text.substr(list);
    // One saved graph as a PNG to look at.
    plat::Bitmap first;
    ASSERT_TRUE(first.load((dir_ / "Base1.bmp").string()));
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(first.save_png((shots / "report_flowdep_Base1.png").string()));
}

TEST_F(FlowEditorReport, ACompressibleValveSavesTwoGraphs) {
    const std::string text = print(saved_valve("Compressible"), "Gas");
    for (const char* s : {"FLOW DEPENDENT COMPONENT DATA", "FORWARD FLOW DATA POINTS", "REVERSE FLOW DATA POINTS",
                          "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES", "Gas1.bmp", "Gas2.bmp"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Gas1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Gas2.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Gas3.bmp"));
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
    const auto text_file = dir_ / "Opening.txt";
    files_.add_file(text_file.string());
    run(
        T(),
        [&](plat::Dialog& d) {
            d.press(10057);   // Print
            d.press(plat::IDCANCEL);
        },
        files[0].string());
    const std::string text = read_text(text_file);
    for (const char* s : {"PARAMETER DEPENDENT COMPONENT DATA", "Component Name:  GV-1", "Created By: Tester",
                          "FORWARD FLOW DATA POINTS", "CALCULATED FORWARD FLOW RESISTANCE CURVE",
                          "REVERSE FLOW DATA POINTS", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "Opening",
                          "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("DATA DOES NOT DESCRIBE"), std::string::npos) << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Opening1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Opening2.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Opening3.bmp"));
}

}  // namespace
