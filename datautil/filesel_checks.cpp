// The checks made before a catalogue file is saved: whether PVN4 will find it where it goes, and
// whether someone else saved the working file since it was read.
#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/w_file.h"
#include "datahandling.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"

#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>

namespace filesel {

// Sets the flag but does not clear it, so a caller has to clear it first. The folder is listed
// with "*" and the mask applied here, because a listing by "PVN*.EXE" would leave out the file
// pvn4.
bool does_exe_exist(const std::string& mask) {
    const std::string folder = plat::path_folder_part(mask);
    const std::string pattern = plat::path_file_part(mask);
    for (const plat::FoundFile& f : plat::find_files(folder + "*")) {
        if (f.is_folder) continue;
        const std::string name = upper_case(f.name);
        // The shortest name that fits is "PVN.EXE", 7 characters. The length test stands before
        // the comparison of the last four, so size() - 4 cannot wrap round.
        const bool windows_program = plat::wildcard_match(pattern, f.name) && name.size() >= 7 &&
                                     name.compare(0, 3, "PVN") == 0 &&
                                     name.compare(name.size() - 4, 4, ".EXE") == 0;
        // On this system the network program is the file pvn4, without an extension.
        if (windows_program || name == "PVN4") store().exe_found = true;
    }
    return true;
}

// Answers are button positions: 0 YES, 1 NO, 2 EXPLAIN. Failing after the explanation makes the
// loop in test_for_pvn_location ask its question again.
bool display_explanation(const std::string& file_type, int answer) {
    if (answer <= 1) return true;
    std::string letter = file_type, extension, folder;
    file_ext(letter, extension, folder);
    char example[256];
    std::snprintf(example, sizeof example, "For example if Pellavin is installed in C:\\PVN, then this file must be in C:\\PVN\\%s.",
                  folder.c_str());
    char text[1024];
    std::snprintf(text, sizeof text, "To be recognized by Pellavin, the file must be saved to a directory (folder) named %s %s\n\n,%s",
                  folder.c_str(), "and this directory must be a subdirectory of the location where Pellavin is installed.",
                  example);
    note_box(text);
    return false;
}

// The text has the form in which the remembered date and time are joined for comparison, with one
// blank between. On failure date_time keeps its old value.
bool getdatetime_of_tst(const std::string& path, std::string& date_time) {
    w_file::InDevice file;
    if (!file.open(path)) return false;
    // readdatetime is given no device, so the file is made the current input for the call. The
    // previous device is put back before the file is closed and on failure too; otherwise the
    // current input would point at a local object that is gone.
    w_file::InDevice* previous = w_file::set_current_input(&file);
    std::string date, time;
    const bool ok = readdatetime(date, time);
    w_file::set_current_input(previous);
    file.close();
    if (!ok) return false;
    date_time = date + " " + time;
    return true;
}

}  // namespace filesel

// For kind D, "C:\PVN\PUMPS\P1.PMP" splits into the parent "C:\PVN\" and the last folder "PUMPS".
// When that is the kind's folder name and the program is in the parent, no question is needed. In
// that case answer is left as it was.
bool test_for_pvn_location(const std::string& file_type, const std::string& file_path, int& answer) {
    const size_t cut = file_path.find_last_of('\\');
    const std::string folder = remove_trailing_slashes(cut == std::string::npos ? std::string() : file_path.substr(0, cut));
    int position = 0;
    if (filesel::find_last_backslash(folder, 0, position)) {
        const std::string parent = folder.substr(0, static_cast<size_t>(position));
        const std::string last = upper_case(folder.substr(static_cast<size_t>(position)));
        std::string letter = file_type, extension, type_folder;
        if (file_ext(letter, extension, type_folder) && last == type_folder) {
            // Cleared first, so that a program found by an earlier search does not count for this
            // folder.
            filesel::store().exe_found = false;
            filesel::does_exe_exist(parent + "PVN*.EXE");
            if (filesel::store().exe_found) return false;
        }
    }
    char text[2048];
    std::snprintf(text, sizeof text,
                  "You have chosen to save the file (%s).  In This Location, The PVN Program Will Not Recognize This "
                  "File, But It Can Be Moved Later.\n\nDo You Want To Continue Saving To This Location?",
                  shown_path(file_path).c_str());
    int reply = 0;
    // display_explanation decides whether the loop ends: YES and NO end it, EXPLAIN shows its text
    // and brings the question back.
    repeat([&] {
        reply = ask_box("Save Location Warning", text, {"YES", "NO", "EXPLAIN"});
        return filesel::display_explanation(file_type, reply);
    });
    answer = reply;
    return true;
}

// True means that the save must stop. Having nothing to compare (no remembered date-time, no
// working file, no readable header) counts as not modified. In the mode "saveas" the dialog makes
// its own comparison in test_for_saving_to_same_name.
bool test_for_modified_file(const std::string& file_type) {
    if (datahandling::has_act_type("saveas")) return false;
    auto remembered = filedt::filedatetime();
    if (!remembered) return false;
    std::string path, now;
    if (!datahandling::workingfile_of(file_type, path)) return false;
    if (!filesel::getdatetime_of_tst(path, now)) return false;
    // The texts are compared for equality, not for which is later, so a file replaced by an older
    // one is also reported.
    if (now == remembered->date + " " + remembered->time) return false;
    note_box(std::string("The File You Are Attempting To Save Has Been Modified Since Data Was Read.") + "\n\n" +
                 "You MUST Save To A Differnt File Name.",
             "Save Not Allowed");
    return true;
}
