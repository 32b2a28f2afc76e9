/*
 * Finds where the element of the current NetMode goes and then adds it to the network.
 * check_position_free runs first: it prefers a direct join to a free neighbour end, then a cell
 * beside an end reached by an automatic line, and last the grid cell under the click. It leaves
 * its findings in EditorState, from which place_network_element writes the links on both partners
 * before it clears them. NetMode 9 and 10 add no element but store the fluid state on the end that
 * was found. A refused position sets NetMode to 0, so callers must read the mode again after the
 * check.
 */
#include "netwin/placement.h"

#include <cstdio>
#include <cstring>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/node_checks.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/walk_state.h"

EditorStateRecord EditorState;
void reset_editor_state() { EditorState = EditorStateRecord{}; }

namespace {

constexpr const char* kTooClose = "This position is too close to an existing component";

// Coordinates are cut to 16 bits before packing, so both world and screen values must lie between
// -32768 and 32767.
int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
int32_t to_world(int32_t p) { return pk(screen_to_world_x(point_x(p)), screen_to_world_y(point_y(p))); }
int32_t to_screen(int32_t p) { return pk(world_to_screen_x(point_x(p)), world_to_screen_y(point_y(p))); }
bool marked_for_deletion(const NetworkElement* e) { return e->moved == 1; }

// The new element's connector that faces link L of a neighbour (left against right and so on).
int facing_connector(int L) { return L == 1 ? 3 : L == 2 ? 4 : L == 3 ? 1 : 2; }

}  // namespace

// The distance in best is carried from one element to the next, so a direct join found early keeps
// automatic lines from being tried for later elements.
int check_position_free(plat::Window* window, int32_t p, int32_t& q) {
    const int busy = editor_seams().begin_busy(1);
    EditorState.FoundElement = 0;
    int best = 32500;
    // Integer division rounds down: an end height of 15 gives a reach of 22.
    const int reach = 3 * end_height() / 2;
    bool cross_wise = false;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e && !cross_wise; ++i, e = e->next) {
        if (NetMode == 9 || NetMode == 10) {
            // A branch that already carries the fluid state is passed over, so its own ends are
            // not candidates.
            if ((e->kind != 1 && e->kind != 2) || e->fluid_state_defined != 0 || marked_for_deletion(e)) continue;
            for (int L = 1; L <= 4; ++L) {
                // An end that is already joined is accepted here and just -1 is left out, whereas
                // the other modes below need a link of 0.
                if (e->links[L - 1] == -1) continue;
                const int before = best;
                // end_point_distance can lower best without writing out when the end lies beyond
                // its snap radius. Starting from q keeps the caller's position in that case.
                int32_t out = q;
                end_point_distance(best, e, 5, L, p, out, 1);
                if (best < before) {
                    EditorState.FoundElement = e->number;
                    EditorState.FoundSide = L;
                    EditorState.FacingLink = L;
                    q = out;
                }
            }
            continue;
        }
        // While AutoLineSuppressed is set no neighbour is considered, and the element goes
        // straight to the grid cell test below.
        if (EditorState.AutoLineSuppressed || marked_for_deletion(e) || e->kind > 7) continue;
        for (int L = 1; L <= 4; ++L) {
            const int s = facing_connector(L);
            // L is the neighbour's end and s the new element's side. In mode 1 a right end (L = 3,
            // s = 1) can be joined, but a top end (L = 2, s = 4) cannot.
            if (e->links[L - 1] != 0 || !orientation_allowed(s)) continue;
            const int before = best;
            int32_t out = 0;
            end_point_distance(best, e, s, L, p, out, 0);
            if (best < before && best <= reach) {
                // The joining point is in world units; the new element's cell is its grid cell.
                snap_to_grid(out, 0);
                q = to_screen(out);
                EditorState.FoundElement = e->number;
                EditorState.FoundSide = L;
                EditorState.FacingLink = s;
            }
        }
        if (best > reach) {
            EditorState.AutoLinePending = 0;
            // Pairs of neighbour end and new side at right angles to each other. A mode that
            // allows sides 1 and 3 uses the first four pairs, a mode that allows 2 and 4 the last
            // four.
            static const int kOrder[8][2] = {{2, 1}, {2, 3}, {4, 1}, {4, 3}, {1, 2}, {1, 4}, {3, 2}, {3, 4}};
            int placed = 0;
            for (const auto& o : kOrder) {
                const int L = o[0], s = o[1];
                if (e->links[L - 1] != 0 || !orientation_allowed(s)) continue;
                int32_t out = 0;
                propose_element_position(window, placed, best, e, p, L, s, out);
                // A cleared NetMode is how propose_element_position reports a collision; placed
                // alone would not tell it from a pair that was merely out of reach.
                if (NetMode == 0) {
                    // Too close: the message has been shown.
                    best = 2 * end_height();
                    editor_seams().end_busy(busy);
                    return 0;
                }
                if (placed) {
                    snap_to_grid(out, 0);
                    q = to_screen(out);
                    EditorState.AutoLineStart = PendingLegLine.start;
                    // The start of the pending line is in screen units but its end is in world
                    // units, so just the end is converted.
                    EditorState.AutoLineEnd = offset_point(to_screen(PendingLegLine.end), 1, 1);
                    EditorState.AutoLinePending = 1;
                    PendingLegLine.pending = 0;
                    // The new element meets this neighbour through the line. A number left here
                    // would make place_network_element link the two directly.
                    EditorState.FoundElement = 0;
                    cross_wise = true;
                    break;
                }
            }
        }
    }
    if (cross_wise) {
        editor_seams().end_busy(busy);
        return 1;
    }
    if (best <= reach && (EditorState.FoundElement != 0 || NetMode == 9 || NetMode == 10)) {
        editor_seams().end_busy(busy);
        return 1;
    }
    // A fluid node keeps the nearest end found: a click in a free cell beside it sets the fluid
    // state there, as a click on the end does.
    if (NetMode != 9 && NetMode != 10) EditorState.FoundElement = 0;
    int32_t w = to_world(offset_point(p, 11, 11));
    snap_to_grid(w, 0);
    e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind >= 8) continue;
        // During a block operation the cell test is switched off and element_overlaps alone
        // decides.
        const bool same_cell = EditorState.BlockOperationActive == 0 && spans_overlap(1, e->x, point_x(w)) &&
                               spans_overlap(2, e->y, point_y(w));
        if (same_cell || element_overlaps(e, w)) {
            set_normal_cursor();
            NetMode = 0;
            plat::message_box(window, kTooClose, "Error", plat::MB_OK | plat::MB_ICONSTOP);
            editor_seams().end_busy(busy);
            return 0;
        }
    }
    q = to_screen(w);
    editor_seams().end_busy(busy);
    return 1;
}

namespace {

// Stores the fluid state on the end left in FoundElement and FoundSide, and returns 0 with no
// change when no end was found. The can_solve call looks for a state that is already defined in
// another branch.
int32_t place_fluid_node(int32_t q) {
    (void)q;
    if (EditorState.FoundElement == 0) return 0;
    const int32_t remembered = Network.CurrentElement;
    reset_solution_state(0, 0);
    int32_t counter = 1;
    const int32_t defined = can_solve(-3, &counter, 1, 0, 0, EditorState.FoundElement);
    Network.CurrentElement = 0;
    // The check may have left another branch loaded, so the one the user was working on is loaded
    // again before its number is put back.
    if (remembered > 0) load_branch(remembered, 0);
    Network.CurrentElement = remembered;
    if (defined > 0 && defined != remembered && defined != EditorState.FoundElement) {
        set_normal_cursor();
        char text[200];
        std::snprintf(text, sizeof text,
                      "The fluid state has already been defined in branch %d.  Only one fluid state is permitted in "
                      "each network.",
                      defined);
        plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
        load_branch(remembered, 0);
        if (NetworkElement* r = find_element_by_number(remembered)) {
            r->fluid_state_defined = 0;
            r->fluid_state_end = 0;
        }
        EditorState.FoundElement = EditorState.FoundSide = EditorState.FacingLink = 0;
        return 0;
    }
    NetworkElement* e = find_element_by_number(EditorState.FoundElement);
    if (!e) return 0;
    // One node per network: a node set elsewhere on this branch moves.
    e->fluid_state_defined = e->kind == 2 ? 2 : 1;
    // Sides 1 and 2 count as the first end, and a reversed branch swaps the two: side 1 gives end
    // 1 normally and end 2 when reversed, side 3 gives 2 and then 1.
    const bool first_end = EditorState.FoundSide == 1 || EditorState.FoundSide == 2;
    e->fluid_state_end = first_end != (e->reversed == 1) ? 1 : 2;
    const int32_t n = e->number;
    EditorState.FoundElement = EditorState.FoundSide = EditorState.FacingLink = 0;
    editor_seams().mark_modified();
    editor_seams().refresh_title();
    return n;
}

}  // namespace

int32_t place_network_element(int32_t& q) {
    if (NetMode == 9 || NetMode == 10) return place_fluid_node(q);
    const int kind = NetMode;
    int32_t number = 0;
    if (kind == 11 || kind == 15) {
        const int32_t from = kind == 11 ? 10001 : 15001, limit = kind == 11 ? 15000 : 20000;
        // A result equal to the limit already counts as full, so a connecting line never gets a
        // number above 14999 and an item none above 19999.
        number = lowest_free_number(from, limit);
        if (number >= limit) {
            // Every number of the range is taken: refuse rather than borrow one of another range.
            plat::message_box(nullptr,
                              kind == 11 ? "No more connecting lines can be added to this network."
                                         : "No more text or picture items can be added to this network.",
                              "Error", plat::MB_OK | plat::MB_ICONSTOP);
            return 0;
        }
    } else {
        // Branches and tees take the number in CurrentElement, which must be set before this call.
        number = Network.CurrentElement;
    }
    NetworkElement* e = append_network_element(kind, number);
    // A line starts at the anchor point and keeps q as its other end; other kinds stand at q
    // itself.
    int32_t w = kind == 11 ? to_world(NetWindow.AnchorPoint) : to_world(q);
    if (kind < 8) snap_to_grid(w, 0);
    e->x = point_x(w);
    e->y = point_y(w);
    if (kind == 11) {
        e->end_points[0] = to_world(q);   // the line's second world point
    }
    if (kind == 15) {
        e->texts[0] = duplicate_text(NetWindow.PendingText.c_str());
        NetWindow.PendingText.clear();
        item_size(e) = NetWindow.PendingTextSize < 10 ? 10 : NetWindow.PendingTextSize;
    }
    e->reversed = 0;
    e->fluid_state_defined = 0;
    e->fluid_state_end = 0;
    e->values[0] = e->values[1] = -127.0;
    e->key = kind > 7 ? number : new_element_key();
    if (kind < 8) {
        if (kind >= 3) EditorState.LastTeeNumber = number;
        else {
            NetWindow.PreviousSelection = NetWindow.SelectedElement;
            NetWindow.SelectedElement = number;
        }
        const int sx = world_to_screen_x(e->x), sy = world_to_screen_y(e->y);
        const int W = cell_width(), H = cell_height(), ew = end_width(), eh = end_height();
        // Screen positions of the left, top, right and bottom end marks, in the order of links[0]
        // to links[3].
        const int32_t points[4] = {pk(sx - ew, sy + H / 2 - eh), pk(sx + W / 2 - ew, sy - eh),
                                   pk(sx + W - ew, sy + H / 2 - eh), pk(sx + W / 2 - ew, sy + H - eh)};
        ElementView& v = element_view(e);
        v.symbol_anchor = pk(sx + W / 4, sy + H / 4);
        for (int L = 1; L <= 4; ++L) {
            if (e->links[L - 1] != 0) continue;
            e->end_points[L - 1] = points[L - 1];
            // attach_to_free_end writes the neighbour's link and returns its number, so the new
            // element's own link must be filled in here to make the join mutual.
            const int32_t joined = attach_to_free_end(number, points[L - 1]);
            if (joined) e->links[L - 1] = joined;
        }
    }
    if (EditorState.FoundElement != 0) {
        select_tee_leg_item(kind, EditorState.FoundElement, EditorState.FoundSide);
        if (NetworkElement* f = find_element_by_number(EditorState.FoundElement))
            set_element_link(f, EditorState.FoundSide, number);
        if (kind == 11) {
            e->links[0] = EditorState.FoundElement;
            e->links[1] = EditorState.LineFirstElement;
            if (NetworkElement* first = find_element_by_number(EditorState.LineFirstElement))
                set_element_link(first, NetWindow.LineFirstSide, number);
        } else if (EditorState.FacingLink >= 1 && EditorState.FacingLink <= 4) {
            // With FoundSide 3 and FacingLink 1, the neighbour's links[2] receives the new number
            // and the new element's links[0] the neighbour's.
            e->links[EditorState.FacingLink - 1] = EditorState.FoundElement;
        }
    }
    // The search result is used up; a value left over would join the next element to this
    // neighbour.
    EditorState.FoundElement = EditorState.FoundSide = EditorState.FacingLink = 0;
    editor_seams().mark_modified();
    editor_seams().refresh_title();
    return number;
}
