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

// A block of 3 by 3 cells: 4 by 4 junctions, paths 0-11 the rows' (junction r*4+c to the one on
// its right, r*3+c), paths 12-23 the columns' (junction r*4+c to the one below it, 12+r*4+c).
constexpr int kSide = 3;
constexpr int kPaths = 2 * kSide * (kSide + 1);
constexpr int kLoops = kSide * kSide;

int across(int r, int c) { return r * kSide + c; }
int down(int r, int c) { return kSide * (kSide + 1) + r * (kSide + 1) + c; }
double resistance(int p) { return 0.25 + 0.125 * ((p * 7) % 19); }

// The loop round the given cells (row, column), clockwise: where two cells share a side their
// ways along it cancel. Each path's value is its resistance, signed by the way the loop takes it.
ReducibleRow loop_round(const std::vector<std::pair<int, int>>& cells) {
    std::vector<int> way(kPaths, 0);
    for (const auto& [r, c] : cells) {
        ++way[static_cast<size_t>(across(r, c))];
        ++way[static_cast<size_t>(down(r, c + 1))];
        --way[static_cast<size_t>(across(r + 1, c))];
        --way[static_cast<size_t>(down(r, c))];
    }
    ReducibleRow row;
    for (int p = 0; p < kPaths; ++p)
        if (way[static_cast<size_t>(p)] != 0) row.emplace_back(p, way[static_cast<size_t>(p)] * resistance(p));
    return row;
}

// Continuity at every junction but the last (which repeats the others): +1 for a path that
// reaches it, -1 for one that leaves it.
void add_continuity_rows(std::vector<ReducibleRow>& rows, std::vector<char>& apart) {
    for (int j = 0; j + 1 < (kSide + 1) * (kSide + 1); ++j) {
        const int r = j / (kSide + 1), c = j % (kSide + 1);
        ReducibleRow row;
        if (c > 0) row.emplace_back(across(r, c - 1), 1.0);
        if (c < kSide) row.emplace_back(across(r, c), -1.0);
        if (r > 0) row.emplace_back(down(r - 1, c), 1.0);
        if (r < kSide) row.emplace_back(down(r, c), -1.0);
        std::sort(row.begin(), row.end());
        rows.push_back(row);
        apart.push_back(1);
    }
}

// The loop rows as a walk registers them: each loop one cell beyond the last, row by row and
// back along the next.
std::vector<ReducibleRow> growing_loops() {
    const std::vector<std::pair<int, int>> snake = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    std::vector<ReducibleRow> loops;
    for (size_t k = 1; k <= snake.size(); ++k) loops.push_back(loop_round({snake.begin(), snake.begin() + static_cast<long>(k)}));
    return loops;
}

std::vector<double> right_hand_sides() {
    std::vector<double> b(kPaths);
    for (int r = 0; r < kPaths; ++r) b[static_cast<size_t>(r)] = 0.5 + 0.25 * r;
    return b;
}

struct ReductionCase {
    const char* name;
    std::vector<ReducibleRow> loops;
    int not_finite;   // the loop row given a value that is not a number, or -1
    int stays;        // a loop row left round the whole block, or -1
};

TEST(RowReduction, LoopRowsComeDownToTheCellsAndTheSolutionStays) {
    std::vector<ReductionCase> cases = {
        // The loop round the whole block, met last, stays round it: each cell at its edge shares
        // one or two of its paths, and a cell taken from it leaves a loop as long.
        {"loops growing cell by cell", growing_loops(), -1, 8},
        // The loop round all nine cells first: it is brought down by the rows after it.
        {"the largest loop first", growing_loops(), -1, -1},
        // A row holding a value that is not a number takes no part, and is no partner.
        {"a loop not finite", growing_loops(), 4, 8},
    };
    std::reverse(cases[1].loops.begin(), cases[1].loops.end());
    cases[2].loops[4].front().second = NAN;
    for (ReductionCase& c : cases) {
        std::vector<ReducibleRow> rows = c.loops;
        std::vector<char> apart(rows.size(), 0);
        add_continuity_rows(rows, apart);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kPaths));
        std::vector<double> b = right_hand_sides();
        std::vector<double> before;
        if (c.not_finite < 0) ASSERT_EQ(sparse_solve_rows(kPaths, rows, b, before), SparseSolveStatus::solved) << c.name;
        const std::vector<ReducibleRow> continuity(rows.begin() + kLoops, rows.end());
        const RowReduction done = reduce_loop_rows(rows, b, apart, kPaths);
        for (int r = 0; r < kLoops; ++r) {
            if (r == c.not_finite || r == c.stays) {
                EXPECT_EQ(rows[static_cast<size_t>(r)].size(), c.loops[static_cast<size_t>(r)].size()) << c.name;
                continue;
            }
            // A cell's four paths, or (beside the row left out) as few as the other rows allow.
            EXPECT_LE(rows[static_cast<size_t>(r)].size(), c.not_finite < 0 ? 4u : 6u) << c.name << ", row " << r;
        }
        EXPECT_EQ(std::vector<ReducibleRow>(rows.begin() + kLoops, rows.end()), continuity) << c.name;
        EXPECT_LT(done.couplings_after, done.couplings_before) << c.name;
        if (c.not_finite >= 0) continue;
        std::vector<double> after;
        ASSERT_EQ(sparse_solve_rows(kPaths, rows, b, after), SparseSolveStatus::solved) << c.name;
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_NEAR(after[k], before[k], 1e-12 * (1 + std::fabs(before[k]))) << c.name << ", path " << k;
    }
}

// A ring main's rows are single loops but for two round half the ring: such a system is left as
// it is, and solved as it always was.
TEST(RowReduction, RowsOfAFewCouplingsAreLeftAsTheyAre) {
    std::vector<ReducibleRow> rows;
    for (int k = 0; k < 20; ++k) rows.push_back({{k, 1.0 + k}, {k + 1, 2.0}, {k + 2, 3.0}});
    rows.push_back({});
    for (int k = 0; k < 12; ++k) rows.back().emplace_back(k, 1.0 + k);
    const std::vector<ReducibleRow> given = rows;
    std::vector<double> b(rows.size(), 1.0);
    const RowReduction done = reduce_loop_rows(rows, b, std::vector<char>(rows.size(), 0), static_cast<int>(rows.size()));
    EXPECT_EQ(rows, given);
    EXPECT_EQ(done.operations, 0);
}

// The passes of one solution make systems of one pattern: the second is reduced as the first was
// (its operations made again), to rows of the same couplings whatever values they hold.
TEST(RowReduction, ASecondSystemOfThePatternIsReducedAlike) {
    std::vector<ReducibleRow> first = growing_loops(), second = growing_loops();
    for (ReducibleRow& row : second)
        for (auto& [c, v] : row) v *= 1.5;
    const std::vector<char> apart(kLoops, 0);
    std::vector<double> b1(kLoops, 1.0), b2(kLoops, 2.0);
    reduce_loop_rows(first, b1, apart, kLoops);
    const RowReduction again = reduce_loop_rows(second, b2, apart, kLoops);
    for (size_t r = 0; r < kLoops; ++r) {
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
