// The Unit Conversion Data editor as a user meets it: a new and a loaded unit file, the base unit
// line, protected standard units through Sort Table, the offset column switched off and on, and
// the save with its checks.
#include "editor_fixture.h"

#include "r_binw.h"
#include "units.h"

#include "CORE/boxes.h"

namespace {

using namespace editor_test;

// Each test passes run a step that acts on the dialog while it is open. What the step does is
// judged partly inside it, on the live controls, and partly after run returns, on the result, the
// files and the message log.
class UnitEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // copy_file creates no folders, so the UNITS folder has to exist before this loop.
        // overwrite_existing replaces a copy left from an earlier test, where the default would
        // throw.
        for (const char* name : {"PRESSURE.UNI", "LENGTH.UNI"})
            std::filesystem::copy_file(std::string(PVN_TEST_INSTALL_DIR) + "UNITS/" + name,
                                       plat::to_host_path(std::string("C:\\INST\\UNITS\\") + name),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The step is queued before the editor opens, because the call returns only once the dialog
    // has closed. An empty path opens a new file. The result tells whether the user saved, so a
    // step has to end by closing the dialog.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(units::kDialog, step);
        return units::open_unit_editor(nullptr, path);
    }
    static plat::Cell cell(plat::Dialog& d, int row, int col) { return table(d, units::kTable).cell(row, col); }
    // Looks for a mark on exactly this row and column of the unit table. A mark belongs to a
    // position and not to a name, so sorting has to move it along with its unit.
    static bool skipped(int row, int col) {
        return tablestuff::store().nostop.first([&](const tablestuff::NoStop& n) {
            return n == tablestuff::NoStop{units::kTable, row, col};
        }).has_value();
    }
    // The row of a unit name in the table, 0 when it is not there.
    static int row_of(plat::Dialog& d, const std::string& name) {
        plat::TableEditor& t = table(d, units::kTable);
        // Rows count from 1, which leaves 0 free to mean not found. The comparison is exact, so
        // "kpa" would not find "kPa".
        for (int r = 1; r <= t.max_rows(); ++r)
            if (t.cell(r, 1).text == name) return r;
        return 0;
    }
};

TEST_F(UnitEditorTest, ANewUnitFileStartsWithoutOffsetsAndTakesItsFirstUnitOfOneAsBase) {
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const bool saved = run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Unit Conversion Data  [New Unit File]");
        EXPECT_EQ(d.item_text(units::kCategory), "");
        EXPECT_FALSE(d.is_item_checked(units::kOffsetBox));
        // A hidden offset column has width 0 but stays in the table, so the sort names are still
        // read from column 4.
        EXPECT_EQ(table(d, units::kTable).column(3).width, 0);
        EXPECT_EQ(d.item_text(units::kBaseUnitLine), "First Unit Conversion Specified With Multiplier Of 1 Will Be The Base Unit");
        const std::vector<int> order = {10070, 10061, 10069, 10067, 10062, 10068, 10059, 10060, 1,
                                        10006, 2,     3,     10057, 10063, 10064, 10065, 10066, 10071};
        EXPECT_EQ(d.child_ids_top_first(), order);
        EXPECT_FALSE(d.control(10071).is_visible());

        d.set_item_text(units::kCategory, "Length Test");
        // "ft" has multiplier 1 and so becomes the base unit, while "In" with 0.083333 does not.
        type_rows(d, units::kTable, {{"ft", "1"}, {"In", "0.083333"}});
        EXPECT_EQ(d.item_text(units::kBaseUnitLine), "Unit Conversions Referenced To Base Unit [ft]");
        // Sort names ignore the case of typed names, as of loaded ones.
        EXPECT_EQ(cell(d, 1, 4).text, "FT");
        EXPECT_EQ(cell(d, 2, 4).text, "IN");
        plat::pump_waiting_messages();
        EXPECT_TRUE(d.grab_to_png((dir / "unit_new.png").string()));
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    datahandling::TextTable basic;
    ASSERT_TRUE(datahandling::table_data(-99, basic));
    EXPECT_EQ(basic, (datahandling::TextTable{{"Length Test", "0", "30"}}));
    // The test gave no file name, so it finds the saved file by listing the folder. The copies
    // made in SetUp end in upper-case .UNI and are not counted here.
    const auto files = files_in("C:\\INST\\UNITS", ".uni");
    ASSERT_EQ(files.size(), 1u);
    // Read back: the category, no offsets, the base unit.
    datahandling::clear();
    // Both stores still hold values from the editing session. Emptied first, they can only show
    // what the file itself contains.
    rules_db::reset();
    ASSERT_TRUE(read_and_insert_data("U", files[0].string()));
    datahandling::Texts texts;
    ASSERT_TRUE(datahandling::basic_data("U", texts));
    EXPECT_EQ(texts[0], "Length Test");
    EXPECT_EQ(rules_db::fact("BASEUNIT"), "ft");
}

TEST_F(UnitEditorTest, StandardUnitsStayProtectedThroughSortTable) {
    run(
        [&](plat::Dialog& d) {
            EXPECT_EQ(d.text(), "Unit Conversion Data  [PRESSURE.UNI]");
            EXPECT_TRUE(d.is_item_checked(units::kOffsetBox));
            EXPECT_GT(table(d, units::kTable).column(3).width, 0);
            EXPECT_EQ(d.item_text(units::kBaseUnitLine), "Unit Conversions Referenced To Base Unit [psia]");
            // The row is looked up by name because it changes with the sort.
            const int kpa = row_of(d, "kPa");
            ASSERT_GT(kpa, 0);
            EXPECT_TRUE(cell(d, kpa, 1).colored);
            EXPECT_EQ(cell(d, kpa, 1).color, plat::rgb(143, 156, 133));
            EXPECT_TRUE(skipped(kpa, 1));
            // A typed unit joins the table; sorting orders all names regardless of case.
            plat::TableEditor& t = table(d, units::kTable);
            const int n = t.max_rows();
            // The new row goes below the last one, with four empty cells for name, multiplier,
            // offset and sort name.
            t.insert_rows(n + 1, {{plat::Cell::empty(), plat::Cell::empty(), plat::Cell::empty(), plat::Cell::empty()}});
            t.click_cell(n + 1, 1);
            t.edit_cell(n + 1, 1, "aaa");
            t.click_cell(n + 1, 2);
            t.edit_cell(n + 1, 2, "2");
            t.set_marker(0, 0);
            d.press(units::kSortTable);
            // In plain character order a name starting with a capital would come before "aaa", so
            // row 1 is right only when case is ignored.
            EXPECT_EQ(row_of(d, "aaa"), 1);
            const int moved = row_of(d, "kPa");
            // If kPa stayed in its row, the checks below would pass even with marks that never
            // moved.
            EXPECT_NE(moved, kpa);
            EXPECT_TRUE(cell(d, moved, 1).colored);
            EXPECT_TRUE(skipped(moved, 1));
            // The typed unit now holds row 1 and must not pick up a standard unit's mark.
            EXPECT_FALSE(skipped(1, 1));
            d.press(plat::IDCANCEL);
        },
        "C:\\INST\\UNITS\\PRESSURE.UNI");
}

TEST_F(UnitEditorTest, TheOffsetColumnComesAndGoesWithTheTableBackInPlace) {
    run(
        [&](plat::Dialog& d) {
            plat::Control& table_ctl = d.control(units::kTable);
            const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
            std::filesystem::create_directories(dir);
            plat::pump_waiting_messages();
            EXPECT_TRUE(d.grab_to_png((dir / "unit_pressure.png").string()));
            const plat::Rect shown = table_ctl.rect();
            const int width = table(d, units::kTable).column(2).width;
            d.press(units::kOffsetBox);   // off
            EXPECT_FALSE(d.is_item_checked(units::kOffsetBox));
            const plat::Rect hidden = table_ctl.rect();
            EXPECT_EQ(hidden.width(), shown.width() - width);
            // Hiding the column narrows the table by one column and shifts it right by half of
            // that, rounded up. With a width of 75 the left edge moves 75 - 37 = 38.
            EXPECT_EQ(hidden.left - shown.left, width - width / 2);
            EXPECT_EQ(table(d, units::kTable).column(3).width, 0);
            // Written while the column is hidden, this offset must still be there when the column
            // returns.
            table(d, units::kTable).set_cell(2, 3, plat::Cell::r(-7.5));
            // Repeating shows up rounding drift: moving 38 one way and 37 back would displace the
            // table by one more pixel each cycle.
            for (int cycle = 0; cycle < 3; ++cycle) {
                d.press(units::kOffsetBox);   // on
                EXPECT_EQ(table_ctl.rect(), shown) << cycle;
                d.press(units::kOffsetBox);   // off
                EXPECT_EQ(table_ctl.rect(), hidden) << cycle;
            }
            d.press(units::kOffsetBox);
            EXPECT_DOUBLE_EQ(cell(d, 2, 3).real, -7.5);
            EXPECT_EQ(table(d, units::kTable).column(3).width, width);
            d.press(plat::IDCANCEL);
        },
        "C:\\INST\\UNITS\\PRESSURE.UNI");
}

TEST_F(UnitEditorTest, InvalidDataKeepTheDialogOpen) {
    const bool saved = run([&](plat::Dialog& d) {
        // The unit itself is valid; what is missing is the category.
        type_rows(d, units::kTable, {{"ft", "1"}});
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(boxes_.with_caption("UNIT CONVERSION DATA ERROR(S)").size(), 1u);
        d.press(units::kSaveAs);   // Save As validates first and chooses no file
        EXPECT_EQ(boxes_.with_caption("UNIT CONVERSION DATA ERROR(S)").size(), 2u);
        EXPECT_TRUE(d.is_open());
        d.set_item_text(units::kCategory, "Length Test");
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    EXPECT_TRUE(saved);
    // One logged dialog, the editor, means that Save As opened no file dialog.
    EXPECT_EQ(script_.log().size(), 1u);
}

TEST_F(UnitEditorTest, SaveAsToAChosenFileSavesAndLeavesNoMark) {
    const bool saved = run(
        [&](plat::Dialog& d) {
            // Queued from inside the running step, since the file dialog opens during the press of
            // Save As below.
            script_.add(10331, [](plat::Dialog& f) {
                f.set_item_text(10333, "COPY.UNI");
                f.press(plat::IDOK);
            });
            d.press(units::kSaveAs);
            EXPECT_FALSE(d.is_open());
        },
        "C:\\INST\\UNITS\\LENGTH.UNI");
    EXPECT_TRUE(saved);
    EXPECT_FALSE(datahandling::has_act_type("saveas"));
    EXPECT_TRUE(std::filesystem::exists(plat::to_host_path("C:\\INST\\UNITS\\COPY.UNI")));
    EXPECT_TRUE(boxes_.with_caption("UNIT CONVERSION DATA ERROR(S)").empty());
}

}  // namespace
