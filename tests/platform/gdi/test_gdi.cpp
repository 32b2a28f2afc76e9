// Device contexts on pictures, the recording DC, bitmaps, fonts and the PDF printer.
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/printer.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace plat;

namespace {

// Color constants shared by the scene and the probes. White also serves as the untouched
// background: a Bitmap made without a fill colour is expected to start white, so a white pixel
// reads as nothing drawn there.
const Color kWhite = rgb(255, 255, 255);
const Color kBlack = rgb(0, 0, 0);
const Color kRed = rgb(255, 0, 0);
const Color kGreen = rgb(0, 255, 0);
const Color kBlue = rgb(0, 0, 255);
const Color kYellow = rgb(255, 255, 0);

// PVN_TEST_DIR is a string macro that has to be defined when this is compiled. The path is not
// checked here; the tests assert on the load that follows instead.
std::string fixture(const char* name) { return std::string(PVN_TEST_DIR) + "/" + name; }

class GdiTest : public testing::Test {
protected:
    // Font heights in points and text extents depend on the screen resolution, so it is pinned for
    // each test. At 96 dpi a 10 point font becomes 13 pixels whatever display the machine has.
    // TearDown passes 0 so that the pin does not outlast the test.
    void SetUp() override { pin_screen_dpi(96); }
    void TearDown() override { pin_screen_dpi(0); }
};

// Pixels of a colour inside a rectangle (right and bottom excluded).
int count_color(const Bitmap& b, Rect r, Color c) {
    // The bounds are half open, so Rect{0, y, 16, y + 1} covers exactly one row of 16 pixels, and
    // an empty or inverted rectangle counts 0.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (b.pixel(x, y) == c) ++n;
    return n;
}
// Compared with white, this catches pixels of whatever other shade, which lets a test claim that
// nothing at all was drawn.
int count_not(const Bitmap& b, Rect r, Color c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (b.pixel(x, y) != c) ++n;
    return n;
}

// The small scene: lines in three pens, a filled rectangle, an ellipse, a quarter arc, turned
// text and a stretched picture.
void draw_scene(DC& dc, const Bitmap& picture) {
    // The order and number of drawing calls below are fixed by the expected log in
    // RecordingContextLogsTheSceneCalls, which also looks up entries by index. Adding, removing or
    // moving a call means changing that list and the probed pixels too.
    dc.select_pen(Pen{PS_SOLID, 2, kRed});
    dc.move_to(10, 10);
    dc.line_to(190, 10);
    dc.select_pen(Pen{PS_DOT, 1, kBlue});
    dc.move_to(10, 20);
    dc.line_to(190, 20);
    dc.select_pen(Pen{PS_SOLID, 1, kBlack});
    dc.polyline({{10, 25}, {100, 25}, {100, 27}});
    // Only the brush changes from here on. The black one-pixel pen selected for the polyline stays
    // in use and draws the outlines of the rectangle and the ellipse as well as the arc.
    dc.select_brush(solid_brush(kGreen));
    dc.rectangle(10, 30, 60, 70);
    dc.select_brush(solid_brush(kYellow));
    dc.ellipse(70, 30, 130, 90);
    // From the ray to the right round to the ray upward: the upper right quarter.
    dc.arc(140, 30, 190, 80, 190, 55, 165, 30);
    // A negative height asks for the em height rather than the cell height. Escapement and
    // orientation are in tenths of a degree, so 900 turns the text 90 degrees counter-clockwise.
    Font up;
    up.face = "Arial";
    up.height = -16;
    up.escapement = up.orientation = 900;
    // The previous font is kept and selected back after the text, and the recording test checks
    // this on the last log entry. Background mode and text alignment are not put back, so a caller
    // that draws after the scene inherits TRANSPARENT and the baseline alignment.
    Font old = dc.select_font(up);
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_align(TA_LEFT | TA_BASELINE);
    dc.text_out(30, 140, "Up");
    dc.select_font(old);
    // The fixture is 5 x 3 pixels, so a 50 x 30 target turns each source pixel into a 10 x 10
    // block.
    dc.draw_bitmap(picture, 100, 100, 50, 30);
}

TEST_F(GdiTest, SceneOnAPictureShowsAtTheProbedPixels) {
    Bitmap picture;
    // Loading is asserted rather than expected, because without the picture the later probes would
    // fail for a misleading reason.
    ASSERT_TRUE(picture.load(fixture("grid24.bmp"))) << picture.error();
    Bitmap img(200, 150);
    DC dc(img);
    draw_scene(dc, picture);
    img.save_png((pvn_test::scratch_dir() / "scene.png").string());  // to look at by eye

    struct Probe { int x, y; Color c; const char* what; };
    // The dotted line starts at x = 10 with three pixels on and three off, so 10 to 12 are blue
    // and 13 is a gap. In the stretched picture, (145, 125) is source pixel ((145 - 100) / 10,
    // (125 - 100) / 10) = (4, 2), which the 24-bit fixture holds as (50 * 4, 80 * 2, 200).
    const Probe kProbes[] = {
        {50, 10, kRed, "wide red line"},
        {50, 5, kWhite, "above the red line"},
        {10, 20, kBlue, "first dot of the dotted line"},
        {12, 20, kBlue, "third pixel of the first dot"},
        {13, 20, kWhite, "gap of the dotted line"},
        {50, 25, kBlack, "polyline"},
        {35, 50, kGreen, "inside the filled rectangle"},
        {10, 50, kBlack, "rectangle's left edge"},
        {59, 50, kBlack, "rectangle's right edge (right excluded)"},
        {60, 50, kWhite, "right of the rectangle"},
        {100, 60, kYellow, "ellipse centre"},
        {71, 31, kWhite, "corner outside the ellipse"},
        {105, 105, rgb(0, 0, 200), "stretched picture, pixel (0, 0)"},
        {145, 125, rgb(200, 160, 200), "stretched picture, pixel (4, 2)"},
        {125, 115, rgb(100, 80, 200), "stretched picture, pixel (2, 1)"},
    };
    for (const Probe& p : kProbes) EXPECT_EQ(img.pixel(p.x, p.y), p.c) << p.what;

    // The arc: drawn in the upper right quarter only (counter-clockwise from 0 to 90 degrees).
    EXPECT_GT(count_color(img, Rect{166, 30, 190, 55}, kBlack), 10) << "upper right quarter";
    // The arc's box runs from (140, 30) to (190, 80), so its centre is (165, 55). The empty
    // regions stop a pixel short of the centre lines, which keeps the arc's own end points from
    // being counted.
    EXPECT_EQ(count_color(img, Rect{140, 30, 164, 55}, kBlack), 0) << "upper left quarter";
    EXPECT_EQ(count_color(img, Rect{140, 56, 190, 80}, kBlack), 0) << "lower half";

    // Text turned a quarter counter-clockwise runs upward from (30, 140), its letters' tops to the
    // left of the baseline; nothing lies where unturned text would be.
    EXPECT_GT(count_color(img, Rect{16, 115, 31, 141}, kBlack), 20) << "turned text";
    // Unturned text would run right from x = 30. The probe starts at 36 because the descender of
    // the turned p reaches to the right of the baseline, by about 434 / 2048 * 16 = 3.4 pixels.
    EXPECT_EQ(count_color(img, Rect{36, 120, 60, 141}, kBlack), 0) << "unturned text's place";
}

TEST_F(GdiTest, RecordingContextLogsTheSceneCalls) {
    Bitmap picture;
    ASSERT_TRUE(picture.load(fixture("grid24.bmp")));
    // This recording context is given only a device description and no picture, so it is checked
    // by its log alone.
    RecordingDC rec(DeviceInfo::screen(200, 150));
    draw_scene(rec, picture);
    // Selecting pens, brushes and fonts or setting modes adds no entry. The state in force is
    // stored in the fields of each drawing entry instead, which the checks after this list read.
    // The last four numbers of draw_bitmap are the source rectangle, here the whole 5 x 3 picture.
    const std::vector<std::string> expected = {
        "move_to 10,10",
        "line_to 190,10",
        "move_to 10,20",
        "line_to 190,20",
        "polyline 10,25,100,25,100,27",
        "rectangle 10,30,60,70",
        "ellipse 70,30,130,90",
        "arc 140,30,190,80,190,55,165,30",
        "text_out 30,140 'Up'",
        "draw_bitmap 100,100,50,30,0,0,5,3",
    };
    EXPECT_EQ(rec.briefs(), expected);
    const auto& log = rec.log();
    ASSERT_EQ(log.size(), expected.size());
    // The index is the position in the expected list: 1 and 3 are the two line_to calls, 5 the
    // rectangle, 6 the ellipse, 8 the text and 9 the bitmap.
    EXPECT_EQ(log[1].pen, (Pen{PS_SOLID, 2, kRed}));
    EXPECT_EQ(log[3].pen, (Pen{PS_DOT, 1, kBlue}));
    EXPECT_EQ(log[5].brush, solid_brush(kGreen));
    EXPECT_EQ(log[6].brush, solid_brush(kYellow));
    EXPECT_EQ(log[8].font.escapement, 900);
    EXPECT_EQ(log[8].font.face, "Arial");
    EXPECT_EQ(log[8].bk_mode, TRANSPARENT);
    // TA_LEFT is zero, so the combination set in the scene leaves just TA_BASELINE.
    EXPECT_EQ(log[8].text_align, TA_BASELINE);
    EXPECT_EQ(log[9].font.escapement, 0) << "the earlier font was selected back";

    DC memory;
    Bitmap copy(picture);
    memory.select_bitmap(&copy);
    // Clearing the log makes the two blits the first entries, so that briefs() can be compared
    // whole and log()[0] is the bit_blt.
    rec.clear_log();
    rec.bit_blt(0, 0, 5, 3, memory, 0, 0, SRCAND);
    rec.pat_blt(1, 2, 3, 4, PATCOPY);
    EXPECT_EQ(rec.briefs(), (std::vector<std::string>{"bit_blt 0,0,5,3,0,0", "pat_blt 1,2,3,4"}));
    // The raster operation is not part of the brief text, so it has to be checked through the
    // entry's flags.
    EXPECT_EQ(rec.log()[0].flags, SRCAND);

    // A recording context on a picture draws as well as logs.
    Bitmap img(200, 150);
    RecordingDC both(img);
    draw_scene(both, picture);
    EXPECT_EQ(both.briefs(), expected);
    EXPECT_EQ(img.pixel(35, 50), kGreen);
}

TEST_F(GdiTest, SelectsAndSavedStatesGiveBackWhatWasThere) {
    Bitmap img(20, 20);
    DC dc(img);
    // Each select returns the object it replaces. Drawing code relies on this to put the earlier
    // one back, so both the returned values and the defaults are checked.
    const Pen first = dc.pen();
    EXPECT_EQ(first, (Pen{PS_SOLID, 1, kBlack})) << "default pen";
    EXPECT_EQ(dc.brush(), solid_brush(kWhite)) << "default brush";
    EXPECT_EQ(dc.select_pen(Pen{PS_DASH, 1, kRed}), first);
    EXPECT_EQ(dc.select_pen(first), (Pen{PS_DASH, 1, kRed}));

    dc.set_text_color(kBlue);
    // Save levels count from 1, and the returned number is what restore_dc takes. The blue text
    // colour is set before the save, so blue and not the default must come back.
    int level = dc.save_dc();
    EXPECT_EQ(level, 1);
    dc.set_text_color(kRed);
    dc.select_brush(null_brush());
    dc.intersect_clip_rect(2, 2, 5, 5);
    dc.move_to(7, 8);
    EXPECT_EQ(dc.save_dc(), 2);
    dc.set_text_align(TA_RIGHT);
    // Restoring level 1 skips over level 2 and discards both. Colour, brush, clip, position and
    // alignment were each changed after the first save, so a field left out of the saved state
    // shows up in one of the next checks.
    EXPECT_TRUE(dc.restore_dc(1));
    EXPECT_EQ(dc.text_color(), kBlue);
    EXPECT_EQ(dc.brush(), solid_brush(kWhite));
    EXPECT_EQ(dc.clip_box(), (Rect{0, 0, 20, 20}));
    EXPECT_EQ(dc.current_position(), (Point{0, 0}));
    EXPECT_EQ(dc.text_align(), 0u);
    EXPECT_FALSE(dc.restore_dc(1)) << "level 2 went with level 1";

    // set_map_mode returns the previous mode on success and 0 on refusal. A refused mode must
    // leave the current one in place, which the last check confirms.
    EXPECT_EQ(dc.set_map_mode(MM_TEXT), MM_TEXT);
    EXPECT_EQ(dc.set_map_mode(2), 0) << "other mapping modes are refused";
    EXPECT_EQ(dc.map_mode(), MM_TEXT);
}

TEST_F(GdiTest, BrushesAndPenStylesFillAndBreakAsAsked) {
    // A horizontal hatch: lines of the brush's colour with the background between them, filled
    // with the background colour only when the background mode is opaque.
    struct HatchCase { int bk_mode; Color gap; const char* name; };
    // The gap colour tells the two modes apart: yellow is the background colour painted between
    // the lines, white is the untouched picture showing through.
    const HatchCase kHatch[] = {{OPAQUE, kYellow, "opaque"}, {TRANSPARENT, kWhite, "transparent"}};
    for (const HatchCase& c : kHatch) {
        Bitmap img(16, 16);
        DC dc(img);
        dc.set_bk_color(kYellow);
        dc.set_bk_mode(c.bk_mode);
        dc.fill_rect(Rect{0, 0, 16, 16}, hatch_brush(HS_HORIZONTAL, kRed));
        // A row counts only when all 16 of its pixels have one colour. Because the two counts must
        // add up to 16, no row may mix colours or hold a third one. The spacing of the lines is
        // left open apart from there being at least two.
        int red_rows = 0, gap_rows = 0;
        for (int y = 0; y < 16; ++y) {
            if (count_color(img, Rect{0, y, 16, y + 1}, kRed) == 16) ++red_rows;
            if (count_color(img, Rect{0, y, 16, y + 1}, c.gap) == 16) ++gap_rows;
        }
        EXPECT_GE(red_rows, 2) << c.name;
        EXPECT_EQ(red_rows + gap_rows, 16) << c.name;
    }
    // A null brush leaves the inside alone; a null pen draws no outline.
    Bitmap img(20, 20, kBlue);
    // The picture starts blue because a fill with the default white brush would not show on a
    // white one.
    DC dc(img);
    dc.select_brush(null_brush());
    dc.rectangle(2, 2, 18, 18);
    EXPECT_EQ(img.pixel(10, 10), kBlue);
    EXPECT_EQ(img.pixel(2, 10), kBlack);
    dc.select_pen(null_pen());
    dc.select_brush(solid_brush(kGreen));
    dc.rectangle(4, 4, 16, 16);
    // This pixel lies on the left edge of the second rectangle, so it would be black if the null
    // pen still drew an outline.
    EXPECT_EQ(img.pixel(4, 10), kGreen) << "no outline";

    // Broken styles on one-pixel pens; a wider pen draws them solid.
    struct PenCase { Pen pen; int min_lit, max_lit; const char* name; };
    // The line runs from x = 5 up to but not including 45, which is 40 pixels. Dotted: six full
    // periods of 6 give 18 lit, and the remaining 4 add 3, so 21. Dashed: one period of 24 gives
    // 18 and the remaining 16 are all lit, so 34. Only the wide pen gets a range, since its round
    // ends may reach past the end points.
    const PenCase kPens[] = {
        {Pen{PS_SOLID, 1, kBlack}, 40, 40, "solid"},
        {Pen{PS_DOT, 1, kBlack}, 21, 21, "dotted (3 on, 3 off)"},
        {Pen{PS_DASH, 1, kBlack}, 34, 34, "dashed (18 on, 6 off)"},
        {Pen{PS_DOT, 3, kBlack}, 40, 44, "wide dotted, with round ends"},
        {Pen{PS_NULL, 1, kBlack}, 0, 0, "null"},
    };
    for (const PenCase& c : kPens) {
        Bitmap b(50, 10);
        DC d(b);
        d.select_pen(c.pen);
        d.move_to(5, 5);
        d.line_to(45, 5);
        // Only row 5 is counted, so the extra thickness of the three-pixel pen does not add to the
        // length.
        const int lit = count_color(b, Rect{0, 5, 50, 6}, kBlack);
        EXPECT_GE(lit, c.min_lit) << c.name;
        EXPECT_LE(lit, c.max_lit) << c.name;
    }
}

TEST_F(GdiTest, ClippingKeepsDrawingInside) {
    Bitmap img(40, 40);
    DC dc(img);
    // The return value is the kind of region left: 2 is a simple rectangle and 1 an empty one. The
    // clip is 10 x 10, hence the 100 red pixels expected from a fill of the whole picture.
    EXPECT_EQ(dc.intersect_clip_rect(10, 10, 20, 20), 2);
    dc.fill_rect(Rect{0, 0, 40, 40}, solid_brush(kRed));
    EXPECT_EQ(count_color(img, Rect{0, 0, 40, 40}, kRed), 100);
    EXPECT_EQ(img.pixel(10, 10), kRed);
    EXPECT_EQ(img.pixel(20, 20), kWhite);
    EXPECT_EQ(dc.intersect_clip_rect(30, 30, 35, 35), 1) << "disjoint: empty region";
    // A null rectangle removes the clip altogether. Without this the region would still be empty
    // from the disjoint intersection and the blue fill would not appear.
    dc.select_clip_rect(nullptr);
    dc.fill_rect(Rect{30, 30, 32, 32}, solid_brush(kBlue));
    EXPECT_EQ(img.pixel(31, 31), kBlue);
}

TEST_F(GdiTest, FloodFillStopsAtTheBoundaryColour) {
    Bitmap img(60, 40);
    DC dc(img);
    dc.select_pen(Pen{PS_SOLID, 1, kRed});
    // The shape is drawn as an outline only, so its inside is still white when the fill starts.
    // The blue brush is selected afterwards because flood_fill paints with the current brush.
    dc.select_brush(null_brush());
    // The last two arguments are the width and height of the corner ellipse, so the corner radius
    // is 15. Pixel (7, 7) is about 18 away from the corner's centre at (20, 20) and therefore lies
    // outside the outline.
    dc.round_rect(5, 5, 45, 35, 30, 30);
    dc.select_brush(solid_brush(kBlue));
    EXPECT_TRUE(dc.flood_fill(25, 20, kRed));
    EXPECT_EQ(img.pixel(25, 20), kBlue);
    EXPECT_EQ(img.pixel(7, 7), kWhite) << "outside the rounded corner";
    EXPECT_EQ(img.pixel(50, 20), kWhite) << "right of the shape";
    EXPECT_EQ(img.pixel(5, 20), kRed) << "the boundary itself";
    // A fill that starts on a pixel of the boundary colour has nothing to paint and reports
    // failure.
    EXPECT_FALSE(dc.flood_fill(5, 20, kRed)) << "starting on the boundary";

    // Without a boundary around it, the fill runs to the picture's edges.
    Bitmap open(10, 10);
    DC dc2(open);
    dc2.select_brush(solid_brush(kGreen));
    EXPECT_TRUE(dc2.flood_fill(0, 0, kRed));
    EXPECT_EQ(count_color(open, Rect{0, 0, 10, 10}, kGreen), 100);
}

TEST_F(GdiTest, PieAndChordFollowTheCounterClockwiseRule) {
    // Start at the top, end at the right: counter-clockwise that is three quarters.
    Bitmap img(60, 60);
    DC dc(img);
    dc.select_brush(solid_brush(kGreen));
    // The four numbers after the box are two points that set rays from the centre (30, 30): the
    // start ray goes up and the end ray goes right. Pixel (42, 18) is only 17 away from the
    // centre, well inside the circle, so it is white solely because the sweep leaves that quarter
    // out.
    dc.pie(0, 0, 60, 60, 30, 0, 60, 30);
    EXPECT_EQ(img.pixel(15, 15), kGreen) << "upper left";
    EXPECT_EQ(img.pixel(15, 45), kGreen) << "lower left";
    EXPECT_EQ(img.pixel(45, 45), kGreen) << "lower right";
    EXPECT_EQ(img.pixel(42, 18), kWhite) << "upper right quarter left out";

    Bitmap c(60, 60);
    DC dc2(c);
    dc2.select_brush(solid_brush(kGreen));
    dc2.chord(0, 0, 60, 60, 60, 30, 0, 30);  // the upper half
    EXPECT_EQ(c.pixel(30, 15), kGreen);
    EXPECT_EQ(c.pixel(30, 45), kWhite);
}

TEST_F(GdiTest, BlitsApplyTheRasterOperations) {
    // The source and destination bytes are chosen so that their bits meet in all four
    // combinations. For red, F0 and 3C give 30 with AND, FC with OR and CC with XOR, so mixing up
    // two operations changes the result.
    Bitmap src(4, 4, rgb(0xF0, 0x0F, 0x55));
    DC source;
    EXPECT_EQ(source.select_bitmap(&src), nullptr) << "a memory DC starts with its own picture";
    struct Case { std::uint32_t rop; Color expected; const char* name; };
    const Color dest = rgb(0x3C, 0x3C, 0xFF);
    const Case kCases[] = {
        {SRCCOPY, rgb(0xF0, 0x0F, 0x55), "SRCCOPY"},
        {SRCAND, rgb(0x30, 0x0C, 0x55), "SRCAND"},
        {SRCPAINT, rgb(0xFC, 0x3F, 0xFF), "SRCPAINT"},
        {SRCINVERT, rgb(0xCC, 0x33, 0xAA), "SRCINVERT"},
        {NOTSRCCOPY, rgb(0x0F, 0xF0, 0xAA), "NOTSRCCOPY"},
        {DSTINVERT, rgb(0xC3, 0xC3, 0x00), "DSTINVERT"},
        {BLACKNESS, kBlack, "BLACKNESS"},
        {WHITENESS, kWhite, "WHITENESS"},
    };
    for (const Case& c : kCases) {
        // Each case needs a fresh destination, because several operations combine the source with
        // what is already there.
        Bitmap img(8, 8, dest);
        DC dc(img);
        EXPECT_TRUE(dc.bit_blt(2, 2, 4, 4, source, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(img.pixel(3, 3), c.expected) << c.name;
        EXPECT_EQ(img.pixel(0, 0), dest) << c.name << " outside";
    }
    // Passing nullptr takes the picture out of the memory context and returns it, the counterpart
    // of the first select.
    EXPECT_EQ(source.select_bitmap(nullptr), &src);
}

TEST_F(GdiTest, StretchWithANegativeWidthMirrors) {
    Bitmap picture;
    ASSERT_TRUE(picture.load(fixture("grid24.bmp")));
    Bitmap img(50, 30);
    DC dc(img);
    // The target starts at x = 50 and extends 50 pixels to the left. Source column 0 therefore
    // lands on x = 40 to 49 and column 4 on x = 0 to 9.
    dc.draw_bitmap(picture, 50, 0, -50, 30);
    EXPECT_EQ(img.pixel(45, 5), picture.pixel(0, 0));
    EXPECT_EQ(img.pixel(5, 5), picture.pixel(4, 0));
    EXPECT_EQ(img.pixel(5, 25), picture.pixel(4, 2));
}

// ---------------------------------------------------------------- bitmaps

TEST_F(GdiTest, BmpFixturesOfEveryDepthLoad) {
    // The fixtures are 5 x 3 pictures written by hand: palette pictures show colour index
    // (x + 6y [+ 5y for 8 bits]) mod the palette size; the 24-bit one shows (50x, 80y, 200).
    const std::array<Color, 16> kVga = {
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
        rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
        rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    for (int bits : {1, 4, 8, 24}) {
        Bitmap b;
        std::string name = "grid" + std::to_string(bits) + ".bmp";
        ASSERT_TRUE(b.load(fixture(name.c_str()))) << name << ": " << b.error();
        EXPECT_EQ(b.size(), (Size{5, 3})) << name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                Color expected;
                if (bits == 1) {
                    // The index x + 6y has the same parity as x, so with two colours each row
                    // looks the same.
                    expected = (x % 2) ? kWhite : kBlack;
                } else if (bits == 4) {
                    // The index wraps once in this picture: at (4, 2) it is 4 + 12 = 16, which is
                    // entry 0, black.
                    expected = kVga[static_cast<size_t>((x + 6 * y) % 16)];
                } else if (bits == 8) {
                    // x + 6y + 5y is written as x + 11y. At (4, 2) that gives i = 26 and the
                    // colour (26, 229, 182).
                    int i = (x + 11 * y) % 256;
                    expected = rgb(i, 255 - i, (i * 7) % 256);
                } else {
                    expected = rgb(50 * x, 80 * y, 200);
                }
                EXPECT_EQ(b.pixel(x, y), expected) << name << " at " << x << "," << y;
            }
    }
}

TEST_F(GdiTest, BmpWrittenAndReadBackHasTheSamePixels) {
    const fs::path dir = pvn_test::scratch_dir();
    Bitmap picture;
    ASSERT_TRUE(picture.load(fixture("grid24.bmp")));
    Bitmap img(200, 150);
    DC dc(img);
    draw_scene(dc, picture);

    struct Case { int bits; const Bitmap* source; };
    // The small pictures are 6 pixels wide, so their packed rows do not fill a multiple of four
    // bytes and the padding of BMP rows is exercised: 3 bytes at 4 bits and 1 byte at 1 bit, each
    // padded to 4.
    Bitmap two(6, 4, kBlack);
    two.set_pixel(1, 1, kWhite);
    Bitmap few(6, 4, kRed);
    few.set_pixel(2, 3, kBlue);
    few.set_pixel(5, 0, rgb(1, 2, 3));
    // A round trip at a palette depth can only be exact while the picture has no more colours than
    // the palette holds. The scene must therefore stay within 256 colours; few has 3 of the 16
    // possible and two has 2 of 2.
    const Case kCases[] = {{24, &img}, {8, &img}, {4, &few}, {1, &two}};
    for (const Case& c : kCases) {
        std::string path = (dir / ("out" + std::to_string(c.bits) + ".bmp")).string();
        ASSERT_TRUE(c.source->save_bmp(path, c.bits)) << c.bits << ": " << c.source->error();
        Bitmap back;
        ASSERT_TRUE(back.load(path)) << back.error();
        EXPECT_TRUE(back.same_pixels(*c.source)) << c.bits << " bits";
        EXPECT_EQ(back.bits_per_pixel(), c.bits);
    }
    std::string png = (dir / "scene.png").string();
    ASSERT_TRUE(img.save_png(png));
    Bitmap back;
    ASSERT_TRUE(back.load(png));
    EXPECT_TRUE(back.same_pixels(img));
}

TEST_F(GdiTest, DamagedOrMissingBmpLoadsNothingAndSaysWhy) {
    const fs::path dir = pvn_test::scratch_dir();
    std::ifstream in(fixture("grid24.bmp"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = (dir / "cut.bmp").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded. Twenty bytes are more than the 14-byte file header but end inside the info
    // header after it.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    for (const std::string& path : {cut, (dir / "missing.bmp").string()}) {
        // The bitmap starts with pixels of its own to show that a failed load leaves it empty and
        // does not keep the earlier picture.
        Bitmap b(3, 3);
        EXPECT_FALSE(b.load(path)) << path;
        EXPECT_TRUE(b.empty());
        EXPECT_NE(b.error().find(path), std::string::npos) << b.error();
        Bitmap img(10, 10);
        DC dc(img);
        EXPECT_FALSE(dc.draw_bitmap(b, 0, 0, 10, 10)) << "an empty picture draws nothing";
        EXPECT_EQ(count_not(img, Rect{0, 0, 10, 10}, kWhite), 0);
    }
    // A failed write keeps the earlier file.
    Bitmap img(4, 4);
    EXPECT_FALSE(img.save_bmp((dir / "no-such-folder" / "x.bmp").string()));
    EXPECT_FALSE(img.save_bmp((dir / "x.bmp").string(), 16)) << "unsupported depth";
    // The depth must be refused without leaving even an empty file behind.
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
}

// ---------------------------------------------------------------- fonts and text

TEST_F(GdiTest, WindowsFacesMapOntoTheLiberationFonts) {
    struct Case { const char* face; unsigned pitch_family; const char* host; };
    // Face names match without regard to case, and an unknown name falls back to the sans face.
    // The pitch and family decide only in the rows where no face is given.
    const Case kCases[] = {
        {"Arial", 0, "Liberation Sans"},
        {"ARIAL", 0, "Liberation Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"Courier New", 0, "Liberation Mono"},
        {"System", 0, "Liberation Sans"},
        {"", 0, "Liberation Sans"},
        {"Wingdings Unknown", 0, "Liberation Sans"},
        {"", FF_ROMAN, "Liberation Serif"},
        {"", FIXED_PITCH | FF_MODERN, "Liberation Mono"},
    };
    for (const Case& c : kCases) EXPECT_EQ(host_font_family(c.face, c.pitch_family), c.host) << c.face;
}

TEST_F(GdiTest, TextExtentOfPressureIsFixedOnThePinnedScreen) {
    // Published advance widths of the Arial face (metric-compatible with Liberation Sans), in
    // 2048ths of the em: P 1366, r 682, e 1139, s 1024, u 1139.
    const double advances = 1366 + 682 + 1139 + 1024 + 1024 + 1139 + 682 + 1139;
    Bitmap img(100, 30);
    DC dc(img);
    EXPECT_EQ(dc.device_caps(LOGPIXELSY), 96);
    // Ten points at 96 dpi are 10 * 96 / 72 = 13.3 pixels, rounded to 13. The sign is negative
    // because the point size describes the em and not the cell.
    Font f = font_in_points("Arial", 10, dc.device_caps(LOGPIXELSY));
    EXPECT_EQ(f.height, -13);
    dc.select_font(f);
    Size s = dc.text_extent("Pressure");
    // The advances add up to 8195, and 8195 * 13 / 2048 = 52.02, so the width is 52. Rounding
    // happens once on the sum; rounding each letter separately could give another total.
    EXPECT_EQ(s.cx, static_cast<int>(std::lround(advances * 13 / 2048.0)));
    // Ascent 1854 and descent 434 per 2048 of the em.
    EXPECT_EQ(s.cy, static_cast<int>(std::lround(1854 * 13 / 2048.0) + std::lround(434 * 13 / 2048.0)));
    for (int run = 0; run < 3; ++run) EXPECT_EQ(dc.text_extent("Pressure"), s);
    RecordingDC rec(DeviceInfo::screen(100, 30));
    rec.select_font(f);
    EXPECT_EQ(rec.text_extent("Pressure"), s) << "the recording context measures alike";

    TextMetrics tm = dc.text_metrics();
    EXPECT_EQ(tm.height, s.cy);
    // Ascent and descent are rounded separately to 12 and 3, so the cell is 15 high, and the part
    // above the 13-pixel em is 2.
    EXPECT_EQ(tm.internal_leading, tm.height - 13);
    EXPECT_EQ(tm.pitch_and_family & FIXED_PITCH, 0u);
}

TEST_F(GdiTest, CourierChosenByWidthFillsThePrintableLine) {
    RecordingDC page(DeviceInfo::pdf_page());
    // Three quarters of an inch on each side, the rest holds 74 characters.
    const int margin = page.device_caps(LOGPIXELSX) * 3 / 4;
    const int line = page.device_caps(HORZRES) - 2 * margin;
    Font f;
    f.face = "Courier New";
    f.width = line / 74;
    f.pitch_and_family = FIXED_PITCH | FF_MODERN;
    // The height is left at its default, so the size of this font has to follow from the requested
    // character width.
    page.select_font(f);
    const std::string text(74, 'W');
    Size s = page.text_extent(text);
    EXPECT_LE(s.cx, line);
    EXPECT_GE(s.cx, line - f.width) << "within one character of the line";
    EXPECT_NEAR(s.cx, 74 * f.width, 1);
    EXPECT_EQ(page.text_extent(std::string(74, 'i')).cx, s.cx) << "fixed pitch";
    EXPECT_EQ(page.text_metrics().ave_char_width, f.width);
    EXPECT_NE(page.text_metrics().pitch_and_family & FF_MODERN, 0u);
}

TEST_F(GdiTest, DrawTextBreaksAlignsAndMeasures) {
    Bitmap img(200, 100);
    DC dc(img);
    Font f;
    f.face = "Arial";
    f.height = -13;
    dc.select_font(f);
    const int lh = dc.text_metrics().height;
    const int word = dc.text_extent("alpha").cx;

    // The rectangle has room for one word but not for two, so three words make three lines. The
    // bottom starts at 0 because DT_CALCRECT fills it in.
    Rect r{0, 0, word + 10, 0};
    EXPECT_EQ(dc.draw_text("alpha beta gamma", r, DT_WORDBREAK | DT_CALCRECT), 3 * lh);
    EXPECT_EQ(r.bottom, 3 * lh);
    // The rectangle narrows or widens to the widest line (here the widest word).
    const int widest = std::max({word, dc.text_extent("beta").cx, dc.text_extent("gamma").cx});
    EXPECT_EQ(r.right, widest);
    EXPECT_EQ(count_not(img, Rect{0, 0, 200, 100}, kWhite), 0) << "measuring draws nothing";

    // The carriage return and line feed count as one break, otherwise there would be three lines.
    Rect two{0, 0, 200, 0};
    EXPECT_EQ(dc.draw_text("one\r\ntwo", two, DT_CALCRECT), 2 * lh) << "lines at CR LF";
    Rect prefixed{0, 0, 200, 0};
    dc.draw_text("&Save", prefixed, DT_CALCRECT);
    EXPECT_EQ(prefixed.width(), dc.text_extent("Save").cx) << "the prefix is not shown";

    struct Case { unsigned flags; int expect_left, expect_right; const char* name; };
    const Case kCases[] = {
        {DT_LEFT | DT_SINGLELINE, 0, word, "left"},
        {DT_RIGHT | DT_SINGLELINE, 200 - word, 200, "right"},
        {DT_CENTER | DT_SINGLELINE, (200 - word) / 2, (200 + word) / 2, "centre"},
    };
    for (const Case& c : kCases) {
        Bitmap b(200, 40);
        DC d(b);
        d.select_font(f);
        d.set_bk_mode(TRANSPARENT);
        Rect box{0, 0, 200, 40};
        int h = d.draw_text("alpha", box, c.flags | DT_VCENTER);
        // With DT_VCENTER the result is the distance from the top of the box to the bottom of the
        // text, not just the text height. For a line height of 15 that is 12 + 15 = 27.
        EXPECT_EQ(h, (40 - lh) / 2 + lh) << c.name;
        // The extremes start at the opposite ends, so the first inked pixel replaces all three.
        // The comparisons allow 2 pixels because letters have space at their sides and last is the
        // final inked column, while the expected right edge is exclusive.
        int first = 200, last = -1, top = 40;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (b.pixel(x, y) != kWhite) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    top = std::min(top, y);
                }
        EXPECT_NEAR(first, c.expect_left, 2) << c.name;
        EXPECT_NEAR(last, c.expect_right, 2) << c.name;
        EXPECT_GE(top, (40 - lh) / 2) << c.name << ": centred vertically";
    }
}

TEST_F(GdiTest, OpaqueTextFillsItsCellAndAlignmentMovesTheReference) {
    Bitmap img(120, 40);
    DC dc(img);
    Font f;
    f.face = "Arial";
    f.height = -13;
    dc.select_font(f);
    dc.set_bk_color(kYellow);
    dc.set_text_align(TA_RIGHT | TA_TOP);
    // With TA_RIGHT the reference point is the right end of the cell, so the text covers x from
    // 100 minus its width up to 100. The background mode is never set here, so the yellow cell
    // also shows that opaque is the default.
    dc.text_out(100, 5, "ab");
    const Size s = dc.text_extent("ab");
    EXPECT_EQ(img.pixel(100 - s.cx + 1, 6), kYellow) << "the cell is filled";
    EXPECT_EQ(img.pixel(101, 6), kWhite) << "nothing right of the reference point";
    EXPECT_EQ(img.pixel(100 - s.cx - 2, 6), kWhite);

    // TA_UPDATECP replaces the right alignment. The text then starts at the current position and
    // the coordinates given to text_out are ignored, so the position moves from (2, 20) to the
    // right by the text width.
    dc.set_text_align(TA_UPDATECP);
    dc.move_to(2, 20);
    dc.text_out(0, 0, "ab");
    EXPECT_EQ(dc.current_position(), (Point{2 + s.cx, 20}));
}

TEST_F(GdiTest, LatinOneTextsStaySingleBytes) {
    RecordingDC rec;
    // A hex escape takes in every hex digit that follows it, so a letter from a to f right after
    // \xB2 would become part of the number. Here a space and the closing quote end the two
    // escapes.
    const std::string text = "ft\xB2 / ft\xB3";  // superscript two and three
    EXPECT_GT(rec.text_extent("\xB2").cx, 0);
    rec.text_out(0, 0, text);
    // The log must hold the caller's bytes unchanged, whatever encoding is used for measuring and
    // drawing.
    EXPECT_EQ(rec.log().back().text, text);
    // A null second argument only asks for the current setting. Measuring and drawing text must
    // not have switched the process to another numeric locale, since a decimal comma would change
    // how printf and scanf treat numbers.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// ---------------------------------------------------------------- window buffers

TEST_F(GdiTest, AWindowBufferHearsOfEveryDrawing) {
    Bitmap buffer(30, 30);
    DC dc(buffer);
    int calls = 0;
    Rect last;
    // The hook captures the counter and the rectangle by reference, so drawing through this
    // context has to end before they go out of scope.
    dc.set_change_hook([&](const Rect& r) {
        ++calls;
        last = r;
    });
    dc.rectangle(1, 1, 10, 10);
    dc.move_to(0, 0);  // no drawing
    dc.line_to(20, 20);
    EXPECT_EQ(calls, 2);
    // The hook is given the whole buffer and not the bounds of the line just drawn.
    EXPECT_EQ(last, (Rect{0, 0, 30, 30}));
    EXPECT_EQ(dc.device_caps(HORZRES), 30);
    EXPECT_EQ(dc.device_caps(TECHNOLOGY), DT_RASDISPLAY);
}

// ---------------------------------------------------------------- printing

std::string run(const std::string& command) {
    // Standard output is collected in pieces of up to 511 characters. If the command cannot be
    // started the result is empty, and the exit status is ignored, so callers must look for the
    // text they expect.
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}
// The shell's exit status answers the question, and both output streams are discarded to keep the
// test log quiet.
bool have_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

TEST_F(GdiTest, PdfPrinterWritesTwoPagesWithTextWhereItWasPlaced) {
    const fs::path dir = pvn_test::scratch_dir();
    PrintSetup setup;
    setup.pdf_file = (dir / "two pages.pdf").string();
    auto dc = create_printer_dc(setup);
    ASSERT_TRUE(dc);
    EXPECT_TRUE(dc->is_printer());
    struct Cap { int index, value; const char* name; };
    // The page is US Letter: 5100 / 600 = 8.5 inches and 6600 / 600 = 11 inches, which round to
    // 216 and 279 millimetres.
    const Cap kCaps[] = {
        {LOGPIXELSX, 600, "LOGPIXELSX"},   {LOGPIXELSY, 600, "LOGPIXELSY"},   {HORZRES, 5100, "HORZRES"},
        {VERTRES, 6600, "VERTRES"},        {PHYSICALWIDTH, 5100, "PHYSICALWIDTH"},
        {PHYSICALOFFSETX, 0, "PHYSICALOFFSETX"}, {HORZSIZE, 216, "HORZSIZE"}, {VERTSIZE, 279, "VERTSIZE"},
        {TECHNOLOGY, DT_RASPRINTER, "TECHNOLOGY"},
    };
    for (const Cap& c : kCaps) EXPECT_EQ(dc->device_caps(c.index), c.value) << c.name;

    // The document calls return a positive number on success, so each is compared with 0 and not
    // with a fixed value.
    ASSERT_GT(dc->start_doc("Pellavin"), 0);
    Font f = font_in_points("Arial", 12, 600);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(dc->start_page(), 0);
        dc->select_font(f);
        // One inch from the left, two inches from the top (600 dpi).
        dc->text_out(600, 1200, page == 1 ? "Pressure" : "Velocity");
        dc->select_pen(Pen{PS_SOLID, 6, kBlack});
        dc->move_to(600, 3000);
        dc->line_to(4500, 3000);
        ASSERT_GT(dc->end_page(), 0);
    }
    EXPECT_EQ(dc->page_count(), 2);
    // Until end_doc the final name must not exist. The check for the .part name further down makes
    // sure that no partial file stays behind either.
    EXPECT_FALSE(fs::exists(setup.pdf_file)) << "the file appears whole at the end";
    ASSERT_GT(dc->end_doc(), 0);
    ASSERT_TRUE(fs::exists(setup.pdf_file));
    EXPECT_FALSE(fs::exists(setup.pdf_file + ".part"));

    // A skip leaves the test at once, so everything that needs no outside tool is checked before
    // this point.
    if (!have_tool("pdfinfo")) {
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: page count not checked";
    }
    const std::string info = run("pdfinfo '" + setup.pdf_file + "'");
    int pages = 0;
    const auto pages_at = info.find("Pages:");
    ASSERT_NE(pages_at, std::string::npos) << info;
    std::sscanf(info.c_str() + pages_at, "Pages: %d", &pages);
    EXPECT_EQ(pages, 2) << info;
    // 8.5 and 11 inches at 72 points each are 612 and 792.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

    if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed: text position not checked";
    const std::string bbox = run("pdftotext -bbox -f 1 -l 1 '" + setup.pdf_file + "' -");
    const auto at = bbox.find(">Pressure<");
    ASSERT_NE(at, std::string::npos) << bbox;
    // Searching backwards from the word finds the opening tag that belongs to it, which carries
    // its coordinates.
    const auto tag = bbox.rfind("<word", at);
    double xmin = 0, ymin = 0;
    ASSERT_EQ(std::sscanf(bbox.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\"", &xmin, &ymin), 2) << bbox;
    // 600 device pixels are 72 points; the text's cell top is at 144 points.
    EXPECT_NEAR(xmin, 72.0, 1.5);
    // The default alignment puts the top of the cell at y, and 1200 pixels at 600 dpi are 2 inches
    // or 144 points.
    EXPECT_NEAR(ymin, 144.0, 3.0);
}

// A report ends its last page and may start the next before it knows nothing follows: a page
// started and left empty at the end of the document is no sheet, a page ended empty is one.
TEST_F(GdiTest, APageStartedAndLeftEmptyAtTheEndMakesNoSheet) {
    if (!have_tool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    const fs::path dir = pvn_test::scratch_dir();
    struct Case { const char* name; bool end_the_empty_page; int pages; };
    const Case kCases[] = {{"left empty", false, 1}, {"ended empty", true, 2}};
    for (const Case& c : kCases) {
        PrintSetup setup;
        setup.pdf_file = (dir / (std::string(c.name) + ".pdf")).string();
        auto dc = create_printer_dc(setup);
        ASSERT_TRUE(dc);
        ASSERT_GT(dc->start_doc("Pellavin"), 0);
        ASSERT_GT(dc->start_page(), 0);
        dc->text_out(600, 1200, "Pressure");
        ASSERT_GT(dc->end_page(), 0);
        ASSERT_GT(dc->start_page(), 0);
        // In the first case end_doc is called with the empty page still open. It has to succeed
        // and drop that page, leaving one sheet.
        if (c.end_the_empty_page) {
            ASSERT_GT(dc->end_page(), 0);
        }
        ASSERT_GT(dc->end_doc(), 0);
        const std::string info = run("pdfinfo '" + setup.pdf_file + "'");
        int pages = 0;
        const auto pages_at = info.find("Pages:");
        ASSERT_NE(pages_at, std::string::npos) << info;
        std::sscanf(info.c_str() + pages_at, "Pages: %d", &pages);
        EXPECT_EQ(pages, c.pages) << c.name;
    }
}

TEST_F(GdiTest, AbortedDocumentLeavesTheEarlierFile) {
    const fs::path dir = pvn_test::scratch_dir();
    PrintSetup setup;
    setup.pdf_file = (dir / "kept.pdf").string();
    // The temporary stream closes here, so the earlier content is on disk before the print starts.
    std::ofstream(setup.pdf_file) << "earlier";
    auto dc = create_printer_dc(setup);
    ASSERT_TRUE(dc);
    ASSERT_GT(dc->start_doc("Pellavin"), 0);
    dc->start_page();
    dc->text_out(100, 100, "lost");
    EXPECT_GT(dc->abort_doc(), 0);
    std::ifstream in(setup.pdf_file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "earlier");
    EXPECT_FALSE(fs::exists(setup.pdf_file + ".part"));
    // After the abort the context has no open document, and ending it again must report an error
    // with a negative value.
    EXPECT_LT(dc->end_doc(), 0) << "no document is open";

    PrintSetup nowhere;
    nowhere.pdf_file = "";
    EXPECT_EQ(create_printer_dc(nowhere), nullptr);
    PrintSetup missing;
    missing.printer_name = "No Such Printer 42";
    EXPECT_EQ(create_printer_dc(missing), nullptr);
}

TEST_F(GdiTest, RecordingPrinterPageLogsTheDocumentCalls) {
    // The printer's device description makes this context answer like a printer, while the
    // document calls go into the log.
    RecordingDC page(DeviceInfo::pdf_page());
    EXPECT_TRUE(page.is_printer());
    EXPECT_EQ(page.device_caps(LOGPIXELSY), 600);
    page.start_doc("Pellavin");
    page.start_page();
    page.text_out(450, 450, "PVN4");
    page.end_page();
    page.end_doc();
    const std::vector<std::string> expected = {"start_doc 'Pellavin'", "start_page", "text_out 450,450 'PVN4'",
                                               "end_page", "end_doc"};
    EXPECT_EQ(page.briefs(), expected);
    EXPECT_EQ(page.page_count(), 1);
}

TEST_F(GdiTest, PrintDialogsAreAnsweredByTheScript) {
    // The print setup is shared by the whole process, so it is reset both before and after this
    // test to keep the landscape choice away from others.
    reset_print_setup();
    // The script is not passed to the dialog calls, so creating it is what puts it in charge of
    // them. Its answers are used up in the order they were added: accept, cancel, then the
    // function for the setup dialog.
    PrintDialogScript script;
    script.add_ok(2, 3, 2);
    script.add_cancel();
    script.add_answer([](const PrintDialogRequest& r) {
        PrintDialogResult res;
        res.range = PD_SELECTION;
        res.from_page = r.min_page;
        res.to_page = r.max_page;
        // The answer starts from the current setup and changes one field, so the other settings
        // survive when the setup dialog stores the result.
        res.setup = print_setup();
        res.setup.landscape = true;
        return std::optional<PrintDialogResult>(res);
    });
    PrintDialogRequest request;
    request.max_page = 5;
    auto a = print_dialog(nullptr, request);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->range, PD_PAGENUMS);
    EXPECT_EQ(a->from_page, 2);
    EXPECT_EQ(a->to_page, 3);
    EXPECT_EQ(a->copies, 2);
    EXPECT_FALSE(print_dialog(nullptr, request));
    EXPECT_TRUE(print_setup_dialog(nullptr));
    EXPECT_TRUE(print_setup().landscape) << "the setup dialog's choice is kept";
    auto d = print_dialog(nullptr, request);  // no answers left: the defaults
    ASSERT_TRUE(d);
    EXPECT_EQ(d->range, PD_ALLPAGES);
    EXPECT_EQ(d->to_page, 5);
    // Every dialog is logged, including the cancelled one and the one answered by defaults. Entry
    // 1 is the cancel and entry 2 the setup dialog.
    ASSERT_EQ(script.log().size(), 4u);
    EXPECT_TRUE(script.log()[2].setup_dialog);
    EXPECT_FALSE(script.log()[1].accepted);
    reset_print_setup();
    EXPECT_FALSE(print_setup().landscape);
}

TEST_F(GdiTest, PrinterPortsBecomeFilesInTheUsersFolder) {
    const fs::path dir = pvn_test::scratch_dir();
    // The test does not create the ports folder itself; the directory check after the loop expects
    // port_file_path to have done so.
    setenv("PVN_PORT_DIR", (dir / "ports").c_str(), 1);
    struct Case { const char* name; const char* file; };
    // Port names match in either case and may end in a colon; the file name is the port in
    // capitals plus .PRN. A null file marks names that are no port, among them one with an
    // extension, one without a number, one with two digits and one with a path in front.
    const Case kCases[] = {
        {"LPT1", "LPT1.PRN"}, {"lpt2", "LPT2.PRN"}, {"COM1:", "COM1.PRN"}, {"com4", "COM4.PRN"},
        {"PRN", "PRN.PRN"},   {"LPT1.TXT", nullptr}, {"LPT", nullptr},     {"report.txt", nullptr},
        {"COM10", nullptr},   {"../LPT1", nullptr},
    };
    for (const Case& c : kCases) {
        auto path = port_file_path(c.name);
        if (!c.file) {
            EXPECT_FALSE(path) << c.name;
            continue;
        }
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(*path, (dir / "ports" / c.file).string()) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir / "ports"));
    unsetenv("PVN_PORT_DIR");
}

}  // namespace

// Without a file named by the environment, a print goes to printout.pdf in the user's documents
// folder, or in the home folder while there is no documents folder (a file in a missing folder
// cannot be written).
TEST_F(GdiTest, TheDefaultPdfFileLiesInAFolderThatExists) {
    const fs::path home = pvn_test::scratch_dir() / "home";
    fs::create_directories(home / ".config");
    // The optional keeps a variable that was unset apart from one that was set to an empty text,
    // so each can be put back exactly.
    struct Kept {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Kept> kept;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "PVN_PDF_FILE"}) {
        const char* v = std::getenv(name);
        // The value is copied at once, because the pointer from getenv may become invalid when the
        // environment is changed below.
        kept.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("HOME", home.c_str(), 1);
    // The configuration folder is moved into the scratch home as well, so that the real user's
    // folder settings cannot decide the result.
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("PVN_PDF_FILE");
    // The default path is worked out from the environment on reset, so a reset has to follow each
    // change of variables or folders before the setup is read.
    reset_print_setup();
    EXPECT_EQ(print_setup().pdf_file, (home / "printout.pdf").string());
    fs::create_directories(home / "Documents");
    reset_print_setup();
    EXPECT_EQ(print_setup().pdf_file, (home / "Documents" / "printout.pdf").string());
    for (const Kept& k : kept) {
        if (k.value) setenv(k.name.c_str(), k.value->c_str(), 1);
        else unsetenv(k.name.c_str());
    }
    // The environment is back by now. This last reset drops the path into the scratch home, which
    // later tests would otherwise inherit.
    reset_print_setup();
}
