// The end of the fluid report: the last base data and the density and viscosity curves.
#include "reptdefs_fixture.h"

namespace {

using namespace reptdefs_test;

// A fluid record as the editor gathers it: base data, then the density and viscosity equations
// (type, lowest and highest temperature, A to G).
datahandling::Texts fluid(const std::string& type, std::vector<std::string> density, std::vector<std::string> viscosity) {
    // Ten base values fill items 1 to 10. The density equation then takes items 11 to 20 and the
    // viscosity equation items 21 to 30.
    datahandling::Texts v = {"Oils", "Test Oil", type, "200", "1.4", "700", "300", "110", "60", "1.2"};
    // Short lists are filled with empty texts up to ten. Without this a density list of four
    // values would move the viscosity type from item 21 to item 15. The lists are passed by value,
    // so the caller's own stay as they were.
    density.resize(10);
    viscosity.resize(10);
    v.insert(v.end(), density.begin(), density.end());
    v.insert(v.end(), viscosity.begin(), viscosity.end());
    return v;
}

// Hands the catalogue writer the table with no rows in it, for fluids described by equations
// alone.
const std::vector<std::pair<int, datahandling::TextTable>> kNoPoints = {{10414, {}}};

TEST_F(DataReport, IncompressiblePolynomialFluid) {
    // Goes through the writer and the reader, so the printout shows what survives a save and not
    // what was typed.
    open_saved("F", "OIL.fld",
               fluid("Incompressible", {"Polynomial", "40", "200", "1.5", "0", "62.4", "", "", "", ""},
                     {"Polynomial", "32", "212", "1.8", "-0.02", "", "", "", "", ""}),
               kNoPoints);
    // The golden file holds the whole page; the searches after it name the details that matter, so
    // that a failure tells which one broke.
    const std::string text = printout("F", "oil");
    expect_golden("fluid_polynomial.txt", text);
    // The saved file keeps no gas data for a liquid: those labels stand with "Not Specified".
    EXPECT_NE(text.find("Reference Temperature:  Not Specified\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sutherlands Constant:  Not Specified     Reference Viscosity:  Not Specified\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Minimum Temperature:  40.000 degrees F"), std::string::npos);
    EXPECT_NE(text.find("Maximum Temperature:  200.000 degress F"), std::string::npos);
    // A text printout can't raise a character, so the powers are written with "^". On the printer
    // they are drawn as separate raised texts.
    EXPECT_NE(text.find("Density =  A + BT + CT^2 + DT^3 + ET^4 + FT^5 + GT^6 lbm/ft3"), std::string::npos);
    EXPECT_NE(text.find("Viscosity =  A + BT + CT^2 + DT^3 + ET^4 + FT^5 + GT^6 cP"), std::string::npos);
    // Coefficients print with four decimals and temperature limits with three: 1.5 becomes 1.5000
    // and 40 becomes 40.000.
    EXPECT_NE(text.find("A = 1.5000"), std::string::npos);
    // A coefficient given as 0 is a value and prints as such.
    EXPECT_NE(text.find("B = 0.0000"), std::string::npos);
    EXPECT_NE(text.find("C = 62.4000"), std::string::npos);
}

TEST_F(DataReport, CompressibleFluidHasNoDensityCurve) {
    // This record is never saved, so the gas data stay in it and print with their units. A density
    // equation is given on purpose: the compressible type must keep it out of the report.
    new_data("F", fluid("Compressible", {"Polynomial", "40", "200", "1.5", "", "", "", "", "", ""},
                        {"Variable Powers", "32", "212", "1", "2", "0.5", "3", "0.25", "4", "0.125"}));
    const std::string text = printout("F", "gas");
    expect_golden("fluid_compressible.txt", text);
    // Checks that the message is the first thing under the heading, whatever its indentation. The
    // position after the next line break (two characters) is taken, and the first non-blank from
    // there on must be where the message starts. If the heading were missing, the later searches
    // would start from a meaningless position, so the test stops there.
    const size_t density = text.find("DENSITY CURVE");
    ASSERT_NE(density, std::string::npos);
    const size_t next_line = text.find("\r\n", density) + 2;
    EXPECT_EQ(text.find("Not Applicable For Compressible Fluids"), text.find_first_not_of(' ', next_line));
    EXPECT_NE(text.find("Reference Temperature:  60 degrees F\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sutherlands Constant:  110               Reference Viscosity:  1.2 centipoise\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Density ="), std::string::npos);
    EXPECT_NE(text.find("Viscosity =  A + BT^C + DT^E + FT^G CP"), std::string::npos);
    // The seventh coefficient is the last value of the record, item 30, so this also shows that
    // the viscosity block is read to its end.
    EXPECT_NE(text.find("G = 0.1250"), std::string::npos);
}

TEST_F(DataReport, FluidCurveCases) {
    struct Case {
        const char* what;
        std::vector<std::string> density, viscosity;
        // Texts that must occur in the printout and texts that must not.
        std::vector<const char*> present, absent;
    };
    // The two limits decide how far a curve is printed. With one blank, nothing follows the
    // heading; with both blank, "Not Specified" stands there without a curve type; with both
    // given, type and range are printed. The formula follows only for a type written exactly as
    // known, so "polynomial" in small letters ends after the range.
    const Case cases[] = {
        {"one limit blank prints nothing under the heading",
         {"Polynomial", "40", "", "1"},
         {"Polynomial", "", "200", "1"},
         {"DENSITY CURVE\r\n                                VISCOSITY CURVE\r\n"},
         {"Curve Type", "Not Specified\r\n\r\n                                VISCOSITY", "VISCOSITY CURVE\r\n "}},
        {"no range", {"Polynomial", "", "", "1"}, {"", "", "", "1"}, {"Not Specified"}, {"Curve Type", " = "}},
        {"a type of neither form ends after the range",
         {"polynomial", "40", "200", "1"},
         {"", "40", "200", "1"},
         {"Curve Type:  polynomial", "Curve Type:  Not Specified", "Maximum Temperature:  200.000 degress F"},
         {" = ", "A = "}},
        {"variable powers density", {"Variable Powers", "40", "200", "1"}, {}, {"Density =  A + BT^C + DT^E + FT^G lbm/ft3"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("F", fluid("Incompressible", c.density, c.viscosity));
        // The counter gives every case a printout file of its own, case1, case2 and so on.
        const std::string text = printout("F", "case" + std::to_string(++n));
        for (const char* p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p;
        for (const char* a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.what << ": " << a;
    }
}

}  // namespace
