// Reading an editor's tables: each table sorted on screen by its sort column and stored as rows
// of texts, the unit table left in its order, and the copies made when a dialog is filled.
#include "../tables/tables_fixture.h"

#include "utilfunc.h"

using namespace tables_test;

namespace {

// Builds a row as wide as the open table, with the cells after the first two left empty. Row cells
// count from 0 and the screen's columns from 1, so r[0] is what t.cell(row, 1) shows.
plat::Row pump_row(plat::TableEditor& t, double flow, double head) {
    plat::Row r(static_cast<size_t>(t.max_col()), plat::Cell::empty());
    r[0] = plat::Cell::r(flow);
    if (r.size() > 1) r[1] = plat::Cell::r(head);
    return r;
}

TEST_F(TablesTest, ReadingAPumpTableSortsItOnScreenAndKeepsSixDigits) {
    plat::TableEditor& t = open(kPump);
    // The rows go in as 300, 100, 200, so the order found afterwards can only come from sorting by
    // the first column.
    t.insert_rows(1, {pump_row(t, 300, 0.1234567), pump_row(t, 100, 1234567.89), pump_row(t, 200, 0.5)});
    // An older record of the same table, which the reading has to replace and not add to.
    datahandling::replace_table_data(kPump, {{"stale"}});

    ASSERT_TRUE(get_table_data("D", dialog()));
    EXPECT_EQ(t.cell(1, 1).real, 100);
    EXPECT_EQ(t.cell(2, 1).real, 200);
    EXPECT_EQ(t.cell(3, 1).real, 300);
    TextTable rows;
    ASSERT_TRUE(datahandling::table_data(kPump, rows));
    ASSERT_GE(rows.size(), 3u) << "the new table's blank rows follow";
    EXPECT_EQ(rows[0][0], "100");
    // Whole rows move with their flow, so the head of flow 100 comes first. Six significant digits
    // turn 1234567.89 into 1.23457e+06 and 0.1234567 into 0.123457.
    EXPECT_EQ(rows[0][1], "1.23457e+06");
    EXPECT_EQ(rows[1][1], "0.5");
    EXPECT_EQ(rows[2][1], "0.123457");
    EXPECT_EQ(datahandling::store().table_data.size(), 1u) << "one fact per table";
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(TablesTest, AnOpenEntryIsStoredBeforeTheTableIsRead) {
    plat::TableEditor& t = open(kPump);
    t.insert_rows(1, {pump_row(t, 100, 1)});
    // Puts the cursor into a cell, so the reading starts with an entry still open. Row 0
    // afterwards means that no cell is active.
    ASSERT_TRUE(t.click_cell(1, 2));
    EXPECT_TRUE(get_table_data("D", dialog()));
    EXPECT_EQ(t.active_row(), 0) << "the cursor left the table";
}

TEST_F(TablesTest, TheUnitTableIsNotSorted) {
    plat::TableEditor& t = open(kUnits);
    std::vector<plat::Row> rows;
    // Sorted, these would read alpha, mid, zeta, so finding zeta first proves that the order was
    // kept.
    for (const char* name : {"zeta", "alpha", "mid"}) {
        plat::Row r(static_cast<size_t>(t.max_col()), plat::Cell::empty());
        r[0] = plat::Cell::s(name);
        rows.push_back(r);
    }
    t.insert_rows(1, rows);
    ASSERT_TRUE(get_table_data("U", dialog()));
    TextTable read;
    ASSERT_TRUE(datahandling::table_data(kUnits, read));
    ASSERT_GE(read.size(), 3u);
    EXPECT_EQ(read[0][0], "zeta");
    EXPECT_EQ(read[1][0], "alpha");
    EXPECT_EQ(t.cell(1, 1).text, "zeta") << "the screen keeps its order";
}

TEST_F(TablesTest, TheBaseCopiesTakeTheBasicRecordAndTheLoadedRecord) {
    plat::TableEditor& t = open(kPump);
    t.insert_rows(1, {pump_row(t, 2, 20), pump_row(t, 1, 10)});
    // The record -99 has no table on screen here, so its copy must come from the stored data,
    // while the pump's copy comes from the open table.
    datahandling::replace_table_data(-99, {{"a", "b"}});
    datahandling::store().basic_data.add({"D", {"loaded"}});
    // Only the text of kind "D" may reach the base copy; this one belongs to another kind.
    datahandling::store().basic_data.add({"P", {"other kind"}});
    datahandling::store().table_data_base.add({12345, {{"old copy"}}});

    ASSERT_TRUE(get_table_data_base("D", dialog()));
    const auto& base = datahandling::store().table_data_base.items();
    ASSERT_EQ(base.size(), 2u) << "the old copies went";
    // Copies are found by their control number, so the test does not depend on their order in the
    // store.
    auto basic = datahandling::store().table_data_base.first([](const auto& b) { return b.control == -99; });
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->rows, (TextTable{{"a", "b"}}));
    auto pump = datahandling::store().table_data_base.first([](const auto& b) { return b.control == kPump; });
    ASSERT_TRUE(pump);
    // Flow 1 was entered second, so the copy was made from the sorted rows.
    EXPECT_EQ(pump->rows[0][0], "1");
    const auto& bb = datahandling::store().basic_data_base.items();
    ASSERT_EQ(bb.size(), 1u);
    EXPECT_EQ(bb[0].texts, (utilfunc::Texts{"loaded"}));
}

TEST_F(TablesTest, ACellTheCursorSkipsReadsAsAColouredCell) {
    // A fixed cell is one the cursor skips, and from_grid turns that into the coloured mark; the
    // same number without it stays plain.
    TableCell c = tablehandling::from_grid(plat::Cell::r(1.5).as_fixed());
    EXPECT_TRUE(c.coloured);
    EXPECT_FALSE(tablehandling::from_grid(plat::Cell::r(1.5)).coloured);
}

}  // namespace
