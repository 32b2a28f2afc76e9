// Forgetting stale values: one parameter, the flows, the saturation values, the derived values of
// a record, and the results of a whole branch. Clear modes: 1 keeps the outlet side, 2 the inlet
// side, 3 clears both.
#pragma once
#include "model/branch.h"
#include "model/params.h"
#include "model/seams.h"

// Clears one parameter by the data model's own rule (default_clear_parameter). The rules clear
// a million plain numbers in a network solution, so that common case is laid out in the caller:
// a number with a status byte and a field of its own, on a record that is neither a pressure
// regulator (whose set pressure stays) nor a branch head keeping what the user gave. It does
// what the model's rule does for it: the value becomes not set, a given status computed.
inline void clear_parameter(BRANCH* rec, int id, int keep_given_head) {
    if (rec && static_cast<unsigned>(id) < static_cast<unsigned>(kStatusCount) && rec->kind != 1300 &&
        !(rec->kind == 10 && keep_given_head == 1) && id != 88 && id != 89 && id != 106 && id != 107 && id != 110)
        if (double* field = param_detail::direct_field(rec, id)) {
            *field = kNotSet;
            if (rec->status[id] == kStatusGiven) rec->status[id] = kStatusComputed;
            return;
        }
    default_clear_parameter(rec, id, keep_given_head);
}
void clear_flow_parameters(BRANCH* rec);
void clear_saturation_values(BRANCH* rec);
void clear_derived_values(BRANCH* rec, int mode);
void reset_branch_results(BRANCH* rec, int mode);
void clear_branch_end_values(BRANCH* head);
