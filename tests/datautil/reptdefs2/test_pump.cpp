// The pump report as the pump editor prints it: base data with units by unit type, the flow rows
// by pump type, the description, and the fitted head-flow curve or the warning.
#include "curve_report_fixture.h"

namespace {

using namespace reptdefs2_test;

// Editor order: class, name, pump type, creator, description, unit type, inlet, outlet,
// elevation, minimum and maximum flow, positive-displacement flow and pressure.
datahandling::Texts pump(const std::string& type, const std::string& unit) {
    return {"Process", "P-101", type, "J. Kowalski", "", unit, "4.026", "3.068", "1.5", "100", "800", "", ""};
}
const std::vector<std::pair<int, datahandling::TextTable>> kPoints = {
    {10028, {{"0", "132"}, {"300", "125"}, {"600", "104"}, {"900", "70"}}}};
const std::vector<double> kFit = {132.0, 0.0125, -0.00012345, 1.5e-08, 100, 800};

class PumpReport : public CurveReport {
protected:
    // The editor saves a pump with its fit; the print's own fit comes later.
    void saved_pump(const datahandling::Texts& basic) {
        fitted(1, kFit);
        open_saved("D", "P101.PMP", basic, kPoints);
        rules_db::remove_facts_r();
        // The file's record is read in the report's order already; the print gathering reads
        // the points from the editor's table.
        for (const auto& t : kPoints) datahandling::replace_table_data(t.first, t.second);
    }
};

TEST_F(PumpReport, CentrifugalEnglishWithItsCurve) {
    saved_pump(pump("Centrifugal", "English"));
    fitted(1, kFit);
    const std::string text = printout("D", "pump_centrifugal");
    expect_golden("pump_centrifugal.txt", text);
    EXPECT_TRUE(has(text, "PUMP DATA"));
    EXPECT_TRUE(has(text, "7/3/2024 09:05:03"));
    EXPECT_EQ(line_of(text, "Inlet ID:"), "Inlet ID:  4.026 inches");
    EXPECT_EQ(line_of(text, "Outlet ID:"), "Outlet ID:  3.068 inches");
    // The note wraps at the end of the text printout's line.
    EXPECT_TRUE(has(text, "Elevation Change:  1.500 ft  (Positive Elevation Change Means Outlet Is Higher Than\r\nInlet)"));
    EXPECT_EQ(line_of(text, "User Specified Minimum Flow:"), "User Specified Minimum Flow:  100.000 gpm");
    EXPECT_EQ(line_of(text, "User Specified Maximum Flow:"), "User Specified Maximum Flow:  800.000 gpm");
    EXPECT_TRUE(has(text, "CALCULATED HEAD FLOW CURVE"));
    EXPECT_TRUE(has(text, "TDH =  A + BQ + CQ^2 + DQ^3 Ft of fluid (Q is flow in gpm)"));
    EXPECT_TRUE(has(text, "A = 132.00000"));
    EXPECT_TRUE(has(text, "Curve valid from 100.00000 to 800.00000 gpm"));
    EXPECT_FALSE(has(text, "DATA DOES NOT DESCRIBE"));
}

TEST_F(PumpReport, UnitsAndRowsByPumpTypeAndUnitType) {
    struct Case {
        const char* what;
        datahandling::Texts basic;
        std::vector<std::string> present, absent;
    };
    auto pd = pump("Positive Displacement", "English");
    pd[11] = "250";
    pd[12] = "1500.6";
    auto pd_metric = pd;
    pd_metric[5] = "Metric";
    const Case cases[] = {
        {"blower English", pump("Blower/Compressor", "English"),
         {"User Specified Minimum Flow:  100.000 cfm\r\n", "DP =  A + BQ + CQ^2 + DQ^3 psid (Q is flow in cfm)",
          "to 800.00000 cfm"},
         {" gpm"}},
        {"blower metric", pump("Blower/Compressor", "Metric"),
         {"User Specified Maximum Flow:  800.000 m3/hr\r\n", "DQ^3 bar (Q is flow in m3/hr)"}, {" cfm"}},
        {"centrifugal metric", pump("Centrifugal", "Metric"),
         {"Inlet ID:  4.026 cm\r\n", "Outlet ID:  3.068 cm\r\n", "Elevation Change:  1.500 cm  (Positive",
          "DQ^3 Meters of fluid (Q is flow in m3/hr)"},
         {" inches", " gpm"}},
        {"positive displacement English", pd,
         {"Flow:  250.000 gpm\r\nMaximum Discharge Pressure:  1,501 psia\r\n"},
         {"User Specified", "CALCULATED HEAD FLOW CURVE", "DATA DOES NOT DESCRIBE"}},
        {"positive displacement metric", pd_metric, {"Flow:  250.000 m3/hr\r\n", "Pressure:  1,501 bar\r\n"}, {}},
        // No unit type: metric units, but nothing after the inlet.
        {"no unit type", pump("Centrifugal", ""),
         {"Unit For Data:  Not Specified\r\n", "Inlet ID:  4.026\r\n", "Outlet ID:  3.068 cm\r\n"}, {" inches"}},
        // A type the editor does not offer still ends each flow line, and its curve has no equation.
        {"unknown type", pump("Rotary", "English"),
         {"User Specified Minimum Flow:  Not Specified\r\nUser Specified Maximum Flow:  Not Specified\r\nDescription:",
          "CALCULATED HEAD FLOW CURVE"},
         {"TDH", "\r\nFlow:  "}},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("D", c.basic);
        as_gathered();
        rules_db::remove_facts("no_table_data");
        fitted(1, kFit);
        const std::string text = printout("D", "p" + std::to_string(++n));
        for (const auto& s : c.present) EXPECT_TRUE(has(text, s)) << c.what << ": " << s << "\n" << text;
        for (const auto& s : c.absent) EXPECT_FALSE(has(text, s)) << c.what << ": " << s;
        if (n == 7) expect_golden("pump_unknown_type.txt", text);
    }
}

TEST_F(PumpReport, ANewPumpWithBlankFields) {
    auto basic = pump("Centrifugal", "English");
    basic[3] = "";   // creator
    basic[7] = "";   // outlet
    basic[8] = "";   // elevation
    basic[9] = "";   // minimum flow
    basic[1] = "101";  // a name of digits is a name
    new_data("D", basic);
    as_gathered();
    fitted(1, kFit);
    const std::string text = printout("D", "pump_blank");
    expect_golden("pump_blank.txt", text);
    EXPECT_TRUE(has(text, "New Data File\r\n\r\nBASE DATA") || has(text, "New Data File\r\n\r\n"));
    EXPECT_FALSE(has(text, "Data has been modified"));
    EXPECT_EQ(line_of(text, "Component Name:"), "Component Name:  101");
    EXPECT_EQ(line_of(text, "Created By:"), "Created By:  Not Specified");
    EXPECT_EQ(line_of(text, "Outlet ID:"), "Outlet ID:  Not Specified");
    EXPECT_EQ(line_of(text, "Elevation Change:"),
              "Elevation Change:  Not Specified  (If Not Specified, elevation difference is");
    EXPECT_EQ(line_of(text, "User Specified Minimum Flow:"), "User Specified Minimum Flow:  Not Specified");
    EXPECT_TRUE(has(text, "Description:  NONE"));
    // A zero elevation is a value.
    basic[8] = "0";
    new_data("D", basic);
    as_gathered();
    EXPECT_TRUE(has(printout("D", "pump_zero"), "Elevation Change:  0.000 ft  (Positive Elevation"));
}

TEST_F(PumpReport, AFailedFitWarnsOnlyWhenTheTableShowedPoints) {
    saved_pump(pump("Centrifugal", "English"));
    rules_db::add_fact("invalid_fit", "pmp");
    const std::string text = printout("D", "pump_failed");
    EXPECT_TRUE(has(text, "DATA DOES NOT DESCRIBE A VALID PUMP CURVE"));
    EXPECT_FALSE(has(text, "CALCULATED HEAD FLOW CURVE"));
    new_data("D", pump("Centrifugal", "English"));
    as_gathered();
    rules_db::add_fact("invalid_fit", "pmp");
    const std::string empty = printout("D", "pump_failed_empty");
    EXPECT_TRUE(has(empty, "NO DATA SPECIFIED FOR THIS TABLE")) << empty;
    EXPECT_FALSE(has(empty, "DATA DOES NOT DESCRIBE"));
}

TEST_F(PumpReport, ChangedDataCarryTheNotice) {
    saved_pump(pump("Centrifugal", "English"));
    change(2, "P-102");
    reports::test_for_mods("D");
    fitted(1, kFit);
    const std::string text = printout("D", "pump_changed");
    const size_t notice = text.find("Data has been modified");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(notice, text.find("BASE DATA"));
}

TEST_F(PumpReport, StylesOnThePrinter) {
    auto basic = pump("Centrifugal", "English");
    basic[3] = "";
    new_data("D", basic);
    as_gathered();
    fitted(1, kFit);
    const auto texts = printed("D");
    const auto* creator = drawn(texts, "Not Specified");
    ASSERT_NE(creator, nullptr);
    EXPECT_TRUE(creator->font.italic);
    const auto* heading = drawn(texts, "CALCULATED HEAD FLOW CURVE");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font.weight, plat::FW_BOLD);
    const auto* note = drawn(texts, "  (Positive Elevation");
    ASSERT_NE(note, nullptr);
    const auto* value = drawn(texts, "1.500");
    ASSERT_NE(value, nullptr);
    EXPECT_LT(std::abs(note->font.height), std::abs(value->font.height)) << "the note is smaller";
    // The exponents are raised above the equation's line.
    const auto* eq = drawn(texts, "TDH");
    const auto* two = drawn(texts, "2");
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_LT(two->args.at(1), eq->args.at(1));
}

}  // namespace
