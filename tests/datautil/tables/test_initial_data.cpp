// The rows a table starts with: the loaded file's rows, or the control's blank table whose cells
// hold the blank text "\n" that the table and every reader of cells take as empty.
#include "tables_fixture.h"

using namespace tables_test;

namespace {

TEST_F(TablesTest, BlankTablesOfANewFile) {
    struct Blank { int ctl; size_t rows, cells; };
    const Blank kBlanks[] = {
        {10414, 12, 4}, {10269, 12, 2}, {10271, 12, 2}, {10181, 12, 2}, {10183, 12, 2}, {10120, 10, 2},
        {10122, 10, 2}, {10208, 12, 7}, {10083, 6, 5},  {10084, 8, 3},  {10063, 10, 4}, {10028, 10, 2},
    };
    for (const auto& b : kBlanks) {
        TableRows rows;
        int loaded = -1;
        ASSERT_TRUE(get_initial_data(b.ctl, rows, loaded)) << b.ctl;
        EXPECT_EQ(loaded, 0) << b.ctl;
        EXPECT_EQ(rows, TableRows(b.rows, TableRow(b.cells, TableCell::s("\n")))) << b.ctl;
    }
    TableRows rows;
    int loaded = -1;
    EXPECT_FALSE(get_initial_data(10288, rows, loaded));
    EXPECT_FALSE(get_initial_data(10300, rows, loaded));
}

TEST_F(TablesTest, LoadedRowsAreACopy) {
    // A size-dependent component with forward points only.
    const TableRows forward = {{TableCell::r(1), TableCell::r(0.5)}, {TableCell::r(2), TableCell::r(0.3)}};
    datahandling::store().table_data_read.add({"S", 1, forward});
    TableRows rows;
    int loaded = -1;
    ASSERT_TRUE(get_initial_data(10269, rows, loaded));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(rows, forward);
    rows[0][0] = TableCell::r(99);
    TableRows stored;
    ASSERT_TRUE(datahandling::table_data_read("S", 1, stored));
    EXPECT_EQ(stored, forward) << "the editor's changes never reach the stored rows";
    ASSERT_TRUE(get_initial_data(10271, rows, loaded));
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(rows, TableRows(12, TableRow(2, TableCell::s("\n"))));
}

TEST_F(TablesTest, APipeSpecificationOfThirtySizes) {
    TextTable sizes;
    for (int i = 1; i <= 30; ++i) {
        char od[32], id[32];
        std::snprintf(od, sizeof od, "%g", 0.5 + i);
        std::snprintf(id, sizeof id, "%g", 0.3 + i);
        sizes.push_back({std::to_string(i), "40", od, id, "0.1", ""});
    }
    write_and_load_pipes("", sizes);
    TableRows rows;
    int loaded = -1;
    ASSERT_TRUE(get_initial_data(kPipes, rows, loaded));
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(rows.size(), 30u);
    plat::TableEditor& t = open(kPipes);
    EXPECT_EQ(t.max_rows(), 30);
}

TEST_F(TablesTest, BlankCellsShowAndReadAsEmpty) {
    plat::TableEditor& t = open(kPump);
    ASSERT_EQ(t.max_rows(), 10);
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_TRUE(t.cell(r, c).is_empty()) << r << "," << c;
    // Rows read back as texts, and the blank text itself, give empty texts.
    TextTable texts;
    ASSERT_TRUE(utilfunc::convert_table_data(tablehandling::from_grid(t.get_data(1, 1, 1, 2)), texts));
    EXPECT_EQ(texts, (TextTable{{"", ""}}));
    ASSERT_TRUE(utilfunc::convert_table_data({{TableCell::s("\n"), TableCell::s("x")}}, texts));
    EXPECT_EQ(texts, (TextTable{{"", "x"}}));
}

}  // namespace
