// Clearing of parameters and branch values. The single-parameter and derived-value rules are the
// data model's own (its record clearing uses them too); the branch-wide walks are built here.
#include "calc/clearing.h"

#include "model/branch.h"
#include "model/params.h"
#include "model/seams.h"

// The loops are unrolled, so that every id is a constant and its clearing comes down to its
// field: the rules clear the flows of a record many times in every pass of a network solution.
void clear_flow_parameters(BRANCH* rec) {
#pragma GCC unroll 10
    for (int id : {13, 14, 15, 42, 38, 39, 40, 43, 34, 17}) clear_parameter(rec, id, 0);
}

void clear_saturation_values(BRANCH* rec) {
    // The calculation record's two saturation slots are cleared whatever record is passed.
    set_param(&calc_record, 54, kNotSet);
    set_param(&calc_record, 55, kNotSet);
#pragma GCC unroll 10
    for (int id : {60, 61, 58, 59, 62, 63, 52, 53, 64, 65}) clear_parameter(rec, id, 0);
}

void clear_derived_values(BRANCH* rec, int mode) { default_clear_derived_values(rec, mode); }

void reset_branch_results(BRANCH* rec, int mode) {
    if (!rec) return;
    clear_derived_values(rec, mode);
    if (rec->kind == 200) rec->option_code = 0;
    // The walk ends at the next kind-10 record, at a null link, or where the list loops back.
    for (BRANCH* r = rec->next; r && r != rec && r->kind != 10; r = r->next) {
        clear_derived_values(r, 3);
        if (r->kind == 200) r->option_code = 0;
    }
}

void clear_branch_end_values(BRANCH* head) {
    if (!head) return;
    if (head->fluid_type == 1) clear_parameter(head, 26, 1);
    else if (head->fluid_type == 2) clear_parameter(head, 1, 1);
    clear_flow_data(head);
    for (int id : {0, 3, 4, 5, 6, 7, 8, 25, 28, 29, 30, 31, 32, 33, 42, 43}) set_param(head, id, kNotSet);
    for (BRANCH* r = head->next; r && r != head && r->kind != 10; r = r->next) {
        clear_flow_data(r);
        clear_derived_values(r, 3);
    }
}
