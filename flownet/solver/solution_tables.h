// The solver's shared bookkeeping: the numbered solution entries in which every layer of the
// network solution registers how far a branch end, tee leg or loop misses its target, their
// statistics for the status line, and the solver-wide control values the layers share.
#pragma once
#include <cstdint>
#include <vector>

struct BRANCH;

// A network holds at most 8,999 branches, so no network has more mismatches to register, nor
// more path numbers, than this: the tables follow the network instead of stopping it.
constexpr int kSolutionEntries = 9000;
// Entries a table always holds: tests and the first pass write the first few straight in.
constexpr int kLeastEntries = 256;
constexpr int kLoopMemberWords = (kSolutionEntries + 15) / 16;   // one bit per entry
constexpr int kLoopFlagCount = kSolutionEntries;
constexpr int kErrorWords = (kSolutionEntries + 63) / 64;   // one bit per entry

struct SolutionTablesRecord {
    double error[kSolutionEntries];
    double first_error[kSolutionEntries];
    int16_t state[kSolutionEntries];
    double reference_value[kSolutionEntries];
    double value[kSolutionEntries];
    double density[kSolutionEntries];
    double loop_flow[kSolutionEntries];
    double loop_correction[kSolutionEntries];
    double loop_status[kSolutionEntries];
    int16_t branch_number[kSolutionEntries];
    int16_t element_number[kSolutionEntries];
    int16_t entry_tag[kSolutionEntries];
    int16_t group_id[kSolutionEntries];
    double end_density[kSolutionEntries];
    double end_diameter[kSolutionEntries];
    double end_velocity[kSolutionEntries];
    double derivative_sum[kSolutionEntries];
    double diameter[kSolutionEntries];
    double loop_velocity[kSolutionEntries];
    double path_derivative_sum[kSolutionEntries];

    // Scalars of the current pass.
    double derivative_sum_now;
    double reference_diameter, reference_velocity, reference_density;

    // Statistics.
    double largest_error;
    double previous_largest_error;
    int32_t correction_entry, previous_correction_entry;
    double largest_correction_error;
    int32_t set_entry_count;
    int32_t stall_count;
    double stall_error_sum;
    int32_t total_passes;
    int32_t question_done;
    int32_t start_tick;
    int32_t leg_entry_count;
    // No entry from here on has held a set error since it was last freed: the looks for set errors
    // over the entries above a search's own stop here instead of at the table's end.
    int32_t error_extent;
    // Likewise no entry from here on holds a non-zero state or tag: freeing and clearing the marks
    // of the entries above a point stop here, not at the table's end.
    int32_t mark_extent;
    // Entries from here on have not been used since the tables were cleared: each holds what a
    // cleared entry holds, and its pages take no memory (the tables are laid out for the largest
    // network and written only as far as the network solved reaches). Every look over the
    // entries up to the table's end stops here.
    int32_t entry_end;
    // Bit i % 64 of word i / 64: entry i's error was set through set_entry_error and has not been
    // freed since, so it is set. The look for the last free entry below a point reads the errors
    // of the entries whose bit is clear only: deep in a large network nearly every entry below
    // the current one is set, and that look came on every tee leg.
    uint64_t set_errors[kErrorWords];
    // Likewise bit i: entry i's loop flow was written through set_loop_flow, and it is set and not
    // zero. The look for a path's own entry among the leading flowing entries reads only the
    // flows whose bit is clear.
    uint64_t flowing_entries[kErrorWords];
};
extern SolutionTablesRecord& SolutionTables;

// One past the last entry in use (see entry_end).
inline int32_t entry_end() { return SolutionTables.entry_end; }
// Entries up to `end` - 1 brought into use, each as a cleared entry (no further than the table).
void reach_entries(int32_t end);
// Entries from `first` on with their errors, first errors, values and reference values not set and
// their states 0 (with branch_numbers_too, their branch numbers 0); the entries still to come into
// use come so too (a cleared table's reference values are zero).
void unset_entries_from(int32_t first, bool branch_numbers_too);
// Entry `entry` (below kSolutionEntries) in use before it is written.
inline void reach_entry(int32_t entry) {
    if (entry >= SolutionTables.entry_end) reach_entries(entry + 1);
}

// The first entries are always looked at: tests write errors of the first few entries straight
// into the table, not through set_entry_error.
constexpr int32_t kErrorsAlwaysLooked = 64;
// An entry's error; every error the solver sets goes through here, so that error_extent and the
// set bits hold (a value that leaves the entry free, is_set's test, clears its bit).
inline void set_entry_error(int32_t entry, double value) {
    reach_entry(entry);
    auto& t = SolutionTables;
    t.error[entry] = value;
    if (entry >= t.error_extent) t.error_extent = entry + 1;
    if (entry >= t.mark_extent) t.mark_extent = entry + 1;
    const uint64_t bit = uint64_t{1} << (entry % 64);
    const double y = value + 127.0;
    if (y > 1e-8 || y < -1e-8) t.set_errors[entry / 64] |= bit;
    else t.set_errors[entry / 64] &= ~bit;
}
// An entry's error freed: every free the solver makes of one entry goes through here.
inline void free_entry_error(int32_t entry) {
    if (entry >= SolutionTables.entry_end) return;   // free already
    SolutionTables.error[entry] = -127.0;
    SolutionTables.set_errors[entry / 64] &= ~(uint64_t{1} << (entry % 64));
}
// An entry's state; every non-zero state the solver sets goes through here or set_entry_state,
// so that mark_extent holds (an entry's tag is set only with its error).
inline void put_entry_state(int32_t entry, int16_t state) {
    reach_entry(entry);
    SolutionTables.state[entry] = state;
    if (entry >= SolutionTables.mark_extent) SolutionTables.mark_extent = entry + 1;
}
// An entry's loop flow; every loop flow the solver writes goes through here, so that the flowing
// bits hold (flowing: set, is_set's test, and not zero; a NaN is neither).
inline void set_loop_flow(int32_t entry, double value) {
    reach_entry(entry);
    auto& t = SolutionTables;
    t.loop_flow[entry] = value;
    const uint64_t bit = uint64_t{1} << (entry % 64);
    const double y = value + 127.0;
    if ((y > 1e-8 || y < -1e-8) && value != 0.0) t.flowing_entries[entry / 64] |= bit;
    else t.flowing_entries[entry / 64] &= ~bit;
}
// An entry's tag; every tag the solver writes goes through here, so that the entries of each path
// magnitude are listed (the look for a path's own entry reads its list, not the table).
void put_entry_tag(int32_t entry, int16_t tag);
// Every entry's tag 0.
void clear_every_entry_tag();

// One past the last entry that may hold a set error.
inline int32_t error_scan_end() {
    const int32_t e = SolutionTables.error_extent;
    const int32_t end = SolutionTables.entry_end;
    return e < kErrorsAlwaysLooked ? kErrorsAlwaysLooked : e > end ? end : e;
}
// One past the last entry that may hold a non-zero state or tag.
inline int32_t mark_scan_end() {
    const int32_t e = SolutionTables.mark_extent;
    const int32_t end = SolutionTables.entry_end;
    return e < kErrorsAlwaysLooked ? kErrorsAlwaysLooked : e > end ? end : e;
}

// The loop membership rows: row r names the entries that the loop registered as entry r holds,
// so a loop can name any entry as a member. Word w of row r (entries 16w to 16w + 15) lies at
// words[w * row_capacity + r]: an entry is named in every free row at once, and the word it
// changes lies together for all rows. A solution singles out a few hundred rows at most, and the
// rows it never singles out all change alike: rows from rows_written on are not stored, each of
// them holds tail, and a row is written out when it is first singled out (taken when a member is
// named, or asked for by number). Only as many words are stored as the highest entry named needs
// (the words beyond are clear in every stored row), so the table follows the network solved
// instead of holding every entry of the largest one.
struct LoopMemberTable {
    std::vector<uint16_t> words;
    int32_t row_capacity = 0;
    int32_t word_count = 0;
    int32_t rows_written = 0;
    // No word of the tail from here on names a member.
    int32_t tail_words = 0;
    uint16_t tail[kLoopMemberWords] = {};
};
extern LoopMemberTable LoopMembers;

// Solver-wide control values.
struct SolverControlRecord {
    int32_t SolveActive = 0;
    int32_t StopRequest = 0;
    int32_t RepeatSolution = 0;
    int32_t CalculationsEnabled = 1;
    int32_t CurrentEntry = 0;
    int32_t ReworkEntry = -1;
    int32_t ReworkLevel = 9999;
    int32_t HalveStepsRequest = 0;
    int32_t BranchCalcCount = 0;
    int32_t FlowDirection = 0;
    int32_t CalcNesting = 0;
    int32_t TeeRootSolution = 0;
    double LastTarget = -127.0;
    int32_t CheckValveChange = 0;
    int32_t CheckValveBlocks = 0;
    int32_t CurrentLeg = 1;
    int32_t ElevationReferenceBranch = 0;
    double ReferenceElevation = 0.0;
    int32_t ShutFlowStart = 0;
    int32_t ErrorBranchesFlag = 0;
    int32_t StatusCheckMode = 0;
    int32_t PaintMode = 0;            // 11: the window draws red the tees with unmodelled size changes
    int32_t SolveButtonsSwapped = 0;
    int32_t InvalidateCount = 0;      // how often the network area was invalidated (tests, harness)
};
extern SolverControlRecord SolverControl;

// Per path number: 1 the loop holds a branch with a known flow, +2 a running pump.
extern int32_t LoopFlags[kLoopFlagCount];
// Bounds-checked access: a path number outside the table reads 0 and is refused on writing with
// one message per solution.
int32_t loop_flag(int32_t path);
bool set_loop_flag(int32_t path, int32_t value);
bool or_loop_flag(int32_t path, int32_t bits);
void clear_loop_flags();

// Everything back to program start (tests, a new network).
void reset_solution_tables();

// The solution tolerance (parameter 154) and the convergence bound derived from it.
double solution_tolerance();
inline bool is_converged_error(double e) { return (e < 0 ? -e : e) < 0.05 * solution_tolerance(); }

bool solution_method_matrix();
bool solution_method_single_loop();

// What a whole solution starts from: the reference branch's diameter and density, the first
// entry to correct, no loop correction and no halving asked, no question put yet, the statistics
// cleared, the start tick taken, and every entry's loop flow and status not set.
void start_solution_statistics(double reference_diameter, double reference_density, int32_t correction_entry);

int32_t register_end_mismatch(int end, BRANCH* record, int32_t start, double mismatch, int32_t tag);
int32_t is_specified_value_element(int32_t path_number);
int32_t last_unset_solution_entry(int32_t start);
void clear_solution_entries();
// Every entry's error freed, and nothing else of the entries changed.
void free_every_entry_error();
// Every entry's loop flow and loop status not set (a solution's start).
void unset_loop_flows_and_statuses();
// Entries from `from` to the table's end free again (error and first_error -127, state 0).
void clear_solution_entries_from(int32_t from);
// The same, and their entry tags 0.
void clear_entry_marks_from(int32_t from);
// Writes a state unless the entry is being reworked (8); nothing for an index outside 0..799.
void set_entry_state(int32_t entry, int16_t state);
// The rows not yet stored, up to `through`, written out (each holds the tail).
void write_out_member_rows(int32_t through);
// Room for word `word` of the stored rows up to `row`, those rows written out.
void make_member_word(int32_t row, int word);
// Word `word` of the membership row of entry `row`.
inline uint16_t& loop_member_word(int32_t row, int word) {
    LoopMemberTable& m = LoopMembers;
    if (row >= m.rows_written || word >= m.word_count) make_member_word(row, word);
    return m.words[static_cast<size_t>(word) * static_cast<size_t>(m.row_capacity) + static_cast<size_t>(row)];
}
// Every membership row cleared: word 0 of each holds first_word, the others nothing.
void reset_loop_members(uint16_t first_word);
// Every membership row of a free entry (its error not set) gains or loses `member`.
void set_member_in_free_rows(int32_t member, bool on);
// Makes the membership row `row` name entry `member`.
void set_loop_member(int32_t row, int32_t member);
bool is_loop_member(int32_t row, int32_t member);
// The tables reach at least as many entries as the current network has branches (a solution
// registers about one entry a junction): the many looks up to the table's end then stop there,
// and a larger network than any before brings its entries into use before the looks start.
void reach_entries_for_network();
// The markers a solution writes when it starts (every loop_flow and loop_status -127, statistics
// reset, start tick) and the clearing when the outermost solution ends.
void start_solution_tables();
void end_solution_tables();
