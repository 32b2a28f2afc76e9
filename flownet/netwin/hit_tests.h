// What lies under a mouse point of the network window: a branch or tee body, a branch end or tee
// leg, a fluid-state node, a text or picture item; the grid snap in world units, the clash test
// of a new element against its neighbours' connectors, and the small point helpers around them.
// All points are packed screen points as the painter keeps them in every element.
#pragma once
#include <cstdint>

struct NetworkElement;

// The end or leg found by the last end hit test: 1 left or top end, 2 right or bottom end of a
// branch, 3 to 6 the left, top, right and bottom legs of a tee or cross.
extern int32_t HitSide;

void unpack_point(int32_t& x, int32_t& y, int32_t p);
int32_t offset_point(int32_t p, int dx, int dy);
// Whether c lies in the box of the given type with top-left corner b (edges included): type 2
// an end box, 3 a third of a cell, 4 width by height, any other half a cell. A hit with side code
// s other than 0 sets HitSide.
int point_near(int s, int32_t b, int type, int32_t c, int width, int height);

int32_t find_branch_at(int32_t p);
int32_t find_element_end_at(int32_t p);
int32_t branch_at_point(int32_t p);
int32_t find_text_item_at(int32_t p);

// Snaps a point (packed; screen pixels when screen is not 0, else world units) to the grid cell
// that holds it: x to multiples of 50, y of 45, after moving it by (12, 11) world units.
int snap_to_grid(int32_t& p, int screen);
// Whether an element of NetMode's kind at world point q would clash with e's connectors.
int element_overlaps(const NetworkElement* e, int32_t q);
void offset_by_side(int32_t& p, int side);
void find_links_to(int32_t number, int32_t& first, int32_t& second);
int can_edit_selection();
// The drawing cursor while nothing is busy.
void set_normal_cursor();
// The network window's cursor from a cursor resource (the arrow when the picture is missing).
void set_window_cursor(int resource);
