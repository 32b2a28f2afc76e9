// The verdict on a solution, on looped networks written by someone else from the file format alone
// (two parallel pipes and a bridge, each with one given delivery, a two-loop network, a ladder of
// three loops, two long parallel pipes fed through a tee with its own delivery, two loops between
// two given pressures, a town of three loops fed by gravity from a tank, and a looped cluster that
// no flow enters): whatever a method makes of them, it calls them converged only with every flow right and the branch ends at every junction agreeing on its pressure, and
// otherwise says which branch or junction is wrong. The values the user gave stay in the network
// whatever the solution reached.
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
    // The checking kit's network of six 6 in branches: a supply at 156.64 psia, a tee with its own
    // delivery, 31,660 ft to a tee, two parallel pipes of 25,853 and 15,000 ft to a tee with a
    // delivery (its loop_parallel_tee_delivery; the kit's reference).
    {"PARALLEL_TEE.NET", {{1, 151361.2}, {2, 53388.9}, {16, 22660.2}, {21, 53388.9}, {23, -30728.7}, {36, 97972.2}}},
    // The kit's seven 10 in branches in two loops (two of them in parallel) between a supply at
    // 165 psia and an end held at 150 psia (its mesh_7_two_pressures; the kit's reference).
    {"TWO_PRESSURES.NET",
     {{1, 469320.9}, {2, 322729.4}, {3, 792050.3}, {4, -322729.4}, {6, 214481.1}, {7, 108248.3}, {13, 792050.3}}},
    // A tree, no loop: a supply at 15 psia, a 2.067 in pipe, the catalogue pump "2x1-8 Steep
    // Curve", an enlarger 1.049 to 2.067 in and a pipe to a tee; from it deliveries of 30 gpm (30 ft
    // up) and 25 gpm and an end held at 50 psia (PUMP_TREE.json beside it, written by the kit's
    // netwrite.py; the flows of its refsolve.py model, its Newton started by hand near 100 gpm
    // through the pump: from its own linear start it finds the flow running back through the
    // pump, which its model's pump head allows).
    {"PUMP_TREE.NET", {{1, 49526.7}, {2, 15008.2}, {3, 12506.8}, {4, 22011.6}}},
};
// A town of six junctions in three loops fed from a tank 328 ft up, five deliveries given, pipes
// drawn in no common direction and numbered out of order (TOWN.json beside it; the .NET written
// from it by the kit's netwrite.py, the flows its refsolve.py gives).
const VerdictCase kTown = {
    "TOWN.NET",
    {{7, 250302.1}, {3, -131642.3}, {12, 118659.9}, {5, 64434.2}, {20, -27159.8}, {9, -4361.7}, {14, 74124.4},
     {2, 26193.5}, {31, -14499.2}, {40, 40048.3}, {41, -60072.5}, {42, 30036.3}, {43, 75090.6}, {44, 45054.4}}};

// Ten branches cut from the kit's 100-branch grid by its netreduce.py (CLUSTER.json beside it, the
// flows of its refsolve.py): a supply at 100 psia, two pipes in parallel to an end held at 94 psia,
// and from the supply's tee a long branch to three tees in two loops with no other way out, so no
// flow there. The Single Loop method now balances the cluster (no flow enters it), but its loops
// settle, by their pressures, with a few tens of lb/hr still going round them, which the check
// refuses: it does not solve it yet.
const VerdictCase kCluster = {
    "CLUSTER.NET",
    {{1, -139209.3}, {2, 139209.3}, {3, 69172.0}, {7, 0.0}, {9, -70037.3}, {31, 0.0}, {32, 0.0}, {33, 0.0},
     {80, 0.0}, {90, 139209.3}}};

// The kit's 7 by 7 grid of tees and crosses (its grid_100: GRID_100.json beside it, the .NET its
// netwrite.py wrote, the flows of its refsolve.py), fed and drained at sixteen ends held at 94 to
// 100 psia. The Single Loop method's walk reaches one cross by paths that all carry their flows
// already: that cross kept what the starting flows left over (105,700 lb/hr) while every loop
// settled and the solution was refused, until a flow that reaches it was moved by what it left over.
const VerdictCase kGrid = {
    "GRID_100.NET",
    {{1, 177014.3}, {2, -5420.9}, {3, 87683.0}, {4, -96370.0}, {5, -1890.3}, {6, 74354.8}, {7, 92703.4},
     {8, 49579.5}, {9, 48083.1}, {10, 14280.2}, {11, 35822.7}, {12, 86641.7}, {13, 23690.8}, {14, 34530.8},
     {15, 24248.7}, {16, 7370.7}, {17, 18.3}, {18, 8685.0}, {19, 140477.6}, {20, 41210.1}, {21, -718.3},
     {22, -34002.2}, {23, -55463.0}, {24, -66177.0}, {25, 52268.8}, {26, 23774.4}, {27, -32033.2},
     {28, -55794.6}, {29, -79267.7}, {30, -169786.8}, {31, -29667.6}, {32, 5418.7}, {33, -48585.4},
     {34, -58398.5}, {35, -86292.7}, {36, -56798.4}, {37, 63412.7}, {38, 62765.6}, {39, -74018.9},
     {40, -68145.8}, {41, -87560.1}, {42, 86062.6}, {43, 154045.6}, {44, -125606.6}, {45, -93103.9},
     {46, -139304.5}, {47, -78052.3}, {48, -76245.1}, {49, -37068.0}, {50, 61342.2}, {51, -82482.7},
     {52, -91607.6}, {53, -105501.5}, {54, -99594.8}, {55, -127064.1}, {56, -165847.7}, {57, -189517.0},
     {58, -93322.7}, {59, -81325.5}, {60, -88623.5}, {61, -92242.4}, {62, -135730.9}, {63, -157162.7},
     {64, 142253.1}, {65, 5944.8}, {66, -39397.2}, {67, -55339.6}, {68, -70781.5}, {69, -125016.9},
     {70, -201833.8}, {71, 89984.3}, {72, 34439.2}, {73, 16410.4}, {74, -31578.1}, {75, -47308.4},
     {76, -34497.8}, {77, 168909.5}, {78, -92059.3}, {79, -647.1}, {80, 70414.5}, {81, -21765.0},
     {82, -19414.3}, {83, -63992.1}, {84, 112111.1}, {85, 331059.9}, {86, 308041.8}, {87, 323357.5},
     {88, -16427.4}, {89, 111422.8}, {90, 215421.4}, {91, -21505.9}, {92, 540530.1}, {93, 198173.7},
     {94, -237614.8}, {95, -27638.1}, {96, 207199.0}, {97, -155472.0}, {98, 211711.2}, {99, 472247.7},
     {100, 227168.3}}};

// Two more whose supply's flow the given deliveries fix, written by the same kit from the team's
// own drawings: a triangle of tees at three heights with two deliveries given, its loop drawn in no
// common direction and its elements in no flow order; two parallel pipes up a 30 ft rise, one drawn
// against its flow, the delivery given upstairs and listed first.
const VerdictCase kFixedSupply[] = {
    {"TRIANGLE.NET", {{1, 109960.0}, {2, -77850.6}, {3, 102084.0}, {4, 179934.6}, {5, -7876.0}, {6, 69974.6}}},
    {"RISE.NET", {{1, 300440.5}, {2, -111797.2}, {3, 188643.3}, {4, 300440.5}}},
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
    // The network's branch that comes first in its list (the check judges what is joined to it).
    static int32_t first_branch() {
        for (NetworkElement* e : elements())
            if (e->kind == 1 || e->kind == 2) return e->number;
        return 0;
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
    std::vector<const VerdictCase*> all;
    for (const VerdictCase& c : kCases) all.push_back(&c);
    all.push_back(&kCluster);
    for (const VerdictCase* c : all)
        for (const NamedMethod& m : kSolutionMethods) {
            const HarnessResult r = solve(c->file, m.method);
            const std::string what = std::string(c->file) + " by " + m.name;
            const std::vector<std::string> wrong = wrong_flows(*c);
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

// The Single Loop method solves every one of these networks, to the right flows: the loops, those
// whose supply's flow the given deliveries fix among them (from the supply's tee, as one search
// round the loops), the tree whose pump's head falls as its flow grows, and the grid whose walk
// leaves one cross to be balanced by moving a flow that reaches it.
TEST_F(VerdictTest, SingleLoopSolvesTheseNetworks) {
    std::vector<const VerdictCase*> all;
    for (const VerdictCase& c : kCases) all.push_back(&c);
    for (const VerdictCase& c : kFixedSupply) all.push_back(&c);
    all.push_back(&kTown);
    all.push_back(&kGrid);
    for (const VerdictCase* c : all) {
        const HarnessResult r = solve(c->file, HarnessMethod::SingleLoop);
        EXPECT_EQ(r.exit_code, 0) << c->file << ": " << r.message;
        for (const std::string& w : wrong_flows(*c)) ADD_FAILURE() << c->file << " branch " << w;
    }
}

// The right answers pass the check: the Matrix method's solutions of the three networks above,
// within half a percent of the kit's reference.
TEST_F(VerdictTest, RightAnswersPassTheCheck) {
    for (const VerdictCase* c : {&kCases[4], &kTown, &kCluster}) {
        const HarnessResult r = solve(c->file, HarnessMethod::Matrix);
        ASSERT_EQ(r.exit_code, 0) << c->file << ": " << r.message;
        for (const std::string& w : wrong_flows(*c)) ADD_FAILURE() << c->file << " branch " << w;
        const SolutionFault f = check_network_solution(first_branch());
        EXPECT_EQ(f.kind, SolutionFault::Kind::None) << c->file << ": " << describe_solution_fault(f);
    }
}

// The answer once called converged on the six-branch network: each parallel pipe's drop agrees
// with its own flow (17 % off the right ones) and its own end pressures, the junctions balance, and
// the tee the two pipes enter was never solved (its legs hold no pressures). The pipes' outlets
// disagree there by more than a psi: refused, naming that tee.
TEST_F(VerdictTest, BranchEndsThatDisagreeAtATeeAreRefused) {
    ASSERT_EQ(solve("PARALLEL_TEE.NET", HarnessMethod::Matrix).exit_code, 0);
    // The two pipes from Tee B to Tee C: 16 drawn that way, 23 drawn against its flow.
    const struct {
        int32_t branch;
        double lbh;
    } wrong[] = {{16, 26579.2}, {23, 26811.1}};
    for (const auto& w : wrong) {
        make_current(w.branch);
        BRANCH* h = &current_branch_head;
        // However the solution left the pipe turned, the flow keeps its way round.
        const double flow = std::copysign(w.lbh, get_param(h, 13));
        const double ratio = flow / get_param(h, 13);
        // Each pipe worked out from its inlet pressure at the wrong flow, as a lone branch is.
        for (int id : {26, 38, 14, 39, 15, 40, 91, 92}) {
            set_param(h, id, kNotSet);
            h->status[id] = kStatusNotSet;
        }
        set_param(h, 13, flow);
        h->status[13] = kStatusGiven;
        propagate_branch_change(h, 13);
        h->status[1] = kStatusGiven;
        solve_branch(nullptr, h, 0, 0);
        h->status[13] = kStatusComputed;
        h->status[1] = kStatusComputed;
        store_branch(w.branch, 0);
        // The legs carry the pipes' flows; at the tee they enter, nothing else.
        for (NetworkElement* tee : elements()) {
            if (tee->kind < 3 || tee->kind > 7) continue;
            make_current(tee->number);
            for (int leg = 1; leg <= 4; ++leg) {
                int32_t joined = -1, joined_leg = -1;
                follow_connection(tee->number, tee->links[leg - 1], &joined, &joined_leg);
                BRANCH* item = branch_item(leg);
                if (joined == w.branch)
                    for (int id : {13, 38}) set_param(item, id, get_param(item, id) * ratio);
                if (tee->number == 9997)
                    for (int id : {1, 26}) set_param(item, id, kNotSet);
            }
            store_branch(tee->number, 0);
        }
    }
    const SolutionFault f = check_network_solution(1);
    EXPECT_EQ(f.kind, SolutionFault::Kind::EndPressure) << describe_solution_fault(f);
    EXPECT_EQ(f.element, 9997) << describe_solution_fault(f);
}

// A right answer with one branch end moved off the pressure its junction holds: within the check's
// ten-thousandth of that pressure it passes, beyond it the junction and the branch are named.
TEST_F(VerdictTest, ABranchEndMovedOffItsJunctionsPressureIsNamed) {
    struct Move {
        int32_t branch;
        int id;           // the end moved (1 inlet, 26 outlet)
        double psi;
        int32_t junction;   // 0: passes
    };
    // Branch 14 runs from J4 (Tee D, 9996) to J5 (Tee E, 9995), near 134 and 138 psia.
    const Move moves[] = {{14, 26, 0.005, 0}, {14, 26, 0.3, 9995}, {14, 1, -0.3, 9996}};
    for (const Move& m : moves) {
        ASSERT_EQ(solve("TOWN.NET", HarnessMethod::Matrix).exit_code, 0);
        make_current(m.branch);
        set_param(&current_branch_head, m.id, get_param(&current_branch_head, m.id) + m.psi);
        store_branch(m.branch, 0);
        const SolutionFault f = check_network_solution(m.branch);
        const std::string what = "branch " + std::to_string(m.branch) + " end " + std::to_string(m.id) + " moved " +
                                 std::to_string(m.psi) + " psi: " + describe_solution_fault(f);
        if (m.junction == 0) {
            EXPECT_EQ(f.kind, SolutionFault::Kind::None) << what;
            continue;
        }
        EXPECT_EQ(f.kind, SolutionFault::Kind::EndPressure) << what;
        EXPECT_EQ(f.element, m.junction) << what;
        EXPECT_EQ(f.branch, m.branch) << what;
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

namespace {

// A delivery given through a valve that the user shuts cannot be delivered: every method ends
// "not converged", and its closing message names the branch and says why; the branch is drawn
// red, and the flow the user gave stays given. (The shut branch once left its far end without a
// pressure, which the check took for a network still being given its values: nothing was said.)
// The network is the checking kit's tee split: 150 gpm delivered through a gate valve.
TEST_F(VerdictTest, AGivenFlowThroughAShutValveIsSaidNotSolved) {
    for (const NamedMethod& m : kSolutionMethods) {
        const std::string what = m.name;
        ASSERT_TRUE(open_network(fixture("TEE_SPLIT.NET"))) << what;
        make_current(2);
        BRANCH* valve = nullptr;
        for (BRANCH* r : components())
            if (r->kind == 200) valve = r;
        ASSERT_NE(valve, nullptr) << what;
        valve->opening = 0.0;   // Status: Shut
        store_branch(2, 0);
        boxes->clear_log();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(m.method, out);
        std::fclose(out);
        EXPECT_EQ(r.exit_code, 1) << what;
        bool said = false;
        for (const auto& box : boxes->log())
            said = said || (box.text.find("Branch 2, outlet: a flow of 150 is given, but a shut valve") != std::string::npos);
        EXPECT_TRUE(said) << what << ": the closing message does not say why";
        EXPECT_EQ(find_element_by_number(2)->error_flag, 1) << what << ": the branch is not drawn red";
        make_current(2);
        EXPECT_EQ(current_branch_head.status[39], kStatusGiven) << what;
        EXPECT_FLOAT_EQ(static_cast<float>(get_param(&current_branch_head, 39)), 150.0f) << what;
    }
}

// The sentences that say what is wrong write their figures as a reader does: a branch a hundred
// percent off read "off by about 1e+02 percent".
TEST_F(VerdictTest, TheFaultSentencesWriteTheirFiguresPlainly) {
    ASSERT_TRUE(open_network(fixture("TEE_SPLIT.NET")));
    using Kind = SolutionFault::Kind;
    struct Case {
        SolutionFault fault;
        const char* says;
    };
    const Case cases[] = {
        {{.kind = Kind::Branch, .element = 2, .flow_error = 1000.0, .flow_scale = 1000.0}, "off by about 100 percent."},
        {{.kind = Kind::Branch, .element = 2, .flow_error = 1234.0, .flow_scale = 1000.0}, "off by about 120 percent."},
        {{.kind = Kind::Branch, .element = 2, .flow_error = 0.0031, .flow_scale = 1000.0}, "off by about 0.00031 percent."},
        {{.kind = Kind::Branch, .element = 2, .flow_error = 997.0, .flow_scale = 1000.0}, "off by about 100 percent."},
        {{.kind = Kind::Branch, .element = 2, .flow_error = 25.4, .flow_scale = 1000.0}, "off by about 2.5 percent."},
        {{.kind = Kind::Branch, .element = 2, .flow_error = HUGE_VAL, .flow_scale = 1000.0}, "off by about an unknown amount percent."},
        {{.kind = Kind::Pressure, .element = 2, .flow_error = 0.0123}, "The pressure at Branch 2 is off by about 0.0123 psi."},
        {{.kind = Kind::Pressure, .element = 2, .end = 1, .flow_error = 99.96}, "inlet pressure of Branch 2 is off by about 100 psi."},
        {{.kind = Kind::Junction, .element = 2, .flow_error = 123456.0}, "(123500 lb/hr left over)."},
        {{.kind = Kind::Pressure, .element = 2, .end = 2, .flow_error = 1234.6}, "outlet pressure of Branch 2 is off by about 1230 psi."},
        {{.kind = Kind::GivenFlow, .element = 2, .end = 2, .shown = 10933.0, .expected = 1250000.0}, "the flow given was 1250000, the solution reached 10933."},
        {{.kind = Kind::GivenPressure, .element = 2, .end = 1, .shown = 0.0001, .expected = 10.0}, "the pressure given was 10 psia, the solution reached 0.0001 psia."},
    };
    for (const Case& c : cases) {
        const std::string text = describe_solution_fault(c.fault);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("e+"), std::string::npos) << text;
        EXPECT_EQ(text.find("e-"), std::string::npos) << text;
    }
}

}  // namespace
