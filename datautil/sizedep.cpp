// The size-dependent editor's operations: the shared resistance-curve editor with the
// size-dependent kind.
#include "sizedep.h"

namespace sizedep {

namespace {
const resdep::Kind& K() { return resdep::size_kind(); }
}  // namespace

bool open_size_dep_editor(plat::Window* parent, const std::string& path) { return resdep::open_editor(K(), parent, path); }
bool dlg_size_dep_data_eh(plat::Window& win, const plat::Event& e) { return resdep::handle_event(K(), win, e); }
void dlg_size_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    resdep::handle_answer(K(), answer, values);
}
bool dlg_size_dep_data_update(const std::vector<plat::FieldValue>& values) { return resdep::update(K(), values); }
bool make_resis_type(int button, std::string& k, std::string& cv, std::string& ld) {
    return resdep::make_resis_type(K(), button, k, cv, ld);
}

std::string get_resis_name(int radio) { return resdep::get_resis_name(K(), radio); }
bool set_resis_title(plat::Window& dlg, int radio) { return resdep::set_resis_title(K(), dlg, radio); }
void set_the_text(plat::Window& dlg, const std::string& text) { resdep::set_the_text(K(), dlg, text); }
void set_size_titles(plat::Window& dlg, const std::string& unit) { resdep::set_size_titles(K(), dlg, unit); }
void setsizecomptitle(plat::Window& dlg) { resdep::set_comp_title(K(), dlg); }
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
void update_diam_limits(plat::Window& dlg) { resdep::update_diam_limits(K(), dlg); }
bool set_eq_tab(plat::Window& dlg, const std::string& unit) { return resdep::set_eq_tab(K(), dlg, unit); }

void check_cv_setting(plat::Window& dlg) { resdep::check_cv_setting(K(), dlg); }
std::string correct_elev(int selected, const std::string& elevation) { return selected == kCv ? std::string() : elevation; }
void writecvfact(const std::string& name) { resdep::writecvfact(name); }

void calc_s_coefs_pr(plat::Window& dlg) { resdep::calc_coefs_pr(K(), dlg); }

}  // namespace sizedep

void dlg_size_dep_data_Create(plat::Window* parent) { resdep::run(resdep::size_kind(), parent); }

void update_eq_and_text(plat::Window& table, int) { resdep::refit(resdep::size_kind(), table); }

bool draw_sd_graph_pr(plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const resdep::Reals& coefs,
                      const resdep::Reals& points, const std::string& unit) {
    return resdep::draw_graph_pr(resdep::size_kind(), dlg, draw, table, coefs, points, unit);
}
