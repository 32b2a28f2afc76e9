// The Constant Component Data editor on the shared editor frame: the resistance kinds of the two
// flow directions, the Cv rule, the basic record and the texts kept for the printed report.
#include "c_comp.h"

#include "CORE/gen_util.h"
#include "customctl.h"
#include "datahandling.h"
#include "datain.h"
#include "editor_frame.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"

namespace rc_scripts {
// Edits one constant component by handing the shared editor frame a Kind with its field list and
// callbacks. Creation fills the dialog and applies the Cv rule, own_rules then enables or disables
// controls as buttons are clicked and fields lose the focus, and the update turns the dialog
// values into the stored row. The Cv rule is kept twice, by the disabled controls and again by
// correct_size_and_elev at storing, because a loaded file can hold texts that the controls would
// not have let in.
const char* c_comp();
}

namespace c_comp {

namespace {

// The first button of a list is the one creation checks by default, and kind_of takes the first
// checked one in this order.
const std::vector<int> kForward = {kForwardLD, kForwardK, kForwardCv};
const std::vector<int> kReverse = {kReverseLD, kReverseK, kReverseCv};

bool is_cv(int radio) { return radio == kForwardCv || radio == kReverseCv; }

// The checked button of a direction; 0 when none is checked.
int checked_of(plat::Window& dialog, const std::vector<int>& group) {
    int checked = 0;
    return find_checked(dialog, group, checked) ? checked : 0;
}

bool any_cv(plat::Window& dialog) {
    // One Cv direction is enough, because both directions share the outlet and elevation fields.
    return is_cv(checked_of(dialog, kForward)) || is_cv(checked_of(dialog, kReverse));
}

std::string text_of(plat::Window& dialog, int id) {
    plat::Window* w = dialog.find_child(id);
    return w ? w->text() : std::string();
}

void enable(plat::Window& dialog, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (plat::Window* w = dialog.find_child(id)) w->enable(on);
}

void enable_cv_buttons(plat::Window& dialog, bool on) { enable(dialog, {kForwardCv, kReverseCv}, on); }
void enable_size_fields(plat::Window& dialog, bool on) { enable(dialog, {kOutlet, kElevation}, on); }

void creation(plat::Dialog& dlg) {
    // A new component starts as L/D in both directions; a loaded one checks its stored kinds.
    for (const auto* group : {&kForward, &kReverse})
        for (int id : *group)
            if (plat::Control* b = dlg.find_control(id))
                b->set_check(id == group->front() ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    // The fill must come before check_cv_setting, which reads the buttons and texts. Run earlier,
    // it would find L/D in both directions and return without a warning.
    set_initial_data("C", dlg);
    check_cv_setting(dlg);
    setcomptitle(dlg);
    get_table_data_base("C", dlg);
    move_to_front(dlg, "C");
}

// A size field left the focus: the Cv buttons follow what the fields now describe. The inlet
// field has the outlet's rule, so that a size typed only there keeps Cv out of reach as well
// (the read-back would otherwise drop the outlet size the user typed).
bool size_left(plat::Dialog& dlg) {
    const std::string inlet = text_of(dlg, kInlet), outlet = text_of(dlg, kOutlet);
    // Elevation is left blank here so that the sizes alone decide: inlet "4" with outlet "6"
    // disables the Cv buttons. With equal sizes and elevation "10" neither test acts, and the
    // buttons stay as they were.
    if (not_same_size_or_elev(inlet, outlet, "")) {
        enable_cv_buttons(dlg, false);
        return true;
    }
    if (!not_same_size_or_elev(inlet, outlet, text_of(dlg, kElevation))) {
        enable_cv_buttons(dlg, true);
        return true;
    }
    return false;
}

bool elevation_left(plat::Dialog& dlg) {
    const std::string elevation = text_of(dlg, kElevation);
    // Blank sizes let the elevation decide alone, so "10" disables Cv whatever the sizes are. An
    // elevation of "0" enables it only if the sizes agree too.
    if (not_same_size_or_elev("", "", elevation)) {
        enable_cv_buttons(dlg, false);
        return true;
    }
    if (!not_same_size_or_elev(text_of(dlg, kInlet), text_of(dlg, kOutlet), elevation)) {
        enable_cv_buttons(dlg, true);
        return true;
    }
    return false;
}

bool kind_clicked(plat::Dialog& dlg, int id) {
    if (is_cv(id)) {
        enable_size_fields(dlg, false);
        return true;
    }
    // Moving one direction off Cv does not free the fields while the other is still Cv.
    if (any_cv(dlg)) return false;
    enable_size_fields(dlg, true);
    return true;
}

bool own_rules(plat::Dialog& dlg, const plat::Event& e) {
    if (e.kind != plat::EventKind::Command) return false;
    if (e.notify == plat::BN_CLICKED &&
        member_ctrl(e.id, {kForwardLD, kForwardK, kForwardCv, kReverseLD, kReverseK, kReverseCv}))
        return kind_clicked(dlg, e.id);
    if (e.notify == plat::EN_KILLFOCUS && (e.id == kOutlet || e.id == kInlet)) return size_left(dlg);
    if (e.notify == plat::EN_KILLFOCUS && e.id == kElevation) return elevation_left(dlg);
    return false;
}

std::vector<plat::DialogField> field_list() {
    std::vector<plat::DialogField> fields;
    for (int id : {kClass, kName, kInlet, kOutlet, kElevation, kForwardValue, kReverseValue}) {
        plat::DialogField f;
        f.id = id;
        fields.push_back(f);
    }
    // The radio buttons are read as check boxes: the checked one of each group names its kind.
    for (const auto* group : {&kReverse, &kForward})
        for (int id : *group) {
            plat::DialogField f;
            f.id = id;
            f.check_box = true;
            fields.push_back(f);
        }
    return fields;
}

// The kind of a direction from the dialog values: its first checked button's code.
std::string kind_of(const std::vector<plat::FieldValue>& values, const std::vector<int>& group) {
    for (int id : group)
        if (editor_frame::value_check(values, id) == 1) return make_resis_type(id);
    // With no button of the group checked the result is "CV", which also makes the update store an
    // empty outlet and elevation.
    return make_resis_type(0);
}

const editor_frame::Kind& kind() {
    // Built on the first call and kept, so every caller gets a reference to the same object.
    static const editor_frame::Kind k = [] {
        editor_frame::Kind k;
        k.letter = "C";
        k.dialog = kDialog;
        k.caption = "Constant Component Data";
        k.new_file = "New Constant Component File";
        k.error_title = "COMPONENT DATA ERROR(S)";
        k.location_test_file = "Dummy.lib";
        k.default_button = kDefaultButton;
        k.install = [] {
            // The lookup keeps the script from being registered again when the dialog is already
            // known.
            if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::c_comp(), "c_comp.rc");
        };
        k.fields = field_list;
        k.create = creation;
        k.update = dlg_c_comp_update;
        k.own_rules = own_rules;
        return k;
    }();
    return k;
}

}  // namespace

bool open_c_comp_editor(plat::Window* parent, const std::string& path) {
    return editor_frame::open_editor(kind(), parent, path);
}

void dlg_c_comp_Create(plat::Window* parent) { editor_frame::run(kind(), parent); }

bool dlg_c_comp_eh(plat::Window& win, const plat::Event& e) { return editor_frame::handle_event(kind(), win, e); }

void dlg_c_comp_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    editor_frame::handle_answer(kind(), answer, values);
}

void dlg_c_comp_update(const std::vector<plat::FieldValue>& values) {
    using editor_frame::value_text;
    const std::string outlet = value_text(values, kOutlet), elevation = value_text(values, kElevation);
    const std::string forward = kind_of(values, kForward), reverse = kind_of(values, kReverse);
    // This must take the texts before they are corrected. A Cv component with outlet "6" keeps "6"
    // here for the report, while its row gets an empty outlet.
    save_types_outlet_and_elev_for_pr(forward, reverse, outlet, elevation);
    const SizeAndElevation stored = correct_size_and_elev(forward, reverse, outlet, elevation);
    // The order is a contract with convert_entries in rept_util, which overwrites positions 3, 4,
    // 5 and 7 with outlet, elevation, forward kind and reverse kind.
    datahandling::replace_table_data(
        -99, {{value_text(values, kClass), value_text(values, kName), value_text(values, kInlet), stored.outlet,
               stored.elevation, forward, value_text(values, kForwardValue), reverse,
               value_text(values, kReverseValue)}});
}

std::string make_resis_type(int radio_id) {
    if (radio_id == kForwardLD || radio_id == kReverseLD) return "EL";
    if (radio_id == kForwardK || radio_id == kReverseK) return "K";
    return "CV";
}

bool no_elev(const std::string& elevation) {
    if (elevation.empty()) return true;
    double value = 0;
    // Text that str_to_real rejects counts as an elevation change, and so keeps Cv out of reach.
    return str_to_real(elevation, value) && value == 0.0;
}

bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation) {
    // An empty outlet means no size change, whatever the inlet says.
    if (outlet.empty() && no_elev(elevation)) return false;
    double in = 0, out = 0;
    // Sizes are compared as numbers, so "4" and "4.0" agree. If either cannot be read, for example
    // an empty inlet beside outlet "4", the pair counts as a change.
    if (str_to_real(inlet, in) && str_to_real(outlet, out) && in == out && no_elev(elevation)) return false;
    return true;
}

void check_cv_setting(plat::Dialog& dialog) {
    if (!any_cv(dialog)) return;
    if (not_same_size_or_elev(text_of(dialog, kInlet), text_of(dialog, kOutlet), text_of(dialog, kElevation)))
        plat::message_box(&dialog,
                          "Components With Resistance Specified As Cv Cannot Have Elevation Or Size Change.\n"
                          "If You Save This File, Any Change Of Diameter Or Elevation Will Not Be Saved.",
                          "Save Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
    // The fields are disabled even when no warning was due. Their texts stay on view, and only the
    // update leaves them out.
    enable_size_fields(dialog, false);
}

SizeAndElevation correct_size_and_elev(const std::string& forward_kind, const std::string& reverse_kind,
                                       const std::string& outlet, const std::string& elevation) {
    if (forward_kind == "CV" || reverse_kind == "CV") return {};
    return {outlet, elevation};
}

void setcomptitle(plat::Window& dialog) { editor_frame::set_title(kind(), dialog); }

void save_types_outlet_and_elev_for_pr(const std::string& forward_kind, const std::string& reverse_kind,
                                       const std::string& outlet, const std::string& elevation) {
    auto& raw = datahandling::store().resis_data_raw;
    // Clearing first keeps a single record, which matters because the report reads the first one
    // it finds.
    raw.clear();
    raw.add({forward_kind, reverse_kind, outlet, elevation});
}

}  // namespace c_comp
