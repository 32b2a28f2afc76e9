// Registration of mismatches into the solution entries, their lookups and clearing, and the
// bounds-checked loop flags.
#include "solver/solution_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/seams.h"
#include "solver/matrix_method.h"

namespace {
// Laid out for the largest network, the tables are written only as far as the network solved
// reaches: a map of their own, whose pages take memory once written, holds them.
bool g_tables_mapped = false;
// What an entry coming into use holds as its reference value.
double g_reference_value_to_come = 0.0;

// Entries from..end-1 as a cleared table holds them (the pages of the other values are still zero).
void clear_new_entries(SolutionTablesRecord& t, int32_t from, int32_t end) {
    for (double* a : {t.error, t.first_error, t.value, t.loop_flow, t.loop_status}) std::fill(a + from, a + end, kNotSet);
    if (g_reference_value_to_come != 0.0) std::fill(t.reference_value + from, t.reference_value + end, g_reference_value_to_come);
}

// Zeroed tables (fresh pages) holding the entries every table holds, as cleared entries.
void begin_entries(SolutionTablesRecord& t) {
    g_reference_value_to_come = 0.0;
    t.entry_end = kLeastEntries;
    clear_new_entries(t, 0, kLeastEntries);
}

SolutionTablesRecord& make_solution_tables() {
    static SolutionTablesRecord without_map;
    void* room = plat::sparse_zeroed_block(sizeof(SolutionTablesRecord));
    g_tables_mapped = room != nullptr;
    // Not value-initialised: that would write every page.
    auto& t = room ? *new (room) SolutionTablesRecord : without_map;
    begin_entries(t);
    return t;
}
}  // namespace
SolutionTablesRecord& SolutionTables = make_solution_tables();
LoopMemberTable LoopMembers;
SolverControlRecord SolverControl;
int32_t LoopFlags[kLoopFlagCount];

namespace {
bool g_loop_flag_refused = false;

// The entries of each tag magnitude, as lists linked through the entries: the look for a path's
// own entry reads the few entries of its magnitude instead of every leading entry, which grew with
// the network on every branch and tee leg calculated. Tag 0 is never looked for and not listed.
struct EntriesByTag {
    std::vector<int32_t> first;    // per magnitude: its first listed entry, -1 none
    std::vector<int32_t> next;     // per entry: the next listed entry of its magnitude, -1 none
    std::vector<int32_t> before;   // per entry: the one before it, -1 when it is the first
    std::vector<int32_t> listed;   // per entry: the magnitude it is listed under, 0 none
};
EntriesByTag g_by_tag;

void unlist_entry(int32_t entry) {
    auto& x = g_by_tag;
    if (static_cast<size_t>(entry) >= x.listed.size() || x.listed[static_cast<size_t>(entry)] == 0) return;
    const auto e = static_cast<size_t>(entry);
    const int32_t n = x.next[e], b = x.before[e];
    if (b >= 0) x.next[static_cast<size_t>(b)] = n;
    else x.first[static_cast<size_t>(x.listed[e])] = n;
    if (n >= 0) x.before[static_cast<size_t>(n)] = b;
    x.listed[e] = 0;
}

void list_entry(int32_t entry, int32_t magnitude) {
    auto& x = g_by_tag;
    const auto e = static_cast<size_t>(entry);
    if (e >= x.listed.size()) {
        const size_t size = std::min<size_t>(kSolutionEntries, std::max<size_t>(e + 1, 2 * x.listed.size()));
        x.listed.resize(size, 0);
        x.next.resize(size, -1);
        x.before.resize(size, -1);
    }
    const auto m = static_cast<size_t>(magnitude);
    if (m >= x.first.size()) x.first.resize(std::max(m + 1, 2 * x.first.size()), -1);
    const int32_t head = x.first[m];
    x.next[e] = head;
    x.before[e] = -1;
    if (head >= 0) x.before[static_cast<size_t>(head)] = entry;
    x.first[m] = entry;
    x.listed[e] = magnitude;
}

// Entries from..end-1 listed under no magnitude.
void unlist_entries(int32_t from, int32_t end) {
    end = std::min(end, static_cast<int32_t>(g_by_tag.listed.size()));
    for (int32_t i = from; i < end; ++i)
        if (g_by_tag.listed[static_cast<size_t>(i)] != 0) unlist_entry(i);
}

void unlist_every_entry() { g_by_tag = EntriesByTag{}; }

void refuse_loop_flag(int32_t path) {
    if (g_loop_flag_refused) return;
    g_loop_flag_refused = true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "Path number %d is beyond the %d loops the solver can follow.  The network is too large to be "
                  "solved.",
                  path, kLoopFlagCount - 1);
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
    SolverControl.StopRequest = 1;
}

// The set bits of entries from..end-1 cleared (a bit is set only below the error extent).
void clear_set_bits(int32_t from, int32_t end) {
    uint64_t* bits = SolutionTables.set_errors;
    while (from < end && from % 64 != 0) {
        bits[from / 64] &= ~(uint64_t{1} << (from % 64));
        ++from;
    }
    if (from >= end) return;
    const int32_t whole_end = end / 64 * 64;
    if (from < whole_end) std::fill(bits + from / 64, bits + whole_end / 64, uint64_t{0});
    for (int32_t i = std::max(from, whole_end); i < end; ++i) bits[i / 64] &= ~(uint64_t{1} << (i % 64));
}

// Entries from `from` on free. A set error (and so a set first error) lies below the extent: the
// errors above it are free already, and only the states are cleared over the whole table. Every
// search frees the entries above its own, so this runs thousands of times in a pass.
void free_entries(int32_t from, bool whole_table = false) {
    if (from < 0) from = 0;
    auto& t = SolutionTables;
    if (from >= t.entry_end) return;
    const int32_t end = whole_table ? t.entry_end : std::max(from, error_scan_end());
    std::fill(t.error + from, t.error + end, kNotSet);
    std::fill(t.first_error + from, t.first_error + end, kNotSet);
    clear_set_bits(from, end);
    if (from < t.error_extent) t.error_extent = from;
    const int32_t marked = whole_table ? t.entry_end : std::max(from, mark_scan_end());
    std::memset(t.state + from, 0, static_cast<size_t>(marked - from) * sizeof t.state[0]);
}
}  // namespace

int32_t loop_flag(int32_t path) {
    path = std::abs(path);
    return path < kLoopFlagCount ? LoopFlags[path] : 0;
}

bool set_loop_flag(int32_t path, int32_t value) {
    path = std::abs(path);
    if (path >= kLoopFlagCount) {
        refuse_loop_flag(path);
        return false;
    }
    LoopFlags[path] = value;
    return true;
}

bool or_loop_flag(int32_t path, int32_t bits) {
    path = std::abs(path);
    if (path >= kLoopFlagCount) {
        refuse_loop_flag(path);
        return false;
    }
    LoopFlags[path] |= bits;
    return true;
}

void clear_loop_flags() {
    std::memset(LoopFlags, 0, sizeof LoopFlags);
    g_loop_flag_refused = false;
}

void put_entry_tag(int32_t entry, int16_t tag) {
    if (entry < 0 || entry >= kSolutionEntries) return;
    reach_entry(entry);
    SolutionTables.entry_tag[entry] = tag;
    const int32_t magnitude = std::abs(static_cast<int32_t>(tag));
    const auto e = static_cast<size_t>(entry);
    if (e < g_by_tag.listed.size() && g_by_tag.listed[e] == magnitude) return;
    unlist_entry(entry);
    if (magnitude != 0) list_entry(entry, magnitude);
}

void clear_every_entry_tag() {
    std::fill_n(SolutionTables.entry_tag, SolutionTables.entry_end, int16_t{0});
    // The room is kept: the lists fill again on the next trial.
    auto& x = g_by_tag;
    std::fill(x.first.begin(), x.first.end(), -1);
    std::fill(x.listed.begin(), x.listed.end(), 0);
}

void reset_solution_tables() {
    auto& t = SolutionTables;
    // The pages of a larger network solved before are given back.
    if (g_tables_mapped) plat::zero_sparse_stretch(&t, sizeof t);
    else std::memset(&t, 0, sizeof t);
    begin_entries(t);
    unlist_every_entry();
    free_entries(0, true);
    unset_loop_flows_and_statuses();
    SolutionTables.loop_correction[0] = kNotSet;
    SolutionTables.previous_largest_error = kNotSet;
    SolverControl = SolverControlRecord{};
    clear_loop_flags();
    LoopMembers = LoopMemberTable{};
}

double solution_tolerance() { return static_cast<double>(SolutionSettings.solution_tolerance); }

bool solution_method_matrix() { return (ProgramSettings.ProgramOptions & kOptionMatrixMethod) != 0; }
bool solution_method_single_loop() {
    return !solution_method_matrix() && (ProgramSettings.ProgramOptions & kOptionSingleLoopMethod) != 0;
}

static void write_entry(int i, int end, BRANCH* record, int32_t start, double mismatch, int32_t tag) {
    auto& t = SolutionTables;
    set_entry_error(i, mismatch);
    t.first_error[i] = mismatch;
    if (solution_method_single_loop()) put_entry_tag(i, static_cast<int16_t>(start < 0 ? 0 : start));
    else if (solution_method_matrix()) put_entry_tag(i, static_cast<int16_t>(matrix_entry_tag(tag)));
    t.derivative_sum[i] = t.derivative_sum_now;
    const bool outlet = end == 26;
    const double volume = get_param(record, outlet ? 29 : 4);
    const double density = get_param(record, outlet ? 28 : 3);
    t.end_density[i] = is_set(volume) && volume > 0 ? 1.0 / volume : is_set(density) && density > 0 ? density : kNotSet;
    t.end_diameter[i] = get_param(record, outlet ? 36 : 11);
    t.end_velocity[i] = get_param(record, outlet ? 40 : 15);
    t.branch_number[i] = static_cast<int16_t>(Network.CurrentElement);
    if (solution_method_matrix()) copy_path_coefficients(i);
}

void reach_entries(int32_t end) {
    auto& t = SolutionTables;
    // By whole blocks of the set bits, so that a deep search does not come here at every entry.
    end = std::min(kSolutionEntries, (end + 63) / 64 * 64);
    if (end <= t.entry_end) return;
    clear_new_entries(t, t.entry_end, end);
    t.entry_end = end;
}

void unset_entries_from(int32_t first, bool branch_numbers_too) {
    auto& t = SolutionTables;
    for (int32_t i = std::max(first, 0); i < t.entry_end; ++i) {
        free_entry_error(i);
        t.first_error[i] = t.value[i] = t.reference_value[i] = kNotSet;
        t.state[i] = 0;
        if (branch_numbers_too) t.branch_number[i] = 0;
    }
    g_reference_value_to_come = kNotSet;
}

void reach_entries_for_network() {
    const int32_t branches = Network.ElementCount - Network.TeeCount - Network.OtherCount;
    reach_entries(std::max(branches, 0) + 64);
}

void start_solution_statistics(double reference_diameter, double reference_density, int32_t correction_entry) {
    auto& t = SolutionTables;
    t.correction_entry = correction_entry;
    t.loop_correction[0] = kNotSet;
    SolverControl.HalveStepsRequest = 0;
    t.question_done = 0;
    t.start_tick = static_cast<int32_t>(plat::tick_count());
    t.derivative_sum_now = 0;
    t.reference_diameter = reference_diameter;
    t.reference_density = reference_density;
    t.stall_count = 0;
    t.stall_error_sum = 0;
    t.largest_error = 0;
    t.previous_largest_error = kNotSet;
    unset_loop_flows_and_statuses();
}

int32_t register_end_mismatch(int end, BRANCH* record, int32_t start, double mismatch, int32_t tag) {
    if (SolverControl.SolveActive == 0) return 0;
    if (end == 0) end = 1;
    if (start < 0) tag = SolverControl.TeeRootSolution;
    const double bound = 0.05 * solution_tolerance();
    const bool single = solution_method_single_loop();
    auto& t = SolutionTables;
    int32_t i = start < 0 ? 0 : start;
    int32_t result = i;
    bool forward_done = false;
    // An entry past those in use is free: the scan stops there as it stops at any free entry.
    auto forward_scan = [&]() {
        forward_done = true;
        while (i < t.entry_end && is_set(t.loop_flow[i]) && is_set(t.error[i])) ++i;
    };
    while (i >= 0 && i < kSolutionEntries) {
        reach_entry(i);
        if (!is_set(t.error[i])) {
            write_entry(i, end, record, start, mismatch, tag);
            return i;
        }
        if (!is_converged_error(t.error[i])) {
            if (i > 0) {
                result = --i;
            } else if (forward_done) {
                return -1;
            } else {
                forward_scan();
                result = i;
            }
            continue;
        }
        if (single && (i > 0 || std::fabs(mismatch) <= bound)) result = -1;
        else if (i == 0 && std::fabs(mismatch) > bound) result = single ? -1 : 0;
        if (i > 0) {
            --i;
        } else if (forward_done) {
            break;
        } else {
            forward_scan();
        }
    }
    return result;
}

namespace {
// Whether an entry's flow is set and not zero (a NaN is neither set nor stops at the zero test).
inline bool flowing(double v) { return is_set(v) && v != 0.0; }

// The first entry whose flow is not set or zero (the table's size when every entry flows). Only
// the entries whose flowing bit is clear are read: a flow written straight into the table, as
// tests do, has no bit.
int32_t leading_flowing_run() {
    const auto& t = SolutionTables;
    // An entry past those in use does not flow.
    for (int w = 0; w * 64 < t.entry_end; ++w) {
        uint64_t maybe_not = ~t.flowing_entries[w];
        while (maybe_not != 0) {
            const int32_t entry = w * 64 + std::countr_zero(maybe_not);
            if (entry >= t.entry_end) return t.entry_end;
            if (!flowing(t.loop_flow[entry])) return entry;
            maybe_not &= maybe_not - 1;
        }
    }
    return t.entry_end;
}
}  // namespace

int32_t is_specified_value_element(int32_t path_number) {
    if (SolverControl.SolveActive == 0 || !solution_method_matrix() || path_number == 0) return 0;
    const auto& t = SolutionTables;
    // Of the leading entries with a flowing entry (set, not zero), one tagged with the path's
    // magnitude that belongs to the current element, or any so tagged when the path is the
    // reference's own outside a tee-root solution.
    const int64_t magnitude = path_number < 0 ? -static_cast<int64_t>(path_number) : path_number;
    const auto& x = g_by_tag;
    if (static_cast<uint64_t>(magnitude) >= x.first.size()) return 0;
    const bool any = SolverControl.TeeRootSolution == 0 && magnitude == 1;
    int32_t run = -1;   // the leading flowing run, found when an entry of the element is listed
    for (int32_t i = x.first[static_cast<size_t>(magnitude)]; i >= 0; i = x.next[static_cast<size_t>(i)]) {
        if (!any && t.branch_number[i] != Network.CurrentElement) continue;
        if (run < 0) run = leading_flowing_run();
        if (i < run) return 1;
    }
    return 0;
}

int32_t last_unset_solution_entry(int32_t start) {
    if (start >= kSolutionEntries) start = kSolutionEntries - 1;
    const auto& t = SolutionTables;
    if (start >= t.entry_end) return start;   // free, as every entry past those in use
    // Word by word down from the start: only an entry whose set bit is clear may be free, and its
    // error decides (an error written straight into the table, as tests do, has no bit).
    for (int32_t i = start; i >= 0; i = i / 64 * 64 - 1) {
        const int w = i / 64;
        const int top = i % 64;
        uint64_t maybe_free = ~t.set_errors[w] & (top == 63 ? ~uint64_t{0} : (uint64_t{1} << (top + 1)) - 1);
        while (maybe_free != 0) {
            const int b = 63 - std::countl_zero(maybe_free);
            const int32_t entry = w * 64 + b;
            if (!is_set(t.error[entry])) return entry;
            maybe_free &= ~(uint64_t{1} << b);
        }
    }
    return 0;
}

void clear_solution_entries() { free_entries(SolverControl.CurrentEntry); }
void unset_loop_flows_and_statuses() {
    auto& t = SolutionTables;
    std::fill_n(t.loop_flow, t.entry_end, kNotSet);
    std::fill_n(t.loop_status, t.entry_end, kNotSet);
    std::fill(std::begin(t.flowing_entries), std::end(t.flowing_entries), uint64_t{0});
}
void free_every_entry_error() {
    std::fill_n(SolutionTables.error, SolutionTables.entry_end, kNotSet);
    std::fill(std::begin(SolutionTables.set_errors), std::end(SolutionTables.set_errors), uint64_t{0});
}
void clear_entry_marks_from(int32_t from) {
    if (from < 0) from = 0;
    if (from >= SolutionTables.entry_end) return;
    const int32_t marked = std::max(from, mark_scan_end());
    free_entries(from);
    unlist_entries(from, marked);
    std::memset(SolutionTables.entry_tag + from, 0, static_cast<size_t>(marked - from) * sizeof SolutionTables.entry_tag[0]);
    if (from < SolutionTables.mark_extent) SolutionTables.mark_extent = from;
}
void clear_solution_entries_from(int32_t from) { free_entries(from); }

void set_entry_state(int32_t entry, int16_t state) {
    if (entry < 0 || entry >= kSolutionEntries) return;
    if (SolutionTables.state[entry] == 8) return;
    put_entry_state(entry, state);
}

void set_loop_member(int32_t row, int32_t member) {
    if (row < 0 || row >= kSolutionEntries || member < 0 || member >= kSolutionEntries) return;
    loop_member_word(row, member / 16) |= static_cast<uint16_t>(1u << (member % 16));
}

bool is_loop_member(int32_t row, int32_t member) {
    if (row < 0 || row >= kSolutionEntries || member < 0 || member >= kSolutionEntries) return false;
    const auto& m = LoopMembers;
    const int w = member / 16;
    uint16_t word = 0;
    if (row >= m.rows_written) word = m.tail[w];
    else if (w < m.word_count) word = m.words[static_cast<size_t>(w) * static_cast<size_t>(m.row_capacity) + static_cast<size_t>(row)];
    return (word >> (member % 16)) & 1u;
}

namespace {
// Room for rows 0 to rows - 1 and words 0 to words - 1. More rows take a new stride for every
// word (the stored rows copied over, the room doubled); more words take rows clear of members.
void grow_member_table(int32_t rows, int32_t words) {
    auto& m = LoopMembers;
    if (rows <= m.row_capacity && words <= m.word_count) return;
    const int32_t count = std::max(words, m.word_count);
    if (rows <= m.row_capacity) {
        m.words.resize(static_cast<size_t>(count) * static_cast<size_t>(m.row_capacity), 0);
        m.word_count = count;
        return;
    }
    const int32_t capacity = std::min(kSolutionEntries, std::max(rows, 2 * m.row_capacity));
    std::vector<uint16_t> grown(static_cast<size_t>(count) * static_cast<size_t>(capacity), 0);
    for (int w = 0; w < m.word_count; ++w)
        std::copy_n(m.words.begin() + static_cast<std::ptrdiff_t>(w) * m.row_capacity, m.rows_written,
                    grown.begin() + static_cast<std::ptrdiff_t>(w) * capacity);
    m.words.swap(grown);
    m.row_capacity = capacity;
    m.word_count = count;
}
}  // namespace

void write_out_member_rows(int32_t through) {
    auto& m = LoopMembers;
    if (through >= kSolutionEntries) through = kSolutionEntries - 1;
    const int32_t from = m.rows_written < 0 ? 0 : m.rows_written;
    if (through < from) return;
    // A row written out is read by its entry's error.
    reach_entry(through);
    // A row written out holds the tail whole: its highest word that names a member is stored.
    int32_t words = m.word_count;
    for (int w = std::min(m.tail_words, kLoopMemberWords) - 1; w >= words; --w)
        if (m.tail[w]) {
            words = w + 1;
            break;
        }
    grow_member_table(through + 1, words);
    for (int w = 0; w < m.word_count; ++w) {
        const auto row0 = m.words.begin() + static_cast<std::ptrdiff_t>(w) * m.row_capacity;
        std::fill(row0 + from, row0 + through + 1, m.tail[w]);
    }
    m.rows_written = through + 1;
}

void make_member_word(int32_t row, int word) {
    auto& m = LoopMembers;
    if (row >= m.rows_written) write_out_member_rows(row);
    if (word >= m.word_count) grow_member_table(m.rows_written, word + 1);
}

void reset_loop_members(uint16_t first_word) {
    auto& m = LoopMembers;
    m.rows_written = 0;
    std::fill_n(m.tail, std::min(m.tail_words, kLoopMemberWords), static_cast<uint16_t>(0));
    m.tail[0] = first_word;
    m.tail_words = 1;
}

namespace {
// A row is taken while its error is set; the test is is_set's own (a NaN counts as free).
inline bool row_taken(double error) { return std::fabs(error + 127.0) > 1e-8; }
}  // namespace

void set_member_in_free_rows(int32_t member, bool on) {
    auto& t = SolutionTables;
    auto& m = LoopMembers;
    if (member < 0 || member >= kSolutionEntries) return;
    const uint16_t bit = static_cast<uint16_t>(1u << (member % 16));
    const int word = member / 16;
    // A row not yet written out that is taken now keeps its word from here on: the rows up to the
    // highest such row are written out first.
    {
        const int32_t written = m.rows_written;
        // No row from the extent on is taken.
        int32_t i = error_scan_end();
#ifdef __SSE2__
        const __m128d offset = _mm_set1_pd(127.0), bound = _mm_set1_pd(1e-8), sign = _mm_set1_pd(-0.0);
        auto taken = [&](int k) {
            const __m128d y = _mm_andnot_pd(sign, _mm_add_pd(_mm_loadu_pd(t.error + k), offset));
            return _mm_cmpgt_pd(y, bound);
        };
        // A free row nearly always holds the not-set value exactly: sixteen rows are first compared
        // bit for bit with it, and only a block with another value is tested as is_set tests.
        const __m128i unset = _mm_castpd_si128(_mm_set1_pd(kNotSet));
        for (; i - 16 >= written; i -= 16) {
            __m128i differ = _mm_setzero_si128();
            for (int k = i - 16; k < i; k += 2)
                differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.error + k)), unset));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF) continue;
            __m128d any = _mm_setzero_pd();
            for (int k = i - 16; k < i; k += 2) any = _mm_or_pd(any, taken(k));
            if (_mm_movemask_pd(any) != 0) break;
        }
#endif
        for (int32_t r = i - 1; r >= written; --r)
            if (row_taken(t.error[r])) {
                write_out_member_rows(r);
                break;
            }
    }
    uint16_t& tail = m.tail[word];
    tail = static_cast<uint16_t>(on ? tail | bit : tail & ~bit);
    if (on && word >= m.tail_words) m.tail_words = word + 1;
    // The rows written out, each by its own error; a word not stored is clear in every row.
    if (word >= m.word_count) {
        if (!on) return;
        grow_member_table(m.rows_written, word + 1);
    }
    uint16_t* words = m.words.data() + static_cast<size_t>(word) * static_cast<size_t>(m.row_capacity);
    const int32_t rows = m.rows_written;
    // Rows from..to-1, each by its own error.
    auto by_error = [&](int32_t i, int32_t to) {
#ifdef __SSE2__
        // Eight rows at a time: the taken test of eight errors packed into eight word masks.
        const __m128d offset = _mm_set1_pd(127.0), bound = _mm_set1_pd(1e-8), sign = _mm_set1_pd(-0.0);
        const __m128i bits = _mm_set1_epi16(static_cast<int16_t>(bit));
        auto taken = [&](int k) {
            const __m128d y = _mm_andnot_pd(sign, _mm_add_pd(_mm_loadu_pd(t.error + k), offset));
            return _mm_castpd_si128(_mm_cmpgt_pd(y, bound));
        };
        for (; i + 8 <= to; i += 8) {
            const __m128i low = _mm_packs_epi32(taken(i), taken(i + 2));
            const __m128i high = _mm_packs_epi32(taken(i + 4), taken(i + 6));
            const __m128i mine = _mm_andnot_si128(_mm_packs_epi32(low, high), bits);
            __m128i* at = reinterpret_cast<__m128i*>(words + i);
            const __m128i w = _mm_loadu_si128(at);
            _mm_storeu_si128(at, on ? _mm_or_si128(w, mine) : _mm_andnot_si128(mine, w));
        }
#endif
        for (; i < to; ++i) {
            if (row_taken(t.error[i])) continue;
            words[i] = static_cast<uint16_t>(on ? words[i] | bit : words[i] & ~bit);
        }
    };
    // A row whose set bit is on is taken; only the others are read, so that the rows below a deep
    // search, nearly all taken, cost a word of bits for sixty-four (an error written straight into
    // the table, as tests do, has no bit and is read). A block with many rows to read is read whole.
    for (int32_t from = 0; from < rows; from += 64) {
        const int32_t to = std::min(rows, from + 64);
        uint64_t maybe_free = ~t.set_errors[from / 64];
        if (to - from < 64) maybe_free &= (uint64_t{1} << (to - from)) - 1;
        if (maybe_free == 0) continue;
        if (std::popcount(maybe_free) > 12) {
            by_error(from, to);
            continue;
        }
        for (; maybe_free != 0; maybe_free &= maybe_free - 1) {
            const int32_t r = from + std::countr_zero(maybe_free);
            if (row_taken(t.error[r])) continue;
            words[r] = static_cast<uint16_t>(on ? words[r] | bit : words[r] & ~bit);
        }
    }
}

void start_solution_tables() {
    auto& t = SolutionTables;
    unset_loop_flows_and_statuses();
    t.largest_error = 0;
    t.previous_largest_error = kNotSet;
    t.correction_entry = t.previous_correction_entry = 0;
    t.largest_correction_error = 0;
    t.set_entry_count = 0;
    t.stall_count = 0;
    t.stall_error_sum = 0;
    t.total_passes = 0;
    t.question_done = 0;
    t.leg_entry_count = 0;
    t.loop_correction[0] = kNotSet;
    t.start_tick = static_cast<int32_t>(plat::tick_count());
    g_loop_flag_refused = false;
}

void end_solution_tables() {
    free_entries(0);
    SolutionTables.loop_correction[0] = kNotSet;
    SolutionTables.reference_diameter = 0;
    SolutionTables.reference_velocity = 0;
    SolutionTables.reference_density = 0;
}
