#include "shell/calc_switch.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/branch_list.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/current_branch.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/view_keys.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "solver/preparation.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"

#include "platform/winui_window.h"

#include <vector>

namespace {

constexpr int kSwitchCommand = 1086;

bool any_set(const BRANCH* h, std::initializer_list<int> ids) {
    for (int id : ids)
        if (is_set(get_param(h, id))) return true;
    return false;
}

void load(int32_t n) {
    Network.CurrentElement = 0;
    load_branch(n);
}

// Calculates what the user has given values for, as the switch turns calculations on: the
// highlighted branch when it has an end value, else every branch with a given end pressure
// that has no pressure difference yet and no shut component.
void calculate_given_branches() {
    reset_solution_state(0, 0);
    propagate_fluid_state();
    const int32_t current = Network.CurrentElement;
    if (current > 0) load(current);
    const int32_t highlighted = highlighted_branch();
    if (highlighted > 0 && any_set(&current_branch_head, {1, 26, 13, 14, 38, 39})) {
        calculate_current_branch();
        return;
    }
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind == 1 || e->kind == 2) branches.push_back(e->number);
    });
    for (int32_t n : branches) {
        if (SolverControl.StopRequest) break;
        load(n);
        const BRANCH* h = &current_branch_head;
        if (any_set(h, {1, 26}) && !is_set(get_param(h, 91)) && !branch_has_shut_component()) calculate_current_branch();
    }
}

// A solution that asked to be run again: the check valves whose flow contradicts their state are
// marked, and when one was, the current branch's change carries that through the network.
bool rework_pending_solution() {
    if (!SolverControl.RepeatSolution) return false;
    SolverControl.RepeatSolution = 0;
    reset_solution_state(0, 3);
    const int32_t current = Network.CurrentElement;
    if (current <= 0) return false;
    SolverControl.CheckValveBlocks = 0;
    int32_t counter = 1;
    can_solve(-10, &counter, 0, 0, -1, current);
    if (!SolverControl.CheckValveBlocks) return false;
    SolverControl.CheckValveBlocks = 0;
    load(current);
    solver_seams().apply_branch_change(&current_branch_head, 1110);
    return true;
}

}  // namespace

void show_calculation_switch() {
    plat::FrameWindow* frame = main_frame();
    if (!frame) return;
    const int picture = Shell.CalculationRunning ? 60 : (SolverControl.CalculationsEnabled ? 915 : 916);
    frame->tool_bar().set_button_picture(kSwitchCommand, picture);
}

void CmCalcSwitch() {
    // While a calculation runs the button shows the stop picture: a click switches off and asks
    // the calculation to stop.
    if (Shell.CalculationRunning || calculation_running()) {
        SolverControl.CalculationsEnabled = 0;
        request_stop();
        show_calculation_switch();
        return;
    }
    if (Shell.BusyLevel > 1) return;
    SolverControl.CalculationsEnabled = SolverControl.CalculationsEnabled ? 0 : 1;
    show_calculation_switch();
    const int32_t highlighted = highlighted_branch();
    if (SolverControl.CalculationsEnabled) {
        const int old = begin_busy(1);
        SolverControl.StopRequest = 0;
        Shell.StopRequest = false;
        // Round after round while a round changes something, at most the solution's iteration
        // limit of rounds.
        const int limit = SolutionSettings.max_iterations > 1 ? static_cast<int>(SolutionSettings.max_iterations) : 1;
        for (int round = 0; round < limit && !SolverControl.StopRequest; ++round) {
            calculate_given_branches();
            if (!rework_pending_solution()) break;
        }
        warn_error_branches();
        end_busy(old);
    }
    invalidate_network_area(true, 1);
    if (highlighted > 0 && working_file_exists(highlighted)) {
        load(highlighted);
        Network.CurrentElement = highlighted;
    }
}

void reverse_highlighted_branch() {
    if (Shell.BusyLevel > 1) return;
    const int32_t n = highlighted_branch();
    const NetworkElement* e = n > 0 ? find_element_by_number(n) : nullptr;
    if (!e || (e->kind != 1 && e->kind != 2)) return;
    const int old = begin_busy(1);
    switch_current_branch(n, 1);
    Network.LastBranch = n;
    // The branch and every branch joined to it end to end: a chain runs one way.
    Reversal.excluded_branch = 0;
    reverse_branch();
    BranchFiles.NetworkModified = 1;
    refresh_title();
    end_busy(old);
    invalidate_network_area(true, 1);
}

void install_calculation_switch() {
    solver_seams().solve_buttons_swapped = [](bool running) {
        Shell.CalculationRunning = running;
        show_calculation_switch();
        if (!running) calculation_stopped();
    };
}
