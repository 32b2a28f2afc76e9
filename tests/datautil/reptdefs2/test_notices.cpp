// The modification notice of the material, unit, pump and size-dependent reports: only data that
// came from a file can differ from it. Also the pump and size-dependent reports on the PDF
// printer, rendered for a look.
#include "curve_report_fixture.h"

namespace {

using namespace reptdefs2_test;

class Notices : public CurveReport {};

TEST_F(Notices, OnlyDataOfAFileCarryTheNotice) {
    struct Case {
        std::string kind;
        datahandling::Texts basic;
    };
    const Case cases[] = {
        {"M", {"Spec", "1", "A53", "B31.1", "Y"}},
        {"U", {"Length", "0"}},
        {"D", {"Process", "P-1", "JK", "", "English", "Centrifugal", "4", "3", "0", "5", "40", "", ""}},
        {"S", {"Reducers", "R", "JK", "0", "", "English", "1", "", ""}},
    };
    for (const auto& c : cases) {
        // The first copy the editor took differs from what it hands to the print.
        new_data(c.kind, c.basic);
        auto first = c.basic;
        first[1] += " (old)";
        datahandling::store().basic_data_base.add({c.kind, first});
        std::string text = printout(c.kind, c.kind + "_new");
        EXPECT_FALSE(has(text, "Data has been modified")) << c.kind;
        EXPECT_TRUE(has(text, "New Data File")) << c.kind;
        datahandling::replace_workingfile(c.kind, "C:\\PVN\\DATA." + c.kind);
        text = printout(c.kind, c.kind + "_file");
        EXPECT_TRUE(has(text, "Data has been modified")) << c.kind;
    }
}

TEST_F(Notices, PumpAndSizeReportsOnThePdfPrinter) {
    new_data("D", {"Process", "P-101", "JK", "", "English", "Centrifugal", "4.026", "", "", "100", "800", "", ""});
    datahandling::replace_table_data(10028, {{"0", "132"}, {"300", "125"}, {"600", "104"}, {"900", "70"}});
    fitted(1, {132.0, 0.0125, -0.00012345, 1.5e-08, 100, 800});
    const auto pump_png = on_pdf_printer("D", "pump");
    ASSERT_TRUE(std::filesystem::exists(pump_png));
    rules_db::remove_facts_r();
    new_data("S", {"Reducers", "Concentric", "", "1", "", "Metric", "", "2", "0.0125"});
    datahandling::replace_table_data(10269, {{"1", "0.75"}, {"2", "0.52"}});
    rules_db::add_fact("data_avail", "1");
    fitted(1, {0.31, 0.45, -0.01, 0.0025, -0.0001, 2, 8});
    const auto size_png = on_pdf_printer("S", "size");
    ASSERT_TRUE(std::filesystem::exists(size_png));
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    std::filesystem::copy_file(pump_png, shots / "report_pump.png", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(size_png, shots / "report_size.png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
