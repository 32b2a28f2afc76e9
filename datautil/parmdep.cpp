// The parameter-dependent editor's operations: the shared resistance-curve editor with the
// parameter-dependent kind.
#include "parmdep.h"

namespace parmdep {

namespace {
const resdep::Kind& K() { return resdep::parm_kind(); }
}  // namespace

bool open_parm_dep_editor(plat::Window* parent, const std::string& path) { return resdep::open_editor(K(), parent, path); }
bool dlg_parm_dep_data_eh(plat::Window& win, const plat::Event& e) { return resdep::handle_event(K(), win, e); }
void dlg_parm_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    resdep::handle_answer(K(), answer, values);
}
bool dlg_parm_dep_data_update(const std::vector<plat::FieldValue>& values) { return resdep::update(K(), values); }
bool make_resis_type(int button, std::string& k, std::string& cv, std::string& ld) {
    return resdep::make_resis_type(K(), button, k, cv, ld);
}

std::string get_resis_name(int radio) { return resdep::get_resis_name(K(), radio); }
bool set_resis_title(plat::Window& dlg, int radio) { return resdep::set_resis_title(K(), dlg, radio); }
void set_the_text(plat::Window& dlg, const std::string& text) { resdep::set_the_text(K(), dlg, text); }
void setparmcomptitle(plat::Window& dlg) { resdep::set_comp_title(K(), dlg); }
std::string get_x_axis_name_and_units(const std::string& unit) { return resdep::get_x_axis_name_and_units(K(), unit); }
bool get_y_axis_name_and_units(const std::string& name, const std::string& unit, std::string& caption) {
    return resdep::get_y_axis_name_and_units(name, unit, caption);
}
std::string get_direction(int table) { return resdep::get_direction(K(), table); }
std::string getcompname(plat::Window* name_field) { return resdep::getcompname(name_field); }

void convert_units(const std::string& kind, const std::string& units, const Reals& coefs, Reals& english,
                   Reals& metric) {
    resdep::convert_units(K(), kind, units, coefs, english, metric);
}
bool write_to_eq_fields(plat::Window& dlg, int radio, const std::string& unit, const std::string& name,
                        const Reals& coefs) {
    return resdep::write_to_eq_fields(K(), dlg, radio, unit, name, coefs);
}
bool writethefields(plat::Window& dlg, const std::string& name, const Reals& english, const Reals& metric) {
    return resdep::writethefields(K(), dlg, name, english, metric);
}
std::string get_sign(double x) { return resdep::get_sign(x); }
bool get_eq_label(const std::string& name, std::string& english, std::string& metric) {
    return resdep::get_eq_label(name, english, metric);
}
void update_eq_txt(plat::Window& dlg, int radio) { resdep::update_eq_txt(K(), dlg, radio); }
void update_eq(int unit_index, plat::Window& text_win, const std::string& name) {
    resdep::update_eq(unit_index, text_win, name);
}
bool replace_units(const std::string& name, int unit_index, const std::string& text, std::string& out) {
    return resdep::replace_units(name, unit_index, text, out);
}
bool update_table_limits(plat::Window& dlg, int radio) { return resdep::update_table_limits(K(), dlg, radio); }
void reset_attrib(plat::Window& dlg, const std::string& message, double max, double min) {
    resdep::reset_attrib(K(), dlg, message, max, min);
}
bool set_eq_tab(plat::Window& dlg, const std::string& unit) { return resdep::set_eq_tab(K(), dlg, unit); }
void hidemetrictab(plat::Window& dlg, int radio) { resdep::hidemetrictab(K(), dlg, radio); }

bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation) {
    return resdep::not_same_size_or_elev(inlet, outlet, elevation);
}
bool no_elev(const std::string& elevation) { return resdep::no_elev(elevation); }
void check_cv_setting(plat::Window& dlg) { resdep::check_cv_setting(K(), dlg); }
void correct_size_and_elev(int selected, const std::string& outlet, std::string& outlet_out,
                           const std::string& elevation, std::string& elevation_out) {
    outlet_out = selected == kCv ? std::string() : outlet;
    elevation_out = selected == kCv ? std::string() : elevation;
}

Reals convert_rev(plat::Window& dlg, const std::string& name, const Reals& coefs) {
    return resdep::convert_rev(dlg, name, coefs);
}
bool convert_sizes(const std::string& inlet, const std::string& outlet, double& din, double& dout) {
    return resdep::convert_sizes(inlet, outlet, din, dout);
}
bool convert_rev_inner(const std::string& name, double din, double dout, const Reals& coefs, Reals& out) {
    return resdep::convert_rev_inner(name, din, dout, coefs, out);
}
double get_fric_ratio(const std::string& name, double din, double dout) {
    return resdep::get_fric_ratio(name, din, dout);
}

void calc_p_coefs_pr(plat::Window& dlg) { resdep::calc_coefs_pr(K(), dlg); }

}  // namespace parmdep

void dlg_parm_dep_data_Create(plat::Window* parent) { resdep::run(resdep::parm_kind(), parent); }

void update_parm_eq_and_text(plat::Window& table, int) { resdep::refit(resdep::parm_kind(), table); }

bool draw_pd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit) {
    return resdep::draw_graph_pr(resdep::parm_kind(), dlg, draw, table, coefs, points, unit);
}
