// The matrix unit and the Greenhouse-Geisser epsilon.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

using enginetest::DirectEpsilon;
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

// The epsilon of a covariance matrix by the transformation: M := H M H'
// once, then the source's diagonal block.
long double TransformedEpsilon(const std::vector<int>& levels, const std::vector<int>& w, Matrix m) {
  const IntArray lv = Ints(levels);
  const int n = static_cast<int>(levels.size());
  TransformCovariance(lv, n, m);
  return EpsilonOfTransformed(lv, Ints(w), n, m);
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
    long double eps = 0;
    auto got = testutil::CaptureRun([&] { eps = TransformedEpsilon(c.levels, c.w, Diagonal(c.diagonal)); });
    EXPECT_EQ(got.out, "") << c.what;  // no warning
    EXPECT_NEAR(static_cast<double>(eps), c.expected, c.tolerance) << c.what;
  }
}

TEST(GGEpsilon, ZeroMatrixWarnsAndGivesOneTenth) {
  long double eps = 0;
  auto got = testutil::CaptureRun([&] { eps = TransformedEpsilon({3}, {1}, Diagonal({0, 0, 0})); });
  EXPECT_EQ(got.code, -1);
  EXPECT_EQ(got.out, "WARNING: GGEpsilon too small: set to .1.\n");
  EXPECT_EQ(eps, 0.1L);
}

// The transformation against A x M x A' multiplied out, for every source of
// designs of one to four within factors of 2 to 5 levels (fixed ones and
// random ones of up to 150 cells), on random covariance matrices B B' (B
// with normal entries, plus a common part 1000 in every element, which
// every contrast removes): 1e-12 relative. Both forms work in long double;
// each element of S is a sum of cells^2 products, so they differ by some
// 1e-17 of epsilon.
TEST(GGEpsilon, TransformationEqualsDirectProductOnRandomCovariances) {
  std::mt19937_64 gen(17);
  std::normal_distribution<double> normal;
  std::vector<std::vector<int>> designs = {{2},       {3},          {5},          {2, 3},      {5, 4},
                                           {3, 3, 2}, {2, 5, 3},    {2, 2, 2, 2}, {3, 2, 4, 2}, {5, 2, 2, 3},
                                           {4, 5, 3, 2}};
  std::uniform_int_distribution<int> nFactors(1, 4), nLevels(2, 5);
  while (designs.size() < 25) {
    std::vector<int> d(static_cast<size_t>(nFactors(gen)));
    long long cells = 1;
    for (int& l : d) cells *= (l = nLevels(gen));
    if (cells <= 150) designs.push_back(d);
  }
  int compared = 0;
  for (const auto& levels : designs) {
    long long cells = 1;
    for (int l : levels) cells *= l;
    std::vector<std::vector<long double>> b(cells, std::vector<long double>(cells));
    for (auto& row : b)
      for (auto& v : row) v = normal(gen);
    Matrix m;
    MatAlloc(m, cells, cells);
    for (long long i = 0; i < cells; ++i)
      for (long long j = 0; j < cells; ++j) {
        long double sum = 1000.0L;
        for (long long t = 0; t < cells; ++t) sum += b[i][t] * b[j][t];
        m.At(i + 1, j + 1) = sum;
      }
    const IntArray lv = Ints(levels);
    const int n = static_cast<int>(levels.size());
    Matrix t;
    MatAlloc(t, cells, cells);
    for (long long i = 1; i <= cells; ++i)
      for (long long j = 1; j <= cells; ++j) t.At(i, j) = m.At(i, j);
    TransformCovariance(lv, n, t);
    for (unsigned mask = 1; mask < (1u << n); ++mask) {
      std::vector<int> w(levels.size());
      for (size_t f = 0; f < w.size(); ++f) w[f] = (mask >> f) & 1;
      long double got = 0;
      auto run = testutil::CaptureRun([&] { got = EpsilonOfTransformed(lv, Ints(w), n, t); });
      const long double want = DirectEpsilon(levels, mask, m);
      ASSERT_GT(want, 0.1L);  // no floor: the values themselves are compared
      EXPECT_EQ(run.out, "");
      EXPECT_LE(std::fabs(got - want), 1e-12L * want)
          << "levels " << ::testing::PrintToString(levels) << " mask " << mask << ": " << static_cast<double>(got)
          << " against " << static_cast<double>(want);
      ++compared;
    }
  }
  EXPECT_GE(compared, 100);
}

}  // namespace
