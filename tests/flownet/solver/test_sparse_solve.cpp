// The sparse solve of the Matrix method's systems: regular systems, entries summed at one place,
// and singular systems refused.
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

TEST(SparseSolve, RegularSystems) {
    const SolveCase kCases[] = {
        // 2 x + y = 4, x + 3 y + z = 10, y + 4 z = 14: x = 1, y = 2, z = 3 (given out of order).
        {"tridiagonal", 3, {{2, 2, 4}, {0, 0, 2}, {1, 0, 1}, {0, 1, 1}, {1, 1, 3}, {2, 1, 1}, {1, 2, 1}}, {4, 10, 14}, {1, 2, 3}},
        // Two entries at one place add: (1 + 3) x = 8.
        {"entries summed", 1, {{0, 0, 1}, {0, 0, 3}}, {8}, {2}},
        {"no unknowns", 0, {}, {}, {}},
    };
    for (const SolveCase& c : kCases) {
        std::vector<double> x;
        ASSERT_EQ(sparse_solve(c.n, c.entries, c.b, x), SparseSolveStatus::solved) << c.name;
        ASSERT_EQ(x.size(), c.x.size()) << c.name;
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-12) << c.name << ", unknown " << i;
    }
}

// A system with a repeated row and a column no row holds (a path whose flow is known) has no
// unique solution: the LU says so and leaves x alone; so does one with no couplings at all.
TEST(SparseSolve, SingularSystemsAreRefused) {
    const SolveCase kCases[] = {
        {"repeated row, empty column", 4,
         {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, -1}, {2, 0, 2}, {2, 1, -2}, {3, 2, 2}}, {6, 1, 2, 6}, {}},
        {"no entries", 2, {}, {1, 1}, {}},
    };
    for (const SolveCase& c : kCases) {
        std::vector<double> x = {7.0};
        EXPECT_EQ(sparse_solve(c.n, c.entries, c.b, x), SparseSolveStatus::singular) << c.name;
        EXPECT_EQ(x, std::vector<double>{7.0}) << c.name;
    }
}

}  // namespace
