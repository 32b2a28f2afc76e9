// The Flow Dependent Component Data editor: the dialog run with its twelve fields, the event rules
// (creation, the unit system and the test fluid, the refits that follow the fit fields, the save
// checks with the save refit, Save As, print, sort, graph options, help), and the read-back of the
// values into the basic record that the catalogue writer takes.
#include "flowdep.h"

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
#include "rules_db.h"
#include "table_info.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winui_table.h"

#include <algorithm>

namespace rc_scripts {
const char* flowdep();
}

namespace flowdep {

namespace {

const std::vector<int> kRangeFields = {kMinFlow, kMaxFlow};
const std::vector<int> kFitFields = {kInletId, kOutletId, kElevation, kMinFlow, kMaxFlow, kDensity};

void error_box(plat::Window* owner, const std::string& title, const std::string& text) {
    plat::message_box(owner, text, title, plat::MB_OK | plat::MB_ICONSTOP);
}

bool is_member(int id, const std::vector<int>& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

plat::Window* current_table_window(plat::Window& dlg) { return dlg.find_child(current_table()); }

// Refits the table of the selected Forward or Reverse tab; false when there is none.
bool refit_current(plat::Window& dlg) {
    const int id = current_table();
    plat::Window* w = dlg.find_child(id);
    if (!w) return false;
    update_flow_eq_and_text(*w, id);
    return true;
}

int current_rows(plat::Window& dlg) {
    plat::Window* w = current_table_window(dlg);
    plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
    return t ? t->max_rows() : 0;
}

// A list button whose loaded text matches none of its items shows its first item, so that the
// dialog and the facts never disagree.
void settle_list(plat::Dialog& dlg, int id) {
    if (customctrl::current_criteria(id)) return;
    plat::Control* list = dlg.find_control(id);
    if (!list || list->item_count() == 0) return;
    list->set_selection(0);
    customctrl::set_current_criteria(id, list->item_text(0));
}

// ---- creation ----

void creation(plat::Dialog& dlg) {
    dlg.set_background(plat::rgb(160, 160, 160));
    forget_shown_graphs();
    for (int id : {kDpGraph, kKGraph})
        if (plat::Control* graph = dlg.find_control(id))
            graph->set_handler([](plat::Window& w, const plat::Event& e) {
                const bool handled = Customctl::hline_eh(w, e);
                if (e.kind == plat::EventKind::Paint) redraw_shown_graph(w);
                return handled;
            });
    // Choices left from an earlier dialog of the run must not stand in for this file's.
    customctrl::remove_current_criteria(kUnitType);
    customctrl::remove_current_criteria(kFluidType);
    set_initial_data("W", dlg);
    settle_list(dlg, kUnitType);
    settle_list(dlg, kFluidType);
    const std::string units = customctrl::current_criteria(kUnitType).value_or("");
    const std::string fluid = customctrl::current_criteria(kFluidType).value_or("");
    update_table_limits(dlg);
    size_the_table("W", dlg);
    move_to_front(dlg, "W");
    // A loaded metric or compressible file shows its own face at once.
    reset_unit_labels("W", static_cast<plat::Window*>(&dlg), units);
    set_resis_title(dlg);
    if (plat::Window* k = dlg.find_child(kKTab)) set_tab_state(*k, fluid);
    set_eq_tab(dlg, units);
    setflowcomptitle(dlg);
    get_table_data_base("W", dlg);
}

// ---- the two lists ----

std::optional<std::string> chosen_text(plat::Dialog& dlg, int id) {
    plat::Control* list = dlg.find_control(id);
    if (!list) return std::nullopt;
    const int index = list->selection();
    if (index < 0) return std::nullopt;
    return list->item_text(index);
}

bool unit_chosen(plat::Dialog& dlg) {
    const auto text = chosen_text(dlg, kUnitType);
    if (!text) return false;
    customctrl::remove_current_criteria(kUnitType);
    customctrl::set_current_criteria(kUnitType, *text);
    if (!reset_unit_labels("W", static_cast<plat::Window*>(&dlg), *text)) return false;
    set_resis_title(dlg);
    if (!set_eq_tab(dlg, *text)) return false;
    if (!refit_current(dlg)) return false;
    update_table_limits(dlg);
    return true;
}

bool fluid_chosen(plat::Dialog& dlg) {
    const auto text = chosen_text(dlg, kFluidType);
    if (!text) return false;
    customctrl::remove_current_criteria(kFluidType);
    customctrl::set_current_criteria(kFluidType, *text);
    plat::Window* k = dlg.find_child(kKTab);
    if (!k) return false;
    set_tab_state(*k, *text);
    if (!refit_current(dlg)) return false;
    update_table_limits(dlg);
    return true;
}

// ---- the save flow ----

// The basic record and the tables read into the stores; false when a table could not be read.
bool store_dialog_data(plat::Dialog& dlg) {
    const auto values = dlg.field_values();
    datahandling::store().table_data.clear();
    dlg_flow_dep_data_update(values);
    return get_table_data("W", dlg);
}

// True when the data were refused (the user has been shown why).
bool refused_by_checks(plat::Dialog& dlg, const std::string& title) {
    if (!store_dialog_data(dlg)) return true;
    std::string messages;
    if (!do_error_chks("W", messages)) return false;
    error_box(&dlg, title, messages);
    return true;
}

bool not_valid(plat::Dialog& dlg, const std::string& text) {
    rules_db::remove_facts("calc_failed");
    error_box(&dlg, "Not Valid Curve", text);
    return true;
}

bool save_flow(plat::Dialog& dlg) {
    // A print gathers the values and fits both tables; the dialog stays.
    if (datahandling::has_act_type("print")) {
        if (store_dialog_data(dlg)) calc_w_coefs_pr(dlg);
        return true;
    }
    // A file someone else saved since it was read is not overwritten ("Save Not Allowed").
    if (test_for_modified_file("W")) return true;
    // The dialog's values are stored and checked; errors keep the dialog open.
    if (refused_by_checks(dlg, "FLOW DEPENDENT COMPONENT ERROR(S)")) return true;
    // A new file: where PVN4 would not find it in the kind's starting folder, the user is asked
    // first, and No keeps the dialog open.
    if (datahandling::has_act_type("create") && !datahandling::has_act_type("saveas")) {
        std::string kind_mask, all_mask;
        getstartingdir("W", kind_mask, all_mask);
        if (auto folder = dbasedom::definedstartingpath("W")) {
            int answer = 0;
            const std::string dummy = remove_trailing_slashes(*folder) + "\\Dummy.lfd";
            if (test_for_pvn_location("W", dummy, answer) && answer > 0) return true;
        }
    }
    // The curves are fitted again from the tables and stored.
    const bool forward_stored = save_refit(dlg);
    // A forward curve that stored nothing in this attempt is refused as a failed one:
    // no coefficients of an earlier attempt may reach the file.
    const bool fwd = rules_db::has_fact("calc_failed", "fwd") || !forward_stored;
    const bool rev = rules_db::has_fact("calc_failed", "rev");
    if (fwd && rev)
        return not_valid(dlg, "Neither Forward Or Reverse Flow Data Is Not A Valid Curve.\nData Cannot Be Saved.");
    if (fwd) return not_valid(dlg, "Forward Flow Data Is Not A Valid Curve.\nData Cannot Be Saved.");
    if (rev) return not_valid(dlg, "Reverse Flow Data Is Not A Valid Curve.\nData Cannot Be Saved.");
    // The lengths are checked before anything is opened.
    if (!dlg.check_field_lengths()) return true;
    // The target is opened here; with it open the click goes on to end the dialog, which writes it.
    return test_access("W");
}

bool save_as(plat::Dialog& dlg, const plat::Event& e) {
    // The dialog's data stored and checked first: errors keep the dialog open.
    if (refused_by_checks(dlg, "FLOW DEPENDENT COMPONENT DATA ERROR(S)")) return true;
    // Then the user chooses the file and the dialog saves to it.
    editor_frame::choose_file_and_save(dlg, "W", e);
    return false;
}

bool graph_options(plat::Dialog& dlg) {
    dlg_graphoptions_Create(&dlg);
    int flag = 0;
    if (!graphs::graphindex("changed", flag)) return false;
    graphs::remove_graphindex("changed");
    if (flag != 1) return false;
    return refit_current(dlg);
}

bool sort_tables(plat::Dialog& dlg) {
    return editor_frame::sort_tables(dlg, {kForwardTable, kReverseTable}, nullptr);
}

bool print(plat::Dialog& dlg, const plat::Event& e) {
    // The report entry withdraws current_data_type and, after a failure, act_type("print").
    report_seam::print_editor_report("W", dlg, e.notify, e.source);
    datahandling::store().current_data_type.clear();
    datahandling::remove_act_type("print");
    return true;
}

bool rows_deleted(plat::Dialog& dlg) {
    if (current_rows(dlg) >= 1) return refit_current(dlg);
    clear_equations_and_graphs(dlg);
    return true;
}

bool command(plat::Dialog& dlg, const plat::Event& e) {
    const int id = e.id;
    if (id == kUnitType && e.notify == plat::CBN_SELCHANGE) return unit_chosen(dlg);
    if (e.notify == plat::BN_CLICKED) {
        if (id == plat::IDOK) return save_flow(dlg);
        if (id == 3) {
            show_pdf_hlp(dlg.parent());
            return true;
        }
        if (id == kSaveAs) return save_as(dlg, e);
        if (id == kOptions) return graph_options(dlg);
    }
    if (is_member(id, kRangeFields) && e.notify == plat::EN_KILLFOCUS && refit_current(dlg)) return true;
    if (id == kSortTable && sort_tables(dlg)) return true;
    if (id == kFluidType && e.notify == plat::CBN_SELCHANGE) return fluid_chosen(dlg);
    if (is_member(id, kFitFields) && e.notify == plat::EN_CHANGE) {
        auto& modified = datahandling::store().modified;
        modified.clear();
        modified.add({id});
        return false;
    }
    if (is_member(id, kFitFields) && e.notify == plat::EN_KILLFOCUS) {
        auto& modified = datahandling::store().modified;
        if (!modified.first([&](const datahandling::Modified& m) { return m.control == id; })) return false;
        modified.remove_if([&](const datahandling::Modified& m) { return m.control == id; });
        return current_rows(dlg) >= 1 && refit_current(dlg);
    }
    if (id == kPrint && e.notify == plat::BN_CLICKED) return print(dlg, e);
    return false;
}

const char* kFieldNames[] = {"Component Class", "Component Name"};

}  // namespace

// ---- entry, answer and read-back ----

std::vector<plat::DialogField> field_list() {
    const int ids[] = {kClass,    kName,     kCreatedBy, kDescription, kUnitType,  kInletId,
                       kOutletId, kElevation, kMinFlow,  kMaxFlow,     kFluidType, kDensity};
    std::vector<plat::DialogField> fields;
    for (int id : ids) {
        plat::DialogField f;
        f.id = id;
        f.list_button = id == kUnitType || id == kFluidType;
        if (id == kClass || id == kName) {
            f.name = kFieldNames[id == kClass ? 0 : 1];
            f.length_limit = 23;
        }
        fields.push_back(f);
    }
    return fields;
}

void dlg_flow_dep_data_update(const std::vector<plat::FieldValue>& values) {
    using editor_frame::value_text;
    datahandling::Texts record;
    for (int id : {kClass, kName, kCreatedBy, kDescription, kUnitType, kInletId, kOutletId, kElevation, kMinFlow,
                   kMaxFlow, kFluidType, kDensity})
        record.push_back(value_text(values, id));
    datahandling::replace_table_data(data_desc::kBasicControl, {record});
}

void dlg_flow_dep_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    editor_frame::store_answer(answer, values, dlg_flow_dep_data_update);
}

bool dlg_flow_dep_data_eh(plat::Window& win, const plat::Event& e) {
    return editor_frame::curve_editor_event(win, e, creation, rows_deleted, command);
}

void install_flowdep_editor() {
    if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::flowdep(), "flowdep.rc");
    tablehandling::editor_ops().update_flow_eq_and_text = [](plat::TableEditor& t, int ctl) {
        update_flow_eq_and_text(t.host(), ctl);
    };
    // The report's four graphs of a flow-dependent file, by their graph names.
    auto entry = [](int kind) {
        return [kind](plat::Window* dialog, const dr_graph::GraphWin& draw, int ctl, const Reals& coefs,
                      const Reals& points, const std::string& units) {
            return draw_fd_graph_pr(dialog, draw, kind, ctl, coefs, points, units);
        };
    };
    graphic_reports::set_print_graph_entry("FD_FWD_DP", entry(kDpTab));
    graphic_reports::set_print_graph_entry("FD_REV_DP", entry(kDpTab));
    graphic_reports::set_print_graph_entry("FD_FWD_K", entry(kKTab));
    graphic_reports::set_print_graph_entry("FD_REV_K", entry(kKTab));
}

void dlg_flow_dep_data_Create(plat::Window* parent) {
    install_flowdep_editor();
    plat::Dialog dlg(kDialog, parent, editor_frame::guard_edits("W", dlg_flow_dep_data_eh, [](plat::Dialog& d) {
                         dlg_flow_dep_data_handle_answer(plat::IDOK, d.field_values());
                     }));
    dlg.set_fields(field_list());
    const int answer = dlg.run_modal();
    const auto values = dlg.field_values();
    dlg_flow_dep_data_handle_answer(answer, values);
    write_results("W", answer);
}

bool open_flowdep_editor(plat::Window* parent, const std::string& path) {
    if (!editors::prepare_editor_run("W", path, "flow dependent component")) return false;
    dlg_flow_dep_data_Create(parent);
    return datahandling::has_filemodified();
}

}  // namespace flowdep
