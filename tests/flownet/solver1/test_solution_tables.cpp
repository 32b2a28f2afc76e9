// Registration into the solution entries, loop members and the bounds of the loop flags.
#include "solver_fixture.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SolutionTablesTest : public SolverTest {};

TEST_F(SolutionTablesTest, RegistrationWithoutSolutionDoesNothing) {
    EXPECT_EQ(register_end_mismatch(1, &current_branch_head, 5, 0.3, 0), 0);
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
}

TEST_F(SolutionTablesTest, RegistrationTakesTheFreeEntryAndRecordsTheEnd) {
    SolverControl.SolveActive = 1;
    Network.CurrentElement = 7;
    set_param(&current_branch_head, 36, 6.065);
    set_param(&current_branch_head, 40, 12.5);
    set_param(&current_branch_head, 29, 0.5);
    SolutionTables.error[3] = 0.2;   // set and not converged: the search moves down
    EXPECT_EQ(register_end_mismatch(26, &current_branch_head, 3, 0.1, 0), 2);
    EXPECT_DOUBLE_EQ(SolutionTables.error[2], 0.1);
    EXPECT_DOUBLE_EQ(SolutionTables.first_error[2], 0.1);
    EXPECT_DOUBLE_EQ(SolutionTables.end_diameter[2], 6.065);
    EXPECT_DOUBLE_EQ(SolutionTables.end_velocity[2], 12.5);
    EXPECT_DOUBLE_EQ(SolutionTables.end_density[2], 2.0);
    EXPECT_EQ(SolutionTables.branch_number[2], 7);
}

TEST_F(SolutionTablesTest, FullTableEndsAfterTheSecondArrivalOrRunsOff) {
    SolverControl.SolveActive = 1;
    reach_entries(kSolutionEntries);
    for (int i = 0; i < kSolutionEntries; ++i) SolutionTables.error[i] = 0.5;
    EXPECT_EQ(register_end_mismatch(1, &current_branch_head, kSolutionEntries - 1, 0.1, 0), -1);
    for (int i = 0; i < kSolutionEntries; ++i) SolutionTables.loop_flow[i] = 10.0;
    EXPECT_EQ(register_end_mismatch(1, &current_branch_head, kSolutionEntries - 1, 0.1, 0), kSolutionEntries);
    for (int i = 0; i < kSolutionEntries; ++i) ASSERT_DOUBLE_EQ(SolutionTables.error[i], 0.5) << i;
}

TEST_F(SolutionTablesTest, StateEightIsNeverOverwritten) {
    SolutionTables.state[4] = 8;
    set_entry_state(4, 1);
    EXPECT_EQ(SolutionTables.state[4], 8);
    set_entry_state(-1, 1);
    set_entry_state(kSolutionEntries, 1);   // outside the table: nothing written
    set_entry_state(5, 2);
    EXPECT_EQ(SolutionTables.state[5], 2);
}

TEST_F(SolutionTablesTest, LoopMembersNameEveryEntry) {
    for (int member = 0; member < kSolutionEntries; member += 16) {
        set_loop_member(10, member);
        EXPECT_EQ(loop_member_word(10, member / 16) & 1u, 1u) << member;
        EXPECT_TRUE(is_loop_member(10, member)) << member;
        EXPECT_FALSE(is_loop_member(10, member + 1)) << member;
    }
    set_loop_member(kSolutionEntries - 1, kSolutionEntries - 1);
    EXPECT_TRUE(is_loop_member(kSolutionEntries - 1, kSolutionEntries - 1));
    EXPECT_GE(kLoopMemberWords * 16, kSolutionEntries);
}

TEST_F(SolutionTablesTest, LoopFlagBeyondTheTableIsRefusedOnce) {
    EXPECT_TRUE(set_loop_flag(-(kLoopFlagCount - 1), 1));
    EXPECT_EQ(loop_flag(kLoopFlagCount - 1), 1);
    EXPECT_FALSE(set_loop_flag(kLoopFlagCount, 1));
    EXPECT_FALSE(or_loop_flag(-(kLoopFlagCount + 4200), 2));
    EXPECT_EQ(loop_flag(kLoopFlagCount), 0);
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(SolverControl.StopRequest, 1);
}

TEST_F(SolutionTablesTest, ClearingAndLastUnsetEntry) {
    for (int i = 0; i < 10; ++i) SolutionTables.error[i] = 0.1 * (i + 1);
    EXPECT_EQ(last_unset_solution_entry(9), 0);
    EXPECT_EQ(last_unset_solution_entry(12), 12);
    SolverControl.CurrentEntry = 5;
    clear_solution_entries();
    EXPECT_TRUE(is_set(SolutionTables.error[4]));
    EXPECT_FALSE(is_set(SolutionTables.error[5]));
    EXPECT_EQ(last_unset_solution_entry(9), 9);
}

// Long runs of set entries, as a large network holds them, with the one unset entry at every
// place a look eight entries at a time could pass over: the first unset entry below the start is
// found, whatever the value that leaves it unset.
TEST_F(SolutionTablesTest, LastUnsetEntryBelowLongRunsOfSetEntries) {
    const int32_t start = 300;
    reach_entries(start + 1);
    for (const double unset : {kNotSet, kNotSet + 1e-9, std::nan("")}) {
        for (int32_t hole = 0; hole <= start; ++hole) {
            for (int32_t i = 0; i <= start; ++i) SolutionTables.error[i] = i % 3 == 0 ? 0.0 : -0.25 * i;
            SolutionTables.error[hole] = unset;
            ASSERT_EQ(last_unset_solution_entry(start), hole) << "hole " << hole << " value " << unset;
            // A second unset entry below the first is not the one found.
            if (hole > 0) {
                SolutionTables.error[hole - 1] = kNotSet;
                ASSERT_EQ(last_unset_solution_entry(start), hole) << "hole " << hole;
            }
        }
    }
    for (int32_t i = 0; i <= start; ++i) SolutionTables.error[i] = 1.0;
    EXPECT_EQ(last_unset_solution_entry(start), 0) << "no entry unset";
    EXPECT_EQ(last_unset_solution_entry(-1), 0);
}

// Errors set far up the table, as a large network's searches set them: freeing the entries above
// a search frees them, and naming a member in the free rows passes over every row that is taken,
// however high, while the rows freed again take the member.
TEST_F(SolutionTablesTest, ErrorsFarUpTheTableAreFoundAndFreed) {
    struct Case {
        const char* name;
        int32_t taken;   // the entry given an error
        int32_t freed_from;
    };
    const Case cases[] = {
        {"among the first entries", 10, 5},
        {"beyond the first entries", 700, 300},
        {"the table's last entry", kSolutionEntries - 1, kSolutionEntries - 1},
    };
    for (const auto& c : cases) {
        reset_solution_tables();
        reset_loop_members(0);
        set_entry_error(c.taken, 0.25);
        SolutionTables.first_error[c.taken] = 0.25;
        SolutionTables.state[c.taken] = 2;
        put_entry_tag(c.taken, 9);
        set_member_in_free_rows(3, true);
        EXPECT_FALSE(is_loop_member(c.taken, 3)) << c.name << ": a taken row keeps its members";
        EXPECT_TRUE(is_loop_member(c.taken - 1, 3)) << c.name;
        EXPECT_TRUE(is_loop_member(kSolutionEntries - 2, 3)) << c.name;

        clear_entry_marks_from(c.freed_from);
        for (int32_t i = c.freed_from; i < entry_end(); ++i) {
            ASSERT_FALSE(is_set(SolutionTables.error[i])) << c.name << " " << i;
            ASSERT_FALSE(is_set(SolutionTables.first_error[i])) << c.name << " " << i;
            ASSERT_EQ(SolutionTables.state[i], 0) << c.name << " " << i;
            ASSERT_EQ(SolutionTables.entry_tag[i], 0) << c.name << " " << i;
        }
        set_member_in_free_rows(4, true);
        EXPECT_TRUE(is_loop_member(c.taken, 4)) << c.name << ": the freed row takes the member";

        // Set again above the freed entries, the error is seen by the next naming.
        set_entry_error(c.taken, -0.5);
        set_member_in_free_rows(5, true);
        EXPECT_FALSE(is_loop_member(c.taken, 5)) << c.name;
        SolverControl.CurrentEntry = c.freed_from;
        clear_solution_entries();
        EXPECT_FALSE(is_set(SolutionTables.error[c.taken])) << c.name;
    }
}

TEST_F(SolutionTablesTest, StartOfASolutionResetsTheStatistics) {
    SolutionTables.total_passes = 12;
    SolutionTables.loop_flow[7] = 3.0;
    start_solution_tables();
    EXPECT_EQ(SolutionTables.total_passes, 0);
    EXPECT_FALSE(is_set(SolutionTables.loop_flow[7]));
    EXPECT_FALSE(is_set(SolutionTables.previous_largest_error));
    EXPECT_FALSE(is_set(SolutionTables.loop_correction[0]));
}

}  // namespace

namespace {

class SpecifiedValueTest : public SolverTest {};

TEST_F(SpecifiedValueTest, MatrixEntriesOfThePathOrTheCurrentBranch) {
    struct Case {
        const char* name;
        bool active, matrix;
        int32_t path, current, tee_root;
        int want;
    };
    // Entry 0: path 3 registered by branch 7; entry 1: path 1 registered by branch 9.
    const Case cases[] = {
        {"no solution", false, true, 3, 7, 0, 0},
        {"not the Matrix method", true, false, 3, 7, 0, 0},
        {"path 0", true, true, 0, 7, 0, 0},
        {"own entry", true, true, -3, 7, 0, 1},
        {"path 3 of another branch", true, true, 3, 8, 0, 0},
        {"path 1 of any branch", true, true, 1, 8, 0, 1},
        {"path 1 in a tee-rooted solution", true, true, 1, 8, 1, 0},
        {"path not in the table", true, true, 5, 7, 0, 0},
    };
    for (const auto& c : cases) {
        reset_solution_tables();
        SolutionTables.loop_flow[0] = 100.0;
        put_entry_tag(0, 3);
        SolutionTables.branch_number[0] = 7;
        SolutionTables.loop_flow[1] = 50.0;
        put_entry_tag(1, 1);
        SolutionTables.branch_number[1] = 9;
        SolverControl.SolveActive = c.active ? 1 : 0;
        SolverControl.TeeRootSolution = c.tee_root;
        ProgramSettings.ProgramOptions = c.matrix ? kOptionMatrixMethod : 0;
        Network.CurrentElement = c.current;
        EXPECT_EQ(is_specified_value_element(c.path), c.want) << c.name;
    }
}

// The look covers the entries up to the first without a set, non-zero flow, wherever that first
// one lies (the entries are looked at several at a time), and finds an entry at any place before
// it.
TEST_F(SpecifiedValueTest, LooksAtEveryFlowingEntryAndNoFurther) {
    struct Case {
        const char* name;
        int stop;          // the entry whose flow ends the run (-1: none before 30)
        double stop_flow;  // what it holds
        int32_t path, current;
        int want;
    };
    // Entry k (0..29) carries path k + 2 (negative for odd k), registered by branch 100 + k.
    const double nan = std::nan("");
    const Case cases[] = {
        {"first entry", -1, 0, 2, 100, 1},
        {"entry 7, last of a block", -1, 0, 9, 107, 1},
        {"entry 8, first of the next", -1, 0, 10, 108, 1},
        {"entry 29, in the tail", -1, 0, 31, 129, 1},
        {"negative tag", -1, 0, 5, 103, 1},
        {"right path, other branch", -1, 0, 9, 108, 0},
        {"entry 12 beyond a zero flow at 12", 12, 0.0, 14, 112, 0},
        {"entry 11 before a zero flow at 12", 12, 0.0, 13, 111, 1},
        {"entry 9 beyond an unset flow at 9", 9, kNotSet, 11, 109, 0},
        {"entry 8 before an unset flow at 9", 9, kNotSet, 10, 108, 1},
        {"entry 3 beyond a NaN flow at 3", 3, nan, 5, 103, 0},
        {"entry 2 before a NaN flow at 3", 3, nan, 4, 102, 1},
        {"entry 1 beyond a zero flow at 1", 1, 0.0, 3, 101, 0},
    };
    for (const auto& c : cases) {
        reset_solution_tables();
        for (int k = 0; k < 30; ++k) {
            SolutionTables.loop_flow[k] = 10.0 + k;
            put_entry_tag(k, static_cast<int16_t>(k % 2 ? -(k + 2) : k + 2));
            SolutionTables.branch_number[k] = static_cast<int16_t>(100 + k);
        }
        if (c.stop >= 0) SolutionTables.loop_flow[c.stop] = c.stop_flow;
        SolverControl.SolveActive = 1;
        SolverControl.TeeRootSolution = 1;
        ProgramSettings.ProgramOptions = kOptionMatrixMethod;
        Network.CurrentElement = c.current;
        EXPECT_EQ(is_specified_value_element(c.path), c.want) << c.name;
    }
    // The largest tag magnitude, and a path magnitude no tag can carry.
    reset_solution_tables();
    SolutionTables.loop_flow[0] = 1.0;
    put_entry_tag(0, -32768);
    SolutionTables.branch_number[0] = 5;
    SolverControl.SolveActive = 1;
    SolverControl.TeeRootSolution = 1;
    Network.CurrentElement = 5;
    EXPECT_EQ(is_specified_value_element(32768), 1);
    EXPECT_EQ(is_specified_value_element(-32768), 1);
    EXPECT_EQ(is_specified_value_element(32767), 0);
    EXPECT_EQ(is_specified_value_element(65536), 0);
}

// Entries past the leading flowing run never count, even where the flows are set again after the
// gap and the tags there are left from earlier passes; with no gap the whole table is looked at.
TEST_F(SpecifiedValueTest, TaggedEntriesPastTheFlowingRunDoNotCount) {
    struct Case {
        const char* name;
        int gap;       // the entry whose flow is zero (-1: every entry flows)
        int tagged;    // the entry carrying path 7 for branch 40
        int other;     // an earlier entry carrying path 7 for branch 41 (-1: none)
        int want;
    };
    const Case cases[] = {
        {"beyond a gap in the first group, flows set again", 3, 20, -1, 0},
        {"beyond a gap at the start of a group", 16, 17, -1, 0},
        {"beyond a gap, another branch's entry before the gap", 30, 50, 10, 0},
        {"before a gap, another branch's entry before it", 30, 25, 10, 1},
        {"last entry of a full table", -1, kSolutionEntries - 1, -1, 1},
        {"last entry, zero flow just before it", kSolutionEntries - 2, kSolutionEntries - 1, -1, 0},
        {"first entry with zero flow of its own", 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        reset_solution_tables();
        reach_entries(kSolutionEntries);
        for (int k = 0; k < kSolutionEntries; ++k) {
            SolutionTables.loop_flow[k] = 1.0 + k;
            put_entry_tag(k, static_cast<int16_t>(1000 + k));
            SolutionTables.branch_number[k] = 40;
        }
        if (c.gap >= 0) SolutionTables.loop_flow[c.gap] = 0.0;
        put_entry_tag(c.tagged, -7);
        if (c.other >= 0) {
            put_entry_tag(c.other, 7);
            SolutionTables.branch_number[c.other] = 41;
        }
        SolverControl.SolveActive = 1;
        SolverControl.TeeRootSolution = 1;
        ProgramSettings.ProgramOptions = kOptionMatrixMethod;
        Network.CurrentElement = 40;
        EXPECT_EQ(is_specified_value_element(7), c.want) << c.name;
    }
}

}  // namespace

namespace {

// Whether a path's own entry lies among the leading flowing entries, by a look at every entry.
int32_t specified_by_every_entry(int32_t path) {
    if (SolverControl.SolveActive == 0 || !solution_method_matrix() || path == 0) return 0;
    const auto& t = SolutionTables;
    const int64_t magnitude = path < 0 ? -static_cast<int64_t>(path) : path;
    const bool any = SolverControl.TeeRootSolution == 0 && magnitude == 1;
    for (int32_t i = 0; i < kSolutionEntries; ++i) {
        if (i >= entry_end() || !is_set(t.loop_flow[i]) || t.loop_flow[i] == 0.0) return 0;
        if (std::abs(t.entry_tag[i]) == magnitude && (any || t.branch_number[i] == Network.CurrentElement)) return 1;
    }
    return 0;
}

class EntryTagListsTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        SolverControl.SolveActive = 1;
        ProgramSettings.ProgramOptions = kOptionMatrixMethod;
        for (int32_t i = 0; i < kEntries; ++i) set_loop_flow(i, 1.0 + i);
    }
    // Every path magnitude up to one past the largest used, both signs, for every branch used
    // and inside and outside a tee-rooted solution, against the look at every entry.
    void expect_as_every_entry(const std::string& step) {
        const int32_t remembered = Network.CurrentElement;
        for (const int32_t tee_root : {0, 1})
            for (const int32_t current : {3, 4, 5}) {
                SolverControl.TeeRootSolution = tee_root;
                Network.CurrentElement = current;
                for (int32_t m = 1; m <= 40; ++m)
                    for (const int32_t path : {m, -m})
                        ASSERT_EQ(is_specified_value_element(path), specified_by_every_entry(path))
                            << step << ": path " << path << " of branch " << current << ", tee root " << tee_root;
            }
        SolverControl.TeeRootSolution = 0;
        Network.CurrentElement = remembered;
    }
    static constexpr int32_t kEntries = 200;
};

// The entries of each path are kept listed while every writer of the tags changes them: an answer
// from a list left behind by any of them would differ from the look at every entry.
TEST_F(EntryTagListsTest, EveryWriterKeepsTheListsAsTheTable) {
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Registration by branch b at entry i with path tag.
    auto registered = [](int32_t i, int32_t b, int32_t tag) {
        return [=] {
            Network.CurrentElement = b;
            free_entry_error(i);
            register_end_mismatch(1, &current_branch_head, i, 0.25, tag);
        };
    };
    const Step steps[] = {
        {"entries registered by three branches", [&] {
             for (int32_t i = 0; i < 150; ++i) registered(i, 3 + i % 3, 1 + i % 37)();
         }},
        {"an entry registered again with another path", registered(70, 4, 12)},
        {"the same entry again with the path it had", registered(70, 4, 12)},
        {"an entry given the opposite sign", [] { put_entry_tag(71, static_cast<int16_t>(-SolutionTables.entry_tag[71])); }},
        {"an entry's tag cleared", [] { put_entry_tag(5, 0); }},
        {"the first entry marked as a search's start", [] { put_entry_tag(0, -127); }},
        {"the first entry cleared again", [] { put_entry_tag(0, 0); }},
        {"entries above 100 cleared", [] { clear_entry_marks_from(100); }},
        {"entries registered again above 100", [&] {
             for (int32_t i = 100; i < 180; ++i) registered(i, 5, 39 - i % 20)();
         }},
        {"a flow stopping the run before them", [] { set_loop_flow(120, 0.0); }},
        {"entries above 1 cleared", [] { clear_entry_marks_from(1); }},
        {"a tag far up the table", [] {
             set_loop_flow(kSolutionEntries - 1, 2.0);
             put_entry_tag(kSolutionEntries - 1, 9);
         }},
        {"every tag cleared for a new trial", [] { clear_every_entry_tag(); }},
        {"entries registered after the trial's clearing", [&] {
             for (int32_t i = 0; i < 90; ++i) registered(i, 3 + i % 2, 1 + i % 11)();
         }},
        {"the whole table reset", [] {
             reset_solution_tables();
             SolverControl.SolveActive = 1;
         }},
        {"entries registered after the reset", [&] {
             for (int32_t i = 0; i < kEntries; ++i) set_loop_flow(i, 1.0 + i);
             for (int32_t i = 0; i < 60; ++i) registered(i, 4, 1 + i % 7)();
         }},
    };
    expect_as_every_entry("at the start");
    for (const Step& s : steps) {
        s.change();
        expect_as_every_entry(s.name);
    }
}

// Rows named in the free rows while errors are set, freed and set again across the table, with
// blocks where nearly every row is taken and blocks where most are free: every free row (and no
// taken one) takes or gives up the member, as naming it row by row does.
TEST_F(SolutionTablesTest, MembersInFreeRowsAsRowByRow) {
    constexpr int32_t kRows = 700;
    reach_entries(kRows);
    // Members in the first word and in words far beyond the rows named so far.
    const int32_t members[] = {0, 3, 15, 17, 40, 333, 650, 2000, kSolutionEntries - 1};
    constexpr size_t kMembers = std::size(members);
    std::vector<std::vector<bool>> want(kRows, std::vector<bool>(kMembers, false));
    auto name_in_free_rows = [&](size_t k, bool on) {
        set_member_in_free_rows(members[k], on);
        for (int32_t r = 0; r < kRows; ++r)
            if (!is_set(SolutionTables.error[r])) want[static_cast<size_t>(r)][k] = on;
    };
    auto check = [&](const std::string& step) {
        for (int32_t r = 0; r < kRows; ++r)
            for (size_t k = 0; k < kMembers; ++k)
                ASSERT_EQ(is_loop_member(r, members[k]), want[static_cast<size_t>(r)][k])
                    << step << ": row " << r << ", member " << members[k];
    };
    struct Step {
        const char* name;
        std::function<void()> errors;
    };
    const Step steps[] = {
        {"every row free", [] {}},
        {"every row below 600 taken", [] {
             for (int32_t r = 0; r < 600; ++r) set_entry_error(r, 0.5);
         }},
        {"a few holes in the taken rows", [] {
             for (int32_t r : {0, 63, 64, 130, 200, 201, 202, 599}) free_entry_error(r);
         }},
        {"most of one block free, few of the next", [] {
             for (int32_t r = 256; r < 310; ++r) free_entry_error(r);
             for (int32_t r = 320; r < 330; ++r) free_entry_error(r);
         }},
        {"rows from 400 freed", [] { clear_solution_entries_from(400); }},
        {"rows taken again up to 650", [] {
             for (int32_t r = 350; r < 650; ++r) set_entry_error(r, r % 2 ? -0.125 : 0.0);
         }},
        {"a row far above the rows named so far taken", [] { set_entry_error(690, 0.5); }},
        {"errors written straight into the first rows", [] {
             SolutionTables.error[2] = 0.75;
             SolutionTables.error[0] = 0.5;
             SolutionTables.error[63] = kNotSet;
         }},
        {"an error written straight far up, no longer free", [] { SolutionTables.error[300] = 0.5; }},
        {"a not-a-number error, which is free", [] { set_entry_error(360, std::nan("")); }},
        {"every error freed", [] { free_every_entry_error(); }},
    };
    reset_loop_members(0);
    size_t k = 0;
    for (const Step& s : steps) {
        s.errors();
        name_in_free_rows(k % kMembers, true);
        check(std::string(s.name) + ", member named");
        name_in_free_rows((k + 5) % kMembers, false);
        check(std::string(s.name) + ", member given up");
        ++k;
    }
}

}  // namespace
