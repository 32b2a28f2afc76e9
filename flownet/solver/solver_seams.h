// What the network solver asks of subsystems that are built elsewhere: the branch solver and the
// branch-change propagation of the calculations, the tee solution and the network driver, and
// the window operations. Each is a replaceable function with a plain default; the owners install
// theirs at start-up, tests install fakes and call reset_solver_seams() afterwards.
#pragma once
#include <cstdint>
#include <functional>

struct BRANCH;

struct SolverSeams {
    // Calculations (branch solver and its neighbours).
    std::function<int(void* window, BRANCH* head, int progress, int level)> solve_branch;
    std::function<void(BRANCH* head, int change)> apply_branch_change;
    std::function<void(BRANCH* head)> calculate_along_branch;
    std::function<void(BRANCH* head, int change)> propagate_branch_change;
    std::function<void(BRANCH* rec, int change)> derive_dependent_parameters;
    std::function<int(BRANCH* head, BRANCH* component, int mode)> check_valve_blocks_flow;
    std::function<void(BRANCH* rec)> reverse_component;
    std::function<void()> branch_status_check;
    std::function<void()> check_mass_balance;
    // The next subsystems of the solver: tee solution, node exchange and the network driver.
    std::function<int(int mode, int end, int level, void* window, int progress, BRANCH* scratch, int32_t leg,
                      int32_t* leg_result)>
        exchange_tee_end_values;
    std::function<int(int end, void* window, int progress, int level, BRANCH* scratch, int32_t branch,
                      int32_t neighbour, int32_t link_a, int32_t link_b)>
        solve_network;
    // The tee solution (copy, mode, origin, path flag, element, leg record, leg): the current branch
    // names the tee; leg 0 works every leg.
    std::function<void(int copy, int mode, void* origin, int path_flag, int32_t element, BRANCH* leg_record, int leg)>
        solve_tee;
    std::function<void(int32_t branch, double flow)> exchange_node_values;
    std::function<void(int32_t tee, int leg, double flow)> propagate_tee_flow;
    // Density of a gas at a temperature (F) and pressure (psia); -127 when the fluid gives none.
    std::function<double(const char* fluid, double temperature, double pressure, double molecular_weight)>
        fluid_density;
    // Window services.
    std::function<void()> invalidate_network;
    std::function<void(int mode)> repaint_network;
    // The control bar's calculation switch gives way to its stop picture while a calculation
    // chain runs (true) and comes back when it ends (false).
    std::function<void(bool running)> solve_buttons_swapped;
};

SolverSeams& solver_seams();
void reset_solver_seams();

// The default valve test: the calculations' check-valve rule (mode 0 answers 0 while the Matrix or
// Single Loop method is chosen).
int default_check_valve_blocks_flow(BRANCH* head, BRANCH* component, int mode);
// The default component reversal: inlet and outlet blocks exchanged and flows negated.
void default_reverse_component(BRANCH* rec);
