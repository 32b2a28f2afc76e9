// The View commands of the network window.
#include "netwin/view_commands.h"

#include "dialogs/data_input_dialog.h"
#include "dialogs/input_dialog.h"
#include "fluids/number_text.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "model/status_check.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"
#include "platform/winui_window.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

ViewCommandsRecord ViewCommands;
void reset_view_commands() { ViewCommands = ViewCommandsRecord{}; }

namespace {

constexpr int kRenumberCommand = 1084;

// The window library's text input, as a small dialog of its own.
constexpr const char* kTextInputResource = "IDD_TEXT_INPUT";
constexpr int kTextInputPrompt = 101, kTextInputEdit = 102;

// Cancelling returns nullopt, which callers tell apart from text confirmed with OK. Text longer
// than max_chars is cut, not refused.
std::optional<std::string> default_ask_text(const std::string& caption, const std::string& prompt, int max_chars) {
    plat::Dialog d(kTextInputResource, NetworkPaintWindow);
    d.set_text(caption);
    d.set_item_text(kTextInputPrompt, prompt);
    d.set_item_text(kTextInputEdit, "");
    if (d.run_modal() != plat::IDOK) return std::nullopt;
    std::string text = d.item_text(kTextInputEdit);
    if (static_cast<int>(text.size()) > max_chars) text.resize(static_cast<size_t>(max_chars));
    return text;
}

// The dialog exchanges its data through the shared DataEntry record. The text fields are emptied
// first so that an earlier entry cannot come back as this one's result.
std::optional<std::string> default_enter_value(const std::string& prompt, int param_id) {
    DataEntry.prompt = prompt;
    DataEntry.unit_text.clear();
    DataEntry.value_text.clear();
    DataEntry.param_id = param_id;
    DataEntry.unit_row = 999;
    DataInputDialog d(NetworkPaintWindow);
    if (d.Execute() != 1) return std::nullopt;
    return DataEntry.value_text;
}

// The ready-made set of replaceable calls. The results menu does nothing until another function is
// put in, and the renumber request is dropped when there is no network window to post it to.
ViewCommandSeams defaults() {
    ViewCommandSeams s;
    s.ask_text = default_ask_text;
    s.enter_value = default_enter_value;
    s.run_controls_dialog = [] {
        return run_input_dialog(NetworkPaintWindow, 19785, 9106, {154, 157, 155, 156, 158, 159, 230, 233});
    };
    s.show_results_menu = [] {};
    s.post_renumber = [] {
        if (NetworkPaintWindow) NetworkPaintWindow->post_command(kRenumberCommand);
    };
    s.document_word = [] { return std::string("Network"); };
    return s;
}

// Raises the busy level for the length of a scope and hands the previous level back on each way
// out, early returns included. Scopes may nest because each keeps its own old level.
struct Busy {
    int old;
    explicit Busy(int level) : old(editor_seams().begin_busy(level)) {}
    ~Busy() { editor_seams().end_busy(old); }
};

int busy_level() { return netwin_seams().busy_level(); }

void repaint(bool erase = true) { editor_seams().invalidate(erase); }

void error_box(const std::string& text, const char* caption = "Error") {
    plat::message_box(NetworkPaintWindow, text, caption, plat::MB_OK | plat::MB_ICONSTOP);
}

// A snapshot of the element pointers in list order. The count ends the walk, with the null test as
// a second stop, so ElementCount has to agree with the list. Callers may change numbers and links
// while they loop over the result.
std::vector<NetworkElement*> elements() {
    std::vector<NetworkElement*> out;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) out.push_back(e);
    return out;
}

// Text items are measured again at the next paint (their size changes with the zoom).
void clear_text_marks() {
    for (NetworkElement* e : elements())
        if (e->kind == 15) element_view(e).extent_w = element_view(e).extent_h = 0;
}

// The change is passed on only while a solve is active; otherwise there is no one to tell.
void view_changed() {
    if (SolverControl.SolveActive > 0) edit_command_seams().view_changed();
}

void remove_working_file(int32_t n) {
    const std::string file = working_file_name(n);
    if (BranchFiles.BranchCacheOn) remove_branch_file(file, 0);
    else plat::delete_file(file);
}

// Moves branch or tee g's working file to number f.
void move_working_file(int32_t g, int32_t f) {
    Network.CurrentElement = 0;
    load_branch(g, 0);
    store_branch(f, 0);
    remove_working_file(g);
}

// Every reference to element g becomes f: links, the first members of leg pairs, specified
// values and the selection.
void replace_references(int32_t g, int32_t f) {
    for (NetworkElement* e : elements()) {
        for (int32_t& l : e->links)
            if (l == g) l = f;
        for (int32_t& l : e->leg_first)
            if (l == g) l = f;
    }
    for (SpecifiedNodeValue& v : SpecifiedNodeValues)
        if (v.element == g) v.element = f;
    if (SolverControl.ElevationReferenceBranch == g) SolverControl.ElevationReferenceBranch = f;
}

// The merge box (block mode 9) keeps its world size while the zoom changes.
struct MergeBox {
    int wx = 0, wy = 0;
};
// Has to be called before the zoom changes, because it divides the pixel size by the zoom in
// force: 100 pixels at zoom 250 are 200 world units. The origin does not matter, as only
// differences are used. In other block modes the size stays zero and merge_box_back ignores it.
MergeBox merge_box_to_world() {
    MergeBox b;
    if (ViewState.BlockMode != 9) return b;
    b.wx = (point_x(NetWindow.CursorPoint) - point_x(NetWindow.AnchorPoint)) * 500 / ViewState.zoom_x;
    b.wy = (point_y(NetWindow.CursorPoint) - point_y(NetWindow.AnchorPoint)) * 500 / ViewState.zoom_y;
    return b;
}
// Runs after the new zoom is set. The anchor keeps its place on the screen apart from the snap,
// and the opposite corner is rebuilt from the snapped anchor: 200 world units at zoom 500 are 200
// pixels. Both corners are snapped, so the box may change by part of a cell.
void merge_box_back(const MergeBox& b) {
    if (ViewState.BlockMode != 9) return;
    int32_t anchor = offset_point(NetWindow.AnchorPoint, cell_width() / 4, cell_height() / 4);
    snap_to_grid(anchor, 1);
    int32_t corner = offset_point(anchor, b.wx * ViewState.zoom_x / 500, b.wy * ViewState.zoom_y / 500);
    snap_to_grid(corner, 1);
    NetWindow.AnchorPoint = anchor;
    NetWindow.CursorPoint = corner;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The fluid state code of the current branch: 3 for an incompressible fluid.
bool incompressible_branch() { return get_param_int(&current_branch_head, 114) == 3; }

// The view zoomed out to `largest` when it shows more than that, about the same centre; true
// when it changed.
bool hold_zoom_about_centre(int32_t largest) {
    ViewStateRecord& v = ViewState;
    if (v.zoom_x <= largest && v.zoom_y <= largest) return false;
    const int W = v.client_width, H = v.client_height;
    const double cx = v.origin_x + W / 2.0 * 500.0 / v.zoom_x, cy = v.origin_y + H / 2.0 * 500.0 / v.zoom_y;
    v.zoom_x = v.zoom_y = largest;
    v.origin_x = static_cast<int16_t>(std::lround(cx - W / 2.0 * 500.0 / largest));
    v.origin_y = static_cast<int16_t>(std::lround(cy - H / 2.0 * 500.0 / largest));
    update_view_sizes();
    return true;
}

}  // namespace

// Built on first use, so it is ready whatever the order in which other static objects start up.
ViewCommandSeams& view_command_seams() {
    static ViewCommandSeams s = defaults();
    return s;
}
void reset_view_command_seams() { view_command_seams() = defaults(); }

// The horizontal text scale comes from ViewState but the vertical one from ViewCommands; CmHome
// reads them back the same way.
void store_home_view() {
    ViewStateRecord& v = ViewState;
    v.home_origin_x = v.origin_x;
    v.home_origin_y = v.origin_y;
    v.home_zoom_x = v.zoom_x;
    v.home_zoom_y = v.zoom_y;
    v.home_text_scale_x = v.text_scale_x;
    v.home_text_scale_y = ViewCommands.TextScaleY;
}

// Toggling the grid also abandons a line being drawn and whatever block mode is on.
void CmGrid() {
    if (busy_level() > 1) return;
    NetWindow.LineStarted = 0;
    ViewState.BlockMode = 0;
    NetView.grid_shown = NetView.grid_shown ? 0 : 1;
    repaint();
}

void CmSetHome() {
    if (plat::message_box(NetworkPaintWindow,
                          "Do you wish to save the current position and size as the new HOME position?", "Question",
                          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        store_home_view();
}

void CmHome() {
    if (busy_level() > 1 || ViewState.BlockMode == 3) return;
    ViewStateRecord& v = ViewState;
    v.origin_x = v.home_origin_x;
    v.origin_y = v.home_origin_y;
    // Measured while the old zoom still holds; moving the origin just before does no harm to a
    // size.
    const MergeBox box = merge_box_to_world();
    // With either option on, the zoom comes from the file values and the text scales go to 500,
    // while the origin is still that of HOME.
    if (ViewCommands.HideItemsOption || (ProgramSettings.ProgramOptions & 0x20)) {
        v.zoom_x = ViewCommands.FileZoomX;
        v.zoom_y = ViewCommands.FileZoomY;
        v.text_scale_x = ViewCommands.TextScaleY = 500;
    } else {
        v.zoom_x = v.home_zoom_x;
        v.zoom_y = v.home_zoom_y;
        v.text_scale_x = v.home_text_scale_x;
        ViewCommands.TextScaleY = v.home_text_scale_y;
    }
    // A file of an older version may have kept no HOME zoom: nothing may divide by it.
    if (v.zoom_x < 1) v.zoom_x = 500;
    if (v.zoom_y < 1) v.zoom_y = 500;
    v.zoom_x = bounded_zoom(v.zoom_x);
    v.zoom_y = bounded_zoom(v.zoom_y);
    // The cell sizes follow the zoom first, and the merge box is put back last, since it is scaled
    // by the new zoom.
    update_view_sizes();
    clear_text_marks();
    merge_box_back(box);
    repaint();
    view_changed();
}

// Shows the whole network: finds the extent of the element positions, takes the smaller of the two
// zooms that would fill the window, and centres the drawing along the other axis. An empty network
// leaves the view as it was.
void fit_network_to_window() {
    if (Network.ElementCount <= 0) return;
    const MergeBox box = merge_box_to_world();
    if (ViewState.BlockMode == 7) ViewState.BlockMode = 0;
    // Starting from reversed limits lets the first element set all four.
    int left = 32767, top = 32767, right = -32768, bottom = -32768;
    for (NetworkElement* e : elements()) {
        left = std::min<int>(left, e->x);
        top = std::min<int>(top, e->y);
        right = std::max<int>(right, e->x);
        bottom = std::max<int>(bottom, e->y);
    }
    // Margins in world units, where a cell is 50 by 45: one cell to the left and above, about one
    // and a half to the right and below. They also keep the extent at least 125 by 112, so a
    // single element does not cause a division by zero further down.
    left -= 50;
    top -= 45;
    right += 75;
    bottom += 67;
    if (NetworkPaintWindow && !printing()) {
        // The drawing area as it is now, which the last paint may not have seen yet (a window
        // just opened or resized, the Getting Started pane just shown).
        const plat::Rect r = netwin_seams().drawing_rect(NetworkPaintWindow->client_rect());
        if (r.width() > 0 && r.height() > 0) {
            ViewState.client_width = r.width();
            ViewState.client_height = r.height();
        }
    }
    const int W = ViewState.client_width, H = ViewState.client_height;
    if (W <= 0 || H <= 0) return;
    // Worked example: a 1000 by 600 window and an extent of 500 by 150 give zx = 1000 and zy =
    // 2000. The smaller fits both ways. At it the drawing is t = 300 pixels high, and half of the
    // 300 spare pixels is 150, or 75 world units, so origin_y becomes top - 75.
    int32_t zx = W * 500 / (right - left), zy = H * 500 / (bottom - top);
    // A drawing area of a few pixels would give no zoom at all.
    zx = std::max<int32_t>(zx, 1);
    zy = std::max<int32_t>(zy, 1);
    ViewStateRecord& v = ViewState;
    if (zx < zy) {
        v.origin_x = static_cast<int16_t>(left);
        const int t = static_cast<int>(H * (static_cast<double>(zx) / zy));
        v.origin_y = static_cast<int16_t>(top - static_cast<int>(((H - t) / 2) * (500.0 / zx)));
        zy = zx;
    } else {
        v.origin_y = static_cast<int16_t>(top);
        const int t = static_cast<int>(W * (static_cast<double>(zy) / zx));
        v.origin_x = static_cast<int16_t>(left - static_cast<int>(((W - t) / 2) * (500.0 / zy)));
        zx = zy;
    }
    v.zoom_x = zx;
    v.zoom_y = zy;
    // Runs after both zooms are set, since it finds the centre from the new origin and zoom. A
    // small network could otherwise come out beyond the largest zoom.
    hold_zoom_about_centre(kLargestZoom);
    v.text_scale_x = ViewCommands.TextScaleY = 500;
    update_view_sizes();
    clear_text_marks();
    merge_box_back(box);
    repaint();
    view_changed();
}

void fit_network_on_open() {
    fit_network_to_window();
    // A network of a few elements is not blown up: at most twice the normal size, centred.
    if (hold_zoom_about_centre(1000)) repaint();
}

// Reads letters as a base 26 number with A as 0: Z is 25, BA is 26 and ZZ is 25 * 26 + 25 = 675. A
// leading A adds nothing, so AA equals A, which is why two-letter names start at BA. Characters
// below A, such as digits, count negative; the callers check the range.
int64_t tee_letter_value(const std::string& text) {
    int64_t v = 0;
    for (char ch : upper(text)) {
        v = v * 26 + (static_cast<unsigned char>(ch) - 'A');
        // Far beyond ZZ: no tee has such a letter, and the sum must not overflow.
        if (v > 1000000 || v < -1000000) return v;
    }
    return v;
}

void CmGoToBranch() {
    const auto typed = view_command_seams().ask_text("Switch to Branch or Tee", "Enter Branch Number or Tee Letter", 40);
    if (!typed) return;
    // Text that does not start with a number reads as 0, and 0 is taken to mean a tee letter. A
    // negative number ends the command without a message.
    const long value = std::strtol(typed->c_str(), nullptr, 10);
    if (value < 0) return;
    int64_t n = value;
    // Tee numbers run down from 9999: A is 9999, B is 9998 and BA is 9973.
    if (value == 0) n = 9999 - tee_letter_value(*typed);
    // The range is tested on the 64-bit value before it is narrowed, so a huge entry cannot wrap
    // round to an existing number.
    const bool in_range = value == 0 ? (n >= 9000 && n <= 9999) : (n >= 1 && n <= 8999);
    if (in_range && working_file_exists(static_cast<int32_t>(n), 0)) {
        // The whole network is brought into view first, so the element found is visible wherever
        // the window was scrolled to.
        fit_network_to_window();
        editor_seams().switch_current_branch(static_cast<int32_t>(n), 1);
        NetWindow.SelectedElement = static_cast<int32_t>(n);
        repaint();
        return;
    }
    char text[120];
    if (value > 0) {
        std::snprintf(text, sizeof text, "Branch Number %ld not found", value);
        error_box(text, "Error Finding Branch");
    } else {
        error_box("Tee " + upper(*typed) + " not found", "Error Finding Tee");
    }
}

// Closes gaps in the numbering, or gives marked elements the numbers their marks ask for. It first
// gathers the moves and then carries them out, so the search for free numbers sees the files and
// elements as they were. It runs only at busy levels 0 and 5.
void renumber_branches() {
    const int level = busy_level();
    if (level != 0 && level != 5) return;
    // A paint in progress on this one thread cannot end while we wait for it: ask again later.
    if (NetWindow.PaintingFlag) {
        view_command_seams().post_renumber();
        return;
    }
    {
        Busy busy(10);
        std::vector<std::pair<int32_t, int32_t>> moves;   // (old, new)
        bool recreated = false;
        for (NetworkElement* e : elements())
            if (e->kind < 8 && delete_mark(e) < 0) recreated = true;
        // A negative delete mark holds the wanted number with its sign changed: -12 asks for 12.
        // When one such mark exists, these are the only moves and no gaps are closed in this pass.
        // The mark is cleared here even if the move is later skipped because the number is held.
        if (recreated) {
            for (NetworkElement* e : elements())
                if (e->kind < 8 && delete_mark(e) < 0) {
                    moves.emplace_back(e->number, -delete_mark(e));
                    delete_mark(e) = 0;
                }
        } else {
            const int branches = Network.ElementCount - Network.TeeCount - Network.OtherCount;
            // Numbers promised to earlier elements of this pass. Their files are not moved yet, so
            // without this list two elements could be given the same number.
            std::vector<int32_t> taken;
            auto is_free = [&](int32_t k) {
                return !working_file_exists(k, 0) && !element_number_exists(k) &&
                       std::find(taken.begin(), taken.end(), k) == taken.end();
            };
            // Branches search upward from 1 and tees downward from 9999. 0 means that nothing is
            // free and leaves the element as it is.
            auto free_number = [&](bool tee) {
                if (tee) {
                    for (int32_t k = 9999; k > 9000; --k)
                        if (is_free(k)) return k;
                } else {
                    for (int32_t k = 1; k <= 8999; ++k)
                        if (is_free(k)) return k;
                }
                return int32_t{0};
            };
            for (NetworkElement* e : elements()) {
                int32_t f = 0;
                // A number above the branch count shows a gap: with three branches numbered 1, 2
                // and 7, the 7 exceeds 3 and becomes 3. Tees mirror this: with two tees the lowest
                // number left alone is 9998.
                if ((e->kind == 1 || e->kind == 2) && e->number > branches) f = free_number(false);
                else if (e->kind >= 3 && e->kind <= 7 && e->number < 10000 - Network.TeeCount)
                    f = free_number(true);
                if (f == 0) continue;
                // Only a move to a lower branch number or a higher tee number closes a gap.
                if ((e->kind <= 2 && f >= e->number) || (e->kind > 2 && f <= e->number)) continue;
                moves.emplace_back(e->number, f);
                taken.push_back(f);
            }
        }
        for (const auto& [g, f] : moves) {
            if (g == f) continue;
            NetworkElement* e = find_element_by_number(g);
            // Checked again at the time of the move, because an earlier move may have taken or
            // released a number. An element that is no longer found is passed over.
            if (!e || element_number_exists(f)) continue;
            // The file moves first, then the element takes its number, and the references follow;
            // in between, links still name g. Leaving out the last step would disconnect the
            // neighbours.
            move_working_file(g, f);
            e->number = f;
            element_ring_changed();
            replace_references(g, f);
        }
        editor_seams().mark_modified();
        editor_seams().refresh_title();
        // The selection may name a number that has just changed, and the moves have loaded other
        // branches, so neither is kept.
        Network.CurrentElement = 0;
        NetWindow.SelectedElement = NetWindow.PreviousSelection = 0;
    }
    // Asked for after the Busy scope has closed, so the level is back to its former value.
    repaint();
}

void CmResetViewModes() {
    if (busy_level() > 1) return;
    if (NetWindow.LineStarted || ViewState.BlockMode) repaint();
    NetWindow.LineStarted = 0;
    ViewState.BlockMode = 0;
}

// Gives the selected branch or tee a number typed by the user. Numbers above 8999 are tees and are
// entered as letters; a branch cannot become a tee or the reverse, because each kind is held to
// its own range.
void CmChangeNumber() {
    const int32_t a = NetWindow.SelectedElement;
    if (a <= 0 || !find_element_by_number(a)) return;
    const bool tee = a > 8999;
    const auto typed = view_command_seams().enter_value(
        tee ? "Enter desired tee letter (A-Z, and BA-ZZ)" : "Enter desired branch number (1-8,999)", 106);
    if (!typed) return;
    std::string digits = *typed;
    // Lets the user type 1,250 with its separator; without this the number would be read only as
    // far as the comma.
    strip_number_separators(digits);
    const long entered = std::strtol(digits.c_str(), nullptr, 10);
    int32_t c = 0;
    if (!tee) {
        if (entered < 1 || entered > 8999)
            return error_box("Invalid branch number.  The branch numbers must be between 1 and 8,999.");
        c = static_cast<int32_t>(entered);
        if (c == a) return error_box("This number is the same as the current number for this branch.");
        if (working_file_exists(c, 0))
            return error_box("Invalid branch number.  This branch number is already used.  If it is still desired "
                             "to change to this number, the existing branch with this number must be changed first.");
    } else {
        const char* invalid = "Invalid tee letter.  The tee letters must be between A and and Z or BA and ZZ.";
        // A tee entry that starts with a nonzero number is refused before its characters are taken
        // as letters.
        if (entered != 0) return error_box(invalid);
        const int64_t v = tee_letter_value(*typed);
        if (v < 0 || v > 676) return error_box(invalid);
        c = static_cast<int32_t>(9999 - v);
        // The tee's own number always counts as in use, so it is left out here and gets its own
        // message below.
        if (c != a && (working_file_exists(c, 0) || element_number_exists(c)))
            return error_box("Invalid tee letter.  This tee letter is already used.  If it is still desired to "
                             "change to this letter, the existing tee with this letter must be changed first.");
        if (c == a) return error_box("This letter is the same as the current letter for this tee.");
    }
    // A branch number held by an element without a working file is just as taken.
    if (element_number_exists(c)) return;
    // Same order as in renumber_branches: file, number, references. The number c has been shown to
    // be unused by now, which the move relies on.
    move_working_file(a, c);
    for (NetworkElement* e : elements())
        if (e->number == a) e->number = c;
    element_ring_changed();
    replace_references(a, c);
    // move_working_file left no current element, so the branch is loaded again under its new
    // number and becomes current and selected.
    Network.CurrentElement = c;
    load_branch(c, 0);
    NetWindow.SelectedElement = c;
    editor_seams().mark_modified();
    repaint();
}

// Shifts the origin by the distance between the click and the window centre. In a window 1000 wide
// at zoom 500, a click at x = 700 gives -(500 - 700) = 200, so the view moves 200 world units to
// the right. The zoom stays as it is and must not be zero.
void CmCenterOnCursor() {
    const int W = ViewState.client_width, H = ViewState.client_height;
    const int32_t p = ViewCommands.LastRightClickPoint;
    ViewState.origin_x = static_cast<int16_t>(ViewState.origin_x - (W / 2 - point_x(p)) * 500 / ViewState.zoom_x);
    ViewState.origin_y = static_cast<int16_t>(ViewState.origin_y - (H / 2 - point_y(p)) * 500 / ViewState.zoom_y);
    repaint();
}

void CmShowMessages() {
    // The mode is a global that applies to this one check; it goes back to 0 so that later checks
    // do not run in it. The error flag is cleared afterwards, so what this check finds does not
    // stay set.
    status_check_mode = 2;
    branch_status_check();
    status_check_mode = 0;
    BranchFiles.BranchErrorFlag = 0;
    repaint(false);
}

void CmDisplayMode() {
    // One picture stands for the whole set. The test comes before the mode is touched, so a
    // refusal leaves the display as it was.
    if (!plat::file_exists(plat::install_folder() + "bitmaps\\draw00.bmp")) {
        plat::message_box(NetworkPaintWindow,
                          "All files required for P&ID mode are not installed.  P&ID mode cannot be used.",
                          "Files Not Found", plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    NetView.display_mode = NetView.display_mode ? 0 : 1;
    view_changed();
    repaint();
}

void CmShowResultsMenu() {
    if (busy_level() > 1) return;
    editor_seams().tour_event(22);
    view_command_seams().show_results_menu();
    repaint();
}

void CmShowResult(int command) {
    // A reference into ViewState, so each assignment below changes the displayed quantity at once.
    // Unknown commands leave through default without a change or a repaint.
    int32_t& code = ViewState.result_code;
    switch (command) {
    case 13100:
        // Sets the usual quantity for the display mode and returns without asking for a repaint.
        code = pid_mode() ? 13 : 9;
        return;
    case 13108:
        editor_seams().tour_event(43);
        code = 0;
        break;
    case 13101: code = 1; break;
    case 13102: code = 2; break;
    case 13103:
        // A quantity that cannot be shown falls back to code 9 after the message, so the drawing
        // does not keep a request it cannot meet.
        if (incompressible_branch()) {
            code = 3;
        } else {
            error_box("The calculation method for compressible flow problems does not calculate head loss "
                      "separately from other changes in pressure.  Therefore, head loss values cannot be displayed.");
            code = 9;
        }
        break;
    case 13104: code = 4; break;
    case 13105: code = 6; break;
    case 13107: code = 7; break;
    case 13116: code = 10; break;
    case 13117: code = 11; break;
    case 13106:
    case 13122: {
        reset_solution_state(0, 3);
        int32_t counter = 1;
        // With nothing selected the source is 0, and the fluid state of the current branch alone
        // decides.
        const int32_t source =
            NetWindow.SelectedElement > 0 ? can_solve(-3, &counter, 1, 0, 0, NetWindow.SelectedElement) : 0;
        const NetworkElement* s = source > 0 ? find_element_by_number(source) : nullptr;
        const bool mach = command == 13122;
        // Either a branch that is not incompressible or a source element with a defined fluid
        // state is enough. Otherwise the Mach request falls back to 0 and the flow request to 9.
        if (!incompressible_branch() || (s && s->fluid_state_defined > 0)) {
            code = mach ? 14 : 5;
        } else if (mach) {
            error_box("PVN does not calculate Mach numbers for incompressible flow problems.");
            code = 0;
        } else {
            error_box("Cannot display standard volumetric flow rate for incompressible flow problems.");
            code = 9;
        }
        break;
    }
    default: return;
    }
    repaint();
}

void CmLabel(int command) {
    NetworkElement* line = find_element_by_number(ViewCommands.LabelTargetElement);
    // The style is the command's distance from 6001, so 6001 gives 0 and 6003 gives 2. Elements of
    // another kind are left alone.
    if (line && line->kind == 11) line_style(line) = command - 6001;
    editor_seams().mark_modified();
    repaint();
}

void CmControls() {
    if (busy_level() >= 2) return;
    // Copies for Cancel: whatever the dialog has written into these globals is put back when it
    // does not end with 1.
    const SolutionSettingsRecord before = SolutionSettings;
    const int32_t override_before = EditorState.OverspecificationOverride;
    const uint32_t options_before = ProgramSettings.ProgramOptions;

    if (view_command_seams().run_controls_dialog() != 1) {
        SolutionSettings = before;
        EditorState.OverspecificationOverride = override_before;
        ProgramSettings.ProgramOptions = options_before;
        return;
    }
    // Needs to be a copy, because load_branch below replaces SolutionSettings with the values of
    // the file it reads.
    const SolutionSettingsRecord now = SolutionSettings;
    // Just these four controls lead to a rewrite and a new calculation. A change to the options or
    // the override alone is kept without either.
    const bool changed = now.solution_tolerance != before.solution_tolerance ||
                         now.size_divisions != before.size_divisions ||
                         now.elevation_divisions != before.elevation_divisions ||
                         now.max_iterations != before.max_iterations;
    bool written = false;
    if (changed && Network.ElementCount > 0) {
        bool apply = true;
        // The question is put only when an element is selected; without a selection the new
        // controls go to the whole network.
        if (NetWindow.SelectedElement > 0) {
            char text[160];
            std::snprintf(text, sizeof text, "Should these new controls be applied to all branches in the %s?",
                          view_command_seams().document_word().c_str());
            apply = plat::message_box(NetworkPaintWindow, text, "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
                    plat::IDYES;
        }
        if (apply) {
            // Every working file keeps the controls: each is read (which brings its own values),
            // given the four new ones and written back.
            auto take_new = [&now] {
                SolutionSettings.solution_tolerance = now.solution_tolerance;
                SolutionSettings.size_divisions = now.size_divisions;
                SolutionSettings.elevation_divisions = now.elevation_divisions;
                SolutionSettings.max_iterations = now.max_iterations;
            };
            const int32_t current = Network.CurrentElement;
            // The loop loads other branches over the one in memory, so unsaved edits of the
            // current branch are stored first.
            if (current > 0) store_branch(current, 0);
            for (NetworkElement* e : elements()) {
                if (e->kind >= 8 || !working_file_exists(e->number, 0)) continue;
                // Each file is loaded as no element's current branch; the real current element is
                // put back after the loop.
                Network.CurrentElement = 0;
                load_branch(e->number, 0);
                take_new();
                store_branch(e->number, 0);
            }
            Network.CurrentElement = 0;
            if (current > 0) {
                load_branch(current, 0);
                Network.CurrentElement = current;
            }
            // Repeated after the last load, so the values in memory are the new ones whether or
            // not a current branch was read back.
            take_new();
            written = true;
        }
    }
    // Answering No still gets here: the new controls stay in memory and apply to the current
    // branch, while the other files keep theirs.
    if (written || changed) {
        {
            Busy busy(1);
            const BRANCH* first = current_branch_head.next;
            // The components form a ring that closes at current_branch_head, so an empty branch
            // has its head as next. A list starting with kind 10 does not count as one to
            // calculate.
            const bool list = first && first != &current_branch_head && first->kind != 10;
            if (Network.ElementCount > 0) {
                // The change is applied to the branch before the calculation. Without a network, a
                // branch with components is just calculated, and an empty one is left alone.
                editor_seams().apply_branch_change(1110);
                editor_seams().calculate_branch();
            } else if (list) {
                editor_seams().calculate_branch();
            }
        }
        repaint();
    }
}
