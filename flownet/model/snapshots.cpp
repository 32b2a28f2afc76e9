// The snapshot slots and their store and restore.
#include "model/snapshots.h"

#include "model/branch_cache.h"
#include "model/file_state.h"
#include "model/network_services.h"
#include "model/settings.h"

#include <array>

namespace {

std::array<NetworkSnapshot, kSnapshotSlots + 1>& slots() {
    static std::array<NetworkSnapshot, kSnapshotSlots + 1> table = [] {
        std::array<NetworkSnapshot, kSnapshotSlots + 1> t;
        for (auto& s : t) s.first.next = s.first.prev = &s.first;
        return t;
    }();
    return table;
}

}  // namespace

// The table has one element more than there are slots, so n indexes it directly. A number out of
// range yields element 0, which store and restore refuse to use, so the reference is valid for
// whatever n is given.
NetworkSnapshot& snapshot_slot(int n) {
    if (n < 1 || n > kSnapshotSlots) n = 0;
    return slots()[static_cast<size_t>(n)];
}

void reset_snapshot_slots() {
    for (auto& s : slots()) {
        free_element_ring(&s.first);
        s.name.clear();
        // A zero in word 21 means no last branch, so restoring an emptied slot loads none.
        for (int32_t& w : s.view) w = 0;
        s.count = 0;
    }
}

// The result is 0 for neither bit, 1 for matrix only, 217 for single-loop only and 218 for both.
int32_t option_summary() {
    const uint32_t options = ProgramSettings.ProgramOptions;
    int32_t summary = (options & kOptionSingleLoopMethod) ? 217 : 0;
    if (options & kOptionMatrixMethod) summary += 1;
    return summary;
}

void store_network_snapshot(int slot, const std::string& name) {
    if (slot < 1 || slot > kSnapshotSlots) return;
    const int32_t remembered = Network.CurrentElement;
    NetworkSnapshot& s = snapshot_slot(slot);
    s.name = name;
    // A negative slot number marks a store, a positive one a restore. Nothing is moved or
    // renumbered here, hence the null and zero offsets.
    copy_element_chain(-slot, &Network.first, &s.first, Network.ElementCount, nullptr, nullptr, nullptr, nullptr, 0, 0);
    s.count = Network.ElementCount;
    copy_branch_cache_entry(0, slot);
    const ViewStateRecord& v = ViewState;
    // The order is a contract with restore_network_snapshot, which reads by index: 6 to 8 are the
    // counts, 20 the options, 21 the last branch and 22 the current element. Words 14 and 15 are
    // stored but not put back.
    const int32_t words[23] = {v.origin_x, v.origin_y, v.item_width, v.item_height, v.snap_x, v.snap_y,
                               Network.ElementCount, Network.TeeCount, Network.OtherCount,
                               v.reference_elevation_element, v.zoom_x, v.zoom_y, v.home_origin_x,
                               v.home_origin_y, v.client_width, v.client_height, v.home_zoom_x, v.home_zoom_y,
                               v.home_text_scale_x, v.home_text_scale_y, option_summary(), Network.LastBranch,
                               remembered};
    for (int i = 0; i < 23; ++i) s.view[i] = words[i];
    Network.CurrentElement = 0;
    load_branch(remembered);
}

// The clipboard slot adds its elements to the network and leaves the view alone; the other slots
// put back counts, view and options. The offsets are only handed on to copy_element_chain.
void restore_network_snapshot(int slot, int16_t x_offset, int16_t y_offset, int32_t* branch_offset,
                              int32_t* tee_offset, int32_t* line_offset, int32_t* text_offset) {
    if (slot < 1 || slot > kSnapshotSlots) return;
    NetworkSnapshot& s = snapshot_slot(slot);
    const int32_t* w = s.view;
    copy_element_chain(slot, &s.first, &Network.first, s.count, branch_offset, tee_offset, line_offset, text_offset,
                       x_offset, y_offset);
    if (slot == kClipboardSlot) {
        // Counts add up on a paste: 5 elements in the network and 3 in the slot give 8.
        Network.ElementCount = static_cast<int16_t>(Network.ElementCount + w[6]);
        Network.TeeCount = static_cast<int16_t>(Network.TeeCount + w[7]);
        Network.OtherCount = static_cast<int16_t>(Network.OtherCount + w[8]);
        element_ring_changed();
    } else {
        ViewStateRecord& v = ViewState;
        v.origin_x = static_cast<int16_t>(w[0]);
        v.origin_y = static_cast<int16_t>(w[1]);
        v.item_width = static_cast<int16_t>(w[2]);
        v.item_height = static_cast<int16_t>(w[3]);
        v.snap_x = static_cast<int16_t>(w[4]);
        v.snap_y = static_cast<int16_t>(w[5]);
        Network.ElementCount = static_cast<int16_t>(w[6]);
        Network.TeeCount = static_cast<int16_t>(w[7]);
        Network.OtherCount = static_cast<int16_t>(w[8]);
        // Called once the counts agree with the copied ring, as in the clipboard case.
        element_ring_changed();
        v.reference_elevation_element = w[9];
        v.zoom_x = w[10];
        v.zoom_y = w[11];
        v.home_origin_x = static_cast<int16_t>(w[12]);
        v.home_origin_y = static_cast<int16_t>(w[13]);
        v.home_zoom_x = w[16];
        v.home_zoom_y = w[17];
        v.home_text_scale_x = w[18];
        v.home_text_scale_y = w[19];
        // Reads the sum made by option_summary: 218 appears in both tests because it stands for
        // both bits.
        if (w[20] == 217 || w[20] == 218) ProgramSettings.ProgramOptions |= kOptionSingleLoopMethod;
        if (w[20] == 1 || w[20] == 218) ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
        Network.LastBranch = w[21];
    }
    // Entry 0 belongs to the live network; the store copies the other way.
    copy_branch_cache_entry(slot, 0);
    if (Network.LastBranch != 0) {
        const int32_t current = w[22];
        Network.CurrentElement = 0;
        load_branch(current);
        // Set again after the load, so that the element is current whatever load_branch leaves
        // there.
        Network.CurrentElement = current;
    } else {
        Network.CurrentElement = 0;
    }
}
