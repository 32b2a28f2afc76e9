// The component record: construction, ownership of its texts, the clearing operations, the deep
// copy and the release of a branch's record list.
#include "model/branch.h"

#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_copy.h"
#include "model/seams.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <utility>

BRANCH current_branch_head;
// The data dialogs show and edit the current branch itself: its head record. An opener that edits
// one component copies it into the head's fields for the while (the links stay) and puts the head
// back after.
BRANCH& current_record = current_branch_head;
BRANCH BranchSizeSource;
BRANCH calc_record;
// On a line of its own, as the cache's copies of it are: every load and store of a branch moves it.
alignas(64) BranchDescriptionTexts BranchDescription;

BRANCH::BRANCH() : BRANCH_DATA{} {}

namespace {
// The memory of dropped records, each record's first bytes linking it to the next. One list per
// thread, so that no lock is needed; memory dropped on another thread serves that one.
struct DroppedRecord {
    DroppedRecord* next;
};
thread_local DroppedRecord* t_dropped_records = nullptr;
thread_local size_t t_dropped_count = 0;
constexpr std::align_val_t kRecordAlignment{alignof(BRANCH)};

// A checked build sees every record's own allocation, so that a record used after it is dropped
// is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepDroppedRecords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepDroppedRecords = false;
#else
constexpr bool kKeepDroppedRecords = true;
#endif
#else
constexpr bool kKeepDroppedRecords = true;
#endif

// Fresh records are first cut in turn from a few slabs: a record of its own from the aligned heap
// costs an aligned search and split of free memory each time, and a network of a hundred branches
// never holds more records than the slabs have. The first slab is small, each next one twice the
// last: a lone branch or a small network takes a few dozen records, not hundreds. Slab records
// are kept to the end of the run.
constexpr size_t kFirstSlabRecords = 16;
constexpr int kSlabCount = 5;   // 496 records in all

// Past the slabs, records come from the heap one by one, and a dropped one is kept for the next
// only while few are kept. A walk down a large network holds a thousand or more records at its
// deepest and drops them all on its way back: kept, that room would stay the walk's for the whole
// run, while the factorisations and the cache's copies that come after it need the memory at the
// run's peak.
constexpr size_t kKeptDroppedRecords = 128;

// Every thread's slabs, so that a record dropped on another thread than the one that made it is
// still known for a slab's. Written under the lock, read without it: an entry is complete before
// the count that shows it.
struct Slab {
    const char* begin;
    const char* end;
};
constexpr int kSlabTableSize = 64;
Slab g_slabs[kSlabTableSize];
std::atomic<int> g_slab_count{0};
std::mutex g_slabs_guard;

thread_local int t_slabs_made = 0;
thread_local char* t_slab_next = nullptr;
thread_local char* t_slab_end = nullptr;

bool from_slab(const void* p) {
    const auto* c = static_cast<const char*>(p);
    const int count = g_slab_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (c >= g_slabs[i].begin && c < g_slabs[i].end) return true;
    return false;
}

// Null when the thread has made all its slabs, or the table of slabs is full.
__attribute__((noinline)) void* record_from_new_slab() {
    if (t_slabs_made == kSlabCount) return nullptr;
    const size_t slab_bytes = (kFirstSlabRecords << t_slabs_made) * sizeof(BRANCH);
    const std::lock_guard<std::mutex> hold(g_slabs_guard);
    const int at = g_slab_count.load(std::memory_order_relaxed);
    if (at == kSlabTableSize) return nullptr;
    // Never given back: the slabs' records are kept to the end.
    char* slab = static_cast<char*>(::operator new(slab_bytes, kRecordAlignment));
    g_slabs[at] = {slab, slab + slab_bytes};
    g_slab_count.store(at + 1, std::memory_order_release);
    ++t_slabs_made;
    t_slab_next = slab + sizeof(BRANCH);
    t_slab_end = slab + slab_bytes;
    return slab;
}

// Records in use on this thread.
thread_local long t_live_records = 0;
thread_local long long t_record_copies = 0;
}  // namespace

void* BRANCH::operator new(std::size_t size) {
    ++t_live_records;
    if (kKeepDroppedRecords && size == sizeof(BRANCH)) {
        if (DroppedRecord* r = t_dropped_records) {
            t_dropped_records = r->next;
            --t_dropped_count;
            return r;
        }
        if (t_slab_next != t_slab_end) {
            void* r = t_slab_next;
            t_slab_next += sizeof(BRANCH);
            return r;
        }
        if (void* r = record_from_new_slab()) return r;
    }
    return ::operator new(size, kRecordAlignment);
}

void BRANCH::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    --t_live_records;
    if (kKeepDroppedRecords && size == sizeof(BRANCH) &&
        (t_dropped_count < kKeptDroppedRecords || from_slab(p))) {
        auto* r = static_cast<DroppedRecord*>(p);
        r->next = t_dropped_records;
        t_dropped_records = r;
        ++t_dropped_count;
        return;
    }
    ::operator delete(p, kRecordAlignment);
}

namespace {
// Every field before the texts is plain data: it travels as bytes, padding and links included, as
// the copy field by field left them.
constexpr size_t kPlainBytes = offsetof(BRANCH_DATA, owned_text_1);

void* (*volatile library_copy)(void*, const void*, size_t) = std::memcpy;

// Whether any of the six text pointers of two records (the bytes after their plain parts) is set.
inline uint64_t pointer_bits(const char* p) {
    uint64_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline bool texts_held(const char* a, const char* b) {
    uint64_t any = 0;
    for (size_t i = 0; i < 6 * sizeof(char*); i += sizeof(char*)) any |= pointer_bits(a + i) | pointer_bits(b + i);
    return any != 0;
}
static_assert(sizeof(OwnedText) == sizeof(char*) && offsetof(BRANCH_DATA, owned_text_6) == kPlainBytes + 5 * sizeof(char*),
              "the six texts follow the plain part, one pointer each");

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// The plain part and the description block have sizes fixed at compile time: copied in 32-byte
// moves laid out in full, they take about half the instructions of the library's copy, which
// chooses its way by size on every call. The tail overlaps the last whole move. The moves go
// through byte copies because records need not lie on a move's own alignment.
template <size_t N>
__attribute__((target("avx"), noinline)) void copy_fixed_wide(void* to, const void* from) {
    static_assert(N >= 32);
    using Chunk = long long __attribute__((vector_size(32)));
    auto* d = static_cast<char*>(to);
    const auto* s = static_cast<const char*>(from);
    Chunk c;
#pragma GCC unroll 64
    for (size_t i = 0; i + 32 <= N; i += 32) {
        __builtin_memcpy(&c, s + i, 32);
        __builtin_memcpy(d + i, &c, 32);
    }
    if constexpr (N % 32 != 0) {
        __builtin_memcpy(&c, s + N - 32, 32);
        __builtin_memcpy(d + N - 32, &c, 32);
    }
}

// The same in 64-byte moves, where the processor has them.
template <size_t N>
__attribute__((target("avx512f"), noinline)) void copy_fixed_wider(void* to, const void* from) {
    static_assert(N >= 64);
    using Chunk = long long __attribute__((vector_size(64)));
    auto* d = static_cast<char*>(to);
    const auto* s = static_cast<const char*>(from);
    Chunk c;
#pragma GCC unroll 32
    for (size_t i = 0; i + 64 <= N; i += 64) {
        __builtin_memcpy(&c, s + i, 64);
        __builtin_memcpy(d + i, &c, 64);
    }
    if constexpr (N % 64 != 0) {
        __builtin_memcpy(&c, s + N - 64, 64);
        __builtin_memcpy(d + N - 64, &c, 64);
    }
}

// The six texts of source into target (their plain parts are copied).
BRANCH_DATA& copy_texts(BRANCH_DATA& target, const BRANCH_DATA& source);

// The record copied: the plain part as copy_fixed_wide does, then the texts only where either
// record holds one. The six text pointers follow the plain part, and most records of a solution
// hold none, so one look at both sets spares six tests of each pair. Returns target, so that the
// copy ends the assignment without a frame of its own.
__attribute__((target("avx"), noinline)) BRANCH_DATA& copy_record_wide(BRANCH_DATA& target, const BRANCH_DATA& source) {
    constexpr size_t N = kPlainBytes;
    using Chunk = long long __attribute__((vector_size(32)));
    auto* d = reinterpret_cast<char*>(&target);
    const auto* s = reinterpret_cast<const char*>(&source);
    Chunk c;
#pragma GCC unroll 64
    for (size_t i = 0; i + 32 <= N; i += 32) {
        __builtin_memcpy(&c, s + i, 32);
        __builtin_memcpy(d + i, &c, 32);
    }
    if constexpr (N % 32 != 0) {
        __builtin_memcpy(&c, s + N - 32, 32);
        __builtin_memcpy(d + N - 32, &c, 32);
    }
    // The six pointers of each record as one 32-byte and one 16-byte read.
    using Quad = long long __attribute__((vector_size(32)));
    using Pair = long long __attribute__((vector_size(16)));
    Quad q, r;
    Pair p, t;
    __builtin_memcpy(&q, d + N, 32);
    __builtin_memcpy(&r, s + N, 32);
    __builtin_memcpy(&p, d + N + 32, 16);
    __builtin_memcpy(&t, s + N + 32, 16);
    q |= r;
    p |= t;
    if (!__builtin_ia32_ptestz256(q, q) || !__builtin_ia32_ptestz128(p, p)) return copy_texts(target, source);
    return target;
}

__attribute__((target("avx512f"), noinline)) BRANCH_DATA& copy_record_wider(BRANCH_DATA& target,
                                                                           const BRANCH_DATA& source) {
    constexpr size_t N = kPlainBytes;
    using Chunk = long long __attribute__((vector_size(64)));
    auto* d = reinterpret_cast<char*>(&target);
    const auto* s = reinterpret_cast<const char*>(&source);
    Chunk c;
#pragma GCC unroll 32
    for (size_t i = 0; i + 64 <= N; i += 64) {
        __builtin_memcpy(&c, s + i, 64);
        __builtin_memcpy(d + i, &c, 64);
    }
    if constexpr (N % 64 != 0) {
        __builtin_memcpy(&c, s + N - 64, 64);
        __builtin_memcpy(d + N - 64, &c, 64);
    }
    if (texts_held(d + N, s + N)) return copy_texts(target, source);
    return target;
}

// 0: the library's copy, 1: 32-byte moves, 2: 64-byte moves. Records copied before this is set
// (static construction) take the library's copy.
const int g_wide_moves = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return 2;
    return __builtin_cpu_supports("avx") ? 1 : 0;
}();

// Whether two blocks of N bytes are the same, in the same wide reads as their copies. The first
// line is tested on its own (a block of another branch differs in its name and is often far
// from the cache); the differences of the rest are gathered and tested once.
template <size_t N>
__attribute__((target("avx2"), noinline)) bool same_fixed_wide(const void* a, const void* b) {
    static_assert(N >= 32);
    using Chunk = long long __attribute__((vector_size(32)));
    const auto* p = static_cast<const char*>(a);
    const auto* q = static_cast<const char*>(b);
    Chunk x, y, diff{};
    __builtin_memcpy(&x, p, 32);
    __builtin_memcpy(&y, q, 32);
    diff = x ^ y;
    if (!__builtin_ia32_ptestz256(diff, diff)) return false;
#pragma GCC unroll 64
    for (size_t i = 32; i + 32 <= N; i += 32) {
        __builtin_memcpy(&x, p + i, 32);
        __builtin_memcpy(&y, q + i, 32);
        diff |= x ^ y;
    }
    if constexpr (N % 32 != 0) {
        __builtin_memcpy(&x, p + N - 32, 32);
        __builtin_memcpy(&y, q + N - 32, 32);
        diff |= x ^ y;
    }
    return __builtin_ia32_ptestz256(diff, diff) != 0;
}

template <size_t N>
__attribute__((target("avx512f"), noinline)) bool same_fixed_wider(const void* a, const void* b) {
    static_assert(N >= 64);
    using Chunk = long long __attribute__((vector_size(64)));
    const auto* p = static_cast<const char*>(a);
    const auto* q = static_cast<const char*>(b);
    Chunk x, y, diff{};
    __builtin_memcpy(&x, p, 64);
    __builtin_memcpy(&y, q, 64);
    diff = x ^ y;
    if (_mm512_test_epi64_mask(diff, diff) != 0) return false;
#pragma GCC unroll 32
    for (size_t i = 64; i + 64 <= N; i += 64) {
        __builtin_memcpy(&x, p + i, 64);
        __builtin_memcpy(&y, q + i, 64);
        diff |= x ^ y;
    }
    if constexpr (N % 64 != 0) {
        __builtin_memcpy(&x, p + N - 64, 64);
        __builtin_memcpy(&y, q + N - 64, 64);
        diff |= x ^ y;
    }
    return _mm512_test_epi64_mask(diff, diff) == 0;
}

template <size_t N>
inline bool same_fixed(const void* a, const void* b) {
    if (g_wide_moves == 2) return same_fixed_wider<N>(a, b);
    if (g_wide_moves == 1 && __builtin_cpu_supports("avx2")) return same_fixed_wide<N>(a, b);
    return std::memcmp(a, b, N) == 0;
}

template <size_t N>
inline void copy_fixed(void* to, const void* from) {
    if (g_wide_moves == 2) copy_fixed_wider<N>(to, from);
    else if (g_wide_moves == 1) copy_fixed_wide<N>(to, from);
    else library_copy(to, from, N);
}
#else
template <size_t N>
inline void copy_fixed(void* to, const void* from) {
    library_copy(to, from, N);
}
template <size_t N>
inline bool same_fixed(const void* a, const void* b) {
    return std::memcmp(a, b, N) == 0;
}
#endif

void copy_plain_part(BRANCH_DATA& target, const BRANCH_DATA& source) {
    copy_fixed<kPlainBytes>(static_cast<void*>(&target), static_cast<const void*>(&source));
}

__attribute__((noinline)) BRANCH_DATA& copy_record_library(BRANCH_DATA& target, const BRANCH_DATA& source) {
    auto* to = reinterpret_cast<char*>(&target);
    const auto* from = reinterpret_cast<const char*>(&source);
    library_copy(to, from, kPlainBytes);
    if (texts_held(to + kPlainBytes, from + kPlainBytes)) return copy_texts(target, source);
    return target;
}

// The whole record, texts included.
inline BRANCH_DATA& copy_record_data(BRANCH_DATA& target, const BRANCH_DATA& source) {
    ++t_record_copies;
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_wide_moves == 2) return copy_record_wider(target, source);
    if (g_wide_moves == 1) return copy_record_wide(target, source);
#endif
    return copy_record_library(target, source);
}

// Most records carry no text in most of the six places: those pairs need no call at all.
inline void copy_text(OwnedText& target, const OwnedText& source) {
    if (target.get() || source.get()) target = source;
}

__attribute__((noinline)) BRANCH_DATA& copy_texts(BRANCH_DATA& target, const BRANCH_DATA& source) {
    copy_text(target.owned_text_1, source.owned_text_1);
    copy_text(target.owned_text_2, source.owned_text_2);
    copy_text(target.owned_text_3, source.owned_text_3);
    copy_text(target.owned_text_4, source.owned_text_4);
    copy_text(target.owned_text_5, source.owned_text_5);
    copy_text(target.owned_text_6, source.owned_text_6);
    return target;
}
}  // namespace

void copy_bytes(void* to, const void* from, size_t n) { library_copy(to, from, n); }

static_assert(sizeof(BranchDescriptionTexts) == kDescriptionBlockBytes);
void copy_description_block(void* to, const void* from) { copy_fixed<kDescriptionBlockBytes>(to, from); }
bool same_description_block(const void* a, const void* b) { return same_fixed<kDescriptionBlockBytes>(a, b); }

BRANCH_DATA::BRANCH_DATA(const BRANCH_DATA& other)
    : owned_text_1(other.owned_text_1), owned_text_2(other.owned_text_2), owned_text_3(other.owned_text_3),
      owned_text_4(other.owned_text_4), owned_text_5(other.owned_text_5), owned_text_6(other.owned_text_6) {
    ++t_record_copies;
    copy_plain_part(*this, other);
}

BRANCH_DATA& BRANCH_DATA::operator=(const BRANCH_DATA& other) {
    if (this == &other) return *this;
    return copy_record_data(*this, other);
}

namespace {
long g_owned_text_balance = 0;

char* heap_copy(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n);
    ++g_owned_text_balance;
    return copy;
}
}  // namespace

OwnedText::OwnedText(const OwnedText& other) : text_(heap_copy(other.text_)) {}

// A text equal to the one held is kept: copies of records that carry the same texts (a branch
// loaded again and again during a solution) then make no heap traffic.
OwnedText& OwnedText::operator=(const OwnedText& other) {
    if (text_ && other.text_ && std::strcmp(text_, other.text_) == 0) return *this;
    return *this = other.text_;
}

OwnedText& OwnedText::operator=(OwnedText&& other) noexcept {
    if (this != &other) {
        reset();
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

OwnedText& OwnedText::operator=(const char* text) {
    if (text == text_) return *this;
    // Copied first: the new text may be a part of the old one.
    char* copy = heap_copy(text);
    reset();
    text_ = copy;
    return *this;
}

OwnedText OwnedText::copy_of(const char* text) {
    OwnedText t;
    t.text_ = heap_copy(text);
    return t;
}

void OwnedText::reset() {
    if (!text_) return;
    --g_owned_text_balance;
    std::free(text_);
    text_ = nullptr;
}

OwnedText duplicate_owned_text(const char* text) { return OwnedText::copy_of(text); }

void release_owned_text(OwnedText& text) { text = nullptr; }

long owned_text_balance() { return g_owned_text_balance; }

long live_branch_records() { return t_live_records; }

long long record_copies() { return t_record_copies; }
void note_record_copy() { ++t_record_copies; }

void set_fixed_text(char* field, int width, const char* text) {
    if (width <= 0) return;
    if (!text) text = "";
    // As far as the field holds, no further: the text is often a record's own field.
    const auto room = static_cast<size_t>(width - 1);
    size_t n = 0;
    while (n < room && text[n] != '\0') ++n;
    std::memmove(field, text, n);
    field[n] = '\0';
}

namespace {

void clear_value(BRANCH* rec, int id) {
    set_param(rec, id, kNotSet);
    rec->status[id] = kStatusNotSet;
}

void release_texts_in_order(BRANCH* rec, std::initializer_list<int> which) {
    for (int n : which) owned_text(*rec, n) = nullptr;
}

}  // namespace

void clear_hardware_data(BRANCH* rec) {
    if (!rec) return;
    rec->text_modified = 0;
    rec->count = 1;
    rec->status[130] = kStatusNotSet;

    for (int id = 66; id <= 87; ++id) clear_value(rec, id);
    for (int id = 121; id <= 129; ++id) rec->status[id] = kStatusNotSet;
    for (int id : {131, 139, 140, 144, 145, 146, 147, 148}) rec->status[id] = kStatusNotSet;

    for (int id : {90, 41, 45, 47, 103, 104}) clear_value(rec, id);

    rec->nominal_size[0] = '\0';
    rec->schedule[0] = '\0';
    rec->status[88] = rec->status[89] = kStatusNotSet;

    if (std::strcmp(rec->pipe_spec_file, "::") == 0) set_ext_file_name_part(rec, 3, "");
    rec->pipe_spec_file[0] = '\0';
    rec->status[105] = kStatusNotSet;

    rec->component_name[0] = '\0';
    rec->material_name[0] = '\0';
    rec->surface_condition[0] = '\0';
    for (int id : {106, 107, 108, 21}) rec->status[id] = kStatusNotSet;

    for (int id : {11, 36, 12, 37, 46, 93, 94, 95}) clear_value(rec, id);
    rec->status[112] = kStatusNotSet;

    rec->symbol_code[0] = '\0';
    rec->kind = -127;
    rec->sub_kind = -127;
    rec->opening = 100.0;
    rec->option_code = -127;
    rec->symbol_variant = -127;
    rec->library_value = -127;
    for (double& v : rec->symbol_values) v = kNotSet;
    rec->hardware_label[0] = '\0';

    if (std::strcmp(rec->library_file, "::") == 0) set_ext_file_name_part(rec, 2, "");
    rec->library_file[0] = '\0';

    release_texts_in_order(rec, {4, 5, 6, 1, 2, 3});
}

void clear_flow_data(BRANCH* rec) {
    if (!rec) return;
    auto& seams = model_seams();
    for (int id : {13, 14, 15, 38, 39, 40, 34, 17, 91, 92}) seams.clear_parameter(rec, id, 1);

    for (int id = 48; id <= 65; ++id) clear_value(rec, id);
    for (int id = 96; id <= 102; ++id) clear_value(rec, id);
    clear_value(rec, 9);
    set_param(rec, 24, kNotSet);
    rec->status[23] = rec->status[24] = kStatusNotSet;

    const int kind = rec->kind;
    if (kind == 100 || kind == 300 || kind == 400 || kind == 10) {
        for (int id : {47, 77, 81, 83, 86, 87, 95, 101}) clear_value(rec, id);
        if (kind != 10) clear_value(rec, 93);
    }

    rec->fluid_state_code = -127;
    rec->status[110] = kStatusNotSet;

    // A pressure the gas calculation derived from the fluid state is forgotten with it, unless the
    // user gave it or a differential pressure ties it to the other end.
    if (rec->fluid_type == 1) {
        if (is_set(rec->inlet_pressure) && rec->status[1] != kStatusGiven && !is_set(rec->differential_pressure))
            rec->inlet_pressure = kNotSet;
    } else if (rec->fluid_type == 2) {
        if (is_set(rec->outlet_pressure) && rec->status[26] != kStatusGiven && !is_set(rec->differential_pressure))
            rec->outlet_pressure = kNotSet;
    }

    rec->fluid_type = -127;
    rec->status[114] = rec->status[113] = kStatusNotSet;

    set_ext_file_name_part(rec, 1, "");
    rec->fluid_file[0] = '\0';
    rec->custom_fluid_name[0] = '\0';
    rec->status[115] = rec->status[116] = kStatusNotSet;

    rec->fluid_command_flag = 0;
    rec->fluid_changed = 0;
    rec->fluid_code[0] = '\0';
}

void clear_control_data(BRANCH* rec) {
    if (!rec) return;
    for (double& v : rec->control_block) v = kNotSet;
}

void init_blank_record(BRANCH* rec, int clear_links) {
    if (!rec) return;
    static const BRANCH_DATA blank = [] {
        BRANCH r;
        std::memset(r.status, kStatusNotSet, sizeof r.status);
        for (int id = 0; id <= 153; ++id)
            if (double* f = param_field(&r, id)) *f = kNotSet;
        clear_branch_record(&r);
        BRANCH_DATA data = r;
        return data;
    }();
    OwnedText texts[6];
    for (int n = 1; n <= 6; ++n) texts[n - 1] = std::move(owned_text(*rec, n));
    BRANCH* next = rec->next;
    BRANCH* previous = rec->previous;
    static_cast<BRANCH_DATA&>(*rec) = blank;
    if (clear_links) return;
    for (int n = 1; n <= 6; ++n) owned_text(*rec, n) = std::move(texts[n - 1]);
    rec->next = next;
    rec->previous = previous;
}

void clear_branch_record(BRANCH* rec) {
    if (!rec) return;
    clear_hardware_data(rec);
    model_seams().clear_derived_values(rec, 3);
    clear_flow_data(rec);
    clear_control_data(rec);
    for (int n = 1; n <= 6; ++n) owned_text(*rec, n) = nullptr;
    rec->modified = 0;
    rec->next = nullptr;
    rec->previous = nullptr;
}

void copy_branch_record(BRANCH* target, const BRANCH* source) {
    if (target == source) return;
    auto& seams = model_seams();
    int previous = seams.begin_busy(9000);
    // The target's own texts are released and it receives copies of the source's.
    if (target && source) static_cast<BRANCH_DATA&>(*target) = static_cast<const BRANCH_DATA&>(*source);
    seams.end_busy(previous);
}

namespace {
bool same_text(const OwnedText& a, const OwnedText& b) {
    if (!a.get() || !b.get()) return a.get() == b.get();
    return std::strcmp(a.get(), b.get()) == 0;
}

constexpr size_t kLinksStart = offsetof(BRANCH_DATA, next);
constexpr size_t kLinksEnd = offsetof(BRANCH_DATA, previous) + sizeof(BRANCH*);
static_assert(kLinksEnd == kLinksStart + 2 * sizeof(BRANCH*) && kLinksEnd < kPlainBytes,
              "the two links lie side by side inside the plain part");
}  // namespace

// The plain part is compared as bytes (padding included: a record copied from another carries
// its padding too, so copies compare equal), in the same wide reads as its copies.
bool same_branch_values(const BRANCH& a, const BRANCH& b) {
    const auto* p = reinterpret_cast<const char*>(static_cast<const BRANCH_DATA*>(&a));
    const auto* q = reinterpret_cast<const char*>(static_cast<const BRANCH_DATA*>(&b));
    if (!same_fixed<kLinksStart>(p, q)) return false;
    if (!same_fixed<kPlainBytes - kLinksEnd>(p + kLinksEnd, q + kLinksEnd)) return false;
    return same_text(a.owned_text_1, b.owned_text_1) && same_text(a.owned_text_2, b.owned_text_2) &&
           same_text(a.owned_text_3, b.owned_text_3) && same_text(a.owned_text_4, b.owned_text_4) &&
           same_text(a.owned_text_5, b.owned_text_5) && same_text(a.owned_text_6, b.owned_text_6);
}

std::unique_ptr<BRANCH> new_branch_copy(const BRANCH* source) {
    auto& seams = model_seams();
    int previous = seams.begin_busy(9000);
    std::unique_ptr<BRANCH> copy(new BRANCH(static_cast<const BRANCH_DATA*>(source)));
    seams.end_busy(previous);
    return copy;
}

void reset_hardware_keep_size(BRANCH* rec) {
    if (!rec) return;
    if (rec->kind == 100 && rec->sub_kind == 9999) return;

    static const int kKeptValues[] = {11, 37, 66, 67, 72, 73, 90, 103, 104};
    static const int kKeptStatus[] = {11, 37, 66, 67, 72, 73, 88, 89, 90, 103, 104, 105};
    double values[std::size(kKeptValues)];
    uint8_t status[std::size(kKeptStatus)];
    // get_param hides everything of a record of kind 0; read the fields themselves.
    for (size_t i = 0; i < std::size(kKeptValues); ++i) values[i] = *param_field(rec, kKeptValues[i]);
    for (size_t i = 0; i < std::size(kKeptStatus); ++i) status[i] = rec->status[kKeptStatus[i]];
    char nominal_size[kNominalSizeWidth];
    char schedule[kScheduleWidth];
    std::memcpy(nominal_size, rec->nominal_size, sizeof nominal_size);
    std::memcpy(schedule, rec->schedule, sizeof schedule);
    std::string spec_file = get_ext_file_name_part(rec, 3);

    clear_hardware_data(rec);

    for (size_t i = 0; i < std::size(kKeptValues); ++i) set_param(rec, kKeptValues[i], values[i]);
    std::memcpy(rec->nominal_size, nominal_size, sizeof nominal_size);
    std::memcpy(rec->schedule, schedule, sizeof schedule);
    set_ext_file_name_part(rec, 3, spec_file.c_str());
    for (size_t i = 0; i < std::size(kKeptStatus); ++i) rec->status[kKeptStatus[i]] = status[i];
}

void release_branch_records(BRANCH* head) {
    if (!head) return;
    release_texts_in_order(head, {4, 5, 6, 1, 2, 3});

    BRANCH* rec = head->next;
    if (!rec || rec == head || rec->kind == 10) return;
    while (rec && rec != head && rec != &current_branch_head && rec->kind != 10) {
        BRANCH* next = rec->next;
        // The program-wide records are never heap records of a list.
        if (rec == &current_record || rec == &calc_record) break;
        delete rec;  // releases the texts it owns
        rec = next;
    }
    head->next = nullptr;
    head->previous = nullptr;
}

void find_spec_for_record(BRANCH* rec) {
    if (!rec) return;
    std::string spec_file = get_ext_file_name_part(rec, 3);
    if (spec_file.find(".SPC") != std::string::npos && spec_file.find("::") != std::string::npos) return;
    std::string found = model_seams().find_pipe_spec(spec_file);
    set_ext_file_name_part(rec, 3, found.c_str());
}

int param_value_type(int id) {
    switch (id) {
    case 21: case 88: case 89: case 105: case 106: case 107: case 108: case 109: case 115: case 116:
        return 1;
    case 110: case 111: case 114: case 149:
        return 3;
    default:
        return 2;
    }
}

void reset_current_branch_records() {
    for (BRANCH* rec : {&current_branch_head, &BranchSizeSource, &calc_record}) {
        static_cast<BRANCH_DATA&>(*rec) = BRANCH_DATA{};
        clear_branch_record(rec);
    }
}

void reset_branch_description() { BranchDescription = BranchDescriptionTexts{}; }
