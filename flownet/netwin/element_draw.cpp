/*
 * Draws one network element (branch, tee, line, text or picture) in the window, and works out the
 * end states, result texts and block membership the drawing needs. draw_element is the entry: it
 * places the element on the screen, loads its record into the shared current_branch_head, then
 * draws symbol, fluid-state node, leg ends and labels. Those later steps read the record just
 * loaded, so loading must come first; while a solution runs nothing is loaded and the record in
 * work is shown. Drawing also writes to the element and its view: hardware flag, end statuses, end
 * points and anchors.
 */
#include "netwin/element_draw.h"

#include "netwin/context_menus.h"

#include <cstdio>
#include <cstring>

#include "calc/blocked.h"
#include "fluids/value_format.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/connecting_lines.h"
#include "netwin/pictures.h"
#include "netwin/placement.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "solver/branch_predicates.h"
#include "solver/solution_tables.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

// draw_element reads the right edge of this rectangle to keep symbols out of the last 50 pixels
// during a single-loop solution.
plat::Rect CurrentDrawRect{0, 0, 640, 480};

namespace {

bool solving() { return SolverControl.SolveActive != 0; }
// Wider than solving(): a check valve change also hides lines, nodes and leg ends and limits the
// labels, but branch records are still loaded during it.
bool calculating() { return SolverControl.SolveActive != 0 || SolverControl.CheckValveChange != 0; }
bool block_moving(int lo, int hi) { return ViewState.BlockMode >= lo && ViewState.BlockMode <= hi; }

bool has_component_records() {
    // The record list is circular and its head has kind 10, so a next record that is the head
    // itself or another kind 10 means the branch has no components.
    BRANCH* r = current_branch_head.next;
    return current_branch_head.kind == 10 && r && r != &current_branch_head && r->kind != 10;
}

}  // namespace

// Gives 0 for a value not set, 1 for one set but not given, 2 for a given one and 4 for limited
// flow. The limit is remembered in the record: once parameter 42 or 43 exceeds 0.99 for one id,
// every valid id of that record answers 4, so a question can change the record.
int component_symbol_state(BRANCH* rec, int id) {
    if (!rec || id < 0 || id >= kStatusCount) return 0;
    if (rec->limited_flow == 1) return 4;
    if (id < 25 && get_param(rec, 42) > 0.99) {
        rec->limited_flow = 1;
        return 4;
    }
    if (id > 25 && get_param(rec, 43) > 0.99) {
        rec->limited_flow = 1;
        return 4;
    }
    if (!is_set(get_param(rec, id))) return 0;
    return rec->status[id] == kStatusGiven ? 2 : 1;
}

// Combines the states of one end's parameters bit by bit. One given and one calculated value make
// 2 | 1 = 3, so callers must test bit 2 before bit 1; a result above 3 means limited flow. A null
// record gives 0.
int end_state(BRANCH* rec, int end) {
    static const int kInlet[] = {1, 13, 14, 15, 34};
    static const int kOutlet[] = {26, 38, 39, 40, 17};
    int s = 0;
    for (int id : end == 0 ? kInlet : kOutlet) s |= component_symbol_state(rec, id);
    return s;
}

// Column 0 is the inlet side and column 1 the outlet side; -1 means nothing to show. Code 4 gives
// parameters 13 and 38, while code 2 gives 91 in column 0 only.
int result_column_parameter(int code, int column) {
    static const int kColumns[15][2] = {
        {-1, -1}, {1, 26}, {91, -1}, {92, -1}, {13, 38}, {34, 17}, {14, 39}, {15, 40},
        {-1, -1}, {-1, -1}, {12, 37}, {11, 36}, {-1, -1}, {-1, -1}, {42, 43},
    };
    if (code < 0 || code > 14 || column < 0 || column > 1) return -1;
    return kColumns[code][column];
}

std::string result_column_text(const BRANCH* rec, int column, int code) {
    // A missing record or parameter yields an empty text, which draw_centred_text skips.
    if (!rec) return {};
    const int id = result_column_parameter(code, column);
    if (id < 0) return {};
    return format_param_value(*rec, id);
}

int element_in_block(NetworkElement* e, int32_t a, int32_t b, int mode, int convert) {
    if (!e) return 0;
    // With mode 2, or while a pasted block follows the mouse, the selection mark alone decides and
    // the corners are ignored, so callers may pass zeros for them.
    if ((mode != 1 && ViewState.BlockMode == 3) || mode == 2) return e->selection_mark() > 0 ? 1 : 0;
    int ax = point_x(a), ay = point_y(a), bx = point_x(b), by = point_y(b);
    // Element positions are world coordinates, so corners taken from the screen are converted
    // before comparing.
    if (convert) {
        ax = screen_to_world_x(ax);
        ay = screen_to_world_y(ay);
        bx = screen_to_world_x(bx);
        by = screen_to_world_y(by);
    }
    // The block may have been dragged in any direction, so the corners are put in order first.
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    // A line counts only when both its ends are inside, edges included, whereas the other elements
    // need only overlap the block.
    if (e->kind == 11) {
        const int ex = point_x(e->end_points[0]), ey = point_y(e->end_points[0]);
        return e->x >= ax && e->x <= bx && e->y >= ay && e->y <= by && ex >= ax && ex <= bx && ey >= ay && ey <= by;
    }
    // A cell measures 50 by 45 world units.
    int w = 50, h = 45;
    if (mode == 1) {
        // Mode 1 asks about kind 15 only. Its extent is kept in screen pixels and is scaled back
        // to world units: 120 pixels at zoom 250 are 120 * 500 / 250 = 240. A zero zoom counts as
        // 500 to avoid a division by zero.
        if (e->kind != 15) return 0;
        const ElementView& v = element_view(e);
        w = v.extent_w * 500 / (ViewState.zoom_x ? ViewState.zoom_x : 500);
        h = v.extent_h * 500 / (ViewState.zoom_y ? ViewState.zoom_y : 500);
    } else if (e->kind == 15) {
        return 0;
    }
    // Touching is not overlapping: with a block from x 100 to 200, an element at x 50 ends exactly
    // at 100 and is outside, while one at 51 is inside.
    return e->x < bx && e->x + w > ax && e->y < by && e->y + h > ay;
}

// Whether the element lies in the block the user is selecting or has selected (between the
// block's corners on the screen), or in the pasted block that follows the mouse: drawn red.
static bool in_selected_block(NetworkElement* e) {
    // The corners are screen points, hence the conversion; in BlockMode 3 the selection mark
    // decides instead.
    return block_moving(2, 8) &&
           element_in_block(e, EditorState.BlockCorner1, EditorState.BlockCorner2, 0, 1) != 0;
}

int is_vertical_side(int32_t, int32_t link) { return link == 0 || link >= 9001 ? 1 : 0; }

void draw_centred_text(plat::DC& dc, int cx, int cy, const std::string& text) {
    if (text.empty()) return;
    // The text is measured in the font now selected, so set_drawing_font must be called before
    // this.
    plat::Size s = dc.text_extent(text);
    view_text_out(dc, cx - s.cx / 2, cy - s.cy / 2, text.c_str());
}

// These are half sizes: a leg end is drawn this far to each side of its centre. In P&ID mode a
// cell 150 wide gives 10, so the dot is 20 wide.
void leg_end_size(int& ew, int& eh) {
    if (pid_mode()) {
        ew = cell_width() / 15;
        eh = cell_height() / 15;
    } else {
        ew = end_width();
        eh = end_height();
    }
}

// Positive flow points right on legs 1 and 3 and down on legs 2 and 4; zero or negative flow
// points the other way. Callers therefore turn the sign to suit the screen direction before
// passing it.
void draw_flow_arrow(plat::DC& dc, int leg, int x, int y, int ew, int eh, double flow) {
    if (!pid_mode() || !is_set(flow) || ViewState.result_code == 13) return;
    // The arrow is scaled from the dot so that it fits inside: a half height of 30 gives 30 *
    // 0.7072 / 3, cut to 7.
    const int a = static_cast<int>(eh * 0.7072135785007072 / 3);
    const int b = static_cast<int>(ew * 0.7072135785007072 / 3);
    // x and y arrive as the cell's top-left corner and are moved to the middle of the edge where
    // the leg ends.
    if (leg == 1 || leg == 3) {
        y += cell_height() / 2;
        if (leg == 3) x += cell_width();
        if (flow > 0) {
            view_move_to(dc, x - b, y - 2 * a);
            view_line_to(dc, x + b, y);
            view_line_to(dc, x - b, y + 2 * a);
        } else {
            view_move_to(dc, x + b, y - 2 * a);
            view_line_to(dc, x - b, y);
            view_line_to(dc, x + b, y + 2 * a);
        }
    } else {
        x += cell_width() / 2;
        if (leg == 4) y += cell_height();
        if (flow > 0) {
            view_move_to(dc, x - 2 * b, y - a);
            view_line_to(dc, x, y + a);
            view_line_to(dc, x + 2 * b, y - a);
        } else {
            view_move_to(dc, x - 2 * b, y + a);
            view_line_to(dc, x, y - a);
            view_line_to(dc, x + 2 * b, y + a);
        }
    }
}

// Form 1 is an end in its fixed place, coloured by state; form 2 belongs to the copy that follows
// the mouse; form 3 is the end of the fluid-state node. Legs 1 to 4 are the left, top, right and
// bottom edges of the cell. The dot is drawn first, since the arrow goes on top of it.
void draw_leg_ends(int form, NetworkElement* e, plat::DC& dc, int leg, int symbol_form, int x, int y, int w,
                   int h, double flow, int state) {
    const DrawingPens& pens = drawing_pens();
    plat::Brush brush = plat::solid_brush(colour::white);
    if (form == 1) {
        int s = state;
        plat::Color c = colour::white;
        if (s > 3) c = colour::red;
        else if (s & 2) {
            c = colour::blue;
            if (e->kind < 3) {
                // Legs 1 and 2 are the inlet end unless the branch is reversed: leg 1 of a
                // reversed branch is end 1, the outlet. A given state turns orange instead of blue
                // when this end has a specified node value.
                const int end = (leg == 1 || leg == 2) != (e->reversed == 1) ? 0 : 1;
                for (const SpecifiedNodeValue& v : SpecifiedNodeValues)
                    if (v.element == e->number && v.side == end) c = colour::orange;
            }
        } else if (s & 1) {
            c = colour::green;
        }
        brush = plat::solid_brush(c);
    }
    // Selection overrides the state colour, in every form.
    if (in_selected_block(e)) brush = plat::solid_brush(colour::red);
    // Stroke width is 2 percent of the cell plus one, so it stays at least one pixel at small
    // zooms.
    const plat::Pen black_h{plat::PS_SOLID, cell_height() * 2 / 100 + 1, colour::black};
    const plat::Pen black_v{plat::PS_SOLID, cell_width() * 2 / 100 + 1, colour::black};
    const plat::Pen white{plat::PS_SOLID, cell_width() * 2 / 100 + 1, colour::white};
    int ew = 0, eh = 0;
    leg_end_size(ew, eh);
    if (pid_mode()) dc.select_pen(pens.BlackPen);

    int cx = x, cy = y;
    switch (leg) {
    case 1: cy = y + h / 2; break;
    case 2: cx = x + w / 2; break;
    case 3: cx = x + w; cy = y + h / 2; break;
    default: cx = x + w / 2; cy = y + h; break;
    }
    dc.select_brush(brush);
    view_ellipse(dc, cx - ew, cy - eh, cx + ew, cy + eh);
    dc.select_brush(plat::solid_brush(colour::white));

    // The stub from the dot's inner edge into the cell.
    int reach_x = w / 4 + 1, reach_y = pid_mode() ? w / 4 + 1 : h / 4 + 1;
    // The stub must reach the symbol, whose box starts at a third of the cell for a tee and at a
    // quarter for a branch. The extra pixel closes the gap: with a width of 60 the tee box starts
    // at 20 and the stub ends at 21.
    if (symbol_form == 2) {
        reach_x = w / 3 + 1;
        reach_y = h / 3 + 1;
    } else if (pid_mode() && symbol_form == 1) {
        reach_x = w / 10;
        reach_y = h / 10;
    }
    const bool draw_stub = !(ViewState.result_code == 13 && ew == 0 && eh == 0);
    if (draw_stub) {
        // The node's stub keeps the pen already selected, except under result code 13.
        if (!(form == 3 && ViewState.result_code != 13)) dc.select_pen(leg == 1 || leg == 3 ? black_h : black_v);
        if (leg == 1 || leg == 3) {
            int across = cy;
            // Only the coordinate across the leg is snapped. The fluid-state node is left out
            // because its cell is shifted half a cell from the branch.
            if (form != 3) snap_coordinate(across, ViewState.zoom_y, ViewState.origin_y, 45, cell_height());
            const int from = leg == 1 ? cx + ew : cx - ew;
            const int to = leg == 1 ? x + reach_x : x + w - reach_x;
            view_line(dc, from, across, to, across);
        } else {
            int across = cx;
            if (form != 3) snap_coordinate(across, ViewState.zoom_x, ViewState.origin_x, 50, cell_width());
            const int from = leg == 2 ? cy + eh : cy - eh;
            const int to = leg == 2 ? y + reach_y : y + h - reach_y;
            view_line(dc, across, from, across, to);
        }
    }
    // Stores the top-left corner of the dot in screen pixels. A line keeps its own world end point
    // in this array, and form 3 passes the node's leg rather than the branch's, so neither may
    // write here. When both the moving copy and the fixed element are drawn, the fixed one comes
    // later and its points remain.
    if (e->kind != 11 && form != 3) e->end_points[leg - 1] = pack_point(static_cast<int16_t>(cx - ew), static_cast<int16_t>(cy - eh));
    // White makes the arrow visible on the coloured dot; the black pen is put back for the next
    // drawing step.
    dc.select_pen(white);
    draw_flow_arrow(dc, leg, x, y, ew, eh, flow);
    dc.select_pen(pens.BlackPen);
}

// Form 1 is a branch, 2 a tee and 3 the fluid-state node. Fill comes from the brush the caller has
// selected, so it must be set beforehand.
void draw_element_symbol(NetworkElement* e, plat::DC& dc, int form, int x, int y, int w, int h) {
    ElementView& v = element_view(e);
    if (form == 3) {
        int ax = x + w / 4, ay = y + h / 4;
        // The P&ID node circle is not centred in its cell, so its anchor moves too: down for kind
        // 1, right for the others.
        if (pid_mode()) (e->kind == 1 ? ay : ax) += w / 4;
        v.node_anchor = pack_point(static_cast<int16_t>(ax), static_cast<int16_t>(ay));
    } else {
        v.symbol_anchor = pack_point(static_cast<int16_t>(x + w / 4), static_cast<int16_t>(y + h / 4));
    }
    const DrawingPens& pens = drawing_pens();
    // During a matrix solution, once a loop correction exists, a box that would reach into the
    // panel area is not drawn.
    auto under_panel = [&](int right, int top) {
        return solving() && solution_method_matrix() && right > NetWindow.PanelLeft && top < NetWindow.PanelBottom &&
               is_set(SolutionTables.loop_correction[0]);
    };
    if (form == 1) {
        if (pid_mode()) {
            int bx, by, bw, bh;
            const int slots = symbol_box(e, x, y, w, h, bx, by, bw, bh);
            draw_component_bitmap(dc, slots, bx, by, bx + bw, by + bh, e->kind, e->reversed, e->number);
            return;
        }
        if (under_panel(x + 3 * w / 4, y + h / 4)) return;
        const int l = x + w / 4, r = x + 3 * w / 4, cx = x + w / 2, t = y + h / 4, b = y + 3 * h / 4, cy = y + h / 2;
        dc.select_pen(pens.BlackPen);
        view_rectangle(dc, l, t, r, b);
        // Two arrowheads in the box show the branch direction: right for kind 1 and down for kind
        // 2, or left and up when reversed.
        auto chevron = [&](int x1, int y1, int x2, int y2, int x3, int y3) {
            view_move_to(dc, x1, y1);
            view_line_to(dc, x2, y2);
            view_line_to(dc, x3, y3);
        };
        if (e->kind == 1 && e->reversed != 1) {
            chevron(l, t, cx, cy, l, b);
            chevron(cx, t, r, cy, cx, b);
        } else if (e->kind == 1) {
            chevron(cx, t, l, cy, cx, b);
            chevron(r, t, cx, cy, r, b);
        } else if (e->reversed != 1) {
            chevron(l, t, cx, cy, r, t);
            chevron(l, cy, cx, b, r, cy);
        } else {
            chevron(l, cy, cx, t, r, cy);
            chevron(l, b, cx, cy, r, b);
        }
        return;
    }
    if (form == 2) {
        if (!pid_mode()) {
            if (under_panel(x + 2 * w / 3, y + h / 3)) return;
            dc.select_pen(pens.BlackPen);
            view_rectangle(dc, x + w / 3, y + h / 3, x + 2 * w / 3, y + 2 * h / 3);
            return;
        }
        const plat::Pen hp{plat::PS_SOLID, h * 2 / 100, colour::black};
        const plat::Pen vp{plat::PS_SOLID, w * 2 / 100, colour::black};
        const int cx = x + w / 2, cy = y + h / 2;
        int hx1 = x, hx2 = x + w, vy1 = y, vy2 = y + h;
        // In P&ID mode a tee is drawn as pipes crossing at the cell centre. Kind 3 has no lower
        // arm, 4 no upper, 5 no right and 6 no left; other kinds get the full cross.
        switch (e->kind) {
        case 3: vy2 = cy; break;
        case 4: vy1 = cy; break;
        case 5: hx2 = cx; break;
        case 6: hx1 = cx; break;
        default: break;
        }
        dc.select_pen(hp);
        view_line(dc, hx1, cy, hx2, cy);
        dc.select_pen(vp);
        view_line(dc, cx, vy1, cx, vy2);
        dc.select_pen(pens.BlackPen);
        return;
    }
    // The fluid-state node: a circle.
    if (!pid_mode()) {
        view_ellipse(dc, x + w / 4, y + h / 4, x + 3 * w / 4, y + 3 * h / 4);
    } else {
        const int cw = w / 3, ch = h / 3;
        const int cx = x + w / 2, cy = y + h / 2;
        int px, py;
        // The circle is a third of a cell wide and centred across the branch direction: with w =
        // 120 a kind 1 circle runs from 40 to 80.
        if (e->kind == 1) {
            px = cx - w / 6;
            py = y + 5 * h / 8;
        } else {
            px = x + 5 * w / 8;
            py = cy - h / 6;
        }
        view_ellipse(dc, px, py, px + cw, py + ch);
    }
}

namespace {

// The leg at which a branch carries the network's fluid-state node, 0 none.
int fluid_node_leg(const NetworkElement* e) {
    if (e->kind > 2 || e->fluid_state_defined <= 0 || (e->fluid_state_end != 1 && e->fluid_state_end != 2)) return 0;
    // Reversal swaps the sides: a node defined at end 1 of a reversed kind 1 branch is drawn at
    // leg 3, the right side.
    const bool inlet_side = (e->fluid_state_end == 1) != (e->reversed == 1);
    if (e->kind == 1) return inlet_side ? 1 : 3;
    return inlet_side ? 2 : 4;
}

// Uses the record draw_element has left in current_branch_head and does not load one itself.
void draw_labels(NetworkElement* e, plat::DC& dc, int x, int y, int w, int h) {
    int code = ViewState.result_code;
    // During a calculation labels appear only when the log mask has bit 0x8000, and then result
    // code 4 is shown whatever the user selected.
    if (calculating()) {
        if (!(netwin_seams().log_mask() & 0x8000)) return;
        code = 4;
    }
    if (code == 13) return;
    dc.set_text_color(colour::black);
    // Integer steps from left to right: zoom 750 and text scale 400 give 15, then 15 * 400 / 500 =
    // 12. Below 1 no values are drawn.
    const int value_font = ViewState.zoom_x * 10 / 500 * ViewState.text_scale_x / 500;
    if (e->kind <= 2) {
        if (code == 0) {
            if (pid_mode()) return;
            const int fh = ViewState.zoom_x * 10 / 500;
            // Numbers too small to read are left out: a branch number needs a zoom of at least
            // 200, where 200 * 10 / 500 = 4.
            if (fh < 4) return;
            char text[24];
            std::snprintf(text, sizeof text, " %d ", e->number);
            set_drawing_font(dc, fh);
            draw_centred_text(dc, x + w / 2, y + h / 2, text);
            set_drawing_font(dc, 0);
            return;
        }
        if (code == 9 || code == 12 || value_font < 1) return;
        BRANCH* rec = &current_branch_head;
        set_drawing_font(dc, value_font);
        const bool one_value = code == 2 || code == 3 || code == 4 || code == 5 ||
                               (code == 6 && get_param_int(rec, 114) == 3);
        if (one_value) {
            const std::string t = result_column_text(rec, 0, code);
            if (e->kind == 1) {
                draw_centred_text(dc, x + w / 2, y + 7 * h / 8, t);
            } else if (pid_mode()) {
                plat::Size s = dc.text_extent(t);
                view_text_out(dc, x + 2 * w / 3 - s.cx / 4, y + 7 * h / 8 - s.cy, t.c_str());
            } else {
                draw_centred_text(dc, x + w / 2, y + h / 2, t);
            }
        } else {
            int first = 0, second = 1;
            // The first text belongs to the left or top end, which is the outlet of a reversed
            // branch, so the columns change places.
            if (e->reversed == 1) std::swap(first, second);
            // Elevations only where they say something: the outlet, a free or node end, the
            // reference branch.
            auto shown = [&](int column, int link) {
                if (code != 10) return true;
                return column == 1 || is_vertical_side(e->number, link) ||
                       e->number == SolverControl.ElevationReferenceBranch;
            };
            // Legs 1 and 3 are the two ends of a kind 1 branch, legs 2 and 4 those of a kind 2
            // branch.
            const int near_link = e->kind == 1 ? e->links[0] : e->links[1];
            const int far_link = e->kind == 1 ? e->links[2] : e->links[3];
            const std::string a = shown(first, near_link) ? result_column_text(rec, first, code) : "";
            const std::string b = shown(second, far_link) ? result_column_text(rec, second, code) : "";
            if (e->kind == 1) {
                draw_centred_text(dc, x, y + 7 * h / 8, a);
                draw_centred_text(dc, x + w, y + 7 * h / 8, b);
            } else {
                draw_centred_text(dc, x + w, y + h / 8, a);
                draw_centred_text(dc, x + w, y + 7 * h / 8, b);
            }
        }
        set_drawing_font(dc, 0);
        return;
    }
    if (e->kind > 7) return;
    if (code == 0) {
        if (pid_mode()) return;
        const int fh = ViewState.zoom_x * 7 / 500;
        if (fh < 3) return;
        char text[8];
        tee_label(e->number, text);
        set_drawing_font(dc, fh);
        draw_centred_text(dc, x + w / 2, y + h / 2, text);
        set_drawing_font(dc, 0);
        return;
    }
    if (!(code == 1 || code == 4 || code == 5 || code == 6 || code == 7) || value_font < 1) return;
    set_drawing_font(dc, value_font);
    for (int k = 1; k <= 4; ++k) {
        const int32_t link = e->links[k - 1];
        // Only open ends of a tee get a value here; legs joined to something else are passed over.
        if (link < 0 || !is_open_end_number(e->number, link)) continue;
        BRANCH* item = branch_item(k);
        if (!item || e->number <= 0) continue;
        const std::string t = result_column_text(item, 0, code);
        switch (k) {
        case 1: draw_centred_text(dc, x, y + 7 * h / 8, t); break;
        case 2: draw_centred_text(dc, x + w, y + h / 8, t); break;
        case 3: draw_centred_text(dc, x + w, y + 7 * h / 8, t); break;
        default:
            // Leg 3 already uses the lower right corner. Kind 6 has no left arm, so its leg 4 text
            // goes to the lower left.
            if (e->kind == 6) draw_centred_text(dc, x, y + 7 * h / 8, t);
            else draw_centred_text(dc, x + w, y + 7 * h / 8, t);
            break;
        }
    }
    set_drawing_font(dc, 0);
}

}  // namespace

// Pass 1 draws picture items only. A nonzero error_flag paints the symbol red. On leaving after a
// branch or tee, the black pen and white brush are selected again.
void draw_element(NetworkElement* e, int pass, plat::DC& dc, int error_flag) {
    if (!e) return;
    if (e->kind == 15 && (!e->texts[0] || !*e->texts[0])) return;
    if (e->kind == 15 && !element_is_shown(e->number)) return;
    if (pass == 1 && !(e->kind == 15 && is_picture_item(e->texts[0]))) return;
    const DrawingPens& pens = drawing_pens();
    const int w = cell_width(), h = cell_height();
    int x = world_to_screen_x(e->x), y = world_to_screen_y(e->y);
    const bool in_block = element_in_block(e, 0, 0, 0, 0) != 0;
    // Pasted elements lie around world position -20000, and adding 20000 gives their place within
    // the block. MoveOffset is subtracted here because the moving copy adds it again below: x
    // -19900 at zoom 500, anchor 300 and offset 20 gives 380, and the copy is drawn at 400.
    if (ViewState.BlockMode == 3 && e->kind != 15 && e->kind != 11 && in_block) {
        x = (e->x + 20000) * ViewState.zoom_x / 500 + point_x(NetWindow.AnchorPoint) - NetWindow.MoveOffsetX;
        y = (e->y + 20000) * ViewState.zoom_y / 500 + point_y(NetWindow.AnchorPoint) - NetWindow.MoveOffsetY;
    } else if (ViewState.BlockMode == 9 && element_in_block(e, 0, 0, 2, 0)) {
        x += NetWindow.MoveOffsetX;
        y += NetWindow.MoveOffsetY;
    }
    if (solving() && solution_method_single_loop() && CurrentDrawRect.right - 50 < x &&
        is_set(SolutionTables.loop_correction[0]))
        return;

    if (e->kind == 11) {
        if (!calculating()) draw_line_element(e, dc);
        return;
    }
    if (e->kind == 15) {
        // During a calculation texts are skipped and only the picture pass gets through.
        if (calculating() && pass == 0) return;
        draw_item(e, pass, dc, x, y);
        return;
    }

    // -127 means not set, so a leg without a flow gets no arrow.
    double flow[4] = {-127, -127, -127, -127};
    int leg_state[4] = {0, 0, 0, 0};
    e->has_hardware = 0;
    e->inlet_status = e->outlet_status = 0;
    if (e->number > 0) {
        // While solving, the current record is left alone, since loading another would replace the
        // one in work.
        if (!solving()) load_branch(e->number, 0);
        if (has_component_records()) e->has_hardware = 1;
        if (e->kind <= 2) {
            e->inlet_status = end_state(&current_branch_head, 0);
            e->outlet_status = end_state(&current_branch_head, 1);
            double f = get_param(&current_branch_head, 13);
            // The sign now means right or down on the screen instead of along the branch.
            if (e->reversed == 1 && is_set(f)) f = -f;
            for (double& v : flow) v = f;
            if (e->inlet_status > 3 || e->outlet_status > 3) {
                error_flag = 1;
                if (!solving()) {
                    // end_state may just have marked the record as limited, so the mark is stored
                    // before another branch is loaded. For the selected element it is stored under
                    // -2 as well.
                    store_branch(e->number, 0);
                    if (e->number == NetWindow.SelectedElement) store_branch(-2, 0);
                }
            }
        } else {
            for (int k = 1; k <= 4; ++k) {
                BRANCH* item = branch_item(k);
                leg_state[k - 1] = end_state(item, 0);
                double f = item ? get_param(item, 13) : -127.0;
                // A positive arrow on legs 1 and 2 points into the tee. Negating legs 3 and 4
                // makes the same flow sign point inwards there too.
                if (k >= 3 && is_set(f)) f = -f;
                flow[k - 1] = f;
            }
            // Kind 6 has no left arm, so its top leg is asked instead.
            BRANCH* through = branch_item(e->kind == 6 ? 2 : 1);
            const double le = through ? get_param(through, 95) : -127.0;
            if (is_set(le) && le < 0.1) e->has_hardware = 0;
        }
    }

    dc.select_brush(plat::solid_brush(colour::white));
    const bool moving_block = block_moving(3, 8) && in_block;
    if (moving_block) {
        draw_element_symbol(e, dc, e->kind <= 2 ? 1 : 2, x + NetWindow.MoveOffsetX, y + NetWindow.MoveOffsetY, w, h);
    }
    // In BlockMode 3 the pasted elements have no fixed place yet, so only the copy at the mouse is
    // drawn.
    if (!(moving_block && ViewState.BlockMode == 3)) {
        // Red wins over green, and green over the hardware fill: a reference branch inside a
        // selected block is red. While solving, the element is red at RedrawDepth 0 and green at
        // greater depths.
        plat::Color fill = e->has_hardware ? colour::cyan : colour::white;
        // A tee the size check stopped at (the joint that needs a reducer or an enlarger) carries
        // the mark of a failed solution until a solution runs again.
        if (error_flag || in_selected_block(e) || (solving() && RedrawDepth == 0))
            fill = colour::red;
        else if ((e->kind <= 2 && e->number == SolverControl.ElevationReferenceBranch) || RedrawDepth > 0)
            fill = colour::green;
        dc.select_brush(plat::solid_brush(fill));
        draw_element_symbol(e, dc, e->kind <= 2 ? 1 : 2, x, y, w, h);
        dc.select_brush(plat::solid_brush(colour::white));
        // A red cross over the middle third marks a branch with a shut component or an idle pump
        // without K. It is left out in P&ID mode and while a merged file is being placed.
        if (e->kind <= 2 && !pid_mode() && ViewState.BlockMode != 9 && e->number > 0 &&
            (branch_has_shut_component() || has_idle_pump_without_k(&current_branch_head))) {
            dc.select_pen(pens.RedPen);
            view_line(dc, x + w / 3, y + h / 3, x + 2 * w / 3, y + 2 * h / 3);
            view_line(dc, x + 2 * w / 3, y + h / 3, x + w / 3, y + 2 * h / 3);
            dc.select_pen(pens.BlackPen);
        }
    }

    if (!calculating()) {
        const int node_leg = fluid_node_leg(e);
        if (node_leg > 0) {
            // The node sits just outside the end it defines, half a cell toward the branch.
            const int nx = (node_leg == 1) ? x - w / 2 : x + w / 2;
            // For leg 1 in a cell of 100 by 90 the node's cell starts 50 to the left and 45 down.
            const int ny = (node_leg == 2) ? y - h / 2 : y + h / 2;
            plat::Color fill = colour::white;
            if (in_selected_block(e)) fill = colour::red;
            else if (is_set(get_param(&current_branch_head, 114))) fill = colour::magenta;
            dc.select_brush(plat::solid_brush(fill));
            dc.select_pen(pens.BlackPen);
            draw_element_symbol(e, dc, 3, nx, ny, w, h);
            dc.select_brush(plat::solid_brush(colour::white));
            // Its end joins the circle to the branch end it defines.
            draw_leg_ends(3, e, dc, e->kind == 1 ? 2 : 1, 3, nx, ny, w, h, -127.0, 0);
        }
        if (moving_block) {
            // The copy's ends pass state 0 and form 2, so they show no value colours.
            for (int k = 1; k <= 4; ++k)
                if (e->links[k - 1] >= 0)
                    draw_leg_ends(2, e, dc, k, e->kind <= 2 ? 1 : 2, x + NetWindow.MoveOffsetX,
                                  y + NetWindow.MoveOffsetY, w, h, flow[k - 1], 0);
        }
        if (!(moving_block && ViewState.BlockMode == 3)) {
            for (int k = 1; k <= 4; ++k) {
                // A negative link means the element has no such leg.
                if (e->links[k - 1] < 0) continue;
                int state = leg_state[k - 1];
                if (e->kind <= 2) {
                    const bool inlet_end = (k == 1 || k == 2) != (e->reversed == 1);
                    state = inlet_end ? e->inlet_status : e->outlet_status;
                } else {
                    // For a tee this ends up holding the state of the last leg that exists, not a
                    // combination of all legs.
                    e->inlet_status = state;
                }
                draw_leg_ends(1, e, dc, k, e->kind <= 2 ? 1 : 2, x, y, w, h, flow[k - 1], state);
            }
        }
    }
    // Labels come last so that symbols and leg ends cannot cover them.
    if (!(moving_block && ViewState.BlockMode == 3)) draw_labels(e, dc, x, y, w, h);
    dc.select_pen(pens.BlackPen);
    dc.select_brush(plat::solid_brush(colour::white));
}
