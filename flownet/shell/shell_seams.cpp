// Defaults of the shell's seams: the catalogue loaders and the change markers are the real ones,
// and the data model's network and branch files; the rest does nothing until its subsystem
// installs its own.
#include "shell/shell_seams.h"

#include "calc/branch_solver.h"
#include "fluids/catalogue_markers.h"
#include "fluids/fluid_list.h"
#include "fluids/gas_family.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "shell/batch.h"
#include "shell/busy.h"
#include "shell/report_output.h"
#include "shell/shell_state.h"

namespace {

// Until the File commands exist: a recent file opens as a network and names the document.
void default_load_or_merge_file(int selector) {
    if (selector < 1 || selector > kRecentFileCount) return;
    const std::string path = Shell.RecentFiles[selector - 1];
    if (path.empty() || !shell_seams().open_network_file(path, 0)) return;
    Shell.DocumentFileName = path;
    BranchFiles.NetworkModified = 0;
    refresh_title();
}

void install_defaults(ShellSeams& s) {
    s.list_fluid_files = [] { list_fluid_files(); };
    s.load_compress_family = [] { load_compress_family(); };
    s.build_component_categories = [] { build_component_categories(); };
    s.load_unit_files = [] { load_unit_files(); };
    s.units_complete = [] { return units_complete(); };
    s.list_pipe_specs = [] { list_pipe_specs(); };
    s.list_materials = [] { list_materials(); };
    s.load_pipe_spec = [](const std::string& spec_file) {
        CurrentPipeSpec.file_name = spec_file.empty() ? std::string(kDefaultPipeSpec) : spec_file;
        load_pipe_spec();
    };
    s.open_network_file = [](const std::string& path, int) {
        int32_t branch = 0, tee = 0, line = 0, text = 0;
        return ::open_network_file(0, 1, path, 0, &branch, &tee, &line, &text, 0, 0) == 1;
    };
    s.save_network_file = [](const std::string& path, int user_save) { return ::save_network_file(0, user_save, path); };
    s.store_branch = [] { ::store_branch(Network.CurrentElement); };
    s.load_branch = [](int n) { ::load_branch(n); };
    s.solve_empty_branch = [] {};
    s.load_or_merge_file = [](int selector) { default_load_or_merge_file(selector); };
    s.save_document = [] { return false; };
    s.save_document_as = [] { return false; };
    s.close_branch_view = [](int) {};
    s.run_batch_list = [](const std::string& list) { run_batch_list(list); };
    s.flush_stored_reports = [](int mode) { return flush_stored_reports(mode); };
    s.printouts_stored = [] { return ReportOutput.printouts_stored; };
    s.dialog_open = [] { return false; };
    s.dialog_parameter_ids = [] { return std::vector<int>{}; };
    s.send_dialog_message = [](int, int) {};
    s.input_text = [](const std::string&, const std::string&, const std::string&, int) {
        return std::optional<std::string>{};
    };
    s.run_data_utility = [](int, const std::string&, const std::string&) {};
    s.check_catalogue_marker = [](const std::string& letter) {
        if (!letter.empty()) check_catalogue_marker(letter[0]);
    };
    s.unit_conversion_dialog = [](int) {};
    s.clear_pending_annotation = [] {};
    s.tour_pane_shown = [] { return false; };
    s.show_tour_pane = [](bool) {};
}

}  // namespace

ShellSeams& shell_seams() {
    static ShellSeams seams = [] {
        ShellSeams s;
        install_defaults(s);
        return s;
    }();
    return seams;
}

void reset_shell_seams() { install_defaults(shell_seams()); }

void install_shell_solution_services() {
    shell_seams().solve_empty_branch = [] { solve_branch(nullptr, &current_branch_head, 0, 0); };
}
