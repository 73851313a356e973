// The F family's reuse of what it found for a pair of degrees of freedom:
// the state after a pair comes back is the state of a fresh object.
#include <gtest/gtest.h>

#include "probability/BetaF.h"
#include "probability/SpecialFunctions.h"

namespace {

using zarnel::Beta;
using zarnel::F;

TEST(FDistribution, ReusedPairSetsTheSameStateAsAFreshObject) {
  // Back and forth between a pair and corrected ones, as the engine's tests
  // go: every field must equal that of an object initialized once.
  F f;
  for (double eps : {0.5, 0.75, 0.625}) {
    f.Initialize(6, 30);
    f.Initialize(6 * eps, 30 * eps);
  }
  f.Initialize(6, 30);
  F fresh;
  fresh.Initialize(6, 30);
  EXPECT_EQ(f.RangesComputed(), 4u);
  EXPECT_EQ(f.Name, fresh.Name);
  EXPECT_EQ(f.Family, fresh.Family);
  EXPECT_EQ(f.LowX, fresh.LowX);
  EXPECT_EQ(f.HighX, fresh.HighX);
  EXPECT_EQ(f.LnN1, fresh.LnN1);
  EXPECT_EQ(f.LnN2, fresh.LnN2);
  EXPECT_EQ(f.TailNegLnBeta, fresh.TailNegLnBeta);
  const Beta& b = f.RandBeta;
  const Beta& c = fresh.RandBeta;
  EXPECT_EQ(b.Name, "Beta(3,15)");
  EXPECT_EQ(b.Name, c.Name);
  EXPECT_EQ(b.Family, c.Family);
  EXPECT_EQ(b.LowX, c.LowX);
  EXPECT_EQ(b.HighX, c.HighX);
  EXPECT_EQ(b.A, c.A);
  EXPECT_EQ(b.B, c.B);
  EXPECT_EQ(b.LnBetaAB, c.LnBetaAB);
  EXPECT_EQ(b.SumAB, c.SumAB);
  EXPECT_EQ(b.BetaInv, c.BetaInv);
  EXPECT_EQ(b.GammaAB, c.GammaAB);
  EXPECT_EQ(f.CDF(2.5), fresh.CDF(2.5));
  f.Initialize(4.5, 22.5);  // 0.75 of the pair
  EXPECT_EQ(f.Name, "F(4.5,22.5)");
  EXPECT_EQ(f.RandBeta.Name, "Beta(2.25,11.25)");
  EXPECT_EQ(f.RangesComputed(), 4u);
}

TEST(FDistribution, FullMemoStillFindsThePairAskedForTwiceInARow) {
  // Past the memo's bound the newest pair takes its last slot: an engine
  // that initializes before every test computes a repeated pair once.
  F f;
  for (int d = 1; d <= 300; ++d) f.Initialize(1.5, d);
  EXPECT_EQ(f.RangesComputed(), 300u);
  f.Initialize(1.5, 300);
  EXPECT_EQ(f.RangesComputed(), 300u);
  f.Initialize(1.5, 299);  // pushed out by 300
  EXPECT_EQ(f.RangesComputed(), 301u);
  f.Initialize(1.5, 10);  // among the first pairs, kept
  EXPECT_EQ(f.RangesComputed(), 301u);
  F fresh;
  fresh.Initialize(1.5, 10);
  EXPECT_EQ(f.UpperTail(2.5), fresh.UpperTail(2.5));
  EXPECT_EQ(f.LowX, fresh.LowX);
  EXPECT_EQ(f.HighX, fresh.HighX);
}

TEST(IncompleteBeta, GivenConstantGivesTheSameBitsInAnyOrder) {
  // BETAI keeps nothing between calls: the same arguments give the same
  // bits whatever was asked before, and the form with -ln B(a, b) given is
  // the same function.
  const double pairs[][2] = {{15, 3}, {0.5, 7.25}, {15, 3}, {200, 1.5}, {0.5, 7.25}};
  for (const auto& p : pairs) {
    for (double x : {1e-6, 0.3, 0.5, 0.97}) {
      const double first = zarnel::BETAI(p[0], p[1], x);
      EXPECT_EQ(zarnel::BETAI(p[0], p[1], x, zarnel::NegLnBeta(p[0], p[1])), first);
      zarnel::BETAI(p[1], p[0], 1 - x);
      EXPECT_EQ(zarnel::BETAI(p[0], p[1], x), first) << p[0] << " " << p[1] << " " << x;
    }
  }
}

}  // namespace
