// The element ring and its lookups. Walks by number visit ElementCount elements from the first;
// the walk by key follows the ring until it is back at the first element.
#include "model/elements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

// Keeps a network's elements in a doubly linked ring whose first record is embedded in Network and
// whose other records are heap objects. Lookups by number go through a table of pointers rebuilt
// on demand, lookups by key walk the ring, and a leg link names its neighbour by number instead of
// by pointer. A change of the ring or of a number must be followed by element_ring_changed, which
// drops the table and advances the version counters. The link and geometry helpers build on these
// lookups.
NetworkRecord Network;
ElementNumberIndex ElementNumbers;

namespace {

// The first record starts as the empty ring.
bool g_ring_ready = [] {
    Network.first.next = Network.first.prev = &Network.first;
    return true;
}();

// Keeps the low 16 bits, so a coordinate past the range wraps: 40000 becomes -25536.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu)); }

void free_element_texts(NetworkElement& e) {
    for (char*& t : e.texts) {
        std::free(t);
        t = nullptr;
    }
}

// Which legs an element of a kind has: bit i for leg i+1.
unsigned legs_of_kind(int32_t kind) {
    switch (kind) {
    case 1: return 0x5;    // legs 1, 3
    case 2: return 0xA;    // legs 2, 4
    case 3: return 0x7;    // 1, 2, 3
    case 4: return 0xD;    // 1, 3, 4
    case 5: return 0xB;    // 1, 2, 4
    case 6: return 0xE;    // 2, 3, 4
    case 7: return 0xF;
    case 11: return 0x3;   // a line's two ends
    default: return 0x0;
    }
}

}  // namespace

// An index outside 0-18 is clamped to the nearest end instead of failing. The result is a
// reference, so the caller can read or write the field through it.
int32_t& element_word(NetworkElement& e, int index) {
    static int32_t NetworkElement::* const kWords[19] = {
        &NetworkElement::component_count, &NetworkElement::fluid_kind, &NetworkElement::word_3,
        &NetworkElement::word_4, &NetworkElement::word_5, &NetworkElement::word_6, &NetworkElement::word_7,
        &NetworkElement::attachment_code, &NetworkElement::specified_value_marker, &NetworkElement::fluid_state_end,
        &NetworkElement::moved, &NetworkElement::word_12, &NetworkElement::word_13, &NetworkElement::word_14,
        &NetworkElement::word_15, &NetworkElement::word_16, &NetworkElement::word_17,
        &NetworkElement::error_flag, &NetworkElement::word_19,
    };
    if (index < 0) index = 0;
    if (index > 18) index = 18;
    return e.*kWords[index];
}

namespace {
void (*g_network_reset_hook)() = nullptr;
}

void set_network_reset_hook(void (*hook)()) { g_network_reset_hook = hook; }

namespace {

// Number → element, for the numbers elements carry (branches 1-8999 up to text items 19999).
// Built from the ring on first use after any change of it; a hit is checked against the
// element's number and a miss falls back to the walk, so the index never answers differently
// from the walk by number.
constexpr int32_t kIndexedNumbers = 20000;   // the in-line look-up of elements.h reads the same range
// The slots come zeroed from the system and a rebuild clears only the slots it filled before: a
// network fills a few pages of the 160 KB, and each page first written costs the process a page
// fault (some 50 us measured on a shared machine; clearing all forty took a tenth of a small
// network's whole run).
struct SlotsFree {
    void operator()(NetworkElement** p) const { std::free(p); }
};
struct NumberIndex {
    std::unique_ptr<NetworkElement*[], SlotsFree> slots;
    std::vector<int32_t> filled;   // the numbers whose slots hold an element
    bool valid = false;
    int16_t count = 0;   // ElementCount when built
};
NumberIndex g_index;

// What the in-line look-up reads of the index.
void publish_index() {
    ElementNumbers.slots = g_index.slots.get();
    ElementNumbers.count = g_index.count;
    ElementNumbers.valid = g_index.valid;
}

NetworkElement* walk_by_number(int32_t number) {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->number == number) return e;
    return nullptr;
}

void build_index() {
    if (!g_index.slots) {
        auto* zeroed = static_cast<NetworkElement**>(std::calloc(kIndexedNumbers, sizeof(NetworkElement*)));
        if (!zeroed) throw std::bad_alloc();
        g_index.slots.reset(zeroed);
    }
    // The old entries have to be cleared before the list of them is emptied, or pointers to
    // removed elements would stay in the table.
    for (const int32_t number : g_index.filled) g_index.slots[number] = nullptr;
    g_index.filled.clear();
    NetworkElement* e = &Network.first;
    // An occupied slot is left alone, so among duplicate numbers the first in ring order wins, as
    // in the walk. Numbers outside the table are left to the walk.
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->number >= 0 && e->number < kIndexedNumbers && !g_index.slots[e->number]) {
            g_index.slots[e->number] = e;
            g_index.filled.push_back(e->number);
        }
    g_index.count = Network.ElementCount;
    g_index.valid = true;
    publish_index();
}

NetworkElement* indexed_by_number(int32_t number) {
    if (!g_index.valid || g_index.count != Network.ElementCount) build_index();
    if (number >= 0 && number < kIndexedNumbers) {
        NetworkElement* e = g_index.slots[number];
        if (e && e->number == number) return e;
    }
    return walk_by_number(number);
}

}  // namespace

namespace {
uint64_t g_ring_version = 1;
uint64_t g_leg_values_version = 1;
}

// Both validity flags have to fall, because the in-line look-up reads the published copy and not
// g_index. The rebuild waits for the next lookup that needs it.
void element_ring_changed() {
    g_index.valid = false;
    ElementNumbers.valid = false;
    ++g_ring_version;
    ++g_leg_values_version;
}

uint64_t element_ring_version() { return g_ring_version; }

void element_leg_values_changed() { ++g_leg_values_version; }

uint64_t element_leg_values_version() { return g_leg_values_version; }

namespace {
std::vector<int32_t>& solution_failure_marks() {
    static std::vector<int32_t> marks;
    return marks;
}
}  // namespace

// The number is recorded besides setting the flag, so that clearing the marks later leaves error
// flags on unmarked elements alone. An unknown number records nothing.
bool mark_solution_failure(int32_t number) {
    NetworkElement* e = find_element_by_number(number);
    if (!e) return false;
    e->error_flag = 1;
    solution_failure_marks().push_back(number);
    return true;
}

bool solution_failure_marked(int32_t number) {
    const std::vector<int32_t>& marks = solution_failure_marks();
    return std::find(marks.begin(), marks.end(), number) != marks.end();
}

void clear_solution_failure_marks() {
    for (const int32_t number : solution_failure_marks())
        if (NetworkElement* e = find_element_by_number(number)) e->error_flag = 0;
    solution_failure_marks().clear();
}

void reset_network() {
    (void)g_ring_ready;
    // The successor is read before the delete. The first record is not on the heap, so just its
    // texts are freed, before the assignment below overwrites their pointers.
    NetworkElement* e = Network.first.next;
    while (e && e != &Network.first) {
        NetworkElement* next = e->next;
        free_element_texts(*e);
        delete e;
        e = next;
    }
    free_element_texts(Network.first);
    Network = NetworkRecord{};
    element_ring_changed();
    Network.first.next = Network.first.prev = &Network.first;
    if (g_network_reset_hook) g_network_reset_hook();
}

NetworkElement* append_network_element(int32_t kind, int32_t number) {
    NetworkElement* e;
    // The first element reuses the embedded record, whose old texts are freed before it is
    // blanked. Later elements are allocated and linked between the last and the first.
    if (Network.ElementCount <= 0) {
        free_element_texts(Network.first);
        Network.first = NetworkElement{};
        e = &Network.first;
        e->next = e->prev = e;
        Network.ElementCount = 0;
    } else {
        e = new NetworkElement{};
        NetworkElement* last = Network.first.prev ? Network.first.prev : &Network.first;
        last->next = e;
        e->prev = last;
        e->next = &Network.first;
        Network.first.prev = e;
    }
    e->kind = kind;
    e->number = number;
    element_ring_changed();
    unsigned legs = legs_of_kind(kind);
    // Zero marks an open leg and -1 a missing one: kind 3 has mask 0x7, which gives links 0, 0, 0,
    // -1.
    for (int i = 0; i < 4; ++i) e->links[i] = (legs & (1u << i)) ? 0 : -1;
    ++Network.ElementCount;
    if (kind >= 3 && kind <= 7) ++Network.TeeCount;
    else if (kind > 8) ++Network.OtherCount;
    return e;
}

int32_t new_element_key() {
    for (int32_t k = 1; k <= 9998; ++k)
        if (!find_element(k, 1)) return k;
    return 9999;
}

int32_t lowest_free_number(int32_t from, int32_t limit) {
    for (int32_t n = from; n < limit; ++n)
        if (!element_number_exists(n)) return n;
    return limit;
}

// Casting to 16 unsigned bits first keeps a negative x from spilling its sign into the y half:
// (-1, 2) packs to 0x0002FFFF.
int32_t pack_point(int16_t x, int16_t y) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
int16_t point_x(int32_t p) { return wrap16(p); }
int16_t point_y(int32_t p) { return wrap16(static_cast<int32_t>(static_cast<uint32_t>(p) >> 16)); }

NetworkElement* find_element_by_key(int32_t value) {
    if (Network.first.key == value) return &Network.first;
    for (NetworkElement* e = Network.first.next; e && e != &Network.first; e = e->next)
        if (e->key == value) return e;
    return nullptr;
}

NetworkElement* find_element_by_number_indexed(int32_t number) { return indexed_by_number(number); }

int element_number_exists(int32_t number) { return find_element_by_number(number) ? 1 : 0; }

int number_in_chain(int32_t number, const NetworkElement* first, int16_t count) {
    const NetworkElement* e = first;
    for (int i = 0; i < count && e; ++i, e = e->next)
        if (e->number == number) return 1;
    return 0;
}

void follow_connection(int32_t a, int32_t b, int32_t* out_number, int32_t* out_leg) {
    int32_t number = -1, leg = -1;
    const NetworkElement* target = b > 0 ? find_element(b, 0) : nullptr;
    if (target && target->kind != 11) {
        number = b;
        for (int i = 0; i < 4; ++i)
            if (target->links[i] == a) {
                leg = i + 1;
                break;
            }
    } else if (target) {
        // Walk the chain of lines. A chain that ends open (or at a number that names nothing)
        // answers its last line; the walk is bounded so that a ring of lines cannot hold it.
        int32_t previous = a;
        const NetworkElement* line = target;
        for (int steps = 0; steps <= Network.ElementCount; ++steps) {
            int32_t onward = -1;
            for (int32_t link : line->links)
                if (link > 0 && link != previous) {
                    onward = link;
                    break;
                }
            const NetworkElement* reached = onward > 0 ? find_element(onward, 0) : nullptr;
            if (!reached) break;
            if (reached->kind != 11) {
                number = reached->number;
                for (int i = 0; i < 4; ++i)
                    if (reached->links[i] == line->number) {
                        leg = i + 1;
                        break;
                    }
                // A null line tells the code after the loop that the chain reached an element;
                // otherwise the last line becomes the answer.
                line = nullptr;
                break;
            }
            previous = line->number;
            line = reached;
        }
        if (line) number = line->number;
    }
    if (out_number) *out_number = number;
    if (out_leg) *out_leg = leg;
}

// A link above 10000 is followed, and gives 1 if the walk ends at b itself or at a number above
// 9000. A b that names nothing comes back as -1 and gives 0.
int is_open_end_number(int32_t a, int32_t b) {
    if (b == 0) return 1;
    if (b > 10000) {
        int32_t reached = -1, leg = -1;
        follow_connection(a, b, &reached, &leg);
        return (reached == b || reached > 9000) ? 1 : 0;
    }
    return 0;
}

// Zero and negative links are markers, not numbers, and pass unchanged. A tee offset of 3 turns
// 9999 into 9996.
int32_t element_number_offset(int32_t n, int32_t branch_offset, int32_t tee_offset, int32_t line_offset,
                              int32_t text_offset) {
    if (branch_offset + tee_offset + line_offset + text_offset == 0 || n <= 0) return n;
    if (n < 9000) return n + branch_offset;
    if (n <= 9999) return n - tee_offset;   // tees are counted downward
    if (n <= 14999) return n + line_offset;
    return n + text_offset;
}

NetworkElement* relink_neighbour(int32_t new_number, int32_t old_number, int32_t link) {
    NetworkElement* e = find_element(link, 0);
    if (!e) return nullptr;
    for (int32_t& l : e->links)
        if (l == old_number) l = new_number;
    return e;
}

// The result 1 says that the link lies in the line range, even if the line is missing or the
// destination null; move_connected_ends moves the link on that answer.
int relink_line_end(int32_t old_number, int32_t link, const NetworkElement* destination) {
    if (link < 10001 || link > 14999) return 0;
    if (NetworkElement* line = find_element(link, 0); line && destination)
        for (int32_t& l : line->links)
            if (l == old_number) l = destination->number;
    return 1;
}

// Just the legs joined to lines move, each to the same leg position of the destination; links
// straight to other elements stay with the source.
void move_connected_ends(NetworkElement* source, NetworkElement* destination) {
    if (!source || !destination) return;
    for (int i = 0; i < 4; ++i) {
        int32_t link = source->links[i];
        if (relink_line_end(source->number, link, destination) == 1) {
            destination->links[i] = link;
            shift_line(link, *source, *destination);
            source->links[i] = 0;
        }
    }
}

int32_t offset_point_by_difference(int32_t a, int32_t b, int32_t c) {
    int16_t x = wrap16(point_x(c) + (point_x(b) - point_x(a)));
    int16_t y = wrap16(point_y(c) + (point_y(b) - point_y(a)));
    return pack_point(x, y);
}

void shift_line(int32_t line_number, const NetworkElement& source, const NetworkElement& destination) {
    const int16_t sx = source.x, sy = source.y, dx = destination.x, dy = destination.y;
    NetworkElement* line = find_element(line_number, 0);
    // The moved flag keeps a line joined to two moved elements from being shifted twice. It stays
    // set afterwards, so it must be cleared before a later move.
    if (!line || line->moved != 0) return;
    line->x = wrap16(line->x + (dx - sx));
    line->y = wrap16(line->y + (dy - sy));
    line->end_points[0] = offset_point_by_difference(pack_point(sx, sy), pack_point(dx, dy), line->end_points[0]);
    line->moved = 1;
}

void clear_dangling_links() {
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        for (int32_t& l : e->links)
            if (l > 0 && !element_number_exists(l)) l = 0;
}

void drop_text_links(NetworkElement* e) {
    if (!e || e->kind > 7) return;
    for (int32_t& l : e->links)
        if (l > 15000) l = 0;
}

// The limits are inclusive: an element at (100,100) takes the point (150,145) but not (151,100).
// The test covers the first count elements, so new ones at the tail can be left out.
int position_taken(int32_t x, int32_t y, int16_t count) {
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < count && e; ++i, e = e->next) {
        int32_t ddx = e->x - x, ddy = e->y - y;
        if (ddx >= -50 && ddx <= 50 && ddy >= -45 && ddy <= 45) return 1;
    }
    return 0;
}

// The rectangle can grow but not shrink, so it needs suitable starting bounds before the first
// element. The maximum takes in the element's whole box.
void extend_merge_bounds(NetworkElement* e) {
    if (!e) return;
    MergeRect& r = Network.MergeRectangle;
    e->selection_mark() = 1.0;
    if (e->x < r.min_x) {
        r.min_x = e->x;
        r.min_x_long = e->x;
    }
    if (e->y < r.min_y) {
        r.min_y = e->y;
        r.min_y_long = e->y;
    }
    if (e->x + 50 > r.max_x) r.max_x = wrap16(e->x + 50);
    if (e->y + 45 > r.max_y) r.max_y = wrap16(e->y + 45);
}

char* duplicate_text(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Destination pointers are overwritten without being freed, so the destination must not own texts
// of its own yet.
void copy_element_texts(const NetworkElement* source, NetworkElement* destination) {
    if (!source || !destination) return;
    // The destination is a fresh byte copy whose pointers still name the source's texts.
    for (size_t i = 0; i < std::size(source->texts); ++i) destination->texts[i] = duplicate_text(source->texts[i]);
}

// Counts in base 26, with a zero first digit left out: 9999 is A, 9974 is Z and 9973 is BA. Below
// 9324 an A goes in front and a zero first digit shows as 0: 9323 is A0A and 9297 is ABA. The
// number must lie in 9000-9999.
void tee_label(int32_t n, char* out) {
    const bool short_form = n >= 9324;
    const int32_t v = short_form ? 9999 - n : 9323 - n;
    const int32_t q = v / 26, r = v % 26;
    const char cq = static_cast<char>('A' + q), cr = static_cast<char>('A' + r);
    if (short_form) {
        if (q == 0) std::snprintf(out, 8, " %c ", cr);
        else std::snprintf(out, 8, " %c%c ", cq, cr);
    } else {
        if (q == 0) std::snprintf(out, 8, " A0%c ", cr);
        else std::snprintf(out, 8, " A%c%c ", cq, cr);
    }
}

// The label already has a blank at each end, so the tee format adds none. The longest branch text,
// with a number of 11 characters, fills the 20 bytes including its terminator.
void item_description(int32_t n, char* out) {
    if (n <= 8999) {
        std::snprintf(out, 20, "Branch %d ", n);
    } else if (n <= 9999) {
        char label[8];
        tee_label(n, label);
        std::snprintf(out, 20, "Tee%s", label);
    } else if (n <= 14999) {
        std::snprintf(out, 20, "a line ");
    } else {
        std::snprintf(out, 20, "item ");
    }
}
