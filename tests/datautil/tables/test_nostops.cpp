// Cells the cursor skips: the marks of a new and of a loaded pipe table, the cursor carried past
// marked cells in the direction it came from, marks that follow their rows, and the Insert key.
#include "tables_fixture.h"

using namespace tables_test;

namespace {

const TextTable kThreeSizes = {
    {"1", "40", "1.315", "1.049", "0.133", ""},
    {"2", "40", "2.375", "2.067", "0.154", ""},
    {"3", "40", "3.5", "3.068", "0.216", ""},
};

class NoStops : public TablesTest {
protected:
    // A unit table with the given standard units in the given rows, as the unit editor opens it.
    plat::TableEditor& unit_table(const std::vector<std::string>& names, const std::vector<int>& standard_rows) {
        TableRows rows;
        for (const auto& n : names) rows.push_back({TableCell::s(n), TableCell::r(2), TableCell::r(0), TableCell::s(n)});
        datahandling::store().table_data_read.add({"U", 1, rows});
        plat::TableEditor& t = open(kUnits);
        for (int r : standard_rows) {
            rules_db::add_fact("sunits", names[r - 1]);
            tablestuff::store().nostop.add({kUnits, r, 1});
            t.set_cell(r, 1, plat::Cell::s(names[r - 1]).with_color(kCalc));
        }
        return t;
    }
};

TEST_F(NoStops, APipeTableOpenedFromAFile) {
    write_and_load_pipes("", kThreeSizes);
    plat::TableEditor& t = open(kPipes);
    ASSERT_EQ(t.max_rows(), 3);
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(painted(t, r, 5));
        EXPECT_TRUE(marked(kPipes, r, 5));
        EXPECT_FALSE(painted(t, r, 4));
        EXPECT_FALSE(marked(kPipes, r, 4));
        EXPECT_FALSE(marked(kPipes, r, 6)) << "no density known";
        EXPECT_TRUE(marked(kPipes, r, 7));
    }
    EXPECT_EQ(t.cell(2, 5), plat::Cell::r(0.154).with_color(kCalc));
    EXPECT_EQ(tablestuff::store().nostop_col.items(), (std::vector<tablestuff::NoStopCol>{{kPipes, 7}}));

    // A new specification: the sort key only.
    datahandling::clear();
    plat::TableEditor& fresh = open(kPipes);
    EXPECT_TRUE(marks(kPipes).empty());
    EXPECT_EQ(tablestuff::store().nostop_col.items(), (std::vector<tablestuff::NoStopCol>{{kPipes, 7}}));
    EXPECT_FALSE(painted(fresh, 1, 5));
}

TEST_F(NoStops, WeightsOfAKnownDensityArePaintedAsAWhole) {
    write_and_load_pipes("490", kThreeSizes);
    ASSERT_TRUE(rules_db::has_fact("defden"));
    plat::TableEditor& t = open(kPipes);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(painted(t, r, 6)) << r;
        EXPECT_TRUE(marked(kPipes, r, 5)) << r;
    }
    for (const auto& m : marks(kPipes)) EXPECT_NE(m.col, 6) << "row " << m.row;
    // The column is skipped as a whole, as once its density is entered: Tab from the ID passes the
    // calculated wall and weight, and a row added later has its weight skipped too.
    EXPECT_TRUE(marked(kPipes, 2, 6));
    ASSERT_TRUE(t.click_cell(2, 4));
    t.move_cursor(0, 1);
    EXPECT_EQ(cursor(t), std::make_pair(3, 1));
    insert_key(t);
    EXPECT_TRUE(marked(kPipes, 4, 6));
}

TEST_F(NoStops, AWallWalkStopsAtTheFirstCellWithoutANumber) {
    write_and_load_pipes("", kThreeSizes);
    // The last row holds no wall thickness.
    auto& stored = datahandling::store().table_data_read.items();
    ASSERT_EQ(stored.size(), 1u);
    TableRows rows = stored[0].rows;
    rows.push_back({TableCell::s("4"), TableCell::s("40"), TableCell::r(4.5), TableCell::r(4.026), TableCell::empty(),
                    TableCell::empty(), TableCell::s("  4.5000   40")});
    datahandling::store().table_data_read.clear();
    datahandling::store().table_data_read.add({"P", 1, rows});
    plat::TableEditor& t = open(kPipes);
    ASSERT_EQ(t.max_rows(), 4);
    EXPECT_TRUE(marked(kPipes, 4, 5));
    EXPECT_FALSE(painted(t, 4, 5));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_FALSE(marked(kPipes, r, 5)) << r;
        EXPECT_FALSE(painted(t, r, 5)) << r;
    }
}

TEST_F(NoStops, TheCursorPassesMarkedCellsOfThePipeTable) {
    write_and_load_pipes("", kThreeSizes);
    plat::TableEditor& t = open(kPipes);
    struct Move { bool weight_column_skipped; int row, col; std::pair<int, int> want; };
    const Move kTabs[] = {
        {false, 2, 4, {2, 6}},   // over the calculated wall
        {true, 2, 4, {3, 1}},    // on past the weight column skipped whole: nothing is typed there
        {false, 2, 6, {3, 1}},   // past the hidden sort key
        {false, 3, 6, {1, 1}},   // from the last row back to the first cell
    };
    for (const auto& m : kTabs) {
        SCOPED_TRACE(std::to_string(m.row) + "," + std::to_string(m.col));
        tablestuff::store().nostop_col.remove_if([](const tablestuff::NoStopCol& n) { return n.col == 6; });
        if (m.weight_column_skipped) tablestuff::store().nostop_col.add({kPipes, 6});
        ASSERT_TRUE(t.click_cell(m.row, m.col));
        t.move_cursor(0, 1);
        EXPECT_EQ(cursor(t), m.want);
        EXPECT_TRUE(t.active_cell_open());
    }
    // The Tab key of the grid goes the same way.
    tablestuff::store().nostop_col.remove_if([](const tablestuff::NoStopCol& n) { return n.col == 6; });
    ASSERT_TRUE(t.click_cell(2, 4));
    plat::press_key(t.host(), plat::VK_TAB);
    EXPECT_EQ(cursor(t), std::make_pair(2, 6));
    plat::press_key(t.host(), plat::VK_TAB);
    EXPECT_EQ(cursor(t), std::make_pair(3, 1));
}

TEST_F(NoStops, TheCursorPassesProtectedUnitNames) {
    plat::TableEditor& t = unit_table({"ft", "in", "m", "yd"}, {1, 3});
    tablestuff::store().nostop_col.add({kUnits, 3});   // no offsets
    struct Move { std::pair<int, int> from; int drow, dcol; std::pair<int, int> want; };
    const Move kMoves[] = {
        {{3, 2}, 0, -1, {2, 2}},   // left: back past the skipped offset of the row above
        {{4, 3}, 0, 1, {1, 2}},    // Tab from the last cell: (1, 1) is protected
        {{4, 1}, -1, 0, {2, 2}},   // up into a protected name: on to the left, past the offset
        {{2, 1}, 1, 0, {3, 2}},    // down into a protected name: on to the right
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(std::to_string(m.from.first) + "," + std::to_string(m.from.second));
        // Put there by the program: no arrival is announced, so a skipped cell holds it too.
        ASSERT_TRUE(t.set_marker(m.from.first, m.from.second));
        t.move_cursor(m.drow, m.dcol);
        EXPECT_EQ(cursor(t), m.want);
    }
}

TEST_F(NoStops, AFreshTableCarriesForwardAndMayFindNoCell) {
    plat::TableEditor& t = unit_table({"ft", "in", "m"}, {2});
    ASSERT_TRUE(tablestuff::store().last_cell.empty());
    ASSERT_TRUE(t.click_cell(2, 1));
    EXPECT_EQ(cursor(t), std::make_pair(2, 2)) << "no cell left yet: forward";

    tablestuff::store().nostop.add({kUnits, 1, 1});
    tablestuff::store().nostop.add({kUnits, 1, 2});
    EXPECT_FALSE(tablehandling::move_to_next_allowed(1, t, 3, 4, 3, 4));
    EXPECT_EQ(tablehandling::get_prev_col(kUnits, 4), 3);
    EXPECT_EQ(tablehandling::get_prev_col(kPump, 2), 2);
}

TEST_F(NoStops, MarksFollowTheirRows) {
    TableRows rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({TableCell::s(std::to_string(i)), TableCell::s("40"), TableCell::r(i + 0.5),
                        TableCell::r(i + 0.1), TableCell::r(0.2), TableCell::empty(), TableCell::s(std::to_string(i))});
    datahandling::store().table_data_read.add({"P", 1, rows});
    plat::TableEditor& t = open(kPipes);
    auto mark_rows = [] {
        std::vector<int> out;
        for (const auto& m : marks(kPipes))
            if (m.col == 5) out.push_back(m.row);
        std::sort(out.begin(), out.end());
        return out;
    };
    tablestuff::store().nostop.remove_if([](const tablestuff::NoStop& n) { return n.row == 1 || n.row == 3; });
    ASSERT_EQ(mark_rows(), (std::vector<int>{2, 4, 5}));

    EXPECT_EQ(t.delete_rows(2, 2), 1);
    EXPECT_EQ(mark_rows(), (std::vector<int>{3, 4})) << "row 2's mark goes, rows 4 and 5 move up";
    ASSERT_TRUE(t.click_cell(2, 1));
    insert_key(t);
    EXPECT_EQ(t.max_rows(), 5);
    EXPECT_EQ(mark_rows(), (std::vector<int>{4, 5}));
    EXPECT_EQ(cursor(t), std::make_pair(3, 1)) << "the cursor goes into the new row";
    for (int c = 1; c <= 7; ++c) EXPECT_TRUE(t.cell(3, c).is_empty()) << c;
    EXPECT_EQ(tablestuff::store().nostop_col.items(), (std::vector<tablestuff::NoStopCol>{{kPipes, 7}}));

    EXPECT_FALSE(tablehandling::move_all_nostops("shift", kPipes, 5, 1));
    EXPECT_TRUE(tablehandling::move_all_nostops("delete", kPipes, 1, 2)) << "nothing between";
    EXPECT_EQ(mark_rows(), (std::vector<int>{4, 5}));
}

TEST_F(NoStops, InsertKey) {
    plat::TableEditor& pump = open(kPump);
    ASSERT_TRUE(pump.click_cell(2, 2));
    for (unsigned mods : {plat::KEY_SHIFT, plat::KEY_CTRL, plat::KEY_ALT}) {
        plat::Event e;
        e.kind = plat::EventKind::Char;
        e.ch = plat::CHAR_INSERT_KEY;
        e.mods = mods;
        EXPECT_FALSE(tablehandling::_tableed_class_handler(pump.host(), e)) << "to the table editor: " << mods;
    }
    EXPECT_EQ(pump.max_rows(), 10);
    insert_key(pump);
    EXPECT_EQ(pump.max_rows(), 11) << "one row per key";
    EXPECT_EQ(cursor(pump), std::make_pair(3, 1)) << "the cursor goes into the new row";

    // On a protected unit row the blank row comes after the last one, with the cursor on its name.
    plat::TableEditor& units = unit_table({"ft", "in", "m"}, {2});
    ASSERT_TRUE(units.click_cell(2, 2));
    ASSERT_TRUE(units.set_marker(2, 1));
    insert_key(units);
    ASSERT_EQ(units.max_rows(), 4);
    EXPECT_EQ(cursor(units), std::make_pair(4, 1));
    EXPECT_TRUE(units.cell(4, 1).is_empty());
    EXPECT_EQ(units.cell(2, 1).text, "in");
    EXPECT_TRUE(marked(kUnits, 2, 1));
    EXPECT_FALSE(marked(kUnits, 4, 1));
}

// In every table a value typed after Insert goes into the new row: the row the cursor was on
// keeps its values.
TEST_F(NoStops, InsertTakesTheCursorIntoTheNewRowOfEveryTable) {
    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.ctl);
        plat::TableEditor& t = open(d.ctl);
        const bool text = t.column(1).type == plat::ColumnType::Text;
        ASSERT_TRUE(t.click_cell(1, 1));
        ASSERT_TRUE(t.edit_cell(1, 1, text ? "kept" : "40"));
        const int rows = t.max_rows();
        insert_key(t);
        ASSERT_EQ(t.max_rows(), rows + 1);
        ASSERT_EQ(cursor(t), std::make_pair(2, 1));
        EXPECT_TRUE(t.edit_cell(t.active_row(), t.active_col(), text ? "new" : "50"));
        EXPECT_EQ(t.cell(1, 1).display(), text ? "kept" : "40");
        EXPECT_EQ(t.cell(2, 1).display(), text ? "new" : "50");
    }
}

TEST_F(NoStops, SingleCellsAreRemovedWithTheirValues) {
    plat::TableEditor& t = unit_table({"ft", "in"}, {});
    tablehandling::removenostopandclear(t, kUnits, 1, 2);
    EXPECT_EQ(t.cell(1, 2), plat::Cell::r(2)) << "an unmarked cell keeps its value";
    EXPECT_FALSE(setnostop(kUnits, 1, 1));
    EXPECT_TRUE(marks(kUnits).empty());
    EXPECT_TRUE(setnostop(kPipes, 1, 1));
    EXPECT_TRUE(setnostop(kPipes, 1, 1));
    EXPECT_EQ(marks(kPipes).size(), 1u) << "held once";
}

}  // namespace
