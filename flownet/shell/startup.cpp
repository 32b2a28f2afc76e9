// Start-up, the batch-or-window choice, closing and the clean-up of this instance's files.
#include "shell/startup.h"
#include "shell/tour_pane.h"
#include "shell/command_table.h"
#include "shell/data_utility.h"
#include "shell/bill_of_materials.h"
#include "shell/view_keys.h"
#include "shell/services.h"
#include "shell/window_services.h"
#include "shell/dialog_services.h"

#include "dialogs/input_dialog.h"
#include "fluids/catalogue_services.h"
#include "fluids/param_units.h"
#include "netwin/context_menus.h"
#include "netwin/edit_commands.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/settings.h"
#include "shell/batch.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/current_branch.h"
#include "shell/command_line.h"
#include "shell/current_component.h"
#include "shell/defaults_file.h"
#include "shell/main_window.h"
#include "shell/registry_settings.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/splash.h"

#include "platform/app.h"
#include "platform/winui_dialog.h"
#include "platform/fpe.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kMaxInstances = 100;

constexpr const char* kUnitsMissing =
    "One or more of the required unit data files is missing.  These files are located in the UNITS "
    "folder in the PVN directory.  PVN will not run without all of these files.  If these files were "
    "deliberately or inadvertantly deleted, the software must be reinstalled.  Do you want to attempt "
    "to find the unit files again?";

TR537App* g_app = nullptr;
std::function<int()> g_loop_for_tests;
// This run's instance marker, held while the run lives: a marker nobody holds is a run's that
// ended without removing it.
plat::HeldFile g_marker;
std::string g_instance_failure;

std::string numbered(const char* format, const std::string& folder, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return folder + name;
}

void delete_matching(const std::string& pattern) {
    const std::string folder = plat::path_folder_part(pattern);
    for (const plat::FoundFile& f : plat::find_files(pattern))
        if (!f.is_folder) plat::delete_file(folder + f.name);
}

void reset_current_branch_for_run() {
    reset_current_branch_records();
    BRANCH* head = &current_branch_head;
    set_param(head, 12, 0.0);
    set_param(head, 37, 0.0);
    set_param(head, 46, 0.0);
    head->kind = 10;
    // With Hazen-Williams or Manning the roughness is a coefficient without a unit.
    if (ProgramSettings.ProgramOptions & (kOptionHazenWilliams | kOptionManning)) {
        ParamUnitEntry& row = ParameterUnits[85];
        row.decimals = 0;
        row.category = 999;
        row.display_row = 0;
        row.base_row = 0;
    }
}

// A lone branch (no network) with at least one component.
bool lone_branch_loaded() {
    const BRANCH* first = current_branch_head.next;
    return Network.ElementCount == 0 && first && first != &current_branch_head && first->kind != 10;
}

int run_window() {
    g_app->InitMainWindow();
    const int code = g_loop_for_tests ? g_loop_for_tests() : plat::run_message_loop();
    destroy_main_window();
    return code;
}

}  // namespace

namespace {
// A close refused while a calculation ran, to be asked for again once it has stopped.
bool g_close_after_calculation = false;
}  // namespace

TR537App::TR537App() { g_app = this; }
TR537App::~TR537App() {
    if (g_app == this) g_app = nullptr;
}

TR537App* the_app() { return g_app; }

void calculation_stopped() {
    if (!g_close_after_calculation) return;
    g_close_after_calculation = false;
    if (plat::FrameWindow* frame = main_frame()) {
        plat::Event close;
        close.kind = plat::EventKind::Close;
        frame->post(close);
    }
}
bool app_can_close() { return g_app ? g_app->CanClose() : true; }

void TR537App::InitMainWindow() { init_main_window(); }

bool TR537App::CanClose() {
    // The calculation runs on this thread and looks at StopRequest while it processes messages.
    // A close asked for from inside those messages cannot wait for it (the calculation goes on
    // only once this returns): after a while the close is refused for now and asked for again
    // when the calculation has stopped.
    for (int round = 0; Shell.CalculationRunning; ++round) {
        request_stop();
        plat::pump_waiting_messages();
        if (!Shell.CalculationRunning) break;
        if (round >= 200) {
            g_close_after_calculation = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_close_after_calculation = false;
    plat::FrameWindow* frame = main_frame();
    const bool changed = Shell.BranchModified == 1 || BranchFiles.NetworkModified;
    std::string question;
    if (Network.ElementCount != 0 && changed)
        question = "Save this " + Shell.DocumentWord + " before quitting? (Cancel to stay in the program)";
    else if (lone_branch_loaded() && Shell.BranchModified == 1)
        question = "Save this branch before quitting? (Cancel to stay in the program)";
    if (!question.empty()) {
        const int answer = plat::message_box(frame, question, "Question", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
        if (answer == plat::IDCANCEL) return false;
        // A save that failed or was cancelled keeps the program open, so nothing is lost.
        if (answer == plat::IDYES && !shell_seams().save_document()) return false;
    }
    if (shell_seams().printouts_stored()) {
        const int print = plat::message_box(frame,
            "Batch printing has been enabled and printouts have been stored.  Should these reports be printed?",
            "Question", plat::MB_YESNO | plat::MB_ICONQUESTION);
        if (print == plat::IDYES) {
            shell_seams().flush_stored_reports(1);
        } else if (plat::message_box(frame, "Should the stored printouts be saved to a file?", "Question",
                                     plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES) {
            shell_seams().flush_stored_reports(2);
        } else {
            plat::delete_file(stored_printout_file());
            ReportOutput.printouts_stored = false;
        }
    }
    if (frame) {
        const plat::Rect r = frame->window_rect();
        Shell.WindowRect = SavedWindowRect{r.left, r.top, r.right, r.bottom};
    }
    return true;
}

void set_message_loop_for_tests(std::function<int()> loop) { g_loop_for_tests = std::move(loop); }

void init_run_folders() {
    char version[32];
    std::snprintf(version, sizeof version, "%0.2f", kProgramVersion * 0.01);
    Shell.VersionText = version;
    std::snprintf(version, sizeof version, "  Created Version: %0.2f", kProgramVersion * 0.01);
    Shell.CreatedVersionText = version;
    const plat::Rect desk = plat::desktop_rect();
    Shell.DesktopWidth = desk.width();
    Shell.DesktopHeight = desk.height();
    ProgramSettings.ProgramOptions = 0x1000;
    Shell.InstallationFolder = plat::install_folder();
    const std::string& folder = Shell.InstallationFolder;
    Shell.InstallationDrive = folder.size() >= 2 && folder[1] == ':' ? folder[0] : 0;
    Shell.InfoFolder = folder + "KDUTILS\\KD_INFO";
    Shell.WorkingFolder = Shell.InfoFolder;
    Shell.StartupNetwork.clear();
    ProgramSettings.BatchListName.clear();
    Shell.StartSeconds = plat::now_seconds();
}

bool load_catalogues() {
    ShellSeams& s = shell_seams();
    s.list_fluid_files();
    s.load_compress_family();
    s.build_component_categories();
    s.load_unit_files();
    // Without a window nobody can put the files back: the question is answered No, so the run
    // ends (the console box says why on standard error) instead of asking for ever.
    const unsigned style = plat::MB_YESNO | plat::MB_ICONQUESTION | (plat::console_message_boxes() ? plat::MB_DEFBUTTON2 : 0);
    while (!s.units_complete()) {
        if (plat::message_box(nullptr, kUnitsMissing, "Question", style) != plat::IDYES) return false;
        s.load_unit_files();
    }
    s.list_pipe_specs();
    s.list_materials();
    return true;
}

std::string instance_marker_path(int n) { return numbered("\\T%02d-0000.000", Shell.WorkingFolder, n); }
std::string branch_file_pattern(int n) { return numbered("\\B%02d?????.000", Shell.WorkingFolder, n); }
std::string stored_printouts_path(int n) { return numbered("\\RPRT%04d.000", Shell.WorkingFolder, n); }

namespace {
// What a run of number n keeps in the working folder beside its marker.
void delete_run_files(int n) {
    delete_matching(branch_file_pattern(n));
    plat::delete_file(stored_printouts_path(n));
}
}  // namespace

void reclaim_dead_runs(int except) {
    for (int n = 0; n < kMaxInstances; ++n) {
        const std::string marker = instance_marker_path(n);
        if (n == except || !plat::file_exists(marker)) continue;
        plat::HeldFile dead;
        if (dead.hold(marker, false) != plat::HoldResult::Held) continue;
        delete_run_files(n);
        dead.remove();
    }
}

int take_instance_number() {
    g_instance_failure.clear();
    g_marker.release();
    if (!plat::folder_exists(Shell.WorkingFolder)) plat::make_folder(Shell.WorkingFolder);
    int error = 0;
    for (int n = 0; n < kMaxInstances; ++n) {
        // Created exclusively and held: of two runs starting together only one gets the number.
        bool existed = false;
        const plat::HoldResult taken = g_marker.hold(instance_marker_path(n), true, &existed);
        if (taken == plat::HoldResult::Failed && error == 0) error = g_marker.error();
        if (taken != plat::HoldResult::Held) continue;
        g_marker.name_this_process();
        const std::string stored = stored_printouts_path(n);
        if (existed) {
            // The marker of a run that died: its stored printouts and branch files go with it.
            plat::delete_file(stored);
        } else if (plat::file_exists(stored)) {
            // Stored printouts without a run, kept when they could not be saved: this run starts
            // its own beside them instead of appending to them.
            move_stored_reports_aside(stored);
        }
        reclaim_dead_runs(n);
        return n;
    }
    g_instance_failure =
        error != 0 ? "The working folder " + Shell.WorkingFolder + " cannot be written (" + std::strerror(error) + ")."
                   : "The working folder " + Shell.WorkingFolder + " is in use by " + std::to_string(kMaxInstances) +
                         " running copies of PVN4: no further copy can start until one of them ends.";
    return -1;
}

const std::string& instance_number_failure() { return g_instance_failure; }

void remove_dead_save_temporaries() {
    // The folders the program and the data utility save into: the working and info folders, the
    // backup's folder, the catalogue folders and the registry's; a network's own folder is swept
    // when the network is saved there again.
    std::vector<std::string> folders = {Shell.WorkingFolder, Shell.InfoFolder,
                                        plat::path_folder_part(backup_network_path())};
    for (const char* kind : {"FLUIDS", "LIBRARY", "SLIBRARY", "PLIBRARY", "FLIBRARY", "PIPES", "MATLS", "UNITS",
                             "PUMPS"})
        folders.push_back(Shell.InstallationFolder + kind);
    folders.push_back(plat::path_folder_part(plat::registry_file_path()));
    for (const std::string& folder : folders)
        if (!folder.empty() && plat::folder_exists(folder)) plat::remove_dead_temporaries(folder);
}

void remove_instance_files() {
    const int n = Shell.InstanceNumber;
    if (n < 0) return;
    delete_matching(branch_file_pattern(n));
    if (g_marker.held()) g_marker.remove();
    else plat::delete_file(instance_marker_path(n));
    // Stored printouts that could not be saved stay where the message said they are.
    if (!ReportOutput.stored_printouts_kept) plat::delete_file(stored_printouts_path(n));
    plat::delete_file(Shell.InstallationFolder + "KDUTILS\\KD_INFO\\" + undo_defaults_name());
    plat::delete_file(backup_network_path());
}

// The branch and network files use this run's number, folder, cache switch and version texts.
static void share_run_with_file_code() {
    BranchFiles.InstanceNumber = Shell.InstanceNumber;
    BranchFiles.working_folder = Shell.WorkingFolder;
    BranchFiles.BranchCacheOn = Shell.BranchFileCacheOn;
    BranchFiles.created_version_line = Shell.CreatedVersionText;
    BranchFiles.edition_name = Shell.EditionWord;
}

// The mouse editor works through the shell's busy protocol, title and network window.
void install_editor_services() {
    EditorSeams& s = editor_seams();
    s.begin_busy = [](int level) { return begin_busy(level); };
    s.end_busy = [](int level) { end_busy(level); };
    s.refresh_title = [] { refresh_title(); };
    s.invalidate = [](bool erase) { invalidate_network_area(erase, 1); };
    s.select_component = [](int n) { select_component(n); };
    shell_seams().clear_pending_annotation = [] { NetWindow.PendingText.clear(); };
    install_editor_dialog_services();
    install_context_menus();
    EditCommandSeams& edit = edit_command_seams();
    // Undo, Cut, Copy and a followed link read a network into an emptied workspace, and the name
    // they keep is the document's own (not the path of the branch file loaded last).
    edit.reset_view = [](int repaint) { reset_view(repaint); };
    edit.set_document_name = [](const std::string& name) {
        Shell.DocumentFileName = name;
        Shell.CurrentFilePath = name;
    };
    edit.view_changed = [] { Shell.ViewChanged = true; };
    edit.branch_lacks_flow_or_dp = [] {
        return !is_set(get_param(&current_branch_head, 13)) || !is_set(get_param(&current_branch_head, 91));
    };
    // The Exit link of the network window empties the workspace as File New does.
    context_menu_seams().reset_branch = [] { CmResetBranch(); };
}

// The reports learn this run's number and working folder from the shell.
void install_shell_services() {
    install_busy_seams();
    install_program_services();
    install_dialog_services();
    install_data_utility();
    install_shell_solution_services();
    install_window_services();
    file_seams().add_recent_file = [](const std::string& name) { add_recent_file(name); };
    file_seams().reset_view = [](int repaint) { reset_view(repaint); };
    file_seams().count_non_fitting_components = [] { return count_non_fitting_components(0); };
    install_network_painting();
    install_editor_services();
    install_command_services();
    NetwinSeams& paint = netwin_seams();
    paint.busy_level = [] { return Shell.BusyLevel; };
    paint.painting_changed = [](bool painting, bool repainting) {
        Shell.Painting = painting;
        Shell.Repainting = repainting;
    };
    paint.is_pipe_or_fitting = [](int kind, const char* name) { return is_pipe_or_fitting(kind, name, 1); };
    paint.tour_pane_shown = [] { return shell_seams().tour_pane_shown && shell_seams().tour_pane_shown(); };
    paint.document_name = [] { return Shell.DocumentFileName; };
    paint.block_operation_running = [] { return EditorState.BlockOperationActive != 0; };
    // The component tab strip follows the row picked in an open hardware dialog.
    paint.hardware_dialog_selection = [] {
        return DialogControls.hardware_list ? DialogControls.hardware_list->selection() : -1;
    };
    report_seams().instance_number = [] { return Shell.InstanceNumber < 0 ? 0 : Shell.InstanceNumber; };
    report_seams().working_folder = [] { return Shell.WorkingFolder; };
    install_bill_of_materials();
    install_tour_seams();
}

int owl_main(int argc, const char* const* argv) {
    TR537App app;
    install_shell_services();
    reset_current_branch_records();
    plat::install_fatal_fpe_handler();
    plat::seed_random(static_cast<unsigned>(plat::now_seconds()));
    init_run_folders();
    parse_command_line(argc, argv);
    ProgramSettings.ProgramOptions |= 0x800;
    delete_diagnostic_log();
    Shell.EditionWord = "PV Gridvane";
    Shell.DocumentWord = "Network";
    if (batch_run_active()) plat::set_console_message_boxes(true);
    if (!load_catalogues()) return -1;
    Shell.DefaultsTarget = 1;
    read_defaults(0);
    shell_seams().load_pipe_spec(ProgramSettings.default_spec_file);
    Shell.InstanceNumber = take_instance_number();
    if (Shell.InstanceNumber < 0) {
        plat::message_box(nullptr, instance_number_failure(), "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return -1;
    }
    remove_dead_save_temporaries();
    Shell.StoredPrintoutFile = stored_printouts_path(Shell.InstanceNumber);
    share_run_with_file_code();
    delete_matching(branch_file_pattern(Shell.InstanceNumber));
    reset_current_branch_for_run();
    read_registry_settings();
    if (!Shell.MyConfig.empty() && read_defaults(2)) Shell.PersonalSettingsName = "Personal Settings";
    int code = 0;
    ReportOutput.stored_printout_file = Shell.StoredPrintoutFile;
    if (batch_run_active()) {
        // The stored reports are saved beside the list; when that fails they stay where they are.
        shell_seams().run_batch_list(ProgramSettings.BatchListName);
        if (shell_seams().printouts_stored() && !shell_seams().flush_stored_reports(3)) code = 1;
        if (batch_failures() > 0) code = 1;
    } else {
        code = run_window();
    }
    close_about_box();
    write_registry_settings();
    remove_instance_files();
    Shell.ExitCode = code;
    return code;
}
