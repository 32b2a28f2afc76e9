// The branch-file cache and the moves of branches between the current-branch list and their
// working files: what the rest of the program asks of them.
//
// The cache is kept by its key: a branch's working file by (key, branch number, copy), any other
// file by (key, name). Working-file names are made only where a name is asked for; the solver's
// loads and stores of branch copies find their entries without one. Entries are ordered newest
// first by a stamp, as the names list them.
#include "model/branch_cache.h"
#include "model/branch_cache_entries.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"

#include "platform/winfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace branch_cache_detail;

namespace {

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

}  // namespace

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

void clear_branch_cache(int32_t key) {
    sync_scheme();
    BranchCache& c = cache();
    for (Entry e = c.entries.begin(); e != c.entries.end();) {
        Entry next = std::next(e);
        if (e->key == key && (e->number > 0 || e->name.str() != "Paint.fil")) erase_entry(e);
        e = next;
    }
}

int cache_entry_count(int32_t key) {
    int n = 0;
    for (const auto& e : cache().entries)
        if (e.key == key) ++n;
    return n;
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
