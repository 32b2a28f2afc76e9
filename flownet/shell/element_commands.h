// The commands of the network window on one element or on all of them: selecting the whole
// network as a block, the friction of tees and crosses, a component's status and details, and
// turning an element a quarter turn (the kind changes, a branch's direction may invert, the legs
// are laid out again for the new kind).
#pragma once
#include <cstdint>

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

// Sets the orientation value of every component of the highlighted branch (1 or 2), which the
// P&ID pictures follow; the branch current before is stored first and made current again.
void set_component_orientation(double value);

// Makes the whole network visible (See All until every element is inside the drawing area) and
// selects it as one block (command 1111).
void ensure_network_visible();

// Friction of the tees and crosses: 1089 includes it for the highlighted one, 1090 ignores it;
// 1361 and 1362 do the same for every tee and cross. On a component 1089 switches it on or off
// (Status) and 1090 shows its details.
void CmRecalc1089();
void CmRecalc1090();
void CmRecalc1361();
void CmRecalc1362();
// Any of the four by number (the right-click menus send them).
void element_command(int command);

// Delete (1115): a block chosen for copy or cut is cut; else the highlighted element is deleted
// with its working file; with neither, the next click deletes what it falls on.
void CmDelete();
