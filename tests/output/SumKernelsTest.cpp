// The means tables' running sums: every way of running the loop gives the
// very stored reals that one StoredReal += after another gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/output/SumKernels.h"
#include "tests/common/TestUtil.h"

namespace {

const SumKernel kKernels[] = {SumKernel::Best, SumKernel::Scalar, SumKernel::Pairs, SumKernel::Quads, SumKernel::Octets};

// The expected sums, one += at a time in the documented order.
std::vector<StoredReal> Reference(const std::vector<StoredReal>& cells, const std::vector<int32_t>& offsets,
                                  const std::vector<int32_t>& bases, long long from, std::vector<StoredReal> sums) {
  for (size_t q = static_cast<size_t>(from); q < bases.size(); ++q)
    for (size_t j = 0; j < offsets.size(); ++j) sums[j] += cells[static_cast<size_t>(bases[q] + offsets[j])];
  return sums;
}

// Cell values that reach the tests' every branch: ties at 40 bits, sums
// exact and inexact in a double, cancellations to zero, zeros, and
// magnitudes at both ends of the stored range.
StoredReal Awkward(std::mt19937_64& rng) {
  const long double p = 0x1p-39L;
  const uint64_t pick = rng() % 10;
  const long double sign = rng() % 2 ? -1.0L : 1.0L;
  switch (pick) {
    case 0: return StoredReal(0.0L);
    case 1: return StoredReal(sign * (1 + p * static_cast<long double>(rng() % 4)));
    case 2: return StoredReal(sign * std::ldexp(1.0L + p, -static_cast<int>(rng() % 30)));
    case 3: return StoredReal(sign * 0x1p-127L * (1 + static_cast<long double>(rng() % 3) / 4));
    case 4: return StoredReal(sign * 0x1p123L * (1 + static_cast<long double>(rng() % 3) / 4));
    default:
      return StoredReal(sign * std::ldexp(static_cast<long double>(rng() >> 24), static_cast<int>(rng() % 40) - 60));
  }
}

TEST(SumKernels, EveryKernelGivesTheSumsOfOneAdditionAfterAnother) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 400; ++round) {
    // a table of 2 x 3 x 2 x 5 cells; the means of some factors, blocks of
    // the others, any layout of offsets and bases within the table
    const long long nCells = 60;
    std::vector<StoredReal> cells;
    for (long long c = 0; c < nCells; ++c) cells.push_back(Awkward(rng));
    const size_t nMeans = 1 + rng() % 19;  // octets, quads, pairs and the rest
    std::vector<int32_t> offsets, bases;
    for (size_t j = 0; j < nMeans; ++j) offsets.push_back(static_cast<int32_t>(rng() % 30));
    for (size_t q = 0; q < 1 + rng() % 9; ++q) bases.push_back(static_cast<int32_t>(rng() % 30));
    const long long from = static_cast<long long>(rng() % bases.size());
    std::vector<StoredReal> start;
    for (size_t j = 0; j < nMeans; ++j) start.push_back(Awkward(rng));
    const std::vector<StoredReal> want = Reference(cells, offsets, bases, from, start);
    for (SumKernel kernel : kKernels) {
      if (!SumKernelAvailable(kernel)) continue;
      std::vector<StoredReal> sums = start;
      AddCellsToSums(cells.data(), offsets.data(), static_cast<long long>(nMeans), bases.data(), from,
                     static_cast<long long>(bases.size()), sums.data(), kernel);
      for (size_t j = 0; j < nMeans; ++j)
        ASSERT_EQ(sums[j].Raw(), want[j].Raw()) << "round " << round << " kernel " << static_cast<int>(kernel)
                                                << " sum " << j;
    }
  }
}

TEST(SumKernels, SumsRoundLikeStoredRealsAtEveryBoundary) {
  // A running sum and an addend, and their sum rounded to the stored 40 bits
  // (ties away from zero) from the exact sum. Every row runs in each lane of
  // eight sums advanced together, beside the other rows.
  struct Row {
    long double sum, addend, want;
  };
  const long double p = 0x1p-39L;  // the stored step between 1 and 2
  const std::vector<Row> rows = {
      {1 + p, 1, 2 + 2 * p},                                 // an exact tie, away from zero
      {-1 - p, -1, -2 - 2 * p},                              // and below zero
      {1 + 3 * p, 1 + 2 * p, 2 + 6 * p},                     // same binade, a tie one binade up
      {2 - p, 0x1p-13L + 2 * p - 0x1p-52L, 2 + 0x1p-13L},    // 13 apart: the double sum is a tie, the exact one below
      {-2 + p, -0x1p-13L - 2 * p + 0x1p-52L, -2 - 0x1p-13L},
      {0x1p-13L + 2 * p - 0x1p-52L, 2 - p, 2 + 0x1p-13L},    // the larger one added second
      {1, 0x1p-12L * (1 + p), 1 + 0x1p-12L},                 // 12 apart, exact, rounded down
      {1, 0x1p-12L * (1 + 0x1p-28L), 1 + 0x1p-12L + p},      // 12 apart, an exact tie
      {1, 0x1p-30L, 1 + 0x1p-30L},                           // far apart
      {0, 3, 3},                                             // zeros
      {5, -5, 0},
      {0, 0, 0},
      {0x1p-127L, -0x1p-127L * (1 - p), 0},                  // below the stored range: zero
      {0x1p-127L, -0x1p-128L, 0x1p-128L},                    // its least magnitude
      {0x1p125L * 1.5L, 0x1p125L * 1.5L, 0x1p126L * 1.5L},   // near its top
  };
  // Each row alone in all eight lanes (a kernel may leave a whole group of
  // sums to the long double path when one of them needs it), then every
  // run of eight rows side by side.
  std::vector<std::vector<size_t>> groups;
  for (size_t r = 0; r < rows.size(); ++r) groups.push_back(std::vector<size_t>(8, r));
  for (size_t first = 0; first < rows.size(); ++first) {
    groups.emplace_back();
    for (size_t k = 0; k < 8; ++k) groups.back().push_back((first + k) % rows.size());
  }
  for (const std::vector<size_t>& group : groups) {
    std::vector<StoredReal> cells, start;
    std::vector<int32_t> offsets;
    for (size_t k = 0; k < 8; ++k) {
      start.push_back(StoredReal(rows[group[k]].sum));
      cells.push_back(StoredReal(rows[group[k]].addend));
      offsets.push_back(static_cast<int32_t>(k));
    }
    const std::vector<int32_t> bases = {0};
    for (SumKernel kernel : kKernels) {
      if (!SumKernelAvailable(kernel)) continue;
      std::vector<StoredReal> sums = start;
      AddCellsToSums(cells.data(), offsets.data(), 8, bases.data(), 0, 1, sums.data(), kernel);
      for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(sums[k].Raw(), StoredReal(rows[group[k]].want).Raw())
            << "row " << group[k] << " kernel " << static_cast<int>(kernel);
    }
  }
}

TEST(SumKernels, ASumBeyondTheStoredRangeStopsTheRunInEveryKernel) {
  const long double p = 0x1p-39L;
  const std::vector<StoredReal> cells = {StoredReal(0x1p126L), StoredReal(0x1p126L * (1 - p / 2))};
  // Eight sums, so that no kernel leaves one to the scalar loop: each is
  // 2^126 + 2^126 x (1 - 2^-40), a tie that rounds up to 2^127.
  const std::vector<int32_t> offsets = {0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<int32_t> bases = {0, 1};
  for (SumKernel kernel : kKernels) {
    if (!SumKernelAvailable(kernel)) continue;
    std::vector<StoredReal> sums(8);
    const testutil::Captured c = testutil::CaptureRun(
        [&] { AddCellsToSums(cells.data(), offsets.data(), 8, bases.data(), 0, 2, sums.data(), kernel); });
    EXPECT_NE(c.err.find("run-time error 205"), std::string::npos) << static_cast<int>(kernel) << c.err;
  }
}

}  // namespace
