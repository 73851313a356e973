// LnGamma, BETACF, BETAI and PowerOf: identities, exact values at the ends,
// the guarded power, and the console messages of each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using zarnel::BETAI;

// Gamma(1) = Gamma(2) = 1, so both logs are 0, and Gamma(0.5) = sqrt(pi); the 1e-10 tolerance is
// about the accuracy of the Lanczos series.
TEST(LnGamma, KnownValues) {
  EXPECT_NEAR(zarnel::LnGamma(1.0), 0.0, 1e-10);
  EXPECT_NEAR(zarnel::LnGamma(2.0), 0.0, 1e-10);
  EXPECT_NEAR(zarnel::LnGamma(0.5), std::log(std::sqrt(M_PI)), 1e-10);
}

// I_x(a, b) + I_{1-x}(b, a) = 1. Each row is tried at x and at the switch
// point (a + 1) / (a + b + 2), where the strict test sends x to the
// complement branch and 1 - x to the direct one.
TEST(Betai, ReflectionOnBothSidesOfTheSwitch) {
  struct Case { double a, b, x; };
  const Case cases[] = {{0.5, 0.5, 0.2}, {2, 3, 0.1}, {2, 3, 0.9}, {10, 1.5, 0.7},
                        {50, 200, 0.2}, {3.7, 0.5, 0.95}, {1, 1, 0.3}};
  for (const Case& c : cases) {
    // For example, a = 2 and b = 3 give the switch point 3 / 7 ≈ 0.4286.
    for (double x : {c.x, (c.a + 1) / (c.a + c.b + 2)}) {
      EXPECT_NEAR(BETAI(c.a, c.b, x) + BETAI(c.b, c.a, 1 - x), 1.0, 2e-7)
          << "a=" << c.a << " b=" << c.b << " x=" << x;
    }
  }
}

TEST(Betai, ExactAtTheEndsAndSimpleShapes) {
  // The end points must come out exactly 0 and 1, not merely near them, for a small, a unit and a
  // very large a.
  for (double a : {0.5, 1.0, 7.0, 300.0}) {
    EXPECT_EQ(BETAI(a, 2.5, 0.0), 0.0) << a;
    EXPECT_EQ(BETAI(a, 2.5, 1.0), 1.0) << a;
  }
  // With a = b = 1 the density is 1 on [0, 1], so I_x(1, 1) = x; the arcsine-shaped Beta(0.5, 0.5)
  // is symmetric about 0.5, so its CDF there is 0.5.
  for (double x : {0.001, 0.25, 0.5, 0.75, 0.999}) EXPECT_NEAR(BETAI(1, 1, x), x, 1e-9) << x;
  EXPECT_NEAR(BETAI(0.5, 0.5, 0.5), 0.5, 1e-8);
}

TEST(Betai, OutsideTheUnitIntervalPausesThenGivesTheBound) {
  double below = -1, above = -1;
  auto run = testutil::CaptureRun([&] {
    below = BETAI(2, 3, -0.1);
    above = BETAI(2, 3, 1.5);
  });
  // A code of -1 means the calls returned and the run went on; each out-of-range x prints one
  // pause line and is clamped to the nearer bound.
  EXPECT_EQ(run.code, -1);
  EXPECT_EQ(run.out, "pause in routine BETAI\npause in routine BETAI\n");
  EXPECT_EQ(below, 0.0);
  EXPECT_EQ(above, 1.0);
}

TEST(Betai, NaNArgumentIsRunTimeError207) {
  auto run = testutil::CaptureRun([] { BETAI(2, 3, std::numeric_limits<double>::quiet_NaN()); });
  // Unlike the clamped cases above, a NaN x ends the run with code 207 and names that run-time
  // error on the error stream.
  EXPECT_EQ(run.code, 207);
  EXPECT_NE(run.err.find("(run-time error 207)"), std::string::npos) << run.err;
}

TEST(Betacf, NonConvergenceReportsTwoLinesAndReturnsTheEstimate) {
  double result = -1;
  // At a = b = 1e8 the continued fraction does not converge, so BETACF prints its three arguments
  // in fixed scientific format plus a second line, yet still returns a finite estimate.
  auto run = testutil::CaptureRun([&] { result = BETAI(1e8, 1e8, 0.5); });
  EXPECT_EQ(run.code, -1);
  EXPECT_EQ(run.out,
            "Problem in BETACF with a, b, x =  1.00000000000000E+0008  1.00000000000000E+0008 "
            " 5.00000000000000E-0001\n"
            "a or b too big, or itmax too small\n");
  EXPECT_TRUE(std::isfinite(result));
}

TEST(PowerOf, Values) {
  struct Case { long double base, power, expected; };
  // Zero to the power 0 gives 1, and zero to any other power gives 0, even a negative one. A
  // negative base with an integer power keeps the sign its parity gives: (-2)^3 = -8, (-2)^2 = 4,
  // (-2)^-1 = -0.5.
  const Case cases[] = {
      {0, 0, 1}, {5, 0, 1}, {0, -2, 0}, {0, 3, 0}, {-2, 3, -8}, {-2, 2, 4},
      {-2, -1, -0.5}, {2, 0.5, std::sqrt(2.0L)}, {9, -0.5, 1.0L / 3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(zarnel::PowerOf(c.base, c.power)), static_cast<double>(c.expected), 1e-15)
        << c.base << "^" << c.power;
  }
  // 2^16383 is just inside the range of the extended real.
  EXPECT_NEAR(static_cast<double>(std::log2(zarnel::PowerOf(2, 16383))), 16383.0, 1e-9);
}

TEST(PowerOf, StopsWithTheirMessages) {
  struct Case { long double base, power; const char* out; };
  // Each case stops the run with exit code 1 and prints its message. The cube-root case is refused
  // even though a real root exists, because the power is not an integer.
  const Case cases[] = {
      {10, 4932, "Overflow in PowerOf expression\n"},
      {0.1L, -4932, "Overflow in PowerOf expression\n"},
      {-8, 1.0L / 3,
       "Invalid PowerOf expression: Base, Power = -8.00000000000000E+0000  3.33333333333333E-0001\n"},
  };
  for (const Case& c : cases) {
    auto run = testutil::CaptureRun([&] { zarnel::PowerOf(c.base, c.power); });
    EXPECT_EQ(run.code, 1) << c.base << "^" << c.power;
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
