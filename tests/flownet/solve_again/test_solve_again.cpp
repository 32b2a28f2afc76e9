// A network solved again and again, as a user does by changing the method or a pipe: a solution
// that fails or is stopped leaves the network as it was but for its results; a solution after a
// converged one starts from it and gives the same answer as one from nothing; a refused run
// prints what the network holds, with no marker shown as a number.
//
// Fixtures written by the independent checking kit (netwrite.py) from cases of its own format:
//   PUMPTREE.NET  a supply at 15 psia, a 2.067 in pipe of 20 ft, the catalogue pump
//                 "2x1-8 Steep Curve" (2.067 x 1.049 in; H = 300 - 1.25 Q - 0.0075 Q^2 ft, Q in gpm),
//                 an enlarger 1.049 -> 2.067 in and a pipe of 30 ft to tee A; from tee A a 2.067 in
//                 pipe of 40 ft to a delivery of 30 gpm and one of 50 ft to tee B; from tee B a
//                 pipe of 40 ft to a delivery of 25 gpm and one of 60 ft rising 30 ft to an end
//                 held at 50 psia. Water at 70 F; a tree, no loop.
//   LIFT.NET      a supply at 20 psia, a tee, a delivery of 150 gpm 120 ft up (which no pressure
//                 above absolute zero lifts) and an end held at 18 psia.
#include "../demo/demo_fixture.h"

#include "calc/branch_change.h"
#include "calc/derive.h"
#include "model/network_file.h"
#include "platform/msgbox.h"
#include "solver/network_driver.h"
#include "solver/progress.h"
#include "solver/solution_check.h"
#include "solver/solution_start.h"
#include "solver/solution_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string& name) { return (std::filesystem::path(pvn_test::test_dir()) / name).string(); }

// What a branch is, apart from its results: which way it is turned, and its components in order,
// each with its kind and the values the user gave it (text parameters, which the program names
// as it describes a component, read as no value).
struct Shape {
    int32_t reversed = 0;
    std::vector<std::string> records;
    bool operator==(const Shape&) const = default;
};

std::string given_text(const BRANCH* r) {
    std::ostringstream s;
    s << "kind " << r->kind << "/" << r->sub_kind << ":";
    for (int id = 0; id < kStatusCount; ++id)
        if (r->status[id] == kStatusGiven && is_set(get_param(r, id))) s << " " << id << "=" << get_param(r, id);
    return s.str();
}

std::string describe(const std::map<int32_t, Shape>& shape) {
    std::ostringstream s;
    for (const auto& [n, b] : shape) {
        s << "branch " << n << (b.reversed ? " (turned)" : "") << "\n";
        for (const std::string& r : b.records) s << "  " << r << "\n";
    }
    return s.str();
}

class SolveAgainTest : public DemoTest {
protected:
    static std::map<int32_t, Shape> network_shape() {
        std::map<int32_t, Shape> shape;
        for (NetworkElement* e : elements()) {
            if (e->kind > 2) continue;
            make_current(e->number);
            Shape& s = shape[e->number];
            s.reversed = e->reversed;
            s.records.push_back(given_text(&current_branch_head));
            for (const BRANCH* r : components()) s.records.push_back(given_text(r));
        }
        return shape;
    }
    static std::map<int32_t, double> branch_flows() {
        std::map<int32_t, double> flows;
        for (NetworkElement* e : elements()) {
            if (e->kind > 2) continue;
            make_current(e->number);
            flows[e->number] = get_param(&current_branch_head, 13);
        }
        return flows;
    }
    void TearDown() override {
        reset_solver_progress_seams();
        DemoTest::TearDown();
    }
    // One calculation of the open network as netsolve makes it; its printed lines.
    static HarnessResult solve(HarnessMethod m, std::string* printed = nullptr) {
        std::FILE* out = std::tmpfile();
        const HarnessResult r = solve_loaded_network(m, out);
        if (printed) {
            std::rewind(out);
            char line[512];
            printed->clear();
            while (std::fgets(line, sizeof line, out)) *printed += line;
        }
        std::fclose(out);
        return r;
    }
    // The iteration limit as the Controls dialog leaves it: in every working file.
    static void set_iteration_limit(float n) {
        for (NetworkElement* e : elements()) {
            if (e->kind >= 8) continue;
            make_current(e->number);
            SolutionSettings.max_iterations = n;
            store_branch(e->number, 0);
        }
    }
};

// A network solved by a method or a run that does not reach its answer, as opened, then by the
// Matrix method; saved. Whatever the first run made of it, no branch stays turned round, no
// component moves and no given value changes, in the network and in the saved file; and the
// Matrix solution after it is the one the Matrix method gives straight after opening. The pump
// tree turns its rising branch round when the Single Loop method fails on it; the delivery no
// pressure lifts fails by every method, and its solution turns the branch from the held end.
TEST_F(SolveAgainTest, AFailedOrStoppedSolutionLeavesTheNetworkAsItWas) {
    struct Run {
        const char* file;
        const char* name;
        HarnessMethod method;
        int stop_after;   // message pumps after which the user presses Stop (0 never)
    };
    const Run runs[] = {{"PUMPTREE.NET", "Single Loop", HarnessMethod::SingleLoop, 0},
                        {"PUMPTREE.NET", "Sequential", HarnessMethod::Sequential, 0},
                        {"PUMPTREE.NET", "Matrix, stopped", HarnessMethod::Matrix, 3},
                        {"LIFT.NET", "Sequential", HarnessMethod::Sequential, 0},
                        {"LIFT.NET", "Single Loop", HarnessMethod::SingleLoop, 0},
                        {"LIFT.NET", "Matrix", HarnessMethod::Matrix, 0}};
    for (const Run& run : runs) {
        const std::string what = std::string(run.file) + " by " + run.name;
        ASSERT_TRUE(open_network(fixture(run.file))) << what;
        const auto as_drawn = network_shape();
        const HarnessResult straight = solve(HarnessMethod::Matrix);
        const auto matrix_answer = branch_flows();

        ASSERT_TRUE(open_network(fixture(run.file))) << what;
        int pumps = 0;
        if (run.stop_after > 0)
            solver_progress_seams().pump_messages = [&](int) {
                if (++pumps >= run.stop_after) SolverControl.StopRequest = 1;
            };
        const HarnessResult first = solve(run.method);
        reset_solver_progress_seams();
        if (first.exit_code != 0 || run.stop_after > 0)
            EXPECT_EQ(network_shape(), as_drawn) << what << " left the network changed\n" << describe(network_shape());

        EXPECT_EQ(solve(HarnessMethod::Matrix).exit_code, straight.exit_code) << what << ", then Matrix";
        if (straight.exit_code == 0)
            for (const auto& [n, w] : branch_flows())
                EXPECT_NEAR(w, matrix_answer.at(n), 1e-4 * std::fabs(matrix_answer.at(n))) << what << ", branch " << n;
        if (straight.exit_code != 0) EXPECT_EQ(network_shape(), as_drawn) << what << ", then Matrix";
        ASSERT_TRUE(save_network_file(0, 1, "C:\\PVN4TEMP\\SAVED.NET")) << what;
        ASSERT_TRUE(open_network((root / "drive" / "c" / "PVN4TEMP" / "SAVED.NET").string())) << what;
        if (straight.exit_code != 0) EXPECT_EQ(network_shape(), as_drawn) << what << ": the saved file";
    }
}

// What a refused run prints is what the network holds: a value the solution did not reach reads
// "-", never the not-set marker or another as a number (nor a velocity worked from it, nor a flow
// that is another's plus or minus the marker, as a tee's leg took it when a leg beside it had no
// flow); an end the user gave a pressure shows it as given; and the run says why, naming the place.
// The delivery no pressure lifts is refused by every method; the kit's ladder and the pump tree are
// cut short by an iteration limit of one (the Single Loop method solves the tree, which has no loop
// to correct, within it); the cluster of loops reached through one branch is left unbalanced by
// Single Loop. The kit's mesh of seven branches between two given pressures is cut short after one
// and after two passes (after two, Single Loop leaves three of its branches unreached beside a tee),
// and its gravity-fed town after one (Single Loop reaches only the branches of given flow).
TEST_F(SolveAgainTest, ARefusedRunPrintsWhatTheNetworkHolds) {
    struct Refused {
        std::string file;
        float iterations;   // 0: as the file has it
        bool by_single_loop = true, by_others = true;
    };
    const Refused cases[] = {{"LIFT.NET", 0},
                             {"../verdict/LADDER.NET", 1},
                             {"PUMPTREE.NET", 1, false, true},
                             {"../verdict/CLUSTER.NET", 0, true, false},
                             {"../verdict/MESH7.NET", 1},
                             {"../verdict/MESH7.NET", 2},
                             {"../verdict/TOWN.NET", 1}};
    const float iterations = SolutionSettings.max_iterations;
    for (const Refused& c : cases)
        for (const NamedMethod& m : kSolutionMethods) {
            if (!(m.method == HarnessMethod::SingleLoop ? c.by_single_loop : c.by_others)) continue;
            const std::string what = c.file + " by " + m.name;
            ASSERT_TRUE(open_network(fixture(c.file))) << what;
            if (c.iterations > 0) set_iteration_limit(c.iterations);
            // The pressures given at branch ends, as the columns print them.
            std::map<std::pair<int32_t, int>, double> given;
            for (const GivenValue& g : network_given_values())
                if (g.leg == 0 && (g.id == 1 || g.id == 26)) given[{g.element, g.id == 1 ? 1 : 2}] = g.value;
            ASSERT_FALSE(given.empty()) << what;
            boxes->clear_log();
            std::string printed;
            const HarnessResult r = solve(m.method, &printed);
            SolutionSettings.max_iterations = iterations;
            EXPECT_EQ(r.exit_code, 1) << what << "\n" << printed;
            std::istringstream lines(printed);
            std::string line;
            std::vector<std::pair<std::string, double>> flows;   // the printed mass flows, by line
            while (std::getline(lines, line)) {
                std::istringstream words(line);
                std::vector<std::string> w;
                for (std::string t; words >> t;) w.push_back(t);
                if (w.size() != 8 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
                for (size_t k = 1; k < w.size(); ++k) {
                    if (w[k] == "-") continue;
                    const double v = std::strtod(w[k].c_str(), nullptr);
                    for (double marker : {127.0, 126.9995, 126.99995})
                        EXPECT_NE(std::fabs(v), marker) << what << ": a marker printed as a number: " << line;
                }
                if (w[4] == "-") EXPECT_EQ(w[6], "-") << what << ": a velocity without a flow: " << line;
                else flows.emplace_back(line, std::strtod(w[4].c_str(), nullptr));
                const int32_t branch = std::stoi(w[0]);
                for (int column : {1, 2}) {
                    const auto at = given.find({branch, column});
                    if (at == given.end()) continue;
                    char want[32];
                    std::snprintf(want, sizeof want, "%.6f", at->second);
                    EXPECT_EQ(w[static_cast<size_t>(column)], want) << what << ": a given pressure not shown as given: " << line;
                }
            }
            // A flow worked from a leg that has none sits a marker away from the flow it was taken
            // from (as printed, in single precision).
            for (size_t i = 0; i < flows.size(); ++i)
                for (size_t j = i + 1; j < flows.size(); ++j) {
                    const double a = flows[i].second, b = flows[j].second;
                    const double slack = 1e-4 + 2e-7 * std::max(std::fabs(a), std::fabs(b));
                    for (double apart : {std::fabs(a - b), std::fabs(a + b)})
                        EXPECT_GT(std::fabs(apart - 127.0), slack)
                            << what << ": a flow a marker away from another:\n" << flows[i].first << "\n"
                            << flows[j].first;
                }
            bool named = false;
            for (const auto& box : boxes->log())
                if (box.caption == "Error" &&
                    (box.text.find("Branch ") != std::string::npos || box.text.find("Tee ") != std::string::npos))
                    named = true;
            EXPECT_TRUE(named) << what << ": refused without saying where";
        }
}

// A branch a refused solution left without a flow (a tee's leg it never reached, as on the kit's
// mesh of seven branches by the Single Loop method) prints no velocity either: the one it holds was
// worked from the not-set marker.
TEST_F(SolveAgainTest, ABranchWithoutAFlowPrintsNoVelocity) {
    ASSERT_TRUE(open_network(fixture("PUMPTREE.NET")));
    ASSERT_EQ(solve(HarnessMethod::Matrix).exit_code, 0);
    make_current(5);
    set_param(&current_branch_head, 13, kNotSet);
    std::istringstream words(branch_result_line(5, false));
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w[4], "-");
    EXPECT_EQ(w[6], "-") << "a velocity without a flow";
}

// The sentences that say how far a result is off write their figures as a user reads them.
TEST_F(SolveAgainTest, TheCheckSaysHowFarOffInPlainFigures) {
    ASSERT_TRUE(open_network(fixture("PUMPTREE.NET")));
    using K = SolutionFault::Kind;
    struct Case {
        K kind;
        double error, scale, shown, expected;
        const char* says;
    };
    const Case cases[] = {
        {K::Branch, 1.0, 1.0, 0, 0, "off by about 100 percent."},
        {K::Branch, 8.6e-2, 1.0, 0, 0, "off by about 8.6 percent."},
        {K::Branch, 1532.0, 10.0, 0, 0, "off by about 15000 percent."},
        {K::Pressure, 0.014832, 0, 0, 0, "is off by about 0.0148 psi."},
        {K::Junction, 123456.0, 0, 0, 0, "(123500 lb/hr left over)."},
        {K::Junction, 0.012345, 0, 0, 0, "(0.01235 lb/hr left over)."},
        {K::GivenPressure, 0, 0, 578.8213, 80.0, "the pressure given was 80 psia, the solution reached 578.821 psia."},
        {K::GivenFlow, 0, 0, 1.5e6, 25000.0, "the flow given was 25000, the solution reached 1500000."},
    };
    for (const Case& c : cases) {
        SolutionFault f;
        f.kind = c.kind;
        f.element = 1;
        f.end = 1;
        f.flow_error = c.error;
        f.flow_scale = c.scale;
        f.shown = c.shown;
        f.expected = c.expected;
        const std::string text = describe_solution_fault(f);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("e+"), std::string::npos) << text;
    }
}

// The shipped cooling loop with its 8 in header widened: solved from nothing (opened from a file
// that keeps no starting flow), and solved after a converged solution of the network as opened
// (from that solution and the starting flow it remembered). Both give the same answer within the
// tolerance; the figures of passes are the bench's (bench/README.md). The remembered starting flow
// goes into the saved file and comes back from it. A solution cut short remembers nothing and is
// no start: the one after it gives the answer the solution from nothing gives.
TEST_F(SolveAgainTest, AResolveStartsFromTheLastConvergedSolution) {
    const std::string cooling = std::string(PVN_TEST_INSTALL_DIR) + "DEMO/COOLING.NET";
    const auto widen_header = [](double inches) {
        make_current(2);
        BRANCH* pipe = current_branch_head.next;
        ASSERT_TRUE(pipe && pipe->kind == 100);
        set_param(pipe, 11, inches);
        pipe->status[11] = kStatusGiven;
        derive_dependent_parameters(pipe, 11, 0);
        store_branch(2, 0);
        apply_branch_change(&current_branch_head, 113);
        store_branch(2, 0);
    };
    const auto starting_flows = [] {
        std::map<int32_t, float> flows;
        for (NetworkElement* e : elements())
            if (e->starting_flow() != 0) flows[e->number] = static_cast<float>(e->starting_flow());
        return flows;
    };
    // The answer with the header at `inches`, solved from nothing.
    const auto from_nothing = [&](HarnessMethod m, double inches, int* passes) {
        EXPECT_TRUE(open_network(cooling));
        for (NetworkElement* e : elements()) e->starting_flow() = 0;
        widen_header(inches);
        const HarnessResult r = solve(m);
        EXPECT_EQ(r.exit_code, 0) << inches << " in from nothing";
        if (passes) *passes = r.passes;
        return branch_flows();
    };
    const auto expect_same = [](const std::map<int32_t, double>& got, const std::map<int32_t, double>& want,
                                const std::string& what) {
        for (const auto& [n, w] : want)
            EXPECT_NEAR(got.at(n), w, 5e-4 * std::fabs(w)) << what << ", branch " << n;
    };
    for (const NamedMethod& m : {kSolutionMethods[1], kSolutionMethods[2]}) {
        int cold_passes = 0;
        const auto cold = from_nothing(m.method, 8.125, &cold_passes);

        ASSERT_TRUE(open_network(cooling)) << m.name;
        ASSERT_EQ(solve(m.method).exit_code, 0) << m.name << " as opened";
        EXPECT_FALSE(starting_flows().empty()) << m.name << ": nothing remembered";
        EXPECT_TRUE(warm_start_ready()) << m.name;
        widen_header(8.125);
        const HarnessResult warm = solve(m.method);
        ASSERT_EQ(warm.exit_code, 0) << m.name << " from the last solution";
        expect_same(branch_flows(), cold, std::string(m.name) + " from the last solution");
        std::printf("%s: %d passes from nothing, %d from the last solution\n", m.name, cold_passes, warm.passes);

        const auto kept = starting_flows();
        ASSERT_TRUE(save_network_file(0, 1, "C:\\PVN4TEMP\\COOLING.NET")) << m.name;
        ASSERT_TRUE(open_network((root / "drive" / "c" / "PVN4TEMP" / "COOLING.NET").string())) << m.name;
        EXPECT_EQ(starting_flows(), kept) << m.name << ": the saved file";
        EXPECT_FALSE(warm_start_ready()) << m.name << ": a network opened starts from the file alone";

        // Cut short: the header narrowed to 8 in under an iteration limit of one. (What a solution
        // cut short leaves does not depend on the method: the Matrix method's is checked.)
        if (m.method != HarnessMethod::Matrix) continue;
        ASSERT_EQ(solve(m.method).exit_code, 0) << m.name << " as saved";
        const auto before = starting_flows();
        const float iterations = SolutionSettings.max_iterations;
        set_iteration_limit(1);
        widen_header(8.0);
        EXPECT_EQ(solve(m.method).exit_code, 1) << m.name << " cut short";
        set_iteration_limit(iterations);
        EXPECT_EQ(starting_flows(), before) << m.name << ": a solution cut short changed the starting flows";
        EXPECT_FALSE(warm_start_ready()) << m.name;
        ASSERT_EQ(solve(m.method).exit_code, 0) << m.name << " after the cut";
        const auto after_cut = branch_flows();
        expect_same(after_cut, from_nothing(m.method, 8.0, nullptr), std::string(m.name) + " after the cut");
    }
}

}  // namespace
