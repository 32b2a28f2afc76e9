/*
 * Draws the picture parts of the network: component symbols along a branch, free text and picture
 * items, and the title strip and branch schematics of printed pages. draw_component_bitmap loads a
 * branch, divides its length into slots and places one bitmap per slot, with the bitmap_ helpers
 * deciding on mirroring and shift. Items are strings whose leading characters select their form;
 * shown_item_text and parse_picture_item take them apart for both measuring and drawing. Drawing
 * functions change the pens, brushes and fonts of the shared drawing context and set defaults
 * again before they return. Printing reuses the same code with other extents, and draw_title_block
 * leaves the font size that the schematic captions scale from.
 */
#include "netwin/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "fluids/picture_file.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

namespace {

// The list may end in a null, come back round to the head or stop at a record of kind 10, and all
// three have to end a loop.
bool is_list_end(const BRANCH* r) { return !r || r == &current_branch_head || r->kind == 10; }

// Gives 0 when the head is not of kind 10, so an unusable branch is drawn as a bare line. Pipes
// and fittings have no picture and are left out.
int count_pictures() {
    int n = 0;
    for (BRANCH* r = current_branch_head.next; current_branch_head.kind == 10 && !is_list_end(r); r = r->next)
        if (!netwin_seams().is_pipe_or_fitting(r->kind, r->component_name)) ++n;
    return n;
}

// Maps kinds that share mirroring rules to one number. For kind 200 the sub_kind is cut to its
// tens: 75 becomes 70 and stays in group 200, while 55 becomes 50 and falls to 0, which is never
// mirrored.
int component_group(const BRANCH* c) {
    int k = c->kind;
    if (k == 9994 || k == 9995 || k == 9997 || k == 9998 || k == 9999) return 300;
    if (k == 200) {
        const int tens = c->sub_kind / 10 * 10;
        return tens >= 60 && tens <= 110 ? 200 : 0;
    }
    if (k == 9996) return 1200;
    return k;
}

}  // namespace

// A failed load returns a fresh empty bitmap rather than b, so callers need only test empty().
plat::Bitmap read_picture(const std::string& win_path) {
    plat::Bitmap b;
    if (win_path.empty() || !plat::load_bitmap_file(b, win_path)) return plat::Bitmap();
    return b;
}

// Takes a tenth off every side: a cell 100 wide gives a box 80 wide starting at x + 10. With
// result code 13 the margin across the branch is dropped, so a horizontal branch gets the full
// cell height.
int symbol_box(const NetworkElement* e, int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh) {
    ox = x + w / 10;
    oy = y + h / 10;
    ow = w * 8 / 10;
    oh = h * 8 / 10;
    if (ViewState.result_code == 13) {
        if (e->kind == 1) {
            oy = y;
            oh = h;
        } else {
            ox = x;
            ow = w;
        }
    }
    return 4;
}

// Returns 1 when the picture must be mirrored along the branch. K is 1 for a horizontal branch, R
// is 1 for a reversed one, and V is 0 on a turned page. A reverse_flow of 2 takes the middle
// argument of pick whatever R is; otherwise R selects the first or the last. For group 500 on a
// reversed horizontal branch both routes give 1, and on a vertical one both give 0.
int bitmap_orientation(int K, int R, const BRANCH* c, int V) {
    if (!c) return 0;
    const int mark = c->reverse_flow;
    const int g = component_group(c);
    auto pick = [&](int r0, int m2, int r1) { return mark == 2 ? m2 : (R == 0 ? r0 : r1); };
    switch (g) {
    case 500:
    case 600:
    case 1300: return pick(0, R == 1 && K == 1, K == 1);
    case 200: return pick(0, (K == 2 && (R == 1 || V == 0)) ? 0 : 1, K == 2 && V == 1);
    case 300: return pick(0, K == 2 && R == 1 && V == 1, K == 2 && V == 1);
    case 400: return pick(0, (K == 2 && (R == 1 || V == 0)) ? 0 : 1, K == 2 && V == 1);
    case 1200: return pick(0, K == 1 || (K == 2 && R == 0 && V == 1), K == 2 && V == 1);
    default: return 0;
    }
}

// Acts only for a vertical branch on a turned page, where the mirroring across the other axis is
// decided here. The start moves to the far edge and the size changes sign, so 100 and 40 become
// 140 and -40 and the picture still covers 100 to 140.
void bitmap_placement(const BRANCH* c, int R, int& position, int& size, int V, int K) {
    if (K != 2 || V != 0 || !c) return;
    const int mark = c->reverse_flow;
    const int g = component_group(c);
    const bool valve = g == 200, pump = g == 1200;
    bool flip = false;
    if (R == 0 && mark == 2 && (valve || pump)) flip = true;
    if (R == 1 && mark == 2 && g == 300) flip = true;
    if (R == 1 && mark == 1 && (valve || g == 300 || g == 400 || pump)) flip = true;
    if (flip) {
        position += size;
        size = -size;
    }
}

// Shifts a picture so that the point 13/25 of the way across it lies on the branch line. With y =
// 100, h = 50 and centre = 130 the shift is 130 - 100 - 26 = 4, which puts that point at 104 + 26
// = 130. On a turned page there is no shift.
void bitmap_offset(int& dx, int& dy, int centre, int x, int y, int w, int h, int K) {
    dx = dy = 0;
    if (rotated_page()) return;
    if (K == 1) dy = centre - y - h * 13 / 25;
    else dx = centre - x - w * 13 / 25;
}

// Leaves the given branch loaded as the current one. S is the least number of slots the length is
// divided into, so that a few components do not stretch over the whole branch.
void draw_component_bitmap(plat::DC& dc, int S, int x1, int y1, int x2, int y2, int kind, int R, int32_t branch) {
    load_branch(branch, 0);
    const int N = count_pictures();
    const DrawingPens& pens = drawing_pens();
    // The added 1 keeps the line visible when the cells are so small that the division gives 0.
    const plat::Pen hpen{plat::PS_SOLID, cell_height() * 2 / 100 + 1, colour::black};
    const plat::Pen vpen{plat::PS_SOLID, cell_width() * 2 / 100 + 1, colour::black};
    const bool horizontal = kind == 1;
    int yc = (y1 + y2) / 2, xc = (x1 + x2) / 2;
    // The centre line is snapped to the grid, so that it meets the lines of neighbouring cells
    // after rounding.
    if (horizontal) snap_coordinate(yc, ViewState.zoom_y, ViewState.origin_y, 45, cell_height());
    else snap_coordinate(xc, ViewState.zoom_x, ViewState.origin_x, 50, cell_width());
    dc.select_pen(horizontal ? hpen : vpen);
    if (N == 0) {
        if (horizontal) view_line(dc, x1, yc, x2, yc);
        else view_line(dc, xc, y1, xc, y2);
        if (ViewState.result_code != 13) {
            dc.select_brush(plat::solid_brush(colour::black));
            if (horizontal) {
                view_rectangle(dc, x1 - 2, yc - 2, x1, yc + 2);
                view_rectangle(dc, x2, yc - 2, x2 + 2, yc + 2);
            } else {
                view_rectangle(dc, xc - 2, y1 - 2, xc + 2, y1);
                view_rectangle(dc, xc - 2, y2, xc + 2, y2 + 2);
            }
            dc.select_brush(plat::solid_brush(colour::white));
        }
        // N is also 0 for a branch of nothing but pipes and fittings. The outline is for a branch
        // with no components at all.
        if (current_branch_head.kind != 10 || is_list_end(current_branch_head.next)) {
            dc.select_pen(pens.BlackPen);
            dc.select_brush(plat::null_brush());
            if (horizontal) {
                const int d = ViewState.zoom_y * 2 / 500;
                view_rectangle(dc, x1, yc - d, x2, yc + d);
            } else {
                const int d = ViewState.zoom_x * 2 / 500;
                view_rectangle(dc, xc - d, y1, xc + d, y2);
            }
            dc.select_brush(plat::solid_brush(colour::white));
        }
        dc.select_pen(pens.BlackPen);
        return;
    }
    // Slots along the branch (a vertical branch exchanges the axes).
    int a1 = horizontal ? x1 : y1, a2 = horizontal ? x2 : y2;
    const int b1 = horizontal ? y1 : x1, b2 = horizontal ? y2 : x2;
    int s;
    // With fewer pictures than S the slots keep the width for S and the group is centred: length
    // 400, S = 4 and N = 2 give slots of 100 starting 100 in. Otherwise the N slots share the
    // whole length.
    if (N < S) {
        s = (a2 - a1) / S;
        a1 += (S * s - N * s) / 2;
    } else {
        s = (a2 - a1) / N;
    }
    // Integer division can leave a remainder: 400 over 3 slots gives 133 each and a group end at
    // 399. The closing line covers the rest.
    const int group_end = a1 + N * s;
    const int m = (b2 - b1) / 4;
    int across = b1;
    if (horizontal) snap_coordinate(across, ViewState.zoom_y, ViewState.origin_y, 45, cell_height());
    else snap_coordinate(across, ViewState.zoom_x, ViewState.origin_x, 50, cell_width());
    // Outside pid mode the middle of the cell replaces the snapped edge.
    if (!pid_mode()) across = (b1 + b2) / 2;
    const int top = across - m * 12 / 25;
    const int centre = horizontal ? yc : xc;
    if (N < S) {
        if (horizontal) {
            view_line(dc, x1, yc, a1, yc);
        } else if (R == 1) {
            // A reversed vertical branch is laid out from y2 upwards, so a distance from y1 is
            // taken off y2.
            view_line(dc, xc, y2, xc, y2 - (a1 - y1));
        } else {
            view_line(dc, xc, y1, xc, a1);
        }
    }
    // The filter is the one in count_pictures, so there are exactly N parts for the N slots.
    std::vector<BRANCH*> parts;
    for (BRANCH* r = current_branch_head.next; !is_list_end(r); r = r->next)
        if (!netwin_seams().is_pipe_or_fitting(r->kind, r->component_name)) parts.push_back(r);
    // Horizontally the order of the parts is reversed; a reversed vertical branch keeps the order
    // and mirrors the slot positions instead.
    if (R == 1 && horizontal) std::reverse(parts.begin(), parts.end());
    int slot = a1;
    for (BRANCH* c : parts) {
        const std::string file = component_picture_file(c->symbol_variant, get_ext_file_name_part(c, 2),
                                                        kPictureDrawing, c->kind, kind);
        plat::Bitmap pic = read_picture(file);
        // Slot rectangle in screen coordinates (left, top, width, height).
        int left, up, sw, sh;
        if (horizontal) {
            left = slot;
            up = top;
            sw = s;
            sh = m;
        } else {
            left = top;
            // With y1 = 0, y2 = 400 and slots of 100, the part at slot 100 starts at 400 - 100 -
            // 100 = 200 and reaches down to 300.
            up = R == 1 ? y2 - (slot - y1) - s : slot;
            sw = m;
            sh = s;
        }
        // A missing picture leaves its slot blank. The slot is still used up, and the shut cross
        // is still drawn.
        if (!pic.empty()) {
            int dx = 0, dy = 0;
            if (!rotated_page()) {
                bitmap_offset(dx, dy, centre, left, up, sw, sh, kind);
                int px = left + dx, py = up + dy, pw = sw, ph = sh;
                if (horizontal) {
                    // Mirroring starts at the far edge with a negative size. The shift needs no
                    // repeating there, since bitmap_offset moves a horizontal branch's pictures in
                    // y only and a vertical one's in x only.
                    if (bitmap_orientation(kind, R, c, 1) == 1) {
                        px = left + sw;
                        pw = -sw;
                    }
                } else if (bitmap_orientation(kind, R, c, 1) != 0) {
                    py = up + sh;
                    ph = -sh;
                }
                if (!horizontal) bitmap_placement(c, R, px, pw, 1, kind);
                plat::Point d = to_device(px, py);
                dc.draw_bitmap(pic, d.x, d.y, pw, ph);
            } else {
                // On a turned page the picture is placed in device units.
                const int o = bitmap_orientation(kind, R, c, 0);
                // The axes change places: device x comes from the screen's y, and device y is
                // counted back from print_extent_x. With extent 1000, left 200, sw 100 and no
                // offset, both forms cover 700 to 800, the mirrored one from 800 with height -100.
                int dx0 = NetView.offset_x + up, dw = sh;
                int dy0 = o == 0 ? NetView.offset_y + NetView.print_extent_x - left - sw
                                 : NetView.offset_y + NetView.print_extent_x - left;
                int dh = o == 0 ? sw : -sw;
                if (!horizontal) bitmap_placement(c, R, dx0, dw, 0, kind);
                dc.draw_bitmap(pic, dx0, dy0, dw, dh);
            }
        }
        // Any opening below 100 counts as shut, so a partly open component gets the cross too. For
        // kinds 1200 and 9996 a parameter 125 of zero does the same.
        const bool shut = c->opening < 100.0 ||
                          ((c->kind == 1200 || c->kind == 9996) && get_param(c, 125) == 0.0);
        if (shut) {
            dc.select_pen(pens.RedPen);
            view_line(dc, left + sw / 10, up + sh / 10, left + 9 * sw / 10, up + 9 * sh / 10);
            view_line(dc, left + sw / 10, up + 9 * sh / 10, left + 9 * sw / 10, up + sh / 10);
        }
        slot += s;
    }
    // A cross may have left the red pen selected, so the line pen is chosen again before the
    // closing line.
    dc.select_pen(horizontal ? hpen : vpen);
    if (horizontal) view_line(dc, group_end, yc, x2, yc);
    else if (R == 1) view_line(dc, xc, y2 - (group_end - y1), xc, y1);
    else view_line(dc, xc, group_end, xc, y2);
    dc.select_pen(pens.BlackPen);
}

// ---------------- items ----------------

bool is_picture_item(const char* text) { return text && text[0] == '~' && text[1] == '^'; }

// Strips the control characters. "~|=Hello|x" gives "Hello", "~~a~b~text" gives "text" and
// "~a~text~b" gives "text". A text without a leading '~' comes back whole, including any "|" in
// it.
std::string shown_item_text(const char* text) {
    if (!text) return {};
    std::string t = text;
    if (t.empty() || t[0] != '~') return t;
    // A link follows the first "|" after the second character.
    const size_t bar = t.find('|', 2);
    if (bar != std::string::npos) t = t.substr(0, bar);
    if (t.size() >= 2 && (t[1] == '|' || t[1] == '&')) return t.size() > 3 ? t.substr(3) : std::string();
    if (t.size() >= 2 && t[1] == '~') {
        const size_t i = t.find('~', 2);
        if (i == std::string::npos) return t.substr(2);
        const size_t j = t.find('~', i + 1);
        return j == std::string::npos ? t.substr(i + 1) : t.substr(j + 1);
    }
    const size_t second = t.find('~', 1);
    if (second == std::string::npos) return t;
    const size_t third = t.find('~', second + 1);
    return t.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
}

namespace {

// The parts of a picture item; ok stays false until both separators have been found, and the sizes
// and file name mean nothing before that.
struct PictureItem {
    char mode = 0;
    int width = 0, height = 0;
    std::string file;
    bool ok = false;
};

// "~^Y120~80~PUMP|x" gives mode Y, width 120, height 80 and file PUMP. Testing text[2] first keeps
// text + 3 from running past the end of a two-character item.
PictureItem parse_picture_item(const char* text) {
    PictureItem p;
    if (!is_picture_item(text) || !text[2]) return p;
    p.mode = text[2];
    std::string rest = text + 3;
    const size_t bar = rest.find('|');
    if (bar != std::string::npos) rest = rest.substr(0, bar);
    const size_t t1 = rest.find('~');
    if (t1 == std::string::npos) return p;
    const size_t t2 = rest.find('~', t1 + 1);
    if (t2 == std::string::npos) return p;
    p.width = std::atoi(rest.substr(0, t1).c_str());
    p.height = std::atoi(rest.substr(t1 + 1, t2 - t1 - 1).c_str());
    p.file = rest.substr(t2 + 1);
    p.ok = true;
    return p;
}

// A name typed or browsed by the user is tried as it stands for reading; only a bare name is
// joined to the program's folders.
bool picture_exists(const std::string& path) { return !path.empty() && plat::file_exists(path); }

}  // namespace

// Tries the name, the name with .BMP, then the install folder and its BITMAPS folder, and falls
// back to a fixed picture. An empty result means that this one is absent too. The paths are joined
// by plain concatenation, so install_folder has to end in a separator.
std::string item_picture_file(const std::string& name) {
    const std::string I = plat::install_folder();
    if (!name.empty()) {
        if (picture_exists(name)) return name;
        if (picture_exists(name + ".BMP")) return name + ".BMP";
        if (plat::is_bare_file_name(name)) {
            if (auto p = plat::checked_join(I, name + ".BMP"); p && picture_exists(*p)) return *p;
            if (auto p = plat::checked_join(I + "BITMAPS", name + ".BMP"); p && picture_exists(*p)) return *p;
        }
    }
    const std::string fallback = I + "BITMAPS\\NOTHERE.BMP";
    return picture_exists(fallback) ? fallback : std::string();
}

// Text is measured in the font selected in dc, so the caller must select the drawing font first;
// size matters for picture items alone. Null or empty text measures 0 by 0.
void measure_item_text(int& width, int& height, plat::DC& dc, const char* text, int size) {
    width = height = 0;
    if (!text || !*text) return;
    if (is_picture_item(text)) {
        const PictureItem p = parse_picture_item(text);
        if (!p.ok) {
            // A picture item that cannot be parsed still gets an area, 50 by 45 at a zoom of 500.
            width = ViewState.zoom_x * 50 / 500;
            height = ViewState.zoom_y * 45 / 500;
            return;
        }
        // A picture has its stored size at size 500 and zoom 500. At size 100 a width of 200
        // becomes 200 * 100 / 500 = 40.
        width = p.width * size / 500 * ViewState.zoom_x / 500;
        height = ViewState.zoom_y * (p.height * size / 500) / 500;
        return;
    }
    const std::string shown = shown_item_text(text);
    const plat::Size w = dc.text_extent("W");
    size_t start = 0;
    int lines = 0;
    while (true) {
        const size_t end = shown.find("\r\n", start);
        const std::string line = shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const plat::Size s = dc.text_extent(line);
        if (s.cx > width) width = s.cx;
        ++lines;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // The line step is 5/4 of the height of W, the same as in draw_item: three lines of 16 give
    // 60. Empty lines count too.
    height = lines * w.cy * 5 / 4;
    if (text[0] == '~' && text[1] == '&') {
        width += w.cx / 4;
        height += w.cy / 8;
    }
}

// Called once per pass: pictures are drawn in pass 1 and texts in pass 0. The extents and the
// anchor are kept in the element's view record.
void draw_item(NetworkElement* e, int pass, plat::DC& dc, int x, int y) {
    const char* text = e->texts[0];
    ElementView& v = element_view(e);
    const DrawingPens& pens = drawing_pens();
    const int size = item_size(e) > 0 ? item_size(e) : 100;
    if (is_picture_item(text)) {
        if (pass != 1) return;
        const PictureItem p = parse_picture_item(text);
        if (!p.ok) return;
        const int width = p.width * size / 500 * ViewState.zoom_x / 500;
        const int height = p.height * size / 500 * ViewState.zoom_y / 500;
        v.extent_w = width;
        v.extent_h = height;
        v.symbol_anchor = pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y));
        const std::string file = item_picture_file(p.file);
        if (file.empty()) return;
        const bool framed = p.mode == 'Y' || p.mode == 'y' || p.mode == 'T' || p.mode == 't';
        if (framed) {
            dc.select_pen(p.mode == 'Y' || p.mode == 'y' ? pens.HeavyPen : pens.BlueWidePen);
            dc.select_brush(plat::null_brush());
            view_rectangle(dc, x, y, x + width, y + height);
            dc.select_brush(plat::solid_brush(colour::white));
            dc.select_pen(pens.BlackPen);
        }
        plat::Bitmap pic = read_picture(file);
        if (pic.empty()) return;
        // The frame needs room, so a framed picture 100 wide is drawn 92 wide from x + 2 to x +
        // 94.
        const int in = framed ? 2 : 0, less = framed ? 8 : 0;
        if (!rotated_page()) {
            plat::Point d = to_device(x + in, y + in);
            dc.draw_bitmap(pic, d.x, d.y, width - less, height - less);
        } else {
            // A turned page needs width and height exchanged, so pixel (i, j) is copied to (j, i)
            // and the target sizes change places as well.
            plat::Bitmap turned(pic.height(), pic.width());
            for (int i = 0; i < pic.width(); ++i)
                for (int j = 0; j < pic.height(); ++j) turned.set_pixel(j, i, pic.pixel(i, j));
            plat::Point a = to_device(x + in, y + in + height - less);
            dc.draw_bitmap(turned, a.x, a.y - (width - less), height - less, width - less);
        }
        return;
    }
    if (pass != 0) return;
    const bool screen_only = text[0] == '~' && text[1] == '~';
    // Size 100 at zoom 500 gives 100 * 500 * 12 / 50000 = 12. At zoom 40 the result is 0, and a
    // text that small is not drawn.
    const int font = size * ViewState.zoom_x * 12 / 50000;
    if (font < 1) return;
    set_drawing_font(dc, font);
    // On screen the extent is measured once and kept, so a change of text, size or zoom shows only
    // after extent_w has gone back to 0. On paper it is measured at each draw.
    if (v.extent_w == 0 || printing()) measure_item_text(v.extent_w, v.extent_h, dc, text, size);
    v.symbol_anchor = pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y));
    // Items starting with "~~" appear on screen only. The font and the extents are reset here too,
    // since this return skips the end of the function.
    if (printing() && screen_only) {
        set_drawing_font(dc, 0);
        if (printing()) v.extent_w = v.extent_h = 0;
        return;
    }
    // The white background hides what lies beneath the text. It is left out for a selected item in
    // block mode 3.
    if (!(ViewState.BlockMode == 3 && e->selection_mark() > 0)) {
        dc.select_brush(plat::solid_brush(colour::white));
        dc.select_pen(plat::Pen{plat::PS_SOLID, 1, colour::white});
        view_rectangle(dc, x, y, x + v.extent_w, y + v.extent_h);
    }
    plat::Color c = colour::black;
    if (text[0] == '~') {
        // The colour character counts from '0' through the twenty colours of the default system
        // palette ('=' is red, '?' yellow, 'B' cyan).
        const int index = text[1] == '|' || text[1] == '&' ? static_cast<unsigned char>(text[2]) - '0' : -1;
        if (index >= 0 && index < 20) {
            static const plat::Color kPalette[] = {
                plat::rgb(0, 0, 0),       plat::rgb(128, 0, 0),     plat::rgb(0, 128, 0),     plat::rgb(128, 128, 0),
                plat::rgb(0, 0, 128),     plat::rgb(128, 0, 128),   plat::rgb(0, 128, 128),   plat::rgb(192, 192, 192),
                plat::rgb(192, 220, 192), plat::rgb(166, 202, 240), plat::rgb(255, 251, 240), plat::rgb(160, 160, 164),
                plat::rgb(128, 128, 128), plat::rgb(255, 0, 0),     plat::rgb(0, 255, 0),     plat::rgb(255, 255, 0),
                plat::rgb(0, 0, 255),     plat::rgb(255, 0, 255),   plat::rgb(0, 255, 255),   plat::rgb(255, 255, 255)};
            c = kPalette[index];
        } else {
            // Blue is for items with a leading '~' but no colour character, and for a colour
            // character outside '0' to 'C'.
            c = colour::blue;
        }
    }
    dc.set_text_color(c);
    dc.set_bk_mode(plat::TRANSPARENT);
    const std::string shown = shown_item_text(text);
    int tx = x, ty = y;
    if (text[0] == '~' && text[1] == '&') {
        const plat::Size w = dc.text_extent("W");
        dc.select_pen(pens.BlackPen);
        dc.select_brush(plat::null_brush());
        view_rectangle(dc, x, y, x + w.cx / 4 + v.extent_w, y + w.cy / 8 + v.extent_h);
        dc.select_brush(plat::solid_brush(colour::white));
        tx = x + w.cx / 4;
        ty = y + w.cy / 4;
    }
    const int line_h = dc.text_extent("W").cy * 5 / 4;
    size_t start = 0;
    while (true) {
        const size_t end = shown.find("\r\n", start);
        const std::string line = shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        view_text_out(dc, tx, ty, line.c_str());
        if (end == std::string::npos) break;
        start = end + 2;
        ty += line_h;
    }
    dc.set_bk_mode(plat::OPAQUE);
    dc.set_text_color(colour::black);
    dc.select_pen(pens.BlackPen);
    set_drawing_font(dc, 0);
    // Print extents do not fit the screen, so zero makes the next screen paint measure again.
    if (printing()) v.extent_w = v.extent_h = 0;
}

// ---------------- printed pages ----------------

void draw_title_block(int F, int G, plat::DC& dc) {
    const int W = NetView.print_extent_x, H = NetView.print_extent_y;
    const int x0 = NetView.offset_x, y0 = NetView.offset_y;
    const plat::Pen white10{plat::PS_SOLID, 10, colour::white};
    const plat::Pen black10{plat::PS_SOLID, 10, colour::black};
    dc.select_brush(plat::solid_brush(colour::white));
    // An upright page's frame and title line sit inside its margins, like the drawing.
    const int dx = F == 1 || G != 0 ? x0 : 0, dy = F == 1 || G != 0 ? y0 : 0;
    if (F == 1) {
        dc.select_pen(black10);
        dc.select_brush(plat::null_brush());
        dc.rectangle(dx + 4, dy + 5, dx + W - 8, dy + H / 29 * 30 - 10);
        dc.move_to(dx + 4, dy + H);
        dc.line_to(dx + W - 8, dy + H);
    } else if (G == 0) {
        // White boxes cover whatever the drawing left in the margins. They must come before the
        // black frame, which they would otherwise paint over.
        dc.select_pen(white10);
        dc.rectangle(0, 0, x0 + 5, 2 * y0 + W);
        dc.rectangle(x0 + H, 0, 4 * x0 + H, 4 * y0 + W);
        dc.rectangle(0, 0, 2 * x0 + H, y0 + 8);
        dc.rectangle(0, y0 + W, 4 * x0 + H, 4 * y0 + W);
        dc.select_pen(black10);
        dc.select_brush(plat::null_brush());
        dc.rectangle(4, H, W - 8, H / 19 * 20);
        dc.move_to(x0 + 5, y0 + 8);
        dc.line_to(x0 + H, y0 + 8);
        dc.line_to(x0 + H, y0 + W - 4);
        dc.line_to(x0 + 5, y0 + W - 4);
        dc.line_to(x0 + 5, y0 + 8);
    } else {
        // With G set on a page that is not upright only the frame is drawn, with no title line,
        // and TitleFontSize is left alone.
        dc.select_pen(black10);
        dc.select_brush(plat::null_brush());
        dc.rectangle(dx + 4, dy + 5, dx + W - 8, dy + H / 19 * 20);
        dc.select_pen(drawing_pens().BlackPen);
        dc.select_brush(plat::solid_brush(colour::white));
        return;
    }
    dc.select_brush(plat::solid_brush(colour::white));
    const std::string title = "PVN4, Version 4";
    const int B = F == 1 ? W : H;
    int size = 75;
    NetWindow.TitleFontSize = 75;
    plat::Font f;
    f.face = "Arial";
    bool fitted = false;
    // Looks for a text height between B / 40 and B / 35, so 70 to 80 for B = 2800, shrinking by
    // 0.9 and growing by 1.2. The limit on tries is needed because the steps can jump back and
    // forth over that band, and because sizes 1 to 4 times 1.2 truncate to themselves.
    for (int tries = 0; tries < 1000; ++tries) {
        f.height = -(size * 50 / 40);
        dc.select_font(f);
        const int t = dc.text_extent(title).cy;
        if (B / 35 < t) size = static_cast<int>(size * 0.9);
        else if (t < B / 40) size = static_cast<int>(size * 1.2);
        else {
            fitted = true;
            break;
        }
        if (size < 1) size = 1;
    }
    // Kept after the call because print_branch_schematics derives its caption font from it.
    NetWindow.TitleFontSize = size;
    if (!fitted) {
        f.height = -NetWindow.TitleFontSize;
        dc.select_font(f);
    }
    dc.select_pen(drawing_pens().BlackPen);
    const int t = dc.text_extent(title).cy;
    // Centres the line in the strip below the drawing: an upright page with H = 3000 and t = 70
    // gives 3000 + (100 - 70) / 2 = 3015.
    const int ty = F == 1 ? H + (H / 30 - t) / 2 : H + (H / 20 - t) / 2;
    dc.set_bk_mode(plat::TRANSPARENT);
    dc.text_out(dx + 20, dy + ty, title);
    char stamp[64] = "";
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
    dc.text_out(dx + W - 20 - dc.text_extent(stamp).cx, dy + ty, stamp);
    std::string name = netwin_seams().document_name();
    if (!name.empty()) {
        std::string shown = name;
        // A name wider than half the page loses characters from the front, so its end, with the
        // file name, stays readable.
        for (size_t cut = 1; dc.text_extent(shown).cx > W / 2 && cut < name.size(); ++cut)
            shown = "..." + name.substr(cut);
        dc.text_out(dx + (W - dc.text_extent(shown).cx) / 2, dy + ty, shown);
    }
    dc.set_bk_mode(plat::OPAQUE);
}

// Prints as many branches as fit and returns with MorePages at 1 when some are left.
// SchematicsPrinted carries the position from page to page, so it has to be 0 before the first
// page and untouched between pages.
void print_branch_schematics(plat::DC& dc) {
    const int W = NetView.print_extent_x, H = NetView.print_extent_y;
    const int cw = cell_width(), ch = cell_height();
    if (cw <= 0 || ch <= 0) return;
    int y = ch / 2;
    const int per_row = W / cw - 2 > 0 ? W / cw - 2 : 1;
    int counted = 0;
    NetWindow.MorePages = 0;
    int n = 1;
    for (; n < 9000; ++n) {
        NetworkElement* e = find_element(n, 0);
        if (!e || e->kind > 2) continue;
        ++counted;
        // Branches printed on earlier pages are counted but passed over, which works only while
        // the element numbering stays the same during the print.
        if (counted <= NetWindow.SchematicsPrinted) continue;
        load_branch(n, 0);
        int comps = 0;
        for (BRANCH* r = current_branch_head.next; !is_list_end(r); r = r->next) ++comps;
        // Rounds up: 7 components at 3 per row give 9 / 3 = 3 rows. Pipes and fittings count here,
        // unlike in count_pictures.
        const int rows = (comps + per_row - 1) / per_row;
        // The test comes before anything is drawn and before SchematicsPrinted goes up, so the
        // branch that does not fit begins the next page whole.
        if (y + ch / 2 + rows * ch > H) {
            NetWindow.MorePages = 1;
            return;
        }
        plat::Font f;
        f.face = "Arial";
        f.height = -(NetWindow.TitleFontSize * 2 / 3 * 50 / 40);
        dc.select_font(f);
        char text[32];
        std::snprintf(text, sizeof text, "Branch %d", n);
        const plat::Point at = to_device(cw / 2, y);
        dc.text_out(at.x, at.y, text);
        y += ch / 2;
        SchematicState.print_width = W;
        paint_branch_schematic(y, dc);
        // print_width is shared state, so it goes back to 0 as soon as the schematic is done.
        SchematicState.print_width = 0;
        y += ch;
        ++NetWindow.SchematicsPrinted;
    }
}
