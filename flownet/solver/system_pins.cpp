// The dense conditioning of a Matrix-method system, its dense fallback, and the pins that give a
// known flow's column the place of a row that repeats the others.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/connectivity.h"
#include "solver/matrix.h"
#include "solver/matrix_method.h"

int pin_fixed_columns(DenseSystem& s, int K, int N) {
    for (int i = std::max(K - 1, 0); i < N && i < s.n; ++i) {
        // Only a row with a right-hand side below 1e-12 can pin its column: look at that first.
        if (std::fabs(s.b[static_cast<size_t>(i)]) >= 1e-12) continue;
        int count = 0, column = -1;
        for (int c = 0; c < N; ++c)
            if (std::fabs(s.at(i, c)) > 1e-19) ++count, column = c;
        if (count != 1) continue;
        for (int r = std::max(K - 1, 0); r < N; ++r)
            if (r != i) s.at(r, column) = 1e-20;
    }
    return 0;
}

int has_empty_row(DenseSystem& s, int N) {
    for (int r = 0; r < N; ++r) {
        double sum = 0;
        // The terms are never negative, so a sum that reached the limit stays there.
        const double limit = N * 1e-12;
        const double* a = &s.at(r, 0);
        for (int c = 0; c < N && !(sum >= limit); ++c) sum += std::fabs(a[c]);
        if (sum < limit) return 1;
    }
    return 0;
}

bool solve_dense_fallback(DenseSystem& s, std::vector<double>& x) {
    const int N = s.n;
    for (auto& v : s.a) v = std::fabs(v) <= 1e-20 ? 1e-20 : v;
    Matrix B = mat_create(N, 1, -1);
    Matrix X = nullptr;
    if (B) {
        for (int r = 0; r < N; ++r) B->at(r, 0) = s.b[static_cast<size_t>(r)];
        MatrixBlock A;
        A.rows = A.columns = static_cast<int16_t>(N);
        A.data = s.a.data();
        X = mat_solve_in_place(&A, B);
    }
    mat_free(B);
    const bool solved = X != nullptr;
    if (solved) x.assign(X->data, X->data + N);
    mat_free(X);
    return solved;
}

namespace {
int find_group(std::vector<int>& parent, int r) {
    while (parent[static_cast<size_t>(r)] != r) {
        parent[static_cast<size_t>(r)] = parent[static_cast<size_t>(parent[static_cast<size_t>(r)])];
        r = parent[static_cast<size_t>(r)];
    }
    return r;
}

// The columns some row holds.
std::vector<char> held_columns(const std::vector<SystemRow>& rows, int N) {
    std::vector<char> held(static_cast<size_t>(N), 0);
    for (int r = 0; r < N; ++r)
        for (const auto& [c, v] : rows[static_cast<size_t>(r)])
            if (c < N && std::fabs(v) > 1e-19) held[static_cast<size_t>(c)] = 1;
    return held;
}

}  // namespace

int reference_pin_column(const std::vector<char>& held, int32_t path, int N) {
    if (path < 1 || path > N || !(loop_flag(path) & 1)) return -1;
    // The reference path's own column first; when a free row pinned it already, the first other
    // known path that no row holds.
    int column = held[static_cast<size_t>(path - 1)] ? -1 : path - 1;
    for (int c = 0; c < N && column < 0; ++c)
        if ((loop_flag(c + 1) & 1) && !held[static_cast<size_t>(c)]) column = c;
    return column;
}

bool pin_known_reference_path(std::vector<SystemRow>& rows, std::vector<double>& b, int32_t path, int N) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (path < 1 || path > N || !(loop_flag(path) & 1)) return false;
    const int column = reference_pin_column(held_columns(rows, N), path, N);
    if (column < 0) return false;
    rows[0].assign(1, {column, 2.0});
    b[0] = 1e-12;
    return true;
}

int pin_known_flows_in_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b,
                                              const std::vector<char>& continuity, int N) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (N <= 0 || continuity.size() < static_cast<size_t>(N)) return 0;
    return pin_closed_junction_groups(rows, b, continuity, N, held_columns(rows, N));
}

int pin_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b, const std::vector<char>& continuity,
                               int N, const std::vector<char>& held) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size()), static_cast<int>(held.size())});
    if (N <= 0 || continuity.size() < static_cast<size_t>(N)) return 0;
    // The columns no row holds: paths whose flows are known (given on a branch, or the supply's
    // that the given deliveries fix) and that no free row was left to pin.
    std::vector<int> unpinned;
    for (int c = 0; c < N; ++c)
        if (!held[static_cast<size_t>(c)]) unpinned.push_back(c);
    if (unpinned.empty()) return 0;
    std::vector<int> first_row(static_cast<size_t>(N), -1), second_row(static_cast<size_t>(N), -1);
    for (int r = 0; r < N; ++r) {
        if (!continuity[static_cast<size_t>(r)]) continue;
        for (const auto& [c, v] : rows[static_cast<size_t>(r)]) {
            if (c >= N || !(std::fabs(v) > 1e-19)) continue;
            if (first_row[static_cast<size_t>(c)] < 0) first_row[static_cast<size_t>(c)] = r;
            else if (second_row[static_cast<size_t>(c)] < 0) second_row[static_cast<size_t>(c)] = r;
            else second_row[static_cast<size_t>(c)] = N;   // a third junction: taken as open
        }
    }
    // Junctions joined by paths of unknown flow form groups. A group that no unknown flow enters
    // or leaves from outside it balances by the known flows alone: the sum of its continuity rows
    // holds no unknown, so one of them repeats the others and its place goes to a known flow.
    std::vector<int> parent(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) parent[static_cast<size_t>(r)] = r;
    std::vector<char> open(static_cast<size_t>(N), 0);
    for (int c = 0; c < N; ++c) {
        const int first = first_row[static_cast<size_t>(c)], second = second_row[static_cast<size_t>(c)];
        if (first < 0) continue;
        if (second < 0 || second == N) open[static_cast<size_t>(first)] = 1;
        else parent[static_cast<size_t>(find_group(parent, first))] = find_group(parent, second);
    }
    std::vector<char> group_open(static_cast<size_t>(N), 0);
    std::vector<int> last_row(static_cast<size_t>(N), -1);
    std::vector<std::vector<int>> members(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) {
        if (!continuity[static_cast<size_t>(r)]) continue;
        const int g = find_group(parent, r);
        if (open[static_cast<size_t>(r)]) group_open[static_cast<size_t>(g)] = 1;
        last_row[static_cast<size_t>(g)] = r;
        members[static_cast<size_t>(g)].push_back(r);
    }
    int pinned = 0;
    std::vector<double> sum(static_cast<size_t>(N), 0.0);
    std::vector<int32_t> summed;
    for (int g = 0; g < N && pinned < static_cast<int>(unpinned.size()); ++g) {
        if (last_row[static_cast<size_t>(g)] < 0 || group_open[static_cast<size_t>(g)]) continue;
        // Only rows that really cancel are set aside.
        double largest = 0;
        for (const int r : members[static_cast<size_t>(g)])
            for (const auto& [c, v] : rows[static_cast<size_t>(r)]) {
                if (c >= N || !(std::fabs(v) > 1e-19)) continue;
                if (sum[static_cast<size_t>(c)] == 0.0) summed.push_back(c);
                sum[static_cast<size_t>(c)] += v;
                largest = std::max(largest, std::fabs(v));
            }
        bool cancels = largest > 0;
        for (const int32_t c : summed) {
            cancels = cancels && std::fabs(sum[static_cast<size_t>(c)]) <= 1e-9 * largest;
            sum[static_cast<size_t>(c)] = 0.0;
        }
        summed.clear();
        if (!cancels) continue;
        const int r = last_row[static_cast<size_t>(g)];
        const int u = unpinned[static_cast<size_t>(pinned++)];
        rows[static_cast<size_t>(r)].assign(1, {u, 2.0});
        b[static_cast<size_t>(r)] = 1e-12;
    }
    return pinned;
}

