// The main module of the data utility (W_PVUTILS): the program start, the task window with its
// tool bar and help line, the signal file of a run that PVN4 started, and the change markers
// through which PVN4 learns that catalogue data changed.
#pragma once
#include "factstore.h"

#include "platform/winui_types.h"

#include <functional>
#include <memory>
#include <string>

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
// Runs the task of a three-part start argument (verb and item upper-cased). Until command-line
// mode is built the utility goes on in menu mode: the task window is shown, the signal file stays.
extern std::function<bool(plat::Window& task_window, const std::string& verb, const std::string& item)>
    process_comline;

// Creates or renews the change marker of the kind in the info folder when the editor run saved
// a file; never reports anything.
void updatepvnmarker(const std::string& letter, const std::string& info_folder);

// The host file a remembered signal file stands for: only a file "SIG<digits>.TXT" directly in
// this installation's info folder; fails for any other path, which is then left alone.
bool signal_file_to_delete(const std::string& mark, std::string& host_path);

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
