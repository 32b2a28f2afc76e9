// The moves of whole copies of the branches' working files (the solver's trial copies dropped,
// and moved onto the copies below them), in the cache and, with the cache off, on disk.
#include "model/branch_cache.h"
#include "model/branch_cache_entries.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"

#include "platform/winfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace branch_cache_detail {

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

}  // namespace branch_cache_detail

using namespace branch_cache_detail;

void update_working_file_backups(const std::string& name) { disk_backups_update(name); }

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
