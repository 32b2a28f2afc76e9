// The exchange at a joined end (which block goes where, with which flow sign) and the tee
// solution's junction check leg against leg.
#include "../solver1/solver_fixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "solver/stagnation.h"
#include "solver/tee_solution.h"
#include "solver/network_driver.h"

namespace {

class TeeSolutionTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_tee_marks();
        reset_tee_seams();
        install_network_solver();
    }
    void TearDown() override {
        reset_tee_seams();
        reset_tee_marks();
        SolverControl.SolveActive = 0;
        SolverTest::TearDown();
    }
};

TEST_F(TeeSolutionTest, BranchJoinsCarryTheFlowWithTheirSign) {
    struct Case { int side; int32_t leg; int want_out; int target_id; double want; };
    const Case cases[] = {
        {2, 1, 1, 13, 700.0},     // outlet to inlet
        {2, 3, 26, 38, 700.0},    // outlet to outlet: factor +1
        {1, 1, 1, 13, -500.0},    // inlet to inlet: factor -1
        {1, 3, 26, 38, 500.0},    // inlet to outlet
    };
    add_element(1, 1, {0, -1, 2, -1});
    add_element(1, 2, {1, -1, 0, -1});
    for (const auto& c : cases) {
        BRANCH src;
        clear_branch_record(&src);
        set_param(&src, 13, 500.0);
        set_param(&src, 38, 700.0);
        BRANCH* h = load(2);
        for (int id : {13, 38}) set_param(h, id, kNotSet);
        store_branch(2, 0);
        load(2);
        int32_t out = -1;
        EXPECT_EQ(exchange_tee_end_values(0, c.side, 0, nullptr, 0, &src, c.leg, &out), 1) << c.side << c.leg;
        EXPECT_EQ(out, c.want_out) << c.side << "," << c.leg;
        EXPECT_EQ(get_param(&current_branch_head, c.target_id), c.want) << c.side << "," << c.leg;
    }
}

// A gas branch's outlet handed to the inlet of the next: the fluid class (a 16-bit value only
// set_param_int writes) and the specific heat ratio arrive, and the outlet's standard flow (34)
// does not land on the heat ratio (9).
TEST_F(TeeSolutionTest, GasOutletReachesTheNextInletWithItsClassAndHeatRatio) {
    add_element(1, 1, {0, -1, 2, -1});
    add_element(1, 2, {1, -1, 0, -1});
    BRANCH src;
    clear_branch_record(&src);
    set_param_int(&src, 114, 2);
    set_param(&src, 9, 1.4);
    set_param(&src, 48, 28.9647);
    set_param(&src, 25, 70.0);
    set_param(&src, 26, 110.0);
    set_param(&src, 28, 0.56);
    set_param(&src, 34, 535.3);
    set_param(&src, 38, 2450.0);
    load(2);
    int32_t out = -1;
    ASSERT_EQ(exchange_tee_end_values(0, 2, 0, nullptr, 0, &src, 1, &out), 1);
    const BRANCH* h = &current_branch_head;
    EXPECT_EQ(get_param_int(h, 114), 1) << "class 2 becomes 1 at an inlet";
    EXPECT_DOUBLE_EQ(get_param(h, 9), 1.4);
    EXPECT_DOUBLE_EQ(get_param(h, 13), 2450.0);
}

TEST_F(TeeSolutionTest, AgreeingEndsExchangeNothingUnlessPending) {
    add_element(1, 2, {0, -1, 0, -1});
    tee_seams().calculate_tee_leg = [](int*, int, int, BRANCH*, BRANCH*, int, int, int32_t) { return 0; };
    BRANCH src;
    clear_branch_record(&src);
    load(2);
    int32_t out = -1;
    EXPECT_EQ(exchange_tee_end_values(0, 2, 0, nullptr, 0, &src, 1, &out), 0);
    tee_marks(2).pending_exchange = 1;
    EXPECT_EQ(exchange_tee_end_values(1, 2, 0, nullptr, 0, &src, 1, &out), 0) << "mode 1 ignores the flag";
    EXPECT_EQ(exchange_tee_end_values(0, 2, 0, nullptr, 0, &src, 1, &out), 1);
    EXPECT_EQ(tee_marks(2).pending_exchange, 0) << "cleared by the exchange in mode 0";
}

TEST_F(TeeSolutionTest, JunctionCheckRegistersTheDisagreeingLeg) {
    // The exchanged leg's total pressure, as the stagnation conversion forms it.
    BRANCH rec;
    clear_branch_record(&rec);
    set_param(&rec, 38, 30000.0);
    set_param(&rec, 26, 80.0);
    set_param(&rec, 28, 62.4);
    set_param(&rec, 25, 60.0);
    set_param(&rec, 11, 4.0);
    double t0, p0, ts, ps, den, vis;
    convert_stagnation_state(0, 2, "", 60.0, 80.0, -127.0, -127.0, -127.0, 30000.0, 4.0, 62.4, t0, p0, ts, ps, den,
                             vis);
    // The Sequential method weighs the difference against the junction's total pressure.
    const double limit = 0.05 * solution_tolerance();
    struct Case { const char* name; double offset; bool registered; };
    const Case cases[] = {
        {"exactly the limit agrees", limit * p0 * (1 - 1e-9), false},
        {"beyond the limit", 1e-3, true},
    };
    for (const auto& c : cases) {
        reset_tee_marks();
        reset_solution_tables();
        SolverControl.SolveActive = 1;
        add_element(3, 9001, {0, -1, 0, -1});
        TeeMarks& m = tee_marks(9001);
        m.junction_pressure = p0 - c.offset;
        m.junction_leg = 1;
        load(9001);
        solve_tee(0, 0, nullptr, 0, 9001, &rec, 2);
        EXPECT_EQ(WalkState.WalkDepth, 0) << c.name;
        EXPECT_EQ(is_set(SolutionTables.error[0]), c.registered) << c.name;
        if (c.registered) {
            EXPECT_NEAR(SolutionTables.error[0], c.offset / p0, 1e-12) << c.name;
            EXPECT_EQ(SolutionTables.state[0], 7) << c.name;   // the leg flows out of the tee
            EXPECT_EQ(tee_marks(9001).mismatch_bits, 1 << 2) << c.name;
        }
        reset_network();
        reset_branch_files_state();
    }
}

// A trial's junction reset walks the tees whose junctions were set at its copy or above: a tee
// left set at a lower copy is passed over, and one set again at another copy after its junction
// was cleared is found at that copy.
TEST_F(TeeSolutionTest, JunctionResetsFindEveryJunctionSetAtTheirCopyOrAbove) {
    auto listed_from = [](int32_t copy, int32_t tee) {
        const std::vector<int32_t> tees = junctions_listed_from(copy);
        return std::find(tees.begin(), tees.end(), tee) != tees.end();
    };
    auto keep_all = [](int32_t, TeeMarks&, const void*) {};
    auto set_junction = [](int32_t tee, double pressure, int32_t copy) {
        tee_marks(tee).junction_pressure = pressure;
        tee_marks(tee).junction_copy = copy;
    };
    set_junction(7, 100.0, 2);
    set_junction(8, 100.0, 1500);   // a deep copy, as the walk round a large ring reaches
    set_junction(9, 100.0, 40000);  // beyond the lists kept one a copy: these share the last
    set_junction(10, 100.0, 50000);
    for_each_listed_junction(1, keep_all, nullptr);
    EXPECT_TRUE(listed_from(2, 7));
    EXPECT_FALSE(listed_from(3, 7));
    EXPECT_TRUE(listed_from(1500, 8));
    EXPECT_FALSE(listed_from(1501, 8));
    EXPECT_TRUE(listed_from(50000, 9));
    EXPECT_TRUE(listed_from(50000, 10));
    // A reset from a copy leaves the junctions set below it alone and finds those set above it,
    // however far apart the copies.
    std::vector<int32_t> visited;
    static std::vector<int32_t>* seen = nullptr;
    seen = &visited;
    for_each_listed_junction(1000, [](int32_t tee, TeeMarks&, const void*) { seen->push_back(tee); }, nullptr);
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int32_t>{8, 9, 10}));
    clear_tee_junctions();
    for_each_listed_junction(1, keep_all, nullptr);
    struct Case {
        const char* name;
        void (*clear)();
    };
    const Case cases[] = {
        {"cleared for a new solution state", [] { clear_tee_junctions(); }},
        {"set again while set", [] {}},
        {"reset by a trial at its copy",
         [] {
             for_each_listed_junction(2, [](int32_t, TeeMarks& m, const void*) { m.junction_pressure = kNotSet; },
                                      nullptr);
         }},
    };
    for (const Case& c : cases) {
        set_junction(7, 100.0, 2);
        for_each_listed_junction(1, keep_all, nullptr);
        c.clear();
        set_junction(7, 90.0, 5);
        EXPECT_TRUE(listed_from(5, 7)) << c.name;
        EXPECT_TRUE(listed_from(3, 7)) << c.name;
        for_each_listed_junction(1, keep_all, nullptr);
        EXPECT_TRUE(listed_from(5, 7)) << c.name;
        EXPECT_FALSE(listed_from(6, 7)) << c.name;
    }
}

// A tee's marks stay where they were handed out while marks of other numbers are made (the junction
// lists and the callers keep references), an element whose marks were never made has none, and a
// clearing of the junctions reaches every mark, whatever its number.
TEST_F(TeeSolutionTest, MarksKeepTheirPlaceAndAreFoundByNumber) {
    struct Case {
        const char* name;
        int32_t element;
    };
    const Case kCases[] = {
        {"first number", 0},     {"last of a block", 255},   {"first of the next", 256},
        {"far block", 40000},    {"past the blocks", 70000}, {"negative", -5},
    };
    std::vector<TeeMarks*> made;
    for (const Case& c : kCases) {
        TeeMarks& m = tee_marks(c.element);
        m.preferred_leg = 3;
        m.junction_pressure = 50.0;
        made.push_back(&m);
    }
    // Many more, in the blocks between and beyond.
    for (int32_t n = 1; n < 6000; n += 7) tee_marks(n).preferred_leg = 1;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(&tee_marks(c.element), made[i]) << c.name;
        EXPECT_EQ(peek_tee_marks(c.element), made[i]) << c.name;
        EXPECT_EQ(made[i]->preferred_leg, 3) << c.name;
        EXPECT_EQ(peek_tee_marks(c.element + 1000001), nullptr) << c.name;
    }
    EXPECT_EQ(peek_tee_marks(2), nullptr) << "a number in a made block, never handed out";
    clear_tee_junctions();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_FALSE(is_set(made[i]->junction_pressure)) << kCases[i].name;
        EXPECT_EQ(made[i]->preferred_leg, 3) << kCases[i].name;
    }
    reset_tee_marks();
    for (const Case& c : kCases) EXPECT_EQ(peek_tee_marks(c.element), nullptr) << c.name;
}

TEST_F(TeeSolutionTest, Helpers) {
    tee_marks(9001).done_legs = 0b0101;
    EXPECT_EQ(element_flag(9001, 1), 1);
    EXPECT_EQ(element_flag(9001, 2), 0);
    EXPECT_EQ(element_flag(9001, 3), 4);
    EXPECT_EQ(element_flag(9001, 5), 0);
    for (int code = 0; code < 10; ++code) EXPECT_EQ(is_end_kind(code), code == 1 || code == 6 || code == 7) << code;
    SolverControl.SolveActive = 0;
    SolutionTables.error[0] = 1.0;
    EXPECT_EQ(solution_error_too_large(3), 0) << "entry 0 only while a solution runs";
    SolverControl.SolveActive = 1;
    EXPECT_EQ(solution_error_too_large(3), 1);
    SolutionTables.error[0] = 1e-9;
    SolutionTables.error[2] = -1e-3;
    EXPECT_EQ(solution_error_too_large(1), 0);
    EXPECT_EQ(solution_error_too_large(2), 1);
}

}  // namespace
