// Route rows shortened by the rows they grew from, and the check of a short system against its
// whole rows that the tests ask for.
#include "solver/short_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "solver/sparse_solve.h"

// compare_with_whole_rows adds to this record pass after pass and does not clear it, so its totals
// and maxima span the passes compared.
ShortRowCheck ShortRowCheckForTests;

bool finite_values(const SystemRow& row) {
    for (const auto& [c, v] : row)
        if (!std::isfinite(v)) return false;
    return true;
}

// The couplings of `row` less `other`, counted up to `limit` (at least 1).
size_t difference_size(const SystemRow& row, const SystemRow& other, size_t limit) {
    size_t n = 0;
    // The walk ends as soon as the count reaches `limit`, so a result equal to `limit` means "that
    // many or more": with limit 3, rows differing in five columns give 3.
    walk_difference(row, other, [&](int32_t, double) { return ++n < limit; });
    return n;
}

bool same_row_values(const SystemRow& a, const SystemRow& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].first != b[k].first || std::memcmp(&a[k].second, &b[k].second, sizeof(double)) != 0) return false;
    return true;
}

void compare_with_whole_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                             const std::vector<double>& solution) {
    ShortRowCheck& check = ShortRowCheckForTests;
    std::vector<double> whole;
    if (sparse_solve_rows(N, rows, b, whole) != SparseSolveStatus::solved) {
        // Infinity stays through the later std::max calls, so one failed solve marks the whole
        // record.
        check.largest_difference = std::numeric_limits<double>::infinity();
        return;
    }
    double largest = 0, apart = 0;
    for (int c = 0; c < N; ++c) {
        largest = std::max(largest, std::fabs(whole[static_cast<size_t>(c)]));
        apart = std::max(apart, std::fabs(solution[static_cast<size_t>(c)] - whole[static_cast<size_t>(c)]));
    }
    ++check.passes;
    // Relative to the largest whole-row value: 0.002 apart where that value is 200 gives 1e-5. An
    // all-zero solution falls back to the absolute difference.
    check.largest_difference = std::max(check.largest_difference, largest > 0 ? apart / largest : apart);
    long pass_couplings = 0;
    for (int r = 0; r < N; ++r) {
        ++check.rows;
        pass_couplings += static_cast<long>(rows[static_cast<size_t>(r)].size());
        check.short_couplings += static_cast<long>(EquationTables.ShortRows[static_cast<size_t>(r)].size());
    }
    check.full_couplings += pass_couplings;
    check.most_pass_couplings = std::max(check.most_pass_couplings, pass_couplings);
    check.most_route_values = std::max(check.most_route_values, EquationTables.Routes.held_values());
}

int shorten_route_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                       std::vector<SystemRow>& short_rows, std::vector<double>& short_b) {
    // N is cut to what both inputs hold. `short_rows` only grows, so entries past N keep their old
    // contents.
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (N < 0) N = 0;
    if (short_rows.size() < static_cast<size_t>(N)) short_rows.resize(static_cast<size_t>(N));
    short_b.assign(b.begin(), b.begin() + N);
    std::vector<int> grew_from(static_cast<size_t>(N), -1);
    std::vector<char> usable(static_cast<size_t>(N), 0);
    for (int r = 0; r < N; ++r) {
        const SystemRow& row = rows[static_cast<size_t>(r)];
        // An infinity or NaN taken from another row would spread into it, so such rows are neither
        // shortened nor subtracted.
        usable[static_cast<size_t>(r)] = row.size() > kShortRow && finite_values(row) && std::isfinite(b[static_cast<size_t>(r)]);
    }
    int shortened = 0;
    for (int r = 0; r < N; ++r) {
        const SystemRow& row = rows[static_cast<size_t>(r)];
        SystemRow& out = short_rows[static_cast<size_t>(r)];
        size_t best = row.size();
        int from = -1;
        auto consider = [&](int p) {
            // Only earlier rows qualify, so no two rows can each be replaced by their difference,
            // which would lose an equation.
            if (p < 0 || p >= r || !usable[static_cast<size_t>(p)]) return;
            const SystemRow& other = rows[static_cast<size_t>(p)];
            const size_t apart = row.size() > other.size() ? row.size() - other.size() : other.size() - row.size();
            // The difference in length is the least a subtraction can leave: rows of 10 and 4
            // couplings leave at least 6, so the walk is skipped when `best` is already 6.
            if (apart >= best) return;
            const size_t n = difference_size(row, other, best);
            // A difference of nothing is refused, since it would leave an empty row; on a tie the
            // earlier candidate stays.
            if (n < best && n > 0) best = n, from = p;
        };
        // `best` goes by reference, so each improvement made in `consider` can end the search
        // early.
        if (usable[static_cast<size_t>(r)]) try_rows_grown_from(r, grew_from, best, consider);
        grew_from[static_cast<size_t>(r)] = from;
        if (from < 0) {
            out = row;
            continue;
        }
        const SystemRow& other = rows[static_cast<size_t>(from)];
        out.clear();
        out.reserve(best);
        walk_difference(row, other, [&](int32_t c, double v) {
            out.emplace_back(c, v);
            return true;
        });
        // Taken from `b`, not `short_b`, because the row subtracted is the whole one, even where
        // that row was itself shortened.
        short_b[static_cast<size_t>(r)] = b[static_cast<size_t>(r)] - b[static_cast<size_t>(from)];
        ++shortened;
    }
    return shortened;
}

