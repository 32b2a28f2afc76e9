// The verdict on a solution, on looped networks written by someone else from the file format alone
// (two parallel pipes and a bridge, each with one given delivery, a two-loop network and a ladder
// of three loops): whatever a method makes of them, it calls them converged only with every flow
// right, and otherwise says which branch or junction is wrong. The values the user gave stay in
// the network whatever the solution reached.
#include "../demo/demo_fixture.h"

#include "model/network_file.h"
#include "model/network_services.h"
#include "solver/network_driver.h"
#include "solver/solution_check.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) { return (std::filesystem::path(pvn_test::test_dir()) / name).string(); }

struct ReferenceFlow {
    int32_t branch;
    double lbh;
};

// Mass flows (lb/hr) of a Newton solution of the junction equations of each network (water,
// Colebrook friction, IAPWS-IF97 properties, total pressure equal at every junction), made by the
// independent checking kit that wrote the network files.
struct VerdictCase {
    const char* file;
    std::vector<ReferenceFlow> flows;
};
const VerdictCase kCases[] = {
    {"PARALLEL.NET", {{1, 750699.6}, {2, 494261.4}, {3, 256438.2}, {4, 750699.6}}},
    {"BRIDGE.NET",
     {{1, 750701.4}, {2, 353020.9}, {3, 397680.5}, {4, -9978.4}, {5, 362999.2}, {6, 387702.1}, {7, 750701.4}}},
    {"TWOLOOP.NET",
     {{1, 250190.5}, {2, 127234.0}, {3, 101713.4}, {4, 122956.5}, {5, 25520.6}, {6, 11644.8}, {7, 62910.7},
      {8, 88431.4}, {9, 90068.6}, {10, 60045.7}, {11, 100076.2}}},
    {"LADDER.NET",
     {{1, 280212.7}, {2, 134653.0}, {3, 113949.3}, {4, 87904.4}, {5, 85514.1}, {6, 106217.9}, {7, 87228.6},
      {8, 145559.7}, {9, 20703.7}, {10, 18989.3}, {11, 12847.4}, {12, 75057.0}, {13, 60045.6}, {14, 100076.0},
      {15, 45034.2}}},
};

class VerdictTest : public DemoTest {
protected:
    HarnessResult solve(const char* file, HarnessMethod method) {
        boxes->clear_log();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = run_netsolve(fixture(file), method, 1, out);
        std::fclose(out);
        return r;
    }
    // The branch flows that are off by more than half a percent of themselves (of a fiftieth of
    // the largest flow, for smaller flows), as "branch: shown vs reference".
    static std::vector<std::string> wrong_flows(const VerdictCase& c) {
        double largest = 0;
        for (const ReferenceFlow& f : c.flows) largest = std::max(largest, std::fabs(f.lbh));
        std::vector<std::string> wrong;
        for (const ReferenceFlow& f : c.flows) {
            make_current(f.branch);
            // A branch the solution turned round shows its flow the other way.
            const double w = std::fabs(get_param(&current_branch_head, 13));
            if (std::fabs(w - std::fabs(f.lbh)) > 0.005 * std::max(std::fabs(f.lbh), largest / 50))
                wrong.push_back(std::to_string(f.branch) + ": " + std::to_string(w) + " vs " + std::to_string(f.lbh));
        }
        return wrong;
    }
};

TEST_F(VerdictTest, NoMethodCallsAWrongAnswerConverged) {
    for (const VerdictCase& c : kCases)
        for (const NamedMethod& m : kSolutionMethods) {
            const HarnessResult r = solve(c.file, m.method);
            const std::string what = std::string(c.file) + " by " + m.name;
            const std::vector<std::string> wrong = wrong_flows(c);
            if (r.exit_code == 0) {
                for (const std::string& w : wrong) ADD_FAILURE() << what << " called converged, branch " << w;
                continue;
            }
            EXPECT_EQ(r.exit_code, 1) << what;
            // Not converged: the closing message says where.
            bool named = false;
            for (const auto& box : boxes->log())
                if (box.text.rfind("Not all input values were reached", 0) == 0 &&
                    (box.text.find("Branch ") != std::string::npos || box.text.find("Tee ") != std::string::npos))
                    named = true;
            EXPECT_TRUE(named) << what << " did not converge without naming the place";
        }
}

// A converged solution passes the check; the same results with flow moved from one parallel pipe
// to the other (the junctions still balanced) fail it at one of the two pipes.
TEST_F(VerdictTest, TheCheckFindsABranchWhoseFlowDisagreesWithItsDrop) {
    ASSERT_EQ(solve("PARALLEL.NET", HarnessMethod::Matrix).exit_code, 0);
    EXPECT_EQ(check_network_solution(1).kind, SolutionFault::Kind::None);
    struct Shift {
        double lbh;
        bool fails;
    };
    for (const Shift s : {Shift{200.0, false}, Shift{5000.0, true}}) {
        ASSERT_EQ(solve("PARALLEL.NET", HarnessMethod::Matrix).exit_code, 0);
        // Both pipes carry their flow from the first tee to the second, however they are drawn;
        // the tee legs they are joined to carry it too.
        for (int32_t n : {2, 3}) {
            const double change = n == 2 ? s.lbh : -s.lbh;
            make_current(n);
            const double w = get_param(&current_branch_head, 13);
            set_param(&current_branch_head, 13, w + change * (w < 0 ? -1.0 : 1.0));
            store_branch(n, 0);
            for (NetworkElement* tee : elements()) {
                if (tee->kind < 3 || tee->kind > 7) continue;
                make_current(tee->number);
                for (int leg = 1; leg <= 4; ++leg) {
                    int32_t joined = -1, joined_leg = -1;
                    follow_connection(tee->number, tee->links[leg - 1], &joined, &joined_leg);
                    if (joined != n) continue;
                    BRANCH* item = branch_item(leg);
                    for (int id : {13, 38}) {
                        const double v = get_param(item, id);
                        set_param(item, id, v + change * (v < 0 ? -1.0 : 1.0));
                    }
                }
                store_branch(tee->number, 0);
            }
        }
        const SolutionFault f = check_network_solution(1);
        if (!s.fails) {
            EXPECT_EQ(f.kind, SolutionFault::Kind::None) << s.lbh << " lb/hr: " << describe_solution_fault(f);
            continue;
        }
        EXPECT_EQ(f.kind, SolutionFault::Kind::Branch) << s.lbh << " lb/hr";
        EXPECT_TRUE(f.element == 2 || f.element == 3) << describe_solution_fault(f);
    }
}

// A solution cut short (an iteration limit of one) ends, and leaves the given end pressures and the
// given delivery as the user gave them, in the network and in the file saved from it.
TEST_F(VerdictTest, AStoppedSolutionKeepsTheGivenValues) {
    ASSERT_TRUE(open_network(fixture("BRIDGE.NET")));
    struct Given {
        int32_t branch;
        int id;
        double value;
    };
    std::vector<Given> given;
    for (NetworkElement* e : elements()) {
        if (e->kind > 2) continue;
        make_current(e->number);
        for (int id : {1, 26, 13, 14, 38, 39})
            if (current_branch_head.status[id] == kStatusGiven)
                given.push_back({e->number, id, get_param(&current_branch_head, id)});
    }
    ASSERT_GE(given.size(), 2u);
    const float iterations = SolutionSettings.max_iterations;
    for (const NamedMethod& m : kSolutionMethods) {
        ASSERT_TRUE(open_network(fixture("BRIDGE.NET")));
        // The limit lives in every branch's working file, as the Controls dialog leaves it.
        for (NetworkElement* e : elements()) {
            if (e->kind >= 8) continue;
            make_current(e->number);
            SolutionSettings.max_iterations = 1;
            store_branch(e->number, 0);
        }
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(m.method, out);
        std::fclose(out);
        EXPECT_EQ(r.exit_code, 1) << m.name;
        const std::string saved = (root / "drive" / "c" / "PVN4TEMP" / "BRIDGE.NET").string();
        ASSERT_TRUE(save_network_file(0, 1, "C:\\PVN4TEMP\\BRIDGE.NET")) << m.name;
        ASSERT_TRUE(open_network(saved)) << m.name;
        for (const Given& g : given) {
            make_current(g.branch);
            EXPECT_EQ(current_branch_head.status[g.id], kStatusGiven) << m.name << " branch " << g.branch << " id " << g.id;
            EXPECT_EQ(get_param(&current_branch_head, g.id), g.value) << m.name << " branch " << g.branch << " id " << g.id;
        }
    }
    SolutionSettings.max_iterations = iterations;
}


// What a result line shows for a value the user gave and the solution did not reach, after other
// networks' given values were recorded and put back in the same run: the reached value of the
// network recorded last, as a look through every value it recorded finds it, and none once the
// values are forgotten.
TEST_F(VerdictTest, ReachedValuesFollowTheValuesRecordedLast) {
    // A value given at one end of a branch the solution turned round is the other end's now.
    auto other_end = [](int id) {
        const int pairs[][2] = {{1, 26}, {13, 38}, {14, 39}, {15, 40}};
        for (const auto& p : pairs) {
            if (id == p[0]) return p[1];
            if (id == p[1]) return p[0];
        }
        return id;
    };
    auto by_every_value = [&](int32_t branch, int id) {
        const NetworkElement* e = find_element_by_number(branch);
        if (!e) return kNotSet;
        for (const GivenValue& g : given_values()) {
            if (g.element != branch || g.leg != 0 || !is_set(g.reached)) continue;
            if ((e->reversed != g.reversed ? other_end(g.id) : g.id) == id) return g.reached;
        }
        return kNotSet;
    };
    auto expect_as_every_value = [&](const std::string& step) {
        int shown = 0;
        for (NetworkElement* e : elements()) {
            if (e->kind > 2) continue;
            for (int id : {1, 26, 13, 38, 14, 39, 15, 40}) {
                const double want = by_every_value(e->number, id);
                EXPECT_EQ(reached_value(e->number, id), want) << step << ", branch " << e->number << " id " << id;
                if (is_set(want)) ++shown;
            }
        }
        return shown;
    };
    struct Step {
        const char* file;
        int missed;   // how many of the branches' given values a solution leaves missed
    };
    const Step steps[] = {{"BRIDGE.NET", 99}, {"PARALLEL.NET", 1}, {"LADDER.NET", 99}, {"BRIDGE.NET", 0}};
    for (const Step& st : steps) {
        ASSERT_TRUE(open_network(fixture(st.file)));
        record_given_values();
        // What a solution that misses values leaves in the branches, before they are put back.
        int missed = 0;
        for (const GivenValue& g : given_values()) {
            if (g.leg != 0 || missed >= st.missed) continue;
            make_current(g.element);
            set_param(&current_branch_head, g.id, g.value * 0.75 + 1.0);
            store_branch(g.element, 0);
            ++missed;
        }
        restore_given_values();
        EXPECT_EQ(expect_as_every_value(std::string(st.file) + " put back"), missed) << st.file;
    }
    forget_given_values();
    EXPECT_EQ(expect_as_every_value("forgotten"), 0);
}

}  // namespace

// The closing message says how far off a branch or a pressure is as a figure a reader takes in:
// whole numbers written out, never in the exponent form, and no figure where none can be meant.
TEST(SolutionFaultText, HowFarOffIsAPlainFigure) {
    using Kind = SolutionFault::Kind;
    struct Case {
        Kind kind;
        int end;
        double error, scale;
        const char* says;
    };
    const Case cases[] = {
        {Kind::Branch, 0, 1000.0, 1000.0, "it is off by about 100 percent."},
        {Kind::Branch, 0, 997.0, 1000.0, "it is off by about 100 percent."},
        {Kind::Branch, 0, 25.4, 1000.0, "it is off by about 2.5 percent."},
        {Kind::Branch, 0, 123456.0, 1000.0, "it is off by about 12346 percent."},
        {Kind::Branch, 0, 1e30, 1000.0, "it is off by more than a million percent."},
        {Kind::Branch, 0, HUGE_VAL, 1000.0, "it is off by an amount that cannot be worked out."},
        {Kind::Pressure, 2, 1234.6, 0, "The outlet pressure of Branch 4 is off by about 1235 psi."},
        {Kind::Pressure, 0, 0.0123, 0, "The pressure at Branch 4 is off by about 0.0123 psi."},
        {Kind::Pressure, 1, 99.96, 0, "The inlet pressure of Branch 4 is off by about 100 psi."},
    };
    for (const Case& c : cases) {
        SolutionFault f;
        f.kind = c.kind;
        f.element = 4;
        f.end = c.end;
        f.flow_error = c.error;
        f.flow_scale = c.scale;
        const std::string text = describe_solution_fault(f);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("e+"), std::string::npos) << text;
    }
}
