// The Uniform, Exponential and Normal families: their closed forms, ranges,
// refusals and the normal tail areas and quantiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using namespace zarnel;

TEST(StandardFamilies, ClosedFormsAndRanges) {
  Uniform u;
  u.Initialize(0, 1);
  Uniform u2;
  u2.Initialize(2, 6);
  Exponential e;
  e.Initialize(1);
  Exponential e2;
  e2.Initialize(4);
  Normal n;
  n.Initialize(0, 1);
  Normal iq;
  iq.Initialize(100, 15);
  // A tolerance of 0 demands an exact result, as for Uniform CDF(0.25) = 0.25 or Normal
  // InverseCDF(0.5) = 0.
  struct Case { const char* what; std::function<double()> value; double expected, tol; };
  // Worked values: HighX of Exponential(1) is -ln(1e-8) ≈ 18.42, and Exponential(4) has a quarter
  // of that, ≈ 4.605. Asking InverseCDF for 0.999999995, above MaxProb, returns exactly HighX. For
  // Normal(0,1), ±5.6117 are the 1e-8 quantiles. Normal(100,15) CDF(115) is one sigma up, ≈
  // 0.8413. RawMoment(2) = sigma² + mu² = 225 + 10000 = 10225. CenMoment(0) is 1, and the odd
  // CenMoment(3) is 0.
  const Case cases[] = {
      {"Uniform CDF(0.25)", [&] { return u.CDF(0.25); }, 0.25, 0},
      {"Uniform InverseCDF(0.75)", [&] { return u.InverseCDF(0.75); }, 0.75, 0},
      {"Uniform RawMoment(2)", [&] { return u.RawMoment(2); }, 1.0 / 3, 1e-16},
      {"Uniform(2,6) PDF(3)", [&] { return u2.PDF(3); }, 0.25, 0},
      {"Uniform(2,6) PDF(7)", [&] { return u2.PDF(7); }, 0, 0},
      {"Uniform(2,6) CDF(1)", [&] { return u2.CDF(1); }, 0, 0},
      {"Uniform(2,6) CDF(9)", [&] { return u2.CDF(9); }, 1, 0},
      {"Uniform(2,6) RawMoment(1)", [&] { return u2.RawMoment(1); }, 4, 1e-15},
      {"Uniform(2,6) LowX", [&] { return u2.LowX; }, 2, 0},
      {"Uniform(2,6) HighX", [&] { return u2.HighX; }, 6, 0},
      {"Exponential CDF(1)", [&] { return e.CDF(1); }, 1 - std::exp(-1.0), 1e-15},
      {"Exponential InverseCDF(0.5)", [&] { return e.InverseCDF(0.5); }, std::log(2.0), 1e-15},
      {"Exponential PDF(0)", [&] { return e.PDF(0); }, 0, 0},
      {"Exponential PDF(1)", [&] { return e.PDF(1); }, std::exp(-1.0), 1e-15},
      {"Exponential HighX", [&] { return e.HighX; }, -std::log(1e-8), 1e-6},
      {"Exponential InverseCDF(0.999999995)", [&] { return e.InverseCDF(0.999999995); }, e.HighX, 0},
      {"Exponential LowX", [&] { return e.LowX; }, 1e-8, 0},
      {"Exponential(4) Mean", [&] { return e2.Mean(); }, 0.25, 0},
      {"Exponential(4) Variance", [&] { return e2.Variance(); }, 0.0625, 0},
      {"Exponential(4) HighX", [&] { return e2.HighX; }, -std::log(1e-8) / 4, 1e-6},
      {"Normal CDF(0)", [&] { return n.CDF(0); }, 0.5, 0},
      {"Normal CDF(1.96)", [&] { return n.CDF(1.96); }, 0.9750021, 5e-8},
      {"Normal CDF(-8)", [&] { return n.CDF(-8); }, 0, 0},
      {"Normal CDF(8)", [&] { return n.CDF(8); }, 1, 0},
      {"Normal PDF(0)", [&] { return n.PDF(0); }, 1 / std::sqrt(2 * M_PI), 1e-15},
      {"Normal PDF(9)", [&] { return n.PDF(9); }, 0, 0},
      {"Normal InverseCDF(0.5)", [&] { return n.InverseCDF(0.5); }, 0, 0},
      {"Normal InverseCDF(0.975)", [&] { return n.InverseCDF(0.975); }, 1.9604, 5e-5},
      {"Normal InverseCDF(0.025)", [&] { return n.InverseCDF(0.025); }, -1.9604, 5e-5},
      {"Normal InverseCDF(0)", [&] { return n.InverseCDF(0); }, n.InverseCDF(MinProb), 0},
      {"Normal InverseCDF(1)", [&] { return n.InverseCDF(1); }, n.InverseCDF(MaxProb), 0},
      {"Normal LowX", [&] { return n.LowX; }, -5.6117, 1e-4},
      {"Normal HighX", [&] { return n.HighX; }, 5.6117, 1e-4},
      {"Normal(100,15) CDF(115)", [&] { return iq.CDF(115); }, 0.5 * std::erfc(-1 / std::sqrt(2.0)), 1e-8},
      {"Normal(100,15) InverseCDF(0.5)", [&] { return iq.InverseCDF(0.5); }, 100, 0},
      {"Normal(100,15) Variance", [&] { return iq.Variance(); }, 225, 0},
      {"Normal(100,15) RawMoment(2)", [&] { return iq.RawMoment(2); }, 10225, 0},
      {"Normal(100,15) CenMoment(3)", [&] { return iq.CenMoment(3); }, 0, 0},
      {"Normal(100,15) CenMoment(0)", [&] { return iq.CenMoment(0); }, 1, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value(), c.expected, c.tol) << c.what;
}

// Both branches of AS 66 against the complementary error function: the
// rational approximation up to 1.28 is good to about 1.3e-8 (its error
// grows towards the switch), the continued fraction beyond to about 1e-11.
TEST(StandardFamilies, NormalTailAreasAgainstErfc) {
  // The tolerance follows the same 1.28 split as the two branches: it is looser on the rational
  // side and tighter on the continued-fraction side.
  for (double t = 0; t <= 7.0; t += 0.01) {
    const double tol = t <= 1.28 ? 2e-8 : 1e-10;
    EXPECT_NEAR(NormalUpperTail(t), 0.5 * std::erfc(t / std::sqrt(2.0)), tol) << t;
  }
  // Beyond 7 the tail area is returned as exactly 0.
  EXPECT_EQ(NormalUpperTail(7.01), 0.0);
}

// Abramowitz and Stegun 26.2.23 is good to 4.5e-4 in z.
TEST(StandardFamilies, NormalQuantilesWithinTheApproximationsBound) {
  Normal n;
  n.Initialize(0, 1);
  // The probabilities cover both deep tails (1e-6 and 1 - 1e-6) and points just either side of the
  // centre.
  for (double p : {1e-6, 0.001, 0.01, 0.1, 0.3, 0.49, 0.51, 0.8, 0.99, 0.999999}) {
    const double z = n.InverseCDF(p);
    // Invert the (accurate) CDF near z by a few Newton steps for the exact quantile.
    double exact = z;
    for (int i = 0; i < 5; ++i) {
      // Newton's step x -= (Phi(x) - p) / phi(x) uses Phi from erfc and phi the standard density;
      // starting from z, it converges to the true quantile.
      exact -= (0.5 * std::erfc(-exact / std::sqrt(2.0)) - p) / (std::exp(-exact * exact / 2) / std::sqrt(2 * M_PI));
    }
    EXPECT_NEAR(z, exact, 4.5e-4) << p;
  }
}

TEST(StandardFamilies, RefusalsAndWarnings) {
  // Each case makes one call that should warn, together with the warning code it should leave: 3
  // for bad Initialize parameters, 12 for a function that cannot be computed, and 4 for a
  // probability outside [0, 1]. A rate of 0 gets the "negative rate" text too.
  struct Case { std::function<void()> call; const char* message; std::uint8_t code; };
  Uniform u;
  u.Initialize(0, 1);
  Exponential e;
  e.Initialize(1);
  Normal n;
  n.Initialize(0, 1);
  const Case cases[] = {
      {[&] { u.Initialize(2, 2); }, "Trying to initialize Uniform distrib. with Min >= Max.", 3},
      {[&] { e.Initialize(0); }, "Trying to initialize Exponential distrib. with negative rate.", 3},
      {[&] { e.Initialize(-2); }, "Trying to initialize Exponential distrib. with negative rate.", 3},
      {[&] { n.Initialize(5, 0); }, "Trying to initialize Normal distrib. with negative/zero standard deviation.", 3},
      {[&] { EXPECT_EQ(u.RawMoment(-1), 0.0); }, "Cannot compute function RawMoment", 12},
      {[&] { EXPECT_EQ(u.ConditionalRawMoment(0, 1, -3), 0.0); }, "Cannot compute function ConditionalRawMoment", 12},
      {[&] { EXPECT_EQ(n.InverseCDF(1.5), n.InverseCDF(MaxProb)); }, "Illegal probability requested from Normal.InverseCDF", 4},
      {[&] { EXPECT_EQ(n.InverseCDF(-0.5), n.InverseCDF(MinProb)); }, "Illegal probability requested from Normal.InverseCDF", 4},
  };
  for (const Case& c : cases) {
    auto run = testutil::CaptureRun(c.call);
    // None of these warnings stops the run. The output is the MessagePrefix, then the warning
    // header, then the message indented five spaces.
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(run.out, std::string("   Warning from UZarnel1:\n     ") + c.message + "\n");
    EXPECT_EQ(LastWarning, c.code) << c.message;
  }
  // The refused objects kept their parameters.
  EXPECT_EQ(u.Name, "Uniform(0,1)");
  // The refused calls left rate 1, mu 0 and sigma 1 untouched.
  EXPECT_EQ(e.Rate, 1);
  EXPECT_EQ(n.Sigma, 1);
  EXPECT_EQ(n.Mu, 0);
}

TEST(StandardFamilies, FreeParametersRoundTrip) {
  Uniform u;
  u.Initialize(2, 6);
  ParmList list;
  list.Transformed = true;
  u.GetFreeParms(list);
  EXPECT_EQ(list.Values[1], 2);
  EXPECT_EQ(list.Values[2], 2);  // sqrt(6 - 2)
  list.Values[1] = 1;
  list.Values[2] = 3;
  // GetFreeParms leaves Index past the last slot it wrote, so Index and TypeIndex are reset to 1
  // before SetFreeParms reads the values back.
  list.Index = 1;
  list.TypeIndex = 1;
  u.SetFreeParms(list);
  EXPECT_EQ(u.Min, 1);
  EXPECT_EQ(u.Max, 10);  // 3^2 + new Min

  Normal n;
  n.Initialize(100, 15);
  ParmList fixedMu;
  // "F" fixes the first parameter, Mu, so Sigma alone sits at Values[1]; setting it to 10 leaves
  // Mu at 100.
  fixedMu.TypeCodes = "F";
  n.GetFreeParms(fixedMu);
  EXPECT_EQ(fixedMu.Values[1], 15);
  fixedMu.Values[1] = 10;
  fixedMu.Index = 1;
  fixedMu.TypeIndex = 1;
  n.SetFreeParms(fixedMu);
  EXPECT_EQ(n.Name, "Normal(100,10)");

  Exponential e;
  e.Initialize(2);
  ParmList rate;
  // With a default ParmList the rate is passed through unchanged, so 0.5 written back gives
  // Exponential(0.5).
  e.GetFreeParms(rate);
  rate.Values[1] = 0.5;
  rate.Index = 1;
  rate.TypeIndex = 1;
  e.SetFreeParms(rate);
  EXPECT_EQ(e.Name, "Exponential(0.5)");
}

}  // namespace
