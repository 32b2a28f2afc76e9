// The property rows of the editor tables and the constant answers about them; entries typed into
// a table meet the column's bounds, with the note of a refused entry in a box titled "?".
#include "tables_fixture.h"

using namespace tables_test;

namespace {

std::vector<std::string> titles(int ctl) {
    table_info::TableInfo info;
    std::vector<std::string> out;
    if (!table_info::table_info(ctl, info)) return out;
    for (const auto& c : info.columns) out.push_back(c.title);
    return out;
}

TEST_F(TablesTest, ConstantAnswers) {
    // Pairs of tables share one row; every other id has none.
    EXPECT_EQ(titles(10269), titles(10271));
    EXPECT_EQ(titles(10181), titles(10183));
    EXPECT_EQ(titles(10120), titles(10122));
    EXPECT_EQ(titles(10269), (std::vector<std::string>{"Size\n(inches)", "K"}));
    EXPECT_EQ(titles(10181), (std::vector<std::string>{"Parameter", "K"}));
    table_info::TableInfo info;
    EXPECT_FALSE(table_info::table_info(10300, info));

    std::vector<int> ids;
    const std::pair<const char*, std::vector<int>> kPresent[] = {
        {"F", {10414}}, {"S", {10269, 10271}}, {"P", {10208}}, {"T", {10181, 10183}},
        {"W", {10120, 10122}}, {"M", {10083, 10084}}, {"U", {10063}}, {"D", {10028}},
    };
    for (const auto& [type, want] : kPresent) {
        ASSERT_TRUE(table_info::tables_present(type, ids)) << type;
        EXPECT_EQ(ids, want) << type;
    }
    for (const char* type : {"C", "f", "", "PP"}) EXPECT_FALSE(table_info::tables_present(type, ids)) << type;

    struct Sort { int ctl, sort, nostop; };
    const Sort kSorts[] = {
        {10208, 7, 7}, {10063, 4, 4}, {10414, 1, 0}, {10269, 1, 0}, {10271, 1, 0}, {10181, 1, 0}, {10183, 1, 0},
        {10120, 1, 0}, {10122, 1, 0}, {10083, 1, 0}, {10084, 1, 0}, {10028, 1, 0}, {10300, 0, 0},
    };
    for (const auto& c : kSorts) {
        int col = 0;
        EXPECT_EQ(table_info::table_sort(c.ctl, col), c.sort != 0) << c.ctl;
        if (c.sort) {
            EXPECT_EQ(col, c.sort) << c.ctl;
        }
        col = 0;
        EXPECT_EQ(table_info::col_nostop(c.ctl, col), c.nostop != 0) << c.ctl;
        if (c.nostop) {
            EXPECT_EQ(col, c.nostop) << c.ctl;
        }
        // The table editor sorts by the same column.
        if (c.sort && table_info::table_info(c.ctl, info)) {
            EXPECT_EQ(info.sorted_by, c.sort) << c.ctl;
            EXPECT_TRUE(info.columns.at(c.sort - 1).ascending) << c.ctl;
            EXPECT_EQ(info.column_kinds.size(), info.columns.size()) << c.ctl;
        }
    }

    EXPECT_EQ(table_info::calc_col_nostop(10208), std::vector<int>{5});
    EXPECT_TRUE(table_info::calc_col_nostop(10063).empty());
    rules_db::add_fact("defden", "490");
    EXPECT_EQ(table_info::calc_col_nostop(10208), (std::vector<int>{5, 6}));
    rules_db::remove_facts("defden");
    rules_db::add_fact("defden", "");   // a known but empty density still counts as held
    EXPECT_EQ(table_info::calc_col_nostop(10208), (std::vector<int>{5, 6}));

    EXPECT_TRUE(table_info::all_or_none(10208, 6));
    EXPECT_FALSE(table_info::all_or_none(10208, 5));
    EXPECT_FALSE(table_info::all_or_none(10063, 6));
}

TEST_F(TablesTest, NotesAreKeptAsTheTablesShowThem) {
    struct Note { int ctl, col; const char* text; };
    const Note kNotes[] = {
        {10414, 1, "Temperature (%) Must Be Greater Than Abolute Zero (-459.67 (F))"},
        {10083, 1, "Maximum Diamater(%) Must Be Greater Than 0.001 in."},
        {10028, 1, "Flow Must Be Greater Less Than 1e6"},
        {10084, 3, "Y (%) Must Be Greater Than 1e-6 "},
        {10269, 2, "Cv (%) Must Be Greater Than 1e-6 (gpm/psi)"},
    };
    table_info::TableInfo info;
    for (const auto& n : kNotes) {
        ASSERT_TRUE(table_info::table_info(n.ctl, info));
        EXPECT_EQ(info.columns.at(n.col - 1).validation_text.value_or("(none)"), n.text) << n.ctl << " " << n.col;
    }
    // The K column's bound is the one its note names.
    ASSERT_TRUE(table_info::table_info(10271, info));
    EXPECT_EQ(info.columns[1].r_min, 1e-6);
    // Hidden sort keys.
    ASSERT_TRUE(table_info::table_info(10208, info));
    EXPECT_EQ(info.columns[6].width, 0);
    ASSERT_TRUE(table_info::table_info(10063, info));
    EXPECT_EQ(info.columns[3].width, 0);
}

TEST_F(TablesTest, EntriesMeetTheColumnBounds) {
    struct Entry { int ctl, col; const char* typed; bool stored; const char* note; };
    const Entry kEntries[] = {
        {kFluid, 2, "0.0", true, nullptr},                      // a bound itself passes
        {kUnits, 2, "1e-18", true, nullptr},
        {kPump, 1, "1e6", true, nullptr},
        {kPump, 2, "1e6", true, nullptr},
        {kFluid, 1, "-459.68", false, "Temperature (-459.68) Must Be Greater Than Abolute Zero (-459.67 (F))"},
        {kFluid, 1, "-459.67", true, nullptr},
        {kPump, 2, "1.5e6", false, "DP (1.5e6) Must Be Less Than 1e6 (psi)"},
        {10084, 2, "0", false, nullptr},                         // refused without a note of its own
        {10120, 1, "2e6", false, "Flow Must Be Greater Than 1e-6 And Less Than 1e6"},
    };
    for (const auto& e : kEntries) {
        SCOPED_TRACE(std::to_string(e.ctl) + " col " + std::to_string(e.col) + " " + e.typed);
        plat::TableEditor& t = open(e.ctl);
        boxes_.clear_log();
        EXPECT_EQ(t.edit_cell(1, e.col, e.typed), e.stored);
        if (e.stored) EXPECT_EQ(t.cell(1, e.col).real, std::strtod(e.typed, nullptr));
        else EXPECT_TRUE(t.cell(1, e.col).is_empty());
        if (e.note) {
            ASSERT_EQ(boxes_.count(), 1u);
            EXPECT_EQ(boxes_.log()[0].text, e.note);
            EXPECT_EQ(boxes_.log()[0].caption, "?");
        } else {
            EXPECT_EQ(boxes_.count(), 0u);
        }
    }
}

}  // namespace
