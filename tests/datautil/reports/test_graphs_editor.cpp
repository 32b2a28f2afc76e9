// A size-dependent report with both of its graphs, printed from the editor as a user does it:
// the editor's own print-graph entry draws each graph into the bitmap saved beside the printout.
#include "../resdep/resdep_fixture.h"

#include "REPORTS/reports.h"
#include "REPORTS/rept_defs.h"
#include "dbasedom.h"

#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/printer.h"

#include "support/run_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace resdep_test;

class SizeReport : public ResdepTest {
protected:
    void SetUp() override {
        ResdepTest::SetUp();
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
        templates_.report = {{"S", {1, 0, 2, 10, 1}}};
        rept_defs::ReportSectionRow s1, s2;
        s1.kind = s2.kind = "S";
        s1.section = 1;
        s1.section_kind = "line";
        s2.section = 2;
        s2.section_kind = "graphic";
        templates_.report_section = {s1, s2};
        rept_defs::LineDetailRow title;
        title.kind = "S";
        title.section = 1;
        title.lines = {rept_defs::TLine{0, 79, 2, {"SIZE DEPENDENT COMPONENT", "<nl>"}}};
        templates_.line_detail = {title};
        for (int n : {1, 2}) {
            rept_defs::GraphicDetailRow g;
            g.kind = "S";
            g.section = 2;
            g.graph_id = n == 1 ? "SD_FWD_RES" : "SD_REV_RES";
            g.graph_number = n;
            g.place = n;
            templates_.graphic_detail.push_back(g);
        }
        rept_defs::use_templates_for_tests(&templates_);
    }
    void TearDown() override {
        rept_defs::use_templates_for_tests(nullptr);
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        ResdepTest::TearDown();
    }
    rept_defs::Templates templates_;
    plat::CommonDialogScript files_;
};

TEST_F(SizeReport, BothGraphsAreSavedAsBitmapsInPrintOrder) {
    dbasedom::store().print_to_file.add({});
    dbasedom::store().print_save_graphic.add({});
    const auto text = dir_ / "Base.txt";
    files_.add_file(text.string());
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        type_rows(d, S().rev_table, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}});
        d.press(10057);
        d.press(plat::IDCANCEL);
    });
    const std::string b1 = (dir_ / "Base1.bmp").string(), b2 = (dir_ / "Base2.bmp").string();
    std::ifstream in(text, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string printout = ss.str();
    const std::string list = "\r\n\r\nGRAPHIC IMAGES SAVED IN THE FOLLOWING FILES\r\n    " + b1 + "\r\n    " + b2;
    ASSERT_GE(printout.size(), list.size()) << printout;
    EXPECT_EQ(printout.substr(printout.size() - list.size()), list) << printout;
    EXPECT_NE(printout.find("SIZE DEPENDENT COMPONENT"), std::string::npos);
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    int n = 0;
    for (const auto& f : {b1, b2}) {
        plat::Bitmap saved;
        ASSERT_TRUE(saved.load(f)) << f;
        // The picture's frame and, inside it, the graph the editor drew.
        EXPECT_EQ(saved.pixel(3, saved.height() / 2), plat::rgb(0, 0, 0)) << f;
        int dark = 0;
        for (int y = 20; y < saved.height() - 20; ++y)
            for (int x = 20; x < saved.width() - 20; ++x) dark += plat::red_of(saved.pixel(x, y)) < 128;
        EXPECT_GT(dark, 500) << f;
        EXPECT_TRUE(saved.save_png((shots / ("size_report_graph" + std::to_string(++n) + ".png")).string()));
    }
    EXPECT_FALSE(graphic_reports::graph_for_print());
}

// The same report on the printer: each graph is drawn by the editor's entry on the page itself,
// mapped to screen pixels, inside the boxes of the page's upper and lower halves; the mapping is
// put back for what follows.
TEST_F(SizeReport, OnThePrinterTheEditorDrawsEachGraphInItsBoxInScreenPixels) {
    std::vector<plat::DrawCall> sent;
    reports::start_print_job = [&](const std::string& title) -> std::unique_ptr<plat::DC> {
        struct Page : plat::RecordingDC {
            explicit Page(std::vector<plat::DrawCall>& out) : RecordingDC(plat::DeviceInfo::pdf_page()), out_(out) {}
            ~Page() override {
                if (!log().empty()) out_ = log();
            }
            std::vector<plat::DrawCall>& out_;
        };
        auto page = std::make_unique<Page>(sent);
        page->start_doc(title);
        return page;
    };
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        type_rows(d, S().rev_table, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}});
        d.press(10057);
        d.press(plat::IDCANCEL);
    });
    reports::start_print_job = reports::start_printer_job;
    // The frame and graph boxes of the letter page in its 600-dpi dots with 96-dpi screen pixels.
    auto& s = reports::report_state();
    ASSERT_EQ(s.hpres, 600);
    int graphs = 0;
    bool mapped = false;
    plat::Rect frame{}, graph{};
    int inside = 0, text_calls = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        const plat::DrawCall& c = sent[i];
        if (c.op == "set_map_mode") {
            mapped = c.args == std::vector<int>{plat::MM_ANISOTROPIC};
            if (mapped) {
                ++graphs;
                ASSERT_TRUE(reports::calculate_gr_box(graphs, 0.95, frame));
                ASSERT_TRUE(reports::calculate_gr_box(graphs, 0.9, graph));
                const std::vector<std::string> want = {"set_window_org 0,0", "set_window_ext 96,96",
                                                       "set_viewport_org 0,0", "set_viewport_ext 600,600"};
                for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(sent.at(i + 1 + k).brief(), want[k]);
            }
            continue;
        }
        if (!mapped) {
            // Outside a graph row everything is in printer dots: the title line sits past the left
            // margin, far right of any graph box.
            if ((c.op == "text_out" || c.op == "draw_text") && c.text.find("SIZE DEPENDENT") != std::string::npos) {
                EXPECT_GT(c.args[0], 300);
                ++text_calls;
            }
            continue;
        }
        if (c.op == "rectangle" && c.args == std::vector<int>{frame.left, frame.top, frame.right, frame.bottom}) continue;
        // Every point the graph draws lies inside its graph box (axis labels a little outside it,
        // but within the frame).
        for (size_t k = 0; k + 1 < c.args.size() && (c.op == "move_to" || c.op == "line_to" || c.op == "polyline" ||
                                                      c.op == "text_out" || c.op == "draw_text" || c.op == "ellipse");
             k += 2) {
            EXPECT_GE(c.args[k], frame.left) << c.brief();
            EXPECT_LE(c.args[k], frame.right) << c.brief();
            EXPECT_GE(c.args[k + 1], frame.top) << c.brief();
            EXPECT_LE(c.args[k + 1], frame.bottom) << c.brief();
            inside += c.args[k] >= graph.left && c.args[k] <= graph.right && c.args[k + 1] >= graph.top &&
                      c.args[k + 1] <= graph.bottom;
        }
    }
    EXPECT_EQ(graphs, 2);
    EXPECT_FALSE(mapped) << "the page is back in printer dots at the end";
    EXPECT_GT(inside, 100) << "the curves, axes and ticks of both graphs";
    EXPECT_GE(text_calls, 1);
}

// On the PDF printer the graphs are lines and text of the page (no picture in the file), sharp at
// the printer's resolution, and the text after them keeps its place and size.
TEST_F(SizeReport, OnThePdfPrinterTheGraphsAreVectorDrawingsAndTheTextAfterThemIsUnchanged) {
    rept_defs::ReportSectionRow s3;
    s3.kind = "S";
    s3.section = 3;
    s3.section_kind = "line";
    templates_.report_section.push_back(s3);
    rept_defs::LineDetailRow end;
    end.kind = "S";
    end.section = 3;
    end.lines = {rept_defs::TLine{0, 79, 2, {"END OF THE SIZE REPORT", "<nl>"}}};
    templates_.line_detail.push_back(end);
    templates_.graphic_detail[1].break_after = 1;  // the closing text on a page of its own
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        type_rows(d, S().rev_table, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}});
        d.press(10057);
        d.press(plat::IDCANCEL);
    });
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    int status = 0;
    pvn_test::run_command("command -v pdfimages >/dev/null && command -v pdftoppm >/dev/null", &status);
    if (status != 0) GTEST_SKIP() << "poppler-utils are not installed: the printout is not looked at";
    const std::string images = pvn_test::run_command("pdfimages -list '" + pdf.string() + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_LE(std::count(images.begin(), images.end(), '\n'), 2) << "no picture on the pages:\n" << images;

    // The closing line: centred on the line in its 10-point font, as the title before any graph.
    const std::string bbox = pvn_test::run_command("pdftotext -bbox '" + pdf.string() + "' -", &status);
    auto word_box = [&](const std::string& word, double& x0, double& y0, double& x1, double& y1) {
        const auto at = bbox.find(">" + word + "<");
        if (at == std::string::npos) return false;
        const auto tag = bbox.rfind("<word", at);
        return std::sscanf(bbox.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0,
                           &x1, &y1) == 4;
    };
    // Each line from its first word's left to its last word's right.
    double ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0, unused = 0;
    ASSERT_TRUE(word_box("SIZE", ax0, ay0, unused, ay1)) << bbox;
    ASSERT_TRUE(word_box("COMPONENT", unused, unused, ax1, unused)) << bbox;
    ASSERT_TRUE(word_box("END", bx0, by0, unused, by1)) << bbox;
    ASSERT_TRUE(word_box("REPORT", unused, unused, bx1, unused)) << bbox;
    EXPECT_NEAR((bx0 + bx1) / 2, (ax0 + ax1) / 2, 1.0) << "centred on the same line width";
    EXPECT_NEAR(by1 - by0, ay1 - ay0, 0.5) << "the same font size";

    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const auto stem = shots / "size_report_printed_graphs";
    pvn_test::run_command("pdftoppm -r 100 -png -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + stem.string() + "'",
                          &status);
    ASSERT_EQ(status, 0);
    plat::Bitmap page;
    ASSERT_TRUE(page.load(stem.string() + ".png")) << page.error();
    // 100 dpi on paper, 96 screen pixels an inch: the frame boxes' left side at 67 pixels is at
    // 70 on the picture of the page, and the graph box holds the drawing.
    for (int place : {1, 2}) {
        plat::Rect frame{}, graph{};
        ASSERT_TRUE(reports::calculate_gr_box(place, 0.95, frame));
        ASSERT_TRUE(reports::calculate_gr_box(place, 0.9, graph));
        auto at100 = [](int px) { return static_cast<int>(std::lround(px * 100.0 / 96.0)); };
        const int mid = at100((frame.top + frame.bottom) / 2);
        bool side = false;
        for (int dx = -1; dx <= 1; ++dx) side = side || plat::red_of(page.pixel(at100(frame.left) + dx, mid)) < 128;
        EXPECT_TRUE(side) << "the frame of graph " << place;
        int dark = 0;
        for (int y = at100(graph.top); y < at100(graph.bottom); ++y)
            for (int x = at100(graph.left); x < at100(graph.right); ++x) dark += plat::red_of(page.pixel(x, y)) < 128;
        EXPECT_GT(dark, 1000) << "graph " << place;
    }
}

}  // namespace
