// Graphs in reports: the box of a graph in the upper or lower half of the printable area, the
// editor's print-graph entry for a graph name, and the graph drawn on the printer page or into a
// picture saved as a bitmap file beside the text printout.
//
// Boxes are in screen pixels, so that a graph comes out on paper at its size in inches on the
// screen: while a graph row is printed the page is mapped so that one logical unit is one screen
// pixel, and the graph is drawn on it as lines and text at the printer's own resolution. For a
// text-and-graphics printout the same graph is drawn into a picture at screen resolution.
#include "REPORTS/reports.h"

#include "REPORTS/graphic_reports.h"
#include "dbasedom.h"

#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/winpath.h"

#include <cmath>

namespace reports {

namespace {
const graphic_reports::GrData* g_current = nullptr;

int round_half_away(double v) { return static_cast<int>(std::lround(v)); }

// The editors' entries: the flow-dependent ones are kept under the graph names themselves (each
// with the form of the curve it draws), the others under their kind letter.
std::string entry_key(const std::string& id) {
    if (id == "SD_FWD_RES" || id == "SD_REV_RES") return "S";
    if (id == "PMP_HD_FLOW") return "D";
    if (id == "PD_FWD_RES" || id == "PD_REV_RES") return "T";
    if (id == "FD_FWD_DP" || id == "FD_REV_DP" || id == "FD_FWD_K" || id == "FD_REV_K") return id;
    return "";
}

void replace_graph_rect(const plat::Rect& r) {
    auto& gr = graphic_reports::store();
    gr.graph_rect.clear();
    gr.graph_rect.add({r});
}

// A white rectangle with a solid black pen of the width given; the DC's pen and brush stay.
void white_box(plat::DC& dc, const plat::Rect& r, int pen_width) {
    const plat::Pen pen = dc.select_pen(plat::Pen{plat::PS_SOLID, pen_width, plat::rgb(0, 0, 0)});
    const plat::Brush brush = dc.select_brush(plat::solid_brush(plat::rgb(255, 255, 255)));
    dc.rectangle(r.left, r.top, r.right, r.bottom);
    dc.select_pen(pen);
    dc.select_brush(brush);
}

// The picture of one graph: the frame box grown by three pixels on every side, its frame at
// (3, 3) and the graph inside, graph_rect moved to the picture's own coordinates.
bool draw_picture(plat::Bitmap& picture, const std::string& id, const graphic_reports::GrData& g,
                  const plat::Rect& frame, const plat::Rect& graph) {
    const int pw = frame.right - frame.left + 6;
    const int ph = frame.bottom - frame.top + 6;
    if (pw <= 0 || ph <= 0) return false;
    picture.reset(pw, ph);
    replace_graph_rect({graph.left - frame.left, graph.top - frame.top, graph.right - frame.left,
                        graph.bottom - frame.top});
    plat::DC dc(picture);
    white_box(dc, {3, 3, pw - 3, ph - 3}, 2);
    dc.rectangle(3, 3, pw - 3, ph - 3);  // once more with the picture's own pen and brush
    return draw_the_graphic(id, g.win, dc, {0, 0, pw, ph}, g.ctl, g.coefs, g.points, g.unit_type);
}

// The print window mapped to screen pixels for the life of a graph row; its earlier mapping is
// put back at the end, so that the lines after the graph are placed in printer dots again.
class ScreenPixelPage {
public:
    explicit ScreenPixelPage(plat::DC& dc)
        : dc_(dc), mode_(dc.map_mode()), window_org_(dc.window_org()), window_ext_(dc.window_ext()),
          viewport_org_(dc.viewport_org()), viewport_ext_(dc.viewport_ext()) {
        const auto& s = report_state();
        dc.set_map_mode(plat::MM_ANISOTROPIC);
        dc.set_window_org(0, 0);
        dc.set_window_ext(plat::screen_dpi(), plat::screen_dpi());
        dc.set_viewport_org(0, 0);
        dc.set_viewport_ext(s.hpres.value_or(plat::screen_dpi()), s.vpres.value_or(plat::screen_dpi()));
    }
    ~ScreenPixelPage() {
        dc_.set_map_mode(mode_);
        dc_.set_window_org(window_org_.x, window_org_.y);
        dc_.set_window_ext(window_ext_.cx, window_ext_.cy);
        dc_.set_viewport_org(viewport_org_.x, viewport_org_.y);
        dc_.set_viewport_ext(viewport_ext_.cx, viewport_ext_.cy);
    }
    ScreenPixelPage(const ScreenPixelPage&) = delete;
    ScreenPixelPage& operator=(const ScreenPixelPage&) = delete;

private:
    plat::DC& dc_;
    int mode_;
    plat::Point window_org_;
    plat::Size window_ext_;
    plat::Point viewport_org_;
    plat::Size viewport_ext_;
};

// Whether this pass sends the current page to the printer (not the counting pass, nor a page
// outside the range asked for).
bool page_is_printed() {
    const auto& s = report_state();
    const int page = s.page_num.value_or(1);
    return !report_output().not_real_print && !(s.first_page && page < *s.first_page) && not_past_last_page(page);
}
}  // namespace

const graphic_reports::GrData* graph_being_printed() { return g_current; }
void set_graph_being_printed(const graphic_reports::GrData* g) { g_current = g; }

bool calculate_gr_box(int place, double fraction, plat::Rect& box) {
    if (place != 1 && place != 2) return false;
    const auto& s = report_state();
    const double t = s.top_pos.value_or(0), b = s.bottom_pos.value_or(0);
    const double l = s.linelen.value_or(0), m = s.left_margin_loc.value_or(0);
    const double fy = static_cast<double>(plat::screen_dpi()) / s.vpres.value_or(plat::screen_dpi());
    const double fx = static_cast<double>(plat::screen_dpi()) / s.hpres.value_or(plat::screen_dpi());
    const double w = (l * fraction) * fx;
    const double h = (static_cast<double>(s.bottom_pos.value_or(0) - s.top_pos.value_or(0)) * fraction / 2.0) * fy;
    const double x0 = (l * fx - w) / 2.0;
    const double y0 = (b * fy - t * fy - 2.0 * h) / 4.0;
    const double left = m * fx + x0;
    const double top = place == 1 ? t * fy + y0
                                  : (static_cast<double>(s.top_pos.value_or(0) + s.bottom_pos.value_or(0)) / 2.0) * fy + y0;
    box = {round_half_away(left), round_half_away(top), round_half_away(left + w), round_half_away(top + h)};
    return true;
}

bool draw_the_graphic(const std::string& id, plat::Window* editor, plat::DC& dc, const plat::Rect& client, int ctl,
                      const std::vector<double>& coefs, const std::vector<double>& points, const std::string& unit) {
    const std::string key = entry_key(id);
    if (key.empty()) return false;
    auto entry = graphic_reports::print_graph_entry(key);
    if (!entry) return false;
    return entry(editor, dr_graph::GraphWin{dc, client}, ctl, coefs, points, unit);
}

bool draw_the_graphic_pr_or_file(const std::string& id, const graphic_reports::GrData& g, plat::DC& win,
                                 const plat::Rect& frame, const plat::Rect& graph) {
    const auto& d = dbasedom::store();
    if (d.print_to_file.empty()) {
        // On the printer: drawn on the page itself, whose mapping puts the graph box (graph_rect)
        // where it belongs. The graph box is also the area the drawing may clear: the text
        // around the graph stays. The counting pass and the pages outside the range draw nothing.
        if (page_is_printed()) draw_the_graphic(id, g.win, win, graph, g.ctl, g.coefs, g.points, g.unit_type);
        return true;
    }
    if (d.print_save_graphic.empty()) return true;
    plat::Bitmap picture;
    if (!draw_picture(picture, id, g, frame, graph)) return true;
    std::string file;
    if (!get_graphic_file_to_save(file)) return true;
    if (!picture.save_bmp(plat::to_host_path(file))) {
        // Not saved: neither listed at the end of the printout nor counted.
        auto& o = report_output();
        o.graphic_file_saved.pop_back();
        o.graphic_file_nums = o.graphic_file_nums.value_or(1) - 1;
    }
    return true;
}

bool draw_graphic_detail(plat::DC& win, const rept_defs::GraphicDetailRow& row, const std::string&) {
    const graphic_reports::GrData* g = graph_being_printed();
    if (!g) return false;
    const ScreenPixelPage mapped(win);
    plat::Rect graph, frame;
    if (!calculate_gr_box(row.place, 0.9, graph) || !calculate_gr_box(row.place, 0.95, frame)) return false;
    auto& gr = graphic_reports::store();
    gr.graph_for_print.clear();
    gr.graph_for_print.add({});
    replace_graph_rect(graph);
    // The frame on the printer page: two screen pixels wide.
    if (dbasedom::store().print_to_file.empty() && page_is_printed()) white_box(win, frame, 2);
    draw_the_graphic_pr_or_file(row.graph_id, *g, win, frame, graph);
    return true;
}

}  // namespace reports
