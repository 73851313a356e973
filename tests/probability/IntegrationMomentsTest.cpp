// The Romberg integrator and the generic moments, integrals and summaries
// built on it, with their caches and warnings.
//
// Moments by integration run over the practical range only (tails of 1e-8
// cut off) with a relative tolerance of 1e-5, so they are compared with the
// closed forms to 1e-4 relative: the integrator's tolerance with a margin
// for the cut tails of x^4. The F density is steep near 0 and long-tailed;
// there the extrapolation's error estimate is optimistic (the total mass of
// F(5,20) comes out 1 + 7e-5), so F's moments are compared to 1e-3.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "probability/UFuncObj.h"
#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using namespace zarnel;

class Counted : public FuncObj {
 public:
  explicit Counted(std::function<double(double)> f) : f_(std::move(f)) {}
  double Value(double x) override {
    ++calls;
    return f_(x);
  }
  long calls = 0;

 private:
  std::function<double(double)> f_;
};

TEST(Romberg, PolynomialConvergesAtStageFive) {
  Counted square([](double x) { return x * x; });
  double result = 0;
  EXPECT_TRUE(Romberg(0, 1, 1e-5, result, square));
  EXPECT_NEAR(result, 1.0 / 3, 1e-15);
  EXPECT_EQ(square.calls, 17);  // 2 + 1 + 2 + 4 + 8

  Counted any([](double x) { return std::exp(x); });
  EXPECT_TRUE(Romberg(2, 2, 1e-5, result, any));
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(any.calls, 17);
}

TEST(Romberg, StepFunctionExhaustsTheStages) {
  // A jump at an irrational point inside [0, 1]: the trapezoid error does
  // not follow a power series in h, so the extrapolation never settles.
  const double jump = 1 / std::sqrt(2.0);
  Counted step([jump](double x) { return x < jump ? 0.0 : 1.0; });
  double result = 0;
  EXPECT_FALSE(Romberg(0, 1, 1e-12, result, step));
  EXPECT_EQ(step.calls, 2 + (1L << 19) - 1);
  EXPECT_NEAR(result, 1 - jump, 1e-4);
}

TEST(Romberg, ZeroDivisorsHalt) {
  Counted f([](double) { return 1.0; });
  double s = 0;
  std::int32_t points = 0;
  auto run = testutil::CaptureRun([&] { Trapzd(f, 0, 1, s, 2, points); });
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "Halting in UFuncObj because: \n  Divided by zero in Trapzd.\n");
  PolIntPoints xa{1, 1, 2}, ya{1, 2, 3};
  double y, dy;
  run = testutil::CaptureRun([&] { PolInt(xa, ya, 3, 0, y, dy); });
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "Halting in UFuncObj because: \n  Divided by zero in PolInt.\n");
}

// Moments against closed forms, through the families' own slots and through
// the generic chain (GenericRV:: calls skip a family's override).
TEST(Moments, AgainstClosedForms) {
  Uniform u;
  u.Initialize(0, 1);
  Exponential e;
  e.Initialize(1);
  Normal n;
  n.Initialize(0, 1);
  Beta b;
  b.Initialize(2, 3);
  F f;
  f.Initialize(5, 20);
  struct Case { const char* what; std::function<double()> value; double expected, relTol; };
  const Case cases[] = {
      {"Uniform RawMoment(2) own", [&] { return u.RawMoment(2); }, 1.0 / 3, 1e-15},
      {"Uniform RawMoment(2) generic", [&] { return u.GenericRV::RawMoment(2); }, 1.0 / 3, 1e-6},
      {"Uniform(0,1) RawMoment(0)", [&] { return u.RawMoment(0); }, 1, 1e-15},
      {"Exponential Mean generic", [&] { return e.GenericRV::Mean(); }, 1, 1e-4},
      {"Exponential Variance generic", [&] { return e.GenericRV::Variance(); }, 1, 1e-4},
      {"Exponential Skewness generic", [&] { return e.GenericRV::Skewness(); }, 2, 1e-4},
      {"Normal CenMoment(4) own", [&] { return n.CenMoment(4); }, 3, 1e-15},
      {"Normal CenMoment(4) generic", [&] { return n.GenericRV::CenMoment(4); }, 3, 1e-4},
      {"Normal CenMoment(6)", [&] { return n.CenMoment(6); }, 15, 1e-3},
      {"Normal RawMoment(3)", [&] { return n.RawMoment(3); }, 0, 1e-9},
      {"Normal Kurtosis generic", [&] { return n.GenericRV::Kurtosis(); }, 3, 1e-4},
      {"Beta Mean generic", [&] { return b.GenericRV::Mean(); }, 0.4, 1e-4},
      {"Beta Variance generic", [&] { return b.GenericRV::Variance(); }, b.Variance(), 1e-4},
      {"Beta Skewness generic", [&] { return b.GenericRV::Skewness(); }, b.Skewness(), 1e-4},
      {"Beta Kurtosis generic", [&] { return b.GenericRV::Kurtosis(); }, b.Kurtosis(), 1e-4},
      {"F Mean", [&] { return f.Mean(); }, 20.0 / 18, 1e-3},
      {"F Variance", [&] { return f.Variance(); }, 2.0 * 400 * 23 / (5 * 324 * 16), 1e-3},
      {"Exponential MGF(0.5) generic", [&] { return e.GenericRV::MGF(0.5); }, 2, 1e-4},
      {"Normal MGF(0.5) generic", [&] { return n.GenericRV::MGF(0.5); }, std::exp(0.125), 1e-4},
      {"Normal MGF(0.5) own", [&] { return n.MGF(0.5); }, std::exp(0.125), 1e-15},
  };
  for (const Case& c : cases) {
    const double v = c.value();
    EXPECT_NEAR(v, c.expected, c.relTol * std::max(1.0, std::fabs(c.expected))) << c.what;
  }
}

// A family known only through its CDF takes its raw moments from the
// integral of the CDF (integration by parts) plus the lower end's power.
TEST(Moments, FromTheCdfAlone) {
  struct Case { double min, max; int power; double expected; };
  const Case cases[] = {
      {-1, 2, 1, 0.5}, {-1, 2, 2, 1.0}, {-3, -1, 1, -2}, {1, 3, 1, 2}, {1, 3, 2, 13.0 / 3},
  };
  for (const Case& c : cases) {
    Uniform u;
    u.Initialize(c.min, c.max);
    u.Exact[fnPDF] = false;
    EXPECT_NEAR(u.GenericRV::RawMoment(c.power), c.expected, 1e-6) << c.min << " " << c.max << " " << c.power;
  }
  Exponential e;
  e.Initialize(1);
  e.Exact[fnPDF] = false;
  EXPECT_NEAR(e.GenericRV::RawMoment(2), 2.0, 1e-4);
}

// A Uniform(0, 1) that counts its density evaluations.
class CountingUniform : public Uniform {
 public:
  double PDF(double x) override {
    ++calls;
    return Uniform::PDF(x);
  }
  long calls = 0;
};

TEST(Caches, OneIntegrationPerKeyAndNoEviction) {
  CountingUniform u;
  u.Initialize(0, 1);
  EXPECT_EQ(u.IntegralXToNxPDF(0.5, 0.5, 2), 0.0);
  EXPECT_EQ(u.calls, 0);
  EXPECT_EQ(u.XnCache.Count, 0);

  const double first = u.IntegralXToNxPDF(0, 1, 2);
  const long afterFirst = u.calls;
  EXPECT_GT(afterFirst, 0);
  EXPECT_EQ(u.IntegralXToNxPDF(0, 1, 2), first);
  EXPECT_EQ(u.calls, afterFirst);
  // Another power is another key.
  u.IntegralXToNxPDF(0, 1, 3);
  EXPECT_GT(u.calls, afterFirst);
  EXPECT_EQ(u.XnCache.Count, 2);

  for (int i = 3; i <= 100; ++i) u.IntegralXToNxPDF(0, 1.0 / i, 1);
  EXPECT_EQ(u.XnCache.Count, 100);
  const long beforeExtra = u.calls;
  const double extra = u.IntegralXToNxPDF(0, 0.001, 1);
  EXPECT_EQ(u.XnCache.Count, 100);
  EXPECT_NEAR(extra, 0.0000005, 1e-12);
  const long perIntegration = u.calls - beforeExtra;
  u.IntegralXToNxPDF(0, 0.001, 1);
  EXPECT_EQ(u.calls - beforeExtra, 2 * perIntegration);  // the 101st is computed each time
  // The first entries still answer.
  const long beforeHit = u.calls;
  u.IntegralXToNxPDF(0, 1, 2);
  EXPECT_EQ(u.calls, beforeHit);

  // A new parameter set empties all three caches.
  u.IntegralX_muToNxPDF(0, 1, 0.5, 2);
  u.CDFIntegral(0, 1, 1);
  u.Initialize(0, 2);
  EXPECT_EQ(u.XnCache.Count, 0);
  EXPECT_EQ(u.XmuCache.Count, 0);
  EXPECT_EQ(u.CdfCache.Count, 0);
}

TEST(Summaries, GenericValues) {
  Exponential e;
  e.Initialize(1);
  Normal n;
  n.Initialize(0, 1);
  Uniform u;
  u.Initialize(0, 1);
  ArgArray data{};
  data[1] = 0;
  data[2] = 1;
  ArgArray outside = data;
  outside[2] = 10;  // beyond Normal's practical range: density 0
  ArgArray moments{};
  moments[1] = 0;
  moments[2] = 1;
  moments[3] = 0;
  ArgArray pairs{};
  pairs[1] = 0.4;
  pairs[2] = 0;  // CDF(0) = 0.5
  pairs[3] = 0.5;
  pairs[4] = 0;
  const double lnPhi0 = -0.5 * std::log(2 * M_PI);
  struct Case { const char* what; std::function<double()> value; double expected, tol; };
  const Case cases[] = {
      {"Exponential Hazard(1)", [&] { return e.Hazard(1); }, 1, 1e-12},
      {"Exponential Median", [&] { return e.Median(); }, std::log(2.0), 1e-12},
      {"Exponential MMMSD", [&] { return e.MMMSD(); }, 1 - std::log(2.0), 1e-12},
      {"Normal SD", [&] { return n.SD(); }, 1, 0},
      {"Normal LnLikelihood", [&] { return n.LnLikelihood(2, data); }, 2 * lnPhi0 - 0.5, 1e-8},
      {"Normal LnLikelihood, density 0", [&] { return n.LnLikelihood(2, outside); }, std::log(1e-35), 0},
      {"Normal MomentsError exact", [&] { return n.MomentsError(moments, 3); }, 0, 0},
      {"Normal CDFError", [&] { return n.CDFError(pairs, 4); }, 0.01, 1e-9},
      {"Normal ConditionalRawMoment(-1,1,1)", [&] { return n.ConditionalRawMoment(-1, 1, 1); }, 0, 1e-9},
      {"Uniform ConditionalRawMoment own", [&] { return u.ConditionalRawMoment(0.2, 0.6, 1); }, 0.4, 1e-15},
      {"Uniform ConditionalRawMoment generic", [&] { return u.GenericRV::ConditionalRawMoment(0.2, 0.6, 1); }, 0.4,
       1e-9},
      {"Uniform ConditionalCenMoment(2)", [&] { return u.ConditionalCenMoment(0.2, 0.6, 2); }, 0.16 / 12, 1e-9},
      {"Conditional moment of an empty range", [&] { return n.ConditionalCenMoment(9, 10, 2); }, 0, 0},
      {"Exponential Minimum", [&] { return e.Minimum(); }, MinProb, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value(), c.expected, c.tol) << c.what;
}

TEST(Summaries, UndefinedHazardSetsSevenSilently) {
  Exponential e;
  e.Initialize(1);
  double v = -1;
  auto run = testutil::CaptureRun([&] { v = e.Hazard(e.HighX); });
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(LastWarning, 7);
  EXPECT_EQ(run.out, "");
}

// A distribution with all its mass at one point.
class PointMass : public Uniform {
 public:
  double PDF(double) override { return 0.0; }
};

TEST(Summaries, NoSpreadGivesZeroSkewnessAndKurtosis) {
  PointMass p;
  p.Initialize(0, 1);
  EXPECT_EQ(p.GenericRV::Skewness(), 0.0);
  double k = -1;
  auto run = testutil::CaptureRun([&] { k = p.GenericRV::Kurtosis(); });
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(run.out, "   Warning from UZarnel1:\n     Cannot compute function Kurtosis\n");
  EXPECT_EQ(LastWarning, 12);
}

// Without a density, a CDF or closed moments the generic chain stops.
class Opaque : public Uniform {
 public:
  Opaque() {
    Exact.fill(false);
  }
};

TEST(Summaries, MomentsThatCannotBeComputedStop) {
  Opaque o;
  o.Initialize(0, 1);
  struct Case { std::function<void()> call; const char* line; };
  const Case cases[] = {
      {[&] { o.GenericRV::RawMoment(3); }, "     Unable to compute GenericRV.RawMoment 3\n"},
      {[&] { o.GenericRV::CenMoment(3); }, "     Cannot compute GenericRV.CenMoment 3\n"},
      {[&] { o.IthValue(1); }, "     Function GenericRV.IthValue not defined.\n"},
  };
  for (const Case& c : cases) {
    auto run = testutil::CaptureRun(c.call);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, std::string("   Warning from UZarnel1:\n") + c.line);
  }
  double v = -1;
  auto run = testutil::CaptureRun([&] { v = o.CInverseCDF(0.5); });
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(run.out, "   Warning from UZarnel1:\n     CInverseCDF needs PDF or CDF.\n");
  run = testutil::CaptureRun([&] { v = o.UserError(); });
  EXPECT_EQ(run.out, "   Warning from UZarnel1:\n     No User Error Function has been provided.\n");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(TextPlot, FramedGridOfTheFunction) {
  Uniform u;
  u.Initialize(0, 1);
  auto run = testutil::CaptureRun([&] { u.TextPlot(fnPDF, -0.5, 1.5); });
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 21u);  // frame, 18 rows, frame, bounds
  // Values 0 and 1: the top row holds the points inside [0, 1], the bottom
  // row (the value 0, drawn with "-") the points outside.
  EXPECT_EQ(lines[1].substr(0, 8), "   1 |  ");
  EXPECT_EQ(lines[18].substr(0, 8), "   0 |xx");
  EXPECT_NE(lines[1].find('x'), std::string::npos);
  EXPECT_EQ(lines[18].find(' ', 6), std::string::npos);
  for (int row = 1; row <= 18; ++row) {
    EXPECT_EQ(lines[row].size(), lines[1].size()) << row;
    EXPECT_EQ(lines[row].back(), '|') << row;
  }
  EXPECT_EQ(lines[0], "     " + std::string(62, '-'));
  EXPECT_EQ(lines[20].substr(0, 9), "     -0.5");
  EXPECT_EQ(lines[20].substr(lines[20].size() - 4), " 1.5");

  run = testutil::CaptureRun([&] { u.TextPlot(fnCDF, 1, 1); });
  EXPECT_EQ(run.out.rfind("   Warning from UZarnel1:\n     Upper bound fails to exceed lower bound.\n", 0), 0u);
  EXPECT_EQ(Lines(run.out).size(), 23u);
}

}  // namespace
