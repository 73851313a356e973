// The matrix unit and the Greenhouse-Geisser epsilon.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/engine/Epsilon.h"
#include "analysis/engine/Matrix.h"
#include "tests/common/TestUtil.h"
#include "tests/common/EngineTestUtil.h"

namespace {

using Rows = std::vector<std::vector<long double>>;

Matrix Make(const Rows& rows) {
  Matrix m;
  MatAlloc(m, static_cast<long long>(rows.size()), static_cast<long long>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m.At(i + 1, j + 1) = rows[i][j];
  return m;
}

Rows Values(const Matrix& m) {
  Rows r(m.Rows, std::vector<long double>(m.Cols));
  for (long long i = 1; i <= m.Rows; ++i)
    for (long long j = 1; j <= m.Cols; ++j) r[i - 1][j - 1] = m.At(i, j);
  return r;
}

Matrix Diagonal(const std::vector<long double>& d) {
  Rows r(d.size(), std::vector<long double>(d.size(), 0));
  for (size_t i = 0; i < d.size(); ++i) r[i][i] = d[i];
  return Make(r);
}

using enginetest::Ints;

TEST(Matrix, TransposeMultiplyNormalizeSymmetrify) {
  Matrix row = Make({{1, 2, 3}}), col;
  MatTranspose(row, col);
  EXPECT_EQ(Values(col), (Rows{{1}, {2}, {3}}));

  // MatMul(X, Y, Z) is Z := Y x X.
  Matrix y = Make({{1, 2, 3}, {4, 5, 6}}), x = Make({{1, 0}, {0, 1}, {2, 2}}), z;
  MatMul(x, y, z);
  EXPECT_EQ(Values(z), (Rows{{7, 8}, {16, 17}}));

  Matrix n = Make({{3, 4}, {0, -2}});
  MatNormalizeRows(n);
  EXPECT_EQ(Values(n)[1], (std::vector<long double>{0, -1}));
  EXPECT_NEAR(static_cast<double>(n.At(1, 1)), 0.6, 1e-12);
  EXPECT_NEAR(static_cast<double>(n.At(1, 2)), 0.8, 1e-12);

  // The value below the diagonal wins.
  Matrix s = Make({{1, 9}, {2, 4}});
  MatSymmetrify(s);
  EXPECT_EQ(Values(s), (Rows{{1, 2}, {2, 4}}));
}

TEST(Matrix, HaltsWithReason) {
  struct Case {
    Rows rows;
    bool normalize;
    const char* reason;
  } cases[] = {
      {{{1, 2, 3}, {4, 5, 6}}, false, "Cannot symmetrify a non-square matrx."},
      {{{1, 2}, {0, 0}}, true, "Cannot normalize a row of zeros."},
  };
  for (const auto& c : cases) {
    Matrix m = Make(c.rows);
    auto got = testutil::CaptureRun([&] { c.normalize ? MatNormalizeRows(m) : MatSymmetrify(m); });
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.out, std::string("Halting with error-code 1, because:\n") + c.reason + "\n");
  }
}

// Epsilon cases with known values. Tolerance 1e-15 for exact values: epsilon
// is a ratio of sums of a few dozen long doubles (64-bit significands,
// relative rounding about 5e-20 each, square roots of the contrasts' norms
// included); 5e-5 where the value is known to four decimals only.
TEST(GGEpsilon, KnownValues) {
  struct Case {
    const char* what;
    std::vector<int> levels, w;
    std::vector<long double> diagonal;
    double expected, tolerance;
  } cases[] = {
      {"3 levels, diag(1, 2, 3)", {3}, {1}, {1, 2, 3}, 12.0 / 13.0, 1e-15},
      {"identity (sphericity)", {3}, {1}, {1, 1, 1}, 1.0, 1e-15},
      {"factor 2 of a 2 x 3 design, diag(1..6)", {2, 3}, {0, 1}, {1, 2, 3, 4, 5, 6}, 0.9018, 5e-5},
      {"interaction of 2 x 3 under the identity", {2, 3}, {1, 1}, {1, 1, 1, 1, 1, 1}, 1.0, 1e-15},
      {"10 levels, 1 in the last cell only", {10}, {1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1.0 / 9.0, 1e-15},
  };
  for (const auto& c : cases) {
    Matrix m = Diagonal(c.diagonal);
    long double eps = 0;
    auto got = testutil::CaptureRun(
        [&] { eps = GGEpsilon(Ints(c.levels), Ints(c.w), static_cast<int>(c.levels.size()), m); });
    EXPECT_EQ(got.out, "") << c.what;  // no warning
    EXPECT_NEAR(static_cast<double>(eps), c.expected, c.tolerance) << c.what;
  }
}

TEST(GGEpsilon, ZeroMatrixWarnsAndGivesOneTenth) {
  Matrix m = Diagonal({0, 0, 0});
  long double eps = 0;
  auto got = testutil::CaptureRun([&] { eps = GGEpsilon(Ints({3}), Ints({1}), 1, m); });
  EXPECT_EQ(got.code, -1);
  EXPECT_EQ(got.out, "WARNING: GGEpsilon too small: set to .1.\n");
  EXPECT_EQ(eps, 0.1L);
}

TEST(CrossProducts, PooledCovarianceOverAllSubjects) {
  // Two groups of two subjects, two within cells. Group 1: (1, 2), (3, 6);
  // group 2: (0, 0), (2, 2). Cell means (2, 4) and (1, 1). The engine adds
  // up the scores less a constant; the covariances are the same for any
  // constant, here exactly (every value is a small binary fraction).
  const std::vector<std::vector<long double>> subjects = {{1, 2}, {3, 6}, {0, 0}, {2, 2}};
  const long double cellMeans[] = {2, 4, 1, 1};
  for (const long double shift : {0.0L, 1000.5L, -3.25L}) {
    Matrix m = Make({{0, 0}, {0, 0}});
    for (const auto& x : subjects)
      for (int i = 0; i < 2; ++i)
        for (int j = i; j < 2; ++j) m.At(j + 1, i + 1) += (x[i] - shift) * (x[j] - shift);
    LongArray means;
    LongArAlloc(means, 4);
    for (int c = 1; c <= 4; ++c) means[c] = cellMeans[c - 1] - shift;
    CrossProductsToCovariance(m, 2, 2, means);
    MatSymmetrify(m);
    // Deviations: (-1,-2), (1,2), (-1,-1), (1,1): sums 4, 6, 10; over n x g = 4.
    EXPECT_EQ(Values(m), (Rows{{1, 1.5}, {1.5, 2.5}})) << static_cast<double>(shift);
  }
}

}  // namespace
