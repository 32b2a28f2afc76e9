// The branch-file cache's own structures, shared by its files: the entries, the levels of the
// network's working-file slots, and the indexes that find them (branch_cache_entries.cpp); the
// records the entries keep (branch_cache_records.cpp); the moves of whole copies
// (branch_cache_moves.cpp). What the rest of the program sees is branch_cache.h.
#pragma once
#include "model/file_state.h"
#include "model/packed_record.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace branch_cache_detail {


// A branch's six description texts as an entry keeps them: the block as far as its last byte that
// is not zero, the rest being zeros (most of a block is the long description's unused room, and a
// network of thousands of named branches kept a whole block for each). Entries that hold the same
// texts share one (the copies of a branch the solver keeps, often every branch of a network): a
// block per entry made the cache hundreds of kilobytes larger and each load and store move a cold
// one.
struct SharedDescription {
    uint32_t users = 0;
    uint32_t length = 0;   // the bytes held
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
};

void release_description(SharedDescription*& d);

// A record of the cache, packed: shared by every entry that holds the same values, and written
// over in place only while a single entry holds it. Its users are the entries that hold it and
// the list's loaded-from places.
using KeptRecord = packed::Record;

void release_kept(std::vector<KeptRecord*>& records);

struct Level;

// A named entry's name. Nearly every entry is a branch's working file, named by its number and
// copy, and holds no room for one (a cache of a large network holds ten thousand entries).
class EntryName {
public:
    EntryName& operator=(const std::string& text) {
        if (text.empty()) text_.reset();
        else if (text_) *text_ = text;
        else text_ = std::make_unique<std::string>(text);
        return *this;
    }
    void clear() { text_.reset(); }
    const std::string& str() const {
        static const std::string none;
        return text_ ? *text_ : none;
    }
    operator const std::string&() const { return str(); }

private:
    std::unique_ptr<std::string> text_;
};

struct BranchCacheEntry {
    int32_t key = 0;
    int32_t number = 0;   // above 0: the working file of branch `number`, copy `copy`
    // While the entry lies in a level (a working-file slot), the level holds its copy (copy_of):
    // a whole level then moves to another copy without a write to each of its entries. This one
    // keeps it while the entry is out of its level.
    int32_t copy = 0;
    // Its level's `renumbered` when the stamp was given (a slot's stamp may wait for its level's
    // renumbering: stamp_of).
    uint32_t epoch = 0;
    EntryName name;       // any other file: its name
    uint64_t stamp = 0;   // larger is newer
    Level* level = nullptr;   // the level of a slot, null for a named entry or one out of the cache
    SharedDescription* description = nullptr;   // null: every text empty
    // The branch's records, head first, unlinked. A record is shared with every other entry that
    // holds the same values (KeptRecord::users counts them): the solver keeps trial copies of every
    // branch, and most of a copy's records are those of the copy it was made from.
    std::vector<KeptRecord*> records;
    // Whether the head's fluid file names a gas family, found when it is stored: its texts were
    // read (ended, upper-cased, a damaged extended name replaced) just before, and only a store
    // writes them.
    bool names_family : 1 = false;
    uint32_t level_pos : 31 = 0;   // in the slots of its level
    float settings16[4] = {};
    float settings_f[3] = {};
    BranchCacheEntry() = default;
    BranchCacheEntry(const BranchCacheEntry&) = delete;
    ~BranchCacheEntry() {
        release_kept(records);
        release_description(description);
    }
};

using EntryList = std::list<BranchCacheEntry>;
using Entry = EntryList::iterator;

constexpr uint32_t kNoSlot = UINT32_MAX;

struct LevelSlot {
    Entry entry;
    // Its neighbours in stamp order, slot numbers: the newer and the older one, or the other way
    // round in a level turned round.
    uint32_t link[2] = {kNoSlot, kNoSlot};
};

struct PlacedEntry {
    int32_t place;
    Entry entry;
};

// The network slots' places by window number, in pages of 256 numbers made as numbers are used.
// A network's numbers lie in a few runs (branches from 1, tees and the working slots from their
// own bases): one table up to the highest number took a quarter of a megabyte for a network of
// three branches as well as for one of thousands.
class OwnSlotTable {
public:
    using Places = std::vector<PlacedEntry>;
    const Places* find(size_t n) const {
        const size_t page = n >> kPageBits;
        return page < pages_.size() && pages_[page] ? &(*pages_[page])[n & kPageMask] : nullptr;
    }
    Places* find(size_t n) { return const_cast<Places*>(std::as_const(*this).find(n)); }
    Places& make(size_t n) {
        const size_t page = n >> kPageBits;
        if (page >= pages_.size()) pages_.resize(page + 1);
        if (!pages_[page]) pages_[page] = std::make_unique<Page>();
        return (*pages_[page])[n & kPageMask];
    }
    void clear() { pages_.clear(); }

private:
    static constexpr size_t kPageBits = 8;
    static constexpr size_t kPageMask = (size_t{1} << kPageBits) - 1;
    using Page = std::array<Places, size_t{1} << kPageBits>;
    std::vector<std::unique_ptr<Page>> pages_;
};

// The slots of one copy of one key: the solver drops and moves whole copy levels, and its tee
// searches nest hundreds of levels deep, each moved onto the one below when its search ends. A
// level read for a move needs no look at its entries. The slots lie in no order, but are linked
// newest to oldest: a move takes the moved level's entries newest first, and sorting a level of
// thousands of entries by stamp on each move made the moves grow with the square of the network. A
// move makes each entry the newest in turn, which turns the order round and renumbers every stamp:
// the level is turned by a flag, and the new stamps are written only when a stamp's value is read
// (seldom: the order is the list's), not at each move.
struct Level {
    int32_t copy = 0;
    int32_t place = -1;   // the network's own levels: its place in own_levels; -1 for other keys'
    std::vector<LevelSlot> slots;
    uint32_t end[2] = {kNoSlot, kNoSlot};   // the newest and the oldest slot, as `link`
    bool turned = false;                    // link[0] and end[0] lead toward the newest, or if turned the oldest
    // Not 0: the epoch of a renumbering not yet written (the cache's, unique). The slots stamped
    // before it take the stamps from first_stamp on, oldest first, and those stamped since, their
    // epoch this one, keep theirs.
    uint32_t renumbered = 0;
    uint64_t first_stamp = 0;
    void clear() {
        slots.clear();
        end[0] = end[1] = kNoSlot;
        turned = false;
        renumbered = 0;
    }
};

// What names an entry: a working-file slot or a name.
struct CacheId {
    int32_t number = 0;   // above 0: slot (number, copy)
    int32_t copy = 0;
    std::string name;
};

// The highest copy kept as a slot. The solver's trial copies nest one level a junction its walk
// passes through, past the three digits of a working file's extension on a network of more than a
// thousand junctions: those copies are slots too, their names' extensions one digit longer, so
// that finding them compares no names.
constexpr int32_t kLastCopy = 32767;

// The place of each copy's own level (-1 for none), as far as copies have been placed: a table of
// every copy a slot may have would take 128 KB for every network.
class CopyPlaces {
public:
    int32_t operator[](size_t copy) const { return copy < places_.size() ? places_[copy] : -1; }
    void set(size_t copy, int32_t place) {
        if (copy >= places_.size()) places_.resize(std::max(copy + 1, 2 * places_.size()), -1);
        places_[copy] = place;
    }
    void clear() { places_.clear(); }

private:
    std::vector<int32_t> places_;
};

struct BranchCache {
    EntryList entries;
    // Entries dropped, kept with their records for the next new one: the solver makes and drops
    // trial copies of branches thousands of times in a solution.
    EntryList dropped;
    // The network's own levels (key 0) lie in places; a copy is found at the place it stands in
    // now, so that moving a level onto another copy moves no entry. Places of dropped levels are
    // taken again first, so that the places stay as few as the levels held at once.
    std::vector<std::unique_ptr<Level>> own_levels;
    std::vector<int32_t> free_places;
    CopyPlaces place_of_copy;
    // The network's own slots, found by number without hashing: the solver finds them hundreds
    // of thousands of times in a solution. A branch's copies lie side by side, each with the
    // place of its level, since a load looks down through the copies of one branch; a branch is
    // held in a few levels however many there are. The numbers are window numbers (up to about
    // 10,000). Other keys' slots and levels are hashed.
    OwnSlotTable own_slots;
    std::unordered_map<uint64_t, Entry> by_slot;
    std::map<std::pair<int32_t, std::string>, Entry> by_name;
    std::unordered_map<uint64_t, Level> levels;
    uint64_t next_stamp = 1;
    uint32_t epoch = 0;   // one more at each move of a level at once
    // The folder and instance number the slots' names are made with.
    bool scheme_set = false;
    std::string folder;
    int32_t instance = 0;
};

extern BranchCache* g_cache;   // set by the first use

BranchCache& made_cache();

// The cache is asked for millions of times in a solution: after the first, without a call.
inline BranchCache& cache() { return g_cache ? *g_cache : made_cache(); }

// The names "<folder>\B<instance:2><number:5>.<copy:3>" that stand for exactly one slot (a copy
// past 999 written in as many digits as it has).
inline bool slot_form(int32_t instance, int32_t number, int32_t copy) {
    return instance >= 0 && instance <= 99 && number >= 1 && number <= 99999 && copy >= 0 && copy <= kLastCopy;
}

std::string slot_name(const std::string& folder, int32_t instance, int32_t number, int32_t copy);

bool parse_slot_name(const BranchCache& c, const std::string& name, int32_t& number, int32_t& copy);

inline uint64_t level_key(int32_t key, int32_t copy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32) | static_cast<uint32_t>(copy);
}

// Whether a slot is one of the network's own, kept in own_slots.
inline bool own_slot_form(int32_t key, int32_t number, int32_t copy) {
    return key == 0 && number > 0 && number <= 99999 && copy >= 0 && copy <= kLastCopy;
}

// ---- a level's list of slots, newest to oldest ----

inline uint32_t& newer_of(Level& l, uint32_t i) { return l.slots[i].link[l.turned ? 1 : 0]; }
inline uint32_t& older_of(Level& l, uint32_t i) { return l.slots[i].link[l.turned ? 0 : 1]; }
inline uint32_t& newest_of(Level& l) { return l.end[l.turned ? 1 : 0]; }
inline uint32_t& oldest_of(Level& l) { return l.end[l.turned ? 0 : 1]; }

void write_renumbering(Level& l);

// The level's stamps as they are, for a reader of their values.
inline void settle(Level& l) {
    if (l.renumbered) write_renumbering(l);
}

inline void unlink_slot(Level& l, uint32_t i) {
    const uint32_t newer = newer_of(l, i), older = older_of(l, i);
    if (newer == kNoSlot) newest_of(l) = older;
    else older_of(l, newer) = older;
    if (older == kNoSlot) oldest_of(l) = newer;
    else newer_of(l, older) = newer;
}

// Slot i linked in at the newest end of the list (newest true) or at the oldest: `in` is the link
// that leads toward that end, which a turned level holds in its other link.
inline void link_at_end(Level& l, uint32_t i, bool newest) {
    const int in = (newest != l.turned) ? 0 : 1;
    uint32_t& end = l.end[in];
    l.slots[i].link[in] = kNoSlot;
    l.slots[i].link[1 - in] = end;
    if (end == kNoSlot) l.end[1 - in] = i;
    else l.slots[end].link[in] = i;
    end = i;
}
inline void link_newest(Level& l, uint32_t i) { link_at_end(l, i, true); }
inline void link_oldest(Level& l, uint32_t i) { link_at_end(l, i, false); }

// Slot i into the settled level's list where its stamp puts it, looked for from the newest end.
void link_in_order(Level& l, uint32_t i);

// An entry's copy (its level's while it lies in one) and stamp.
inline int32_t copy_of(const BranchCacheEntry& e) { return e.level ? e.level->copy : e.copy; }
inline uint64_t stamp_of(BranchCacheEntry& e) {
    if (e.level) settle(*e.level);
    return e.stamp;
}

// The entry becomes the newest of all.
inline void set_newest_stamp(BranchCacheEntry& e, uint64_t stamp) {
    e.stamp = stamp;
    if (Level* l = e.level) {
        const auto i = static_cast<uint32_t>(e.level_pos);
        e.epoch = l->renumbered;
        if (newest_of(*l) != i) {
            unlink_slot(*l, i);
            link_newest(*l, i);
        }
    }
}

// The network's own level of a copy (0 to kLastCopy); null when it holds nothing.
inline Level* own_level(BranchCache& c, int32_t copy) {
    const int32_t place = c.place_of_copy[static_cast<size_t>(copy)];
    return place < 0 ? nullptr : c.own_levels[static_cast<size_t>(place)].get();
}

Level& made_own_level(BranchCache& c, int32_t copy);

// Room for this many slots a level keeps however few it holds: the small levels of the tee
// searches come and go thousands of times, and need not find new room each time.
constexpr size_t kKeptLevelRoom = 64;

// A level's room given back but for what it holds and as much again: a level grown to thousands of
// slots by one search and then emptied, or dropped and its place taken by a small one, held that
// room to the end of the run (at 3000 branches, ten times as many slots as entries).
void trim_level_room(Level& l);
// Trimmed when it holds a quarter of its room or less, so that a level that grows and shrinks
// around one size is not moved at every step.
inline void fit_level_room(Level& l) {
    if (l.slots.capacity() > kKeptLevelRoom && 4 * l.slots.size() <= l.slots.capacity()) trim_level_room(l);
}

// A level that holds nothing any longer gives its place back.
void drop_own_level(BranchCache& c, Level& l);

// The entry a branch holds at a level's place; entries.end() when there is none.
inline Entry held_at_place(const BranchCache& c, int32_t number, int32_t place) {
    if (const OwnSlotTable::Places* places = c.own_slots.find(static_cast<size_t>(number)))
        for (const PlacedEntry& p : *places)
            if (p.place == place) return p.entry;
    return const_cast<BranchCache&>(c).entries.end();
}

// The entry of a network slot (own_slot_form); entries.end() when there is none.
inline Entry own_slot_entry(BranchCache& c, int32_t number, int32_t copy) {
    const int32_t place = c.place_of_copy[static_cast<size_t>(copy)];
    return place < 0 ? c.entries.end() : held_at_place(c, number, place);
}

void hold_at_place(BranchCache& c, int32_t number, int32_t place, Entry e);

void release_place(BranchCache& c, int32_t number, int32_t place);

// The highest copy below `below` of a network slot's branch that is held, or entries.end().
Entry highest_own_copy_below(BranchCache& c, int32_t number, int32_t below);

// The entry enters a level with the stamp it keeps, not yet linked; its slot number.
inline uint32_t add_slot(Level& l, Entry e) {
    const auto i = static_cast<uint32_t>(l.slots.size());
    e->level = &l;
    e->level_pos = i;
    e->epoch = l.renumbered;
    l.slots.push_back({e, {kNoSlot, kNoSlot}});
    return i;
}

// An entry enters a level most often as the newest of all (a new one, or one moved by itself);
// when the cache is indexed again, where its stamp puts it.
inline void enter_level(Level& l, Entry e) {
    const uint32_t i = add_slot(l, e);
    if (e->stamp + 1 == cache().next_stamp) {
        link_newest(l, i);
    } else {
        settle(l);
        link_in_order(l, i);
    }
}

// The entry leaves its level, keeping its copy and stamp: the level's last slot takes its place.
inline void leave_level(Entry e) {
    Level& l = *e->level;
    const auto i = static_cast<uint32_t>(e->level_pos);
    settle(l);
    e->copy = l.copy;
    unlink_slot(l, i);
    const auto last = static_cast<uint32_t>(l.slots.size() - 1);
    if (i != last) {
        l.slots[i] = l.slots[last];
        l.slots[i].entry->level_pos = i;
        const uint32_t newer = newer_of(l, i), older = older_of(l, i);
        if (newer == kNoSlot) newest_of(l) = i;
        else older_of(l, newer) = i;
        if (older == kNoSlot) oldest_of(l) = i;
        else newer_of(l, older) = i;
    }
    l.slots.pop_back();
    e->level = nullptr;
    fit_level_room(l);
}

void index_other_entry(BranchCache& c, Entry e);
void unindex_other_entry(BranchCache& c, Entry e);
// Entries are indexed and unindexed for every branch a trial stores: the network's own slots in
// line, the others out of line. An entry is indexed with the copy and stamp it keeps.
inline void index_entry(BranchCache& c, Entry e) {
    if (e->number > 0 && own_slot_form(e->key, e->number, e->copy)) {
        Level& l = made_own_level(c, e->copy);
        hold_at_place(c, e->number, l.place, e);
        enter_level(l, e);
    } else {
        index_other_entry(c, e);
    }
}

inline void unindex_entry(BranchCache& c, Entry e) {
    if (e->level && e->level->place >= 0) {
        Level& l = *e->level;
        release_place(c, e->number, l.place);
        leave_level(e);
        if (l.slots.empty()) drop_own_level(c, l);
    } else {
        unindex_other_entry(c, e);
    }
}


// Every index emptied; the entries keep their copies and stamps.
void clear_indexes(BranchCache& c);

// The working folder or instance number changed: entries made before keep the names they were
// made with, and names of the new form become slots.
void resync_scheme();

// Asked on every load and store: the unchanged scheme is seen without a call.
inline void sync_scheme() {
    const BranchCache& c = cache();
    if (c.scheme_set && c.instance == BranchFiles.InstanceNumber && c.folder == BranchFiles.working_folder) return;
    resync_scheme();
}

CacheId id_of_name(const std::string& name);

inline CacheId slot_id(int32_t number, int32_t copy) {
    CacheId id;
    id.number = number;
    id.copy = copy;
    return id;
}

std::string name_of(const CacheId& id);

std::string entry_name(const BranchCacheEntry& e);

// The entry of an id (after sync_scheme); entries().end() when there is none.
Entry find_other_id(const CacheId& id, int32_t key);

// The network's own slots, asked for hundreds of thousands of times in a solution, in line; the
// others out of line.
inline Entry find_id(const CacheId& id, int32_t key) {
    if (id.number > 0 && own_slot_form(key, id.number, id.copy)) return own_slot_entry(cache(), id.number, id.copy);
    return find_other_id(id, key);
}

Entry find_entry(const std::string& name, int32_t key);

inline bool found(Entry e) { return e != cache().entries.end(); }

// The entry goes from the cache; its node is kept for a new entry, and the records no other entry
// holds go to the spare records, their texts released as destroying them would.
void erase_entry(Entry e);

// An entry out of every index leaves the cache.
void discard_entry(Entry e);

// A new entry, newest of all. Its records are written by the store that always follows.
Entry new_entry(const CacheId& id, int32_t key);

inline void make_newest(Entry e) { set_newest_stamp(*e, cache().next_stamp++); }

// The entries of a key, newest first.
std::vector<Entry> entries_of_key(int32_t key);

// The id the next backup copy goes under: the name's extension plus one.
CacheId next_backup_id(const CacheId& id);

// ---- the entries' records (branch_cache_records.cpp) ----

// The current branch into an entry, its records shared with the copies that hold the same values.
// With family_set the gas family's value is already in the head; with as_kept the list's records
// after its head are those it was last loaded from or stored into, untouched since.
void store_current_into(Entry entry, bool family_set = false, bool as_kept = false);
// An entry into the current branch (append 0), its records reused, or appended after it.
void load_entry(int append, Entry it);

}  // namespace branch_cache_detail
