/*
 * Does the geometry of the network editor and paints the open branch as a strip of component
 * pictures. The first half measures distances to element ends, joins ends that lie close together
 * and proposes a neighbouring cell with a connecting line; it reports through its reference
 * arguments, SnapTarget and PendingLegLine. Sides are numbered 1 left, 2 top, 3 right and 4 bottom
 * throughout, and a cell is 50 by 45 world units. paint_branch_schematic serves both screen and
 * printer: it borrows ViewState for its own scale and puts the changed fields back before it
 * returns.
 */
#include "netwin/schematic.h"

#include <cmath>
#include <exception>
#include <vector>

#include "fluids/picture_file.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/element_draw.h"
#include "netwin/pictures.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "platform/winui_window.h"
#include "solver/solution_tables.h"

SnapTargetRecord SnapTarget;
int32_t EndSelector = 0;
SchematicStateRecord SchematicState;
PendingLegLineRecord PendingLegLine;

// Mode 8 allows no side in orientation_allowed, so after a reset nothing can be joined until a
// tool is chosen.
void reset_schematic_state() {
    SchematicState = SchematicStateRecord{};
    SnapTarget = SnapTargetRecord{};
    PendingLegLine = PendingLegLineRecord{};
    EndSelector = 0;
    NetMode = 8;
}

namespace {
int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
}

std::string result_quantity_name(int code) {
    switch (code) {
    case 0: return "Temperature";
    case 1: return "Pressure";
    case 2: return "DP";
    case 3: return "Head Loss";
    case 4: return "Mass Flow Rate";
    case 5: return "Standard Flow Rate";
    case 6: return "Volumetric Flow Rate";
    case 7: return "Velocity";
    // Elevations count as absolute once either reference is set; without one they are named
    // relative.
    case 10: return SolverControl.ElevationReferenceBranch != 0 || ViewState.reference_elevation_element != 0
                        ? "Elevation"
                        : "Relative Elevation";
    case 11: return "Diameter";
    case 14: return "Mach Number";
    default: return "";
    }
}

// Spans may share one unit without counting as overlapping: along axis 1, starts 0 and 48 overlap,
// while 0 and 49 do not.
int spans_overlap(int axis, int a, int b) {
    const int size = axis == 1 ? 50 : 45;
    return b + 1 < a + size && a + 1 < b + size ? 1 : 0;
}

// Tells whether the element of NetMode has a connector on this side. Modes 1 and 2 are the
// straight pieces, 3 to 6 each lack one side and 7 has four.
int orientation_allowed(int leg) {
    switch (NetMode) {
    case 1: return leg == 1 || leg == 3;
    case 2: return leg == 2 || leg == 4;
    case 3: return leg != 4;
    case 4: return leg != 2;
    case 5: return leg != 3;
    case 6: return leg != 1;
    case 7: return leg >= 1 && leg <= 4;
    default: return 0;
    }
}

// Both differences must be strictly below the snap size; a point exactly snap_x away is not close.
int points_close(int32_t a, int32_t b) {
    return std::abs(point_x(a) - point_x(b)) < ViewState.snap_x && std::abs(point_y(a) - point_y(b)) < ViewState.snap_y
               ? 1
               : 0;
}

// Sideways shift of a line's attachment, chosen by the last digit of code whatever its sign: 1 and
// 3 shift back, 2 and 4 forward, and 3 and 4 about twice as far. Outside the P&ID display a size
// of 40 gives 3 for code 2, from (44 / 8 + 1) / 2, and 5 for code 4, from (42 / 4 + 1) / 2.
int symbol_side_offset(int size, int code) {
    if (code == 0) return 0;
    const int c = pid_mode() ? 8 : 2, d = pid_mode() ? 8 : 4;
    switch (std::abs(code) % 10) {
    case 1: return (-((size + d) / (2 * d)) - c / 2) / c;
    case 2: return ((size + d) / (2 * d) + c / 2) / c;
    case 3: return (-((size + d / 2) / d) - c / 2) / c;
    case 4: return ((size + d / 2) / d + c / 2) / c;
    default: return 0;
    }
}

// Replaces p by the point where a line meets the given side and sets o to a second point on the
// same side. Block mode does not snap and ignores code.
void line_attachment_point(int side, int32_t& p, int32_t& o, int code) {
    const int iw = ViewState.item_width, ih = ViewState.item_height;
    const int sx = ViewState.snap_x, sy = ViewState.snap_y;
    int px = point_x(p), py = point_y(p);
    if (ViewState.BlockMode == 0) {
        int tx = sx, ty = sy;
        if (pid_mode()) {
            tx = ViewState.result_code == 13 ? 0 : (sx + 2) / 3;
            ty = ViewState.result_code == 13 ? 0 : (sy + 2) / 3;
        }
        // Adding half a snap size first makes the snapping start from the middle of the end mark
        // rather than its corner.
        px += sx / 2 + 1;
        py += sy / 2 + 1;
        snap_coordinate(px, ViewState.zoom_x, ViewState.origin_x, 50, iw);
        snap_coordinate(py, ViewState.zoom_y, ViewState.origin_y, 45, ih);
        int ox = px, oy = py;
        const int ax = symbol_side_offset(iw, code), ay = symbol_side_offset(ih, code);
        // From a snapped corner (100, 90) with a 40 by 36 item, tx = 7 and no code, side 1 gives p
        // = (93, 108) and o = (80, 108), and side 3 gives (107, 108) and (120, 108).
        switch (side) {
        case 1: px += -(tx - std::abs(ax)); py += ih / 2 + ay; ox += -(iw / 2 - ax); oy += ih / 2 + ay; break;
        case 2: px += iw / 2 + ax; py += -(ty - std::abs(ay)); ox += iw / 2 + ax; oy += -(ih / 2 - ay); break;
        case 3: px += tx - std::abs(ax); py += ih / 2 + ay; ox += iw / 2 + ax; oy += ih / 2 + ay; break;
        case 4: px += iw / 2 + ax; py += ty - std::abs(ay); ox += iw / 2 + ax; oy += ih / 2 + ay; break;
        default: break;
        }
        p = pk(px, py);
        o = pk(ox, oy);
        return;
    }
    // o is taken from the unshifted point, so the P&ID shifts further down move p alone.
    int ox = px, oy = py;
    switch (side) {
    case 1: ox += sx - iw / 2; break;
    case 2: oy += sy - ih / 2; break;
    case 3: ox += iw / 2 - sx; break;
    case 4: oy += ih / 2 - sy; break;
    default: break;
    }
    if (pid_mode()) {
        switch (side) {
        case 1: px += sx; break;
        case 2: py += ViewState.result_code == 13 ? sy : 2 * sy / 3; break;
        case 3: px -= ViewState.result_code == 13 ? sx : 2 * sx / 3; break;
        case 4: py -= sy; break;
        default: break;
        }
    }
    p = pk(px, py);
    o = pk(ox, oy);
}

// When the two ends lie in the wrong order for side S and nearly on one line, both move by a whole
// scaled item across that line. They move together, so the gap between them stays the same. An
// item width of 40 at zoom 250 gives hx = 10 and a shift of 20.
void separate_close_ends(int S, int, int32_t a, int32_t b, int32_t& a_out, int32_t& b_out) {
    const int hx = (ViewState.item_width * ViewState.zoom_x / 500) / 2;
    const int hy = (ViewState.item_height * ViewState.zoom_y / 500) / 2;
    int ax = point_x(a), ay = point_y(a), bx = point_x(b), by = point_y(b);
    if (((S == 1 && ax < bx) || (S == 3 && bx < ax)) && std::abs(ay - by) < hy) {
        ay += 2 * hy;
        by += 2 * hy;
    }
    if (((S == 2 && ay < by) || (S == 4 && by < ay)) && std::abs(ax - bx) < hx) {
        ax += 2 * hx;
        bx += 2 * hx;
    }
    a_out = pk(ax, ay);
    b_out = pk(bx, by);
}

// Lowers best when end L of e is nearer to p than anything before. Sides 1 to 4 in s measure from
// that side of the new element in world units and need screen = 0; s = 5 measures from the cursor
// in screen units and needs screen = 1. L must be 1 to 4, since it indexes a table unchecked.
int end_point_distance(int& best, NetworkElement* e, int s, int L, int32_t p, int32_t& out, int screen) {
    if (!e) return best;
    const int sx = ViewState.snap_x, sy = ViewState.snap_y, iw = ViewState.item_width, ih = ViewState.item_height;
    int px = point_x(p) - (sx + 1) / 2, py = point_y(p) - (sy + 1) / 2;
    static const int kHot[5][2] = {{0, 16}, {11, 3}, {18, 13}, {10, 25}, {0, 0}};
    if (s >= 1 && s <= 5) {
        px += kHot[s - 1][0];
        py += kHot[s - 1][1];
    }
    if (s >= 1 && s <= 4) {
        px = screen_to_world_x(px);
        py = screen_to_world_y(py);
    }
    // Centres of the four end marks relative to the cell's corner, in world units: for an element
    // at (100, 90) the right end is at (141, 104).
    static const int kLeg[4][2] = {{-9, 14}, {16, -8}, {41, 14}, {16, 37}};
    int lx = e->x + kLeg[L - 1][0], ly = e->y + kLeg[L - 1][1];
    if (screen) {
        lx = world_to_screen_x(lx);
        ly = world_to_screen_y(ly);
    }
    const int dist = static_cast<int>(std::sqrt(static_cast<double>(px - lx) * (px - lx) + static_cast<double>(py - ly) * (py - ly)));
    // The comparison is strict, so of two equally distant ends the one tested first is kept.
    if (dist < best) {
        best = dist;
        // best has already changed here, but out and SnapTarget are written just inside the snap
        // radius. With snap_y = 16 that radius is 49 / 2 + 1 = 25.
        if (dist <= (3 * sy + 1) / 2 + 1) {
            int ox = 0, oy = 0;
            // For a new element out becomes the corner of its cell: it starts at the neighbour's
            // end, and a cell that joins by its right or bottom side is moved back by its full
            // width or height.
            if (s >= 1 && s <= 4) {
                if (L == 1 || L == 3) { ox += sx; oy += sy - (ih + 1) / 2; }
                else { ox += sx - (iw + 1) / 2; oy += sy; }
                if (s == 3) ox -= iw;
                if (s == 4) oy -= ih;
            } else {
                switch (L) {
                case 1: oy += sy; break;
                case 3: ox += 2 * sx; oy += sy; break;
                default: ox += sx; break;
                }
            }
            out = pk(lx + ox, ly + oy);
            SnapTarget = {e->number, L, s == 5 ? L : s};
        }
    }
    return best;
}

// Tests free ends of branches and tees, and sets out to the nearest one within the radius used by
// end_point_distance. If the result is 0, out is unchanged.
int near_free_end(int32_t p, int32_t& out) {
    int best = 32500;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind >= 8) continue;
        for (int L = 1; L <= 4; ++L)
            if (e->links[L - 1] == 0) end_point_distance(best, e, 5, L, p, out, 1);
    }
    return best <= (3 * ViewState.snap_y + 1) / 2 + 1 ? 1 : 0;
}

// Joins at most one neighbour, the first in list order whose free end is close. Just the
// neighbour's link is written; the caller must store the returned number in its own element.
int32_t attach_to_free_end(int32_t n, int32_t end_point) {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->number == n || e->moved == 1) continue;
        for (int L = 1; L <= 4; ++L) {
            if (e->links[L - 1] == 0 && points_close(e->end_points[L - 1], end_point)) {
                e->links[L - 1] = n;
                return e->number;
            }
        }
    }
    return 0;
}

void propose_element_position(plat::Window* window, int& placed, int& best, NetworkElement* e, int32_t p, int L,
                              int s, int32_t& out) {
    // A position accepted earlier stays: once placed is 1, further calls do nothing.
    if (placed == 1 || !e || L < 1 || L > 4) return;
    static const int kHot[4][2] = {{3, 13}, {11, 3}, {18, 13}, {10, 25}};
    int px = point_x(p), py = point_y(p);
    if (s >= 1 && s <= 4) {
        px += kHot[s - 1][0];
        py += kHot[s - 1][1];
    }
    end_point_distance(best, e, 5, L, pk(px, py), NetWindow.AnchorPoint, 1);
    if (best > (3 * ViewState.snap_y) / 2 + 1) return;
    // The snap found by the distance test is dropped, because the join will run through a line and
    // not directly.
    SnapTarget.element = 0;
    int nx = e->x, ny = e->y, lx = 0, ly = 0;
    // For e at (100, 90), L = 3 with s = 4 gives the cell (150, 45) and a line ending at (175,
    // 90), the middle of its bottom edge. L = 2 with s = 1 gives the same cell and a line ending
    // at (150, 67) on its left edge.
    switch (L) {
    case 1:
    case 3:
        nx = L == 1 ? e->x - 50 : e->x + 50;
        ny = s == 4 ? e->y - 45 : e->y + 45;
        lx = nx + 25;
        ly = s == 4 ? ny + 45 : ny;
        break;
    default:
        nx = s == 1 ? e->x + 50 : e->x - 50;
        ny = L == 2 ? e->y - 45 : e->y + 45;
        lx = s == 1 ? nx : nx + 50;
        ly = ny + 22;
        break;
    }
    out = pk(nx, ny);
    PendingLegLine.start = e->end_points[L - 1];
    PendingLegLine.end = pk(lx, ly);
    // While a block operation runs, the proposal is accepted without the collision test.
    if (!netwin_seams().block_operation_running()) {
        NetworkElement* o = &Network.first;
        for (int i = 0; i < Network.ElementCount && o; ++i, o = o->next) {
            if (o->kind >= 8) continue;
            if (spans_overlap(1, o->x, nx) && spans_overlap(2, o->y, ny) && netwin_seams().element_overlaps(o, nx, ny)) {
                if (window) {
                    // The refusal cursor of the resources; the standard one when it is not there.
                    try {
                        window->set_cursor(plat::Cursor::from_resource(313));
                    } catch (const std::exception&) {
                        window->set_cursor(plat::Cursor(plat::StdCursor::No));
                    }
                }
                // The caller recognises the refusal by this value, as placed stays 0.
                NetMode = 0;
                plat::message_box(window, "This position is too close to an existing component", "Error",
                                  plat::MB_OK | plat::MB_ICONSTOP);
                best = 2 * ViewState.snap_y;
                return;
            }
        }
    }
    PendingLegLine.start = pk(point_x(PendingLegLine.start) + ViewState.snap_x, point_y(PendingLegLine.start) + ViewState.snap_y);
    PendingLegLine.pending = 1;
    placed = 1;
}

namespace {
// The component list can end in a null pointer, lead back to its head or run into another head of
// kind 10; each of these stops the walk.
bool list_end(const BRANCH* r) { return !r || r == &current_branch_head || r->kind == 10; }

void cross_out(plat::DC& dc, int x, int Y, int iw, int ih) {
    dc.move_to(x + 4, Y + ih / 4 + 2);
    dc.line_to(x + iw - 4, Y + ih - 4);
    dc.move_to(x + 4, Y + ih - 4);
    dc.line_to(x + iw - 4, Y + ih / 4 + 2);
}

// A component counts as shut as soon as its opening is below 100, so a partly open one is crossed
// out as well. Kinds 1200 and 9996 also count when parameter 125 is exactly 0.
bool is_shut(BRANCH* c) {
    return c->opening < 100.0 || ((c->kind == 1200 || c->kind == 9996) && get_param(c, 125) == 0.0);
}
}  // namespace

// Draws the row at Y and returns the height of one row, or 0 when there is nothing to show. A
// nonzero print_width selects printing, where Y is the caller's and moves down with each full row;
// on the screen Y is set from the bottom of the drawing area.
int paint_branch_schematic(int& Y, plat::DC& dc) {
    const DrawingPens& pens = drawing_pens();
    const plat::Pen label_pen = pens.BlackPen, frame_pen = pens.RedPen;
    const bool print = SchematicState.print_width != 0;
    std::vector<BRANCH*> comps;
    if (current_branch_head.kind == 10)
        for (BRANCH* r = current_branch_head.next; !list_end(r); r = r->next) comps.push_back(r);
    // Kept for the end of the function. The early returns below come before ViewState is changed,
    // so they need no restoring; a new return further down would leave the main drawing at the
    // strip's scale.
    const ViewStateRecord saved = ViewState;
    const int saved_print = SchematicState.print_width;
    int strip_width = 0;
    if (!print) {
        // Cleared first so that no tab size of an earlier strip remains when the strip is not
        // drawn.
        SchematicState.tab_width = 0;
        if (netwin_seams().block_operation_running() || netwin_seams().branch_solve_flag() || comps.empty())
            return 0;
        const NetworkElement* last = find_element(Network.LastBranch, 0);
        if (last && last->kind >= 3 && last->kind <= 7) return 0;
        if (Network.LastBranch == 0 && Network.ElementCount > 0) return 0;
        // The strip scales with the window: a width of 1000 gives cell = 20, zoom 800, items of 80
        // by 72 and snap sizes of 14 and 12.
        const int cell = CurrentDrawRect.width() / 50;
        // A drawing area narrower than 50 pixels has no room for the strip.
        if (cell <= 0) return 0;
        ViewState.zoom_x = ViewState.zoom_y = cell * 40;
        ViewState.item_width = static_cast<int16_t>(4 * cell);
        ViewState.item_height = static_cast<int16_t>(cell * 1800 / 500);
        ViewState.snap_x = static_cast<int16_t>(cell * 360 / 500);
        ViewState.snap_y = static_cast<int16_t>(cell * 320 / 500);
        strip_width = CurrentDrawRect.width();
        Y = CurrentDrawRect.bottom - ViewState.item_height - 2;
    } else {
        // The division comes first and rounds down: 1900 gives 2000, but 1000 gives 52 * 20 =
        // 1040.
        strip_width = SchematicState.print_width / 19 * 20;
        SchematicState.print_width = 0;
        ViewState.item_width = static_cast<int16_t>(cell_width());
        ViewState.item_height = static_cast<int16_t>(cell_height());
    }
    const int iw = ViewState.item_width, ih = ViewState.item_height;
    const int count = static_cast<int>(comps.size());
    // Two slots are kept free for the arrows at the ends. With a width of 1000 and items of 80
    // this leaves 996 / 80 - 2 = 10 pictures, while a printed page shows the whole branch.
    int visible = print || iw <= 0 ? count : (strip_width - 4) / iw - 2;
    if (visible < 1) visible = 1;
    if (print) SchematicState.offset = 0;
    int sel = SchematicState.selected;
    const int dialog_sel = netwin_seams().hardware_dialog_selection();
    // A selection in the hardware dialog wins over the strip's own and scrolls it into sight: with
    // 10 visible and offset 0, selecting 12 moves the offset to 3.
    if (dialog_sel >= 0) {
        sel = dialog_sel;
        if (sel < SchematicState.offset) SchematicState.offset = sel;
        if (sel >= SchematicState.offset + visible) SchematicState.offset = sel - visible + 1;
    }
    // The upper limit must be applied before the lower one: 4 components with 10 slots give -6,
    // which the next line raises to 0.
    if (SchematicState.offset > count - visible) SchematicState.offset = count - visible;
    if (SchematicState.offset < 0) SchematicState.offset = 0;
    if (sel >= count) sel = count - 1;
    SchematicState.selected = sel;
    const int offset = SchematicState.offset;

    if (!print) {
        dc.select_pen(frame_pen);
        dc.select_brush(plat::solid_brush(colour::white));
        // The frame starts half a picture above the row to leave room for the result labels. These
        // fields record the size and place of the strip as drawn.
        SchematicState.frame_top = Y - 2 - ih / 2;
        SchematicState.tab_width = iw;
        SchematicState.tab_height = ih;
        SchematicState.strip_width = strip_width;
        SchematicState.strip_bottom = CurrentDrawRect.bottom;
        view_rectangle(dc, 0, Y - 2 - ih / 2, strip_width, Y + ih + 2);
    }
    dc.select_pen(label_pen);

    // The first slot belongs to the left arrow, so pictures begin one item width in.
    int x = iw;
    int last_shown = -1;
    for (int i = 0; i < count; ++i) {
        const int index = i + 1;
        if (!(index > offset && index <= offset + visible)) continue;
        BRANCH* c = comps[i];
        const std::string file =
            component_picture_file(c->symbol_variant, get_ext_file_name_part(c, 2), kPictureIcon, c->kind, 1);
        plat::Bitmap pic = read_picture(file);
        plat::Point d = to_device(x, Y);
        if (!pic.empty()) dc.draw_bitmap(pic, d.x, d.y, iw, ih);
        if (is_shut(c)) {
            dc.select_pen(frame_pen);
            plat::Point o = to_device(0, 0);
            cross_out(dc, x + o.x, Y + o.y, iw, ih);
            dc.select_pen(label_pen);
        }
        last_shown = i;
        x += iw;
        // A row is full when the next picture would come within 40 units of the right edge. Y is
        // the caller's variable, so the new row is visible to it after the return.
        if (print && x + iw > strip_width - 40) {
            x = iw;
            Y += ih;
        }
    }
    // Bit 1 says that components are hidden on the left, bit 2 on the right; both can be set.
    SchematicState.arrows = 0;
    if (offset > 0) SchematicState.arrows |= 1;
    if (last_shown >= 0 && last_shown + 1 < count) SchematicState.arrows |= 2;
    if (!print) {
        const plat::Bitmap left =
            read_picture(component_picture_file(-127, "", SchematicState.arrows & 1 ? kPictureLeftArrow : kPictureBlank, -127, 1));
        const plat::Bitmap right =
            read_picture(component_picture_file(-127, "", SchematicState.arrows & 2 ? kPictureRightArrow : kPictureBlank, -127, 1));
        const int ay = Y - ih / 4 + 2;
        if (!left.empty()) dc.draw_bitmap(left, 2, ay, iw - 4, ih - 4);
        if (!right.empty()) dc.draw_bitmap(right, strip_width - iw + 2, ay, iw - 4, ih - 4);
        if (sel >= 0 && sel >= offset && sel < offset + visible) {
            dc.select_pen(pens.BlueDotPen);
            // The marker follows the scrolled slot: with selection 12, offset 3 and items of 80 it
            // starts at 80 * 10 = 800.
            const int X = iw * (sel + 1 - offset), Y0 = Y - 2 + ih / 4;
            dc.move_to(X, Y0);
            dc.line_to(X, Y0 + 3 * ih / 4 + 2);
            dc.line_to(X + iw, Y0 + 3 * ih / 4 + 2);
            dc.line_to(X + iw, Y0);
            dc.line_to(X, Y0);
            dc.select_pen(label_pen);
        }
    }

    // Result labels.
    const int q = ViewState.result_code;
    // The font follows the strip's zoom: 800 with a text scale of 500 gives 16. A zoom below 50
    // gives 0, and the labels are then left out.
    const int font = (ViewState.zoom_x * 10 / 500) * ViewState.text_scale_x / 500;
    if (font >= 1) {
        set_drawing_font(dc, font);
        dc.set_bk_mode(plat::TRANSPARENT);
        auto put = [&](int cx, const std::string& t) {
            if (t.empty()) return;
            const plat::Size s = dc.text_extent(t);
            const int ty = print ? Y + ih / 4 - s.cy : Y - s.cy / 2;
            view_text_out(dc, cx - s.cx / 2, ty, t.c_str());
        };
        // The value at the start of the branch is shown while its first component is in view.
        // Codes 2 and 3 belong to a whole component and have no such starting value.
        if (offset == 0 && q != 2 && q != 3 && !comps.empty()) put(iw, result_column_text(comps[0], 0, q));
        int cx = iw;
        for (int i = 0; i < count; ++i) {
            const int index = i + 1;
            // When scrolled, the left edge shows the end value of the last hidden component, which
            // is also the start value of the first visible one.
            if (index == offset && (q == 1 || q == 6 || q == 7 || q >= 10)) put(iw, result_column_text(comps[i], 1, q));
            if (!(index > offset && index <= offset + visible)) continue;
            // Codes 2 and 3 are centred on their picture. Codes 1, 6, 7 and from 10 up stand at
            // its right edge, where two components meet; others, such as 0, 4 and 5, get no label
            // per component.
            if (q == 2 || q == 3) put(cx + iw / 2, result_column_text(comps[i], 0, q));
            else if (q == 1 || q == 6 || q == 7 || q >= 10) put(cx + iw, result_column_text(comps[i], 1, q));
            cx += iw;
        }
        dc.set_bk_mode(plat::OPAQUE);
        set_drawing_font(dc, 0);
    }
    const int used = ih;
    // The fields changed for the strip are restored one by one, and print_width, cleared during
    // painting, goes back too so that the caller stays in print mode.
    ViewState.zoom_x = saved.zoom_x;
    ViewState.zoom_y = saved.zoom_y;
    ViewState.item_width = saved.item_width;
    ViewState.item_height = saved.item_height;
    ViewState.snap_x = saved.snap_x;
    ViewState.snap_y = saved.snap_y;
    SchematicState.print_width = saved_print;
    return used;
}
