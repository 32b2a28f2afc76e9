// The drawing layer of the network window: the view state that maps world units of the network
// to pixels, the primitives that add the device offsets and turn the drawing a quarter turn on a
// rotated printed page, the scaled "Arial" drawing font, the P&ID grid snap, and the fixed pens
// and colours of the drawing.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

// What the window's view adds to the view state the files keep (ViewState): the grid, the display
// mode and the printed-page settings.
struct NetViewRecord {
    int grid_shown = 1;
    int display_mode = 0;            // 0 block diagram, 1 P&ID (component pictures)
    int print_layout = 0;            // 0 the drawing, 1 branch schematic pages, 2 never turned
    int32_t print_extent_x = 0;      // device units of the printed drawing area; 0 on the screen
    int32_t print_extent_y = 0;
    int32_t offset_x = 0;            // added to every device coordinate (page margins)
    int32_t offset_y = 0;
};
extern NetViewRecord NetView;
void reset_net_view();

inline bool pid_mode() { return NetView.display_mode == 1; }
inline bool printing() { return NetView.print_extent_x != 0; }
// A printed page of the drawing is turned so that the drawing's x axis runs up the page.
inline bool rotated_page() { return NetView.print_extent_x != 0 && NetView.print_layout == 0; }

// Cell and end sizes in pixels at the current zoom.
int cell_width();
int cell_height();
int end_width();
int end_height();
// Recomputes the cell and end sizes of ViewState from its zoom.
void update_view_sizes();

// World units to screen pixels (integer arithmetic, toward zero).
int world_to_screen_x(int wx);
int world_to_screen_y(int wy);
int screen_to_world_x(int sx);
int screen_to_world_y(int sy);

// Screen to device: the offsets, and the quarter turn on a rotated page.
plat::Point to_device(int x, int y);

// Colours of the drawing.
namespace colour {
constexpr plat::Color black = plat::rgb(0, 0, 0);
constexpr plat::Color white = plat::rgb(255, 255, 255);
constexpr plat::Color red = plat::rgb(255, 0, 0);
constexpr plat::Color green = plat::rgb(0, 255, 0);
constexpr plat::Color blue = plat::rgb(0, 0, 255);
constexpr plat::Color yellow = plat::rgb(255, 255, 0);
constexpr plat::Color cyan = plat::rgb(0, 255, 255);
constexpr plat::Color magenta = plat::rgb(255, 0, 255);
constexpr plat::Color orange = plat::rgb(251, 164, 34);
constexpr plat::Color brown = plat::rgb(106, 55, 10);
constexpr plat::Color purple = plat::rgb(109, 10, 164);
}  // namespace colour

// The seven shared pens: made once at start-up, selected by every painter, never deleted.
struct DrawingPens {
    plat::Pen BlackPen{plat::PS_SOLID, 1, colour::black};
    plat::Pen RedPen{plat::PS_SOLID, 2, colour::red};
    plat::Pen BlueDotPen{plat::PS_DOT, 1, colour::blue};
    plat::Pen WhitePen{plat::PS_SOLID, 2, colour::white};
    plat::Pen GridPen{plat::PS_DOT, 1, colour::black};
    plat::Pen BlueWidePen{plat::PS_SOLID, 2, colour::blue};
    plat::Pen HeavyPen{plat::PS_SOLID, 10, colour::black};
};
const DrawingPens& drawing_pens();
// Makes the pens (start-up).
void make_drawing_pens();

// Primitives: screen coordinates in, device coordinates drawn.
bool view_move_to(plat::DC& dc, int x, int y);
bool view_move_to_point(plat::DC& dc, int32_t p);
bool view_line_to(plat::DC& dc, int x, int y);
bool view_line_to_point(plat::DC& dc, int32_t p);
bool view_text_out(plat::DC& dc, int x, int y, const char* text);
bool view_text_out_point(plat::DC& dc, int32_t p, const char* text);
bool view_rectangle(plat::DC& dc, int x1, int y1, int x2, int y2);
bool view_box(plat::DC& dc, int32_t a, int32_t b);
bool view_ellipse(plat::DC& dc, int x1, int y1, int x2, int y2);
// A line from (x1, y1) to (x2, y2).
void view_line(plat::DC& dc, int x1, int y1, int x2, int y2);

// Height 1 or more makes and selects the drawing font of that character height (text mode,
// top-left alignment); height 0 or below puts back what the matching call changed and removes
// the font. Calls pair up, and pairs may nest.
void set_drawing_font(plat::DC& dc, int height);

// The P&ID grid snap of a screen coordinate (nothing in the block display mode).
void snap_coordinate(int& c, int zoom, int origin, int step, int cell);
// Stores the new point as the anchor and moves the partner by the same displacement.
void block_rectangle(int new_x, int new_y, int32_t& anchor, int32_t& partner);
