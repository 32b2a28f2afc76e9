// Reversal and tee-leg item lists on the current-branch list.
#include "solver/branch_edits.h"

#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/params.h"
#include "solver/connectivity.h"
#include "solver/solver_seams.h"

// Both functions work in place on the ring of records around current_branch_head, rewriting next
// and previous together and closing the last record back onto the head. The reversal passes its
// change on through the solver seams, while the new tee list is stored at once for the current
// element.
int32_t NetMode = 8;

void reverse_current_branch(int propagate) {
    if (NetworkElement* e = find_element_by_number(Network.CurrentElement)) e->reversed = e->reversed ? 0 : 1;
    BRANCH* head = &current_branch_head;
    std::vector<BRANCH*> list;
    // The records are gathered before any relinking, because the loop below overwrites the next
    // links this walk follows. With A, B, C in the list the new order is C, B, A.
    for (BRANCH* r = head->next; r && r != head && r->kind != 10 && list.size() < 100000; r = r->next) list.push_back(r);
    BRANCH* prev = head;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        BRANCH* r = *it;
        r->reverse_flow = r->reverse_flow ? 0 : 1;
        solver_seams().reverse_component(r);
        prev->next = r;
        r->previous = prev;
        prev = r;
    }
    prev->next = head;
    head->previous = prev;
    solver_seams().reverse_component(head);
    head->reverse_flow = head->reverse_flow ? 0 : 1;
    if (propagate) solver_seams().propagate_branch_change(head, 110);
}

void make_tee_item_list(int store_copy, int32_t kind) {
    if (kind == 0) kind = NetMode;
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    BRANCH* last = head;
    for (int leg = 1; leg <= 4; ++leg) {
        BRANCH* item = new BRANCH;
        init_record(item, 1);
        clear_branch_record(item);
        make_tee_leg_item(item, kind, leg);
        // Each item is linked only after make_tee_leg_item has filled it.
        last->next = item;
        item->previous = last;
        last = item;
    }
    last->next = head;
    head->previous = last;
    set_param(head, 94, 4.0);
    head->kind = 10;
    store_branch(Network.CurrentElement, store_copy);
}
