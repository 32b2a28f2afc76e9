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

// An editor's dialog handler with the user's edits kept: Cancel, Escape and the close box ask
// "Save the changes?" (Yes / No / Cancel) when the fields, buttons or tables hold other values than
// when the dialog opened, and close at once when they do not; Yes saves as the Save button does.
// A Save that passed its checks writes the file before the dialog closes (store_answer first puts
// the dialog's values into the stores, as the editor's answer to OK does), and a write that fails
// keeps the dialog open with the edits.
plat::EventHandler guard_edits(const std::string& letter, plat::EventHandler handler,
                               std::function<void(plat::Dialog&)> store_answer);
// What the user can change in an editor dialog, as texts to compare: its fields, its check and
// radio buttons, and the rows of its tables (their shown columns; empty rows left out, order aside).
std::vector<std::string> entered_values(const plat::Dialog& dlg);

// A size or elevation change typed while the resistance is given as Cv, which the save would drop
// without a word: the user is told the rule, and the field is emptied, as the file would hold it.
void refuse_for_cv(plat::Dialog& dlg, int field, const std::string& rule);

// The user message a curve table sends its dialog after rows were deleted.
constexpr long kRowsDeleted = 1001;
// The dialog answer of every editor: OK marks the file modified and stores the dialog's values
// through `update`; any other answer changes nothing.
void store_answer(int answer, const std::vector<plat::FieldValue>& values,
                  const std::function<void(const std::vector<plat::FieldValue>&)>& update);
// The event frame of the curve editors (pumps, flow-dependent components): their creation steps
// on Init, `rows_deleted` after the table lost rows, `command` for commands; nothing else.
bool curve_editor_event(plat::Window& win, const plat::Event& e, void (*create)(plat::Dialog&),
                        bool (*rows_deleted)(plat::Dialog&), bool (*command)(plat::Dialog&, const plat::Event&));

}  // namespace editor_frame
