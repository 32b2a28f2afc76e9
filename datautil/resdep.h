// The two resistance-curve editors (size-dependent components, parameter-dependent components)
// share one dialog pattern: the same rules with their own control ids, texts and a few rules of
// their own. Each editor is described by a Kind; sizedep and parmdep are its two faces.
#pragma once
#include "dr_graph.h"

#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <string>
#include <vector>

namespace plat {
class Window;
}  // namespace plat

namespace resdep {

using Reals = std::vector<double>;

// The Cv unit factor: US gallons per minute in one cubic metre per hour over psi in one bar.
double cv_factor();

struct Kind {
    std::string letter;            // "S" or "T"
    bool size = false;             // the size-dependent editor: x is a size, in inches or cm
    int dialog = 0;
    std::string caption;           // "Size Dependent Component Data"
    std::string new_file;          // "New Size Dependent File"
    int k = 0, cv = 0, ld = 0;     // resistance-kind buttons
    int unit_list = 0;
    int fwd_table = 0, rev_table = 0;
    int flow_group = 0;            // the tab group of the Forward and Reverse tabs
    int english_tab = 0, metric_tab = 0;
    int eq_english = 0, range_english = 0, eq_metric = 0, range_metric = 0;
    int graph = 0, options = 0;
    int class_field = 0, name_field = 0, created_by = 0, description = 0;
    int min_field = 0, max_field = 0, elevation = 0;
    int inlet = 0, outlet = 0;                                // parameter-dependent only
    int parm_description = 0, parm_units = 0;                 // parameter-dependent only
    std::string range_english_format, range_metric_format;
    int item_type = 0;             // the kind letter's character code, for the graph's file line
    std::string error_title, save_as_error_title;
    std::string dummy_file;        // "Dummy.lsd"
};

const Kind& size_kind();
const Kind& parm_kind();

// ---- names, titles and captions ----
std::string get_resis_name(const Kind& k, int radio);
bool set_resis_title(const Kind& k, plat::Window& dlg, int radio);
void set_the_text(const Kind& k, plat::Window& dlg, const std::string& text);
void set_size_titles(const Kind& k, plat::Window& dlg, const std::string& unit);
void set_comp_title(const Kind& k, plat::Window& dlg);
std::string get_x_axis_name_and_units(const Kind& k, const std::string& unit);
bool get_y_axis_name_and_units(const std::string& name, const std::string& unit, std::string& caption);
std::string get_direction(const Kind& k, int table);
std::string getcompname(plat::Window* name_field);

// ---- units ----
void convert_units(const Kind& k, const std::string& kind, const std::string& units, const Reals& coefs,
                   Reals& english, Reals& metric);

// ---- equation texts and limits ----
bool write_to_eq_fields(const Kind& k, plat::Window& dlg, int radio, const std::string& unit,
                        const std::string& name, const Reals& coefs);
bool writethefields(const Kind& k, plat::Window& dlg, const std::string& name, const Reals& english,
                    const Reals& metric);
std::string get_sign(double x);
bool get_eq_label(const std::string& name, std::string& english, std::string& metric);
void update_eq_txt(const Kind& k, plat::Window& dlg, int radio);
void update_eq(int unit_index, plat::Window& text_win, const std::string& name);
bool replace_units(const std::string& name, int unit_index, const std::string& text, std::string& out);
bool update_table_limits(const Kind& k, plat::Window& dlg, int radio);
void reset_attrib(const Kind& k, plat::Window& dlg, const std::string& message, double max, double min);
void update_diam_limits(const Kind& k, plat::Window& dlg);
bool set_eq_tab(const Kind& k, plat::Window& dlg, const std::string& unit);
void hidemetrictab(const Kind& k, plat::Window& dlg, int radio);

// ---- Cv, size and elevation ----
// Parameter-dependent: a size change or an elevation in the three texts.
bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation);
bool no_elev(const std::string& elevation);
// Size-dependent: the elevation text is a number other than zero.
bool has_elevation(const std::string& elevation);
void check_cv_setting(const Kind& k, plat::Window& dlg);
void writecvfact(const std::string& name);

// ---- reverse coefficients of the parameter-dependent editor ----
Reals convert_rev(plat::Window& dlg, const std::string& name, const Reals& coefs);
bool convert_sizes(const std::string& inlet, const std::string& outlet, double& din, double& dout);
bool convert_rev_inner(const std::string& name, double din, double dout, const Reals& coefs, Reals& out);
double get_fric_ratio(const std::string& name, double din, double dout);

// ---- fitting ----
// The points of a table's complete rows (x, R, ... last row first) and their number.
void table_points(plat::Window& table_win, Reals& points, double& count);
// Refits and redraws the table's curve, or blanks the texts and the graph when it cannot.
void refit(const Kind& k, plat::Window& table_win);
void blank_curve(const Kind& k, plat::Window& dlg);
// The graph of the last refit drawn again after its panel painted its ground.
void redraw_shown_graph(plat::Window& graph);
void forget_shown_graph(const Kind& k);
// The table shown under the Forward/Reverse tabs (the forward one before any tab was chosen).
plat::Window* shown_table(const Kind& k, plat::Window& dlg);
// Save: both curves in English units as fact_r 1 to 14. False, after telling the user, when the
// forward data give no curve: nothing may then be saved.
bool store_curves(const Kind& k, plat::Window& dlg);
// Print: the coefficients, ranges, markers and graph records of both tables, in the dialog's units.
void calc_coefs_pr(const Kind& k, plat::Window& dlg);
bool draw_graph_pr(const Kind& k, plat::Window* dlg, const dr_graph::GraphWin& draw, int table,
                   const Reals& coefs, const Reals& points, const std::string& unit);

// ---- the dialog ----
std::vector<plat::DialogField> field_list(const Kind& k);
// The field values with the resistance-kind group as one value (id: the K button, index: the
// button that is on, 0 for none).
std::vector<plat::FieldValue> values_of(const Kind& k, plat::Dialog& dlg);
bool make_resis_type(const Kind& k, int button, std::string& k_mark, std::string& cv_mark, std::string& ld_mark);
bool update(const Kind& k, const std::vector<plat::FieldValue>& values);
void handle_answer(const Kind& k, int answer, const std::vector<plat::FieldValue>& values);
bool handle_event(const Kind& k, plat::Window& win, const plat::Event& e);
void creation(const Kind& k, plat::Dialog& dlg);
// Registers the dialog scripts, the table callbacks' refits and the print graphs (once is enough).
void install();
// The editor run on the data the shell prepared; writes the file after Save.
void run(const Kind& k, plat::Window* parent);
// Opens the editor on a file (empty: a new one); true when the dialog saved it.
bool open_editor(const Kind& k, plat::Window* parent, const std::string& path);

}  // namespace resdep
