// The faces of the Pump Data dialog: what each pump type shows, hides, enables and greys, the
// unit words of the labels and the table's column titles for each unit system, and the resource
// script of the dialog.
#include "pumps.h"

#include "customctl.h"
#include "customctrl.h"
#include "rules_db.h"

#include "platform/rcscript.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <initializer_list>

namespace rc_scripts {
const char* pumps();
}

namespace pumps {

namespace {

const std::string kCentrifugal = "Centrifugal", kBlower = "Blower/Compressor", kPd = "Positive Displacement";

// The disabled mark through which the drawn controls show their disabled colours.
void set_mark(int id) {
    // Earlier marks for this control go first, so marking twice still leaves one fact, and
    // remove_mark has nothing left over to miss.
    rules_db::facts_i().remove_if([id](const rules_db::FactI& f) { return f.number == id && f.text == "disabled"; });
    rules_db::add_fact_i(id, "disabled");
}
void remove_mark(int id) {
    rules_db::facts_i().remove_if([id](const rules_db::FactI& f) { return f.number == id && f.text == "disabled"; });
}

// Hiding mode hides and disables; disabling mode only disables. Both set the mark.
void hide_and_disable(bool hiding, plat::Window& dlg, std::initializer_list<int> ids) {
    for (int id : ids) {
        // A control the dialog does not have is skipped, so one absent id does not stop the rest
        // of the list.
        plat::Window* w = dlg.find_child(id);
        if (!w) continue;
        if (hiding) w->show(false);
        w->enable(false);
        set_mark(id);
        // The repaint is asked for last, once the enabled state and the mark are both in place, so
        // the control is drawn from its new state.
        w->invalidate();
    }
}

void show_and_enable(plat::Window& dlg, std::initializer_list<int> ids) {
    for (int id : ids) {
        plat::Window* w = dlg.find_child(id);
        if (!w) continue;
        w->show(true);
        w->enable(true);
        remove_mark(id);
        w->invalidate();
    }
}

// Visibility is left as it was: a control hidden by the choice of unit system is enabled and
// unmarked here but stays hidden.
void enable_list(plat::Window& dlg, std::initializer_list<int> ids) {
    for (int id : ids) {
        plat::Window* w = dlg.find_child(id);
        if (!w) continue;
        w->enable(true);
        remove_mark(id);
        w->invalidate();
    }
}

// Mode -1 removes the mark, 1 sets it, 0 leaves it.
void change_text(int mode, plat::Window& dlg, int id, const std::string& text) {
    plat::Window* w = dlg.find_child(id);
    if (!w) return;
    w->set_text(text);
    if (mode < 0) remove_mark(id);
    if (mode > 0) set_mark(id);
    w->invalidate();
}

bool units_tab_selected(int tab) {
    // The tabs are named by control id: set_pump_type asks for 10030 (English) and 10031 (Metric)
    // within group 9.
    return tabs::cur_tab().first([tab](const tabs::CurTab& t) { return t.group == 9 && t.tab == tab; }).has_value();
}

void show_and_enable_s(int tab, plat::Window& dlg, std::initializer_list<int> show, std::initializer_list<int> enable) {
    // With another tab selected nothing changes, so the caller can name both tabs in turn and let
    // the current selection decide which call works.
    if (!units_tab_selected(tab)) return;
    show_and_enable(dlg, show);
    enable_list(dlg, enable);
}

void table_face(plat::Window& dlg, bool usable) {
    plat::Window* w = dlg.find_child(kTable);
    if (!w) return;
    w->enable(usable);
    plat::TableEditor* t = plat::TableEditor::of(*w);
    if (!t) return;
    const plat::Color text = usable ? plat::rgb(0, 0, 0) : plat::rgb(128, 128, 128);
    const plat::Color back = usable ? plat::rgb(213, 232, 197) : plat::rgb(192, 192, 192);
    // The properties are fetched whole, changed and set back, so the settings not named here keep
    // their values.
    plat::TableProperties props = t->properties();
    props.text_color = text;
    props.back_color = back;
    props.empty_color = back;
    t->set_properties(props);
    // Columns count from 1. These two are the flow and head columns titled in change_title_text;
    // the second test keeps a narrower table from being asked for a column it lacks.
    for (int col = 1; col <= 2 && col <= t->max_col(); ++col) {
        plat::Column c = t->column(col);
        c.has_text_color = true;
        c.text_color = text;
        t->set_column(col, c);
    }
    w->invalidate();
}

}  // namespace

void register_pump_resources() {
    // The script is registered only while the dialog cannot be found, so repeated calls are
    // harmless.
    if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::pumps(), "pumps.rc");
}

bool set_pump_type(plat::Window& dlg, const std::string& type) {
    // The type must match one of the three names exactly; any other text is refused before a
    // single control has changed.
    if (type != kCentrifugal && type != kBlower && type != kPd) return false;
    if (type == kPd) {
        table_face(dlg, false);
        hide_and_disable(true, dlg, {10030, 10031, 10040});
        // These four are only disabled, not hidden, so whichever unit system's pair is in view
        // stays there greyed.
        hide_and_disable(false, dlg, {kEnglishEquation, kEnglishRange, kMetricEquation, kMetricRange});
        change_text(1, dlg, 10034, "Curve Not Applicable For Positive Displacement Pumps");
        change_text(1, dlg, 10029, "Not Applicable For Positive Displacement");
        show_and_enable(dlg, {10051, 10054, 10055, kPdFlow, kPdPressure});
        hide_and_disable(true, dlg, {10025, 10026, 10027, kMinFlow, kMaxFlow});
        return true;
    }
    table_face(dlg, true);
    show_and_enable(dlg, {10030, 10031, 10040});
    // With 10031 selected this call returns at once and the next one shows the metric pair,
    // enabling the English pair without showing it. The enabling is needed because a positive
    // displacement type disables all four.
    show_and_enable_s(10030, dlg, {kEnglishEquation, kEnglishRange}, {kMetricEquation, kMetricRange});
    show_and_enable_s(10031, dlg, {kMetricEquation, kMetricRange}, {kEnglishEquation, kEnglishRange});
    change_text(-1, dlg, 10034, "Curve Fit Equation");
    change_text(-1, dlg, 10029, type == kBlower ? "DP Vs Flow" : "Developed Head Vs Flow");
    hide_and_disable(true, dlg, {10051, 10054, 10055, kPdFlow, kPdPressure});
    show_and_enable(dlg, {10025, 10026, 10027, kMinFlow, kMaxFlow});
    return true;
}

std::string pick_english_flow_units(const std::string& pump_type) {
    // Only the first letter counts: "Blower/Compressor" gives "(cfm)", the other types and an
    // empty text "(gpm)". The empty test must come before the index.
    return !pump_type.empty() && pump_type[0] == 'B' ? "(cfm)" : "(gpm)";
}

bool change_title_text(plat::Window& dlg, const std::string& unit_type, const std::string& pump_type) {
    std::string type = pump_type;
    if (unit_type == "English") {
        const std::string flow = pick_english_flow_units(pump_type);
        // Mode 0 throughout, so a change of units rewrites the words without disturbing the
        // disabled marks that set_pump_type left.
        change_text(0, dlg, 10026, "Min " + flow + " ");
        change_text(0, dlg, 10027, "Max " + flow + " ");
        change_text(0, dlg, 10054, "Flow(gpm)");
        change_text(0, dlg, 10055, "Max. Pressure (psia)");
        change_text(0, dlg, 10045, "Inlet ID (in)");
        change_text(0, dlg, 10047, "Outlet ID (in)");
        change_text(0, dlg, 10024, "Elevation Difference (ft)");
    } else if (unit_type == "Metric") {
        change_text(0, dlg, 10026, "Min (m3/hr)");
        change_text(0, dlg, 10027, "Max (m3/hr)");
        change_text(0, dlg, 10054, "Flow (m3/hr)");
        change_text(0, dlg, 10055, "Max. Pressure (bar)");
        change_text(0, dlg, 10045, "Inlet ID (cm)");
        change_text(0, dlg, 10047, "Outlet ID (cm)");
        change_text(0, dlg, 10024, "Elevation Difference (cm)");
        // The metric titles follow the pump type the editor holds.
        auto held = customctrl::current_criteria(kPumpType);
        // A false return from here on means the labels are already rewritten while the column
        // titles are still the old ones.
        if (!held) return false;
        type = *held;
    } else {
        return false;
    }
    std::string head, flow;
    if (!pick_head_title(type, unit_type, head, flow)) return false;
    plat::Window* w = dlg.find_child(kTable);
    plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
    if (!t) return false;
    // pick_head_title hands back the head before the flow, but the table has the flow in column 1
    // and the head in column 2.
    t->set_column_title(1, flow);
    t->set_column_title(2, head);
    w->invalidate();
    return true;
}

}  // namespace pumps
