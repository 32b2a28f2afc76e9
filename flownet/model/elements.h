// The network element ring: branches, tees, crosses, connecting lines and text items, found by
// number or key, with the leg links that join them and the small operations that keep links
// consistent when elements are merged, pasted, moved or read from a file.
//
// Element numbers: branches 1-8999, tees and crosses 9000-9999 (tee A is 9999, counted
// downward), connecting lines 10001-14999, text items 15001-19999. A leg link is -1 for no leg,
// 0 for an open leg, otherwise the number of the element joined there.
#pragma once
#include <cstdint>

struct NetworkElement {
    int16_t x, y;                // world units; the element's box is 50 by 45
    int32_t key;
    int32_t kind;                // 1, 2 branch; 3-6 tee; 7 cross; 11 connecting line; 15 text item
    int32_t reversed;
    int32_t has_hardware;
    int32_t fluid_state_defined;
    int32_t inlet_status;
    int32_t outlet_status;
    int32_t links[4];
    int32_t number;
    int32_t number_words[2];     // the two words after the number
    int32_t end_points[4];       // packed points (x low half, y high half); a line ends at the first
    int32_t extra_points[3];
    int32_t leg_values[4];       // shown as "Flows"
    int32_t leg_first[4];        // first and second members of the leg pairs
    int32_t leg_second[4];
    // The nineteen words, in file order.
    int32_t component_count;
    int32_t fluid_kind;          // above 0: incompressible
    int32_t word_3;              // the first element keeps the zoom-x copy of the view here
    int32_t word_4, word_5, word_6, word_7;
    int32_t attachment_code;
    int32_t specified_value_marker;
    int32_t fluid_state_end;     // 1 inlet, 2 outlet, 0 none; the file keeps it for a branch
    int32_t moved;
    int32_t word_12, word_13, word_14, word_15, word_16, word_17;
    int32_t error_flag;          // 1: drawn red
    int32_t word_19;
    // Owned heap texts: 1 the text of a text item, 2 the description block of the first element.
    // The file keeps a flag for six; the last four are never set.
    char* texts[2];
    double values[7];            // generation the third, starting_flow the fifth, selection_mark the seventh
    NetworkElement* next;
    NetworkElement* prev;

    double& generation() { return values[2]; }
    // The inlet flow (lb/hr) the last converged solution that chose this branch as its reference
    // ended with: the next solution from it starts there. 0 none; the file keeps it.
    double& starting_flow() { return values[4]; }
    double& selection_mark() { return values[6]; }
};

// The nineteen words by index 0-18, as the file code writes them.
int32_t& element_word(NetworkElement& e, int index);

struct MergeRect {
    int16_t min_x, min_y, max_x, max_y;
    int32_t min_x_long, min_y_long;   // the minimum corner again, as 32-bit values
};

struct NetworkRecord {
    NetworkElement first{};          // the first element lives here for the whole run
    int16_t ElementCount = 0;        // elements in the ring, the first included
    int16_t TeeCount = 0;            // tees and crosses
    int16_t OtherCount = 0;          // connecting lines and text items
    int32_t CurrentElement = 0;      // branch or tee whose records are current
    int32_t LastBranch = 0;
    int32_t ActiveElement = 0;       // the selected element
    MergeRect MergeRectangle{};
};
extern NetworkRecord Network;

// Frees every heap element and every element text; leaves the empty ring (the first record
// pointing to itself) and zero counts.
void reset_network();
// Called by reset_network after the ring is emptied: keepers of per-element state elsewhere (the
// solver's marks, keyed by element number) forget it, so a new network starts clean.
void set_network_reset_hook(void (*hook)());

// Appends an element after the last one (the first record itself when the ring is empty), with
// the legs its kind has open and the others -1, and counts it.
NetworkElement* append_network_element(int32_t kind, int32_t number);
// The lowest key from 1 to 9998 that no element carries; 9999 when all are taken.
int32_t new_element_key();
// The lowest number from `from` up to `limit` - 1 that no element carries; `limit` when all are.
int32_t lowest_free_number(int32_t from, int32_t limit);

// Packed points.
int32_t pack_point(int16_t x, int16_t y);
int16_t point_x(int32_t p);
int16_t point_y(int32_t p);

// Look-ups by number go through an index of the ring, so that they cost the same on a network of
// any size; they answer exactly as a walk of ElementCount elements from the first would (the
// first element carrying the number).
// The index as the look-ups read it in line: slot n holds the first element numbered n, for n
// from 0 to 19999, while `valid` holds and the ring still has `count` elements.
struct ElementNumberIndex {
    NetworkElement* const* slots = nullptr;
    int16_t count = 0;
    bool valid = false;
};
extern ElementNumberIndex ElementNumbers;
// The look-up by number when the index cannot answer in line (built first when it is out of date).
NetworkElement* find_element_by_number_indexed(int32_t number);
NetworkElement* find_element_by_key(int32_t key);
inline NetworkElement* find_element(int32_t value, int32_t mode) {   // mode 1: by key, else by number
    if (mode == 1) return find_element_by_key(value);
    if (ElementNumbers.valid && ElementNumbers.count == Network.ElementCount && value > 0 && value < 20000)
        if (NetworkElement* e = ElementNumbers.slots[value]; e && e->number == value) return e;
    return find_element_by_number_indexed(value);
}
inline NetworkElement* find_element_by_number(int32_t number) { return number == 0 ? nullptr : find_element(number, 0); }
// Code that links elements into the ring or out of it, frees them or gives them other numbers
// calls this afterwards (append_network_element and reset_network do it themselves).
void element_ring_changed();
// A number that changes with every call of element_ring_changed: keepers of lists made from the
// ring make them again when it differs from the one they were made at.
uint64_t element_ring_version();
// Code that writes an element's leg values (the solver's path numbers) calls this afterwards;
// element_ring_changed counts as such a write as well.
void element_leg_values_changed();
// A number that changes with every call of element_leg_values_changed: keepers of indexes made
// from the leg values make them again when it differs from the one they were made at.
uint64_t element_leg_values_version();
int element_number_exists(int32_t number);
int number_in_chain(int32_t number, const NetworkElement* first, int16_t count);
int is_open_end_number(int32_t a, int32_t b);
int32_t element_number_offset(int32_t n, int32_t branch_offset, int32_t tee_offset, int32_t line_offset,
                              int32_t text_offset);
NetworkElement* relink_neighbour(int32_t new_number, int32_t old_number, int32_t link);
int relink_line_end(int32_t old_number, int32_t link, const NetworkElement* destination);
void move_connected_ends(NetworkElement* source, NetworkElement* destination);
int32_t offset_point_by_difference(int32_t a, int32_t b, int32_t c);
void shift_line(int32_t line_number, const NetworkElement& source, const NetworkElement& destination);
void clear_dangling_links();
void drop_text_links(NetworkElement* e);
int position_taken(int32_t x, int32_t y, int16_t count);
void extend_merge_bounds(NetworkElement* e);
void copy_element_texts(const NetworkElement* source, NetworkElement* destination);
char* duplicate_text(const char* text);

// The places where the latest judged solution failed are drawn red, as branches with errors are.
// A mark tells of that solution alone: the next solution takes the marks off before it judges
// afresh (its own failure marks the place again). The marks are kept by element number through
// the reads of the network's own files (Copy, Cut, Undo); a number the next network gives to
// another element only loses a mark that no solution of that network has made yet.
// mark_solution_failure is true when the element exists and is marked.
bool mark_solution_failure(int32_t number);
void clear_solution_failure_marks();
// Whether the element carries the latest solution's failure mark (the branch check after a
// solution leaves it).
bool solution_failure_marked(int32_t number);

// Follows connecting lines from element a through link b to the element reached: its number and
// the leg of it that links back; both -1 when b is 0 or less or names no element.
void follow_connection(int32_t a, int32_t b, int32_t* out_number, int32_t* out_leg);

// " A " for tee 9999 and so on (one blank before and after the letters); out holds 8 bytes.
void tee_label(int32_t n, char* out);
// "Branch 12 ", "Tee A ", "a line ", "item "; out holds 20 bytes.
void item_description(int32_t n, char* out);
