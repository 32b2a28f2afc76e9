#include "shell/calc_switch.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/network_services.h"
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
#include "solver/matrix_method.h"
#include "solver/preparation.h"
#include "solver/solution_tables.h"
#include "solver/solution_start.h"
#include "solver/solver_seams.h"

#include "platform/winui_window.h"

#include <cmath>
#include <map>
#include <utility>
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

// The branch the latest round calculated first (0 none).
int32_t g_first_calculated = 0;

// Calculates what the user has given values for, as the switch turns calculations on: the
// highlighted branch when it has an end value, else every branch with a given end pressure
// that has no pressure difference yet and no shut component.
void calculate_given_branches() {
    g_first_calculated = 0;
    // The network is prepared from the values given before the calculation starts: with the results
    // a solution that did not converge left (or a file's), the preparation led the next one astray.
    clear_results_unless_warm();
    reset_solution_state(0, 0);
    propagate_fluid_state();
    const int32_t current = Network.CurrentElement;
    if (current > 0) load(current);
    const int32_t highlighted = highlighted_branch();
    if (highlighted > 0 && any_set(&current_branch_head, {1, 26, 13, 14, 38, 39})) {
        g_first_calculated = current;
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
        if (any_set(h, {1, 26}) && !is_set(get_param(h, 91)) && !branch_has_shut_component()) {
            if (g_first_calculated == 0) g_first_calculated = n;
            calculate_current_branch();
        }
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

// The secant search of each given node pressure, by branch and end: the end's flow is the
// unknown, the pressure the solution gives there the value steered to the given one.
struct NodeSearch {
    float pressure = -127.0f, previous_pressure = -127.0f, older_pressure = -127.0f;
    float flow = -127.0f, previous_flow = -127.0f, older_flow = -127.0f;
};
std::map<std::pair<int32_t, int>, NodeSearch> g_node_searches;

// Moves the flow of every end whose solved pressure misses its given pressure by more than the
// solution tolerance one secant step towards it. The branch of the first end moved (0 when none
// moved): calculating it solves the network again with the new flows.
int32_t adjust_given_node_pressures() {
    const double tol = solution_tolerance();
    int32_t moved = 0;
    for (SpecifiedNodeValue& v : SpecifiedNodeValues) {
        const float target = v.values[1], solved = v.solved_pressure;
        if (!is_set(target) || target == 0 || !is_set(solved)) continue;
        if (std::fabs(solved - target) / std::fabs(target) <= tol) continue;
        NodeSearch& s = g_node_searches[{v.element, v.side}];
        float flow = v.values[2];
        if (!is_set(flow) || flow == 0) continue;
        s.pressure = solved;
        const float before = flow;
        secant_step(&s.pressure, &s.previous_pressure, &s.older_pressure, &flow, &s.previous_flow, &s.older_flow,
                    target);
        if (!std::isfinite(flow) || flow == before) continue;
        v.values[2] = flow;
        // The solution to come gives the end anew; until then it has no solved pressure.
        v.solved_pressure = -127.0f;
        if (moved == 0) moved = v.element;
    }
    return moved;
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
        g_node_searches.clear();
        for (SpecifiedNodeValue& v : SpecifiedNodeValues) v.solved_pressure = -127.0f;
        // Round after round while a round changes something, at most the solution's iteration
        // limit of rounds. A round that only moved the flows of given node pressures solves the
        // network again from the branch the first round started from, changed so that the
        // solution runs again: the branches hold their solved values and would not be
        // calculated again otherwise.
        const int limit = SolutionSettings.max_iterations > 1 ? static_cast<int>(SolutionSettings.max_iterations) : 1;
        const std::vector<SpecifiedNodeValue> found = SpecifiedNodeValues;
        begin_calculation_rounds();
        int32_t moved = 0;
        for (int round = 0; round < limit && !SolverControl.StopRequest; ++round) {
            if (moved > 0 && g_first_calculated > 0 && working_file_exists(g_first_calculated)) {
                load(g_first_calculated);
                Network.CurrentElement = g_first_calculated;
                // The changed flows reach the network as a change of that branch.
                solver_seams().apply_branch_change(&current_branch_head, 1110);
                calculate_current_branch();
            } else {
                calculate_given_branches();
            }
            const bool reworked = rework_pending_solution();
            moved = adjust_given_node_pressures();
            if (!reworked && moved == 0) break;
        }
        end_calculation_rounds();
        if (results_not_converged()) put_back_node_flows(found);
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
