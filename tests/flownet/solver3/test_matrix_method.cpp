// The Matrix method's equation tables, its coefficient gathering and registration rows, its
// small numeric helpers and the edge cases of one simultaneous correction.
#include "../solver1/solver_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/matrix.h"
#include "solver/matrix_method.h"
#include "solver/sparse_solve.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

namespace {

class MatrixMethodTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_equation_tables();
        ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
    }
    void TearDown() override {
        reset_equation_tables();
        SolverTest::TearDown();
    }
    // A tee (element 9001) with path numbers on its legs, in registration pass 1.
    NetworkElement* tee(int32_t number, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
        NetworkElement* e = add_element(kind, number, {1, 1, 1, kind == 7 ? 1 : -1});
        set_path_number(e, 1, p1);
        set_path_number(e, 2, p2);
        set_path_number(e, 3, p3);
        set_path_number(e, 4, p4);
        element_solution(e).pass_number = 1;
        return e;
    }
    // Two tees: the reference path 1 runs into 9001, path 2 from 9001 to 9002, path 3 back from
    // 9002 to 9001 and path 4 from 9002 to a free end; path p's resistance is p.
    void two_tees() {
        tee(9001, 3, 1, 2, -3, -9999);
        tee(9002, 3, -2, 3, 4, -9999);
        SolverControl.CalculationsEnabled = 1;
        build_equation_tables(0, 1);
        set_reference_path(1, 9001);
        for (int p = 1; p <= 4; ++p) EquationTables.PathResistance[static_cast<size_t>(p)] = p;
    }
};

TEST_F(MatrixMethodTest, NonzeroSumKeepsTheSignOfATinySum) {
    struct Case { float a, b, want; };
    const Case cases[] = {{1.0f, -1.0f, 0.0f}, {1e-13f, 0.0f, 1e-12f}, {-1e-13f, 0.0f, -1e-12f}, {2.0f, 3.0f, 5.0f}};
    for (const auto& c : cases) EXPECT_EQ(nonzero_sum(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST_F(MatrixMethodTest, SecantStep) {
    // No history: 10 % more.
    float y = 5, y1 = -127, y0 = -127, x = 100, x1 = 0, x0 = 0;
    EXPECT_FLOAT_EQ(secant_step(&y, &y1, &y0, &x, &x1, &x0, 0.0), 110.0f);
    EXPECT_EQ(y1, 5.0f);
    EXPECT_EQ(x1, 100.0f);
    // Two equal x values: slope 0.9.
    y = 2, y1 = 4, y0 = -127, x = 10, x1 = 10;
    EXPECT_FLOAT_EQ(secant_step(&y, &y1, &y0, &x, &x1, &x0, 0.0), 10.0f - 2.0f / 0.9f);
    EXPECT_EQ(y0, 4.0f);
    // A step that would go negative halves the previous x instead.
    y = 100, y1 = 95, y0 = -127, x = 10, x1 = 9;
    EXPECT_FLOAT_EQ(secant_step(&y, &y1, &y0, &x, &x1, &x0, 0.0), 5.0f);
}

TEST_F(MatrixMethodTest, TeeRecordsAreSortedByMagnitude) {
    struct Case { int32_t kind, p1, p2, p3, p4; int32_t want[4]; bool stored; };
    const Case cases[] = {
        {3, 3, -1, 2, -9999, {0, -1, 2, 3}, true},
        {7, 4, -3, 2, 1, {1, 2, -3, 4}, true},
        {7, 2, -9999, 1, -9999, {0, 0, 1, 2}, true},
        {3, 2, -9999, 1, -9999, {0, 0, 0, 0}, false},   // two legs of a tee: not an equation
        {3, 0, 0, 0, 2, {0, 0, 0, 0}, false},         // third-smallest 0
    };
    int number = 9001;
    for (const auto& c : cases) {
        reset_equation_tables();
        EquationTables.TeeEquationTable.assign(3, {});
        EXPECT_EQ(register_tee_equation(number, 1, c.kind, c.p1, c.p2, c.p3, c.p4), 0);
        ASSERT_EQ(EquationTables.TeeEquationCount, c.stored ? 1 : 0) << c.p1 << c.p2 << c.p3 << c.p4;
        if (!c.stored) continue;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(EquationTables.TeeEquationTable[0].path[k], c.want[k]) << k;
        EXPECT_EQ(register_tee_equation(number, 0, c.kind, c.p4, c.p3, c.p2, c.p1), 1) << "found again";
        ++number;
    }
}

// A tee's record is found again however the registrations went: by tees in turn, by one tee
// with several records, and after registration starts again at record 1, where records beyond
// the count and places that now hold another tee's record are no longer the tee's. The answer is
// the first record of the tee, within the count, whose legs have the same magnitudes.
TEST_F(MatrixMethodTest, TeeRecordsAreFoundAsByALookAlongTheTable) {
    struct Legs { int32_t element, kind, p1, p2, p3, p4; };
    auto magnitudes = [](std::vector<int32_t> p) {
        for (int32_t& v : p) v = v == -9999 ? 0 : std::abs(v);
        std::sort(p.begin(), p.end());
        return p;
    };
    auto by_look_along_the_table = [&](const Legs& l) {
        const auto& q = EquationTables;
        const std::vector<int32_t> want = magnitudes({l.p1, l.p2, l.p3, l.p4});
        for (int32_t j = 0; j < q.TeeEquationCount; ++j) {
            const auto& t = q.TeeEquationTable[static_cast<size_t>(j)];
            if (t.element == l.element && magnitudes({t.path[0], t.path[1], t.path[2], t.path[3]}) == want) return j + 1;
        }
        return 0;
    };
    const Legs all[] = {
        {9001, 3, 1, -2, 3, -9999}, {9002, 3, 2, 4, -5, -9999}, {9001, 3, -3, 6, 7, -9999},
        {9003, 7, 1, 2, -6, 8},     {9003, 7, 8, -9999, 9, -9999}, {9002, 3, 1, -2, 3, -9999},
        {9004, 3, 7, 9, 10, -9999},
    };
    struct Step {
        const char* name;
        bool restart;                // registration starts again at record 1 first
        std::vector<int> registered; // indexes into `all`, in order
    };
    const Step steps[] = {
        {"every tee in turn", false, {0, 1, 2, 3, 4}},
        {"another tee with the legs of the first", false, {5}},
        {"the same records again", false, {0, 2, 4}},
        {"registration started again, other tees first", true, {1, 5, 2}},
        {"the first tee again at a later place", false, {0, 6}},
        {"started again with one record", true, {3}},
    };
    reset_equation_tables();
    EquationTables.TeeEquationTable.assign(16, {});
    for (const Step& s : steps) {
        if (s.restart) EquationTables.TeeEquationCount = 0;
        for (int k : s.registered) {
            const Legs& l = all[k];
            const int32_t before = by_look_along_the_table(l);
            EXPECT_EQ(register_tee_equation(l.element, 1, l.kind, l.p1, l.p2, l.p3, l.p4), before) << s.name << ", " << k;
        }
        for (const Legs& l : all) {
            // The legs in another order and with other signs name the same record.
            EXPECT_EQ(register_tee_equation(l.element, 0, l.kind, l.p4, -l.p3, l.p2, l.p1), by_look_along_the_table(l))
                << s.name << ", tee " << l.element << " legs " << l.p1 << " " << l.p2 << " " << l.p3;
        }
    }
}

// The tables count the tees, allocate, and only then register: the tee rows survive.
TEST_F(MatrixMethodTest, BuildKeepsTheTeeRowsAndRenumbersDensely) {
    tee(9001, 3, 2, -5, 9, -9999);
    tee(9002, 3, -2, 5, 12, -9999);
    NetworkElement* b = add_element(1, 1, {9001, -1, 9002, -1});
    set_path_number(b, 1, 5);
    element_solution(b).pass_number = 1;
    Network.ElementCount = static_cast<int16_t>(Network.ElementCount);
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    auto& q = EquationTables;
    ASSERT_TRUE(q.built);
    EXPECT_EQ(q.PathCount, 4);   // 2, 5, 9, 12 become 1, 2, 3, 4
    EXPECT_EQ(q.TeeEquationCount, 2);
    EXPECT_EQ(q.LoopEquationCount, 2);
    EXPECT_EQ(path_number(b, 1), 2);
    EXPECT_EQ(path_number(find_element_by_number(9001), 2), -2);
    EXPECT_EQ(path_number(find_element_by_number(9002), 3), 4);
    // Tee equation 1 (paths 1, -2, 3) and 2 (-1, 2, 4) on rows 40 + L + j - 1: a path counts +1
    // at the tee it reaches (numbered negative there) and -1 at the tee it leaves, so each path
    // between the two tees enters the two rows with opposite signs.
    const double* r1 = q.row(q.EntryRows + 2);
    const double* r2 = q.row(q.EntryRows + 3);
    EXPECT_EQ(r1[0], -1.0);
    EXPECT_EQ(r1[1], 1.0);
    EXPECT_EQ(r1[2], -1.0);
    EXPECT_EQ(r1[3], 0.0);
    EXPECT_EQ(r2[0], 1.0);
    EXPECT_EQ(r2[1], -1.0);
    EXPECT_EQ(r2[3], -1.0);
    EXPECT_EQ(r2[2], 0.0);
    // The reference path runs into the reference's neighbour, whatever its numbering says.
    set_reference_path(1, 9001);
    EXPECT_EQ(r1[0], 1.0);
    EXPECT_EQ(r2[0], -1.0);
    EXPECT_EQ(row_has_no_tail(2, 4, 4), 1);
    EXPECT_EQ(row_has_no_tail(2, 4, 2), 0);
    EXPECT_EQ(row_has_no_tail(0, 4, 4), 0);   // a loop position stays empty
}

// A tee's rows are found through the tees registered for it; a record registered again for
// another tee (the solution restarts its registration at record 1) belongs to that tee alone.
TEST_F(MatrixMethodTest, TeeRowsOfAnElementFollowItsRegistrations) {
    tee(9001, 3, 2, -5, 9, -9999);
    tee(9002, 3, -2, 5, 12, -9999);
    NetworkElement* b = add_element(1, 1, {9001, -1, 9002, -1});
    set_path_number(b, 1, 5);
    element_solution(b).pass_number = 1;
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    auto& q = EquationTables;
    ASSERT_EQ(q.TeeEquationCount, 2);
    const int first = q.EntryRows + q.LoopEquationCount;   // the row of tee equation 1
    const double own = q.row(first)[2];
    set_tee_rows_coefficient(9002, 3, 7.0);
    EXPECT_EQ(q.row(first)[2], own) << "tee 9001's row keeps its own coefficient";
    EXPECT_EQ(q.row(first + 1)[2], 7.0);
    set_tee_rows_coefficient(9001, 3, 8.0);
    EXPECT_EQ(q.row(first)[2], 8.0);
    // Registration starts again: record 1 now stands for tee 9002.
    q.TeeEquationCount = 0;
    EXPECT_EQ(register_tee_equation(9002, 1, 3, -1, 2, 4, -9999), 0);
    ASSERT_EQ(q.TeeEquationCount, 1);
    set_tee_rows_coefficient(9001, 3, 5.0);
    EXPECT_EQ(q.row(first)[2], 8.0) << "no record of tee 9001 is left";
    EXPECT_EQ(q.row(first + 1)[2], 7.0) << "record 2 lies beyond the count";
    set_tee_rows_coefficient(9002, 3, 6.0);
    EXPECT_EQ(q.row(first)[2], 6.0);
    EXPECT_EQ(q.row(first + 1)[2], 7.0);
    SolverControl.CalculationsEnabled = 0;
}

TEST_F(MatrixMethodTest, OnlyTheFirstFortyEntriesGetACoefficientRow) {
    tee(9001, 3, 1, 2, 3, -9999);
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    auto& q = EquationTables;
    ASSERT_EQ(q.PathCount, 3);
    std::vector<std::vector<double>> before;
    for (int r = q.EntryRows; r < q.row_count(); ++r) before.emplace_back(q.row(r), q.row(r) + q.PathCount);
    SolverControl.SolveActive = 1;
    q.PathResistance[2] = 7.5;
    set_path_touched(2, 1);
    BRANCH* h = &current_branch_head;
    for (int entry : {39, 40, 41, 45}) {
        SolutionTables.error[entry] = kNotSet;
        EXPECT_EQ(register_end_mismatch(1, h, entry, 0.5, 0), entry);
    }
    EXPECT_EQ(q.row(39)[1], 7.5);
    // Rows 40 and beyond are the loop and tee rows: untouched by the registrations.
    for (int r = q.EntryRows; r < q.row_count(); ++r)
        for (int c = 0; c < q.PathCount; ++c)
            EXPECT_EQ(q.row(r)[c], before[static_cast<size_t>(r - q.EntryRows)][static_cast<size_t>(c)]) << r << "," << c;
    SolverControl.SolveActive = 0;
}

// A liquid junction's continuity row holds what its legs' masses leave over, at the one density
// the correction works with: a leg whose velocity was worked at another density (a branch at
// another pressure, as a network written by another program keeps it) balances as its mass does.
TEST_F(MatrixMethodTest, AJunctionRowTakesWhatItsLegsMassesLeaveOver) {
    tee(9001, 3, 1, -2, 3, -9999);
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    ASSERT_EQ(EquationTables.TeeEquationCount, 1);
    WalkState.FluidStateCode = 3;
    SolutionTables.reference_density = 62.38;
    const double d = 6.065, area = 3.14159265358979 / 4 * (d / 12) * (d / 12);
    struct Case {
        const char* name;
        double left_over;   // lb/hr into the junction beyond its balance
    };
    for (const Case& c : {Case{"balanced", 0.0}, Case{"20 lb/hr left over", 20.0}}) {
        load(9001);
        // Flows into the junction, each leg's velocity at its own density.
        const double flows[3] = {600000.0, -400000.0 + c.left_over, -200000.0};
        const double densities[3] = {62.38, 62.39, 62.33};
        for (int k = 0; k < 3; ++k) {
            BRANCH* leg = branch_item(k + 1);
            ASSERT_NE(leg, nullptr);
            set_param(leg, 11, d);
            set_param(leg, 13, flows[k]);
            set_param(leg, 15, flows[k] / 3600.0 / densities[k] / area);
        }
        tee_flow_sum(9001, 0, 1);
        // The legs are summed in single precision: a few of their last places is no imbalance.
        const double want = -2.0 * c.left_over / (62.38 * kMassPerVelocityDiameterSquared);
        EXPECT_NEAR(EquationTables.TeeRightHandSides[1], want, 1e-5) << c.name;
    }
    SolverControl.CalculationsEnabled = 0;
}

// Two tees: the reference path 1 runs into 9001, path 2 from 9001 to 9002, path 3 back from 9002
// to 9001 and path 4 from 9002 to a free end. A mismatch row holds the resistances of the paths
// that calculated it, positive along a path's direction and negative against it; a junction row
// is the difference between the route that reached the junction and the route that set it.
TEST_F(MatrixMethodTest, MismatchRowsFollowTheirChainOfPaths) {
    two_tees();
    auto& q = EquationTables;
    ASSERT_EQ(q.PathCount, 4);
    SolverControl.SolveActive = 1;
    struct Case {
        std::vector<int> touched;
        int32_t current;   // the element registering: a branch (0 here) or the junction
        std::vector<double> row;
    };
    const Case kCases[] = {
        {{1, 2, 4}, 0, {1, 2, 0, 4}},      // out along path 2
        {{1, 3, 4}, 0, {1, 0, -3, 4}},     // out against path 3
        {{1, 2, 3}, 9001, {0, 2, 3, 0}},   // round the loop back to 9001, set from path 1
    };
    // The junction at 9001 was set by the reference path alone.
    clear_path_marks();
    set_path_touched(1, 1);
    note_junction_route(9001);
    int entry = 0;
    for (const auto& c : kCases) {
        clear_path_marks();
        for (int p : c.touched) set_path_touched(p, 1);
        Network.CurrentElement = c.current;
        copy_path_coefficients(entry);
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(q.row(entry)[p - 1], c.row[static_cast<size_t>(p - 1)]) << "case " << entry << " path " << p;
        ++entry;
    }
    // An entry registered again in the pass holds its new route only: nothing of the junction
    // route it held before (columns 2 and 3) is left.
    clear_path_marks();
    set_path_touched(1, 1);
    set_path_touched(4, 1);
    Network.CurrentElement = 0;
    copy_path_coefficients(2);
    const std::vector<double> again = {1, 0, 0, 4};
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(q.row(2)[p - 1], again[static_cast<size_t>(p - 1)]) << "path " << p;
    // The tee rows: +1 where a path arrives, -1 where it leaves.
    const double* r1 = q.row(q.EntryRows + q.LoopEquationCount);
    const double* r2 = q.row(q.EntryRows + q.LoopEquationCount + 1);
    EXPECT_EQ(r1[0], 1.0);
    EXPECT_EQ(r1[1], -1.0);
    EXPECT_EQ(r1[2], 1.0);
    EXPECT_EQ(r2[1], 1.0);
    EXPECT_EQ(r2[2], -1.0);
    EXPECT_EQ(r2[3], -1.0);
    Network.CurrentElement = 0;
    SolverControl.SolveActive = 0;
}

// The same two tees. A route is walked on from where the last one stood: each change of a mark or
// a resistance must leave the route the rule gives from the reference, whether it turns the walk
// at a tee already passed, ends it early, or leaves it as it was.
TEST_F(MatrixMethodTest, TheMarkedRouteFollowsEveryChangeOfMarksAndResistances) {
    two_tees();
    auto& q = EquationTables;
    ASSERT_EQ(q.PathCount, 4);
    struct Step {
        const char* name;
        int mark;       // path marked (+) or released (-), 0 none
        int restart;    // path whose resistance starts again from zero, 0 none
        std::vector<double> row;
    };
    const Step kSteps[] = {
        {"out against path 3, then path 4", 1, 0, {1, 0, 0, 0}},
        {"path 3 marked", 3, 0, {1, 0, -3, 0}},
        {"path 4 marked", 4, 0, {1, 0, -3, 4}},
        {"path 2 turns the walk at 9001", 2, 0, {1, 2, 3, 4}},
        {"path 3 released: 2 then 4", -3, 0, {1, 2, 0, 4}},
        {"path 2 restarted", 0, 2, {1, 0, 0, 4}},
        {"path 3 again", 3, 0, {1, 0, 3, 4}},
        {"path 4 released at the walk's end", -4, 0, {1, 0, 3, 0}},
        {"path 2 released: out against 3 to 9002", -2, 0, {1, 0, -3, 0}},
        {"the reference released: marked paths as they stand", -1, 0, {0, 0, 3, 0}},
        {"the reference again", 1, 0, {1, 0, -3, 0}},
    };
    for (const Step& st : kSteps) {
        if (st.mark != 0) set_path_touched(std::abs(st.mark), st.mark > 0 ? 1 : 0);
        if (st.restart != 0) restart_path_resistance(st.restart);
        EXPECT_EQ(marked_route_row(), st.row) << st.name;
    }
    SolverControl.CalculationsEnabled = 0;
}

TEST_F(MatrixMethodTest, CoefficientsAreClampedAndScaled) {
    NetworkElement* t = tee(9001, 3, 1, 2, 3, -9999);
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    auto& q = EquationTables;
    WalkState.FluidStateCode = 2;
    add_matrix_term(4, nullptr, 9001, 1, 5.0f, 3.0f, 0, 1);
    EXPECT_EQ(q.PathResistance[2], 0.0) << "nothing while no solution runs";
    SolverControl.SolveActive = 1;
    add_matrix_term(4, nullptr, 9001, 1, 5.0f, 3.0f, 0, 1);
    add_matrix_term(2, nullptr, 9001, 2, 1e30f, 1.0f, 0, 1);
    add_matrix_term(5, nullptr, 9001, 0, 0.0f, 1.0f, 0, 0);
    EXPECT_EQ(q.PathResistance[2], 5.0);
    EXPECT_FLOAT_EQ(static_cast<float>(q.PathResistance[3]), 1e22f);
    EXPECT_FLOAT_EQ(static_cast<float>(q.PathResistance[1]), 1e-20f);
    EXPECT_EQ(element_solution(t).accumulated_dp, 4.0);   // kinds 2 and 4 only
    ASSERT_EQ(q.PathList.size(), 3u);   // path 2, the tee, path 3
    EXPECT_EQ(q.PathList[0], 2);
    EXPECT_EQ(q.PathList[1], 9001);
    EXPECT_EQ(q.PathList[2], 3);
    // Incompressible: divided by the square of q, and the square term kept.
    WalkState.FluidStateCode = 3;
    add_matrix_term(1, nullptr, 9001, 1, 8.0f, -6.0f, 2.0f, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(q.PathResistance[2] - 5.0), 2.0f);
    EXPECT_DOUBLE_EQ(q.PathSquareTerm[2], 1.5);
    SolverControl.SolveActive = 0;
}

TEST_F(MatrixMethodTest, NoSetErrorConvergesEntryZero) {
    tee(9001, 3, 1, 2, 3, -9999);
    SolverControl.CalculationsEnabled = 1;
    build_equation_tables(0, 1);
    SolverControl.SolveActive = 1;
    SolutionTables.loop_flow[0] = 100;
    SolutionTables.loop_flow[1] = 50;
    solve_simultaneous(1);
    EXPECT_EQ(SolutionTables.error[0], 1e-12);
    EXPECT_EQ(SolutionTables.loop_flow[0], 100);
    EXPECT_EQ(SolutionTables.loop_flow[1], 50);
    SolverControl.SolveActive = 0;
}

TEST_F(MatrixMethodTest, PinFixedColumnsAndEmptyRows) {
    DenseSystem s;
    s.n = 3;
    s.a = {1, 0, 0,   // row 0 pins column 0 (right-hand side 0)
           3, 4, 0,
           5, 0, 6};
    s.b = {0, 1, 1};
    pin_fixed_columns(s, 1, 3);
    EXPECT_EQ(s.at(1, 0), 1e-20);
    EXPECT_EQ(s.at(2, 0), 1e-20);
    EXPECT_EQ(s.at(0, 0), 1.0);
    EXPECT_EQ(has_empty_row(s, 3), 0);
    s.a = {1, 1, 1, 0, 0, 0, 1, 0, 1};
    EXPECT_EQ(has_empty_row(s, 3), 1);
}

// A triangle of junctions J1, J2, J3 joined by mains m1 (J1 to J2), m2 (J2 to J3) and m3 (J1 to
// J3), fed through a supply s at J1 and emptied through deliveries d1 at J2 and d2 at J3. With
// every feed's flow known, their columns are out of the continuity rows, whose sum then holds no
// unknown: one of them repeats the others, and with one loop row and pins for s and d1, the column
// of d2 is held by no row. Columns: m1 m2 m3 s d1 d2.
TEST_F(MatrixMethodTest, AClosedJunctionGroupGivesARowToAKnownFlow) {
    const std::vector<double> loop = {-1.5, -0.5, 2.0, 0, 0, 0};
    const std::vector<double> j1 = {-1, 0, -1, 0, 0, 0}, j2 = {1, -1, 0, 0, 0, 0}, j3 = {0, 1, 1, 0, 0, 0};
    const std::vector<double> pin_s = {0, 0, 0, 2, 0, 0}, pin_d1 = {0, 0, 0, 0, 2, 0};
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;   // in order: loop, J1, J2, J3, then the rest
        int pinned;
    };
    // d2's flow not known: its column stays in J3's row and the group is open.
    std::vector<double> j3_open = j3;
    j3_open[5] = -1;
    const Case kCases[] = {
        {"every feed known", {loop, j1, j2, j3, pin_s, pin_d1}, 1},
        {"a delivery open", {loop, j1, j2, j3_open, pin_s, pin_d1}, 0},
    };
    for (const Case& c : kCases) {
        std::vector<SystemRow> rows;
        for (const auto& values : c.rows) {
            SystemRow& row = rows.emplace_back();
            for (int col = 0; col < 6; ++col)
                if (values[static_cast<size_t>(col)] != 0) row.emplace_back(col, values[static_cast<size_t>(col)]);
        }
        std::vector<double> b = {0.3, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12};
        const std::vector<char> continuity = {0, 1, 1, 1, 0, 0};
        const std::vector<SystemRow> rows_before = rows;
        const std::vector<double> b_before = b;
        EXPECT_EQ(pin_known_flows_in_closed_junction_groups(rows, b, continuity, 6), c.pinned) << c.name;
        std::vector<SparseEntry> entries;
        for (int r = 0; r < 6; ++r)
            for (const auto& [col, v] : rows[static_cast<size_t>(r)]) entries.push_back({r, col, v});
        std::vector<double> x;
        const SparseSolveStatus status = sparse_solve(6, entries, b, x);
        if (c.pinned == 0) {
            // Nothing set aside: the system is as it was and solves as it is.
            EXPECT_EQ(rows, rows_before) << c.name;
            EXPECT_EQ(status, SparseSolveStatus::solved) << c.name;
            continue;
        }
        ASSERT_EQ(status, SparseSolveStatus::solved) << c.name;
        // Every row the group kept, and the loop, still hold; the known flows move by nothing.
        for (int r = 0; r < 3; ++r) {
            double lhs = 0;
            for (int col = 0; col < 6; ++col) lhs += c.rows[static_cast<size_t>(r)][static_cast<size_t>(col)] * x[static_cast<size_t>(col)];
            EXPECT_NEAR(lhs, b_before[static_cast<size_t>(r)], 1e-12) << c.name << ", row " << r;
        }
        for (int col = 3; col < 6; ++col) EXPECT_NEAR(x[static_cast<size_t>(col)], 0.0, 1e-11) << c.name << ", column " << col;
    }
}

}  // namespace

namespace {

// A row is only ever written less a row above it that stays in the system, so the short system
// has the whole one's solution; rows that cannot be shortened safely stay whole.
TEST(ShortRouteRows, RowsAreWrittenLessTheRowTheyGrewFrom) {
    using Rows = std::vector<SystemRow>;
    const double nan = std::nan("");
    const SystemRow route = {{0, 1.0}, {1, 2.0}, {2, 3.0}, {3, 4.0}, {4, 5.0}};
    auto grown = [](SystemRow row, std::initializer_list<std::pair<int32_t, double>> more) {
        row.insert(row.end(), more);
        return row;
    };
    // Rows that tie the first five unknowns together, so that with the route they fix them.
    const Rows ties = {{{0, 1.0}, {1, -1.0}}, {{1, 1.0}, {2, -1.0}}, {{2, 1.0}, {3, 1.0}}, {{3, 1.0}, {4, -2.0}}};
    auto with_ties = [&](Rows rows) {
        rows.insert(rows.end(), ties.begin(), ties.end());
        return rows;
    };
    struct Case {
        const char* what;
        Rows rows;
        std::vector<int> whole;   // the rows left as they stand
        bool must_solve;          // the system has one solution (the others are what they are)
    };
    const Case cases[] = {
        {"a route grows by one path", with_ties({route, grown(route, {{5, 6.0}})}), {0, 2, 3, 4, 5}, true},
        {"a route that branches off further back grows from a row above it",
         with_ties({route, grown(route, {{5, 6.0}}), grown(route, {{5, 6.0}, {6, 7.0}}), grown(route, {{7, 8.0}}),
                    grown(route, {{7, 8.0}, {8, 9.0}})}),
         {0, 5, 6, 7, 8}, true},
        {"a row holding a NaN stays whole and no row grows from it",
         with_ties({grown({{0, nan}}, {{1, 2.0}, {2, 3.0}, {3, 4.0}, {4, 5.0}}),
                    grown({{0, nan}}, {{1, 2.0}, {2, 3.0}, {3, 4.0}, {4, 5.0}, {5, 6.0}})}),
         {0, 1, 2, 3, 4, 5}, false},
        {"a row repeating one above it is not emptied", with_ties({route, route}), {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.rows.size());
        std::vector<double> b(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) b[static_cast<size_t>(r)] = 1.0 + r;
        Rows short_rows;
        std::vector<double> short_b;
        const int shortened = shorten_route_rows(c.rows, b, n, short_rows, short_b);
        EXPECT_EQ(shortened, n - static_cast<int>(c.whole.size())) << c.what;
        for (int r = 0; r < n; ++r) {
            const bool whole = std::find(c.whole.begin(), c.whole.end(), r) != c.whole.end();
            const size_t size = short_rows[static_cast<size_t>(r)].size();
            if (whole) EXPECT_EQ(size, c.rows[static_cast<size_t>(r)].size()) << c.what << ", row " << r;
            else EXPECT_LE(size, 4u) << c.what << ", row " << r;
            if (whole) EXPECT_EQ(short_b[static_cast<size_t>(r)], b[static_cast<size_t>(r)]) << c.what << ", row " << r;
        }
        std::vector<double> expected, got;
        const SparseSolveStatus a = sparse_solve_rows(n, c.rows, b, expected);
        const SparseSolveStatus s = sparse_solve_rows(n, short_rows, short_b, got);
        EXPECT_EQ(s, a) << c.what;
        if (c.must_solve) EXPECT_EQ(a, SparseSolveStatus::solved) << c.what;
        if (a != SparseSolveStatus::solved || s != a) continue;
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(got[static_cast<size_t>(k)], expected[static_cast<size_t>(k)],
                        1e-12 * (1 + std::fabs(expected[static_cast<size_t>(k)])))
                << c.what << ", unknown " << k;
    }
}

}  // namespace

namespace {

// A system the sparse LU refuses, as it does one with a path that no row holds, goes to the dense
// elimination with every missing coupling raised to 1e-20. The two paths the rows hold get the
// corrections of 2 x + y = 5 and x + 3 y = 10 (x = 1, y = 3) to within what the raised couplings
// move them; the path no row holds gets a value of no meaning, far beyond any correction.
TEST(DenseFallback, ASystemTheSparseSolveRefusesIsSolvedByElimination) {
    constexpr double e = 1e-20;     // what a missing coupling is raised to
    constexpr double d = 0x1p-20;   // a mismatch exact in binary, so that -5 + d is exact too
    struct Case {
        const char* name;
        std::vector<std::vector<double>> a;
        std::vector<double> b;
        std::vector<double> x;   // the solution of the raised system, worked out by hand
        std::vector<double> tolerance;
    };
    const Case kCases[] = {
        // With u = e z the first two rows give x = 1 - 0.4 u and y = 3 - 0.2 u; the third,
        // e (x + y + z) = 1e-12, gives u = 1e-12 - 4 e to the last digit, so z = 1e8 - 4.
        {"an empty row", {{2, 1, 0}, {1, 3, 0}, {0, 0, 0}}, {5, 10, 1e-12},
         {1 - 0.4e-12, 3 - 0.2e-12, 1e8 - 4}, {1e-15, 1e-15, 1e-6}},
        // The same with the path no row holds first: its column is where the elimination starts.
        {"the path no row holds first", {{0, 0, 0}, {0, 2, 1}, {0, 1, 3}}, {1e-12, 5, 10},
         {1e8 - 4, 1 - 0.4e-12, 3 - 0.2e-12}, {1e-6, 1e-15, 1e-15}},
        // The third row is the first less the second, its right-hand side off by d: the first row
        // less the other two leaves e z = d, and the first two then x = 1 - 0.4 d, y = 3 - 0.2 d.
        {"a repeated row", {{2, 1, 0}, {1, 3, 0}, {1, -2, 0}}, {5, 10, -5 + d},
         {1 - 0.4 * d, 3 - 0.2 * d, d / e}, {1e-15, 1e-15, 1e-9 * d / e}},
        // Two paths no row holds, first: their raised rows are equal, so the second's pivot
        // cancels to an exact 0. The held paths after them must still come out as 2x + y = 5,
        // x + 3y = 10 gives, whatever the two unheld ones take.
        {"two paths no row holds first", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 3}},
         {0, 0, 5, 10}, {0, 0, 1, 3}, {1e300, 1e300, 1e-12, 1e-12}},
    };
    auto dense_and_rows = [](const Case& c, DenseSystem& s, std::vector<SystemRow>& rows) {
        const int n = static_cast<int>(c.a.size());
        s = DenseSystem{};
        s.n = n;
        s.b = c.b;
        rows.assign(static_cast<size_t>(n), {});
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < n; ++col) {
                const double v = c.a[static_cast<size_t>(r)][static_cast<size_t>(col)];
                s.a.push_back(v);
                if (v != 0) rows[static_cast<size_t>(r)].emplace_back(col, v);
            }
    };
    for (const Case& c : kCases) {
        const int n = static_cast<int>(c.a.size());
        DenseSystem s;
        std::vector<SystemRow> rows;
        dense_and_rows(c, s, rows);
        std::vector<double> x = {7.0};
        ASSERT_EQ(sparse_solve_rows(n, rows, c.b, x), SparseSolveStatus::singular) << c.name;
        ASSERT_TRUE(solve_dense_fallback(s, x)) << c.name;
        ASSERT_EQ(x.size(), c.x.size()) << c.name;
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(x[static_cast<size_t>(k)], c.x[static_cast<size_t>(k)], c.tolerance[static_cast<size_t>(k)])
                << c.name << ", path " << k;
        EXPECT_EQ(s.b, c.b) << c.name << ": the right-hand sides are the pass's own";
    }
    // Short of memory the elimination gives no solution (the pass then keeps its flows) and
    // leaves nothing allocated.
    DenseSystem s;
    std::vector<SystemRow> rows;
    dense_and_rows(kCases[0], s, rows);
    const int live = mat_live_count();
    std::vector<double> x = {7.0};
    mat_fail_allocation_for_tests(0);
    EXPECT_FALSE(solve_dense_fallback(s, x));
    mat_fail_allocation_for_tests(-1);
    EXPECT_EQ(x, std::vector<double>{7.0});
    EXPECT_EQ(mat_live_count(), live);
}

}  // namespace
