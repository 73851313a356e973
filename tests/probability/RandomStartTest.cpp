// The random generator and the library's start-up. The generator is seeded
// with fixed seeds, so every statistical check here is deterministic; the
// bounds are still chosen as honest sampling bounds (a chi-square quantile,
// five standard errors) so that they would hold for any good seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using namespace zarnel;

std::vector<std::uint32_t> Words(int n) {
  std::vector<std::uint32_t> w;
  for (int i = 0; i < n; ++i) w.push_back(RandomWord());
  return w;
}

TEST(RandomGenerator, SameSequenceAfterEveryStart) {
  RandomStart();
  EXPECT_EQ(Rng.OutLeft, 0);  // the first request refills
  const auto first = Words(200);
  RandomStart();
  EXPECT_EQ(Words(200), first);
  RandomSeed(1, 2);
  EXPECT_NE(Words(200), first);
}

TEST(RandomGenerator, RefillBoundarySplitsThe37thPair) {
  RandomStart();
  for (int i = 0; i < 18; ++i) RandomUnit();  // 36 of the first 37 outputs
  ASSERT_EQ(Rng.OutLeft, 1);
  const std::uint64_t low = Rng.OutBuffer[36];
  const double u = RandomUnit();
  // The high word is the first output of the new block.
  EXPECT_EQ(Rng.OutLeft, 36);
  const std::uint64_t high = Rng.OutBuffer[0] & 0x7FFFFFFFu;
  const long double exact = std::ldexp(static_cast<long double>((high << 32) | low), -63);
  // Rounded toward zero to a double: at most one unit below the exact value.
  EXPECT_LE(u, exact);
  EXPECT_LT(exact - u, 1.2e-16);
}

TEST(RandomGenerator, UnitDrawsAreUniform) {
  RandomStart();
  constexpr int kDraws = 100000;
  constexpr int kBins = 10;
  int counts[kBins] = {};
  for (int i = 0; i < kDraws; ++i) {
    const double u = RandomUnit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    ++counts[static_cast<int>(u * kBins)];
  }
  double chi2 = 0;
  for (int c : counts) {
    const double d = c - kDraws / kBins;
    chi2 += d * d / (kDraws / kBins);
  }
  // Upper 0.1% point of chi-square with 9 degrees of freedom.
  EXPECT_LT(chi2, 27.88);
}

TEST(RandomGenerator, SignedDrawsCoverMinusOneToOne) {
  RandomStart();
  int negative = 0;
  for (int i = 0; i < 10000; ++i) {
    const double s = RandomSigned();
    ASSERT_GE(s, -1.0);
    ASSERT_LT(s, 1.0);
    negative += s < 0;
  }
  EXPECT_NEAR(negative, 5000, 250);  // five standard errors of a binomial count
}

// Sample mean and variance of each family's draws within five standard
// errors of the distribution's own values (the standard error of the
// variance from the sample's fourth central moment).
TEST(RandomGenerator, FamilyDrawsHaveTheirMeansAndVariances) {
  StartProbabilityModules();
  Normal n;
  n.Initialize(10, 2);
  Exponential e;
  e.Initialize(0.5);
  Beta b;
  b.Initialize(2, 3);
  Beta small;
  small.Initialize(0.5, 0.7);
  F f;
  f.Initialize(5, 20);
  Uniform u;
  u.Initialize(-1, 3);
  struct Case { const char* what; GenericRV& rv; double mean, variance; };
  const Case cases[] = {
      {"Normal(10,2)", n, 10, 4},
      {"Exponential(0.5)", e, 2, 4},
      {"Beta(2,3)", b, 0.4, 0.04},
      {"Beta(0.5,0.7)", small, 0.5 / 1.2, 0.35 / (1.44 * 2.2)},
      {"F(5,20)", f, 20.0 / 18, 2.0 * 400 * 23 / (5 * 324 * 16)},
      {"Uniform(-1,3)", u, 1, 16.0 / 12},
  };
  constexpr int kDraws = 100000;
  for (const Case& c : cases) {
    std::vector<double> x(kDraws);
    double sum = 0;
    for (double& v : x) {
      v = c.rv.Random();
      sum += v;
    }
    const double mean = sum / kDraws;
    double m2 = 0, m4 = 0;
    for (double v : x) {
      const double d = v - mean;
      m2 += d * d;
      m4 += d * d * d * d;
    }
    m2 /= kDraws;
    m4 /= kDraws;
    EXPECT_NEAR(mean, c.mean, 5 * std::sqrt(c.variance / kDraws)) << c.what;
    EXPECT_NEAR(m2, c.variance, 5 * std::sqrt((m4 - m2 * m2) / kDraws)) << c.what;
  }
}

#ifdef _WIN32
// The C library of Windows sets (and with "" removes) a variable so.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(LibraryStart, SeedFileNoticeOnlyWhenTheVariableIsSet) {
  std::vector<std::uint32_t> plain;
  {
    ScopedEnv env("ZARNELFILE", nullptr);
    auto run = testutil::CaptureRun([&] { StartProbabilityModules(); });
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(SeedFileName, "");
    plain = Words(50);
  }
  {
    ScopedEnv env("ZARNELFILE", "/no/such/seed.file");
    auto run = testutil::CaptureRun([&] { StartProbabilityModules(); });
    EXPECT_EQ(run.code, -1);  // the run goes on
    EXPECT_EQ(run.out, "WARNING: UNABLE TO USE SEED FILE.\nFORMAT ERROR DETECTED BUT NOT FIXED - 10/95\n");
    EXPECT_EQ(SeedFileName, "/no/such/seed.file");
    EXPECT_EQ(Words(50), plain);  // the file changes nothing
  }
}

TEST(LibraryStart, SettingsAndStandardObjects) {
  MinProb = 0.5;
  MessagePrefix = "";
  LastWarning = 9;
  auto run = testutil::CaptureRun([] { LibraryStart(); });
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(MinProb, 1e-8);
  EXPECT_EQ(MaxProb, 0.99999999);
  EXPECT_EQ(IntegrationEps, 1e-5);
  EXPECT_EQ(InverseEps, 1e-7);
  EXPECT_EQ(MessagePrefix, "   ");
  EXPECT_EQ(LastWarning, 0);
  EXPECT_DOUBLE_EQ(SqrtTwoPi, std::sqrt(2 * M_PI));
  for (int i = 1; i <= 20; ++i) EXPECT_DOUBLE_EQ(LnTable[i], std::log(i)) << i;
  ASSERT_NE(StandardNormal, nullptr);
  ASSERT_NE(StandardExponential, nullptr);
  ASSERT_NE(StandardUniform, nullptr);
  EXPECT_EQ(StandardNormal->Name, "Normal(0,1)");
  EXPECT_EQ(StandardExponential->Name, "Exponential(1)");
  EXPECT_EQ(StandardUniform->Name, "Uniform(0,1)");
}

}  // namespace
