// Rotating network elements.
#include "shell/element_commands.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "platform/msgbox.h"

namespace {

// Which legs each kind has: kinds 1 to 7.
constexpr bool kHasLeg[8][4] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true},
                                {true, true, true, false},    {true, false, true, true},  {true, true, false, true},
                                {false, true, true, true},    {true, true, true, true}};

int forward_kind(int kind) {
    switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 6;
    case 6: return 4;
    case 4: return 5;
    case 5: return 3;
    default: return kind;
    }
}

int reverse_kind(int kind) {
    switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 5;
    case 5: return 4;
    case 4: return 6;
    case 6: return 3;
    default: return kind;
    }
}

void rotate_message(RotateResult r) {
    const char* text = nullptr;
    switch (r) {
    case RotateResult::NothingSelected:
        text = "The item to be rotated should first be selected (so that there is a red box around the item).  "
               "An item is selected by clicking on it once with the left mouse button.";
        break;
    case RotateResult::HoldsFluid: text = "An item with a fluid cannot be rotated.  The fluid must first be removed."; break;
    case RotateResult::Connected:
        text = "To rotate an item, all connections to the item (either non-frictional lines or other items) must "
               "first be removed.";
        break;
    default: return;
    }
    plat::message_box(main_frame(), text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

void rotate_selected(bool reverse) {
    if (Shell.BusyLevel > 1) return;
    NetworkElement* e = NetWindow.SelectedElement > 0 ? find_element_by_number(NetWindow.SelectedElement) : nullptr;
    const RotateResult r = rotate_element(e, reverse);
    if (r != RotateResult::Rotated) {
        rotate_message(r);
        return;
    }
    invalidate_network_area(true, 1);
}

}  // namespace

bool links_free(const NetworkElement& e) {
    for (int32_t link : e.links)
        if (link > 0) return false;
    return true;
}

void rebuild_element_legs(NetworkElement& e) {
    const int kind = e.kind >= 1 && e.kind <= 7 ? e.kind : 0;
    const int sx = world_to_screen_x(e.x), sy = world_to_screen_y(e.y);
    const int gx = ViewState.item_width, gy = ViewState.item_height;
    const int tx = ViewState.snap_x, ty = ViewState.snap_y;
    const int32_t points[4] = {pack_point(static_cast<int16_t>(sx - tx), static_cast<int16_t>(sy + gy / 2 - ty)),
                               pack_point(static_cast<int16_t>(sx + gx / 2 - tx), static_cast<int16_t>(sy - ty)),
                               pack_point(static_cast<int16_t>(sx + gx - tx), static_cast<int16_t>(sy + gy / 2 - ty)),
                               pack_point(static_cast<int16_t>(sx + gx / 2 - tx), static_cast<int16_t>(sy + gy - ty))};
    for (int leg = 0; leg < 4; ++leg) {
        e.links[leg] = kHasLeg[kind][leg] ? 0 : -1;
        e.leg_values[leg] = 0;
        if (kHasLeg[kind][leg]) e.end_points[leg] = points[leg];
    }
}

RotateResult rotate_element(NetworkElement* e, bool reverse) {
    if (!e || e->kind < 1 || e->kind > 7) return RotateResult::NothingSelected;
    if (e->fluid_state_defined != 0) return RotateResult::HoldsFluid;
    if (!links_free(*e)) return RotateResult::Connected;
    // A branch turned from vertical back to horizontal (forward) or from horizontal to vertical
    // (backward) runs the other way.
    if ((!reverse && e->kind == 2) || (reverse && e->kind == 1)) e->reversed = e->reversed ? 0 : 1;
    e->kind = reverse ? reverse_kind(e->kind) : forward_kind(e->kind);
    rebuild_element_legs(*e);
    BranchFiles.NetworkModified = 1;
    return RotateResult::Rotated;
}

void CmRotateItem() { rotate_selected(false); }
void CmRotateItemReverse() { rotate_selected(true); }
