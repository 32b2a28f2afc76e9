// Connecting lines: a line joins a leg end of one element to a leg end of another without
// friction and is drawn as an orthogonal polyline, a short stub out of each joined leg and up to
// three elbows between them. Also the line under a mouse point.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

struct NetworkElement;

// Draws one line between two packed screen points; use_style 0 keeps the selected pen.
void draw_connecting_lines(plat::DC& dc, NetworkElement* e, int32_t p, int32_t q, int use_style);
// Places the elbows R1..R3 (packed points); 0 when this direction has no rule.
int route_connecting_line(int32_t p, int32_t q, int32_t s1, int32_t s2, int side1, int side2, int32_t& r1,
                          int32_t& r2, int32_t& r3, int style);
// Recomputes the screen ends of every line; the first line within reach of the point, or 0.
int32_t update_line_geometry(int32_t point);
// 1 when the point lies on the segment a-b within the pick tolerance.
int element_near_point(int32_t point, int32_t a, int32_t b);
// The kind-11 part of draw_element.
void draw_line_element(NetworkElement* e, plat::DC& dc);
