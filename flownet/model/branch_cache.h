// Branch working files: every branch but the current one lives in a working file of this
// instance, "%s\B%02d%05d.%03d". Normally these are not files at all but deep copies kept in the
// branch-file cache, keyed by name and a key number (0 the live network, 1 to 15 the snapshots
// of undo and the clipboard); a working file's entry is found by its branch number and copy, so
// the solver's loads and stores make no names. With the cache off (-F) the names are real files
// on disk.
#pragma once
#include <cstdint>
#include <string>

struct BRANCH;

// The working-file name of slot n, copy v: branches and tees above 0, the instance marker for
// -1, "Paint.fil" for -2, "Paint%d.fil" below; "" for 0.
std::string working_file_name(int32_t n, int copy = 0);

void load_branch(int32_t n, int copy = 0);
void store_branch(int32_t n, int copy = 0);

int branch_file_exists(const std::string& name, int32_t key);
void cache_store_branch(const std::string& name, int32_t key);
void cache_load_branch(int append, const std::string& name, int32_t key);
void cache_branch_file(const std::string& name, int32_t key, int chain);
// cache_branch_file(working_file_name(n, copy), 0, 0) without making the name. With family_set
// the caller has just put the gas family's value into the current head, as every store does.
void cache_working_branch(int32_t n, int copy, bool family_set = false);
std::string next_backup_name(const std::string& name);
int remove_branch_file(const std::string& name, int32_t key);
void remove_branch_backups(int copy, int32_t key);
void rename_cached_copy(int copy_a, int copy_b, int32_t key);
void copy_branch_cache_entry(int32_t source_key, int32_t destination_key);
void cache_copy_record(BRANCH* rec, const std::string& name, int32_t key);
void clear_branch_cache(int32_t key);
// Empties the whole cache (start of a test, end of the run).
void reset_branch_cache();
// Makes the stale description texts of every record the cache holds current (a record shared by
// several entries once, for all of them): a network solution leaves its records' texts to be made
// where they are read, and makes those it leaves in the cache as it ends.
void make_stale_cache_descriptions();
// Names of the entries of a key, newest first (for tests and the file-count check).
int cache_entry_count(int32_t key);
// The records the entries of every key hold, each shared record counted once (for tests).
int cache_record_count();
bool cache_has_name_with_key(const std::string& name, int32_t key);
void for_each_cache_name(int32_t key, void (*f)(const std::string& name, void* ctx), void* ctx);

// Whether the working file of slot n exists: in the cache under key 0, or on disk with the cache
// off.
bool working_file_exists(int32_t n, int copy = 0);

// The file side of loading a working file into the current-branch list: from the cache (a
// missing copy v is first made from the nearest lower copy) or from disk (falling back to lower
// copies). Then the shell's after-load service runs. Does nothing when no copy exists.
void load_branch_working_file(int flag, int copy, int one, const std::string& name, int c, int d);

// With the cache off: the working file's later copies on disk (name.001, .002, ... as far as
// they exist) are written over with it.
void update_working_file_backups(const std::string& name);

// Whether the current list's first component is a tee-leg item.
bool first_component_is_tee_leg(const BRANCH* head);
