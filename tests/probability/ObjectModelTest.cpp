// The object model and the Beta and F families: number texts and names,
// the warning service, dispatch by function code, the generic inverse, the
// F and Beta facts the analysis relies on, the reuse of F's practical range,
// the estimation interface and the name tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using namespace zarnel;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberTexts, NumToStrAndIntText) {
  struct Case { double x; const char* text; };
  const Case cases[] = {
      {0, "0"},           {0.5, "0.5"},          {100, "100"},        {2.25, "2.25"},
      {12, "12"},         {1000, "1000"},        {3, "3"},            {12.5, "12.5"},
      {0.00001234, "0.00001234"}, {-1.25, "-1.25"}, {0.123456, "0.1235"}, {1234.5, "1235"},
      {999.96, "1000"},   {2.5, "2.5"},          {15, "15"},          {-0.00002, "-0.00002"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumToStr(c.x), c.text) << c.x;
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-5), "-5");
  EXPECT_EQ(IntText(2147483647), "2147483647");
}

TEST(Names, OfEveryFamily) {
  Beta beta;
  beta.Initialize(0.5, 2);
  F f;
  f.Initialize(3, 12);
  F fNonInteger;
  fNonInteger.Initialize(2.5, 30);
  Uniform u;
  u.Initialize(0, 1);
  Exponential e;
  e.Initialize(1);
  Normal n1;
  n1.Initialize(0, 1);
  Normal n2;
  n2.Initialize(100, 15);
  struct Case { const GenericRV& rv; const char* name; std::uint8_t family; };
  const Case cases[] = {
      {beta, "Beta(0.5,2)", kFamBeta},       {f, "F(3,12)", kFamF},
      {fNonInteger, "F(2.5,30)", kFamF},     {u, "Uniform(0,1)", kFamUniform},
      {e, "Exponential(1)", kFamExponential}, {n1, "Normal(0,1)", kFamNormal},
      {n2, "Normal(100,15)", kFamNormal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rv.Name, c.name);
    EXPECT_EQ(c.rv.Family, c.family) << c.name;
  }
}

TEST(Construction, SetsTheExactTableAndNoFamily) {
  F f;
  EXPECT_EQ(f.Family, kFamUnspecified);
  EXPECT_TRUE(f.Continuous);
  std::string exact;
  for (bool b : f.Exact) exact += b ? '1' : '0';
  // PDF, the two density integrals, CDF.
  EXPECT_EQ(exact, "0101101000000000000000000");
  Beta beta;
  exact.clear();
  for (bool b : beta.Exact) exact += b ? '1' : '0';
  // PDF, Random, the two integrals, CDF, Mean, Variance, Skewness, Kurtosis.
  EXPECT_EQ(exact, "0111101000000011011000000");
}

TEST(Warnings, InvalidParametersKeepTheObject) {
  Beta beta;
  beta.Initialize(2, 3);
  auto run = testutil::CaptureRun([&] { beta.Initialize(0, 2); });
  EXPECT_EQ(run.out,
            "   Warning from UZarnel1:\n"
            "     Tried to initialize Beta distrib. with A or B <= 0\n"
            "   Requested values were 0 and 2\n");
  EXPECT_EQ(LastWarning, 3);
  EXPECT_EQ(beta.A, 2);
  EXPECT_EQ(beta.B, 3);
  EXPECT_EQ(beta.Name, "Beta(2,3)");

  F f;
  f.Initialize(4, 20);
  const double low = f.LowX, high = f.HighX;
  run = testutil::CaptureRun([&] { f.Initialize(0, 5); });
  EXPECT_EQ(run.out,
            "   Warning from UZarnel1:\n"
            "     Non-positive degrees of freedom in F distribution:       0.00       5.00\n");
  EXPECT_EQ(LastWarning, 3);
  EXPECT_EQ(f.dfNumer, 4);
  EXPECT_EQ(f.dfDenom, 20);
  EXPECT_EQ(f.LowX, low);
  EXPECT_EQ(f.HighX, high);
  EXPECT_EQ(f.Name, "F(4,20)");
}

TEST(Evaluate, DispatchesByFunctionCode) {
  F f;
  f.Initialize(3, 12);
  ArgArray args{};
  args[1] = 2.5;
  EXPECT_EQ(f.Evaluate(fnCDF, args), f.CDF(2.5));
  EXPECT_EQ(f.Evaluate(fnPDF, args), f.PDF(2.5));
  EXPECT_EQ(f.Evaluate(fnMinimum, args), f.LowX);
  EXPECT_EQ(f.Evaluate(fnMaximum, args), f.HighX);
  args[1] = 0.5;
  EXPECT_EQ(f.Evaluate(fnInverseCDF, args), f.InverseCDF(0.5));
}

TEST(Evaluate, CodesWithoutAnOperationWarnAndGiveZero) {
  struct Case { std::uint8_t code; const char* out; };
  const Case cases[] = {
      {fnUnspecified, "   Warning from UZarnel1:\n     Cannot compute function UNSPECIFIED\n"},
      {fnLastFunction, "   Warning from UZarnel1:\n     Cannot compute function LastFunction\n"},
  };
  F f;
  f.Initialize(3, 12);
  for (const Case& c : cases) {
    ArgArray args{};
    double v = -1;
    auto run = testutil::CaptureRun([&] { v = f.Evaluate(c.code, args); });
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(LastWarning, 12);
  }
}

TEST(GenericInverse, TargetsOutsideTheBracketGiveItsBounds) {
  F f;
  f.Initialize(5, 10);
  const double lo = 1.0, hi = 2.0, tol = (hi - lo) * InverseEps;
  EXPECT_NEAR(f.CAnyInverse(fnCDF, 0.0, lo, hi), lo, tol);
  EXPECT_NEAR(f.CAnyInverse(fnCDF, 1.0, lo, hi), hi, tol);
  // Inside the bracket the quantile is found to the tolerance.
  const double x = f.CAnyInverse(fnCDF, 0.5, 0.0, 10.0);
  EXPECT_NEAR(f.CDF(x), 0.5, 1e-6);
}

TEST(FDistribution, ClosedFormsAndPValues) {
  F f;
  f.Initialize(2, 2);
  for (double x : {0.01, 0.5, 1.0, 3.0, 42.0}) EXPECT_NEAR(f.CDF(x), x / (1 + x), 1e-7) << x;
  EXPECT_NEAR(1 - f.CDF(3), 0.25, 1e-7);
  f.Initialize(1, 1);
  EXPECT_NEAR(1 - f.CDF(1), 0.5, 1e-7);
  // The upper quantile of F(1,1) lies far beyond the search bracket.
  EXPECT_GT(f.HighX, 9999.0);
  EXPECT_LE(f.HighX, 10000.0);
  EXPECT_EQ(f.CDF(0), 0.0);
  EXPECT_EQ(f.CDF(-3), 0.0);
  EXPECT_EQ(f.CDF(kInf), 1.0);
}

// The upper tail is the incomplete beta function's own small tail, not
// 1 - CDF: far below the resolution of a double near 1 it keeps BETAI's
// relative accuracy (a few parts in 10^7). Reference values: mpmath 1.3.0,
// betainc(d2/2, d1/2, 0, d2/(d2 + d1 f), regularized), 50 digits.
TEST(FDistribution, UpperTailKeepsItsRelativeAccuracy) {
  struct Case { double d1, d2, f; long double p; };
  const Case cases[] = {
      {1, 22, 10000, 9.6024876102566809e-31L}, {1, 30, 10000, 1.9846117967270249e-39L},
      {3, 40, 500, 9.9157605754057099e-32L},   {2.5, 17.3, 2000, 9.6439109421473982e-22L},
      {10, 200, 50, 4.7661814146415867e-49L},  {1, 5, 1.5, 0.275219731973984L},
  };
  F f;
  for (const Case& c : cases) {
    f.Initialize(c.d1, c.d2);
    const long double got = f.UpperTail(c.f);
    EXPECT_LE(std::fabs(got - c.p), 1e-6L * c.p) << c.d1 << ", " << c.d2 << " at " << c.f;
    EXPECT_EQ(f.CDF(c.f), 1.0 - f.UpperTail(c.f));
  }
  EXPECT_EQ(f.UpperTail(0), 1.0);
  EXPECT_EQ(f.UpperTail(-3), 1.0);
}

// At 10^11 degrees of freedom the continued fraction does not converge (it
// warns); the distribution still stays within [0, 1].
TEST(FDistribution, HugeDegreesOfFreedomKeepTheCdfInTheUnitInterval) {
  double cdf = -1, upper = -1;
  auto run = testutil::CaptureRun([&] {
    F f;
    f.Initialize(1e11, 1e11);
    cdf = f.CDF(1);
    upper = f.UpperTail(1);
  });
  EXPECT_EQ(run.code, -1);
  EXPECT_NE(run.out.find("a or b too big, or itmax too small"), std::string::npos);
  EXPECT_GE(cdf, 0.0);
  EXPECT_LE(cdf, 1.0);
  EXPECT_GE(upper, 0.0);
  EXPECT_LE(upper, 1.0);
}

TEST(FDistribution, PracticalRangeHoldsTheTailProbabilities) {
  F f;
  f.Initialize(3, 12);
  EXPECT_GE(f.LowX, 0.0);
  EXPECT_LT(f.CDF(f.LowX), 1e-3);
  EXPECT_NEAR(f.CDF(f.HighX), MaxProb, 1e-6);
}

TEST(FDistribution, DensityAtAndBelowZero) {
  struct Case { double d1, x, pdf; };
  const Case cases[] = {{3, 0, 0}, {2, 0, 1}, {1, 0, kInf}, {1.5, 0, kInf}, {5, -1, 0}, {2, -0.5, 0}};
  for (const Case& c : cases) {
    F f;
    f.Initialize(c.d1, 7);
    EXPECT_EQ(f.PDF(c.x), c.pdf) << c.d1 << " " << c.x;
  }
  // With 2 and d2 degrees of freedom the density is (1 + 2x/d2)^-(1 + d2/2).
  F f;
  f.Initialize(2, 7);
  for (double x : {0.1, 1.0, 4.0}) EXPECT_NEAR(f.PDF(x), std::pow(1 + 2 * x / 7, -4.5), 1e-9) << x;
}

// An F that counts its CDF evaluations.
class CountingF : public F {
 public:
  double CDF(double x) override {
    ++calls;
    return F::CDF(x);
  }
  long calls = 0;
};

TEST(FDistribution, RangeOfAPairIsComputedOnceAndReused) {
  CountingF f;
  f.Initialize(3, 12);
  EXPECT_EQ(f.calls, 48);  // two bisections of 24 steps over [0, 10000]
  const double low = f.LowX, high = f.HighX;
  f.Initialize(4, 20);
  f.Initialize(3, 12);
  EXPECT_EQ(f.calls, 96);
  EXPECT_EQ(f.RangesComputed(), 2u);
  EXPECT_EQ(f.LowX, low);
  EXPECT_EQ(f.HighX, high);
  EXPECT_EQ(f.Name, "F(3,12)");
  EXPECT_EQ(f.RandBeta.Name, "Beta(1.5,6)");
  F fresh;
  fresh.Initialize(3, 12);
  EXPECT_EQ(fresh.LowX, low);
  EXPECT_EQ(fresh.HighX, high);
}

TEST(BetaDistribution, CdfAndDensityAtTheEnds) {
  Beta b;
  b.Initialize(2.5, 2.5);
  EXPECT_EQ(b.CDF(-1), 0.0);
  EXPECT_EQ(b.CDF(2), 1.0);
  EXPECT_NEAR(b.CDF(0.5), 0.5, 1e-8);
  struct Case { double a, b, x, pdf; };
  const Case cases[] = {{2, 3, 0, 0},   {1, 3, 0, 3},   {0.5, 3, 0, kInf},
                        {3, 2, 1, 0},   {3, 1, 1, 3},   {3, 0.5, 1, kInf},
                        {1, 1, 0.3, 1}, {2, 2, 0.5, 1.5}};
  for (const Case& c : cases) {
    Beta beta;
    beta.Initialize(c.a, c.b);
    const double pdf = beta.PDF(c.x);
    if (std::isinf(c.pdf)) {
      EXPECT_EQ(pdf, c.pdf) << c.a << " " << c.b << " " << c.x;
    } else {
      EXPECT_NEAR(pdf, c.pdf, 1e-9) << c.a << " " << c.b << " " << c.x;
    }
  }
  double v = -1;
  auto run = testutil::CaptureRun([&] { v = b.PDF(1.5); });
  EXPECT_EQ(run.out, "   Warning from UZarnel1:\n     Beta distribution goes from 0 to 1.\n");
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(LastWarning, 8);
}

TEST(EstimationInterface, FreeParametersRoundTrip) {
  F f;
  f.Initialize(3, 12);
  ParmList list;
  list.Transformed = true;
  list.TypeCodes = "XX";
  f.GetFreeParms(list);
  EXPECT_EQ(list.Index, 3);
  EXPECT_NEAR(list.Values[1], std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(list.Values[2], std::sqrt(11.0), 1e-15);
  // The optimiser moves the values; the df come back rounded.
  list.Values[1] = std::sqrt(3.2);
  list.Index = 1;
  list.TypeIndex = 1;
  f.SetFreeParms(list);
  EXPECT_EQ(f.dfNumer, 4);
  EXPECT_EQ(f.dfDenom, 12);

  // A fixed parameter is neither listed nor changed.
  Beta beta;
  beta.Initialize(2, 5);
  ParmList fixed;
  fixed.TypeCodes = "FX";
  beta.GetFreeParms(fixed);
  EXPECT_EQ(fixed.Index, 2);
  EXPECT_EQ(fixed.Values[1], 5);
  fixed.Values[1] = 7;
  fixed.Index = 1;
  fixed.TypeIndex = 1;
  beta.SetFreeParms(fixed);
  EXPECT_EQ(beta.A, 2);
  EXPECT_EQ(beta.B, 7);
}

TEST(NameTables, NamesFitTheirFields) {
  // The names themselves show in the objects' names (Names.OfEveryFamily).
  for (const NameEntry& e : FamilyTable) {
    EXPECT_LE(e.Name.size(), 20u);
    EXPECT_LE(e.ParamNames.size(), 70u) << e.Name;
  }
}

}  // namespace

namespace {

// A bracket narrower than the tolerance can resolve, or given high end
// first, still ends.
TEST(GenericInverse, EndsForEveryBracket) {
  zarnel::F f;
  f.Initialize(5, 10);
  const double big = 1e6;
  const double x = f.CAnyInverse(zarnel::fnCDF, 0.5, big, std::nextafter(big, 2e6));
  EXPECT_GE(x, big);
  const double saved = zarnel::InverseEps;
  zarnel::InverseEps = 0;
  EXPECT_NEAR(f.CDF(f.CAnyInverse(zarnel::fnCDF, 0.5, 0, 10)), 0.5, 1e-12);
  zarnel::InverseEps = saved;
  const double reversed = f.CAnyInverse(zarnel::fnCDF, 0.5, 10, 0);
  EXPECT_GE(reversed, 0.0);
  EXPECT_LE(reversed, 10.0);
}

}  // namespace
