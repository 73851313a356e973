// The fast paths of the stored real (support/StoredReal.h), which the
// engine's inner loops lean on: rounding through a double, and the exact
// double sum of two stored reals. Both must give, bit for bit, what the
// rounding of the long double's 64-bit significand gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "support/StoredReal.h"

namespace {

// A long double from a 64-bit significand (top bit set) and an exponent.
long double Make(uint64_t mant, int exp2, bool negative) {
  mant |= uint64_t{1} << 63;
  long double x = std::ldexp(static_cast<long double>(mant), exp2 - 63);
  return negative ? -x : x;
}

TEST(StoredRealFastPath, RoundingMatchesTheExactPath) {
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<int> exps(-140, 130);
  long long checked = 0;
  for (int i = 0; i < 2000000; ++i) {
    uint64_t mant = gen();
    // Every fourth value is made near a halfway point of the stored format,
    // where double rounding could go wrong: low 24 bits around 0x800000.
    if (i % 4 == 0) mant = (mant & ~uint64_t{0xFFFFFF}) | (0x800000 + static_cast<int>(gen() % 5) - 2);
    if (i % 4 == 1) mant = (mant & ~uint64_t{0xFFFFFF}) | (0x800000 + ((gen() % 2) ? 0x400 : -0x400));
    if (i % 4 == 2) mant = (mant & ~uint64_t{0x7FF}) | (gen() % 2 ? 0x400 : 0x3FF);  // double's own ties
    const int e = i % 16 == 0 ? exps(gen) : static_cast<int>(gen() % 40) - 20;
    const long double x = Make(mant, e, gen() % 2);
    if (e >= 126) continue;  // overflow stops are tested elsewhere
    ASSERT_EQ(RoundToStored(x), RoundToStoredExact(x)) << std::hexfloat << static_cast<double>(x);
    ++checked;
  }
  EXPECT_GT(checked, 1900000);
}

TEST(StoredRealFastPath, SumsMatchTheExactPath) {
  std::mt19937_64 gen(7);
  std::uniform_int_distribution<int> gapDist(0, 30);
  for (int i = 0; i < 2000000; ++i) {
    const long double a = RoundToStoredExact(Make(gen(), static_cast<int>(gen() % 60) - 30, gen() % 2));
    const int gap = gapDist(gen);
    long double b = RoundToStoredExact(Make(gen(), std::ilogb(static_cast<double>(a)) - gap + 1 - static_cast<int>(gen() % 3), gen() % 2));
    if (i % 8 == 0) b = -a;                          // cancellation to 0
    if (i % 8 == 1) b = RoundToStoredExact(-a * 0.75L);  // heavy cancellation
    if (i % 8 == 2) b = 0;
    StoredReal s = a;
    StoredReal t = b;
    StoredReal sum = s;
    sum += t;
    ASSERT_EQ(sum.Raw(), RoundToStoredExact(a + b)) << std::hexfloat << static_cast<double>(a) << " + " << static_cast<double>(b);
    StoredReal diff = s;
    diff -= t;
    ASSERT_EQ(diff.Raw(), RoundToStoredExact(a - b)) << std::hexfloat << static_cast<double>(a) << " - " << static_cast<double>(b);
  }
}

TEST(StoredRealFastPath, ZerosAndRangeEnds) {
  StoredReal z;
  z += StoredReal(0.0L);
  EXPECT_EQ(z.Raw(), 0.0);
  EXPECT_FALSE(std::signbit(z.Raw()));
  StoredReal one = 1.0L;
  one -= StoredReal(1.0L);
  EXPECT_FALSE(std::signbit(one.Raw()));
  EXPECT_EQ(RoundToStored(0x1p-129L), 0.0);
  EXPECT_EQ(RoundToStored(-0.0L), 0.0);
  EXPECT_FALSE(std::signbit(RoundToStored(-0.0L)));
  EXPECT_EQ(RoundToStored(0x1p-128L), 0x1p-128);
  // Just under 2^-128, rounding up into the range.
  EXPECT_EQ(RoundToStored(0x1.ffffffffffp-129L), RoundToStoredExact(0x1.ffffffffffp-129L));
  EXPECT_EQ(RoundToStored(0x1.fffffffffep126L), RoundToStoredExact(0x1.fffffffffep126L));
}

}  // namespace
