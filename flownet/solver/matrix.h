// Dense matrices of doubles: create, copy, free, and solve a square system by LU decomposition
// with partial pivoting. Row i of a matrix is contiguous, and all rows sit in one block; a
// one-column matrix serves as a vector. (The Matrix method's own systems are sparse and solved by
// solver/sparse_solve.h.)
#pragma once
#include <cstdint>

struct MatrixBlock {
    int16_t rows = 0;
    int16_t columns = 0;
    double* data = nullptr;  // rows x columns, row after row

    double* row(int i) { return data + static_cast<intptr_t>(i) * columns; }
    const double* row(int i) const { return data + static_cast<intptr_t>(i) * columns; }
    double& at(int r, int c) { return row(r)[c]; }
    double at(int r, int c) const { return row(r)[c]; }
};
using Matrix = MatrixBlock*;

// Allocates rows x columns, contents unspecified; nullptr when memory is short or a count does
// not fit the 16-bit header (nothing is left allocated then). Every allocation of the package
// happens here: the decomposition and the substitutions need none, so mat_solve answers nullptr
// exactly when memory is short, and the caller abandons its step with a message.
Matrix mat_alloc(int rows, int columns);
// kind 0: all zeros; kind 1: ones on the diagonal, zeros elsewhere; other kinds: unchanged.
Matrix mat_fill(Matrix m, int kind);
Matrix mat_create(int rows, int columns, int kind);
int mat_free(Matrix m);  // 1, or 0 for none
Matrix mat_copy(Matrix m);
// Decomposes the square matrix a in place; perm (n x 1) receives the row order. Returns the
// number of row exchanges, or -1 when a pivot column is entirely zero.
int mat_lu(Matrix a, Matrix perm);
// With a decomposed by mat_lu, works b (n x 1) in place and writes the solution into column
// `column` of x. Returns x.
Matrix mat_backsub(Matrix a, Matrix b, Matrix x, Matrix perm, int column);
// Solves a x = b without changing a or b; the caller frees the result. nullptr when memory is short.
Matrix mat_solve(Matrix a, Matrix b);
// The same, with a decomposed and b worked in place: for a caller whose a and b are its own
// copies already. nullptr when memory is short (a and b then unchanged).
Matrix mat_solve_in_place(Matrix a, Matrix b);

// Tests: the allocation after `after` more successful ones fails (negative: none fails), and the
// number of matrices allocated and not yet freed.
void mat_fail_allocation_for_tests(int after);
int mat_live_count();
