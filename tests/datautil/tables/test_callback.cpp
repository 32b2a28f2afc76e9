// The table callback: what each table's editor hears when the cursor leaves a cell, contradicting
// pipe sizes keeping the cursor, erased pipe inputs taking their calculated values along, row
// deletions, and the pop-up menu that never opens.
#include "tables_fixture.h"

using namespace tables_test;

namespace {

using Calls = std::vector<std::string>;

TEST_F(TablesTest, EveryLeaveRefreshesTheCurveEditors) {
    struct Case { int ctl; const char* op; };
    const Case kCases[] = {
        {10269, "update_eq_and_text"},      {10271, "update_eq_and_text"},
        {10181, "update_parm_eq_and_text"}, {10183, "update_parm_eq_and_text"},
        {10120, "update_flow_eq_and_text"}, {10122, "update_flow_eq_and_text"},
        {10028, "update_pmp_eq_and_text"},  {10414, nullptr},
        {10083, nullptr},                   {10084, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ctl);
        plat::TableEditor& t = open(c.ctl);
        ASSERT_TRUE(t.click_cell(1, 1));
        ASSERT_TRUE(t.edit_cell(1, 1, "5"));
        ASSERT_TRUE(t.click_cell(1, 2));   // left after a change
        ASSERT_TRUE(t.click_cell(2, 2));   // left unchanged
        Calls want;
        if (c.op) want.assign(2, std::string(c.op) + " " + std::to_string(c.ctl));
        EXPECT_EQ(calls, want);
        EXPECT_TRUE(tablestuff::store().last_cell.empty()) << "only the pipe and unit tables remember";
    }
}

TEST_F(TablesTest, LeavingPipeSizes) {
    plat::TableEditor& t = open(kPipes);
    ASSERT_TRUE(t.set_marker(2, 3));
    struct Leave { int col; Calls calls; };
    const Leave kLeaves[] = {
        {1, {}},
        {2, {"update_sort_col 2"}},
        {3, {"update_sort_col 2", "update_pipe_info 2"}},
        {4, {"update_pipe_info 2"}},
        {5, {"update_pipe_info 2"}},
        {6, {}},
    };
    for (const auto& l : kLeaves) {
        SCOPED_TRACE(l.col);
        ASSERT_TRUE(t.set_marker(2, l.col));
        calls.clear();
        ASSERT_TRUE(t.set_marker(3, 1));
        EXPECT_EQ(calls, l.calls);
        EXPECT_EQ(tablestuff::store().last_cell.items(), (std::vector<tablestuff::LastCell>{{2, l.col}}));
    }
    // Sizes that contradict each other keep the cursor in the cell; it is not recorded as left.
    ASSERT_TRUE(t.set_marker(2, 3));
    pipe_rows_invalid = true;
    EXPECT_FALSE(t.click_cell(3, 3));
    EXPECT_EQ(cursor(t), std::make_pair(2, 3));
    EXPECT_EQ(tablestuff::store().last_cell.items(), (std::vector<tablestuff::LastCell>{{3, 1}}));
    pipe_rows_invalid = false;
    EXPECT_TRUE(t.click_cell(3, 3));
}

TEST_F(TablesTest, ErasingAPipeInputEmptiesWhatWasCalculatedFromIt) {
    for (bool density : {false, true}) {
        SCOPED_TRACE(density ? "with a density" : "without a density");
        datahandling::clear();
        rules_db::reset();
        TableRows rows = {{TableCell::s("2"), TableCell::s("40"), TableCell::r(2.375), TableCell::r(2.067),
                           TableCell::r(0.154), TableCell::r(3.65), TableCell::s("  2.3750   40")}};
        datahandling::store().table_data_read.add({"P", 1, rows});
        if (density) rules_db::add_fact("defden", "490");
        plat::TableEditor& t = open(kPipes);
        ASSERT_TRUE(marked(kPipes, 1, 5));
        ASSERT_TRUE(t.click_cell(1, 3));
        ASSERT_TRUE(t.edit_cell(1, 3, ""));
        EXPECT_TRUE(t.cell(1, 3).is_empty());
        EXPECT_TRUE(t.cell(1, 5).is_empty()) << "the calculated wall goes";
        EXPECT_FALSE(marked(kPipes, 1, 5)) << "and can be typed again";
        EXPECT_EQ(t.cell(1, 4), plat::Cell::r(2.067)) << "the typed ID stays";
        EXPECT_EQ(t.cell(1, 6).is_empty(), density);
        ASSERT_TRUE(t.edit_cell(1, 5, "0.2"));
        EXPECT_EQ(t.cell(1, 5), plat::Cell::r(0.2));
    }
}

TEST_F(TablesTest, DeletingTheOnlyRowLeavesOneEmptyRow) {
    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.ctl);
        plat::TableEditor& t = open(d.ctl);
        t.remove_rows(2, t.max_rows());
        ASSERT_EQ(t.max_rows(), 1);
        ASSERT_TRUE(t.edit_cell(1, 1, d.ctl == kPipes || d.ctl == kUnits ? "x" : "3"));
        user_events.clear();
        EXPECT_EQ(t.delete_rows(1, 1), 1);
        EXPECT_EQ(t.max_rows(), 0) << "the blank row is posted, not sent";
        plat::pump_waiting_messages();
        ASSERT_EQ(t.max_rows(), 1);
        for (int c = 1; c <= t.max_col(); ++c) EXPECT_TRUE(t.cell(1, c).is_empty()) << c;
        EXPECT_EQ(user_events, (std::vector<std::pair<long, long>>{{1001, 0}}));
    }
}

TEST_F(TablesTest, ProtectedUnitRowsStayWhenSeveralRowsGo) {
    TableRows rows;
    for (const char* n : {"a", "b", "c", "d", "e"})
        rows.push_back({TableCell::s(n), TableCell::r(2), TableCell::r(0), TableCell::s(n)});
    datahandling::store().table_data_read.add({"U", 1, rows});
    plat::TableEditor& t = open(kUnits);
    tablestuff::store().nostop.add({kUnits, 2, 1});
    tablestuff::store().nostop.add({kUnits, 4, 1});
    user_events.clear();
    EXPECT_EQ(t.delete_rows(1, 5), 3);
    ASSERT_EQ(t.max_rows(), 2);
    EXPECT_EQ(t.cell(1, 1).text, "b");
    EXPECT_EQ(t.cell(2, 1).text, "d");
    EXPECT_TRUE(marked(kUnits, 1, 1)) << "the marks went up with their rows";
    EXPECT_TRUE(marked(kUnits, 2, 1));
    plat::pump_waiting_messages();
    EXPECT_EQ(user_events.size(), 3u) << "one per row that went";
}

TEST_F(TablesTest, NoPopupMenu) {
    for (const auto& d : kDialogs) {
        plat::TableEditor& t = open(d.ctl);
        EXPECT_FALSE(t.request_popup_menu(10, 10)) << d.ctl;
    }
}

}  // namespace
