// The branch-file cache's entries and their indexes: the network's own working-file slots found
// by number in levels of copies, the other keys' slots and the named entries hashed.
#include "model/branch_cache_entries.h"

#include "model/branch_cache.h"

#include <algorithm>
#include <cstdio>

namespace branch_cache_detail {

// Turns a file's name into an id, finds or makes the entry under it, and keeps the indexes in step
// as entries come and go. Names are parsed against the folder and instance held in the cache, so
// the scheme is synced before an id is made from a name. An entry is reached through its branch's
// places, the slot hash or the name map, while its level keeps it linked in stamp order. Dropped
// entries and emptied levels wait to be used again.
BranchCache* g_cache = nullptr;

BranchCache& made_cache() {
    static BranchCache c;
    g_cache = &c;
    return c;
}

// Key 1, number 3, copy 2 gives 2^32 + 3 * 32768 + 2. A copy above kLastCopy would run into the
// number's bits.
uint64_t slot_key(int32_t key, int32_t number, int32_t copy) {
    // The number (up to 99999) in 17 bits above the copy's 15.
    return (static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32) | (static_cast<uint64_t>(number) << 15) |
           static_cast<uint64_t>(copy);
}
std::string slot_name(const std::string& folder, int32_t instance, int32_t number, int32_t copy) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\\B%02d%05d.%03d", instance, number, copy);
    return folder + buf;
}

// The caller makes sure that s reaches at + count; on failure out may hold the digits read so far.
bool digits(const std::string& s, size_t at, size_t count, int32_t& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
bool parse_slot_name(const BranchCache& c, const std::string& name, int32_t& number, int32_t& copy) {
    const std::string& f = c.folder;
    // The 13 are the backslash, the B, two instance digits, five number digits, the dot and at
    // least three copy digits.
    if (c.instance < 0 || c.instance > 99 || name.size() < f.size() + 13) return false;
    // Three digits, or more without a leading zero: only the name a slot is written under.
    const size_t copy_digits = name.size() - (f.size() + 10);
    // Copy 123 is written ".123", so ".0123" must stay a plain name, or two names would reach one
    // slot.
    if (copy_digits > 5 || (copy_digits > 3 && name[f.size() + 10] == '0')) return false;
    if (name.compare(0, f.size(), f) != 0 || name[f.size()] != '\\' || name[f.size() + 1] != 'B' ||
        name[f.size() + 9] != '.')
        return false;
    int32_t instance = 0;
    if (!digits(name, f.size() + 2, 2, instance) || instance != c.instance) return false;
    if (!digits(name, f.size() + 4, 5, number) || number < 1) return false;
    return digits(name, f.size() + 10, copy_digits, copy) && copy <= kLastCopy;
}
__attribute__((noinline)) void write_renumbering(Level& l) {
    uint64_t stamp = l.first_stamp;
    // With first_stamp 50 and three slots, the newest stamped since the move, the two older get 50
    // and 51 and the newest keeps its own.
    for (uint32_t i = oldest_of(l); i != kNoSlot; i = newer_of(l, i))
        if (BranchCacheEntry& e = *l.slots[i].entry; e.epoch != l.renumbered) e.stamp = stamp++;
    l.renumbered = 0;
}
void link_in_order(Level& l, uint32_t i) {
    const uint64_t stamp = l.slots[i].entry->stamp;
    // Slot i is not linked yet, so the walk cannot meet it. With stamps 9, 6, 2 in the list, a 7
    // stops at 6 and goes between 9 and 6.
    uint32_t older = newest_of(l);
    while (older != kNoSlot && l.slots[older].entry->stamp > stamp) older = older_of(l, older);
    // This test comes first because in an empty level both sides are kNoSlot, and link_newest then
    // sets both ends.
    if (older == newest_of(l)) return link_newest(l, i);
    if (older == kNoSlot) return link_oldest(l, i);
    const uint32_t newer = newer_of(l, older);
    older_of(l, i) = older;
    newer_of(l, i) = newer;
    newer_of(l, older) = i;
    older_of(l, newer) = i;
}
__attribute__((noinline)) Level& made_own_level(BranchCache& c, int32_t copy) {
    if (Level* l = own_level(c, copy)) return *l;
    int32_t place;
    if (!c.free_places.empty()) {
        place = c.free_places.back();
        c.free_places.pop_back();
    } else {
        place = static_cast<int32_t>(c.own_levels.size());
        // Each level is allocated by itself, so the pointers entries hold to their level stay good
        // when this vector grows.
        c.own_levels.push_back(std::make_unique<Level>());
    }
    Level& l = *c.own_levels[static_cast<size_t>(place)];
    l.copy = copy;
    l.place = place;
    l.clear();
    c.place_of_copy.set(static_cast<size_t>(copy), place);
    return l;
}
__attribute__((noinline)) void trim_level_room(Level& l) {
    std::vector<LevelSlot> smaller;
    // Clearing a vector keeps its capacity, so the slots move to a new one: 100 slots get room for
    // 200, and 10 get room for 64. Slot numbers do not change, so links and level_pos still hold.
    smaller.reserve(std::max(kKeptLevelRoom, 2 * l.slots.size()));
    smaller.assign(l.slots.begin(), l.slots.end());
    l.slots.swap(smaller);
}
// The level must already be empty, since clearing it does not reset its entries' level pointers.
// The object stays in own_levels, so the other places keep their numbers.
void drop_own_level(BranchCache& c, Level& l) {
    c.place_of_copy.set(static_cast<size_t>(l.copy), -1);
    l.clear();
    fit_level_room(l);
    c.free_places.push_back(l.place);
}
void hold_at_place(BranchCache& c, int32_t number, int32_t place, Entry e) {
    std::vector<PlacedEntry>& places = c.own_slots.make(static_cast<size_t>(number));
    // A branch has at most one entry at a place; a second would leave lookups returning whichever
    // came first.
    for (PlacedEntry& p : places)
        if (p.place == place) {
            p.entry = e;
            return;
        }
    places.push_back({place, e});
}
void release_place(BranchCache& c, int32_t number, int32_t place) {
    std::vector<PlacedEntry>& places = c.own_slots.make(static_cast<size_t>(number));
    for (PlacedEntry& p : places)
        if (p.place == place) {
            // The last element fills the gap; the order of a branch's places carries no meaning.
            p = places.back();
            places.pop_back();
            return;
        }
}
Entry highest_own_copy_below(BranchCache& c, int32_t number, int32_t below) {
    Entry best = c.entries.end();
    const OwnSlotTable::Places* places = c.own_slots.find(static_cast<size_t>(number));
    if (!places) return best;
    int32_t best_copy = -1;
    for (const PlacedEntry& p : *places) {
        // The copy is read from the level, because the entry's own field may be out of date while
        // it lies in one. With copies 0, 2 and 5 held, below 5 finds 2, and below 0 finds none.
        const int32_t v = c.own_levels[static_cast<size_t>(p.place)]->copy;
        if (v < below && v > best_copy) {
            best_copy = v;
            best = p.entry;
        }
    }
    return best;
}
__attribute__((noinline)) void index_other_entry(BranchCache& c, Entry e) {
    if (e->number > 0) {
        c.by_slot[slot_key(e->key, e->number, e->copy)] = e;
        // References into an unordered_map survive rehashing, so entries can point at this level.
        // Its place stays -1, by which unindex_entry tells it from the network's own levels.
        Level& l = c.levels[level_key(e->key, e->copy)];
        l.copy = e->copy;
        enter_level(l, e);
    } else {
        c.by_name[{e->key, e->name}] = e;
    }
}
__attribute__((noinline)) void unindex_other_entry(BranchCache& c, Entry e) {
    if (e->number > 0) {
        // Leaving the level writes its copy back into the entry, and the key erased next is made
        // from that copy.
        leave_level(e);
        c.by_slot.erase(slot_key(e->key, e->number, e->copy));
    } else {
        c.by_name.erase({e->key, e->name});
    }
}
void clear_indexes(BranchCache& c) {
    // Waiting stamps are written while the levels' lists still exist; afterwards their order could
    // not be recovered.
    for (const auto& l : c.own_levels) settle(*l);
    for (auto& [k, l] : c.levels) settle(l);
    for (BranchCacheEntry& e : c.entries)
        if (e.level) {
            e.copy = e.level->copy;
            e.level = nullptr;
        }
    c.own_slots.clear();
    c.by_slot.clear();
    c.by_name.clear();
    c.own_levels.clear();
    c.free_places.clear();
    c.place_of_copy.clear();
    c.levels.clear();
}
__attribute__((noinline)) void resync_scheme() {
    BranchCache& c = cache();
    if (c.scheme_set && c.instance == BranchFiles.InstanceNumber && c.folder == BranchFiles.working_folder) return;
    std::vector<Entry> all;
    for (Entry e = c.entries.begin(); e != c.entries.end(); ++e) all.push_back(e);
    clear_indexes(c);
    // Indexed oldest first, so that each enters its level as the newest.
    std::sort(all.begin(), all.end(), [](Entry a, Entry b) { return a->stamp < b->stamp; });
    for (Entry e : all)
        if (e->number > 0) {
            // The cache still holds the old folder and instance here, so each slot gets the name
            // it was stored under before the new scheme is set.
            e->name = slot_name(c.folder, c.instance, e->number, e->copy);
            e->number = 0;
            e->copy = 0;
        }
    c.scheme_set = true;
    c.folder = BranchFiles.working_folder;
    c.instance = BranchFiles.InstanceNumber;
    for (Entry e : all) {
        int32_t number = 0, copy = 0;
        if (parse_slot_name(c, e->name, number, copy)) {
            e->number = number;
            e->copy = copy;
            e->name.clear();
        }
        index_entry(c, e);
    }
}
CacheId id_of_name(const std::string& name) {
    sync_scheme();
    CacheId id;
    // A failed parse may leave number and copy partly filled, so both are reset for a named id.
    if (!parse_slot_name(cache(), name, id.number, id.copy)) {
        id.number = 0;
        id.copy = 0;
        id.name = name;
    }
    return id;
}
std::string name_of(const CacheId& id) {
    if (id.number <= 0) return id.name;
    const BranchCache& c = cache();
    return slot_name(c.folder, c.instance, id.number, id.copy);
}
std::string entry_name(const BranchCacheEntry& e) {
    if (e.number <= 0) return e.name.str();
    const BranchCache& c = cache();
    return slot_name(c.folder, c.instance, e.number, copy_of(e));
}
__attribute__((noinline)) Entry find_other_id(const CacheId& id, int32_t key) {
    BranchCache& c = cache();
    if (id.number > 0) {
        auto it = c.by_slot.find(slot_key(key, id.number, id.copy));
        return it == c.by_slot.end() ? c.entries.end() : it->second;
    }
    auto it = c.by_name.find({key, id.name});
    return it == c.by_name.end() ? c.entries.end() : it->second;
}
Entry find_entry(const std::string& name, int32_t key) { return find_id(id_of_name(name), key); }
void erase_entry(Entry e) {
    // Unindexing comes first: it needs the entry's name and level, and discard_entry clears the
    // name.
    unindex_entry(cache(), e);
    discard_entry(e);
}
void discard_entry(Entry e) {
    BranchCache& c = cache();
    release_kept(e->records);
    e->name.clear();
    // Splicing moves the node without allocating, and the iterator stays valid, now in the dropped
    // list.
    c.dropped.splice(c.dropped.begin(), c.entries, e);
}
// The caller has found no entry under this id and key; a second would take over the index and
// leave the first unreachable.
Entry new_entry(const CacheId& id, int32_t key) {
    BranchCache& c = cache();
    if (c.dropped.empty()) c.entries.emplace_front();
    else c.entries.splice(c.entries.begin(), c.dropped, c.dropped.begin());
    Entry e = c.entries.begin();
    e->key = key;
    e->number = id.number;
    e->copy = id.copy;
    e->name = id.number > 0 ? std::string() : id.name;
    // The stamp is set before indexing, so that enter_level sees it is the latest given and links
    // the slot as newest without a search.
    e->stamp = c.next_stamp++;
    index_entry(c, e);
    return e;
}
CacheId next_backup_id(const CacheId& id) {
    // Copy 32766 goes to slot 32767; from 32767 the name ends in ".32768", which does not parse as
    // a slot and becomes a named entry.
    if (id.number > 0 && id.copy + 1 <= kLastCopy) return slot_id(id.number, id.copy + 1);
    return id_of_name(next_backup_name(name_of(id)));
}

// The entries of a key, newest first.
std::vector<Entry> entries_of_key(int32_t key) {
    std::vector<Entry> out;
    BranchCache& c = cache();
    for (Entry e = c.entries.begin(); e != c.entries.end(); ++e)
        if (e->key == key) out.push_back(e);
    // The list's own order will not do, since make_newest changes stamps without moving nodes.
    // stamp_of also writes any waiting renumbering before the values are compared.
    std::sort(out.begin(), out.end(), [](Entry a, Entry b) { return stamp_of(*a) > stamp_of(*b); });
    return out;
}

}  // namespace branch_cache_detail
