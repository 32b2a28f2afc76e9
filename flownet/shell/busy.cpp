// Busy levels: 0 idle, 1 ordinary work, higher levels nested work; 1000 and above never wait.
#include "shell/busy.h"

#include "model/branch.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/seams.h"
#include "netwin/hit_tests.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "platform/winui_window.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace {

constexpr const char* kBranchErrorWarning =
    "One or more branches have errors or warnings associated with them.  These branches will be "
    "colored red.  To see the error or warning messages, click on the red branches with the right "
    "mouse button.  If more than one message is to be shown, they will be shown one at a time.  (If "
    "the display is in PID mode, it must first be shifted back to Block mode before the red branches "
    "can be seen).";

bool g_wait_cursor_shown = false;

void show_wait_cursor() {
    if (g_wait_cursor_shown) return;
    g_wait_cursor_shown = true;
    plat::begin_busy_cursor();
}

void restore_cursor() {
    if (!g_wait_cursor_shown) return;
    g_wait_cursor_shown = false;
    plat::end_busy_cursor();
}

}  // namespace

int begin_busy(int level) {
    if (Shell.BusyLevel == 0 && level != 0 && !Shell.Painting) show_wait_cursor();
    if (level != 1 && Shell.BusyLevel != 1 && Shell.BusyLevel < 1000)
        while (Shell.BusyLevel > level) {
            plat::pump_waiting_messages();
            // Outer work goes on through the events; the wait itself leaves the processor idle.
            if (Shell.BusyLevel > level) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    const int previous = Shell.BusyLevel;
    if (previous < level) Shell.BusyLevel = level;
    return previous;
}

void end_busy(int level) {
    Shell.BusyLevel = level;
    if (level != 0) return;
    restore_cursor();
    // The wait cursor gives way to the window's own: the tool's, or the block cursor while a
    // block is being selected.
    if (ViewState.BlockMode == 1) set_window_cursor(324);
    if (Shell.Painting || shell_seams().dialog_open()) return;
    // The solver and the file code each mark branches left with errors.
    if (!Shell.BranchErrorsPending && !BranchFiles.BranchErrorFlag) return;
    Shell.BranchErrorsPending = false;
    BranchFiles.BranchErrorFlag = 0;
    invalidate_network_area(true, 1);
    plat::pump_waiting_messages();
    plat::message_box(main_frame(), kBranchErrorWarning, "Warning", plat::MB_OK | plat::MB_ICONSTOP | plat::MB_TASKMODAL);
}

std::string unmodified_suffix() { return BranchFiles.NetworkModified ? "" : "(unmodified)"; }

std::string document_title() {
    if (Shell.DocumentFileName.empty()) return Shell.EditionWord + " [No Name]";
    for (char& c : Shell.DocumentFileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Shell.EditionWord + " [" + Shell.DocumentWord + " - " + Shell.DocumentFileName + "] " + unmodified_suffix();
}

void refresh_title() {
    const std::string title = document_title();
    if (plat::FrameWindow* frame = main_frame()) frame->set_text(title);
}

void set_document_title(int mode) {
    BRANCH* head = &current_branch_head;
    // What the calculations clear of an emptied branch.
    model_seams().clear_derived_values(head, 3);
    Shell.CurrentFilePath.clear();
    if (mode == 1) refresh_title();
    head->status[109] = 129;
    set_param(head, 12, 0.0);
    set_param(head, 37, 0.0);
    set_param(head, 46, 0.0);
    head->kind = 10;
    shell_seams().solve_empty_branch();
}

void install_busy_seams() {
    model_seams().begin_busy = [](int level) { return begin_busy(level); };
    model_seams().end_busy = [](int previous) { end_busy(previous); };
}
