// The solver's loads and stores of working copies that tell what they leave known.
//
// Why a second load of the same copy changes nothing: the first wrote the list, the description
// block and the settings from the copy's cache entry, and nothing has written the list, the cache
// or those values since; the second writes the same values over the same records, in order. Two
// cases differ, and are left unknown:
// - a first load that made the copy from a lower one stores the list into the new entry, and that
//   store puts the fluid family value into the list's head where a load leaves the marker: only a
//   list whose fluid names no family comes back as it is;
// - with the cache off the copies are files, read and written in their own precision.
// A store of a list just stored as the same copy, with nothing in between, writes the same
// records, description, settings and family mark over the entry it wrote, and leaves the cache's
// order as the first store left it; the list itself is written only where the first store wrote
// it already (a family fluid's value into its head, which a known copy never names).
// A store followed by a load of the same copy gives the list back as stored when the list is laid
// out as a load lays it, the store kept it (a tee list without its legs is cleared, not stored),
// and its fluid names no family (the store puts the family value into the head, the load the
// marker).
#include "solver/working_copy.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"

namespace {
BRANCH* head() { return &current_branch_head; }

// No records (both links null), or a ring of records from the head back to it with every back link
// in place, none a terminator and none of the fixed records that a load never writes over.
bool laid_out_as_loaded() {
    BRANCH* h = head();
    if (!h->next) return !h->previous;
    BRANCH* last = h;
    long count = 0;
    for (BRANCH* r = h->next; r != h; r = r->next) {
        if (!r || r->kind == 10 || r == &current_record || r == &calc_record || r->previous != last || ++count > 100000)
            return false;
        last = r;
    }
    return last != h && h->previous == last;
}
}  // namespace

bool KnownCopy::holds(int32_t element, int c) const {
    return element > 0 && n == element && copy == c && Network.CurrentElement == element;
}

namespace {
// The load of (n, copy) with another element current, and what it left known.
KnownCopy load_and_tell(int32_t n, int copy) {
    const bool cached = BranchFiles.BranchCacheOn != 0 && n > 0;
    const bool existed = cached && working_file_exists(n, copy);
    load_branch(n, copy);
    Network.CurrentElement = n;
    if (!cached) return {};
    // Made by this load from a lower copy (it exists now and did not before): the list's head is
    // already read for its fluid by the load, so asking again changes nothing.
    if (!existed && working_file_exists(n, copy) && fluid_file_names_family(head())) return {};
    return {n, copy};
}
}  // namespace

KnownCopy load_known(int32_t n, int copy) {
    Network.CurrentElement = 0;
    return load_and_tell(n, copy);
}

KnownCopy load_known_over(int32_t n, int copy) {
    if (n > 0 && Network.CurrentElement == n) return load_known(n, copy);
    return load_and_tell(n, copy);
}

KnownCopy store_known(int32_t n, int copy) {
    const NetworkElement* e = n > 0 ? find_element_by_number(n) : nullptr;
    const bool cleared = e && e->kind >= 3 && e->kind <= 7 && !first_component_is_tee_leg(head());
    store_branch(n, copy);
    if (BranchFiles.BranchCacheOn == 0 || n <= 0 || cleared || Network.CurrentElement != n) return {};
    // The store has read the head for its fluid already.
    if (!laid_out_as_loaded() || fluid_file_names_family(head())) return {};
    return {n, copy, true};
}

KnownCopy make_known_current(const KnownCopy& known, int32_t n, int copy) {
    if (known.holds(n, copy)) return known;
    return load_known(n, copy);
}

bool name_read_changes_nothing(const BRANCH* rec) {
    if (!rec) return true;
    const char* const ends[] = {
        &rec->pipe_spec_file[kPipeSpecFileWidth - 1],   &rec->component_name[kComponentNameWidth - 1],
        &rec->material_name[kMaterialNameWidth - 1],     &rec->surface_condition[kSurfaceConditionWidth - 1],
        &rec->nominal_size[kNominalSizeWidth - 1],       &rec->schedule[kScheduleWidth - 1],
        &rec->fluid_file[kFluidFileWidth - 1],           &rec->custom_fluid_name[kCustomFluidNameWidth - 1],
        &rec->fluid_code[kFluidCodeWidth - 1],           &rec->symbol_code[kSymbolCodeWidth - 1],
        &rec->hardware_label[kHardwareLabelWidth - 1],   &rec->library_file[kLibraryFileWidth - 1],
    };
    for (const char* end : ends)
        if (*end != '\0') return false;
    // An extended name is rewritten when it is damaged (it does not start with its separator) and
    // upper-cased: only one that is neither, or none at all, is left as it is.
    const char* text = rec->owned_text_4.get();
    if (!text || !text[0]) return true;
    if (text[0] != ':' || text[1] != ':') return false;
    for (const char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') return false;
    return true;
}
