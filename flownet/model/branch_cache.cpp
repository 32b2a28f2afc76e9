// The branch-file cache and the moves of branches between the current-branch list and their
// working files.
#include "model/branch_cache.h"

#include "model/branch.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/settings.h"

#include "platform/winfile.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace {

struct BranchCacheEntry {
    int32_t key = 0;
    std::string name;
    std::array<char, 1000> description{};
    std::unique_ptr<BRANCH> head;
    float settings16[4] = {};
    float settings_f[3] = {};
    BranchCacheEntry() = default;
    BranchCacheEntry(const BranchCacheEntry&) = delete;
    ~BranchCacheEntry() {
        if (head) release_branch_records(head.get());
    }
};

// Newest first.
std::list<BranchCacheEntry>& cache() {
    static std::list<BranchCacheEntry> entries;
    return entries;
}

std::list<BranchCacheEntry>::iterator find_entry(const std::string& name, int32_t key) {
    auto& c = cache();
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->key == key && it->name == name) return it;
    return c.end();
}

BRANCH* copy_record(const BRANCH* source) {
    BRANCH* copy = new BRANCH;
    init_record(copy, 1);
    copy_branch_record(copy, source);
    copy->next = copy->previous = nullptr;
    return copy;
}

void save_description(std::array<char, 1000>& block) {
    const BranchDescriptionTexts& t = BranchDescription;
    std::memcpy(block.data(), t.branch_name, 80);
    std::memcpy(block.data() + 80, t.description, 800);
    std::memcpy(block.data() + 880, t.created_by, 40);
    std::memcpy(block.data() + 920, t.creation_date, 20);
    std::memcpy(block.data() + 940, t.revised_by, 40);
    std::memcpy(block.data() + 980, t.revision_date, 20);
}

void restore_description(const std::array<char, 1000>& block) {
    BranchDescriptionTexts& t = BranchDescription;
    std::memcpy(t.branch_name, block.data(), 80);
    std::memcpy(t.description, block.data() + 80, 800);
    std::memcpy(t.created_by, block.data() + 880, 40);
    std::memcpy(t.creation_date, block.data() + 920, 20);
    std::memcpy(t.revised_by, block.data() + 940, 40);
    std::memcpy(t.revision_date, block.data() + 980, 20);
}

std::string copy_suffix(int copy) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", copy);
    return buf;
}

// Whether name ends with the copy's extension: only the final extension counts, never a part
// of the folder.
bool ends_with_copy(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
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

void load_branch(int32_t n, int copy) {
    if (n == 0) return;
    if (n > 0 && n == Network.CurrentElement) return;
    load_branch_working_file(0, n < -1 ? 0 : copy, 1, working_file_name(n, n < -1 ? 0 : copy), 0, 0);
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
    write_branch_file(working_file_name(n, n < -1 ? 0 : copy));
    if (n < -1) BranchFiles.PaintSlotOwner = Network.CurrentElement;
}

int branch_file_exists(const std::string& name, int32_t key) {
    if (!BranchFiles.BranchCacheOn) return 0;
    return find_entry(name, key) != cache().end() ? 1 : 0;
}

void cache_store_branch(const std::string& name, int32_t key) {
    BRANCH* head = &current_branch_head;
    if (std::strstr(get_ext_file_name_part(head, 1), ".FAM")) set_param(head, 54, BranchFiles.FluidFamilyValue);
    // Built in place at the front: nothing looks the cache up while it is filled.
    BranchCacheEntry& entry = cache().emplace_front();
    entry.key = key;
    entry.name = name;
    entry.head = std::make_unique<BRANCH>();
    copy_branch_record(entry.head.get(), head);
    save_description(entry.description);
    entry.settings16[0] = BranchFiles.flow_assumption;
    entry.settings16[1] = BranchFiles.calc_method_word;
    entry.settings16[2] = SolutionSettings.size_divisions;
    entry.settings16[3] = SolutionSettings.elevation_divisions;
    entry.settings_f[0] = SolutionSettings.solution_tolerance;
    entry.settings_f[1] = SolutionSettings.max_iterations;
    entry.settings_f[2] = SolutionSettings.standard_base_temperature;

    if (head->next && head->next->next == head->next) head->next = nullptr;
    BRANCH* eh = entry.head.get();
    eh->next = eh->previous = nullptr;
    if (head->next && head->next != head) {
        BRANCH* last = nullptr;
        for (BRANCH* r = head->next; r && r != head && r->kind != 10; r = r->next) {
            BRANCH* copy = copy_record(r);
            if (last) {
                last->next = copy;
                copy->previous = last;
            } else {
                eh->next = copy;
                copy->previous = eh;
            }
            last = copy;
        }
        if (last) {
            last->next = eh;
            eh->previous = last;
        }
    }
}

void cache_load_branch(int append, const std::string& name, int32_t key) {
    BRANCH* head = &current_branch_head;
    if (!append) release_branch_records(head);
    auto it = find_entry(name, key);
    if (it == cache().end()) return;
    BRANCH* eh = it->head.get();
    BRANCH* after = head;
    if (!append) {
        copy_branch_record(head, eh);
        head->next = head->previous = nullptr;
        if (std::strstr(get_ext_file_name_part(head, 1), ".FAM")) {
            BranchFiles.FluidFamilyValue = get_param(head, 54);
            set_param(head, 54, -127.0);
        }
        restore_description(it->description);
        BranchFiles.flow_assumption = static_cast<int16_t>(it->settings16[0]);
        BranchFiles.calc_method_word = static_cast<int16_t>(it->settings16[1]);
        SolutionSettings.size_divisions = static_cast<int16_t>(it->settings16[2]);
        SolutionSettings.elevation_divisions = static_cast<int16_t>(it->settings16[3]);
        SolutionSettings.solution_tolerance = it->settings_f[0];
        SolutionSettings.max_iterations = it->settings_f[1];
        SolutionSettings.standard_base_temperature = it->settings_f[2];
    } else if (head->previous && head->previous != head) {
        after = head->previous;
    }
    if (eh->next && eh->next->next == eh->next) eh->next = nullptr;
    BRANCH* last = after;
    for (BRANCH* r = eh->next; r && r != eh && r->kind != 10; r = r->next) {
        BRANCH* copy = copy_record(r);
        last->next = copy;
        copy->previous = last;
        last = copy;
    }
    if (last != after) {
        last->next = head;
        head->previous = last;
    }
}

void cache_branch_file(const std::string& name, int32_t key, int chain) {
    if (find_entry(name, key) != cache().end()) {
        remove_branch_file(name, key);
        cache_store_branch(name, key);
        std::string next = next_backup_name(name);
        if (branch_file_exists(next, 0)) cache_branch_file(next, key, 1);
        return;
    }
    if (!chain) cache_store_branch(name, key);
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
    auto it = find_entry(name, key);
    if (it == cache().end()) return 0;
    cache().erase(it);
    return 1;
}

void remove_branch_backups(int copy, int32_t key) {
    if (!BranchFiles.BranchCacheOn) return;
    const std::string suffix = copy_suffix(copy);
    cache().remove_if([&](const BranchCacheEntry& e) { return e.key == key && ends_with_copy(e.name, suffix); });
}

void rename_cached_copy(int copy_a, int copy_b, int32_t key) {
    if (!BranchFiles.BranchCacheOn) return;
    const std::string from = copy_suffix(copy_a), to = copy_suffix(copy_b);
    std::vector<std::string> names;
    for (const auto& e : cache())
        if (e.key == key && ends_with_copy(e.name, from)) names.push_back(e.name);
    for (const std::string& old_name : names) {
        cache_load_branch(0, old_name, key);
        const std::string new_name = old_name.substr(0, old_name.size() - from.size()) + to;
        cache_branch_file(new_name, key, 0);
        remove_branch_file(old_name, key);
    }
}

void copy_branch_cache_entry(int32_t source_key, int32_t destination_key) {
    if (source_key == destination_key) return;
    std::vector<std::string> names;
    for (const auto& e : cache())
        if (e.key == source_key) names.push_back(e.name);
    for (const std::string& name : names)
        while (find_entry(name, destination_key) != cache().end()) cache().erase(find_entry(name, destination_key));
    // Oldest first, so that the copies keep the order of their originals.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        cache_load_branch(0, *it, source_key);
        cache_store_branch(*it, destination_key);
    }
}

void cache_copy_record(BRANCH* rec, const std::string& name, int32_t key) {
    auto it = find_entry(name, key);
    if (it == cache().end() || !rec) return;
    BRANCH* next = rec->next;
    BRANCH* previous = rec->previous;
    copy_branch_record(rec, it->head.get());
    rec->next = next;
    rec->previous = previous;
}

void clear_branch_cache(int32_t key) {
    cache().remove_if([&](const BranchCacheEntry& e) { return e.key == key && e.name != "Paint.fil"; });
}

void reset_branch_cache() { cache().clear(); }

int cache_entry_count(int32_t key) {
    int n = 0;
    for (const auto& e : cache())
        if (e.key == key) ++n;
    return n;
}

bool cache_has_name_with_key(const std::string& name, int32_t key) { return find_entry(name, key) != cache().end(); }

void for_each_cache_name(int32_t key, void (*f)(const std::string& name, void* ctx), void* ctx) {
    std::vector<std::string> names;
    for (const auto& e : cache())
        if (e.key == key) names.push_back(e.name);
    for (const auto& n : names) f(n, ctx);
}

bool working_file_exists(int32_t n, int copy) {
    const std::string name = working_file_name(n, copy);
    if (BranchFiles.BranchCacheOn) return branch_file_exists(name, 0) != 0;
    return plat::file_exists(name);
}

void load_branch_working_file(int flag, int copy, int, const std::string& name, int, int) {
    // The name with another copy number: the extension is the copy.
    auto with_copy = [&](int v) {
        size_t dot = name.rfind('.');
        if (dot == std::string::npos || copy == 0) return name;
        char buf[16];
        std::snprintf(buf, sizeof buf, ".%03d", v);
        return name.substr(0, dot) + buf;
    };
    bool loaded = false;
    if (BranchFiles.BranchCacheOn) {
        if (branch_file_exists(name, 0)) {
            cache_load_branch(0, name, 0);
            loaded = true;
        } else {
            for (int v = copy - 1; v >= 0 && !loaded; --v) {
                const std::string lower = with_copy(v);
                if (!branch_file_exists(lower, 0)) continue;
                cache_load_branch(0, lower, 0);
                cache_store_branch(name, 0);
                loaded = true;
            }
        }
    } else {
        for (int v = copy; v >= 0 && !loaded; --v) {
            const std::string candidate = v == copy ? name : with_copy(v);
            if (!plat::file_exists(candidate)) continue;
            release_branch_records(&current_branch_head);
            clear_branch_record(&current_branch_head);
            loaded = read_branch_file_from_disk(candidate, 1);
        }
    }
    if (loaded && file_seams().after_working_file_loaded) file_seams().after_working_file_loaded(flag, name);
}
