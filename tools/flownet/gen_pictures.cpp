// Draws the component pictures of PVN4 into a folder, as Windows BMPs: for every component id the
// library dialog's picture (PICT), the component strip's icon (ICON), the P&ID drawing along a
// horizontal pipe (DRAW) and along a vertical pipe (RDRAW), with the entrance (A) and exit (B)
// forms of ids 37 to 39, the generic (GEN) and "no picture" (NO) fallbacks, the strip's arrow and
// blank cells, and NOTHERE.BMP for a picture item whose file is missing. The symbols are the
// usual piping-drawing ones: a bow tie for a valve, a plate across the pipe for an orifice, a
// circle with a tangential outlet for a pump, a cone for a reducer.
// Usage: gen_pictures <output folder>
#include "platform/app.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "tools/command_line.h"

using namespace plat;

namespace {

constexpr Color kInk = rgb(0, 0, 0);
constexpr Color kFill = rgb(255, 255, 255);
constexpr Color kAccent = rgb(0, 0, 160);
constexpr Color kWater = rgb(150, 200, 255);

// Drawing in a box whose pipe centre line lies at 13/25 of its height (where the network window
// puts the pipe), with sizes in hundredths of the box.
struct Pen2 {
    DC& dc;
    int W, H;
    int cy() const { return H * 13 / 25; }
    int X(int p) const { return W * p / 100; }
    int Y(int p) const { return H * p / 100; }
    int thick() const { return std::max(2, H / 14); }
    int thin() const { return std::max(1, H / 28); }
    void pen(int width, Color c = kInk) { dc.select_pen(Pen{PS_SOLID, width, c}); }
    void fill(Color c) { dc.select_brush(solid_brush(c)); }
    void hollow() { dc.select_brush(null_brush()); }
    void line(int x1, int y1, int x2, int y2) {
        dc.move_to(x1, y1);
        dc.line_to(x2, y2);
    }
    // The pipe from the left edge to x1 and from x2 to the right edge.
    void pipe(int x1, int x2) {
        pen(thick());
        line(0, cy(), x1, cy());
        line(x2, cy(), W, cy());
    }
    void poly(std::vector<Point> p) { dc.polygon(p); }
};

// A valve body: two triangles meeting at the centre.
void bow_tie(Pen2& p, int half, bool right_filled = false, bool left_filled = false) {
    const int cx = p.W / 2, cy = p.cy(), h = p.Y(half);
    const int l = cx - p.X(half), r = cx + p.X(half);
    p.pipe(l, r);
    p.pen(p.thin() + 1);
    p.fill(left_filled ? kInk : kFill);
    p.poly({{l, cy - h}, {cx, cy}, {l, cy + h}});
    p.fill(right_filled ? kInk : kFill);
    p.poly({{r, cy - h}, {cx, cy}, {r, cy + h}});
}

void hand_wheel(Pen2& p, int half) {
    const int cx = p.W / 2, cy = p.cy();
    p.pen(p.thin() + 1);
    p.line(cx, cy, cx, cy - p.Y(half) - p.Y(14));
    p.line(cx - p.X(14), cy - p.Y(half) - p.Y(14), cx + p.X(14), cy - p.Y(half) - p.Y(14));
}

void diaphragm(Pen2& p, int half) {
    const int cx = p.W / 2, cy = p.cy();
    const int top = cy - p.Y(half) - p.Y(16);
    p.pen(p.thin() + 1);
    p.line(cx, cy, cx, top);
    p.fill(kFill);
    p.dc.chord(cx - p.X(16), top - p.Y(14), cx + p.X(16), top + p.Y(14), cx + p.X(16), top, cx - p.X(16), top);
    p.line(cx - p.X(16), top, cx + p.X(16), top);
}

void flow_arrow(Pen2& p, int y) {
    const int cx = p.W / 2;
    p.pen(p.thin());
    p.fill(kInk);
    p.line(cx - p.X(18), y, cx + p.X(10), y);
    p.poly({{cx + p.X(18), y}, {cx + p.X(8), y - p.Y(6)}, {cx + p.X(8), y + p.Y(6)}});
}

void label(DC& dc, int W, int y, int height, const std::string& text, Color c = kAccent) {
    Font f;
    f.face = "Arial";
    f.height = -height;
    f.weight = FW_BOLD;
    dc.select_font(f);
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_color(c);
    Rect r{0, y, W, y + height + height / 2};
    dc.draw_text(text, r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void box_with_text(Pen2& p, const std::string& text) {
    const int cx = p.W / 2, cy = p.cy();
    p.pipe(cx - p.X(30), cx + p.X(30));
    p.pen(p.thin() + 1);
    p.fill(kFill);
    p.dc.rectangle(cx - p.X(30), cy - p.Y(28), cx + p.X(30), cy + p.Y(28));
    label(p.dc, p.W, cy - p.Y(18), std::max(6, p.H * 30 / 100), text, kInk);
}

// A tank wall for entrances and exits: the vessel on the left (entrance) or right (exit).
void tank(Pen2& p, bool exit_side, int form) {
    const int cy = p.cy();
    const int wall = exit_side ? p.X(70) : p.X(30);
    p.fill(kWater);
    p.pen(1, kWater);
    if (exit_side) p.dc.rectangle(wall, p.Y(8), p.W, p.Y(92));
    else p.dc.rectangle(0, p.Y(8), wall, p.Y(92));
    p.pen(p.thick());
    p.line(wall, p.Y(8), wall, cy - p.Y(12));
    p.line(wall, cy + p.Y(12), wall, p.Y(92));
    // The pipe, projecting into the vessel or ending flush, rounded at the lip.
    const int reach = form == 37 ? (exit_side ? p.X(20) : -p.X(20)) : 0;
    if (exit_side) p.line(0, cy, wall + reach, cy);
    else p.line(wall + reach, cy, p.W, cy);
    p.pen(p.thin());
    p.line(exit_side ? 0 : wall + reach, cy - p.Y(12), exit_side ? wall + reach : p.W, cy - p.Y(12));
    p.line(exit_side ? 0 : wall + reach, cy + p.Y(12), exit_side ? wall + reach : p.W, cy + p.Y(12));
    if (form == 39) {
        p.pen(p.thin() + 1);
        p.hollow();
        const int x = wall, s = p.X(10);
        p.dc.arc(x - s, cy - p.Y(12) - s, x + s, cy - p.Y(12) + s, x + (exit_side ? s : -s), cy - p.Y(12), x,
                 cy - p.Y(12) - s);
        p.dc.arc(x - s, cy + p.Y(12) - s, x + s, cy + p.Y(12) + s, x, cy + p.Y(12) + s, x + (exit_side ? s : -s),
                 cy + p.Y(12));
    }
}

// The pipe and its fittings that turn it: bends, elbows and the close return.
void pipe_fitting_symbol(Pen2& p, int id) {
    const int cx = p.W / 2, cy = p.cy();
    switch (id) {
    case 0: {   // pipe with its two flanges
        p.pipe(cx, cx);
        p.pen(p.thin() + 1);
        p.line(p.X(10), cy - p.Y(18), p.X(10), cy + p.Y(18));
        p.line(p.X(90), cy - p.Y(18), p.X(90), cy + p.Y(18));
        break;
    }
    case 1: case 2: case 4: case 5: case 6: case 7: {   // bends and elbows: the pipe turns up and over
        p.pipe(p.X(25), p.X(75));
        p.pen(p.thick());
        p.hollow();
        const int top = cy - p.Y(id == 4 ? 22 : 38);
        if (id == 2) {
            p.line(p.X(25), cy, p.X(40), top);
            p.line(p.X(40), top, p.X(60), top);
            p.line(p.X(60), top, p.X(75), cy);
        } else if (id == 4) {
            p.line(p.X(25), cy, p.X(50), top);
            p.line(p.X(50), top, p.X(75), cy);
        } else {
            p.dc.arc(p.X(25), top, p.X(75), cy + (cy - top), p.X(75), cy, p.X(25), cy);
        }
        if (id == 6 || id == 7) {   // flanged: short bars across the joints
            p.pen(p.thin() + 1);
            p.line(p.X(22), cy - p.Y(10), p.X(22), cy + p.Y(10));
            p.line(p.X(78), cy - p.Y(10), p.X(78), cy + p.Y(10));
        }
        break;
    }
    case 3: {   // 180 degree close return
        p.pipe(p.X(30), p.X(30));
        p.pen(p.thick());
        p.hollow();
        p.line(p.X(30), cy, p.X(60), cy);
        p.dc.arc(p.X(45), cy - p.Y(40), p.X(80), cy, p.X(62), cy, p.X(62), cy - p.Y(40));
        p.line(p.X(62), cy - p.Y(40), p.X(30), cy - p.Y(40));
        break;
    }
    default: break;
    }
}

// The valves worked by hand and the check valves.
void valve_symbol(Pen2& p, int id) {
    const int cx = p.W / 2, cy = p.cy();
    switch (id) {
    case 8: case 9: case 10: {   // globe valves: a bow tie with a ball in the seat
        if (id == 9) {   // angle pattern: one triangle across
            p.pipe(cx - p.X(30), cx + p.X(30));
            p.pen(p.thin() + 1);
            p.fill(kFill);
            p.poly({{cx - p.X(30), cy - p.Y(24)}, {cx, cy}, {cx - p.X(30), cy + p.Y(24)}});
            p.poly({{cx - p.X(24), cy + p.Y(34)}, {cx, cy}, {cx + p.X(24), cy + p.Y(34)}});
        } else {
            bow_tie(p, 30);
        }
        p.fill(kInk);
        p.dc.ellipse(cx - p.X(7), cy - p.Y(8), cx + p.X(7), cy + p.Y(8));
        if (id == 10) {
            p.pen(p.thin() + 1);
            p.line(cx, cy, cx + p.X(20), cy - p.Y(34));
        } else {
            hand_wheel(p, 24);
        }
        break;
    }
    case 11: bow_tie(p, 30); hand_wheel(p, 24); break;
    case 12:
        bow_tie(p, 30);
        p.fill(kFill);
        p.pen(p.thin() + 1);
        p.dc.ellipse(cx - p.X(12), cy - p.Y(13), cx + p.X(12), cy + p.Y(13));
        break;
    case 13: {   // butterfly: the disc on its shaft between two flanges
        p.pipe(cx - p.X(18), cx + p.X(18));
        p.pen(p.thin() + 1);
        p.line(cx - p.X(18), cy - p.Y(30), cx - p.X(18), cy + p.Y(30));
        p.line(cx + p.X(18), cy - p.Y(30), cx + p.X(18), cy + p.Y(30));
        p.pen(p.thick());
        p.line(cx - p.X(10), cy + p.Y(24), cx + p.X(10), cy - p.Y(24));
        p.fill(kInk);
        p.dc.ellipse(cx - p.X(4), cy - p.Y(4), cx + p.X(4), cy + p.Y(4));
        break;
    }
    case 14: case 15: case 16: {   // plug valves
        bow_tie(p, 30);
        p.fill(kInk);
        p.dc.rectangle(cx - p.X(6), cy - p.Y(10), cx + p.X(6), cy + p.Y(10));
        if (id != 14) {
            p.fill(kFill);
            p.pen(p.thin() + 1);
            p.poly({{cx - p.X(22), cy + p.Y(34)}, {cx, cy}, {cx + p.X(22), cy + p.Y(34)}});
        }
        break;
    }
    case 17: case 18: case 19: case 20: case 21: {   // stop and lift check valves
        bow_tie(p, 30, true);
        if (id <= 19) hand_wheel(p, 24);
        flow_arrow(p, cy + p.Y(38));
        break;
    }
    case 22: case 23: case 24: case 25: {   // swing and tilt-disc checks: a hinged disc
        p.pipe(cx - p.X(30), cx + p.X(30));
        p.pen(p.thin() + 1);
        p.fill(kFill);
        p.poly({{cx - p.X(30), cy - p.Y(24)}, {cx, cy}, {cx - p.X(30), cy + p.Y(24)}});
        p.fill(kInk);
        p.poly({{cx + p.X(30), cy - p.Y(24)}, {cx, cy}, {cx + p.X(30), cy + p.Y(24)}});
        p.pen(p.thick());
        const int tilt = id >= 24 ? (id == 24 ? 4 : 12) : 0;
        p.line(cx + p.X(tilt), cy - p.Y(34), cx - p.X(tilt), cy + p.Y(10));
        flow_arrow(p, cy + p.Y(38));
        break;
    }
    case 26: case 27: {   // foot valves: a check with its strainer basket
        p.pipe(cx - p.X(10), cx + p.X(30));
        p.pen(p.thin() + 1);
        p.fill(kFill);
        p.poly({{cx + p.X(30), cy - p.Y(22)}, {cx + p.X(8), cy}, {cx + p.X(30), cy + p.Y(22)}});
        p.hollow();
        p.dc.rectangle(p.X(8), cy - p.Y(26), cx - p.X(4), cy + p.Y(26));
        for (int k = 1; k < 4; ++k) p.line(p.X(8) + k * p.X(10), cy - p.Y(26), p.X(8) + k * p.X(10), cy + p.Y(26));
        if (id == 27) p.line(cx + p.X(8), cy - p.Y(30), cx + p.X(8), cy + p.Y(10));
        break;
    }
    default: break;
    }
}

// The elements that narrow or widen the flow: orifice plates, the nozzle, reducer and enlarger.
void flow_element_symbol(Pen2& p, int id) {
    const int cx = p.W / 2, cy = p.cy();
    switch (id) {
    case 28: case 29: case 50: case 51: case 52: {   // orifice plates between flanges
        p.pipe(cx, cx);
        p.pen(p.thin() + 1);
        p.line(cx - p.X(12), cy - p.Y(34), cx - p.X(12), cy + p.Y(34));
        p.line(cx + p.X(12), cy - p.Y(34), cx + p.X(12), cy + p.Y(34));
        p.fill(kFill);
        p.dc.rectangle(cx - p.X(8), cy - p.Y(30), cx + p.X(8), cy + p.Y(30));
        p.fill(kInk);
        const int plate = id == 52 ? 6 : 3;
        p.dc.rectangle(cx - p.X(plate), cy - p.Y(28), cx + p.X(plate), cy - p.Y(8));
        p.dc.rectangle(cx - p.X(plate), cy + p.Y(8), cx + p.X(plate), cy + p.Y(28));
        p.pen(p.thick());
        p.line(cx - p.X(8), cy, cx + p.X(8), cy);
        if (id == 28) {   // metering: the two pressure taps
            p.pen(p.thin());
            p.line(cx - p.X(10), cy - p.Y(30), cx - p.X(10), cy - p.Y(44));
            p.line(cx + p.X(10), cy - p.Y(30), cx + p.X(10), cy - p.Y(44));
        }
        break;
    }
    case 30: {   // nozzle: the converging cone
        p.pipe(cx - p.X(26), cx + p.X(16));
        p.pen(p.thin() + 1);
        p.fill(kFill);
        p.poly({{cx - p.X(26), cy - p.Y(30)}, {cx + p.X(16), cy - p.Y(10)}, {cx + p.X(16), cy + p.Y(10)},
                {cx - p.X(26), cy + p.Y(30)}});
        break;
    }
    case 31: case 32: {   // reducer and enlarger
        const int big = p.Y(30), small = p.Y(12);
        p.pen(p.thick());
        p.line(0, cy, cx - p.X(20), cy);
        p.line(cx + p.X(20), cy, p.W, cy);
        p.pen(p.thin() + 1);
        p.fill(kFill);
        const int lh = id == 31 ? big : small, rh = id == 31 ? small : big;
        p.poly({{cx - p.X(20), cy - lh}, {cx + p.X(20), cy - rh}, {cx + p.X(20), cy + rh}, {cx - p.X(20), cy + lh}});
        break;
    }
    default: break;
    }
}

// The tees and the pumps.
void tee_or_pump_symbol(Pen2& p, int id) {
    const int cx = p.W / 2, cy = p.cy();
    switch (id) {
    case 33: case 34: {   // tees: the run and the branch outlet
        p.pen(p.thick());
        if (id == 33) {
            p.line(0, cy, p.W, cy);
            p.pen(p.thin() + 1);
            p.line(cx, cy, cx, cy - p.Y(36));
        } else {
            p.line(0, cy, cx, cy);
            p.line(cx, cy, cx, cy - p.Y(40));
            p.pen(p.thin() + 1);
            p.line(cx, cy, p.X(85), cy);
            p.line(p.X(85), cy - p.Y(10), p.X(85), cy + p.Y(10));
        }
        p.fill(kInk);
        p.dc.ellipse(cx - p.X(5), cy - p.Y(5), cx + p.X(5), cy + p.Y(5));
        break;
    }
    case 35: case 36: {   // pumps: a casing with the discharge leaving along the pipe
        const int r = p.Y(32);
        p.pipe(cx - r, cx + r);
        p.pen(p.thin() + 1);
        p.fill(kFill);
        p.dc.ellipse(cx - r, cy - r, cx + r, cy + r);
        if (id == 35) {   // centrifugal: tangential outlet at the top and the impeller triangle
            p.dc.rectangle(cx, cy - r, cx + r + p.X(6), cy - r + p.Y(12));
            p.fill(kInk);
            p.poly({{cx - r / 2, cy - r / 2}, {cx + r / 2 + 1, cy}, {cx - r / 2, cy + r / 2}});
        } else {   // positive displacement: two lobes
            p.fill(kAccent);
            p.dc.ellipse(cx - r / 2 - 2, cy - r / 3, cx, cy + r / 3);
            p.dc.ellipse(cx, cy - r / 3, cx + r / 2 + 2, cy + r / 3);
        }
        break;
    }
    default: break;
    }
}

// The symbol of component id `id` (form 'A' entrance, 'B' exit for 37 to 39).
void symbol(Pen2& p, int id, char form) {
    const int cx = p.W / 2, cy = p.cy();
    switch (id) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: pipe_fitting_symbol(p, id); break;
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: valve_symbol(p, id); break;
    case 28: case 29: case 30: case 31: case 32: case 50: case 51: case 52: flow_element_symbol(p, id); break;
    case 33: case 34: case 35: case 36: tee_or_pump_symbol(p, id); break;
    case 37: case 38: case 39: tank(p, form == 'B', id); break;
    case 40: box_with_text(p, "K"); break;
    case 41: case 42: case 43: case 44: {   // conduits: the channel's section on the line
        p.pipe(cx - p.X(26), cx + p.X(26));
        p.pen(p.thin() + 1);
        p.fill(kWater);
        const int s = p.Y(28);
        if (id == 41) p.dc.ellipse(cx - s, cy - s, cx + s, cy + s);
        else if (id == 42) p.dc.rectangle(cx - p.X(26), cy - s, cx + p.X(26), cy + s);
        else if (id == 43) p.poly({{cx - p.X(26), cy - s}, {cx + p.X(26), cy - s}, {cx, cy + s}});
        else p.poly({{cx - p.X(28), cy - s}, {cx + p.X(28), cy - s}, {cx + p.X(14), cy + s}, {cx - p.X(14), cy + s}});
        break;
    }
    case 45: box_with_text(p, "LIB"); break;
    case 46: box_with_text(p, "LFD"); break;
    case 48: box_with_text(p, "LPD"); break;
    case 49: box_with_text(p, "LSD"); break;
    case 53: case 54: case 55: {   // control valves: a bow tie with a diaphragm actuator
        bow_tie(p, 30);
        diaphragm(p, 24);
        if (id != 53) {   // regulators: the sensing line downstream or upstream
            p.pen(p.thin());
            const int x = id == 54 ? cx + p.X(40) : cx - p.X(40);
            const int top = cy - p.Y(40);
            p.line(x, cy, x, top);
            p.line(x, top, id == 54 ? cx + p.X(16) : cx - p.X(16), top);
        }
        break;
    }
    default: box_with_text(p, "?"); break;
    }
}

struct Output {
    std::filesystem::path folder;
    bool ok = true;
    void save(const Bitmap& b, const std::string& name) {
        const std::string path = (folder / name).string();
        if (!b.save_bmp(path)) {
            std::fprintf(stderr, "gen_pictures: cannot write %s: %s\n", path.c_str(), b.error().c_str());
            ok = false;
        }
    }
};

// The four pictures of one symbol.
void write_symbol(Output& out, int id, char form, const std::string& suffix, const std::string& name) {
    {   // P&ID drawing along a horizontal pipe, and its quarter turn for a vertical pipe.
        Bitmap b(100, 90);
        {
            DC dc(b);
            Pen2 p{dc, 100, 90};
            symbol(p, id, form);
        }
        out.save(b, "DRAW" + suffix + ".BMP");
        Bitmap t(b.height(), b.width());
        for (int i = 0; i < b.width(); ++i)
            for (int j = 0; j < b.height(); ++j) t.set_pixel(j, i, b.pixel(i, j));
        out.save(t, "RDRAW" + suffix + ".BMP");
        if (suffix == "00") out.save(b, "draw00.bmp");
    }
    {   // The strip's icon: the symbol and a short name.
        Bitmap b(80, 72, rgb(246, 246, 236));
        {
            DC dc(b);
            Pen2 p{dc, 80, 54};
            symbol(p, id, form);
            label(dc, 80, 55, 11, name);
        }
        out.save(b, "ICON" + suffix + ".BMP");
    }
    {   // The library dialog's picture.
        Bitmap b(200, 150);
        {
            DC dc(b);
            Pen2 p{dc, 200, 120};
            symbol(p, id, form);
            label(dc, 200, 124, 16, name);
        }
        out.save(b, "PICT" + suffix + ".BMP");
    }
}

struct Named {
    int id;
    const char* name;
};

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_pictures", "<output folder>", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_pictures");
    Output out;
    out.folder = args.plain[0];
    std::filesystem::create_directories(out.folder);
    const Named kNames[] = {
        {0, "PIPE"},     {1, "BEND"},      {2, "MITRE"},     {3, "RETURN"},   {4, "ELL 45"},   {5, "ELL 90"},
        {6, "ELL SR"},   {7, "ELL LR"},    {8, "GLOBE"},     {9, "ANGLE"},    {10, "Y GLOBE"}, {11, "GATE"},
        {12, "BALL"},    {13, "BFLY"},     {14, "PLUG"},     {15, "PLUG 3W"}, {16, "PLUG 3A"}, {17, "STOP CHK"},
        {18, "ANG CHK"}, {19, "Y CHK"},    {20, "LIFT CHK"}, {21, "Y LIFT"},  {22, "SWING"},   {23, "SWING A"},
        {24, "TILT 5"},  {25, "TILT 15"},  {26, "FOOT"},     {27, "FOOT H"},  {28, "METER OR"}, {29, "ORIFICE"},
        {30, "NOZZLE"},  {31, "REDUCER"},  {32, "ENLARGER"}, {33, "TEE RUN"}, {34, "TEE BR"},  {35, "PUMP"},
        {36, "PD PUMP"}, {40, "CUSTOM"},   {41, "CIRC"},     {42, "RECT"},    {43, "TRI"},     {44, "TRAP"},
        {50, "BEVEL OR"}, {51, "ROUND OR"}, {52, "THICK OR"}, {53, "FCV"},    {54, "PRV"},     {55, "BPRV"},
    };
    char number[8];
    for (const Named& n : kNames) {
        std::snprintf(number, sizeof number, "%02d", n.id);
        write_symbol(out, n.id, 0, number, n.name);
    }
    for (int id = 37; id <= 39; ++id) {
        std::snprintf(number, sizeof number, "%02d", id);
        write_symbol(out, id, 'A', std::string(number) + "A", "ENTRANCE");
        write_symbol(out, id, 'B', std::string(number) + "B", "EXIT");
    }
    // Library components without a picture of their own show their kind in the strip.
    for (const Named& n : {Named{45, "LIBRARY"}, Named{46, "FLOW DEP"}, Named{48, "PARAM DEP"}, Named{49, "SIZE DEP"}}) {
        Bitmap b(80, 72, rgb(246, 246, 236));
        {
            DC dc(b);
            Pen2 p{dc, 80, 54};
            symbol(p, n.id, 0);
            label(dc, 80, 55, 11, n.name);
        }
        out.save(b, "ICON" + std::to_string(n.id) + ".BMP");
    }
    // The generic and "no picture" pictures of each prefix.
    struct Prefix {
        const char* prefix;
        int w, h;
    };
    for (const Prefix& pf : {Prefix{"PICT", 200, 150}, Prefix{"ICON", 80, 72}, Prefix{"DRAW", 100, 90}, Prefix{"RDRAW", 90, 100}}) {
        for (bool none : {false, true}) {
            Bitmap b(pf.w, pf.h);
            {
                DC dc(b);
                Pen2 p{dc, pf.w, pf.h};
                box_with_text(p, none ? "" : "?");
                if (none) {
                    p.pen(p.thin() + 1, rgb(200, 0, 0));
                    p.line(pf.w / 2 - p.X(30), p.cy() - p.Y(28), pf.w / 2 + p.X(30), p.cy() + p.Y(28));
                    p.line(pf.w / 2 - p.X(30), p.cy() + p.Y(28), pf.w / 2 + p.X(30), p.cy() - p.Y(28));
                }
            }
            out.save(b, std::string(none ? "NO" : "") + pf.prefix + (none ? "" : "GEN") + ".BMP");
        }
    }
    // The strip's scroll arrows and its blank cell.
    for (int dir : {-1, 1, 0}) {
        Bitmap b(80, 72, rgb(246, 246, 236));
        if (dir != 0) {
            DC dc(b);
            dc.select_pen(Pen{PS_SOLID, 1, kAccent});
            dc.select_brush(solid_brush(kAccent));
            if (dir < 0) dc.polygon({{14, 36}, {60, 12}, {60, 60}});
            else dc.polygon({{66, 36}, {20, 12}, {20, 60}});
        }
        out.save(b, dir < 0 ? "ICONLEFT.BMP" : dir > 0 ? "ICONRITE.BMP" : "ICONBLNK.BMP");
    }
    {   // A picture item whose file is missing.
        Bitmap b(160, 120);
        {
            DC dc(b);
            dc.select_pen(Pen{PS_SOLID, 2, rgb(160, 0, 0)});
            dc.select_brush(null_brush());
            dc.rectangle(2, 2, 158, 118);
            dc.move_to(2, 2);
            dc.line_to(158, 118);
            dc.move_to(2, 118);
            dc.line_to(158, 2);
            label(dc, 160, 48, 16, "PICTURE NOT FOUND", rgb(160, 0, 0));
        }
        out.save(b, "NOTHERE.BMP");
    }
    return out.ok ? 0 : 1;
}
