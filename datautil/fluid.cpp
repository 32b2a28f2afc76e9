// The Fluid Data editor on the shared editor frame: the basic record, the fluid type rules and
// the equation pictures.
#include "fluid.h"

#include "customctl.h"
#include "customctrl.h"
#include "datahandling.h"
#include "datain.h"
#include "editor_frame.h"
#include "tablestuff.h"
#include "utilfunc.h"

#include "platform/rcscript.h"

namespace rc_scripts {
const char* fluid();
}

namespace Fluidbasic {

const char* const kCompressible = "Compressible";
const char* const kIncompressible = "Incompressible";

const std::vector<int>& record_controls() {
    static const std::vector<int> ids = {10345, 10346, 10347, 10348, 10349, 10350, 10351, 10352, 10353, 10354,
                                         10365, 10366, 10367, 10368, 10369, 10370, 10371, 10372, 10373, 10402,
                                         10383, 10384, 10385, 10388, 10389, 10390, 10391, 10386, 10392, 10404};
    return ids;
}

const std::vector<int>& liquid_only() {
    static const std::vector<int> ids = {10365, 10366, 10367, 10368, 10369, 10370, 10371, 10372, 10373, 10402};
    return ids;
}

const std::vector<int>& gas_only() {
    static const std::vector<int> ids = {10349, 10350, 10351, 10352, 10353, 10354};
    return ids;
}

const std::vector<int>& repainted_labels() {
    static const std::vector<int> ids = {10380, 10381, 10382, 10374, 10375, 10376, 10377, 10378, 10379,
                                         10403, 10359, 10362, 10363, 10361, 10364, 10360, 10401};
    return ids;
}

namespace {

bool is_list(int id) { return id == kType || id == kDensityEquation || id == kViscosityEquation; }

void enable_all(plat::Window& dialog, const std::vector<int>& ids, bool on) {
    for (int id : ids)
        if (plat::Window* w = dialog.find_child(id)) w->enable(on);
}

void show(plat::Window& dialog, int id, bool on) {
    if (plat::Window* w = dialog.find_child(id)) w->show(on);
}

// The selected item of a list control; empty when none is selected.
std::string selected_text(plat::Dialog& dlg, int id) {
    plat::Control* list = dlg.find_control(id);
    if (!list) return {};
    const int index = list->selection();
    return index >= 0 ? list->item_text(index) : std::string();
}

int picture_of(int list) { return list == kDensityEquation ? kDensityPicture : kViscosityPicture; }

void creation(plat::Dialog& dlg) {
    // Choices left from an earlier fluid dialog of the run must not stand in for this file's.
    for (int id : {kType, kDensityPicture, kViscosityPicture}) customctrl::remove_current_criteria(id);
    set_initial_data("F", dlg);
    size_the_table("F", dlg);
    move_to_front(dlg, "F");
    disable_all_liquid_only(dlg, customctrl::current_criteria(kType).value_or(""));
    for (int list : {kDensityEquation, kViscosityEquation})
        customctrl::set_current_criteria(picture_of(list), selected_text(dlg, list));
    setfluidtitle(dlg);
    get_table_data_base("F", dlg);
    if (selected_text(dlg, kType) == kCompressible) disable_density_col(dlg, kCompressible);
}

// The fluid type was chosen: true when the event is handled (the type changed and the table
// followed it).
bool type_changed(plat::Dialog& dlg) {
    const std::string chosen = selected_text(dlg, kType);
    const auto old = customctrl::current_criteria(kType);
    if (!old) return false;
    customctrl::set_current_criteria(kType, chosen);
    disable_all_liquid_only(dlg, chosen);
    if (chosen == *old) return false;
    return disable_density_col(dlg, chosen);
}

bool equation_changed(plat::Dialog& dlg, int list) {
    const int picture = picture_of(list);
    customctrl::set_current_criteria(picture, selected_text(dlg, list));
    if (plat::Window* w = dlg.find_child(picture)) w->invalidate();
    return true;
}

bool own_rules(plat::Dialog& dlg, const plat::Event& e) {
    if (e.kind != plat::EventKind::Command || e.notify != plat::CBN_SELCHANGE) return false;
    if (e.id == kType) return type_changed(dlg);
    if (e.id == kDensityEquation || e.id == kViscosityEquation) return equation_changed(dlg, e.id);
    return false;
}

std::vector<plat::DialogField> field_list() {
    std::vector<plat::DialogField> fields;
    for (int id : record_controls()) {
        plat::DialogField f;
        f.id = id;
        f.list_button = is_list(id);
        fields.push_back(f);
    }
    return fields;
}

const editor_frame::Kind& kind() {
    static const editor_frame::Kind k = [] {
        editor_frame::Kind k;
        k.letter = "F";
        k.dialog = kDialog;
        k.caption = "Fluid Data";
        k.new_file = "New Fluid File";
        k.error_title = "FLUID DATA ERROR(S)";
        k.location_test_file = "Dummy.fld";
        k.default_button = kDefaultButton;
        k.sort_buttons = {{kSortTable, {kTable}}};
        k.install = [] {
            if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::fluid(), "fluid.rc");
        };
        k.fields = field_list;
        k.create = creation;
        k.update = dlg_fluid_data_update;
        k.own_rules = own_rules;
        return k;
    }();
    return k;
}

}  // namespace

bool open_fluid_editor(plat::Window* parent, const std::string& path) {
    return editor_frame::open_editor(kind(), parent, path);
}

void dlg_fluid_data_Create(plat::Window* parent) { editor_frame::run(kind(), parent); }

bool dlg_fluid_data_eh(plat::Window& win, const plat::Event& e) { return editor_frame::handle_event(kind(), win, e); }

void dlg_fluid_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    editor_frame::handle_answer(kind(), answer, values);
}

void dlg_fluid_data_update(const std::vector<plat::FieldValue>& values) {
    datahandling::Texts row;
    for (int id : record_controls()) row.push_back(editor_frame::value_text(values, id));
    datahandling::replace_table_data(-99, {row});
}

void setfluidtitle(plat::Window& dialog) { editor_frame::set_title(kind(), dialog); }

void disable_all_liquid_only(plat::Window& dialog, const std::string& type) {
    const bool gas = type == kCompressible, liquid = type == kIncompressible;
    if (gas) {
        enable_all(dialog, liquid_only(), false);
        enable_all(dialog, gas_only(), true);
    }
    if (liquid) {
        enable_all(dialog, gas_only(), false);
        enable_all(dialog, liquid_only(), true);
        show(dialog, kDensityPicture, true);
        show(dialog, kDensityEquationNote, false);
    }
    // The labels take their colours from the type in force when they are drawn again.
    for (int id : repainted_labels())
        if (plat::Window* w = dialog.find_child(id)) w->invalidate();
    if (gas) {
        show(dialog, kDensityPicture, false);
        show(dialog, kDensityEquationNote, true);
    }
}

std::optional<int> find_col_width(const plat::Column& column) {
    if (column.width > 0) return column.width;
    return std::nullopt;
}

bool disable_density_col(plat::Window& dialog, const std::string& type) {
    plat::Window* w = dialog.find_child(kTable);
    plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
    if (!t || t->max_col() < 2) return false;
    auto& cols = tablestuff::store().nostop_col;
    const auto density_col = [](const tablestuff::NoStopCol& n) { return n == tablestuff::NoStopCol{kTable, 2}; };
    plat::Column c2 = t->column(2);
    // The control moves by its outer rectangle, so that any number of hide and show cycles leaves
    // it where it was, border included.
    const plat::Rect r = w->rect();
    if (type == kCompressible) {
        // The hidden cells keep their values; the cursor passes over them.
        cols.remove_if(density_col);
        cols.add({kTable, 2});
        c2.width = 0;
        t->set_column(2, c2);
        const auto width = find_col_width(t->column(1));
        if (!width) return false;
        const int half = *width / 2, rest = *width - half;
        w->move({r.left + rest, r.top, r.right - half, r.bottom});
        show(dialog, kDensityPointsNote, true);
    } else {
        const auto width = find_col_width(t->column(1));
        if (!width) return false;
        const int half = *width / 2, rest = *width - half;
        cols.remove_if(density_col);
        c2.width = *width;
        t->set_column(2, c2);
        w->move({r.left - rest, r.top, r.right + half, r.bottom});
        show(dialog, kDensityPointsNote, false);
    }
    w->invalidate();
    return true;
}

}  // namespace Fluidbasic
