// The loop rows of a Matrix-method system brought down to the smallest loops: the rows a pass makes
// on a grid run round several cells, and taking rows from one another must leave each cell's four
// paths while the system's solution stays what it was.
#include "solver/row_reduction.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/sparse_solve.h"

namespace {

// A block of 2 by 2 cells: 3 by 3 junctions, paths 0-5 the rows' (junction r*3+c to the one on its
// right, r*2+c), paths 6-11 the columns' (junction r*3+c to the one below it, 6+r*3+c).
constexpr double kR[12] = {1.5, 2.25, 3.0, 0.75, 1.25, 2.5, 0.5, 1.75, 3.5, 2.75, 4.0, 0.25};
constexpr int kPaths = 12;

int across(int r, int c) { return r * 2 + c; }
int down(int r, int c) { return 6 + r * 3 + c; }

// The loop round the given cells (row, column), clockwise: where two cells share a side their
// ways along it cancel. Each path's value is its resistance, signed by the way the loop takes it.
ReducibleRow loop_round(std::initializer_list<std::pair<int, int>> cells) {
    int way[kPaths] = {};
    for (const auto& [r, c] : cells) {
        ++way[across(r, c)];
        ++way[down(r, c + 1)];
        --way[across(r + 1, c)];
        --way[down(r, c)];
    }
    ReducibleRow row;
    for (int p = 0; p < kPaths; ++p)
        if (way[p] != 0) row.emplace_back(p, way[p] * kR[p]);
    return row;
}

// Continuity at the first eight junctions (the ninth repeats them): +1 for a path that reaches it.
void add_continuity_rows(std::vector<ReducibleRow>& rows, std::vector<char>& apart) {
    for (int j = 0; j < 8; ++j) {
        const int r = j / 3, c = j % 3;
        ReducibleRow row;
        if (c > 0) row.emplace_back(across(r, c - 1), 1.0);
        if (c < 2) row.emplace_back(across(r, c), -1.0);
        if (r > 0) row.emplace_back(down(r - 1, c), 1.0);
        if (r < 2) row.emplace_back(down(r, c), -1.0);
        std::sort(row.begin(), row.end());
        rows.push_back(row);
        apart.push_back(1);
    }
}

// The loop rows as a walk registers them: each loop one cell beyond the last.
std::vector<ReducibleRow> growing_loops() {
    return {loop_round({{0, 0}}), loop_round({{0, 0}, {0, 1}}), loop_round({{0, 0}, {0, 1}, {1, 1}}),
            loop_round({{0, 0}, {0, 1}, {1, 1}, {1, 0}})};
}

std::vector<double> right_hand_sides() {
    std::vector<double> b(kPaths);
    for (int r = 0; r < kPaths; ++r) b[static_cast<size_t>(r)] = 0.5 + 0.25 * r;
    return b;
}

struct ReductionCase {
    const char* name;
    std::vector<ReducibleRow> loops;
    std::vector<size_t> loop_sizes_after;
};

TEST(RowReduction, LoopRowsComeDownToTheCellsAndTheSolutionStays) {
    std::vector<ReductionCase> cases = {
        {"loops growing cell by cell", growing_loops(), {4, 4, 4, 4}},
        // The loop round all four cells first: it is brought down by the rows after it.
        {"the largest loop first", {}, {4, 4, 4, 4}},
        // A row holding a value that is not a number takes no part, and is no partner: without
        // it the rows hold the top left cell, the bottom left and the two right cells together.
        {"a loop not finite", growing_loops(), {4, 6, 4, 6}},
    };
    cases[1].loops = growing_loops();
    std::reverse(cases[1].loops.begin(), cases[1].loops.end());
    cases[2].loops[1].front().second = NAN;
    for (ReductionCase& c : cases) {
        std::vector<ReducibleRow> rows = c.loops;
        std::vector<char> apart(rows.size(), 0);
        add_continuity_rows(rows, apart);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kPaths));
        std::vector<double> b = right_hand_sides();
        const bool finite = std::isfinite(c.loops[1].front().second);
        std::vector<double> before;
        if (finite) ASSERT_EQ(sparse_solve_rows(kPaths, rows, b, before), SparseSolveStatus::solved) << c.name;
        const std::vector<ReducibleRow> continuity(rows.begin() + 4, rows.end());
        const RowReduction done = reduce_loop_rows(rows, b, apart, kPaths);
        for (size_t r = 0; r < 4; ++r) EXPECT_EQ(rows[r].size(), c.loop_sizes_after[r]) << c.name << ", row " << r;
        EXPECT_EQ(std::vector<ReducibleRow>(rows.begin() + 4, rows.end()), continuity) << c.name;
        EXPECT_LT(done.couplings_after, done.couplings_before) << c.name;
        if (!finite) continue;
        std::vector<double> after;
        ASSERT_EQ(sparse_solve_rows(kPaths, rows, b, after), SparseSolveStatus::solved) << c.name;
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_NEAR(after[k], before[k], 1e-12 * (1 + std::fabs(before[k]))) << c.name << ", path " << k;
    }
}

// The passes of one solution make systems of one pattern: the second is reduced as the first was
// (its operations made again), to rows of the same couplings whatever values they hold.
TEST(RowReduction, ASecondSystemOfThePatternIsReducedAlike) {
    std::vector<ReducibleRow> first = growing_loops(), second = growing_loops();
    for (ReducibleRow& row : second)
        for (auto& [c, v] : row) v *= 1.5;
    const std::vector<char> apart(4, 0);
    std::vector<double> b1(4, 1.0), b2(4, 2.0);
    reduce_loop_rows(first, b1, apart, 4);
    const RowReduction again = reduce_loop_rows(second, b2, apart, 4);
    for (size_t r = 0; r < 4; ++r) {
        ASSERT_EQ(first[r].size(), second[r].size()) << "row " << r;
        for (size_t k = 0; k < first[r].size(); ++k) {
            EXPECT_EQ(first[r][k].first, second[r][k].first) << "row " << r;
            EXPECT_DOUBLE_EQ(first[r][k].second * 1.5, second[r][k].second) << "row " << r;
        }
        EXPECT_DOUBLE_EQ(b1[r] * 2.0, b2[r]) << "row " << r;
    }
    EXPECT_GT(again.operations, 0);
}

}  // namespace
