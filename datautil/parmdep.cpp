// The parameter-dependent editor's operations of its own; those it shares with the size-dependent
// editor are in resdep_module.h.
#include "parmdep.h"

namespace parmdep {

bool open_parm_dep_editor(plat::Window* parent, const std::string& path) {
    return resdep::open_editor(module_kind(), parent, path);
}
bool dlg_parm_dep_data_eh(plat::Window& win, const plat::Event& e) { return resdep::handle_event(module_kind(), win, e); }
void dlg_parm_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    resdep::handle_answer(module_kind(), answer, values);
}
bool dlg_parm_dep_data_update(const std::vector<plat::FieldValue>& values) { return resdep::update(module_kind(), values); }

void setparmcomptitle(plat::Window& dlg) { resdep::set_comp_title(module_kind(), dlg); }
void hidemetrictab(plat::Window& dlg, int radio) { resdep::hidemetrictab(module_kind(), dlg, radio); }

void correct_size_and_elev(int selected, const std::string& outlet, std::string& outlet_out,
                           const std::string& elevation, std::string& elevation_out) {
    outlet_out = selected == kCv ? std::string() : outlet;
    elevation_out = selected == kCv ? std::string() : elevation;
}

void calc_p_coefs_pr(plat::Window& dlg) { resdep::calc_coefs_pr(module_kind(), dlg); }

}  // namespace parmdep

void dlg_parm_dep_data_Create(plat::Window* parent) { resdep::run(resdep::parm_kind(), parent); }

void update_parm_eq_and_text(plat::Window& table, int) { resdep::refit(resdep::parm_kind(), table); }

bool draw_pd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit) {
    return resdep::draw_graph_pr(resdep::parm_kind(), dlg, draw, table, coefs, points, unit);
}
