// Edits of the current-branch list that the solver, the network window and the network builder
// share: reversing the current branch, and giving a new tee or cross its four leg items.
#pragma once
#include <cstdint>

// The kind (3 to 7) of the element being placed; the leg items are made for it.
extern int32_t NetMode;

// Reverses the current branch: the element's flag, the component order, every reversed mark and
// the head record itself; propagate 1 passes the change along the branch (id 110).
void reverse_current_branch(int propagate);

// Replaces the current list with four tee-leg items for the element kind `kind` (NetMode when 0),
// each with its equivalent length, sets the head's count to 4 and stores the list at store_copy.
void make_tee_item_list(int store_copy, int32_t kind = 0);
