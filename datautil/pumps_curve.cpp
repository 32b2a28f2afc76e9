// The pump editor's head curve: the refit after every change the fit depends on, the equation
// and range texts in both unit systems, the conversion of a curve between the unit systems, the
// graph captions, the print fit and print graph, and the window title.
#include "pumps.h"

#include "CORE/gen_util.h"
#include "REPORTS/graphic_reports.h"
#include "customctrl.h"
#include "datahandling.h"
#include "graphs.h"
#include "pu_coef.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/winpath.h"
#include "platform/winui_table.h"

#include <cstdio>

namespace pumps {

namespace {

// Feet per metre and US gallons per minute per cubic metre per hour: a pump's head and flow.
constexpr double kFeetPerMetre = 3.280839895;
constexpr double kGpmPerM3h = 4.402867288;
// Psi per bar and cubic feet per minute per cubic metre per hour: a blower's pressure and flow.
constexpr double kPsiPerBar = 14.5037743987;
constexpr double kCfmPerM3h = 35.3146667 / 60;

const std::string kBlower = "Blower/Compressor";

// The graph the panel shows now, drawn again whenever the panel repaints (it paints its plain
// ground first, as when the graph page is shown).
struct ShownGraph {
    bool shown = false;
    Reals points, fit;
    std::string unit;
};
ShownGraph g_shown;



std::string pump_type_now() { return customctrl::current_criteria(kPumpType).value_or(""); }

// The captions of the pump graph and its title, as the screen and the printed graph share them.
void set_graph_captions(plat::Window& dialog, const std::string& unit_type) {
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    graphs::add_graphstring("xaxis_name", get_x_axis_name_and_units(unit_type));
    graphs::add_graphstring("yaxis_name", get_y_axis_name_and_units(unit_type));
    graphs::replace_graphindex("itemtype", 'D');
    graphs::add_graphstring("titlename", "Head-Flow Curve For " + getcompname(dialog.find_child(kPumpName)));
}

void set_and_invalidate(plat::Window& dialog, int id, const std::string& text) {
    if (plat::Window* w = dialog.find_child(id)) {
        w->set_text(text);
        w->invalidate();
    }
}

void white_graph(plat::Window& dialog, int mode, int eq_type) {
    g_shown = {};
    if (plat::Window* g = dialog.find_child(kGraph)) draw_graph(*g, mode, eq_type, {}, {});
}

// The refit: false when the curve cannot be shown.
// The curve fitted to the table's points within the flow limits the dialog shows (kept as the
// facts Umin and Umax): the four coefficients and the flow limits. None when a limit is no number
// or the points give no curve.
struct TableFit {
    std::string min_text, max_text;
    Reals points, fit;
};
std::optional<TableFit> fit_table(plat::Window& table_win, plat::Window& dialog) {
    TableFit t;
    t.min_text = control_text(dialog, kMinFlow);
    t.max_text = control_text(dialog, kMaxFlow);
    double number = 0;
    if (!str_to_real(t.min_text, number) || !str_to_real(t.max_text, number)) return std::nullopt;
    replace_fact("Umin", t.min_text);
    replace_fact("Umax", t.max_text);
    double count = 0;
    table_points(table_win, t.points, count);
    const PU_COEF::PumpFit f = PU_COEF::calc_pmp_coeffs(count, t.points);
    if (f.qmin < 0 || f.qmax < 0) return std::nullopt;
    double low = 0, high = 0;
    conv_and_set_limits(t.min_text, t.max_text, f.qmin, f.qmax, low, high);
    t.fit = {f.A, f.B, f.C, f.D, low, high};
    return t;
}

bool refit_shown(plat::Window& table_win, plat::Window& dialog) {
    const std::optional<TableFit> t = fit_table(table_win, dialog);
    if (!t) return false;
    const Reals& points = t->points;
    const Reals& fit = t->fit;
    const auto unit = customctrl::current_criteria(kUnitType);
    if (!unit) return false;
    if (!write_to_pmp_eq_fields(dialog, *unit, fit)) return false;
    plat::Window* graph = dialog.find_child(kGraph);
    if (!graph) return false;
    set_graph_captions(dialog, *unit);
    g_shown = {true, points, fit, *unit};
    if (draw_graph(*graph, 1, 3, points, fit)) return true;
    g_shown = {};
    return false;
}

std::string format_equation(const std::string& symbol, const Reals& l, const std::string& head_unit) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s = %9g %s%9g*Q %s%9g*Q%s %s%9g*Q%s (%s)", symbol.c_str(), l[0],
                  get_sign(l[1]).c_str(), l[1], get_sign(l[2]).c_str(), l[2], "\xB2", get_sign(l[3]).c_str(), l[3],
                  "\xB3", head_unit.c_str());
    return buf;
}

std::string format_range(const Reals& l, const std::string& flow_unit) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Curve Valid From Q= %9g to Q= %9g (%s)", l[4], l[5], flow_unit.c_str());
    return buf;
}

// A curve's coefficients in the other unit system: the head (or pressure) factor first, then the
// flow factor once for each power of the flow.
Reals convert_coefs(const Reals& f, double head, double flow) {
    return {f[0] * head, f[1] * head * flow, f[2] * head * flow * flow, f[3] * head * flow * flow * flow};
}

}  // namespace

// ---- refit ----

void forget_shown_graph() { g_shown = {}; }

void redraw_shown_graph(plat::Window& graph) {
    plat::Window* dialog = graph.parent();
    if (!g_shown.shown || !dialog) return;
    set_graph_captions(*dialog, g_shown.unit);
    draw_graph(graph, 1, 3, g_shown.points, g_shown.fit);
}

void update_pmp_eq_and_text(plat::Window& table_win, int) {
    plat::Window* dialog = table_win.parent();
    if (!dialog) return;
    if (refit_shown(table_win, *dialog)) return;
    if (rules_db::has_fact("calc_failed", "pmp")) {
        rules_db::remove_facts("calc_failed");
        set_and_invalidate(*dialog, kEnglishEquation, "Data Is Not A Valid Pump Curve");
        set_and_invalidate(*dialog, kMetricEquation, "Data Is Not A Valid Pump Curve");
        set_and_invalidate(*dialog, kEnglishRange, "");
        set_and_invalidate(*dialog, kMetricRange, "");
        white_graph(*dialog, 0, 0);
        return;
    }
    for (int id : {kEnglishEquation, kEnglishRange, kMetricEquation, kMetricRange}) set_and_invalidate(*dialog, id, "");
    white_graph(*dialog, 1, 3);
}

bool write_to_pmp_eq_fields(plat::Window& dialog, const std::string& unit_type, const Reals& fit) {
    Reals english, metric;
    return convert_units(unit_type, fit, english, metric) && writethefields(dialog, english, metric);
}

bool writethefields(plat::Window& dialog, const Reals& english, const Reals& metric) {
    if (english.size() != 6 || metric.size() != 6) return false;
    const auto type = customctrl::current_criteria(kPumpType);
    if (!type) return false;
    const EqLabels l = get_eq_labels(*type);
    set_and_invalidate(dialog, kEnglishEquation, format_equation(l.symbol, english, l.english_head));
    set_and_invalidate(dialog, kEnglishRange, format_range(english, l.english_flow));
    set_and_invalidate(dialog, kMetricEquation, format_equation(l.symbol, metric, l.metric_head));
    set_and_invalidate(dialog, kMetricRange, format_range(metric, l.metric_flow));
    return true;
}

std::string get_sign(double x) { return x >= 0 ? "+" : ""; }

EqLabels get_eq_labels(const std::string& pump_type) {
    if (pump_type == kBlower) return {"DP", "psi", "cfm", "bar", "m3/hr"};
    return {"TDH", "ft", "gpm", "meters", "m3/hr"};
}

bool convert_if_needed(const std::string& unit_type, const Reals& fit, Reals& english) {
    return convert_if_needed(unit_type, fit, english, pump_type_now());
}

bool convert_if_needed(const std::string& unit_type, const Reals& fit, Reals& english, const std::string& pump_type) {
    if (fit.size() != 6) return false;
    if (unit_type == "English") {
        english = fit;
        return true;
    }
    // A blower's metric curve is a pressure difference in bar over m3/hr; PVN4 reads psi over cfm.
    const bool blower = pump_type == kBlower;
    const double h = blower ? kPsiPerBar : kFeetPerMetre;
    const double g = blower ? kCfmPerM3h : kGpmPerM3h;
    english = {fit[0] * h, fit[1] * h / g, fit[2] * h / (g * g), fit[3] * h / (g * g * g), fit[4] * g, fit[5] * g};
    return true;
}

bool convert_units(const std::string& unit_type, const Reals& fit, Reals& english, Reals& metric) {
    return convert_units(unit_type, fit, english, metric, pump_type_now());
}

bool convert_units(const std::string& unit_type, const Reals& fit, Reals& english, Reals& metric,
                   const std::string& pump_type) {
    if (fit.size() != 6) return false;
    const bool blower = pump_type == kBlower;
    const double head_const = blower ? kPsiPerBar : kFeetPerMetre;
    const double flow_const = blower ? kCfmPerM3h : kGpmPerM3h;
    if (unit_type == "English") {
        english = fit;
        // A flow in metric units is flow_const times smaller in number than in English units.
        metric = convert_coefs(fit, 1 / head_const, flow_const);
        metric.push_back(fit[4] / flow_const);
        metric.push_back(fit[5] / flow_const);
        return true;
    }
    if (unit_type == "Metric") {
        metric = fit;
        english = convert_coefs(fit, head_const, 1 / flow_const);
        english.push_back(fit[4] * flow_const);
        english.push_back(fit[5] * flow_const);
        return true;
    }
    return false;
}

// ---- captions, print fit, print graph, title ----

std::string get_x_axis_name_and_units(const std::string& unit_type) {
    const bool blower = customctrl::has_current_criteria(kPumpType, kBlower);
    if (unit_type == "English") return blower ? "Flow (cfm)" : "Flow (gpm)";
    return "Flow (m3/hr)";
}

std::string get_y_axis_name_and_units(const std::string& unit_type) {
    const bool blower = customctrl::has_current_criteria(kPumpType, kBlower);
    if (unit_type == "English") return blower ? "DP (psi)" : "Total Developed Head (ft)";
    return blower ? "DP (bar)" : "Total Developed Head (meters)";
}

std::string getcompname(plat::Window* name_control) {
    const std::string text = name_control ? name_control->text() : std::string();
    return text.empty() ? "New Pump" : text;
}

bool pick_head_title(const std::string& pump_type, const std::string& unit_type, std::string& head_title,
                     std::string& flow_title) {
    const bool blower = pump_type == kBlower;
    if (unit_type == "Metric") {
        head_title = blower ? "DP\n(bar)" : "Head\n(meters)";
        flow_title = "Flow\n(m3/hr)";
        return true;
    }
    if (unit_type == "English") {
        head_title = blower ? "DP\n(psi)" : "Head\n(ft)";
        flow_title = blower ? "Flow\n(cfm)" : "Flow\n(gpm)";
        return true;
    }
    return false;
}

void setpmptitle(plat::Window& dialog) {
    std::string path;
    if (datahandling::workingfile_of("D", path)) dialog.set_text("Pump Data  [" + plat::path_file_part(path) + "]");
    else dialog.set_text("Pump Data  [New Pump File]");
}

void calc_coefs_pr(plat::Window& dialog) {
    auto& gr = graphic_reports::store().gr_data;
    gr.remove_if([](const graphic_reports::GrData& g) { return g.type == "D"; });
    rules_db::remove_fact("invalid_fit", "pmp");
    auto rule1 = [&]() {
        plat::Window* table_win = dialog.find_child(kTable);
        if (!table_win) return false;
        const std::optional<TableFit> t = fit_table(*table_win, dialog);
        if (!t) return false;
        const std::string unit = customctrl::current_criteria(kUnitType).value_or("");
        rules_db::remove_facts_r();
        for (int i = 0; i < 6; ++i) rules_db::add_fact_r(i + 1, t->fit[static_cast<size_t>(i)]);
        gr.add({"D", 1, kTable, &dialog, t->points, t->fit, {"Umin", "Umax"}, {t->min_text, t->max_text}, unit});
        return true;
    };
    if (!rule1()) rules_db::add_fact("invalid_fit", "pmp");
}

bool draw_pmp_graph_pr(plat::Window* dialog, const dr_graph::GraphWin& draw, int, const Reals& fit,
                       const Reals& points, const std::string& unit_type) {
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    graphs::add_graphstring("xaxis_name", get_x_axis_name_and_units(unit_type));
    graphs::add_graphstring("yaxis_name", get_y_axis_name_and_units(unit_type));
    graphs::replace_graphindex("itemtype", 'D');
    graphs::add_graphstring("titlename",
                            "Head-Flow Curve For " + getcompname(dialog ? dialog->find_child(kPumpName) : nullptr));
    return draw_graph(draw, 1, 3, points, fit);
}

}  // namespace pumps
