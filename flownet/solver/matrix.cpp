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

// row[k] -= m * pivot_row[k] for k from `from` to n - 1. Each element is worked alone, with the
// product rounded and then the difference, so four at a time in vector registers give the same
// bits as one at a time; the elimination is nearly all of a solution's arithmetic on a large
// network. Built twice, for processors with 256-bit vectors and for any other.
using Double4 = double __attribute__((vector_size(32)));

__attribute__((target_clones("avx2", "default"))) void subtract_multiple(double* __restrict row,
                                                                         const double* __restrict pivot_row,
                                                                         double m, int from, int n) {
    int k = from;
    const Double4 mm = {m, m, m, m};
    // Sixteen at a time first: the loop's own work is a quarter of the elimination's otherwise.
    for (; k + 16 <= n; k += 16) {
        Double4 r0, r1, r2, r3, p0, p1, p2, p3;
        std::memcpy(&r0, row + k, sizeof r0);
        std::memcpy(&r1, row + k + 4, sizeof r1);
        std::memcpy(&r2, row + k + 8, sizeof r2);
        std::memcpy(&r3, row + k + 12, sizeof r3);
        std::memcpy(&p0, pivot_row + k, sizeof p0);
        std::memcpy(&p1, pivot_row + k + 4, sizeof p1);
        std::memcpy(&p2, pivot_row + k + 8, sizeof p2);
        std::memcpy(&p3, pivot_row + k + 12, sizeof p3);
        r0 -= mm * p0;
        r1 -= mm * p1;
        r2 -= mm * p2;
        r3 -= mm * p3;
        std::memcpy(row + k, &r0, sizeof r0);
        std::memcpy(row + k + 4, &r1, sizeof r1);
        std::memcpy(row + k + 8, &r2, sizeof r2);
        std::memcpy(row + k + 12, &r3, sizeof r3);
    }
    for (; k + 4 <= n; k += 4) {
        Double4 r, p;
        std::memcpy(&r, row + k, sizeof r);
        std::memcpy(&p, pivot_row + k, sizeof p);
        r -= mm * p;
        std::memcpy(row + k, &r, sizeof r);
    }
    for (; k < n; ++k) row[k] -= m * pivot_row[k];
}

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
constexpr int kPanel = 8;

// The columns from `from` on of the rows in positions first to n - 1 receive the products of the
// pivots in positions i0 to i1 - 1, in that order; pivot rows in positions below first are brought
// up to date first, each by the pivots before it.
void update_right_of_panel(Matrix a, Matrix perm, int i0, int i1, int from, int n) {
    auto p = [perm](int i) { return static_cast<int>(perm->at(i, 0)); };
    if (from >= n) return;
    for (int i = i0 + 1; i < i1; ++i) {
        double* row = a->row(p(i));
        for (int k = i0; k < i; ++k) subtract_multiple(row, a->row(p(k)), row[k], from, n);
    }
    for (int j = i1; j < n; ++j) {
        double* row = a->row(p(j));
        for (int k = i0; k < i1; ++k) subtract_multiple(row, a->row(p(k)), row[k], from, n);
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
                subtract_multiple(row, pivot_row, m, i + 1, i1);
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
    // Forward: b[perm[j]] -= b[perm[i]] * a[perm[j]][i], column by column as the decomposition ran.
    for (int i = 0; i < n; ++i) {
        const double bi = b->at(p(i), 0);
        for (int j = i + 1; j < n; ++j) b->at(p(j), 0) -= bi * a->at(p(j), i);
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

Matrix mat_solve(Matrix a, Matrix b) {
    if (!a || !b) return nullptr;
    const int n = a->rows;
    Matrix ac = mat_copy(a);
    Matrix bc = mat_copy(b);
    Matrix x = mat_create(n, 1, 0);
    Matrix perm = mat_create(n, 1, -1);
    if (!ac || !bc || !x || !perm) {
        mat_free(ac);
        mat_free(bc);
        mat_free(x);
        mat_free(perm);
        return nullptr;
    }
    mat_lu(ac, perm);
    mat_backsub(ac, bc, x, perm, 0);
    mat_free(ac);
    mat_free(bc);
    mat_free(perm);
    return x;
}
