// The records the branch-file cache's entries keep: packed, shared among the copies of a branch
// that hold the same values, and moved into and out of the current-branch list.
#include "model/branch_cache.h"
#include "model/branch_cache_entries.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/packed_record.h"
#include "model/params.h"
#include "model/record_copy.h"
#include "model/seams.h"
#include "model/settings.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace branch_cache_detail {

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
void store_current_into(Entry entry, bool family_set, bool as_kept) {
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

}  // namespace branch_cache_detail

using namespace branch_cache_detail;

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
