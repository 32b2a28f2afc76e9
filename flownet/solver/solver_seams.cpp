// Plain defaults of the solver's seams: the data model's file seams where those are installed,
// otherwise nothing happens (no branch solver, no tee solution, no network driver yet).
#include "solver/solver_seams.h"

#include <cstring>

#include "calc/blocked.h"
#include "model/branch.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/settings.h"

namespace {
// The function-local static is built on first use, so another file's start-up code can install a
// seam whatever the order of static initialisation.
SolverSeams& storage() {
    static SolverSeams s;
    return s;
}

void swap_blocks(BRANCH* rec) {
    // Parameter ids 0 to 24 are the inlet block and 25 to 49 the outlet block.
    for (int id = 0; id < 25; ++id) {
        double* a = param_field(rec, id);
        double* b = param_field(rec, id + 25);
        // A pair is passed over when either id has no field in this record or both share one; its
        // statuses then stay put too.
        if (!a || !b || a == b) continue;
        std::swap(*a, *b);
        std::swap(rec->status[id], rec->status[id + 25]);
    }
    // Signs change after the exchange, and only on set values: 100 at id 13 and 80 at id 38 end as
    // -80 and -100.
    for (int id : {13, 14, 15, 38, 39, 40, 34, 17})
        if (double* v = param_field(rec, id); v && is_set(*v)) *v = -*v;
}
}  // namespace

SolverSeams& solver_seams() {
    SolverSeams& s = storage();
    // An empty solve_branch marks the table as not yet filled. Clearing that one seam therefore
    // makes the next call here overwrite every other seam with its default.
    if (!s.solve_branch) reset_solver_seams();
    return s;
}

int default_check_valve_blocks_flow(BRANCH* head, BRANCH* component, int mode) {
    if (!head || !component) return 0;
    return check_valve_blocks_flow(head, component, mode);
}

void default_reverse_component(BRANCH* rec) {
    if (rec) swap_blocks(rec);
}

// Works on storage() directly, because solver_seams() would call back here while solve_branch is
// still empty. Every member is assigned, so no installed fake survives.
void reset_solver_seams() {
    SolverSeams& s = storage();
    // The file seam is looked up at each call, so one installed later takes effect without another
    // reset. Its outcome is not passed back: the answer is 0 either way.
    s.solve_branch = [](void*, BRANCH* head, int, int) {
        if (file_seams().solve_branch) file_seams().solve_branch(head);
        return 0;
    };
    s.apply_branch_change = [](BRANCH* head, int change) {
        if (file_seams().apply_branch_change) file_seams().apply_branch_change(head, change);
    };
    s.calculate_along_branch = [](BRANCH* head) {
        if (file_seams().calculate_along_branch) file_seams().calculate_along_branch(head);
    };
    s.propagate_branch_change = [](BRANCH* head, int change) {
        if (file_seams().propagate_branch_change) file_seams().propagate_branch_change(head, change);
    };
    s.derive_dependent_parameters = [](BRANCH*, int) {};
    s.check_valve_blocks_flow = default_check_valve_blocks_flow;
    s.reverse_component = [](BRANCH* rec) {
        if (file_seams().reverse_component) file_seams().reverse_component(rec);
        else default_reverse_component(rec);
    };
    s.branch_status_check = [] {};
    s.check_mass_balance = [] {};
    s.exchange_tee_end_values = [](int, int, int, void*, int, BRANCH*, int32_t, int32_t* leg_result) {
        if (leg_result) *leg_result = 0;
        return 0;
    };
    s.solve_network = [](int, void*, int, int, BRANCH*, int32_t, int32_t, int32_t, int32_t) { return 0; };
    s.solve_tee = [](int, int, void*, int, int32_t, BRANCH*, int) {};
    s.exchange_node_values = [](int32_t, double) {};
    s.propagate_tee_flow = [](int32_t, int, double) {};
    s.fluid_density = [](const char*, double, double, double) { return -127.0; };
    s.invalidate_network = [] {};
    s.solve_buttons_swapped = [](bool) {};
    // A negative mode repaints nothing; the file seam is not told the mode.
    s.repaint_network = [](int mode) {
        if (mode >= 0 && file_seams().repaint_network) file_seams().repaint_network();
    };
}
