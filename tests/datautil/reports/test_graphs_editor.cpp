// A size-dependent report with both of its graphs, printed from the editor as a user does it:
// the editor's own print-graph entry draws each graph into the bitmap saved beside the printout.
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

}  // namespace
