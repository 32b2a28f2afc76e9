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

// The room the next factorisation takes for its factors' values: L's supernodes (0: an estimate
// from the matrix), and at least this much for U's columns beside the estimate. The estimate gives
// both factors the same room, and a network's L fills little more than the matrix: a ring of 3000
// branches fills about 13,000 values of L and 7,000 to 66,000 of U, and the estimate is 84,000 of
// each, held through a factorisation at the walk's deepest. U is given its estimate still: its
// fill jumps between the passes, and a store grown while it is filled holds its old values and
// half as much again as its new room at once.
struct FactorRoom {
    Eigen::Index l_values = 0;
    Eigen::Index u_values = 0;
};
FactorRoom g_factor_room;

}  // namespace

#if !EIGEN_VERSION_AT_LEAST(3, 3, 0)
#error "the factors' room is set through SparseLUImpl::memInit as Eigen 3.3 and later declare it"
#endif

namespace Eigen::internal {
// The factorisation's first storage: the room set in g_factor_room, or Eigen's own estimate.
// Storage alone: the factors grow past it as they need, and come out the same.
template <>
Index SparseLUImpl<double, int>::memInit(Index m, Index n, Index annz, Index lwork, Index fillratio, Index panel_size,
                                         GlobalLU_t& glu) {
    const Index estimate = std::min(fillratio * (annz + 1) / n, m) * n;
    glu.nzlumax = g_factor_room.l_values > 0 ? g_factor_room.l_values : estimate;
    glu.nzumax = std::max(g_factor_room.u_values, estimate);
    glu.nzlmax = std::max(Index(4), fillratio) * (annz + 1) / 4;
    if (lwork == emptyIdxLU)
        return (5 * n + 5) * Index(sizeof(int)) + LUTempSpace<double>(m, panel_size) +
               (glu.nzlmax + glu.nzumax) * Index(sizeof(int)) + (glu.nzlumax + glu.nzumax) * Index(sizeof(double)) + n;
    glu.xsup.resize(n + 1);
    glu.supno.resize(n + 1);
    glu.xlsub.resize(n + 1);
    glu.xlusup.resize(n + 1);
    glu.xusub.resize(n + 1);
    // Too little memory throws, as any allocation of the solution does, and the caller reports it.
    glu.lusup.resize(glu.nzlumax);
    glu.ucol.resize(glu.nzumax);
    glu.lsub.resize(glu.nzlmax);
    glu.usub.resize(glu.nzumax);
    // From here on a full store grows (the first allocation is counted as one expansion).
    glu.num_expansions = 1;
    return 0;
}
}  // namespace Eigen::internal

namespace {

// Eigen's LU, its factors given back once a system is solved. What the analysis found for a
// pattern (the column order and the elimination tree) is kept for the next system of the same
// pattern; the factors and the permuted copy of the matrix are made afresh by every factorisation.
// Held until then they were unused through the whole pass that follows, the pass whose walk
// round a large ring nests deepest (4.5 MB of factor storage at 3000 branches).
class Factorisation : public Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>> {
public:
    // U's values and L's row numbers take the matrix's nonzeros times this ratio at first, grown
    // as the factorisation needs (storage only: the factors come out the same). Eigen's twenty
    // reserves several times what a network's systems fill: a ring of 3000 branches (10,800
    // nonzeros) fills at most 66,000 in U, where twenty reserves 216,000.
    Factorisation() { m_perfv.fillfactor = 8; }
    // What the last factorisation filled of L's and of U's values.
    Eigen::Index l_values_filled() const { return m_glu.xlusup(m_mat.cols()); }
    Eigen::Index u_values_filled() const { return m_glu.xusub(m_mat.cols()); }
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
    // The most the factorisations of the pattern filled: the room of the next one. The pivots
    // follow the values, so one system of a pattern may fill several times what the last did; the
    // most of any keeps a pass from growing its store afresh in every solution.
    Eigen::Index most_l_filled = 0, most_u_filled = 0;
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
        f.most_l_filled = f.most_u_filled = 0;
        f.analysed = true;
    }
    Factorisation& lu = *f.lu;
    // An eighth over the most filled, so that a fill a little past it is not grown by half again.
    // A pattern's first factorisation gives L twice the matrix's nonzeros and a value a column: a
    // ring's systems fill about one and a fifth times the matrix; a grid's fill tens of times it,
    // and grow the first store a few times over.
    auto room = [](Eigen::Index most) { return most + most / 8 + 64; };
    g_factor_room = {f.most_l_filled > 0 ? room(f.most_l_filled) : 2 * a.nonZeros() + a.cols(),
                     f.most_u_filled > 0 ? room(f.most_u_filled) : 0};
    lu.factorize(a);
    g_factor_room = {};
    bool solved = lu.info() == Eigen::Success;
    if (solved) {
        f.most_l_filled = std::max(f.most_l_filled, lu.l_values_filled());
        f.most_u_filled = std::max(f.most_u_filled, lu.u_values_filled());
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
