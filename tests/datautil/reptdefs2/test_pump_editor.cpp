// The pump report printed from the Pump Data editor as a user does it, through the program's own
// templates: the editor's fit for printing gives the curve, and a text-and-graphics printout
// saves the head-flow graph beside the text.
#include "../editors/editor_fixture.h"

#include "REPORTS/reports.h"
#include "REPORTS/rept_defs.h"
#include "dbasedom.h"
#include "pumps.h"

#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/printer.h"

#include <fstream>
#include <sstream>

namespace {

using namespace editor_test;

// Each test queues what the user does and what the file dialog answers, then opens the editor,
// which works through the queue. The script members live as long as the fixture, so their answers
// hold for the whole test.
class PumpEditorReport : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The null pointer names no substitute, so the report goes through the program's own
        // templates.
        rept_defs::use_templates_for_tests(nullptr);
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
    }
    void TearDown() override {
        // Report state, print answers and print setup are global and would carry over into the
        // next test, so they are reset before the base class takes down its own.
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        EditorTest::TearDown();
    }
    std::string print(const std::string& name, const std::function<void(plat::Dialog&)>& fill) {
        dbasedom::reset();
        // These two facts send the printout to a text file and have its graphs saved. They are
        // added after the reset, which would otherwise take them away.
        dbasedom::store().print_to_file.add({});
        dbasedom::store().print_save_graphic.add({});
        const auto text = dir_ / (name + ".txt");
        files_.add_file(text.string());
        // The handler captures locals by reference. That holds because it runs inside
        // open_pump_editor, before this method returns.
        script_.add(pumps::kDialog, [&](plat::Dialog& d) {
            fill(d);
            d.press(pumps::kPrint);
            d.press(plat::IDCANCEL);
        });
        pumps::open_pump_editor(nullptr, "");
        // Binary mode keeps the printed line ends. If no file was written the result is an empty
        // text, and the searches for expected words then fail.
        std::ifstream in(text, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void basic(plat::Dialog& d) {
        d.set_item_text(pumps::kPumpClass, "Process");
        d.set_item_text(pumps::kPumpName, "P-101");
        d.set_item_text(pumps::kInletId, "4");
        d.set_item_text(pumps::kOutletId, "3");
        d.set_item_text(pumps::kElevation, "0");
        d.set_item_text(pumps::kMinFlow, "5");
        d.set_item_text(pumps::kMaxFlow, "40");
    }
    plat::CommonDialogScript files_;
    plat::PrintDialogScript prints_;
};

TEST_F(PumpEditorReport, ACentrifugalPumpWithItsCurveAndGraph) {
    const std::string text = print("Pump", [](plat::Dialog& d) {
        basic(d);
        type_rows(d, pumps::kTable, {{"0", "100"}, {"10", "80"}, {"20", "60"}, {"40", "10"}});
    });
    for (const char* s : {"PUMP DATA", "New Data File", "Pump Class (Component Category):  Process",
                          "Pump Type:  Centrifugal", "Inlet ID:  4.000 inches", "HEAD FLOW DATA POINTS",
                          "CALCULATED HEAD FLOW CURVE", "TDH =  A + BQ + CQ^2 + DQ^3 Ft of fluid (Q is flow in gpm)",
                          "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find(" Invalid"), std::string::npos) << text;
    EXPECT_EQ(text.find("Data has been modified"), std::string::npos);
    plat::Bitmap saved;
    EXPECT_TRUE(saved.load((dir_ / "Pump1.bmp").string()));
    // Graph files take the text file's name plus a count from 1, so Pump.txt gives Pump1.bmp. One
    // curve means there must be no second file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Pump2.bmp"));
}

TEST_F(PumpEditorReport, APumpWithoutPointsWarnsOfNothingAndDrawsNoGraph) {
    const std::string text = print("Empty", [](plat::Dialog& d) { basic(d); });
    EXPECT_NE(text.find("NO DATA SPECIFIED FOR THIS TABLE"), std::string::npos) << text;
    // An empty table is not a failed fit: the report says there are no data and prints neither the
    // warning nor a curve.
    EXPECT_EQ(text.find("DATA DOES NOT DESCRIBE"), std::string::npos) << text;
    EXPECT_EQ(text.find("CALCULATED HEAD FLOW CURVE"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Empty1.bmp"));
}

TEST_F(PumpEditorReport, OnThePdfPrinterTheGraphStandsOnTheSecondPage) {
    // No print_to_file fact is added here, so the printout goes to the printer and ends up in the
    // PDF that SetUp named.
    dbasedom::reset();
    script_.add(pumps::kDialog, [&](plat::Dialog& d) {
        basic(d);
        type_rows(d, pumps::kTable, {{"0", "100"}, {"10", "80"}, {"20", "60"}, {"40", "10"}});
        d.press(pumps::kPrint);
        d.press(plat::IDCANCEL);
    });
    pumps::open_pump_editor(nullptr, "");
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const auto png = shots / "report_pump_editor";
    // pdftoppm writes one image per page and adds the page number to the given name. The number
    // has a single digit as long as the printout stays under ten pages.
    ASSERT_EQ(std::system(("pdftoppm -r 60 -png '" + pdf.string() + "' '" + png.string() + "'").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(shots / "report_pump_editor-1.png"));
    EXPECT_TRUE(std::filesystem::exists(shots / "report_pump_editor-2.png")) << "the graph's page";
}

}  // namespace
