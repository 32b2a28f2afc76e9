/*
 * Keeps the network window's shared state in three places: one global record, a map of per-element
 * view fields, and a table of replaceable service functions. Painters and hit tests meet through
 * the map, while values that must be saved go into spare fields of the element itself. Each of the
 * three has its own reset, and resetting one leaves the others as they are.
 */
#include "netwin/window_state.h"

#include <unordered_map>

#include "model/branch_cache.h"
#include "model/diag_log.h"
#include "model/elements.h"

NetWindowRecord NetWindow;
plat::Window* NetworkPaintWindow = nullptr;

void reset_net_window() { NetWindow = NetWindowRecord{}; }

namespace {
std::unordered_map<int32_t, ElementView>& views() {
    static std::unordered_map<int32_t, ElementView> v;
    return v;
}
}  // namespace

// Entries are keyed by number, not by address, so a renumbered element finds the entry of its new
// number. A first lookup creates a zeroed entry; null shares the entry of number 0. References
// survive later insertions but not reset_element_views.
ElementView& element_view(const NetworkElement* e) { return views()[e ? e->number : 0]; }
void reset_element_views() { views().clear(); }

// The line sides travel in two of the element's spare words and the style in its attachment
// code, so that they are saved with the network; a text item keeps its size there too.
int32_t& line_start_side(NetworkElement* e) { return e->word_4; }
int32_t& line_end_side(NetworkElement* e) { return e->word_5; }
int32_t& line_style(NetworkElement* e) { return e->attachment_code; }
int32_t& item_size(NetworkElement* e) { return e->attachment_code; }
// Shares storage with moved, so writing either overwrites the other.
int32_t& delete_mark(NetworkElement* e) { return e->moved; }
int32_t& recalculation_mark(NetworkElement* e) { return e->word_7; }

namespace {
NetwinSeams defaults() {
    NetwinSeams s;
    s.busy_level = [] { return 0; };
    s.edited_component_index = [] { return -1; };
    s.branch_solve_flag = [] { return 0; };
    s.dialog_refreshing = [] { return false; };
    s.painting_changed = [](bool, bool) {};
    s.switch_current_branch = [](int32_t element, int) {
        load_branch(element, 0);
        Network.LastBranch = element;
    };
    s.tour_pane_shown = [] { return false; };
    s.paint_tour_page = [](plat::DC&, const plat::Rect&) {};
    s.drawing_rect = [](const plat::Rect& client) { return client; };
    s.is_pipe_or_fitting = [](int kind, const char*) {
        return kind == 100 || kind == 700 || kind == 800 || kind == 900 || kind == 1000 || kind == 1010 ||
                       kind == 1100
                   ? 1
                   : 0;
    };
    s.document_name = [] { return std::string(); };
    s.block_operation_running = [] { return false; };
    s.hardware_dialog_selection = [] { return -1; };
    s.log_mask = [] { return DiagnosticLog.log_mask; };
    // Both boxes count as 50 by 45 and touching edges do not overlap: with equal y, an element at
    // x = 100 overlaps a new one at 149 but not at 150.
    s.element_overlaps = [](const NetworkElement* e, int x, int y) {
        return e && e->x < x + 50 && x < e->x + 50 && e->y < y + 45 && y < e->y + 45;
    };
    return s;
}
}  // namespace

NetwinSeams& netwin_seams() {
    static NetwinSeams s = defaults();
    return s;
}
// Assigns into the same object, so references obtained earlier stay valid and see the defaults.
void reset_netwin_seams() { netwin_seams() = defaults(); }
