// The Pump Data editor (module PUMPS): the dialog of one pump file, its event rules with the save,
// Save As and print flows, the refit of the head curve with its equation texts and graph, the
// print fit and print graph, and the faces of the three pump types and two unit systems.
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
}  // namespace plat

namespace pumps {

using Reals = std::vector<double>;

constexpr int kDialog = 10005;
constexpr int kPumpClass = 10012, kPumpName = 10013, kCreatedBy = 10014, kDescription = 10015;
constexpr int kElevation = 10016, kMinFlow = 10017, kMaxFlow = 10018, kInletId = 10044, kOutletId = 10046;
constexpr int kUnitType = 10049, kPumpType = 10050, kPdFlow = 10052, kPdPressure = 10053;
constexpr int kTable = 10028, kGraph = 10041, kOptions = 10042, kSortTable = 10043, kSaveAs = 10006, kPrint = 10057;
constexpr int kEnglishEquation = 10035, kEnglishRange = 10036, kMetricEquation = 10037, kMetricRange = 10038;
// The user event a table posts to its dialog after rows were deleted.
constexpr long kRowsDeleted = editor_frame::kRowsDeleted;

// ---- the entries ----
// Opens the Pump Data editor for the pump file at path (a full Windows or host path), or for a
// new pump file when path is empty, and returns when it closed: true when it saved the file (the
// caller then renews the change marker). A file that cannot be read is reported and not edited.
bool open_pump_editor(plat::Window* parent, const std::string& path);
// Registers the resource script of the dialog (once).
void register_pump_resources();
// Puts the editor's refit into the table callback and its print graph into the report's entries.
void install_pump_editor();
// The editor run for the task the shell recorded in the data store (act_type, working file and
// loaded data); writes the file when the dialog ended with Save.
void dlg_pump_data_Create(plat::Window* parent);

// ---- dialog answer and read-back ----
void dlg_pump_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
// The 13 fields of a value list into the basic record table_data(-99, [Record]).
void dlg_pump_data_update(const std::vector<plat::FieldValue>& values);
// The field list handed to the dialog package.
std::vector<plat::DialogField> field_list();

// ---- event rules ----
bool dlg_pump_data_eh(plat::Window& win, const plat::Event& e);

// ---- refit and equation texts ----
void update_pmp_eq_and_text(plat::Window& table_win, int table_id);
// The graph of the last refit drawn again on the graph panel after the panel painted its ground;
// forget_shown_graph at the start of a dialog.
void redraw_shown_graph(plat::Window& graph);
void forget_shown_graph();
bool write_to_pmp_eq_fields(plat::Window& dialog, const std::string& unit_type, const Reals& fit);
bool writethefields(plat::Window& dialog, const Reals& english, const Reals& metric);
std::string get_sign(double x);
struct EqLabels {
    std::string symbol, english_head, english_flow, metric_head, metric_flow;
};
EqLabels get_eq_labels(const std::string& pump_type);
// The fit list in English units; the pump type decides the factors (a blower's pressure and
// flow, a pump's head and flow). Fails unless the list holds six values.
bool convert_if_needed(const std::string& unit_type, const Reals& fit, Reals& english);
bool convert_if_needed(const std::string& unit_type, const Reals& fit, Reals& english, const std::string& pump_type);

// ---- graph captions, print fit and print graph ----
std::string get_x_axis_name_and_units(const std::string& unit_type);
std::string get_y_axis_name_and_units(const std::string& unit_type);
std::string getcompname(plat::Window* name_control);
bool pick_head_title(const std::string& pump_type, const std::string& unit_type, std::string& head_title,
                     std::string& flow_title);
void setpmptitle(plat::Window& dialog);
void calc_coefs_pr(plat::Window& dialog);
bool draw_pmp_graph_pr(plat::Window* dialog, const dr_graph::GraphWin& draw, int ctl, const Reals& fit,
                       const Reals& points, const std::string& unit_type);

// ---- pump-type and unit-system faces ----
bool set_pump_type(plat::Window& dialog, const std::string& pump_type);
bool change_title_text(plat::Window& dialog, const std::string& unit_type, const std::string& pump_type);
// The curve in both unit systems; fails unless the fit holds six values and the unit type is
// "English" or "Metric". The pump type is read from the editor's choice unless given.
bool convert_units(const std::string& unit_type, const Reals& fit, Reals& english, Reals& metric);
bool convert_units(const std::string& unit_type, const Reals& fit, Reals& english, Reals& metric,
                   const std::string& pump_type);
std::string pick_english_flow_units(const std::string& pump_type);

// ---- store accessors ----
std::optional<std::string> current_criteria(int ctl);
bool act_type(const std::string& mode);
// The rows of the point table as the fit takes them: flow and head of each complete row, the
// last complete row first, and their number.
void table_points(plat::Window& table_win, Reals& points, double& count);
// The text of a control of the dialog (empty when it has none of that id).
std::string control_text(plat::Window& dialog, int id);
// The fact's one value, replacing what it held.
void replace_fact(const std::string& name, const std::string& text);

}  // namespace pumps
