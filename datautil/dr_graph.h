// The curve graphs of the editors: draw_graph lays out one graph (axes, ticks and numbers, grid,
// the fitted curve solid over its valid range and dotted beyond it, the data points, the range
// markers, the captions and two title lines) on any drawing target: a control on screen, a
// printer page inside the report's box, a picture, a recording context. The Graph Options
// dialog chooses the grid and the x range for every graph of the run.
//
// The operations succeed (true, outputs filled) or fail (false). Curves are evaluated with
// checked arithmetic: an arithmetic fault (a division by zero, an overflow, an invalid
// operation) throws fitarith::Fault out of the evaluating operations and abandons the drawing;
// draw_graph catches it and fails, leaving what it had drawn.
#pragma once
#include "factstore.h"
#include "platform/gdi.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace dr_graph {

using Reals = std::vector<double>;

// A window being drawn into: its drawing context and the rectangle it reports as its client
// area, in the context's logical units.
struct GraphWin {
    plat::DC& dc;
    plat::Rect client;
};

// ---- the module's own facts ----
struct Store {
    FactList<int> gridstate;     // 1 grid drawn, 0 no grid; none held: grid drawn
    FactList<int> graphextent;   // 0 "Applicable Range", 1 "Range Of Data"; none held: 0
    bool dotted_now = false;     // while a dotted sample is taken
};
Store& store();
void reset();   // program start: neither choice held

// Where the date and time of the working data file's header come from (the file selection
// records them when it opens a file). The plain source has none: the data file line is blank.
using FileDateTimeSource = std::function<bool(std::string& date, std::string& time)>;
void set_filedatetime_source(FileDateTimeSource source);   // empty: the plain source
bool filedatetime(std::string& date, std::string& time);

// ---- axis ranges, ticks and multipliers ----
bool find_min_and_max(const Reals& list, double xmin0, double xmax0, double ymin0, double ymax0, double& xmin,
                      double& xmax, double& ymin, double& ymax);
bool set_range(const Reals& coefs, double lower, double upper, Reals& out);
double next_whole(double x);
// A span that is not a positive finite number has no scale and is refused.
bool find_ticks_and_mults(double span, double b, double c, double d, double& unit, double& step, int& count);
void adjust_mults(double unit, double step, double& shown_unit, double& shown_step);
double get_the_rightymax(double ymax);
double min_r2(int mode, const Reals& list);
bool max_r2(int mode, const Reals& list, double& value);
double calculate_range(int mode, double low, double high);
bool adjust_y_ticks(int mode, double low, double high, int count, double unit, double step, int& count_out,
                    double& depth);
void set_x_tickoffset(int offset);
void set_y_tickoffset(int offset);

// ---- curve evaluation and plotted point lists ----
bool calc_pt(int mode, int eq_type, double x, const Reals& coefs, double& y);
bool calc_pts(int mode, int eq_type, double n, double x, double step, const Reals& coefs, Reals acc, Reals& points);
Reals generate_line_points(int mode, int eq_type, const Reals& coefs);
Reals generate_dotted_points(int mode, int eq_type, const Reals& coefs);
struct DataLists {
    Reals solid, dotted, markers;
    double x_extent = 0, y_high = 0, y_low = 0;
};
bool find_data_lists(int mode, int eq_type, double xmin, double xmax, double ymin, double ytop, const Reals& coefs,
                     DataLists& out);
bool get_appl_limits(const Reals& coefs, double& lo, double& hi);
int pick_mode(double xmin, double xmax, double lo, double hi);
bool generate_solid_list(int mode, int eq_type, int pos_case, const Reals& coefs, double xmin, double xmax, double lo,
                         double hi, double ytop, Reals& solid, Reals& markers);
bool generate_dot_list(int mode, int eq_type, int pos_case, const Reals& coefs, double xmin, double xmax, double lo,
                       double hi, double ytop, Reals& dotted, Reals& markers);
bool limit_eqpoints(const Reals& points, double xlo, double xhi, double ylo, double yhi, Reals& kept);
bool add_lists(const Reals& first, const Reals& second, Reals& joined);
Reals pick_point(double x, double y, double ytop);

// ---- drawing primitives ----
bool draw_axis_ticks(int axis, const GraphWin& win, int count, int y, int x, int spacing, double value, double step,
                     double shift);
bool draw_eq(const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale, double depth);
bool draw_dps(int mode, const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale,
              double depth);
bool draw_sm_points(int mode, const GraphWin& win, const Reals& points, int x0, int y0, double xscale, double yscale,
                    double depth);
bool draw_grid(const GraphWin& win, int plot_left, int plot_bottom, int grid_right, int grid_top, int nx, int ny,
               int xspacing, int yspacing);
bool draw_grid_inner(int direction, const GraphWin& win, int a, int b, int c, int count, int step);
void get_the_grid_int(int n, int spacing, int& count, int& step);
bool rounddivby2(int direction, int n, int& even);
bool set_sp_font(const GraphWin& win, int kind);
bool format_label(const std::string& name, double multiplier, std::string& caption);
bool write_x_label(const GraphWin& win, int plot_left, int plot_bottom, int plot_width, int rect_bottom,
                   double multiplier);
bool write_y_label(const GraphWin& win, int plot_left, int plot_bottom, int plot_height, double multiplier);
// The number of a tick: six significant digits in the C "%g" form.
std::string tick_text(double value);

// ---- the frame ----
plat::Rect get_win_rect(const GraphWin& win);
bool write_title_info(const GraphWin& win, int plot_left, int rect_top, int plot_width);
std::string make_filedata_line(char type_letter);
// Fills the window's client area with a colour (what an editor does before it draws).
void clear_win(const GraphWin& win, plat::Color color);

// ---- Graph Options ----
void toggle_extent(int extent);
int get_gridstate();
int get_extent();
void set_gridstate(plat::Window& dialog);
void set_graphextent(plat::Window& dialog);
void set_change_flag();
void reset_options();
void dlg_graphoptions_handle_answer(int answer);
void dlg_graphoptions_update();

constexpr int kGraphOptionsDialog = 10230;
constexpr int kGridOn = 10231, kGridOff = 10232, kApplicableRange = 10233, kRangeOfData = 10234;

}  // namespace dr_graph

// Draws a curve graph (modes 1 and -1, equation types 1 to 3; mode 0 with empty lists blanks
// it). An empty point list clears the window to white and succeeds.
bool draw_graph(const dr_graph::GraphWin& win, int mode, int eq_type, const dr_graph::Reals& points,
                const dr_graph::Reals& coefs);
// On screen: draws into the window's picture (a graph control) and shows it at once.
bool draw_graph(plat::Window& win, int mode, int eq_type, const dr_graph::Reals& points,
                const dr_graph::Reals& coefs);

// The Graph Options dialog, modal over the parent; afterwards graphs holds "changed" 1 when the
// choice differs from the one it opened with, 0 when it does not (nothing after Cancel).
void dlg_graphoptions_Create(plat::Window* parent);
void toggle_grid(int state);
