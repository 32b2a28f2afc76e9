// Draws PVN4's mouse cursors and the main frame's icon into a folder: "CUR312.CUR" (placing a
// drawing tool), "CUR313.CUR" (pointing), "CUR318.CUR" (deleting), "CUR323.CUR" (drawing a
// connecting line), "CUR324.CUR" (selecting a block), "CUR911.CUR" (setting the elevation
// reference) and "PVN4.ICO" (32 and 16 pixels).
// Usage: gen_cursors <output folder>
#include "platform/app.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/icon_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "tools/command_line.h"

using namespace plat;

namespace {

// Drawn on this colour, which becomes see-through.
constexpr Color kClear = rgb(255, 0, 255);
constexpr Color kInk = rgb(0, 0, 0);
constexpr Color kHalo = rgb(255, 255, 255);
constexpr Color kNavy = rgb(20, 40, 110);
constexpr Color kPipe = rgb(0, 90, 200);

IconImage to_icon(const Bitmap& b, int hot_x, int hot_y) {
    IconImage p;
    p.width = b.width();
    p.height = b.height();
    p.hot_x = hot_x;
    p.hot_y = hot_y;
    p.argb.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Color c = b.pixel(x, y);
            p.argb[static_cast<size_t>(y) * p.width + x] =
                c == kClear ? 0u
                            : 0xFF000000u | (static_cast<uint32_t>(red_of(c)) << 16) |
                                  (static_cast<uint32_t>(green_of(c)) << 8) | static_cast<uint32_t>(blue_of(c));
        }
    return p;
}

// A stroke in black with a white edge, so that it shows on the white drawing and on the grid.
void stroke(DC& dc, const std::vector<Point>& path, int width = 1) {
    for (const auto& [colour, w] : {std::pair{kHalo, width + 2}, std::pair{kInk, width}}) {
        dc.select_pen(Pen{PS_SOLID, w, colour});
        dc.move_to(path.front().x, path.front().y);
        for (size_t i = 1; i < path.size(); ++i) dc.line_to(path[i].x, path[i].y);
    }
}

// Cross hairs round (15, 15) with a gap at the centre, where the click lands.
void cross_hairs(DC& dc) {
    stroke(dc, {{15, 2}, {15, 11}});
    stroke(dc, {{15, 19}, {15, 28}});
    stroke(dc, {{2, 15}, {11, 15}});
    stroke(dc, {{19, 15}, {28, 15}});
}

struct Drawn {
    const char* file;
    int hot_x, hot_y;
    std::function<void(DC&)> draw;
};

std::vector<Drawn> cursors() {
    return {
        // Placing a drawing tool: cross hairs with a small element beside them.
        {"CUR312.CUR", 15, 15,
         [](DC& d) {
             cross_hairs(d);
             d.select_pen(Pen{PS_SOLID, 1, kInk});
             d.select_brush(solid_brush(rgb(0, 200, 220)));
             d.rectangle(20, 20, 29, 27);
         }},
        // Pointing: an arrow whose tip is the hot spot.
        {"CUR313.CUR", 0, 0,
         [](DC& d) {
             const std::vector<Point> arrow = {{0, 0}, {0, 21}, {5, 16}, {9, 25}, {12, 24}, {8, 15}, {15, 15}};
             d.select_pen(Pen{PS_SOLID, 1, kInk});
             d.select_brush(solid_brush(kHalo));
             d.polygon(arrow);
         }},
        // Drawing a connecting line: cross hairs with a dashed line running off them.
        {"CUR323.CUR", 15, 15,
         [](DC& d) {
             cross_hairs(d);
             d.select_pen(Pen{PS_SOLID, 2, kNavy});
             for (int x = 18; x < 31; x += 6) {
                 d.move_to(x, 24);
                 d.line_to(x + 3, 24);
             }
         }},
        // Deleting: a red cross whose centre, 10 right and 12 down of the hot spot, is where the
        // delete click takes effect.
        {"CUR318.CUR", 0, 0,
         [](DC& d) {
             stroke(d, {{0, 0}, {5, 5}});
             for (const auto& [colour, w] : {std::pair{kHalo, 5}, std::pair{rgb(200, 0, 0), 3}}) {
                 d.select_pen(Pen{PS_SOLID, w, colour});
                 d.move_to(4, 6);
                 d.line_to(16, 18);
                 d.move_to(16, 6);
                 d.line_to(4, 18);
             }
         }},
        // Setting the elevation reference: cross hairs with a level mark.
        {"CUR911.CUR", 15, 15,
         [](DC& d) {
             cross_hairs(d);
             d.select_pen(Pen{PS_SOLID, 1, kNavy});
             d.select_brush(solid_brush(rgb(40, 160, 60)));
             d.polygon({{20, 20}, {30, 20}, {25, 27}});
             d.select_pen(Pen{PS_SOLID, 2, kNavy});
             d.move_to(18, 29);
             d.line_to(31, 29);
         }},
        // Selecting a block: cross hairs with a dotted box.
        {"CUR324.CUR", 15, 15,
         [](DC& d) {
             cross_hairs(d);
             d.select_pen(Pen{PS_DOT, 1, kNavy});
             d.select_brush(null_brush());
             d.rectangle(19, 19, 31, 30);
         }},
    };
}

// The frame's icon: a pipe with a tee and a pump on a light tile, at any size.
void draw_icon(DC& d, int s) {
    auto at = [s](int v) { return v * s / 32; };
    d.select_pen(Pen{PS_SOLID, 1, kNavy});
    d.select_brush(solid_brush(rgb(235, 242, 252)));
    d.round_rect(0, 0, s, s, at(8), at(8));
    d.select_pen(Pen{PS_SOLID, std::max(1, at(4)), kPipe});
    d.move_to(at(4), at(20));
    d.line_to(at(28), at(20));
    d.move_to(at(20), at(20));
    d.line_to(at(20), at(5));
    d.select_pen(Pen{PS_SOLID, 1, kNavy});
    d.select_brush(solid_brush(rgb(230, 60, 40)));
    d.ellipse(at(6), at(14), at(17), at(25));
}

bool write(const std::filesystem::path& path, const std::vector<IconImage>& pictures, bool cursor) {
    if (save_icon_file(path.string(), pictures, cursor)) return true;
    std::fprintf(stderr, "gen_cursors: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_cursors", "<output folder>", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_cursors");
    const std::filesystem::path folder = args.plain[0];
    std::filesystem::create_directories(folder);
    for (const Drawn& c : cursors()) {
        Bitmap b(32, 32, kClear);
        {
            DC dc(b);
            c.draw(dc);
        }
        if (!write(folder / c.file, {to_icon(b, c.hot_x, c.hot_y)}, true)) return 1;
    }
    std::vector<IconImage> icon;
    for (int size : {32, 16}) {
        Bitmap b(size, size, kClear);
        {
            DC dc(b);
            draw_icon(dc, size);
        }
        icon.push_back(to_icon(b, 0, 0));
    }
    return write(folder / "PVN4.ICO", icon, false) ? 0 : 1;
}
