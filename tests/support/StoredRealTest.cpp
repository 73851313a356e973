// The stored real keeps 40 significant bits, rounds to nearest with ties away
// from zero, and has the range 2^-128 .. just under 2^127.
#include <gtest/gtest.h>

#include <cmath>

#include "support/StoredReal.h"
#include "support/Stop.h"
#include "tests/common/TestUtil.h"

namespace {

// One row of the rounding table: a label for failure messages, the input, and the value the stored
// real must give back.
struct RoundCase {
  const char* what;
  long double in;
  long double expected;
};

TEST(StoredReal, RoundsToFortyBits) {
  const long double ulpAt1 = 0x1p-39L;  // one unit in the last place at 1.0
  const RoundCase cases[] = {
      {"zero", 0.0L, 0.0L},
      {"negative zero becomes +0", -0.0L, 0.0L},
      {"small integer exact", 1234.0L, 1234.0L},
      {"a 40-bit value is kept", 1.0L + ulpAt1, 1.0L + ulpAt1},
      {"below half an ulp rounds down", 1.0L + ulpAt1 * 0.4L, 1.0L},
      {"above half an ulp rounds up", 1.0L + ulpAt1 * 0.6L, 1.0L + ulpAt1},
      {"a tie rounds away from zero", 1.0L + ulpAt1 / 2, 1.0L + ulpAt1},
      {"a negative tie rounds away from zero", -(1.0L + ulpAt1 / 2), -(1.0L + ulpAt1)},
      {"carry into the exponent", 2.0L - ulpAt1 / 4, 2.0L},
      {"smallest magnitude kept", 0x1p-128L, 0x1p-128L},
      {"below the smallest magnitude is zero", 0x1p-129L, 0.0L},
      {"negative below the range is +0", -0x1p-129L, 0.0L},
      {"largest magnitude kept", 0x1p126L * (2.0L - 0x1p-39L), 0x1p126L * (2.0L - 0x1p-39L)},
  };
  for (const auto& c : cases) {
    // Converting back to long double reads the rounded value; for example, 1 + 0.6 ulp is more
    // than half of the 2^-39 step, so it becomes 1 + 2^-39.
    long double got = StoredReal(c.in);
    EXPECT_EQ(got, c.expected) << c.what;
    // A zero result must carry no sign bit, so both -0 and tiny negative inputs come back as +0.
    EXPECT_FALSE(std::signbit(static_cast<double>(StoredReal(c.in).Raw())) && got == 0) << c.what;
  }
}

TEST(StoredReal, OneThirdHasFortyBits) {
  long double third = StoredReal(1.0L / 3.0L);
  // 1/3 = 0.010101...b: 40 significant bits from the first 1, rounded.
  long double scaled = third * 0x1p41L;  // 2^41/3 = 733007751850.67 -> 733007751851
  EXPECT_EQ(scaled, 733007751851.0L);
  // Half an ulp at 1/3 is 2^-42, about 2.3e-13, so the stored third stays within 1e-12 of the
  // double third.
  EXPECT_NEAR(static_cast<double>(third), 1.0 / 3.0, 1e-12);
}

TEST(StoredReal, RunningSumRoundsEachAddition) {
  StoredReal s = 1.0L;
  s += 0x1p-41L;  // a quarter ulp: lost
  s += 0x1p-41L;
  // Each += rounds on its own, so each quarter-ulp step is lost. Their sum, half an ulp, would
  // instead round up as a tie.
  EXPECT_EQ(static_cast<long double>(s), 1.0L);
}

TEST(StoredReal, OverflowAndNaNStopTheRun) {
  auto over = testutil::CaptureRun([] { StoredReal r(0x1p127L); (void)r; });
  EXPECT_EQ(over.code, 205);
  EXPECT_NE(over.err.find("run-time error 205"), std::string::npos);
  // 2^127 - 2^80 lies below the limit but within half an ulp (2^87 there) of 2^127. Rounding
  // carries it to 2^127, so it still stops with code 205.
  auto roundsOver = testutil::CaptureRun([] { StoredReal r(0x1p127L - 0x1p80L); (void)r; });
  EXPECT_EQ(roundsOver.code, 205);
  auto nan = testutil::CaptureRun([] { StoredReal r(std::nanl("")); (void)r; });
  EXPECT_EQ(nan.code, 207);
}

TEST(StoredReal, FloatingPointStopsNameTheirPlace) {
  const auto overflow = [] { StoredReal r(0x1p127L); (void)r; };
  const auto invalid = [] { StoredReal r(std::nanl("")); (void)r; };
  // While a FloatStopFile or FloatStopDV lives, stop messages name its file and DV, joined by a
  // comma when nested. Leaving the scope drops that name again.
  EXPECT_EQ(testutil::CaptureRun(overflow).err, "QuorvB: floating-point overflow (run-time error 205)\n");
  {
    const FloatStopFile file("EXP1.RPT");
    EXPECT_EQ(testutil::CaptureRun(overflow).err, "QuorvB: EXP1.RPT: floating-point overflow (run-time error 205)\n");
    {
      const FloatStopDV dv("RT");
      EXPECT_EQ(testutil::CaptureRun(invalid).err,
                "QuorvB: EXP1.RPT, DV RT: invalid floating-point operation (run-time error 207)\n");
    }
    EXPECT_EQ(testutil::CaptureRun(invalid).err, "QuorvB: EXP1.RPT: invalid floating-point operation (run-time error 207)\n");
  }
  EXPECT_EQ(testutil::CaptureRun(invalid).err, "QuorvB: invalid floating-point operation (run-time error 207)\n");
}

}  // namespace
