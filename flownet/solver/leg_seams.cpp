// Plain defaults of the solver services the leg calculations ask for.
#include "solver/leg_seams.h"

namespace {

LegSeams make_defaults() {
    LegSeams s;
    s.element_loop_step = [](float&, int32_t, int) {};
    s.equation_rows = [] { return 0; };
    // No step of a solution gives a tee a group of its own: every tee is in group 0.
    s.group_number = [](const NetworkElement*) { return 0.0; };
    return s;
}

LegSeams& installed() {
    static LegSeams seams = make_defaults();
    return seams;
}

}  // namespace

LegSeams& leg_seams() { return installed(); }
void reset_leg_seams() { installed() = make_defaults(); }
