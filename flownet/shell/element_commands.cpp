// Element commands: select all, tee friction, component status and details, rotation.
#include "shell/element_commands.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <vector>

#include "calc/branch_change.h"
#include "dialogs/dialog_stack.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/edit_commands.h"
#include "netwin/mouse_editor.h"
#include "netwin/view.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/click_modes.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/current_component.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "solver/calc_entry.h"
#include "solver/connectivity.h"
#include "platform/msgbox.h"
#include "platform/winui_app.h"

namespace {

// Which legs each kind has: kinds 1 to 7.
constexpr bool kHasLeg[8][4] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true},
                                {true, true, true, false},    {true, false, true, true},  {true, true, false, true},
                                {false, true, true, true},    {true, true, true, true}};

// Kinds 1 and 2 change places. A tee goes round in four turns, 3, 6, 4, 5 and back to 3, its
// missing leg moving clockwise: bottom, left, top, right. Kind 7 has all four legs and stays the
// same.
int forward_kind(int kind) {
    switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 6;
    case 6: return 4;
    case 4: return 5;
    case 5: return 3;
    default: return kind;
    }
}

// The exact inverse of forward_kind: 3 goes to 5, which forward_kind takes back to 3. A change in
// one table needs the matching change in the other.
int reverse_kind(int kind) {
    switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 5;
    case 5: return 4;
    case 4: return 6;
    case 6: return 3;
    default: return kind;
    }
}

void rotate_message(RotateResult r) {
    const char* text = nullptr;
    switch (r) {
    case RotateResult::NothingSelected:
        text = "The item to be rotated should first be selected (so that there is a red box around the item).  "
               "An item is selected by clicking on it once with the left mouse button.";
        break;
    case RotateResult::HoldsFluid: text = "An item with a fluid cannot be rotated.  The fluid must first be removed."; break;
    case RotateResult::Connected:
        text = "To rotate an item, all connections to the item (either non-frictional lines or other items) must "
               "first be removed.";
        break;
    // A successful rotation comes here too and shows no message.
    default: return;
    }
    plat::message_box(main_frame(), text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

// Makes branch or tee n current; the branch current before is stored first, so that what was
// changed in it in memory is kept.
void make_current(int32_t n) {
    // The branch that is already current is not loaded again, which would put the stored copy over
    // changes held in memory.
    if (n <= 0 || n == Network.CurrentElement) return;
    if (Network.CurrentElement > 0) store_branch(Network.CurrentElement);
    // No number is current while the load runs, so a caller can compare the number afterwards to
    // see whether n was loaded, as set_component_orientation does.
    Network.CurrentElement = 0;
    load_branch(n);
}

// Takes the pointers in list order before the callers start changing branches. The count limits
// the walk, so it ends even if the list closes on itself, and a count of 0 gives an empty vector
// although Network.first always exists.
std::vector<NetworkElement*> network_elements() {
    std::vector<NetworkElement*> v;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) v.push_back(e);
    return v;
}

bool is_tee(const NetworkElement* e) { return e && e->kind >= 3 && e->kind <= 7; }
bool is_branch(const NetworkElement* e) { return e && e->kind >= 1 && e->kind <= 2; }

// The tee's leg items made again with its friction counted (on) or not.
void rebuild_tee_items(NetworkElement* tee, bool on) {
    // The tee has to be current before its items are made again, and this call also stores the
    // branch that was current.
    make_current(tee->number);
    close_branch_view(0);
    // NetMode and TeeLossOption are globals that tell new_item_list what to build, so both are set
    // before it is called.
    NetMode = tee->kind;
    TeeLossOption = on ? 1 : 0;
    new_item_list(0);
    // Both globals go to fixed values, 1 and 8, not to those they had on entry.
    TeeLossOption = 1;
    NetMode = 8;
}

void calculate_current() { calculate_branch(0, NetworkPaintWindow, 1, 0, 0); }

void tee_friction(NetworkElement* tee, bool on) {
    // The generation is read before the rebuild, so the search below compares with the value the
    // tee had on entry.
    const int64_t tie = static_cast<int64_t>(tee->generation());
    rebuild_tee_items(tee, on);
    NetWindow.SelectedElement = 0;
    for (NetworkElement* e : network_elements()) {
        if (!is_branch(e) || static_cast<int64_t>(e->generation()) != tie) continue;
        make_current(e->number);
        const int kept = begin_busy(5);
        apply_branch_change(&current_branch_head, 110);
        BranchFiles.NetworkModified = 1;
        calculate_current();
        end_busy(kept);
        // One branch is enough here: the first in list order that shares the tee's generation. If
        // none does, only the tee's items are renewed and the window repainted.
        break;
    }
    invalidate_network_area(true, 1);
}

// Works in three passes: all tees are rebuilt, then the change is applied to each branch, and only
// then are branches calculated. Thus no calculation runs while some tees still have the old
// friction choice.
void every_tee_friction(bool on) {
    const int32_t current = Network.CurrentElement;
    const int kept = begin_busy(5);
    for (NetworkElement* e : network_elements())
        if (is_tee(e)) rebuild_tee_items(e, on);
    for (NetworkElement* e : network_elements()) {
        if (!is_branch(e)) continue;
        make_current(e->number);
        apply_branch_change(&current_branch_head, 110);
        BranchFiles.NetworkModified = 1;
    }
    for (NetworkElement* e : network_elements()) {
        if (!is_branch(e)) continue;
        make_current(e->number);
        const BRANCH* head = &current_branch_head;
        // Parameter 1 or 26 must be set and 13 must not be. A branch with both 26 and 13 set is
        // passed over. The test follows make_current because the head holds the values of
        // whichever branch is current.
        if ((is_set(get_param(head, 1)) || is_set(get_param(head, 26))) && !is_set(get_param(head, 13)))
            calculate_current();
    }
    // The branch that was current on entry becomes current again; if there was none, the last
    // branch visited stays current.
    if (current > 0) make_current(current);
    end_busy(kept);
    invalidate_network_area(true, 1);
}

// Status: a running component stops and a stopped one runs (pumps by their Pump Status).
void toggle_component_status() {
    BRANCH* c = CurrentComponent.component;
    // The head of the branch is not a component and has no status to switch.
    if (!c || c == &current_branch_head) return;
    const int kept = begin_busy(5);
    // These two kinds keep their status in parameter 125, the others in the opening field. Any
    // value other than 0 counts as running, so an opening of 40 becomes 0, and the next switch
    // gives 100, not 40.
    if (c->kind == 1200 || c->kind == 9996) {
        const double status = get_param(c, 125);
        set_param(c, 125, status == 0.0 ? 100.0 : 0.0);
    } else {
        c->opening = c->opening == 0.0 ? 100.0 : 0.0;
    }
    if (Network.CurrentElement > 0) store_branch(Network.CurrentElement);
    apply_branch_change(&current_branch_head, 110);
    calculate_current();
    end_busy(kept);
    invalidate_network_area(true, 1);
}

void component_details() {
    command_seams().run_data_dialog(7014, kComponentDetailsDialog,
                                    {106, 81, 83, 95, 80, 11, 4, 5, 14, 15, 0, 1, 91, 36, 29, 30, 39, 40, 25, 26});
    invalidate_network_area(true, 1);
}

void rotate_selected(bool reverse) {
    if (Shell.BusyLevel > 1) return;
    // No selection, or a number that no longer exists, gives null, which rotate_element answers
    // with NothingSelected.
    NetworkElement* e = NetWindow.SelectedElement > 0 ? find_element_by_number(NetWindow.SelectedElement) : nullptr;
    const RotateResult r = rotate_element(e, reverse);
    if (r != RotateResult::Rotated) {
        rotate_message(r);
        return;
    }
    invalidate_network_area(true, 1);
}

}  // namespace

bool links_free(const NetworkElement& e) {
    // A link above 0 is the number of a joined element, 0 is a free leg and -1 a leg the kind does
    // not have.
    for (int32_t link : e.links)
        if (link > 0) return false;
    return true;
}

// Links are overwritten without telling the elements at the other end, so the legs must be free
// beforehand; rotate_element checks this with links_free. A kind outside 1 to 7 is treated as 0
// and gets no legs.
void rebuild_element_legs(NetworkElement& e) {
    const int kind = e.kind >= 1 && e.kind <= 7 ? e.kind : 0;
    const int sx = world_to_screen_x(e.x), sy = world_to_screen_y(e.y);
    const int gx = ViewState.item_width, gy = ViewState.item_height;
    const int tx = ViewState.snap_x, ty = ViewState.snap_y;
    // The middles of the item's sides in the order left, top, right, bottom, the same order as the
    // columns of kHasLeg. For an item at screen 100, 100 with size 50 by 45 and snap 9, 8, the
    // left point is 91, 114 and the right one 141, 114.
    const int32_t points[4] = {pack_point(static_cast<int16_t>(sx - tx), static_cast<int16_t>(sy + gy / 2 - ty)),
                               pack_point(static_cast<int16_t>(sx + gx / 2 - tx), static_cast<int16_t>(sy - ty)),
                               pack_point(static_cast<int16_t>(sx + gx - tx), static_cast<int16_t>(sy + gy / 2 - ty)),
                               pack_point(static_cast<int16_t>(sx + gx / 2 - tx), static_cast<int16_t>(sy + gy - ty))};
    for (int leg = 0; leg < 4; ++leg) {
        e.links[leg] = kHasLeg[kind][leg] ? 0 : -1;
        e.leg_values[leg] = 0;
        // An absent leg keeps its old end point, so end_points has a meaning only where the link
        // is not -1.
        if (kHasLeg[kind][leg]) e.end_points[leg] = points[leg];
    }
    element_leg_values_changed();
}

// All refusals come before the first change, so a refused element stays exactly as it was.
RotateResult rotate_element(NetworkElement* e, bool reverse) {
    if (!e || e->kind < 1 || e->kind > 7) return RotateResult::NothingSelected;
    if (e->fluid_state_defined != 0) return RotateResult::HoldsFluid;
    if (!links_free(*e)) return RotateResult::Connected;
    // A branch turned from vertical back to horizontal (forward) or from horizontal to vertical
    // (backward) runs the other way.
    if ((!reverse && e->kind == 2) || (reverse && e->kind == 1)) {
        // The component pictures follow the new direction.
        if (e->kind <= 2 && e->number > 0) {
            // set_component_orientation works on the highlighted element, so the highlight is lent
            // to this one for the call and then put back.
            const int32_t kept = NetWindow.SelectedElement;
            NetWindow.SelectedElement = e->number;
            // The flag is still the old one here: a reversed branch is about to run forward and
            // gets 1, a forward one gets 2.
            set_component_orientation(e->reversed ? 1.0 : 2.0);
            NetWindow.SelectedElement = kept;
        }
        // Two forward turns take kind 1 to 2 and back to 1 with the flag changed once, which is a
        // half turn; four turns restore the start.
        e->reversed = e->reversed ? 0 : 1;
    }
    // The direction test above needs the old kind, so the kind changes only now, and the legs are
    // laid out after it.
    e->kind = reverse ? reverse_kind(e->kind) : forward_kind(e->kind);
    rebuild_element_legs(*e);
    BranchFiles.NetworkModified = 1;
    return RotateResult::Rotated;
}

void CmRotateItem() { rotate_selected(false); }
void CmRotateItemReverse() { rotate_selected(true); }

void set_component_orientation(double value) {
    const int32_t n = NetWindow.SelectedElement;
    if (n <= 0 || !find_element_by_number(n)) return;
    const int32_t before = Network.CurrentElement;
    make_current(n);
    // If n could not be loaded, the values must not be written into whatever the head holds now.
    if (Network.CurrentElement != n) return;
    BRANCH* head = &current_branch_head;
    // The walk ends at null, on coming round to the head, or after the first record of kind 10,
    // which still receives the value.
    for (BRANCH* r = head->next; r && r != head; r = r->next) {
        r->symbol_values[0] = value;
        if (r->kind == 10) break;
    }
    // An explicit store is needed because n may stay current, and then make_current would not
    // store it.
    store_branch(n);
    if (before > 0 && before != n) make_current(before);
}

void ensure_network_visible() {
    if (Shell.BusyLevel > 1 || Network.ElementCount <= 0) return;
    const std::vector<NetworkElement*> all = network_elements();
    // The left and top edges are tested in world units and the right and bottom ones in screen
    // units. Only an element's position is tested, so one whose body crosses the right edge still
    // counts as inside.
    auto outside = [&] {
        const int w = ViewState.client_width, h = ViewState.client_height;
        for (const NetworkElement* e : all) {
            const int x = world_to_screen_x(e->x), y = world_to_screen_y(e->y);
            if (e->x < ViewState.origin_x || e->y < ViewState.origin_y || x > w || y > h) return true;
        }
        return false;
    };
    // See All fits the drawing to the window; a few rounds settle a view that one fit leaves
    // a pixel short.
    for (int round = 0; round < 8 && outside(); ++round) fit_network_to_window();
    int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    for (const NetworkElement* e : all) {
        min_x = std::min<int>(min_x, e->x);
        min_y = std::min<int>(min_y, e->y);
        max_x = std::max<int>(max_x, e->x);
        max_y = std::max<int>(max_y, e->y);
    }
    // The far corner lies inside the last cell (49 by 44 world units past the last position),
    // whatever the zoom: the block's second corner closes on the cell a click falls in.
    const int near_x = world_to_screen_x(min_x), near_y = world_to_screen_y(min_y);
    const int far_x = world_to_screen_x(max_x + 49), far_y = world_to_screen_y(max_y + 44);
    // The block is selected by acting out the two clicks of a user. Block mode must be on before
    // the first, and the waiting messages are handled after each click so that the second finds
    // the first one completed.
    ViewState.BlockMode = 1;
    net_left_button_down(0, near_x, near_y);
    plat::pump_waiting_messages();
    net_left_button_down(0, far_x, far_y);
    plat::pump_waiting_messages();
}

void element_command(int command) {
    if (Shell.BusyLevel > 1) return;
    NetworkElement* e = NetWindow.SelectedElement > 0 ? find_element_by_number(NetWindow.SelectedElement) : nullptr;
    switch (command) {
    case 1361: every_tee_friction(true); return;
    case 1362: every_tee_friction(false); return;
    case 1089:
    case 1090:
        // The same two commands serve tees and components. Anything that is not a highlighted tee
        // or cross, including no highlight at all, goes to the current component.
        if (is_tee(e)) tee_friction(e, command == 1089);
        else if (command == 1089) toggle_component_status();
        else component_details();
        return;
    default: return;
    }
}

void CmRecalc1089() { element_command(1089); }
void CmRecalc1090() { element_command(1090); }
void CmRecalc1361() { element_command(1361); }
void CmRecalc1362() { element_command(1362); }

void CmDelete() {
    if (Shell.BusyLevel > 1) return;
    // A block waiting in this mode goes before the highlighted element.
    if (ViewState.BlockMode == 7) {
        CmCut();
        return;
    }
    const int32_t n = NetWindow.SelectedElement;
    // A highlighted number that no longer belongs to an element is treated like no highlight.
    if (n <= 0 || !find_element_by_number(n)) {
        CmDeleteTool();   // the next click deletes
        return;
    }
    // Undo brings the deleted element back with its connections.
    save_undo_snapshot();
    const int kept = begin_busy(5);
    // The deleted element's neighbours learn of the change through its list, so it is made
    // current first; the branch current before is stored, keeping what was changed in it.
    make_current(n);
    // This has to run while the element's list is still loaded and its file still exists, so it
    // precedes delete_branch.
    apply_branch_change(&current_branch_head, 1110);
    remove_specified_value(n);
    delete_branch(n);
    // The head may still hold the deleted element. Its records are released before the clearing,
    // which would lose the way to them, and the head then becomes an empty list linked to itself.
    // With the current number at 0, a later make_current does not store the deleted element again.
    if (Network.CurrentElement == n) {
        release_branch_records(&current_branch_head);
        clear_branch_record(&current_branch_head);
        current_branch_head.kind = 10;
        current_branch_head.next = current_branch_head.previous = &current_branch_head;
        Network.CurrentElement = 0;
    }
    // With the last element gone, no specified node value has anything left to belong to.
    if (Network.ElementCount == 0) SpecifiedNodeValues.clear();
    NetWindow.SelectedElement = 0;
    BranchFiles.NetworkModified = 1;
    end_busy(kept);
    refresh_title();
    invalidate_network_area(true, 1);
}
