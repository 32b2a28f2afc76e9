// Draws the pictures of the data utility's tool-bar buttons ("TB<resource>.BMP", 20 x 20 pixels
// in 16 colours) into a folder: New (a blank page), Open (an opening folder) and Help (a question
// mark), each released and pressed.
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

using namespace plat;

namespace {

constexpr int kSize = 20;
constexpr Color kFace = rgb(192, 192, 192);
constexpr Color kLight = rgb(255, 255, 255);
constexpr Color kShadow = rgb(128, 128, 128);
constexpr Color kDark = rgb(0, 0, 0);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kBlue = rgb(0, 0, 128);

void edge(DC& dc, bool pressed) {
    const Color top_left = pressed ? kShadow : kLight;
    const Color bottom_right = pressed ? kLight : kShadow;
    dc.select_pen(Pen{PS_SOLID, 1, top_left});
    dc.move_to(0, kSize - 1);
    dc.line_to(0, 0);
    dc.line_to(kSize - 1, 0);
    dc.select_pen(Pen{PS_SOLID, 1, bottom_right});
    dc.line_to(kSize - 1, kSize - 1);
    dc.line_to(0, kSize - 1);
}

void page(DC& dc, int d) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(kLight));
    dc.polygon({{5 + d, 3 + d}, {12 + d, 3 + d}, {15 + d, 6 + d}, {15 + d, 17 + d}, {5 + d, 17 + d}});
    dc.move_to(12 + d, 3 + d);
    dc.line_to(12 + d, 6 + d);
    dc.line_to(15 + d, 6 + d);
}

void folder(DC& dc, int d) {
    dc.select_pen(Pen{PS_SOLID, 1, kDark});
    dc.select_brush(solid_brush(kYellow));
    dc.polygon({{3 + d, 6 + d}, {7 + d, 6 + d}, {8 + d, 7 + d}, {14 + d, 7 + d}, {14 + d, 16 + d}, {3 + d, 16 + d}});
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
    Rect r{d, d, kSize + d, kSize + d};
    dc.draw_text("?", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

struct Picture {
    int id;
    bool pressed;
    std::function<void(DC&, int)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_utilpics <output folder>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_utilpics");
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::vector<Picture> pictures = {
        {10538, false, page}, {10537, true, page}, {10536, false, folder},
        {10535, true, folder}, {10532, false, question}, {10531, true, question},
    };
    for (const Picture& p : pictures) {
        Bitmap b(kSize, kSize, kFace);
        {
            DC dc(b);
            p.draw(dc, p.pressed ? 1 : 0);
            edge(dc, p.pressed);
        }
        const std::string path = (out / ("TB" + std::to_string(p.id) + ".BMP")).string();
        if (!b.save_bmp(path, 4)) {
            std::fprintf(stderr, "gen_utilpics: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            return 1;
        }
    }
    return 0;
}
