// The size-dependent editor's operations of its own; those it shares with the parameter-dependent
// editor are in resdep_module.h.
#include "sizedep.h"

namespace sizedep {

bool open_size_dep_editor(plat::Window* parent, const std::string& path) {
    return resdep::open_editor(module_kind(), parent, path);
}
bool dlg_size_dep_data_eh(plat::Window& win, const plat::Event& e) { return resdep::handle_event(module_kind(), win, e); }
void dlg_size_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    resdep::handle_answer(module_kind(), answer, values);
}
bool dlg_size_dep_data_update(const std::vector<plat::FieldValue>& values) { return resdep::update(module_kind(), values); }

void set_size_titles(plat::Window& dlg, const std::string& unit) { resdep::set_size_titles(module_kind(), dlg, unit); }
void setsizecomptitle(plat::Window& dlg) { resdep::set_comp_title(module_kind(), dlg); }
void update_diam_limits(plat::Window& dlg) { resdep::update_diam_limits(module_kind(), dlg); }

std::string correct_elev(int selected, const std::string& elevation) { return selected == kCv ? std::string() : elevation; }

void calc_s_coefs_pr(plat::Window& dlg) { resdep::calc_coefs_pr(module_kind(), dlg); }

}  // namespace sizedep

void dlg_size_dep_data_Create(plat::Window* parent) { resdep::run(resdep::size_kind(), parent); }

void update_eq_and_text(plat::Window& table, int) { resdep::refit(resdep::size_kind(), table); }

bool draw_sd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit) {
    return resdep::draw_graph_pr(resdep::size_kind(), dlg, draw, table, coefs, points, unit);
}
