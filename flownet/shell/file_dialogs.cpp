// The twelve file-dialog descriptions of PVN4 and the one way they are shown.
#include "shell/file_dialogs.h"

#include "shell/shell_state.h"

#include "platform/common_dialogs.h"
#include "platform/winpath.h"

#include <filesystem>

namespace {

constexpr unsigned kOpen = 0x4, kSave = 0x8006, kOpenExisting = 0x9004;

const FileDialogDescription kDescriptions[] = {
    {false, "Bitmap|*.bmp|", "BMP", kOpen},
    {false, "Branch Files (*.BCH)|*.bch|", "BCH", kOpen},
    {false, "Networks (*.NET)|*.net|Projects (*.PRJ)|*.prj|", "NET", kOpen},
    {false, "Projects (*.PRJ)|*.prj|", "PRJ", kOpen},
    {true, "Branch Files (*.BCH)|*.bch|", "BCH", kSave},
    {true, "Networks (*.NET)|*.net|Projects (*.PRJ)|*.prj|", "NET", kSave},
    {true, "Projects (*.PRJ)|*.prj|", "PRJ", kSave},
    {true, "Debugging (*.DBG)|*.DBG|", "", kSave},
    {true, "Reports (*.*)|*.*|", "", kSave},
    {false, "Reports|*.rpt|", "RPT", kOpenExisting},
    {false, "Configuration Files (*.DEF)|*.def|", "DEF", kOpen},
    {true, "Configuration Files (*.DEF)|*.def|", "DEF", kSave},
};
static_assert(sizeof kDescriptions / sizeof kDescriptions[0] == static_cast<size_t>(FileDialogId::Count));

// Our common dialogs take the filter without the closing "|" of the Windows form.
std::string host_filter(std::string filter) {
    if (!filter.empty() && filter.back() == '|') filter.pop_back();
    return filter;
}

// A file dialog starts in the folder of the open network, else of the branch file last read or
// written, else the platform's choice (the user's documents folder); never the working folder,
// whose files are the program's own.
std::string start_folder() {
    const std::string& file = !Shell.DocumentFileName.empty() ? Shell.DocumentFileName : Shell.CurrentFilePath;
    if (file.empty()) return "";
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(plat::to_host_path(file)).parent_path();
    if (!std::filesystem::is_directory(folder, ec)) return "";
    if (!Shell.WorkingFolder.empty() &&
        std::filesystem::equivalent(folder, plat::to_host_path(Shell.WorkingFolder), ec))
        return "";
    return folder.string();
}

}  // namespace

const FileDialogDescription& file_dialog_description(FileDialogId id) { return kDescriptions[static_cast<int>(id)]; }

std::optional<std::string> run_file_dialog(FileDialogId id, plat::Window* owner, const std::string& name) {
    const FileDialogDescription& d = file_dialog_description(id);
    plat::FileDialogOptions o;
    o.title = d.save ? "Save As" : "Open";
    o.filter = host_filter(d.filter);
    o.default_ext = d.default_ext;
    o.file_name = name;
    o.folder = start_folder();
    o.confirm_overwrite = (d.flags & 0x2) != 0;
    return d.save ? plat::save_file_dialog(owner, o) : plat::open_file_dialog(owner, o);
}
