// Mapping modes: window and viewport origins and extents turn logical units into device pixels
// for every drawing call, on pictures, on the recording context and on the PDF printer.
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/printer.h"

#include "support/run_command.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace plat;

namespace {

const Color kWhite = rgb(255, 255, 255);
const Color kBlack = rgb(0, 0, 0);

// Every test here runs with the screen pinned at 96 dpi, so sizes that depend on it don't vary
// with the machine. TearDown also runs after a failed ASSERT, so the pin does not outlast the
// test.
class Mapping : public testing::Test {
protected:
    void SetUp() override { pin_screen_dpi(96); }
    void TearDown() override { pin_screen_dpi(0); }
};

// The smallest rectangle holding every pixel that is not white (right and bottom excluded);
// empty when the picture is all white.
Rect ink_box(const Bitmap& b) {
    // The box starts inside out, left and top at the far edges and right and bottom at 0, so the
    // first inked pixel sets all four sides through min and max.
    Rect r{b.width(), b.height(), 0, 0};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != kWhite) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                // The added 1 makes the right side exclusive: a lone pixel at (20, 180) gives {20,
                // 180, 21, 181}, with width and height 1.
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    // With no ink the box is still inside out; a plain zero Rect is returned so that no caller
    // sees those starting values.
    return r.empty() ? Rect{} : r;
}

// The mode must be set before the extents: the text mode holds both extents at 1, so extents given
// while it is still selected would not take effect. Results are not checked, so callers pass
// non-zero extents, as a zero one is refused.
void map(DC& dc, int mode, Point wo, Size we, Point vo, Size ve) {
    dc.set_map_mode(mode);
    dc.set_window_org(wo.x, wo.y);
    dc.set_window_ext(we.cx, we.cy);
    dc.set_viewport_org(vo.x, vo.y);
    dc.set_viewport_ext(ve.cx, ve.cy);
}

// x' = (x - wox) * vex / wex + vox, rounded half away from zero, the same for y; the text mode
// takes both extents as 1.
int expected(int l, int wo, int we, int vo, int ve, bool text_mode) {
    // The division is done in double: 600 / 96 must stay 6.25, where integers would give 6.
    // Outside the text mode the window extent must not be zero.
    const double scale = text_mode ? 1.0 : static_cast<double>(ve) / we;
    // The viewport origin is whole pixels and is added after rounding, so it never shifts a half:
    // 86 * 6.25 = 537.5 becomes 538 whatever the origin is.
    return static_cast<int>(std::lround((l - wo) * scale)) + vo;
}

TEST_F(Mapping, LogicalPointsBecomeDevicePixels) {
    struct Case {
        const char* name;
        int mode;
        Point wo;
        Size we;
        Point vo;
        Size ve;
        Point logical;
        Point device;
    };
    // Worked through for the last row: x is (12 - 10) * 8 / -4 + 5 = 1 and y is (14 - 10) * 3 / 1
    // + 5 = 17. In the second row the extents would scale by 6.25, but the text mode gives only 10
    // - 5 + 100 = 105 and 20 - 5 + 0 = 15.
    const Case kCases[] = {
        {"text mode as it starts", MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {10, 20}, {10, 20}},
        {"text mode: origins move, extents ignored", MM_TEXT, {5, 5}, {96, 96}, {100, 0}, {600, 600}, {10, 20}, {105, 15}},
        {"screen pixels on a 600 dpi page", MM_ANISOTROPIC, {0, 0}, {96, 96}, {0, 0}, {600, 600}, {86, 118}, {538, 738}},
        {"negative units round away from zero", MM_ANISOTROPIC, {0, 0}, {96, 96}, {0, 0}, {600, 600}, {-3, -5}, {-19, -31}},
        {"y upward", MM_ANISOTROPIC, {0, 0}, {10, 10}, {0, 200}, {20, -20}, {10, 10}, {20, 180}},
        {"x flipped, each axis its own scale", MM_ANISOTROPIC, {10, 10}, {-4, 1}, {5, 5}, {8, 3}, {12, 14}, {1, 17}},
    };
    for (const Case& c : kCases) {
        // A fresh context for each row keeps one row's origins and extents out of the next.
        RecordingDC dc;
        map(dc, c.mode, c.wo, c.we, c.vo, c.ve);
        const bool text = c.mode == MM_TEXT;
        EXPECT_EQ(dc.lp_to_dp(c.logical), c.device) << c.name;
        // This checks the table against the formula without touching the context, so a mistyped
        // row is told apart from a wrong mapping.
        EXPECT_EQ(c.device.x, expected(c.logical.x, c.wo.x, c.we.cx, c.vo.x, c.ve.cx, text)) << c.name;
        EXPECT_EQ(c.device.y, expected(c.logical.y, c.wo.y, c.we.cy, c.vo.y, c.ve.cy, text)) << c.name;
        // The way back is exact here because no row has fewer device pixels than logical units:
        // 538 * 96 / 600 = 86.08 rounds to 86. A row that shrinks could send several logical
        // points to one pixel and would fail this.
        EXPECT_EQ(dc.dp_to_lp(c.device), c.logical) << c.name << ": back again";
        EXPECT_EQ(dc.window_org(), c.wo) << c.name;
        EXPECT_EQ(dc.viewport_org(), c.vo) << c.name;
        // The outer parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside Size{1, 1}.
        EXPECT_EQ(dc.window_ext(), (text ? Size{1, 1} : c.we)) << c.name;
        EXPECT_EQ(dc.viewport_ext(), (text ? Size{1, 1} : c.ve)) << c.name;
    }
}

TEST_F(Mapping, ModesExtentsAndSavedStates) {
    RecordingDC dc;
    EXPECT_EQ(dc.map_mode(), MM_TEXT);
    // A refused mode returns 0, and the next call returning MM_TEXT as the previous mode shows
    // that the refusal changed nothing.
    EXPECT_EQ(dc.set_map_mode(2), 0) << "fixed metric modes are not offered";
    EXPECT_EQ(dc.set_map_mode(MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(dc.window_ext(), (Size{1, 1})) << "the extents of the text mode are kept";
    Size previous{};
    EXPECT_TRUE(dc.set_window_ext(96, 96, &previous));
    EXPECT_EQ(previous, (Size{1, 1}));
    EXPECT_FALSE(dc.set_window_ext(0, 96)) << "a zero extent would divide by nothing";
    EXPECT_FALSE(dc.set_viewport_ext(600, 0));
    // The refused call (0, 96) must leave the earlier pair whole, not store one half of it.
    EXPECT_EQ(dc.window_ext(), (Size{96, 96}));
    dc.set_viewport_ext(600, 600);
    Point org{};
    dc.set_viewport_org(7, 8, &org);
    EXPECT_EQ(org, (Point{0, 0}));

    // The saved state has to cover the mode, both extents and the origins, because the switch to
    // the text mode below resets the extents and only restore_dc brings them back.
    const int level = dc.save_dc();
    EXPECT_EQ(dc.set_map_mode(MM_TEXT), MM_ANISOTROPIC);
    EXPECT_EQ(dc.window_ext(), (Size{1, 1})) << "the text mode puts the extents back";
    EXPECT_EQ(dc.viewport_ext(), (Size{1, 1}));
    EXPECT_EQ(dc.viewport_org(), (Point{7, 8})) << "origins hold in every mode";
    ASSERT_TRUE(dc.restore_dc(level));
    EXPECT_EQ(dc.map_mode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.window_ext(), (Size{96, 96}));
    EXPECT_EQ(dc.viewport_ext(), (Size{600, 600}));
    EXPECT_EQ(dc.viewport_org(), (Point{7, 8}));
    // Uses the restored state as a whole: 96 * 600 / 96 = 600, plus the viewport origin (7, 8).
    EXPECT_EQ(dc.lp_to_dp({96, 96}), (Point{607, 608}));
}

TEST_F(Mapping, TheRecordingContextLogsTheMappingCallsAsGiven) {
    RecordingDC page(DeviceInfo::pdf_page());
    page.set_map_mode(MM_ANISOTROPIC);
    page.set_window_org(0, 0);
    page.set_window_ext(96, 96);
    page.set_viewport_org(0, 0);
    page.set_viewport_ext(600, 600);
    page.rectangle(86, 118, 778, 506);
    page.move_to(86, 506);
    page.line_to(778, 118);
    page.set_map_mode(MM_TEXT);
    page.text_out(600, 3600, "after");
    // The log holds logical numbers: mapped, the rectangle would begin at 538,738 instead of
    // 86,118. Modes appear by value, 8 for MM_ANISOTROPIC and 1 for MM_TEXT. The whole list is
    // compared, so an extra, missing or reordered entry fails.
    const std::vector<std::string> want = {
        "set_map_mode 8",    "set_window_org 0,0",     "set_window_ext 96,96", "set_viewport_org 0,0",
        "set_viewport_ext 600,600", "rectangle 86,118,778,506", "move_to 86,506", "line_to 778,118",
        "set_map_mode 1",    "text_out 600,3600 'after'",
    };
    EXPECT_EQ(page.briefs(), want);
}

// Every drawing call on a picture mapped two pixels per unit with y running upward from the
// bottom edge: (x, y) lands on (2x, 200 - 2y).
TEST_F(Mapping, EveryDrawingCallGoesThroughTheMapping) {
    // The bitmap cases capture by reference, so this picture must outlive the loop that runs them.
    // Being one solid colour, it can be stretched without changing the expected box.
    Bitmap black(2, 2, kBlack);
    struct Case {
        const char* name;
        std::function<void(DC&)> draw;
        Rect box;       // the ink's box on the device
        int tolerance;  // pixels each side may differ (round figures)
    };
    // Since y is flipped, a logical top becomes a device bottom: y from 10 to 30 lands on 180 and
    // 140, so {10, 10, 30, 30} is expected as {20, 140, 60, 180}, with its sides put back in
    // order.
    const Case kCases[] = {
        {"fill_rect", [](DC& dc) { dc.fill_rect({10, 10, 30, 30}, solid_brush(kBlack)); }, {20, 140, 60, 180}, 0},
        {"rectangle",
         [](DC& dc) {
             // A pen of width 0 is one device pixel wide at any scale, so the outline stays inside
             // the exact box.
             dc.select_pen(Pen{PS_SOLID, 0, kBlack});
             dc.select_brush(null_brush());
             dc.rectangle(10, 10, 30, 30);
         },
         {20, 140, 60, 180}, 0},
        {"ellipse",
         [](DC& dc) {
             dc.select_brush(solid_brush(kBlack));
             dc.ellipse(10, 10, 30, 30);
         },
         {20, 140, 60, 180}, 1},
        {"move_to and line_to",
         [](DC& dc) {
             dc.select_pen(Pen{PS_SOLID, 0, kBlack});
             dc.move_to(10, 10);
             dc.line_to(40, 10);
         },
         {20, 180, 80, 181}, 1},
        {"a pen three units wide is six pixels",
         [](DC& dc) {
             // The line runs from (60, 100) to (120, 100) on the device. Six pixels of width reach
             // 3 to each side, and the round ends add 3 beyond each end, giving 57 to 123 and 97
             // to 103.
             dc.select_pen(Pen{PS_SOLID, 3, kBlack});
             dc.move_to(30, 50);
             dc.line_to(60, 50);
         },
         {57, 97, 123, 103}, 1},
        {"polygon",
         [](DC& dc) {
             dc.select_pen(Pen{PS_SOLID, 0, kBlack});
             dc.select_brush(solid_brush(kBlack));
             // The closed outline covers the corner pixel at (80, 180), hence a right side of 81;
             // the polyline below leaves out its last point and stops at 80.
             dc.polygon({{10, 10}, {40, 10}, {10, 40}});
         },
         {20, 120, 81, 181}, 1},
        {"polyline",
         [](DC& dc) {
             dc.select_pen(Pen{PS_SOLID, 0, kBlack});
             dc.polyline({{10, 10}, {10, 40}, {40, 40}});
         },
         {20, 120, 80, 181}, 1},
        {"arc", [](DC& dc) { dc.arc(10, 10, 30, 30, 30, 20, 30, 20); }, {20, 140, 60, 180}, 1},
        {"pat_blt", [](DC& dc) { dc.pat_blt(10, 10, 20, 20, BLACKNESS); }, {20, 140, 60, 180}, 0},
        {"draw_bitmap", [&](DC& dc) { dc.draw_bitmap(black, 10, 10, 20, 20); }, {20, 140, 60, 180}, 0},
        {"stretch_blt from a memory context in its own units",
         [&](DC& dc) {
             Bitmap source(40, 40);  // black on its right half only
             DC memory(source);
             // The fill comes before the mapping, so its numbers are pixels; at four pixels per
             // unit the same rectangle would start at 80, outside the picture.
             memory.fill_rect({20, 0, 40, 40}, solid_brush(kBlack));
             memory.set_map_mode(MM_ANISOTROPIC);
             memory.set_window_ext(1, 1);
             memory.set_viewport_ext(4, 4);  // its 10 units are all 40 pixels
             // Both contexts map their own side: 10 source units cover 40 pixels, and 20 target
             // units cover 40 pixels from x = 20. The black half therefore starts at 40. Source
             // units read as pixels would copy only white.
             dc.stretch_blt(10, 10, 20, 20, memory, 0, 0, 10, 10);
         },
         {40, 140, 60, 180}, 0},
        {"frame_rect, one unit wide", [](DC& dc) { dc.frame_rect({10, 10, 30, 30}, solid_brush(kBlack)); },
         {20, 140, 60, 180}, 0},
        {"set_pixel", [](DC& dc) { dc.set_pixel(10, 10, kBlack); }, {20, 180, 21, 181}, 0},
        {"clipped to a logical rectangle",
         [](DC& dc) {
             dc.intersect_clip_rect(0, 0, 20, 20);
             // The clip box comes back in logical units with its sides in order, even though y is
             // flipped on the device.
             EXPECT_EQ(dc.clip_box(), (Rect{0, 0, 20, 20}));
             // The fill covers the whole 200 by 200 picture, so the ink that remains shows the
             // clip alone.
             dc.fill_rect({0, 0, 100, 100}, solid_brush(kBlack));
         },
         {0, 160, 40, 200}, 0},
    };
    for (const Case& c : kCases) {
        Bitmap img(200, 200);
        DC dc(img);
        map(dc, MM_ANISOTROPIC, {0, 0}, {10, 10}, {0, 200}, {20, -20});
        c.draw(dc);
        const Rect got = ink_box(img);
        EXPECT_NEAR(got.left, c.box.left, c.tolerance) << c.name;
        EXPECT_NEAR(got.top, c.box.top, c.tolerance) << c.name;
        EXPECT_NEAR(got.right, c.box.right, c.tolerance) << c.name;
        EXPECT_NEAR(got.bottom, c.box.bottom, c.tolerance) << c.name;
        // The ink box only sees the outside of a frame, so its thickness is probed on row 160,
        // halfway down and away from the horizontal sides: columns 20 and 21 are frame, 22 is
        // inside.
        if (std::string(c.name).starts_with("frame_rect")) {
            EXPECT_EQ(img.pixel(21, 160), kBlack) << "two pixels of frame";
            EXPECT_EQ(img.pixel(22, 160), kWhite);
        }
    }

    // The same calls in the text mode land where they are given, whatever extents were asked for.
    Bitmap img(200, 200);
    DC dc(img);
    map(dc, MM_TEXT, {0, 0}, {10, 10}, {0, 0}, {20, -20});
    dc.fill_rect({10, 10, 30, 30}, solid_brush(kBlack));
    EXPECT_EQ(ink_box(img), (Rect{10, 10, 30, 30}));
}

// A font's height is in logical units: on a page mapped to screen pixels a text takes the room in
// inches it takes on the screen, drawn from the device's own glyphs, upright even when y runs up.
TEST_F(Mapping, TextIsScaledWithThePageAndMeasuredInItsUnits) {
    // The font is sized for 96 units per inch and selected unchanged into both contexts; on the
    // page the mapping, not the font, supplies the factor 6.25.
    const Font font = font_in_points("Arial", 10, 96);
    RecordingDC screen(DeviceInfo::screen(800, 600));
    screen.select_font(font);
    RecordingDC page(DeviceInfo::pdf_page());
    map(page, MM_ANISOTROPIC, {0, 0}, {96, 96}, {0, 0}, {600, 600});
    page.select_font(font);
    for (const char* text : {"Pressure", "Flow Rate (gpm)", "0.25"}) {
        const Size a = screen.text_extent(text), b = page.text_extent(text);
        // Glyph widths are rounded differently at each resolution and the differences add up along
        // the text, so the slack grows with its length: a width of 60 allows 1 + 2 = 3.
        EXPECT_NEAR(b.cx, a.cx, 1 + a.cx / 30) << text;
        EXPECT_NEAR(b.cy, a.cy, 1) << text;
    }
    EXPECT_NEAR(page.text_metrics().height, screen.text_metrics().height, 1);
    // DT_CALCRECT measures without drawing and writes the size back into the rectangle. As its top
    // is 0, the bottom must equal the returned height.
    Rect r{0, 0, 40, 0};
    const int h = page.draw_text("Pressure drop", r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(h, r.bottom);
    EXPECT_NEAR(r.right, screen.text_extent("Pressure drop").cx, 3);

    // On a picture two pixels per unit, y upward: the text hangs below its mapped reference
    // point, upright, twice the height it has unmapped.
    Bitmap plain(300, 200), scaled(300, 200);
    {
        DC dc(plain);
        dc.select_font(font);
        dc.text_out(10, 10, "Head");
    }
    {
        DC dc(scaled);
        map(dc, MM_ANISOTROPIC, {0, 0}, {10, 10}, {0, 200}, {20, -20});
        dc.select_font(font);
        // (5, 95) maps to (10, 200 - 190) = (10, 10), the same device point as the unmapped text,
        // so the two ink boxes can be compared directly.
        dc.text_out(5, 95, "Head");
    }
    const Rect a = ink_box(plain), b = ink_box(scaled);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.left, 10, 3);
    EXPECT_GE(b.top, 10);
    EXPECT_NEAR(b.height(), 2 * a.height(), 2);
    EXPECT_NEAR(b.width(), 2 * a.width(), 3);
    EXPECT_NEAR(b.top - 10, 2 * (a.top - 10), 2) << "hanging below its point as unmapped, twice over";
}

// A page of the PDF printer mapped to screen pixels: a one-inch square and a 10-point text come
// out one inch and ten points on paper; the text mode afterwards places in dots again.
TEST_F(Mapping, ScreenPixelsOnThePdfPrinter) {
    const fs::path dir = pvn_test::scratch_dir();
    PrintSetup setup;
    setup.pdf_file = (dir / "mapped.pdf").string();
    auto dc = create_printer_dc(setup);
    ASSERT_TRUE(dc);
    ASSERT_GT(dc->start_doc("Pellavin"), 0);
    ASSERT_GT(dc->start_page(), 0);
    map(*dc, MM_ANISOTROPIC, {0, 0}, {96, 96}, {0, 0}, {600, 600});
    dc->select_pen(Pen{PS_SOLID, 1, kBlack});
    dc->select_brush(null_brush());
    dc->rectangle(96, 96, 192, 192);  // one inch from the corner, one inch wide
    dc->move_to(96, 288);
    dc->line_to(480, 384);             // a slanted line: no staircase of screen pixels
    dc->select_font(font_in_points("Arial", 10, 96));
    dc->text_out(96, 216, "Pressure");
    dc->set_map_mode(MM_TEXT);
    // Extents asked for in the text mode must have no effect; if they did, the next text would
    // land 6.25 times too far out.
    dc->set_window_ext(96, 96);
    dc->set_viewport_ext(600, 600);
    // With units now being dots, the font has to be made for 600 dpi to remain ten points tall.
    dc->select_font(font_in_points("Arial", 10, 600));
    dc->text_out(600, 3000, "Velocity");
    ASSERT_GT(dc->end_page(), 0);
    ASSERT_GT(dc->end_doc(), 0);

    int status = 0;
    pvn_test::run_command("command -v pdftoppm >/dev/null && command -v pdftotext >/dev/null", &status);
    // By this point the printing calls have already been checked; only the look at the finished
    // file depends on the tools.
    if (status != 0) GTEST_SKIP() << "poppler-utils are not installed: the page is not looked at";
    const std::string bbox = pvn_test::run_command("pdftotext -bbox '" + setup.pdf_file + "' -", &status);
    // pdftotext reports points from the top left, 72 to the inch: 216 / 96 * 72 = 162 for the
    // mapped word and 3000 / 600 * 72 = 360 for the one placed in dots. The angle brackets make
    // the search match a whole word element.
    for (const auto& [word, x, y] : {std::tuple{">Pressure<", 72.0, 162.0}, std::tuple{">Velocity<", 72.0, 360.0}}) {
        const auto at = bbox.find(word);
        ASSERT_NE(at, std::string::npos) << bbox;
        // The coordinates are attributes of the tag that opens before the word, so the search runs
        // backwards from the match.
        const auto tag = bbox.rfind("<word", at);
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        ASSERT_EQ(std::sscanf(bbox.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xmin,
                              &ymin, &xmax, &ymax),
                  4);
        EXPECT_NEAR(xmin, x, 1.5) << word;
        EXPECT_NEAR(ymin, y, 3.0) << word;
        EXPECT_NEAR(ymax - ymin, 11.5, 2.0) << word << ": a 10-point cell either way";
    }

    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const fs::path png = shots / "mapped_pdf_page.png";
    // pdftoppm adds .png to the name it is given, so the path is passed without it; -singlefile
    // keeps a page number out of the name.
    pvn_test::run_command("pdftoppm -r 100 -png -singlefile '" + setup.pdf_file + "' '" +
                              (shots / "mapped_pdf_page").string() + "'",
                          &status);
    ASSERT_EQ(status, 0);
    Bitmap shot;
    ASSERT_TRUE(shot.load(png.string())) << shot.error();
    // At 100 dpi the square's sides are at 100 and 200 pixels, about one pixel thick.
    auto dark = [&](int x, int y) { return red_of(shot.pixel(x, y)) < 128; };
    // A side may fall on the neighbouring pixel when the page is rasterised, so one pixel either
    // way is accepted.
    EXPECT_TRUE(dark(100, 150) || dark(99, 150) || dark(101, 150));
    EXPECT_TRUE(dark(200, 150) || dark(199, 150) || dark(201, 150));
    EXPECT_TRUE(dark(150, 100) || dark(150, 99) || dark(150, 101));
    EXPECT_FALSE(dark(150, 150)) << "the square is not filled";
    // Four pixels inside the left side must be light, which limits the pen: one unit is 6.25 dots,
    // about one pixel here.
    EXPECT_FALSE(dark(104, 150));
}

}  // namespace
