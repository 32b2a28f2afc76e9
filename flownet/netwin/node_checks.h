// Checks run before a flow or pressure is entered at a network node (flows and pressures belong
// at the free ends, and a network must not get more given values than it has free ends), the
// fixed messages about tee data, setting the fluid-state node of a branch, clearing the node
// values of an end that a new element joins, and the node flow dialog of a clicked end.
#pragma once
#include <cstdint>

struct NetworkElement;

// 0 lets the entry of parameter p go ahead, 1 refuses it (a message has been shown).
int check_node_specification(int p);
// The degree-of-freedom balance an entry of p on branch e starts the walks from (the current
// branch's values are e's).
int specification_preset(const NetworkElement* e, int p);
// One fixed message when a tee or cross is selected: 1 shown (or any other number), 0 nothing.
int node_data_message(int n);
// Puts the fluid-state node of a branch at the end its fluid state code asks for; -1 when not
// possible.
int set_node_fluid_state(int32_t n);
// Gives a moved or copied branch n the fluid-state node that its old element carried (the node
// sits at the same end of it).
void set_node_state_at(int32_t n, const NetworkElement* old);
// Clears the node values at the end or leg s of element n that an element of kind k now joins.
void select_tee_leg_item(int k, int32_t n, int s);
// Stores value in link s (1 left, 2 top, 3 right, 4 bottom) of e; other links change nothing.
void set_element_link(NetworkElement* e, int s, int32_t value);
// The flow and pressure dialog of the clicked end of the current branch (reversed: the branch is
// drawn reversed, so the clicked position's end is the other one). Returns the dialog's result.
int edit_branch_end(int reversed);
