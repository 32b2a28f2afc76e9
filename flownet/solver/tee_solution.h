// Crossing a junction during the network solution: handing a solved branch end to the element
// joined there (another branch, or one leg of a tee or cross), and completing a tee once one of
// its legs has new values: the junction's total state from that leg, every other leg's flow by
// mass balance and its state from the junction, the junction check leg against leg, and one
// path solution per attached leg.
#pragma once
#include "solver/walk_state.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver/working_copy.h"

struct BRANCH;
struct ExchangedLegState;

// The solver's marks on a tee or cross during a solution, by element number.
struct TeeMarks {
    double junction_pressure = -127;   // total pressure at the centre; -127 until a leg sets it
    int32_t junction_leg = 0, junction_copy = 0;
    int32_t done_legs = 0;             // bit 2^(leg-1): the leg's path needs no solution this pass
    int32_t mismatch_bits = 0;         // bit 2^leg (and the same << 4 from the path solution)
    int32_t preferred_leg = 0;
    int32_t pending_exchange = 0;      // also kept for branches: exchange even when values agree
    int32_t last_exchange_copy = 0, first_exchange_copy = 0;
    double velocity_sum = 0;
    double path_split = -127;          // the trial of the last path search through the tee
    bool listed = false;               // on the junction lists (see for_each_listed_junction)
    int32_t settled_list = -1;         // the settled list it is on, -1 on the fresh list
    int32_t settled_at = 0;            // its place there
};
// The marks of a tee, made on first use. Every mark handed out goes on the fresh junction list.
TeeMarks& tee_marks(int32_t element);
// The junction lists hold every mark whose junction pressure may be set: a mark joins the fresh
// list when tee_marks hands it out, and leaves the lists only here, when its junction pressure is
// found unset after `reset` has seen it. A mark `reset` leaves with its junction pressure set is
// settled on the list of its junction copy, and goes back to the fresh list when tee_marks hands
// it out again. A junction pressure and its copy are therefore written through a fresh tee_marks
// call, never through a reference kept across a reset. The trial resets walk these lists instead
// of every tee of the ring, and only the settled lists of copies from `from_copy` on: a tee whose
// junction pressure is unset, or was set at a copy below the one reset, gives them nothing to
// clear, and a trial resets the junctions of the copies above the one it runs at.
void for_each_listed_junction(int32_t from_copy, void (*reset)(int32_t element, TeeMarks& marks, const void* context),
                              const void* context);
// The tees a reset from the copy given would visit, and the marks of a tee as they stand (null
// when none were made), without handing them out (tests).
std::vector<int32_t> junctions_listed_from(int32_t from_copy);
const TeeMarks* peek_tee_marks(int32_t element);
// Matrix method: counts a tee's legs with flows and, for kind 1 with every leg counted, sets the
// tee's continuity right-hand side to -2 times the sum of the leg flows.
void tee_flow_sum(int32_t element, int leg, int kind);
void reset_tee_marks();
// Clears the junction values of every tee (a new solution state).
void clear_tee_junctions();

// The calculations of the tee legs, the free-end balance and the node exchange that the tee
// solution uses; each has a plain default and is replaced by its owner or a test.
struct TeeSeams {
    // 0 when the two ends agree (nothing to exchange).
    std::function<int(int* drive, int copy, int mode, BRANCH* source, BRANCH* target, int source_side,
                      int target_side, int32_t path)>
        calculate_tee_leg;
    // The leg's centre state from the junction's total state; exchanged is null when the tee has
    // no exchanged leg's record.
    std::function<void(int32_t element, int mode, const ExchangedLegState* exchanged, BRANCH* leg, double T0,
                       double P0, double W, int32_t* mode_slot, int i, int32_t junction_leg, int g)>
        fill_missing_state;
    // The leg's flow by mass balance over the tee's legs.
    std::function<void(int32_t element, int32_t kind, int i, int g, BRANCH* leg)> calculate_tee_leg_flow;
    std::function<void(int origin, int32_t tee, int leg, int copy, double flow)> propagate_tee_flow;
    std::function<void(BRANCH* source, BRANCH* target, int source_side, int target_side, int factor)> copy_leg_values;
    std::function<void(int copy, int32_t element, int param, double value)> exchange_node_values;
    std::function<void(BRANCH* source, BRANCH* target, int mode)> copy_inlet_block;
    std::function<void(BRANCH* source, BRANCH* target, int mode)> copy_outlet_block;
    std::function<void(BRANCH* source, BRANCH* target, int mode)> pass_inlet_to_outlet;
    std::function<void(BRANCH* source, BRANCH* target, int mode)> pass_outlet_to_inlet;
    std::function<void(int32_t element, int leg, int kind)> tee_flow_sum;
    // The path solution of one leg (the next layer).
    std::function<void(double W, int32_t* mode, int32_t pass, double T0, double P0, double W38, int copy,
                       void* window, int progress, int32_t reversed, int32_t neighbour, int leg, int32_t neighbour_leg,
                       int32_t* changed)>
        solve_tee_leg_path;
};
TeeSeams& tee_seams();
void reset_tee_seams();

int exchange_tee_end_values(int mode, int side, int copy, void* origin, int path_flag, BRANCH* source,
                            int32_t neighbour_leg, int32_t* out);
// The same after a load or store that left `known` (the current element at `copy`, when it
// holds, is not loaded again).
int exchange_tee_end_values_known(const KnownCopy& known, int mode, int side, int copy, void* origin, int path_flag,
                                  BRANCH* source, int32_t neighbour_leg, int32_t* out);
// The exchange through the solver's seam: straight to exchange_tee_end_values_known when the seam
// holds the network solver's own exchange, else the seam without what is known.
int exchange_at_joined_end(const KnownCopy& known, int mode, int side, int copy, void* origin, int path_flag,
                           BRANCH* source, int32_t neighbour_leg, int32_t* out);
void solve_tee(int copy, int mode, void* origin, int path_flag, int32_t element, BRANCH* leg_record, int leg);

// Helpers shared with the path solution and the network preparation.
int solution_error_too_large(int32_t i);
int element_flag(int32_t element, int leg);
int is_end_kind(int code);
// What a path search reads of the leg it starts from once its trials begin, held in place of a
// whole copy of the record: going round a large ring the searches nest as deep as the ring has
// tees, and a whole copy (about 1.5 KB) at every level would be most of what a solution holds.
struct TeeLegState {
    double density;                // parameter 3
    double specific_heat_ratio;    // parameter 9
    double diameter;               // parameter 11
    double outlet_pressure;        // parameter 26
    double outlet_enthalpy;        // parameter 32
    double outlet_entropy;         // parameter 33
    double outlet_elevation;       // parameter 37
    double molecular_weight;       // parameter 48
    double flow_class;             // parameter 114
    std::string fluid;             // the fluid file name
};
TeeLegState tee_leg_state(BRANCH* rec);
// A third leg met by a search takes the state of the leg the search started from.
void copy_tee_leg_state(const TeeLegState& source, BRANCH* target);
void mark_loop_entries(int32_t element);
void mark_solution_entry(int32_t element, int leg);

// The working values of one tee activation kept per nesting level (read by tests).
struct TeeLevelSlots {
    LevelSlots<double> inflow;
    LevelSlots<int32_t> pass_count;
    LevelSlots<int32_t> mismatch_bit;
    LevelSlots<int32_t> done_legs;
    LevelSlots<int32_t> entry;
    LevelSlots<double> junction_difference;
};
extern TeeLevelSlots TeeSlot;

// The nesting level that repaints at a given copy (the window's red branches of a pass).
extern int32_t RedrawDepth;
