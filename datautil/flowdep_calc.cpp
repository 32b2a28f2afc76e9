// The flow-dependent editor's arithmetic and small switches: the dialog title, the table column
// titles and pressure-drop limits of each unit system, the conversion of a fit between English and
// Metric units, the fit's geometry taken from the dialog, the conversion of measured points to
// loss coefficients, the saved form and default reverse curve, and the selectors that follow the
// test fluid and the unit system.
#include "flowdep.h"

#include "CORE/gen_util.h"
#include "customctrl.h"
#include "datahandling.h"
#include "rules_db.h"

#include "platform/winpath.h"
#include "platform/winui_table.h"

#include <cmath>
#include <cstdio>

namespace flowdep {

// Turns dialog entries and measured points into the numbers the fits work with, and adapts the
// tables and tabs to the unit system and test fluid. get_size_and_dens_data leaves bores, rise and
// density as numbered facts 1 to 4, and convert_to_k_data and convert_rev later read those facts
// instead of the dialog. The geometry therefore has to be stored first, and convert_to_k_data also
// needs fact 0, which is 1 for forward and 0 for reverse flow. Points travel as a flat list of
// flow and pressure-drop pairs, and unusable input is reported through false or an empty optional.
const char* const kNotApplicable = "Not Applicable To Components Defined With Compressible Fluid";

namespace {

// Psi per bar and gpm per m3/hr, to the digits the stored files were made with.
constexpr double kP = 14.5037743987;
constexpr double kG = 4.402867288;
// Gravity (ft/s2); velocity in ft/s of 1 gpm in a 1 in bore; lbm/ft3 per g/cm3; cm per in.
constexpr double kGravity = 32.174;
// Used as v = 0.4085 * Q / d^2, so a squared velocity carries this factor squared and the bore to
// the fourth power.
constexpr double kVelocity = 0.4084980323;
constexpr double kDensityFactor = 62.427973725;
constexpr double kCmPerIn = 2.54;

// Null both when the control is missing and when it is not a table, so callers need one test.
plat::TableEditor* table_of(plat::Window& dialog, int id) {
    plat::Window* w = dialog.find_child(id);
    return w ? plat::TableEditor::of(*w) : nullptr;
}

std::optional<double> number_in(plat::Window& dialog, int id) {
    double v = 0;
    if (!str_to_real(control_text(dialog, id), v)) return std::nullopt;
    return v;
}

// Rejects zero as well as NaN and infinity, because the values tested here end up as divisors.
bool usable(double v) { return std::isfinite(v) && v != 0.0; }

}  // namespace

// ---- title, column titles and limits ----

void setflowcomptitle(plat::Window& dialog) {
    std::string path;
    if (datahandling::workingfile_of("W", path))
        dialog.set_text("Flow Dependent Component Data  [" + plat::path_file_part(path) + "]");
    else dialog.set_text("Flow Dependent Component Data  [New Flow Dependent File]");
}

void set_resis_title(plat::Window& dialog) {
    if (customctrl::has_current_criteria(kUnitType, "English")) set_the_text(dialog, "DP\n(psi)", "Flow\n(gpm)");
    else set_the_text(dialog, "DP\n(bar)", "Flow\n(m3/hr)");
}

void set_the_text(plat::Window& dialog, const std::string& value_title, const std::string& flow_title) {
    plat::TableEditor* fwd = table_of(dialog, kForwardTable);
    plat::TableEditor* rev = table_of(dialog, kReverseTable);
    // A table with fewer than two columns keeps its titles, and a missing table does not stop the
    // other from being updated.
    for (plat::TableEditor* t : {fwd, rev})
        if (t && t->max_col() >= 2) t->set_column_title(2, value_title);
    for (plat::TableEditor* t : {fwd, rev})
        if (t && t->max_col() >= 1) t->set_column_title(1, flow_title);
    for (int id : {kForwardTable, kReverseTable})
        if (plat::Window* w = dialog.find_child(id)) w->invalidate();
}

void update_table_limits(plat::Window& dialog) {
    char buf[96];
    if (customctrl::has_current_criteria(kUnitType, "English")) {
        // %g keeps six significant digits, so this limit appears in the message as 1e+06, while
        // the metric one appears as 68950.
        std::snprintf(buf, sizeof buf, "Absolute Value Of DP must be less than %g.", 1000000.0);
        reset_attrib(dialog, buf, 1000000.0, -1000000.0);
    } else {
        // The metric limit is the English one in bar, rounded: 1000000 / 14.5037743987 is about
        // 68948.
        std::snprintf(buf, sizeof buf, "Absolute Value Of DP must be less than %g. ", 68950.0);
        reset_attrib(dialog, buf, 68950.0, -68950.0);
    }
}

void reset_attrib(plat::Window& dialog, const std::string& message, double max, double min) {
    for (int id : {kForwardTable, kReverseTable}) {
        plat::TableEditor* t = table_of(dialog, id);
        if (!t || t->max_col() < 2) continue;
        // The column is read, changed and written back whole, so its title and other attributes
        // survive the new limits.
        plat::Column c = t->column(2);
        c.has_min = c.has_max = true;
        c.min = min;
        c.max = max;
        c.validation_text = message;
        t->set_column(2, c);
    }
}

// ---- unit systems ----

bool convert_units(const std::string& units, const Reals& v, Reals& english, Reals& metric) {
    if (v.size() != 12) return false;
    const double P = kP, G = kG;
    if (units == "English") {
        english = v;
        metric = {v[0] / P,
                  v[1] / P / G,
                  v[2] / P / G / G,
                  v[3] / P * G,
                  v[4] / P * G * G,
                  v[5],
                  v[6] / G,
                  v[7] / G / G,
                  v[8] / (G * G * G),
                  v[9] / (G * G * G * G),
                  v[10] / G,
                  v[11] / G};
        return true;
    }
    if (units == "Metric") {
        metric = v;
        english = {v[0] * P,
                   v[1] * P * G,
                   v[2] * P * G * G,
                   v[3] * P / G,
                   v[4] * P / G / G,
                   v[5],
                   v[6] * G,
                   v[7] * G * G,
                   (G * G * G) * v[8],
                   (G * G * G * G) * v[9],
                   v[10] * G,
                   v[11] * G};
        return true;
    }
    return false;
}

// Only an empty text takes the default; a text that is not a number gives no value, so a typing
// error is not silently replaced.
std::optional<double> str_real_default(double def, const std::string& text) {
    if (text.empty()) return def;
    double v = 0;
    if (!str_to_real(text, v)) return std::nullopt;
    return v;
}

bool get_size_and_dens_data(plat::Window& dialog) {
    double elevation = 0, inlet = 0, outlet = 0, density = 0;
    bool got = false;
    if (customctrl::has_current_criteria(kFluidType, "Compressible")) {
        // A compressible test fluid is taken with equal bores and no rise.
        auto in = number_in(dialog, kInletId);
        auto rho = number_in(dialog, kDensity);
        if (in && rho) {
            elevation = 0.0;
            inlet = outlet = *in;
            density = *rho;
            got = true;
        }
    }
    if (!got) {
        auto in = number_in(dialog, kInletId);
        if (!in) return false;
        // An empty outlet means the same bore as the inlet, and an empty elevation means no rise.
        // Inlet and density have no default.
        auto out = str_real_default(*in, control_text(dialog, kOutletId));
        auto z = str_real_default(0.0, control_text(dialog, kElevation));
        auto rho = number_in(dialog, kDensity);
        if (!out || !z || !rho) return false;
        elevation = *z;
        inlet = *in;
        outlet = *out;
        density = *rho;
    }
    // The old facts are removed only after every field was read, so a failed call leaves the
    // previous geometry in place. The values are stored in the dialog's units; convert_to_k_data
    // converts them when it needs English ones.
    for (int n = 1; n <= 4; ++n) rules_db::remove_fact_r(n);
    rules_db::add_fact_r(1, elevation);
    rules_db::add_fact_r(2, inlet);
    rules_db::add_fact_r(3, outlet);
    rules_db::add_fact_r(4, density);
    return true;
}

std::optional<double> get_fwd_or_rev(int table_id) {
    if (table_id == kForwardTable) return 1.0;
    if (table_id == kReverseTable) return 0.0;
    return std::nullopt;
}

// ---- pressure drop to loss coefficient ----

bool convert_to_english_data(const Reals& metric, Reals& english) {
    if (metric.size() % 2 != 0) return false;
    english.clear();
    for (size_t i = 0; i < metric.size(); i += 2) {
        // The flow comes first in each pair: 10 m3/hr and 1 bar become about 44.03 gpm and 14.50
        // psi.
        english.push_back(metric[i] * kG);
        english.push_back(metric[i + 1] * kP);
    }
    return true;
}

bool convert_to_k_data_inner(const std::string& units, const Reals& pts, double dr4, double do4, double rho, double z,
                             Reals& k_points) {
    if (pts.size() % 2 != 0) return false;
    const double two_g = 2.0 * kGravity;
    const double c = kVelocity;
    Reals out;
    for (size_t i = 0; i < pts.size(); i += 2) {
        const double q = pts[i], dp = pts[i + 1];
        // K is the total pressure loss over the velocity head in the reference bore: a rise term,
        // the measured drop (144 turns psi into lbf/ft2), and 1 - dr4/do4 for the velocity change
        // between bores. With equal 4 in bores, no rise, 62.4 lbm/ft3, 100 gpm and 1 psi, the last
        // part is 0 and K is about 22.8.
        const double k = (z / q / q) * two_g / (c * c) * dr4 + ((dp * 144.0 * two_g / rho / (c * c) * dr4 / q / q) + 1.0) -
                         dr4 / do4;
        // No K exists for a zero flow, bore or density: the whole conversion fails.
        if (!std::isfinite(k)) return false;
        // The flow goes back to the dialog's units, so the K points share an axis with the fitted
        // curve.
        out.push_back(units == "English" ? q : q / kG);
        out.push_back(k);
    }
    // Assigned once all points have converted, so a failure leaves the caller's list as it was.
    k_points = out;
    return true;
}

bool convert_to_k_data(const std::string& units, const Reals& dp_points, Reals& k_points) {
    if (units != "English" && units != "Metric") return false;
    const auto direction = rules_db::fact_r(0);
    if (!direction || (*direction != 1.0 && *direction != 0.0)) return false;
    auto z0 = rules_db::fact_r(1), in0 = rules_db::fact_r(2), out0 = rules_db::fact_r(3), rho0 = rules_db::fact_r(4);
    if (!z0 || !in0 || !out0 || !rho0) return false;
    if (dp_points.size() % 2 != 0) return false;
    double elevation = *z0, inlet = *in0, outlet = *out0, density = *rho0;
    Reals pts = dp_points;
    if (units == "Metric") {
        inlet /= kCmPerIn;
        outlet /= kCmPerIn;
        // Elevation goes from cm through inches to feet: 304.8 cm gives 10 ft.
        elevation = elevation / kCmPerIn / 12.0;
        density *= kDensityFactor;
        if (!convert_to_english_data(dp_points, pts)) return false;
    }
    // A zero bore or density gives no K (and no division by zero).
    if (!usable(inlet) || !usable(outlet) || !usable(density)) return false;
    const bool forward = *direction == 1.0;
    // The reference bore is where the flow enters: the inlet going forward, the outlet in reverse.
    // The rise changes sign with the direction too.
    const double dr = forward ? inlet : outlet;
    const double d_other = forward ? outlet : inlet;
    const double z = forward ? -elevation : elevation;
    const double dr2 = dr * dr, do2 = d_other * d_other;
    return convert_to_k_data_inner(units, pts, dr2 * dr2, do2 * do2, density, z, k_points);
}

// A compressible fluid takes the first list, other fluids the second. A compressible first list
// without five values also falls through to the second.
bool pick_list(const std::string& fluid_type, const Reals& first, const Reals& second, Reals& chosen) {
    if (fluid_type == "Compressible" && first.size() == 5) {
        chosen = first;
        return true;
    }
    if (second.size() == 5) {
        chosen = second;
        return true;
    }
    return false;
}

bool convert_rev(const std::string& fluid_type, const Reals& forward, Reals& reverse) {
    if (forward.size() != 5) return false;
    if (fluid_type == "Incompressible") {
        const auto inlet = rules_db::fact_r(2), outlet = rules_db::fact_r(3);
        // A missing or zero bore has no ratio: the forward values stand, as for another text.
        if (inlet && outlet && usable(*inlet) && usable(*outlet)) {
            // The loop completes (outlet/inlet)^4, which moves a K from the inlet's velocity head
            // to the outlet's. An inlet of 2 and an outlet of 4 give 16, so a K1 of 0.5 becomes 8.
            // The ratio is the same in either unit system.
            double r = *outlet / *inlet;
            for (int i = 0; i < 3; ++i) r = r * *outlet / *inlet;
            reverse.clear();
            for (double v : forward) reverse.push_back(v * r);
            return true;
        }
    }
    reverse = forward;
    return true;
}

// ---- selectors ----

void set_tab_state(plat::Window& window, const std::string& fluid_type) {
    // The window is hidden as well as disabled for any text other than exactly Incompressible.
    const bool on = fluid_type == "Incompressible";
    window.enable(on);
    window.show(on);
}

bool set_eq_tab(plat::Window& dialog, const std::string& units) {
    int tab = 0;
    if (units == "English") tab = kEnglishTab;
    else if (units == "Metric") tab = kMetricTab;
    else return false;
    plat::Window* w = dialog.find_child(tab);
    if (!w) return false;
    // The tab is chosen by sending it a mouse press, so the switch takes the same path as a user's
    // click.
    plat::Event e;
    e.kind = plat::EventKind::MouseDown;
    e.pt = {0, 0};
    e.keys = 0;
    e.button = 0;
    w->send(e);
    return true;
}

std::string pick_eq_str(const std::string& text) {
    return customctrl::has_current_criteria(kFluidType, "Compressible") ? kNotApplicable : text;
}

void retractallabove10() {
    // Facts 0 to 10, which include the direction and geometry, survive; the saved values from 11
    // up and the printed fits from 51 up go.
    rules_db::facts_r().remove_if([](const rules_db::FactR& f) { return f.number > 10; });
}

// ---- helpers ----

std::string control_text(plat::Window& dialog, int id) {
    plat::Window* w = dialog.find_child(id);
    return w ? w->text() : std::string();
}

}  // namespace flowdep
