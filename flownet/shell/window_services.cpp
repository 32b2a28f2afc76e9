#include "shell/window_services.h"

#include "calc/branch_solver.h"
#include "calc/network_coupling.h"
#include "calc/sizing.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_commands.h"
#include "dialogs/input_dialog.h"
#include "dialogs/pick_lists.h"
#include "dialogs/status_dialog.h"
#include "calc/calc_seams.h"
#include "model/elements.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "solver/network_driver.h"

#include "platform/winui_app.h"

namespace {

void install_solution_display() {
    NetworkCouplingSeams& n = network_coupling();
    n.refresh_title = [] { refresh_title(); };
    // A long branch solution shows the same "Updating Solution ..." dialog the network solution
    // shows; the branch solver asks for one only while none is open.
    n.open_progress = [] { show_solution_status(network_window(), 0); };
    n.set_progress = [](int percent) { show_solution_status(network_window(), percent < 0 ? 0 : percent); };
    n.close_progress = [] { close_solution_status(); };
    DriverSeams& d = driver_seams();
    d.show_progress = [](int percent) { show_solution_status(network_window(), percent); };
    // The network solution shows its dialog while a data dialog is open over the window.
    d.dialog_depth = [] { return static_cast<int>(DialogStack.depth); };
    sizing_seams().busy_cursor = [](bool busy) {
        if (busy) plat::begin_busy_cursor();
        else plat::end_busy_cursor();
    };
}

// What the painting asks of the data dialogs and the branch solver.
void install_painting_state() {
    NetwinSeams& w = netwin_seams();
    w.edited_component_index = [] {
        const int mode = DialogState.ComponentEditMode;
        const bool inserting = mode == 0 || mode == 1 || mode == 3 || mode == 4;
        return inserting ? std::max(0, InputCommandState.InsertionPosition) : -1;
    };
    w.branch_solve_flag = [] { return BranchSolverState.branch_solution_running; };
    w.dialog_refreshing = [] { return DialogState.RefreshInProgress != 0; };
}

void install_command_dialogs() {
    CommandSeams& c = command_seams();
    c.LongStrInputDialog = [](int mode, int resource, const std::vector<std::string>&) -> std::optional<std::string> {
        LongStrInputDialog d(mode, network_window(), resource);
        if (d.Execute() != 1) return std::nullopt;
        return PickListState.chosen_text;
    };
    // A clear command tells an open data dialog of its kind to show the values again.
    c.refresh_dialog = [](int kind) {
        for (int level = 0; level <= DialogStack.depth && level < kDialogLevels; ++level)
            if (DialogStack.kind[level] == kind && DialogStack.dialog[level]) DialogStack.dialog[level]->ShowValues();
    };
    view_command_seams().document_word = [] { return Shell.DocumentWord; };
    InputCommandSeams& i = input_command_seams();
    i.set_pending_fluid_command = [](int command) { CommandState.FluidCommand = command; };
    // Clear fluid on a branch that is its own fluid source: every branch linked to it by its
    // number gives up the link and its end values.
    i.switch_branch_via_tee = [](int branch) { apply_fluid_to_branches(branch, -127.0, -127.0); };
}

}  // namespace

void install_window_services() {
    install_solution_display();
    install_painting_state();
    install_command_dialogs();
}
