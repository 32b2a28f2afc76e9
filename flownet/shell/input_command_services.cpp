// What the data dialogs' commands ask of the shell and the network window: the component tabs,
// emptying the current branch, printing, the report files and the settings files. Also the
// report seams that need the shell's own dialogs and the current pipe specification.
#include "shell/input_command_services.h"

#include "dialogs/input_commands.h"
#include "fluids/pipe_specs.h"
#include "netwin/network_paint.h"
#include "netwin/schematic.h"
#include "shell/current_branch.h"
#include "shell/busy.h"
#include "shell/defaults_file.h"
#include "shell/file_dialogs.h"
#include "shell/main_window.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/shell_state.h"

#include "platform/seams.h"
#include "platform/winui_dialog.h"

void install_input_command_services() {
    init_hwdlg_branch();
    InputCommandSeams& s = input_command_seams();
    s.component_tab = [] { return static_cast<int>(SchematicState.selected); };
    s.advance_clicked_tab = [] { ++SchematicState.selected; };
    s.repaint_network = [](int mode) { repaint_network(0, mode); };
    s.set_document_title = [](int with_title) {
        // Emptying the list before it is read back (Cancel) or refilled (Delete) keeps the
        // document's file: only a cleared branch with a new title is a new document.
        const std::string path = Shell.CurrentFilePath;
        set_document_title(with_title);
        if (with_title == 0) Shell.CurrentFilePath = path;
    };
    // Cancel of a fluid or hardware dialog read the branch back: the fluid commands follow its fluid.
    s.set_fluid_command = [](int command) { CommandState.FluidCommand = command; };
    s.begin_report = [] {
        ReportOutput.page_counter = 0;
        ReportOutput.report_time = plat::now_local();
    };
    s.print_report_file = [](const std::string& path, BRANCH* record) { return print_report_file(path, record); };
    s.print_on_printer = [](plat::Window* owner, const std::string& path, BRANCH* record) {
        return print_report_on_printer(owner, path, record);
    };
    s.choose_report_template = [](plat::Window* owner) {
        return run_file_dialog(FileDialogId::OpenReportTemplate, owner);
    };
    s.read_settings_file = [] {
        Shell.DefaultsTarget = 0;
        return read_defaults(0);
    };
    s.write_settings_file = [](int target, const std::string& file) -> std::optional<std::string> {
        Shell.DefaultsTarget = target;
        if (target == 1) Shell.DefaultsFileName = file;
        if (target == 2) Shell.MyConfig = file;
        const std::string path = target == 1 ? standard_defaults_path() : target == 2 ? file : std::string();
        if (!write_defaults(1)) {
            Shell.DefaultsTarget = 0;
            return std::nullopt;
        }
        return target == 0 ? Shell.PersonalSettingsName : path;
    };
    s.personal_settings_name = [] { return Shell.MyConfig; };
    s.set_personal_settings_name = [](const std::string& path) { Shell.MyConfig = path; };

    ReportSeams& r = report_seams();
    r.current_pipe_spec = [] {
        PipeSpecInfo info;
        info.title = CurrentPipeSpec.title;
        return info;
    };
    r.choose_report_file = [] { return run_file_dialog(FileDialogId::SaveReport, network_window()); };
}
