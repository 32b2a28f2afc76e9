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

void setparmcomptitle(plat::Window& dlg);
void hidemetrictab(plat::Window& dlg, int radio);

using resdep::no_elev;
using resdep::not_same_size_or_elev;
// The outlet ID and elevation a Cv component stores: none.
void correct_size_and_elev(int selected, const std::string& outlet, std::string& outlet_out,
                           const std::string& elevation, std::string& elevation_out);

// The reverse-flow curve derived from the inlet and outlet diameters.
using resdep::convert_rev;
using resdep::convert_rev_inner;
using resdep::convert_sizes;
using resdep::get_fric_ratio;

void calc_p_coefs_pr(plat::Window& dlg);

// The shared editor's kind for this module, and the operations both modules offer with it.
inline const resdep::Kind& module_kind() { return resdep::parm_kind(); }
#include "resdep_module.h"

}  // namespace parmdep

// The entries other parts of the utility call.
void dlg_parm_dep_data_Create(plat::Window* parent);
void update_parm_eq_and_text(plat::Window& table, int table_id);
bool draw_pd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit);
