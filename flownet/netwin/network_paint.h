// Painting of the network window: the grid, the mouse editor's feedback, every element, the
// component strip of the selected branch, the caption of the result quantity with the INLET and
// OUTLET words; printed pages of the drawing and of branch schematics; and, while a calculation
// runs, only the branches being solved and the loop status panel. repaint_network paints at once,
// outside the window system's paint requests, through the window's drawing buffer.
#pragma once
#include <string>

#include "platform/gdi.h"

// Paint of the window TR537 (the rectangle is not used). Returns false when the paint was
// refused (nothing drawn, the picture left as it was).
bool paint_network(plat::DC& dc, bool erase, const plat::Rect& rect, const plat::Rect& client);
// Repaints the window now: mode 0 everything, 1 the branches being solved, 2 only the loop status
// panel, 3 everything at the start and end of a solution.
void repaint_network(int tag, int mode);
// The loop status panel of the solution.
void draw_loop_status(plat::DC& dc, const plat::Rect& area);
// The panel's width at a drawing width: 2u with u = min(50, width / 15).
int loop_status_width(int drawing_width);

// Renders the open network as the window shows it (or into a picture of the given size) and
// writes a PNG; false when it cannot be written.
bool render_network_png(const std::string& host_path, int width, int height);
// Installs repaint_network as the solver's and the file code's repaint service.
void install_network_painting();
