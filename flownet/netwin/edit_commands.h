// The Edit commands of the network window: the ten undo levels kept as network snapshots, Cut,
// Copy, Paste and Crop through the block clipboard, Zoom In on a block, the block operation that
// deletes or keeps a block and places a pasted one, and the numbering offsets that keep pasted
// elements clear of every number in use.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What a Cut or Copy left for Paste: the painter's points and the world point of the block's
// first corner at that time.
struct ClipboardStateRecord {
    int32_t AnchorPoint = 0, CursorPoint = 0, BlockCorner1 = 0, BlockCorner2 = 0;
    int32_t reference_x = 0, reference_y = 0;
};

struct EditCommandsRecord {
    int UndoLevel = 0;                  // undo levels saved, 0 to 10
    ClipboardStateRecord Clipboard;
    bool PasteAvailable = false;        // a Cut or Copy of this run filled the clipboard
    std::string MergeFile;              // the network file whose box follows the mouse (BlockMode 9)
};
extern EditCommandsRecord EditCommands;
void reset_edit_commands();

struct EditCommandSeams {
    // Empties the window's view before a network is read back (the shell's reset_view).
    std::function<void(int mode)> reset_view;
    std::function<void(const std::string& name)> set_document_name;
    // Whether the current branch lacks its inlet mass flow or its differential pressure.
    std::function<bool()> branch_lacks_flow_or_dp;
    // Tells a running network solution that the view changed.
    std::function<void()> view_changed;
};
EditCommandSeams& edit_command_seams();
void reset_edit_command_seams();

constexpr int kMaxUndoLevels = 10;
constexpr int kWholeNetworkSlot = 11;
constexpr int kSecondClipboardSlot = 14;

// "%s\U%02d%05d.NET", "%s\T%02d.NET" and "%s\B%02d.NET" in the working folder.
std::string undo_file_name(int level);
std::string whole_network_file_name();
std::string clipboard_file_name();

void save_undo_snapshot();
// Raises p, r, s and lowers q over the open network (slot 0) or a snapshot slot, then turns them
// into offsets: q := 10000 - q, r := r - 10000, s := s - 15000.
void highest_element_numbers(int slot, int32_t& p, int32_t& q, int32_t& r, int32_t& s);
// Runs the current BlockMode on the block with screen corners a and b: 3 re-creates the pasted
// elements at the point, 4 puts a copy of the block there, 5 deletes the block, 6 keeps only
// the block.
void block_operation(int32_t point, int32_t a, int32_t b);
// Recalculates the moved branches that lack a flow or a differential pressure and makes the
// branch that was current current again.
void reload_current_branch();

// The click that places a network file being merged (BlockMode 9): the file's top-left corner
// goes to the click, its elements numbered above the network's highest numbers. A place that
// overlaps or touches the network is refused and the network is put back from the undo level.
void place_merged_file(int32_t point);

// Cancel of a data dialog opened from the window (a branch's components, a node's values): the
// whole network is kept when the dialog opens at `level`, since what is confirmed inside it (a
// component edit) is solved through the network at once. Putting it back restores every branch
// with its results, the selection, the given node values and the modified mark; false when
// nothing was kept for that level. Dropping forgets it (the dialog ended with Use).
void keep_network_for_cancel(int level);
bool put_back_network_kept_for_cancel(int level);
void drop_network_kept_for_cancel();

void CmUndo();
void CmCut();
void CmCopy();
void CmPaste();
void CmCrop();
void CmZoomBlock();
void CmBlockMove();
// A copy of the selected block follows the mouse; the next left click puts it down.
void CmBlockDrag();
// The command enablers.
bool CeUndo();
bool CeCut();   // also Copy and Crop
bool CePaste();
bool CeBlockMove();   // also Show All
