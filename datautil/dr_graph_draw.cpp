// The drawing pieces of a curve graph: tick marks with their numbers, the curve polylines, the
// point marks, the grid, the five fonts and the axis captions with their multipliers. All
// positions are integers in the target's logical units, y downward.
#include "dr_graph.h"

#include "fitarith.h"
#include "graphs.h"
#include "platform/fonts.h"

#include <charconv>
#include <cmath>

namespace dr_graph {
namespace {

constexpr plat::Color kGridGrey = plat::rgb(192, 192, 192);
// The boxes are measured to hold their texts; clipping to them would only shave glyph edges that
// reach the last pixel of a box. Names with "&" are shown as written.
constexpr unsigned kTextFlags = plat::DT_NOPREFIX | plat::DT_NOCLIP;

// A pixel position from a real: rounded to the nearest whole number, halves away from zero. A
// value no drawing could place (beyond a billion units, or no number) abandons the drawing.
int pixel(double v) {
    if (!(std::fabs(v) < 1e9)) fitarith::raise_fault();
    return static_cast<int>(std::lround(v));
}

void line(const GraphWin& win, int x1, int y1, int x2, int y2) {
    win.dc.move_to(x1, y1);
    win.dc.line_to(x2, y2);
}

void text_in_rect(const GraphWin& win, const std::string& text, plat::Rect r, unsigned flags) {
    const int mode = win.dc.set_bk_mode(plat::TRANSPARENT);
    win.dc.draw_text(text, r, flags | kTextFlags);
    win.dc.set_bk_mode(mode);
}

// One mark per pair: the data points (half-size 5) and the range markers (half-size 3).
bool draw_marks(int mode, const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale,
                double depth, int r) {
    for (size_t i = 0; i < points.size(); i += 2) {
        if (i + 1 >= points.size()) return false;
        const double x = points[i], y = points[i + 1];
        const bool drawn = mode == -1 || (mode == 1 && y > 0);
        if (!drawn) continue;
        const int cx = x0 + pixel(x * xscale);
        const int cy = y0 - pixel((y + depth) * yscale);
        win.dc.ellipse(cx - r, cy - r, cx + r, cy + r);
    }
    return true;
}

// The font's size in the target's logical units. A printed graph is drawn on a page mapped to
// screen-like units, so its fonts are sized for the screen like its margins and tick lengths.
int logical_dpi(const GraphWin& win) {
    return win.dc.is_printer() ? plat::screen_dpi() : win.dc.device_caps(plat::LOGPIXELSY);
}

}  // namespace

// As C's "%g" prints in the C locale, whatever locale the program runs in.
std::string tick_text(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

bool draw_axis_ticks(int axis, const GraphWin& win, int count, int y, int x, int spacing, double value, double step,
                     double shift) {
    if (axis != 1 && axis != 2) return false;
    double v = value;
    for (int k = 0; k < count; ++k) {
        if (axis == 1) {
            const int row = y - k * spacing;
            line(win, x - 10, row, x + 10, row);
            const std::string text = tick_text(v - shift);
            const plat::Size ext = win.dc.text_extent(text);
            set_y_tickoffset(3 + ext.cx);
            text_in_rect(win, text, plat::Rect{x - 3 - ext.cx, row - 3 - ext.cy, x - 3, row - 3}, plat::DT_RIGHT);
        } else {
            const int col = x + (k + 1) * spacing;
            line(win, col, y + 10, col, y - 10);
            const std::string text = tick_text(v);
            const plat::Size ext = win.dc.text_extent(text);
            int w = ext.cx;
            rounddivby2(2, ext.cx, w);
            set_x_tickoffset(ext.cy + 1);
            const int left = col - w / 2;
            text_in_rect(win, text, plat::Rect{left, y + 11, left + w, y + 11 + ext.cy}, plat::DT_CENTER);
        }
        v = v + step;
    }
    return true;
}

bool draw_eq(const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale, double depth) {
    auto col = [&](double x) { return x0 + pixel(x * xscale + 0.49); };
    auto row = [&](double y) { return y0 - pixel((y + depth) * yscale + 0.49); };
    if (points.size() == 2 || points.empty()) return true;
    if (points.size() < 2) return false;
    for (size_t i = 2; i < points.size(); i += 2) {
        if (i + 1 >= points.size()) return false;
        line(win, col(points[i - 2]), row(points[i - 1]), col(points[i]), row(points[i + 1]));
    }
    return true;
}

bool draw_dps(int mode, const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale,
              double depth) {
    return draw_marks(mode, win, points, x0, y0, xscale, yscale, depth, 5);
}

bool draw_sm_points(int mode, const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale,
                    double depth) {
    return draw_marks(mode, win, points, x0, y0, xscale, yscale, depth, 3);
}

bool draw_grid(const GraphWin& win, int plot_left, int plot_bottom, int grid_right, int grid_top, int nx, int ny,
               int xspacing, int yspacing) {
    if (store().gridstate.first([](int s) { return s == 0; })) return true;
    int style = 0;
    if (!graphs::graphindex("gridtype", style)) return false;
    win.dc.select_pen(plat::Pen{style, 1, kGridGrey});
    int count_x = 0, step_x = 0, count_y = 0, step_y = 0;
    get_the_grid_int(nx, xspacing, count_x, step_x);
    get_the_grid_int(ny, yspacing, count_y, step_y);
    return draw_grid_inner(1, win, plot_left, plot_bottom, grid_right, count_y, step_y) &&
           draw_grid_inner(2, win, plot_left, plot_bottom, grid_top, count_x, step_x);
}

bool draw_grid_inner(int direction, const GraphWin& win, int a, int b, int c, int count, int step) {
    if (direction != 1 && direction != 2) return false;
    for (int k = 1; k <= count; ++k) {
        if (direction == 1)
            line(win, a, b - k * step, c, b - k * step);
        else
            line(win, a + k * step, b, a + k * step, c);
    }
    return true;
}

void get_the_grid_int(int n, int spacing, int& count, int& step) {
    if (n > 3) {
        count = n;
        step = spacing;
    } else {
        count = 2 * n;
        step = spacing / 2;
    }
}

bool rounddivby2(int direction, int n, int& even) {
    if (n % 2 == 0) {
        even = n;
        return true;
    }
    if (direction == 1) {
        even = n - 1;
        return true;
    }
    if (direction == 2) {
        even = n + 1;
        return true;
    }
    return false;
}

bool set_sp_font(const GraphWin& win, int kind) {
    const int dpi = logical_dpi(win);
    plat::Font f;
    switch (kind) {
    case 1:
    case 2:
        f = plat::font_in_points("Arial", 8, dpi);
        break;
    case 3:
        f = plat::font_in_points("Arial", 8, dpi);
        f.escapement = 900;
        f.orientation = 900;
        break;
    case 4:
        f = plat::font_in_points("Arial", 9, dpi, plat::FW_BOLD);
        break;
    case 5:
        f = plat::font_in_points("Arial", 6, dpi);
        break;
    default:
        return false;
    }
    win.dc.select_font(f);
    return true;
}

bool format_label(const std::string& name, double multiplier, std::string& caption) {
    if (multiplier == 1.0) {
        caption = name;
    } else if (multiplier == 10.0) {
        caption = name + " [x 10]";
    } else if (multiplier == 100.0) {
        caption = name + " [x 100]";
    } else {
        const double e = std::round(std::log10(multiplier));
        if (!std::isfinite(e)) return false;
        caption = name + " [x 1e" + std::to_string(static_cast<long>(e)) + "]";
    }
    return true;
}

bool write_x_label(const GraphWin& win, int plot_left, int plot_bottom, int plot_width, int rect_bottom,
                   double multiplier) {
    int off = 0;
    std::string name, caption;
    if (!graphs::graphindex("xtickoffset", off) || !graphs::graphstring("xaxis_name", name)) return false;
    if (!format_label(name, multiplier, caption)) return false;
    text_in_rect(win, caption, plat::Rect{plot_left, plot_bottom + 10 + off, plot_left + plot_width, rect_bottom},
                 plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER);
    return true;
}

bool write_y_label(const GraphWin& win, int plot_left, int plot_bottom, int plot_height, double multiplier) {
    int off = 0;
    std::string name, caption;
    if (!graphs::graphindex("ytickoffset", off) || !graphs::graphstring("yaxis_name", name)) return false;
    if (!format_label(name, multiplier, caption)) return false;
    const plat::Size ext = win.dc.text_extent(caption);
    const int x = plot_left - 10 - off - ext.cy;
    const int y = (plot_bottom + (plot_bottom - plot_height) + ext.cx) / 2;
    const unsigned align = win.dc.set_text_align(plat::TA_LEFT | plat::TA_BASELINE);
    const int mode = win.dc.set_bk_mode(plat::TRANSPARENT);
    win.dc.text_out(x, y, caption);
    win.dc.set_bk_mode(mode);
    win.dc.set_text_align(align);
    return true;
}

}  // namespace dr_graph
