// The two leg operations of a path search out of a tee: setting a leg from the flow the path
// carries away from the tee (and the junction's total state), and choosing the leg through which
// the rest of the tee's inflow continues when that leg's neighbour is still unsolved.
#pragma once
#include <cstdint>

#include "solver/working_copy.h"

// Sets leg `leg` of tee `tee` (its working file at `copy` is made current) from W, the mass flow
// that leaves the tee through that leg: how 0 sets the leg completely (flow, centre state from
// T0 and P0, recalculation, loop sums), 1 only its flow, 2 clears its flow. The two doubles
// after `leg` are not read. The tee stays current; the caller stores it.
void solve_tee_legs(void* origin, int how, int copy, int32_t tee, int leg, double unused_pressure,
                    double unused_flow, double W, double T0, double P0);

// Picks the leg of the tee (or cross) whose neighbour is still unsolved at `copy`, skipping the
// neighbour `skip`: value := d - e for a tee, the mass flow of the solved legs minus e for a
// cross (only when exactly two neighbours are unsolved). Answers 1 when a leg was chosen. Every
// neighbour looked at is loaded as the current branch; the tee is current again on return.
// With `left`, what the last load of the tee left known.
int leg_value_from_files(int copy, int32_t tee, int32_t skip, int& leg, double d, double e, double& value,
                         int32_t& neighbour, int32_t& neighbour_leg, KnownCopy* left = nullptr);
