// The commands of the data dialogs that do not edit the component list: the fluid dialog's Use,
// the Clear buttons, the nested pump curve and pressure rating dialogs, the sizing results, the
// rating and custom reports, the unit presets and unit buttons, the settings files of the
// Preferences dialogs and the parameter range box.
#include "dialogs/input_commands.h"

#include "calc/branch_change.h"
#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/derive.h"
#include "calc/sizing.h"
#include "dialogs/component_selection.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "fluids/fluid_props.h"
#include "fluids/materials.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

BRANCH DiameterSizingResult;

namespace {

constexpr int kPumpCurveResource = 49;
constexpr int kPressureRatingResource = 42;

void error_box(plat::Window& owner, const char* text) {
    plat::message_box(&owner, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

void unset(BRANCH* rec, std::initializer_list<int> ids) {
    for (int id : ids) {
        set_param(rec, id, kNotSet);
        if (id >= 0 && id < kStatusCount) rec->status[id] = kStatusNotSet;
    }
}

void unset_text(BRANCH* rec, std::initializer_list<int> ids) {
    for (int id : ids) {
        set_param_text(rec, id, "");
        rec->status[id] = kStatusNotSet;
    }
}

void refresh_innermost() {
    if (InputDialog* d = innermost_dialog()) d->ShowValues();
}

std::string info_file(const std::string& name) { return plat::install_folder() + "KDUTILS\\KD_INFO\\" + name; }

}  // namespace

void InputDialog::CmUse() {
    if (dialog_seams().utility_running()) return;
    if (kind() == kFluidDialog) {
        BRANCH* rec = &current_record;
        const int code = get_param_int(rec, 114);
        std::vector<int> needed;
        if (code == 0) needed = {9, 48, 50, 51};
        else if (code == 3 || !is_set(code)) needed = {98, 99};
        for (int id : needed)
            if (!is_set(get_param(rec, id))) {
                error_box(*dialog_, "A complete fluid state has not been specified.");
                return;
            }
    }
    CloseWindow(plat::IDOK);
}

void InputDialog::CmClearFluid() {
    DialogSeams& s = dialog_seams();
    if (s.utility_running()) return;
    BusyScope busy(1);
    BRANCH* rec = &current_record;
    if (NetworkElement* e = find_element(Network.CurrentElement, 0)) e->fluid_kind = 0;
    clear_branch_end_values(rec);
    CurrentFluid.family_parameter = kNotSet;
    DialogState.FluidStateEnd = -127;
    if (s.network_has_elements()) {
        apply_branch_change(rec, 1111);
        s.invalidate_network_area(1, 0);
    }
    recalculate_branch(rec, 0);
    input_command_seams().set_pending_fluid_command(0);
    if (InputDialog* d = innermost_dialog()) d->CloseWindow(plat::IDOK);
    // A branch that was its own fluid source is one no longer, nor are the branches it fed.
    if (Network.CurrentElement > 0 && fluid_link_source(rec) == static_cast<double>(Network.CurrentElement)) {
        fluid_link_value(rec) = kNotSet;
        fluid_link_source(rec) = kNotSet;
        const double own = fluid_link_key(rec) > 0 ? fluid_link_key(rec) : static_cast<double>(Network.CurrentElement);
        input_command_seams().switch_branch_via_tee(static_cast<int>(own));
    }
}

void InputDialog::CmClearFlow() {
    DialogSeams& s = dialog_seams();
    BRANCH* rec = &current_record;
    const SelectedElementInfo e = s.selected_element();
    const bool network = s.network_has_elements();
    if (network && e.hit_side > 2) {
        if (BRANCH* leg = branch_item(e.hit_side - 2)) {
            s.select_component(e.hit_side - 2);
            model_seams().clear_derived_values(leg, 3);
        }
    } else {
        s.remove_specified_value(e.number != 0 ? e.number : Network.CurrentElement);
        reset_branch_results(rec, e.hit_side);
    }
    if (network) {
        BusyScope busy(1);
        apply_branch_change(rec, 110);
        s.invalidate_network_area(1, 0);
    }
    if (is_set(get_param_int(rec, 114))) {
        rec->fluid_changed = 1;
        recalculate_branch(rec, 0);
        component_selection_seams().calculate_branch(dialog_.get());
    }
    refresh_innermost();
}

void InputDialog::CmPumpCurve() {
    run_input_dialog(dialog_.get(), kPumpCurveResource, kPumpCurveDialog, {126, 127, 128, 129, 124});
    // A curve left without a coefficient has none of that order.
    for (int p = 126; p <= 129; ++p)
        if (!is_set(get_param(&current_record, p))) set_param(&current_record, p, 0.0);
}

void InputDialog::CmPressureRating() {
    BRANCH* rec = &current_record;
    if (get_param(rec, 11) == kNotSet || get_param(rec, 67) == kNotSet) {
        error_box(*dialog_, "Size must be specified before the pressure rating can be determined.");
        return;
    }
    // The rating works on a trial copy: the branch is the same when its dialog closes.
    BRANCH saved;
    copy_branch_record(&saved, rec);
    set_param(rec, 20, kNotSet);
    set_param(rec, 36, kNotSet);
    set_param(rec, 11, kNotSet);
    reset_hardware_keep_size(rec);
    pipe_pressure_rating(rec, 1);
    run_input_dialog(dialog_.get(), kPressureRatingResource, kPressureRatingDialog,
                     {136, 21, 107, 45, 77, 66, 20, 67, 36, 138, 22});
    input_command_seams().repaint_network(0);
    dialog_->set_focus();
    copy_branch_record(rec, &saved);
}

void InputDialog::CmPrintRating() {
    print_report_template(dialog_.get(), plat::install_folder() + "REPORTS\\RATING.RPC", &current_record);
    dialog_->set_focus();
}

void InputDialog::CmCustomReport() {
    const std::optional<std::string> path = input_command_seams().choose_report_template(dialog_.get());
    if (!path) {
        dialog_->set_focus();
        return;
    }
    reread_current_branch();
    print_report_template(dialog_.get(), *path, &current_record);
    dialog_->set_focus();
    CloseWindow(plat::IDCANCEL);
}

void InputDialog::CmChangeSize() {
    BRANCH* rec = &current_record;
    BRANCH saved;
    copy_branch_record(&saved, rec);
    copy_branch_record(rec, &DiameterSizingResult);
    const std::string spec = get_ext_file_name_part(rec, 3);
    if (!spec.empty()) make_pipe_spec_current(spec);
    BRANCH* first = rec->next;
    if (first && first != rec && first->kind != 10 && is_set(first->kind)) {
        const double before = get_param(first, 11);
        global_size_change(dialog_.get(), first, first, 0, 0);
        if (get_param(first, 11) != before) {
            BusyScope busy(1);
            BRANCH* work_links[2] = {SizingWorkRecord.next, SizingWorkRecord.previous};
            copy_branch_record(&SizingWorkRecord, first);
            SizingWorkRecord.next = work_links[0];
            SizingWorkRecord.previous = work_links[1];
            apply_branch_change(rec, 11);
            component_selection_seams().calculate_branch(dialog_.get());
        }
    }
    // The component list stays with the record that holds it.
    copy_branch_record(&DiameterSizingResult, rec);
    copy_branch_record(rec, &saved);
    CloseWindow(plat::IDOK);
}

void InputDialog::CmChangeSizeList() {
    const BRANCH* result = SizedOrifice ? SizedOrifice : &current_record;
    for (int id : {72, 104, 103}) set_param(&SizingWorkRecord, id, get_param(result, id));
    derive_dependent_parameters(&SizingWorkRecord, 11, 0);
    CloseWindow(plat::IDCANCEL);
}

void InputDialog::EvSizeListDblClk() {
    plat::Control* list = DialogControls.size_list;
    const int line = list ? list->selection() : -1;
    if (line < 0 || line >= kSizePickCapacity) return;
    const int row = SizePickRows[line];
    // A line stands for a row of the pipe spec only while that row exists.
    if (row < 0 || row >= static_cast<int>(CurrentPipeSpec.rows.size())) return;
    const SizeRow& size = CurrentPipeSpec.rows[static_cast<size_t>(row)];
    BRANCH scratch;
    clear_branch_record(&scratch);
    set_param(&scratch, 66, size.outside_diameter);
    find_nominal_size(&scratch, size.outside_diameter, size.schedule.c_str());
    global_size_change(dialog_.get(), &current_record, &scratch, 1, 0);
    CloseWindow(plat::IDOK);
}

void InputDialog::CmClearSize() {
    if (dialog_seams().busy_level() > 1) return;
    BRANCH* rec = &current_record;
    switch (kind()) {
    case kDiameterSizingDialog:
        clear_branch_record(rec);
        ComponentSizing.min_diameter = ComponentSizing.max_diameter = kNotSet;
        PermittedDiameterRange = PermittedDiameterRangeRecord{};
        break;
    case kWallThicknessDialog:
        unset_text(rec, {21, 107});
        unset(rec, {136, 137, 138, 45});
        if (DialogControls.size_list) DialogControls.size_list->clear_items();
        ComponentSizing.min_diameter = ComponentSizing.max_diameter = kNotSet;
        PermittedDiameterRange = PermittedDiameterRangeRecord{};
        break;
    default: return;
    }
    ShowValues();
}

void InputDialog::CmClearBoilerCapacity() {
    unset(&current_record, {133, 18, 13});
    if (kind() == kBoilerCapacityDialog) ShowValues();
}

void InputDialog::CmClearPumpingPower() {
    unset(&current_record, {14, 134, 135, 98, 2});
    if (kind() == kPumpingPowerDialog) ShowValues();
}

void InputDialog::CmClearRating() {
    unset(&current_record, {136, 45, 138, 22});
    unset_text(&current_record, {21, 107});
    ShowValues();
}

void InputDialog::CmAllUSUnits() {
    set_us_units();
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::CmAllMetricUnits() {
    set_metric_units();
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::ChooseUnit(int slot) {
    if (dialog_seams().utility_running()) return;
    dialog_seams().choose_unit(*this, slot);
}

void InputDialog::CmLoadSettings() {
    input_command_seams().read_settings_file();
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::CmSaveSettings() {
    // Always a file the user picks: a cancelled choice writes nothing.
    if (const auto path = input_command_seams().write_settings_file(0, std::string()))
        ProgramSettings.config_file_name = *path;
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::CmSaveStartup() {
    InputCommandSeams& s = input_command_seams();
    if (const auto path = s.write_settings_file(1, "PVN.DEF")) {
        ProgramSettings.config_file_name = *path;
        s.set_personal_settings_name("");
    }
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::CmSaveMyStartup() {
    InputCommandSeams& s = input_command_seams();
    std::string file = s.personal_settings_name();
    if (file.empty()) {
        // The first personal settings file name that no file uses yet.
        for (int n = 1; n <= 99999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "def%05d.def", n);
            const std::string candidate = info_file(name);
            if (!plat::file_exists(candidate)) {
                file = candidate;
                break;
            }
        }
        if (file.empty()) return;
        s.set_personal_settings_name(file);
    }
    if (s.write_settings_file(2, file)) ProgramSettings.config_file_name = "Personal Settings";
    dialog_->set_focus();
    ShowValues();
}

void InputDialog::CmParameterRange() {
    BRANCH* rec = &current_record;
    const char* description = rec->owned_text_1 ? static_cast<const char*>(rec->owned_text_1) : "";
    const char* units = rec->owned_text_2 ? static_cast<const char*>(rec->owned_text_2) : "";
    // The curve's valid range is the range of its parameter.
    char text[512];
    std::snprintf(text, sizeof text, "Parameter = %s\n\nUnits = %s\n\nValues from %f to %f", description, units,
                  rec->control_block[6], rec->control_block[7]);
    plat::message_box(dialog_.get(), text, "Possible Parameter Values", plat::MB_OK | plat::MB_ICONINFORMATION);
}
