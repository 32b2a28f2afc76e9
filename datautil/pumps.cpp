// The Pump Data editor: the dialog run with its field list, the event rules (creation, the two
// lists, the save flow, Save As, print, sort, graph options, help), and the read-back of the
// values into the basic record that the catalogue writer takes.
#include "pumps.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/hlp.h"
#include "REPORTS/graphic_reports.h"
#include "REPORTS/report_seam.h"
#include "customctl.h"
#include "customctrl.h"
#include "data_desc.h"
#include "datahandling.h"
#include "datain.h"
#include "dbasedom.h"
#include "editor_frame.h"
#include "editors.h"
#include "errorchk.h"
#include "filedt.h"
#include "filesel.h"
#include "graphs.h"
#include "pu_coef.h"
#include "r_binw.h"
#include "rules_db.h"
#include "table_info.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <algorithm>

namespace pumps {

namespace {

const std::string kPositiveDisplacement = "Positive Displacement";

void error_caption_box(plat::Window* owner, const std::string& caption, const std::string& text) {
    plat::message_box(owner, text, caption, plat::MB_OK | plat::MB_ICONSTOP);
}

// The text of a field of a value list; empty when the list does not hold the field.
std::string value_text(const std::vector<plat::FieldValue>& values, int id) {
    for (const auto& v : values)
        if (v.id == id) return v.text;
    return {};
}

void remove_all_table_data() { datahandling::store().table_data.clear(); }




// ---- creation ----

void creation(plat::Dialog& dlg) {
    dlg.set_background(plat::rgb(160, 160, 160));
    forget_shown_graph();
    if (plat::Control* graph = dlg.find_control(kGraph))
        graph->set_handler([](plat::Window& w, const plat::Event& e) {
            const bool handled = Customctl::hline_eh(w, e);
            if (e.kind == plat::EventKind::Paint) redraw_shown_graph(w);
            return handled;
        });
    // The disabled marks describe the controls of one pump dialog: those an earlier one left (a
    // positive-displacement pump's greyed equation lines) do not belong to this one's.
    rules_db::facts_i().remove_if([](const rules_db::FactI& f) { return f.text == "disabled"; });
    // A choice left from an earlier pump dialog of the run must not stand in for this file's.
    customctrl::remove_current_criteria(kUnitType);
    customctrl::remove_current_criteria(kPumpType);
    set_initial_data("D", dlg);
    // A loaded file whose pump type is none of the three is shown as a centrifugal pump, and
    // the user is told, rather than leaving the dialog half made.
    const auto pump = current_criteria(kPumpType);
    if (!pump || (*pump != "Centrifugal" && *pump != kPositiveDisplacement && *pump != "Blower/Compressor")) {
        if (plat::Control* list = dlg.find_control(kPumpType)) {
            if (list->item_count() == 0)
                for (const char* item : {"Centrifugal", "Positive Displacement", "Blower/Compressor"}) list->add_item(item);
            list->set_selection(0);
        }
        customctrl::set_current_criteria(kPumpType, "Centrifugal");
        std::string path;
        datahandling::workingfile_of("D", path);
        note_box("The pump type of the file (" + shown_path(path) + ") is not known.  The pump is shown as Centrifugal.");
    }
    if (!current_criteria(kUnitType)) {
        if (plat::Control* list = dlg.find_control(kUnitType)) {
            if (list->item_count() == 0)
                for (const char* item : {"English", "Metric"}) list->add_item(item);
            list->set_selection(0);
        }
        customctrl::set_current_criteria(kUnitType, "English");
    }
    const std::string unit = current_criteria(kUnitType).value_or("");
    const std::string type = current_criteria(kPumpType).value_or("");
    set_pump_type(dlg, type);
    change_title_text(dlg, unit, type);
    get_table_data_base("D", dlg);
    size_the_table("D", dlg);
    move_to_front(dlg, "D");
    setpmptitle(dlg);
}

// ---- the lists ----

bool new_selection(plat::Dialog& dlg, const plat::Event& e, int ctl) {
    plat::Control* list = dlg.find_control(ctl);
    if (!list) return false;
    const int index = list->selection();
    if (index < 0) return false;
    const std::string chosen = list->item_text(index);
    if (current_criteria(ctl) == chosen) return false;
    (void)e;
    customctrl::set_current_criteria(ctl, chosen);
    if (ctl == kPumpType) set_pump_type(dlg, chosen);
    change_title_text(dlg, current_criteria(kUnitType).value_or(""), current_criteria(kPumpType).value_or(""));
    if (plat::Window* t = dlg.find_child(kTable)) update_pmp_eq_and_text(*t, kTable);
    return true;
}

// ---- the save flow ----

// Reads the dialog into the stores as a save or a print does: the basic record and the tables.
// False when a table could not be read (the user has been told).
bool store_dialog_data(plat::Dialog& dlg) {
    const auto values = dlg.field_values();
    remove_all_table_data();
    dlg_pump_data_update(values);
    return get_table_data("D", dlg);
}

// The fit of a curve pump, in English units, for the writer.
void save_fit(plat::Dialog& dlg) {
    const std::string unit = current_criteria(kUnitType).value_or("");
    Reals points;
    double count = 0;
    if (plat::Window* t = dlg.find_child(kTable)) table_points(*t, points, count);
    replace_fact("Umin", control_text(dlg, kMinFlow));
    replace_fact("Umax", control_text(dlg, kMaxFlow));
    // Nothing an earlier fit or print left may reach the file.
    rules_db::remove_facts_r();
    const PU_COEF::PumpFit f = PU_COEF::calc_pmp_coeffs(count, points);
    Reals english;
    if (f.qmin >= 0 && f.qmax > 0 && f.qmax > f.qmin &&
        convert_if_needed(unit, {f.A, f.B, f.C, f.D, f.qmin, f.qmax}, english)) {
        for (int i = 0; i < 6; ++i) rules_db::add_fact_r(i + 1, english[static_cast<size_t>(i)]);
        return;
    }
    // A curve without a usable range cannot be saved, whether or not the fit marked it failed.
    if (!rules_db::has_fact("calc_failed", "pmp")) rules_db::add_fact("calc_failed", "pmp");
}

bool save_flow(plat::Dialog& dlg, const plat::Event&) {
    // Print mode gathers the data and the print fit; the dialog stays.
    if (act_type("print")) {
        store_dialog_data(dlg);
        calc_coefs_pr(dlg);
        return true;
    }
    // A file someone else saved since it was read is not overwritten ("Save Not Allowed").
    if (test_for_modified_file("D")) return true;
    // The dialog's values are stored and checked; errors keep the dialog open.
    if (!store_dialog_data(dlg)) return true;
    std::string messages;
    if (do_error_chks("D", messages)) {
        error_caption_box(&dlg, "PUMP DATA ERROR(S)", messages);
        return true;
    }
    // A new file: where PVN4 would not find it in the kind's starting folder, the user is asked
    // first, and No keeps the dialog open.
    if (act_type("create") && !act_type("saveas")) {
        std::string kind_mask, all_mask;
        getstartingdir("D", kind_mask, all_mask);
        if (auto folder = dbasedom::definedstartingpath("D")) {
            const std::string dummy = remove_trailing_slashes(*folder) + "\\Dummy.pmp";
            int answer = 0;
            if (test_for_pvn_location("D", dummy, answer) && answer > 0) return true;
        }
    }
    const std::string type = current_criteria(kPumpType).value_or("");
    if (type != kPositiveDisplacement) {
        save_fit(dlg);
    } else {
        // Saved with an empty point table and no fit. The basic record is kept, since the
        // target is checked by writing the whole file before it is opened.
        rules_db::remove_facts("calc_failed");
        remove_all_table_data();
        dlg_pump_data_update(dlg.field_values());
        datahandling::replace_table_data(kTable, {});
        rules_db::remove_facts_r();
    }
    // A curve that could not be fitted is not saved.
    if (rules_db::has_fact("calc_failed", "pmp")) {
        rules_db::remove_facts("calc_failed");
        error_caption_box(&dlg, "Not A Valid Pump Curve", "The Data Is Not A Valid Curve.\nData Cannot Be Saved.");
        return true;
    }
    // The length check comes before anything is opened.
    if (!dlg.check_field_lengths()) return true;
    // With the target open the click goes on to end the dialog.
    return test_access("D");
}

bool save_as(plat::Dialog& dlg, const plat::Event& e) {
    // The dialog's data stored and checked first: errors keep the dialog open.
    if (!store_dialog_data(dlg)) return true;
    std::string messages;
    if (do_error_chks("D", messages)) {
        error_caption_box(&dlg, "PUMP DATA ERROR(S)", messages);
        return true;
    }
    // Then the user chooses the file and the dialog saves to it.
    editor_frame::choose_file_and_save(dlg, "D", e);
    return false;
}

void blank_equations(plat::Window& dlg) {
    for (int id : {kEnglishEquation, kEnglishRange, kMetricEquation, kMetricRange})
        if (plat::Window* w = dlg.find_child(id)) {
            w->set_text("");
            w->invalidate();
        }
}

bool rows_deleted(plat::Dialog& dlg) {
    const auto table_id = get_table_to_update(10);
    plat::Window* table_win = dlg.find_child(table_id.value_or(kTable));
    plat::TableEditor* t = table_win ? plat::TableEditor::of(*table_win) : nullptr;
    if (!t) return false;
    if (t->max_rows() >= 1) {
        update_pmp_eq_and_text(*table_win, kTable);
        return true;
    }
    blank_equations(dlg);
    forget_shown_graph();
    if (plat::Window* g = dlg.find_child(kGraph)) {
        draw_graph(*g, 1, 3, {}, {});
        g->invalidate();
    }
    return true;
}

bool graph_options(plat::Dialog& dlg) {
    dlg_graphoptions_Create(&dlg);
    int changed = 0;
    const bool had = graphs::graphindex("changed", changed);
    graphs::remove_graphindex("changed");
    if (had && changed == 1)
        if (plat::Window* t = dlg.find_child(kTable)) update_pmp_eq_and_text(*t, kTable);
    return true;
}

bool sort_table(plat::Dialog& dlg) { return editor_frame::sort_tables(dlg, {kTable}, nullptr); }

bool print(plat::Dialog& dlg, const plat::Event& e) {
    if (report_seam::print_editor_report("D", dlg, e.notify, e.source)) rules_db::remove_facts_r();
    return true;
}

}  // namespace

// ---- store accessors ----

std::optional<std::string> current_criteria(int ctl) { return customctrl::current_criteria(ctl); }
bool act_type(const std::string& mode) { return datahandling::has_act_type(mode); }

// ---- field list, answer and read-back ----

std::vector<plat::DialogField> field_list() {
    auto field = [](int id, const char* name, int limit, bool list) {
        plat::DialogField f;
        f.id = id;
        f.name = name;
        f.length_limit = limit;
        f.list_button = list;
        return f;
    };
    std::vector<plat::DialogField> f;
    f.push_back(field(kPumpClass, "Pump Class", 23, false));
    f.push_back(field(kPumpName, "Pump Name", 23, false));
    // The file keeps 23 characters of Created By as well: a longer text would be cut silently.
    f.push_back(field(kCreatedBy, "Created By", 23, false));
    f.push_back(field(kDescription, "Additional Description", 0, false));
    f.push_back(field(kUnitType, "Unit Type", 0, true));
    f.push_back(field(kPumpType, "Pump Type", 0, true));
    for (int id : {kInletId, kOutletId, kElevation, kMinFlow, kMaxFlow, kPdFlow, kPdPressure}) f.push_back(field(id, "", 0, false));
    return f;
}

void dlg_pump_data_update(const std::vector<plat::FieldValue>& values) {
    const datahandling::Texts record = {
        value_text(values, kPumpClass), value_text(values, kPumpName),   value_text(values, kPumpType),
        value_text(values, kCreatedBy), value_text(values, kDescription), value_text(values, kUnitType),
        value_text(values, kInletId),   value_text(values, kOutletId),   value_text(values, kElevation),
        value_text(values, kMinFlow),   value_text(values, kMaxFlow),    value_text(values, kPdFlow),
        value_text(values, kPdPressure)};
    datahandling::replace_table_data(data_desc::kBasicControl, {record});
}

void dlg_pump_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    editor_frame::store_answer(answer, values, dlg_pump_data_update);
}

namespace {
bool command(plat::Dialog& dlg, const plat::Event& e) {
    if (e.id == kSortTable) return sort_table(dlg);
    if ((e.id == kMinFlow || e.id == kMaxFlow) && e.notify == plat::EN_KILLFOCUS) {
        if (plat::Window* t = dlg.find_child(get_table_to_update(10).value_or(kTable)))
            update_pmp_eq_and_text(*t, kTable);
        return true;
    }
    if ((e.id == kUnitType || e.id == kPumpType) && e.notify == plat::CBN_SELCHANGE) return new_selection(dlg, e, e.id);
    if (e.notify != plat::BN_CLICKED) return false;
    switch (e.id) {
    case 3: show_pdf_hlp(dlg.parent()); return true;
    case plat::IDOK: return save_flow(dlg, e);
    case kSaveAs: return save_as(dlg, e);
    case kOptions: return graph_options(dlg);
    case kPrint: return print(dlg, e);
    default: return false;
    }
}
}  // namespace

bool dlg_pump_data_eh(plat::Window& win, const plat::Event& e) {
    return editor_frame::curve_editor_event(win, e, creation, rows_deleted, command);
}

void install_pump_editor() {
    register_pump_resources();
    tablehandling::editor_ops().update_pmp_eq_and_text = [](plat::TableEditor& t, int ctl) {
        update_pmp_eq_and_text(t.host(), ctl);
    };
    graphic_reports::set_print_graph_entry("D", draw_pmp_graph_pr);
}

void dlg_pump_data_Create(plat::Window* parent) {
    install_pump_editor();
    plat::Dialog dlg(kDialog, parent, editor_frame::guard_edits("D", dlg_pump_data_eh, [](plat::Dialog& d) {
                         dlg_pump_data_handle_answer(plat::IDOK, d.field_values());
                     }));
    dlg.set_fields(field_list());
    const int answer = dlg.run_modal();
    const auto values = dlg.field_values();
    dlg_pump_data_handle_answer(answer, values);
    write_results("D", answer);
}

std::string control_text(plat::Window& dialog, int id) {
    plat::Window* w = dialog.find_child(id);
    return w ? w->text() : std::string();
}

void replace_fact(const std::string& name, const std::string& text) {
    rules_db::remove_facts(name);
    rules_db::add_fact(name, text);
}

void table_points(plat::Window& table_win, Reals& points, double& count) {
    points.clear();
    count = 0;
    plat::TableEditor* t = plat::TableEditor::of(table_win);
    if (!t) return;
    utilfunc::convert_real_table_data(tablehandling::from_grid(t->rows()), points, count);
}

bool open_pump_editor(plat::Window* parent, const std::string& path) {
    if (!editors::prepare_editor_run("D", path, "pump")) return false;
    dlg_pump_data_Create(parent);
    return datahandling::has_filemodified();
}

}  // namespace pumps


