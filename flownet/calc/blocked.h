// Whether a component stops the flow of its branch: an idle pump without an idle loss
// coefficient, or a check valve that meets a zero or reversed flow.
#pragma once

struct BRANCH;

// Record fields without a parameter id that the calculations and the solver read: a check valve's
// blocking flag is its option_code (1 blocking, -127 not), and a library pump's idle resistance is
// this slot of its control-device block.
constexpr int kIdleResistanceSlot = 6;

// For a branch head (kind 10), 1 when any of its components answers 1.
int has_idle_pump_without_k(const BRANCH* rec);

// head: the branch head whose flow decides; force: test even under the network methods that hold
// check valves shut themselves.
int check_valve_blocks_flow(const BRANCH* head, const BRANCH* component, int force);

// Sub-kinds 60 to 119 of a valve.
bool is_check_valve(const BRANCH* rec);

// True when the list after the head holds no component.
bool branch_is_empty(const BRANCH* head);

// 1 when a component of the current branch keeps it from carrying flow: a valve not fully open, a
// check valve held shut under the Matrix method, an idle pump without an idle loss, or a check
// valve that meets a zero or reversed flow.
int branch_has_shut_component();
