// Draws the data utility's pictures ("TB<resource>.BMP") into a folder: the tool-bar buttons
// (20 x 20 pixels in 16 colours: New a blank page, Open an opening folder, Help a question mark,
// each released and pressed), the About window's banner and the pictures of the file-selection dialog (24-bit: drives,
// folders, data files, the up-folder and new-folder buttons).
// Usage: gen_utilpics <output folder>
#include "platform/app.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "tools/command_line.h"

using namespace plat;

namespace {

// Side of a square tool-bar button. edge() and question() work from it, but page() and folder()
// hold literal coordinates laid out for 20, so changing this value does not rescale those two.
constexpr int kSize = 20;
constexpr Color kFace = rgb(192, 192, 192);
constexpr Color kLight = rgb(255, 255, 255);
constexpr Color kShadow = rgb(128, 128, 128);
constexpr Color kDark = rgb(0, 0, 0);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kBlue = rgb(0, 0, 128);

// Draws the one-pixel bevel by swapping the two colours: light at top and left when released, at
// bottom and right when pressed. The path is one continuous stroke around the border, each line_to
// starting where the last one ended, so the order of the calls matters.
void edge(DC& dc, bool pressed) {
    const Color top_left = pressed ? kShadow : kLight;
    const Color bottom_right = pressed ? kLight : kShadow;
    dc.select_pen(Pen{PS_SOLID, 1, top_left});
    dc.move_to(0, kSize - 1);
    dc.line_to(0, 0);
    dc.line_to(kSize - 1, 0);
    dc.select_pen(Pen{PS_SOLID, 1, bottom_right});
    // No move_to is needed after the pen change: the position is still the top right corner.
    dc.line_to(kSize - 1, kSize - 1);
    dc.line_to(0, kSize - 1);
}

// The offset d moves the whole drawing right and down. main passes 1 for a pressed button, so the
// far corner (15, 17) becomes (16, 18), still inside the bevel at 19.
void page(DC& dc, int d) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(kLight));
    dc.polygon({{5 + d, 3 + d}, {12 + d, 3 + d}, {15 + d, 6 + d}, {15 + d, 17 + d}, {5 + d, 17 + d}});
    // These two strokes close the cut corner of the outline into a folded one.
    dc.move_to(12 + d, 3 + d);
    dc.line_to(12 + d, 6 + d);
    dc.line_to(15 + d, 6 + d);
}

void folder(DC& dc, int d) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(kYellow));
    dc.polygon({{3 + d, 6 + d}, {7 + d, 6 + d}, {8 + d, 7 + d}, {14 + d, 7 + d}, {14 + d, 16 + d}, {3 + d, 16 + d}});
    // The darker front flap is painted second so that it covers the lower part of the folder's
    // back. Its right tip, 17 or 18 when pressed, stays clear of the bevel.
    dc.select_brush(solid_brush(rgb(128, 128, 0)));
    dc.polygon({{3 + d, 16 + d}, {6 + d, 10 + d}, {17 + d, 10 + d}, {14 + d, 16 + d}});
}

void question(DC& dc, int d) {
    Font f;
    f.face = "Arial";
    f.height = -15;
    f.weight = FW_BOLD;
    dc.select_font(f);
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_color(kBlue);
    // The rectangle is shifted, not shrunk, so the centred text moves by d in both directions.
    Rect r{d, d, kSize + d, kSize + d};
    dc.draw_text("?", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- pictures of the file-selection dialog ----
void small_folder(DC& dc, Color fill) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(fill));
    // The outline ends at x 14 and y 12, which fits both the 16 x 14 and the 15 x 13 pictures that
    // use it.
    dc.polygon({{0, 2}, {5, 2}, {6, 3}, {14, 3}, {14, 12}, {0, 12}});
}

void data_file(DC& dc, Color fill) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(fill));
    dc.polygon({{2, 0}, {9, 0}, {12, 3}, {12, 12}, {2, 12}});
    for (int y = 4; y <= 10; y += 2) {
        dc.move_to(4, y);
        dc.line_to(10, y);
    }
}

// w and h must be the size of the bitmap drawn on, since the body is placed from its edges. With
// floppy set, the early return means network has no effect.
void drive(DC& dc, int w, int h, bool network, bool floppy) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    if (floppy) {
        dc.select_brush(solid_brush(kShadow));
        dc.rectangle(2, 2, w - 2, h - 2);
        dc.select_brush(solid_brush(kLight));
        dc.rectangle(6, 3, w - 6, 9);
        return;
    }
    dc.select_brush(solid_brush(kFace));
    // A network drive's body stops 5 above the bottom to leave room for the cable: at h = 17 it
    // ends at 12, and the stem runs from there to the line at 16.
    dc.rectangle(0, 1, w, network ? h - 5 : h - 1);
    dc.select_brush(solid_brush(rgb(0, 192, 0)));
    dc.rectangle(3, 5, 6, 8);
    if (network) {
        dc.move_to(w / 2, h - 5);
        dc.line_to(w / 2, h - 1);
        dc.move_to(2, h - 1);
        dc.line_to(w - 2, h - 1);
    }
}

// Only the arrow moves with d; the folder behind it stays in place.
void up_arrow(DC& dc, int d) {
    small_folder(dc, kYellow);
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(kDark));
    dc.polygon({{8 + d, 4 + d}, {12 + d, 8 + d}, {4 + d, 8 + d}});
}

// width and height are the size drawn at. A file_width of 0 means the picture is saved at that
// size, and file_height is then ignored. A bits value of 8 also turns on the background shading in
// main.
struct Sized {
    int id, width, height;
    std::function<void(DC&)> draw;
    // The button faces of the Open File dialog are drawn at 16 x 14 and widened to their size.
    int file_width = 0, file_height = 0, bits = 24;
};

// pressed selects both the offset handed to draw and the direction of the bevel.
struct Picture {
    int id;
    bool pressed;
    std::function<void(DC&, int)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_utilpics", "<output folder>", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    // Must come before init_application, because Qt chooses its platform plugin when the
    // application object is created. The offscreen plugin needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_utilpics");
    const std::filesystem::path out = args.plain[0];
    std::filesystem::create_directories(out);
    const std::vector<Picture> pictures = {
        {10538, false, page}, {10537, true, page}, {10536, false, folder},
        {10535, true, folder}, {10532, false, question}, {10531, true, question},
    };
    for (const Picture& p : pictures) {
        Bitmap b(kSize, kSize, kFace);
        {
            // The inner block ends the DC's life before the bitmap is saved; the later pictures
            // keep the same order.
            DC dc(b);
            p.draw(dc, p.pressed ? 1 : 0);
            // Drawn after the symbol so that the bevel lies on top.
            edge(dc, p.pressed);
        }
        const std::string path = (out / ("TB" + std::to_string(p.id) + ".BMP")).string();
        if (!b.save_bmp(path, 4)) {
            std::fprintf(stderr, "gen_utilpics: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            return 1;
        }
    }
    const std::vector<Sized> dialog_pictures = {
        {10500, 16, 14, [](DC& dc) {
             small_folder(dc, kYellow);
             dc.set_text_color(kDark);
             dc.select_pen(Pen{PS_SOLID, 1, kBlue});
             // A plus sign centred on (11, 3), over the folder's upper right edge.
             dc.move_to(11, 0);
             dc.line_to(11, 6);
             dc.move_to(8, 3);
             dc.line_to(15, 3);
         }, 24, 23},
        {10501, 16, 14, [](DC& dc) {
             // The pressed face: a grey ground in place of white, with the arrow moved by one.
             dc.fill_rect(Rect{0, 0, 16, 14}, solid_brush(kShadow));
             up_arrow(dc, 1);
         }, 25, 24},
        {10502, 16, 14, [](DC& dc) { up_arrow(dc, 0); }, 32, 31, 8},
        {10503, 24, 17, [](DC& dc) { drive(dc, 24, 17, true, false); }},
        {10504, 22, 13, [](DC& dc) { drive(dc, 22, 13, false, false); }},
        {10506, 24, 20, [](DC& dc) { drive(dc, 24, 20, false, true); }},
        {10511, 15, 13, [](DC& dc) { data_file(dc, rgb(128, 160, 200)); }},
        {10512, 15, 13, [](DC& dc) { data_file(dc, kLight); }},
        {10513, 15, 13, [](DC& dc) { small_folder(dc, rgb(64, 64, 96)); }},
        {10514, 15, 13, [](DC& dc) { small_folder(dc, kYellow); }},
    };
    for (const Sized& p : dialog_pictures) {
        Bitmap b(p.width, p.height, kLight);
        {
            DC dc(b);
            p.draw(dc);
        }
        // The two directions scale separately: 16 x 14 to 32 x 31 doubles the width but stretches
        // the height about 2.2 times.
        if (p.file_width) {
            Bitmap wide(p.file_width, p.file_height, kLight);
            {
                DC dc(wide);
                dc.draw_bitmap(b, 0, 0, p.file_width, p.file_height);
            }
            // Replaces the small drawing, so the shading and the save below work on the widened
            // picture.
            b = wide;
        }
        // Background is recognised by being exactly kLight, so white parts of a drawing would be
        // shaded too. The integer y / 2 darkens one step every two rows: with 31 rows, from 255 at
        // the top to 240 at the bottom.
        if (p.bits == 8) {
            // A 256-colour face: the background shades gently from top to bottom.
            for (int y = 0; y < b.height(); ++y)
                for (int x = 0; x < b.width(); ++x)
                    if (b.pixel(x, y) == kLight)
                        b.set_pixel(x, y, rgb(red_of(kLight) - y / 2, green_of(kLight) - y / 2, blue_of(kLight) - y / 2));
        }
        const std::string path = (out / ("TB" + std::to_string(p.id) + ".BMP")).string();
        if (!b.save_bmp(path, p.bits)) {
            std::fprintf(stderr, "gen_utilpics: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            return 1;
        }
    }
    // The About window's banner: 476 x 65 pixels in 256 colours.
    {
        Bitmap b(476, 65, kBlue);
        // Overwrites the whole fill with a left-to-right blue gradient. Multiplying before
        // dividing matters, as x / width alone would be 0 in integers. Blue runs from 96 at x = 0
        // to 96 + 127 = 223 at x = 475, within a byte.
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) b.set_pixel(x, y, rgb(0, 0, 96 + (x * 128) / b.width()));
        {
            DC dc(b);
            Font f;
            f.face = "Arial";
            f.height = -30;
            f.weight = FW_BOLD;
            dc.select_font(f);
            dc.set_bk_mode(TRANSPARENT);
            dc.set_text_color(kLight);
            Rect r{0, 0, b.width(), b.height()};
            dc.draw_text("PVN Utilities", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.select_pen(Pen{PS_SOLID, 2, kYellow});
            // The underline leaves 120 pixels on either side of the 476, so it sits centred under
            // the text. The numbers are literal and do not follow a change of width or wording.
            dc.move_to(120, 52);
            dc.line_to(356, 52);
        }
        const std::string path = (out / "TB10520.BMP").string();
        if (!b.save_bmp(path, 8)) {
            std::fprintf(stderr, "gen_utilpics: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            return 1;
        }
    }
    return 0;
}
