// Sparse LU solve of one Matrix-method correction: Eigen's supernodal LU with a column
// minimum-degree order.
#include "solver/sparse_solve.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <cmath>
#include <new>

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

bool all_finite(const Eigen::VectorXd& v) {
    for (Eigen::Index i = 0; i < v.size(); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

SparseSolveStatus sparse_solve(int n, const std::vector<SparseEntry>& entries, const std::vector<double>& b,
                               std::vector<double>& x) {
    if (n <= 0) {
        x.clear();
        return SparseSolveStatus::solved;
    }
    try {
        std::vector<Eigen::Triplet<double, int>> triplets;
        triplets.reserve(entries.size());
        for (const SparseEntry& e : entries) triplets.emplace_back(e.row, e.column, e.value);
        SparseMatrix a(n, n);
        a.setFromTriplets(triplets.begin(), triplets.end());
        a.makeCompressed();
        const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), n);
        Eigen::VectorXd solution;
        Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>> lu;
        lu.analyzePattern(a);
        lu.factorize(a);
        bool solved = lu.info() == Eigen::Success;
        if (solved) {
            solution = lu.solve(rhs);
            solved = lu.info() == Eigen::Success && all_finite(solution);
        }
        if (!solved) return SparseSolveStatus::singular;
        x.assign(solution.data(), solution.data() + n);
        return SparseSolveStatus::solved;
    } catch (const std::bad_alloc&) {
        return SparseSolveStatus::no_memory;
    }
}
