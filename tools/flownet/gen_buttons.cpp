// Draws the pictures of PVN4's control-bar and tool-box buttons ("TB<resource>.BMP") into a
// folder: simple line drawings of the network tools and short labels for the commands.
// Usage: gen_buttons <output folder>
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

constexpr int kSize = 22;
constexpr Color kFace = rgb(236, 236, 236);
constexpr Color kInk = rgb(20, 40, 110);
constexpr Color kPipe = rgb(0, 0, 0);

void label(DC& dc, const char* text, Color colour = kInk) {
    Font f;
    f.face = "Arial";
    const size_t n = std::string(text).size();
    f.height = n > 3 ? -8 : n > 2 ? -9 : -12;
    f.weight = FW_BOLD;
    dc.select_font(f);
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_color(colour);
    Rect r{0, 0, kSize, kSize};
    dc.draw_text(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void line(DC& dc, int x1, int y1, int x2, int y2, int width = 2, int style = PS_SOLID, Color c = kPipe) {
    dc.select_pen(Pen{style, width, c});
    dc.move_to(x1, y1);
    dc.line_to(x2, y2);
}

void arrow(DC& dc, int dx, int dy) {
    const int c = kSize / 2;
    dc.select_pen(Pen{PS_SOLID, 1, kInk});
    dc.select_brush(solid_brush(kInk));
    std::vector<Point> p;
    if (dx) p = {{c + 7 * dx, c}, {c - 3 * dx, c - 7}, {c - 3 * dx, c + 7}};
    else p = {{c, c + 7 * dy}, {c - 7, c - 3 * dy}, {c + 7, c - 3 * dy}};
    dc.polygon(p);
}

void page(DC& dc, const char* text) {
    dc.select_pen(Pen{PS_SOLID, 1, kInk});
    dc.select_brush(solid_brush(rgb(255, 255, 255)));
    dc.polygon({{5, 2}, {13, 2}, {17, 6}, {17, 20}, {5, 20}});
    if (*text) label(dc, text);
}

// Tee with its run toward one side: the through line and the branch leg.
void tee(DC& dc, int side) {
    const int c = kSize / 2;
    if (side == 0 || side == 1) {   // run up or down: a horizontal main with a vertical leg
        line(dc, 3, c, 19, c);
        line(dc, c, c, c, side == 0 ? 3 : 19);
    } else {
        line(dc, c, 3, c, 19);
        line(dc, c, c, side == 2 ? 3 : 19, c);
    }
}

struct Picture {
    int id;
    std::function<void(DC&)> draw;
};

std::vector<Picture> pictures() {
    const int c = kSize / 2;
    return {
        {24331, [](DC& d) { page(d, ""); }},
        {24332, [](DC& d) { page(d, "O"); }},
        {24333, [](DC& d) { page(d, "S"); }},
        {24334, [](DC& d) { page(d, "A"); }},
        {24337, [](DC& d) { page(d, "P"); }},
        {913, [](DC& d) { label(d, "#"); }},
        {928, [](DC& d) { label(d, "Go"); }},
        {908, [](DC& d) { label(d, "H"); }},
        {13998, [](DC& d) { label(d, "SH"); }},
        {929, [](DC& d) { label(d, "All"); }},
        {903, [](DC& d) { arrow(d, -1, 0); }},
        {904, [](DC& d) { arrow(d, 1, 0); }},
        {905, [](DC& d) { arrow(d, 0, -1); }},
        {906, [](DC& d) { arrow(d, 0, 1); }},
        {923, [](DC& d) { label(d, "PU"); }},
        {924, [](DC& d) { label(d, "PD"); }},
        {925, [](DC& d) { label(d, "PL"); }},
        {926, [](DC& d) { label(d, "PR"); }},
        {1, [](DC& d) { label(d, "X", rgb(160, 0, 0)); }},
        {917, [](DC& d) { label(d, "Log"); }},
        {915, [](DC& d) { label(d, "ON", rgb(0, 120, 0)); }},
        {916, [](DC& d) { label(d, "OFF", rgb(160, 0, 0)); }},
        {60, [](DC& d) { label(d, "STOP", rgb(160, 90, 0)); }},
        {316, [](DC& d) { d.select_brush(null_brush()); d.select_pen(Pen{PS_DOT, 1, kInk}); d.rectangle(3, 4, 19, 18); }},
        {314, [](DC& d) { label(d, "-"); }},
        {907, [](DC& d) { label(d, "R"); }},
        {320, [](DC& d) {
             for (int x = 4; x < kSize; x += 5) line(d, x, 2, x, 20, 1, PS_SOLID, kInk);
             for (int y = 4; y < kSize; y += 5) line(d, 2, y, 20, y, 1, PS_SOLID, kInk);
         }},
        {319, [](DC& d) { label(d, "<>"); }},
        {988, [](DC& d) { label(d, "RB"); }},
        {301, [](DC& d) { line(d, 2, c, 20, c); d.ellipse(1, c - 2, 5, c + 2); d.ellipse(17, c - 2, 21, c + 2); }},
        {302, [](DC& d) { line(d, c, 2, c, 20); d.ellipse(c - 2, 1, c + 2, 5); d.ellipse(c - 2, 17, c + 2, 21); }},
        {304, [](DC& d) { tee(d, 0); }},
        {305, [](DC& d) { tee(d, 1); }},
        {306, [](DC& d) { tee(d, 2); }},
        {307, [](DC& d) { tee(d, 3); }},
        {308, [](DC& d) { line(d, 3, c, 19, c); line(d, c, 3, c, 19); }},
        {310, [](DC& d) { d.select_pen(Pen{PS_SOLID, 2, kInk}); d.select_brush(solid_brush(rgb(120, 180, 255))); d.ellipse(c - 7, c - 7, c + 7, c + 7); }},
        {317, [](DC& d) { label(d, "Del", rgb(160, 0, 0)); }},
        {325, [](DC& d) { label(d, "+"); }},
        {909, [](DC& d) { label(d, "Aa"); }},
        {125, [](DC& d) { label(d, "PID"); }},
        {910, [](DC& d) { label(d, "EL"); }},
        {989, [](DC& d) { label(d, "RF"); }},
        {315, [](DC& d) { line(d, 2, c, 20, c, 2, PS_DASH); }},
        {322, [](DC& d) { label(d, "Ins"); }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_buttons", "<output folder>", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_buttons");
    const std::filesystem::path folder = args.plain[0];
    std::filesystem::create_directories(folder);
    for (const Picture& p : pictures()) {
        Bitmap b(kSize, kSize, kFace);
        {
            DC dc(b);
            p.draw(dc);
        }
        const std::string path = (folder / ("TB" + std::to_string(p.id) + ".BMP")).string();
        if (!b.save_bmp(path)) {
            std::fprintf(stderr, "gen_buttons: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            return 1;
        }
    }
    return 0;
}
