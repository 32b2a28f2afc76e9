// Shared services over the element ring and the current-branch list.
#include "model/network_services.h"
#include "model/seams.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/params.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Keeps the network's elements as a circular doubly linked ring whose first record, Network.first,
// is embedded and never deleted, while the others are heap records. Elements can be copied between
// rings, pasted with shifted positions and numbers, or deleted along with their lines; whatever
// changes the ring also calls element_ring_changed. A second group works on the current branch's
// component list, whose end is either current_branch_head or a record of kind 10. The rest handles
// the given node values held here and recounts the ring against the totals in Network.
std::vector<SpecifiedNodeValue> SpecifiedNodeValues;

namespace {

// Texts are malloc-style buffers owned by their element, so they go through std::free, and nulling
// each pointer makes a second call harmless.
void free_texts(NetworkElement& e) {
    for (char*& t : e.texts) {
        std::free(t);
        t = nullptr;
    }
}

// Unpacks both coordinates, adds the shift and packs them again: (10, 20) moved by (5, -3) becomes
// (15, 17). Each sum is narrowed to 16 bits, so results must stay within that range.
int32_t shift_point(int32_t p, int16_t dx, int16_t dy) {
    return pack_point(static_cast<int16_t>(point_x(p) + dx), static_cast<int16_t>(point_y(p) + dy));
}

// Moves and renumbers a record that is already a copy. The number and the links go through the
// same offset function with the same four offsets, so links between elements copied together still
// name each other afterwards.
void place_copy(NetworkElement* e, int32_t bo, int32_t to, int32_t lo, int32_t xo, int16_t dx, int16_t dy) {
    e->x = static_cast<int16_t>(e->x + dx);
    e->y = static_cast<int16_t>(e->y + dy);
    for (int32_t& p : e->end_points) p = shift_point(p, dx, dy);
    e->number = element_number_offset(e->number, bo, to, lo, xo);
    for (int32_t& l : e->links) l = element_number_offset(l, bo, to, lo, xo);
}

}  // namespace

// Empties the ring but keeps the first record, which may not be a heap object; it is reset to an
// element linked to itself. A null next pointer also ends the walk, so a record that was never
// linked is accepted.
void free_element_ring(NetworkElement* first) {
    if (!first) return;
    NetworkElement* e = first->next;
    while (e && e != first) {
        // Must be read before the delete, since the record is gone afterwards.
        NetworkElement* next = e->next;
        free_texts(*e);
        delete e;
        e = next;
    }
    free_texts(*first);
    *first = NetworkElement{};
    first->next = first->prev = first;
    element_ring_changed();
}

// The value of a selects the mode: 12 appends to the destination, anything else replaces it. A
// negative a first clears branch cache -a, and of the replacing modes only a positive a applies
// the shift and the number offsets. Null offset pointers count as 0. Network.ElementCount is not
// updated here, so that is left to the caller.
NetworkElement* copy_element_chain(int a, const NetworkElement* source_first, NetworkElement* destination_first,
                                   int count, int32_t* bo_p, int32_t* to_p, int32_t* lo_p, int32_t* xo_p,
                                   int16_t dx, int16_t dy) {
    const int32_t bo = bo_p ? *bo_p : 0, to = to_p ? *to_p : 0, lo = lo_p ? *lo_p : 0, xo = xo_p ? *xo_p : 0;
    if (!source_first || !destination_first) return destination_first;
    if (a < 0) clear_branch_cache(-a);
    if (a == 12) {
        // Paste: every copy joins the end of the network's ring, selected.
        const NetworkElement* s = source_first;
        for (int i = 0; i < count && s; ++i, s = s->next) {
            NetworkElement* e;
            // An empty network still has its embedded first record, numbered 0, and the first copy
            // fills that instead of adding a heap record. Since ElementCount stays unchanged
            // during the loop, the i == 0 test is what keeps a second copy from overwriting the
            // first.
            if (Network.ElementCount <= 0 && i == 0 && destination_first == &Network.first &&
                destination_first->next == destination_first && destination_first->number == 0) {
                e = destination_first;
                free_texts(*e);
                *e = *s;
                e->next = e->prev = e;
            } else {
                e = new NetworkElement(*s);
                NetworkElement* last = destination_first->prev ? destination_first->prev : destination_first;
                last->next = e;
                e->prev = last;
                e->next = destination_first;
                destination_first->prev = e;
            }
            // Each element frees its own texts, so two records must not end up sharing one buffer.
            copy_element_texts(s, e);
            place_copy(e, bo, to, lo, xo, dx, dy);
            element_ring_changed();
            e->selection_mark() = 1.0;
            // A copy that got a new number needs its branch data under the matching file name. If
            // 5 became 25, the data in cache 12 moves from the name for 5 to the name for 25; the
            // old entry is removed only after it has been loaded and stored again.
            if (e->number != s->number && s->number > 0 && s->number < 10000) {
                const std::string from = working_file_name(s->number), into = working_file_name(e->number);
                if (branch_file_exists(from, 12)) {
                    cache_load_branch(0, from, 12);
                    cache_branch_file(into, 12, 0);
                    remove_branch_file(from, 12);
                }
            }
        }
        return destination_first;
    }
    // Store or restore: the destination's ring is replaced.
    std::vector<const NetworkElement*> sources;
    const NetworkElement* s = source_first;
    for (int i = 0; i < count && s; ++i, s = s->next) sources.push_back(s);
    free_element_ring(destination_first);
    NetworkElement* last = destination_first;
    for (size_t i = 0; i < sources.size(); ++i) {
        // The first source is copied into the destination's own first record, the others into new
        // heap records. The struct copy also brings along the source's next and prev, which are
        // overwritten as the ring is joined and closed below.
        NetworkElement* e = i == 0 ? destination_first : new NetworkElement(*sources[i]);
        if (i == 0) *e = *sources[0];
        copy_element_texts(sources[i], e);
        if (a > 0) place_copy(e, bo, to, lo, xo, dx, dy);
        if (i > 0) {
            last->next = e;
            e->prev = last;
        }
        last = e;
    }
    last->next = destination_first;
    destination_first->prev = last;
    element_ring_changed();
    return destination_first;
}

// Removes one element and makes another current. For kinds below 8 the working file goes too, as
// do the kind 11 lines linked to the element, through a recursive call that goes no deeper because
// a line's kind is not below 8.
void delete_branch(int32_t number) {
    NetworkElement* victim = find_element(number, 0);
    if (!victim || Network.ElementCount <= 0) return;
    const int32_t kind = victim->kind;
    if (kind < 8) {
        const std::string name = working_file_name(number);
        if (BranchFiles.BranchCacheOn) remove_branch_file(name, 0);
        else plat::delete_file(name);
    }
    // Copied out because the recursive calls below can move or free the victim's record.
    int32_t links[4];
    std::memcpy(links, victim->links, sizeof links);
    // Every link that names the element goes, also one-sided links of a damaged file.
    {
        NetworkElement* n = &Network.first;
        for (int i = 0; i < Network.ElementCount && n; ++i, n = n->next)
            for (int32_t& l : n->links)
                if (l == number && n != victim) l = 0;
    }
    if (kind < 8)
        for (int32_t link : links)
            if (link >= 10000 && link <= 14999) {
                // The lookup can fail when two legs named the same line, as the first pass has
                // already deleted it.
                NetworkElement* line = find_element(link, 0);
                if (line && line->kind == 11) delete_branch(link);
            }
    // Looked up again: if a deleted line sat in Network.first, the second element was moved into
    // that place and its heap record freed, which may have been the victim.
    victim = find_element(number, 0);
    if (!victim) return;
    // Kinds 3 to 7 count as tees and kinds above 8 as others; the remaining kinds appear only in
    // ElementCount. check_branch_file_count uses the same split, so the two must change together.
    if (kind >= 3 && kind <= 7) --Network.TeeCount;
    else if (kind > 8) --Network.OtherCount;
    --Network.ElementCount;
    element_ring_changed();
    free_texts(*victim);
    if (victim == &Network.first) {
        NetworkElement* second = Network.first.next;
        // The embedded first record cannot be deleted, so the second element is moved into it and
        // the second's heap record is freed instead. ElementCount is already lowered here, so
        // above 0 means another element remains.
        if (second && second != &Network.first && Network.ElementCount > 0) {
            NetworkElement* after = second->next;
            Network.first = *second;
            Network.first.next = after == second ? &Network.first : after;
            Network.first.prev = Network.first.prev == second ? &Network.first : Network.first.prev;
            if (after && after != second) after->prev = &Network.first;
            // The last element still points to the heap record that has moved.
            NetworkElement* last = &Network.first;
            while (last->next && last->next != &Network.first && last->next != second) last = last->next;
            if (last->next == second) last->next = &Network.first;
            Network.first.prev = last;
            delete second;
        } else {
            Network.first = NetworkElement{};
            Network.first.next = Network.first.prev = &Network.first;
            Network.ElementCount = 0;
        }
    } else {
        victim->prev->next = victim->next;
        victim->next->prev = victim->prev;
        delete victim;
    }
    element_ring_changed();
    // The first element in ring order with a kind below 8 becomes current; if none is left, number
    // 1 is loaded.
    int32_t current = 1;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->kind < 8) {
            current = e->number;
            break;
        }
    Network.CurrentElement = 0;
    load_branch(current);
}

// Finds what is connected at the inlet and outlet of a branch. Legs 0 and 1 are the inlet and 2
// and 3 the outlet, swapped when the element is reversed. Any output pointer may be null; the
// return value is the inlet neighbour for side 1, the outlet neighbour for side 2, otherwise 0. An
// unknown branch gives numbers 0 and legs -1.
int32_t branch_end_neighbours(int side, int32_t branch, int32_t* in_number, int32_t* in_leg, int32_t* out_number,
                              int32_t* out_leg) {
    const NetworkElement* e = find_element(branch, 0);
    int32_t reached[2] = {0, 0}, legs[2] = {-1, -1};
    if (e) {
        const bool rev = e->reversed == 1;
        const int inlet_legs[2] = {rev ? 2 : 0, rev ? 3 : 1};
        const int outlet_legs[2] = {rev ? 0 : 2, rev ? 1 : 3};
        const int* sides[2] = {inlet_legs, outlet_legs};
        for (int s = 0; s < 2; ++s) {
            int32_t link = -1;
            // The first leg whose link is not negative is used, and a link of 0 counts as such.
            for (int k = 0; k < 2; ++k)
                if (e->links[sides[s][k]] >= 0) {
                    link = e->links[sides[s][k]];
                    break;
                }
            int32_t number = -1, leg = -1;
            follow_connection(branch, link, &number, &leg);
            reached[s] = number > 0 ? number : 0;
            legs[s] = leg;
        }
    }
    if (in_number) *in_number = reached[0];
    if (in_leg) *in_leg = legs[0];
    if (out_number) *out_number = reached[1];
    if (out_leg) *out_leg = legs[1];
    return side == 1 ? reached[0] : side == 2 ? reached[1] : 0;
}

// Toggles the element's reversed mark, relinks the components in opposite order and flips each
// one's flow direction. Calling it twice restores the order and a mark of 0 or 1.
void reverse_branch_components(int flag) {
    if (NetworkElement* e = find_element(Network.CurrentElement, 0)) e->reversed = e->reversed ? 0 : 1;
    BRANCH* head = &current_branch_head;
    std::vector<BRANCH*> list;
    // Pointers are collected first so that relinking cannot disturb the walk; the size limit ends
    // it on a list that never closes.
    for (BRANCH* r = head->next; r && r != head && r->kind != 10 && list.size() < 100000; r = r->next) list.push_back(r);
    if (!list.empty()) {
        BRANCH* tail = list.back()->next;   // the head or a list-end record
        BRANCH* prev = head;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            prev->next = *it;
            (*it)->previous = prev;
            prev = *it;
        }
        prev->next = tail;
        if (tail) tail->previous = prev;
        // The head's back link is changed only when the list closes on the head. With a kind 10
        // record at the end, that record takes the back link instead.
        if (tail == head || !tail) head->previous = prev;
    }
    for (BRANCH* r : list) {
        if (file_seams().reverse_component) file_seams().reverse_component(r);
        r->reverse_flow = r->reverse_flow ? 0 : 1;
    }
    if (flag && head->next && head->next != head && file_seams().propagate_branch_change)
        file_seams().propagate_branch_change(head, 110);
}

// Clears the attachment code on kind 11 elements; count bounds the walk, as the ring itself never
// ends.
void element_flag_set(NetworkElement* first, int count) {
    NetworkElement* e = first;
    for (int i = 0; i < count && e; ++i, e = e->next)
        if (e->kind == 11) e->attachment_code = 0;
}

// Legs count from 1 to 4, and a list with fewer items gives null.
BRANCH* branch_item(int leg) {
    if (leg < 1 || leg > 4) return nullptr;
    BRANCH* head = &current_branch_head;
    BRANCH* r = head->next;
    for (int i = 1; r && r != head && r->kind != 10; ++i, r = r->next)
        if (i == leg) return r;
    return nullptr;
}

void new_item_list(int store_copy) {
    // The tee-leg items carry the solver's tee losses: the program builds them through the seam;
    // without it (a model used alone) the list holds four named items.
    if (model_seams().tee_item_list) {
        const NetworkElement* e = find_element_by_number(Network.CurrentElement);
        model_seams().tee_item_list(store_copy, e ? e->kind : 0);
        return;
    }
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    clear_branch_record(head);
    head->kind = 10;
    BRANCH* last = head;
    for (int leg = 1; leg <= 4; ++leg) {
        BRANCH* item = new BRANCH;
        init_record(item, 1);
        clear_branch_record(item);
        set_fixed_text(item->component_name, kComponentNameWidth, kTeeLegName);
        item->count = 1;
        last->next = item;
        item->previous = last;
        last = item;
    }
    last->next = head;
    head->previous = last;
    head->branch_k_factor = 4.0;
}

// Returns false, after telling the user, when the table is full; the list is then unchanged.
// Duplicates are not checked for.
bool add_specified_value(int32_t element, int side, float a, float b, float c) {
    // The solver's table has room for a fixed number of given node values; a further one is
    // refused rather than dropped unseen.
    if (SpecifiedNodeValues.size() >= static_cast<size_t>(kMaxSpecifiedValues)) {
        plat::message_box(nullptr,
                          "No more than 100 node pressures can be specified in one network.  Clear a specified "
                          "pressure before entering another.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return false;
    }
    SpecifiedNodeValues.push_back({element, side, {a, b, c}});
    return true;
}

// Returns a position counted from 1, so that 0 can mean not found: with entries for elements 5 and
// 9, asking for 9 gives 2. A negative side matches either side.
int find_specified_value(int32_t element, int side) {
    for (size_t i = 0; i < SpecifiedNodeValues.size(); ++i)
        if (SpecifiedNodeValues[i].element == element && (side < 0 || SpecifiedNodeValues[i].side == side))
            return static_cast<int>(i) + 1;
    return 0;
}

// Erases only the first entry for the element, whatever its side, and returns its position counted
// from 0, unlike find_specified_value. When nothing matches, the result is the list size.
int remove_specified_value(int32_t element) {
    for (size_t i = 0; i < SpecifiedNodeValues.size(); ++i)
        if (SpecifiedNodeValues[i].element == element) {
            SpecifiedNodeValues.erase(SpecifiedNodeValues.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<int>(i);
        }
    return static_cast<int>(SpecifiedNodeValues.size());
}

// Recounts the ring and, on any difference, tells the user and takes the counted totals. The limit
// of 32000 ends the walk on a ring that never returns to its first record and keeps the 16-bit
// counters from overflowing.
void check_branch_file_count() {
    if (Network.ElementCount <= 0) return;
    int16_t all = 0, tees = 0, other = 0;
    const NetworkElement* e = &Network.first;
    do {
        ++all;
        if (e->kind >= 3 && e->kind <= 7) ++tees;
        else if (e->kind > 8) ++other;
        e = e->next;
    } while (e && e != &Network.first && all < 32000);
    if (all != Network.ElementCount || tees != Network.TeeCount || other != Network.OtherCount) {
        plat::message_box(nullptr,
                          "There was an error in the internal count of items in this network.  This has been corrected.",
                          "Error", plat::MB_OK | plat::MB_ICONERROR);
        Network.ElementCount = all;
        Network.TeeCount = tees;
        Network.OtherCount = other;
    }
}
