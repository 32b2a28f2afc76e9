// The solver's forced loads and its stores of branch working copies, with what each leaves known.
// A load writes every record of the current-branch list, the description block, the settings and
// the fluid family value from the copy it loads. Loading a copy again right after loading it, or
// right after storing the list as it, writes each of them over itself; the solver skips such a
// load where nothing can have happened in between.
#pragma once
#include <cstdint>

struct BRANCH;

// The current list is working copy (n, copy) exactly as loading that copy would leave it: the
// list laid out as a load lays it, its records, the description block, the settings and the fluid
// family value. Empty (n 0) when that is not known. It stays true only until anything touches the
// list, the cache or those values: a KnownCopy is handed on only across code that does neither.
struct KnownCopy {
    int32_t n = 0;
    int copy = -1;
    // The list was stored as the copy last (not loaded): storing it again writes the same list
    // over the same cache entry, and is skipped where nothing can have happened in between.
    bool stored = false;
    // (element, c) is known, and it is the current element.
    bool holds(int32_t element, int c) const;
};

// Makes (n, copy) current whatever is current, as a load with the current element cleared first,
// and tells what that left known.
KnownCopy load_known(int32_t n, int copy);
// The same load where another element is current (a plain load: the current element is not
// cleared first, which only a load of the current element itself would notice).
KnownCopy load_known_over(int32_t n, int copy);
// Stores the current list as (n, copy) and tells what that left known.
KnownCopy store_known(int32_t n, int copy);
// load_known(n, copy), or nothing at all when `known` holds (n, copy) already.
KnownCopy make_known_current(const KnownCopy& known, int32_t n, int copy);
// Reading a record's file names (get_ext_file_name_part) ends its text fields and upper-cases
// its extended name in place: true when the record is already so and that read writes nothing
// new, so a known copy whose list holds the record stays known across it.
bool name_read_changes_nothing(const BRANCH* rec);
