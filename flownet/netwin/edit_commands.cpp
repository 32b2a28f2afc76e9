// The Edit commands of the network window and the block operation behind them.
#include "netwin/edit_commands.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "model/network_services.h"
#include "model/snapshots.h"
#include "model/integrity.h"
#include "netwin/branch_list.h"
#include "netwin/element_draw.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/node_checks.h"
#include "netwin/placement.h"
#include "netwin/view_commands.h"
#include "netwin/view.h"
#include "platform/winfile.h"
#include "netwin/window_state.h"
#include "solver/solution_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Carries out the undo, cut, copy, paste, crop, move, drag and zoom commands on a marked block,
// and keeps a copy of the network for dialogs that may be cancelled. The block commands set
// ViewState.BlockMode and go through block_operation: 3 places a pasted block, 4 copies, 5 deletes
// and 6 deletes what lies outside. Cut and Copy write the whole network to a file, reduce it in
// memory to the block, store that as the clipboard and read the whole network back. Undo levels
// are snapshot slots paired with files, so a snapshot must be saved before the network is changed.
EditCommandsRecord EditCommands;

void reset_edit_commands() { EditCommands = EditCommandsRecord{}; }

namespace {

EditCommandSeams defaults() {
    EditCommandSeams s;
    s.reset_view = [](int) {};
    s.set_document_name = [](const std::string&) {};
    s.branch_lacks_flow_or_dp = [] { return true; };
    s.view_changed = [] {};
    return s;
}

// Holds a busy level for the length of a scope. The level that begin_busy returned is given back
// in the destructor, so an early return, such as the one in block_operation for a short
// displacement, restores it too.
struct Busy {
    int old;
    explicit Busy(int level) : old(editor_seams().begin_busy(level)) {}
    ~Busy() { editor_seams().end_busy(old); }
};

void repaint(bool erase = true) { editor_seams().invalidate(erase); }

std::string document_name() { return netwin_seams().document_name(); }

std::string working_folder_file(const char* format, int n) {
    // The buffer holds just the file name; the folder is put before it afterwards, so its length
    // does not matter here. The formats begin with the backslash, so the folder is joined without
    // one. A format with a single number leaves n unused, which snprintf permits.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, BranchFiles.InstanceNumber, n);
    return BranchFiles.working_folder + buf;
}

int32_t pk(int x, int y) { return pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// Copies the snapshot of slot `from` (its ring, view and branch working files) over slot `to`.
void move_snapshot(int from, int to) {
    NetworkSnapshot& s = snapshot_slot(from);
    NetworkSnapshot& d = snapshot_slot(to);
    copy_element_chain(-to, &s.first, &d.first, s.count, nullptr, nullptr, nullptr, nullptr, 0, 0);
    d.count = s.count;
    d.name = s.name;
    std::copy(std::begin(s.view), std::end(s.view), std::begin(d.view));
    // The target slot's branch files are cleared first, so none of the snapshot being replaced are
    // left among those copied in.
    clear_branch_cache(to);
    copy_branch_cache_entry(from, to);
}

// Lists the ring as it is now, stopping at ElementCount because the ring closes on itself. The
// pointers are good only while the elements exist: loops that delete or create elements collect
// numbers from this list and look each one up again.
std::vector<NetworkElement*> elements() {
    std::vector<NetworkElement*> out;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) out.push_back(e);
    return out;
}

// Marks an element and every element joined to it for recalculation.
void mark_for_recalculation(NetworkElement* e) {
    recalculation_mark(e) = 1;
    for (int leg = 1; leg <= 4; ++leg) {
        if (e->links[leg - 1] <= 0) continue;
        // Through connecting lines to the element at the far end.
        int32_t number = -1, back = -1;
        // The number stays -1 when the connection leads to no element, and that leg is then passed
        // over.
        follow_connection(e->number, e->links[leg - 1], &number, &back);
        if (NetworkElement* n = number > 0 ? find_element_by_number(number) : nullptr) recalculation_mark(n) = 1;
    }
}

void delete_element(int32_t n) {
    const NetworkElement* e = find_element_by_number(n);
    if (!e) return;
    // The kind is read before delete_branch, because e must not be used once its element has been
    // removed.
    const bool branch_or_tee = e->kind < 8;
    if (branch_or_tee && SolverControl.ElevationReferenceBranch == n) SolverControl.ElevationReferenceBranch = 0;
    remove_specified_value(n);
    delete_branch(n);
    if (branch_or_tee && EditorState.DocumentCount > 0) --EditorState.DocumentCount;
}

// The first branch or tee left becomes current (number 1 when there is none).
void load_first_branch() {
    int32_t n = 1;
    for (NetworkElement* e : elements())
        if (e->kind < 8) {
            n = e->number;
            break;
        }
    Network.CurrentElement = 0;
    load_branch(n, 0);
    Network.CurrentElement = n;
}

void shift_element(NetworkElement* e, int dx, int dy) {
    auto shift = [](int32_t p, int dx, int dy) {
        return pk(point_x(p) + dx, point_y(p) + dy);
    };
    // The element's position and its end points must move by the same amount, or its ends would
    // part from its body.
    e->x = static_cast<int16_t>(e->x + dx);
    e->y = static_cast<int16_t>(e->y + dy);
    for (int32_t& p : e->end_points) p = shift(p, dx, dy);
}

// The window's T and B files reduce and restore the network around the block of a Cut or Copy.
void cut_or_copy(bool cut) {
    // With no elements there is nothing to store, and an earlier clipboard stays available for
    // pasting.
    if (Network.ElementCount <= 0) return;
    Busy busy(1);
    // Only Cut saves an undo level, since Copy ends with the network it began with. The snapshot
    // comes before the reduction below, so that undo brings back the whole network.
    if (cut) {
        NetWindow.SelectedElement = 0;
        Network.CurrentElement = 0;
        save_undo_snapshot();
    }
    // Copy reads the network back from the file it has just written, unchanged: it stays as
    // modified or unmodified as it was.
    const int was_modified = BranchFiles.NetworkModified;
    const std::string name = document_name();
    const int32_t c1 = EditorState.BlockCorner1, c2 = EditorState.BlockCorner2;
    // This file is the only way back from the next step, which deletes everything outside the
    // block from the network in memory.
    save_network_file(kWholeNetworkSlot, 0, whole_network_file_name());
    ViewState.BlockMode = 6;
    block_operation(c2, c1, c2);
    ViewState.BlockMode = 0;
    // The reference corner is kept in world units, so a paste still finds its offsets after the
    // view has been scrolled or zoomed. It is converted before reset_view, while the corner's
    // screen point still matches the view.
    EditCommands.Clipboard.reference_x = screen_to_world_x(point_x(c1));
    EditCommands.Clipboard.reference_y = screen_to_world_y(point_y(c1));
    save_network_file(kClipboardSlot, 0, clipboard_file_name());
    save_network_file(kSecondClipboardSlot, 0, clipboard_file_name());
    edit_command_seams().reset_view(0);
    open_network_file(kWholeNetworkSlot, 0, whole_network_file_name(), 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (cut) {
        // For a Cut the block is deleted only now, from the network just read back. The earlier
        // pass in mode 6 kept the block and removed the rest.
        ViewState.BlockMode = 5;
        block_operation(c2, c1, c2);
        ViewState.BlockMode = 0;
    }
    NetWindow.PreviousCursorPoint = 0;
    edit_command_seams().set_document_name(name);
    if (cut) editor_seams().mark_modified();
    else BranchFiles.NetworkModified = was_modified;
    editor_seams().refresh_title();
    ClipboardStateRecord& clip = EditCommands.Clipboard;
    clip.AnchorPoint = NetWindow.AnchorPoint;
    clip.CursorPoint = NetWindow.CursorPoint;
    clip.BlockCorner1 = c1;
    clip.BlockCorner2 = c2;
    EditCommands.PasteAvailable = true;
    NetWindow.SelectedElement = 0;
    repaint();
    set_normal_cursor();
}

}  // namespace

EditCommandSeams& edit_command_seams() {
    static EditCommandSeams s = defaults();
    return s;
}
void reset_edit_command_seams() { edit_command_seams() = defaults(); }

// Instance 1 at level 3 gives "\U0100003.NET". The instance number keeps two running programs that
// share a working folder from writing the same file.
std::string undo_file_name(int level) { return working_folder_file("\\U%02d%05d.NET", level); }
std::string whole_network_file_name() { return working_folder_file("\\T%02d.NET", 0); }
std::string clipboard_file_name() { return working_folder_file("\\B%02d.NET", 0); }

void save_undo_snapshot() {
    // An empty network adds no undo level.
    if (Network.ElementCount <= 0) return;
    ++EditCommands.UndoLevel;
    Busy busy(1);
    const int32_t remembered = Network.CurrentElement;
    const std::string name = document_name();
    // The slots are moved in ascending order, 2 to 1, then 3 to 2 and so on, so that each one is
    // overwritten only after its contents have moved down. The new snapshot then takes the highest
    // slot.
    if (EditCommands.UndoLevel > kMaxUndoLevels) {
        // The oldest level is dropped and the others move down one place.
        for (int i = 2; i <= kMaxUndoLevels; ++i) move_snapshot(i, i - 1);
        EditCommands.UndoLevel = kMaxUndoLevels;
    }
    save_network_file(EditCommands.UndoLevel, 0, undo_file_name(EditCommands.UndoLevel));
    edit_command_seams().set_document_name(name);
    Network.CurrentElement = 0;
    if (remembered > 0) {
        load_branch(remembered, 0);
        Network.CurrentElement = remembered;
    }
    repaint();
    set_normal_cursor();
}

// Widens the given limits by the elements of one slot, slot 0 being the open network, and returns
// them as distances from the range bounds. The caller must preset them to 0, 10000, 10000 and
// 15000, or to limits already found. Numbers between 9000 and 10000 are looked at for their
// lowest, the others for their highest: with 9996 the lowest and 10007 the highest in their
// ranges, q becomes 4 and r becomes 7. An empty slot leaves the presets, which come out as 0.
void highest_element_numbers(int slot, int32_t& p, int32_t& q, int32_t& r, int32_t& s) {
    const NetworkElement* head = slot == 0 ? &Network.first : &snapshot_slot(slot).first;
    const int count = slot == 0 ? Network.ElementCount : snapshot_slot(slot).count;
    const NetworkElement* e = head;
    for (int i = 0; i < count && e; ++i) {
        const int32_t n = e->number;
        if (n < 9000) p = std::max(p, n);
        else if (n > 9000 && n < 10000) q = std::min(q, n);
        else if (n > 10000 && n < 15000) r = std::max(r, n);
        else if (n > 15000) s = std::max(s, n);
        e = e->next;
        if (e == head) break;
    }
    q = 10000 - q;
    r -= 10000;
    s -= 15000;
}

namespace {

// The block a block command works on, and how far its copies move.
struct BlockOperation {
    // The operation's own copy of the mode: block_operation sets ViewState.BlockMode to 0 before
    // the elements are worked on.
    int mode;
    int32_t a, b;
    // In pixels. The first copy made in mode 4 replaces both with the distance it really moved,
    // and the later elements, lines and items use that.
    int dx, dy;

    bool in_block(NetworkElement* e) const { return element_in_block(e, a, b, 0, 1) != 0; }
    bool item_in_block(NetworkElement* e) const { return element_in_block(e, a, b, 1, 1) != 0; }
};

// A positive selection mark tells elements just merged by a paste from those already in the
// network. It lasts until recalculate_marked_branches clears it at the end of the operation.
bool pasted(NetworkElement* e) { return e->selection_mark() > 0; }
bool line_or_item(NetworkElement* e) { return e->kind == 11 || e->kind == 15; }

// In mode 3 the pasted originals are marked because re-created copies take their place. In mode 6
// whatever lies outside the block is marked. Lines are left unmarked in both modes, and in mode 3
// so are text and picture items, which place_block_items shifts instead.
void mark_elements_left_behind(const BlockOperation& op) {
    if (op.mode == 3) {
        for (NetworkElement* e : elements())
            if (pasted(e) && !line_or_item(e)) delete_mark(e) = 1;
    } else if (op.mode == 6) {
        for (NetworkElement* e : elements())
            if (e->kind == 15 ? !op.item_in_block(e) : (e->kind != 11 && !op.in_block(e))) delete_mark(e) = 1;
    }
}

// Lines are left out because recreate_block_lines handles them after their nodes. Text and picture
// items are taken here only for deletion in mode 5; place_block_items copies them in mode 4 and
// shifts them in mode 3.
bool taken_by_block(const BlockOperation& op, NetworkElement* e) {
    return op.mode == 3 ? (pasted(e) && !line_or_item(e))
                        : ((op.in_block(e) && e->kind != 11) || (op.mode == 5 && e->kind == 15 && op.item_in_block(e)));
}

// Re-creates the element at its new place; the first copy sets how far every copy moves.
void copy_element_to_place(BlockOperation& op, NetworkElement* e, bool& first_copy) {
    const int32_t n = e->number;
    // A pasted element's coordinates are its distance from the reference corner less 20000, so
    // adding 20000 gives that distance, and zoom / 500 turns it into pixels. An element 30 units
    // right of the corner has x = -19970; at zoom 250 with the mouse at 200 it goes to 15 + 1 +
    // 200 = 216.
    int32_t place;
    if (op.mode == 3)
        place = pk((e->x + 20000) * ViewState.zoom_x / 500 + 1 + op.dx, (e->y + 20000) * ViewState.zoom_y / 500 + 1 + op.dy);
    else
        place = pk(world_to_screen_x(e->x) + 1 + op.dx, world_to_screen_y(e->y) + 1 + op.dy);
    if (op.mode == 3) mark_for_recalculation(e);
    const int kind = e->kind;
    const int before = Network.ElementCount;
    // Both numbers are cleared before the click, so that a number found in them afterwards belongs
    // to the element this click made and not to an earlier one.
    NetWindow.SelectedElement = 0;
    EditorState.LastTeeNumber = 0;
    // The element is made as a mouse click with the tool of its kind would make it, so the usual
    // placing rules apply and the place may be refused.
    NetMode = kind;
    net_click_tool(place);
    // The click may have changed the ring, so the original is found again by its number.
    e = find_element_by_number(n);
    const int32_t made = kind <= 2 ? NetWindow.SelectedElement : EditorState.LastTeeNumber;
    NetworkElement* copy = Network.ElementCount > before && made > 0 ? find_element_by_number(made) : nullptr;
    if (!e) return;
    if (!copy) {
        // The place was refused: the pasted element stays and is moved to its place below.
        if (op.mode == 3) delete_mark(e) = 0;
        return;
    }
    Network.CurrentElement = 0;
    // The branch data reaches the copy by loading the original's and storing it under the new
    // number. CurrentElement is 0 meanwhile and names the copy only when its data is in place.
    load_branch(n, 0);
    store_branch(made, 0);
    Network.CurrentElement = made;
    if (kind <= 2) copy->reversed = e->reversed;
    recalculation_mark(copy) = 1;
    copy->values[0] = 0.0;
    if (op.mode == 3) {
        // A negative mark names the original and is not taken by delete_marked_elements, which
        // looks for marks of 1 or more. The original still carries 1 and is deleted once its
        // connections have gone over to the copy.
        delete_mark(copy) = -n;
        move_connected_ends(e, copy);
        copy->fluid_state_defined = e->fluid_state_defined;
        copy->fluid_state_end = e->fluid_state_end;
    } else {
        // Every copy moves by the same snapped amount as the first.
        if (first_copy) {
            // If the mouse moved the block 47 pixels but the first copy settled 40 pixels away,
            // the rest are placed with 40, so the block keeps its shape.
            op.dx = world_to_screen_x(copy->x) - world_to_screen_x(e->x);
            op.dy = world_to_screen_y(copy->y) - world_to_screen_y(e->y);
            first_copy = false;
        }
        // The copy's node is made anew at its place: one fluid state per network, so a
        // copy joined to the network that has it gets none.
        copy->fluid_state_defined = 0;
        copy->fluid_state_end = 0;
        set_node_state_at(made, e);
    }
}

// Copies, moves or deletes the block's elements other than lines; true when any was deleted.
bool recreate_block_elements(BlockOperation& op, const std::vector<int32_t>& start) {
    bool deleted = false;
    bool first_copy = true;
    // Only the numbers listed at the start are visited, so copies made during the loop are not
    // copied again.
    for (int32_t n : start) {
        NetworkElement* e = find_element_by_number(n);
        if (!e || !taken_by_block(op, e)) continue;
        e->values[0] = 0.0;
        if (op.mode == 5) {
            // The neighbours are marked while the element still has its links; after the deletion
            // they could no longer be found from it.
            mark_for_recalculation(e);
            delete_element(n);
            deleted = true;
            continue;
        }
        copy_element_to_place(op, e, first_copy);
    }
    return deleted;
}

void recreate_block_lines(const BlockOperation& op, const std::vector<int32_t>& start) {
    for (int32_t n : start) {
        NetworkElement* e = find_element_by_number(n);
        if (!e || e->kind != 11) continue;
        if (op.mode == 3) {
            if (pasted(e)) delete_mark(e) = 0;
        } else if (op.mode == 4 && op.in_block(e)) {
            // The copy of a line joins the copies of its two nodes.
            const ElementView& v = element_view(e);
            // The displacement is the snapped one set by the first copy, so both clicks fall on
            // the nodes that were copied. The lines must therefore come after the other elements.
            int32_t first = offset_point(v.line_start, op.dx, op.dy), second = offset_point(v.line_end, op.dx, op.dy);
            offset_by_side(first, line_start_side(e));
            offset_by_side(second, line_end_side(e));
            NetMode = 11;
            // With no line begun, the first click starts a new line and the second ends it.
            NetWindow.LineStarted = 0;
            net_click_tool(first);
            NetMode = 11;
            net_click_tool(second);
        }
    }
    // What the re-creations shifted along is settled.
    if (op.mode == 3)
        for (NetworkElement* e : elements())
            if (e->kind == 11) delete_mark(e) = 0;
}

// True when any element was deleted.
bool delete_marked_elements() {
    // The numbers are collected first, because deleting while walking the ring would leave
    // pointers to removed elements.
    std::vector<int32_t> doomed;
    for (NetworkElement* e : elements())
        if (delete_mark(e) >= 1) doomed.push_back(e->number);
    for (int32_t n : doomed) delete_element(n);
    return !doomed.empty();
}

// Moves, copies or deletes the block's text and picture items; true when any was deleted.
bool place_block_items(const BlockOperation& op) {
    bool deleted = false;
    // In mode 3 this holds the pasted items and also the pasted elements whose new place was
    // refused. Copies are not among them unless they carry a selection mark themselves.
    std::vector<int32_t> rest;
    for (NetworkElement* e : elements())
        if (e->kind != 11 && (op.mode == 4 ? (e->kind == 15 && op.item_in_block(e)) : pasted(e)))
            rest.push_back(e->number);
    const int ax = screen_to_world_x(point_x(NetWindow.AnchorPoint));
    const int ay = screen_to_world_y(point_y(NetWindow.AnchorPoint));
    for (int32_t n : rest) {
        NetworkElement* e = find_element_by_number(n);
        if (!e) continue;
        if (op.mode == 3) {
            // Adding 20000 undoes the offset given by CmPaste. An item 30 units right of the
            // reference corner stands at -19970; with the anchor at world 100 it shifts by 20100
            // to 130.
            shift_element(e, ax + 20000, ay + 20000);
        } else if (op.mode == 4) {
            NetWindow.PendingText = e->texts[0] ? e->texts[0] : "";
            NetWindow.PendingTextSize = NetWindow.PendingPictureSize = item_size(e);
            NetWindow.PreviousCursorPoint = 0;
            NetMode = 15;
            net_click_tool(pk(world_to_screen_x(e->x) + 1 + op.dx, world_to_screen_y(e->y) + 1 + op.dy));
        } else {
            delete_element(n);
            deleted = true;
        }
    }
    return deleted;
}

void recalculate_marked_branches() {
    for (NetworkElement* e : elements()) {
        // Elements of kind 8 and above have no branch to recalculate. The mark is left at 1
        // afterwards, because reload_current_branch uses it to find the branches it must visit
        // after a crop.
        if (recalculation_mark(e) > 0 && e->kind < 8) {
            editor_seams().switch_current_branch(e->number, 1);
            editor_seams().apply_branch_change(1110);
            recalculation_mark(e) = 1;
        }
        if (pasted(e)) e->selection_mark() = 0;
    }
}

}  // namespace

// Runs the operation chosen in ViewState.BlockMode on the block with corners a and b. The point is
// where the block goes; Cut, Copy and Crop pass a corner of the block itself. Nothing is changed
// for a mode outside 3 to 6.
void block_operation(int32_t point, int32_t a, int32_t b) {
    const int mode = ViewState.BlockMode;
    Busy busy(5);
    const int rx = std::min(point_x(a), point_x(b)), ry = std::min(point_y(a), point_y(b));
    // The displacement is measured from the block's upper left corner: a block starting at 100
    // with the point at 160 gives 61. For Crop, whose point is the second corner, a lower right
    // corner makes this the block's own size.
    int dx = point_x(point) - rx + 1, dy = point_y(point) - ry + 1;
    if (mode == 3) {
        // A pasted block has coordinates relative to its corner, so the mouse point itself serves
        // as the displacement.
        dx = point_x(point);
        dy = point_y(point);
    } else if (std::abs(dx) < cell_width() - 1 && std::abs(dy) < cell_height() - 1) {
        // Less than about one grid cell both ways does not count as a move. BlockMode keeps its
        // value here, so callers that set it for a single operation set it back themselves.
        return;
    }
    if (mode < 3 || mode > 6) return;
    EditorState.BlockOperationActive = 1;
    EditorState.AutoLineSuppressed = 1;
    ViewState.BlockMode = 0;
    // No calculation runs while the elements are re-created one by one.
    const int32_t calculations = SolverControl.CalculationsEnabled;
    SolverControl.CalculationsEnabled = 0;
    // Marks left by an earlier operation would otherwise delete elements in this one.
    for (NetworkElement* e : elements()) delete_mark(e) = 0;

    BlockOperation op{mode, a, b, dx, dy};
    mark_elements_left_behind(op);
    bool deleted = false;
    if (mode != 6) {
        // The elements of the network as it was at the start, in ring order.
        std::vector<int32_t> start;
        for (NetworkElement* e : elements()) start.push_back(e->number);
        deleted = recreate_block_elements(op, start);
        NetWindow.SelectedElement = NetWindow.PreviousSelection = 0;
        Network.CurrentElement = 0;
        recreate_block_lines(op, start);
    }
    // Deletion waits until the copies exist and have taken over the connections of their
    // originals.
    if ((mode == 3 || mode == 6) && delete_marked_elements()) deleted = true;
    if (place_block_items(op)) deleted = true;
    // The branch that was current may be among those deleted, so one that still exists is loaded.
    if (deleted) load_first_branch();

    NetWindow.SelectedElement = NetWindow.PreviousSelection = 0;
    Network.CurrentElement = 0;
    recalculate_marked_branches();
    if (mode == 3) renumber_branches();
    EditorState.BlockOperationActive = 0;
    EditorState.AutoLineSuppressed = 0;
    check_overlapping_items();
    NetWindow.LineStarted = 0;
    ViewState.BlockMode = 0;
    NetMode = 8;
    repaint(mode == 3 || mode == 6);
    // The earlier value is put back instead of 1, so calculations that were already switched off
    // stay off. This comes last, after the marked branches have been gone through.
    SolverControl.CalculationsEnabled = calculations;
}

// Visits the branches of kinds 1 and 2 that block_operation left marked, calculates those without
// flow or pressure drop, and clears the marks on all elements. The earlier current branch is
// selected again only if another was visited.
void reload_current_branch() {
    Busy busy(1);
    const int32_t was = Network.CurrentElement;
    bool changed = false;
    for (NetworkElement* e : elements()) {
        if ((e->kind != 1 && e->kind != 2) || recalculation_mark(e) <= 0) continue;
        editor_seams().switch_current_branch(e->number, 1);
        changed = true;
        if (edit_command_seams().branch_lacks_flow_or_dp()) editor_seams().calculate_branch();
    }
    for (NetworkElement* e : elements()) recalculation_mark(e) = 0;
    if (changed && was > 0) editor_seams().switch_current_branch(was, 1);
}

namespace {

// One network at most is kept, under the level of the caller that kept it. These are the values
// put back beside the snapshot, which holds the elements and their branch files.
struct KeptForCancel {
    bool kept = false;
    int level = -1;
    int32_t network_modified = 0;
    int32_t selected = 0, previous = 0;
    std::vector<SpecifiedNodeValue> specified;
};
KeptForCancel& kept_for_cancel() {
    static KeptForCancel k;
    return k;
}

void forget_kept_network() {
    kept_for_cancel() = KeptForCancel{};
    NetworkSnapshot& s = snapshot_slot(kDialogCancelSlot);
    free_element_ring(&s.first);
    s.count = 0;
    clear_branch_cache(kDialogCancelSlot);
}

// Removes the working files of branches and tees that the network now read back does not hold.
void remove_working_files_not_in_network(const std::vector<int32_t>& before) {
    // If 1, 2 and 3 existed before and the network read back holds 1 and 2, only the working file
    // of 3 is removed.
    for (int32_t n : before)
        if (!find_element_by_number(n) && working_file_exists(n, 0)) {
            const std::string file = working_file_name(n);
            if (BranchFiles.BranchCacheOn) remove_branch_file(file, 0);
            else plat::delete_file(file);
        }
}

std::vector<int32_t> branch_and_tee_numbers() {
    std::vector<int32_t> out;
    for (NetworkElement* e : elements())
        if (e->kind < 8) out.push_back(e->number);
    return out;
}

}  // namespace

void keep_network_for_cancel(int level) {
    // A network kept earlier is dropped even when the open one is empty, and then nothing is kept
    // and putting back returns false.
    forget_kept_network();
    if (Network.ElementCount <= 0) return;
    const int32_t current = Network.CurrentElement;
    // The current branch is stored first, so that the snapshot includes values held so far only in
    // memory.
    if (current > 0) store_branch(current, 0);
    store_network_snapshot(kDialogCancelSlot, document_name());
    KeptForCancel& k = kept_for_cancel();
    k.kept = true;
    k.level = level;
    k.network_modified = BranchFiles.NetworkModified;
    k.selected = NetWindow.SelectedElement;
    k.previous = NetWindow.PreviousSelection;
    k.specified = SpecifiedNodeValues;
}

bool put_back_network_kept_for_cancel(int level) {
    KeptForCancel k = kept_for_cancel();
    // A level other than the one that kept the network is refused, and the kept network stays for
    // its own caller.
    if (!k.kept || k.level != level) return false;
    const std::string name = document_name();
    {
        Busy busy(1);
        // The numbers must be listed before the read replaces the ring, since they are the only
        // record of what the dialog may have added.
        const std::vector<int32_t> before = branch_and_tee_numbers();
        edit_command_seams().reset_view(0);
        open_network_file(kDialogCancelSlot, 0, name, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        remove_working_files_not_in_network(before);
        SpecifiedNodeValues = k.specified;
        edit_command_seams().set_document_name(name);
        BranchFiles.NetworkModified = k.network_modified;
        NetWindow.SelectedElement = k.selected;
        NetWindow.PreviousSelection = k.previous;
        // Tees marked by a calculation inside the dialog belong to the network that is gone.
        SolverControl.PaintMode = 0;
    }
    forget_kept_network();
    editor_seams().refresh_title();
    repaint();
    return true;
}

void drop_network_kept_for_cancel() { forget_kept_network(); }

void CmUndo() {
    const std::string name = document_name();
    if (EditCommands.UndoLevel <= 0) return;
    Busy busy(1);
    edit_command_seams().reset_view(0);
    const std::vector<int32_t> before = branch_and_tee_numbers();
    open_network_file(EditCommands.UndoLevel, 0, undo_file_name(EditCommands.UndoLevel), 0, nullptr, nullptr,
                      nullptr, nullptr, 0, 0);
    // Branches and tees the earlier network did not have leave no working files behind.
    remove_working_files_not_in_network(before);
    editor_seams().mark_modified();
    edit_command_seams().set_document_name(name);
    repaint();
    // The level is lowered last, because both the slot and the file name of the read depend on it.
    --EditCommands.UndoLevel;
}

void place_merged_file(int32_t point) {
    const std::string file = EditCommands.MergeFile;
    const int16_t wx = static_cast<int16_t>(screen_to_world_x(point_x(point)));
    const int16_t wy = static_cast<int16_t>(screen_to_world_y(point_y(point)));
    int32_t p = 0, q = 10000, r = 10000, s = 15000;
    highest_element_numbers(0, p, q, r, s);
    // This run's block file merges from disk like any other file: the file holds the same
    // network as the clipboard, with its branch files.
    save_undo_snapshot();
    const std::string name = document_name();
    // A merge with no file name or a result other than 1 counts as failed, and the snapshot saved
    // above is then read back, in case part of the file had already been merged.
    const bool merged = !file.empty() && open_network_file(0, 0, file, 0, &p, &q, &r, &s, wx, wy) == 1;
    ViewState.BlockMode = 0;
    EditCommands.MergeFile.clear();
    NetWindow.PreviousCursorPoint = 0;
    if (merged) {
        editor_seams().mark_modified();
        edit_command_seams().set_document_name(name);
        editor_seams().refresh_title();
    } else {
        editor_seams().begin_busy(1);
        CmUndo();
        editor_seams().end_busy(0);
    }
    repaint();
    set_normal_cursor();
}

void CmCut() { cut_or_copy(true); }
void CmCopy() { cut_or_copy(false); }

void CmPaste() {
    // Nothing was cut or copied in this run: there is nothing to paste.
    if (!EditCommands.PasteAvailable || snapshot_slot(kClipboardSlot).count <= 0) return;
    save_undo_snapshot();
    const std::string name = document_name();
    int32_t p = 0, q = 10000, r = 10000, s = 15000;
    highest_element_numbers(0, p, q, r, s);
    // The distances are turned back into numbers so that the second call can widen them by the
    // clipboard's elements. A lowest number of 9998 came back as 2 and becomes 9998 again; if the
    // clipboard holds 9995, q ends as 5.
    q = 10000 - q;
    r += 10000;
    s += 15000;
    highest_element_numbers(kClipboardSlot, p, q, r, s);
    const ClipboardStateRecord& clip = EditCommands.Clipboard;
    // The mouse points and corners from the time of the Cut or Copy return, so the pasted block
    // has the outline it had then, whatever was marked since.
    NetWindow.AnchorPoint = clip.AnchorPoint;
    NetWindow.CursorPoint = clip.CursorPoint;
    EditorState.BlockCorner1 = clip.BlockCorner1;
    EditorState.BlockCorner2 = clip.BlockCorner2;
    const int32_t remembered = Network.CurrentElement;
    store_branch(remembered, 0);
    // The offset moves the block's reference corner to -20000, away from the usual drawing area,
    // until a click places it. With the reference at 300, an element at 330 goes to 330 - 20300 =
    // -19970.
    open_network_file(kClipboardSlot, 0, clipboard_file_name(), 0, &p, &q, &r, &s,
                      static_cast<int16_t>(-clip.reference_x - 20000), static_cast<int16_t>(-clip.reference_y - 20000));
    // The merge renamed the block's working files in the clipboard: its second copy refreshes it
    // so that the block can be pasted again.
    clear_branch_cache(kClipboardSlot);
    copy_branch_cache_entry(kSecondClipboardSlot, kClipboardSlot);
    // The merge has only brought the elements in. Mode 3 lets the block follow the mouse, and
    // block_operation then puts them in their places.
    ViewState.BlockMode = 3;
    editor_seams().mark_modified();
    edit_command_seams().set_document_name(name);
    editor_seams().refresh_title();
    net_mouse_move(0, EditorState.LastMouseX, EditorState.LastMouseY);
    NetWindow.PreviousCursorPoint = 0;
    repaint(false);
}

void CmCrop() {
    save_undo_snapshot();
    ViewState.BlockMode = 6;
    {
        Busy busy(1);
        block_operation(EditorState.BlockCorner2, EditorState.BlockCorner1, EditorState.BlockCorner2);
        ViewState.BlockMode = 0;
        NetWindow.PreviousCursorPoint = 0;
        // Relies on the recalculation marks that block_operation leaves set, so it has to follow
        // it.
        reload_current_branch();
    }
    set_normal_cursor();
    repaint();
}

void CmZoomBlock() {
    const int32_t c1 = EditorState.BlockCorner1, c2 = EditorState.BlockCorner2;
    const int bw = std::abs(point_x(c2) - point_x(c1)), bh = std::abs(point_y(c2) - point_y(c1));
    // A block without width or height has nothing to zoom to.
    if (bw == 0 || bh == 0) {
        ViewState.BlockMode = 0;
        return;
    }
    save_undo_snapshot();
    ViewState.BlockMode = 0;
    const int w = ViewState.client_width, h = ViewState.client_height;
    // The block's centre is converted to world units before the zoom changes, as the conversion
    // depends on the present view.
    const int cx = screen_to_world_x((point_x(c1) + point_x(c2)) / 2);
    const int cy = screen_to_world_y((point_y(c1) + point_y(c2)) / 2);
    // The smaller factor is used so that the block fits both ways. A 200 by 200 block in a 1000 by
    // 600 window at zoom 500 gives 2500 and 1500, so 1500 is taken, subject to bounded_zoom. The
    // products are formed in 64 bits to avoid overflow.
    const int64_t zx = static_cast<int64_t>(w) * ViewState.zoom_x / bw, zy = static_cast<int64_t>(h) * ViewState.zoom_y / bh;
    ViewState.zoom_x = ViewState.zoom_y = bounded_zoom(std::min(zx, zy));
    // Half the window, converted to world units at the new zoom, is taken from the centre: for a
    // width of 1000 at zoom 1500 that is 500 * 500 / 1500 = 166 units.
    ViewState.origin_x = static_cast<int16_t>(cx - (w / 2) * 500 / ViewState.zoom_x);
    ViewState.origin_y = static_cast<int16_t>(cy - (h / 2) * 500 / ViewState.zoom_y);
    update_view_sizes();
    if (SolverControl.SolveActive > 0) edit_command_seams().view_changed();
    set_normal_cursor();
    repaint();
}

// The block follows the mouse until the next left click places it (mode 3) or a copy of it (4).
static void block_follow_mouse(int mode) {
    // The snapshot is taken when the command starts, so one undo removes the whole move or copy.
    save_undo_snapshot();
    ViewState.BlockMode = mode;
    repaint();
    net_mouse_move(0, point_x(NetWindow.CursorPoint), point_y(NetWindow.CursorPoint));
}

void CmBlockMove() { block_follow_mouse(3); }
void CmBlockDrag() { block_follow_mouse(4); }

bool CeUndo() { return EditCommands.UndoLevel > 0; }
// Mode 7 is needed for a Cut, and cut_or_copy ends with BlockMode 0, so the command is off again
// until a block is marked anew.
bool CeCut() { return Network.ElementCount > 0 && ViewState.BlockMode == 7; }
bool CePaste() { return EditCommands.PasteAvailable; }
bool CeBlockMove() { return Network.ElementCount > 0; }
