// The Size Dependent Component Data editor (module SIZEDEP): the dialog of one size-dependent
// component file, whose resistance (K, Cv or L/D) is a curve of the size. It is the shared
// resistance-curve editor (resdep) with the size-dependent controls, texts and rules.
#pragma once
#include "resdep.h"

namespace sizedep {

using Reals = resdep::Reals;

constexpr int kDialog = 10237;
constexpr int kClass = 10245, kName = 10246, kCreatedBy = 10247, kDescription = 10251;
constexpr int kK = 10248, kCv = 10249, kLD = 10250, kUnitType = 10252;
constexpr int kElevation = 10253, kMin = 10254, kMax = 10255;
constexpr int kForward = 10269, kReverse = 10271, kGraph = 10283, kOptions = 10284;
constexpr int kEnglishEquation = 10277, kEnglishRange = 10278, kMetricEquation = 10279, kMetricRange = 10280;

// Opens the editor on the file at path (empty: a new file); true when it saved the file.
bool open_size_dep_editor(plat::Window* parent, const std::string& path);
bool dlg_size_dep_data_eh(plat::Window& win, const plat::Event& e);
void dlg_size_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
bool dlg_size_dep_data_update(const std::vector<plat::FieldValue>& values);

void set_size_titles(plat::Window& dlg, const std::string& unit);
void setsizecomptitle(plat::Window& dlg);
void update_diam_limits(plat::Window& dlg);

// The elevation a Cv component stores: none.
std::string correct_elev(int selected, const std::string& elevation);
// The Cv flag the size-dependent fit reads: up for "Cv", down for any other name.
using resdep::writecvfact;

void calc_s_coefs_pr(plat::Window& dlg);

// The shared editor's kind for this module, and the operations both modules offer with it.
inline const resdep::Kind& module_kind() { return resdep::size_kind(); }
#include "resdep_module.h"

}  // namespace sizedep

// The entries other parts of the utility call.
void dlg_size_dep_data_Create(plat::Window* parent);
void update_eq_and_text(plat::Window& table, int table_id);
bool draw_sd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit);
