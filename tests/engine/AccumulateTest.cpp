// The one pass over the subjects: the sums of the epsilons, and the
// within-subject raw sums of squares by the table of every subset's cells
// or by SourceRawSS.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/Accumulate.h"
#include "analysis/engine/Epsilon.h"
#include "tests/common/EngineTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

using enginetest::AccumulateOnly;
using enginetest::DirectEpsilon;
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

// The epsilon sums of the pass (each subject's transformed vector, centred
// on its group's running mean) against the reference: the pooled
// within-group covariance matrix of all within cells formed in two passes
// (group means first, then the centred products) and A x M x A' multiplied
// out, for every source with more than one degree of freedom, DV and
// design: 1e-12 relative. The scores lie near 0 and near 1e6 (a level the
// contrasts remove; the reference centres first, so it loses nothing
// either).
TEST(Accumulate, EpsilonSumsGiveTheEpsilonOfThePooledCovariance) {
  struct Design {
    std::vector<int> within;
    int groups;
  } designs[] = {{{3}, 1}, {{3, 2}, 2}, {{4, 3}, 3}, {{2, 3, 3}, 2}, {{5, 2, 4}, 1}, {{3, 3, 2, 2}, 2}};
  std::mt19937 gen(29);
  std::uniform_int_distribution<int> fine(0, 1 << 20);
  for (const auto& d : designs) {
    long long cells = 1;
    for (int l : d.within) cells *= l;
    const int nDV = 2;
    const int perGroup = static_cast<int>(cells) + 4;
    std::vector<int> levels = d.within;
    if (d.groups > 1) levels.push_back(d.groups);
    const int nWithin = static_cast<int>(d.within.size());
    // Subject s (0-based) is in group s mod groups + 1; its score of DV dv
    // in within cell w is x[s][w][dv], a multiple of 1/1024.
    std::vector<std::vector<std::array<double, 2>>> x(static_cast<size_t>(perGroup * d.groups),
                                                      std::vector<std::array<double, 2>>(cells));
    std::ostringstream data;
    data << ' ' << d.groups << ' ' << cells << ' ' << nDV << '\n' << std::fixed;
    data.precision(10);
    for (auto& subject : x)
      for (auto& cell : subject) {
        cell = {fine(gen) / 1024.0, 1e6 + fine(gen) / 1024.0};
        data << ' ' << cell[0] << ' ' << cell[1] << '\n';
      }
    Analysis a{MakeDesign(levels, nWithin, nDV, d.groups, static_cast<int>(cells), nDV)};
    ASSERT_EQ(AccumulateOnly(a, data.str()), static_cast<long long>(x.size()));
    FlushEpsilonSums(a.w.Epsilon);

    for (int dv = 1; dv <= nDV; ++dv) {
      std::vector<std::vector<long double>> means(d.groups, std::vector<long double>(cells, 0.0L));
      for (size_t s = 0; s < x.size(); ++s)
        for (long long w = 0; w < cells; ++w) means[s % d.groups][w] += x[s][w][dv - 1] / perGroup;
      Matrix m;
      MatAlloc(m, cells, cells);
      for (size_t s = 0; s < x.size(); ++s)
        for (long long i = 0; i < cells; ++i)
          for (long long j = 0; j < cells; ++j)
            m.At(i + 1, j + 1) += (x[s][i][dv - 1] - means[s % d.groups][i]) * (x[s][j][dv - 1] - means[s % d.groups][j]);
      for (unsigned mask = 1; mask < (1u << nWithin); ++mask) {
        long long k = 1;
        for (int f = 0; f < nWithin; ++f)
          if ((mask >> f) & 1) k *= d.within[f] - 1;
        if (k < 2) continue;
        const long double want = DirectEpsilon(d.within, mask, m);
        ASSERT_GT(want, 0.1L);
        long double got = 0;
        testutil::CaptureRun([&] { got = SourceEpsilonOf(a.w.Epsilon, dv, mask); });
        EXPECT_LE(std::fabs(got - want), 1e-12L * want)
            << ::testing::PrintToString(d.within) << " groups " << d.groups << " DV " << dv << " mask " << mask
            << ": " << static_cast<double>(got) << " against " << static_cast<double>(want);
      }
    }
  }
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
