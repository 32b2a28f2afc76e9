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

// Eigen's LU, its factors given back once a system is solved. What the analysis found for a
// pattern (the column order and the elimination tree) is kept for the next system of the same
// pattern; the factors and the permuted copy of the matrix are made afresh by every factorisation.
// Held until then they were unused through the whole pass that follows, the pass whose walk
// round a large ring nests deepest (4.5 MB of factor storage at 3000 branches).
class Factorisation : public Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>> {
public:
    // The factors' first storage is the matrix's nonzeros times this ratio, grown as the
    // factorisation needs (storage only: the factors come out the same). Eigen's twenty reserves
    // several times what a network's systems fill: a ring of 3000 branches (10,800 nonzeros) fills
    // about 11,000 in L and at most 68,000 in U, where twenty reserves 216,000 of each.
    Factorisation() { m_perfv.fillfactor = 8; }
    void release_factors() {
        m_glu.lusup.resize(0);
        m_glu.ucol.resize(0);
        m_glu.lsub.resize(0);
        m_glu.usub.resize(0);
        m_mat = NCMatrix();
        // The factor views point into the storage just given back: no solve until a factorisation
        // has made them again.
        m_factorizationIsOk = false;
    }
};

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
    // The matrix of the last system given by rows, its storage used again in the same way.
    SparseMatrix by_rows;
    std::vector<int> column_fill;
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

// Factorises `a` (compressed), reusing the last column order when its pattern is the last one's,
// and solves it for b.
SparseSolveStatus factorise_and_solve(LastFactorisation& f, const SparseMatrix& a, const std::vector<double>& b,
                                      std::vector<double>& x) {
    const int n = static_cast<int>(a.rows());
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
    lu.release_factors();
    // A failed factorisation is not built on: the next system is analysed afresh.
    if (!solved) {
        f.analysed = false;
        return SparseSolveStatus::singular;
    }
    x.assign(solution.data(), solution.data() + n);
    return SparseSolveStatus::solved;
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
        return factorise_and_solve(f, a, b, x);
    } catch (const std::bad_alloc&) {
        last_factorisation().analysed = false;
        return SparseSolveStatus::no_memory;
    }
}

SparseSolveStatus sparse_solve_rows(int n, const std::vector<SparseRow>& rows, const std::vector<double>& b,
                                    std::vector<double>& x) {
    if (n <= 0) {
        x.clear();
        return SparseSolveStatus::solved;
    }
    try {
        LastFactorisation& f = last_factorisation();
        const int row_count = std::min(n, static_cast<int>(rows.size()));
        auto coupling = [n](const std::pair<int32_t, double>& e) {
            return e.first >= 0 && e.first < n && std::fabs(e.second) > 1e-20;
        };
        // The columns' sizes first, then each column filled from the rows in ascending order: its
        // row numbers come out sorted, as a compressed matrix keeps them.
        std::vector<int>& fill = f.column_fill;
        fill.assign(static_cast<size_t>(n) + 1, 0);
        for (int r = 0; r < row_count; ++r)
            for (const auto& e : rows[static_cast<size_t>(r)])
                if (coupling(e)) ++fill[static_cast<size_t>(e.first) + 1];
        for (int c = 0; c < n; ++c) fill[static_cast<size_t>(c) + 1] += fill[static_cast<size_t>(c)];
        const int nonzeros = fill[static_cast<size_t>(n)];
        SparseMatrix& a = f.by_rows;
        if (a.rows() != n || a.cols() != n) a.resize(n, n);
        a.makeCompressed();
        a.resizeNonZeros(nonzeros);
        std::copy(fill.begin(), fill.end(), a.outerIndexPtr());
        int* inner = a.innerIndexPtr();
        double* values = a.valuePtr();
        for (int r = 0; r < row_count; ++r)
            for (const auto& e : rows[static_cast<size_t>(r)])
                if (coupling(e)) {
                    const int at = fill[static_cast<size_t>(e.first)]++;
                    inner[at] = r;
                    values[at] = e.second;
                }
        return factorise_and_solve(f, a, b, x);
    } catch (const std::bad_alloc&) {
        last_factorisation().analysed = false;
        return SparseSolveStatus::no_memory;
    }
}
