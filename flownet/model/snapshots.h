// Whole networks kept in memory for undo (slots 1 to 10), cut and copy (11, 12, 14) and merge
// (13), and for a data dialog's Cancel (15): a copy of the element ring, the view, and the branch working files cached under the
// slot's number. Slot 12 is the clipboard that paste adds to the network.
#pragma once
#include <cstdint>
#include <string>

#include "model/elements.h"

constexpr int kSnapshotSlots = 15;
constexpr int kClipboardSlot = 12;
// The network as it was when a data dialog opened from the window, put back by its Cancel.
constexpr int kDialogCancelSlot = 15;

struct NetworkSnapshot {
    std::string name;
    NetworkElement first{};
    int32_t view[23] = {};
    int16_t count = 0;          // elements held (the seventh view word)
};
// Slot n (1 to 14); slot 0 is never used.
NetworkSnapshot& snapshot_slot(int n);
void reset_snapshot_slots();

void store_network_snapshot(int slot, const std::string& name);
void restore_network_snapshot(int slot, int16_t x_offset, int16_t y_offset, int32_t* branch_offset,
                              int32_t* tee_offset, int32_t* line_offset, int32_t* text_offset);

// The option summary kept in files and snapshots: 217 for the single-loop bit, plus 1 for the
// matrix bit.
int32_t option_summary();
