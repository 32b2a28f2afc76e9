// Tables in reports: the print tables built from the editor's tables, the change mark of the
// tables and the basic fields, the title, header and data lines, and whole tables printed on the
// printer and into a text printout.
#include "report_fixture.h"

namespace {

using namespace report_test;
using Lines = std::vector<std::tuple<int, int, int, std::string>>;
using Rows = std::vector<std::vector<std::string>>;

// Turns print pieces into tuples of first column, last column, justification and text, which gtest
// can compare with a plain list.
Lines lines_of(const std::vector<reports::PLine>& v) {
    Lines out;
    for (const auto& p : v) out.emplace_back(p.first, p.last, p.just, p.text);
    return out;
}

// Pairs of first and last text column, so eight bounds make four columns. The headers below run
// row by row: eight texts over four columns are two rows, names and units.
const std::vector<int> kFluidColumns = {2, 17, 22, 37, 42, 57, 62, 77};
const std::vector<std::string> kFluidHeaders = {"Temperature", "Density", "Viscosity", "Sat. Pressure",
                                                "(F)",         "(lbm/ft3)", "(cP)",    "(psia)"};

// Same face and colours, but 10 points plain against 11 points with a style. The difference
// matters: a title whose font equals the table's gets no font change.
rept_defs::FontStuff table_font() { return {0, 0xFFFFFF, 10, {}, 4}; }
rept_defs::FontStuff title_font() { return {0, 0xFFFFFF, 11, {1}, 4}; }

// The fluid editor's data-point table as a report template shows it.
rept_defs::TableDetailRow fluid_table(int section) {
    rept_defs::TableDetailRow t;
    t.kind = "F";
    t.section = section;
    t.title_ids = {1};
    t.font = table_font();
    t.column_bounds = kFluidColumns;
    t.headers = kFluidHeaders;
    // Each cell names a print table and a value in its row, here table 1 and values 1 to 4. The
    // first number of the format is the decimals, so 40 prints as 40.000.
    for (int c = 1; c <= 4; ++c) {
        t.cells.push_back({1, c});
        t.formats.push_back({3, 0, 7});
    }
    // Mode 0 with 2 lines to keep: the table may start in the rest of a page and does not leave a
    // single line for the next one.
    t.split = {0, 2};
    return t;
}

// The two line ends make the title two lines high, the text and a blank line below it.
rept_defs::TblTitleRow data_points_title() { return {"F", 1, title_font(), {"DATA POINTS", "<nl>", "<nl>"}, 2}; }

Rows data_points(int n) {
    // The first value goes up by 10 from 40 and is different in each row, so it shows the order:
    // row 100 is 40 + 990 = 1030. The other values repeat, the last two of them every ten rows.
    Rows rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({std::to_string(40 + 10 * i), "62.4", "1.2" + std::to_string(i % 10), "0.1" + std::to_string(i % 10)});
    return rows;
}

// Sets the page geometry by hand, so that the line builders and printers can be called without a
// whole report. A line of 4800 dots over 80 text columns makes 60 dots a column, and the positions
// expected below are worked out from that.
class Tables : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        auto& s = reports::report_state();
        s.vpres = 600;
        s.linelen = 4800;
        s.left_margin_loc = 300;
        s.top_pos = 600;
        s.bottom_pos = 6000;
        s.page_num = 1;
        s.lines_printed = 0;
    }
    // True if the store holds a change mark for this kind of report.
    static bool marked(const std::string& kind) {
        return datahandling::store().mod_data_pr.first(
                   [&](const datahandling::ModDataPr& m) { return m.file_type == kind; })
            .has_value();
    }
    // The rows of one print table in the order in which they were stored.
    static Rows print_rows(int table) {
        Rows out;
        for (const auto& r : datahandling::store().table_data_pr.all(
                 [&](const datahandling::TableDataPr& p) { return p.table == table; }))
            out.push_back(r.row);
        return out;
    }
    plat::RecordingDC win_{letter_600()};
};

// ---------------------------------------------------------------- print tables

TEST_F(Tables, PrintTablesAreNumberedInTheKindsOrderWithoutBlankRows) {
    auto& dh = datahandling::store();
    // Rows whose cells are all empty are dropped, but a single blank is content and keeps its row.
    datahandling::replace_table_data(10269, {{"1", "2"}, {"", ""}, {" ", ""}});
    // This table is stored with nothing but empty rows. It takes its number 2 without giving a
    // row, and the generation still succeeds, unlike the case at the end where the table is not
    // stored at all.
    datahandling::replace_table_data(10271, {{"", ""}, {"", ""}});
    EXPECT_TRUE(reports::generate_table_data("S"));
    EXPECT_EQ(print_rows(1), (Rows{{"1", "2"}, {" ", ""}})) << "a cell of one blank counts as filled";
    EXPECT_TRUE(print_rows(2).empty());
    // Two rows in total, both from table 1.
    EXPECT_EQ(dh.table_data_pr.size(), 2u);

    // The next request starts afresh; a kind without tables has no print tables.
    EXPECT_TRUE(reports::generate_table_data("C"));
    EXPECT_EQ(dh.table_data_pr.size(), 0u);

    // A table of the kind that has no rows stored ends the generation; the tables before it stay.
    dh.table_data.clear();
    datahandling::replace_table_data(10269, {{"7"}});
    // Table 10271 is not stored now, so the call fails, but what was made from 10269 remains. A
    // caller that sees false cannot take the print tables to be empty.
    EXPECT_FALSE(reports::generate_table_data("S"));
    EXPECT_EQ(print_rows(1), (Rows{{"7"}}));
    EXPECT_TRUE(print_rows(2).empty());
}

TEST_F(Tables, TheChangeMarkComparesNumbersByValue) {
    struct Case {
        const char* what;
        Rows stored, current;
        bool marked;
    };
    // Cells that are numbers are compared by value and other texts letter by letter. Rows without
    // content are left out on both sides, so adding one changes nothing and a leading one does not
    // shift the rest.
    const Case cases[] = {
        {"1.50 to 1.5", {{"1.50", "x"}}, {{"1.5", "x"}}, false},
        {"1.5 to 1.6", {{"1.5", "x"}}, {{"1.6", "x"}}, true},
        {"an empty row added", {{"1", "x"}}, {{"1", "x"}, {"", ""}}, false},
        {"a row with one filled cell added", {{"1", "x"}}, {{"1", "x"}, {"", "y"}}, true},
        {"letter case of a text", {{"1", "Water"}}, {{"1", "water"}}, true},
        {"blank rows stored", {{"", ""}, {"1", "x"}}, {{"1", "x"}}, false},
        {"a row removed", {{"1", "x"}, {"2", "y"}}, {{"1", "x"}}, true},
    };
    for (const auto& c : cases) {
        auto& dh = datahandling::store();
        dh.table_data.clear();
        dh.table_data_base.clear();
        dh.mod_data_pr.clear();
        // The stored copy is the state to compare with; the current rows go into the other
        // relation on the next line.
        dh.table_data_base.add({10414, c.stored});
        datahandling::replace_table_data(10414, c.current);
        reports::generate_table_data("F");
        EXPECT_EQ(marked("F"), c.marked) << c.what;
        // Printing again without a change gives the same answer.
        dh.mod_data_pr.clear();
        reports::generate_table_data("F");
        EXPECT_EQ(marked("F"), c.marked) << c.what << " (second print)";
    }
    // No stored copy: nothing to compare with.
    auto& dh = datahandling::store();
    dh.table_data_base.clear();
    dh.mod_data_pr.clear();
    reports::generate_table_data("F");
    EXPECT_FALSE(marked("F"));
}

TEST_F(Tables, TheBasicFieldsAreComparedAfterTheTables) {
    struct Case {
        const char* what;
        std::string kind;
        std::vector<std::string> stored, current;
        bool marked;
    };
    // Twelve fields for kind "T", with the inlet at index 6 and the outlet at index 7 holding the
    // same value. Clearing the outlet then counts as no change, since an empty outlet stands for
    // the same size as the inlet.
    std::vector<std::string> pd(12, "x");
    pd[6] = "4";
    pd[7] = "4";
    std::vector<std::string> pd_cleared = pd;
    pd_cleared[7] = "";
    // Texts are compared with their letter case and numbers by value, as in the tables. For "U"
    // the category decides: a new third value beside the same category sets no mark.
    const Case cases[] = {
        {"letter case", "F", {"Liquids", "Water"}, {"Liquids", "water"}, true},
        {"a number rewritten", "F", {"Liquids", "18.0"}, {"Liquids", "18"}, false},
        {"outlet cleared while equal to the inlet", "T", pd, pd_cleared, false},
        {"the unit category", "U", {"Length", "0"}, {"Lengths", "0", "3"}, true},
        {"the unit rows are the table's", "U", {"Length", "0"}, {"Length", "0", "9"}, false},
    };
    for (const auto& c : cases) {
        auto& dh = datahandling::store();
        dh.basic_data.clear();
        dh.basic_data_base.clear();
        dh.mod_data_pr.clear();
        dh.basic_data.add({c.kind, c.current});
        dh.basic_data_base.add({c.kind, c.stored});
        // With a mark already present, the cases that expect none also show that a new request
        // removes the old one.
        dh.mod_data_pr.add({c.kind});  // the mark of an earlier request
        dbasedom::store().print_to_file.add({});
        files_.add_cancel();  // the printout is not wanted: only the mark
        // The comparison runs before the file dialog, so the mark is right even though the
        // printout is cancelled.
        reports::print_the_report(c.kind);
        EXPECT_EQ(marked(c.kind), c.marked) << c.what;
    }
}

// ---------------------------------------------------------------- header and data lines

TEST_F(Tables, HeadersBecomeRowsOfCentredTextsAndARule) {
    // Lists what make_header_lines leaves in hline. Each row gives one centred text per column and
    // a line end; after the rows comes one rule per column and a last line end.
    struct Case {
        const char* what;
        std::vector<int> columns;
        std::vector<std::string> headers;
        bool ok;
        Lines want;
    };
    // Two rows of four texts and the rules, three line ends in all, so this header is three lines
    // high.
    const Lines fluid = {
        {2, 17, 2, "Temperature"}, {22, 37, 2, "Density"}, {42, 57, 2, "Viscosity"}, {62, 77, 2, "Sat. Pressure"},
        {0, 0, 0, "<nl>"},
        {2, 17, 2, "(F)"}, {22, 37, 2, "(lbm/ft3)"}, {42, 57, 2, "(cP)"}, {62, 77, 2, "(psia)"},
        {0, 0, 0, "<nl>"},
        {2, 17, 0, "<line>"}, {22, 37, 0, "<line>"}, {42, 57, 0, "<line>"}, {62, 77, 0, "<line>"},
        {0, 0, 0, "<nl>"}};
    // A line feed is treated per column: "A\nB" becomes the entries A, line end and B, and each
    // entry takes a row. That makes three rows, with an empty one between A and B, while the other
    // column is filled with empty texts. Bounds that do not pair up, a number of headers that is
    // no multiple of the columns, and headers without columns fail and leave no lines.
    const Case cases[] = {
        {"nothing", {}, {}, true, {}},
        {"bounds alone", {0, 9, 20, 29}, {}, true, {{0, 9, 0, "<line>"}, {20, 29, 0, "<line>"}, {0, 0, 0, "<nl>"}}},
        {"the fluid table's two rows", kFluidColumns, kFluidHeaders, true, fluid},
        {"empty texts still end the line", {0, 9, 20, 29}, {"", ""}, true,
         {{0, 9, 2, ""}, {20, 29, 2, ""}, {0, 0, 0, "<nl>"}, {0, 9, 0, "<line>"}, {20, 29, 0, "<line>"}, {0, 0, 0, "<nl>"}}},
        {"a line feed", {0, 9, 20, 29}, {"A\nB", "X"}, true,
         {{0, 9, 2, "A"}, {20, 29, 2, "X"}, {0, 0, 0, "<nl>"},
          {0, 9, 2, ""}, {20, 29, 2, ""}, {0, 0, 0, "<nl>"},
          {0, 9, 2, "B"}, {20, 29, 2, ""}, {0, 0, 0, "<nl>"},
          {0, 9, 0, "<line>"}, {20, 29, 0, "<line>"}, {0, 0, 0, "<nl>"}}},
        {"odd bounds", {0, 9, 20}, {"A"}, false, {}},
        {"headers short of a row", {0, 9, 20, 29}, {"A", "B", "C"}, false, {}},
        {"headers without columns", {}, {"A"}, false, {}},
    };
    for (const auto& c : cases) {
        // Clears the lines of the case before, which would otherwise stand in front of the new
        // ones.
        reports::retractall_stuff();
        EXPECT_EQ(reports::make_header_lines(c.columns, c.headers), c.ok) << c.what;
        EXPECT_EQ(lines_of(reports::report_state().hline), c.want) << c.what;
        // The working lists have to be empty after a failure too, or the next table would pick up
        // what was left.
        EXPECT_TRUE(reports::report_state().hdr_elements.empty()) << c.what;
        EXPECT_TRUE(reports::report_state().hdr_lists.empty()) << c.what;
    }
}

TEST_F(Tables, HeaderValueCodesShowTheirValues) {
    auto& dh = datahandling::store();
    // The codes are looked up in the fields of the current kind, so both this and the basic data
    // are needed.
    dh.current_data_type.add({"U"});
    dh.basic_data.add({"U", {"Length", "feet\ninches"}});
    // $1 and $2 give the first and second field. There is no ninth field, so $9|0|0 stays as it is
    // written. The line feed in the second field adds two entries to its column, an empty one and
    // "inches", and pushes "Per" down to the fourth row. The first column does not wait, so its
    // second text stands beside the empty entry.
    ASSERT_TRUE(reports::make_header_lines({0, 9, 20, 29}, {"$1|0|0", "$2|0|0", "$9|0|0", "Per"}));
    EXPECT_EQ(lines_of(reports::report_state().hline),
              (Lines{{0, 9, 2, "Length"}, {20, 29, 2, "feet"}, {0, 0, 0, "<nl>"},
                     {0, 9, 2, "$9|0|0"}, {20, 29, 2, ""}, {0, 0, 0, "<nl>"},
                     {0, 9, 2, ""}, {20, 29, 2, "inches"}, {0, 0, 0, "<nl>"},
                     {0, 9, 2, ""}, {20, 29, 2, "Per"}, {0, 0, 0, "<nl>"},
                     {0, 9, 0, "<line>"}, {20, 29, 0, "<line>"}, {0, 0, 0, "<nl>"}}));
}

TEST_F(Tables, TheHeaderBlockIsDrawnRowByRowWithItsRulesUnderTheTexts) {
    reports::set_font(win_, table_font());
    ASSERT_TRUE(reports::make_header_lines(kFluidColumns, kFluidHeaders));
    auto& s = reports::report_state();
    // Set so that the check at the end can show that printing clears it: a page with headers on it
    // has to be ended.
    s.no_need_to_end_pg = true;
    // Leaves just the calls of the header block in the log, so that the counts below are exact.
    win_.clear_log();
    reports::print_header_lines(win_);
    std::vector<plat::DrawCall> texts, rules;
    for (const auto& c : win_.log()) {
        if (c.op == "text_out") texts.push_back(c);
        if (c.op == "line_to") rules.push_back(c);
    }
    ASSERT_EQ(texts.size(), 8u);
    ASSERT_EQ(rules.size(), 4u);
    // Names on the first line, units one line (125 dots) lower, each centred in its column.
    const int w = win_.text_extent("Temperature").cx;
    EXPECT_EQ(texts[0].args[0], 300 + (1080 - 120 - w) / 2 + 120);  // columns 2 to 17: 120 to 1080
    EXPECT_EQ(texts[0].args[1], 600);
    EXPECT_EQ(texts[4].text, "(F)");
    // Index 4 is the first text of the second row, as the texts are drawn row by row: 600 + 125 =
    // 725.
    EXPECT_EQ(texts[4].args[1], 725);
    // Each rule spans its column, below the foot of the units and above the line after it.
    const int foot = 725 + win_.text_extent("(F)").cy;
    // A rule ends where its column ends: column 17 closes at 18 x 60 = 1080 dots from the left
    // margin.
    EXPECT_EQ(rules[0].args[0], 300 + 1080);
    for (const auto& r : rules) {
        EXPECT_GT(r.args[1], foot);
        EXPECT_LT(r.args[1], 600 + 3 * 125);
    }
    // Three line ends were printed, for names, units and rules, so the position is 600 + 375 and
    // the line count 3. The page break test relies on that count.
    EXPECT_EQ(s.cur_vpos, 600 + 3 * 125);
    EXPECT_EQ(s.lines_printed, 3);
    EXPECT_FALSE(s.no_need_to_end_pg);
}

TEST_F(Tables, DataLinesComeFromThePrintTableOfTheFirstCell) {
    auto& dh = datahandling::store();
    // A row of another print table, which must not show up: the first cell below names table 1,
    // and its rows are the ones printed.
    dh.table_data_pr.add({2, {"other", "table"}});
    dh.table_data_pr.add({1, {"60", "a text much longer than its narrow column"}});
    dh.table_data_pr.add({1, {"70.5", "b"}});
    const std::vector<int> columns = {0, 9, 10, 14};
    // The second column shows the first value of the row, the first column the second.
    const std::vector<rept_defs::TData> cells = {{1, 2}, {1, 1}};
    // -1 as the second number prints the text as it is. The other format has 2 decimals, so 60
    // becomes 60.00 and 70.5 becomes 70.50.
    const std::vector<rept_defs::FData> formats = {{0, -1, 0}, {2, 0, 1}};
    ASSERT_TRUE(reports::make_table_lines(columns, cells, formats));
    EXPECT_EQ(lines_of(reports::report_state().pline),
              (Lines{{0, 9, 0, "a text much longer than its narrow column"}, {10, 14, 1, "60.00"}, {0, 0, 0, "<nl>"},
                     {0, 9, 0, "b"}, {10, 14, 1, "70.50"}, {0, 0, 0, "<nl>"}}));
    reports::retractall_stuff();
    // Without cells there is no first cell to name the table, so the call fails and adds nothing.
    EXPECT_FALSE(reports::make_table_lines(columns, {}, formats));
    EXPECT_TRUE(reports::report_state().pline.empty());

    // The long text is drawn whole, running over the next column.
    reports::retractall_stuff();
    reports::set_font(win_, table_font());
    reports::make_table_lines(columns, cells, formats);
    reports::print_lines(win_);
    bool whole = false;
    for (const auto& c : win_.log())
        whole = whole || (c.op == "text_out" && c.text == "a text much longer than its narrow column");
    EXPECT_TRUE(whole);
}

TEST_F(Tables, ATableWithoutDataSaysSo) {
    // The message spans from the first bound to the last, 2 to 77, and is centred over the whole
    // table instead of one column. The call also leaves the fact no_table_data for other parts of
    // the report to ask about.
    ASSERT_TRUE(reports::assert_no_data(kFluidColumns));
    EXPECT_EQ(lines_of(reports::report_state().pline),
              (Lines{{2, 77, 2, "NO DATA SPECIFIED FOR THIS TABLE"}, {0, 0, 0, "<nl>"}}));
    EXPECT_TRUE(rept_defs::fact("no_table_data", ""));
    // A table with lines gets nothing more; too few bounds fail.
    EXPECT_TRUE(reports::assert_no_data(kFluidColumns));
    EXPECT_EQ(reports::report_state().pline.size(), 2u);
    // Needed before the last check: with lines still there the call would succeed without looking
    // at the bounds.
    reports::retractall_stuff();
    EXPECT_FALSE(reports::assert_no_data({4}));
}

// ---------------------------------------------------------------- titles and fonts

TEST_F(Tables, TitlesAreBuiltFromTheirRowsInTheirFont) {
    // Title 1 has a font of its own, title 3 uses the table's font, and title 2 belongs to kind
    // "P". A request for "F" must not find the last one.
    templates_.tbl_title = {data_points_title(), {"F", 3, table_font(), {"SAME FONT", "<nl>"}, 0}, {"P", 2, title_font(), {"OTHER KIND"}, 2}};
    struct Case {
        const char* what;
        std::vector<int> columns, ids;
        bool ok;
        Lines want;
        size_t fonts;
        int count;
    };
    // A title in another font starts with a marker, and its font is queued; one in the table's
    // font has neither. A number without a row for the kind is passed over without failing. Titles
    // are laid over the whole table, 2 to 77, and the count is the number of line ends: 2 for the
    // first title, 1 for the third, 3 together.
    const Case cases[] = {
        {"numbers 1 and 2, a row for 1 only", kFluidColumns, {1, 2}, true,
         {{0, 0, 0, "<font_chng>"}, {2, 77, 2, "DATA POINTS"}, {2, 77, 2, "<nl>"}, {2, 77, 2, "<nl>"}}, 1, 2},
        {"a title in the table's font", kFluidColumns, {3}, true, {{2, 77, 0, "SAME FONT"}, {2, 77, 0, "<nl>"}}, 0, 1},
        {"two titles", kFluidColumns, {1, 3}, true,
         {{0, 0, 0, "<font_chng>"}, {2, 77, 2, "DATA POINTS"}, {2, 77, 2, "<nl>"}, {2, 77, 2, "<nl>"},
          {2, 77, 0, "SAME FONT"}, {2, 77, 0, "<nl>"}}, 1, 3},
        {"no titles", kFluidColumns, {}, true, {}, 0, 0},
        {"titles without columns", {5}, {1}, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        reports::retractall_stuff();
        EXPECT_EQ(reports::make_title_lines("F", table_font(), c.columns, c.ids), c.ok) << c.what;
        EXPECT_EQ(lines_of(reports::report_state().tline), c.want) << c.what;
        EXPECT_EQ(reports::report_state().font_change.size(), c.fonts) << c.what;
        // The count has to exist before the lines are counted; without it count_title_lines does
        // nothing, as the last check of this test shows.
        reports::report_state().title_line_ct = 0;
        reports::count_title_lines();
        EXPECT_EQ(reports::report_state().title_line_ct, c.count) << c.what;
    }
    reports::report_state().title_line_ct = 2;
    // A count of 2 adds two lines to 5; with no count the 5 comes back unchanged.
    EXPECT_EQ(reports::add_title_ct(5), 7);
    reports::report_state().title_line_ct.reset();
    EXPECT_EQ(reports::add_title_ct(5), 5);
    reports::count_title_lines();
    EXPECT_FALSE(reports::report_state().title_line_ct.has_value());
}

TEST_F(Tables, TitlesPrintInTheirFontWithTheTablesLineHeight) {
    auto& s = reports::report_state();
    reports::set_font(win_, table_font());  // the line height of 10 points: 125 dots
    // The marker takes the next font from the queue below. The empty text has a position but draws
    // nothing, and the two line ends move the position on.
    s.tline = {{0, 0, 0, "<font_chng>"}, {2, 77, 2, ""}, {2, 77, 2, "DATA POINTS"}, {2, 77, 2, "<nl>"}, {2, 77, 2, "<nl>"}};
    s.font_change = {title_font()};
    // A shorter line than the fixture's: 2000 dots over 80 columns make 25 dots a column, which
    // gives the 50 and 1950 used below.
    s.linelen = 2000;
    win_.clear_log();
    reports::print_title_lines(win_);
    const auto calls = win_.log();
    ASSERT_EQ(calls.size(), 1u) << "the empty text and the line ends draw nothing";
    EXPECT_EQ(calls[0].text, "DATA POINTS");
    EXPECT_EQ(calls[0].font, reports::create_font(4, {1}, 69)) << "11 points on a 600-dpi page";
    const int w = win_.text_extent("DATA POINTS").cx;
    // Columns 2 to 77 of a 2000-dot line are 50 to 1950.
    EXPECT_EQ(calls[0].args[0], 300 + (1950 - 50 - w) / 2 + 50);
    EXPECT_EQ(calls[0].args[1], 600);
    // Each line end moves down by the table's 125 dots although the title font is larger. The page
    // plan counts title and table lines alike, so one height has to hold for both.
    EXPECT_EQ(s.cur_vpos, 600 + 2 * 125);
    // A font left in the queue would be taken by the next marker, in a line that it does not
    // belong to.
    EXPECT_TRUE(s.font_change.empty());
    // Changing to the title font must not replace the line height of the table.
    EXPECT_EQ(s.line_ht, 125);
}

TEST_F(Tables, ContinuationRowsQueueTheirFontsInOrder) {
    const rept_defs::FontStuff block = {0, 0xFFFFFF, 11, {1, 2}, 4};
    // Makes a continuation row with a given font; its section number is overwritten in the loop
    // below.
    auto cont = [](rept_defs::FontStuff f, std::string text) {
        rept_defs::LineDetailRow r = text_row("F", 10001, {std::move(text)});
        r.font = f;
        return r;
    };
    rept_defs::FontStuff coloured = block;
    coloured.text_color = 0xFF;
    rept_defs::FontStuff swapped = block;
    // The same two styles in the other order. The comparison goes by position, so this counts as a
    // different font and is queued.
    swapped.style = {2, 1};
    struct Case {
        const char* what;
        int continuation;
        std::vector<rept_defs::LineDetailRow> rows;
        std::vector<rept_defs::FontStuff> fonts;
    };
    // A font is queued when it differs from that of the row that named the block. With two rows
    // the queue keeps the order of the rows. The number itself decides too: 9999 is no
    // continuation, so nothing is queued for it.
    const Case cases[] = {
        {"the naming row's font", 10001, {cont(block, "a")}, {}},
        {"another colour", 10001, {cont(coloured, "a")}, {coloured}},
        {"styles in another order", 10001, {cont(swapped, "a")}, {swapped}},
        {"two rows", 10001, {cont(coloured, "a"), cont(swapped, "b")}, {coloured, swapped}},
        {"a number up to 9999", 9999, {cont(coloured, "a")}, {}},
    };
    for (const auto& c : cases) {
        templates_.line_detail = c.rows;
        for (auto& r : templates_.line_detail) r.section = c.continuation;
        reports::retractall_stuff();
        reports::make_rest_of_block(win_, "F", c.continuation, block);
        const auto& s = reports::report_state();
        EXPECT_EQ(s.font_change, c.fonts) << c.what;
        size_t markers = 0;
        // There has to be one marker for each queued font, since printing takes one font from the
        // queue at each marker; a surplus on either side would shift the fonts of later lines.
        for (const auto& p : s.pline) markers += p.text == "<font_chng>";
        EXPECT_EQ(markers, c.fonts.size()) << c.what;
    }
}

// ---------------------------------------------------------------- whole tables

class TableReport : public ReportTest {
protected:
    // A report of two sections, one line of text and then the fluid table, with no basic data. It
    // runs through print_the_report, so the tests see how planning, headers and page breaks work
    // together.
    void SetUp() override {
        ReportTest::SetUp();
        templates_.report = {{"F", {1, 0, 2, 10, 1}}};
        templates_.report_section = {section_row("F", 1, "line"), section_row("F", 2, "table")};
        templates_.line_detail = {text_row("F", 1, {"FLUID DATA"})};
        templates_.table_detail = {fluid_table(2)};
        templates_.tbl_title = {data_points_title()};
        auto& dh = datahandling::store();
        dh.current_data_type.add({"F"});
        // A fixed time keeps dates in the output the same from run to run, which the comparison
        // with the stored text needs.
        plat::set_clock_for_tests([] { return plat::LocalTime{2024, 6, 7, 9, 5, 3, 5}; });
    }
    void TearDown() override {
        // The clock is given back here so that tests of other fixtures see the real one.
        plat::set_clock_for_tests({});
        ReportTest::TearDown();
    }
    // The texts of each page sent to the printer.
    std::vector<std::vector<std::string>> printed_pages() {
        std::vector<std::vector<std::string>> pages;
        // Replaces the job starter by one that keeps the texts of each sheet. The report calls it
        // once for counting and once for printing, and the list is complete when print_the_report
        // returns.
        reports::start_print_job = [&](const std::string& title) -> std::unique_ptr<plat::DC> {
            struct Kept : KeptPage {
                Kept(std::vector<std::vector<std::string>>& jobs, std::vector<std::vector<std::string>>& out)
                    : KeptPage(jobs), out_(out) {}
                ~Kept() override {
                    // The counting pass ends no sheet, so it is left out and the list holds
                    // printed pages alone.
                    if (count(briefs(), "end_page") == 0) return;
                    std::vector<std::string> page;
                    // Goes through the calls in drawing order. Rules are kept as "<rule>" so that
                    // their place among the texts can be checked, and each end_page closes one
                    // list.
                    for (const auto& c : log()) {
                        if (c.op == "text_out") page.push_back(c.text);
                        if (c.op == "line_to") page.push_back("<rule>");
                        if (c.op == "end_page") {
                            out_.push_back(page);
                            page.clear();
                        }
                    }
                }
                std::vector<std::vector<std::string>>& out_;
            };
            auto page = std::make_unique<Kept>(jobs_, pages);
            page->start_doc(title);
            return page;
        };
        reports::print_the_report("F");
        return pages;
    }
};

TEST_F(TableReport, ALongTableRepeatsItsHeadersOnEveryPrinterPage) {
    datahandling::replace_table_data(10414, data_points(100));
    const auto pages = printed_pages();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        // Searched for because page 1 starts with the section line and the title, ahead of the
        // table headers.
        const auto at = std::find(page.begin(), page.end(), "Temperature");
        ASSERT_NE(at, page.end()) << "page " << p + 1;
        // Names, units and the four rules head the table on each page.
        const std::vector<std::string> block(at, at + 12);
        EXPECT_EQ(block, (std::vector<std::string>{"Temperature", "Density", "Viscosity", "Sat. Pressure", "(F)",
                                                   "(lbm/ft3)", "(cP)", "(psia)", "<rule>", "<rule>", "<rule>", "<rule>"}))
            << "page " << p + 1;
        EXPECT_EQ(std::count(page.begin(), page.end(), "DATA POINTS"), p == 0 ? 1 : 0) << "page " << p + 1;
        if (p > 0) {
            // On the later pages nothing is printed ahead of the repeated headers, not even the
            // title.
            EXPECT_EQ(page.front(), "Temperature") << "page " << p + 1;
        }
    }
    // Every row printed once, in order.
    std::vector<std::string> temperatures;
    // Picks out the first column by its looks: longer than three characters, starting with a
    // digit, holding a decimal point, and not starting like the other columns with 62.4, 1. or 0.
    // The value 1,030.000 passes because a comma follows its 1.
    for (const auto& page : pages)
        for (const auto& t : page)
            if (t.size() > 3 && t.find('.') != std::string::npos && std::isdigit(static_cast<unsigned char>(t[0])) &&
                t.rfind("62.4", 0) != 0 && t.rfind("1.", 0) != 0 && t.rfind("0.", 0) != 0)
                temperatures.push_back(t);
    ASSERT_EQ(temperatures.size(), 100u);
    EXPECT_EQ(temperatures.front(), "40.000");
    // Row 100 holds 40 + 10 x 99 = 1030, printed with three decimals and a comma for the
    // thousands.
    EXPECT_EQ(temperatures.back(), "1,030.000");
}

TEST_F(TableReport, ATextPrintoutWritesTheHeadersOnce) {
    // 70 rows need more than one printer page, so a header repeated at a page break would show up
    // in the count below.
    datahandling::replace_table_data(10414, data_points(70));
    print_to_file();
    const auto path = dir_ / "table.txt";
    files_.add_file(path.string());
    reports::print_the_report("F");
    EXPECT_TRUE(boxes_.log().empty());
    const std::string text = read(path);
    expect_golden("fluid_table.txt", text);
    size_t n = 0;
    // Counts the places where the word occurs by searching on from one character after each find.
    for (size_t at = text.find("Temperature"); at != std::string::npos; at = text.find("Temperature", at + 1)) ++n;
    EXPECT_EQ(n, 1u);
}

TEST_F(TableReport, ATableOfBlankRowsSaysItHasNoData) {
    // The table is stored but has no filled cell. Its rows are dropped, so no print table is left
    // and the message takes their place.
    datahandling::replace_table_data(10414, {{"", "", "", ""}, {"", "", "", ""}});
    print_to_file();
    const auto path = dir_ / "empty.txt";
    files_.add_file(path.string());
    reports::print_the_report("F");
    const std::string text = read(path);
    EXPECT_NE(text.find("NO DATA SPECIFIED FOR THIS TABLE"), std::string::npos) << text;
    EXPECT_TRUE(datahandling::store().table_data_pr.empty());
    // The mark lasts until the next table is prepared.
    EXPECT_TRUE(rept_defs::fact("no_table_data", ""));
}

TEST_F(TableReport, ATableThatCannotBeLaidOutIsLeftOutAndTheReportGoesOn) {
    auto bad = fluid_table(2);
    // Three headers over four columns cannot be arranged in rows, so the header lines of this
    // table fail.
    bad.headers = {"A", "B", "C"};
    // Both tables belong to section 2 and are tried in this order, so the good one also shows that
    // nothing is left over from the bad one.
    templates_.table_detail = {bad, fluid_table(2)};
    datahandling::replace_table_data(10414, data_points(2));
    print_to_file();
    const auto path = dir_ / "bad.txt";
    files_.add_file(path.string());
    reports::print_the_report("F");
    const std::string text = read(path);
    size_t n = 0;
    for (size_t at = text.find("DATA POINTS"); at != std::string::npos; at = text.find("DATA POINTS", at + 1)) ++n;
    // The title of the bad table is not printed either: one "DATA POINTS" comes from the good
    // table.
    EXPECT_EQ(n, 1u) << text;
    EXPECT_EQ(text.find(" A "), std::string::npos) << text;
}

TEST_F(TableReport, AFluidReportWithItsDataPointsOnThePdfPrinter) {
    templates_ = rept_defs::builtin();
    // Replaces the built-in rows, so it has to come after the line that loads them.
    templates_.line_detail = rept_defs::fluid_rows_first();  // the table starts at the same place on page 1
    templates_.table_detail = {fluid_table(2)};
    templates_.tbl_title = {data_points_title()};
    // Puts the real line printing in place, so that the fluid's fields are shown as in the
    // program.
    reports::print_line_row = reports::print_line_detail;
    // Fields that are not set stay empty; the list is long enough for the indexes used below.
    std::vector<std::string> water(30, "");
    water[0] = "Liquids";
    water[1] = "Water";
    water[2] = "Incompressible";
    water[3] = "18.015";
    water[8] = "60";
    datahandling::store().basic_data.add({"F", water});
    // The last row holds 40 + 590 = 630, which is looked for on page 2 to show that the table
    // reaches its end there.
    datahandling::replace_table_data(10414, data_points(60));
    reports::start_print_job = reports::start_printer_job;
    prints_.add_answer([](const plat::PrintDialogRequest& r) {
        EXPECT_EQ(r.max_page, 2);
        plat::PrintDialogResult ok;
        // No page range is set in the answer, and both pages are expected in the PDF.
        ok.setup = plat::print_setup();
        return std::optional<plat::PrintDialogResult>(ok);
    });
    reports::print_the_report("F");
    EXPECT_TRUE(boxes_.log().empty());
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Reads one page of the PDF; -layout keeps the columns side by side, so a row stays on one
    // line of the text.
    auto text_of = [&](int page) {
        std::string out;
        const std::string cmd = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                pdf.string() + "' -";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    };
    // The title is expected on page 1 alone, but the headers on both pages, which is the same rule
    // as for the recorded printer pages above.
    const std::string page1 = text_of(1), page2 = text_of(2);
    EXPECT_NE(page1.find("DATA POINTS"), std::string::npos) << page1;
    EXPECT_NE(page1.find("Sat. Pressure"), std::string::npos) << page1;
    EXPECT_EQ(page2.find("DATA POINTS"), std::string::npos) << page2;
    EXPECT_NE(page2.find("Sat. Pressure"), std::string::npos) << page2;
    EXPECT_NE(page2.find("630.000"), std::string::npos) << page2;
    const auto png = std::filesystem::path(PVN_BINARY_DIR) / "screenshots" / "report_fluid_table";
    std::filesystem::create_directories(png.parent_path());
    const std::string cmd = "pdftoppm -r 50 -png '" + pdf.string() + "' '" + png.string() + "'";
    // A failing pdftoppm fails the test, so the picture is there to look at after a passing run.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
