// The linear system of one Matrix-method correction, solved by a sparse LU factorisation: a
// network's path rows couple a handful of paths each, so the factors stay far smaller than the
// square of the path count that a dense elimination works through.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct SparseEntry {
    int row = 0;
    int column = 0;
    double value = 0.0;
};

enum class SparseSolveStatus {
    solved,      // x holds the solution
    singular,    // no unique solution: some column has no pivot (x untouched)
    no_memory,   // the factorisation could not be allocated (x untouched)
};

// Solves the n x n system given by `entries` (entries at the same place are summed; the order is
// free) for the right-hand sides b into x (resized to n).
SparseSolveStatus sparse_solve(int n, const std::vector<SparseEntry>& entries, const std::vector<double>& b,
                               std::vector<double>& x);

// A system given by its rows: row r's (column, value) pairs, each column once and in ascending
// order. Values of at most 1e-20 in magnitude are left out (no coupling). The same solution as
// the entries' form, without the list of entries that a large network's pass would make afresh.
using SparseRow = std::vector<std::pair<int32_t, double>>;
SparseSolveStatus sparse_solve_rows(int n, const std::vector<SparseRow>& rows, const std::vector<double>& b,
                                    std::vector<double>& x);
