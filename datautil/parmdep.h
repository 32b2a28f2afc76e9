// The Parameter Dependent Component Data editor (module PARMDEP): the dialog of one
// parameter-dependent component file, whose resistance (K, Cv or L/D) is a curve of a parameter
// in the user's own units. It is the shared resistance-curve editor (resdep) with the
// parameter-dependent controls, texts and rules, among them the reverse-flow curve derived from
// the inlet and outlet diameters.
#pragma once
#include "resdep.h"

namespace parmdep {

using Reals = resdep::Reals;

constexpr int kDialog = 10150;
constexpr int kClass = 10158, kName = 10159, kCreatedBy = 10160, kDescription = 10164;
constexpr int kK = 10161, kCv = 10162, kLD = 10163, kUnitType = 10205;
constexpr int kElevation = 10165, kMin = 10166, kMax = 10167, kInlet = 10197, kOutlet = 10199;
constexpr int kParmDescription = 10201, kParmUnits = 10204;
constexpr int kForward = 10181, kReverse = 10183, kGraph = 10195, kOptions = 10196;
constexpr int kEnglishTab = 10184, kMetricTab = 10185;
constexpr int kEnglishEquation = 10189, kEnglishRange = 10190, kMetricEquation = 10191, kMetricRange = 10192;

// Opens the editor on the file at path (empty: a new file); true when it saved the file.
bool open_parm_dep_editor(plat::Window* parent, const std::string& path);
bool dlg_parm_dep_data_eh(plat::Window& win, const plat::Event& e);
void dlg_parm_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
bool dlg_parm_dep_data_update(const std::vector<plat::FieldValue>& values);
bool make_resis_type(int button, std::string& k, std::string& cv, std::string& ld);

std::string get_resis_name(int radio);
bool set_resis_title(plat::Window& dlg, int radio);
void set_the_text(plat::Window& dlg, const std::string& text);
void setparmcomptitle(plat::Window& dlg);
std::string get_x_axis_name_and_units(const std::string& unit);
bool get_y_axis_name_and_units(const std::string& name, const std::string& unit, std::string& caption);
std::string get_direction(int table);
std::string getcompname(plat::Window* name_field);

void convert_units(const std::string& kind, const std::string& units, const Reals& coefs, Reals& english,
                   Reals& metric);
bool write_to_eq_fields(plat::Window& dlg, int radio, const std::string& unit, const std::string& name,
                        const Reals& coefs);
bool writethefields(plat::Window& dlg, const std::string& name, const Reals& english, const Reals& metric);
std::string get_sign(double x);
bool get_eq_label(const std::string& name, std::string& english, std::string& metric);
void update_eq_txt(plat::Window& dlg, int radio);
void update_eq(int unit_index, plat::Window& text_win, const std::string& name);
bool replace_units(const std::string& name, int unit_index, const std::string& text, std::string& out);
bool update_table_limits(plat::Window& dlg, int radio);
void reset_attrib(plat::Window& dlg, const std::string& message, double max, double min);
bool set_eq_tab(plat::Window& dlg, const std::string& unit);
void hidemetrictab(plat::Window& dlg, int radio);

bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation);
bool no_elev(const std::string& elevation);
void check_cv_setting(plat::Window& dlg);
// The outlet ID and elevation a Cv component stores: none.
void correct_size_and_elev(int selected, const std::string& outlet, std::string& outlet_out,
                           const std::string& elevation, std::string& elevation_out);

Reals convert_rev(plat::Window& dlg, const std::string& name, const Reals& coefs);
bool convert_sizes(const std::string& inlet, const std::string& outlet, double& din, double& dout);
bool convert_rev_inner(const std::string& name, double din, double dout, const Reals& coefs, Reals& out);
double get_fric_ratio(const std::string& name, double din, double dout);

void calc_p_coefs_pr(plat::Window& dlg);

}  // namespace parmdep

// The entries other parts of the utility call.
void dlg_parm_dep_data_Create(plat::Window* parent);
void update_parm_eq_and_text(plat::Window& table, int table_id);
bool draw_pd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit);
