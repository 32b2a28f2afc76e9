// Dense LU solve of the matrix package at the sizes networks reach: fully dense systems, and
// network-like systems whose zero coefficients are raised to 1e-20; and the sparse solve the
// Matrix method uses on the same network-like systems (their couplings only).
#include "solver/matrix.h"
#include "solver/sparse_solve.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

Matrix make_system(int n, bool network_like, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a = mat_create(n, n, 0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // A network row couples a handful of neighbours; everything else is a raised zero.
            bool coupled = !network_like || c == r || (c - r + n) % n < 3 || (r * 7 + c) % 97 == 0;
            a->at(r, c) = coupled ? u(gen) : 1e-20;
        }
        a->at(r, r) += 4.0;
    }
    return a;
}

void BM_Solve(benchmark::State& state, bool network_like) {
    const int n = static_cast<int>(state.range(0));
    Matrix a = make_system(n, network_like, 7);
    Matrix b = mat_create(n, 1, 0);
    for (int r = 0; r < n; ++r) b->at(r, 0) = 1.0 + r % 5;
    for (auto _ : state) {
        Matrix x = mat_solve(a, b);
        benchmark::DoNotOptimize(x->data[0]);
        mat_free(x);
    }
    mat_free(a);
    mat_free(b);
}

void BM_SolveDense(benchmark::State& state) { BM_Solve(state, false); }
void BM_SolveNetworkLike(benchmark::State& state) { BM_Solve(state, true); }

void BM_SolveNetworkLikeSparse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Matrix a = make_system(n, true, 7);
    std::vector<SparseEntry> entries;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (std::fabs(a->at(r, c)) > 1e-20) entries.push_back({r, c, a->at(r, c)});
    std::vector<double> b(static_cast<size_t>(n)), x;
    for (int r = 0; r < n; ++r) b[static_cast<size_t>(r)] = 1.0 + r % 5;
    for (auto _ : state) {
        sparse_solve(n, entries, b, x);
        benchmark::DoNotOptimize(x.data());
    }
    mat_free(a);
}

}  // namespace

BENCHMARK(BM_SolveDense)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveNetworkLike)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveNetworkLikeSparse)->Arg(100)->Arg(400)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);

// Baseline for comparison: the same decomposition over separately allocated rows, with the row
// order read from the permutation vector of doubles at every access (one allocation per row,
// the solution vector as n one-element rows).
namespace {

struct RowMatrix {
    int n, cols;
    std::vector<double*> rows;
    RowMatrix(int n_, int c) : n(n_), cols(c), rows(n_) {
        for (auto& r : rows) r = new double[c]();
    }
    ~RowMatrix() {
        for (auto r : rows) delete[] r;
    }
};

double tiny_div(double num, double d) { return std::fabs(d) < 1e-25 ? num * 1e25 : num / d; }

void row_solve(const Matrix a0, const Matrix b0, RowMatrix& x) {
    const int n = a0->rows;
    RowMatrix a(n, n), b(n, 1), perm(n, 1);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) a.rows[r][c] = a0->at(r, c);
        b.rows[r][0] = b0->at(r, 0);
        perm.rows[r][0] = r;
    }
    auto P = [&](int i) { return static_cast<int>(perm.rows[i][0]); };
    for (int i = 0; i < n; ++i) {
        double best = 0.0;
        int chosen = i;
        for (int j = i; j < n; ++j)
            if (std::fabs(a.rows[P(j)][i]) > best) { best = std::fabs(a.rows[P(j)][i]); chosen = j; }
        std::swap(perm.rows[i][0], perm.rows[chosen][0]);
        if (a.rows[P(i)][i] == 0.0) break;
        for (int j = i + 1; j < n; ++j) {
            double m = std::fabs(a.rows[P(i)][i]) < 1e-25 ? a.rows[P(j)][i] * 1e25 : a.rows[P(j)][i] / a.rows[P(i)][i];
            a.rows[P(j)][i] = m;
            for (int k = i + 1; k < n; ++k) a.rows[P(j)][k] -= m * a.rows[P(i)][k];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) b.rows[P(j)][0] -= b.rows[P(i)][0] * a.rows[P(j)][i];
    x.rows[n - 1][0] = tiny_div(b.rows[P(n - 1)][0], a.rows[P(n - 1)][n - 1]);
    for (int i = n - 2; i >= 0; --i) {
        double s = 0.0;
        for (int k = i + 1; k < n; ++k) s += a.rows[P(i)][k] * x.rows[k][0];
        x.rows[i][0] = tiny_div(b.rows[P(i)][0] - s, a.rows[P(i)][i]);
    }
}

void BM_SolveRowPointersBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Matrix a = make_system(n, true, 7);
    Matrix b = mat_create(n, 1, 0);
    for (int r = 0; r < n; ++r) b->at(r, 0) = 1.0 + r % 5;
    RowMatrix x(n, 1);
    Matrix fast = mat_solve(a, b);
    for (auto _ : state) {
        row_solve(a, b, x);
        benchmark::DoNotOptimize(x.rows[0][0]);
    }
    for (int r = 0; r < n; ++r)
        if (x.rows[r][0] != fast->at(r, 0)) state.SkipWithError("results differ from the contiguous solve");
    mat_free(fast);
    mat_free(a);
    mat_free(b);
}

}  // namespace

BENCHMARK(BM_SolveRowPointersBaseline)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);
