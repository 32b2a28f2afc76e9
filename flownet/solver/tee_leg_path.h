// The solution along one path out of a tee: hand the leg's values to the branch joined there
// and calculate it, or, when the flow the tee sends into the leg is not known, search for it
// (each trial sets the tee's legs from the flow and calculates the path) until the mismatch the
// path registers is within the convergence limit. Under the Single Loop method it can also carry
// a whole tee-rooted network solution.
#pragma once
#include <cstdint>
#include <functional>

#include "solver/working_copy.h"

struct BRANCH;

// The tee-leg calculations the path search needs from their owner; plain defaults.
struct PathSeams {
    // Sets the tee's legs from the flow W of leg `leg` (mode 0) or hands a flow on (mode 1).
    std::function<void(void* window, int mode, int copy, int32_t tee, int leg, double p_out, double w38, double W,
                       double T0, double P0)>
        solve_tee_legs;
    // The tee's third leg whose path continues: its number (0 none), flow, neighbour and leg.
    std::function<int(int copy, int32_t tee, int32_t skip, int leg, double W38, double x0, double* flow,
                      int32_t* neighbour, int32_t* neighbour_leg)>
        leg_value_from_files;
    std::function<void(int32_t tee, int leg, int kind)> mark_leg_coefficient;
};
PathSeams& path_seams();
void reset_path_seams();

// 1 when one of the eleven end-state values of the record is not set (the custom liquid's
// temperatures are not asked for).
int missing_fluid_state(BRANCH* rec);

void solve_tee_leg_path(double W, int32_t* mode, int32_t pass_count, double T0, double P0, double W38, int copy,
                        void* window, int progress, int32_t reversed, int32_t neighbour, int leg, int32_t neighbour_leg,
                        int32_t* changed);
// The same for a caller whose last load or store left `arriving` known; with `left`, what the
// solution leaves known on return (the tee current again at `copy` as the last thing done).
void solve_tee_leg_path_known(const KnownCopy& arriving, KnownCopy* left, double W, int32_t* mode, int32_t pass_count,
                              double T0, double P0, double W38, int copy, void* window, int progress, int32_t reversed,
                              int32_t neighbour, int leg, int32_t neighbour_leg, int32_t* changed);
// The same with its arguments gathered where the caller keeps them: the tee solution and the path
// search, which the walk round a ring nests once per tee, lay none of them out in their frames.
struct TeeLegPathCall {
    const KnownCopy* arriving;
    KnownCopy* left;
    double W, T0, P0, W38;
    int32_t* mode;
    int32_t pass_count;
    int copy;
    void* window;
    int progress;
    int32_t reversed, neighbour;
    int leg;
    int32_t neighbour_leg;
    int32_t* changed;
};
void solve_tee_leg_path_call(const TeeLegPathCall& call);
