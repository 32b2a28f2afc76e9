/*
 * Maps world units of the network to screen pixels and then to device coordinates, and draws
 * through that mapping. The world conversions use the origin and zoom in ViewState, where zoom 500
 * means one pixel per world unit; to_device then adds the offsets of NetView and, on a rotated
 * page, the quarter turn. The drawing primitives expect screen coordinates, so a caller converts
 * world units first. After a zoom change update_view_sizes has to run, because ViewState holds its
 * own copies of the cell and end sizes.
 */
#include "netwin/view.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/elements.h"
#include "model/file_state.h"

NetViewRecord NetView;

void reset_net_view() { NetView = NetViewRecord{}; }

namespace {
// a * b / 500 in 64 bits (toward zero, as the 32-bit figure where it fits), held to the int range:
// a zoom far beyond any view the program makes still draws, if off the window, instead of
// wrapping round to garbage.
int scaled(int64_t a, int64_t b) {
    const int64_t v = a * b / 500;
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// At zoom 500 a cell is 50 by 45 pixels; at zoom 250 it is 25 by 22, since 22.5 is cut toward
// zero.
int cell_width() { return scaled(ViewState.zoom_x, 50); }
int cell_height() { return scaled(ViewState.zoom_y, 45); }
int end_width() { return scaled(ViewState.zoom_x, 9); }
int end_height() { return scaled(ViewState.zoom_y, 8); }

void update_view_sizes() {
    // The sizes are kept (and written to files) in 16 bits.
    auto word = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    ViewState.item_width = word(cell_width());
    ViewState.item_height = word(cell_height());
    ViewState.snap_x = word(end_width());
    ViewState.snap_y = word(end_height());
}

int world_to_screen_x(int wx) { return scaled(static_cast<int64_t>(wx) - ViewState.origin_x, ViewState.zoom_x); }
int world_to_screen_y(int wy) { return scaled(static_cast<int64_t>(wy) - ViewState.origin_y, ViewState.zoom_y); }
// Zoom 0 gives 0 instead of a division by zero. With zoom 250 and origin 100, pixel 50 is world 50
// * 500 / 250 + 100 = 200.
int screen_to_world_x(int sx) { return ViewState.zoom_x ? sx * 500 / ViewState.zoom_x + ViewState.origin_x : 0; }
int screen_to_world_y(int sy) { return ViewState.zoom_y ? sy * 500 / ViewState.zoom_y + ViewState.origin_y : 0; }

plat::Point to_device(int x, int y) {
    if (!rotated_page()) return {x + NetView.offset_x, y + NetView.offset_y};
    // With an extent of 1000 and no offsets, screen (200, 30) becomes device (30, 800): a larger x
    // lies higher on the page.
    return {y + NetView.offset_x, NetView.offset_y + NetView.print_extent_x - x};
}

namespace {
DrawingPens g_pens;
}

const DrawingPens& drawing_pens() { return g_pens; }
void make_drawing_pens() { g_pens = DrawingPens{}; }

bool view_move_to(plat::DC& dc, int x, int y) {
    plat::Point p = to_device(x, y);
    dc.move_to(p.x, p.y);
    return true;
}
bool view_move_to_point(plat::DC& dc, int32_t p) { return view_move_to(dc, point_x(p), point_y(p)); }
bool view_line_to(plat::DC& dc, int x, int y) {
    plat::Point p = to_device(x, y);
    return dc.line_to(p.x, p.y);
}
bool view_line_to_point(plat::DC& dc, int32_t p) { return view_line_to(dc, point_x(p), point_y(p)); }
bool view_text_out(plat::DC& dc, int x, int y, const char* text) {
    plat::Point p = to_device(x, y);
    return dc.text_out(p.x, p.y, text ? text : "");
}
bool view_text_out_point(plat::DC& dc, int32_t p, const char* text) {
    return view_text_out(dc, point_x(p), point_y(p), text);
}
bool view_rectangle(plat::DC& dc, int x1, int y1, int x2, int y2) {
    plat::Point a = to_device(x1, y1), b = to_device(x2, y2);
    return dc.rectangle(a.x, a.y, b.x, b.y);
}
bool view_box(plat::DC& dc, int32_t a, int32_t b) {
    int ax = point_x(a), ay = point_y(a), bx = point_x(b), by = point_y(b);
    return view_rectangle(dc, ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay);
}
bool view_ellipse(plat::DC& dc, int x1, int y1, int x2, int y2) {
    plat::Point a = to_device(x1, y1), b = to_device(x2, y2);
    return dc.ellipse(a.x, a.y, b.x, b.y);
}
void view_line(plat::DC& dc, int x1, int y1, int x2, int y2) {
    view_move_to(dc, x1, y1);
    view_line_to(dc, x2, y2);
}

namespace {
struct SavedFontState {
    int map_mode;
    unsigned align;
    plat::Font font;
};
std::vector<SavedFontState> g_font_stack;
}  // namespace

void set_drawing_font(plat::DC& dc, int height) {
    if (height >= 1) {
        SavedFontState s;
        s.map_mode = dc.set_map_mode(1);
        s.align = dc.set_text_align(0);
        plat::Font f;
        f.face = "Arial";
        f.height = -height;
        f.weight = plat::FW_NORMAL;
        // Tenths of a degree: the text turns by the same quarter turn as to_device.
        if (rotated_page()) f.escapement = f.orientation = 900;
        s.font = dc.select_font(f);
        g_font_stack.push_back(s);
        return;
    }
    // A restoring call without a matching earlier one changes nothing.
    if (g_font_stack.empty()) return;
    SavedFontState s = g_font_stack.back();
    g_font_stack.pop_back();
    if (s.map_mode) dc.set_map_mode(s.map_mode);
    dc.set_text_align(s.align);
    dc.select_font(s.font);
}

void snap_coordinate(int& c, int zoom, int origin, int step, int cell) {
    if (!pid_mode() || zoom == 0 || step == 0) return;
    int w = origin + c * 500 / zoom + step / 4;
    int q = w / step;
    // Division cuts toward zero, so -30 / 50 has to be lowered from 0 to -1 to round down left of
    // the world origin.
    if (w % step != 0 && w < 0) --q;
    w = q * step;
    c = zoom * (w - origin) / 500 + cell / 2;
}

void block_rectangle(int new_x, int new_y, int32_t& anchor, int32_t& partner) {
    // The displacement is taken before the anchor is overwritten.
    const int dx = new_x - point_x(anchor), dy = new_y - point_y(anchor);
    anchor = pack_point(static_cast<int16_t>(new_x), static_cast<int16_t>(new_y));
    partner = pack_point(static_cast<int16_t>(point_x(partner) + dx), static_cast<int16_t>(point_y(partner) + dy));
}
