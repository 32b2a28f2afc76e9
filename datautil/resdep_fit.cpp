// The resistance-curve editors' fits: the refit and redraw of the shown table after every change,
// the two curves a save stores in English units, and the print fit with its graphs for the report.
#include "resdep.h"

#include "CORE/gen_util.h"
#include "REPORTS/graphic_reports.h"
#include "customctl.h"
#include "customctrl.h"
#include "graphs.h"
#include "kcoef.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_table.h"

#include <map>

namespace resdep {

namespace {

// The graph each editor's panel shows now, drawn again whenever the panel repaints its ground.
struct ShownGraph {
    Reals points, coefs;
    std::string x_caption, y_caption, title;
    int item_type = 0;
};
std::map<int, ShownGraph>& shown_graphs() {
    static std::map<int, ShownGraph> g;
    return g;
}

std::string text_of(plat::Window& dlg, int id) {
    plat::Window* w = dlg.find_child(id);
    return w ? w->text() : std::string();
}

void replace_fact(const std::string& name, const std::string& text) {
    rules_db::remove_facts(name);
    rules_db::add_fact(name, text);
}

void set_captions(const ShownGraph& g) {
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    graphs::add_graphstring("xaxis_name", g.x_caption);
    graphs::add_graphstring("yaxis_name", g.y_caption);
    graphs::replace_graphindex("itemtype", g.item_type);
    graphs::add_graphstring("titlename", g.title);
}

// One fit of the kind's curve through points (x, R, ...): false when the fit gives no curve.
bool fit_curve(const Kind& k, const Reals& points, double count, Reals& coefs) {
    kcoef::Curve c;
    double xmin = 0, xmax = 0;
    if (!kcoef::calc_coeffs(k.letter, count, modify_2d_list(points), c, xmin, xmax)) return false;
    coefs = {c.A, c.B, c.C, c.D, c.E, xmin, xmax};
    return true;
}

bool refit_table(const Kind& k, plat::Window& table_win, plat::Window& dlg) {
    const std::string min_text = text_of(dlg, k.min_field), max_text = text_of(dlg, k.max_field);
    double number = 0;
    // The parameter range must be given: without it no parameter curve is shown.
    if (!k.size && (!str_to_real(min_text, number) || !str_to_real(max_text, number))) return false;
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    Reals points;
    double count = 0;
    table_points(table_win, points, count);
    int radio = 0;
    Reals coefs;
    if (k.size) {
        if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
        writecvfact(get_resis_name(k, radio));
        if (!fit_curve(k, points, count, coefs)) return false;
        writecvfact("");
    } else {
        if (!fit_curve(k, points, count, coefs)) return false;
        if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
    }
    const std::string name = get_resis_name(k, radio);
    const auto unit = customctrl::current_criteria(k.unit_list);
    if (!unit) return false;
    conv_and_set_limits(min_text, max_text, coefs[5], coefs[6], coefs[5], coefs[6]);
    if (!write_to_eq_fields(k, dlg, radio, *unit, name, coefs)) return false;
    plat::Window* graph = dlg.find_child(k.graph);
    if (!graph) return false;
    ShownGraph g;
    g.points = points;
    g.coefs = coefs;
    g.x_caption = get_x_axis_name_and_units(k, *unit);
    if (!get_y_axis_name_and_units(name, *unit, g.y_caption)) return false;
    g.title = get_direction(k, table_win.id()) + " " + getcompname(dlg.find_child(k.name_field));
    g.item_type = k.item_type;
    set_captions(g);
    shown_graphs()[k.graph] = g;
    if (draw_graph(*graph, 1, 1, points, coefs)) return true;
    shown_graphs().erase(k.graph);
    return false;
}

}  // namespace

void redraw_shown_graph(plat::Window& graph) {
    auto it = shown_graphs().find(graph.id());
    if (it == shown_graphs().end()) return;
    set_captions(it->second);
    draw_graph(graph, 1, 1, it->second.points, it->second.coefs);
}

void forget_shown_graph(const Kind& k) { shown_graphs().erase(k.graph); }

void table_points(plat::Window& table_win, Reals& points, double& count) {
    points.clear();
    count = 0;
    plat::TableEditor* t = plat::TableEditor::of(table_win);
    if (!t) return;
    utilfunc::convert_real_table_data(tablehandling::from_grid(t->rows()), points, count);
}

void refit(const Kind& k, plat::Window& table_win) {
    plat::Window* dlg = table_win.parent();
    if (!dlg) return;
    if (!refit_table(k, table_win, *dlg)) blank_curve(k, *dlg);
}

void blank_curve(const Kind& k, plat::Window& dlg) {
    for (int id : {k.eq_english, k.range_english, k.eq_metric, k.range_metric})
        if (plat::Window* w = dlg.find_child(id)) {
            w->set_text("");
            w->invalidate();
        }
    shown_graphs().erase(k.graph);
    if (plat::Window* g = dlg.find_child(k.graph)) draw_graph(*g, 0, 0, {}, {});
}

plat::Window* shown_table(const Kind& k, plat::Window& dlg) {
    return dlg.find_child(get_table_to_update(k.flow_group).value_or(k.fwd_table));
}

// ---- save ----

bool store_curves(const Kind& k, plat::Window& dlg) {
    // Nothing an earlier save or print of this run left may reach the file.
    rules_db::remove_facts_r();
    auto refuse = [&dlg] {
        plat::message_box(&dlg, "Forward Flow Data Is Not A Valid Curve.\nData Cannot Be Saved.", "Not Valid Curve",
                          plat::MB_OK | plat::MB_ICONSTOP);
        return false;
    };
    int radio = 0;
    if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return refuse();
    const std::string name = get_resis_name(k, radio);
    const std::string unit = customctrl::current_criteria(k.unit_list).value_or("");
    plat::Window* fwd = dlg.find_child(k.fwd_table);
    plat::Window* rev = dlg.find_child(k.rev_table);
    if (!fwd || !rev) return refuse();
    Reals points;
    double count = 0;
    table_points(*fwd, points, count);
    const std::string min_text = text_of(dlg, k.min_field), max_text = text_of(dlg, k.max_field);
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    if (k.size) writecvfact(name);
    Reals coefs, fwd_english, metric;
    if (!fit_curve(k, points, count, coefs)) return refuse();
    convert_units(k, name, unit, coefs, fwd_english, metric);
    Reals reverse_default(fwd_english.begin(), fwd_english.end());
    if (!k.size) {
        const Reals converted = convert_rev(dlg, name, Reals(fwd_english.begin(), fwd_english.begin() + 5));
        for (int i = 0; i < 5; ++i) reverse_default[static_cast<size_t>(i)] = converted[static_cast<size_t>(i)];
    }
    rules_db::remove_facts_r();
    for (int i = 0; i < 7; ++i) rules_db::add_fact_r(i + 1, fwd_english[static_cast<size_t>(i)]);
    for (int i = 0; i < 7; ++i) rules_db::add_fact_r(i + 8, reverse_default[static_cast<size_t>(i)]);
    table_points(*rev, points, count);
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    // Without reverse data (or with a reverse table that gives no curve) the file keeps the
    // default reverse curve.
    if (!fit_curve(k, points, count, coefs)) return true;
    Reals rev_english;
    convert_units(k, name, unit, coefs, rev_english, metric);
    for (int n = 8; n <= 14; ++n) {
        rules_db::remove_fact_r(n);
        rules_db::add_fact_r(n, rev_english[static_cast<size_t>(n - 8)]);
    }
    if (k.size) writecvfact("");
    return true;
}

// ---- print ----

void calc_coefs_pr(const Kind& k, plat::Window& dlg) {
    auto& gr = graphic_reports::store().gr_data;
    gr.remove_if([&](const graphic_reports::GrData& g) { return g.type == k.letter; });
    rules_db::remove_facts_r();
    rules_db::remove_facts("invalid_fit");
    rules_db::remove_facts("data_avail");
    const int tables[] = {k.fwd_table, k.rev_table};
    for (int n = 1; n <= 2; ++n) {
        const int first = 7 * (n - 1) + 1;
        const std::string number = std::to_string(n);
        const int table = tables[n - 1];
        auto one_table = [&]() {
            plat::Window* table_win = dlg.find_child(table);
            if (!table_win) return false;
            Reals points;
            double count = 0;
            table_points(*table_win, points, count);
            // The report tells a table with data from one without, whatever the limits say.
            if (count > 0.0) rules_db::add_fact("data_avail", number);
            if (k.size && table_win->parent() != &dlg) return false;
            const std::string min_text = text_of(dlg, k.min_field), max_text = text_of(dlg, k.max_field);
            double v = 0;
            if (!k.size && (!str_to_real(min_text, v) || !str_to_real(max_text, v))) return false;
            replace_fact("Umin", min_text);
            replace_fact("Umax", max_text);
            int radio = 0;
            Reals coefs;
            if (k.size) {
                if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
                replace_fact("sizename", get_resis_name(k, radio));
                writecvfact(get_resis_name(k, radio));
                if (!fit_curve(k, points, count, coefs)) return false;
                writecvfact("");
            } else {
                if (!fit_curve(k, points, count, coefs)) return false;
                if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
            }
            const std::string name = get_resis_name(k, radio);
            const auto unit = customctrl::current_criteria(k.unit_list);
            if (!unit) return false;
            conv_and_set_limits(min_text, max_text, coefs[5], coefs[6], coefs[5], coefs[6]);
            for (int i = 0; i < 7; ++i) rules_db::add_fact_r(first + i, coefs[static_cast<size_t>(i)]);
            gr.remove_if([&](const graphic_reports::GrData& g) { return g.type == k.letter && g.n == n; });
            gr.add({k.letter, n, table, &dlg, points, coefs, {"Umin", "Umax", "sizename"}, {min_text, max_text, name},
                    *unit});
            return true;
        };
        if (!one_table()) rules_db::add_fact("invalid_fit", number);
    }
}

bool draw_graph_pr(const Kind& k, plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const Reals& coefs,
                   const Reals& points, const std::string& unit) {
    const auto name = rules_db::fact("sizename");
    if (!name) return false;
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    std::string y_caption;
    if (!get_y_axis_name_and_units(*name, unit, y_caption)) return false;
    ShownGraph g;
    g.x_caption = get_x_axis_name_and_units(k, unit);
    g.y_caption = y_caption;
    g.item_type = k.item_type;
    g.title = get_direction(k, table) + " " + getcompname(dlg ? dlg->find_child(k.name_field) : nullptr);
    set_captions(g);
    return draw_graph(draw, 1, 1, points, coefs);
}

}  // namespace resdep
