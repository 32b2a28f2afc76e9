// The flow-dependent editor's fits: the refit of the table shown with its six equation and range
// lines, the DP and K graphs on screen and in a printed report, the fits of both tables for a
// printed report, and the refit of both tables whose values a save stores.
#include "flowdep.h"

#include "CORE/gen_util.h"
#include "REPORTS/graphic_reports.h"
#include "customctl.h"
#include "customctrl.h"
#include "datahandling.h"
#include "graphs.h"
#include "kcoef.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/winui_table.h"

#include <cstdio>

namespace flowdep {

namespace {

// Runs three kinds of fit through one path: range texts, geometry and flow direction are put in
// the rules store, the table's rows are read, and fit_rows returns the twelve values. The screen
// refit turns them into equation lines and a graph, the print run into numbered facts 51 to 74 and
// graph records, and the save into facts 11 to 24. The fact store and the graphs store are shared
// by all three, so each path sets the facts it needs before fitting or drawing. Screen graphs are
// remembered per surface, so a repaint needs no new fit.
const char* const kSup2 = "\xB2";   // superscript two of the Western code page

// Removing first keeps a single value under the name; adding alone could leave an earlier one
// beside it.
void replace_fact(const std::string& name, const std::string& text) {
    rules_db::remove_facts(name);
    rules_db::add_fact(name, text);
}

// Fact 0 tells convert_to_k_data which bore is the reference, so it must be set for the table at
// hand before its K points are computed.
void replace_direction(double direction) {
    rules_db::remove_fact_r(0);
    rules_db::add_fact_r(0, direction);
}

void set_and_invalidate(plat::Window& dialog, int id, const std::string& text) {
    if (plat::Window* w = dialog.find_child(id)) {
        w->set_text(text);
        w->invalidate();
    }
}

// A message goes in the two pressure-drop lines; the K and range lines are blanked so they cannot
// show numbers from an earlier fit.
void set_six(plat::Window& dialog, const std::string& english_dp, const std::string& metric_dp) {
    set_and_invalidate(dialog, kEnglishDp, english_dp);
    set_and_invalidate(dialog, kEnglishK, "");
    set_and_invalidate(dialog, kEnglishRange, "");
    set_and_invalidate(dialog, kMetricDp, metric_dp);
    set_and_invalidate(dialog, kMetricK, "");
    set_and_invalidate(dialog, kMetricRange, "");
}

// What a graph surface shows, so that it can be drawn again after the surface painted its ground.
struct ShownGraph {
    // Becomes true only after a successful draw; while it is false, redraw_shown_graph does
    // nothing.
    bool shown = false;
    // A pressure-drop graph is kept as mode -1 with type 1, a K graph as mode 1 with type 2.
    int mode = 0, eq_type = 0;
    // The points are already converted for a K graph. The values are seven: five coefficients,
    // then Qmin and Qmax.
    Reals points, values;
    std::string x, y, title;
};
// These outlive a dialog, which is why forget_shown_graphs has to be called when an editor starts.
ShownGraph g_dp, g_k;

ShownGraph& shown_of(int surface) { return surface == kKGraph ? g_k : g_dp; }

// The graphs store made anew with the five facts the drawing reads.
void set_graph_facts(const std::string& x, const std::string& y, const std::string& title) {
    // The store is shared by both surfaces and the printed graphs, so it is emptied before the
    // names of this graph go in.
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    graphs::add_graphstring("xaxis_name", x);
    graphs::add_graphstring("yaxis_name", y);
    graphs::add_graphindex("itemtype", 'W');
    graphs::add_graphstring("titlename", title);
}

void clear_surface(plat::Window& dialog, int surface) {
    // The remembered graph is dropped before the surface is drawn empty, so a later repaint cannot
    // bring the old curve back.
    shown_of(surface) = {};
    if (plat::Window* w = dialog.find_child(surface)) draw_graph(*w, 0, 0, {}, {});
}

std::string graph_title(plat::Window* dialog, int table_id) {
    // Without a dialog, or with an empty name field, the title reads, for example, Forward Flow
    // For New Comp.
    return get_direction(table_id) + " " + getcompname(dialog ? dialog->find_child(kName) : nullptr);
}

// The result of one table's fit: its points and the twelve values in the dialog's units.
struct Fit {
    Reals rows, values;
    double count = 0;
};

// Fits the table with the range texts as typed; the direction and geometry facts must stand.
bool fit_rows(const Reals& rows, double count, const std::string& min_text, const std::string& max_text, Reals& values,
              bool narrow) {
    // The fit's range search reads the texts as typed; every fit rewrites them, so they are
    // put back before each one.
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    kcoef::FlowFit f;
    // A failed fit returns before values is assigned, so the caller's list is unchanged.
    if (!kcoef::calc_flow_coeffs("W", count, modify_2d_list(rows), f)) return false;
    double lo = f.qmin, hi = f.qmax;
    // With narrow set, the typed texts and the fitted range go to conv_and_set_limits, which may
    // replace lo and hi. Otherwise the range is the one the fit returned.
    if (narrow) conv_and_set_limits(min_text, max_text, f.qmin, f.qmax, lo, hi);
    // This order is what convert_units and the line builders index by: DP coefficients at 0 to 4,
    // K at 5 to 9, range at 10 and 11.
    values = {f.dp.A, f.dp.B, f.dp.C, f.dp.D, f.dp.E, f.K1, f.K2, f.K3, f.K4, f.K5, lo, hi};
    return true;
}

int selected_graph_tab() {
    auto t = tabs::cur_tab().first([](const tabs::CurTab& c) { return c.group == 8; });
    // With no tab recorded, the Basic tab is assumed, for which draw_the_right_graph has nothing
    // to draw and reports success.
    return t ? t->tab : kBasicTab;
}

// The refit of the curve the dialog shows, from the table's points.
bool fit_and_show(plat::Window& table_win, int table_id) {
    plat::Window* dialog = table_win.parent();
    if (!dialog) return false;
    const std::string min_text = control_text(*dialog, kMinFlow), max_text = control_text(*dialog, kMaxFlow);
    double number = 0;
    // The parsed number is discarded; this only stops the refit when either range text is not a
    // number. The texts themselves are what the fit receives.
    if (!str_to_real(min_text, number) || !str_to_real(max_text, number)) return false;
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    // Geometry and direction are stored before the fit, because the fit and the later K conversion
    // depend on these facts.
    if (!get_size_and_dens_data(*dialog)) return false;
    Reals rows;
    double count = 0;
    table_rows(table_win, rows, count);
    const auto direction = get_fwd_or_rev(table_id);
    if (!direction) return false;
    replace_direction(*direction);
    Reals v;
    if (!fit_rows(rows, count, min_text, max_text, v, true)) return false;
    const auto units = customctrl::current_criteria(kUnitType);
    if (!units) return false;
    // The lines are written before the graph is drawn. If drawing then fails, false is returned
    // and update_flow_eq_and_text blanks them again.
    if (!write_to_both_eq_fields(*dialog, *units, "Dp", v)) return false;
    return draw_the_right_graph(*dialog, selected_graph_tab(), table_win.id(), "Dp", *units,
                                {v[0], v[1], v[2], v[3], v[4], v[10], v[11]}, {v[5], v[6], v[7], v[8], v[9], v[10], v[11]},
                                rows);
}

// get_sign supplies the plus and %9g prints a minus itself, so 2.5 shows as a plus with the padded
// number and -2.5 shows no second sign.
std::string dp_line(const std::string& label, const Reals& v, const std::string& unit) {
    char buf[320];
    std::snprintf(buf, sizeof buf, "%s = %9g %s%9g/Q %s%9g/Q%s %s%9g*Q %s%9g*Q%s %s", label.c_str(), v[0],
                  get_sign(v[1]).c_str(), v[1], get_sign(v[2]).c_str(), v[2], kSup2, get_sign(v[3]).c_str(), v[3],
                  get_sign(v[4]).c_str(), v[4], kSup2, unit.c_str());
    return buf;
}

std::string k_line(const Reals& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "K = %9g ", v[5]);
    std::string line = buf;
    const std::string powers[] = {"/Q", std::string("/Q") + kSup2, "/Q^3", "/Q^4"};
    for (int i = 0; i < 4; ++i) {
        // K2 to K5 sit at indexes 6 to 9, in step with the four powers.
        const double k = v[static_cast<size_t>(6 + i)];
        std::snprintf(buf, sizeof buf, "%s%9g%s ", get_sign(k).c_str(), k, powers[i].c_str());
        line += buf;
    }
    // The finished line is swapped for the fixed notice when the dialog's fluid is compressible,
    // so both unit systems show the same text.
    return pick_eq_str(line);
}

std::string range_line(const Reals& v, const char* unit) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Curve Valid From Q= %9g to Q= %9g (%s)", v[10], v[11], unit);
    return buf;
}

}  // namespace

// ---- refit and equation texts ----

void update_flow_eq_and_text(plat::Window& table_win, int table_id) {
    if (fit_and_show(table_win, table_id)) return;
    plat::Window* dialog = table_win.parent();
    if (!dialog) return;
    // The fact separates a curve the fit rejected from input that was merely incomplete. It is
    // removed once read, so a later failure does not repeat the message.
    if (rules_db::has_fact("calc_failed")) {
        rules_db::remove_facts("calc_failed");
        set_six(*dialog, "Data Is Not A Valid Curve", "Data Is Not A Valid Curve");
    } else {
        set_six(*dialog, "", "");
    }
    // Neither graph may keep a curve that no longer belongs to the data.
    clear_surface(*dialog, kDpGraph);
    clear_surface(*dialog, kKGraph);
}

void clear_equations_and_graphs(plat::Window& dialog) {
    set_six(dialog, "", "");
    clear_surface(dialog, kDpGraph);
    clear_surface(dialog, kKGraph);
}

bool write_to_both_eq_fields(plat::Window& dialog, const std::string& units, const std::string& label,
                             const Reals& values) {
    Reals english, metric;
    // If the conversion fails, the second call is skipped and no line is touched.
    return convert_units(units, values, english, metric) && writethefields(dialog, label, english, metric);
}

bool writethefields(plat::Window& dialog, const std::string& label, const Reals& english, const Reals& metric) {
    // Counts and label are checked before the first line is written, so bad arguments leave all
    // six lines as they were.
    if (english.size() != 12 || metric.size() != 12) return false;
    std::string english_unit, metric_unit;
    if (!get_eq_label(label, english_unit, metric_unit)) return false;
    set_and_invalidate(dialog, kEnglishDp, dp_line(label, english, english_unit));
    set_and_invalidate(dialog, kEnglishK, k_line(english));
    set_and_invalidate(dialog, kEnglishRange, range_line(english, "gpm"));
    set_and_invalidate(dialog, kMetricDp, dp_line(label, metric, metric_unit));
    set_and_invalidate(dialog, kMetricK, k_line(metric));
    set_and_invalidate(dialog, kMetricRange, range_line(metric, "m3/hr"));
    return true;
}

// Zero counts as positive and gets a plus; a negative value gets nothing because its printed form
// already has the minus.
std::string get_sign(double value) { return value >= 0 ? "+" : ""; }

bool get_eq_label(const std::string& label, std::string& english_unit, std::string& metric_unit) {
    if (label != "Dp") return false;
    english_unit = "(psi)";
    metric_unit = "(bar)";
    return true;
}

// ---- graphs ----

std::string get_x_axis_name_and_units(const std::string& units) {
    // Any unit text other than English is labelled as metric.
    return units == "English" ? "Flow (gpm)" : "Flow (m3/hr)";
}

std::string get_y_axis_name_and_units(int equation_type, const std::string&, const std::string& units) {
    if (equation_type == 1 && units == "English") return "Dp (psi)";
    if (equation_type == 1) return "Dp (bar)";
    return "Component Resistnace K";
}

// Any id other than the forward table reads as reverse here, whereas get_fwd_or_rev gives no value
// for an unknown id.
std::string get_direction(int table_id) { return table_id == kForwardTable ? "Forward Flow For" : "Reverse Flow For"; }

std::string getcompname(plat::Window* control) {
    const std::string text = control ? control->text() : std::string();
    return text.empty() ? "New Comp" : text;
}

bool draw_the_right_graph(plat::Window& dialog, int graph_tab, int table_id, const std::string& label,
                          const std::string& units, const Reals& dp_values, const Reals& k_values,
                          const Reals& points) {
    // The Basic tab has no graph. Returning true matters, since false would make the caller blank
    // the equation lines it has just written.
    if (graph_tab == kBasicTab) return true;
    if (graph_tab != kDpTab && graph_tab != kKTab) return false;
    const bool dp = graph_tab == kDpTab;
    const int surface = dp ? kDpGraph : kKGraph;
    plat::Window* frame = dialog.find_child(surface);
    if (!frame) return false;
    ShownGraph s;
    s.x = get_x_axis_name_and_units(units);
    s.y = get_y_axis_name_and_units(dp ? 1 : 2, label, units);
    s.title = graph_title(&dialog, table_id);
    // The clearing draw runs with just the grid type in the store, without names from an earlier
    // graph; set_graph_facts then fills it for the new curve.
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    clear_surface(dialog, surface);
    set_graph_facts(s.x, s.y, s.title);
    s.mode = dp ? -1 : 1;
    s.eq_type = dp ? 1 : 2;
    s.values = dp ? dp_values : k_values;
    if (dp) s.points = points;
    else if (!convert_to_k_data(units, points, s.points)) return false;
    if (!draw_graph(*frame, s.mode, s.eq_type, s.points, s.values)) return false;
    s.shown = true;
    // Recorded after the draw succeeded, so a repaint does not try a graph that could not be
    // drawn.
    shown_of(surface) = s;
    return true;
}

void redraw_shown_graph(plat::Window& surface) {
    const ShownGraph s = shown_of(surface.id());
    if (!s.shown) return;
    // Another graph may have refilled the shared store since, so the names are put back first. The
    // kept points need no conversion, so the rules facts are not consulted.
    set_graph_facts(s.x, s.y, s.title);
    draw_graph(surface, s.mode, s.eq_type, s.points, s.values);
}

void forget_shown_graphs() { g_dp = g_k = {}; }

bool draw_fd_graph_pr(plat::Window* dialog, const dr_graph::GraphWin& window, int graph_kind, int table_id,
                      const Reals& values, const Reals& points, const std::string& units) {
    // The fact must merely exist; its text is not used. The print record built in calc_w_coefs_pr
    // names it along with Umin and Umax.
    if (!rules_db::fact("fd_name")) return false;
    if (values.size() != 12) return false;
    if (graph_kind != kDpTab && graph_kind != kKTab) return false;
    const bool dp = graph_kind == kDpTab;
    set_graph_facts(get_x_axis_name_and_units(units), get_y_axis_name_and_units(dp ? 1 : 2, "Dp", units),
                    graph_title(dialog, table_id));
    if (dp) return draw_graph(window, -1, 1, points, {values[0], values[1], values[2], values[3], values[4], values[10], values[11]});
    // The points are converted for the graph's own flow direction.
    const auto direction = get_fwd_or_rev(table_id);
    if (!direction) return false;
    // calc_w_coefs_pr handles the reverse table last, so its direction can still be standing when
    // the forward graph is drawn. The geometry facts 1 to 4 are not set here and must already be
    // present.
    replace_direction(*direction);
    Reals k_points;
    if (!convert_to_k_data(units, points, k_points)) return false;
    return draw_graph(window, 1, 2, k_points, {values[5], values[6], values[7], values[8], values[9], values[10], values[11]});
}

// ---- fits for printing ----

int assert_w_coef_facts(int n, const Reals& values) {
    // Numbers run on from n and the next free one is returned: twelve values from 51 fill 51 to 62
    // and give 63. Nothing is removed first, so the caller must have cleared that range.
    for (double v : values) rules_db::add_fact_r(n++, v);
    return n;
}

void assert_w_data_avail(double count, const std::string& index_text) {
    // An empty table leaves no data_avail fact, which distinguishes it from a table whose rows
    // exist but could not be fitted.
    if (count > 0) rules_db::add_fact("data_avail", index_text);
}

void calc_w_coefs_pr(plat::Window& dialog) {
    auto& gr = graphic_reports::store().gr_data;
    // Only records of type W are dropped; graph records of other types in the shared store remain.
    gr.remove_if([](const graphic_reports::GrData& g) { return g.type == "W"; });
    rules_db::remove_facts_r();
    rules_db::remove_facts("invalid_fit");
    rules_db::remove_facts("data_avail");
    const int tables[] = {kForwardTable, kReverseTable};
    for (int i = 0; i < 2; ++i) {
        // The forward table has index 1 and facts 51 to 62, the reverse table index 2 and facts 63
        // to 74.
        const int table = tables[i], n = 51 + 12 * i, index = i + 1;
        const std::string index_text = std::to_string(index);
        // Each early false ends this table's work and becomes an invalid_fit fact below, so a
        // forward failure does not keep the reverse table from being fitted.
        auto rule1 = [&]() {
            plat::Window* table_win = dialog.find_child(table);
            if (!table_win) return false;
            // Whether the table holds data is known before anything else can fail, so that the
            // report keeps the table's rows even when no curve is fitted.
            Reals rows;
            double count = 0;
            table_rows(*table_win, rows, count);
            assert_w_data_avail(count, index_text);
            const std::string min_text = control_text(dialog, kMinFlow), max_text = control_text(dialog, kMaxFlow);
            double number = 0;
            if (!str_to_real(min_text, number) || !str_to_real(max_text, number)) return false;
            replace_fact("Umin", min_text);
            replace_fact("Umax", max_text);
            if (!get_size_and_dens_data(dialog)) return false;
            const auto direction = get_fwd_or_rev(table);
            if (!direction) return false;
            replace_direction(*direction);
            Reals v;
            if (!fit_rows(rows, count, min_text, max_text, v, false)) return false;
            const auto units = customctrl::current_criteria(kUnitType);
            if (!units) return false;
            // The fit ran without narrowing, so the typed limits are applied here, before the
            // range goes into both the facts and the graph record.
            conv_and_set_limits(min_text, max_text, v[10], v[11], v[10], v[11]);
            // The stored order differs from the twelve-value order: the range follows the DP
            // coefficients, so for the forward table Qmin is fact 56, Qmax 57 and K1 to K5 are 58
            // to 62.
            assert_w_coef_facts(n, {v[0], v[1], v[2], v[3], v[4], v[10], v[11], v[5], v[6], v[7], v[8], v[9]});
            gr.remove_if([&](const graphic_reports::GrData& g) { return g.type == "W" && g.n == index; });
            // The record takes the rows and values in the dialog's units together with the unit
            // text, and v keeps the usual twelve-value order that draw_fd_graph_pr expects.
            gr.add({"W", index, table, &dialog, rows, v, {"Umin", "Umax", "fd_name"}, {min_text, max_text, "Dp"}, *units});
            return true;
        };
        if (!rule1()) rules_db::add_fact("invalid_fit", index_text);
    }
}

// ---- the save refit ----

bool save_refit(plat::Window& dialog) {
    // Nothing an earlier save, print or refit left may be written or reported for this attempt.
    for (int k = 11; k <= 24; ++k) rules_db::remove_fact_r(k);
    rules_db::remove_facts("calc_failed");
    const auto units = customctrl::current_criteria(kUnitType);
    if (!units) return false;
    plat::Window* fwd_win = dialog.find_child(kForwardTable);
    plat::Window* rev_win = dialog.find_child(kReverseTable);
    if (!fwd_win || !rev_win) return false;
    Reals rows;
    double count = 0;
    table_rows(*fwd_win, rows, count);
    const std::string min_text = control_text(dialog, kMinFlow), max_text = control_text(dialog, kMaxFlow);
    replace_fact("Umin", min_text);
    replace_fact("Umax", max_text);
    const auto fluid = customctrl::current_criteria(kFluidType);
    if (!fluid) return false;
    if (!get_size_and_dens_data(dialog)) return false;
    // The forward table is fitted first because its result also supplies the default reverse
    // curve.
    replace_direction(1.0);
    Reals v, english, metric;
    // The range is not narrowed for a save, so the limits stored are those the fit returned.
    if (!fit_rows(rows, count, min_text, max_text, v, false)) return false;
    if (!convert_units(*units, v, english, metric)) return false;
    Reals forward, reverse_default;
    // Five coefficients are saved per direction: A to E for a compressible fluid, K1 to K5
    // otherwise.
    if (!pick_list(*fluid, Reals(english.begin(), english.begin() + 5), Reals(english.begin() + 5, english.begin() + 10),
                   forward))
        return false;
    if (!convert_rev(*fluid, forward, reverse_default)) return false;
    // Done only once the forward values are complete. It also removes what a print run left in
    // facts 51 to 74.
    retractallabove10();
    // Forward coefficients take facts 11 to 15 and their range 16 and 17; the reverse set follows
    // as 18 to 22 with 23 and 24.
    for (int i = 0; i < 5; ++i) rules_db::add_fact_r(11 + i, forward[static_cast<size_t>(i)]);
    rules_db::add_fact_r(16, english[10]);
    rules_db::add_fact_r(17, english[11]);
    // The reverse facts start as a curve derived from the forward one with the forward range, so
    // the set of fourteen is complete even when the reverse table is empty or cannot be fitted.
    for (int i = 0; i < 5; ++i) rules_db::add_fact_r(18 + i, reverse_default[static_cast<size_t>(i)]);
    rules_db::add_fact_r(23, english[10]);
    rules_db::add_fact_r(24, english[11]);

    table_rows(*rev_win, rows, count);
    replace_direction(0.0);
    // From here on a failure still returns true: the forward values are stored and the default
    // reverse curve stands.
    if (!fit_rows(rows, count, min_text, max_text, v, false)) return true;
    if (!convert_units(*units, v, english, metric) || english.size() != 12) return true;
    Reals reverse;
    if (!pick_list(*fluid, Reals(english.begin(), english.begin() + 5), Reals(english.begin() + 5, english.begin() + 10),
                   reverse))
        return true;
    // The defaults are replaced only after the reverse fit, conversion and choice have all
    // succeeded, so coefficients and range come from the same curve.
    for (int i = 0; i < 5; ++i) {
        rules_db::remove_fact_r(18 + i);
        rules_db::add_fact_r(18 + i, reverse[static_cast<size_t>(i)]);
    }
    rules_db::remove_fact_r(23);
    rules_db::add_fact_r(23, english[10]);
    rules_db::remove_fact_r(24);
    rules_db::add_fact_r(24, english[11]);
    return true;
}

// ---- helpers ----

void table_rows(plat::Window& table_win, Reals& rows, double& count) {
    // Cleared before the table is looked up, so a window that is not a table yields no rows and a
    // count of zero instead of the caller's earlier data.
    rows.clear();
    count = 0;
    plat::TableEditor* t = plat::TableEditor::of(table_win);
    if (!t) return;
    utilfunc::convert_real_table_data(tablehandling::from_grid(t->rows()), rows, count);
}

int current_table() { return get_table_to_update(6).value_or(kForwardTable); }

}  // namespace flowdep
