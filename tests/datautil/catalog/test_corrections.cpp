// Save-time corrections and conversions, the field codes, and the text helpers they rest on.
#include "catalog_fixture.h"

#include "CORE/gen_util.h"

using namespace catalog_test;

namespace {

class Corrections : public CatalogTest {};

TEST_F(Corrections, ConvertUnits) {
    struct Case {
        int category;
        const char* unit_type;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {1, "METRIC", "2.54", "1"},
        {2, "METRIC", "30.48", "1"},
        {3, "METRIC", "1", "4.40287"},
        {5, "METRIC", "5.08", "2"},
        {4, "METRIC", "1", "62.477"},
        {1, "ENGLISH", "2.54", "2.54"},
        {1, "metric", "2.54", "2.54"},       // the caller upper-cases; the comparison is exact
        {1, "METRIC", "", ""},
        {1, "METRIC", "abc", "abc"},
        {9, "METRIC", "2.54", "2.54"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utilfunc::convertunits(c.category, c.unit_type, c.in), c.out)
            << "category " << c.category << " " << c.unit_type << " " << c.in;
}

TEST_F(Corrections, LimitsNarrowedByTheUser) {
    struct Case {
        double user_lo, user_hi, lo, hi;
        bool note;
    };
    const Case cases[] = {
        {2, 8, 2, 8, false},
        {-127, -127, 1, 10, false},
        {0, 20, 1, 10, false},
        {12, 20, 1, 10, true},
        {5, 5, 1, 10, true},      // a range of no width is refused too
    };
    for (const auto& c : cases) {
        boxes_.clear_log();
        double lo = 0, hi = 0;
        utilfunc::set_limits(1, c.user_lo, lo, 10, c.user_hi, hi);
        EXPECT_EQ(lo, c.lo) << c.user_lo << ".." << c.user_hi;
        EXPECT_EQ(hi, c.hi) << c.user_lo << ".." << c.user_hi;
        ASSERT_EQ(boxes_.count(), c.note ? 1u : 0u) << c.user_lo << ".." << c.user_hi;
        if (c.note) {
            EXPECT_EQ(boxes_.log()[0].caption, "Note");
            EXPECT_EQ(boxes_.log()[0].text,
                      "User Specified Limits Would Be Less Restrictive Than Calculated Limits.\n"
                      "The User Specified Limits Will Not Be Used.");
        }
    }
    boxes_.clear_log();
    double lo = 0, hi = 0;
    utilfunc::set_pump_limits("Positive Displacement", 1, 12, lo, 10, 20, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(boxes_.count(), 0u);
    double r = 0;
    EXPECT_FALSE(utilfunc::max_r_sp({1.0}, -127.0, r));
}

TEST_F(Corrections, IncompressibleFluidLosesItsGasValues) {
    utilfunc::Texts basic = {"c", "n", "Incompressible", "18", "1.4", "2", "3", "4", "5", "6", "Polynomial"};
    utilfunc::Texts corrected = utilfunc::make_correction_to_base("F", basic);
    EXPECT_EQ(corrected, (utilfunc::Texts{"c", "n", "Incompressible", "18", "", "", "", "", "", "", "Polynomial"}));
    basic[2] = "incompressible";
    EXPECT_EQ(utilfunc::make_correction_to_base("F", basic), basic) << "letter case counts";
    basic[2] = "Incompressible";
    EXPECT_EQ(utilfunc::make_correction_to_base("C", basic), basic);
}

TEST_F(Corrections, CodesFromTexts) {
    const std::pair<const char*, int> types[] = {
        {"Incompressible", 3}, {"Compressible", 0}, {"", 0}, {"Ice", 3}, {"B31.1", 26},
        {"B31.3 Low Pressure", 36}, {"B31.3 High Pressure", 37}, {"Plastic", 38}, {"Y", 1}, {"1", 1}, {"y", 0},
    };
    for (const auto& [text, code] : types) EXPECT_EQ(utilfunc::convert_type(text), code) << text;
    int16_t code = 0;
    double blank = 0;
    utilfunc::convert_etype("Variable Powers", code, blank);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(blank, 0.0);
    utilfunc::convert_etype("", code, blank);
    EXPECT_EQ(code, -127);
    EXPECT_EQ(blank, -127.0);
    int16_t kind = -1;
    EXPECT_TRUE(utilfunc::make_etype("", "X", "X", kind));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(utilfunc::make_etype("", "", "", kind));
    EXPECT_EQ(utilfunc::get_dtype("Compressible"), 0);
    EXPECT_EQ(utilfunc::get_dtype("compressible"), 1);
}

TEST_F(Corrections, BlankConversion) {
    std::vector<double> reals;
    ASSERT_TRUE(utilfunc::modify_list({"", "-127", "-127.0001", " 1e3 ", "-127.0"}, reals, -127.0, 0.0));
    EXPECT_EQ(reals, (std::vector<double>{0.0, -127.001, -127.0001, 1000.0, -127.001}));
    for (const char* bad : {"abc", "1,5", "inf", "nan", "0x10", "1e5e", ".", "1e999", "- 1"})
        EXPECT_FALSE(utilfunc::modify_list({bad}, reals, -127.0, -127.0)) << bad;
    // Every number the editors' validation lets through is one the writer takes.
    ASSERT_TRUE(utilfunc::modify_list({"5E", "5.E3", "2e+", "1e-308"}, reals, -127.0, 0.0));
    EXPECT_EQ(reals, (std::vector<double>{5.0, 5000.0, 2.0, 1e-308}));
    utilfunc::Texts front, rest;
    ASSERT_TRUE(utilfunc::get_nterm(10, utilfunc::Texts(30, "t"), front, rest));
    EXPECT_EQ(front.size(), 10u);
    EXPECT_EQ(rest.size(), 20u);
    EXPECT_FALSE(utilfunc::get_nterm(10, utilfunc::Texts(9, "t"), front, rest));
}

TEST_F(Corrections, PumpCoefficientsAndHardwareLabel) {
    utilfunc::Texts six;
    EXPECT_FALSE(utilfunc::get_coefs("Centrifugal", "", "", six)) << "no fit yet";
    for (int n = 1; n <= 6; ++n) rules_db::add_fact_r(n, n * 1.23456789);
    ASSERT_TRUE(utilfunc::get_coefs("Blower/Compressor", "", "", six));
    EXPECT_EQ(six[0], "1.23457");
    ASSERT_TRUE(utilfunc::get_coefs("Positive Displacement", "50", "300", six));
    EXPECT_EQ(six, (utilfunc::Texts{"50", "300", "", "", "", ""}));
    EXPECT_FALSE(utilfunc::get_coefs("Gear", "50", "300", six));

    EXPECT_EQ(utilfunc::get_hlabel("Dummy       "), "Dummy       ");
    dbasedom::replace_hardware_label("A label longer than twelve");
    EXPECT_EQ(utilfunc::get_hlabel("Dummy       "), "A label long");
}

TEST_F(Corrections, SpecialFactsOfASave) {
    utilfunc::do_special("F", {"c", "n", "Compressible"});
    EXPECT_EQ(datahandling::fluid_type(), std::optional<std::string>("Compressible"));
    utilfunc::do_special("M", {"t", "r", "m", "B31.3 High Pressure", "N"});
    EXPECT_EQ(datahandling::fluid_type(), std::optional<std::string>("NO_Y"));
    utilfunc::do_special("M", {"t", "r", "m", "B31.1", "N"});
    EXPECT_FALSE(datahandling::fluid_type().has_value());
}

TEST_F(Corrections, DateTimeTexts) {
    EXPECT_EQ(utilfunc::date_time_text(), kFixedDateTime);
    plat::set_clock_for_tests([] { return plat::LocalTime{2024, 12, 12, 23, 59, 59, 4}; });
    EXPECT_EQ(utilfunc::date_time_text(), "12/12/2024 23:59:59");
}

TEST(GenUtil, ValidDate) {
    const std::pair<const char*, bool> cases[] = {
        {"2/29/1996", true}, {"2/29/1997", false}, {"2/29/2000", true}, {"2/29/2100", false},
        {"4/31/2001", false}, {"12/31/1990", false}, {"1/1/1991", true}, {"13/1/2001", false},
        {"1/1", false}, {"1/x/2001", false}, {" 7/ 3/2024", true}, {"", false}, {"1/1/2001/1", false},
    };
    for (const auto& [date, valid] : cases) EXPECT_EQ(valid_date(date), valid) << "\"" << date << "\"";
}

}  // namespace
