// Blocked-flow tests of idle pumps and check valves.
#include "calc/blocked.h"

#include "model/branch.h"
#include "model/params.h"
#include "model/settings.h"

namespace {

// The two kinds keep their resistance in different places: 1200 in parameter 121, 9996 in the
// control block. Other kinds give 0.
int idle_without_k(const BRANCH* rec) {
    if (rec->kind == 1200)
        return get_param(rec, 125) < 100.0 && !is_set(get_param(rec, 121)) ? 1 : 0;
    if (rec->kind == 9996)
        return get_param(rec, 125) < 100.0 && !is_set(rec->control_block[kIdleResistanceSlot]) ? 1 : 0;
    return 0;
}

}  // namespace

bool is_check_valve(const BRANCH* rec) {
    if (!rec || rec->kind != 200) return false;
    // Whole-number division makes this the sub-kinds 60 to 119: 119 gives 11 and passes, 120 gives
    // 12 and does not.
    int group = rec->sub_kind / 10;
    return group >= 6 && group <= 11;
}

// A record of kind 10 heads a branch and has its components searched up to the next head; any
// other record is judged alone.
int has_idle_pump_without_k(const BRANCH* rec) {
    if (!rec) return 0;
    if (rec->kind != 10) return idle_without_k(rec);
    for (const BRANCH* r = rec->next; r && r->kind != 10 && r != rec; r = r->next) {
        if (idle_without_k(r)) return 1;
        // A last record linked to itself would otherwise keep the loop running forever.
        if (r->next == r) break;
    }
    return 0;
}

// One end at or below 1e-12, negative flow included, counts as stopped even if the other end
// flows; with both unset the answer is 0. A nonzero force skips the option test.
int check_valve_blocks_flow(const BRANCH* head, const BRANCH* component, int force) {
    if (!head || !component) return 0;
    if (force == 0 && (ProgramSettings.ProgramOptions & (kOptionMatrixMethod | kOptionSingleLoopMethod))) return 0;
    const double m_in = get_param(head, 13);
    const double m_out = get_param(head, 38);
    bool stopped;
    if (is_set(m_in)) stopped = m_in <= 1e-12 || (is_set(m_out) && m_out <= 1e-12);
    else stopped = is_set(m_out) && m_out <= 1e-12;
    if (!stopped) return 0;
    return is_check_valve(component) ? 1 : 0;
}

bool branch_is_empty(const BRANCH* head) { return !head->next || head->next == head || head->next->kind == 10; }

int branch_has_shut_component() {
    BRANCH* head = &current_branch_head;
    if (branch_is_empty(head)) return 0;
    const bool matrix = (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0;
    int guard = 0;
    // The guard ends the walk on a list that circles without meeting the head.
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && guard < 100000; r = r->next, ++guard) {
        if (r->opening < 100) return 1;
        if (matrix && r->kind == 200 && r->option_code == 1) return 1;
        if (r->kind == 1200 && get_param(r, 125) == 0 && !is_set(get_param(r, 117))) return 1;
        if (r->kind == 9996 && get_param(r, 125) == 0 && !is_set(r->control_block[kIdleResistanceSlot])) return 1;
        if (check_valve_blocks_flow(head, r, 1) != 0) return 1;
    }
    return 0;
}
