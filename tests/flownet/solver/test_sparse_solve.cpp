// The sparse solve of the Matrix method's systems: regular systems, entries summed at one place,
// and the singular systems a network with known flows makes, whose undetermined columns stay 0.
#include "solver/sparse_solve.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

struct SolveCase {
    const char* name;
    int n;
    std::vector<SparseEntry> entries;
    std::vector<double> b;
    std::vector<double> x;   // expected
};

TEST(SparseSolve, RegularAndSingularSystems) {
    const SolveCase kCases[] = {
        // 2 x + y = 4, x + 3 y + z = 10, y + 4 z = 14: x = 1, y = 2, z = 3 (given out of order).
        {"tridiagonal", 3, {{2, 2, 4}, {0, 0, 2}, {1, 0, 1}, {0, 1, 1}, {1, 1, 3}, {2, 1, 1}, {1, 2, 1}}, {4, 10, 14}, {1, 2, 3}},
        // Two entries at one place add: (1 + 3) x = 8.
        {"entries summed", 1, {{0, 0, 1}, {0, 0, 3}}, {8}, {2}},
        // A loop row, two continuity rows of which one repeats the other (twice it), and a
        // column no row holds (a path whose flow is known): the independent rows hold, the
        // empty column's correction is 0.
        {"repeated row, empty column", 4,
         {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, -1}, {2, 0, 2}, {2, 1, -2}, {3, 2, 2}}, {6, 1, 2, 6},
         {2, 1, 3, 0}},
        // Nothing couples anything: no correction.
        {"no entries", 2, {}, {1, 1}, {0, 0}},
        {"no unknowns", 0, {}, {}, {}},
    };
    for (const SolveCase& c : kCases) {
        std::vector<double> x;
        ASSERT_EQ(sparse_solve(c.n, c.entries, c.b, x), SparseSolveStatus::solved) << c.name;
        ASSERT_EQ(x.size(), c.x.size()) << c.name;
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-12) << c.name << ", unknown " << i;
    }
}

// Rows that contradict each other have no solution; the least-squares one splits the difference
// and leaves the undetermined column at 0, finite in every unknown (the caller's convergence
// test, not the solve, decides whether the corrections are done).
TEST(SparseSolve, ContradictoryRowsGiveTheLeastSquaresCorrection) {
    std::vector<double> x;
    ASSERT_EQ(sparse_solve(2, {{0, 0, 1}, {1, 0, 1}}, {1, 3}, x), SparseSolveStatus::solved);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_EQ(x[1], 0);
}

}  // namespace
