// The short rows of a Matrix-method system: a route row less a row it grew from, which leaves
// the solution as it is and the row a few couplings long.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/matrix_method.h"

// A row this short is left whole, and is no row another grows from: a continuity row holds at
// most four paths.
constexpr std::size_t kShortRow = 4;
// How many rows just above a row, and rows those grew from, are tried as the row it grew from.
constexpr int kGrewFromTries = 4;

// No value of the row is infinite or not a number.
bool finite_values(const SystemRow& row);

// Hands each coupling of `row` less `other` (both in column order; equal values cancel exactly)
// to `take`, in column order, until `take` answers false.
template <class Take>
void walk_difference(const SystemRow& row, const SystemRow& other, Take&& take) {
    size_t a = 0, b = 0;
    bool more = true;
    while (more && (a < row.size() || b < other.size())) {
        if (b == other.size() || (a < row.size() && row[a].first < other[b].first)) {
            more = take(row[a].first, row[a].second);
            ++a;
        } else if (a == row.size() || other[b].first < row[a].first) {
            more = take(other[b].first, -other[b].second);
            ++b;
        } else {
            const double v = row[a].second - other[b].second;
            if (v != 0.0) more = take(row[a].first, v);
            ++a, ++b;
        }
    }
}

// Hands consider(p) the rows row r may have grown from, in the order they are tried: the rows just
// above first (a route registered after the one it extends), then the rows the one above grew
// from (a route that branches off further back), until the fewest couplings left (`best`) are few
// enough.
template <class Consider>
void try_rows_grown_from(int r, const std::vector<int>& grew_from, const size_t& best, Consider&& consider) {
    for (int p = r - 1; p >= std::max(r - kGrewFromTries, 0) && best > kShortRow; --p) consider(p);
    int p = r > 0 ? grew_from[static_cast<size_t>(r - 1)] : -1;
    for (int k = 0; k < kGrewFromTries && p >= 0 && best > kShortRow; ++k, p = grew_from[static_cast<size_t>(p)])
        consider(p);
}

// The couplings of `row` less `other`, counted up to `limit` (at least 1).
size_t difference_size(const SystemRow& row, const SystemRow& other, size_t limit);

// The two rows hold the same columns, and the same values there bit for bit.
bool same_row_values(const SystemRow& a, const SystemRow& b);

// Tests: the pass's system solved again from its whole rows, and the two solutions compared.
void compare_with_whole_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                             const std::vector<double>& solution);
