// The Flow Dependent Component Data editor (module FLOWDEP): one component file whose pressure drop
// depends on the flow, with a forward and a reverse table of measured points. The editor fits each
// table in the pressure-drop form DP = A + B/Q + C/Q^2 + D*Q + E*Q^2 and the loss-coefficient form
// K = K1 + K2/Q + K3/Q^2 + K4/Q^3 + K5/Q^4, shows both in English and Metric units, draws either
// curve over its points, and saves the coefficients (in English units) with the data.
//
// A fit's twelve values are always A, B, C, D, E, K1, K2, K3, K4, K5, Qmin, Qmax.
#pragma once
#include "dr_graph.h"
#include "editor_frame.h"

#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace flowdep {

using Reals = std::vector<double>;

constexpr int kDialog = 10096;
constexpr int kClass = 10104, kName = 10105, kCreatedBy = 10106, kDescription = 10107, kUnitType = 10142;
constexpr int kInletId = 10136, kOutletId = 10138, kElevation = 10108, kMinFlow = 10109, kMaxFlow = 10110;
constexpr int kFluidType = 10143, kDensity = 10144;
constexpr int kForwardTable = 10120, kReverseTable = 10122;
constexpr int kEnglishDp = 10128, kEnglishK = 10145, kEnglishRange = 10129;
constexpr int kMetricDp = 10130, kMetricK = 10146, kMetricRange = 10131;
constexpr int kForwardTab = 10102, kReverseTab = 10103, kEnglishTab = 10123, kMetricTab = 10124;
constexpr int kBasicTab = 10132, kDpTab = 10133, kKTab = 10147;
constexpr int kDpGraph = 10134, kKGraph = 10148;
constexpr int kSaveAs = 10006, kPrint = 10057, kSortTable = 10043, kOptions = 10135, kDefaultButton = 10149;
// The user event a table posts to its dialog after rows were deleted.
constexpr long kRowsDeleted = editor_frame::kRowsDeleted;

extern const char* const kNotApplicable;   // the K line of a compressible test fluid

// ---- entry, answer and read-back ----
// Opens the editor on the file at path, or on a new file when path is empty; true when it saved.
bool open_flowdep_editor(plat::Window* parent, const std::string& path);
// Registers the dialog's resource script, the table callback's refit and the print graphs.
void install_flowdep_editor();
// The editor run for the task the shell recorded; writes the file when the dialog ended with Save.
void dlg_flow_dep_data_Create(plat::Window* parent);
bool dlg_flow_dep_data_eh(plat::Window& win, const plat::Event& e);
void dlg_flow_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
// The twelve texts of the dialog into the basic record table_data(-99, [Record]).
void dlg_flow_dep_data_update(const std::vector<plat::FieldValue>& values);
std::vector<plat::DialogField> field_list();

// ---- title, column titles and column-2 limits ----
void setflowcomptitle(plat::Window& dialog);
void set_resis_title(plat::Window& dialog);
void set_the_text(plat::Window& dialog, const std::string& value_title, const std::string& flow_title);
void update_table_limits(plat::Window& dialog);
void reset_attrib(plat::Window& dialog, const std::string& message, double max, double min);

// ---- unit systems and the fit's geometry ----
// The twelve values in English and in Metric units; fails for another unit text or another count.
bool convert_units(const std::string& units, const Reals& values, Reals& english, Reals& metric);
// Replaces fact_r 1 to 4 (elevation, inlet, outlet, density) from the dialog's fields.
bool get_size_and_dens_data(plat::Window& dialog);
std::optional<double> str_real_default(double def, const std::string& text);
std::optional<double> get_fwd_or_rev(int table_id);

// ---- pressure drop to loss coefficient ----
bool convert_to_k_data(const std::string& units, const Reals& dp_points, Reals& k_points);
bool convert_to_english_data(const Reals& metric_points, Reals& english_points);
bool convert_to_k_data_inner(const std::string& units, const Reals& english_points, double ref_d4, double other_d4,
                             double density, double z, Reals& k_points);
bool pick_list(const std::string& fluid_type, const Reals& first, const Reals& second, Reals& chosen);
bool convert_rev(const std::string& fluid_type, const Reals& forward, Reals& reverse);

// ---- selectors ----
void set_tab_state(plat::Window& window, const std::string& fluid_type);
bool set_eq_tab(plat::Window& dialog, const std::string& units);
std::string pick_eq_str(const std::string& text);
void retractallabove10();

// ---- refit and equation texts ----
void update_flow_eq_and_text(plat::Window& table_win, int table_id);
bool write_to_both_eq_fields(plat::Window& dialog, const std::string& units, const std::string& label,
                             const Reals& values);
bool writethefields(plat::Window& dialog, const std::string& label, const Reals& english, const Reals& metric);
std::string get_sign(double value);
bool get_eq_label(const std::string& label, std::string& english_unit, std::string& metric_unit);
// Blanks the six lines and clears both graph surfaces.
void clear_equations_and_graphs(plat::Window& dialog);

// ---- graphs ----
bool draw_the_right_graph(plat::Window& dialog, int graph_tab, int table_id, const std::string& label,
                          const std::string& units, const Reals& dp_values, const Reals& k_values,
                          const Reals& points);
bool draw_fd_graph_pr(plat::Window* dialog, const dr_graph::GraphWin& window, int graph_kind, int table_id,
                      const Reals& values, const Reals& points, const std::string& units);
std::string get_x_axis_name_and_units(const std::string& units);
std::string get_y_axis_name_and_units(int equation_type, const std::string& label, const std::string& units);
std::string get_direction(int table_id);
std::string getcompname(plat::Window* control);
// The graph a surface shows, drawn again after the surface painted its ground; forget at a start.
void redraw_shown_graph(plat::Window& surface);
void forget_shown_graphs();

// ---- fits for printing ----
void calc_w_coefs_pr(plat::Window& dialog);
int assert_w_coef_facts(int n, const Reals& values);
void assert_w_data_avail(double count, const std::string& index_text);

// ---- the save refit ----
// Fits both tables and stores fact_r 11 to 24 in English units; false when the forward values
// could not be stored in this attempt.
bool save_refit(plat::Window& dialog);

// ---- helpers ----
std::string control_text(plat::Window& dialog, int id);
// The complete rows of a table (last complete row first) and their number.
void table_rows(plat::Window& table_win, Reals& rows, double& count);
// The table of the selected Forward or Reverse tab (the forward table when none is recorded).
int current_table();

}  // namespace flowdep
