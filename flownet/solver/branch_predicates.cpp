// Branch recalculation, the flow predicates and the two mismatch registrations of a branch end.
#include "solver/branch_predicates.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "model/branch.h"
#include "model/elements.h"
#include "model/params.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

namespace {
// Returns the first component that satisfies f, or null. The walk ends at the head, a null link or
// a kind 10 record, and the guard stops it after 100000 records if the links never lead back to
// the head.
template <class F>
BRANCH* find_component(BRANCH* head, F f) {
    int guard = 0;
    for (BRANCH* r = head->next; r && r != head && r->kind != 10 && guard < 100000; r = r->next, ++guard)
        if (f(r)) return r;
    return nullptr;
}
bool is_pump(const BRANCH* r) { return r->kind == 1200 || r->kind == 9996; }
}  // namespace

int recalculate_branch(BRANCH* head, int register_flow) {
    solver_seams().calculate_along_branch(head);
    // limited_flow is read after the calculation, which may have set it. A caller that passes 0,
    // such as restore_reference_inlet, gets the recalculation without a registered mismatch.
    if (register_flow && head->limited_flow == 1) {
        const int32_t i = register_end_mismatch(1, head, SolverControl.CurrentEntry, get_param(head, 38), 0);
        set_entry_state(i, 2);
        return 1;
    }
    return 0;
}

// Modes 1 and 2 depend on the kind of the component alone. Mode 0 also needs a value to be set, so
// its answer can change as parameters are filled in; an unknown mode finds nothing.
int has_control_valve(BRANCH* head, int mode) {
    return find_component(head, [&](BRANCH* r) {
               if (r->kind != 1300) return false;
               if (mode == 1) return true;
               if (mode == 2) return r->sub_kind == 320;
               if (mode == 0)
                   return (r->sub_kind == 1 && is_set(get_param(r, 13))) ||
                          (r->sub_kind == 1310 && is_set(get_param(r, 38)));
               return false;
           }) != nullptr
               ? 1
               : 0;
}

// The unset marker is -127, so a pump without a value in parameter 125 counts as not running, just
// like one at 0.
int has_running_pump() {
    return find_component(&current_branch_head, [](BRANCH* r) { return is_pump(r) && get_param(r, 125) > 0; }) ? 1 : 0;
}

int check_valve_blocks_branch() {
    BRANCH* head = &current_branch_head;
    const double in = get_param(head, 13);
    // The valves are asked only when the inlet flow is set and below 1e-12, which covers zero and
    // reverse flow. An unset flow blocks nothing.
    if (!is_set(in) || in >= 1e-12) return 0;
    return find_component(head, [&](BRANCH* r) { return solver_seams().check_valve_blocks_flow(head, r, 0) != 0; })
               ? 1
               : 0;
}

static int register_pressure_end(BRANCH* record, int end) {
    const int p = end == 1 ? 1 : 26, m = end == 1 ? 13 : 38;
    // The pressure less 1 is registered, so an end at -4 gives a mismatch of -5 and one just below
    // zero still gives about -1.
    const int32_t i = register_end_mismatch(end, record, SolverControl.CurrentEntry, get_param(record, p) - 1.0, 0);
    set_entry_state(i, 3);
    SolverControl.FlowDirection = get_param(record, m) <= 0 ? -end : end;
    const bool eight = i >= 0 && i < kSolutionEntries && SolutionTables.state[i] == 8;
    // A result of 1 makes judge_without_target end the walk. The walk goes on only for the entry
    // already being reworked or one that reads as state 8.
    if ((i != SolverControl.ReworkEntry || SolverControl.ReworkEntry < 0) && !eight) return 1;
    if (i >= 0 && i < kSolutionEntries) {
        free_entry_error(i);
        put_entry_state(i, 8);
    }
    // walk_to_end goes back when ReworkLevel is below its own level; 9999 keeps that test from
    // holding at ordinary depths.
    SolverControl.ReworkLevel = 9999;
    return 0;
}

int register_negative_pressure(BRANCH* record) {
    if (solution_method_matrix() || solution_method_single_loop() || SolverControl.SolveActive == 0) return 0;
    const double pin = get_param(record, 1), pout = get_param(record, 26);
    // The is_set test is essential, since the unset marker is itself negative. With both ends
    // below zero only the inlet is registered.
    if (is_set(pin) && pin < 0) return register_pressure_end(record, 1);
    if (is_set(pout) && pout < 0) return register_pressure_end(record, 26);
    return 0;
}

int register_limited_flow(double expected, BRANCH* record) {
    if (record->fluid_type == 3) return 0;
    if (record->limited_flow == 1 && (!solution_method_matrix() || SolverControl.SolveActive == 0)) {
        const double out = get_param(record, 38);
        // The mismatch is relative to the expected flow, which must not be 0: 1000 expected and
        // 800 at the outlet give 0.2.
        const int32_t i = register_end_mismatch(26, record, SolverControl.CurrentEntry, (expected - out) / expected, 0);
        set_entry_state(i, 2);
        SolverControl.FlowDirection = get_param(record, 13) < 0 ? -1 : 1;
        return 1;
    }
    return 0;
}

void restore_reference_inlet() {
    if (Network.CurrentElement != WalkState.FluidStateSource || WalkState.FluidStateSource == 0) return;
    BRANCH* head = &current_branch_head;
    head->fluid_type = static_cast<int16_t>(WalkState.FluidStateCode);
    head->fluid_changed = 1;
    // Parameter 91, the pressure drop, is kept and written back, so the recalculation with the
    // restored fluid state cannot leave another value there.
    const double dp = get_param(head, 91);
    recalculate_branch(head, 0);
    set_param(head, 91, dp);
}

void fold_search_score(int32_t limit, int32_t value, int32_t* score) {
    if (WalkState.SearchScoreStyle == 1) {
        // A score of 0 or less counts as empty, so the values 5, 3, 7 leave 3. The depth limit is
        // taken over even when the value is rejected.
        if (value > 0 && (value < *score || *score <= 0)) *score = value;
        WalkState.SearchDepthLimit = limit;
    } else if (WalkState.SearchScoreStyle == 0) {
        // Values add up until one below -9990 replaces the sum; from then on the score is frozen,
        // so 4, -9995, 6 leaves -9995.
        if (*score > -9991) *score = value < -9990 ? value : *score + value;
    }
}

int branch_has_flow_values(const BRANCH* r) {
    for (int id : {13, 14, 15, 38, 39, 40, 34, 17})
        if (is_set(get_param(r, id))) return 1;
    return 0;
}

int has_specified_flow_or_pressure(const BRANCH* r, int mode) {
    if (!r) return 0;
    for (int id : {13, 14, 15, 34, 1}) {
        // Mode 2 looks at the status alone, so a value that is set but not marked as given does
        // not count.
        if (mode == 2 ? r->status[id] == kStatusGiven : is_set(get_param(r, id))) return 1;
    }
    if (mode != 0 && mode != 2 && is_set(get_param(r, 0))) return 1;
    return 0;
}

RememberedLoopFlowsRecord RememberedLoopFlows;

// The same index in branches, paths and flows belongs to one note, so the three must grow
// together. A path already present is not looked for here; note_element_value does that first.
bool remember_loop_flow(int32_t path, double flow, int32_t branch) {
    auto& r = RememberedLoopFlows;
    // The table keeps as many paths as a network can have; a further one is left out rather
    // than growing without end.
    if (r.paths.size() >= static_cast<size_t>(kRememberedLoopFlowsMax)) return false;
    r.branches.push_back(branch);
    r.paths.push_back(path);
    r.flows.push_back(flow);
    r.count = static_cast<int32_t>(r.paths.size());
    return true;
}

namespace {

// A remembered value that changed while the solution runs: the solution entries from the current
// one on (up to the first that holds no flow) that belong to the same path must see it again.
void mark_solution_entries_changed(int32_t path) {
    for (int32_t i = std::max<int32_t>(SolverControl.CurrentEntry, 0); i < entry_end(); ++i) {
        if (!is_set(SolutionTables.loop_flow[i])) break;
        NetworkElement* e = find_element_by_number(SolutionTables.element_number[i]);
        if (!e) continue;
        for (int leg = 1; leg <= 4; ++leg)
            if (std::abs(path_number(e, leg)) == std::abs(path)) {
                // One match is enough: no entry is altered, only this shared flag is raised.
                RememberedLoopFlows.matches_loop = 1;
                return;
            }
    }
}

}  // namespace

void clear_remembered_loop_flows() { RememberedLoopFlows = RememberedLoopFlowsRecord{}; }

void note_element_value(float value) {
    if (!is_set(value) || !std::isfinite(value)) return;
    if (!EquationTables.built || EquationTables.PathCount <= 1) return;
    const int32_t current = Network.CurrentElement;
    NetworkElement* e = find_element_by_number(current);
    if (!e) return;
    const int leg = SolverControl.CurrentLeg;
    // Kinds 1 and 2 have their path under leg 1; other kinds use the current leg, or leg 1 when it
    // lies outside 1 to 4.
    const int32_t path = path_number(e, e->kind <= 2 ? 1 : (leg >= 1 && leg <= 4 ? leg : 1));
    if (path == 0 || path == -9999) return;
    // A node or tee keeps the value as it came; a branch keeps it negated. Either way the sign
    // travels with it, and the entry ends with the value of smallest magnitude.
    const double signed_value = current > 8999 ? static_cast<double>(value) : -static_cast<double>(value);
    auto& r = RememberedLoopFlows;
    for (int i = 0; i < r.count && i < static_cast<int>(r.flows.size()); ++i) {
        if (std::abs(r.paths[i]) != std::abs(path)) continue;
        // With 500 remembered, 700 is ignored and 300 replaces it. A used-up slot takes any value,
        // so the path needs no second slot.
        if (is_set(r.flows[i]) && std::fabs(value) >= std::fabs(r.flows[i])) return;
        r.flows[i] = signed_value;
        if (i < static_cast<int>(r.branches.size())) r.branches[i] = current;
        mark_solution_entries_changed(path);
        return;
    }
    if (!remember_loop_flow(path, signed_value, current)) return;
    // A path noted for the first time raises the flag only during a solution, unlike a replaced
    // value above.
    if (SolverControl.SolveActive != 0) mark_solution_entries_changed(path);
}

float take_remembered_loop_flow(int32_t path, float flow) {
    auto& r = RememberedLoopFlows;
    for (int i = r.count - 1; i >= 0; --i) {
        if (i >= static_cast<int>(r.flows.size()) || !is_set(r.flows[i]) || std::abs(r.paths[i]) != std::abs(path)) continue;
        const double limit = std::fabs(r.flows[i]);
        // With 300 remembered, a trial of -450 comes back as -300 and uses up the note, while 200
        // comes back as it is and leaves the note in place.
        if (!(std::fabs(flow) > limit)) return flow;
        r.flows[i] = kNotSet;
        return static_cast<float>(flow < 0 ? -limit : limit);
    }
    return flow;
}

void element_loop_step(float* flow, int leg, int no_pump_rule) {
    NetworkElement* e = find_element_by_number(Network.CurrentElement);
    if (!e || !flow || !is_set(*flow) || leg < 0) return;
    const int32_t path = path_number(e, e->kind <= 2 || leg < 1 ? 1 : leg);
    auto& r = RememberedLoopFlows;
    for (int i = r.count - 1; i >= 0; --i) {
        if (i >= static_cast<int>(r.flows.size()) || !is_set(r.flows[i]) || std::abs(r.paths[i]) != std::abs(path)) continue;
        const double remembered = r.flows[i];
        // The comparison is signed: 500 remembered leaves a trial of 300 alone, but -500
        // remembered turns it into 500, since only the magnitude is taken over.
        const bool keep = (*flow > 0 && remembered > *flow) || (*flow < 0 && *flow > remembered);
        if (!keep && std::fabs(remembered) != std::fabs(*flow)) {
            *flow = static_cast<float>(*flow < 0 ? -std::fabs(remembered) : std::fabs(remembered));
            r.flows[i] = kNotSet;
        }
        // A live note for the path settles the matter even when the trial was kept, so the pump
        // rule below runs only without one.
        return;
    }
    if (no_pump_rule || branch_has_shut_component()) return;
    // The leg is clamped to 1 to 4 because it indexes links; leg 0 is read as leg 1.
    const int k = leg < 1 ? 1 : leg > 4 ? 4 : leg;
    int32_t reached = -1, port = -1;
    follow_connection(e->number, e->links[k - 1], &reached, &port);
    const NetworkElement* n = find_element_by_number(reached);
    if (!n) return;
    const bool rev = n->reversed == 1;
    // Reversing the reached element swaps which port counts as forward: 1 and 3 for kind 1, 2 and
    // 4 for the others.
    const bool forward = n->kind == 1 ? ((port == 1 && !rev) || (port == 3 && rev)) : ((port == 2 && !rev) || (port == 4 && rev));
    // Only a path with loop flag 2 has its trial turned round: 250 meeting a forward port becomes
    // -1000, and -250 meeting any other port becomes 1000.
    if (loop_flag(path) != 2) return;
    if (*flow > 0 && forward) *flow = -1000.0f;
    else if (*flow < 0 && !forward) *flow = 1000.0f;
}
