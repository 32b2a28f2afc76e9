// Sparse LU solve of one Matrix-method correction: Eigen's supernodal LU with a column
// minimum-degree order.
#include "solver/sparse_solve.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

using Factorisation = Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>>;

// The factorisation of the last system, with the pattern its column order was found for: the
// passes of one solution mostly couple the same paths, and the order (a third of the
// factorisation's time on a ring main) depends on the pattern alone.
struct LastFactorisation {
    std::unique_ptr<Factorisation> lu;
    bool analysed = false;
    std::vector<int> outer, inner;
    // The last system's triplets, their storage used again: a route row reaches most paths,
    // and a large network's system is tens of megabytes taken afresh every pass otherwise.
    std::vector<Eigen::Triplet<double, int>> triplets;
};

LastFactorisation& last_factorisation() {
    static LastFactorisation f;
    return f;
}

bool same_pattern(const LastFactorisation& f, const SparseMatrix& a) {
    const auto n = static_cast<size_t>(a.outerSize());
    if (!f.analysed || f.outer.size() != n + 1 || f.inner.size() != static_cast<size_t>(a.nonZeros())) return false;
    return std::equal(a.outerIndexPtr(), a.outerIndexPtr() + n + 1, f.outer.begin()) &&
           std::equal(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros(), f.inner.begin());
}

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
        LastFactorisation& f = last_factorisation();
        std::vector<Eigen::Triplet<double, int>>& triplets = f.triplets;
        triplets.clear();
        // A much smaller system (another network) gives back the storage of a large one.
        if (triplets.capacity() > 2 * entries.size() + 4096) std::vector<Eigen::Triplet<double, int>>().swap(triplets);
        triplets.reserve(entries.size());
        for (const SparseEntry& e : entries) triplets.emplace_back(e.row, e.column, e.value);
        SparseMatrix a(n, n);
        a.setFromTriplets(triplets.begin(), triplets.end());
        a.makeCompressed();
        const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), n);
        Eigen::VectorXd solution;
        if (!same_pattern(f, a)) {
            f.analysed = false;
            // A new pattern is analysed by a factorisation of its own, as a first system is.
            f.lu = std::make_unique<Factorisation>();
            f.lu->analyzePattern(a);
            f.outer.assign(a.outerIndexPtr(), a.outerIndexPtr() + a.outerSize() + 1);
            f.inner.assign(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros());
            f.analysed = true;
        }
        Factorisation& lu = *f.lu;
        lu.factorize(a);
        bool solved = lu.info() == Eigen::Success;
        if (solved) {
            solution = lu.solve(rhs);
            solved = lu.info() == Eigen::Success && all_finite(solution);
        }
        // A failed factorisation is not built on: the next system is analysed afresh.
        if (!solved) {
            f.analysed = false;
            return SparseSolveStatus::singular;
        }
        x.assign(solution.data(), solution.data() + n);
        return SparseSolveStatus::solved;
    } catch (const std::bad_alloc&) {
        last_factorisation().analysed = false;
        return SparseSolveStatus::no_memory;
    }
}
