// Dense LU with partial pivoting through a row permutation; rows are never moved.
#include "solver/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A pivot below this magnitude is not divided by: the quotient becomes the numerator times 1e25,
// which keeps every division finite without testing the decomposition's result.
constexpr double kTinyPivot = 1e-25;
constexpr double kTinyFactor = 1e25;

double safe_divide(double numerator, double divisor) {
    if (std::fabs(divisor) < kTinyPivot) return numerator * kTinyFactor;
    return numerator / divisor;
}

// row[c] -= m[0] * pivots[0][c], then m[1] * pivots[1][c], and so on for `count` pivot rows, for c
// from `from` to n - 1. Each element receives its products in the pivots' order, each product
// rounded and then the difference, so working a stretch of a row in vector registers through all
// the pivots of a panel before storing it gives the same bits as one pivot at a time over the
// whole row; the row is read and written once per panel instead of once per pivot, and the
// elimination is nearly all of a solution's arithmetic on a large network. Built for processors
// with 512-bit vectors, with 256-bit ones and for any other.
constexpr int kPanel = 8;
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));

template <class Vector>
__attribute__((always_inline)) inline void subtract_multiples_body(double* row, const double* const* pivots,
                                                                    const double* m, int count, int from, int n) {
    constexpr int kLanes = sizeof(Vector) / sizeof(double);
    Vector mm[kPanel];
    for (int k = 0; k < count; ++k)
        for (int l = 0; l < kLanes; ++l) mm[k][l] = m[k];
    int c = from;
    // Four vectors at a time, so that four chains of differences overlap.
    for (; c + 4 * kLanes <= n; c += 4 * kLanes) {
        Vector r0, r1, r2, r3;
        std::memcpy(&r0, row + c, sizeof r0);
        std::memcpy(&r1, row + c + kLanes, sizeof r1);
        std::memcpy(&r2, row + c + 2 * kLanes, sizeof r2);
        std::memcpy(&r3, row + c + 3 * kLanes, sizeof r3);
        for (int k = 0; k < count; ++k) {
            const double* pivot_row = pivots[k] + c;
            Vector p0, p1, p2, p3;
            std::memcpy(&p0, pivot_row, sizeof p0);
            std::memcpy(&p1, pivot_row + kLanes, sizeof p1);
            std::memcpy(&p2, pivot_row + 2 * kLanes, sizeof p2);
            std::memcpy(&p3, pivot_row + 3 * kLanes, sizeof p3);
            r0 -= mm[k] * p0;
            r1 -= mm[k] * p1;
            r2 -= mm[k] * p2;
            r3 -= mm[k] * p3;
        }
        std::memcpy(row + c, &r0, sizeof r0);
        std::memcpy(row + c + kLanes, &r1, sizeof r1);
        std::memcpy(row + c + 2 * kLanes, &r2, sizeof r2);
        std::memcpy(row + c + 3 * kLanes, &r3, sizeof r3);
    }
    for (; c + kLanes <= n; c += kLanes) {
        Vector r;
        std::memcpy(&r, row + c, sizeof r);
        for (int k = 0; k < count; ++k) {
            Vector p;
            std::memcpy(&p, pivots[k] + c, sizeof p);
            r -= mm[k] * p;
        }
        std::memcpy(row + c, &r, sizeof r);
    }
    for (; c < n; ++c) {
        double r = row[c];
        for (int k = 0; k < count; ++k) r -= m[k] * pivots[k][c];
        row[c] = r;
    }
}

__attribute__((target("avx512f"))) void subtract_multiples_512(double* row, const double* const* pivots,
                                                              const double* m, int count, int from, int n) {
    subtract_multiples_body<Double8>(row, pivots, m, count, from, n);
}

__attribute__((target("avx2"))) void subtract_multiples_256(double* row, const double* const* pivots,
                                                           const double* m, int count, int from, int n) {
    subtract_multiples_body<Double4>(row, pivots, m, count, from, n);
}

void subtract_multiples_plain(double* row, const double* const* pivots, const double* m, int count, int from, int n) {
    subtract_multiples_body<Double4>(row, pivots, m, count, from, n);
}

using SubtractMultiples = void (*)(double*, const double* const*, const double*, int, int, int);

// The widest form this processor runs, no wider than `bits`.
SubtractMultiples subtract_multiples_for(int bits) {
    __builtin_cpu_init();
    if (bits >= 512 && __builtin_cpu_supports("avx512f")) return &subtract_multiples_512;
    if (bits >= 256 && __builtin_cpu_supports("avx2")) return &subtract_multiples_256;
    return &subtract_multiples_plain;
}

SubtractMultiples subtract_multiples = subtract_multiples_for(512);

}  // namespace

namespace {

// Allocations still to succeed before one fails (tests); negative: none fails.
int allocations_before_failure = -1;
int live_matrices = 0;

template <class T>
T* checked_new(size_t count) {
    if (allocations_before_failure == 0) return nullptr;
    if (allocations_before_failure > 0) --allocations_before_failure;
    return new (std::nothrow) T[count > 0 ? count : 1];
}

}  // namespace

void mat_fail_allocation_for_tests(int after) { allocations_before_failure = after; }
void mat_limit_vectors_for_tests(int bits) { subtract_multiples = subtract_multiples_for(bits); }
int mat_live_count() { return live_matrices; }

Matrix mat_alloc(int rows, int columns) {
    if (rows < 0 || columns < 0 || rows > std::numeric_limits<int16_t>::max() ||
        columns > std::numeric_limits<int16_t>::max())
        return nullptr;
    MatrixBlock* block = checked_new<MatrixBlock>(1);
    if (!block) return nullptr;
    block->data = checked_new<double>(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    if (!block->data) {
        delete[] block;
        return nullptr;
    }
    block->rows = static_cast<int16_t>(rows);
    block->columns = static_cast<int16_t>(columns);
    ++live_matrices;
    return block;
}

Matrix mat_fill(Matrix m, int kind) {
    if (!m) return m;
    if (kind != 0 && kind != 1) return m;
    for (int r = 0; r < m->rows; ++r) {
        double* row = m->row(r);
        for (int c = 0; c < m->columns; ++c) row[c] = (kind == 1 && r == c) ? 1.0 : 0.0;
    }
    return m;
}

Matrix mat_create(int rows, int columns, int kind) { return mat_fill(mat_alloc(rows, columns), kind); }

int mat_free(Matrix m) {
    if (!m) return 0;
    delete[] m->data;
    delete[] m;
    --live_matrices;
    return 1;
}

Matrix mat_copy(Matrix m) {
    if (!m) return nullptr;
    Matrix c = mat_create(m->rows, m->columns, -1);
    if (!c) return nullptr;
    size_t count = static_cast<size_t>(m->rows) * static_cast<size_t>(m->columns);
    for (size_t i = 0; i < count; ++i) c->data[i] = m->data[i];
    return c;
}

// The row order lives in the permutation vector itself (one double per row), so the
// decomposition and the substitutions need no memory of their own and cannot fail half-way.
//
// The columns are taken a panel of kPanel at a time: the panel's own columns are eliminated pivot
// by pivot (the pivot search needs them up to date), and only then the columns to its right, row
// by row, with the panel's pivots in their order. Every value still receives the same products
// in the same order as one pivot at a time over whole rows would give it, so the bits are the
// same; a row is read once per panel instead of once per pivot, which on a large network is most
// of the time of the decomposition.
namespace {

// The columns from `from` on of the rows in positions first to n - 1 receive the products of the
// pivots in positions i0 to i1 - 1, in that order; pivot rows in positions below first are brought
// up to date first, each by the pivots before it.
void update_right_of_panel(Matrix a, Matrix perm, int i0, int i1, int from, int n) {
    auto p = [perm](int i) { return static_cast<int>(perm->at(i, 0)); };
    if (from >= n) return;
    const double* pivots[kPanel];
    double m[kPanel];
    for (int k = i0; k < i1; ++k) pivots[k - i0] = a->row(p(k));
    for (int i = i0 + 1; i < i1; ++i) {
        double* row = a->row(p(i));
        for (int k = i0; k < i; ++k) m[k - i0] = row[k];
        subtract_multiples(row, pivots, m, i - i0, from, n);
    }
    for (int j = i1; j < n; ++j) {
        double* row = a->row(p(j));
        for (int k = i0; k < i1; ++k) m[k - i0] = row[k];
        subtract_multiples(row, pivots, m, i1 - i0, from, n);
    }
}
}  // namespace

int mat_lu(Matrix a, Matrix perm) {
    if (!a || !perm) return -1;
    const int n = a->rows;
    auto p = [perm](int i) { return static_cast<int>(perm->at(i, 0)); };
    for (int i = 0; i < n; ++i) perm->at(i, 0) = static_cast<double>(i);
    int exchanges = 0;
    for (int i0 = 0; i0 < n; i0 += kPanel) {
        const int i1 = std::min(i0 + kPanel, n);
        for (int i = i0; i < i1; ++i) {
            // Pivot search: only a strictly larger magnitude replaces the running maximum.
            double best = 0.0;
            int chosen = i;
            for (int j = i; j < n; ++j) {
                double v = std::fabs(a->at(p(j), i));
                if (v > best) {
                    best = v;
                    chosen = j;
                }
            }
            if (chosen != i) {
                const double t = perm->at(i, 0);
                perm->at(i, 0) = perm->at(chosen, 0);
                perm->at(chosen, 0) = t;
                ++exchanges;
            }
            const double* pivot_row = a->row(p(i));
            const double pivot = pivot_row[i];
            if (pivot == 0.0) {
                // Left as the pivots before this one leave it.
                update_right_of_panel(a, perm, i0, i, i1, n);
                return -1;
            }
            const bool tiny = std::fabs(pivot) < kTinyPivot;
            for (int j = i + 1; j < n; ++j) {
                double* row = a->row(p(j));
                double m = tiny ? row[i] * kTinyFactor : row[i] / pivot;
                row[i] = m;
                // At most a panel's width: no call for it.
                for (int c = i + 1; c < i1; ++c) row[c] -= m * pivot_row[c];
            }
        }
        update_right_of_panel(a, perm, i0, i1, i1, n);
    }
    return exchanges;
}

Matrix mat_backsub(Matrix a, Matrix b, Matrix x, Matrix perm, int column) {
    if (!a || !b || !x || !perm) return x;
    const int n = a->rows;
    if (n == 0) return x;
    auto p = [perm](int i) { return static_cast<int>(perm->at(i, 0)); };
    // Forward: b[perm[j]] -= b[perm[i]] * a[perm[j]][i]. Each b[perm[j]] receives its products in
    // the order of i, as the decomposition gave them, and b[perm[i]] is final before row i is
    // used, so taking the rows one after another gives the bits of going column by column and
    // reads each row in order.
    for (int j = 1; j < n; ++j) {
        const double* row = a->row(p(j));
        double bj = b->at(p(j), 0);
        for (int i = 0; i < j; ++i) bj -= b->at(p(i), 0) * row[i];
        b->at(p(j), 0) = bj;
    }
    x->at(n - 1, column) = safe_divide(b->at(p(n - 1), 0), a->at(p(n - 1), n - 1));
    for (int i = n - 2; i >= 0; --i) {
        const double* row = a->row(p(i));
        double s = 0.0;
        for (int k = i + 1; k < n; ++k) s += row[k] * x->at(k, column);
        x->at(i, column) = safe_divide(b->at(p(i), 0) - s, row[i]);
    }
    return x;
}

Matrix mat_solve_in_place(Matrix a, Matrix b) {
    if (!a || !b) return nullptr;
    const int n = a->rows;
    Matrix x = mat_create(n, 1, 0);
    Matrix perm = mat_create(n, 1, -1);
    if (!x || !perm) {
        mat_free(x);
        mat_free(perm);
        return nullptr;
    }
    mat_lu(a, perm);
    mat_backsub(a, b, x, perm, 0);
    mat_free(perm);
    return x;
}

Matrix mat_solve(Matrix a, Matrix b) {
    if (!a || !b) return nullptr;
    Matrix ac = mat_copy(a);
    Matrix bc = mat_copy(b);
    Matrix x = ac && bc ? mat_solve_in_place(ac, bc) : nullptr;
    mat_free(ac);
    mat_free(bc);
    return x;
}
