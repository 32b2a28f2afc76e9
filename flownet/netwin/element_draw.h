// Drawing of one network element: a branch with its symbol, leg ends, fluid-state node and result
// labels; a tee or cross with the same parts and its letter; connecting lines and text and
// picture items through their own painters. The colours show the state of the calculation.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gdi.h"

struct BRANCH;
struct NetworkElement;

// State code of a value: 0 not set, 1 computed, 2 given by the user, 4 choked (the record's
// choked mark, or an end whose Mach number is above 0.99; the mark is then set).
int component_symbol_state(BRANCH* rec, int id);
// Or of the codes of the inlet (end 0) or outlet (end 1) values of a record.
int end_state(BRANCH* rec, int end);
// The parameter of a label column for a result quantity; -1 when the column has none.
int result_column_parameter(int code, int column);
// The formatted value of the column's parameter, "" when the quantity has none.
std::string result_column_text(const BRANCH* rec, int column, int code);
// Whether the element lies in the block (corners are packed points).
int element_in_block(NetworkElement* e, int32_t a, int32_t b, int mode, int convert);
// 1 when the link is free or names a node or tee.
int is_vertical_side(int32_t number, int32_t link);

// Draws the element (pass 0 ordinary, pass 1 only picture items).
void draw_element(NetworkElement* e, int pass, plat::DC& dc, int error_flag);
// Form 1 a branch, 2 a tee, 3 the fluid-state node, in the cell at (x, y).
void draw_element_symbol(NetworkElement* e, plat::DC& dc, int form, int x, int y, int w, int h);
// Form 1 the end of leg k, 2 the same at the moving block's place, 3 the fluid-state node's end;
// flow is the leg's flow (-127 not set), state its end state.
void draw_leg_ends(int form, NetworkElement* e, plat::DC& dc, int leg, int symbol_form, int x, int y, int w,
                   int h, double flow, int state);
void leg_end_size(int& ew, int& eh);
void draw_flow_arrow(plat::DC& dc, int leg, int x, int y, int ew, int eh, double flow);

// Text centred on a point, in the selected font.
void draw_centred_text(plat::DC& dc, int cx, int cy, const std::string& text);

// The drawing rectangle of the paint in progress (the loop status panel's test reads it).
extern plat::Rect CurrentDrawRect;
