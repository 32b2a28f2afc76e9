/*
 * Guards and carries out what the user enters at the ends of network branches. An entry is first
 * weighed by check_node_specification, which takes a starting balance from specification_preset,
 * walks the network from both ends of the branch and refuses or queries a value too many. Other
 * functions put the fluid state on an end through place_network_element, clear the values of an
 * end that gets joined, and open the dialog of a clicked end. Nearly all of it works on
 * current_branch_head, the one branch in memory, so code that loads another branch has to bring
 * the expected one back. EditorState and NetMode carry the arguments of a placement.
 */
#include "netwin/node_checks.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "netwin/branch_list.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/walk_state.h"

namespace {

constexpr const char* kMessageA =
    "Flows or pressures can only be specified at nodes at the end of branches.  If it is desired to specify a "
    "flow or pressure here, connect a branch to the tee and specify the flow or pressure on one of the branch "
    "nodes.\n\nHowever, entering a value at this location would also overspecify the problem.  One of the other "
    "input values must be cleared and a branch connected before an additional value can be specified.";
constexpr const char* kMessageB =
    "Flow rates cannot be entered for branches with shut valves or idle pumps without flow resistances.";
constexpr const char* kMessageC =
    "Entering this parameter may result in overspecifying the problem.  A network with N entrances/exits (nodes "
    "at the end of branches or tees that don't connect to other parts of the network) cannot have more than N "
    "total flows and pressures specified.  An overspecified problem may not solve correctly or may cause the "
    "program to fail.  One of the other input flows or pressures should be cleared prior to entering this value.  "
    "If it is absolutely certain that entering this value would not overspecify the system, change the setting "
    "under File:Controls to allow this one time override.";
constexpr const char* kMessageD =
    "Entering this parameter may result in overspecifying the problem.  An overspecified problem may not solve "
    "correctly or may cause the program to fail.  One of the other input values should be cleared prior to "
    "entering this and additional values.  Do you wish to enter this value anyway?";

// True for a value from whatever source, while given below asks for status 2. The checks turn on
// that difference: at a tee leg a value that is set but not given blocks the entry, a given one
// may be replaced.
bool set_value(BRANCH* r, int id) { return r && is_set(get_param(r, id)); }
// The range test comes before the array access, so an id outside status[] counts as not given.
bool given(BRANCH* r, int id) { return r && id >= 0 && id < kStatusCount && r->status[id] == 2; }
bool any_given(BRANCH* r, std::initializer_list<int> ids) {
    for (int id : ids)
        if (given(r, id)) return true;
    return false;
}
bool has_sizing_input(BRANCH* r) { return any_given(r, {113, 114, 115, 117, 134, 138, 139, 140}); }

// The selected branch back in memory after a check that may have loaded others. While it is still
// the current one nothing is read: the current-branch record may be holding a component that a
// data dialog is editing, and reading the branch over it would lose what the user typed.
void reload_selected() { load_branch(NetWindow.SelectedElement, 0); }

// The elements whose entry is being checked, so that the outlet walk does not count them twice.
std::set<int32_t> g_checked;

}  // namespace

// The balance starts at 1 when a pressure (1 or 26) or a sizing value is set, otherwise at 0. It
// drops by 2 when the entry goes to a joined end whose pressure is already set: with 1 set, an
// entry of 13 gives 1 at a free inlet and 1 - 2 = -1 at a joined one. The caller refuses only on a
// positive balance.
int specification_preset(const NetworkElement* e, int p) {
    BRANCH* head = &current_branch_head;
    int extra = 0;
    const bool sizing = has_sizing_input(head);
    if (set_value(head, 1) || set_value(head, 26) || sizing) extra = 1;
    const bool rev = e->reversed == 1;
    // A reversed branch has its inlet at the right or bottom, so links[2] and links[3] are tested
    // in place of links[0] and links[1]. An end counts as free when either of its links is 0; a
    // link of -1 does not count.
    const bool inlet_free = rev ? (e->links[2] == 0 || e->links[3] == 0) : (e->links[0] == 0 || e->links[1] == 0);
    const bool outlet_free = rev ? (e->links[0] == 0 || e->links[1] == 0) : (e->links[2] == 0 || e->links[3] == 0);
    // Sizing is tested first, so with a sizing value set an entry of 1 or 26 gives 1 - 4 = -3,
    // whether its end is free or joined.
    if (sizing && (p == 1 || p == 26)) {
        // Twice by two: a sizing entry fixes both end pressures.
        extra -= 2;
        extra -= 2;
    } else if (set_value(head, 1) && (p == 13 || p == 14 || p == 15 || p == 34)) {
        if (!inlet_free) extra -= 2;
    } else if (set_value(head, 26) && (p == 38 || p == 39 || p == 40 || p == 17)) {
        if (!outlet_free) extra -= 2;
    }
    return extra;
}

// Rules out the cheap cases first and walks the network only for an entry that could add a value.
// Once the tee test below is reached another branch may have been loaded, so from there on every
// return is preceded by reload_selected.
int check_node_specification(int p) {
    if (NetWindow.SelectedElement == 0) return 0;
    NetworkElement* e = find_element_by_number(NetWindow.SelectedElement);
    if (!e) return 0;
    WalkState.PressureSeen = 0;
    reset_solution_state(0, 12);
    const int top = innermost_kind();
    if (((p == 13 || p == 38) && top == kNodeEstimateDialog) || p > 40 || top == kDiameterSizingDialog) return 0;
    bool inlet = p == 1 || p == 13 || p == 14 || p == 15 || p == 34;
    bool outlet = p == 38 || p == 39 || p == 40 || p == 17 || p == 26;
    BRANCH* head = &current_branch_head;
    if (e->kind > 2) {
        BRANCH* leg = branch_item(HitSide - 2);
        // A leg value that is set but not given did not come from an entry at this leg, so
        // entering one on top of it would be a value too many.
        if (leg && set_value(leg, p) && !given(leg, p)) {
            plat::message_box(nullptr, kMessageA, "Error", plat::MB_OK | plat::MB_ICONSTOP);
            reload_selected();
            return 1;
        }
        if (leg && given(leg, p)) {
            reload_selected();
            return 0;
        }
        if (HitSide >= 3 && HitSide <= 6) {
            // HitSide counts the legs from 3 and links[] from 0, so side 3 reads links[0]. A leg
            // with nothing joined has no neighbour to examine and the entry passes.
            if (e->links[HitSide - 3] < 1) {
                reload_selected();
                return 0;
            }
            int32_t other = -1, other_leg = -1;
            follow_connection(e->number, HitSide - 2, &other, &other_leg);
            if (other > 0) {
                // With CurrentElement at 0 the load cannot take the branch for one already in
                // memory. From here until reload_selected, head describes the branch joined to the
                // leg, while e is still the tee.
                Network.CurrentElement = 0;
                load_branch(other, 0);
            }
        }
    }
    if (p == 91 || p == 92) {
        if (set_value(head, 1)) outlet = true;
        if (set_value(head, 26)) inlet = true;
    }
    if (!inlet && !outlet) {
        reload_selected();
        return 0;
    }
    // A shut component rules out a flow but not a pressure, so entries of 1 and 26 are exempt.
    if (p != 1 && p != 26 && p != 91 && branch_has_shut_component()) {
        plat::message_box(nullptr, kMessageB, "Error", plat::MB_OK | plat::MB_ICONSTOP);
        reload_selected();
        return 1;
    }
    WalkState.EditBranch = NetWindow.SelectedElement;
    // Replacing a value adds none. When the same end already has a given flow, or the same
    // pressure is given, the entry passes without a walk.
    if ((inlet && p != 1 && p != 91 && any_given(head, {13, 14, 15, 34})) ||
        (outlet && p != 26 && p != 91 && any_given(head, {38, 39, 40, 17})) || (p == 1 && given(head, 1)) ||
        (p == 26 && given(head, 26))) {
        reload_selected();
        return 0;
    }
    reset_solution_state(0, 0);
    reset_solution_state(0, 2);
    WalkState.extra = specification_preset(e, p);
    g_checked.clear();
    g_checked.insert(e->number);
    // A control valve takes 1 off the balance, which leaves room for one more value.
    if (has_control_valve(head, 1)) WalkState.extra -= 1;
    const bool shut = branch_has_shut_component() != 0;
    bool over = false, inlet_balanced = false;
    const int32_t in_nb = branch_end_neighbours(1, e->number);
    if (in_nb != 0) {
        // WalkState.extra is shared with the walk, so it is tested after the call. On the inlet
        // side a positive result and a positive balance are both needed: a balance of 1 can set
        // over, a balance of 0 cannot.
        const int r = editor_seams().solvability_walk(e->number, in_nb);
        if (r > 0 && (inlet || (outlet && !shut)) && WalkState.extra > 0) over = true;
        if (WalkState.extra >= 0) inlet_balanced = true;
    }
    const int32_t out_nb = branch_end_neighbours(2, e->number);
    if (out_nb != 0) {
        // An inlet side that ended at 0 or more passes 1 on, so a balance of 0 there enters the
        // outlet test as 1.
        if (inlet_balanced) ++WalkState.extra;
        if (!g_checked.count(out_nb)) {
            const int r = editor_seams().solvability_walk(e->number, out_nb);
            // Unlike on the inlet side, a result of 0 or less is enough here whatever the entry
            // is, provided the balance is positive.
            if ((r <= 0 || outlet || (inlet && !shut)) && WalkState.extra > 0) over = true;
        }
    }
    reload_selected();
    if (!over) return 0;
    // A network needs one pressure to start from, so an entry of 1 or 26 passes in spite of over
    // as long as PressureSeen, zeroed at the start, is still 0.
    if (WalkState.PressureSeen == 0 && (p == 1 || p == 26)) return 0;
    // Without the override the entry is refused outright. With it the user decides, and only a Yes
    // uses it up; after a No it stays for the next attempt.
    if (EditorState.OverspecificationOverride == 0) {
        plat::message_box(NetworkPaintWindow, kMessageC, "Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
        return 1;
    }
    if (plat::message_box(NetworkPaintWindow, kMessageD, "Warning", plat::MB_YESNO | plat::MB_ICONSTOP) !=
        plat::IDYES)
        return 1;
    EditorState.OverspecificationOverride = 0;
    return 0;
}

// A nonzero result tells the caller to stop. Numbers 7 and 8 drop the selection instead and return
// 0, and an unknown number returns 1 without a message.
int node_data_message(int n) {
    if (editor_seams().closing_branch_view() || NetWindow.SelectedElement <= 0) return 0;
    const NetworkElement* e = find_element_by_number(NetWindow.SelectedElement);
    if (!e || e->kind < 3 || e->kind > 7) return 0;
    const char* text = nullptr;
    switch (n) {
    case 1: text = "Fluid states must be set on branch nodes (either the inlet or the oulet of a branch)."; break;
    case 2:
        text = "Tee hardware may not be changed.  The end-connection sizes for tees are set consistent with "
               "connected hardware.";
        break;
    case 3: text = "Tee flow values should be set by clicking on the appropriate node."; break;
    case 4: text = "Fluid data should be cleared where a fluid state has been defined."; break;
    case 5:
        text = "Tee hardware cannot be cleared.  If desired, the tee can be deleted using the delete icon on the "
               "left.";
        break;
    case 6: text = "To clear flow data for a specific node, click on the desired node and press the clear button."; break;
    case 7:
    case 8: NetWindow.SelectedElement = 0; return 0;
    case 9: text = "To set flow rates or pressures on a tee, click on the node where you want to set the flow"; break;
    default: return 1;
    }
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
    return 1;
}

// The state code is read from current_branch_head, so branch n has to be loaded before the call. A
// tee, a branch without a code and one that already has its fluid state all give -1.
int set_node_fluid_state(int32_t n) {
    NetworkElement* e = find_element_by_number(n);
    const double code = get_param(&current_branch_head, 114);
    if (!e || e->kind > 2 || !is_set(code) || e->fluid_state_defined != 0) return -1;
    // Code 2 asks for the other end and a reversed branch swaps its ends, so the two cancel:
    // reversed with code 2 gives side 1 or 2, just as an unreversed branch with another code does.
    const bool first = (e->reversed != 1 && code != 2.0) || (e->reversed == 1 && code == 2.0);
    if (e->kind == 1) {
        EditorState.FoundSide = first ? 1 : 3;
        EditorState.FacingLink = 4;
    } else {
        EditorState.FoundSide = first ? 2 : 4;
        EditorState.FacingLink = first ? 3 : 1;
    }
    // The end is known: the node goes on it (with the test that the network has no other fluid
    // state). A search by position could find a neighbour's end instead, or refuse the place,
    // and nothing else may then be put there.
    NetMode = 9;
    EditorState.FoundElement = n;
    int32_t q = e->end_points[EditorState.FoundSide - 1];
    const int32_t r = place_network_element(q);
    // Set whatever the placement returned, so that a refusal does not leave mode 9 in force.
    NetMode = 8;
    return r;
}

void set_node_state_at(int32_t n, const NetworkElement* old) {
    if (!old || old->fluid_state_defined == 0) return;
    NetworkElement* e = find_element_by_number(n);
    if (!e || e->kind > 2) return;
    // The node goes on the copy's end that matches the old node's, through the placement, which
    // refuses a second fluid state in one network with its message.
    const bool first = (old->fluid_state_end == 1) != (e->reversed == 1);
    // An old end of 1 goes to side 1 or 2 of an unreversed copy, and to side 3 or 4 of a reversed
    // one.
    EditorState.FoundElement = n;
    EditorState.FoundSide = e->kind == 1 ? (first ? 1 : 3) : (first ? 2 : 4);
    EditorState.FacingLink = EditorState.FoundSide;
    NetMode = 9;   // the caller puts its own mode back
    int32_t q = e->end_points[EditorState.FoundSide - 1];
    place_network_element(q);
}

void set_element_link(NetworkElement* e, int s, int32_t value) {
    if (!e || s < 1 || s > 4) return;
    e->links[s - 1] = value;
}

// Stores the current branch, loads n, clears and stores it, then loads the former branch again, so
// the caller finds its branch as before. A tee joining a plain branch clears nothing.
void select_tee_leg_item(int k, int32_t n, int s) {
    NetworkElement* e = find_element_by_number(n);
    if (k > 8 || !e || e->kind > 8 || (k > 2 && e->kind < 3)) return;
    const int32_t remembered = Network.CurrentElement;
    store_branch(remembered, 0);
    Network.CurrentElement = 0;
    load_branch(n, 0);
    auto clear = [](BRANCH* r, std::initializer_list<int> ids) {
        if (!r) return;
        for (int id : ids) {
            if (model_seams().clear_parameter) model_seams().clear_parameter(r, id, 0);
            else default_clear_parameter(r, id, 0);
        }
    };
    if (e->kind > 2) {
        // A tee keeps node values in the record of each leg; a plain branch keeps those of both
        // ends in its head record, so there the side has to select the list.
        clear(branch_item(s), {1, 13, 14, 15, 34, 17, 91, 92});
    } else {
        const bool inlet = ((s == 1 || s == 2) && e->reversed != 1) || ((s == 3 || s == 4) && e->reversed == 1);
        if (inlet) clear(&current_branch_head, {1, 13, 14, 15, 34, 91, 92});
        else clear(&current_branch_head, {26, 38, 39, 40, 17, 91, 92});
    }
    // The cleared record must be stored before the remembered branch is loaded, because that load
    // takes its place in memory.
    store_branch(n, 0);
    editor_seams().apply_branch_change(0);
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
    Network.CurrentElement = remembered;
}

int edit_branch_end(int reversed) {
    store_branch(-1, 0);
    // Exclusive or with 3 turns 1 into 2 and 2 into 1, so a click at the inlet position of a
    // reversed branch opens the outlet form.
    if (reversed == 1 && EndSelector >= 1 && EndSelector <= 8) EndSelector ^= 0x3;
    const NetworkElement* current = find_element_by_number(Network.CurrentElement);
    const bool tee = current && current->kind > 2;
    BRANCH* rec = current_branch_head.next;
    // Without a left leg (link -1) the first record is passed over, provided another one follows.
    if ((tee || EndSelector > 2) && rec && current && current->links[0] == -1 && rec->next) rec = rec->next;
    if (rec == &current_branch_head || !rec) rec = &current_branch_head;
    const bool inlet = EndSelector == 1 || (EndSelector >= 3 && EndSelector <= 7);
    const bool outlet = EndSelector == 2 || EndSelector == 8;
    if (!inlet && !outlet) return 0;
    // The form follows the fluid the branch holds: a liquid's, or a gas's (also for a gas solved
    // as incompressible, which keeps its gas state code). Where the network's fluid node sits
    // says nothing about that: every network given its fluid at a node has one.
    const bool liquid = get_param_int(rec, 114) == 3;
    const char* fluid_file = get_ext_file_name_part(rec, 1);
    const bool custom = fluid_file && std::strcmp(fluid_file, "CLIQUID") == 0;
    std::vector<int> ids;
    int resource = 82;
    if (liquid && !custom) {
        resource = 83;
        ids = inlet ? std::vector<int>{13, 14, 15, 0, 1} : std::vector<int>{38, 39, 40, 25, 26};
    } else if (liquid && custom) {
        resource = 85;
        ids = inlet ? std::vector<int>{13, 14, 15, 1} : std::vector<int>{38, 39, 40, 26};
    } else {
        ids = inlet ? std::vector<int>{13, 14, 34, 15, 42, 0, 1} : std::vector<int>{38, 39, 17, 40, 43, 25, 26};
    }
    editor_seams().tour_event(Network.CurrentElement + (inlet ? 4000 : 5000));
    // Each value given is solved through the network at once: Cancel puts the network back.
    keep_network_for_cancel(DialogStack.depth + 1);
    const int result = run_input_dialog(NetworkPaintWindow, resource, kNodeDialog, ids);
    // Dropped whatever the dialog returned, so the kept network does not outlive it.
    drop_network_kept_for_cancel();
    // A plain branch is stored only after OK, a tee's record after Cancel as well.
    if (result == plat::IDOK || tee) store_branch(Network.CurrentElement, 0);
    return result;
}
