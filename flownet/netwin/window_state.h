// Program-wide values of the network window that its painters read and the mouse editor sets,
// the window-side fields kept beside each network element, and the services of other subsystems
// the painting calls, as replaceable functions with plain defaults (tests install fakes).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi_types.h"

namespace plat {
class DC;
class Window;
}
struct NetworkElement;

struct NetWindowRecord {
    int32_t RepaintMode = 0;          // 1, 2, 3 for the one call of repaint_network
    int32_t PaintingFlag = 0;         // 1 while Paint runs
    int32_t SelectedElement = 0;
    int32_t PreviousSelection = 0;
    int32_t ZoomBoxArmed = 0;
    int32_t LineStarted = 0;
    int32_t LineFirstSide = 0;        // the leg at which the line being drawn starts
    int32_t AnchorPoint = 0, CursorPoint = 0, PreviousCursorPoint = 0, FirstCornerPoint = 0;
    int32_t ZoomBoxWidth = 0, ZoomBoxHeight = 0;
    std::string PendingText;
    int32_t PendingTextSize = 100, PendingPictureSize = 500;
    int32_t PendingTextWidth = 0, PendingTextHeight = 0;
    int16_t PickUpOffsetX = 0, PickUpOffsetY = 0;
    int32_t MoveOffsetX = 0, MoveOffsetY = 0;   // the moving block's offset (screen pixels)
    int32_t TabStripShown = 1;
    int32_t TitleFontSize = 75;
    int32_t PaintRefused = 0;         // a paint was refused and its area left invalid
    // The loop status panel's edges as last drawn (element symbols keep clear of it).
    int32_t PanelLeft = 0, PanelBottom = 0;
    // Schematic pages: branches printed on earlier pages and whether more pages follow.
    int32_t SchematicsPrinted = 0, MorePages = 0;
};
extern NetWindowRecord NetWindow;
void reset_net_window();

// Window-side fields of one element, written by the painters and read by hit tests.
struct ElementView {
    int32_t symbol_anchor = 0, node_anchor = 0;           // packed screen points
    int32_t line_start = 0, line_end = 0, line_preview_end = 0;
    int32_t extent_w = 0, extent_h = 0;                   // measured item extent
    int32_t in_block = 0;
};
ElementView& element_view(const NetworkElement* e);
void reset_element_views();

// A connecting line's two sides (1 left, 2 top, 3 right, 4 bottom) and its style, and a text
// item's size, as the element keeps them.
int32_t& line_start_side(NetworkElement* e);
int32_t& line_end_side(NetworkElement* e);
int32_t& line_style(NetworkElement* e);
int32_t& item_size(NetworkElement* e);
// The block operation's marks of an element. The delete mark: 1 or more to be removed, the
// negative of the number that an element re-created by a paste takes back when the network is
// renumbered. The recalculation mark: 1 when the branch is recalculated after the operation.
int32_t& delete_mark(NetworkElement* e);
int32_t& recalculation_mark(NetworkElement* e);

struct NetwinSeams {
    std::function<int()> busy_level;                   // the shell's busy level
    std::function<int()> edited_component_index;       // a data dialog inserting or replacing
    std::function<int()> branch_solve_flag;            // the branch solver outside a network solution
    std::function<bool()> dialog_refreshing;           // a data dialog refreshes its values
    std::function<void(bool painting, bool repainting)> painting_changed;
    // Makes a branch current for the data dialogs (copy flag 1: store the old one first).
    std::function<void(int32_t element, int copy_flag)> switch_current_branch;
    std::function<bool()> tour_pane_shown;
    std::function<void(plat::DC& dc, const plat::Rect& client)> paint_tour_page;
    // The client area less the Getting Started pane.
    std::function<plat::Rect(const plat::Rect& client)> drawing_rect;
    std::function<int(int kind, const char* name)> is_pipe_or_fitting;
    std::function<std::string()> document_name;        // the network file's name, "" none
    std::function<bool()> block_operation_running;
    std::function<int()> hardware_dialog_selection;    // the hardware dialog's selected component, -1 none
    std::function<uint32_t()> log_mask;
    // Whether an element's drawn extent overlaps a new element's box at world (x, y).
    std::function<bool(const NetworkElement* e, int x, int y)> element_overlaps;
};
NetwinSeams& netwin_seams();
void reset_netwin_seams();

// The window the network is painted into (set by the shell when it makes TR537).
extern plat::Window* NetworkPaintWindow;
