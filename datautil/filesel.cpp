// The data kinds, the folders of the utility and the fresh names of new files.
#include "filesel.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "dbasedom.h"

#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>

namespace filesel {
namespace {
// One object serves the whole run: reset() assigns an empty Store to it, so a Store reference
// taken earlier still refers to the live store afterwards, but nothing found inside it before the
// call may be used again.
Store g_store;
std::string g_program_folder_override;

// The folder names are in capitals because test_for_pvn_location compares them with a folder name
// it has put in capitals.
struct Kind {
    const char* letter;
    const char* extension;
    const char* folder;
};
// No letter or extension occurs twice, so file_ext can search by either. A new kind also needs its
// row in ftstring, or the dialog shows no type text for it.
constexpr Kind kKinds[] = {
    {"F", "fld", "FLUIDS"}, {"C", "lib", "LIBRARY"}, {"S", "lsd", "SLIBRARY"},
    {"P", "spc", "PIPES"},  {"T", "lpd", "PLIBRARY"}, {"W", "lfd", "FLIBRARY"},
    {"M", "mat", "MATLS"},  {"U", "uni", "UNITS"},   {"D", "pmp", "PUMPS"},
};

// The folder part of a mask: everything before its last backslash.
std::string mask_folder(const std::string& mask) {
    // "C:\INST\*.fld" gives "C:\INST" and "C:\*.*" gives "C:". A mask without a backslash gives an
    // empty text, which open_state reports as unreadable.
    const size_t at = mask.find_last_of('\\');
    return at == std::string::npos ? std::string() : mask.substr(0, at);
}

// Both "C:" and "C:\" count as a root. The size is tested first, so the second character is read
// only when there is one.
bool is_drive_root(const std::string& folder) {
    return (folder.size() == 2 || (folder.size() == 3 && folder[2] == '\\')) && folder[1] == ':';
}

// 1 the mask's folder opens, 0 it exists but holds no folder entry, -1 it cannot be read.
int open_state(const std::string& mask) {
    // The answer is 0 and not -1, so opendirandclose fails here without its message box.
    if (!mask.empty() && mask.back() == ':') return 0;
    const std::string folder = mask_folder(mask);
    if (folder.empty()) return -1;
    // A root arrives from mask_folder as "C:" and gets its backslash back, since a bare drive name
    // means the drive's current folder.
    if (!plat::folder_exists(is_drive_root(folder) ? folder.substr(0, 2) + "\\" : folder)) return -1;
    // A folder other than a drive root lists its own "." entry; a root lists only what it holds.
    if (!is_drive_root(folder)) return 1;
    // One matching folder is enough; a root that holds none gives 0, a failure without a message.
    for (const plat::FoundFile& f : plat::find_files(mask))
        if (f.is_folder) return 1;
    return 0;
}

}  // namespace

Store& store() { return g_store; }
void reset() { g_store = Store{}; }

bool host_rooted() { return !program_folder().empty() && program_folder()[0] == '/'; }

std::string program_folder() {
    if (!g_program_folder_override.empty()) return g_program_folder_override;
    // Nothing is put between the two parts, so the install folder's text has to end in its own
    // separator.
    return utility_path_text(plat::install_folder()) + "KDUTILS\\";
}

void set_program_folder_for_tests(const std::string& folder) { g_program_folder_override = folder; }

std::string installation_folder() {
    std::string parent;
    // A program folder without a backslash has no parent and stands in for it.
    if (!find_and_remove_last_dir(program_folder(), parent)) return program_folder();
    return parent;
}

// The one-based position of the backslash is also the zero-based index of the character after it.
// For "C:\PVN\FLUIDS" and start 0 it is 7: the first 7 characters are "C:\PVN\" and the rest is
// "FLUIDS".
bool find_last_backslash(const std::string& text, int start, int& position) {
    const size_t at = text.find_last_of('\\');
    position = start + (at == std::string::npos ? 0 : static_cast<int>(at) + 1);
    return position != 0;
}

bool find_and_remove_last_dir(const std::string& path, std::string& parent) {
    const size_t last = path.find_last_of('\\');
    if (last == std::string::npos) return false;
    // A final backslash belongs to the last folder's own name, so the search goes on before it. In
    // "C:\INST\KDUTILS\" the last is at 15 and the one before at 7, giving "C:\INST\". "C:\" has
    // no earlier one and falls through to give itself. The test for last > 0 keeps last - 1 from
    // wrapping round.
    if (last + 1 == path.size() && last > 0) {
        const size_t before = path.find_last_of('\\', last - 1);
        if (before != std::string::npos) {
            parent = path.substr(0, before + 1);
            return true;
        }
    }
    parent = path.substr(0, last + 1);
    return true;
}

std::string removeslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

bool opendirandclose(const std::string& mask) {
    const int state = open_state(mask);
    if (state < 0) note_box("Path (" + shown_path(mask) + ") Not Ready");
    return state > 0;
}

bool opendirandclose_no_msg(const std::string& mask) { return open_state(mask) > 0; }

}  // namespace filesel

// The arguments are both key and result, so callers pass a copy of the letter. A letter that is
// not empty decides alone, whatever the extension holds. On failure nothing is changed.
bool file_ext(std::string& file_type, std::string& extension, std::string& type_folder) {
    for (const auto& k : filesel::kKinds) {
        if (!file_type.empty() && file_type == k.letter) {
            extension = k.extension;
            type_folder = k.folder;
            return true;
        }
        if (file_type.empty() && !extension.empty() && extension == k.extension) {
            file_type = k.letter;
            type_folder = k.folder;
            return true;
        }
    }
    return false;
}

// A starting folder already settled for the kind comes first: C:\INST\FLUIDS leads to the info
// folder C:\INST\KDUTILS\KD_INFO. Without one, the folder under the installation is used, and it
// must open.
bool get_default_dir(const std::string& file_type, std::string& type_folder, std::string& info_folder) {
    if (auto start = dbasedom::definedstartingpath(file_type)) {
        std::string parent;
        if (filesel::find_and_remove_last_dir(*start, parent)) {
            const std::string info = parent + "KDUTILS\\KD_INFO";
            if (filesel::opendirandclose_no_msg(info + "\\*.*")) {
                type_folder = *start;
                info_folder = info;
                return true;
            }
        }
        // The call still succeeds when no info folder opens beside the starting folder; callers
        // have to look for "NOPATH".
        type_folder.clear();
        info_folder = "NOPATH";
        return true;
    }
    std::string letter = file_type, extension, folder_name;
    if (!file_ext(letter, extension, folder_name)) return false;
    const std::string folder = filesel::installation_folder() + folder_name;
    if (!filesel::opendirandclose_no_msg(folder + "\\*.*")) return false;
    type_folder = folder;
    info_folder = filesel::program_folder() + "KD_INFO";
    return true;
}

// Tries the kind's starting folder, then its folder under the installation, then the program
// folder. Either fallback is recorded as the new starting folder, so that the masks and the
// recorded folder agree.
bool getstartingdir(const std::string& file_type, std::string& kind_mask, std::string& all_mask) {
    std::string letter = file_type, extension, folder_name;
    if (!file_ext(letter, extension, folder_name)) return false;
    if (auto start = dbasedom::definedstartingpath(file_type)) {
        if (filesel::opendirandclose(*start + "\\*.*")) {
            kind_mask = *start + "\\*." + extension;
            all_mask = *start + "\\*.*";
            return true;
        }
    }
    // The dialog holds an entry here while a folder change is being tried. Failing lets it return
    // to the old folder; going on would move the user to the default folder instead.
    if (filesel::store().oldstartingpath.first([&](const filesel::KindFolder& k) { return k.file_type == file_type; }))
        return false;
    const std::string type_folder = filesel::installation_folder() + folder_name;
    if (filesel::opendirandclose_no_msg(type_folder + "\\*.*")) {
        kind_mask = type_folder + "\\*." + extension;
        all_mask = type_folder + "\\*.*";
        dbasedom::replace_definedstartingpath(file_type, type_folder);
        return true;
    }
    const std::string home = filesel::program_folder();
    kind_mask = home + "*." + extension;
    all_mask = home + "*.*";
    // The program folder ends in a separator, so the masks above add none. The recorded folder
    // loses it because its users append a backslash themselves.
    dbasedom::replace_definedstartingpath(file_type, filesel::removeslash(home));
    return true;
}

// On 3 July at 45 hundredths the first try is "a7345" with the extension. The file is not created
// here, so the name is not reserved for the caller.
bool pickname(const std::string& folder, const std::string& extension, std::string& path) {
    const plat::LocalTime now = plat::now_local();
    char letter = 'a';
    const std::string date_part = std::to_string(now.month) + std::to_string(now.day);
    int counter = now.hundredths;
    for (;;) {
        const std::string candidate =
            folder + std::string(1, letter) + date_part + std::to_string(counter) + "." + extension;
        if (!plat::file_exists(candidate) && !plat::folder_exists(candidate)) {
            path = candidate;
            return true;
        }
        // After 999 the next letter starts again at 0, so "a73999" is followed by "b730". When the
        // numbers of "z" are used up, the user is told and the call fails.
        if (++counter > 999) {
            if (upper_case(std::string(1, letter)) == "Z") {
                error_box("Cannot Find File Name To Use");
                return false;
            }
            ++letter;
            counter = 0;
        }
    }
}
