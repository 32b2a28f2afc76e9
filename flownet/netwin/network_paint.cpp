/*
 * Draws the network window's picture into a device context, on screen, in print or for a PNG.
 * Painting goes through paint_network, which first decides whether it may run, then either draws
 * the branches being solved over the existing picture or builds the whole picture in layers.
 * Callers reach it with a context of their own, through repaint_network, which paints straight
 * into the window's buffer, or through render_network_png. NetWindow carries the state between
 * paints: the repaint mode, the painting and refused flags, and the cursor points whose old boxes
 * must be wiped out. install_network_painting makes the pens and connects the solver and file
 * code, so it has to run before the first paint.
 */
#include "netwin/network_paint.h"

#include <cstdio>

#include "fluids/param_units.h"
#include "fluids/picture_file.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/settings.h"
#include "netwin/branch_list.h"
#include "netwin/connecting_lines.h"
#include "netwin/element_draw.h"
#include "netwin/hit_tests.h"
#include "netwin/pictures.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "platform/seams.h"
#include "platform/winui_window.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

namespace {

// Decides between the two kinds of paint. It also counts a check valve change, which
// calculation_running further down does not.
bool calculating() { return SolverControl.SolveActive != 0 || SolverControl.CheckValveChange != 0; }
uint32_t options() { return ProgramSettings.ProgramOptions; }

// Marks a paint as running for exactly as long as the object lives, so every return after its
// construction clears the flag and tells the seams.
struct PaintGuard {
    PaintGuard() {
        NetWindow.PaintingFlag = 1;
        NetWindow.PaintRefused = 0;   // this paint covers what an earlier refusal left
        netwin_seams().painting_changed(true, NetWindow.RepaintMode != 0);
    }
    ~PaintGuard() {
        NetWindow.PaintingFlag = 0;
        netwin_seams().painting_changed(false, false);
        // A paint refused while this one ran left its area invalid: ask for it again now,
        // without waiting here.
        if (NetWindow.PaintRefused) {
            // Cleared before the invalidate, so that a refusal arriving after this point is
            // recorded afresh instead of being wiped out.
            NetWindow.PaintRefused = 0;
            if (NetworkPaintWindow) NetworkPaintWindow->invalidate();
        }
    }
};

// Calls f for the elements whose kind lies in lo to hi, both included, in list order; where two
// overlap, the later one is drawn on top. Both the count and a null link end the walk.
void each_element(int lo, int hi, const std::function<void(NetworkElement*)>& f) {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->kind >= lo && e->kind <= hi) f(e);
}

// The list head itself has kind 10. A head that links to itself or to another record of kind 10
// counts as empty.
bool has_components() {
    BRANCH* r = current_branch_head.next;
    return current_branch_head.kind == 10 && r && r != &current_branch_head && r->kind != 10;
}

// Frames one cell with the given pen: white wipes out an old frame, red draws the current one. The
// null brush leaves the inside of the cell alone. The frame grows with the zoom, so zoom_x 1000
// adds 2 pixels to the width. Kinds above 7 get no frame.
void selection_frame(plat::DC& dc, int32_t number, const plat::Pen& pen) {
    NetworkElement* e = find_element(number, 0);
    if (!e || e->kind > 7) return;
    const int x = world_to_screen_x(e->x), y = world_to_screen_y(e->y);
    dc.select_pen(pen);
    dc.select_brush(plat::null_brush());
    view_rectangle(dc, x, y, x + cell_width() + ViewState.zoom_x / 500, y + cell_height() + ViewState.zoom_y / 500);
    dc.select_brush(plat::solid_brush(colour::white));
    dc.select_pen(drawing_pens().BlackPen);
}

// Lines lie 50 world units apart across and 45 down, from -9950 to 9950 and from -8955 to 8955.
// They stop at world 10000 by 9000 or at the edge of r, whichever comes first, and those left of
// or above pixel 0 are skipped.
void draw_grid(plat::DC& dc, const plat::Rect& r) {
    const int right = std::min(world_to_screen_x(10000), r.right);
    const int bottom = std::min(world_to_screen_y(9000), r.bottom);
    dc.select_pen(drawing_pens().GridPen);
    for (int i = -199; i <= 199; ++i) {
        const int x = world_to_screen_x(i * 50);
        if (x >= 0 && x <= right) view_line(dc, x, 0, x, bottom);
        const int y = world_to_screen_y(i * 45);
        if (y >= 0 && y <= bottom) view_line(dc, 0, y, right, y);
    }
    dc.select_pen(drawing_pens().BlackPen);
}

// The boxes the mouse drew before its last move are wiped out before the grid is drawn, so that
// the grid and the elements come back where a box has been.
void erase_mouse_feedback(plat::DC& dc) {
    const DrawingPens& pens = drawing_pens();
    const NetWindowRecord& n = NetWindow;
    const int bm = ViewState.BlockMode;
    // An x of 0 in a packed point stands for no point yet, so the first paint after a block starts
    // has nothing to wipe out.
    if (bm >= 2 && bm <= 8 && point_x(n.PreviousCursorPoint) != 0) {
        const int32_t from = bm == 2 ? n.FirstCornerPoint : n.AnchorPoint;
        if (point_x(from) != 0) {
            dc.select_pen(pens.WhitePen);
            dc.select_brush(plat::solid_brush(colour::white));
            view_box(dc, from, n.PreviousCursorPoint);
        }
    }
    if (n.ZoomBoxArmed > 0 && point_x(n.PreviousCursorPoint) != 0) {
        dc.select_pen(pens.WhitePen);
        dc.select_brush(plat::solid_brush(colour::white));
        view_box(dc, n.PreviousCursorPoint,
                 pack_point(static_cast<int16_t>(point_x(n.PreviousCursorPoint) + n.ZoomBoxWidth),
                            static_cast<int16_t>(point_y(n.PreviousCursorPoint) + n.ZoomBoxHeight)));
    }
    dc.select_pen(pens.BlackPen);
    dc.select_brush(plat::solid_brush(colour::white));
}

// Draws the boxes at the present cursor position. It runs after the grid and before the elements,
// so the filled boxes cover the grid but not the symbols.
void mouse_feedback(plat::DC& dc) {
    const DrawingPens& pens = drawing_pens();
    const NetWindowRecord& n = NetWindow;
    const int bm = ViewState.BlockMode;
    if (bm == 2) {
        dc.select_pen(pens.BlueDotPen);
        dc.select_brush(plat::solid_brush(colour::green));
        view_box(dc, n.AnchorPoint, n.CursorPoint);
    }
    if (bm == 3 || bm == 4 || bm == 9) {
        dc.select_pen(pens.BlueDotPen);
        dc.select_brush(plat::solid_brush(colour::yellow));
        view_box(dc, n.AnchorPoint, n.CursorPoint);
    }
    // The opposite corner of a box w by h pixels from p; each coordinate is narrowed to 16 bits to
    // fit the packed point.
    auto box_at = [&](int32_t p, int w, int h) {
        return pack_point(static_cast<int16_t>(point_x(p) + w), static_cast<int16_t>(point_y(p) + h));
    };
    if (n.ZoomBoxArmed > 0) {
        dc.select_pen(pens.BlueDotPen);
        dc.select_brush(plat::solid_brush(colour::yellow));
        view_box(dc, n.CursorPoint, box_at(n.CursorPoint, n.ZoomBoxWidth, n.ZoomBoxHeight));
    }
    if (NetMode == 15) {
        // The text or picture being placed: a box of its size follows the mouse, held where the
        // item was picked up.
        plat::Font f;
        f.face = "Arial";
        // A negative height asks for a character height without internal leading. The text scales
        // with the zoom: size 100 at zoom_x 500 gives 100 * 500 * 12 / 500 / 100 = 12, so -12. The
        // multiplications come first to keep the integer division from losing small sizes.
        f.height = -(n.PendingTextSize * ViewState.zoom_x * 12 / 500 / 100);
        const plat::Font old = dc.select_font(f);
        int w = 0, h = 0;
        measure_item_text(w, h, dc, n.PendingText.c_str(), n.PendingPictureSize);
        dc.select_font(old);
        // Written through NetWindow because n is a const reference to the same record.
        NetWindow.PendingTextWidth = w;
        NetWindow.PendingTextHeight = h;
        // Both corners are shifted by the same pick-up offset, so the white box covers the place
        // where the blue one stood when the cursor was at the previous point.
        const int32_t previous = offset_point(n.PreviousCursorPoint, -n.PickUpOffsetX, -n.PickUpOffsetY);
        const int32_t now = offset_point(n.CursorPoint, -n.PickUpOffsetX, -n.PickUpOffsetY);
        if (point_x(n.PreviousCursorPoint) != 0) {
            dc.select_pen(pens.WhitePen);
            dc.select_brush(plat::solid_brush(colour::white));
            view_box(dc, previous, box_at(previous, w, h));
        }
        dc.select_pen(pens.BlueDotPen);
        dc.select_brush(plat::solid_brush(colour::white));
        view_box(dc, now, box_at(now, w, h));
    }
    dc.select_pen(pens.BlackPen);
    dc.select_brush(plat::solid_brush(colour::white));
}

// One line of solver counters in the top left corner. The average is shown as 0 while stall_count
// is 0, which avoids a division by zero.
void draw_status_line(plat::DC& dc) {
    const SolutionTablesRecord& t = SolutionTables;
    plat::Font f;
    f.face = "Arial";
    f.height = -(NetWindow.TitleFontSize * 50 / 80);
    const plat::Font old = dc.select_font(f);
    char text[256];
    std::snprintf(text, sizeof text, "Total Loops = %d, Max Error = %12.6f, LTC = %d, Error Sum = %f, Count = %d, Avg = %f",
                  t.total_passes, t.previous_largest_error, t.correction_entry, t.stall_error_sum, t.stall_count,
                  t.stall_count ? t.stall_error_sum / t.stall_count : 0.0);
    view_text_out(dc, 0, 0, text);
    dc.select_font(old);
}

// The caption "Pressure in psig" and the INLET and OUTLET words.
void draw_caption(plat::DC& dc, const plat::Rect& r, int strip_height) {
    const int code = ViewState.result_code;
    if (code == 12 || code == 13) return;
    std::string text;
    if (code == 14) {
        text = result_quantity_name(code);
    } else {
        // A parameter number outside the unit table leaves the unit empty, so the table is never
        // indexed out of range.
        const int id = result_column_parameter(code, 0);
        std::string unit;
        if (id >= 0 && id < kParameterUnitCount)
            unit = get_unit_name(ParameterUnits[id].category, ParameterUnits[id].display_row, 1);
        text = result_quantity_name(code) + " in " + unit;
    }
    const int W = r.width(), H = r.height();
    int size = 75, w = 0, t = 0;
    plat::Font f;
    f.face = "Arial";
    bool fitted = false;
    const plat::Font before = dc.font();
    // Looks for a font size by trial: 10 % smaller while the text is wider than 70 % of W or
    // taller than H / 16, 20 % larger while it is under both 40 % of W and H / 19. With W 1000 and
    // H 800, text 750 wide at size 75 goes on to size 67. The gap between the limits lets the
    // search settle, and the cap of 500 ends it if two sizes keep alternating.
    for (int tries = 0; tries < 500; ++tries) {
        f.height = -(size * 50 / 40);
        dc.select_font(f);
        const plat::Size s = dc.text_extent(text);
        w = s.cx;
        t = s.cy;
        int next = size;
        if (W * 7 / 10 < w || H / 16 < t) next = static_cast<int>(size * 0.9);
        else if (w < W * 4 / 10 && t < H / 19) next = static_cast<int>(size * 1.2);
        else {
            fitted = true;
            break;
        }
        // Truncation can stop the change before the limits are met: 4 * 1.2 gives 4 again, and
        // without this test the loop would repeat that size up to the cap.
        if (next == size) {   // the sizes no longer change: keep this one
            fitted = true;
            break;
        }
        size = next;
    }
    if (!fitted) dc.select_font(before);
    const bool selected_branch = [] {
        const NetworkElement* e = find_element(NetWindow.SelectedElement, 0);
        return e && e->kind <= 2;
    }();
    int x = (W - w) / 2, y = t / 8;
    if ((selected_branch || Network.ElementCount == 0) && has_components() && NetWindow.TabStripShown && !printing() &&
        strip_height > 0)
        y = r.bottom - strip_height * 3 / 2 + 6 - t * 10 / 8;
    const bool shown = NetWindow.ZoomBoxArmed == 0 && code != 0 && code != 9 &&
                       (Network.ElementCount > 0 ||
                        (has_components() && NetWindow.SelectedElement > 0 && NetWindow.TabStripShown && !printing()));
    if (shown) {
        dc.select_pen(drawing_pens().RedPen);
        dc.select_brush(plat::solid_brush(colour::white));
        view_rectangle(dc, x - t / 2, y, x + w + t / 2, y + t * 10 / 8);
        dc.select_pen(drawing_pens().BlackPen);
        dc.set_bk_mode(plat::TRANSPARENT);
        view_text_out(dc, x, y + t / 8, text.c_str());
        dc.set_bk_mode(plat::OPAQUE);
    }
    dc.select_font(before);
    const NetworkElement* sel = find_element(NetWindow.SelectedElement, 0);
    // At the top y is t / 8, so y > t can hold only once the caption has been moved down to the
    // tab strip. INLET and OUTLET belong to that layout alone.
    if (sel && sel->kind <= 2 && has_components() && y > t) {
        const bool pane = netwin_seams().tour_pane_shown();
        plat::Font g;
        g.face = "Arial";
        g.height = -(pane ? size * 50 / 140 : size * 50 / 80);
        dc.select_font(g);
        const int wy = r.bottom - strip_height * 3 / 2 - (pane ? 2 : 0);
        dc.set_bk_mode(plat::TRANSPARENT);
        view_text_out(dc, r.left + 6, wy, "INLET");
        view_text_out(dc, r.right - dc.text_extent("OUTLET").cx - 6, wy, "OUTLET");
        dc.set_bk_mode(plat::OPAQUE);
        dc.select_font(before);
    }
}

}  // namespace

// Two units of a fifteenth of the drawing width, each unit capped at 50 pixels: 600 gives 80, and
// 750 or more gives 100. draw_loop_status works out the same unit itself, so the two must be
// changed together.
int loop_status_width(int drawing_width) {
    int u = drawing_width / 15;
    if (u > 50) u = 50;
    return 2 * u;
}

// Draws the status panel in the top right corner, one bar per solution entry. A tee root solution
// starts at entry 1 instead of 0. Nothing is drawn without entries, with calculations disabled,
// or, in the sequential method, before the first error is set.
void draw_loop_status(plat::DC& dc, const plat::Rect& area) {
    const SolutionTablesRecord& t = SolutionTables;
    const int s = SolverControl.TeeRootSolution ? 1 : 0;
    const bool sequential = !solution_method_matrix() && !solution_method_single_loop();
    if ((!is_set(t.error[s]) && sequential) || t.set_entry_count == 0 || !SolverControl.CalculationsEnabled) return;
    int u = area.width() / 15;
    if (u > 50) u = 50;
    int h = u / 2;
    int n = t.set_entry_count;
    if (netwin_seams().log_mask() == 0 || sequential) n = 1;
    // Flattens the rows when they would not fit. With h 25 and 9 entries the panel needs 375
    // pixels; in an area 300 high h becomes 300 / 15 = 20. The second condition keeps the divisor
    // above zero.
    if ((n + 1) * h * 3 / 2 > area.height() && (n + 1) * 3 / 2 > 0) h = area.height() / ((n + 1) * 3 / 2);
    const int right = area.right, top = area.top;
    const int x1 = right - 18 * u / 10, w = 16 * u / 30;
    dc.select_pen(drawing_pens().BlackPen);
    dc.select_brush(plat::solid_brush(colour::white));
    view_rectangle(dc, right - 2 * u, top, right, top + (n + 1) * 3 * h / 2);
    // The panel's left and bottom edges are kept in NetWindow; they change only when a panel is
    // really drawn.
    NetWindow.PanelLeft = right - 2 * u;
    NetWindow.PanelBottom = top + (n + 1) * 3 * h / 2;
    for (int i = s; i < s + n && i < kSolutionEntries; ++i) {
        const int ry = top + 7 * h / 4 + (i - s) * 3 * h / 2;
        // Rows past the last valid entry count as not set and are shown in magenta, so loop_status
        // is not read beyond its end.
        const double v = i < entry_end() ? t.loop_status[i] : kNotSet;
        if (!is_set(v)) {
            dc.select_brush(plat::solid_brush(colour::magenta));
            view_rectangle(dc, x1, ry, right - 2 * u / 10, ry + h);
            continue;
        }
        dc.select_brush(plat::solid_brush(colour::white));
        view_rectangle(dc, x1, ry, right - 2 * u / 10, ry + h);
        auto segment = [&](int from, int length, plat::Color c) {
            if (length <= 0) return;
            dc.select_brush(plat::solid_brush(c));
            view_rectangle(dc, from, ry, from + length, ry + h);
        };
        // The bar has three parts of width w, each with its own scale: green for 0 to 1, yellow
        // for 1 to 3, red for 3 to 8, full from there on. With w 26, a value of 2 gives 26 green
        // and 13 yellow pixels; a value of 5 gives 26 green, 26 yellow and 10 red.
        segment(x1, v > 1 ? w : (v > 0 ? static_cast<int>(v * w) : 0), colour::green);
        segment(x1 + w, v > 3 ? w : (v > 1 ? static_cast<int>((v - 1) * 0.5 * w) : 0), colour::yellow);
        segment(x1 + 2 * w, v > 8 ? w : (v > 3 ? static_cast<int>((v - 3) * 0.2 * w) : 0), colour::red);
    }
    char caption[48];
    if (netwin_seams().log_mask() != 0) std::snprintf(caption, sizeof caption, "Status-Loop %d", t.total_passes);
    else std::snprintf(caption, sizeof caption, "Status");
    // Chosen at the first call that gets here and kept for all later ones: the largest listed size
    // whose caption takes up at most three quarters of the panel. It becomes 0 when none fits, and
    // the caption is then left out.
    static int font_size = -1;
    if (font_size < 0) {
        font_size = 0;
        for (int size : {20, 10, 5, 2, 1}) {
            plat::Font f;
            f.face = "Arial";
            f.height = -size;
            const plat::Font old = dc.select_font(f);
            const int cw = dc.text_extent(caption).cx;
            dc.select_font(old);
            if (cw * 2 <= 3 * u) {
                font_size = size;
                break;
            }
        }
    }
    if (font_size > 0) {
        plat::Font f;
        f.face = "Arial";
        f.height = -font_size;
        const plat::Font old = dc.select_font(f);
        const int cw = dc.text_extent(caption).cx;
        dc.set_bk_mode(plat::TRANSPARENT);
        view_text_out(dc, right - 2 * u + (2 * u - cw) / 2, top + h / 2, caption);
        dc.set_bk_mode(plat::OPAQUE);
        dc.select_font(old);
    }
    dc.select_brush(plat::solid_brush(colour::white));
}

// Returns false when the paint was refused and nothing was drawn, true otherwise, including when
// the repaint mode leaves nothing to do. The refusals come before anything is changed except
// PaintRefused.
bool paint_network(plat::DC& dc, bool erase, const plat::Rect&, const plat::Rect& client) {
    NetwinSeams& seams = netwin_seams();
    const int busy = seams.busy_level();
    // These refusals leave PaintRefused as it is, unlike the two that follow.
    if (seams.edited_component_index() >= 0 || seams.branch_solve_flag() == 1 || busy == 200 || busy == 500 ||
        busy == 10)
        return false;
    // Paint and a data dialog's refresh never run inside each other; a refused paint leaves the
    // area invalid and is done once the other is over.
    if (NetWindow.PaintingFlag || (seams.dialog_refreshing() && NetWindow.RepaintMode != 3)) {
        NetWindow.PaintRefused = 1;
        return false;
    }
    // While a calculation runs a paint draws only the branches being solved, over the network
    // drawn before it: on an erased window that left one red symbol on white. An erasing paint
    // waits, the picture kept, until the calculation is over and the network is drawn whole.
    if (erase && calculating()) {
        NetWindow.PaintRefused = 1;
        return false;
    }
    // Built only after the refusals, since its constructor clears PaintRefused and would otherwise
    // lose the request they have just recorded.
    PaintGuard guard;
    const int32_t remembered = Network.CurrentElement;
    plat::Rect r = seams.drawing_rect(client);
    CurrentDrawRect = r;
    // Printing leaves the client size alone, so the view keeps the dimensions of the screen.
    if (!printing()) {
        ViewState.client_width = r.width();
        ViewState.client_height = r.height();
    }
    const DrawingPens& pens = drawing_pens();
    DrawingOffset = printing() ? NetView.offset_x : 0;

    if (calculating()) {
        // During a calculation mode 1 draws only the branches, mode 2 only the status panel, and
        // the other modes draw both.
        if (NetWindow.RepaintMode != 2) {
            if ((options() & 0x4) && seams.log_mask() != 0 && is_set(SolutionTables.previous_largest_error) &&
                !(options() & 0x2))
                draw_status_line(dc);
            if (RedrawDepth == 0) {
                draw_element(find_element(Network.CurrentElement, 0), 0, dc, 0);
            } else {
                NetworkElement* e = &Network.first;
                for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
                    int32_t& counter = element_solution(e).redraw_counter;
                    // A positive depth picks the elements whose counter equals it, a negative one
                    // those at or above its absolute value. With depth -2, counters 2 and 3 are
                    // due; each drops by one, and the branch data comes from copy 2 - 1 = 1.
                    const bool due = counter == RedrawDepth || (RedrawDepth < 0 && counter >= -RedrawDepth);
                    if (!due) continue;
                    if (counter > 0) --counter;
                    const int copy = (RedrawDepth < 0 ? -RedrawDepth : RedrawDepth) - 1;
                    if (e->number > 0 && e->kind <= 7) {
                        Network.CurrentElement = 0;
                        load_branch(e->number, copy);
                    }
                    draw_element(e, 0, dc, 0);
                }
            }
        }
        if (NetWindow.RepaintMode != 1) {
            if (!(options() & 0x4))
                SolutionTables.set_entry_count =
                    SolutionTables.leg_entry_count + (is_set(SolutionTables.diameter[0]) ? 1 : 0);
            draw_loop_status(dc, r);
        }
        return true;
    }
    // Modes 1 and 2 are the partial paints of a calculation; with none running they end here
    // before anything is stored or drawn.
    if (NetWindow.RepaintMode == 1 || NetWindow.RepaintMode == 2) return true;

    // Drawing can make other branches current, so the present one is put into slot -2 first. Each
    // return below this point must call finish, or the caller is left with a different current
    // branch.
    if (remembered > 0) store_branch(-2, 0);
    Network.CurrentElement = 0;
    if (ViewState.result_code == 13) NetWindow.SelectedElement = 0;

    // The branch current before the paint is current again after it (from the paint slot).
    auto finish = [&] {
        // The branch is loaded back only if its working file still exists; otherwise no branch is
        // current after the paint.
        if (remembered > 0 && working_file_exists(remembered, 0)) {
            Network.CurrentElement = 0;
            load_branch(-2, 0);
            Network.CurrentElement = remembered;
        } else {
            Network.CurrentElement = 0;
        }
    };

    // Printing the schematics replaces the network picture altogether: title block, caption and
    // schematic pages, then straight to finish.
    if (NetView.print_layout == 1 && printing()) {
        draw_title_block(1, 0, dc);
        if (ViewState.result_code != 0 && ViewState.result_code != 9) {
            // The caption over the schematic pages.
            plat::Font f;
            f.face = "Arial";
            f.height = -(NetWindow.TitleFontSize * 50 / 40);
            const plat::Font old = dc.select_font(f);
            const std::string text = result_quantity_name(ViewState.result_code);
            const plat::Point at = to_device((NetView.print_extent_x - dc.text_extent(text).cx) / 2, cell_height() / 8);
            dc.text_out(at.x, at.y, text);
            dc.select_font(old);
        }
        print_branch_schematics(dc);
        finish();
        return true;
    }

    dc.select_pen(pens.BlackPen);
    dc.select_brush(plat::solid_brush(colour::white));
    dc.set_text_color(colour::black);
    dc.set_bk_color(colour::white);
    dc.set_bk_mode(plat::OPAQUE);
    // The old frame goes first, because the white lines also cut through grid and symbols, which
    // the later steps draw again.
    if (NetWindow.PreviousSelection > 0 && !printing() && NetWindow.PreviousSelection != NetWindow.SelectedElement)
        selection_frame(dc, NetWindow.PreviousSelection, pens.WhitePen);
    // From here on r is the printed extent, so the grid and the caption are laid out for the page
    // and not for the window.
    if (printing()) {
        r.right = r.left + NetView.print_extent_x;
        r.bottom = r.top + NetView.print_extent_y;
    }
    erase_mouse_feedback(dc);
    if (NetView.grid_shown) draw_grid(dc, r);
    mouse_feedback(dc);
    // The order of the passes decides what lies on top: kind 15 in a first pass, the red frame,
    // kinds 11 and 15, kinds 3 to 7, and last those up to 2. Kinds 8 to 10 and 12 to 14 are in
    // none of them.
    each_element(15, 15, [&](NetworkElement* e) { draw_element(e, 1, dc, 0); });
    if (NetWindow.ZoomBoxArmed == 0 && NetWindow.SelectedElement > 0 && !printing())
        selection_frame(dc, NetWindow.SelectedElement, pens.RedPen);
    each_element(11, 15, [&](NetworkElement* e) {
        if (e->kind == 11 || e->kind == 15) draw_element(e, 0, dc, e->error_flag);
    });
    each_element(3, 7, [&](NetworkElement* e) { draw_element(e, 0, dc, e->error_flag); });
    each_element(-1000, 2, [&](NetworkElement* e) { draw_element(e, 0, dc, e->error_flag); });
    // The rubber line of a connection being drawn. The old course is wiped out in white first, so
    // that where both share pixels the red one remains.
    if (NetWindow.LineStarted) {
        dc.select_brush(plat::solid_brush(colour::white));
        if (point_x(NetWindow.PreviousCursorPoint) != 0) {
            dc.select_pen(pens.WhitePen);
            draw_connecting_lines(dc, &Network.first, NetWindow.AnchorPoint, NetWindow.PreviousCursorPoint, 0);
        }
        dc.select_pen(pens.RedPen);
        draw_connecting_lines(dc, &Network.first, NetWindow.AnchorPoint, NetWindow.CursorPoint, 0);
    }
    const NetworkElement* selected = find_element(NetWindow.SelectedElement, 0);
    // Makes the selected element's branch current before the schematic and the caption, which both
    // work on the current branch.
    if (NetWindow.ZoomBoxArmed == 0 && NetWindow.SelectedElement > 0 && selected)
        seams.switch_current_branch(NetWindow.SelectedElement, 1);
    // Stays 0 when no schematic is painted, and draw_caption then leaves the caption at the top.
    int strip = 0;
    if (NetWindow.SelectedElement > 0 && NetWindow.TabStripShown && !SolverControl.SolveActive && !printing() &&
        seams.edited_component_index() < 0 && ViewState.result_code != 13) {
        int y = 0;
        strip = paint_branch_schematic(y, dc);
    }
    draw_caption(dc, r, strip);
    if (ViewState.result_code != 12 && ViewState.result_code != 13 && seams.tour_pane_shown())
        seams.paint_tour_page(dc, client);
    // Only now may the earlier branch come back, as the schematic and the caption needed the
    // selected one.
    finish();
    dc.select_pen(pens.BlackPen);
    return true;
}

// Paints at once into the window's buffer and shows it, without waiting for a paint message. The
// first parameter is not used. The seams, the layout and the mode are changed for the call and put
// back at the end, so an early return added in between would leave the replacements in place.
void repaint_network(int, int mode) {
    plat::Window* w = NetworkPaintWindow;
    NetWindow.RepaintMode = mode;
    const ViewStateRecord saved_view = ViewState;
    const int saved_layout = NetView.print_layout;
    NetwinSeams& seams = netwin_seams();
    // For the call nothing refuses the paint and nothing is turned.
    const auto busy = seams.busy_level;
    // These are copies of the functions themselves; the replacements return the values that pass
    // the first two tests of paint_network. PaintingFlag is not replaced, so a call from inside a
    // running paint is still refused there.
    const auto edited = seams.edited_component_index;
    const auto refreshing = seams.dialog_refreshing;
    const auto solving = seams.branch_solve_flag;
    seams.busy_level = [] { return 1; };
    seams.edited_component_index = [] { return -1; };
    seams.dialog_refreshing = [] { return false; };
    seams.branch_solve_flag = [] { return 0; };
    if (mode == 3) NetView.print_layout = 2;
    if (w && w->has_buffer()) {
        plat::Bitmap& buffer = w->buffer();
        const plat::Rect client = w->client_rect();
        // The buffer follows the window's size. A window shrunk to nothing still gets a bitmap of
        // one pixel, never one of zero size.
        if (buffer.width() != client.width() || buffer.height() != client.height())
            buffer.reset(std::max(1, client.width()), std::max(1, client.height()));
        plat::DC dc(buffer);
        const plat::Rect area = seams.drawing_rect(client);
        const int panel = loop_status_width(area.width());
        plat::Rect pass = client;
        if (mode == 1) pass.right = area.right - panel;
        if (mode == 2) pass.left = area.right - panel;
        if (mode == 3) pass = plat::Rect{};
        // Only a full repaint with no calculation running starts from white. During a calculation
        // just the solved branches are drawn, so the picture below them has to stay.
        if ((mode == 0 || mode == 3) && !calculating()) buffer.fill(plat::rgb(255, 255, 255));
        paint_network(dc, false, pass, client);
        w->show_buffer();
    }
    seams.busy_level = busy;
    seams.edited_component_index = edited;
    seams.dialog_refreshing = refreshing;
    seams.branch_solve_flag = solving;
    NetView.print_layout = saved_layout;
    (void)saved_view;
    // A 1 or 2 left standing would make the next ordinary paint return before it draws the
    // network.
    NetWindow.RepaintMode = 0;
}

// Paints through the same code as the window, into a bitmap of the given size. The inner block
// ends the device context before the bitmap is saved. The result tells whether the file was
// written, not whether the paint was refused.
bool render_network_png(const std::string& host_path, int width, int height) {
    plat::Bitmap picture(width, height);
    {
        plat::DC dc(picture);
        const plat::Rect client{0, 0, width, height};
        paint_network(dc, true, client, client);
    }
    return picture.save_png(host_path);
}

namespace {
// While a calculation runs, the solver asks for the network to be drawn after every branch it
// calculates and every trial of a flow search: thousands of times a second on a small network,
// each drawing of the whole network costing more than the calculation it showed (the cooling demo
// by the Sequential method took forty times as long in the window as without one). The window
// follows at the display's pace instead; the calculation's end is always drawn, with nothing
// running any more.
constexpr int64_t kCalculationFrameMs = 40;
// Two separate clocks, so that a direct repaint does not use up the turn of an invalidation, or
// the other way round.
int64_t g_last_frame = 0;
int64_t g_last_invalidation = 0;

// Decides only about the pacing. Unlike calculating, it goes by the nesting count and not by a
// check valve change.
bool calculation_running() { return SolverControl.SolveActive != 0 || SolverControl.CalcNesting != 0; }

// True when the next drawing may happen, and then the time is noted. With last at 1000, a call at
// 1030 is turned down and one at 1040 passes. A time before last also passes, so a stale value
// cannot hold up the drawing. With no calculation running it is true at once and last stays
// untouched.
bool due(int64_t& last) {
    if (!calculation_running()) return true;
    const int64_t now = plat::steady_ms();
    if (now - last < kCalculationFrameMs && now >= last) return false;
    last = now;
    return true;
}
}  // namespace

void install_network_painting() {
    make_drawing_pens();
    solver_seams().repaint_network = [](int mode) {
        // The mode is tested first, so a negative one draws nothing and does not use up the
        // frame's turn.
        if (mode >= 0 && due(g_last_frame)) repaint_network(0, mode);
    };
    solver_seams().invalidate_network = [] {
        if (NetworkPaintWindow && due(g_last_invalidation)) NetworkPaintWindow->invalidate();
    };
    // Repaints asked for by the file code are full ones and are not slowed down, even during a
    // calculation.
    file_seams().repaint_network = [] { repaint_network(0, 0); };
}
