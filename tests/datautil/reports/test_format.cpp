// Value formatting of the data reports: numbers by width and decimals, value codes resolved
// through the value lookup.
#include "REPORTS/reports.h"
#include "datahandling.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// w is the width and d the number of decimals. A d of -1 prints the digits the number needs, up to
// ten decimals for 1/3; a w of -1 keeps exactly d decimals, so 62.4 with 4 gives "62.4000".
struct NumberCase {
    double x;
    int w, d;
    const char* want;
};

TEST(ReportFormat, NumbersByWidthAndDecimals) {
    // Small numbers gain one decimal for each zero behind the point, and trailing zeros are cut
    // back to d decimals: 0.012345 with 3 gets 4 decimals and prints "0.0123", while 0.05 becomes
    // "0.0500" and then "0.050". A number that would round to zero takes an exponent, so 0.0004
    // with 3 gives "4.000E-04" but 0.0006 stays as it is. At the other end the exponent starts at
    // ten million.
    const NumberCase cases[] = {
        {0, 0, 3, "0.000"},
        {0, 0, 0, "0"},
        {0, 0, 4, "0.0000"},
        {1234.5, 0, -1, "1,234.5"},
        {0.25, 0, -1, "0.25"},
        {1.0 / 3.0, 0, -1, "0.3333333333"},
        {2, 0, -1, "2"},
        {-5000, 0, -1, "-5,000"},
        {12.3456, 0, 3, "12.346"},
        {0.5, 0, 3, "0.500"},
        {0.05, 0, 3, "0.050"},
        {0.012345, 0, 3, "0.0123"},
        {0.000123, 0, 4, "0.000123"},
        {0.00123456, 0, 5, "0.0012346"},
        {62.4, -1, 4, "62.4000"},
        {1234.5678, 0, 3, "1,234.568"},
        {123456.7, 0, 0, "123,457"},
        {-9876.543, 0, 2, "-9,876.54"},
        {1234567.891, 0, 2, "1,234,567.89"},
        {999.9996, 0, 3, "1000.000"},
        {3.7, 0, 0, "4"},
        {0.3, 0, 0, "3E-01"},
        {0.0004, 0, 3, "4.000E-04"},
        {5e-7, 0, 3, "5.000E-07"},
        {1e-6, 0, 3, "1.000E-06"},
        {12345678, 0, 2, "1.23E+07"},
        {12.5, 8, 2, "12.50   "},
        // the edges
        {12.6, 0, 0, "13"},
        {0.0006, 0, 3, "0.0006"},
        {999.5, 0, 1, "999.5"},
        {1000, 0, 0, "1,000"},
        {123456, 0, 0, "123,456"},
        {-12345, 0, 0, "-12,345"},
        {1e7, 0, 2, "1.00E+07"},
        {9999999, 0, 0, "9,999,999"},
        {0.00004, 0, 4, "4.0000E-05"},
        {0.0012, 0, 3, "0.0012"},
        {0.00123, 0, 3, "0.00123"},
        {2.5, 0, 3, "2.500"},
        {-0.0004, 0, 3, "-4.000E-04"},
        {1e100, 0, 2, "1.00E+100"},
        {1.5e-300, 0, 1, "1.5E-300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::format_number(c.x, c.w, c.d), c.want) << c.x << " W " << c.w << " D " << c.d;
}

// The whole text has to be a number, apart from blanks around it: "  62.4 " is formatted and "12
// ft" is not. "inf" and "nan" stay texts, although the C library's number parsing accepts them.
TEST(ReportFormat, ValueTextsAreFormattedOnlyWhenTheyAreNumbers) {
    struct Case {
        const char* value;
        int w, d;
        const char* want;
    };
    // In the second case 0.000012345 has four zeros behind the point, so the 5 decimals asked for
    // become 9 and no digit is lost.
    const Case cases[] = {
        {"12.50000", -1, 0, "12.50000"},       // the item's text unchanged
        {"1.2345e-05", 0, 5, "0.000012345"},   // a fitted value as the lookup writes it
        {"12.6", 0, 0, "13"},
        {"Water", 0, 0, "Water"},
        {"New Data File", 0, 3, "New Data File"},
        {"5/3/2003 09:05:03", 0, 3, "5/3/2003 09:05:03"},
        {"  62.4 ", -1, 4, "62.4000"},
        {"+3", 0, 1, "3.0"},
        {"1E3", 0, 0, "1,000"},
        {"inf", 0, 2, "inf"},
        {"nan", 0, 2, "nan"},
        {"12 ft", 0, 2, "12 ft"},
        {"", 0, 2, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(reports::format_variable(c.value, c.w, c.d), c.want) << c.value;
}

TEST(ReportFormat, TheHostLocaleDoesNotChangeTheNumbers) {
    // A locale with a decimal comma, when the machine has one.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text is copied because the pointer from setlocale may no longer be valid after the next
    // call.
    const std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so the skip has no locale to put back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale on this machine";
    EXPECT_EQ(reports::format_number(1234.5678, 0, 3), "1,234.568");
    EXPECT_EQ(reports::format_variable("62.4", -1, 4), "62.4000");
    // The checks above use EXPECT and not ASSERT, so a failure still gets here and later tests do
    // not run with a decimal comma.
    std::setlocale(LC_ALL, saved.c_str());
}

// These are the steps behind format_number. Positions count from 1, and a number without a point
// gives the place just after its last digit: 7 for "-12345". remove_tz cuts zeros but keeps the
// decimals in its first argument, so "2.500" with 3 stays whole.
TEST(ReportFormat, ThousandsSeparatorsAndTrimming) {
    EXPECT_EQ(reports::find_dec_loc("1234.5"), 5);
    EXPECT_EQ(reports::find_dec_loc("-12345"), 7);
    EXPECT_EQ(reports::find_dec_loc("12345   "), 6);  // blanks of the width after the digits
    EXPECT_EQ(reports::put_in_commas(12345, "12345   "), "12,345   ");
    EXPECT_EQ(reports::put_in_commas(999, "999"), "999");
    EXPECT_EQ(reports::adjust_decimals(0.05, 3), 4);
    EXPECT_EQ(reports::adjust_decimals(2.5, 3), 3);
    EXPECT_EQ(reports::remove_tz(3, 5, "0.00120"), "0.0012");
    EXPECT_EQ(reports::remove_tz(3, 3, "2.500"), "2.500");
}

// A pump record of 13 items for the codes to point into. The code itself names no kind of data, so
// the current data type has to be in the store as well.
class ValueCodes : public testing::Test {
protected:
    void SetUp() override {
        datahandling::clear();
        auto& s = datahandling::store();
        s.current_data_type.add({"D"});
        s.basic_data.add({"D", {"Process", "P-101", "Me", "", "English", "Centrifugal", "4", "3", "0", "5", "40",
                                "12.50000", "1234.6"}});
    }
    void TearDown() override { datahandling::clear(); }
};

// A code is a dollar sign with the item's number, counted from 1, then width and decimals:
// "$13|0|0" takes "1234.6" and gives "1,235". An item that exists but is empty gives "NONE", while
// a missing item or a malformed code gives no value at all.
TEST_F(ValueCodes, CodesResolveOrArePrintedAsTheyStand) {
    struct Case {
        const char* piece;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"$12|0|3", "12.500"},
        {"$12|-1|0", "12.50000"},
        {"$13|0|0", "1,235"},
        {"$6|-1|0", "Centrifugal"},
        {"$4|0|0", "NONE"},
        {"$14|0|0", std::nullopt},   // no such item
        {"$12|0", std::nullopt},     // two parts
        {"$12|x|3", std::nullopt},   // a part that is no integer
        {"$", std::nullopt},
        {"12|0|3", std::nullopt},    // no dollar sign
        {"$12|0|3|", "12.500"},      // a bar at the end adds no part
        {"$12||0|3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(reports::variable_str(c.piece), c.want) << c.piece;
}

}  // namespace
