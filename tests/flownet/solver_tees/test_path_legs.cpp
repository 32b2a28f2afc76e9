// The legs a tee flow is handed round to. They are found through an index of the path numbers,
// which the solution rewrites as it merges and renumbers paths: at every hand-round of every
// method's solution, after a branch is deleted and the network solved again, and after the solved
// network is saved and opened again (its path numbers read from the file), the index must give the
// legs a look at every tee of the ring gives, in the same order.
#include "changing_networks.h"

#include "solver/free_end.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The legs with the magnitude, of every tee and cross in ring order (the legs of the element a
// look-up by the tee's number finds), legs 1 to 4.
std::vector<TeeLegOnPath> legs_of_every_tee(int32_t magnitude) {
    std::vector<TeeLegOnPath> legs;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind < 3 || e->kind > 7) continue;
        const NetworkElement* found = find_element(e->number, 0);
        if (!found) continue;
        for (int j = 1; j <= 4; ++j)
            if (std::abs(path_number(found, j)) == magnitude) legs.push_back({e->number, j});
    }
    return legs;
}

std::string text(const std::vector<TeeLegOnPath>& legs) {
    std::string s;
    for (const TeeLegOnPath& l : legs) s += " " + std::to_string(l.tee) + "/" + std::to_string(l.leg);
    return s.empty() ? " none" : s;
}

class PathLegs : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        reset_tee_seams();
        // Every hand-round is checked before it is made.
        TeeSeams& ts = tee_seams();
        const auto hand_round = ts.propagate_tee_flow;
        ts.propagate_tee_flow = [this, hand_round](int origin, int32_t tee, int leg, int copy, double flow) {
            if (const NetworkElement* e = find_element(tee, 0)) {
                ++hand_rounds;
                if (const int32_t p = path_number(e, leg); p != 0) check(std::abs(p), "at a hand-round");
            }
            hand_round(origin, tee, leg, copy, flow);
        };
    }
    void TearDown() override {
        reset_tee_seams();
        DemoTest::TearDown();
    }

    void check(int32_t magnitude, const std::string& when) {
        const std::vector<TeeLegOnPath> indexed = tee_legs_on_path(magnitude);
        const std::vector<TeeLegOnPath> looked = legs_of_every_tee(magnitude);
        if (indexed != looked && mismatches.size() < 5)
            mismatches.push_back(stage + ", " + when + ", path " + std::to_string(magnitude) + ": index" +
                                 text(indexed) + ", every tee" + text(looked));
    }
    // Every magnitude a tee carries, and one none carries.
    void check_every_path(const std::string& when) {
        std::set<int32_t> magnitudes;
        for (NetworkElement* e : elements())
            if (e->kind >= 3 && e->kind <= 7)
                for (int j = 1; j <= 4; ++j)
                    if (path_number(e, j) != 0) magnitudes.insert(std::abs(path_number(e, j)));
        for (int32_t m : magnitudes) check(m, when);
        check(magnitudes.empty() ? 1 : *magnitudes.rbegin() + 1, when);
    }
    void solve(HarnessMethod method) {
        std::FILE* out = std::tmpfile();
        solve_loaded_network(method, out);
        std::fclose(out);
        check_every_path("after the solution");
    }

    std::string stage;
    std::vector<std::string> mismatches;
    long hand_rounds = 0;
};

TEST_F(PathLegs, TheIndexGivesTheLegsOfEveryTeeInRingOrder) {
    for (const ChangingNetwork& c : kChangingNetworks)
        for (const NamedMethod& m : kSolutionMethods) {
            if (m.method == HarnessMethod::Sequential && !c.sequential) continue;
            const std::string what = std::string(c.file) + " by " + m.name;
            const long rounds_before = hand_rounds;
            solve_while_changing(
                c, what,
                [&](const std::string& next) {
                    stage = next;
                    check_every_path("before the solution");
                },
                [&] { solve(m.method); });
            EXPECT_GT(hand_rounds, rounds_before) << what << ": no tee flow was handed round";
        }
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

}  // namespace
