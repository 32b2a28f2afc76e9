// The clock, random and tick seams, and code page 1252 texts for display.
#include "platform/seams.h"
#include "platform/textcodec.h"

#include <gtest/gtest.h>
#include <ctime>
#include <vector>

namespace {

TEST(Seams, TheClockCanBeFixedAndGivenBack) {
    plat::set_clock_for_tests([] { return plat::LocalTime{2026, 12, 14, 9, 5, 7, 1}; });
    plat::LocalTime t = plat::now_local();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.weekday, 1);
    plat::set_clock_for_tests(nullptr);
    t = plat::now_local();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
}

TEST(Seams, TheClockGivesTheHundredthsOfItsSecond) {
    // Readings a few milliseconds apart: each in range, and not all in the same hundredth.
    std::vector<int> seen;
    for (int i = 0; i < 200 && seen.size() < 2; ++i) {
        const int h = plat::now_local().hundredths;
        ASSERT_TRUE(h >= 0 && h <= 99) << h;
        if (seen.empty() || seen.back() != h) seen.push_back(h);
        struct timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    EXPECT_EQ(seen.size(), 2u);
    plat::set_clock_for_tests([] {
        plat::LocalTime t{2026, 12, 13, 10, 20, 30, 0};
        t.hundredths = 57;
        return t;
    });
    EXPECT_EQ(plat::now_local().hundredths, 57);
    plat::set_clock_for_tests(nullptr);
}

TEST(Seams, APauseGoesThroughTheSleepOfTheTest) {
    std::vector<int> pauses;
    plat::set_sleep_for_tests([&](int ms) { pauses.push_back(ms); });
    plat::sleep_ms(1000);
    plat::sleep_ms(1000);
    plat::set_sleep_for_tests(nullptr);
    EXPECT_EQ(pauses, (std::vector<int>{1000, 1000}));
    plat::sleep_ms(0);   // the real sleep: no pause asked, none taken
}

TEST(Seams, ASeedGivesTheSameSequenceInRange) {
    auto draw = [](unsigned seed) {
        plat::seed_random(seed);
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(plat::rand_next());
        return v;
    };
    auto a = draw(1), b = draw(1), c = draw(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int x : a) EXPECT_TRUE(x >= 0 && x <= plat::rand_max()) << x;
    plat::set_random_for_tests([] { return 42; });
    EXPECT_EQ(plat::rand_next(), 42);
    plat::set_random_for_tests(nullptr);
}

TEST(Seams, TickCounter) {
    plat::set_tick_count(5);
    plat::advance_ticks();
    plat::advance_ticks(3);
    EXPECT_EQ(plat::tick_count(), 9);
    plat::set_tick_count(0);
}

TEST(TextCodec, CodePage1252ToUtf8AndBack) {
    // Windows-1252: 0x80 euro sign U+20AC, 0x93/0x94 curly quotes U+201C/U+201D, 0xB0 degree U+00B0,
    // 0xE9 e acute U+00E9; 0x81 has no character.
    struct Case { const char* cp1252; const char* utf8; };
    const Case kCases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x93" "x" "\x94", "\xE2\x80\x9C" "x" "\xE2\x80\x9D"},
        {"60\xB0" "F", "60\xC2\xB0" "F"},
        {"caf\xE9", "caf\xC3\xA9"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(plat::cp1252_to_utf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(plat::utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
    }
    EXPECT_EQ(plat::cp1252_to_utf8("\x81"), "?");
    EXPECT_EQ(plat::utf8_to_cp1252("\xE2\x88\x9E"), "?");   // infinity sign has no single byte
}

}  // namespace
