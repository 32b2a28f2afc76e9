// The resistance-curve editors' dialog: the field list, the creation sequence, the event rules in
// their fixed order (resistance kind, unit type, the save checks and Save As, graph options, sort,
// the limit and Cv fields, help and print), the answer and the read-back into the basic record.
#include "resdep.h"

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
#include "filesel.h"
#include "graphs.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

namespace rc_scripts {
const char* sizedep();
const char* parmdep();
}  // namespace rc_scripts

namespace resdep {

namespace {

// The user event a table posts to its dialog after one of its rows was deleted.
constexpr long kRowDeleted = 1001;
constexpr int kSaveAs = 10006, kPrint = 10057, kHelp = 3, kSortTable = 10043;

std::string text_of(plat::Window& dlg, int id) {
    plat::Window* w = dlg.find_child(id);
    return w ? w->text() : std::string();
}

void enable(plat::Window& dlg, int id, bool on) {
    if (plat::Window* w = dlg.find_child(id)) w->enable(on);
}

const Kind* kind_of_table(int table) {
    for (const Kind* k : {&size_kind(), &parm_kind()})
        if (table == k->fwd_table || table == k->rev_table) return k;
    return nullptr;
}

// The fields a Cv component leaves empty, in the order they are switched.
std::vector<int> cv_fields(const Kind& k) {
    if (k.size) return {k.elevation};
    return {k.elevation, k.outlet};
}

// ---- creation ----

// A unit type the list does not hold (or none) would leave the editor without a unit system:
// the list shows English then, as for a new file.
void make_sure_of_unit_type(const Kind& k, plat::Dialog& dlg) {
    if (customctrl::current_criteria(k.unit_list)) return;
    plat::Control* list = dlg.find_control(k.unit_list);
    if (!list) return;
    if (list->find_item_exact("English") < 0) {
        list->add_item("English");
        if (list->find_item_exact("Metric") < 0) list->add_item("Metric");
    }
    list->set_selection(list->find_item_exact("English"));
    customctrl::set_current_criteria(k.unit_list, "English");
}

// ---- rules ----

bool kind_chosen(const Kind& k, plat::Dialog& dlg, int button) {
    for (int id : cv_fields(k)) enable(dlg, id, button != k.cv);
    if (!set_resis_title(k, dlg, button)) return false;
    update_eq_txt(k, dlg, button);
    if (!update_table_limits(k, dlg, button)) return false;
    if (!k.size) hidemetrictab(k, dlg, button);
    return true;
}

bool unit_chosen(const Kind& k, plat::Dialog& dlg) {
    plat::Control* list = dlg.find_control(k.unit_list);
    if (!list || list->selection() < 0) return false;
    const std::string unit = list->item_text(list->selection());
    customctrl::set_current_criteria(k.unit_list, unit);
    reset_unit_labels(k.letter, &dlg, unit);
    int radio = 0;
    if (k.size) {
        set_size_titles(k, dlg, unit);
        if (!set_eq_tab(k, dlg, unit) || !find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
        set_resis_title(k, dlg, radio);
    } else {
        if (!find_checked(dlg, {k.k, k.cv, k.ld}, radio)) return false;
        set_resis_title(k, dlg, radio);
        if (!set_eq_tab(k, dlg, unit)) return false;
    }
    if (plat::Window* t = shown_table(k, dlg)) refit(k, *t);
    return update_table_limits(k, dlg, radio);
}

// Reads the dialog into the stores as a save or a print does: the basic record and the tables.
bool read_back(const Kind& k, plat::Dialog& dlg) {
    const auto values = values_of(k, dlg);
    datahandling::store().table_data.clear();
    update(k, values);
    return get_table_data(k.letter, dlg);
}

// True when the data break a rule (the user has been shown which) or could not be read.
bool refused_by_rules(const Kind& k, plat::Dialog& dlg, const std::string& title) {
    if (!read_back(k, dlg)) return true;
    std::string messages;
    if (!do_error_chks(k.letter, messages)) return false;
    plat::message_box(&dlg, messages, title, plat::MB_OK | plat::MB_ICONSTOP);
    return true;
}

// True when the save stops here with the dialog open; false lets the dialog close with Save.
bool save_rules(const Kind& k, plat::Dialog& dlg) {
    if (datahandling::has_act_type("print")) {
        read_back(k, dlg);
        calc_coefs_pr(k, dlg);
        return true;
    }
    if (test_for_modified_file(k.letter)) return true;
    if (refused_by_rules(k, dlg, k.error_title)) return true;
    if (datahandling::has_act_type("create") && !datahandling::has_act_type("saveas")) {
        std::string kind_mask, all_mask;
        if (getstartingdir(k.letter, kind_mask, all_mask))
            if (auto folder = dbasedom::definedstartingpath(k.letter)) {
                int answer = 0;
                const std::string dummy = remove_trailing_slashes(*folder) + "\\" + k.dummy_file;
                if (test_for_pvn_location(k.letter, dummy, answer) && answer > 0) return true;
            }
    }
    // The curves are stored before the target is opened, so that a refused curve leaves no
    // output file open behind it.
    if (!store_curves(k, dlg)) return true;
    if (!dlg.check_field_lengths()) return true;
    return test_access(k.letter);
}

bool save_as(const Kind& k, plat::Dialog& dlg, const plat::Event& e) {
    if (refused_by_rules(k, dlg, k.save_as_error_title)) return true;
    editor_frame::choose_file_and_save(dlg, k.letter, e);
    return false;
}

bool graph_options(const Kind& k, plat::Dialog& dlg) {
    dlg_graphoptions_Create(&dlg);
    int changed = 0;
    if (!graphs::graphindex("changed", changed)) return false;
    graphs::remove_graphindex("changed");
    if (changed != 1) return false;
    plat::Window* t = shown_table(k, dlg);
    if (!t) return false;
    refit(k, *t);
    return true;
}

bool rows_deleted(const Kind& k, plat::Dialog& dlg) {
    plat::Window* w = shown_table(k, dlg);
    plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
    if (!t) return false;
    if (t->max_rows() >= 1) refit(k, *w);
    else blank_curve(k, dlg);
    return true;
}

// A Cv component whose field now gives a size or elevation change: the change is refused (the save
// would drop it), and Cv stays chosen and enabled. False when the rule does not apply.
bool refused_for_cv(const Kind& k, plat::Dialog& dlg, int id) {
    int on = 0;
    if (!find_checked(dlg, {k.k, k.cv, k.ld}, on) || on != k.cv) return false;
    const std::string elevation = text_of(dlg, k.elevation);
    if (k.size) {
        if (id != k.elevation || !has_elevation(elevation)) return false;
        editor_frame::refuse_for_cv(dlg, id, "Components With Resistance Specified As Cv Cannot Have Elevation Change.");
        return true;
    }
    if (id != k.outlet && id != k.elevation) return false;
    const bool change = id == k.outlet ? not_same_size_or_elev(text_of(dlg, k.inlet), text_of(dlg, k.outlet), "")
                                       : not_same_size_or_elev("", "", elevation);
    if (!change) return false;
    editor_frame::refuse_for_cv(dlg, id, "Components With Resistance Specified As Cv Cannot Have Elevation Or Size Change.");
    return true;
}

// A size or elevation change typed into a field rules Cv out; taking it away allows Cv again.
bool cv_field_left(const Kind& k, plat::Dialog& dlg, int id) {
    if (refused_for_cv(k, dlg, id)) return true;
    if (k.size) {
        if (id != k.elevation) return false;
        enable(dlg, k.cv, !has_elevation(text_of(dlg, k.elevation)));
        return true;
    }
    const std::string inlet = text_of(dlg, k.inlet), outlet = text_of(dlg, k.outlet),
                      elevation = text_of(dlg, k.elevation);
    if (id == k.elevation) {
        if (not_same_size_or_elev("", "", elevation)) {
            enable(dlg, k.cv, false);
            return true;
        }
    } else if (id == k.outlet) {
        if (not_same_size_or_elev(inlet, outlet, "")) {
            enable(dlg, k.cv, false);
            return true;
        }
    } else {
        return false;
    }
    if (not_same_size_or_elev(inlet, outlet, elevation)) return false;
    enable(dlg, k.cv, true);
    return true;
}

}  // namespace

// ---- the dialog ----

std::vector<plat::DialogField> field_list(const Kind& k) {
    auto field = [](int id, const char* name, int limit, bool list) {
        plat::DialogField f;
        f.id = id;
        f.name = name;
        f.length_limit = limit;
        f.list_button = list;
        return f;
    };
    std::vector<plat::DialogField> f;
    f.push_back(field(k.class_field, "Component Class", 23, false));
    f.push_back(field(k.name_field, "Component Name", 23, false));
    // The file keeps 23 characters of Created By: a longer text would be cut without a word.
    f.push_back(field(k.created_by, "Created By", 23, false));
    f.push_back(field(k.description, "Additional Description", 0, false));
    if (k.size) {
        f.push_back(field(k.unit_list, "Unit Type", 0, true));
        for (int id : {k.elevation, k.min_field, k.max_field}) f.push_back(field(id, "", 0, false));
    } else {
        f.push_back(field(k.unit_list, "Unit Type", 0, true));
        for (int id : {k.inlet, k.outlet, k.elevation, k.min_field, k.max_field}) f.push_back(field(id, "", 0, false));
        f.push_back(field(k.parm_description, "Parameter Description", 80, false));
        f.push_back(field(k.parm_units, "Parameter Units", 30, false));
    }
    return f;
}

std::vector<plat::FieldValue> values_of(const Kind& k, plat::Dialog& dlg) {
    auto values = dlg.field_values();
    int on = 0;
    find_checked(dlg, {k.k, k.cv, k.ld}, on);
    plat::FieldValue radio;
    radio.id = k.k;
    radio.index = on;
    values.push_back(radio);
    return values;
}

bool make_resis_type(const Kind& k, int button, std::string& k_mark, std::string& cv_mark, std::string& ld_mark) {
    if (button != k.k && button != k.cv && button != k.ld) return false;
    k_mark = button == k.k ? "X" : "";
    cv_mark = button == k.cv ? "X" : "";
    ld_mark = button == k.ld ? "X" : "";
    return true;
}

bool update(const Kind& k, const std::vector<plat::FieldValue>& values) {
    int button = 0;
    for (const auto& v : values)
        if (v.id == k.k) button = v.index;
    std::string k_mark, cv_mark, ld_mark;
    if (!make_resis_type(k, button, k_mark, cv_mark, ld_mark)) return false;
    auto text = [&](int id) { return editor_frame::value_text(values, id); };
    // A Cv component has no size or elevation change: the file gets blanks there, whatever the
    // fields still show.
    const bool cv = button == k.cv;
    datahandling::Texts record = {text(k.class_field), text(k.name_field), text(k.created_by), k_mark, cv_mark,
                                  ld_mark, text(k.description), text(k.unit_list)};
    if (k.size) {
        for (const std::string& t : {cv ? std::string() : text(k.elevation), text(k.min_field), text(k.max_field)})
            record.push_back(t);
    } else {
        for (const std::string& t :
             {text(k.inlet), cv ? std::string() : text(k.outlet), cv ? std::string() : text(k.elevation),
              text(k.min_field), text(k.max_field), text(k.parm_description), text(k.parm_units)})
            record.push_back(t);
    }
    datahandling::replace_table_data(data_desc::kBasicControl, {record});
    return true;
}

void handle_answer(const Kind& k, int answer, const std::vector<plat::FieldValue>& values) {
    if (answer != plat::IDOK) return;
    datahandling::set_filemodified();
    update(k, values);
}

void creation(const Kind& k, plat::Dialog& dlg) {
    dlg.set_background(plat::rgb(160, 160, 160));
    forget_shown_graph(k);
    if (plat::Control* graph = dlg.find_control(k.graph))
        graph->set_handler([](plat::Window& w, const plat::Event& e) {
            const bool handled = Customctl::hline_eh(w, e);
            if (e.kind == plat::EventKind::Paint) redraw_shown_graph(w);
            return handled;
        });
    // The field list's first choice of resistance kind.
    if (plat::Control* b = dlg.find_control(k.k)) b->set_check(plat::BST_CHECKED);
    // No list choice of an earlier dialog may stand in for this file's unit type.
    if (k.size) customctrl::remove_current_criteria(k.unit_list);
    else customctrl::criteria().clear();
    set_initial_data(k.letter, dlg);
    make_sure_of_unit_type(k, dlg);
    const std::string unit = customctrl::current_criteria(k.unit_list).value_or("English");
    int selected = 0;
    if (!find_checked(dlg, {k.k, k.cv, k.ld}, selected)) return;
    if (!update_table_limits(k, dlg, selected)) return;
    size_the_table(k.letter, dlg);
    move_to_front(dlg, k.letter);
    // The Sort Table button lies on the data-points panel: raised with it, it can be seen and used.
    if (!k.size) dlg.child(kSortTable).bring_to_top();
    set_comp_title(k, dlg);
    if (!set_eq_tab(k, dlg, unit)) return;
    set_resis_title(k, dlg, selected);
    update_eq_txt(k, dlg, selected);
    check_cv_setting(k, dlg);
    get_table_data_base(k.letter, dlg);
    if (!k.size) hidemetrictab(k, dlg, selected);
}

bool handle_event(const Kind& k, plat::Window& win, const plat::Event& e) {
    auto* dlg = dynamic_cast<plat::Dialog*>(&win);
    if (!dlg) return false;
    switch (e.kind) {
    case plat::EventKind::Init: creation(k, *dlg); return true;
    case plat::EventKind::User: return e.a == kRowDeleted && rows_deleted(k, *dlg);
    case plat::EventKind::Command: break;
    default: return false;
    }
    const int id = e.id;
    if ((id == k.k || id == k.cv || id == k.ld) && e.notify == plat::BN_CLICKED) return kind_chosen(k, *dlg, id);
    if (id == k.unit_list && e.notify == plat::CBN_SELCHANGE) return unit_chosen(k, *dlg);
    if (id == plat::IDOK && e.notify == plat::BN_CLICKED) return save_rules(k, *dlg);
    if (id == kSaveAs && e.notify == plat::BN_CLICKED) return save_as(k, *dlg, e);
    if (id == k.options && e.notify == plat::BN_CLICKED) return graph_options(k, *dlg);
    if (id == kSortTable) return editor_frame::sort_tables(*dlg, {k.fwd_table, k.rev_table}, nullptr);
    if ((id == k.min_field || id == k.max_field) && e.notify == plat::EN_KILLFOCUS) {
        if (plat::Window* t = shown_table(k, *dlg)) refit(k, *t);
        return true;
    }
    if (e.notify == plat::EN_KILLFOCUS) return cv_field_left(k, *dlg, id);
    if (id == kHelp && e.notify == plat::BN_CLICKED) {
        show_pdf_hlp(dlg->parent());
        return true;
    }
    if (id == kPrint && e.notify == plat::BN_CLICKED) {
        report_seam::print_editor_report(k.letter, *dlg, e.notify, e.source);
        return true;
    }
    return false;
}

void install() {
    if (!plat::resources().dialog(size_kind().dialog)) plat::register_resource_script(rc_scripts::sizedep(), "sizedep.rc");
    if (!plat::resources().dialog(parm_kind().dialog)) plat::register_resource_script(rc_scripts::parmdep(), "parmdep.rc");
    auto table_refit = [](plat::TableEditor& t, int) {
        if (const Kind* k = kind_of_table(t.control_id())) refit(*k, t.host());
    };
    tablehandling::editor_ops().update_eq_and_text = table_refit;
    tablehandling::editor_ops().update_parm_eq_and_text = table_refit;
    for (const Kind* k : {&size_kind(), &parm_kind()})
        graphic_reports::set_print_graph_entry(
            k->letter, [k](plat::Window* dlg, const dr_graph::GraphWin& draw, int table, const Reals& coefs,
                           const Reals& points, const std::string& unit) {
                return draw_graph_pr(*k, dlg, draw, table, coefs, points, unit);
            });
}

void run(const Kind& k, plat::Window* parent) {
    install();
    plat::Dialog dlg(k.dialog, parent,
                     editor_frame::guard_edits(
                         k.letter, [&k](plat::Window& w, const plat::Event& e) { return handle_event(k, w, e); },
                         [&k](plat::Dialog& d) { handle_answer(k, plat::IDOK, values_of(k, d)); }));
    dlg.set_fields(field_list(k));
    const int answer = dlg.run_modal();
    handle_answer(k, answer, values_of(k, dlg));
    write_results(k.letter, answer);
}

bool open_editor(const Kind& k, plat::Window* parent, const std::string& path) {
    const char* what = k.size ? "size-dependent component" : "parameter-dependent component";
    if (!editors::prepare_editor_run(k.letter, path, what)) return false;
    run(k, parent);
    return datahandling::has_filemodified();
}

}  // namespace resdep
