// How the solver sees the network through its links: following a link through connecting lines,
// the leg that points back, the tee-leg items of a tee's own list, the reset of the solver's
// solution state by type, and the merging of path numbers at tees.
#pragma once
#include <initializer_list>
#include <cstdint>

#include "calc/describe.h"   // is_tee_leg_name: both spellings of the tee-leg item name

struct BRANCH;
struct NetworkElement;

// Calls f for every element of the ring, in list order, as many as the element count.
template <class F>
void for_each_network_element(F f);

int32_t trace_connection(int mode, int32_t element, int32_t from, int32_t* leg, int32_t* neighbour);
int32_t leg_link_of(int32_t element, int32_t from);
int32_t neighbour_through_link(int32_t element, int32_t link, int32_t from);
int32_t tee_leg_matches(int32_t tee_kind, int32_t leg);
void mark_connected_elements(int32_t element);
void make_tee_leg_item(BRANCH* record, int32_t tee_kind, int32_t leg);
double leg_inlet_flow(int32_t leg_index);
void reset_solution_state(int32_t level, int32_t type);
// Several resets in one visit of the elements, as the resets one after the other would leave
// them (each element's part of a reset touches that element alone).
struct SolutionReset {
    int32_t level;
    int32_t type;
};
void reset_solution_states(std::initializer_list<SolutionReset> resets);
void number_loops(int32_t call_code, int32_t start);
int32_t find_leg_with_path(int32_t skip, int32_t path, NetworkElement* tee);
// The path number of the first leg of the tee that is numbered and has neither p's nor q's
// magnitude (leg receives its index 0 to 3); 0 when there is none or p or q is -9999.
int32_t third_path_of(int32_t p, int32_t q, NetworkElement* tee, int32_t* leg);

// The tee-loss option: the equivalent lengths of the tee-leg items.
extern int32_t TeeLossOption;

// ---- template definitions ----
#include "model/elements.h"
template <class F>
void for_each_network_element(F f) {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) f(e);
}
