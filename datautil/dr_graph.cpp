// The frame of a curve graph: the drawing rectangle and its margins, the order in which the
// pieces are drawn, and the two title lines; with the graph module's own facts.
#include "dr_graph.h"

#include "REPORTS/graphic_reports.h"
#include "datahandling.h"
#include "fitarith.h"
#include "graphs.h"
#include "platform/winpath.h"
#include "platform/winui_window.h"

#include <cmath>
#include <string>

namespace dr_graph {
namespace {

Store g_store;
FileDateTimeSource g_filedatetime;

// Room for the y numbers and caption, the right end, the two title lines, the x numbers and caption.
constexpr int kLeftMargin = 55, kRightMargin = 15, kTopMargin = 40, kBottomMargin = 45;

constexpr plat::Color kBlack = plat::rgb(0, 0, 0);
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kRed = plat::rgb(255, 0, 0);
constexpr plat::Color kCurveGrey = plat::rgb(160, 160, 160);

// Puts the window's font back however the drawing ends.
class FontKeeper {
public:
    explicit FontKeeper(const GraphWin& win) : win_(win), font_(win.dc.font()) {}
    ~FontKeeper() { restore(); }
    void restore() { win_.dc.select_font(font_); }

private:
    const GraphWin& win_;
    plat::Font font_;
};

bool draw_frame(const GraphWin& win, int mode, int eq_type, const Reals& points, const Reals& coefs) {
    // The drawing rectangle and the plot inside its margins.
    const plat::Rect r = get_win_rect(win);
    const int plot_left = r.left + kLeftMargin;
    const int plot_right = r.right - kRightMargin;
    const int plot_top = r.top + kTopMargin;
    const int plot_bottom = r.bottom - kBottomMargin;
    const int plot_width = (r.right - r.left) - kLeftMargin - kRightMargin;
    const int plot_height = (r.bottom - r.top) - kTopMargin - kBottomMargin;
    // A rectangle smaller than its margins has no room for a plot: draw nothing.
    if (plot_width <= 0 || plot_height <= 0) return false;

    // The axes; no frame at the top or the right.
    win.dc.select_pen(plat::Pen{plat::PS_SOLID, 2, kBlack});
    win.dc.move_to(plot_left, plot_bottom);
    win.dc.line_to(plot_left, plot_top);
    win.dc.move_to(plot_left, plot_bottom);
    win.dc.line_to(plot_right, plot_bottom);

    // The extremes of the data.
    if (points.size() < 2) return false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (!find_min_and_max(Reals(points.begin() + 2, points.end()), points[0], points[0], points[1], points[1], xmin,
                          xmax, ymin, ymax))
        return false;

    // A first sample of the curve over the data's x range, and the top of the y values.
    Reals over_data;
    if (!set_range(coefs, xmin, xmax, over_data)) return false;
    const Reals sample = generate_line_points(mode, eq_type, over_data);
    if (!find_min_and_max(sample, xmin, xmax, ymin, ymax, xmin, xmax, ymin, ymax)) return false;
    const double ytop = get_the_rightymax(ymax);

    // The lists drawn and their extents.
    DataLists lists;
    if (!find_data_lists(mode, eq_type, xmin, xmax, ymin, ytop, coefs, lists)) return false;

    // The scales of both axes; an extent or span of zero or less has none.
    double xunit = 0, xstep = 0, yunit = 0, ystep = 0;
    int nx = 0, ycount = 0, ny = 0;
    if (!find_ticks_and_mults(lists.x_extent, 1.0, 2.0, 1.0, xunit, xstep, nx)) return false;
    const double yspan = calculate_range(mode, lists.y_low, lists.y_high);
    if (!find_ticks_and_mults(yspan, 1.0, 2.0, 1.0, yunit, ystep, ycount)) return false;
    double depth = 0;
    if (!adjust_y_ticks(mode, lists.y_low, lists.y_high, ycount, yunit, ystep, ny, depth)) return false;
    if (nx <= 0 || ny <= 0) return false;
    double xmult = 0, xshown = 0, ymult = 0, yshown = 0;
    adjust_mults(xunit, xstep, xmult, xshown);
    adjust_mults(yunit, ystep, ymult, yshown);

    // Tick spacing in pixels, made even, and pixels per value.
    int yspacing = 0, xspacing = 0;
    rounddivby2(1, plot_height / ny, yspacing);
    rounddivby2(1, plot_width / nx, xspacing);
    const double xscale = xspacing / (xshown * xmult);
    const double yscale = yspacing / (yshown * ymult);

    // Ticks and their numbers.
    FontKeeper font(win);
    if (!set_sp_font(win, 1)) return false;
    if (!draw_axis_ticks(1, win, ny + 1, plot_bottom, plot_left, yspacing, 0.0, yshown, depth / ymult)) return false;
    if (!draw_axis_ticks(2, win, nx, plot_bottom, plot_left, xspacing, xshown, xshown, depth / ymult)) return false;
    font.restore();

    // The grid, ending at the last ticks.
    if (!draw_grid(win, plot_left, plot_bottom, plot_left + nx * xspacing, plot_bottom - ny * yspacing, nx, ny, xspacing,
                   yspacing))
        return false;

    // The curve, the data points and the range markers.
    win.dc.select_pen(plat::Pen{plat::PS_SOLID, 1, kBlack});
    if (!draw_eq(win, lists.solid, plot_left, plot_bottom, xscale, yscale, depth)) return false;
    win.dc.select_pen(plat::Pen{plat::PS_DOT, 1, kCurveGrey});
    if (!draw_eq(win, lists.dotted, plot_left, plot_bottom, xscale, yscale, depth)) return false;
    win.dc.select_pen(plat::Pen{plat::PS_SOLID, 1, kRed});
    win.dc.select_brush(plat::solid_brush(kRed));
    if (!draw_dps(mode, win, points, plot_left, plot_bottom, xscale, yscale, depth)) return false;
    win.dc.select_brush(plat::solid_brush(kBlack));
    win.dc.select_pen(plat::Pen{plat::PS_SOLID, 1, kBlack});
    if (!draw_sm_points(mode, win, lists.markers, plot_left, plot_bottom, xscale, yscale, depth)) return false;

    // Captions and titles.
    if (!set_sp_font(win, 2) || !write_x_label(win, plot_left, plot_bottom, plot_width, r.bottom, xmult)) return false;
    if (!set_sp_font(win, 3) || !write_y_label(win, plot_left, plot_bottom, plot_height, ymult)) return false;
    if (!set_sp_font(win, 4) || !write_title_info(win, plot_left, r.top, plot_width)) return false;
    return true;
}

}  // namespace

Store& store() { return g_store; }

void reset() {
    g_store.gridstate.clear();
    g_store.graphextent.clear();
    g_store.dotted_now = false;
}

void set_filedatetime_source(FileDateTimeSource source) { g_filedatetime = std::move(source); }

bool filedatetime(std::string& date, std::string& time) { return g_filedatetime && g_filedatetime(date, time); }

plat::Rect get_win_rect(const GraphWin& win) {
    plat::Rect r;
    if (graphic_reports::graph_for_print() && graphic_reports::graph_rect(r)) return r;
    return win.client;
}

void clear_win(const GraphWin& win, plat::Color color) { win.dc.fill_rect(win.client, plat::solid_brush(color)); }

std::string make_filedata_line(char type_letter) {
    std::string path, date, time;
    if (!datahandling::workingfile_of(std::string(1, type_letter), path) || !filedatetime(date, time)) return "";
    return "Data File:  " + plat::path_file_part(path) + " " + date + " " + time;
}

bool write_title_info(const GraphWin& win, int plot_left, int rect_top, int plot_width) {
    int code = 0;
    std::string title;
    if (!graphs::graphindex("itemtype", code) || !graphs::graphstring("titlename", title)) return false;
    const std::string file_line = make_filedata_line(static_cast<char>(code));
    const plat::Size ext = win.dc.text_extent(title);
    const int h = ext.cy;
    const int mode = win.dc.set_bk_mode(plat::TRANSPARENT);
    plat::Rect first{plot_left, rect_top + 2, plot_left + plot_width, rect_top + 2 + h};
    win.dc.draw_text(title, first, plat::DT_CENTER | plat::DT_NOPREFIX | plat::DT_NOCLIP);
    set_sp_font(win, 5);
    win.dc.set_text_color(kBlack);
    plat::Rect second{plot_left, rect_top + 2 + h, plot_left + plot_width, rect_top + 2 + 2 * h};
    win.dc.draw_text(file_line, second, plat::DT_CENTER | plat::DT_NOPREFIX | plat::DT_NOCLIP);
    win.dc.set_text_color(kBlack);
    win.dc.set_bk_mode(mode);
    return true;
}

}  // namespace dr_graph

bool draw_graph(const dr_graph::GraphWin& win, int mode, int eq_type, const dr_graph::Reals& points,
                const dr_graph::Reals& coefs) {
    // Nothing to draw: a blank graph.
    if (points.empty()) {
        dr_graph::clear_win(win, dr_graph::kWhite);
        return true;
    }
    // An arithmetic fault in the curve abandons this drawing only; what was drawn stays.
    bool drawn = false;
    if (!fitarith::protect([&] { drawn = dr_graph::draw_frame(win, mode, eq_type, points, coefs); })) return false;
    return drawn;
}

bool draw_graph(plat::Window& win, int mode, int eq_type, const dr_graph::Reals& points,
                const dr_graph::Reals& coefs) {
    plat::DC dc(win.buffer());
    // A graph control shows one drawing: the last one goes before the next is drawn (on paper
    // the graph's box of a fresh page needs no clearing).
    const dr_graph::GraphWin gw{dc, win.client_rect()};
    dr_graph::clear_win(gw, dr_graph::kWhite);
    const bool ok = draw_graph(gw, mode, eq_type, points, coefs);
    win.show_buffer();
    return ok;
}
