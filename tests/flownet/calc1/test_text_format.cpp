// The description texts made without the C library's format parser must be the very bytes
// snprintf makes: the stored network outputs carry them. Every value is checked against snprintf
// itself, over random bit patterns, decimal halves at each precision (the ties printf rounds to
// even on the exact binary value), signed zeros, NaN and infinities, and texts past the 511
// characters the descriptions' buffer holds.
#include "calc/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printf_text(const char* fmt, double v) {
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf, sizeof buf, fmt, v);
#pragma GCC diagnostic pop
    return buf;
}

std::string quick_text(const char* fmt, double v) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return describe_format(fmt, v);
#pragma GCC diagnostic pop
}

std::vector<double> values() {
    std::vector<double> out = {0.0,
                               -0.0,
                               -127.0,
                               1e-300,
                               -1e-300,
                               0.0005,
                               -0.0005,
                               0.00049999999999999,
                               2.5,
                               -2.5,
                               0.125,
                               0.375,
                               1.0005,
                               1e22,
                               1.7976931348623157e308,
                               -1.7976931348623157e308,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};
    // Halves at every precision the descriptions use: k + 0.5 units of the last place.
    for (int precision = 0; precision <= 3; ++precision) {
        const double unit = std::pow(10.0, -precision);
        for (int k = -2000; k <= 2000; ++k) out.push_back((k + 0.5) * unit);
    }
    // Around the largest figures worked out in 64 bits at nine decimals, and whole numbers near
    // the largest exponent taken that way.
    for (double x : {18446744073.709551, 18446744073.709553, 18446744073.70955, 9.9e9, 1.0e10, 0x1.fffffffffffffp+92,
                     0x1p+93, 0x1.fffffffffffffp+63, 0x1p+64})
        for (double v : {x, -x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) out.push_back(v);
    // Eighths and sixteenths: halves that are exact in binary.
    for (int k = -4000; k <= 4000; ++k) out.push_back(k / 16.0);
    std::mt19937_64 rng(28);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out.push_back(v);
    }
    std::uniform_real_distribution<double> pipe(-1000.0, 100000.0);
    for (int i = 0; i < 200000; ++i) out.push_back(pipe(rng));
    return out;
}

TEST(TextFormat, FixedPointMatchesPrintf) {
    const char* const formats[] = {"%.3f", "%.2f", "%.1f", "%-.0f", "%0.3f", "%f", "%.9f", "%.10f"};
    int checked = 0;
    for (double v : values())
        for (const char* fmt : formats) {
            ASSERT_EQ(printf_text(fmt, v), quick_text(fmt, v)) << fmt << " of " << std::hexfloat << v;
            ++checked;
        }
    EXPECT_GT(checked, 1000000);
}

TEST(TextFormat, AppendFixedMatchesPrintf) {
    for (double v : {-0.0, 0.0004, 12.3455, -127.0, 1e300}) {
        std::string text = "x";
        append_fixed(text, v, 3);
        EXPECT_EQ("x" + printf_text("%.3f", v), text);
    }
}

// The figures of a component come back with each of its descriptions: a value asked for again,
// at the same or another precision, after others or among more than are kept, reads as printf
// writes it (signed zeros and values one bit apart told apart).
TEST(TextFormat, AppendFixedAskedAgainMatchesPrintf) {
    std::vector<double> asked = {-0.0, 0.0, 0.0005, std::nextafter(0.0005, 1.0), 12.3455, 4.026, -127.0, 1e300,
                                 std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 300; ++i) asked.push_back(100.0 + i * 0.125);
    for (int round = 0; round < 3; ++round)
        for (double v : asked)
            for (int precision : {3, 2, 0, 3, 9}) {
                std::string text = "x";
                append_fixed(text, v, precision);
                const std::string fmt = "%." + std::to_string(precision) + "f";
                ASSERT_EQ("x" + printf_text(fmt.c_str(), v), text) << fmt << " of " << std::hexfloat << v;
            }
}

TEST(TextFormat, DescriptionShapesMatchPrintf) {
    char buf[512];
    const std::string long_text(600, 'L');
    struct Case {
        std::string quick;
        std::string expected;
    };
    std::vector<Case> cases;
    auto add = [&](std::string quick, int n) {
        cases.push_back({std::move(quick), std::string(buf, static_cast<size_t>(n < 511 ? n : 511))});
    };
    add(describe_format("%s%sPipe, %.3f\" custom", "[2] ", "", 4.026),
        std::snprintf(buf, sizeof buf, "%s%sPipe, %.3f\" custom", "[2] ", "", 4.026));
    add(describe_format(", %.2f %s", 1234.5, "ft"), std::snprintf(buf, sizeof buf, ", %.2f %s", 1234.5, "ft"));
    add(describe_format("[%d] ", -7), std::snprintf(buf, sizeof buf, "[%d] ", -7));
    add(describe_format("100%% %d%%", 2147483647), std::snprintf(buf, sizeof buf, "100%% %d%%", 2147483647));
    add(describe_format("%s, %s X %s\" X %-.0f\xF8", "R", "4", "6", 37.5),
        std::snprintf(buf, sizeof buf, "%s, %s X %s\" X %-.0f\xF8", "R", "4", "6", 37.5));
    // A width goes to the C library.
    add(describe_format("%sBend, %s\" %2.0f\xF8 mitre", "", "4", 5.0),
        std::snprintf(buf, sizeof buf, "%sBend, %s\" %2.0f\xF8 mitre", "", "4", 5.0));
    // Cut where the buffer ends, in a text and in a number.
    add(describe_format("%s tail", long_text.c_str()), std::snprintf(buf, sizeof buf, "%s tail", long_text.c_str()));
    add(describe_format("%s%.3f", long_text.c_str() + 100, 1e300),
        std::snprintf(buf, sizeof buf, "%s%.3f", long_text.c_str() + 100, 1e300));
    add(describe_format("plain"), std::snprintf(buf, sizeof buf, "plain"));
    add(describe_format("%s", ""), std::snprintf(buf, sizeof buf, "%s", ""));
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.quick);
}

}  // namespace
