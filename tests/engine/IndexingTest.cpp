// Cell, source and term numbering: the odometer, Mod1, the subset test,
// mask/vector conversions, marginal means and the raw sums of squares.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/engine/Indexing.h"
#include "tests/common/EngineTestUtil.h"

namespace {

using enginetest::Ints;

RealArray Reals(const std::vector<long double>& v) {
  RealArray a;
  RealArAlloc(a, static_cast<long long>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<long long>(i) + 1] = v[i];
  return a;
}

std::vector<int> AsVector(const IntArray& a, int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(a[i]);
  return v;
}

// Every combination an enumeration yields, from a fresh restart.
std::vector<std::vector<int>> Enumerate(const std::vector<int>& sizes, const std::vector<int>& order,
                                        const std::vector<int>& start) {
  const int n = static_cast<int>(sizes.size());
  IntArray s = Ints(sizes), o = Ints(order), cur = Ints(start);
  std::vector<std::vector<int>> seen;
  bool restart = true;
  while (NextIndex(restart, n, cur, s, o)) {
    seen.push_back(AsVector(cur, n));
    if (seen.size() > 100) break;
  }
  EXPECT_FALSE(restart);
  return seen;
}

TEST(Mod1, Table) {
  struct Case {
    long long a, b, expected;
  } cases[] = {{0, 3, 0}, {3, 3, 3}, {4, 3, 1}, {1, 3, 1}, {7, 2, 1}, {8, 2, 2}, {5, 1, 1}, {100001, 100000, 1}};
  for (const auto& c : cases) EXPECT_EQ(Mod1(c.a, c.b), c.expected) << c.a << " mod1 " << c.b;
}

TEST(NextIndex, Enumerations) {
  using V = std::vector<std::vector<int>>;
  // Position 1 fastest.
  EXPECT_EQ(Enumerate({2, 3}, {1, 2}, {0, 0}), (V{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}));
  // An order entry of 0 is skipped; the unlisted position keeps its value.
  EXPECT_EQ(Enumerate({2, 3}, {2, 0}, {2, 0}), (V{{2, 1}, {2, 2}, {2, 3}}));
  // The order names the fastest position first.
  EXPECT_EQ(Enumerate({2, 2}, {2, 1}, {0, 0}), (V{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  // No positions: exactly one combination.
  EXPECT_EQ(Enumerate({}, {}, {}).size(), 1u);
}

TEST(NextIndex, FalseLeavesTheLastCombination) {
  IntArray s = Ints({2, 3}), o = Ints({1, 2}), cur = Ints({0, 0});
  bool restart = true;
  while (NextIndex(restart, 2, cur, s, o)) {
  }
  EXPECT_EQ(AsVector(cur, 2), (std::vector<int>{2, 3}));
  EXPECT_FALSE(NextIndex(restart, 2, cur, s, o));
}

TEST(CellIndex, FirstPositionFastest) {
  IntArray sizes = Ints({2, 3, 4});
  EXPECT_EQ(CellIndex(3, Ints({1, 1, 1}), sizes), 1);
  EXPECT_EQ(CellIndex(3, Ints({2, 1, 1}), sizes), 2);
  EXPECT_EQ(CellIndex(3, Ints({1, 2, 1}), sizes), 3);
  EXPECT_EQ(CellIndex(3, Ints({2, 3, 4}), sizes), 24);
}

TEST(Masks, SubsetsVectorsAndSources) {
  struct Case {
    long long a, b;
    bool subset;
  } cases[] = {{0, 0, true}, {0, 5, true}, {3, 5, false}, {5, 7, true}, {7, 5, false}, {4, 4, true}};
  for (const auto& c : cases) EXPECT_EQ(IsSubset(c.a, c.b), c.subset) << c.a << " in " << c.b;

  IntArray v = Ints({9, 9, 9, 9});
  EXPECT_EQ(VectorToSource(4, Ints({0, 0, 0, 0})), 1);  // the grand mean
  for (long long mask = 0; mask < 16; ++mask) {
    MaskToVector(mask, 4, v);
    EXPECT_EQ(VectorToSource(4, v), mask + 1);
  }
  MaskToVector(5, 4, v);
  EXPECT_EQ(AsVector(v, 4), (std::vector<int>{1, 0, 1, 0}));
}

TEST(MarginalMean, HeldAndFreePositions) {
  // 2 x 3 table, position 1 fastest: cells 1..6 hold 1, 2, 3, 4, 5, 6.
  IntArray sizes = Ints({2, 3});
  RealArray data = Reals({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(MarginalMean(2, Ints({2, 3}), sizes, data), 6);    // every position held: one cell
  EXPECT_EQ(MarginalMean(2, Ints({0, 0}), sizes, data), 3.5);  // nothing held: all cells
  EXPECT_EQ(MarginalMean(2, Ints({0, 2}), sizes, data), 3.5);  // cells 3 and 4
  EXPECT_EQ(MarginalMean(2, Ints({1, 0}), sizes, data), 3);    // cells 1, 3, 5
}

// The raw sum of squares of one subset of the factors, the plain way: every
// cell of the slice added into the bin of its running combination, then the
// squared bins over the number of averaged cells.
long double PlainRawSS(const std::vector<int>& levels, long long firstSize, long long slice, long long mask,
                       const LongArray& data) {
  long long cells = 1, bins = 1;
  for (size_t i = 0; i < levels.size(); ++i) {
    cells *= levels[i];
    if ((mask >> i) & 1) bins *= levels[i];
  }
  std::vector<long double> sums(static_cast<size_t>(bins), 0.0L);
  for (long long c = 0; c < cells; ++c) {
    long long rest = c, bin = 0, radix = 1;
    for (size_t i = 0; i < levels.size(); ++i) {
      const long long level = rest % levels[i];
      rest /= levels[i];
      if ((mask >> i) & 1) {
        bin += level * radix;
        radix *= levels[i];
      }
    }
    sums[static_cast<size_t>(bin)] += data[slice + firstSize * c];
  }
  long double total = 0;
  for (long double b : sums) total += b * b;
  return total / static_cast<long double>(cells / bins);
}

// SourceRawSS forms the marginal sums factor by factor, in long double; the
// plain way groups the same additions differently. On small integers every
// sum is exact, so both agree to the last bit; on general reals to a few
// roundings of the 64-bit significand (relative 1e-16 is far above the
// units of 5e-20 that a few dozen roundings make).
TEST(SourceRawSS, EverySubsetOfEverySlice) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> small(-50, 50);
  std::uniform_real_distribution<double> u(-1000, 1000);
  struct Design {
    std::vector<int> levels;
    int firstSize;
  } designs[] = {{{2, 3}, 1}, {{2, 3, 2}, 1}, {{3, 2, 4}, 3}, {{2, 2, 2, 2, 2}, 2}, {{5}, 4}, {{}, 3}};
  for (const bool integers : {true, false})
    for (const auto& d : designs) {
      const int nBits = static_cast<int>(d.levels.size());
      long long cells = d.firstSize;
      for (int l : d.levels) cells *= l;
      LongArray data;
      LongArAlloc(data, cells);
      for (long long c = 1; c <= cells; ++c) data[c] = integers ? small(gen) : u(gen) / 7.0L;
      IntArray levels = Ints(d.levels);
      const long long count = 1LL << nBits;
      LongArray out;
      LongArAlloc(out, count);
      RawSSScratch scratch;
      for (int slice = 1; slice <= d.firstSize; ++slice) {
        SourceRawSS(nBits, slice, d.firstSize, count, levels, data, out, scratch);
        for (long long j = 1; j <= count; ++j) {
          const long double want = PlainRawSS(d.levels, d.firstSize, slice, j - 1, data);
          if (integers)
            EXPECT_EQ(out[j], want) << "slice " << slice << " subset " << j - 1;
          else
            EXPECT_LE(std::fabs(out[j] - want), std::fabs(want) * 1e-16L) << "slice " << slice << " subset " << j - 1;
        }
      }
    }
}

TEST(SourceRawSS, EmptyMaskOfAZeroSumSliceIsZero) {
  // Slice 2 of a (2 x 3) table: cells 2, 4, 6 hold 1, -3, 2.
  LongArray data;
  LongArAlloc(data, 6);
  const long double values[] = {9, 1, 9, -3, 9, 2};
  for (int c = 1; c <= 6; ++c) data[c] = values[c - 1];
  IntArray levels = Ints({3});
  LongArray out;
  LongArAlloc(out, 2);
  RawSSScratch scratch;
  SourceRawSS(1, 2, 2, 2, levels, data, out, scratch);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 1 + 9 + 4);
}

}  // namespace

namespace {

// SourceEffectSS: each subset's effects squared, never a difference of raw
// sums of squares. The worked example's cell means (factor 1 of 2 levels
// fastest, factor 2 of 2 levels), as sums of squares counted once per cell:
// 4 x 4.25^2, 6.25, 6.25, 0.25. The same table with 10^12 added to the
// cells of the second level of factor 2 keeps the small effects to the
// last bit (and the interaction of a three-level factor that has none
// stays 0); the large ones to the long double's precision.
TEST(SourceEffectSS, EffectsOfEverySubsetWithoutCancellation) {
  struct Case {
    std::vector<int> levels;
    std::vector<long double> cells, want;
  };
  const Case cases[] = {
      {{2, 2}, {1.5, 4.5, 4.5, 6.5}, {72.25, 6.25, 6.25, 0.25}},
      {{2, 2}, {1.5, 4.5, 1e12L + 4.5, 1e12L + 6.5}, {4 * (0.5e12L + 4.25) * (0.5e12L + 4.25), 6.25, 4 * (0.5e12L + 1.25) * (0.5e12L + 1.25), 0.25}},
      {{3, 2}, {1, 2, 6, 1e12L + 1, 1e12L + 2, 1e12L + 6}, {6 * (0.5e12L + 3) * (0.5e12L + 3), 28, 1.5e24L, 0}},
  };
  for (const Case& c : cases) {
    const IntArray levels = Ints(c.levels);
    LongArray data, out;
    LongArAlloc(data, static_cast<long long>(c.cells.size()));
    LongArAlloc(out, 4);
    for (size_t i = 0; i < c.cells.size(); ++i) data[static_cast<long long>(i) + 1] = c.cells[i];
    RawSSScratch scratch;
    SourceEffectSS(2, 4, levels, data, out, scratch);
    for (long long s = 1; s <= 4; ++s) {
      const long double want = c.want[static_cast<size_t>(s - 1)];
      EXPECT_LE(std::fabs(out[s] - want), 1e-18L * want) << s;
    }
  }
}

}  // namespace
