// Record fields of the reversal and of the dependent-parameter rules that have no parameter id,
// kept in control-device values no kind of record otherwise uses there, so that branch files
// store them:
//   saved pump status   value 19 of a pump (kinds 1200, 9996)
//   solved K field      value 17 of a branch head: the K factor of its last branch solution
//   fluid link          values 1 to 3 of a branch head: the number the branch is known by to the
//                       branches that share a fluid (a network's branches carry their own element
//                       number), the fluid value given with the link, and the branch the fluid
//                       comes from (-127 none)
#pragma once
#include "model/branch.h"

inline double saved_pump_status(const BRANCH* rec) { return rec->control_block[18]; }
inline void set_saved_pump_status(BRANCH* rec, double v) { rec->control_block[18] = v; }

inline double& fluid_link_key(BRANCH* head) { return head->control_block[0]; }
inline double& fluid_link_value(BRANCH* head) { return head->control_block[1]; }
inline double& fluid_link_source(BRANCH* head) { return head->control_block[2]; }

inline double solved_k_field(const BRANCH* head) { return head->control_block[16]; }
inline void set_solved_k_field(BRANCH* head, double v) { head->control_block[16] = v; }

// Catalogue values 1 to 19 of the control-device block, numbered as the catalogue loader stores
// them.
inline double control_value(const BRANCH* rec, int n) { return rec->control_block[n - 1]; }
