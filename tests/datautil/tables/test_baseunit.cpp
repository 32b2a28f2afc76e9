// The base unit of the unit table: chosen by the first named unit left with a multiplier of
// exactly 1, painted and skipped, handed on when its multiplier changes, and the standard units
// keeping their own marks.
#include "tables_fixture.h"

using namespace tables_test;

namespace {

class BaseUnit : public TablesTest {
protected:
    struct Unit { const char* name; double mult; };
    // The unit table of a loaded file, in the given order.
    plat::TableEditor& units(const std::vector<Unit>& list) {
        TableRows rows;
        int n = 0;
        for (const auto& u : list) {
            TableRow row{*u.name ? TableCell::s(u.name) : TableCell::empty(), TableCell::r(u.mult), TableCell::r(0),
                         TableCell::s(std::to_string(++n))};
            rows.push_back(row);
        }
        datahandling::store().table_data_read.add({"U", 1, rows});
        return open(kUnits);
    }
    // Types into a cell and moves the cursor on to the offset column of the row.
    void type_and_leave(plat::TableEditor& t, int row, int col, const std::string& text) {
        ASSERT_TRUE(t.click_cell(row, col));
        ASSERT_TRUE(t.edit_cell(row, col, text));
        ASSERT_TRUE(t.set_marker(row, 3));
    }
    static std::optional<std::string> base() { return rules_db::fact("BASEUNIT"); }
    static bool protected_name(const plat::TableEditor& t, int row) { return marked(kUnits, row, 1) && painted(t, row, 1); }
    size_t caption_refreshes() const { return std::count(calls.begin(), calls.end(), "set_base_unit_text"); }
};

TEST_F(BaseUnit, TheFirstNamedUnitWithMultiplierOne) {
    plat::TableEditor& t = units({{"in", 2}, {"", 2}, {"ft", 2}, {"yd", 2}});
    struct Step { int row; const char* typed; std::optional<std::string> base; };
    const Step kSteps[] = {
        {2, "1", std::nullopt},   // no name yet
        {1, "1.0000001", std::nullopt},
        {3, "1", "ft"},
        {4, "1", "ft"},           // a second unit of 1 stays ordinary
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(std::to_string(s.row) + " " + s.typed);
        type_and_leave(t, s.row, 2, s.typed);
        EXPECT_EQ(base(), s.base);
    }
    EXPECT_EQ(t.cell(3, 1), plat::Cell::s("ft").with_color(kCalc));
    EXPECT_TRUE(marked(kUnits, 3, 1));
    for (int r : {1, 2, 4}) EXPECT_FALSE(marked(kUnits, r, 1)) << r;
    EXPECT_EQ(caption_refreshes(), 4u);
    // From now on the cursor passes over the base unit's name.
    ASSERT_TRUE(t.set_marker(3, 2));
    t.move_cursor(0, -1);
    EXPECT_EQ(cursor(t), std::make_pair(2, 3));
}

TEST_F(BaseUnit, AChangedMultiplierHandsTheBaseUnitOn) {
    plat::TableEditor& t = units({{"ft", 2}, {"", 1}, {"in", 12}, {"yd", 1}});
    type_and_leave(t, 1, 2, "1");
    ASSERT_EQ(base(), "ft");
    calls.clear();

    type_and_leave(t, 1, 2, "12");
    EXPECT_EQ(base(), "yd") << "the topmost named unit of 1; a row without a name is passed over";
    EXPECT_EQ(t.cell(1, 1), plat::Cell::s("ft"));
    EXPECT_FALSE(marked(kUnits, 1, 1));
    EXPECT_TRUE(protected_name(t, 4));
    EXPECT_FALSE(marked(kUnits, 2, 1)) << "the unnamed row's name can still be typed";
    EXPECT_EQ(caption_refreshes(), 1u);

    type_and_leave(t, 4, 2, "3");
    EXPECT_EQ(base(), std::nullopt) << "no unit of 1 is left";
    EXPECT_FALSE(marked(kUnits, 4, 1));
    EXPECT_EQ(caption_refreshes(), 2u);

    // The unnamed row gets its name: leaving it makes it the base unit.
    ASSERT_TRUE(t.click_cell(2, 1));
    ASSERT_TRUE(t.edit_cell(2, 1, "mil"));
    ASSERT_TRUE(t.set_marker(2, 2));
    EXPECT_EQ(base(), "mil");
    EXPECT_TRUE(protected_name(t, 2));
}

TEST_F(BaseUnit, StandardUnitsKeepTheirMarks) {
    plat::TableEditor& t = units({{"m", 2}, {"cm", 0.01}});
    rules_db::add_fact("sunits", "m");
    tablestuff::store().nostop.add({kUnits, 1, 1});
    t.set_cell(1, 1, plat::Cell::s("m").with_color(kCalc));
    type_and_leave(t, 1, 2, "1");
    EXPECT_EQ(base(), "m");
    EXPECT_EQ(marks(kUnits).size(), 1u) << "not marked a second time";
    type_and_leave(t, 1, 2, "5");
    EXPECT_EQ(base(), std::nullopt);
    EXPECT_TRUE(protected_name(t, 1)) << "released, it keeps its mark and paint";
}

TEST_F(BaseUnit, ABaseUnitFromTheFileKeepsItsName) {
    rules_db::add_fact("BASEUNIT", "ft");   // as the reader leaves it
    plat::TableEditor& t = units({{"ft", 1}, {"in", 12}});
    EXPECT_FALSE(marked(kUnits, 1, 1)) << "no mark of its own until it is released";
    ASSERT_TRUE(t.click_cell(1, 1));
    ASSERT_TRUE(t.edit_cell(1, 1, "feet"));
    ASSERT_TRUE(t.set_marker(1, 2));
    EXPECT_EQ(base(), "ft");
    EXPECT_EQ(calls, (std::vector<std::string>{"update_sortname 1", "set_base_unit_text"})) << "the sort key first";
}

}  // namespace
