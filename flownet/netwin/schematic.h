// Drawing-side helpers shared with the data model: the display name of a result quantity, the
// snapping of a new element or a mouse point to a free element end, the attachment points of
// connecting lines, and the component strip: the row of component pictures of the current
// branch along the bottom of the network window and in printed reports.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gdi.h"

namespace plat {
class Window;
}

struct NetworkElement;

// The kind of element being placed is the mouse editor's mode, NetMode (netwin/branch_list.h).
// The free end that end_point_distance accepted last.
struct SnapTargetRecord {
    int32_t element = 0, leg = 0, side = 0;
};
extern SnapTargetRecord SnapTarget;
// Which end the next flow and pressure edit applies to.
extern int32_t EndSelector;
struct SchematicStateRecord {
    int32_t offset = 0;              // first visible component (0 from the first)
    int32_t selected_cell = 0;
    int32_t selected = -1;           // selected component, -1 none
    int32_t arrows = 0;              // 1 left arrow shown, + 2 right arrow shown
    int32_t frame_top = 0;           // top of the strip's frame (hit tests)
    int32_t print_width = 0;         // set while the strip is drawn on a report page
    // The strip as last drawn on the screen (tab width 0: not shown), for the tab clicks.
    int32_t tab_width = 0, tab_height = 0, strip_width = 0, strip_bottom = 0;
};
extern SchematicStateRecord SchematicState;
void reset_schematic_state();

std::string result_quantity_name(int code);

int spans_overlap(int axis, int a, int b);
int orientation_allowed(int leg);
int points_close(int32_t a, int32_t b);
int symbol_side_offset(int size, int code);
void line_attachment_point(int side, int32_t& p, int32_t& o, int code);
void separate_close_ends(int start_side, int end_side, int32_t a, int32_t b, int32_t& a_out, int32_t& b_out);
// Distance from a point to a leg end; the best so far within snap distance fills out and SnapTarget.
int end_point_distance(int& best, NetworkElement* e, int side, int leg, int32_t p, int32_t& out, int screen);
int near_free_end(int32_t p, int32_t& out);
int32_t attach_to_free_end(int32_t n, int32_t end_point);

// The leg line a proposed element position leaves pending (packed points; world units for the end).
struct PendingLegLineRecord {
    int32_t start = 0, end = 0;
    int32_t pending = 0;
};
extern PendingLegLineRecord PendingLegLine;
// Proposes the world position of a new element beside leg `leg` of element e, or refuses one too
// close to an existing element (a message; best becomes twice the snap distance).
void propose_element_position(plat::Window* window, int& placed, int& best, NetworkElement* e, int32_t p, int leg,
                              int side, int32_t& out);

// The component strip at strip y (in/out); the item height used, 0 when nothing was drawn.
int paint_branch_schematic(int& y, plat::DC& dc);
