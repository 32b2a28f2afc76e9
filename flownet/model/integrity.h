// Checks of a network that came from a file, the clipboard or a block operation: duplicate
// numbers, items on one spot, one-sided links, hidden specified values, mass balance after a
// solution; the helpers that tell older network files from current ones; component counts for
// printing; and the reversal of a chain of branches.
#pragma once
#include <cstdint>
#include <string>

#include "platform/winfile.h"

struct BRANCH;
struct NetworkElement;

void check_duplicate_numbers(int32_t number);
// The same message for a number known to be carried by `count` elements of the ring (none for
// one or none): a check of many numbers counts them all in one look at the ring.
void report_duplicate_numbers(int32_t number, int count);
int has_specified_end_value(const BRANCH* rec, int side);
int specified_value_hidden(int32_t kind, int32_t number, int32_t link);
void check_hidden_specified_values(int32_t number);
void check_overlapping_items();
void merge_overlapping_elements(NetworkElement* kept, NetworkElement* removed);
// The five end values of a side (parameters of the side's mass flow, volumetric flow, velocity,
// pressure, standard flow) from an element's working file, and those that are set into another's.
void read_end_values(int32_t number, int side, float values[5]);
void write_end_values(int32_t number, int side, const float values[5]);
void check_broken_connections(int leg, int32_t a, int32_t b);
void check_mass_balance();
// Whether the bytes after the first element record read as element records (older files have
// no description block there). The reader's position is left where it was.
int element_records_follow(int count, plat::ByteReader& in);
// Reads the "Version:" lines of a network file's text trailer.
void read_version_trailer(plat::ByteReader& in, NetworkElement* first_read, int count);
void count_branch_components();
void reverse_branch();

struct ReversalState {
    int32_t origin = 0;
    int32_t excluded_branch = 0;
};
extern ReversalState Reversal;

// The five parameter ids of a side: mass flow, volumetric flow, velocity, pressure, standard flow.
extern const int kSideParams[2][5];
