// The branch-file cache and the moves of branches between the current-branch list and their
// working files.
//
// The cache is kept by its key: a branch's working file by (key, branch number, copy), any other
// file by (key, name). Working-file names are made only where a name is asked for; the solver's
// loads and stores of branch copies find their entries without one. Entries are ordered newest
// first by a stamp, as the names list them.
#include "model/branch_cache.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/packed_record.h"
#include "model/params.h"
#include "model/record_copy.h"
#include "model/seams.h"
#include "model/settings.h"

#include "platform/winfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <new>
#include <optional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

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

BranchCache* g_cache = nullptr;   // set by the first use

BranchCache& made_cache() {
    static BranchCache c;
    g_cache = &c;
    return c;
}

// The cache is asked for millions of times in a solution: after the first, without a call.
inline BranchCache& cache() { return g_cache ? *g_cache : made_cache(); }

uint64_t slot_key(int32_t key, int32_t number, int32_t copy) {
    // The number (up to 99999) in 17 bits above the copy's 15.
    return (static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32) | (static_cast<uint64_t>(number) << 15) |
           static_cast<uint64_t>(copy);
}

// The names "<folder>\B<instance:2><number:5>.<copy:3>" that stand for exactly one slot (a copy
// past 999 written in as many digits as it has).
bool slot_form(int32_t instance, int32_t number, int32_t copy) {
    return instance >= 0 && instance <= 99 && number >= 1 && number <= 99999 && copy >= 0 && copy <= kLastCopy;
}

std::string slot_name(const std::string& folder, int32_t instance, int32_t number, int32_t copy) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\\B%02d%05d.%03d", instance, number, copy);
    return folder + buf;
}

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
    if (c.instance < 0 || c.instance > 99 || name.size() < f.size() + 13) return false;
    // Three digits, or more without a leading zero: only the name a slot is written under.
    const size_t copy_digits = name.size() - (f.size() + 10);
    if (copy_digits > 5 || (copy_digits > 3 && name[f.size() + 10] == '0')) return false;
    if (name.compare(0, f.size(), f) != 0 || name[f.size()] != '\\' || name[f.size() + 1] != 'B' ||
        name[f.size() + 9] != '.')
        return false;
    int32_t instance = 0;
    if (!digits(name, f.size() + 2, 2, instance) || instance != c.instance) return false;
    if (!digits(name, f.size() + 4, 5, number) || number < 1) return false;
    return digits(name, f.size() + 10, copy_digits, copy) && copy <= kLastCopy;
}

uint64_t level_key(int32_t key, int32_t copy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32) | static_cast<uint32_t>(copy);
}

// Whether a slot is one of the network's own, kept in own_slots.
bool own_slot_form(int32_t key, int32_t number, int32_t copy) {
    return key == 0 && number > 0 && number <= 99999 && copy >= 0 && copy <= kLastCopy;
}

// ---- a level's list of slots, newest to oldest ----

inline uint32_t& newer_of(Level& l, uint32_t i) { return l.slots[i].link[l.turned ? 1 : 0]; }
inline uint32_t& older_of(Level& l, uint32_t i) { return l.slots[i].link[l.turned ? 0 : 1]; }
inline uint32_t& newest_of(Level& l) { return l.end[l.turned ? 1 : 0]; }
inline uint32_t& oldest_of(Level& l) { return l.end[l.turned ? 0 : 1]; }

__attribute__((noinline)) void write_renumbering(Level& l) {
    uint64_t stamp = l.first_stamp;
    for (uint32_t i = oldest_of(l); i != kNoSlot; i = newer_of(l, i))
        if (BranchCacheEntry& e = *l.slots[i].entry; e.epoch != l.renumbered) e.stamp = stamp++;
    l.renumbered = 0;
}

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
void link_in_order(Level& l, uint32_t i) {
    const uint64_t stamp = l.slots[i].entry->stamp;
    uint32_t older = newest_of(l);
    while (older != kNoSlot && l.slots[older].entry->stamp > stamp) older = older_of(l, older);
    if (older == newest_of(l)) return link_newest(l, i);
    if (older == kNoSlot) return link_oldest(l, i);
    const uint32_t newer = newer_of(l, older);
    older_of(l, i) = older;
    newer_of(l, i) = newer;
    newer_of(l, older) = i;
    older_of(l, newer) = i;
}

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

__attribute__((noinline)) Level& made_own_level(BranchCache& c, int32_t copy) {
    if (Level* l = own_level(c, copy)) return *l;
    int32_t place;
    if (!c.free_places.empty()) {
        place = c.free_places.back();
        c.free_places.pop_back();
    } else {
        place = static_cast<int32_t>(c.own_levels.size());
        c.own_levels.push_back(std::make_unique<Level>());
    }
    Level& l = *c.own_levels[static_cast<size_t>(place)];
    l.copy = copy;
    l.place = place;
    l.clear();
    c.place_of_copy.set(static_cast<size_t>(copy), place);
    return l;
}

// Room for this many slots a level keeps however few it holds: the small levels of the tee
// searches come and go thousands of times, and need not find new room each time.
constexpr size_t kKeptLevelRoom = 64;

// A level's room given back but for what it holds and as much again: a level grown to thousands of
// slots by one search and then emptied, or dropped and its place taken by a small one, held that
// room to the end of the run (at 3000 branches, ten times as many slots as entries).
__attribute__((noinline)) void trim_level_room(Level& l) {
    std::vector<LevelSlot> smaller;
    smaller.reserve(std::max(kKeptLevelRoom, 2 * l.slots.size()));
    smaller.assign(l.slots.begin(), l.slots.end());
    l.slots.swap(smaller);
}
// Trimmed when it holds a quarter of its room or less, so that a level that grows and shrinks
// around one size is not moved at every step.
inline void fit_level_room(Level& l) {
    if (l.slots.capacity() > kKeptLevelRoom && 4 * l.slots.size() <= l.slots.capacity()) trim_level_room(l);
}

// A level that holds nothing any longer gives its place back.
void drop_own_level(BranchCache& c, Level& l) {
    c.place_of_copy.set(static_cast<size_t>(l.copy), -1);
    l.clear();
    fit_level_room(l);
    c.free_places.push_back(l.place);
}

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

void hold_at_place(BranchCache& c, int32_t number, int32_t place, Entry e) {
    std::vector<PlacedEntry>& places = c.own_slots.make(static_cast<size_t>(number));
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
            p = places.back();
            places.pop_back();
            return;
        }
}

// The highest copy below `below` of a network slot's branch that is held, or entries.end().
Entry highest_own_copy_below(BranchCache& c, int32_t number, int32_t below) {
    Entry best = c.entries.end();
    const OwnSlotTable::Places* places = c.own_slots.find(static_cast<size_t>(number));
    if (!places) return best;
    int32_t best_copy = -1;
    for (const PlacedEntry& p : *places) {
        const int32_t v = c.own_levels[static_cast<size_t>(p.place)]->copy;
        if (v < below && v > best_copy) {
            best_copy = v;
            best = p.entry;
        }
    }
    return best;
}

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

__attribute__((noinline)) void index_other_entry(BranchCache& c, Entry e) {
    if (e->number > 0) {
        c.by_slot[slot_key(e->key, e->number, e->copy)] = e;
        Level& l = c.levels[level_key(e->key, e->copy)];
        l.copy = e->copy;
        enter_level(l, e);
    } else {
        c.by_name[{e->key, e->name}] = e;
    }
}

__attribute__((noinline)) void unindex_other_entry(BranchCache& c, Entry e) {
    if (e->number > 0) {
        leave_level(e);
        c.by_slot.erase(slot_key(e->key, e->number, e->copy));
    } else {
        c.by_name.erase({e->key, e->name});
    }
}


// Every index emptied; the entries keep their copies and stamps.
void clear_indexes(BranchCache& c) {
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

// The working folder or instance number changed: entries made before keep the names they were
// made with, and names of the new form become slots.
void resync_scheme();

// Asked on every load and store: the unchanged scheme is seen without a call.
inline void sync_scheme() {
    const BranchCache& c = cache();
    if (c.scheme_set && c.instance == BranchFiles.InstanceNumber && c.folder == BranchFiles.working_folder) return;
    resync_scheme();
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
    if (!parse_slot_name(cache(), name, id.number, id.copy)) {
        id.number = 0;
        id.copy = 0;
        id.name = name;
    }
    return id;
}

CacheId slot_id(int32_t number, int32_t copy) {
    CacheId id;
    id.number = number;
    id.copy = copy;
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

// The entry of an id (after sync_scheme); entries().end() when there is none.
Entry find_other_id(const CacheId& id, int32_t key);

// The network's own slots, asked for hundreds of thousands of times in a solution, in line; the
// others out of line.
inline Entry find_id(const CacheId& id, int32_t key) {
    if (id.number > 0 && own_slot_form(key, id.number, id.copy)) return own_slot_entry(cache(), id.number, id.copy);
    return find_other_id(id, key);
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

bool found(Entry e) { return e != cache().entries.end(); }

// The entry goes from the cache; its node is kept for a new entry, and the records no other entry
// holds go to the spare records, their texts released as destroying them would.
void discard_entry(Entry e);
void erase_entry(Entry e) {
    unindex_entry(cache(), e);
    discard_entry(e);
}

// An entry out of every index leaves the cache.
void discard_entry(Entry e) {
    BranchCache& c = cache();
    release_kept(e->records);
    e->name.clear();
    c.dropped.splice(c.dropped.begin(), c.entries, e);
}

// A new entry, newest of all. Its records are written by the store that always follows.
Entry new_entry(const CacheId& id, int32_t key) {
    BranchCache& c = cache();
    if (c.dropped.empty()) c.entries.emplace_front();
    else c.entries.splice(c.entries.begin(), c.dropped, c.dropped.begin());
    Entry e = c.entries.begin();
    e->key = key;
    e->number = id.number;
    e->copy = id.copy;
    e->name = id.number > 0 ? std::string() : id.name;
    e->stamp = c.next_stamp++;
    index_entry(c, e);
    return e;
}

void make_newest(Entry e) { set_newest_stamp(*e, cache().next_stamp++); }

// The id the next backup copy goes under: the name's extension plus one.
CacheId next_backup_id(const CacheId& id) {
    if (id.number > 0 && id.copy + 1 <= kLastCopy) return slot_id(id.number, id.copy + 1);
    return id_of_name(next_backup_name(name_of(id)));
}

// Records a load or store no longer needs, kept for the next one that needs more: a solution
// moves branches of different lengths in and out of the current list hundreds of thousands of
// times. Their texts are released as freeing them would.
std::vector<BRANCH*>& spare_records() {
    // Never destroyed: at exit the records it holds stay reachable instead of showing as lost.
    static auto* pool = new std::vector<BRANCH*>;
    return *pool;
}
constexpr size_t kSpareRecords = 1024;

// A list record no one uses into the pool of spare ones (or freed when the pool is full), its
// texts released.
void retire_record(BRANCH* r) {
    std::vector<BRANCH*>& pool = spare_records();
    r->next = r->previous = nullptr;
    if (pool.size() >= kSpareRecords) {
        delete r;
        return;
    }
    for (int n = 1; n <= 6; ++n)
        if (OwnedText& text = owned_text(*r, n); text.get()) text = nullptr;
    pool.push_back(r);
}

// A list record for a load to write over: a spare one of the pool (a load writes every field, so
// a spare record serves as well as a fresh one), or a new one.
BRANCH* spare_record() {
    std::vector<BRANCH*>& pool = spare_records();
    if (pool.empty()) return new BRANCH;
    BRANCH* r = pool.back();
    pool.pop_back();
    return r;
}

// The records of a list after its head, as far as a store follows them, and the heap records
// release_branch_records would free, one at a time for the loads that write over them as they go:
// the first record (null for none), and the one after r.
inline BRANCH* first_listed(BRANCH* head) {
    BRANCH* r = head->next;
    return r && r != head && r->kind != 10 ? r : nullptr;
}
inline const BRANCH* next_listed(const BRANCH* head, const BRANCH* r) {
    const BRANCH* n = r->next;
    return n && n != head && n->kind != 10 ? n : nullptr;
}
inline bool releasable(const BRANCH* head, const BRANCH* r) {
    return r && r != head && r != &current_branch_head && r->kind != 10 && r != &current_record && r != &calc_record;
}
inline BRANCH* first_releasable(BRANCH* head) { return releasable(head, head->next) ? head->next : nullptr; }
inline BRANCH* next_releasable(const BRANCH* head, BRANCH* r) { return releasable(head, r->next) ? r->next : nullptr; }

// The six texts lie one after the other: the block is one copy.
static_assert(sizeof(BranchDescriptionTexts) == 1000 && offsetof(BranchDescriptionTexts, description) == 80 &&
                  offsetof(BranchDescriptionTexts, created_by) == 880 &&
                  offsetof(BranchDescriptionTexts, creation_date) == 920 &&
                  offsetof(BranchDescriptionTexts, revised_by) == 940 &&
                  offsetof(BranchDescriptionTexts, revision_date) == 980,
              "the description block is the six texts in order");

// The block last saved or restored (the one a store that follows a load most likely finds the
// texts in).
SharedDescription* g_last_description = nullptr;

void release_description(SharedDescription*& d) {
    if (!d) return;
    if (--d->users == 0) {
        if (g_last_description == d) g_last_description = nullptr;
        d->~SharedDescription();
        std::free(d);
    }
    d = nullptr;
}

const char* current_description_bytes() { return reinterpret_cast<const char*>(&BranchDescription); }

// Whether the bytes of the block from `from` on are all zero.
bool zeros_from(const char* block, size_t from) {
    static constexpr char kZeros[kDescriptionBlockBytes] = {};
    return std::memcmp(block + from, kZeros, kDescriptionBlockBytes - from) == 0;
}

// The current block's length up to its last byte that is not zero.
size_t current_description_length() {
    const char* block = current_description_bytes();
    size_t n = kDescriptionBlockBytes;
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, block + n - 8, sizeof word);
        if (word != 0) break;
        n -= 8;
    }
    while (n > 0 && block[n - 1] == 0) --n;
    return n;
}

bool holds_current_description(const SharedDescription* d) {
    return d && std::memcmp(d->bytes(), current_description_bytes(), d->length) == 0 &&
           zeros_from(current_description_bytes(), d->length);
}

// The current texts into the entry: kept as they are when the entry holds them already, shared
// with the block last saved or restored when that one holds them, else written into a block of
// the entry's own.
void save_description(SharedDescription*& held) {
    if (holds_current_description(held)) {
        g_last_description = held;
        return;
    }
    if (g_last_description != held && holds_current_description(g_last_description)) {
        release_description(held);
        held = g_last_description;
        ++held->users;
        return;
    }
    // A block of the entry's own is written over where it has the room; else a new one is made.
    const size_t length = current_description_length();
    if (!held || held->users > 1 || held->length < length) {
        release_description(held);
        void* block = std::malloc(sizeof(SharedDescription) + length);
        if (!block) throw std::bad_alloc();
        held = new (block) SharedDescription;
        held->users = 1;
    }
    // A shorter text written over a longer one: the bytes beyond it are held as zeros.
    std::memcpy(held->bytes(), current_description_bytes(), held->length > length ? held->length : length);
    held->length = static_cast<uint32_t>(held->length > length ? held->length : length);
    g_last_description = held;
}

void restore_description(SharedDescription* held) {
    auto* block = reinterpret_cast<char*>(&BranchDescription);
    const size_t length = held ? held->length : 0;
    if (length) std::memcpy(block, held->bytes(), length);
    std::memset(block + length, 0, kDescriptionBlockBytes - length);
    if (held) g_last_description = held;
}

void save_settings(BranchCacheEntry& entry) {
    entry.settings16[0] = flow_assumption_word();
    entry.settings16[1] = simple_flow_word();
    entry.settings16[2] = SolutionSettings.size_divisions;
    entry.settings16[3] = SolutionSettings.elevation_divisions;
    entry.settings_f[0] = SolutionSettings.solution_tolerance;
    entry.settings_f[1] = SolutionSettings.max_iterations;
    entry.settings_f[2] = SolutionSettings.standard_base_temperature;
}

// Busy around the record copies of one store or load, as copy_branch_record marks each copy.
struct CopyBusy {
    int previous = 0;
    bool on = false;
    void begin() {
        if (on) return;
        on = true;
        previous = model_seams().begin_busy ? model_seams().begin_busy(9000) : 0;
    }
    ~CopyBusy() {
        if (on && model_seams().end_busy) model_seams().end_busy(previous);
    }
};

// ---- the entries' records, shared among the copies that hold the same values ----

void hold(KeptRecord* r) { ++r->users; }

void release_kept(KeptRecord* r) {
    if (--r->users == 0) packed::destroy(r);
}

void release_kept(std::vector<KeptRecord*>& records) {
    for (KeptRecord* r : records) release_kept(r);
    records.clear();
}

// The cache records the current list was last loaded from or stored into, head first, each held:
// a store finds there the record a list record was copied from or into, and shares it when the
// values are still the same. A held record is never written over, so what the list was loaded
// from stays as it was however the cache changes after.
std::vector<KeptRecord*>& loaded_from() {
    // Never destroyed: entries destroyed at exit may still be released after it.
    static auto* records = new std::vector<KeptRecord*>;
    return *records;
}

// Whole copies of the kept records lately loaded or stored, each in the slot its record's serial
// number names: a load of a record found here is a copy, not an unpack, and a store compares a
// list record with the record it came from in one pass of wide reads, packing only the records
// that changed. The solver loads and stores the same few branches again and again; the slots are
// few, so that a large network's records are not all kept whole once more.
struct ImageSlot {
    uint64_t serial = 0;   // 0: empty
    BRANCH* image = nullptr;
};
constexpr size_t kImageSlots = 512;

std::array<ImageSlot, kImageSlots>& image_slots() {
    // Never destroyed, as the records they copy.
    static auto* slots = new std::array<ImageSlot, kImageSlots>;
    return *slots;
}

inline const BRANCH* image_of(const KeptRecord& r) {
    const ImageSlot& slot = image_slots()[r.serial % kImageSlots];
    return slot.serial == r.serial ? slot.image : nullptr;
}

// The values as the image of the kept record that holds them, unlinked.
void set_image(const KeptRecord& r, const BRANCH& values) {
    ImageSlot& slot = image_slots()[r.serial % kImageSlots];
    if (!slot.image) slot.image = new BRANCH;
    static_cast<BRANCH_DATA&>(*slot.image) = values;
    slot.image->next = slot.image->previous = nullptr;
    slot.serial = r.serial;
}

// Whether the kept record holds the source's values: compared with its image when it has one
// (`packed_words` then left as it was), else with the source packed into `words` (packed_words
// then set).
bool kept_same(const KeptRecord& r, const BRANCH& source, packed::Words& words, bool& packed_words) {
    if (const BRANCH* image = image_of(r)) return same_branch_values(*image, source);
    if (!packed_words) {
        packed::pack(source, words);
        packed_words = true;
    }
    return packed::same(r, words, source);
}

void remember_origins(const std::vector<KeptRecord*>& records) {
    std::vector<KeptRecord*>& origins = loaded_from();
    // A branch stored back unchanged, or loaded again as it was stored, is remembered already:
    // holding and releasing its records would touch each of them for nothing.
    if (origins == records) return;
    // Held first: the records may be those remembered already.
    for (KeptRecord* r : records) hold(r);
    release_kept(origins);
    origins.assign(records.begin(), records.end());
}

// The list records a store takes, head first; its storage kept for the next store.
std::vector<const BRANCH*>& stored_list() {
    static auto* list = new std::vector<const BRANCH*>;
    return *list;
}

// The current branch into an entry. A record the entry holds already with the same values is kept
// as it is; one the list was loaded from with the same values is shared; else the entry's own
// record is written over, or, when other entries share it, a record of its own is made. (Each list
// record is packed once and compared in its packed form, so a store of a branch that did not
// change writes nothing, and the copies of a branch hold its records once.) With family_set the
// gas family's value is already in the head (a working-file write sets it just before). With
// as_kept the list's records after its head are those it was last loaded from or stored into,
// untouched since: they are shared without a look (the head is still compared, the gas family's
// value being put back into it).
void store_current_into(Entry entry, bool family_set = false, bool as_kept = false) {
    BRANCH* head = &current_branch_head;
    CopyBusy busy;
    busy.begin();
    if (!family_set && fluid_file_names_family(head)) set_param(head, 54, BranchFiles.FluidFamilyValue);
    save_description(entry->description);
    save_settings(*entry);
    entry->names_family = read_record_names_fluid_family(head);

    if (head->next && head->next->next == head->next) head->next = nullptr;
    std::vector<const BRANCH*>& list = stored_list();
    list.clear();
    list.push_back(head);
    if (head->next && head->next != head)
        for (const BRANCH* r = first_listed(head); r; r = next_listed(head, r)) list.push_back(r);

    std::vector<KeptRecord*>& records = entry->records;
    const std::vector<KeptRecord*>& origins = loaded_from();
    static auto* words = new packed::Words;   // its room kept for the next record
    const bool kept_list = as_kept && origins.size() == list.size();
    // Room for the list's records at once: grown record by record, the room doubled past them
    // (ten thousand entries on a large network).
    if (records.capacity() < list.size()) records.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const BRANCH* source = list[i];
        KeptRecord* held = i < records.size() ? records[i] : nullptr;
        KeptRecord* origin = i < origins.size() ? origins[i] : nullptr;
        bool packed_words = false;
        KeptRecord* kept;
        if (kept_list && i > 0) {
            if (origin == held) continue;
            hold(origin);
            kept = origin;
        } else if (origin && origin != held && kept_same(*origin, *source, *words, packed_words)) {
            // Where the entry held another record than the one the list was loaded from, the list
            // most often still holds what it was loaded from (a trial copy brought up to date from
            // the copy below it): the origin is looked at first.
            hold(origin);
            kept = origin;
        } else if (held && kept_same(*held, *source, *words, packed_words)) {
            continue;
        } else {
            if (!packed_words) packed::pack(*source, *words);
            if (held && held->users == 1) {
                packed::rewrite(records[i], *words, *source);
                set_image(*records[i], *source);
                continue;
            }
            kept = packed::made(*words, *source, held ? held : origin);
            set_image(*kept, *source);
        }
        if (held) {
            release_kept(held);
            records[i] = kept;
        } else {
            records.push_back(kept);
        }
    }
    while (records.size() > list.size()) {
        release_kept(records.back());
        records.pop_back();
    }
    // The list now holds what the entry does: a store of it into another copy (the copies above
    // this one, brought up to date next) shares the records.
    remember_origins(records);
}

// An entry into the current branch (append 0), its records reused, or appended after it.
void load_entry(int append, Entry it) {
    BRANCH* head = &current_branch_head;
    const std::vector<KeptRecord*>& records = it->records;
    CopyBusy busy;
    BRANCH* after = head;
    // Appended records sit after others: the list's places then match no entry's. A place whose
    // origin stays the same keeps its image.
    // The records to be unpacked are asked from memory together, not one after another.
    for (const KeptRecord* r : records)
        if (!image_of(*r)) packed::prefetch(*r);
    // The places whose list record was loaded from or stored into the record the entry holds there:
    // unless the solution changed it since, it holds that record's values already.
    static auto* same_origin = new std::vector<uint8_t>;
    same_origin->assign(records.size(), 0);
    if (!append) {
        const std::vector<KeptRecord*>& origins = loaded_from();
        for (size_t i = 0; i < records.size() && i < origins.size(); ++i) (*same_origin)[i] = origins[i] == records[i];
        remember_origins(records);
    } else {
        release_kept(loaded_from());
    }
    // Record i of the entry into a list record: copied from its image, or unpacked and the image
    // made from it. A list record in its place that holds the image's bytes already is left as it
    // is: the copy would write every byte over itself.
    auto load_record = [&](size_t i, BRANCH& target) {
        if (const BRANCH* image = image_of(*records[i])) {
            if ((*same_origin)[i] && same_branch_values(target, *image)) return;
            static_cast<BRANCH_DATA&>(target) = *image;
        } else {
            packed::unpack(*records[i], target);
            set_image(*records[i], target);
        }
    };
    // What releasing the list would free is written over instead, in order, each record read for
    // its successor before it is.
    BRANCH* spare = nullptr;
    if (!append) {
        spare = first_releasable(head);
        head->next = head->previous = nullptr;
        busy.begin();
        load_record(0, *head);
        head->next = head->previous = nullptr;
        if (it->names_family) {
            BranchFiles.FluidFamilyValue = get_param(head, 54);
            set_param(head, 54, -127.0);
        }
        restore_description(it->description);
        apply_flow_assumption_words(static_cast<int16_t>(it->settings16[0]), static_cast<int16_t>(it->settings16[1]));
        SolutionSettings.size_divisions = static_cast<int16_t>(it->settings16[2]);
        SolutionSettings.elevation_divisions = static_cast<int16_t>(it->settings16[3]);
        SolutionSettings.solution_tolerance = it->settings_f[0];
        SolutionSettings.max_iterations = it->settings_f[1];
        SolutionSettings.standard_base_temperature = it->settings_f[2];
    } else if (head->previous && head->previous != head) {
        after = head->previous;
    }
    BRANCH* last = after;
    for (size_t i = 1; i < records.size(); ++i) {
        BRANCH* copy;
        busy.begin();
        if (spare) {
            copy = spare;
            spare = next_releasable(head, spare);
        } else {
            copy = spare_record();
        }
        load_record(i, *copy);
        last->next = copy;
        copy->previous = last;
        last = copy;
    }
    while (spare) {
        BRANCH* r = spare;
        spare = next_releasable(head, spare);
        retire_record(r);
    }
    if (last != after) {
        last->next = head;
        head->previous = last;
    }
}

// The current branch stored under an id: what cache_branch_file does with a name. family_set and
// as_kept as for store_current_into.
void cache_branch_file_id(const CacheId& id, int32_t key, int chain, bool family_set = false, bool as_kept = false) {
    Entry e = find_id(id, key);
    if (found(e)) {
        store_current_into(e, family_set, as_kept);
        make_newest(e);
        // The copies above are brought up to date from the list just stored, untouched since.
        const CacheId next = next_backup_id(id);
        if (found(find_id(next, 0))) cache_branch_file_id(next, key, 1, family_set, true);
        return;
    }
    if (!chain) store_current_into(new_entry(id, key), family_set, as_kept);
}

// Loading a working file by id, as load_branch_working_file does by name.
bool load_working_id(const CacheId& id, int copy) {
    if (const Entry e = find_id(id, 0); found(e)) {
        load_entry(0, e);
        return true;
    }
    // The nearest copy below is loaded and stored under the id asked for.
    auto take = [&](Entry lower) {
        load_entry(0, lower);
        Entry made = find_id(id, 0);
        store_current_into(found(made) ? made : new_entry(id, 0), false, true);
        if (found(made)) make_newest(made);
        return true;
    };
    if (id.number > 0 && own_slot_form(0, id.number, copy)) {
        const Entry e = highest_own_copy_below(cache(), id.number, copy);
        return found(e) && take(e);
    }
    for (int v = copy - 1; v >= 0; --v) {
        CacheId lower;
        if (id.number > 0) lower = slot_id(id.number, v);
        else {
            const size_t dot = id.name.rfind('.');
            if (dot == std::string::npos) lower = id;
            else {
                char buf[16];
                std::snprintf(buf, sizeof buf, ".%03d", v);
                lower = id_of_name(id.name.substr(0, dot) + buf);
            }
        }
        if (const Entry e = find_id(lower, 0); found(e)) return take(e);
    }
    return false;
}

std::string copy_suffix(int copy) {
    if (copy >= 0) {
        // Moves of whole levels ask for it for every branch: without the formatter. At least three
        // digits, as ".%03d" writes them.
        char text[12];
        size_t at = sizeof text;
        for (int v = copy, written = 0; v > 0 || written < 3; v /= 10, ++written) text[--at] = static_cast<char>('0' + v % 10);
        text[--at] = '.';
        return std::string(text + at, sizeof text - at);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", copy);
    return buf;
}

// Whether name ends with the copy's extension: only the final extension counts, never a part
// of the folder.
bool ends_with_copy(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The level of copy v of a key; null when it holds nothing.
Level* level_of_copy(BranchCache& c, int32_t key, int v) {
    if (v < 0 || v > kLastCopy) return nullptr;
    if (key == 0) return own_level(c, v);
    auto level = c.levels.find(level_key(key, v));
    return level == c.levels.end() ? nullptr : &level->second;
}

// The entries of a key whose names end with the extension of copy v, newest first. A level's
// slots are linked in that order: it is found without a look at the entries, spread over the
// heap, but where named entries are placed among them.
std::vector<Entry> entries_with_copy(int32_t key, int v) {
    BranchCache& c = cache();
    std::vector<Entry> out;
    Level* level = level_of_copy(c, key, v);
    // The level's slots come in order already.
    if (level) {
        out.reserve(level->slots.size());
        for (uint32_t i = newest_of(*level); i != kNoSlot; i = older_of(*level, i))
            out.push_back(level->slots[i].entry);
    }
    const std::string suffix = copy_suffix(v);
    auto named = c.by_name.lower_bound({key, std::string()});
    for (; named != c.by_name.end() && named->first.first == key; ++named)
        if (ends_with_copy(named->second->name, suffix)) break;
    if (named == c.by_name.end() || named->first.first != key) return out;
    // Named entries of the extension are placed among the slots by their stamps (never equal).
    std::vector<std::pair<uint64_t, Entry>> keyed;
    for (Entry e : out) keyed.emplace_back(stamp_of(*e), e);
    for (; named != c.by_name.end() && named->first.first == key; ++named)
        if (ends_with_copy(named->second->name, suffix)) keyed.emplace_back(named->second->stamp, named->second);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.clear();
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

// The entries of a key, newest first.
std::vector<Entry> entries_of_key(int32_t key) {
    std::vector<Entry> out;
    BranchCache& c = cache();
    for (Entry e = c.entries.begin(); e != c.entries.end(); ++e)
        if (e->key == key) out.push_back(e);
    std::sort(out.begin(), out.end(), [](Entry a, Entry b) { return stamp_of(*a) > stamp_of(*b); });
    return out;
}

// The branch last moved by a move of a level is left current, as loading it leaves it.
void leave_moved_branch_current(Entry holder) {
    load_entry(0, holder);
    BRANCH* head = &current_branch_head;
    if (names_fluid_family(get_ext_file_name_part(head, 1))) set_param(head, 54, BranchFiles.FluidFamilyValue);
    if (head->next && head->next->next == head->next) head->next = nullptr;
}

// Every level settled and every entry's epoch forgotten, so that the epochs can count from 1 again.
void restart_epochs(BranchCache& c) {
    for (const auto& l : c.own_levels) settle(*l);
    for (auto& [k, l] : c.levels) settle(l);
    for (BranchCacheEntry& e : c.entries) e.epoch = 0;
    c.epoch = 0;
}

// The network's own level copy_a moved onto copy_b as a whole, when it holds more entries than
// level copy_b: the entries of copy_b that copy_a does not hold join copy_a's level, the others go,
// and the level then stands for copy_b. What results is what moving the entries one by one, newest
// first, leaves (rename_cached_copy), with only the smaller level's entries moved: the larger one's
// entries are not looked at: the level is turned round, its stamps renumbered when read. The
// solver's tee searches nest hundreds of levels deep, and each search's level, grown by the
// searches inside it, is moved onto the one below when it ends. False, with nothing done, where the
// moves would bring copies above copy_b up to date, or a named entry moves too.
bool move_own_level_at_once(int copy_a, int copy_b) {
    BranchCache& c = cache();
    if (copy_a == copy_b || copy_a < 0 || copy_a > kLastCopy || copy_b < 0 || copy_b > kLastCopy) return false;
    Level* from = own_level(c, copy_a);
    if (!from) return false;
    Level* onto = own_level(c, copy_b);
    if (onto && onto->slots.size() >= from->slots.size()) return false;
    if (onto) {
        // A branch stored over its copy brings the copies above it up to date, the moved copy
        // itself aside: a branch both levels hold may have no copy above.
        const int32_t above = copy_b + 1 == copy_a ? copy_a + 1 : copy_b + 1;
        if (const Level* held_above = above <= kLastCopy ? own_level(c, above) : nullptr)
            for (const LevelSlot& slot : onto->slots) {
                const int32_t n = slot.entry->number;
                if (found(held_at_place(c, n, from->place)) && found(held_at_place(c, n, held_above->place)))
                    return false;
            }
    }
    const std::string suffix = copy_suffix(copy_a);
    for (auto it = c.by_name.lower_bound({0, std::string()}); it != c.by_name.end() && it->first.first == 0; ++it)
        if (ends_with_copy(it->second->name, suffix)) return false;

    // Each moved entry is made newest in turn, the newest first: the level turns round, its
    // entries taking the next stamps, and the oldest, moved last, is the newest of all.
    const Entry last = from->slots[oldest_of(*from)].entry;
    if (c.epoch == UINT32_MAX) restart_epochs(c);
    from->turned = !from->turned;
    from->renumbered = ++c.epoch;
    from->first_stamp = c.next_stamp;
    c.next_stamp += from->slots.size();

    if (onto) {
        // The entries kept are older than every moved one: they join the level at its oldest end,
        // in their order.
        static std::vector<uint32_t> joined;   // an onto slot's place in from's slots; its storage kept
        joined.assign(onto->slots.size(), kNoSlot);
        settle(*onto);
        for (size_t j = 0; j < onto->slots.size(); ++j) {
            const LevelSlot& slot = onto->slots[j];
            const Entry e = slot.entry;
            e->copy = onto->copy;
            e->level = nullptr;
            release_place(c, e->number, onto->place);
            if (found(held_at_place(c, e->number, from->place))) {
                discard_entry(e);   // written over by the moved copy
            } else {
                hold_at_place(c, e->number, from->place, e);
                joined[j] = add_slot(*from, e);
            }
        }
        for (uint32_t j = newest_of(*onto); j != kNoSlot; j = older_of(*onto, j))
            if (joined[j] != kNoSlot) link_oldest(*from, joined[j]);
        drop_own_level(c, *onto);
    }
    c.place_of_copy.set(static_cast<size_t>(copy_a), -1);
    c.place_of_copy.set(static_cast<size_t>(copy_b), from->place);
    from->copy = copy_b;
    leave_moved_branch_current(last);
    return true;
}

// ---- the same moves on disk, with the cache off ----
// The solver keeps its trial copies of a branch as copies 1, 2, ... of its working file. Without
// the cache they are files of the working folder, and they must be dropped, stored, brought up to
// date and moved exactly as the cache's entries are, or a trial's results never reach the
// network's own copies.

// This instance's working files of copy v on disk, newest first.
std::vector<std::string> disk_copies(int v) {
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "\\B%02d?????.%03d", BranchFiles.InstanceNumber, v);
    std::vector<std::pair<int64_t, std::string>> found_files;
    for (const plat::FoundFile& f : plat::find_files(BranchFiles.working_folder + pattern)) {
        if (f.is_folder) continue;
        const std::string name = BranchFiles.working_folder + "\\" + f.name;
        found_files.emplace_back(plat::file_change_stamp(name).value_or(0), name);
    }
    std::stable_sort(found_files.begin(), found_files.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& f : found_files) out.push_back(std::move(f.second));
    return out;
}

std::string with_copy_suffix(const std::string& name, int copy) {
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + copy_suffix(copy);
}

int copy_of_name(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

// Storing over an existing working file brings the backups after it up to date, as the cache does.
void disk_backups_update(const std::string& name) {
    const std::optional<std::vector<uint8_t>> bytes = plat::read_whole_file(name);
    if (!bytes) return;
    for (int v = copy_of_name(name) + 1; v <= 999; ++v) {
        const std::string next = with_copy_suffix(name, v);
        if (!plat::file_exists(next)) break;
        if (!plat::save_file_atomically(next, *bytes)) break;
    }
}

void remove_disk_copies(int copy) {
    // The network's own working files (copy 0) are never dropped here.
    if (copy <= 0) return;
    for (const std::string& name : disk_copies(copy)) plat::delete_file(name);
}

void rename_disk_copies(int copy_a, int copy_b) {
    if (copy_a == copy_b) return;
    const std::vector<std::string> moving = disk_copies(copy_a);
    std::string last;
    for (const std::string& old_name : moving) {
        const std::string target = with_copy_suffix(old_name, copy_b);
        const bool existed = plat::file_exists(target);
        if (!plat::rename_file(old_name, target)) continue;
        if (existed) disk_backups_update(target);
        last = target;
    }
    if (last.empty()) return;
    // The branch moved last is left current, as loading and storing it leaves it.
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    clear_branch_record(head);
    read_branch_file_from_disk(last, 1);
    if (names_fluid_family(get_ext_file_name_part(head, 1))) set_param(head, 54, BranchFiles.FluidFamilyValue);
    if (head->next && head->next->next == head->next) head->next = nullptr;
}

}  // namespace

void update_working_file_backups(const std::string& name) { disk_backups_update(name); }

std::string working_file_name(int32_t n, int copy) {
    char buf[64];
    if (n > 0) {
        std::snprintf(buf, sizeof buf, "\\B%02d%05d.%03d", BranchFiles.InstanceNumber, n, copy);
        return BranchFiles.working_folder + buf;
    }
    if (n == -1) {
        std::snprintf(buf, sizeof buf, "\\T%02d-0000.000", BranchFiles.InstanceNumber);
        return BranchFiles.working_folder + buf;
    }
    if (n == -2) return "Paint.fil";
    if (n < -2) {
        std::snprintf(buf, sizeof buf, "Paint%d.fil", n);
        return buf;
    }
    return "";
}

bool first_component_is_tee_leg(const BRANCH* head) {
    if (!head || !head->next || head->next == head) return false;
    const char* name = head->next->component_name;
    return std::strcmp(name, "TEE_LEG BCH1-4") == 0 || std::strcmp(name, "TEE_LEG\xDE" "BCH1-4") == 0;
}

bool cached_working_slot(int32_t n, int copy) {
    return BranchFiles.BranchCacheOn && slot_form(BranchFiles.InstanceNumber, n, copy);
}

void load_branch(int32_t n, int copy) {
    if (n == 0) return;
    if (n > 0 && n == Network.CurrentElement) return;
    if (n > 0 && cached_working_slot(n, copy) && !file_seams().after_working_file_loaded) {
        sync_scheme();
        load_working_id(slot_id(n, copy), copy);
    } else {
        load_branch_working_file(0, n < -1 ? 0 : copy, 1, working_file_name(n, n < -1 ? 0 : copy), 0, 0);
    }
    if (n > 0) Network.CurrentElement = n;
    else if (n == -1) Network.CurrentElement = -1;
    else Network.CurrentElement = BranchFiles.PaintSlotOwner;
}

void store_branch(int32_t n, int copy) {
    if (n == 0) return;
    if (n >= 0) {
        const NetworkElement* e = find_element(n, 0);
        if (e && e->kind >= 3 && e->kind <= 7 && !first_component_is_tee_leg(&current_branch_head)) {
            // A tee list without its leg items is not a tee: it is not stored.
            release_branch_records(&current_branch_head);
            clear_branch_record(&current_branch_head);
            BranchFiles.TeeCleared = 1;
            return;
        }
    }
    if (n > 0 && slot_form(BranchFiles.InstanceNumber, n, copy)) write_working_branch_file(n, copy);
    else write_branch_file(working_file_name(n, n < -1 ? 0 : copy));
    if (n < -1) BranchFiles.PaintSlotOwner = Network.CurrentElement;
}

void cache_working_branch(int32_t n, int copy, bool family_set) {
    sync_scheme();
    if (slot_form(BranchFiles.InstanceNumber, n, copy)) cache_branch_file_id(slot_id(n, copy), 0, 0, family_set);
    else cache_branch_file_id(id_of_name(working_file_name(n, copy)), 0, 0, family_set);
}

int branch_file_exists(const std::string& name, int32_t key) {
    if (!BranchFiles.BranchCacheOn) return 0;
    return found(find_entry(name, key)) ? 1 : 0;
}

void cache_store_branch(const std::string& name, int32_t key) {
    const CacheId id = id_of_name(name);
    Entry e = find_id(id, key);
    if (found(e)) {
        store_current_into(e);
        make_newest(e);
    } else {
        store_current_into(new_entry(id, key));
    }
}

void cache_load_branch(int append, const std::string& name, int32_t key) {
    Entry it = find_entry(name, key);
    if (!found(it)) {
        if (!append) {
            BRANCH* head = &current_branch_head;
            release_branch_records(head);
        }
        return;
    }
    load_entry(append, it);
}

void cache_branch_file(const std::string& name, int32_t key, int chain) {
    cache_branch_file_id(id_of_name(name), key, chain);
}

std::string next_backup_name(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "File does not exist";
    int number = std::atoi(name.c_str() + dot + 1);
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", number + 1);
    return name.substr(0, dot) + buf;
}

int remove_branch_file(const std::string& name, int32_t key) {
    if (!BranchFiles.BranchCacheOn) return 0;
    Entry it = find_entry(name, key);
    if (!found(it)) return 0;
    erase_entry(it);
    return 1;
}

void remove_branch_backups(int copy, int32_t key) {
    if (!BranchFiles.BranchCacheOn) {
        if (key == 0) remove_disk_copies(copy);
        return;
    }
    sync_scheme();
    for (Entry e : entries_with_copy(key, copy)) erase_entry(e);
}

// Each copy of level copy_a takes the place of its copy of level copy_b, as loading it and storing
// it under the new name would (with the backups that storing brings up to date), and the branch
// last moved is left current as that load leaves it. The entry itself is renamed.
void rename_cached_copy(int copy_a, int copy_b, int32_t key) {
    if (!BranchFiles.BranchCacheOn) {
        if (key == 0) rename_disk_copies(copy_a, copy_b);
        return;
    }
    sync_scheme();
    if (key == 0 && move_own_level_at_once(copy_a, copy_b)) return;
    const std::string from = copy_suffix(copy_a), to = copy_suffix(copy_b);
    const std::vector<Entry> moving = entries_with_copy(key, copy_a);
    for (size_t i = 0; i < moving.size(); ++i) {
        const Entry old = moving[i];
        CacheId target;
        if (old->number > 0 && copy_b >= 0 && copy_b <= kLastCopy) {
            target = slot_id(old->number, copy_b);
        } else {
            const std::string old_name = entry_name(*old);
            target = id_of_name(old_name.substr(0, old_name.size() - from.size()) + to);
        }
        const Entry there = find_id(target, key);
        Entry holder = old;   // the entry that holds the moved branch under its new name
        if (!found(there)) {
            unindex_entry(cache(), old);
            old->number = target.number;
            old->copy = target.copy;
            if (target.number > 0) old->name.clear();
            else old->name = target.name;
            // Made newest as it enters its new level.
            old->stamp = cache().next_stamp++;
            index_entry(cache(), old);
        } else {
            if (there != old) {
                std::swap(there->records, old->records);
                const bool family = there->names_family;
                there->names_family = old->names_family;
                old->names_family = family;
                std::swap(there->description, old->description);
                std::swap(there->settings16, old->settings16);
                std::swap(there->settings_f, old->settings_f);
                holder = there;
            }
            make_newest(holder);
            // Storing over an existing file brings the backups after it up to date.
            CacheId id = target;
            for (;;) {
                const CacheId next = next_backup_id(id);
                if (!found(find_id(next, 0))) break;
                const Entry backup = find_id(next, key);
                if (!found(backup)) break;
                if (backup != old && backup != holder) {
                    load_entry(0, holder);
                    store_current_into(backup);
                }
                make_newest(backup);
                id = next;
            }
        }
        if (i + 1 == moving.size()) leave_moved_branch_current(holder);
        // The old name goes (a move onto itself leaves nothing under it).
        if (found(there)) erase_entry(old);
    }
}

void copy_branch_cache_entry(int32_t source_key, int32_t destination_key) {
    if (source_key == destination_key) return;
    std::vector<std::string> names;
    for (Entry e : entries_of_key(source_key)) names.push_back(entry_name(*e));
    for (const std::string& name : names)
        while (found(find_entry(name, destination_key))) erase_entry(find_entry(name, destination_key));
    // Oldest first, so that the copies keep the order of their originals.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        cache_load_branch(0, *it, source_key);
        cache_store_branch(*it, destination_key);
    }
}

void cache_copy_record(BRANCH* rec, const std::string& name, int32_t key) {
    Entry it = find_entry(name, key);
    if (!found(it) || !rec || it->records.empty()) return;
    BRANCH* next = rec->next;
    BRANCH* previous = rec->previous;
    {
        CopyBusy busy;
        busy.begin();
        packed::unpack(*it->records.front(), *rec);
    }
    rec->next = next;
    rec->previous = previous;
}

void clear_branch_cache(int32_t key) {
    sync_scheme();
    BranchCache& c = cache();
    for (Entry e = c.entries.begin(); e != c.entries.end();) {
        Entry next = std::next(e);
        if (e->key == key && (e->number > 0 || e->name.str() != "Paint.fil")) erase_entry(e);
        e = next;
    }
}

void reset_branch_cache() {
    BranchCache& c = cache();
    release_kept(loaded_from());
    clear_indexes(c);
    c.entries.clear();
    c.dropped.clear();
    for (BRANCH* r : spare_records()) delete r;
    spare_records().clear();
    for (ImageSlot& slot : image_slots()) {
        delete slot.image;
        slot = ImageSlot{};
    }
}

int cache_entry_count(int32_t key) {
    int n = 0;
    for (const auto& e : cache().entries)
        if (e.key == key) ++n;
    return n;
}

void make_stale_cache_descriptions() {
    sync_scheme();
    // A kept record is never written over while entries share it: each one with a stale text is
    // replaced by a record with its text made, once for all the entries that share it. The records
    // looked at are held until the end, so none is freed and its address taken by a new one while
    // the map still names it.
    std::unordered_map<KeptRecord*, KeptRecord*> made_current;
    static auto* words = new packed::Words;
    BRANCH work;
    for (auto& e : cache().entries)
        for (KeptRecord*& r : e.records) {
            auto it = made_current.find(r);
            if (it == made_current.end()) {
                hold(r);
                if (const BRANCH* image = image_of(*r)) static_cast<BRANCH_DATA&>(work) = *image;
                else packed::unpack(*r, work);
                work.next = work.previous = nullptr;
                KeptRecord* current = r;
                if (work.description_stale) {
                    make_stale_description_of(&work);
                    packed::pack(work, *words);
                    current = packed::made(*words, work, r);
                    set_image(*current, work);
                    current->users = 0;   // counted below, one for each entry that takes it
                }
                it = made_current.emplace(r, current).first;
            }
            if (it->second == r) continue;
            KeptRecord* old = r;
            r = it->second;
            hold(r);
            release_kept(old);
        }
    for (auto& [old, current] : made_current) release_kept(old);
}

int cache_record_count() {
    std::unordered_set<const KeptRecord*> held;
    for (const auto& e : cache().entries) held.insert(e.records.begin(), e.records.end());
    return static_cast<int>(held.size());
}

bool cache_has_name_with_key(const std::string& name, int32_t key) { return found(find_entry(name, key)); }

void for_each_cache_name(int32_t key, void (*f)(const std::string& name, void* ctx), void* ctx) {
    sync_scheme();
    std::vector<std::string> names;
    for (Entry e : entries_of_key(key)) names.push_back(entry_name(*e));
    for (const auto& n : names) f(n, ctx);
}

bool working_file_exists(int32_t n, int copy) {
    if (BranchFiles.BranchCacheOn && slot_form(BranchFiles.InstanceNumber, n, copy)) {
        sync_scheme();
        return found(find_id(slot_id(n, copy), 0));
    }
    const std::string name = working_file_name(n, copy);
    if (BranchFiles.BranchCacheOn) return branch_file_exists(name, 0) != 0;
    return plat::file_exists(name);
}

void load_branch_working_file(int flag, int copy, int name_source, const std::string& name, int recalculate,
                              int title) {
    // The name with another copy number: the extension is the copy.
    auto with_copy = [&](int v) {
        size_t dot = name.rfind('.');
        if (dot == std::string::npos || copy == 0) return name;
        char buf[16];
        std::snprintf(buf, sizeof buf, ".%03d", v);
        return name.substr(0, dot) + buf;
    };
    bool loaded = false;
    int version = 4;
    if (BranchFiles.BranchCacheOn) {
        loaded = load_working_id(id_of_name(name), copy);
        // A file the cache does not hold (a branch file the user chose, a benchmark hardware
        // file) is read from the disk, without a copy search.
        if (!loaded && plat::file_exists(name)) {
            release_branch_records(&current_branch_head);
            clear_branch_record(&current_branch_head);
            loaded = read_branch_file_from_disk(name, 1, &version);
        }
    } else {
        for (int v = copy; v >= 0 && !loaded; --v) {
            const std::string candidate = v == copy ? name : with_copy(v);
            if (!plat::file_exists(candidate)) continue;
            release_branch_records(&current_branch_head);
            clear_branch_record(&current_branch_head);
            loaded = read_branch_file_from_disk(candidate, 1, &version);
            // A missing copy is made from the lower one it was read from, as the cache makes it.
            if (loaded && v != copy) write_branch_file(name);
        }
    }
    if (loaded && file_seams().after_working_file_loaded)
        file_seams().after_working_file_loaded(flag, name_source, name, recalculate, title, version);
}
