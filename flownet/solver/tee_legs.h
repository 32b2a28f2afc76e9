// Per-leg work of the tee solution: the flow that balances a tee's other legs, the copying of
// flow values between the end blocks of two records, and the centre state of a leg from the
// junction's total state.
#pragma once
#include <cstdint>
#include <iterator>
#include <string>

struct BRANCH;

// The balance value of parameter p for `leg` from the other listed legs of the current tee
// (leg d 0 or less: none): 1e-12 minus their sum, kept off the not-set marker and off zero, so
// that an exact balance still has a direction. -127 when a listed leg has no value. For a real
// leg (0 or above) the trial-flow rule of the leg's path may then replace it.
float leg_parameter_value(int p, int leg, int a, int b, int c, int d);

// Compares one end (block sb) of a solved source record with the joined end of the target
// (side 0 inlet, 1 outlet, 2 inlet with the target's flows counted reversed): temperature,
// pressure (mode 0 only), mass flow, volumetric flow, velocity and standard flow. Registers a
// disagreement in the solution entries and answers 1 when the target end needs the source's
// values. `drive` is the caller's end-drive code; path is the target end's path number.
int calculate_tee_leg(int32_t& drive, int copy, int mode, const BRANCH* source, BRANCH* target, int sb, int side,
                      int32_t path);

// Gives the leg record a balancing mass flow (and volumetric flow for a liquid) when it has none,
// and recalculates it. The legs that balance are those of the tee's kind. Answers 0.
int calculate_tee_leg_flow(int32_t element, int kind, int leg, int exchanged_leg, BRANCH* leg_record);

// Copies the set flow values of block sb of source to block tb of target, times factor: mass
// and volumetric flow, velocity (only between equal inside diameters) and standard flow.
void copy_leg_values(const BRANCH* source, BRANCH* target, int sb, int tb, double factor);

// What fill_missing_state reads of the exchanged leg. The tee solution holds this in place of a
// whole copy of the leg's record through its passes: each pass nests the path solutions of the
// tee's other legs, and going round a large ring these nest as deep as the ring has tees.
struct ExchangedLegState {
    static constexpr int kIds[] = {9, 25, 28, 29, 30, 31, 32, 33, 37, 48};
    double value[std::size(kIds)] = {};
    int flow_class = -127;   // id 114
    std::string fluid;       // the fluid file name
    double get(int id) const;
};
ExchangedLegState exchanged_leg_state(BRANCH* rec);
// Gives the leg the fluid state of the exchanged leg that it lacks and, in mode 0 when its
// centre (outlet) pressure is not set, the static centre state from the junction's total state
// (T0, P0).
void fill_missing_state(const ExchangedLegState& exchanged, int mode, BRANCH* leg, double T0, double P0);
