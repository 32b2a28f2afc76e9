// Zoom, scroll and text-scale commands of the network window, and the stop request.
#include "shell/view_keys.h"

#include "model/file_state.h"
#include "model/elements.h"
#include "netwin/branch_list.h"
#include "netwin/context_menus.h"
#include "netwin/hit_tests.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "netwin/view_commands.h"
#include "shell/main_window.h"
#include "platform/winui_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/tour_pane.h"
#include "solver/solution_tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A level of 1 still lets commands run; only a level above 1 holds them back. The Cm functions
// make this check, while zoom_view, page_view and step_view run regardless.
bool busy() { return Shell.BusyLevel > 1; }

// Grid step and text cell follow the scales.
void scale_cells() {
    // Scale 500 is full size: a cell of 50 by 45 pixels and a snap of 9 by 8. At 250 the
    // whole-number division gives 25 by 22 and 4 by 4.
    ViewState.item_width = static_cast<int16_t>(ViewState.zoom_x * 50 / 500);
    ViewState.item_height = static_cast<int16_t>(ViewState.zoom_y * 45 / 500);
    ViewState.snap_x = static_cast<int16_t>(ViewState.zoom_x * 9 / 500);
    ViewState.snap_y = static_cast<int16_t>(ViewState.zoom_y * 8 / 500);
}

// A running calculation is also told that the view has moved, through ViewChanged.
void after_view_change() {
    invalidate_network_area(true, 1);
    if (calculation_running()) Shell.ViewChanged = true;
}

// The positions the window holds in pixels (the selection rectangle of a block, the cursor mark
// and its end) in world units across a change of scale, so that they stay on what they marked.
struct HeldPositions {
    // These point at the live packed points, so to_screen overwrites them in place.
    int32_t* points[4] = {&EditorState.BlockCorner1, &EditorState.BlockCorner2, &NetWindow.AnchorPoint,
                          &NetWindow.CursorPoint};
    int world[4][2] = {};
    bool held = false;

    // Must run before the origin or scale changes, since it converts with the old values. In block
    // modes other than 0, 3 and 9 nothing is held, and to_screen then leaves the points alone.
    void to_world() {
        const int mode = ViewState.BlockMode;
        held = mode == 0 || mode == 3 || mode == 9;
        if (!held) return;
        for (int i = 0; i < 4; ++i) {
            world[i][0] = point_x(*points[i]) * 500 / ViewState.zoom_x + ViewState.origin_x;
            world[i][1] = point_y(*points[i]) * 500 / std::max<int32_t>(ViewState.zoom_y, 1) + ViewState.origin_y;
        }
    }
    // Must run after the new origin and scale are stored. With origin 0 and scale 500, pixel 300
    // is world 300; with origin 134 and scale 750 it returns as (300 - 134) * 750 / 500 = 249.
    void to_screen() {
        if (!held) return;
        for (int i = 0; i < 4; ++i)
            *points[i] = pack_point(static_cast<int16_t>((world[i][0] - ViewState.origin_x) * ViewState.zoom_x / 500),
                                    static_cast<int16_t>((world[i][1] - ViewState.origin_y) * ViewState.zoom_y / 500));
    }
};

void move_point(int32_t& p, int dx, int dy) { p = offset_point(p, dx, dy); }

}  // namespace

void zoom_view(bool zoom_in) {
    // Mode 7, a chosen block, is given up before to_world looks at the mode, so the points are
    // then held as in mode 0.
    if (ViewState.BlockMode == 7) ViewState.BlockMode = 0;
    const int32_t old_x = ViewState.zoom_x, old_y = ViewState.zoom_y;
    // This also keeps zero out of the divisions by the horizontal scale, here and in to_world.
    if (old_x <= 25) return;
    HeldPositions held;
    held.to_world();
    // Widened to 64 bits so that the product cannot overflow before bounded_zoom limits it.
    // Fractions are dropped, so out and in again need not return exactly: 500 gives 333, then 499.
    const int32_t scale = bounded_zoom(zoom_in ? static_cast<int64_t>(old_x) * 3 / 2 : old_x * 2 / 3);
    // At the largest zoom Zoom In leaves the view where it is.
    if (scale == old_x && scale == old_y) return;
    const int32_t hw = ViewState.client_width / 2, hh = ViewState.client_height / 2;
    // The world point at the centre of the window stays there. For a width of 800 going from 500
    // to 750, the origin moves by 400 - 266 = 134 units.
    ViewState.origin_x = static_cast<int16_t>(ViewState.origin_x + hw * 500 / old_x - hw * 500 / scale);
    ViewState.origin_y =
        static_cast<int16_t>(ViewState.origin_y + hh * 500 / (old_y > 0 ? old_y : old_x) - hh * 500 / scale);
    // Both directions take the scale computed from zoom_x, so an unequal vertical scale ends here.
    // scale_cells and to_screen read the new values and must follow.
    ViewState.zoom_x = ViewState.zoom_y = scale;
    scale_cells();
    held.to_screen();
    after_view_change();
}

// A Getting Started page may wait for the user to zoom out (event 41) or in (42).
void CmZoomOut() {
    // The event is reported before the busy check, so a waiting page hears of the key even when
    // the zoom itself is refused.
    tour_event(41);
    if (!busy()) zoom_view(false);
}
void CmZoomIn() {
    tour_event(42);
    if (!busy()) zoom_view(true);
}

void page_view(int direction) {
    const int gx = ViewState.item_width > 0 ? ViewState.item_width : 1;
    const int gy = ViewState.item_height > 0 ? ViewState.item_height : 1;
    const int zx = ViewState.zoom_x > 0 ? ViewState.zoom_x : 500;
    const int zy = ViewState.zoom_y > 0 ? ViewState.zoom_y : 500;
    // The window's height in world units, counted in pieces of gy. The piece size nearly cancels
    // when multiplied back: height 900 at scale 250 is 1800 units, gy is 22, rows is 81, and 82 *
    // 22 = 1804 units is the distance moved.
    const int rows = ViewState.client_height * 500 / zy / gy;
    const int columns = ViewState.client_width * 500 / zx / gx;
    int x = ViewState.origin_x, y = ViewState.origin_y;
    // The unrounded distance, which a block's first corner moves the other way in pixels.
    int corner_dx = 0, corner_dy = 0;
    switch (direction) {
    case 1:
        // The origin lands on a multiple of 45, the cell height in world units; the columns use 50
        // likewise. Division truncates towards zero, hence the 44 added when paging down: at scale
        // 500 and height 900, y = 100 becomes 1089 / 45 * 45 = 1080.
        y = (y - (rows + 1) * gy) / 45 * 45;
        corner_dy = (rows + 1) * gy * zy / 500;
        break;
    case 2:
        y = (y + (rows + 1) * gy + 44) / 45 * 45;
        corner_dy = -(rows + 1) * gy * zy / 500;
        break;
    case 3:
        x = (x - (columns + 1) * gx) / 50 * 50;
        corner_dx = (columns + 1) * gx * zx / 500;
        break;
    case 4:
        x = (x + (columns + 1) * gx + 49) / 50 * 50;
        corner_dx = -(columns + 1) * gx * zx / 500;
        break;
    default: return;
    }
    ViewState.origin_x = static_cast<int16_t>(x);
    ViewState.origin_y = static_cast<int16_t>(y);
    if (ViewState.BlockMode == 2) {
        // The corner clicked first stays on its cell; the other follows the mouse.
        move_point(EditorState.BlockCorner1, corner_dx, corner_dy);
        move_point(NetWindow.AnchorPoint, corner_dx, corner_dy);
        if (direction == 1) {
            snap_to_grid(EditorState.BlockCorner1, 1);
            snap_to_grid(NetWindow.AnchorPoint, 1);
        }
    }
    set_normal_cursor();
    // Paging also drops the current tool: 8 is the pointing state that escape_key returns to.
    NetMode = 8;
    invalidate_network_area(true, 1);
}

void CmPageUp() {
    if (!busy()) page_view(1);
}
void CmPageDown() {
    if (!busy()) page_view(2);
}
void CmPageLeft() {
    if (!busy()) page_view(3);
}
void CmPageRight() {
    if (!busy()) page_view(4);
}

void step_view(int command) {
    const int zx = ViewState.zoom_x > 0 ? ViewState.zoom_x : 500;
    const int zy = ViewState.zoom_y > 0 ? ViewState.zoom_y : 500;
    // The cell size in pixels turned back into world units, about 50 by 45 at any scale: 25 pixels
    // at 250 is 50 units, while 33 pixels at 333 is 49.
    const int dx = ViewState.item_width * 500 / zx, dy = ViewState.item_height * 500 / zy;
    int px = 0, py = 0;   // the held positions move one grid step in pixels the other way
    switch (command) {
    case 24311:
        ViewState.origin_x = static_cast<int16_t>(ViewState.origin_x - dx);
        px = ViewState.item_width;
        break;
    case 24312:
        ViewState.origin_x = static_cast<int16_t>(ViewState.origin_x + dx);
        px = -ViewState.item_width;
        break;
    case 24313:
        ViewState.origin_y = static_cast<int16_t>(ViewState.origin_y - dy);
        py = ViewState.item_height;
        break;
    case 24314:
        ViewState.origin_y = static_cast<int16_t>(ViewState.origin_y + dy);
        py = -ViewState.item_height;
        break;
    default: return;
    }
    // The block corners move along only while mode 2 is active; the anchor and cursor points move
    // in every mode.
    if (ViewState.BlockMode == 2) {
        move_point(EditorState.BlockCorner1, px, py);
        move_point(EditorState.BlockCorner2, px, py);
    }
    move_point(NetWindow.AnchorPoint, px, py);
    move_point(NetWindow.CursorPoint, px, py);
    invalidate_network_area(true, 1);
}

// Accepts one whole number with blanks around it. Empty text, "50.5" and "120%" are refused, and a
// number too large for strtol comes back as its limit and fails the range check.
bool set_text_scale_percent(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    const long percent = std::strtol(begin, &end, 10);
    if (end == begin) return false;
    while (*end == ' ') ++end;
    if (*end != '\0' || percent < 1 || percent > 500) return false;
    // Stored in the same units as the zoom, where 500 is 100 percent; CmTextScale divides by 5 to
    // show it.
    ViewState.text_scale_x = static_cast<int32_t>(percent * 5);
    ViewCommands.TextScaleY = ViewState.text_scale_x;
    invalidate_network_area(true, 1);
    return true;
}

void CmTextScale() {
    if (busy() || !shell_seams().input_text) return;
    const std::string prompt = "Enter Text Scale 1-500% (Current=" + std::to_string(ViewState.text_scale_x / 5) + ")";
    // A cancelled dialog gives no answer and leaves the scale as it was.
    if (const auto answer = shell_seams().input_text("Change Scale", prompt, "", 20)) set_text_scale_percent(*answer);
}

std::string text_annotation(const std::string& text, char palette_code) {
    if (static_cast<unsigned char>(palette_code) == 122) return text;
    // Code 65 and the text "Main" give "~|AMain".
    return std::string("~|") + palette_code + text;
}

bool calculation_running() {
    return Shell.CalculationRunning || SolverControl.SolveActive > 0 || SolverControl.CalcNesting > 0;
}

// The calculations read the solver's flag; the shell's copy says the same for the close wait.
void request_stop() {
    SolverControl.StopRequest = 1;
    Shell.StopRequest = true;
}

void escape_key() {
    // While a calculation runs, Esc only stops it and switches calculations off; a pending tool or
    // block stays until Esc is pressed again afterwards.
    if (calculation_running()) {
        request_stop();
        SolverControl.CalculationsEnabled = 0;
        return;
    }
    // Back to pointing: whatever tool, line or block was pending is dropped.
    set_normal_cursor();
    // Repaints only when something was pending. NetMode is tested here, so it may be set to 8 only
    // afterwards.
    if (ViewState.BlockMode != 0 || NetMode != 8 || NetWindow.LineStarted) {
        ViewState.BlockMode = 0;
        NetWindow.LineStarted = 0;
        invalidate_network_area(true, 1);
    }
    NetMode = 8;
}

int network_key_command(int ch, bool ctrl) {
    // Folds a Ctrl letter into its control character, so Ctrl with R becomes 18 and gives 1065
    // instead of the plain letter's 1064. Characters that arrive as control codes already match
    // the cases below.
    if (ctrl && ch >= 'a' && ch <= 'z') ch = ch - 'a' + 1;
    if (ctrl && ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 1;
    switch (ch) {
    // The drawing tools.
    case 'H': case 'h': return 1051;
    case 'V': case 'v': return 1052;
    case 'U': case 'u': return 1053;
    case 'D': case 'd': return 1054;
    case '<': return 1055;
    case '>': return 1056;
    case 'X': case 'x': return 1057;
    case 'L': case 'l': return 1061;
    case 'R': case 'r': return 1064;                       // reverse the highlighted branch
    case 'C': case 'c': return 1376;
    case 'W': case 'w': return 1377;
    case 'M': case 'm': return 1044;
    case 1: return 1099;                                   // Ctrl-A See All
    // Without a chosen block the result is 0, and network_key reports the key as unused.
    case 3: return ViewState.BlockMode == 7 ? 13121 : 0;   // Ctrl-C copies a chosen block only
    case 7: return 1046;                                   // Ctrl-G grid
    case 8: return 1049;                                   // Ctrl-H HOME view
    case 14: return 1027;                                  // Ctrl-N
    case 15: return 1001;                                  // Ctrl-O
    case 16: return 1004;                                  // Ctrl-P
    case 18: return 1065;                                  // Ctrl-R Show Results menu
    case 19: return 1002;                                  // Ctrl-S
    case 22: return 13120;                                 // Ctrl-V
    case 24: return 1115;                                  // Ctrl-X
    case 26: return 1112;                                  // Ctrl-Z
    default: return 0;
    }
}

bool network_key(int ch, bool ctrl) {
    // With Ctrl held, these keys skip the direct actions and go through the command lookup.
    if (!ctrl) {
        switch (ch) {
        case 27: escape_key(); return true;
        case '-': case '_': CmZoomOut(); return true;
        case '+': case '=': CmZoomIn(); return true;
        default: break;
        }
    }
    const int command = network_key_command(ch, ctrl);
    if (command == 0) return false;
    // The key counts as handled even when there is no frame to post to.
    if (plat::FrameWindow* frame = main_frame()) frame->post_command(command);
    return true;
}

void install_view_keys() {
    // The context menus reach paging through these pointers, so the busy check inside each command
    // covers them too.
    ContextMenuSeams& m = context_menu_seams();
    m.page_up = CmPageUp;
    m.page_down = CmPageDown;
    m.page_left = CmPageLeft;
    m.page_right = CmPageRight;
}
