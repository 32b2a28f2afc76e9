// The Pipe Spec Data editor as a user meets it: a new file, the arithmetic while typing, the
// density switching the weight column, Sort Table, and Save As writing computed weights.
#include "editor_fixture.h"

#include "pipes.h"
#include "r_binw.h"

#include "CORE/boxes.h"

#include <algorithm>

namespace {

using namespace editor_test;

class PipeEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        folder("C:\\INST\\PIPES");
    }
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(pipes::kDialog, step);
        return pipes::open_pipe_editor(nullptr, path);
    }
    static void type_cell(plat::Dialog& d, int row, int col, const std::string& text) {
        plat::TableEditor& t = table(d, pipes::kTable);
        t.click_cell(row, col);
        t.edit_cell(row, col, text);
        t.set_marker(0, 0);
    }
    static bool is_computed(const plat::Cell& c) { return c.colored && c.color == pipes::kComputed; }
    static void shot(plat::Dialog& d, const std::string& name) {
        const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        plat::pump_waiting_messages();
        EXPECT_TRUE(d.grab_to_png((dir / name).string()));
    }
};

TEST_F(PipeEditorTest, ANewFileComputesTheRowsWeightsAndKeys) {
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Pipe Spec Data  [New Spec File]");
        for (int id : {pipes::kPipeType, pipes::kSurface, pipes::kRoughness, pipes::kDensity, pipes::kSpecRev})
            EXPECT_EQ(d.item_text(id), "");
        plat::TableEditor& t = table(d, pipes::kTable);
        EXPECT_EQ(t.max_rows(), 12);
        EXPECT_FALSE(d.control(plat::IDOK).is_enabled());
        const auto order = d.child_ids_top_first();
        auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(pos(pipes::kSortTable), pos(10221));

        // OD and ID: the wall, computed and skipped.
        type_cell(d, 1, 1, "2");
        type_cell(d, 1, 2, "40");
        type_cell(d, 1, 3, "2.375");
        type_cell(d, 1, 4, "2.067");
        EXPECT_DOUBLE_EQ(t.cell(1, 5).real, (2.375 - 2.067) / 2);
        EXPECT_TRUE(is_computed(t.cell(1, 5)));
        EXPECT_EQ(t.cell(1, 7).text, "  2.3750   40");
        // ID and wall: the OD, and its key renewed with the schedule in capitals.
        type_cell(d, 2, 2, "xs");
        type_cell(d, 2, 4, "1.5");
        type_cell(d, 2, 5, "0.25");
        EXPECT_DOUBLE_EQ(t.cell(2, 3).real, 2.0);
        EXPECT_TRUE(is_computed(t.cell(2, 3)));
        EXPECT_EQ(t.cell(2, 7).text, "  2.0000   XS");
        // OD and a wall too thick: refused, nothing computed.
        type_cell(d, 3, 3, "2");
        type_cell(d, 3, 5, "1");
        ASSERT_EQ(boxes_.with_caption("Error").size(), 1u);
        EXPECT_EQ(boxes_.with_caption("Error")[0].text, "Wall Thickness Must Be Less Than 1/2 Of OD");
        EXPECT_EQ(t.cell(3, 4).type, plat::CellType::Empty);
        t.set_cell(3, 3, plat::Cell::empty());
        t.set_cell(3, 5, plat::Cell::empty());

        // The density: every weight computed, unrounded; the cursor leaves the weight column.
        t.click_cell(1, 6);
        type_and_leave(d, pipes::kDensity, "490");
        EXPECT_EQ(rules_db::fact("defden"), "490");
        EXPECT_NEAR(t.cell(1, 6).real, 3.6563888, 5e-8);
        EXPECT_TRUE(is_computed(t.cell(1, 6)));
        EXPECT_EQ(t.active_col(), 5);
        shot(d, "pipe_new.png");
        // A later change of the row writes the weight rounded to five digits.
        type_cell(d, 1, 4, "2.067");
        EXPECT_DOUBLE_EQ(t.cell(1, 6).real, 3.6564);
        // Letters are refused and change nothing.
        type_and_leave(d, pipes::kDensity, "abc");
        ASSERT_EQ(boxes_.with_caption("Error").size(), 2u);
        EXPECT_EQ(boxes_.with_caption("Error")[1].text, "Density Must Be A Numeric Value.");
        EXPECT_EQ(rules_db::fact("defden"), "490");
        // Cleared: the weights stay as entered numbers.
        type_and_leave(d, pipes::kDensity, "");
        EXPECT_FALSE(rules_db::has_fact("defden"));
        EXPECT_DOUBLE_EQ(t.cell(1, 6).real, 3.6564);
        EXPECT_FALSE(t.cell(1, 6).colored);
        d.press(plat::IDCANCEL);
    });
}

// A size that contradicts its row is refused once, as a letter in a number cell is: the cell goes
// back to its last good value, the row stays as its file would hold it, and a later Save As says
// nothing more of it.
TEST_F(PipeEditorTest, ARefusedSizeGoesBackToItsLastGoodValueAndIsToldOnce) {
    struct Case {
        const char* what;
        int typed_col;  // the other two of OD, ID, wall were entered first
        const char* entered[3];
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"ID above OD", 4, {"2.375", "2.067", ""}, "3", "ID Must Be Less Than OD"},
        {"OD below ID", 3, {"2.375", "2.067", ""}, "2", "ID Must Be Less Than OD"},
        {"wall of half the OD", 5, {"2.375", "", "0.154"}, "1.2", "Wall Thickness Must Be Less Than 1/2 Of OD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear_log();
        run([&](plat::Dialog& d) {
            d.set_item_text(pipes::kPipeType, "Test Steel");
            d.set_item_text(pipes::kSurface, "New");
            d.set_item_text(pipes::kRoughness, "0.00015");
            plat::TableEditor& t = table(d, pipes::kTable);
            for (int col = 3; col <= 5; ++col)
                if (*c.entered[col - 3]) type_cell(d, 1, col, c.entered[col - 3]);
            const plat::Row before = t.get_data(1, 1, 3, 5)[0];
            ASSERT_TRUE(boxes_.log().empty());
            // Typed and left by a click on the next row, as a user does.
            t.click_cell(1, c.typed_col);
            EXPECT_FALSE(t.edit_cell(1, c.typed_col, c.typed));
            EXPECT_TRUE(t.click_cell(2, c.typed_col));
            ASSERT_EQ(boxes_.with_caption("Error").size(), 1u);
            EXPECT_EQ(boxes_.with_caption("Error")[0].text, c.message);
            EXPECT_EQ(t.get_data(1, 1, 3, 5)[0], before);
            // Save As reads the table: nothing is refused again, and the file choice comes up.
            script_.add(10331, [](plat::Dialog& f) { f.press(plat::IDCANCEL); });
            d.press(10006);
            EXPECT_EQ(boxes_.with_caption("Error").size(), 1u);
            EXPECT_TRUE(boxes_.with_caption("PIPE SPEC DATA ERROR(S)").empty());
            d.press(plat::IDCANCEL);
        });
    }
}

TEST_F(PipeEditorTest, SortTableKeepsComputedCellsAndSaveAsWritesWeightsFromTheDensity) {
    const bool saved = run([&](plat::Dialog& d) {
        d.set_item_text(pipes::kPipeType, "Test Steel");
        d.set_item_text(pipes::kSurface, "New");
        d.set_item_text(pipes::kRoughness, "0.00015");
        d.set_item_text(pipes::kSpecRev, "2024");
        const struct {
            const char* nps;
            const char* od;
            const char* id;
        } rows[] = {{"6", "6.625", "6.065"}, {"2", "2.375", "2.067"}, {"4", "4.5", "4.026"}};
        for (int r = 0; r < 3; ++r) {
            type_cell(d, r + 1, 1, rows[r].nps);
            type_cell(d, r + 1, 2, "40");
            type_cell(d, r + 1, 3, rows[r].od);
            type_cell(d, r + 1, 4, rows[r].id);
        }
        type_and_leave(d, pipes::kDensity, "490");
        d.press(pipes::kSortTable);
        plat::TableEditor& t = table(d, pipes::kTable);
        const double ods[] = {2.375, 4.5, 6.625};
        for (int r = 1; r <= 3; ++r) {
            EXPECT_DOUBLE_EQ(t.cell(r, 3).real, ods[r - 1]);
            EXPECT_TRUE(is_computed(t.cell(r, 5))) << r;
            EXPECT_TRUE(tablestuff::store().nostop.first([&](const tablestuff::NoStop& n) {
                return n == tablestuff::NoStop{pipes::kTable, r, 5};
            }).has_value()) << r;
        }
        shot(d, "pipe_sorted.png");
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "TEST.SPC");
            f.press(plat::IDOK);
        });
        d.press(10006);
        EXPECT_FALSE(d.is_open());
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(boxes_.log().empty());
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("P", "C:\\INST\\PIPES\\TEST.SPC"));
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("P", 1, rows));
    ASSERT_EQ(rows.size(), 3u);
    // The file keeps the rows in its own order; the editor sorts them when it opens the file.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[2].real < b[2].real; });
    const double ods[] = {2.375, 4.5, 6.625}, ids[] = {2.067, 4.026, 6.065};
    for (int r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(rows[r][2].real, ods[r]);
        const double expected = (ods[r] * ods[r] - ids[r] * ids[r]) / 576 * 3.14159 * 490;
        EXPECT_NEAR(rows[r][5].real, expected, 1e-4) << r;
        EXPECT_EQ(rows[r][6].text.size(), 13u);
    }
}

// Save As onto the loaded file after another program saved it: the file choice refuses it.
TEST_F(PipeEditorTest, SaveAsOntoTheLoadedFileChangedOnDiskIsRefused) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        d.set_item_text(pipes::kPipeType, "Test Steel");
        d.set_item_text(pipes::kSurface, "New");
        d.set_item_text(pipes::kRoughness, "0.00015");
        d.set_item_text(pipes::kSpecRev, "2024");
        type_cell(d, 1, 1, "2");
        type_cell(d, 1, 2, "40");
        type_cell(d, 1, 3, "2.375");
        type_cell(d, 1, 5, "0.154");
        type_cell(d, 1, 6, "3.65");
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "TEST.SPC");
            f.press(plat::IDOK);
        });
        d.press(10006);
    }));
    const std::string path = "C:\\INST\\PIPES\\TEST.SPC";
    bool refused = false;
    const bool saved = run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Pipe Spec Data  [TEST.SPC]");
        touch_header(path);
        const auto on_disk = bytes_of(path);
        script_.add(10331, [&](plat::Dialog& f) {
            f.set_item_text(10333, "TEST.SPC");
            f.press(plat::IDOK);
            refused = f.is_open() && boxes_.with_caption("Save Not Allowed").size() == 1;
            f.press(plat::IDCANCEL);
        });
        d.press(10006);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(bytes_of(path), on_disk);
        EXPECT_FALSE(datahandling::has_act_type("saveas"));
        d.press(plat::IDCANCEL);
    }, path);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(saved);
}

}  // namespace
