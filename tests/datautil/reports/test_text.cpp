// Texts on the two destinations: the grid of a text printout, its fixed font, and the frame of
// the pages sent to the printer.
#include "report_fixture.h"

namespace {

using namespace report_test;

class TextOut : public ReportTest {
protected:
    // Runs the writes with a printout file open and gives back what they wrote.
    std::string written(const std::function<void()>& writes) {
        // Each call reuses the same path, so the exact comparisons below hold only because opening
        // starts the file afresh. The open is checked with EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value. The file is closed before it is read,
        // so that the text is complete.
        const auto path = dir_ / "grid.txt";
        EXPECT_TRUE(reports::open_printout_file(path.string()));
        writes();
        reports::close_printout_file();
        return read(path);
    }
};

// With a line length of 4800 over 80 columns, one column is 60 units. An x of 2700 lies 2400 past
// the margin at 300 and gives 40 spaces; 2759 gives 40.98 columns, which is cut down to 40.
TEST_F(TextOut, PiecesStandOnTheEightyColumnGrid) {
    print_to_file();
    plat::RecordingDC win(letter_600());
    struct Case {
        const char* what;
        std::optional<int> cur_x, cur_y;
        int x, y;
        const char* text;
        std::string want;
    };
    // An unset cur_x means the line still stands at the margin. A target left of cur_x gets no
    // padding and does not move back. When cur_y is set, a smaller y marks the piece with "^" and
    // a larger one with "sub"; when it is unset, no mark is written. Empty text writes nothing,
    // not even the padding.
    const Case cases[] = {
        {"at the margin", {}, {}, 300, 1000, "A", "A"},
        {"half way", {}, {}, 2700, 1000, "A", std::string(40, ' ') + "A"},
        {"a little further", {}, {}, 2759, 1000, "A", std::string(40, ' ') + "A"},
        {"left of where the line stands", 2700, {}, 2640, 1000, "A", "A"},
        {"raised", {}, 1000, 300, 988, "2", "^2"},
        {"lowered", {}, 1000, 300, 1012, "2", "sub2"},
        {"on the line", {}, 1000, 300, 1000, "2", "2"},
        {"at the top of the page", {}, {}, 300, 1000, "x", "x"},
        {"empty", {}, {}, 2700, 900, "", ""},
    };
    for (const auto& c : cases) {
        auto& s = reports::report_state();
        // A new state for each case keeps the position left by one text from shifting the next.
        s = reports::ReportState{};
        s.linelen = 4800;
        s.left_margin_loc = 300;
        s.top_pos = 1000;
        s.cur_xpos = c.cur_x;
        s.cur_vpos = c.cur_y;
        EXPECT_EQ(written([&] { reports::draw_text_sp(win, c.x, c.y, c.text); }), c.want) << c.what;
    }
    // While the printout takes the text, the window must receive none of it.
    EXPECT_EQ(count(win.briefs(), "text_out"), 0);
    // The numbers are pairs of first and last column, both included: 0 to 79 is 80 underscores.
    // With an odd count the call returns false, but the whole pairs before the stray number are
    // still written, without a line end.
    EXPECT_EQ(written([] { EXPECT_TRUE(reports::print_text_lines({0, 79})); }), std::string(80, '_') + "\r\n");
    EXPECT_EQ(written([] { EXPECT_FALSE(reports::print_text_lines({2, 17, 22})); }), "  " + std::string(16, '_'));
    EXPECT_EQ(written([] { EXPECT_TRUE(reports::print_text_lines({2, 17, 22, 37, 42, 57, 62, 77})); }).size(), 83u);
}

TEST_F(TextOut, ThePrintoutHasOneFixedFont) {
    print_to_file();
    plat::RecordingDC win(letter_600());
    reports::report_state().vpres = 600;
    reports::win_setfont_sp(win, reports::create_font(4, {1}, 75));
    EXPECT_EQ(win.font().face, "Courier New");
    EXPECT_EQ(win.font().height, reports::create_font(2, {}, 63).height);
    EXPECT_EQ(win.font().weight, plat::FW_NORMAL);
    EXPECT_EQ(reports::report_state().line_ht, 125);
    // The reset drops the printout destination, so the same font request now keeps its own face
    // and weight.
    dbasedom::reset();
    reports::win_setfont_sp(win, reports::create_font(4, {1}, 75));
    EXPECT_EQ(win.font().face, "Arial");
    EXPECT_EQ(win.font().weight, plat::FW_BOLD);
}

// The last page itself still prints. The limit is ignored when not_real_print is set, and also
// when no last page is given.
TEST_F(TextOut, TheLastPageToPrint) {
    auto& s = reports::report_state();
    s.last_page = 4;
    EXPECT_TRUE(reports::not_past_last_page(4));
    EXPECT_FALSE(reports::not_past_last_page(5));
    reports::report_output().not_real_print = true;
    EXPECT_TRUE(reports::not_past_last_page(5));
    reports::report_output().not_real_print = false;
    s.last_page.reset();
    EXPECT_TRUE(reports::not_past_last_page(500));
}

class Frame : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        plat::set_clock_for_tests([] { return plat::LocalTime{2024, 6, 7, 9, 5, 3, 5}; });
    }
    // The clock override outlives a test, so it is removed here for the tests that follow.
    void TearDown() override {
        plat::set_clock_for_tests({});
        ReportTest::TearDown();
    }
    // The texts a page end draws, with their font: "text x,y height weight italic".
    static std::vector<plat::DrawCall> texts(const plat::RecordingDC& dc) {
        // The log order is kept, and the frame test relies on it to pick the texts by index.
        std::vector<plat::DrawCall> out;
        for (const auto& c : dc.log())
            if (c.op == "text_out") out.push_back(c);
        return out;
    }
    static void geometry() {
        auto& s = reports::report_state();
        s.vpres = 600;
        s.top_pos = 750;
        s.left_margin_loc = 350;
        s.linelen = 4200;
    }
};

TEST_F(Frame, PagesSentCarryTheirNumberTheProductAndTheDate) {
    struct Case {
        std::vector<int> layout;
        int page;
        std::optional<std::string> number;
    };
    // In the layout, a first value of 0 turns the number off whatever the second says; the second
    // decides whether page 1 is numbered. The fourth is the size in points and the fifth is 1 for
    // bold.
    const Case cases[] = {
        {{1, 0, 2, 10, 1}, 1, std::nullopt},
        {{1, 0, 2, 10, 1}, 2, "-2-"},
        {{1, 1, 2, 10, 1}, 1, "-1-"},
        {{0, 1, 2, 10, 1}, 3, std::nullopt},
        {{1, 0, 2, 14, 0}, 12, "-12-"},
    };
    for (const auto& c : cases) {
        reports::clear_report_state();
        // This has to follow the clearing, which would wipe these values.
        geometry();
        ASSERT_TRUE(reports::assert_pg_num_info(c.layout));
        plat::RecordingDC page(letter_600());
        page.start_page();
        EXPECT_EQ(reports::print_endpage_sp(c.page, page), 1);
        const auto drawn = texts(page);
        // A wrong count must stop the test here, since the lines below index into the list.
        ASSERT_EQ(drawn.size(), c.number ? 3u : 2u) << c.page;
        size_t i = 0;
        if (c.number) {
            const auto& n = drawn[i++];
            EXPECT_EQ(n.text, *c.number);
            EXPECT_EQ(n.font.face, "Arial");
            EXPECT_EQ(n.font.height, reports::create_font(4, {}, reports::font_size_for(c.layout[3])).height);
            EXPECT_EQ(n.font.weight, c.layout[4] == 1 ? plat::FW_BOLD : plat::FW_NORMAL);
            // Measuring on a separate device leaves the font and log of the page under test
            // untouched.
            plat::RecordingDC measure(letter_600());
            measure.select_font(n.font);
            EXPECT_EQ(n.args[0], (4200 - measure.text_extent(*c.number).cx) / 2 + 350);  // centred
            EXPECT_EQ(n.args[1], 600);
        }
        const auto& pvn = drawn[i++];
        EXPECT_EQ(pvn.text, "Pellavin");
        EXPECT_EQ(pvn.args[0], 350);
        EXPECT_EQ(pvn.args[1], 600);
        EXPECT_TRUE(pvn.font.italic);
        EXPECT_EQ(pvn.font.weight, plat::FW_BOLD);
        EXPECT_EQ(pvn.font.height, -100);  // 12 points on a 600-dpi page: size 75 on the screen
        const auto& date = drawn[i++];
        // Hours, minutes and seconds are written without leading zeros.
        EXPECT_EQ(date.text, "June 7, 2024 9:5:3");
        plat::RecordingDC measure(letter_600());
        measure.select_font(date.font);
        EXPECT_EQ(date.args[0], 350 + 4200 - measure.text_extent(date.text).cx);  // ends at the right margin
        EXPECT_EQ(date.args[1], 600);
        EXPECT_FALSE(date.font.italic);
        EXPECT_EQ(date.font.weight, plat::FW_BOLD);
        EXPECT_EQ(page.briefs().back(), "end_page");
        EXPECT_EQ(page.font(), plat::Font{});  // the window's font as it was
    }
}

TEST_F(Frame, PlacesFontsMonthsAndRaisedPieces) {
    auto& s = reports::report_state();
    s.left_margin_loc = 150;
    s.linelen = 4800;
    s.top_pos = 301;
    // The middle place is 300 left of the line's centre at 2550, and the right one is 600 left of
    // its end at 4950. The height of 240 is four fifths of 301, rounded down.
    const int want_x[] = {150, 2250, 4350};
    for (int location = 1; location <= 3; ++location) {
        int x = 0, y = 0;
        reports::get_location(600, location, x, y);
        EXPECT_EQ(x, want_x[location - 1]);
        EXPECT_EQ(y, 240);
    }
    s.vpres = 600;
    EXPECT_EQ(reports::font_size_for(12), 75);
    s.line_ht = 50;
    // The shift is a quarter of the line height, 50 / 4 cut to 12: code 4 raises, 5 lowers and 0
    // leaves the line as it is.
    EXPECT_EQ(reports::get_y_to_use(1000, 4), 988);
    EXPECT_EQ(reports::get_y_to_use(1000, 5), 1012);
    EXPECT_EQ(reports::get_y_to_use(1000, 0), 1000);
    std::string name;
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        ASSERT_TRUE(reports::convert_mon(m, name));
        EXPECT_EQ(name, months[m - 1]);
    }
    EXPECT_FALSE(reports::convert_mon(13, name));
    plat::set_clock_for_tests([] { return plat::LocalTime{2024, 9, 30, 14, 0, 0, 1}; });
    plat::RecordingDC page(letter_600());
    page.start_page();
    reports::print_date(page);
    ASSERT_FALSE(page.log().empty());
    EXPECT_EQ(page.log().back().text, "Sept 30, 2024 14:0:0");
    plat::set_clock_for_tests({});
}

TEST_F(Frame, PagesOutsideTheRangeOrInATextPrintoutAreClearedWithoutAFrame) {
    struct Case {
        const char* what;
        bool file, fresh;
        std::optional<int> first, last;
        int page;
        int ended;
    };
    // Both ends of the range belong to it. A fresh page is neither ended nor cleared; the other
    // pages left out are cleared once and not ended.
    const Case cases[] = {
        {"fresh page", false, true, {}, {}, 2, 0},
        {"text printout", true, false, {}, {}, 2, 0},
        {"before the range", false, false, 3, 4, 2, 0},
        {"after the range", false, false, 3, 4, 5, 0},
        {"in the range", false, false, 3, 4, 4, 1},
    };
    for (const auto& c : cases) {
        reports::clear_report_state();
        // Without this, the text printout of the second case would carry over into the range
        // cases.
        dbasedom::reset();
        if (c.file) print_to_file();
        geometry();
        reports::assert_pg_num_info({1, 0, 2, 10, 1});
        auto& s = reports::report_state();
        s.no_need_to_end_pg = c.fresh;
        s.page_num = c.page;
        s.first_page = c.first;
        s.last_page = c.last;
        plat::RecordingDC page(letter_600());
        page.start_page();
        EXPECT_EQ(reports::print_endpage_sp(c.page, page), c.ended) << c.what;
        EXPECT_EQ(texts(page).empty(), c.ended == 0) << c.what;
        EXPECT_EQ(count(page.briefs(), "clear_page"), c.ended == 0 && !c.fresh ? 1 : 0) << c.what;
    }
}

}  // namespace
