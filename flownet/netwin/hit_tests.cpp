/*
 * Finds the element, end, fluid-state node or item under a packed screen point by walking the
 * network's element list and testing boxes with point_near. The boxes start from points kept in
 * the element or its view, so an answer is only as fresh as those points. A search returns an
 * element number, or 0 for a miss; the end search also leaves the side in HitSide, which must be
 * read before the next end search clears it. The remaining functions snap points to the grid, test
 * a new element against its neighbours and set the cursor.
 */
#include "netwin/hit_tests.h"

#include "netwin/context_menus.h"

#include <cstring>
#include <exception>

#include "model/branch.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/pictures.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/winui_window.h"

int32_t HitSide = 0;

namespace {

template <typename F>
void each_element(F&& f) {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (f(e)) return;
}

}  // namespace

void unpack_point(int32_t& x, int32_t& y, int32_t p) {
    x = point_x(p);
    y = point_y(p);
}

int32_t offset_point(int32_t p, int dx, int dy) {
    // Each coordinate is narrowed to 16 bits before packing, so a sum outside -32768 to 32767 does
    // not survive.
    return pack_point(static_cast<int16_t>(point_x(p) + dx), static_cast<int16_t>(point_y(p) + dy));
}

int point_near(int s, int32_t b, int type, int32_t c, int width, int height) {
    int bw, bh;
    switch (type) {
    case 2: bw = 2 * end_width(); bh = 2 * end_height(); break;
    case 3: bw = cell_width() / 3; bh = cell_height() / 3; break;
    case 4: bw = width; bh = height; break;
    default: bw = cell_width() / 2; bh = cell_height() / 2; break;
    }
    const int bx = point_x(b), by = point_y(b), cx = point_x(c), cy = point_y(c);
    const bool near = bx <= cx && cx <= bx + bw && by <= cy && cy <= by + bh;
    if (near && s != 0) HitSide = s;
    return near ? 1 : 0;
}

int32_t find_branch_at(int32_t p) {
    if (ViewState.result_code == 13) return 0;
    int32_t found = 0;
    each_element([&](NetworkElement* e) {
        const int32_t at = element_view(e).symbol_anchor;
        // A tee or cross (kinds 3 to 7) answers only within a third of a cell from its anchor, a
        // branch within half a cell.
        if (((e->kind == 1 || e->kind == 2) && point_near(0, at, 1, p, 0, 0)) ||
            (e->kind >= 1 && e->kind <= 7 && point_near(0, at, 3, p, 0, 0))) {
            found = e->number;
            return true;
        }
        return false;
    });
    return found;
}

int32_t find_element_end_at(int32_t p) {
    HitSide = 0;
    if (ViewState.result_code == 13) return 0;
    int32_t found = 0;
    each_element([&](NetworkElement* e) {
        if (e->kind == 1 || e->kind == 2) {
            const int first = e->kind == 1 ? 0 : 1, second = e->kind == 1 ? 2 : 3;
            // The left or top end is tested first and wins where both boxes hold the point; the
            // second test is then skipped and HitSide stays 1.
            if (point_near(1, e->end_points[first], 2, p, 0, 0) || point_near(2, e->end_points[second], 2, p, 0, 0)) {
                found = e->number;
                return true;
            }
        }
        return false;
    });
    if (found) return found;
    // Legs in the order of each kind (1 left, 2 top, 3 right, 4 bottom).
    static const int kLegs[5][4] = {{1, 2, 3, 0}, {1, 4, 3, 0}, {1, 2, 4, 0}, {3, 2, 4, 0}, {1, 2, 3, 4}};
    each_element([&](NetworkElement* e) {
        if (e->kind < 3 || e->kind > 7) return false;
        for (int leg : kLegs[e->kind - 3]) {
            if (leg == 0) break;
            // Legs count from 1 and end_points from 0: a hit on leg 4 tests end_points[3] and
            // leaves HitSide at 6.
            if (point_near(leg + 2, e->end_points[leg - 1], 2, p, 0, 0)) {
                found = e->number;
                return true;
            }
        }
        return false;
    });
    return found;
}

int32_t branch_at_point(int32_t p) {
    int32_t found = 0;
    each_element([&](NetworkElement* e) {
        if ((e->kind == 1 || e->kind == 2) && e->fluid_state_defined != 0 &&
            point_near(0, element_view(e).node_anchor, 1, p, 0, 0)) {
            found = e->number;
            return true;
        }
        return false;
    });
    return found;
}

int32_t find_text_item_at(int32_t p) {
    int32_t found = 0;
    auto hit = [&](NetworkElement* e) {
        const ElementView& v = element_view(e);
        return element_is_shown(e->number) && point_near(0, v.symbol_anchor, 4, p, v.extent_w, v.extent_h) != 0;
    };
    // Text items are searched before pictures, so a text lying on a picture can still be picked.
    each_element([&](NetworkElement* e) {
        if (e->kind == 15 && e->texts[0] && !is_picture_item(e->texts[0]) && hit(e)) {
            found = e->number;
            return true;
        }
        return false;
    });
    if (found) return found;
    // Pictures from the last added back, so that one drawn over another is found first.
    NetworkElement* e = Network.first.prev;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->prev)
        if (e->kind == 15 && e->texts[0] && is_picture_item(e->texts[0]) && hit(e)) return e->number;
    return 0;
}

namespace {
int floor_to(int v, int step) {
    // Division rounds towards zero, so a negative value with a remainder needs one step more: -8
    // with step 50 gives -50, while -100 stays -100.
    const int q = v / step;
    return (v % step != 0 && v < 0 ? q - 1 : q) * step;
}
}  // namespace

int snap_to_grid(int32_t& p, int screen) {
    int x = point_x(p), y = point_y(p);
    if (screen) {
        x = screen_to_world_x(x);
        y = screen_to_world_y(y);
    }
    // The grid is defined in world units, hence the conversion before and after. World x from 138
    // to 187 gives 150, and world y from 34 to 78 gives 45.
    x = floor_to(x + 12, 50);
    y = floor_to(y + 11, 45);
    if (screen) {
        x = world_to_screen_x(x);
        y = world_to_screen_y(y);
    }
    p = pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}

int element_overlaps(const NetworkElement* e, int32_t q) {
    if (!e) return 0;
    const int k = NetMode;
    // The connectors that an element of kind k has: 1 left and right, 2 top and bottom, 3 all but
    // bottom, 4 all but top, 5 all but right, 6 all but left, 7 all four.
    const bool right = k != 2 && k != 5, left = k != 2 && k != 6, bottom = k != 1 && k != 3, top = k != 1 && k != 4;
    const int qx = point_x(q), qy = point_y(q);
    // A connector of the new element must meet a free one; no connector must meet none.
    auto clash = [](bool has, int32_t link) { return has ? link != 0 : link == 0; };
    // Facing sides are compared: an element 1 to 24 units to the right meets the new one's right
    // side with its left link. Mode 5 has no right connector, so a zero links[0] there is a clash.
    if (e->y == qy && e->x - qx > 0 && e->x - qx <= 24 && clash(right, e->links[0])) return 1;
    if (e->y == qy && qx - e->x > 0 && qx - e->x <= 24 && clash(left, e->links[2])) return 1;
    if (e->x == qx && e->y - qy > 0 && e->y - qy <= 21 && clash(bottom, e->links[1])) return 1;
    if (e->x == qx && qy - e->y > 0 && qy - e->y <= 21 && clash(top, e->links[3])) return 1;
    return 0;
}

// Moves the point one end box inwards from the given side, for example to the right from the left
// side; other side codes leave it unchanged.
void offset_by_side(int32_t& p, int side) {
    switch (side) {
    case 1: p = offset_point(p, end_width(), 0); break;
    case 2: p = offset_point(p, 0, end_height()); break;
    case 3: p = offset_point(p, -end_width(), 0); break;
    case 4: p = offset_point(p, 0, -end_height()); break;
    default: break;
    }
}

void find_links_to(int32_t number, int32_t& first, int32_t& second) {
    first = second = 0;
    each_element([&](NetworkElement* e) {
        for (int32_t link : e->links) {
            if (link != number) continue;
            // Two links of one element to the same number fill both results with that element.
            if (first == 0) first = e->number;
            else if (second == 0) second = e->number;
        }
        return second != 0;
    });
}

int can_edit_selection() {
    const BRANCH* first = current_branch_head.next;
    // The list is circular, so a first record equal to the head means no components; kind 10 marks
    // a head.
    if (!first || first == &current_branch_head || first->kind == 10) return 0;
    if (NetWindow.SelectedElement > 0) {
        const NetworkElement* e = find_element_by_number(Network.CurrentElement);
        if (e && e->kind > 2) return 0;
    }
    return 1;
}

void set_window_cursor(int resource) {
    if (!NetworkPaintWindow) return;
    try {
        NetworkPaintWindow->set_cursor(plat::Cursor::from_resource(resource));
    } catch (const std::exception&) {
        NetworkPaintWindow->set_cursor(plat::Cursor(plat::StdCursor::Arrow));
    }
}

void set_normal_cursor() {
    if (!NetworkPaintWindow) return;
    // A missing busy_level seam counts as not busy.
    if (netwin_seams().busy_level && netwin_seams().busy_level() != 0) return;
    set_window_cursor(313);
}
