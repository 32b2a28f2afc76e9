// Where a new element of the mouse editor's mode goes (on a free end of a neighbour, one cell
// beside a free end with an automatic connecting line, or on the grid cell under the cursor),
// and adding it to the network; for the fluid-node tools, setting the fluid-state node instead.
// Also the editing state that placement shares with the mouse handlers.
#pragma once
#include <cstdint>

namespace plat {
class Window;
}

struct EditorStateRecord {
    int32_t FoundElement = 0, FoundSide = 0, FacingLink = 0;
    int32_t AutoLinePending = 0, AutoLineStart = 0, AutoLineEnd = 0;
    int32_t BlockOperationActive = 0, AutoLineSuppressed = 0;
    int32_t NewDocumentKind = 0;      // what File New makes: 0 a lone branch, 2 a network branch, 1 a tee
    int32_t DocumentCount = 1;
    int32_t LastTeeNumber = 0, LastLineNumber = 0;
    int32_t LineFirstElement = 0;
    int32_t BlockCorner1 = 0, BlockCorner2 = 0;
    int32_t LastMouseX = 0, LastMouseY = 0;
    int32_t OverspecificationOverride = 0;
    int32_t MovePending = 0;          // a mouse move arrived while the network was painted
};
extern EditorStateRecord EditorState;
void reset_editor_state();

// 1 when an element of NetMode's kind may go at screen point p, with q its screen position; 0
// when refused (the message has been shown, NetMode is 0).
int check_position_free(plat::Window* window, int32_t p, int32_t& q);
// Adds the element of NetMode at screen point q and gives its number; the fluid-node modes set
// the node at the end found instead and give that branch's number. 0 when refused.
int32_t place_network_element(int32_t& q);
