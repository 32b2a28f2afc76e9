// The dialog protocol shared by the material, fluid, pipe specification, constant-component and
// flow-dependent editors: the dialog run with its answer, the grey repaint, the Save checks (print
// gathering, changed on disk, validation, default location, opening the target), Save As, Help,
// Print and the Sort Table buttons. Each editor hands in a table of its own values and steps.
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace editor_frame {

struct Kind {
    std::string letter;               // "M"
    int dialog = 0;                   // the dialog resource
    std::string caption;              // "Material Data": the title is "<caption>  [<file>]"
    std::string new_file;             // "New Material Data File"
    std::string error_title;          // the validation box of Save
    std::string save_as_error_title;  // the validation box of Save As; empty: as Save
    std::string location_test_file;   // "Dummy.mat", joined to the kind's starting folder
    int default_button = 0;           // hidden, disabled: the Enter key presses no button
    // Each Sort Table button with the tables it sorts (all by the first table's sort column).
    std::vector<std::pair<int, std::vector<int>>> sort_buttons;
    bool grey_repaint = true;
    // Registers the dialog's resource script (once).
    std::function<void()> install;
    std::function<std::vector<plat::DialogField>()> fields;
    // The editor's own creation steps, run when the dialog is created.
    std::function<void(plat::Dialog&)> create;
    // Stores the dialog values as the basic record.
    std::function<void(const std::vector<plat::FieldValue>&)> update;
    // The editor's own rules, tried before the frame's; true when one handled the event.
    std::function<bool(plat::Dialog&, const plat::Event&)> own_rules;
    // Runs after a table was sorted by its button.
    std::function<void(plat::Dialog&, int table)> after_sort;
};

// Opens the editor on the file at path, or on a new file when path is empty, and returns when
// the dialog has closed: true when the file was saved. A file that cannot be read is reported
// and not edited.
bool open_editor(const Kind& kind, plat::Window* parent, const std::string& path);
// Runs the dialog on the data already loaded (the shell set the task), stores the answer and
// writes the file when it closed with Save.
void run(const Kind& kind, plat::Window* parent);
// The event handler of the kind's dialog.
bool handle_event(const Kind& kind, plat::Window& win, const plat::Event& e);
void handle_answer(const Kind& kind, int answer, const std::vector<plat::FieldValue>& values);
// "<caption>  [<file name>]", or the kind's new-file title.
void set_title(const Kind& kind, plat::Window& dialog);

// The second half of every editor's Save As, once its data passed the checks: the fields'
// lengths are checked (a name too long is told before a file is chosen, not after), the user
// chooses the file, and the dialog is sent its Save, marked as a Save As for that Save alone.
void choose_file_and_save(plat::Dialog& dlg, const std::string& letter, const plat::Event& e);

// Sort Table: the tables sorted by the first one's sort column, each then passed to after_sort
// (may be empty) and repainted. False when the first table has no sort column.
bool sort_tables(plat::Dialog& dlg, const std::vector<int>& tables,
                 const std::function<void(plat::Dialog&, int table)>& after_sort);
// The text of a field of a value list; empty when the list does not hold it.
std::string value_text(const std::vector<plat::FieldValue>& values, int id);
// A check box's state in a value list: 1 checked, else 0.
int value_check(const std::vector<plat::FieldValue>& values, int id);

}  // namespace editor_frame
