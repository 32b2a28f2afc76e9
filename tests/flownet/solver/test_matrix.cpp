// The dense matrix package: fills, pivoting, the tiny-pivot rule and solutions of whole systems.
#include "solver/matrix.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

Matrix from_rows(const std::vector<std::vector<double>>& rows) {
    Matrix m = mat_create(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) m->at(static_cast<int>(r), static_cast<int>(c)) = rows[r][c];
    return m;
}

TEST(Matrix, FillKinds) {
    Matrix m = mat_create(2, 3, 1);
    const double expected[2][3] = {{1, 0, 0}, {0, 1, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m->at(r, c), expected[r][c]) << r << "," << c;
    m->at(0, 2) = 7.5;
    mat_fill(m, -1);  // leaves the contents
    EXPECT_EQ(m->at(0, 2), 7.5);
    mat_fill(m, 0);
    EXPECT_EQ(m->at(0, 0), 0.0);
    Matrix c = mat_copy(m);
    EXPECT_EQ(c->rows, 2);
    EXPECT_EQ(c->columns, 3);
    EXPECT_EQ(mat_free(c), 1);
    EXPECT_EQ(mat_free(m), 1);
    EXPECT_EQ(mat_free(nullptr), 0);
    EXPECT_EQ(mat_alloc(40000, 1), nullptr);  // does not fit the 16-bit row count
}

TEST(Matrix, DecompositionExchangesAndZeroColumns) {
    struct Case { std::vector<std::vector<double>> a; int result; };
    const Case kCases[] = {
        {{{1, 2}, {3, 4}}, 1},   // the larger second row becomes the pivot
        {{{3, 2}, {1, 4}}, 0},
        {{{0, 2}, {0, 4}}, -1},  // an all-zero pivot column
        {{{2, 1}, {2, 5}}, 0},   // equal magnitudes: the first row stays
    };
    for (const auto& c : kCases) {
        Matrix a = from_rows(c.a);
        Matrix perm = mat_create(2, 1, -1);
        EXPECT_EQ(mat_lu(a, perm), c.result) << c.a[0][0] << "," << c.a[1][0];
        mat_free(a);
        mat_free(perm);
    }
}

TEST(Matrix, TinyPivotIsMultipliedNotDividedBy) {
    // 1x1 systems: 4x = 2 and 1e-26 x = 2.
    struct Case { double a, b, x; };
    const Case kCases[] = {{4.0, 2.0, 0.5}, {1e-26, 2.0, 2.0 * 1e25}};
    for (const auto& c : kCases) {
        Matrix a = from_rows({{c.a}});
        Matrix b = from_rows({{c.b}});
        Matrix x = mat_solve(a, b);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->at(0, 0), c.x) << c.a;
        EXPECT_EQ(a->at(0, 0), c.a);  // the inputs stay as they were
        EXPECT_EQ(b->at(0, 0), c.b);
        mat_free(a);
        mat_free(b);
        mat_free(x);
    }
    // A pivot of 1e-30 gives multipliers equal to the elements below it times 1e25.
    Matrix a = from_rows({{1e-30, 1}, {1e-31, 1}});
    Matrix perm = mat_create(2, 1, -1);
    mat_lu(a, perm);
    EXPECT_EQ(a->at(1, 0), 1e-31 * 1e25);
    mat_free(a);
    mat_free(perm);
}

TEST(Matrix, SolvesAWellConditionedSystem) {
    const int n = 50;
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a = mat_create(n, n, 0);
    Matrix b = mat_create(n, 1, 0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) a->at(r, c) = u(gen);
        a->at(r, r) += n;  // diagonally dominant
        b->at(r, 0) = u(gen);
    }
    Matrix x = mat_solve(a, b);
    ASSERT_NE(x, nullptr);
    double worst = 0.0;
    for (int r = 0; r < n; ++r) {
        double s = 0.0;
        for (int c = 0; c < n; ++c) s += a->at(r, c) * x->at(c, 0);
        worst = std::max(worst, std::fabs(s - b->at(r, 0)));
    }
    EXPECT_LT(worst, 1e-10);
    mat_free(a);
    mat_free(b);
    mat_free(x);
}

// The decomposition taken column by column over whole rows, as the textbook writes it: the
// package must leave exactly these bits, the same exchanges and the same failure point.
int reference_lu(std::vector<double>& a, std::vector<int>& perm, int n) {
    for (int i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i;
    auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)]; };
    int exchanges = 0;
    bool zero_column = false;
    for (int i = 0; i < n; ++i) {
        double best = 0.0;
        int chosen = i;
        for (int j = i; j < n; ++j) {
            const double v = std::fabs(at(perm[static_cast<size_t>(j)], i));
            if (v > best) {
                best = v;
                chosen = j;
            }
        }
        if (chosen != i) {
            std::swap(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(chosen)]);
            ++exchanges;
        }
        const int pr = perm[static_cast<size_t>(i)];
        const double pivot = at(pr, i);
        if (pivot == 0.0) {
            zero_column = true;   // nothing below it to eliminate; the columns after it still are
            continue;
        }
        const bool tiny = std::fabs(pivot) < 1e-25;
        for (int j = i + 1; j < n; ++j) {
            const int r = perm[static_cast<size_t>(j)];
            const double m = tiny ? at(r, i) * 1e25 : at(r, i) / pivot;
            at(r, i) = m;
            for (int k = i + 1; k < n; ++k) {
                const volatile double product = m * at(pr, k);   // rounded before the difference
                at(r, k) = at(r, k) - product;
            }
        }
    }
    return zero_column ? -1 : exchanges;
}

// Forward substitution column by column as the decomposition ran, then back substitution, with
// the divisions of mat_backsub (a pivot below 1e-25 multiplies by 1e25).
std::vector<double> reference_substitution(const std::vector<double>& a, const std::vector<int>& perm,
                                           std::vector<double> b, int n) {
    auto at = [&](int r, int c) { return a[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)]; };
    auto divide = [](double x, double d) { return std::fabs(d) < 1e-25 ? x * 1e25 : x / d; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            b[static_cast<size_t>(perm[static_cast<size_t>(j)])] -=
                b[static_cast<size_t>(perm[static_cast<size_t>(i)])] * at(perm[static_cast<size_t>(j)], i);
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        double s = 0.0;
        for (int k = i + 1; k < n; ++k) s += at(perm[static_cast<size_t>(i)], k) * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(i)] = divide(b[static_cast<size_t>(perm[static_cast<size_t>(i)])] - s, at(perm[static_cast<size_t>(i)], i));
    }
    return x;
}

TEST(Matrix, DecompositionAndSubstitutionGiveTheBitsOfTheTextbookOrder) {
    std::mt19937 random(28);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 9);
    // Sizes from one to a hundred and more, dense rows of every scale, exact zeros (a zero pivot
    // part-way), tiny pivots, equal rows.
    for (int n : {1, 2, 7, 8, 9, 15, 16, 17, 23, 40, 67, 133}) {
        for (int variant = 0; variant < 6; ++variant) {
            std::vector<double> values(static_cast<size_t>(n) * static_cast<size_t>(n));
            for (double& v : values) {
                const int kind = pick(random);
                if (variant == 1 && kind < 3) v = 0.0;
                else if (variant == 2 && kind == 0) v = 1e-30 * value(random);
                else if (variant == 3) v = std::ldexp(value(random), pick(random) * 7 - 30);
                else v = value(random);
            }
            if (variant == 4 && n > 3)
                for (int c = 0; c < n; ++c) values[static_cast<size_t>(n + c)] = values[static_cast<size_t>(c)];
            if (variant == 5 && n > 9)
                for (int r = 0; r < n; ++r) values[static_cast<size_t>(r * n + 9)] = 0.0;

            std::vector<double> expected = values;
            std::vector<int> expected_perm(static_cast<size_t>(n));
            const int expected_result = reference_lu(expected, expected_perm, n);

            Matrix a = mat_create(n, n, -1);
            Matrix perm = mat_create(n, 1, -1);
            ASSERT_TRUE(a && perm);
            for (size_t i = 0; i < values.size(); ++i) a->data[i] = values[i];
            EXPECT_EQ(mat_lu(a, perm), expected_result) << n << " " << variant;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(static_cast<int>(perm->at(i, 0)), expected_perm[static_cast<size_t>(i)]) << n << " " << variant;
            EXPECT_EQ(std::memcmp(a->data, expected.data(), expected.size() * sizeof(double)), 0) << n << " " << variant;
            if (expected_result >= 0) {
                std::vector<double> rhs(static_cast<size_t>(n));
                for (double& v : rhs) v = value(random);
                const std::vector<double> expected_x = reference_substitution(expected, expected_perm, rhs, n);
                Matrix b = mat_create(n, 1, -1);
                Matrix x = mat_create(n, 1, 0);
                ASSERT_TRUE(b && x);
                for (int r = 0; r < n; ++r) b->at(r, 0) = rhs[static_cast<size_t>(r)];
                mat_backsub(a, b, x, perm, 0);
                EXPECT_EQ(std::memcmp(x->data, expected_x.data(), expected_x.size() * sizeof(double)), 0) << n << " " << variant;
                mat_free(b);
                mat_free(x);
            }
            mat_free(a);
            mat_free(perm);
        }
    }
}

}  // namespace
