// The grid of a table: the height of its column-title band, whole rows below it, its title font,
// and how the pipe table looks with calculated cells, two-line titles and row numbers.
#include "tables_fixture.h"

#include "platform/bitmap.h"

#include <filesystem>

using namespace tables_test;

namespace {

TEST_F(TablesTest, TitleBandAndRows) {
    EXPECT_EQ(tablehandling::get_font_mult_and_offset(10414), std::make_pair(2, 0));
    EXPECT_EQ(tablehandling::get_font_mult_and_offset(10300), std::make_pair(1, 0));
    // A window font of ascent 13 and descent 3.
    plat::GridGeometry g = plat::grid_geometry(13, 3, 2, 0);
    EXPECT_EQ(g.title_band, 40);
    EXPECT_EQ(g.row_height, 20);
    EXPECT_EQ(plat::whole_rows_height(210, g), 200);
    EXPECT_EQ(plat::whole_rows_height(200, g), 200);
    EXPECT_EQ(plat::whole_rows_height(30, g), 40) << "the title band at least";

    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.ctl);
        plat::TableEditor& t = open(d.ctl);
        EXPECT_EQ(t.title_band_height(), 2 * t.row_height());
        const plat::Rect r = t.host().rect();
        const plat::Rect designed = dialog().dialog_to_pixels(7, 7, d.cx, d.cy);
        EXPECT_EQ(r.top, designed.top) << "the top edge stays";
        EXPECT_LE(r.height(), designed.height());
        EXPECT_GT(r.height(), designed.height() - t.row_height());
        EXPECT_EQ((r.height() - t.title_band_height()) % t.row_height(), 0) << "whole rows";
    }
}

TEST_F(TablesTest, TitleFonts) {
    struct Case { int ctl, points; };
    const Case kCases[] = {{10028, 9}, {10083, 7}, {10084, 7}, {10414, 8}, {10063, 7}, {10208, 9}, {10120, 9}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ctl);
        plat::TableEditor& t = open(c.ctl);
        const plat::GridFont before = t.cell_font();
        plat::GridFont title = t.title_font();
        EXPECT_EQ(title.family, plat::host_font_family("Arial"));
        EXPECT_EQ(title.pixels, (c.points * 96 + 36) / 72);
        EXPECT_TRUE(title.bold);
        // The cells keep the window's own font.
        t.host().update();
        plat::GridFont after = t.cell_font();
        EXPECT_FALSE(after.bold);
        EXPECT_EQ(after.family, before.family);
        EXPECT_EQ(after.pixels, before.pixels);
        // A font the dialog sets on the control does not reach the table.
        t.host().set_font("Courier New", 20, true);
        after = t.cell_font();
        EXPECT_EQ(after.family, before.family);
        EXPECT_EQ(after.pixels, before.pixels);
    }
}

TEST_F(TablesTest, AControlOfNoKnownTableIsLeftAlone) {
    plat::Dialog dlg(29999, nullptr);
    plat::Control& c = dlg.control(10300);
    EXPECT_EQ(plat::TableEditor::of(c), nullptr);
    plat::Event insert;
    insert.kind = plat::EventKind::Char;
    insert.ch = plat::CHAR_INSERT_KEY;
    EXPECT_FALSE(tablehandling::_tableed_class_handler(c, insert));
    EXPECT_FALSE(tablehandling::_tableed_class_handler(c, plat::Event::user(999, 0)));
    // A close request sent to a table control is ignored.
    plat::Event close;
    close.kind = plat::EventKind::Close;
    EXPECT_TRUE(tablehandling::_tableed_class_handler(c, close));
}

TEST_F(TablesTest, ThePipeTableAsTheUserSeesIt) {
    write_and_load_pipes("490", {{"1/2", "40", "0.84", "0.622", "0.109", ""},
                                 {"3/4", "40", "1.05", "0.824", "0.113", ""},
                                 {"1", "80", "1.315", "0.957", "0.179", ""},
                                 {"2", "XS", "2.375", "1.939", "0.218", ""}});
    plat::TableEditor& t = open(kPipes);
    ASSERT_EQ(t.max_rows(), 4);
    plat::Dialog& dlg = dialog();
    plat::pump_waiting_messages();
    const std::string shot = PVN_BINARY_DIR + "/screenshots/pipe_table.png";
    std::filesystem::create_directories(PVN_BINARY_DIR + "/screenshots");
    ASSERT_TRUE(dlg.grab_to_png(shot));
    plat::Bitmap pic;
    ASSERT_TRUE(pic.load(shot));

    // Pixel probes: a calculated wall cell in the calculated colour, a typed OD cell in the
    // table's cell colour, the area below the rows in the empty colour.
    const plat::Rect table = t.host().rect();
    const int band = t.title_band_height(), row = t.row_height();
    const int sel = 45;   // the row numbers
    auto cell_point = [&](int r, int c) {
        const int widths[] = {80, 80, 100, 100, 100, 100};
        int x = table.left + sel;
        for (int i = 1; i < c; ++i) x += widths[i - 1];
        return plat::Point{x + 6, table.top + band + (r - 1) * row + row / 2};
    };
    auto at = [&](plat::Point p) { return pic.pixel(p.x, p.y); };
    EXPECT_EQ(at(cell_point(2, 5)), kCalc);
    EXPECT_EQ(at(cell_point(3, 6)), kCalc) << "weights of the known density";
    EXPECT_EQ(at(cell_point(2, 3)), 0x00C0FCDCu);
    EXPECT_EQ(at(plat::Point{table.left + sel + 40, table.top + band + 4 * row + row / 2}), 0x00C5E8D5u);
}

}  // namespace
