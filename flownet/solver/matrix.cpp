// Dense LU with partial pivoting through a row permutation; rows are never moved.
#include "solver/matrix.h"

#include <cmath>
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
// An all-zero pivot column is reported (-1) but the elimination goes on past it: the solve does
// not look at the result, and stopping there would leave every later column undecomposed, so
// the substitution would give the well-held unknowns after it wrong values. Raised couplings
// (1e-20 in place of 0) can cancel exactly, so such a column does reach the solve.
int mat_lu(Matrix a, Matrix perm) {
    if (!a || !perm) return -1;
    const int n = a->rows;
    auto p = [perm](int i) { return static_cast<int>(perm->at(i, 0)); };
    for (int i = 0; i < n; ++i) perm->at(i, 0) = static_cast<double>(i);
    int exchanges = 0;
    bool zero_column = false;
    for (int i = 0; i < n; ++i) {
        // Pivot search: only a strictly larger magnitude replaces the running maximum.
        double best = 0.0;
        int chosen = i;
        for (int j = i; j < n; ++j) {
            const double v = std::fabs(a->at(p(j), i));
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
            // Every entry below is 0 as well: nothing to eliminate in this column.
            zero_column = true;
            continue;
        }
        const bool tiny = std::fabs(pivot) < kTinyPivot;
        for (int j = i + 1; j < n; ++j) {
            double* row = a->row(p(j));
            const double m = tiny ? row[i] * kTinyFactor : row[i] / pivot;
            row[i] = m;
            for (int k = i + 1; k < n; ++k) row[k] -= m * pivot_row[k];
        }
    }
    return zero_column ? -1 : exchanges;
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
