// Small operations on the current branch that the solver and the editor share: the branch
// recalculation, the predicates that tell whether a branch can carry flow, and the registration
// of a negative end pressure or a limited flow.
#pragma once
#include <cstdint>
#include <vector>

// Whether a branch is empty or holds a shut component is the calculations' to say; their
// includers here keep asking it through this header.
#include "calc/blocked.h"

struct BRANCH;

int recalculate_branch(BRANCH* head, int register_flow);
int has_control_valve(BRANCH* head, int mode);
int has_running_pump();
int check_valve_blocks_branch();
int register_negative_pressure(BRANCH* record);
int register_limited_flow(double expected_flow, BRANCH* record);
void restore_reference_inlet();
// The loop flows that the compressible pipe calculation noted at their limit, per path number
// (flows -127 once used up); the driver and a tee-rooted solution empty them when they start.
struct RememberedLoopFlowsRecord {
    int32_t count = 0;
    int32_t matches_loop = 0;         // set when a remembered value changed for a solution entry's path
    std::vector<int32_t> branches;    // the branch or tee that noted the value
    std::vector<int32_t> paths;
    std::vector<double> flows;
};
extern RememberedLoopFlowsRecord RememberedLoopFlows;
inline constexpr int kRememberedLoopFlowsMax = 9000;
// Appends a path's value; false (nothing kept) once the table is full.
bool remember_loop_flow(int32_t path, double flow, int32_t branch = 0);
void clear_remembered_loop_flows();
// The compressible pipe calculation's choked flow for the current branch or tee leg, noted for its
// path when more than one path is numbered: a branch (number below 9000) stores the value negated,
// a node or tee as it is, and a path keeps the value of smallest magnitude.
void note_element_value(float value);
// A trial flow of the path above the magnitude remembered for it becomes that magnitude (with the
// trial's sign), and the remembered flow is used up; any other trial comes back unchanged.
float take_remembered_loop_flow(int32_t path, float flow);
// Adjusts a tee leg's single-precision trial flow from a remembered limit, or sends it round a
// loop driven only by a running pump.
void element_loop_step(float* flow, int leg, int no_pump_rule);
void fold_search_score(int32_t limit, int32_t value, int32_t* score);
// 1 when any of parameters 13, 14, 15, 38, 39, 40, 34 or 17 is set.
int branch_has_flow_values(const BRANCH* record);
// Mode 2: a flow or pressure given by the user (status 2); other modes: set (mode not 0 also
// counts the inlet temperature).
int has_specified_flow_or_pressure(const BRANCH* record, int mode);
