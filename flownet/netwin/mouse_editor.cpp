/*
 * Turns mouse clicks and moves in the network window into edits of the network.
 * net_left_button_down offers a click to the component tabs, then to the block mode, and
 * net_click_tool passes what is left to the tool chosen by NetMode; a finished tool goes back to
 * mode 8, plain picking. Editing works on one element's records at a time, the list at
 * current_branch_head with its number in Network.CurrentElement, so the tools switch or reload
 * that list around their work. Calculation, dialogs, repainting and the busy level are reached
 * through the replaceable functions of editor_seams.
 */
#include "netwin/mouse_editor.h"

#include "model/integrity.h"

#include "netwin/edit_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "dialogs/dialog_seams.h"
#include "fluids/number_text.h"
#include "fluids/pipe_specs.h"
#include "model/ext_file_name.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "dialogs/input_dialog.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/connecting_lines.h"
#include "netwin/hit_tests.h"
#include "netwin/network_paint.h"
#include "netwin/node_checks.h"
#include "netwin/placement.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "platform/winui_window.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

namespace {

// Busy level of the default seams; above 50 net_left_button_down ignores clicks.
int g_busy = 0;

void empty_current_list() {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    // Kind 10 and the links to itself are how the rest of the code recognises an empty list, so
    // they are set after the clear.
    current_branch_head.kind = 10;
    current_branch_head.next = current_branch_head.previous = &current_branch_head;
}

// Until the shell's File New is there: the first free number (counting up from 1 for a branch,
// down from 9999 for a tee) becomes the current element with an empty working file.
void default_file_new() {
    // Branches take 1 to 8999 and tees 9000 to 9999, so the two ranges cannot meet. A number is
    // free only when neither the network nor a working file uses it; with none free, nothing is
    // changed.
    const bool tee = EditorState.NewDocumentKind == 1;
    int32_t n = 0;
    for (int32_t k = tee ? 9999 : 1; tee ? k >= 9000 : k <= 8999; k += tee ? -1 : 1)
        if (!element_number_exists(k) && !working_file_exists(k, 0)) {
            n = k;
            break;
        }
    if (n == 0) return;
    // The old element is stored before its records are released, or changes held only in memory
    // would be lost.
    store_branch(Network.CurrentElement, 0);
    empty_current_list();
    Network.CurrentElement = n;
    // A tee's file is written once its leg items exist.
    if (!tee) store_branch(n, 0);
    ++EditorState.DocumentCount;
}

EditorSeams defaults() {
    EditorSeams s;
    // The level can only rise here, and the caller gets the old one to hand to end_busy: 5 asked
    // inside 1 gives 5 and returns 1, while 1 asked inside 5 leaves 5.
    s.begin_busy = [](int level) {
        const int old = g_busy;
        if (level > g_busy) g_busy = level;
        return old;
    };
    s.end_busy = [](int level) { g_busy = level; };
    s.refresh_title = [] {};
    s.mark_modified = [] { BranchFiles.NetworkModified = 1; };
    s.invalidate = [](bool erase) {
        if (NetworkPaintWindow) NetworkPaintWindow->invalidate_rect(NetworkPaintWindow->client_rect(), erase);
    };
    s.file_new = default_file_new;
    s.close_all = [] {};
    s.hardware = [] {};
    // With this default, normal_click takes a fluid state that is already set as left unchanged
    // and does not calculate.
    s.fluid = [](int) { return false; };
    s.switch_current_branch = [](int32_t element, int copy_flag) {
        netwin_seams().switch_current_branch(element, copy_flag);
    };
    s.tour_event = [](int) {};
    s.calculate_branch = [] { calculate_branch(0, NetworkPaintWindow, 1, 0, 0); };
    s.apply_branch_change = [](int change) { apply_branch_change(&current_branch_head, change); };
    s.select_component = [](int) {};
    s.block_operation = [](int32_t p, int32_t a, int32_t b) { block_operation(p, a, b); };
    s.label_menu = [](int32_t, int32_t) {};
    s.edit_text_item = [](int32_t) {};
    s.right_button = [](int32_t) {};
    s.fluid_menu = [](int32_t) {};
    s.hardware_options = [] { run_input_dialog(NetworkPaintWindow, 7013, 9035, {}); };
    s.closing_branch_view = [] { return false; };
    s.solvability_walk = [](int32_t from, int32_t element) {
        int32_t counter = 0;
        return can_solve(0, &counter, 0, 0, from, element);
    };
    return s;
}

int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// Holds a busy level for the length of a block and puts the old one back at its end, also when an
// exception leaves the block. The inner braces in the tools end the level before the repaint.
struct Busy {
    int old;
    explicit Busy(int level) : old(editor_seams().begin_busy(level)) {}
    ~Busy() { editor_seams().end_busy(old); }
};

void repaint(bool erase = true) { editor_seams().invalidate(erase); }

void load_current(int32_t n) {
    // Zero or less leaves both the list and Network.CurrentElement as they are.
    if (n <= 0) return;
    Network.CurrentElement = 0;
    load_branch(n, 0);
}

void select(int32_t n) {
    // Picking the selected element again must not overwrite PreviousSelection with the same
    // number.
    if (NetWindow.SelectedElement != n) {
        NetWindow.PreviousSelection = NetWindow.SelectedElement;
        NetWindow.SelectedElement = n;
    }
}

// Gives the number of the branch that defines the fluid state for the part of the network reached
// from n, or 0 when there is none. The solution state is reset first, so one walk does not build
// on the marks of another.
int32_t fluid_source_from(int32_t n) {
    reset_solution_state(0, 0);
    int32_t counter = 1;
    return n > 0 ? can_solve(-3, &counter, 1, 0, 0, n) : 0;
}

// Block corners: the first click anchors one pixel inside its grid cell, the second one closes
// the block on the cell it falls in.
void block_first_corner(int32_t p) {
    NetWindow.CursorPoint = p;
    EditorState.BlockCorner2 = p;
    int32_t s = p;
    snap_to_grid(s, 1);
    s = offset_point(s, 1, 1);
    NetWindow.AnchorPoint = s;
    EditorState.BlockCorner1 = s;
    // Mode 2 makes the next click go to block_second_corner.
    ViewState.BlockMode = 2;
    NetWindow.PreviousCursorPoint = 0;
    repaint(false);
}

void block_second_corner(int32_t p) {
    int32_t snapped = p;
    snap_to_grid(snapped, 1);
    const int32_t s = offset_point(snapped, -1, -1);
    int x = point_x(s), y = point_y(s);
    int ax = point_x(NetWindow.AnchorPoint), ay = point_y(NetWindow.AnchorPoint);
    // A corner left of or above the anchor takes in the whole cell on both sides.
    if (x < ax) {
        x = point_x(snapped) - 50;
        ax += 49;
    }
    if (y < ay) {
        y = point_y(snapped) - 45;
        ay += 44;
    }
    // Corner 1 becomes the left top and corner 2 the right bottom, whichever way the block was
    // drawn.
    EditorState.BlockCorner1 = pk(std::min(x, ax), std::min(y, ay));
    EditorState.BlockCorner2 = pk(std::max(x, ax), std::max(y, ay));
    NetWindow.AnchorPoint = EditorState.BlockCorner1;
    NetWindow.CursorPoint = EditorState.BlockCorner2;
    repaint(false);
    ViewState.BlockMode = 7;
}

// Deletes the first thing found at the click, tried in this order: element body, fluid-state node,
// connecting line, text or picture item. The tool is put away even when nothing was hit.
void delete_at(int32_t click) {
    const int32_t p = offset_point(click, 10, 12);
    if (const int32_t n = find_branch_at(p)) {
        // Undo brings a deleted element back with its connections.
        save_undo_snapshot();
        {
            Busy busy(5);
            // The change is applied to the list in memory, so the element must be made current
            // first, and this must come before delete_branch takes it out of the network.
            editor_seams().switch_current_branch(n, 1);
            editor_seams().apply_branch_change(1110);
            if (NetWindow.SelectedElement > 0 && NetWindow.SelectedElement != n)
                editor_seams().switch_current_branch(NetWindow.SelectedElement, 0);
            remove_specified_value(n);
            delete_branch(n);
            // True when no other element was selected to take its place. The list is emptied and
            // the number cleared, or default_file_new would later store the records under the
            // deleted number.
            if (Network.CurrentElement == n) {
                empty_current_list();
                Network.CurrentElement = 0;
            }
            if (Network.ElementCount == 0) SpecifiedNodeValues.clear();
            // The count stops at 1 here. After the last element is gone, the empty list keeps
            // place_element from asking for a close.
            if (EditorState.DocumentCount > 1) --EditorState.DocumentCount;
            NetWindow.SelectedElement = 0;
        }
        editor_seams().mark_modified();
        repaint();
    } else if (const int32_t b = branch_at_point(p)) {
        {
            Busy busy(5);
            editor_seams().switch_current_branch(b, 1);
            // Only the definition of the fluid state goes; the branch stays. Mark and end values
            // are cleared and stored before the recalculation, which would otherwise start from
            // the old state.
            if (NetworkElement* e = find_element_by_number(b)) {
                e->fluid_state_defined = 0;
                e->fluid_state_end = 0;
            }
            clear_branch_end_values(&current_branch_head);
            store_branch(b, 0);
            editor_seams().apply_branch_change(1111);
            DialogState.FluidStateEnd = -127;
            BranchFiles.FluidStateBranch = 0;
            editor_seams().calculate_branch();
        }
        editor_seams().mark_modified();
        // Serves as the hit test for connecting lines: the result is the number of the line at the
        // point, or 0.
        repaint();
    } else if (const int32_t line = update_line_geometry(p)) {
        save_undo_snapshot();
        {
            Busy busy(5);
            int32_t first = 0, second = 0;
            // The neighbours are found through their links to the line, so this must run before
            // the line is deleted. The first one becomes current, and the recalculation starts
            // from it.
            find_links_to(line, first, second);
            if (first > 0) {
                editor_seams().switch_current_branch(first, 1);
                editor_seams().apply_branch_change(1110);
            }
            delete_branch(line);
            if (first > 0) editor_seams().calculate_branch();
        }
        editor_seams().mark_modified();
        if (!EditorState.BlockOperationActive) repaint();
    } else if (const int32_t item = find_text_item_at(p)) {
        delete_branch(item);
        editor_seams().mark_modified();
        editor_seams().refresh_title();
        repaint();
    }
    set_normal_cursor();
    NetMode = 8;
}

void reference_elevation_at(int32_t p) {
    const int32_t n = find_branch_at(p);
    // Common end for setting and removing the reference: the old solution state is dropped, the
    // network is walked again from the current element and the tool is put away. The reference
    // values must be in place before it runs.
    auto finish = [] {
        reset_solution_state(0, 0);
        reset_solution_state(0, 3);
        int32_t counter = 1;
        if (Network.CurrentElement > 0) can_solve(-2, &counter, 1, 0, -1, Network.CurrentElement);
        set_normal_cursor();
        NetMode = 8;
        editor_seams().mark_modified();
        editor_seams().refresh_title();
        repaint();
    };
    if (n == 0) {
        // A click on no element removes the reference that is set; with none set it only puts the
        // tool away.
        if (SolverControl.ElevationReferenceBranch != 0) {
            load_current(SolverControl.ElevationReferenceBranch);
            SolverControl.ReferenceElevation = 0.0;
            SolverControl.ElevationReferenceBranch = 0;
            finish();
        } else {
            set_normal_cursor();
            NetMode = 8;
        }
        return;
    }
    select(n);
    if (enter_branch_elevation() != 1) return;   // cancelled: the tool stays
    load_current(n);
    std::string digits = ValueEntry.value_text;
    // strtod stops at the first character it cannot read, so "1,250" with its comma left in would
    // give 1.
    strip_number_separators(digits);
    const ParamUnitEntry& unit = ParameterUnits[12];
    // The value is kept in the base unit, converted from the unit row chosen at entry.
    SolverControl.ReferenceElevation =
        convert_units(unit.category, ValueEntry.unit_row, unit.base_row, std::strtod(digits.c_str(), nullptr), 1);
    SolverControl.ElevationReferenceBranch = Network.CurrentElement;
    finish();
}

// The second branch of a line that joins two inlets or two outlets is turned round.
void make_line_directions_consistent(NetworkElement* line, int32_t a, int side_a, int32_t b, int side_b) {
    NetworkElement* ea = find_element_by_number(a);
    NetworkElement* eb = find_element_by_number(b);
    if (!ea || !eb || ea->kind > 2 || eb->kind > 2) return;
    // Sides 3 and 4 (right, bottom) are the outlet of a branch that is not reversed, and 1 and 2
    // its inlet.
    const bool far_a = side_a == 3 || side_a == 4, far_b = side_b == 3 || side_b == 4;
    const bool same_end = far_a == far_b;
    const bool same_flag = (ea->reversed == 1) == (eb->reversed == 1);
    // Two right ends of unreversed branches are two outlets: same_end and same_flag are both true
    // and the second branch turns. If one of the two is reversed, an outlet meets an inlet and
    // nothing is done. Tees and crosses were left out above.
    if (same_end != same_flag) return;
    // The link to the new line is taken out while the branch turns and put back afterwards;
    // together with excluded_branch this keeps the first branch as it is.
    set_element_link(eb, side_b, 0);
    editor_seams().switch_current_branch(b, 1);
    select(b);
    // The second branch turns with every branch joined to it end to end; the first stays.
    const int32_t excluded = Reversal.excluded_branch;
    Reversal.excluded_branch = a;
    reverse_branch();
    Reversal.excluded_branch = excluded;
    set_element_link(eb, side_b, line->number);
}

// Handles both clicks of a line, told apart by LineStarted. The first fixes the starting end; the
// second checks the other end and the fluid states, then places the line. A click away from a free
// end gives a message and ends the tool at either stage.
void connecting_line_click(int32_t p) {
    if (NetWindow.LineStarted == 0) {
        NetWindow.AnchorPoint = NetWindow.CursorPoint = p;
        int32_t at = p;
        if (!near_free_end(p, at)) {
            plat::message_box(NetworkPaintWindow,
                              "Non-frictional connecting lines must be drawn from one existing node to another.",
                              "Error", plat::MB_OK | plat::MB_ICONSTOP);
            repaint(true);
            set_normal_cursor();
            NetMode = 8;
            return;
        }
        NetWindow.AnchorPoint = at;
        // The second click fills SnapTarget anew, so the first end is kept apart.
        EditorState.LineFirstElement = SnapTarget.element;
        NetWindow.LineFirstSide = SnapTarget.leg;
        NetWindow.CursorPoint = NetWindow.AnchorPoint;
        NetWindow.LineStarted = 1;
        repaint(false);
        return;
    }
    set_normal_cursor();
    // Cleared before the checks, so a refused second click does not leave a half-drawn line
    // behind.
    NetWindow.LineStarted = 0;
    int32_t at = p;
    if (!near_free_end(p, at)) {
        plat::message_box(NetworkPaintWindow,
                          "Non-frictional connecting lines must be drawn from one existing node to another.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        repaint(true);
        NetMode = 8;
        return;
    }
    NetWindow.CursorPoint = at;
    const int32_t second = SnapTarget.element, second_side = SnapTarget.leg;
    const int32_t remembered = Network.CurrentElement;
    const int32_t source_a = fluid_source_from(EditorState.LineFirstElement);
    const int32_t source_b = fluid_source_from(second);
    // Refused only when both parts have a source and the two differ: 3 and 7 is refused, 0 and 7
    // joins a part without a fluid state, and 3 and 3 closes a loop within one network.
    if (source_a != 0 && source_b != 0 && source_a != source_b) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "The fluid state is defined in two branches (%d and %d).  Only one fluid state is permitted "
                      "in each network.",
                      source_a, source_b);
        plat::message_box(NetworkPaintWindow, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
    } else {
        load_current(remembered);
        // load_current does nothing for 0, so the number is also set directly in case no element
        // was current before the walks.
        Network.CurrentElement = remembered;
        // The second end travels in EditorState, as place_network_element receives only the point.
        EditorState.FoundElement = second;
        EditorState.FoundSide = second_side;
        const int32_t first = EditorState.LineFirstElement, first_side = NetWindow.LineFirstSide;
        int32_t q = NetWindow.CursorPoint;
        const int32_t n = place_network_element(q);
        if (NetworkElement* line = n ? find_element_by_number(n) : nullptr) {
            line_start_side(line) = first_side;
            line_end_side(line) = second_side;
            line_style(line) = 0;
            EditorState.LastLineNumber = n;
            // Runs only after the line exists, since it puts the line's number back into the
            // second branch's link.
            make_line_directions_consistent(line, first, first_side, second, second_side);
        }
    }
    load_current(remembered);
    Network.CurrentElement = remembered;
    {
        Busy busy(5);
        editor_seams().apply_branch_change(1110);
        reset_solution_state(0, 7);
        editor_seams().calculate_branch();
    }
    editor_seams().mark_modified();
    editor_seams().refresh_title();
    NetMode = 8;
    if (!EditorState.BlockOperationActive) repaint(false);
}

void place_item(int32_t p) {
    // The item is held at the point where it was picked up, so that distance is taken off to get
    // the point to place.
    int32_t q = offset_point(p, -NetWindow.PickUpOffsetX, -NetWindow.PickUpOffsetY);
    const std::string text = NetWindow.PendingText;
    const int32_t n = place_network_element(q);
    if (NetworkElement* e = n ? find_element_by_number(n) : nullptr) {
        // A text longer than three characters that starts with "~^" stands for a picture, which
        // has a pending size of its own.
        const bool picture = text.size() > 3 && text[0] == '~' && text[1] == '^';
        item_size(e) = picture ? NetWindow.PendingPictureSize : NetWindow.PendingTextSize;
    }
    NetWindow.PendingText.clear();
    repaint();
    set_normal_cursor();
    NetMode = 8;
    NetWindow.PickUpOffsetX = NetWindow.PickUpOffsetY = 0;
}

void place_element(int32_t p) {
    // The mode is kept because an automatic line changes NetMode before the last test on it.
    const int mode = NetMode;
    // This level is ended by hand, so each early return must call end_busy. It ends before the
    // automatic line, which holds its own level.
    const int busy = editor_seams().begin_busy(1);
    int32_t q = p;
    // q receives the position to use. When the place is refused, NetMode stays, so the same tool
    // can be tried elsewhere.
    if (!check_position_free(NetworkPaintWindow, p, q)) {
        editor_seams().end_busy(busy);
        return;
    }
    auto list_in_memory = [] {
        const BRANCH* f = current_branch_head.next;
        return f && f != &current_branch_head && f->kind != 10;
    };
    // An empty network may still have a document open with records in memory, and these must be
    // closed before the first element is placed. The test is repeated after close_all, because a
    // close that did not happen must stop the placement.
    auto needs_close = [&] {
        return Network.ElementCount == 0 &&
               (EditorState.DocumentCount >= 2 || (EditorState.DocumentCount == 1 && list_in_memory()));
    };
    if (needs_close()) {
        editor_seams().close_all();
        if (needs_close()) {
            editor_seams().end_busy(busy);
            set_normal_cursor();
            NetMode = 8;
            return;
        }
    }
    if (mode == 9 || mode == 10) editor_seams().tour_event(16);
    if (mode == 1 || mode == 2) {
        editor_seams().tour_event(3);
        // file_new takes no argument and reads the kind from here: 1 numbers a tee, any other
        // value a branch. It is set back to 0 at once so that it holds for this call alone.
        EditorState.NewDocumentKind = 2;
        editor_seams().file_new();
        EditorState.NewDocumentKind = 0;
    } else if (mode >= 3 && mode <= 7) {
        editor_seams().tour_event(34);
        EditorState.NewDocumentKind = 1;
        editor_seams().file_new();
        EditorState.NewDocumentKind = 0;
        make_tee_item_list(0, mode);
    }
    const int32_t n = place_network_element(q);
    if (mode >= 3 && mode <= 7) {
        // The leg items built above exist only in memory until now. They must be stored before
        // load_current replaces the list with the selected element's.
        store_branch(Network.CurrentElement, 0);
        if (NetWindow.SelectedElement >= 1) load_current(NetWindow.SelectedElement);
    }
    if ((mode == 1 || mode == 2) && n > 0) {
        NetworkElement* e = find_element_by_number(NetWindow.SelectedElement);
        // A new branch becomes reversed when a branch at either of its ends is, so that it follows
        // the same direction; a tee or cross there has no say.
        for (int end = 1; end <= 2 && e; ++end) {
            const NetworkElement* nb = find_element_by_number(branch_end_neighbours(end, e->number));
            if (nb && nb->kind <= 2 && nb->reversed == 1) e->reversed = 1;
        }
    }
    // With an automatic line pending the calculation waits until the line has joined the element;
    // during a block operation it is left to the code that ends the operation.
    if (!EditorState.AutoLinePending && mode != 9 && !EditorState.BlockOperationActive && n > 0) {
        Busy b(5);
        WalkState.FluidPass = -1;
        editor_seams().calculate_branch();
    }
    editor_seams().end_busy(busy);
    if (EditorState.AutoLinePending && !EditorState.AutoLineSuppressed) {
        const int32_t remembered = NetWindow.SelectedElement;
        {
            Busy b(5);
            EditorState.AutoLinePending = 0;
            NetMode = 11;
            NetWindow.LineStarted = 0;
            // The line is drawn by replaying its two clicks through the normal handler. Level 5
            // stays under the limit of 50 at which that handler would ignore them.
            net_left_button_down(0, point_x(EditorState.AutoLineStart), point_y(EditorState.AutoLineStart));
            NetMode = 11;
            NetWindow.LineStarted = 1;
            net_left_button_down(0, point_x(EditorState.AutoLineEnd), point_y(EditorState.AutoLineEnd));
            // Drawing the line may have selected and turned another branch, so selection and list
            // go back to the new element.
            NetWindow.SelectedElement = remembered;
            load_current(remembered);
            if (!EditorState.BlockOperationActive) {
                WalkState.FluidPass = -1;
                editor_seams().calculate_branch();
            }
        }
    }
    if (!EditorState.BlockOperationActive) {
        repaint();
        set_normal_cursor();
    }
    // After a tee, the selected element, not the tee, is left as the current one.
    if (mode >= 3 && mode <= 7 && NetWindow.SelectedElement != Network.CurrentElement &&
        NetWindow.SelectedElement > 0)
        load_current(NetWindow.SelectedElement);
    NetMode = 8;
}

// A component added to a branch starts from the size of what meets its inlet: the last
// component of a branch there, or the leg of a tee (sized from its pipe specification when the
// leg has no outside diameter yet). The size record carries it.
void take_inlet_neighbour_size(int32_t n) {
    // Cleared first, so that a branch without an inlet neighbour does not take over sizes from an
    // earlier one.
    clear_branch_record(&BranchSizeSource);
    int32_t in_number = 0, in_leg = 0;
    const int32_t nb = branch_end_neighbours(1, n, &in_number, &in_leg);
    const NetworkElement* ne = nb > 0 ? find_element_by_number(nb) : nullptr;
    if (!ne || !working_file_exists(nb, 0)) return;
    // The neighbour's records replace those of n in memory until the reload at the end. The
    // returns above come before this, so they leave n loaded.
    Network.CurrentElement = 0;
    load_branch(nb, 0);
    const BRANCH* first = current_branch_head.next;
    if (first && first != &current_branch_head && first->kind != 10) {
        if (ne->kind <= 2) {
            // The list is circular, so the record before the head is the last component, the one
            // that meets the next inlet.
            BRANCH* last = current_branch_head.previous;
            if (last && last != &current_branch_head) copy_branch_record(&BranchSizeSource, last);
        } else if (BRANCH* leg = in_leg >= 1 && in_leg <= 4 ? branch_item(in_leg) : nullptr) {
            if (!is_set(get_param(leg, 66))) {
                std::string nps, schedule;
                double outside = 0, wall = 0;
                const char* spec = get_ext_file_name_part(leg, 3);
                // Without a pipe specification, or when no size matches, the leg is copied with
                // its outside diameter still unset.
                if (spec && *spec && diameter_to_nps(spec, get_param(leg, 36), nps, outside, schedule, wall)) {
                    set_param_text(leg, 88, nps.c_str());
                    set_param_text(leg, 89, schedule.c_str());
                    set_param(leg, 66, outside);
                    set_param(leg, 67, wall);
                }
            }
            // The sizes filled in above travel on in this copy; the tee is not stored here.
            copy_branch_record(&BranchSizeSource, leg);
        }
    }
    Network.CurrentElement = 0;
    load_branch(n, 0);
}

// Picks what lies under the point, and the first hit ends the search: body, end, fluid-state node,
// text or picture, connecting line. With select_only the search is skipped, and the click only
// clears the selection.
void normal_click(int32_t p, bool select_only) {
    if (!select_only) {
        if (const int32_t n = find_branch_at(p); n >= 1) {
            editor_seams().switch_current_branch(n, 1);
            editor_seams().tour_event(n + 2000);
            take_inlet_neighbour_size(n);
            // A second click on the selected branch opens its hardware; the first one only selects
            // it and scrolls the tabs back to the start. Tees and crosses open only with bit
            // 0x8000 of the log mask.
            if (NetWindow.SelectedElement == n) {
                const NetworkElement* e = find_element_by_number(n);
                if (e && (e->kind <= 2 || (netwin_seams().log_mask() & 0x8000))) {
                    editor_seams().tour_event(n + 3000);
                    editor_seams().tour_event(4);
                    editor_seams().hardware();
                }
            } else {
                select(n);
                SchematicState.offset = 0;
                SchematicState.selected_cell = 0;
            }
            repaint();
            return;
        }
        if (const int32_t n = find_element_end_at(p)) {
            editor_seams().switch_current_branch(n, 1);
            SchematicState.offset = 0;
            SchematicState.selected_cell = 0;
            select(n);
            editor_seams().tour_event(20);
            const NetworkElement* e = find_element_by_number(n);
            // HitSide was set by find_element_end_at just above: 1 or 2 for a branch end, 3 to 6
            // for a leg.
            EndSelector = HitSide;
            edit_branch_end(e && e->kind <= 2 ? e->reversed : 0);
            editor_seams().tour_event(21);
            repaint();
            return;
        }
        if (const int32_t n = branch_at_point(p)) {
            editor_seams().switch_current_branch(n, 1);
            SchematicState.offset = 0;
            select(n);
            NetworkElement* e = find_element_by_number(n);
            // Any stored end other than 2 counts as end 1, so the dialog starts with a valid
            // choice.
            if (e) DialogState.FluidStateEnd = e->fluid_state_end == 2 ? 2 : 1;
            if (!is_set(get_param(&current_branch_head, 114))) {
                editor_seams().tour_event(17);
                editor_seams().fluid_menu(p);
            } else if (!editor_seams().fluid(0)) {
                repaint(false);
                return;
            }
            {
                Busy b(1);
                editor_seams().calculate_branch();
            }
            repaint();
            return;
        }
        if (const int32_t item = find_text_item_at(p)) {
            editor_seams().edit_text_item(item);
            return;
        }
        if (NetWindow.LineStarted == 0) {
            if (const int32_t line = update_line_geometry(p)) {
                editor_seams().label_menu(line, p);
                return;
            }
        }
    }
    if (NetWindow.SelectedElement == 0) {
        editor_seams().tour_event(1);
    } else {
        // The old selection is remembered before it is cleared; a further click on an empty place
        // finds 0 and leaves it alone.
        NetWindow.PreviousSelection = NetWindow.SelectedElement;
        NetWindow.SelectedElement = 0;
        repaint();
    }
}

// Clicks on the component tabs along the bottom: the arrows scroll, a click picks a tab and a
// second click on the picked one opens its "Hardware Options". True when the click was theirs.
bool component_tab_click(int x, int y) {
    const SchematicStateRecord& st = SchematicState;
    const int tw = st.tab_width;
    if (!NetWindow.TabStripShown || tw <= 0 || !can_edit_selection()) return false;
    if (!((NetWindow.SelectedElement != 0 && NetMode == 8) || Network.ElementCount == 0)) return false;
    // With the strip's bottom at 600 and tabs 20 high the limit is 568, so clicks from y 569 down
    // belong to the tabs.
    if (y <= st.strip_bottom - 3 * st.tab_height / 2 - 2) return false;
    if (x < tw) {
        // Bit 1 of arrows allows scrolling left and bit 2 right. A click on an arrow that cannot
        // scroll is still used up here and does not reach the network.
        if (st.arrows & 1) --SchematicState.offset;
        repaint();
        return true;
    }
    if (x > st.strip_width - tw) {
        if (st.arrows & 2) ++SchematicState.offset;
        repaint();
        return true;
    }
    // The first tab width belongs to the left arrow. With tabs 80 wide and offset 2, x 250 gives
    // (250 - 80) / 80 = 2, plus 2 is index 4.
    const int index = (x - tw) / tw + st.offset;
    repaint(false);
    if (index == st.selected) {
        HitSide = 0;
        // Tabs count from 0 and select_component from 1, so index 4 is passed as 5.
        editor_seams().select_component(index + 1);
        editor_seams().hardware_options();
    }
    SchematicState.selected = index;
    repaint();
    return true;
}

}  // namespace

EditorSeams& editor_seams() {
    // Built on first use, so other code can replace single functions before the first click
    // without depending on the order of static initialisation.
    static EditorSeams s = defaults();
    return s;
}
void reset_editor_seams() {
    g_busy = 0;
    // Assigned in place, so references already handed out by editor_seams stay valid and see the
    // defaults.
    editor_seams() = defaults();
}

void net_left_button_down(unsigned, int x, int y) {
    if (SolverControl.SolveActive > 0 || netwin_seams().busy_level() > 50 || g_busy > 50) return;
    const int32_t p = pk(x, y);
    // The tabs come before the block modes and tools, so a click on them never places or deletes
    // anything in the network behind.
    if (component_tab_click(x, y)) return;
    switch (ViewState.BlockMode) {
    case 9: place_merged_file(p); return;
    case 3:
    case 4:
    case 5:
    case 6: {
        NetWindow.SelectedElement = 0;
        {
            Busy b(5);
            editor_seams().block_operation(p, EditorState.BlockCorner1, EditorState.BlockCorner2);
        }
        // The mode is dropped only after the operation, which receives three points but no mode.
        ViewState.BlockMode = 0;
        NetWindow.PreviousCursorPoint = 0;
        // What was placed, moved or copied is calculated with calculations on.
        reload_current_branch();
        editor_seams().mark_modified();
        editor_seams().refresh_title();
        repaint();
        set_normal_cursor();
        return;
    }
    case 1: block_first_corner(p); return;
    case 2: block_second_corner(p); return;
    // The block is closed and waits for a command; clicks on the network do nothing meanwhile.
    case 7: return;
    default: break;
    }
    net_click_tool(p);
}

void net_click_tool(int32_t p) {
    switch (NetMode) {
    case 13: delete_at(p); return;
    case 14: reference_elevation_at(p); return;
    case 11: connecting_line_click(p); return;
    case 15: place_item(p); return;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10: place_element(p); return;
    case 8: normal_click(p, false); return;
    // Any other mode, such as the 0 left by a double click, only clears the selection.
    default: normal_click(p, true); return;
    }
}

void net_mouse_move(unsigned, int x, int y) {
    // Kept even when the move is put off, so that net_paint_ended replays the latest position
    // rather than each one missed.
    EditorState.LastMouseX = x;
    EditorState.LastMouseY = y;
    if (NetWindow.PaintingFlag) {
        // Taken up when the paint ends.
        EditorState.MovePending = 1;
        return;
    }
    EditorState.MovePending = 0;
    const int32_t p = pk(x, y);
    const int mode = ViewState.BlockMode;
    // Left out are a line in progress, block modes 1 and 2 and a held item (mode 15); these only
    // need the cursor point followed, which is done at the end.
    if (NetWindow.LineStarted == 0 && (mode == 0 || mode >= 3) && NetMode != 15) {
        if (mode >= 3 && mode <= 9 && mode != 7) {
            // The step is measured from the last mouse place, which AnchorPoint holds during a
            // move. From anchor (100, 100) to (110, 105) the opposite corner goes from (199, 189)
            // to (209, 194), so the box keeps its size.
            const int dx = x - point_x(NetWindow.AnchorPoint), dy = y - point_y(NetWindow.AnchorPoint);
            NetWindow.CursorPoint = offset_point(NetWindow.CursorPoint, dx, dy);
            NetWindow.AnchorPoint = p;
            const int left = std::min(point_x(EditorState.BlockCorner1), point_x(EditorState.BlockCorner2));
            const int top = std::min(point_y(EditorState.BlockCorner1), point_y(EditorState.BlockCorner2));
            // Distance from the block's original left top corner to the mouse: with the left edge
            // at 100 and the mouse at 260 it is 160.
            NetWindow.MoveOffsetX = x - left;
            NetWindow.MoveOffsetY = y - top;
            // Both corners of the box moved: the picture is drawn afresh, or the box would be
            // left behind at every place the mouse passed.
            repaint(true);
        } else {
            block_rectangle(x, y, NetWindow.AnchorPoint, NetWindow.CursorPoint);
        }
        return;
    }
    // Before the first corner is clicked the anchor follows the mouse, so the box has no size yet.
    if (mode == 1) NetWindow.AnchorPoint = p;
    NetWindow.PreviousCursorPoint = NetWindow.CursorPoint;
    NetWindow.CursorPoint = p;
    // These corners follow the mouse unsnapped; block_second_corner replaces them with the final
    // ones.
    EditorState.BlockCorner1 = NetWindow.AnchorPoint;
    EditorState.BlockCorner2 = NetWindow.CursorPoint;
    repaint(false);
}

void net_block_second_corner(int32_t p) { block_second_corner(p); }

void net_button_double_click() {
    set_normal_cursor();
    if (NetMode != 0) {
        char text[40];
        std::snprintf(text, sizeof text, "Dbl Left,NetMode = %d", NetMode);
        plat::message_box(nullptr, text, "Check", plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    // Mode 0 has no tool, so later clicks only clear the selection until a mode is chosen again.
    NetMode = 0;
}

void net_paint_ended() {
    refresh_pending_dialog();
    // PaintingFlag must be down by now, or net_mouse_move would only mark the move as pending
    // again.
    if (EditorState.MovePending) net_mouse_move(0, EditorState.LastMouseX, EditorState.LastMouseY);
}

// Gives the dialogs and the calculation access to the selection and the network checks through
// their seams. It must run before a dialog relies on them.
void install_editor_dialog_services() {
    DialogSeams& s = dialog_seams();
    s.selected_element = [] {
        SelectedElementInfo info;
        const NetworkElement* e = find_element_by_number(NetWindow.SelectedElement);
        // With no element found the record goes back with its initial values.
        if (!e) return info;
        info.number = e->number;
        info.kind = e->kind;
        info.reversed = e->reversed;
        info.hit_side = HitSide;
        if (e->fluid_state_defined) {
            // A reversed branch has its end 1 on the other side. For a horizontal branch, end 1
            // gives side 1 (left) normally and 3 (right) when reversed; for a vertical one 2 and
            // 4.
            const bool first = (e->fluid_state_end == 1) != (e->reversed == 1);
            info.fluid_marker_side = e->kind == 1 ? (first ? 1 : 3) : (first ? 2 : 4);
        }
        return info;
    };
    s.network_has_elements = [] { return Network.ElementCount > 0; };
    s.check_node_specification = [](int id) { return check_node_specification(id); };
    s.remove_specified_value = [](int branch) { remove_specified_value(branch); };
    s.put_back_kept_network = [](int level) { return put_back_network_kept_for_cancel(level); };
    calc_seams().chosen_fluid_state_end = [] { return DialogState.FluidStateEnd; };
}
