// The start argument of a run PVN4 started: one create or edit task with the task window hidden,
// then the end of the utility (or menu mode when the task cannot begin).
#include "w_pvutils.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "editors.h"
#include "filedt.h"
#include "filesel.h"
#include "msg_ques.h"
#include "r_binw.h"

#include "platform/winui_window.h"

#include <cctype>

namespace w_pvutils {
namespace {

const std::vector<std::string> kKindLetters = {"F", "C", "S", "P", "T", "W", "M", "U", "D"};

// The extension of a path with its leading dot ("" when its file name has none).
std::string extension_of(const std::string& path) {
    // Both separators count, so a dot in a folder name is not taken for an extension:
    // "C:\v2.1\pump" is cut to "pump" and gives "", not ".1\pump".
    const size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string folder_of(const std::string& path) {
    // The result keeps its closing backslash: "C:\jobs\a.x" gives "C:\jobs\". edit_task strips it
    // before it stores the folder as the starting path.
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string info_folder_of(const std::string& letter) {
    std::string type_folder, info_folder;
    // An unknown folder does not stop the task: the text "NOPATH" goes to updatepvnmarker in place
    // of a path.
    if (!get_default_dir(letter, type_folder, info_folder)) return "NOPATH";
    return info_folder;
}

// What the edit task does after a file could not be read.
enum class AfterFailedRead { Again, Ended };

// Answer 0 drops the loaded data and the file times, then offers the file selection; a chosen file
// sends edit_task round its loop again, a cancelled one closes the task window. Other answers end
// the task through interpret_answer_edit. As 0 is dealt with here, the two functions do not call
// each other endlessly.
AfterFailedRead edit_answer(const std::string& letter, plat::Window& task, int answer) {
    if (answer == 0) {
        datahandling::clear();
        filedt::store().filedatetime.clear();
        std::string chosen;
        if (select_file(letter, chosen)) return AfterFailedRead::Again;
        interpret_answer(task, 3);
        return AfterFailedRead::Ended;
    }
    interpret_answer_edit(letter, task, answer);
    return AfterFailedRead::Ended;
}

// False means that the kind has no default folders and nothing was started, so process_comline
// falls back to menu mode. Otherwise the editor runs until do_create reports true, each round
// starting from cleared data with the act "create".
bool create_task(plat::Window& task, const std::string& letter) {
    std::string type_folder, info_folder;
    if (!get_default_dir(letter, type_folder, info_folder)) return false;
    dbasedom::replace_definedstartingpath(letter, type_folder);
    for (;;) {
        datahandling::clear();
        datahandling::add_act_type("create");
        if (!do_create(letter, task)) continue;
        updatepvnmarker(letter, info_folder_of(letter));
        interpret_answer(task, 3);
        return true;
    }
}

// The kind comes from the file's extension. False is returned only before the loop, while nothing
// has been loaded; every way out of the loop gives true, so process_comline does not show the
// window on top of an answer already acted on.
bool edit_task(plat::Window& task, const std::string& path) {
    std::string letter;
    if (!find_type(extension_of(path), letter)) return false;
    std::string type_folder, info_folder;
    if (!get_default_dir(letter, type_folder, info_folder)) return false;
    datahandling::clear();
    dbasedom::replace_definedstartingpath(letter, remove_trailing_slashes(folder_of(path)));
    // The path is stored after the clearing and read back in each round by workingfile_of, so the
    // loop follows whatever working file is current.
    datahandling::replace_workingfile(letter, path);
    for (;;) {
        datahandling::add_act_type("edit");
        std::string working;
        if (!datahandling::workingfile_of(letter, working)) return true;
        bool again = false;
        if (!read_and_insert_data_sp(working, letter, task, again)) {
            if (again) continue;
            return true;
        }
        if (!do_create(letter, task)) continue;
        updatepvnmarker(letter, info_folder_of(letter));
        interpret_answer_edit(letter, task, 3);
        return true;
    }
}

}  // namespace

// True means refused, with the message already shown; false means that the letter is one of
// kKindLetters. valid_act answers the same way round.
bool valid_type(const std::string& letter) {
    int position = 0;
    if (member_s(letter, kKindLetters, position)) return false;
    error_box(letter + " is not a valid file type\n\nValid choices are ...");
    return true;
}

bool valid_act(const std::string& verb) {
    if (verb == "CREATE" || verb == "EDIT") return false;
    error_box(verb + " is not a valid action.\n\nValid actions are CREATE or EDIT.");
    return true;
}

// Takes the extension with its dot, as extension_of gives it. An empty one, a lone "." and an
// unknown one all end in the error box, with letter left as it was.
bool find_type(const std::string& extension, std::string& letter) {
    if (!extension.empty() && extension[0] == '.') {
        std::string ext = extension.substr(1);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 127 may have.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string found, folder;
        if (!ext.empty() && file_ext(found, ext, folder)) {
            letter = found;
            return true;
        }
    }
    error_box("Specified Filenmae Does Not Have A Valid Filename Extension For A PVN Data File.");
    return false;
}

bool do_create(const std::string& letter, plat::Window& task) { return editors::run(letter, &task); }

// When this returns false, again tells the caller whether to go round once more; after a
// successful read it is false.
bool read_and_insert_data_sp(const std::string& path, const std::string& letter, plat::Window& task, bool& again) {
    again = false;
    if (read_and_insert_data(letter, path)) return true;
    const int answer = ask_question(&task, letter + "edit_cont");
    again = edit_answer(letter, task, answer) == AfterFailedRead::Again;
    return false;
}

// The answer number is ignored: whatever it is, the window is closed, unless it is already
// destroyed.
void interpret_answer(plat::Window& task, int) {
    if (!task.is_destroyed()) task.close();
}

void interpret_answer_edit(const std::string& letter, plat::Window& task, int answer) {
    if (answer == 0) {
        edit_answer(letter, task, 0);
        return;
    }
    if (answer == 1) {
        task.show();
        return;
    }
    interpret_answer(task, answer);
}

// Returns false only for refused arguments, after closing the window. An EDIT item is a path, so
// the kind test is skipped for it. A task that could not begin still returns true, with the window
// shown for menu mode.
bool process_comline(plat::Window& task, const std::string& verb, const std::string& item) {
    if (verb != "EDIT" && valid_type(item)) {
        interpret_answer(task, 3);
        return false;
    }
    if (valid_act(verb)) {
        interpret_answer(task, 3);
        return false;
    }
    if (verb == "CREATE" && create_task(task, item)) return true;
    if (verb == "EDIT" && edit_task(task, item)) return true;
    task.show();
    return true;
}

}  // namespace w_pvutils
