// The operations the parameter- and size-dependent editors both offer under their own module
// names: each is the shared resistance-curve editor's operation with the module's kind. Included
// inside the module's namespace, after it declares `module_kind()`.
// (No #pragma once: each module includes it once, into its own namespace.)

inline bool make_resis_type(int button, std::string& k, std::string& cv, std::string& ld) {
    return resdep::make_resis_type(module_kind(), button, k, cv, ld);
}
inline std::string get_resis_name(int radio) { return resdep::get_resis_name(module_kind(), radio); }
inline bool set_resis_title(plat::Window& dlg, int radio) { return resdep::set_resis_title(module_kind(), dlg, radio); }
inline void set_the_text(plat::Window& dlg, const std::string& text) { resdep::set_the_text(module_kind(), dlg, text); }
inline std::string get_x_axis_name_and_units(const std::string& unit) {
    return resdep::get_x_axis_name_and_units(module_kind(), unit);
}
inline std::string get_direction(int table) { return resdep::get_direction(module_kind(), table); }
inline void convert_units(const std::string& kind, const std::string& units, const Reals& coefs, Reals& english,
                          Reals& metric) {
    resdep::convert_units(module_kind(), kind, units, coefs, english, metric);
}
inline bool write_to_eq_fields(plat::Window& dlg, int radio, const std::string& unit, const std::string& name,
                               const Reals& coefs) {
    return resdep::write_to_eq_fields(module_kind(), dlg, radio, unit, name, coefs);
}
inline bool writethefields(plat::Window& dlg, const std::string& name, const Reals& english, const Reals& metric) {
    return resdep::writethefields(module_kind(), dlg, name, english, metric);
}
inline void update_eq_txt(plat::Window& dlg, int radio) { resdep::update_eq_txt(module_kind(), dlg, radio); }
inline bool update_table_limits(plat::Window& dlg, int radio) {
    return resdep::update_table_limits(module_kind(), dlg, radio);
}
inline void reset_attrib(plat::Window& dlg, const std::string& message, double max, double min) {
    resdep::reset_attrib(module_kind(), dlg, message, max, min);
}
inline bool set_eq_tab(plat::Window& dlg, const std::string& unit) { return resdep::set_eq_tab(module_kind(), dlg, unit); }
inline void check_cv_setting(plat::Window& dlg) { resdep::check_cv_setting(module_kind(), dlg); }

// The same for both kinds.
using resdep::get_eq_label;
using resdep::get_sign;
using resdep::get_y_axis_name_and_units;
using resdep::getcompname;
using resdep::replace_units;
using resdep::update_eq;
