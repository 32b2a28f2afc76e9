// The data dialogs' services from the shell, and the shell's questions answered from the stack of
// open data dialogs.
#include "shell/dialog_services.h"

#include "calc/sizing.h"
#include "dialogs/catalogue_seams.h"
#include "dialogs/component_selection.h"
#include "dialogs/flow_range.h"
#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/pick_lists.h"
#include "dialogs/unit_dialogs.h"
#include "fluids/catalogue_markers.h"
#include "fluids/format_seams.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/elements.h"
#include "netwin/branch_list.h"
#include "model/seams.h"
#include "model/settings.h"
#include "shell/current_component.h"
#include "shell/defaults_file.h"
#include "shell/input_command_services.h"
#include "shell/report_output.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/tour_pane.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/printer.h"
#include "platform/seams.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <cstring>

namespace {

// The branch reports chosen in the report dialog, for the current-branch record: into the stored
// printouts in batch print mode, else on the printer the user confirms.
void print_branch_reports(const plat::Window* owner) {
    // Page count and report time are set before the route is chosen, so stored and printed reports
    // start from the same state.
    ReportOutput.page_counter = 0;
    ReportOutput.report_time = plat::now_local();
    const std::string report = plat::install_folder() + "REPORTS\\STANDARD.RPC";
    // Either setting alone is enough to take the file route, which needs no owner window. The
    // printer route is left for the case where print_mode is not 1 and printer_port is 0.
    if (ProgramSettings.print_mode == 1 || ProgramSettings.printer_port != 0) {
        print_report_file(report, &current_record);
        return;
    }
    print_report_on_printer(owner, report, &current_record);
}

// The instance number is part of the name, so that program instances with different numbers do not
// overwrite each other's scratch settings. Instance 3 gives U03_TMP.DEF, and a negative number is
// taken as 0 and gives U00_TMP.DEF.
std::string scratch_settings_file() {
    char name[32];
    std::snprintf(name, sizeof name, "U%02d_TMP.DEF", Shell.InstanceNumber < 0 ? 0 : Shell.InstanceNumber);
    return plat::install_folder() + "KDUTILS\\KD_INFO\\" + name;
}

// There is one slot for the name, and one scratch file per instance number, so the pair below does
// not nest: a second keep before the end replaces the first.
std::string kept_config_name;

// The settings go to disk in the form of the defaults file, while the configuration file name is
// held in memory. Each call is to be matched by end_settings_aside, which deletes the scratch
// file.
void keep_settings_aside() {
    kept_config_name = ProgramSettings.config_file_name;
    plat::save_file_atomically(scratch_settings_file(), defaults_file_bytes());
}

// With restore true the kept bytes are applied again; if the scratch file cannot be read, the
// settings stay as they are. With restore false the changed settings stand. On both paths the file
// is deleted and the earlier configuration file name comes back.
void end_settings_aside(bool restore) {
    const std::string file = scratch_settings_file();
    if (restore)
        if (const auto bytes = plat::read_whole_file(file)) apply_defaults_file_bytes(*bytes);
    plat::delete_file(file);
    ProgramSettings.config_file_name = kept_config_name;
}

}  // namespace

// Fills the tables of callbacks through which the dialogs, catalogue, formatting and sizing code
// reach the shell. The lambdas capture nothing and read the global state when they are called, so
// they answer with the values of that moment, not those at installation.
void install_dialog_services() {
    ShellSeams& shell = shell_seams();
    // Depth 0 already means one open dialog; a negative depth means none.
    shell.dialog_open = [] { return DialogStack.depth >= 0; };
    shell.dialog_parameter_ids = [] { return dialog_level_ids(); };
    shell.send_dialog_message = [](int message, int value) {
        // With no data dialog open the message is dropped without a sign to the sender.
        if (InputDialog* d = innermost_dialog()) d->window().send(plat::Event::user(message, value));
    };

    DialogSeams& d = dialog_seams();
    d.busy_level = [] { return Shell.BusyLevel; };
    d.focus_parameter_field = [](int group) { focus_parameter_field(group); };
    d.select_component = [](int n) { select_component(n); };
    d.invalidate_network_area = [](int erase, int which) { invalidate_network_area(erase != 0, which); };
    d.branch_solution_running = [] { return Shell.BranchCalculating; };
    d.network_painting = [] { return Shell.Painting; };
    // The shell's callback is looked up at each call, so it may be installed or replaced after
    // this function has run.
    d.check_catalogue_marker = [](const std::string& letter) { shell_seams().check_catalogue_marker(letter); };
    d.network_window = []() -> plat::Window* { return network_window(); };
    d.tour_pane_shown = [] { return tour_pane_shown(); };

    d.store_report_masks = [] {
        // The four masks are matched by position, so this order must follow the order of the
        // fields in ReportSectionMasks.
        ReportOutput.masks = ReportSectionMasks{DialogState.FluidReportMask, DialogState.HardwareReportMask,
                                                DialogState.FlowReportMask, DialogState.MiscReportMask};
    };
    d.print_branch_reports = print_branch_reports;
    d.printouts_stored = [] { return ReportOutput.printouts_stored; };
    d.flush_stored_reports = [](int mode) { return flush_stored_reports(mode); };
    d.set_printer_setup = [](bool hp) {
        // The counted PCL sequence: portrait, 10 pitch, medium stroke, PC-8 symbols, then DC2.
        static const uint8_t kHpSetup[] = {0x1B, '&', 'l', '0', 'O', 0x1B, '&', 'k', '0', 'S', 0x1B,
                                           '(', 's', '0', 'B', 0x1B, '(', '1', '0', 'U', 0x12};
        ReportOutput.printer_setup.fill(0);
        if (!hp) return;
        // The first byte is the count: the sequence has 21 bytes, so 22 is stored, and the
        // sequence itself starts at index 1. With hp false the buffer stays all zero.
        ReportOutput.printer_setup[0] = static_cast<uint8_t>(sizeof kHpSetup + 1);
        std::memcpy(&ReportOutput.printer_setup[1], kHpSetup, sizeof kHpSetup);
    };
    d.keep_settings_aside = keep_settings_aside;
    d.end_settings_aside = end_settings_aside;
    d.input_text = [](const std::string& caption, const std::string& prompt, int max_chars) {
        return shell_seams().input_text(caption, prompt, "", max_chars);
    };

    // A reload of the unit files brings new categories into the Units menu.
    catalogue_marker_hooks().units_reloaded = [] { build_units_menu(); };
    // The catalogue callbacks assigned below come after this call, so they replace whatever it
    // puts in the same fields.
    install_catalogue_dialog_seams();
    shell_seams().unit_conversion_dialog = [](int slot) { run_unit_conversion(network_window(), slot); };
    CatalogueSeams& c = catalogue_seams();
    c.run_data_utility = [](const std::string& verb, const std::string& item) {
        shell_seams().run_data_utility(1, verb, item);
    };
    c.input_text = [](const std::string& caption, const std::string& prompt, const std::string& initial, int max_chars) {
        return shell_seams().input_text(caption, prompt, initial, max_chars);
    };
    c.store_branch = [] { shell_seams().store_branch(); };
    c.load_branch = [] { shell_seams().load_branch(Network.CurrentElement); };
    c.repaint_network = [] { invalidate_network_area(true, 1); };
    c.branch_has_component = [] {
        // The count is read after this call, so that the answer belongs to the branch as it is
        // now.
        count_non_fitting_components(1);
        return CurrentComponent.count > 0;
    };
    c.current_component_position = [] { return CurrentComponent.position; };
    install_component_selection_seams();
    install_flow_range_seams();
    component_selection_seams().component_keyword = [](const BRANCH* rec) { return component_keyword(rec); };

    install_value_entry_seams();
    install_pick_list_seams();
    install_input_command_services();
    FormatServices& f = format_services();
    f.current_record_sub_kind = [] { return static_cast<int>(current_record.sub_kind); };
    f.current_branch_name = [] { return std::string(BranchDescription.branch_name); };

    // The size dialog of the global size change, on the current-branch record.
    SizingSeams& z = sizing_seams();
    // The dialog works on the global current_record, so rec is copied into it for the time of the
    // dialog. Only a result of 1 copies the edited record back to rec; otherwise rec keeps its
    // values. The former current_record returns in both cases.
    z.size_dialog = [](BRANCH* rec) {
        BRANCH saved;
        copy_branch_record(&saved, &current_record);
        copy_branch_record(&current_record, rec);
        const bool ok = run_input_dialog(nullptr, 23, kSizeDialog, {105, 88, 66, 89, 11}) == 1;
        if (ok) copy_branch_record(rec, &current_record);
        copy_branch_record(&current_record, &saved);
        return ok;
    };
    z.current_spec_file = [] { return CurrentPipeSpec.file_name; };
    z.load_pipe_spec = [](const std::string& name) { make_pipe_spec_current(name); };

    // The one-value dialog of the network window (the inlet elevation).
    run_value_dialog = [](ValueEntryState& state) {
        // The dialog is given only its window, so its prompt, texts, parameter and unit row travel
        // through the global DataEntry.
        DataEntry.prompt = state.prompt;
        DataEntry.unit_text = state.unit_text;
        DataEntry.value_text = state.value_text;
        DataEntry.param_id = state.parameter;
        DataEntry.unit_row = state.unit_row;
        int result = 2;
        {
            // The inner block ends the dialog's life before DataEntry is read back.
            DataInputDialog dialog(network_window());
            result = dialog.Execute();
        }
        // The value and unit are copied back whatever the result was, so the caller has to look at
        // the returned result before using them.
        state.value_text = DataEntry.value_text;
        state.unit_row = DataEntry.unit_row;
        state.unit_text = DataEntry.unit_text;
        return result;
    };
}
