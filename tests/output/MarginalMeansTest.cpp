// The marginal means of the means tables, against MarginalMean (the cell
// by cell definition) to the last bit, at every rounding boundary of a
// running sum, and beyond the stored range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/engine/Indexing.h"
#include "analysis/output/MarginalMeans.h"
#include "tests/common/TestUtil.h"
#include "tests/output/OutputFixture.h"

namespace {

using outtest::Build;
using outtest::OutputRun;
using outtest::SetCells;

TEST(MarginalMeans, EqualMarginalMeanToTheLastBit) {
  // Values whose sums round differently in another order: every mean must
  // be the very stored real that MarginalMean gives at the same levels, in
  // the order of the level combinations, lowest factor fastest.
  OutputRun run;
  Build(run, {{"A", 3}, {"B", 2}, {"C", 4}, {"D", 3}}, 2, {"X", "Y"});
  std::vector<long double> x, y;
  for (int c = 1; c <= 72; ++c) {
    x.push_back(1.0e7L + c / 3.0L);
    y.push_back((c % 5 == 0 ? -1.0L : 1.0L) * (1.0L / c) * 1.0e-3L + c * 1.0e5L);
  }
  SetCells(run, 1, x);
  SetCells(run, 2, y);
  const int n = run.m.NFactors;
  IntArray levels, order;
  ASSERT_TRUE(IntArAlloc(levels, n) && IntArAlloc(order, n));
  MarginalMeans means(run.m, run.r);
  for (int d = 1; d <= 2; ++d) {
    for (long long s = 1; s <= run.m.NSources; ++s) {
      means.Compute(s, d);
      MaskToVector(s - 1, n, levels);
      int pos = 0;
      for (int k = 1; k <= n; ++k) order[k] = 0;
      for (int k = 1; k <= n; ++k)
        if (levels[k]) order[++pos] = k;
      long long j = 0;
      bool restart = true;
      while (NextIndex(restart, n, levels, run.m.FactorLevels, order)) {
        const long double want = MarginalMean(n, levels, run.m.FactorLevels, run.r.CellMeans[static_cast<size_t>(d)]);
        ASSERT_LT(j, means.Count());
        ASSERT_EQ(static_cast<long double>(means.Values()[j]), want) << "DV " << d << " source " << s << " mean " << j;
        ++j;
      }
      ASSERT_EQ(j, means.Count());
    }
  }
}

TEST(MarginalMeans, SumsRoundLikeStoredRealsAtEveryBoundary) {
  // The two means of 2 A are each a cell at B 1 plus a cell at B 2, halved.
  // Each row is a pair of stored reals and their sum rounded to the stored
  // 40 bits (ties away from zero) from the exact sum; every row runs in
  // both means, beside another row. When the exponents differ by 13 or more
  // the double sum can round to a halfway point that the exact sum lies
  // below; an exponent difference of 12 keeps the double sum exact.
  struct Row {
    long double first, second, sum;
  };
  const long double p = 0x1p-39L;  // the stored step between 1 and 2
  const std::vector<Row> rows = {
      {1 + p, 1, 2 + 2 * p},                                  // an exact tie, away from zero
      {-1 - p, -1, -2 - 2 * p},                               // and below zero
      {1 + 3 * p, 1 + 2 * p, 2 + 6 * p},                      // same binade, a tie one binade up
      {2 - p, 0x1p-13L + 2 * p - 0x1p-52L, 2 + 0x1p-13L},     // 13 apart: the double sum a tie, the exact one below
      {-2 + p, -0x1p-13L - 2 * p + 0x1p-52L, -2 - 0x1p-13L},  // the same below zero
      {0x1p-13L + 2 * p - 0x1p-52L, 2 - p, 2 + 0x1p-13L},     // the larger one added second
      {1, 0x1p-12L * (1 + p), 1 + 0x1p-12L},                  // 12 apart, exact, rounded down
      {1, 0x1p-12L * (1 + 0x1p-28L), 1 + 0x1p-12L + p},       // 12 apart, an exact tie
      {1, 0x1p-30L, 1 + 0x1p-30L},                            // far apart
      {0, 3, 3},                                              // zeros
      {5, -5, 0},
      {0, 0, 0},
      {0x1p-127L, -0x1p-127L * (1 - p), 0},                   // below the stored range: zero
      {0x1p-127L, -0x1p-128L * 1.5L, 0},                      // 2^-129, just below it: zero
      {0x1p-127L, -0x1p-128L, 0x1p-128L},                     // its least magnitude
      {0x1p125L * 1.5L, 0x1p125L * 1.5L, 0x1p126L * 1.5L},    // near its top
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& one = rows[i];
    const Row& two = rows[(i + 3) % rows.size()];
    OutputRun run;
    Build(run, {{"A", 2}, {"B", 2}}, 0, {"X"});
    SetCells(run, 1, {one.first, two.first, one.second, two.second});  // A fastest
    MarginalMeans means(run.m, run.r);
    means.Compute(2, 1);
    ASSERT_EQ(means.Count(), 2);
    EXPECT_EQ(static_cast<long double>(means.Values()[0]), StoredReal(one.sum / 2).Value()) << "row " << i;
    EXPECT_EQ(static_cast<long double>(means.Values()[1]), StoredReal(two.sum / 2).Value())
        << "row " << (i + 3) % rows.size();
  }
}

TEST(MarginalMeans, ASumBeyondTheStoredRangeStopsTheRun) {
  // 2^127 (after rounding) is beyond the largest stored real: run-time
  // error 205, as for any stored real.
  const long double p = 0x1p-39L;
  OutputRun run;
  Build(run, {{"A", 2}, {"B", 2}}, 0, {"X"});
  SetCells(run, 1, {0x1p126L, 0x1p126L, 0x1p126L * (1 - p / 2), 0x1p126L * (1 - p / 2)});  // a tie below 2^127
  MarginalMeans means(run.m, run.r);
  const testutil::Captured c = testutil::CaptureRun([&] { means.Compute(2, 1); });
  EXPECT_GT(c.code, 0) << c.err;
  EXPECT_NE(c.err.find("run-time error 205"), std::string::npos) << c.err;
}

}  // namespace
