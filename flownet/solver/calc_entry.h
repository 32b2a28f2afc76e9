// The one entry of every recalculation: calculate the current branch, register how far it misses
// its targets, and carry the result across the tees and nodes at its ends into the neighbours.
#pragma once
#include <cstdint>

struct BRANCH;

void calculate_branch(int level, void* window, int progress, int mode, int end_param);
// Whether a calculation is under way: from the outermost calculate_branch to its end, its
// preparation included.
bool calculation_chain_open();
int32_t solve_from_node(int end, void* window, int progress, int level, BRANCH* scratch, int32_t branch,
                        int32_t neighbour, int32_t link_a, int32_t link_b);
void apply_specified_values();
void check_specified_values();
void show_solve_buttons();
void hide_solve_buttons();
