// The solver's looks over its numbered entries and its resets of the elements' and tees' marks,
// which keep their own running state (set bits, lists of the elements and tees marked) instead of
// reading every entry, element or tee on every call. Each must answer as a look at all of them
// does, while they change under it: at every tee leg solution and every tee flow hand-round of
// every method's solution, after a branch is deleted and the network solved again, and after the
// solved network is saved and opened again.
#include "changing_networks.h"

#include "solver/solution_tables.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The last free entry at or below `start` by a look at every entry (one past those in use is
// free); 0 when there is none.
int32_t last_free_entry_by_every_entry(int32_t start) {
    for (int32_t i = std::min(start, kSolutionEntries - 1); i >= 0; --i)
        if (i >= entry_end() || !is_set(SolutionTables.error[i])) return i;
    return 0;
}

// Whether a path's own entry lies among the leading entries whose flows are set and not zero, by
// a look at every entry from the first: an entry tagged with the path's magnitude, registered by
// the current element (by any element for the reference's path outside a tee-rooted solution).
int32_t specified_by_every_entry(int32_t path) {
    if (SolverControl.SolveActive == 0 || !solution_method_matrix() || path == 0) return 0;
    const auto& t = SolutionTables;
    const int32_t magnitude = std::abs(path);
    const bool any = SolverControl.TeeRootSolution == 0 && magnitude == 1;
    for (int32_t i = 0; i < kSolutionEntries; ++i) {
        if (i >= entry_end() || !is_set(t.loop_flow[i]) || t.loop_flow[i] == 0.0) return 0;
        if (std::abs(t.entry_tag[i]) == magnitude && (any || t.branch_number[i] == Network.CurrentElement)) return 1;
    }
    return 0;
}

class EntryScans : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        reset_tee_seams();
        TeeSeams& ts = tee_seams();
        const auto leg = ts.calculate_tee_leg;
        ts.calculate_tee_leg = [this, leg](int* drive, int copy, int mode, BRANCH* source, BRANCH* target, int ss,
                                           int ts_, int32_t path) {
            check("at a tee leg");
            return leg(drive, copy, mode, source, target, ss, ts_, path);
        };
        const auto hand_round = ts.propagate_tee_flow;
        ts.propagate_tee_flow = [this, hand_round](int origin, int32_t tee, int leg_, int copy, double flow) {
            check("at a hand-round");
            hand_round(origin, tee, leg_, copy, flow);
        };
    }
    void TearDown() override {
        reset_tee_seams();
        DemoTest::TearDown();
    }

    void check(const char* when) {
        ++looks;
        check_visit_list(when);
        check_junction_lists(when);
        // Every start up to past the highest entry that may be set, the table's end and beyond.
        const int32_t top = std::min(error_scan_end() + 2, kSolutionEntries + 1);
        std::vector<int32_t> starts;
        for (int32_t s = -1; s <= top; ++s) starts.push_back(s);
        starts.push_back(kSolutionEntries - 1);
        for (int32_t s : starts) {
            const int32_t kept = last_unset_solution_entry(s), looked = last_free_entry_by_every_entry(s);
            if (kept != looked && mismatches.size() < 5)
                mismatches.push_back(stage + ", " + when + ", last free entry from " + std::to_string(s) + ": " +
                                     std::to_string(kept) + ", every entry " + std::to_string(looked));
        }
        // Every path magnitude a tagged entry carries, both signs, and one beyond.
        int32_t largest = 1;
        for (int32_t i = 0; i < top && i < entry_end(); ++i)
            largest = std::max(largest, static_cast<int32_t>(std::abs(SolutionTables.entry_tag[i])));
        for (int32_t m = 1; m <= largest + 1; ++m)
            for (int32_t path : {m, -m}) {
                const int32_t kept = is_specified_value_element(path), looked = specified_by_every_entry(path);
                if (kept != looked && mismatches.size() < 5)
                    mismatches.push_back(stage + ", " + when + ", path " + std::to_string(path) + " of element " +
                                         std::to_string(Network.CurrentElement) + " specified: " +
                                         std::to_string(kept) + ", every entry " + std::to_string(looked));
            }
        if (SolverControl.SolveActive && solution_method_matrix()) ++matrix_looks;
    }
    // The resets that clear visit levels visit the listed elements only: every element of the
    // ring whose visit level is set must be listed.
    void check_visit_list(const char* when) {
        for (NetworkElement* e : elements()) {
            const ElementSolution& s = element_solution(e);
            if (s.visit_level != 0 && !s.on_visit_list && mismatches.size() < 5)
                mismatches.push_back(stage + ", " + when + ", element " + std::to_string(e->number) +
                                     " has visit level " + std::to_string(s.visit_level) + " and is not listed");
        }
    }
    // A trial's reset of the junctions walks the listed tees of its copy and above: every tee of
    // the ring whose junction pressure is set at a copy must be among those a reset from that
    // copy (or any below it) visits.
    void check_junction_lists(const char* when) {
        std::vector<std::pair<int32_t, int32_t>> set_at;   // tee, copy
        int32_t highest = 1;
        for (NetworkElement* e : elements()) {
            if (e->kind < 3 || e->kind > 7) continue;
            const TeeMarks* m = peek_tee_marks(e->number);
            if (!m || !is_set(m->junction_pressure)) continue;
            set_at.emplace_back(e->number, m->junction_copy);
            highest = std::max(highest, std::min(m->junction_copy, 200));
        }
        for (int32_t from = 1; from <= highest + 1; ++from) {
            const std::vector<int32_t> listed = junctions_listed_from(from);
            for (auto [tee, copy] : set_at)
                if (copy >= from && std::find(listed.begin(), listed.end(), tee) == listed.end() &&
                    mismatches.size() < 5)
                    mismatches.push_back(stage + ", " + when + ", tee " + std::to_string(tee) + " junction set at copy " +
                                         std::to_string(copy) + " is not visited by a reset from copy " +
                                         std::to_string(from));
        }
    }
    void solve(HarnessMethod method) {
        std::FILE* out = std::tmpfile();
        solve_loaded_network(method, out);
        std::fclose(out);
        check("after the solution");
    }

    std::string stage;
    std::vector<std::string> mismatches;
    long looks = 0;
    long matrix_looks = 0;   // looks inside a Matrix solution, where the path look answers
};

TEST_F(EntryScans, KeptLooksAnswerAsALookAtEveryEntry) {
    for (const ChangingNetwork& c : kChangingNetworks)
        for (const NamedMethod& m : kSolutionMethods) {
            if (m.method == HarnessMethod::Sequential && !c.sequential) continue;
            const std::string what = std::string(c.file) + " by " + m.name;
            const long looks_before = looks;
            solve_while_changing(
                c, what, [&](const std::string& next) { stage = next; }, [&] { solve(m.method); });
            EXPECT_GT(looks, looks_before + 3) << what << ": no tee leg was solved";
        }
    EXPECT_GT(matrix_looks, 0);
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

}  // namespace
