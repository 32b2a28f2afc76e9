// Batch runs: read the list, calculate each branch through the calculation seams and append its
// STANDARD report to the stored printouts.
#include "shell/batch.h"
#include "shell/services.h"
#include "shell/dialog_services.h"
#include "shell/shell_seams.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "shell/report_output.h"
#include "shell/calc_texts.h"
#include "shell/report_seams.h"

#include "model/diag_log.h"

#include <cstring>
#include <filesystem>

std::string batch_output_name(const std::string& list_path) {
    const size_t sep = list_path.find_last_of("\\/:");
    const size_t name_start = sep == std::string::npos ? 0 : sep + 1;
    const size_t point = list_path.find('.', name_start);
    return list_path.substr(0, point == std::string::npos ? list_path.size() : point) + ".OUT";
}

namespace {

int g_failures = 0;

// Every failure of a batch run is said (on standard error: the boxes of a batch run go there)
// and counted for the exit code.
void batch_failure(const std::string& text) {
    ++g_failures;
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR);
}

// A name that is there but is no file (a folder, a pipe, a device): reading it could wait for
// ever or read what is no branch file.
bool there_but_no_file(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(plat::to_host_path(path), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

std::uintmax_t stored_size() {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(plat::to_host_path(stored_printout_file()), ec);
    return ec ? 0 : n;
}

}  // namespace

int batch_failures() { return g_failures; }

int run_batch_list(const std::string& list_path) {
    g_failures = 0;
    if (there_but_no_file(list_path)) {
        batch_failure("The batch list '" + list_path + "' is not a file and is not read.");
        return 0;
    }
    plat::File list;
    if (!list.open(list_path, "rt")) {
        batch_failure("The batch list '" + list_path + "' could not be opened.");
        return 0;
    }
    ProgramSettings.print_mode = 1;
    // Reports tell a batch run by the list's name (no title lines, no message boxes).
    if (ProgramSettings.BatchListName.empty()) ProgramSettings.BatchListName = list_path;
    int reported = 0;
    std::string line;
    // Lines are read whole: a long path is one file name, never several pieces.
    while (auto piece = list.gets()) {
        line += *piece;
        if (line.back() != '\n' && !list.eof()) continue;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::string name = line.substr(i);
        line.clear();
        if (name.empty()) continue;
        if (batch_calculate_and_print(name)) ++reported;
    }
    return reported;
}

bool batch_calculate_and_print(const std::string& branch_path) {
    ReportSeams& s = report_seams();
    BRANCH* head = &current_branch_head;
    if (there_but_no_file(branch_path)) {
        batch_failure("The file '" + branch_path + "' is not a file and is not read.");
        return false;
    }
    if (!s.read_branch_file(branch_path, head)) {
        // A file that is there but cannot be read whole is damaged: neither it nor a missing one
        // is reported. The reader says what it found wrong when it can.
        if (plat::file_exists(branch_path)) {
            const std::string why = branch_file_damage();
            batch_failure("The file '" + branch_path + "' is damaged and cannot be read" +
                          (why.empty() ? std::string(".") : ": " + why + "."));
        } else {
            batch_failure("The file '" + branch_path + "' could not be found.");
        }
        return false;
    }

    if (const char* fluid = get_ext_file_name_part(head, 1); fluid && *fluid) {
        const std::string f = fluid;
        const int state = static_cast<int>(get_param(head, 114));
        int command = 2802;
        if (f == "WATER") command = 8001;
        else if (f == "CLIQUID") command = 2801;
        else if (state == 3) command = 2800;
        else if (f == "CUSTOMGAS") command = 2803;
        s.set_last_fluid_command(command);
        if (state != -127) s.remember_fluid_state(state);
        if (f.find(".FAM") != std::string::npos) {
            s.set_family_parameter(get_param(head, 54));
            set_param(head, 54, kNotSet);
        }
    }
    reset_batch_calc_errors();
    s.propagate_branch_change(head, 113);
    s.solve_branch(head);

    ReportOutput.page_counter = 0;
    ReportOutput.report_time = plat::now_local();
    ReportOutput.masks = ReportSectionMasks{7, 0x3f, 7, 7};
    reset_report_parts_missing();
    const std::string report = plat::install_folder() + "REPORTS\\STANDARD.RPC";
    bool printed = false;
    if (!plat::file_exists(report)) {
        batch_failure("The report template (" + report + ") could not be opened: '" + branch_path +
                      "' is not reported.");
    } else {
        const std::uintmax_t before = stored_size();
        if (!print_report_file(report, head))
            batch_failure("The report of '" + branch_path + "' could not be stored.");
        else if (stored_size() == before)
            batch_failure("The report of '" + branch_path + "' is empty.");
        else
            printed = true;
    }
    if (printed && report_parts_missing() > 0)
        batch_failure("The report of '" + branch_path + "' is incomplete: the calculation texts (" + calc_text_file() +
                      ") could not be read.");
    if (batch_calc_errors() > 0)
        batch_failure("The calculation of '" + branch_path + "' met errors: its results are incomplete.");

    release_branch_records(head);
    clear_branch_record(head);
    return printed;
}

int run_batch_command(const std::string& list_path) {
    install_program_services();
    install_dialog_services();
    install_shell_solution_services();
    plat::set_console_message_boxes(true);
    ProgramSettings.BatchListName = list_path;
    run_batch_list(list_path);
    if (ReportOutput.printouts_stored && !flush_stored_reports(3)) return 1;
    return batch_failures() > 0 ? 1 : 0;
}

std::string batch_list_argument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a && (a[0] == '-' || a[0] == '/') && (a[1] == 'B' || a[1] == 'b') && a[2] != '\0') return a + 2;
    }
    return std::string();
}
