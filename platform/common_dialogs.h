// The common dialogs: open and save file (with Windows-style filters) and colour choice. Tests
// answer them with a CommonDialogScript; without one, a run with no window system gets the
// cancel answer. The print and print-setup dialogs belong to the printer (platform/printer.h).
#pragma once
#include "platform/winui_types.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileDialogOptions {
    std::string title;
    // "Networks (*.NET)|*.NET|All Files (*.*)|*.*": pairs of description and patterns (";"
    // between patterns); patterns match without regard to case, as on Windows.
    std::string filter;
    int filter_index = 1;       // the pair shown first, from 1
    std::string folder;         // host folder to start in; empty: the user's documents folder
    std::string file_name;      // the name proposed
    std::string default_ext;    // added to a typed name without extension (without the dot)
    bool confirm_overwrite = true;
};

// The chosen file as a host path, nothing when cancelled.
std::optional<std::string> open_file_dialog(Window* owner, const FileDialogOptions& options);
std::optional<std::string> save_file_dialog(Window* owner, const FileDialogOptions& options);

std::optional<Color> choose_color(Window* owner, Color initial);

// The toolkit's filter text for a Windows-style one (exposed for tests).
std::string host_file_filter(const std::string& windows_filter);

enum class CommonDialogKind { Open, Save, Color };

class CommonDialogScript {
public:
    struct Answer {
        bool ok = false;
        std::string path;       // open and save
        Color color = 0;        // colour
    };
    struct Record {
        CommonDialogKind kind;
        std::string title;
        std::string filter;
        std::string file_name;
        bool ok = false;
        std::string folder;   // the folder the dialog was to start in
    };
    CommonDialogScript();
    ~CommonDialogScript();
    CommonDialogScript(const CommonDialogScript&) = delete;
    CommonDialogScript& operator=(const CommonDialogScript&) = delete;

    void add_file(std::string path) { answers_.push_back(Answer{true, std::move(path), 0}); }
    void add_cancel() { answers_.push_back(Answer{}); }
    void add_color(Color c) { answers_.push_back(Answer{true, {}, c}); }
    const std::vector<Record>& log() const { return log_; }

    Answer next(Record r);   // used by the dialogs: a cancel when no answer is left

private:
    std::deque<Answer> answers_;
    std::vector<Record> log_;
    CommonDialogScript* previous_ = nullptr;
};

}  // namespace plat
