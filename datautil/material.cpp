// The Material Data editor on the shared editor frame: its values for the frame, the basic record,
// and the stress equation rules.
#include "material.h"

#include "customctl.h"
#include "customctrl.h"
#include "datahandling.h"
#include "datain.h"
#include "editor_frame.h"
#include "tablestuff.h"
#include "utilfunc.h"

#include "platform/rcscript.h"
#include "platform/winui_table.h"

namespace rc_scripts {
const char* material();
}

namespace material {

const char* const kHighPressure = "B31.3 High Pressure";

namespace {

plat::TableEditor* stress_table(plat::Window& dialog, plat::Window** win = nullptr) {
    plat::Window* w = dialog.find_child(kStressTable);
    if (win) *win = w;
    return w ? plat::TableEditor::of(*w) : nullptr;
}

std::string current_type() { return customctrl::current_criteria(kEquation).value_or(""); }

void creation(plat::Dialog& dlg) {
    // A choice left from an earlier material dialog of the run must not stand in for this file's.
    customctrl::remove_current_criteria(kEquation);
    set_initial_data("M", dlg);
    if (plat::Control* box = dlg.find_control(kLowTemp))
        box->set_check(get_ckboxstate() == 1 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    size_the_table("M", dlg);
    move_to_front(dlg, "M");
    setmatltitle(dlg);
    const std::string type = current_type();
    set_temp_cor_col_title(dlg, type);
    set_lotemp(dlg, type);
    get_table_data_base("M", dlg);
    if (type == kHighPressure) disable_tempcorr_col(dlg, type);
}

bool equation_changed(plat::Dialog& dlg) {
    plat::Control* list = dlg.find_control(kEquation);
    if (!list) return false;
    const int index = list->selection();
    if (index < 0) return false;
    const std::string chosen = list->item_text(index);
    const std::string old = current_type();
    customctrl::set_current_criteria(kEquation, chosen);
    set_temp_cor_col_title(dlg, chosen);
    set_lotemp(dlg, chosen);
    if (!disable_needed(old, chosen)) return false;
    disable_tempcorr_col(dlg, chosen);
    return true;
}

bool own_rules(plat::Dialog& dlg, const plat::Event& e) {
    return e.kind == plat::EventKind::Command && e.id == kEquation && e.notify == plat::CBN_SELCHANGE &&
           equation_changed(dlg);
}

std::vector<plat::DialogField> field_list() {
    std::vector<plat::DialogField> fields(5);
    const int ids[] = {kTitle, kRevision, kMaterial, kEquation, kLowTemp};
    const char* names[] = {"Specification Title", "Revision", "Material", "Stress Equation Type", ""};
    for (int i = 0; i < 5; ++i) {
        fields[i].id = ids[i];
        fields[i].name = names[i];
    }
    fields[3].list_button = true;
    fields[4].check_box = true;
    return fields;
}

const editor_frame::Kind& kind() {
    static const editor_frame::Kind k = [] {
        editor_frame::Kind k;
        k.letter = "M";
        k.dialog = kDialog;
        k.caption = "Material Data";
        k.new_file = "New Material Data File";
        k.error_title = "MATERIAL DATA ERROR(S)";
        k.location_test_file = "Dummy.mat";
        k.default_button = kDefaultButton;
        k.sort_buttons = {{kSortTolerance, {kToleranceTable}}, {kSortStress, {kStressTable}}};
        k.install = [] {
            if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::material(), "material.rc");
        };
        k.fields = field_list;
        k.create = creation;
        k.update = dlg_material_update;
        k.own_rules = own_rules;
        return k;
    }();
    return k;
}

}  // namespace

bool open_material_editor(plat::Window* parent, const std::string& path) {
    return editor_frame::open_editor(kind(), parent, path);
}

void dlg_material_Create(plat::Window* parent) { editor_frame::run(kind(), parent); }

bool dlg_material_eh(plat::Window& win, const plat::Event& e) { return editor_frame::handle_event(kind(), win, e); }

void dlg_material_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    editor_frame::handle_answer(kind(), answer, values);
}

void dlg_material_update(const std::vector<plat::FieldValue>& values) {
    using editor_frame::value_text;
    const std::string type = value_text(values, kEquation);
    const std::string flag = ignore_lotemp(editor_frame::value_check(values, kLowTemp), type);
    datahandling::replace_table_data(
        -99, {{value_text(values, kTitle), value_text(values, kRevision), value_text(values, kMaterial), type, flag}});
}

int get_ckboxstate() {
    datahandling::Texts texts;
    return datahandling::basic_data("M", texts) && texts.size() >= 5 && texts[4] == "Y" ? 1 : 0;
}

std::string ignore_lotemp(int check_state, const std::string& type) {
    if (type != "B31.1") return "0";
    return check_state == 1 ? "1" : "0";
}

void setmatltitle(plat::Window& dialog) { editor_frame::set_title(kind(), dialog); }

void set_temp_cor_col_title(plat::Window& dialog, const std::string& type) {
    plat::TableEditor* t = stress_table(dialog);
    if (!t || t->max_col() < 3) return;
    plat::Column c3 = t->column(3);
    c3.title = type == "Plastic" ? "Temp. Corr.\nFactor" : "Y";
    t->set_column(3, c3);
}

void set_lotemp(plat::Window& dialog, const std::string& type) {
    const bool b31_1 = type == "B31.1";
    if (plat::Window* box = dialog.find_child(kLowTemp)) {
        box->enable(b31_1);
        box->show(b31_1);
    }
    if (plat::Window* label = dialog.find_child(kLowTempLabel)) label->show(b31_1);
}

bool disable_needed(const std::string& old_type, const std::string& new_type) {
    return old_type != new_type && (old_type == kHighPressure || new_type == kHighPressure);
}

bool disable_tempcorr_col(plat::Window& dialog, const std::string& type) {
    plat::Window* w = nullptr;
    plat::TableEditor* t = stress_table(dialog, &w);
    if (!t || t->max_col() < 3) return false;
    const int width = t->column(2).width;
    if (width <= 0) return false;
    const int half = width / 2, rest = width - half;
    auto& cols = tablestuff::store().nostop_col;
    cols.remove_if([](const tablestuff::NoStopCol& n) { return n == tablestuff::NoStopCol{kStressTable, 3}; });
    // The control moves by its outer rectangle, so that any number of hide and show cycles
    // leaves it where it was, border included.
    const plat::Rect r = w->rect();
    plat::Column c3 = t->column(3);
    if (type == kHighPressure) {
        // The hidden cells keep their values; the cursor passes over them.
        cols.add({kStressTable, 3});
        c3.width = 0;
        t->set_column(3, c3);
        w->move({r.left + rest, r.top, r.right - half, r.bottom});
    } else {
        c3.width = width;
        t->set_column(3, c3);
        w->move({r.left - rest, r.top, r.right + half, r.bottom});
    }
    w->invalidate();
    return true;
}

}  // namespace material
