// The size-dependent report printed from its editor as a user does it, through the program's own
// templates: the editor's print preparation fits both curves, the report prints its text and
// saves both graphs beside the text printout.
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

// The tests add the print facts and queue the file name before they run the editor, because the
// print asks for both while the dialog is still open.
class SizeEditorReport : public ResdepTest {
protected:
    void SetUp() override {
        ResdepTest::SetUp();
        rept_defs::use_templates_for_tests(nullptr);
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
    }
    void TearDown() override {
        // These stores are global, so facts added by one test would still steer the printing of
        // the next one if they were not reset.
        reports::reset();
        dbasedom::reset();
        plat::reset_print_setup();
        ResdepTest::TearDown();
    }
    plat::CommonDialogScript files_;
};

TEST_F(SizeEditorReport, BothCurvesAndBothGraphs) {
    dbasedom::store().print_to_file.add({});
    dbasedom::store().print_save_graphic.add({});
    // The name of this file also decides the names of the graphs: Reducer.txt gives Reducer1.bmp
    // for the first curve and Reducer2.bmp for the second.
    const auto text = dir_ / "Reducer.txt";
    files_.add_file(text.string());
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        // The resistance falls steadily as the size grows, from 3 at size 1 to 1.5 at size 4, and
        // the reverse curve is expected to fit these points.
        type_rows(d, S().rev_table, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}});
        d.press(10057);
        d.press(plat::IDCANCEL);
    });
    std::ifstream in(text, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string printout = ss.str();
    for (const char* s : {"SIZE DEPENDENT COMPONENT DATA", "New Data File", "Component Class (Category):  Valves",
                          "Component Name:  GV-1", "Created By: Tester", "Data Input For (Resistance Type):  K",
                          "FORWARD FLOW DATA POINTS", "CALCULATED FORWARD FLOW RESISTANCE CURVE",
                          "REVERSE FLOW DATA POINTS", "CALCULATED REVERSE FLOW RESISTANCE CURVE",
                          "K = A + B/(ID) + C/(ID)^2 + D*(ID) + E*(ID)^2", "GRAPHIC IMAGES SAVED IN THE FOLLOWING FILES"})
        EXPECT_NE(printout.find(s), std::string::npos) << s << "\n" << printout;
    EXPECT_EQ(printout.find("No Reverse Flow Data"), std::string::npos);
    EXPECT_EQ(printout.find("DATA DOES NOT DESCRIBE"), std::string::npos);
    EXPECT_EQ(printout.find(" Invalid"), std::string::npos) << "every fitted value was there";
    for (const char* bmp : {"Reducer1.bmp", "Reducer2.bmp"}) {
        // Loading the bitmap checks more than that the file exists: it must also be readable as an
        // image.
        plat::Bitmap saved;
        EXPECT_TRUE(saved.load((dir_ / bmp).string())) << bmp;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Reducer3.bmp"));
}

TEST_F(SizeEditorReport, ForwardOnlyDrawsOneGraph) {
    dbasedom::store().print_to_file.add({});
    dbasedom::store().print_save_graphic.add({});
    const auto text = dir_ / "Forward.txt";
    files_.add_file(text.string());
    run(S(), [&](plat::Dialog& d) {
        // The reverse table stays empty, so the report prints its note in place of the second
        // curve and saves one graph. A second file would mean that a graph was drawn without data.
        fill(S(), d, kSizeRows);
        d.press(10057);
        d.press(plat::IDCANCEL);
    });
    std::ifstream in(text, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("No Reverse Flow Data"), std::string::npos) << ss.str();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Forward1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Forward2.bmp"));
}

}  // namespace
