// The main module of the data utility (W_PVUTILS): the program start, the task window with its
// tool bar and help line, the signal file of a run that PVN4 started, and the change markers
// through which PVN4 learns that catalogue data changed.
#pragma once
#include "factstore.h"

#include "platform/winui_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
class FrameWindow;
}  // namespace plat

namespace w_pvutils {

struct Store {
    FactList<std::string> file_mark;   // the signal file of this run, upper-cased
};
Store& store();
void reset();

// The start argument: the command-line text after the program name.
void set_start_argument(const std::string& text);
const std::string& start_argument();

// The task window's event handler: create, destroy and size; handled events answer true.
bool task_win_eh(plat::Window& win, const plat::Event& e);

// Reads the start argument, cut at "::": with fewer than three parts the utility runs in menu
// mode; otherwise the task window is hidden, the signal file is remembered and the task runs.
void settaskstatus(plat::Window& win);
// Runs the task of a three-part start argument (verb and item upper-cased): CREATE a new file of
// a kind letter or EDIT a catalogue file, with the task window hidden; the task window is closed
// at its end. A refused argument is reported, the task window closed, and the call fails; a task
// that cannot begin (an edit path of no known kind, a kind whose folder is missing) shows the
// task window and goes on in menu mode.
bool process_comline(plat::Window& task_window, const std::string& verb, const std::string& item);
// Shows the error box and succeeds when the letter is no kind letter; fails silently otherwise.
bool valid_type(const std::string& letter);
// Shows the error box and succeeds when the verb is neither CREATE nor EDIT.
bool valid_act(const std::string& verb);
// The kind letter of an extension with its leading dot (".PMP" gives D); fails after the error
// box when it has no dot or names no kind.
bool find_type(const std::string& extension, std::string& letter);
// Runs the editor of the kind with the task window as parent; fails for a letter that is no kind.
bool do_create(const std::string& letter, plat::Window& task_window);
// Reads the file to edit into the shared stores; when it cannot be read asks how to go on and
// fails, with again set when the user chose another file of the kind to edit instead.
bool read_and_insert_data_sp(const std::string& path, const std::string& letter, plat::Window& task_window,
                             bool& again);
// Closes the task window (the answer is 3).
void interpret_answer(plat::Window& task_window, int answer);
// Acts on the answer of the question after a failed read: 0 choose another file of the kind (the
// task window closes when the choice is cancelled), 1 go on in menu mode, anything else close.
void interpret_answer_edit(const std::string& letter, plat::Window& task_window, int answer);

// The task window's menu commands (menu mode): true when the command ran to its end.
bool menu_command(plat::Window& task_window, const plat::Event& e);
// The File command of a kind-menu item for the act_type text: "create" its New, "edit" its Open
// command; fails for any other pair.
bool translate_to_menu_action(const std::string& act_type, int item, int& command);
// File > Print Options: where the editors' printouts go. The report module provides the dialog;
// until then a note says it is not available.
extern std::function<void(plat::Window* parent)> print_options_dialog;
// The About windows' event handler, the open About windows, and their end with the task window.
bool win_vuzurivu_eh(plat::Window& win, const plat::Event& e);
std::vector<plat::Window*> about_windows();
void close_about_windows();

// Creates or renews the change marker of the kind in the info folder when the editor run saved
// a file; never reports anything.
void updatepvnmarker(const std::string& letter, const std::string& info_folder);

// The host file a remembered signal file stands for: only a file "SIG<digits>.TXT" directly in
// this installation's info folder; fails for any other path, which is then left alone.
bool signal_file_to_delete(const std::string& mark, std::string& host_path);

// Removes the temporary files that saves of a run that died left in the installation's catalogue
// folders (saves still running keep theirs); the number removed.
int remove_dead_save_temporaries();

// Puts the window layer's services into the modules that wait for them (control captions, the
// name of a new file).
void install_services();
// Registers the resource scripts of the task window.
void register_resources();

// Creates the task window: the attributes, menu 10442, key table 9001 and the create event. It is
// shown unless the start argument hid or closed it.
std::unique_ptr<plat::FrameWindow> create_task_window();
plat::FrameWindow* task_window();
// The program: the task window and the message loop until the task window is destroyed.
int run_utility(const std::string& start_argument);

}  // namespace w_pvutils

// The tool bar along the top and the help line along the bottom of the task window.
void tb_project_toolbar_Create(plat::FrameWindow& win);
void tb_help_line_Create(plat::FrameWindow& win);
// Opens one more About window owned by the task window; returns at once.
void win_vuzurivu_Create(plat::Window* parent);
