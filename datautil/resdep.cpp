// The resistance-curve editors' small operations: their kinds, the names and captions of the
// resistance and the axes, the unit conversion of a fitted curve, the equation texts and the
// table limits, the Cv rules, and the reverse-flow coefficients of the parameter-dependent editor.
#include "resdep.h"

#include "CORE/gen_util.h"
#include "customctrl.h"
#include "datahandling.h"
#include "rules_db.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <cmath>
#include <cstdio>

namespace resdep {

namespace {

std::string format(const char* f, double a, double b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

std::string text_of(plat::Window& dlg, int id) {
    plat::Window* w = dlg.find_child(id);
    return w ? w->text() : std::string();
}

void enable(plat::Window& dlg, int id, bool on) {
    if (plat::Window* w = dlg.find_child(id)) w->enable(on);
}

bool english(const Kind& k) { return customctrl::has_current_criteria(k.unit_list, "English"); }

plat::TableEditor* table_of(plat::Window& dlg, int id) {
    plat::Window* w = dlg.find_child(id);
    return w ? plat::TableEditor::of(*w) : nullptr;
}

// Changes the range check of one column of both tables, keeping its other properties.
void set_column_limits(const Kind& k, plat::Window& dlg, int col, double min, double max, const std::string& text) {
    for (int id : {k.fwd_table, k.rev_table})
        if (plat::TableEditor* t = table_of(dlg, id)) {
            plat::Column c = t->column(col);
            c.has_min = c.has_max = true;
            c.min = min;
            c.max = max;
            c.validation_text = text;
            t->set_column(col, c);
        }
}

}  // namespace

double cv_factor() { return 4.402867288 / 14.5037743987; }

const Kind& size_kind() {
    static const Kind k = [] {
        Kind s;
        s.letter = "S";
        s.size = true;
        s.dialog = 10237;
        s.caption = "Size Dependent Component Data";
        s.new_file = "New Size Dependent File";
        s.k = 10248, s.cv = 10249, s.ld = 10250;
        s.unit_list = 10252;
        s.fwd_table = 10269, s.rev_table = 10271;
        s.flow_group = 0;
        s.english_tab = 10272, s.metric_tab = 10273;
        s.eq_english = 10277, s.range_english = 10278, s.eq_metric = 10279, s.range_metric = 10280;
        s.graph = 10283, s.options = 10284;
        s.class_field = 10245, s.name_field = 10246, s.created_by = 10247, s.description = 10251;
        s.min_field = 10254, s.max_field = 10255, s.elevation = 10253;
        s.range_english_format = "Curve Valid From d= %9g to d= %9g (in)";
        s.range_metric_format = "Curve Valid From d= %9g to d= %9g (cm)";
        s.item_type = 'S';
        s.error_title = "SIZE DEPENDENT COMPONENT ERROR(S)";
        s.save_as_error_title = "SIZE DEPENDENT COMPONENT DATA ERROR(S)";
        s.dummy_file = "Dummy.lsd";
        return s;
    }();
    return k;
}

const Kind& parm_kind() {
    static const Kind k = [] {
        Kind t;
        t.letter = "T";
        t.size = false;
        t.dialog = 10150;
        t.caption = "Parameter Dependent Component Data";
        t.new_file = "New Parm Dependent File";
        t.k = 10161, t.cv = 10162, t.ld = 10163;
        t.unit_list = 10205;
        t.fwd_table = 10181, t.rev_table = 10183;
        t.flow_group = 3;
        t.english_tab = 10184, t.metric_tab = 10185;
        t.eq_english = 10189, t.range_english = 10190, t.eq_metric = 10191, t.range_metric = 10192;
        t.graph = 10195, t.options = 10196;
        t.class_field = 10158, t.name_field = 10159, t.created_by = 10160, t.description = 10164;
        t.min_field = 10166, t.max_field = 10167, t.elevation = 10165;
        t.inlet = 10197, t.outlet = 10199;
        t.parm_description = 10201, t.parm_units = 10204;
        t.range_english_format = "Curve Valid From P= %9g to P= %9g";
        t.range_metric_format = "Curve Valid From P= %9g to P= %9g";
        t.item_type = 'T';
        t.error_title = "PARAMETER DEPENDENT COMPONENT ERROR(S)";
        t.save_as_error_title = "PARAMETER DEPENDENT COMPONENT DATA ERROR(S)";
        t.dummy_file = "Dummy.lpd";
        return t;
    }();
    return k;
}

// ---- names, titles and captions ----

std::string get_resis_name(const Kind& k, int radio) {
    if (radio == k.k) return "K";
    if (radio == k.cv) return "Cv";
    return "L/D";
}

bool set_resis_title(const Kind& k, plat::Window& dlg, int radio) {
    std::string title;
    if (radio == k.k) title = "K";
    else if (radio == k.cv) title = english(k) ? "Cv\n(gpm/psi)" : "Cv\n(m3/hr/bar)";
    else if (radio == k.ld) title = "L/D\n(diams)";
    else return false;
    set_the_text(k, dlg, title);
    return true;
}

void set_the_text(const Kind& k, plat::Window& dlg, const std::string& text) {
    for (int id : {k.fwd_table, k.rev_table})
        if (plat::TableEditor* t = table_of(dlg, id)) t->set_column_title(2, text);
}

void set_size_titles(const Kind& k, plat::Window& dlg, const std::string& unit) {
    const std::string title = unit == "English" ? "Size\n(inches)" : "Size\n(centimeters)";
    for (int id : {k.fwd_table, k.rev_table})
        if (plat::TableEditor* t = table_of(dlg, id)) t->set_column_title(1, title);
}

void set_comp_title(const Kind& k, plat::Window& dlg) {
    std::string path;
    if (datahandling::workingfile_of(k.letter, path))
        dlg.set_text(k.caption + "  [" + plat::path_file_part(path) + "]");
    else dlg.set_text(k.caption + "  [" + k.new_file + "]");
}

std::string get_x_axis_name_and_units(const Kind& k, const std::string& unit) {
    if (!k.size) return "Parameter";
    return unit == "English" ? "Size (in)" : "Size (cm)";
}

bool get_y_axis_name_and_units(const std::string& name, const std::string& unit, std::string& caption) {
    if (name == "K") caption = "Component Resistance K";
    else if (name == "L/D") caption = "Component Resistance L/D (diams)";
    else if (name == "Cv")
        caption = unit == "English" ? "Component Resistance Cv (gpm/psi)" : "Component Resistance Cv (m3/hr/bar)";
    else return false;
    return true;
}

std::string get_direction(const Kind& k, int table) {
    return table == k.fwd_table ? "Forward Flow For" : "Reverse Flow For";
}

std::string getcompname(plat::Window* name_field) {
    const std::string text = name_field ? name_field->text() : std::string();
    return text.empty() ? "New Comp" : text;
}

// ---- units ----

void convert_units(const Kind& k, const std::string& kind, const std::string& units, const Reals& c, Reals& english,
                   Reals& metric) {
    const bool cv = kind == "Cv";
    const bool from_metric = units == "Metric";
    // Each formula is evaluated left to right as written, so that both editors give the same
    // figures as the stored files of earlier saves.
    if (!k.size) {
        if (!cv) {
            english = metric = c;
            return;
        }
        const double f = cv_factor();
        if (from_metric) {
            metric = c;
            english = {c[0] * f, c[1] * f, c[2] * f, c[3] * f, c[4] * f, c[5], c[6]};
        } else {
            english = c;
            metric = {c[0] / f, c[1] / f, c[2] / f, c[3] / f, c[4] / f, c[5], c[6]};
        }
        return;
    }
    const double s = 2.54;
    if (cv) {
        const double f = cv_factor();
        if (from_metric) {
            metric = c;
            english = {c[0] * f, c[1] / s * f, c[2] / s / s * f, c[3] * s * f, c[4] * s * s * f, c[5] / s, c[6] / s};
        } else {
            english = c;
            metric = {c[0] / f, c[1] * s / f, c[2] * s * s / f, c[3] / s / f, c[4] / s / s / f, c[5] * s, c[6] * s};
        }
        return;
    }
    const double q = s * s;
    if (from_metric) {
        metric = c;
        english = {c[0], c[1] / s, c[2] / q, c[3] * s, c[4] * q, c[5] / s, c[6] / s};
    } else {
        english = c;
        metric = {c[0], c[1] * s, c[2] * q, c[3] / s, c[4] / q, c[5] * s, c[6] * s};
    }
}

// ---- equation texts and limits ----

bool write_to_eq_fields(const Kind& k, plat::Window& dlg, int radio, const std::string& unit, const std::string& name,
                        const Reals& coefs) {
    if (coefs.size() != 7) return false;
    Reals english, metric;
    convert_units(k, radio == k.cv ? "Cv" : "", unit, coefs, english, metric);
    return writethefields(k, dlg, name, english, metric);
}

namespace {

std::string equation_text(const std::string& name, const Reals& l, const std::string& label) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s = %9g %s%9g/d %s%9g/d%s %s%9g*d %s%9g*d%s %s", name.c_str(), l[0],
                  get_sign(l[1]).c_str(), l[1], get_sign(l[2]).c_str(), l[2], "\xB2", get_sign(l[3]).c_str(), l[3],
                  get_sign(l[4]).c_str(), l[4], "\xB2", label.c_str());
    return buf;
}

}  // namespace

bool writethefields(const Kind& k, plat::Window& dlg, const std::string& name, const Reals& english,
                    const Reals& metric) {
    std::string english_label, metric_label;
    if (english.size() != 7 || metric.size() != 7 || !get_eq_label(name, english_label, metric_label)) return false;
    const std::string texts[] = {equation_text(name, english, english_label),
                                 format(k.range_english_format.c_str(), english[5], english[6]),
                                 equation_text(name, metric, metric_label),
                                 format(k.range_metric_format.c_str(), metric[5], metric[6])};
    const int ids[] = {k.eq_english, k.range_english, k.eq_metric, k.range_metric};
    for (int i = 0; i < 4; ++i)
        if (plat::Window* w = dlg.find_child(ids[i])) w->set_text(texts[i]);
    for (int id : ids)
        if (plat::Window* w = dlg.find_child(id)) w->invalidate();
    return true;
}

std::string get_sign(double x) { return x >= 0 ? "+" : ""; }

bool get_eq_label(const std::string& name, std::string& english, std::string& metric) {
    if (name == "Cv") english = "(gpm/psi)", metric = "(m3/hr/bar)";
    else if (name == "L/D") english = metric = "(diameters)";
    else if (name == "K") english = metric = "";
    else return false;
    return true;
}

void update_eq_txt(const Kind& k, plat::Window& dlg, int radio) {
    const std::string name = get_resis_name(k, radio);
    if (plat::Window* w = dlg.find_child(k.eq_english)) update_eq(0, *w, name);
    if (plat::Window* w = dlg.find_child(k.eq_metric)) update_eq(1, *w, name);
}

void update_eq(int unit_index, plat::Window& text_win, const std::string& name) {
    const std::string text = text_win.text();
    if (text.empty()) return;
    const size_t at = text.find(" =");
    if (at == std::string::npos) return;
    std::string out;
    if (!replace_units(name, unit_index, name + text.substr(at), out)) return;
    text_win.set_text(out);
    text_win.invalidate();
}

bool replace_units(const std::string& name, int unit_index, const std::string& text, std::string& out) {
    std::string english, metric;
    if ((unit_index != 0 && unit_index != 1) || !get_eq_label(name, english, metric)) return false;
    const std::string& label = unit_index == 0 ? english : metric;
    const size_t open = text.find('(');
    if (open != std::string::npos) out = text.substr(0, open) + label;
    else out = remove_trailing_blanks(text) + " " + label;
    return true;
}

bool update_table_limits(const Kind& k, plat::Window& dlg, int radio) {
    std::string message;
    double min = 0, max = 0;
    if (radio == k.k) {
        message = format("K must be less than %g and greater than %g.", 1000000, 0);
        min = 0, max = 1000000;
    } else if (radio == k.cv && english(k)) {
        message = format("Cv must be greater than %g and less than %g (gpm/psi).", 0.000001, 1000000);
        min = 0.000001, max = 1000000;
    } else if (radio == k.cv) {
        message = format("Cv must be greater than %g and less than %g (m3/hr/bar).", 0.0000033, 3300000);
        min = 0.0000033, max = 3300000;
    } else if (radio == k.ld) {
        message = format("L/D must be less than %g and greater than %g. ", 100000000, 0);
        min = 0, max = 100000000;
    } else {
        return false;
    }
    reset_attrib(k, dlg, message, max, min);
    return true;
}

void reset_attrib(const Kind& k, plat::Window& dlg, const std::string& message, double max, double min) {
    set_column_limits(k, dlg, 2, min, max, message);
    if (k.size) update_diam_limits(k, dlg);
}

void update_diam_limits(const Kind& k, plat::Window& dlg) {
    if (english(k))
        set_column_limits(k, dlg, 1, 0.001, 200,
                          format("Size (diam) must be greater than %g and less than %g inches.", 0.001, 200));
    else
        set_column_limits(k, dlg, 1, 0.00254, 508,
                          format("Size (diam) must be greater than %g and less than %g cm.", 0.00254, 508));
}

bool set_eq_tab(const Kind& k, plat::Window& dlg, const std::string& unit) {
    int tab = 0;
    if (unit == "English") tab = k.english_tab;
    else if (unit == "Metric") tab = k.metric_tab;
    else return false;
    plat::Window* w = dlg.find_child(tab);
    if (!w) return false;
    plat::Event e;
    e.kind = plat::EventKind::MouseDown;
    e.pt = {0, 0};
    e.button = 0;
    w->send(e);
    return true;
}

void hidemetrictab(const Kind& k, plat::Window& dlg, int radio) {
    const bool cv = radio == k.cv;
    for (int id : {k.metric_tab, k.english_tab})
        if (plat::Window* w = dlg.find_child(id)) {
            w->show(cv);
            w->enable(cv);
        }
}

// ---- Cv, size and elevation ----

bool no_elev(const std::string& elevation) {
    if (elevation.empty()) return true;
    double v = 0;
    return str_to_real(elevation, v) && v == 0;
}

bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation) {
    const bool level = no_elev(elevation);
    if (outlet.empty() && level) return false;
    double in = 0, out = 0;
    if (str_to_real(inlet, in) && str_to_real(outlet, out) && in == out && level) return false;
    return true;
}

bool has_elevation(const std::string& elevation) {
    double v = 0;
    return str_to_real(elevation, v) && std::fabs(v) > 0;
}

void check_cv_setting(const Kind& k, plat::Window& dlg) {
    int on = 0;
    if (find_checked(dlg, {k.k, k.cv, k.ld}, on) && on != k.cv) return;
    if (k.size) {
        if (!has_elevation(text_of(dlg, k.elevation))) return;
        plat::message_box(&dlg,
                          "Components With Resistance Specified As Cv Cannot Have Elevation Change.\n"
                          "If You Save This File, Any Elevation Change Information Will Not Be Saved.",
                          "Save Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
        enable(dlg, k.elevation, false);
        return;
    }
    if (!not_same_size_or_elev(text_of(dlg, k.inlet), text_of(dlg, k.outlet), text_of(dlg, k.elevation))) return;
    plat::message_box(&dlg,
                      "Components With Resistance Specified As Cv Cannot Have Elevation Or Size Change.\n"
                      "If You Save This File, Any Change Of Diameter Or Elevation Will Not Be Saved.",
                      "Save Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
    enable(dlg, k.outlet, false);
    enable(dlg, k.elevation, false);
}

void writecvfact(const std::string& name) {
    rules_db::remove_facts("Cv");
    if (name == "Cv") rules_db::add_fact("Cv", "X");
}

// ---- reverse coefficients ----

Reals convert_rev(plat::Window& dlg, const std::string& name, const Reals& coefs) {
    if (name != "K" && name != "L/D") return coefs;
    double din = 0, dout = 0;
    if (!convert_sizes(text_of(dlg, parm_kind().inlet), text_of(dlg, parm_kind().outlet), din, dout)) return coefs;
    if (din == dout) return coefs;
    Reals out;
    return convert_rev_inner(name, din, dout, coefs, out) ? out : coefs;
}

bool convert_sizes(const std::string& inlet, const std::string& outlet, double& din, double& dout) {
    if (!str_to_real(inlet, din)) return false;
    if (outlet.empty()) {
        dout = din;
        return true;
    }
    return str_to_real(outlet, dout);
}

bool convert_rev_inner(const std::string& name, double din, double dout, const Reals& coefs, Reals& out) {
    if (name != "K" && name != "L/D") return false;
    double f = get_fric_ratio(name, din, dout);
    for (int i = 0; i < 4; ++i) f = f * dout / din;
    out.clear();
    for (double c : coefs) out.push_back(c * f);
    return true;
}

double get_fric_ratio(const std::string& name, double din, double dout) {
    if (name != "L/D") return 1.0;
    // Fully turbulent friction in a pipe of roughness 0.0018 (in the diameters' unit): the ratio
    // of the factors at the two diameters; the base of the logarithm cancels.
    const double c = 0.0018 / 3.7;
    const double lout = std::log10(c / dout);
    const double lin = std::log10(c / din);
    return ((lout / lin) * lout) / lin;
}

}  // namespace resdep
