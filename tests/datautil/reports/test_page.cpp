// The page geometry of a report section and the text cuts of the print lines.
#include "REPORTS/reports.h"

#include "platform/fonts.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

namespace {

// The virtual test page: Letter at 600 dpi with a physical offset of 100 dots.
plat::DeviceInfo letter_600(int offset = 100) {
    // The printable size is the sheet less the offset on both sides: 5100 dots with an offset of
    // 100 leave 4900.
    plat::DeviceInfo d = plat::DeviceInfo::pdf_page();
    d.offset_x = d.offset_y = offset;
    d.width = d.physical_width - 2 * offset;
    d.height = d.physical_height - 2 * offset;
    return d;
}

TEST(ReportPage, SectionGeometry) {
    struct Case {
        double h, v;
        int offset;
        int left, linelen, top, bottom;
    };
    // The horizontal margin is halved and the offset comes off the left half: 900 / 2 - 100 = 350,
    // and 5100 - 900 leaves a line of 4200. The vertical margin splits five to four: 1350 dots put
    // the top at 750 and the bottom at 6600 - 600 = 6000. The first two rows, with offsets 100 and
    // 0, show that the offset does not enter there.
    const Case cases[] = {
        {1.5, 2.25, 100, 350, 4200, 750, 6000},   // Hm 900, Vm 1350
        {0.625, 2.25, 0, 188, 4725, 750, 6000},   // Hm 375: the half 187.5 rounds up
        {0, 0, 100, -100, 5100, 0, 6600},         // the whole sheet
        {9, 12, 0, 2700, -300, 4000, 3400},      // wider than the paper: recorded as it is
    };
    plat::RecordingDC page(letter_600());
    for (const auto& c : cases) {
        plat::RecordingDC dc(letter_600(c.offset));
        // The state is shared between calls, so each case starts without the margins of the one
        // before.
        reports::clear_report_state();
        reports::set_printer_parms(dc, c.h, c.v);
        const auto& s = reports::report_state();
        EXPECT_EQ(s.hpres, 600);
        EXPECT_EQ(s.vpres, 600);
        EXPECT_EQ(s.left_margin_loc, c.left) << c.h;
        EXPECT_EQ(s.linelen, c.linelen) << c.h;
        EXPECT_EQ(s.top_pos, c.top) << c.v;
        EXPECT_EQ(s.bottom_pos, c.bottom) << c.v;
    }
    const auto size = reports::get_print_page_size(page);
    EXPECT_EQ(size.physical_width, 5100);
    EXPECT_EQ(size.physical_height, 6600);
    EXPECT_EQ(size.offset_x, 100);
    EXPECT_EQ(size.offset_y, 100);
    EXPECT_EQ(size.width_mm, 207);  // 4900 dots at 600 dpi
}

TEST(ReportPage, LineFeedsSplitAPiece) {
    struct Case {
        const char* text;
        const char* before;
        const char* after;
        int found;
    };
    // The split is at the first line feed, which goes into neither part; later ones stay in the
    // second part, as in "two\nthree".
    const Case cases[] = {
        {"A\n", "A", "", 1},
        {"\nrest", "", "rest", 1},
        {"", "", "", 0},
        {"one\ntwo\nthree", "one", "two\nthree", 1},
        {"plain", "plain", "", 0},
    };
    for (const auto& c : cases) {
        std::string before, after;
        // Starts at neither answer, so the call has to write 0 or 1 itself.
        int found = -1;
        reports::look_for_nl(c.text, before, after, found);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(found, c.found);
    }
    std::vector<std::string> out;
    // Flag 1 puts a line end and the rest of the cut text before the tail, 0 passes the tail on
    // alone, and 2 fails. The result replaces what out held.
    EXPECT_TRUE(reports::add_to_tail({"x", "y"}, "", out, 1));
    EXPECT_EQ(out, (std::vector<std::string>{"<nl>", "", "x", "y"}));
    EXPECT_TRUE(reports::add_to_tail({"x"}, "ignored", out, 0));
    EXPECT_EQ(out, std::vector<std::string>{"x"});
    EXPECT_FALSE(reports::add_to_tail({"x"}, "", out, 2));
}

TEST(ReportPage, AWordWiderThanItsFieldIsCut) {
    plat::RecordingDC dc(letter_600());
    dc.select_font(plat::Font{"Arial", 100});
    const std::string word = "Viscosity";
    const int whole = dc.text_extent(word).cx;
    const int first = dc.text_extent("V").cx;
    // Without this the width first - 1 below could be negative and would no longer stand for a
    // narrow field.
    ASSERT_GT(first, 0);
    struct Case {
        int count, width;
        const char* front;
        const char* rest;
    };
    // The count limits characters and the width limits dots; the tighter one ends the front, and
    // the rest starts at the next character, so the two joined give the word again.
    const Case cases[] = {
        {8, whole - 1, "Viscosit", "y"},       // one character too wide
        {8, first - 1, "", "Viscosity"},       // narrower than the first character
        {8, 0, "", "Viscosity"},
        {3, whole, "Vis", "cosity"},           // never more than the count
    };
    for (const auto& c : cases) {
        std::string front, rest;
        reports::split_item(dc, word, c.count, c.width, front, rest);
        EXPECT_EQ(front, c.front) << c.count << " " << c.width;
        EXPECT_EQ(rest, c.rest);
    }
}

}  // namespace
