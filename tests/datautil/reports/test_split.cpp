// Planning where a print block breaks across pages.
#include "report_fixture.h"

namespace {

using namespace report_test;
using Breaks = std::vector<std::pair<int, int>>;

// Clears the report state before and after each test, because the planning functions read and
// write it instead of passing the plan along.
class Split : public testing::Test {
protected:
    void SetUp() override { reports::clear_report_state(); }
    void TearDown() override { reports::clear_report_state(); }
    // No value means a block without headers, which is not the same as a value of 0.
    static void headers(std::optional<int> h) { reports::report_state().header_line_ct = h; }
    // Pairs of a page number and the number of lines printed on that page before the break.
    static Breaks breaks() { return reports::report_state().page_break_after; }
};

TEST_F(Split, LinesSpreadOverPages) {
    struct Case {
        int lines, per_page, first, keep;
        std::optional<int> h;
        Breaks want;
    };
    // Worked rows: 101 lines at 50 a page with 2 to keep together would leave 1 for the third
    // page, so the second stops at 49. With 2 header lines the counts include them: 99 lines fill
    // page 5 with 50, and page 6 takes 2 headers and 47 lines, 49 in all, leaving 2. A block that
    // ends exactly at the foot of a page still gets a break there.
    const Case cases[] = {
        {130, 50, 2, 0, {}, {{2, 50}, {3, 50}}},
        {101, 50, 2, 2, {}, {{2, 50}, {3, 49}}},
        {99, 50, 5, 2, 2, {{5, 50}, {6, 49}}},
        {49, 50, 5, 2, {}, {}},
        {100, 50, 5, 0, {}, {{5, 50}, {6, 50}}},
        {0, 50, 1, 0, {}, {}},
        {50, 50, 3, 0, {}, {{3, 50}}},
        {50, 50, 3, 2, {}, {{3, 48}}},
        // pages shorter than a line take one line each
        {3, 0, 1, 0, {}, {{1, 1}, {2, 1}, {3, 1}}},
        // headers as tall as the page are not repeated, and the plan settles
        {120, 50, 1, 0, 50, {{1, 50}, {2, 50}}},
    };
    for (const auto& c : cases) {
        reports::clear_report_state();
        headers(c.h);
        EXPECT_TRUE(reports::fit_to_pages(c.lines, c.per_page, c.first, c.keep));
        EXPECT_EQ(breaks(), c.want) << c.lines << " " << c.per_page << " " << c.keep;
    }
}

TEST_F(Split, FullPagesAndTheLastPage) {
    struct Case {
        int lines, page_lines;
        std::optional<int> h;
        int full, last;
    };
    // The last count includes the repeated headers. For 99 lines with 2 headers the first page
    // takes 50, the second 48, and the line left over makes 1 + 2 = 3 on the last. An exact fit
    // gives a last page of 0.
    const Case cases[] = {
        {99, 50, {}, 1, 49},
        {99, 50, 2, 2, 3},
        {100, 50, 2, 2, 4},
        {100, 50, 0, 2, 0},
        {10, 5, 5, 2, 0},  // headers of a whole page: as without headers
    };
    for (const auto& c : cases) {
        headers(c.h);
        int full = -1, last = -1;
        // The last page comes before the full pages in the argument list, the reverse of the table
        // above.
        reports::calculate_full_and_last(c.lines, c.page_lines, last, full);
        EXPECT_EQ(full, c.full) << c.lines << " H " << c.h.value_or(-1);
        EXPECT_EQ(last, c.last) << c.lines << " H " << c.h.value_or(-1);
    }
    headers({});
    // Without a header count the number comes back unchanged; with 3 it becomes 8.
    EXPECT_EQ(reports::add_hdr_ct(5), 5);
    headers(3);
    EXPECT_EQ(reports::add_hdr_ct(5), 8);
}

TEST_F(Split, LinesLeftOnTheFirstPage) {
    struct Case {
        int left, rest, per_page, keep, title_need, want;
    };
    // One line left over takes a partner along: 20 becomes 19, so that 2 go to the next page. This
    // is not done when the titles need the space: with 6 lines left and 6 needed the answer stays
    // 6.
    const Case cases[] = {
        {20, 30, 50, 2, 6, 20},
        {20, 1, 50, 2, 6, 19},
        {6, 1, 50, 2, 6, 6},
        {3, 2, 2, 2, 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::divide_if_only_one_more(c.left, c.rest, c.per_page, c.keep, c.title_need), c.want)
            << c.left << " " << c.rest;
}

TEST_F(Split, ABlockFromTheCurrentPosition) {
    // 50 lines of 100 dots a page, from top 1000 to bottom 6000, on page 4.
    struct Case {
        const char* what;
        int mode, keep, lines, left;  // left: whole lines left below the position
        std::optional<int> titles, headers;
        Breaks want;
    };
    // A break after 0 lines moves the block to the next page before anything is printed. Mode 1
    // does so when the block does not fit, and then fills pages as usual. Mode 0 fills the rest of
    // the page first, but 1 title and 3 header lines in 4 free lines leave no room for data, so
    // that table moves too.
    const Case cases[] = {
        {"ends on the last line", 1, 0, 5, 5, {}, {}, {}},
        {"mode 1 does not fit", 1, 0, 5, 3, {}, {}, {{4, 0}}},
        {"mode 1, 130 lines", 1, 0, 130, 3, {}, {}, {{4, 0}, {5, 50}, {6, 50}}},
        {"mode 0 table, 40 lines", 0, 2, 40, 20, 1, 3, {{4, 20}}},
        {"mode 0 table, 21 lines", 0, 2, 21, 20, 1, 3, {{4, 19}}},
        {"mode 0, headers do not fit", 0, 2, 40, 4, 1, 3, {{4, 0}}},
        {"another mode: one piece", 5, 0, 40, 4, {}, {}, {}},
    };
    for (const auto& c : cases) {
        reports::clear_report_state();
        auto& s = reports::report_state();
        s.page_num = 4;
        s.top_pos = 1000;
        s.bottom_pos = 6000;
        s.line_ht = 100;
        // Puts the position the wanted number of lines above the foot: 3 lines left give 6000 -
        // 300 = 5700.
        s.cur_vpos = 6000 - c.left * 100;
        s.title_line_ct = c.titles;
        s.header_line_ct = c.headers;
        for (int i = 0; i < c.lines; ++i) s.pline.push_back({0, 79, 0, "<nl>"});
        // A piece without a line end. The check of line_ct shows that line ends are counted and
        // not pieces: 5 lines here are 6 pieces.
        s.pline.push_back({0, 79, 0, ""});
        reports::decide_how_to_split(rept_defs::Split{c.mode, c.keep});
        EXPECT_EQ(s.line_ct, c.lines) << c.what;
        EXPECT_EQ(breaks(), c.want) << c.what;
    }
}

TEST_F(Split, APlannedBreakIsTakenAndAnEmptyLastPageIsNotCounted) {
    std::vector<std::vector<std::string>> jobs;
    {
        KeptPage page(jobs);
        page.start_doc("Printing...");
        page.start_page();
        auto& s = reports::report_state();
        s.page_num = 1;
        s.first_page = 1;
        s.cur_vpos = 3000;
        // Break page 1 after 2 lines: the loop below passes 0 and 1 without effect and breaks at
        // 2.
        s.page_break_after = {{1, 2}};
        page.select_font(plat::Font{"Arial", -75});
        for (int printed = 0; printed <= 2; ++printed) {
            s.lines_printed = printed;
            reports::test_for_page_break(page);
        }
        EXPECT_EQ(s.page_num, 2);
        // No position means that the new page has not been written on; the next output starts from
        // its top.
        EXPECT_FALSE(s.cur_vpos);
        EXPECT_EQ(s.lines_printed, 0);
        EXPECT_TRUE(s.no_need_to_end_pg);
        EXPECT_EQ(page.font().height, -75);  // the font in use before the break
        // The flag set by the break tells that the current page is still empty, so it is not ended
        // and the page number goes back by one.
        reports::end_last_page(page);
        EXPECT_EQ(s.page_num, 1);  // the page the break began holds nothing
    }
    // Read after the inner block, when the page object has gone and its calls have been handed
    // over.
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<std::string> pages;
    for (const auto& c : jobs[0])
        if (c.find("page") != std::string::npos) pages.push_back(c);
    // The second start_page has no end_page: that is the empty sheet.
    EXPECT_EQ(pages, (std::vector<std::string>{"start_page", "end_page", "start_page"}));
}

}  // namespace
