// The sparse solve of the Matrix method's systems: regular systems, entries summed at one place,
// and singular systems refused.
#include "solver/sparse_solve.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The rows' form is the entries' form without the list: the same system given either way has the
// same solution to the last bit, whatever size and pattern the system before it had (the storage
// is kept from one system to the next). A value of at most 1e-20 is no coupling in the rows' form.
TEST(SparseSolve, RowsGiveTheEntriesSolution) {
    struct RowsCase {
        const char* name;
        int n;
        std::vector<SparseRow> rows;
        std::vector<double> b;
    };
    const RowsCase kCases[] = {
        {"ring of five",
         5,
         {{{0, 4.25}, {1, -1.5}, {4, -0.75}},
          {{0, -1.5}, {1, 3.125}, {2, -1.0}},
          {{1, -1.0}, {2, 5.5}, {3, -2.25}},
          {{2, -2.25}, {3, 6.0}, {4, -0.5}},
          {{0, -0.75}, {3, -0.5}, {4, 2.875}}},
         {1.0, -2.0, 0.5, 3.0, -1.25}},
        {"smaller, a dense row", 3, {{{0, 1.0}, {1, 2.0}, {2, 3.0}}, {{0, -1.0}, {1, 4.0}}, {{1, 0.5}, {2, 7.0}}}, {6, 3, 7.5}},
        {"larger again, a tiny value", 6,
         {{{0, 2.0}, {5, 1e-21}}, {{0, 1.0}, {1, 3.0}}, {{1, -1.0}, {2, 4.0}}, {{2, 1.0}, {3, 5.0}},
          {{3, -1.0}, {4, 6.0}}, {{4, 1.0}, {5, 7.0}}},
         {2, 4, 3, 6, 5, 8}},
    };
    for (const RowsCase& c : kCases) {
        std::vector<SparseEntry> entries;
        for (int r = 0; r < c.n; ++r)
            for (const auto& [column, value] : c.rows[static_cast<size_t>(r)])
                if (std::fabs(value) > 1e-20) entries.push_back({r, column, value});
        std::vector<double> by_entries, by_rows;
        ASSERT_EQ(sparse_solve(c.n, entries, c.b, by_entries), SparseSolveStatus::solved) << c.name;
        ASSERT_EQ(sparse_solve_rows(c.n, c.rows, c.b, by_rows), SparseSolveStatus::solved) << c.name;
        ASSERT_EQ(by_rows.size(), by_entries.size()) << c.name;
        EXPECT_EQ(std::memcmp(by_rows.data(), by_entries.data(), by_rows.size() * sizeof(double)), 0) << c.name;
        // And each solution satisfies its system.
        for (int r = 0; r < c.n; ++r) {
            double sum = 0;
            for (const auto& [column, value] : c.rows[static_cast<size_t>(r)]) sum += value * by_rows[static_cast<size_t>(column)];
            EXPECT_NEAR(sum, c.b[static_cast<size_t>(r)], 1e-12) << c.name << ", row " << r;
        }
    }
    // A column no row holds once its only coupling is too small to count: refused, x untouched.
    std::vector<double> x = {7.0};
    EXPECT_EQ(sparse_solve_rows(2, {{{0, 1.0}, {1, 1e-21}}, {{0, 2.0}}}, {1, 1}, x), SparseSolveStatus::singular);
    EXPECT_EQ(x, std::vector<double>{7.0});
}

// A factorisation's store starts from a little over the matrix (the first of a pattern) or from
// what the pattern's factorisations filled, and grows past it as the factors need: every system
// has the solution a first factorisation of it gives, to the last bit, whichever system of the
// pattern came before it and whether it filled more or less.
TEST(SparseSolve, FactorStoreGrowsPastItsFirstRoom) {
    // A grid of 20 by 20 unknowns, each coupled to its four neighbours: its factors fill several
    // times the matrix, more so when a small diagonal makes the pivots leave it.
    constexpr int side = 20, n = side * side;
    auto system = [](bool dominant) {
        std::vector<SparseEntry> entries;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / 16777216.0 + 0.5;
        };
        for (int r = 0; r < n; ++r) {
            const int i = r / side, j = r % side;
            entries.push_back({r, r, (dominant ? 100.0 : 1e-3) * next()});
            if (i > 0) entries.push_back({r, r - side, next()});
            if (i < side - 1) entries.push_back({r, r + side, next()});
            if (j > 0) entries.push_back({r, r - 1, next()});
            if (j < side - 1) entries.push_back({r, r + 1, next()});
        }
        return entries;
    };
    const std::vector<SparseEntry> little = system(true), much = system(false);
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = 1.0 + i % 7;
    const std::vector<SparseEntry> other = {{0, 0, 1.0}};

    // Each system factorised first for its pattern (the system before it has another).
    std::vector<double> little_first, much_first, x;
    ASSERT_EQ(sparse_solve(1, other, {1.0}, x), SparseSolveStatus::solved);
    ASSERT_EQ(sparse_solve(n, little, b, little_first), SparseSolveStatus::solved);
    ASSERT_EQ(sparse_solve(1, other, {1.0}, x), SparseSolveStatus::solved);
    ASSERT_EQ(sparse_solve(n, much, b, much_first), SparseSolveStatus::solved);

    struct Order {
        const char* name;
        std::vector<const std::vector<SparseEntry>*> systems;
    };
    const Order kOrders[] = {
        {"more fill after less", {&little, &much, &much}},
        {"less fill after more", {&much, &little, &much}},
    };
    for (const Order& o : kOrders) {
        ASSERT_EQ(sparse_solve(1, other, {1.0}, x), SparseSolveStatus::solved);
        for (size_t k = 0; k < o.systems.size(); ++k) {
            const std::vector<SparseEntry>& a = *o.systems[k];
            const std::vector<double>& expected = &a == &little ? little_first : much_first;
            ASSERT_EQ(sparse_solve(n, a, b, x), SparseSolveStatus::solved) << o.name << ", system " << k;
            ASSERT_EQ(x.size(), expected.size()) << o.name << ", system " << k;
            EXPECT_EQ(std::memcmp(x.data(), expected.data(), x.size() * sizeof(double)), 0) << o.name << ", system " << k;
            std::vector<double> residual = b;
            for (const SparseEntry& e : a)
                residual[static_cast<size_t>(e.row)] -= e.value * x[static_cast<size_t>(e.column)];
            for (int r = 0; r < n; ++r)
                EXPECT_NEAR(residual[static_cast<size_t>(r)], 0.0, 1e-9) << o.name << ", system " << k << ", row " << r;
        }
    }
}

}  // namespace
