/*
 * Turns the two ends of a connecting line and the sides they leave from into a path of seven
 * points: end, stub, three bends, stub, end. Drawing and picking both go through line_sides and
 * route, so a stored line is picked where it is painted. route asks route_connecting_line, which
 * starts from default_bends and lets one LineBends rule per pair of sides move the turn; a pair
 * without a rule is tried again from the other end. Points travel as two 16-bit coordinates packed
 * in an int32_t.
 */
#include "netwin/connecting_lines.h"

#include <cstdlib>

#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/element_draw.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"

namespace {

int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// The point off an end along its side, by the stub length and the style's position.
int32_t stub_point(int32_t p, int side, int style) {
    const int w = cell_width(), h = cell_height();
    int x = point_x(p), y = point_y(p);
    const int ax = symbol_side_offset(w, style), ay = symbol_side_offset(h, style);
    // Sides count 1 left, 2 top, 3 right, 4 bottom. With a cell 40 wide, side 1 at x 100 gives a
    // stub at x 90, and the style offset shifts it along the side. Side 0 leaves the stub on the
    // end itself.
    switch (side) {
    case 1: x -= w / 4; y += ay; break;
    case 2: y -= h / 4; x += ax; break;
    case 3: x += w / 4; y += ay; break;
    case 4: y += h / 4; x += ax; break;
    default: break;
    }
    return pk(x, y);
}

void endpoints(NetworkElement* e, int32_t& p, int32_t& q) {
    p = pk(world_to_screen_x(e->x), world_to_screen_y(e->y));
    q = pk(world_to_screen_x(point_x(e->end_points[0])), world_to_screen_y(point_y(e->end_points[0])));
}

struct Route {
    int32_t s1, s2, r1, r2, r3;
};

Route route(int32_t p, int32_t q, int side1, int side2, int style, bool head) {
    Route r{};
    r.s1 = head ? p : stub_point(p, side1, style);
    r.s2 = head ? q : stub_point(q, side2, style);
    if (!route_connecting_line(p, q, r.s1, r.s2, side1, side2, r.r1, r.r2, r.r3, style)) {
        // Neither direction may have a rule (an end whose side is not known): the other end's
        // default shape then stands, never points left over from another line.
        int32_t a = 0, b = 0, c = 0;
        route_connecting_line(q, p, r.s2, r.s1, side2, side1, a, b, c, style);
        // The swapped call lists its bends from q to p, so they are stored back to front. Sides 3
        // and 1 have no rule as 31 but run as 13, and c is then the bend nearest p.
        r.r1 = c;
        r.r2 = b;
        r.r3 = a;
    }
    return r;
}

// A stored line's sides. A file written by another program may leave them out (0): such a side
// is the leg that holds the line at that end, found among the legs of the elements the line
// joins by which end of the line lies nearer that leg's end. Without it the line would have no
// stubs and no rule to route it by.
void line_sides(NetworkElement* e, int& side1, int& side2) {
    side1 = line_start_side(e);
    side2 = line_end_side(e);
    if (side1 > 0 && side2 > 0) return;
    // Ends of legs 1 to 4, as offsets from the element's x and y in world units.
    static const int kLegX[4] = {0, 25, 50, 25}, kLegY[4] = {22, 0, 22, 45};
    const int sx = e->x, sy = e->y, ex = point_x(e->end_points[0]), ey = point_y(e->end_points[0]);
    int found1 = 0, found2 = 0, best1 = 0, best2 = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t link = e->links[i];
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || e->links[j] == link;
        const NetworkElement* joined = link > 0 && !seen ? find_element_by_number(link) : nullptr;
        if (!joined || joined->kind >= 8) continue;
        for (int leg = 1; leg <= 4; ++leg) {
            if (joined->links[leg - 1] != e->number) continue;
            const int wx = joined->x + kLegX[leg - 1], wy = joined->y + kLegY[leg - 1];
            const int d1 = std::abs(wx - sx) + std::abs(wy - sy), d2 = std::abs(wx - ex) + std::abs(wy - ey);
            // Distances are the x and y differences added up. A leg end at (50, 22) and a line
            // from (52, 22) to (200, 22) give d1 = 2 and d2 = 148, so the leg belongs to the first
            // end. A tie goes to the first end, and a nearer leg replaces an earlier find.
            if (d1 <= d2 && (!found1 || d1 < best1)) {
                found1 = leg;
                best1 = d1;
            } else if (d2 < d1 && (!found2 || d2 < best2)) {
                found2 = leg;
                best2 = d2;
            }
        }
    }
    // A stored side is kept; only one that is 0 or below takes the find, which is still 0 when no
    // leg held the line.
    if (side1 <= 0) side1 = found1;
    if (side2 <= 0) side2 = found2;
}

// The bend points of a line between its two stubs, from where the second end lies from the
// first. Each pair of sides has its rule, which moves the bend from the default shape.
struct LineBends {
    int w, h;
    int s1x, s1y, s2x, s2y;
    bool level_x, right, not_right, near_right, near_left;
    bool level_y, below, not_below, near_below, near_above;
    int mx = 0, my = 0;
    int shape = 1;

    // Shape 1 turns on the column mx, shape 2 on the row my, so the stretches between the stubs
    // run level or upright. Stubs (100, 50) and (180, 90) with shape 1, mx 140 and my 90 give
    // (140, 50), (140, 90) and (140, 90).
    void write(int32_t& R1, int32_t& R2, int32_t& R3) const {
        if (shape == 1) {
            R1 = pk(mx, s1y);
            R2 = pk(mx, my);
            R3 = pk(mx, s2y);
        } else {
            R1 = pk(s1x, my);
            R2 = pk(mx, my);
            R3 = pk(s2x, my);
        }
    }

    // The turn goes to the stub of the end further left, so that the line passes outside both
    // elements. Ends at about the same height are joined by a row one cell below instead.
    void left_to_left() {
        if (not_right) {
            mx = s2x;
            if (level_y) { my = s1y + h; shape = 2; } else my = s1y;
        } else {
            mx = s1x;
            if (level_y) { my = s2y + h; shape = 2; } else my = s2y;
        }
    }

    void left_to_right() {
        if (right) shape = 2;
        if (near_right && near_above) { mx = s1x; my = s2y - h; }
        if (near_right && near_below) { mx = s1x; my = s2y + h; }
        if (level_x) { mx = s1x; my = (s1y + s2y) / 2; shape = 2; }
    }

    // The tests overlap and a later one overwrites an earlier one, so their order is part of the
    // rule.
    void left_to_bottom() {
        if (not_right && not_below) { mx = s2x; my = s1y; }
        if (right) {
            mx = s1x; my = s2y; shape = 2;
            if (std::abs(s1y - s2y) < h) my = s2y + h;
        }
        if (level_y && s2y > s1y) {
            my = s1y + h; shape = 2;
            if (not_right) mx = s1x;
        }
        // With 40 by 40 cells, no style offset and the second end 100 right and 30 above, the test
        // for right has set the row s2y + h; this one puts it back to s2y and moves mx to s2x - w.
        if (near_above) {
            shape = 2;
            if (not_right) { mx = s2x; my = s1y; } else { mx = s2x - w; my = s2y; }
        }
        if (near_below) {
            if (not_right) my = s1y; else { mx = s2x; my = s2y; }
        }
        if (level_x) {
            if (not_below) mx = s2x - s1x < w / 4 ? s2x : s1x;
            else mx = s1x - w;
        }
        if (near_right) mx = s1x;
    }

    void top_to_left() {
        if (near_below) {
            my = s2y;
            if (not_right) mx = s2x;
        }
        if (not_right) {
            if (not_below) {
                if (level_x) mx = s2x - s1x > w ? s2x - w : (s2x - s1x < w / 4 ? s1x : s2x);
                else mx = s2x;
                my = s1y;
            }
            if (level_y) { my = s2y - h; shape = 2; }
            if (below && !near_below) mx = std::abs(s1x - s2x) < w / 4 ? s2x - w : s2x;
        }
        if (right && not_below) { mx = s1x; my = s2y; }
        if ((near_right && below) || level_x) {
            if (s1x - s2x > w) { mx = s1x - w; my = s2y; }
            else if (s2x - s1x > w) { mx = s1x + w; my = s2y; }
        }
    }

    void top_to_top() {
        if (level_y) { my = s1y; shape = 2; }
        if (level_x) mx = s1x + w;
        // A neighbour about one cell away gets a single corner: when it lies below, the line
        // crosses at the first stub's height and then drops, otherwise it crosses at the second
        // stub's height.
        if (near_right) {
            my = s2y;
            if (below) { mx = s2x; my = s1y; } else { mx = s1x; my = s2y; }
        }
        if (near_left) {
            if (below) { mx = s2x; my = s1y; } else { mx = s1x; my = s2y; }
        }
    }

    void top_to_right() {
        if (below) {
            if (not_right) my = s1y;
            if (right || level_x) { mx = s2x; my = s1y; }
        }
        if (not_below && not_right) {
            if (!level_y) mx = s1x;
            if (level_x) { mx = s2x; my = s1y; }
        }
        if (not_below && right) {
            mx = s2x;
            if (!near_above && std::abs(s1x - s2x) > 3 * w / 2) shape = 2;
        }
        if (level_y) {
            // Stubs within a quarter cell of each other use the upper one's height, others a row
            // one cell above the first: with h 40 and s1y 90, s2y 95 gives 90 and s2y 110 gives
            // 50.
            my = std::abs(s1y - s2y) < h / 4 ? (s1y < s2y ? s1y : s2y) : s1y - h;
            if (right) mx = s2x;
            shape = 2;
        }
        if (level_x && below) mx = s1x + w;
    }

    void top_to_bottom() {
        if ((near_right && below) || (near_left && below)) my = s2y;
    }

    void right_to_right() {
        if (right) { mx = s2x; my = s2y; } else { mx = s1x; my = s2y; }
        if (level_y) { my = s1y - h; shape = 2; }
    }

    void right_to_bottom() {
        if (not_below) {
            if (not_right) shape = 2; else { my = s1y; mx = s2x; }
        }
        if (below) { shape = 2; my = s2y; }
        if (level_y) {
            if (right) {
                mx = s1x;
                if (s1y < s2y) { my = s1y + h; shape = 2; }
            } else {
                my = s1y + h; mx = s1x; shape = 2;
            }
        }
        // Overrides the shape chosen above. When the second end is not below, the turn goes to the
        // stub further right, with two pixels of play: s1x 100 turns at 100 for s2x 97, but at 98
        // for s2x 98.
        if (level_x || near_right) {
            shape = 1;
            if (below) {
                my = s1y;
                if (level_x) mx = s2x + w;
            } else if (s2x - s1x < -2) {
                mx = s1x; my = s2y;
            } else {
                mx = s2x; my = s1y;
            }
        }
    }

    void bottom_to_bottom() {
        if (level_x) mx = s1x + w;
        if (not_below) {
            my = s2y + h;
            if (near_right || near_left) mx = s2x;
        }
        // This comes last because level ends also count as not_below: its row at the second stub
        // must replace the one a cell lower set above.
        if (level_y) { my = s2y; shape = 2; }
    }
};

LineBends default_bends(int32_t P, int32_t Q, int32_t S1, int32_t S2, int style) {
    const int w = cell_width(), h = cell_height();
    const int px = point_x(P), py = point_y(P), qx = point_x(Q), qy = point_y(Q);
    const int s1x = point_x(S1), s1y = point_y(S1), s2x = point_x(S2), s2y = point_y(S2);
    const int dx = qx - px, dy = qy - py;
    // The flags compare the ends P and Q, not the stubs, and y grows downwards. With w 40, dx 10
    // is level_x and not_right, dx 30 is right and near_right, dx 70 is right only, and dx -30 is
    // not_right and near_left.
    const bool level_x = std::abs(dx) < w / 2;
    const bool right = dx >= w / 2 && !level_x;
    const bool not_right = !right;
    const bool near_right = w / 2 <= dx && dx < 3 * w / 2;
    const bool near_left = w / 2 <= -dx && -dx < 3 * w / 2;
    const bool level_y = std::abs(dy) < h / 2;
    const bool below = dy >= h / 2 && !level_y;
    const bool not_below = !below;
    const bool near_below = h / 2 <= dy && dy < 3 * h / 2;
    const bool near_above = h / 2 <= -dy && -dy < 3 * h / 2;
    LineBends b{w, h, s1x, s1y, s2x, s2y, level_x, right, not_right, near_right, near_left,
                level_y, below, not_below, near_below, near_above};

    b.mx = std::abs(s1x - s2x) < w / 4 ? s1x : (s1x + s2x) / 2 + symbol_side_offset(w, style);
    b.my = std::abs(s1y - s2y) < h / 4 ? s1y : (s1y + s2y) / 2 + symbol_side_offset(h, style);
    if (std::abs(px - qx) <= w) b.mx = s1x;
    if (std::abs(py - qy) <= h) b.my = s2y;
    return b;
}

}  // namespace

int route_connecting_line(int32_t P, int32_t Q, int32_t S1, int32_t S2, int side1, int side2, int32_t& R1,
                          int32_t& R2, int32_t& R3, int style) {
    LineBends b = default_bends(P, Q, S1, S2, style);
    // The default shape is in place before any rule runs: a pair without a rule answers 0 with
    // it, so that the caller never draws through points the routing did not set.
    b.write(R1, R2, R3);
    // Stubs closer than a cell width keep the default shape, and the 1 stops route from trying the
    // other direction.
    if (std::abs(b.s1x - b.s2x) + std::abs(b.s1y - b.s2y) < b.w) return 1;

    // Sides 3 and 4 give 34. Pairs are listed with the smaller side first; 31, or a pair with a
    // side 0, falls to the default and answers 0.
    const int pair = side1 * 10 + side2;
    switch (pair) {
    case 11: b.left_to_left(); break;
    case 13: b.left_to_right(); break;
    case 14: b.left_to_bottom(); break;
    case 21: b.top_to_left(); break;
    case 22: b.top_to_top(); break;
    case 23: b.top_to_right(); break;
    case 24: b.top_to_bottom(); break;
    case 33: b.right_to_right(); break;
    case 34: b.right_to_bottom(); break;
    case 44: b.bottom_to_bottom(); break;
    default:
        return 0;
    }
    b.write(R1, R2, R3);
    return 1;
}

void draw_connecting_lines(plat::DC& dc, NetworkElement* e, int32_t p, int32_t q, int use_style) {
    const bool head = e == &Network.first && NetWindow.LineStarted;
    int side1 = 0, side2 = 0;
    if (head) {
        side1 = line_start_side(e);
        side2 = line_end_side(e);
        // The line being drawn leaves the leg it was started at and has no second side yet.
        if (side1 <= 0) {
            side1 = NetWindow.LineFirstSide;
            side2 = 0;
        }
    } else {
        line_sides(e, side1, side2);
    }
    const int style = line_style(e);
    plat::Pen made;
    bool own_pen = false;
    if (pid_mode()) {
        // pid_mode comes before use_style, so the selected pen is replaced here even when
        // use_style is 0. The width is 2 percent of the cell: 100 gives 2, and under 50 gives 0,
        // which Windows GDI draws one pixel wide.
        made = plat::Pen{plat::PS_SOLID, cell_width() * 2 / 100, colour::black};
        own_pen = true;
    } else if (use_style) {
        const int width = cell_width() < 40 ? 1 : cell_width() <= 2500 ? 2 : 3;
        plat::Color c = colour::blue;
        if (style >= 10 && style <= 14) c = colour::black;
        else if (style >= 20 && style <= 24) c = colour::brown;
        else if (style >= 30 && style <= 34) c = colour::purple;
        made = plat::Pen{plat::PS_SOLID, width, c};
        own_pen = true;
    }
    if (own_pen) dc.select_pen(made);
    const Route r = route(p, q, side1, side2, style, head);
    view_move_to_point(dc, p);
    for (int32_t v : {r.s1, r.r1, r.r2, r.r3, r.s2, q}) view_line_to_point(dc, v);
    // The black pen is left selected whatever the caller had chosen, which is why
    // draw_line_element selects its wide pen again before the second drawing.
    dc.select_pen(drawing_pens().BlackPen);
}

void draw_line_element(NetworkElement* e, plat::DC& dc) {
    int32_t p, q;
    endpoints(e, p, q);
    ElementView& v = element_view(e);
    v.line_start = p;
    v.line_end = q;
    const bool in_block = e->selection_mark() > 0;
    // A line in the block is drawn at the move offset in modes 3 to 8. Mode 3 shows only that
    // copy; modes 4 to 8 also draw it in place with the wide pen, as mode 2 does without a copy.
    // Lines outside the block keep their style.
    if (ViewState.BlockMode >= 3 && ViewState.BlockMode <= 8 && in_block) {
        dc.select_pen(drawing_pens().BlueWidePen);
        const int ox = NetWindow.MoveOffsetX, oy = NetWindow.MoveOffsetY;
        draw_connecting_lines(dc, e, pk(point_x(p) + ox, point_y(p) + oy), pk(point_x(q) + ox, point_y(q) + oy), 0);
        if (ViewState.BlockMode == 3) return;
    }
    dc.select_pen(drawing_pens().BlueWidePen);
    if (!(ViewState.BlockMode >= 2 && ViewState.BlockMode <= 8) || !in_block) {
        draw_connecting_lines(dc, e, p, q, 1);
    } else {
        dc.select_pen(drawing_pens().BlueWidePen);
        dc.select_brush(plat::solid_brush(colour::red));
        draw_connecting_lines(dc, e, p, q, 0);
        dc.select_brush(plat::solid_brush(colour::white));
    }
}

int element_near_point(int32_t point, int32_t a, int32_t b) {
    if (ViewState.result_code == 13) return 0;
    const int tx = ViewState.zoom_x * 9 / 500, ty = ViewState.zoom_y * 8 / 500;
    const int x = point_x(point), y = point_y(point);
    const int ax = point_x(a), ay = point_y(a), bx = point_x(b), by = point_y(b);
    const int lx = (ax < bx ? ax : bx) - tx, hx = (ax < bx ? bx : ax) + tx;
    const int ly = (ay < by ? ay : by) - ty, hy = (ay < by ? by : ay) + ty;
    if (x < lx || x > hx || y < ly || y > hy) return 0;
    // An upright segment is hit anywhere inside the box; it must leave here, since the slope below
    // divides by ax - bx.
    if (ax == bx) return 1;
    const int slope = (ay - by) / (ax - bx);
    const int line_y = ay + slope * (x - ax);
    // On a level segment line_y is ay, and at zoom_x 500 the point must lie less than 6 from it.
    return std::abs(y - line_y) < ViewState.zoom_x * 9 / 700 ? 1 : 0;
}

int32_t update_line_geometry(int32_t point) {
    int32_t found = 0;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind != 11) continue;
        int32_t p, q;
        endpoints(e, p, q);
        ElementView& v = element_view(e);
        v.line_start = p;
        v.line_end = q;
        // The walk goes on after a hit, since later lines still need their screen ends; the first
        // line in list order stays the answer.
        if (found) continue;
        int side1 = 0, side2 = 0;
        line_sides(e, side1, side2);
        const Route r = route(p, q, side1, side2, line_style(e), false);
        const int32_t pts[] = {p, r.s1, r.r1, r.r2, r.r3, r.s2, q};
        for (int k = 0; k + 1 < 7; ++k)
            if (element_near_point(point, pts[k], pts[k + 1])) {
                found = e->number;
                break;
            }
    }
    return found;
}
