// Print lines: template lines measured and wrapped into print pieces, and the pieces drawn in
// their fields.
#include "report_fixture.h"

namespace {

using namespace report_test;
using Lines = std::vector<std::tuple<int, int, int, std::string>>;

// Flattens the queued pieces into tuples of first column, last column, justification and text, in
// queue order, so that a whole queue can be compared in one expectation.
Lines plines() {
    Lines out;
    for (const auto& p : reports::report_state().pline) out.emplace_back(p.first, p.last, p.just, p.text);
    return out;
}

// Page geometry is written straight into the shared report state, so the expected positions follow
// from the numbers in SetUp. The 4200 dots of a line hold columns 0 to 79, which is 52.5 dots a
// column.
class PrintLines : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        auto& dh = datahandling::store();
        dh.current_data_type.add({"U"});
        // The template codes read this row: $1 gives "Length" and $2 the value with a line feed in
        // it. Its "U" matches the current data type added above.
        dh.basic_data.add({"U", {"Length", "two\nlines", "3"}});
        auto& s = reports::report_state();
        s.vpres = 600;
        s.linelen = 4200;
        s.left_margin_loc = 350;
        s.top_pos = 750;
        s.bottom_pos = 6000;
        s.page_num = 1;
        s.lines_printed = 0;
    }
    plat::RecordingDC win_{letter_600()};
};

TEST_F(PrintLines, TemplateLinesBecomePrintPieces) {
    reports::set_font(win_, rept_defs::FontStuff{0, 0xFFFFFF, 10, {}, 4});
    struct Case {
        const char* what;
        rept_defs::TLine line;
        Lines want;
    };
    // Each "<nl>" becomes a piece of its own followed by an empty piece in the same field, so two
    // line ends in a row give four pieces after the text. A line feed inside a value breaks the
    // line in the same way, and a code without a value stays as literal text.
    const Case cases[] = {
        {"label and value", {0, 79, 0, {"Category: ", "$1|0|0", "<nl>"}},
         {{0, 79, 0, "Category: Length"}, {0, 79, 0, "<nl>"}, {0, 79, 0, ""}}},
        {"two line ends", {0, 79, 0, {"a", "<nl>", "<nl>"}},
         {{0, 79, 0, "a"}, {0, 79, 0, "<nl>"}, {0, 79, 0, ""}, {0, 79, 0, "<nl>"}, {0, 79, 0, ""}}},
        {"a value with a line feed", {40, 79, 0, {"$2|-1|0", "<nl>"}},
         {{40, 79, 0, "two"}, {40, 79, 0, "<nl>"}, {40, 79, 0, "lines"}, {40, 79, 0, "<nl>"}, {40, 79, 0, ""}}},
        {"no line end", {0, 39, 2, {"open"}}, {{0, 39, 2, "open"}}},
        {"a code that does not resolve", {0, 79, 0, {"$9|0|0"}}, {{0, 79, 0, "$9|0|0"}}},
    };
    for (const auto& c : cases) {
        // Pieces collect in the shared state, so without this a case would also see those of the
        // case before it.
        reports::retractall_stuff();
        reports::make_print_lines(win_, {c.line}, {});
        EXPECT_EQ(plines(), c.want) << c.what;
    }
    // Both end columns count: 20 to 79 is 60 columns, and 60 * 4200 / 80 = 3150.
    reports::calculate_field_length(20, 79);
    EXPECT_EQ(reports::report_state().field_len, 3150);
}

TEST_F(PrintLines, FontsAreSizedForThePrinter) {
    struct Case {
        int points, line_ht, height_of_size;
    };
    // At 600 dots an inch, 10 points are 83.3 dots and one and a half times that is the line
    // height of 125. For 11 points the product is 137.5, and the fraction is dropped.
    const Case cases[] = {{10, 125, 63}, {11, 137, 69}};
    for (const auto& c : cases) {
        EXPECT_EQ(reports::set_font(win_, rept_defs::FontStuff{0, 0xFFFFFF, c.points, {1}, 4}), c.line_ht);
        EXPECT_EQ(reports::report_state().line_ht, c.line_ht);
        EXPECT_EQ(win_.font(), reports::create_font(4, {1}, c.height_of_size));
    }
}

TEST_F(PrintLines, PiecesAreDrawnInTheirFields) {
    reports::set_font(win_, rept_defs::FontStuff{0, 0xFFFFFF, 10, {}, 4});
    auto& s = reports::report_state();
    const int w = win_.text_extent("Text").cx;
    // Justifications, in the field of columns 0 to 79 (0 to 4200 from the margin).
    struct Case {
        int start, end, just;
        std::optional<int> x;
    };
    // Justifications 0, 1 and 2 are left, right and centred from the margin at 350. 6 and 7 are
    // left and right moved inwards by 105 dots, the width of two columns. 3 and 4 draw nothing
    // here.
    const Case cases[] = {
        {0, 79, 0, 350},
        {0, 79, 1, 350 + 4200 - w},
        {0, 79, 2, 350 + (4200 - w) / 2},
        {0, 79, 6, 350 + 105},
        {0, 79, 7, 350 + 4200 - 105 - w},
        {5, 79, 3, std::nullopt},
        {5, 79, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        s.pline = {{c.start, c.end, c.just, "Text"}};
        // With no current position the piece starts at top_pos, which is why each case expects 750
        // however many ran before it.
        s.cur_vpos.reset();
        // 77 is a marker: a case that draws nothing must leave it as it is, while a drawn piece
        // replaces it with its own right edge.
        s.cur_xpos = 77;
        win_.clear_log();
        reports::print_lines(win_);
        const auto calls = win_.log();
        if (!c.x) {
            EXPECT_TRUE(calls.empty()) << c.just;
            EXPECT_EQ(s.cur_xpos, 77);
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.just;
        EXPECT_EQ(calls[0].args[0], *c.x) << c.just;
        EXPECT_EQ(calls[0].args[1], 750) << "the top of the page";
        EXPECT_EQ(s.cur_xpos, *c.x + w);
    }
    // The last two arguments are the left and right edges of the field, so the text is centred in
    // 2000 - 1000 = 1000 dots.
    EXPECT_EQ(reports::get_offset_to_use(win_, 2, std::string(1, 'x'), 1000, 2000).value() -
                  (1000 + (1000 - win_.text_extent("x").cx) / 2),
              0);
    // A line end moves down one line, counts it and is never drawn; a raised piece after a text.
    s.pline = {{0, 79, 0, "Density = A + BT + CT"}, {-1, 79, 4, "2"}, {0, 79, 0, "<nl>"}, {0, 79, 0, "next"}};
    s.cur_vpos.reset();
    s.cur_xpos.reset();
    s.lines_printed = 0;
    win_.clear_log();
    reports::print_lines(win_);
    const auto calls = win_.log();
    // Three calls for four pieces, as the line end draws nothing. The raised "2" starts where the
    // text before it ended, and a quarter of the line height above it: 750 - 31 = 719.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].text, "2");
    EXPECT_EQ(calls[1].args[0], 350 + win_.text_extent("Density = A + BT + CT").cx);
    EXPECT_EQ(calls[1].args[1], 750 - 125 / 4);
    EXPECT_EQ(calls[2].args[1], 750 + 125);
    EXPECT_EQ(s.lines_printed, 1);
    EXPECT_FALSE(s.no_need_to_end_pg);
}

TEST_F(PrintLines, ALineEndInATextPrintoutIsALineOfTheFile) {
    print_to_file();
    const auto path = dir_ / "lines.txt";
    ASSERT_TRUE(reports::open_printout_file(path.string()));
    reports::set_font(win_, rept_defs::FontStuff{0, 0xFFFFFF, 10, {}, 4});
    // In a text printout the start column turns into blanks, so the field from column 40 puts 40
    // of them before "right". The empty pieces after the line ends add nothing to the file.
    reports::make_print_lines(win_, {{0, 79, 0, {"Name: ", "$1|0|0", "<nl>"}}, {40, 79, 0, {"right", "<nl>"}}}, {});
    reports::print_lines(win_);
    reports::close_printout_file();
    EXPECT_EQ(read(path), "Name: Length\r\n" + std::string(40, ' ') + "right\r\n");
    EXPECT_EQ(count(win_.briefs(), "text_out"), 0);
}

// Word fitting with a fixed-pitch font: every character is one unit wide, and a field of ten.
class WordFitting : public PrintLines {
protected:
    void SetUp() override {
        PrintLines::SetUp();
        win_.select_font(plat::Font{"Courier New", -100});
        unit_ = win_.text_extent("x").cx;
        // The expected lines count characters, which holds only if letters and blanks have the
        // same width. These checks stop the test if the font in use is not fixed-pitch.
        ASSERT_EQ(win_.text_extent("abcdefghij").cx, 10 * unit_);
        ASSERT_EQ(win_.text_extent("  ").cx, 2 * unit_);
        reports::report_state().field_len = 10 * unit_;
    }
    // The lines a text gives in the field.
    std::vector<std::string> lines_of(const std::string& pending, const std::string& addition) {
        reports::retractall_stuff();
        // Finished lines go into the queue, while the line still open is only returned. It is
        // therefore added last, after the queued pieces without their line ends.
        const std::string last = reports::test_for_length(win_, pending + addition, pending, addition, 0, 79, 0);
        std::vector<std::string> out;
        for (const auto& p : reports::report_state().pline)
            if (p.text != "<nl>") out.push_back(p.text);
        out.push_back(last);
        return out;
    }
    int unit_ = 0;
};

TEST_F(WordFitting, TextsWrapBetweenWords) {
    struct Case {
        const char* what;
        const char* pending;
        const char* addition;
        std::vector<std::string> lines;
    };
    // The field holds ten characters. "the quick" takes 9 and " brown" would make 15, so the line
    // breaks there and the blank at the break is dropped. A word longer than the field is cut at
    // ten. Leading blanks are repeated on the next line: 3 blanks and 7 letters, then 3 blanks and
    // the other 7.
    const Case cases[] = {
        {"words", "", "the quick brown fox", {"the quick", "brown fox"}},
        {"a long word", "", "abcdefghijklmnop", {"abcdefghij", "klmnop"}},
        {"a word as wide as the field", "", "abcdefghij", {"abcdefghij"}},
        {"a pending text", "Type:", "stainless steel", {"Type:", "stainless", "steel"}},
        {"leading blanks", "", "   abcdefghijklmn", {"   abcdefg", "   hijklmn"}},
        {"one word a line", "", "abcdefgh abcdefgh abcdefgh", {"abcdefgh", "abcdefgh", "abcdefgh"}},
        {"one very long word", "", "abcdefghijabcdefghijabc", {"abcdefghij", "abcdefghij", "abc"}},
        {"one blank dropped at the break", "", "abcdefgh   xy", {"abcdefgh", "  xy"}},
        {"blanks alone", "abcdefgh", "      ", {"abcdefgh", "      "}},
        {"too wide only by its blanks", "", "abcdefghij ", {"abcdefghij"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_of(c.pending, c.addition), c.lines) << c.what;
}

// At least one character goes on each line even if none fits, so wrapping comes to an end for a
// tiny or negative field length too.
TEST_F(WordFitting, AFieldNarrowerThanOneCharacterStillMovesOn) {
    reports::report_state().field_len = unit_ / 2;
    // The last piece is a line of its own, and nothing is left pending.
    EXPECT_EQ(lines_of("", "abc"), (std::vector<std::string>{"a", "b", "c", ""}));
    reports::report_state().field_len = -50;
    EXPECT_EQ(lines_of("", "  ab"), (std::vector<std::string>{" ", " ", "a", "b", ""}));
}

}  // namespace

namespace {

using namespace report_test;

// A block that names a continuation section takes its rows, with a font change where a row's font
// differs from the block's.
TEST_F(PrintLines, AContinuationSectionJoinsTheBlock) {
    // Both rows belong to section 10000, which the block's row names as its continuation. Only the
    // second has another font, so a single "<font_chng>" piece is expected, just before "bold".
    templates_.line_detail = {text_row("F", 10000, {"same font", "<nl>"}), text_row("F", 10000, {"bold", "<nl>"})};
    const rept_defs::FontStuff plain{0, 0xFFFFFF, 11, {}, 4};
    templates_.line_detail[0].font = plain;
    templates_.line_detail[1].font = rept_defs::FontStuff{0, 0xFFFFFF, 11, {1}, 4};
    rept_defs::LineDetailRow row = text_row("F", 1, {"TITLE", "<nl>"});
    row.font = plain;
    row.continuation = 10000;
    reports::print_line_detail(win_, "F", row);
    EXPECT_EQ(plines(), (Lines{{0, 79, 0, "TITLE"}, {0, 79, 0, "<nl>"}, {0, 79, 0, ""}, {0, 79, 0, "same font"},
                               {0, 79, 0, "<nl>"}, {0, 79, 0, ""}, {0, 0, 0, "<font_chng>"}, {0, 79, 0, "bold"},
                               {0, 79, 0, "<nl>"}, {0, 79, 0, ""}}));
    std::vector<plat::DrawCall> texts;
    for (const auto& c : win_.log())
        if (c.op == "text_out") texts.push_back(c);
    // Line ends, empty pieces and the font change give no text call, which leaves "TITLE", "same
    // font" and "bold".
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text, "bold");
    EXPECT_EQ(texts[2].font.weight, plat::FW_BOLD);
    EXPECT_EQ(texts[1].font.weight, plat::FW_NORMAL);
    EXPECT_EQ(texts[2].args[1], 750 + 2 * 137);  // the block's line height throughout
    // Printing uses up the stored font changes, whereas the pieces themselves are still in the
    // queue afterwards, as the comparison above relies on.
    EXPECT_TRUE(reports::report_state().font_change.empty());
}

}  // namespace
