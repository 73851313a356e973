// The one pass over the subjects: the cross-products added a block of
// subjects at a time, and the within-subject raw sums of squares by the
// table of every subset's cells or by SourceRawSS.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/Accumulate.h"
#include "tests/engine/EngineTestUtil.h"

namespace {

using enginetest::AccumulateOnly;
using enginetest::Analysis;
using enginetest::MakeDesign;

// Within factors of 3 and 2 levels, a between factor of 2, two DVs: the
// data text of `subjects` records (interleaved groups), each a line per
// within cell with both DVs' scores. The scores are small integers, or
// multiples of 1/1024 (exact in the stored format and in their text); the
// second DV lies near 1e6.
std::string Records(int subjects, bool integers, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> small(-20, 20);
  std::uniform_int_distribution<int> fine(0, 1 << 20);
  std::ostringstream data;
  data << " 2 6 2\n" << std::fixed;
  data.precision(10);
  for (int s = 0; s < subjects; ++s)
    for (int w = 0; w < 6; ++w) {
      if (integers)
        data << ' ' << small(gen) << ' ' << 500 + small(gen) << '\n';
      else
        data << ' ' << fine(gen) / 1024.0 << ' ' << 1e6 + fine(gen) / 1024.0 << '\n';
    }
  return data.str();
}

Analysis MixedDesign() { return Analysis{MakeDesign({3, 2, 2}, 2, 2, 2, 6, 2)}; }

// A block of subjects adds, to every element, the same products in the
// same order as adding each subject at once: 37 subjects (two full blocks
// and five waiting for the summary) give the very sums of AccumulateCrossProducts
// on each subject's deviations (6 x score - the subject's total).
TEST(Accumulate, CrossProductsByBlocksEqualThoseOfEachSubject) {
  const int subjects = 37;
  ASSERT_NE(subjects % AnovaWork::kCrossBlock, 0);
  const std::string data = Records(subjects, false, 5);
  Analysis a = MixedDesign();
  ASSERT_EQ(AccumulateOnly(a, data), subjects);
  FlushCrossProducts(a.m.NDV, a.m.NWithinCells, a.w);

  // The same scores, read back from the text, subject by subject.
  std::istringstream in(data);
  std::string header;
  std::getline(in, header);
  Matrix expected[3];
  for (int dv = 1; dv <= 2; ++dv) {
    MatAlloc(expected[dv], 6, 6);
    MatZero(expected[dv]);
  }
  LongArray x;
  LongArAlloc(x, 6);
  for (int s = 0; s < subjects; ++s) {
    double v[6][2];
    for (int w = 0; w < 6; ++w) in >> v[w][0] >> v[w][1];
    for (int dv = 1; dv <= 2; ++dv) {
      long double total = 0;
      for (int w = 0; w < 6; ++w) total += StoredReal(v[w][dv - 1]);
      for (int w = 0; w < 6; ++w)
        x[w + 1] = static_cast<double>(6 * static_cast<long double>(StoredReal(v[w][dv - 1])) - total);
      AccumulateCrossProducts(expected[dv], x);
    }
  }
  for (int dv = 1; dv <= 2; ++dv)
    for (long long i = 1; i <= 6; ++i)
      for (long long j = i; j <= 6; ++j)
        EXPECT_EQ(a.w.CovMatrix[dv].At(j, i), expected[dv].At(j, i)) << "DV " << dv << " [" << j << "][" << i << "]";
}

// The table of every subset's cells and SourceRawSS's factor-by-factor sums
// (of scores centred first) add the same numbers in different orders: they
// agree within a few roundings of the 64-bit significand (relative 1e-15,
// where a 40-bit sum would be off by 1e-12).
TEST(Accumulate, RawSumsOfSquaresByTableEqualThoseOfSourceRawSS) {
  for (const bool integers : {true, false}) {
    const std::string data = Records(10, integers, 9);
    Analysis byTable = MixedDesign(), byLattice = MixedDesign();
    byLattice.w.SubsetTableLimit = 0;
    ASSERT_EQ(AccumulateOnly(byTable, data), 10);
    ASSERT_EQ(AccumulateOnly(byLattice, data), 10);
    EXPECT_TRUE(byTable.w.SubsetTableSet);
    EXPECT_FALSE(byLattice.w.SubsetTableSet);
    const DesignModel& m = byTable.m;
    for (int dv = 1; dv <= 2; ++dv)
      for (long long t = m.NSources + 1; t <= m.NTerms; ++t) {
        const long double got = byTable.w.TermSS[dv][t], want = byLattice.w.TermSS[dv][t];
        EXPECT_LE(std::fabs(got - want), 1e-15L * std::fabs(want) + 1e-18L) << "DV " << dv << " term " << t;
      }
  }
}

}  // namespace
