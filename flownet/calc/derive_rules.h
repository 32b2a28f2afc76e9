// The working context of one application of the dependent-parameter rules, shared by the rules
// of pressures, flows and geometry and those of the fluid state.
#pragma once
#include "calc/clearing.h"
#include "model/branch.h"

#include <string>

struct DeriveContext {
    BRANCH* w = nullptr;   // the working copy (calc_record)
    bool network_fluid_state = false;   // the network has a fluid state at some branch end
    int fluid_state_end = 0;            // E: the current branch carries it at this end, else 0
    bool tee_side_flow = false;         // T: flow leaves or joins at a tee of the record

    bool given(int id) const { return id >= 0 && id < kStatusCount && w->status[id] == kStatusGiven; }
    bool set(int id) const;
    double p(int id) const;
    void put(int id, double v) const;          // the value only, status untouched
    void clear(int id) const { clear_parameter(w, id, 0); }
    void clear_head_kept(int id) const { clear_parameter(w, id, 1); }
    void clear_unless_given(int id) const {
        if (!given(id)) clear(id);
    }
    void mark_given(int id) const { w->status[id] = kStatusGiven; }
    void derive(int id) const;                 // a nested application
    int flow_type() const { return w->fluid_type; }
    std::string fluid() const;                 // part 1 of the extended file name
    // p(target) = p(a) + sign * p(b), written only when both terms are set: a sum with the
    // not-set marker would read as a value.
    void put_sum(int target, int a, double sign, int b) const;
    void dp_fill() const;                      // p91 = p1 - p26, exactly 0 stored as 1e-12
};

// The rules of the fluid-state parameters and the pseudo-ids 1110 to 1112; false when id has none.
bool apply_fluid_state_rule(const DeriveContext& c, int id);
