// Turning an element of the network a quarter turn: the kind changes, a branch's direction may
// invert, and the legs are laid out again for the new kind.
#pragma once

struct NetworkElement;

// What a rotation request came to.
enum class RotateResult { Rotated, NothingSelected, HoldsFluid, Connected };

// True when no leg of the element is joined to anything.
bool links_free(const NetworkElement& e);
// Every leg of the new kind free, the others absent, with the leg end points of the view.
void rebuild_element_legs(NetworkElement& e);
// Rotates forward (key C) or backward (key W); e may be null (nothing selected).
RotateResult rotate_element(NetworkElement* e, bool reverse);
// The commands: the selected element, with the messages of a refusal.
void CmRotateItem();
void CmRotateItemReverse();
