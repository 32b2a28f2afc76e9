// State shared by the solver's recursive walks: the one nesting level (WalkDepth) with its
// per-level slots, the program-wide walk values, the solver's marks on every network element,
// and the table of flows registered at the network's free ends.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "model/elements.h"

// A walk may always go this deep, and deeper on a larger network (eight levels per element).
constexpr int kWalkSlots = 2000;
// The walks' per-level tables start with this many levels and grow with the nesting: a small
// network's walks stay a few levels deep.
constexpr int kWalkSlotsAtStart = 32;
// One entry per free end of the network: as many as it can have branches.
constexpr int kFreeEndEntries = 9000;

// One value per nesting level. It grows as a walk goes deeper, and a level's value stays where
// it is while deeper levels are added (a caller may hold it across its own recursion).
template <class T>
class LevelSlots {
public:
    LevelSlots() : values_(kWalkSlotsAtStart) {}
    // A table of large values starts with fewer (they are made as the nesting reaches them).
    explicit LevelSlots(size_t at_start) : values_(at_start) {}
    T& operator[](int level) {
        const size_t i = level < 0 ? 0 : static_cast<size_t>(level);
        // Grown to the level asked for, rounded up to a whole block of the deque (which adds room
        // without moving what it holds): levels made further ahead of the walk were held unused
        // through its deepest nesting.
        if (i >= values_.size()) values_.resize((i / kPerBlock + 1) * kPerBlock);
        return values_[i];
    }

private:
    static constexpr size_t kPerBlock = sizeof(T) < 512 ? 512 / sizeof(T) : 1;
    std::deque<T> values_;
};

// Per-level working values of the walks, the calculation entry and the tee solutions.
struct WalkSlots {
    LevelSlots<double> leg_value;
    LevelSlots<int32_t> hops;
    LevelSlots<int32_t> hops_copy;
    LevelSlots<int32_t> end_type;
    LevelSlots<int32_t> inlet_balanced;
    LevelSlots<std::array<int32_t, 4>> leg_result;
    LevelSlots<int32_t> visit_on_entry;
    LevelSlots<int32_t> inlet_result;
    LevelSlots<int32_t> neighbour;
    LevelSlots<int32_t> neighbour_leg;
    LevelSlots<double> inlet_elevation;
    LevelSlots<double> outlet_elevation;
    LevelSlots<double> saved_elevation;
    LevelSlots<int32_t> arriving_path;
};
extern WalkSlots WalkSlot;

struct WalkStateRecord {
    int32_t WalkDepth = 0;
    int32_t extra = 0;
    int32_t SolveLevel = 0;
    int32_t SearchDepthLimit = 8;
    int32_t SearchDepthMax = 100;
    int32_t SearchScoreStyle = 0;
    int32_t PathSign = 1;
    int32_t FirstPathOpen = 0, FirstPathClosed = 0;
    int32_t PressureSeen = 0;
    int32_t EditBranch = 0;
    int32_t FluidStateSource = 0;
    int32_t FluidStateCode = 0;
    double fluid_temperature = -127, fluid_density = -127, fluid_viscosity = -127;
    double fluid_family_value = -127, fluid_molecular_weight = -127;
    std::string fluid_file;
    int32_t FluidPass = 0;
    int32_t DepthRefused = 0;   // the nesting limit was reached in this calculation
};
extern WalkStateRecord WalkState;

// Raising the nesting level: false (and one message, and a stop request) when the slots are used
// up; the caller then returns without touching any slot. lower_walk_depth never goes below 0.
bool raise_walk_depth();
void lower_walk_depth();
// Stops the calculation as a walk that has lost its way: the message (once per top-level walk)
// and the stop request.
void stop_nested_too_deeply();
// The level's slots, always inside the table.
inline int walk_slot() { return WalkState.WalkDepth < 0 ? 0 : WalkState.WalkDepth; }

// The solver's marks on one network element (kept beside the element ring, by element number,
// in blocks indexed like the numbers).
// The doubles come first and the counts after them: there is one mark a network element, and
// mixed they took 128 bytes a mark where 120 do.
struct ElementSolution {
    double pass_number = 0;
    double block_mark = 0;
    // known_pressure, second_counter, tee_flag and level_field are set only by the resets of
    // reset_solution_state, to these start values: the trial resets (types 2 and 8 above level 0)
    // therefore visit the tees alone. Whoever gives one of them another value must make those
    // resets visit every element again.
    double known_pressure = -127;
    double junction_pressure = -127;
    double accumulated_dp = 0;
    double solution_value = 0;
    double second_value = -127;
    int32_t visit_level = 0;
    int32_t calculated_level = 0;
    int32_t leg_values_changed = 0;
    int32_t end_order = 0;
    int32_t redraw_counter = 0;        // also the stored search score of a tee
    int32_t solution_counter = 0;
    int32_t second_counter = 10000;
    int32_t end_flags[2] = {0, 0};
    int32_t pending = 0;
    int32_t tee_flag = 0;
    int32_t level_field = 0;
    int32_t matrix_flag = 0;
    int32_t non_fitting_count = 0;
    bool on_visit_list = false;        // listed by note_visit_mark
};
// Marks an element's pending solution (1 or 2) and notes that one may be waiting: the look for
// pending solutions after every node's solution visits the elements only then.
void mark_pending_solution(ElementSolution& s, int32_t pending);
// Whether a pending solution was marked since the last call; the caller then looks at every
// element.
bool take_pending_solution_mark();
ElementSolution& element_solution_slow(const NetworkElement* e);
void reset_element_solutions();
// The walks mark elements visited (visit_level) or changed (leg_values_changed) one at a time,
// and the solver clears those marks on every element many times a pass. Whoever sets one of
// the two marks lists the element here, and the clearing visits only the listed elements.
void note_visit_mark(const NetworkElement* e, ElementSolution& s);
// Both marks back to 0 on every element of the ring, as a walk of the ring clearing them would.
void clear_visit_marks();
// The visit level alone back to 0 on every element of the ring (above_only: where it is above
// `level`), as a walk of the ring would leave it; the elements stay listed.
void clear_visit_levels(bool above_only, int32_t level);
// The marks in blocks of 256 numbers that never move once made; element_solution finds a made
// block's marks without a call.
struct ElementSolutionBlocks {
    ElementSolution** blocks = nullptr;
    size_t count = 0;   // blocks[0 .. count - 1], null where not made yet
};
extern ElementSolutionBlocks ElementSolutionIndex;
inline ElementSolution& element_solution(const NetworkElement* e) {
    if (e) {
        const uint32_t n = static_cast<uint32_t>(e->number);
        const size_t block = n >> 8;
        if (block < ElementSolutionIndex.count && ElementSolutionIndex.blocks[block])
            return ElementSolutionIndex.blocks[block][n & 0xFFu];
    }
    return element_solution_slow(e);
}

// The signed path number of a leg (1 to 4; a branch uses the first), kept in the element's leg
// values so that it travels with the network.
inline int element_leg_index(int leg) { return leg < 1 ? 0 : leg > 4 ? 3 : leg - 1; }
inline int32_t path_number(const NetworkElement* e, int leg) { return e->leg_values[element_leg_index(leg)]; }
// Every write of a path number goes through here: the legs of a path are found through an index
// made from the path numbers, made again after a change.
inline void set_path_number(NetworkElement* e, int leg, int32_t value) {
    int32_t& p = e->leg_values[element_leg_index(leg)];
    if (p == value) return;
    p = value;
    element_leg_values_changed();
}
inline int32_t& partner_element(NetworkElement* e, int leg) { return e->leg_first[element_leg_index(leg)]; }
inline int32_t& partner_leg(NetworkElement* e, int leg) { return e->leg_second[element_leg_index(leg)]; }

// The free ends met by the walk, in the order met: entries from count on are not in use, and
// nothing reads them (an entry is written whole when it is appended).
struct FreeEndFlowTableRecord {
    int16_t count = 0;
    int16_t flow_count = 0;
    int16_t element[kFreeEndEntries] = {};
    int16_t leg[kFreeEndEntries] = {};
    double flow[kFreeEndEntries] = {};
    int16_t copy[kFreeEndEntries] = {};
    double sum = 0;
    // How many entries the look-up by (element, leg) has taken in: it answers for the table only
    // while this equals the count, and takes the entries in afresh otherwise (a table written
    // other than through free_end_entry).
    int16_t indexed = 0;
};
extern FreeEndFlowTableRecord FreeEndFlowTable;
// The entry of (element, leg), appended when missing; -1 (with one message and a stop request)
// when the table is full.
int free_end_entry(int32_t element, int32_t leg);
// The first entry of (element, leg) in use, -1 when none is.
int find_free_end_entry(int32_t element, int32_t leg);
void clear_free_end_table(bool numbers_too);

// Everything above back to its start values.
void reset_walk_state();
