// The save entry of every editor. test_access settles the target and opens a temporary file
// beside it; write_results writes the whole file into memory, then through the temporary file,
// and puts it in place of the target only when everything succeeded, so a failed save never
// destroys the user's file or passes for a good one.
#include "CORE/gen_util.h"
#include "data_desc.h"
#include "datahandling.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "rules_db.h"
#include "utilfunc.h"
#include "utilfunc_detail.h"

#include <memory>
#include <unistd.h>

std::function<bool(const std::string&, std::string&)> pick_new_file_name = [](const std::string&, std::string&) {
    return false;
};

namespace {

std::unique_ptr<plat::AtomicSave> g_output;   // the output file between test_access and write_results
std::string g_output_path;
bool g_output_named_here = false;   // a new file's name picked by the utility, not by the user

void close_output() {
    g_output.reset();   // an uncommitted save removes its temporary file and leaves the target alone
    g_output_path.clear();
    g_output_named_here = false;
}

// A target that exists but may not be written (a read-only file) is refused as Windows refuses
// to open it, although the atomic save itself would only need the folder.
bool target_writable(const std::string& path) {
    std::string host = plat::to_host_path(path);
    return ::access(host.c_str(), F_OK) != 0 || ::access(host.c_str(), W_OK) == 0;
}

void tell_save_failure(const std::string& path, const char* what) {
    std::string text = "The file (" + shown_path(path) + ") " + what;
    plat::message_box(nullptr, text, "File Save Failure", plat::MB_OK | plat::MB_ICONINFORMATION);
}

}  // namespace

bool get_file_to_save(const std::string& file_type, std::string& path) {
    if (datahandling::saveasfile_of(file_type, path)) return true;
    if (datahandling::workingfile_of(file_type, path)) return true;
    return pick_new_file_name && pick_new_file_name(file_type, path);
}

bool get_base_data(utilfunc::Texts& texts) {
    auto e = datahandling::store().table_data.first(
        [](const datahandling::TableData& t) { return t.control == data_desc::kBasicControl; });
    if (!e || e->rows.size() != 1) return false;
    texts = e->rows.front();
    return true;
}

bool make_and_write_terms(const std::vector<int>& counts, const std::vector<std::string>& codes,
                          const utilfunc::Texts& basic, const std::string& file_type) {
    utilfunc::Texts remaining = basic;
    for (size_t i = 0; i < counts.size(); ++i) {
        utilfunc::Texts front, rest;
        if (i >= codes.size() || counts[i] < 0) return false;
        if (!utilfunc::get_nterm(static_cast<size_t>(counts[i]), remaining, front, rest)) return false;
        if (!utilfunc::write_to_data_file(file_type, codes[i], front)) return false;
        remaining = rest;
    }
    return true;
}

bool make_and_write_table_terms(const std::vector<int>& table_controls, const std::string& file_type) {
    datahandling::TextTable first, second;
    if (file_type == "C") return true;
    int position = 0;
    if (member_s(file_type, {"S", "T", "W"}, position) && table_controls.size() >= 2) {
        return utilfunc::clear_counters(file_type) && datahandling::table_data(table_controls[0], first) &&
               utilfunc::process_tabledata("Sf", first) && datahandling::table_data(table_controls[1], second) &&
               utilfunc::process_tabledata("Sr", second) && utilfunc::write_table_data(file_type);
    }
    if (file_type == "M" && table_controls.size() >= 2) {
        return utilfunc::clear_counters("M") && datahandling::table_data(table_controls[0], first) &&
               utilfunc::process_tabledata("Mtol", first) && datahandling::table_data(table_controls[1], second) &&
               utilfunc::process_tabledata("M", second) && utilfunc::write_table_data("M");
    }
    if (file_type == "U") return utilfunc::write_unit_tables(table_controls);
    for (int control : table_controls) {
        datahandling::TextTable rows;
        if (!datahandling::table_data(control, rows) || !utilfunc::clear_counters(file_type) ||
            !utilfunc::process_tabledata(file_type, rows) || !utilfunc::write_table_data(file_type))
            return false;
    }
    return true;
}

bool build_catalogue_file(const std::string& file_type, std::vector<uint8_t>& bytes, bool quiet) {
    w_file::OutDevice device;
    w_file::OutDevice* previous = w_file::set_current_output(&device);
    bool previous_quiet = utilfunc::detail::quiet_notes();
    utilfunc::detail::set_quiet_notes(quiet);

    std::vector<int> counts, table_controls;
    std::vector<std::string> codes;
    utilfunc::Texts basic;
    bool ok = data_desc::db_desc(file_type, counts, codes, table_controls) && get_base_data(basic);
    if (ok) {
        utilfunc::Texts corrected = utilfunc::make_correction_to_base(file_type, basic);
        ok = make_and_write_terms(counts, codes, corrected, file_type);
        if (ok) {
            utilfunc::do_special(file_type, basic);
            ok = make_and_write_table_terms(table_controls, file_type);
        }
    }

    utilfunc::detail::set_quiet_notes(previous_quiet);
    w_file::set_current_output(previous);
    if (ok) bytes = device.bytes();
    return ok;
}

bool test_access(const std::string& file_type) {
    std::string path;
    const bool named_by_user = datahandling::saveasfile_of(file_type, path) || datahandling::workingfile_of(file_type, path);
    bool go = get_file_to_save(file_type, path);
    if (go) {
        // Data that cannot be converted stop the save while the dialog is still open, not after.
        std::vector<uint8_t> bytes;
        go = build_catalogue_file(file_type, bytes, true);
        datahandling::remove_fluid_type();
        if (!go) tell_save_failure(path, "cannot be saved: the data could not be converted.  The save process will be aborted");
    }
    if (!go) {
        datahandling::remove_saveasfile();
        return true;
    }
    if (!utilfunc::test_for_ver_warn(file_type, path)) {
        datahandling::remove_saveasfile();
        return true;
    }
    close_output();
    // A save of this file that died (a killed program, a lost machine) left its temporary file
    // beside it; this save clears it away rather than leave it for good.
    plat::remove_dead_temporaries(plat::path_folder_part(path), plat::path_file_part(path));
    auto save = std::make_unique<plat::AtomicSave>();
    if (!target_writable(path) || !save->begin(path)) {
        // The Save As target stays: the next OK tries it again, and the user picks another one
        // with Save As, rather than the save quietly landing in the working file.
        utilfunc::writeopenfail(path);
        return true;
    }
    g_output = std::move(save);
    g_output_path = path;
    g_output_named_here = !named_by_user;
    return false;  // the output is open: the dialog may close with OK
}

bool write_results(const std::string& file_type, int answer) {
    if (!g_output) return true;
    if (answer != plat::IDOK) {
        close_output();
        return true;
    }
    save_open_output(file_type);
    return true;
}

bool save_open_output(const std::string& file_type) {
    if (!g_output) return false;
    std::vector<uint8_t> bytes;
    bool built = build_catalogue_file(file_type, bytes, false);
    bool saved = built && g_output->write(bytes) && g_output->commit();
    std::string path = g_output_path;
    const bool named_here = g_output_named_here;
    close_output();
    datahandling::remove_fluid_type();
    if (saved) {
        rules_db::remove_facts("codever");
        // A new file gets a name the user never saw: it is told where the data went.
        if (named_here)
            plat::message_box(nullptr, "The data was saved in the new file (" + shown_path(path) + ").", "File Saved",
                              plat::MB_OK | plat::MB_ICONINFORMATION);
    } else {
        // The file on disk is the old one: say so, and mark no change for PVN4.
        datahandling::remove_filemodified();
        tell_save_failure(path, built ? "could not be written.  The save process was aborted and the file was left as it was"
                                      : "cannot be saved: the data could not be converted.  The save process was aborted and the file was left as it was");
    }
    return saved;
}

bool output_file_open() { return static_cast<bool>(g_output); }

namespace utilfunc {
void reset() {
    detail::reset_staging();
    detail::set_quiet_notes(false);
    w_file::set_current_output(nullptr);
    close_output();
}
}  // namespace utilfunc
