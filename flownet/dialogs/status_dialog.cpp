// The message pump and dialog scaling, which the solver uses without the window layer (the
// progress gauge's window is in status_window.cpp).
#include "dialogs/status_dialog.h"

#include <algorithm>


#include "model/seams.h"
#include "platform/winui_app.h"

// A scale of 1200 is full size and 600 is half. Scaling a dialog never sets it above 1200.
int DialogScale = 1200;
int DialogFontHeight = 0;

namespace {
DialogViewSeams& storage() {
    // Made on first use, so it is ready even for a caller that runs during static initialisation.
    static DialogViewSeams s;
    return s;
}
}  // namespace

SolutionStatusRecord SolutionStatus;
int solution_status_progress() { return SolutionStatus.dialog ? SolutionStatus.progress : -1; }

DialogViewSeams& dialog_view_seams() { return storage(); }
void reset_dialog_view_seams() { storage() = DialogViewSeams{}; }

void pump_waiting_messages(int) {
    if (dialog_view_seams().pump_messages) dialog_view_seams().pump_messages();
    else plat::pump_waiting_messages();
    // Set again after the pump, as handling the delivered messages may have changed the cursor.
    if (default_busy_level() != 0 && dialog_view_seams().set_wait_cursor) dialog_view_seams().set_wait_cursor();
}

// Scales position and size about the origin. With origin 100, scale 600 and a control from 300 to
// 500, the offset 200 and the width 200 both become 100, giving 200 to 300. All four values are
// worked out before an edge is overwritten.
void scale_control(int origin_x, int origin_y, ControlGeometry& c) {
    const int nx = (c.left - origin_x) * DialogScale / 1200;
    const int ny = (c.top - origin_y) * DialogScale / 1200;
    const int nw = (c.right - c.left) * DialogScale / 1200;
    const int nh = (c.bottom - c.top) * DialogScale / 1200;
    c.left = origin_x + nx;
    c.top = origin_y + ny;
    c.right = c.left + nw;
    c.bottom = c.top + nh;
}

void scale_dialog_to_window(const ScaleContext& ctx, DialogGeometry& d, ControlGeometry* controls, int count,
                            int origin_x, int origin_y) {
    const int available = ctx.tour_pane_shown ? ctx.client_width * 2 / 3 : ctx.client_width;
    const int w = d.width, h = d.height;
    const int tall = ctx.area_bottom - ctx.area_top;
    // An area of 20 rows or less counts as no limit, which covers the default 0 and 0.
    const bool too_tall = tall > 20 && h > tall;
    if (w < available && !too_tall) {
        DialogScale = 1200;
    } else {
        DialogScale = w > 0 && w >= available ? available * 1200 / w : 1200;
        // The 20 rows kept out of the scaling are taken off both heights. With 620 rows available
        // and a dialog of 1220, 600 * 1200 / 1200 gives scale 600, and the new height is 1200 / 2
        // + 20 = 620.
        if (too_tall) DialogScale = std::min(DialogScale, (tall - 20) * 1200 / std::max(h - 20, 1));
        if (DialogScale > 1200) DialogScale = 1200;
        DialogFontHeight = DialogScale * 17 / 1200;
    }
    const int nw = (w - 8) * DialogScale / 1200 + 8;
    const int nh = (h - 20) * DialogScale / 1200 + 20;
    int x = d.left;
    if (ctx.tour_pane_shown) {
        const int pane_left = ctx.client_left + ctx.client_width * 2 / 3;
        if (x + nw > pane_left) x = pane_left - nw;
    }
    // Checked after the tour pane, so the left edge of the client area wins when both can't be
    // met.
    if (x < ctx.client_left) x = ctx.client_left;
    d.left = x;
    // Moves the dialog up until its bottom fits, but never above the top of the area.
    if (tall > 20 && d.top + nh > ctx.area_bottom) d.top = std::max(ctx.area_top, ctx.area_bottom - nh);
    d.width = nw;
    d.height = nh;
    if (DialogScale < 1200)
        for (int i = 0; i < count; ++i) scale_control(origin_x, origin_y, controls[i]);
}
