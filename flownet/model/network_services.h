// Data-model services that the editor, the solver and the file code share: deleting an element,
// copying element rings (snapshots, paste), the neighbours at a branch's ends, reversing the
// component list, the legs of a tee, the table of specified node values and the check of the
// element counts.
#pragma once
#include <cstdint>
#include <vector>

struct BRANCH;
struct NetworkElement;

void delete_branch(int32_t number);

// Copies count elements of the ring that starts at source_first (see the snapshot code for the
// meaning of slot a) and returns the destination's first element.
NetworkElement* copy_element_chain(int a, const NetworkElement* source_first, NetworkElement* destination_first,
                                   int count, int32_t* branch_offset, int32_t* tee_offset, int32_t* line_offset,
                                   int32_t* text_offset, int16_t x_offset, int16_t y_offset);
// Frees the heap elements and every text of a ring and leaves its first record empty and closed.
void free_element_ring(NetworkElement* first);

// The number of the element reached at the inlet (side 1) or outlet (side 2) of a branch, or 0;
// the four outs (inlet number and leg, outlet number and leg) may be null.
int32_t branch_end_neighbours(int side, int32_t branch, int32_t* in_number = nullptr, int32_t* in_leg = nullptr,
                              int32_t* out_number = nullptr, int32_t* out_leg = nullptr);

void reverse_branch_components(int flag);

// 1e-12 minus the sum of parameter p over the current tee's legs (skip one leg; a fourth leg of
// 0 or less is skipped); -127 when a leg has no value. Defined with the tee-leg calculations of
// the solver (solver/tee_legs.cpp), which own the rule.
float leg_parameter_value(int p, int skip_leg, int l1, int l2, int l3, int l4);

void element_flag_set(NetworkElement* first, int count);

// The item record of a leg (1 to 4) of the current tee's list; null when it has none.
BRANCH* branch_item(int leg);
// Gives the current element a fresh list of four tee-leg items.
void new_item_list(int mode);
constexpr const char* kTeeLegName = "TEE_LEG BCH1-4";

struct SpecifiedNodeValue {
    int32_t element;
    int side;
    float values[3];
    // The end pressure the latest solution gave while the end carried its flow, before the given
    // pressure was put back (-127 before any solution).
    float solved_pressure = -127.0f;
};
extern std::vector<SpecifiedNodeValue> SpecifiedNodeValues;
constexpr int kMaxSpecifiedValues = 100;
// Appends an entry; a full table refuses it with a message (false).
bool add_specified_value(int32_t element, int side, float a, float b, float c);
// 1 + the index of the first entry of the element (and of the end, when side is 0 or more); 0 none.
int find_specified_value(int32_t element, int side);
// Removes the first entry of the element; the index it had, or the count when there was none.
int remove_specified_value(int32_t element);

// Walks the ring and puts the element counts right when they disagree with it, with a message.
void check_branch_file_count();
