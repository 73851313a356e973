// The Uniform, Exponential and Normal families.
//
// Normal tail areas: I. D. Hill (1973), "The normal integral", Applied
// Statistics algorithm AS 66, with its published coefficients: a rational
// approximation for |z| <= 1.28 and a continued fraction beyond, good to
// about 1e-9 absolute; the tail beyond 7 is taken as 0.
//
// Normal quantiles: Abramowitz and Stegun (1964), formula 26.2.23, a
// rational approximation in t = sqrt(ln(1/q^2)), absolute error in z below
// 4.5e-4 (InverseCDF(0.975) gives 1.9604 where the exact value is 1.95996).
//
// Normal random draws: the polar method of Marsaglia and Bray (1964).

#include "probability/StandardFamilies.h"

#include <cmath>

#include "probability/RandomGen.h"
#include "probability/SpecialFunctions.h"

namespace zarnel {
namespace {

using LD = long double;

// AS 66.
constexpr LD kAs66TailLimit = 7.0L;  // Q(t) is taken as 0 beyond
// Strict comparison in NormalUpperTail: t exactly 1.28 still takes the series branch.
constexpr LD kAs66Switch = 1.28L;    // continued fraction above, series below
constexpr LD kAs66P = 0.398942280444L;
constexpr LD kAs66Q = 0.39990348504L;
constexpr LD kAs66R = 0.398942280385L;
constexpr LD kAs66A1 = 5.75885480458L;
constexpr LD kAs66A2 = 2.62433121679L;
constexpr LD kAs66A3 = 5.92885724438L;
constexpr LD kAs66B1 = -29.8213557807L;
constexpr LD kAs66B2 = 48.6959930692L;
constexpr LD kAs66C1 = -3.8052e-8L;
constexpr LD kAs66C2 = 3.98064794e-4L;
constexpr LD kAs66C3 = -0.151679116635L;
constexpr LD kAs66C4 = 4.8385912808L;
constexpr LD kAs66C5 = 0.742380924027L;
constexpr LD kAs66C6 = 3.99019417011L;
constexpr LD kAs66D1 = 1.00000615302L;
constexpr LD kAs66D2 = 1.98615381364L;
constexpr LD kAs66D3 = 5.29330324926L;
constexpr LD kAs66D4 = -15.1508972451L;
constexpr LD kAs66D5 = 30.789933034L;

// Abramowitz and Stegun 26.2.23.
constexpr LD kAsC0 = 2.515517L;
constexpr LD kAsC1 = 0.802853L;
constexpr LD kAsC2 = 0.010328L;
constexpr LD kAsD1 = 1.432788L;
constexpr LD kAsD2 = 0.189269L;
constexpr LD kAsD3 = 0.001308L;

// The upper-tail quantile X(q) for 0 < q <= 0.5.
LD UpperQuantile(LD q) {
  // Needs 0 < q; for q = 0.025, 1/q^2 = 1600, ln gives 7.378 and t = 2.716.
  const LD t = std::sqrt(std::log(kOne / (q * q)));
  // Continuing q = 0.025: numerator 4.772, denominator 6.314, ratio 0.756, so 2.716 - 0.756 gives
  // 1.960.
  return t - (kAsC0 + kAsC1 * t + kAsC2 * t * t) / (kOne + kAsD1 * t + kAsD2 * t * t + kAsD3 * t * t * t);
}

// Builds names of the form "Uniform(0,1)" from the family table entry and the caller's parameter
// text.
std::string NameOf(std::uint8_t family, const std::string& parameters) {
  return std::string(FamilyTable[family].Name) + "(" + parameters + ")";
}

}  // namespace

double NormalUpperTail(double tIn) {
  const LD t = tIn;
  // Returning exactly 0 here makes Normal::CDF give 1 for any z above 7 that is still inside
  // HighX.
  if (t > kAs66TailLimit) return 0.0;
  const LD y = kHalf * t * t;
  // Tail branch: the density factor exp(-t^2/2) divided by a nested continued fraction in t.
  if (t > kAs66Switch) {
    return kAs66R * std::exp(-y) /
           (t + kAs66C1 +
            kAs66D1 / (t + kAs66C2 + kAs66D2 / (t + kAs66C3 + kAs66D3 / (t + kAs66C4 + kAs66D4 / (t + kAs66C5 + kAs66D5 / (t + kAs66C6))))));
  }
  // Series branch: at t = 0 the product vanishes and the result is exactly 0.5.
  return kHalf - t * (kAs66P - kAs66Q * y / (y + kAs66A1 + kAs66B1 / (y + kAs66A2 + kAs66B2 / (y + kAs66A3))));
}

// ---------------------------------------------------------------------------
// Uniform

Uniform::Uniform() { Init(); }

// The base Init runs first, so the Continuous and Exact settings are written after it.
void Uniform::Init() {
  GenericRV::Init();
  Continuous = true;
  for (auto code : {fnPDF, fnRandom, fnCDF, fnInverseCDF, fnRawMoment, fnConditionalRawMoment}) Exact[code] = true;
}

// Caches are cleared even when the call is refused, and the old parameters stay. The negated test
// also refuses NaN bounds.
void Uniform::Initialize(double min, double max) {
  ClearCaches();
  if (!(min < max)) {
    Warning(3, "Trying to initialize Uniform distrib. with Min >= Max.");
    return;
  }
  Family = kFamUniform;
  Min = min;
  Max = max;
  Range = static_cast<LD>(max) - min;
  LowX = min;
  HighX = max;
  Name = NameOf(kFamUniform, NumToStr(min) + "," + NumToStr(max));
}

// RandomUnit lies in [0, 1), so draws fall in [Min, Max) apart from rounding.
double Uniform::Random() { return static_cast<LD>(RandomUnit()) * Range + Min; }

// Both endpoints are included, so PDF(Min) = PDF(Max) = 1 / Range.
double Uniform::PDF(double x) { return (Min <= x && x <= Max) ? static_cast<double>(kOne / Range) : 0.0; }

double Uniform::CDF(double x) {
  if (x <= Min) return 0.0;
  if (x >= Max) return 1.0;
  return (static_cast<LD>(x) - Min) / Range;
}

// No range check: p = 1.5 on [0, 2] gives 3, outside the support.
double Uniform::InverseCDF(double p) { return static_cast<LD>(p) * Range + Min; }

double Uniform::RawMoment(int power) {
  if (power <= -1) {
    Warning(12, "Cannot compute function " + std::string(FunctionTable[fnRawMoment].Name));
    return 0.0;
  }
  // The loop runs power + 1 times. For Min = 0, Max = 2, power = 1: hi = 4, lo = 0, and 4 / (2 *
  // 2) = 1, the mean.
  LD hi = 1;
  LD lo = 1;
  for (int i = 0; i <= power; ++i) {
    hi *= Max;
    lo *= Min;
  }
  return (hi - lo) / (static_cast<LD>(Range) * (power + 1));
}

double Uniform::ConditionalRawMoment(double min, double max, int power) {
  if (power <= -1) {
    Warning(12, "Cannot compute function " + std::string(FunctionTable[fnConditionalRawMoment].Name));
    return 0.0;
  }
  // An empty range has no mass, as in the generic conditional moments.
  if (min == max) return 0.0;
  LD hi = 1;
  LD lo = 1;
  for (int i = 0; i <= power; ++i) {
    hi *= max;
    lo *= min;
  }
  // Divides by max - min rather than Range, so this is the moment of a uniform on [min, max],
  // whatever Min and Max are.
  return (hi - lo) / ((static_cast<LD>(max) - min) * (power + 1));
}

void Uniform::GetFreeParms(ParmList& list) {
  // Min is offered before Max, the same order in which SetFreeParms reads them back.
  if (list.NextIsFree()) list.AddValue(Min);
  if (list.NextIsFree()) list.AddParameter(Max, Min);
}

void Uniform::SetFreeParms(ParmList& list) {
  // Cleared before Initialize, which may raise a fresh warning.
  LastWarning = 0;
  const double min = list.NextIsFree() ? list.NextValue() : Min;
  // The freshly read min, not the stored Min, goes with the Max value.
  const double max = list.NextIsFree() ? list.NextParameter(min) : Max;
  Initialize(min, max);
}

// ---------------------------------------------------------------------------
// Exponential

Exponential::Exponential() { Init(); }

void Exponential::Init() {
  GenericRV::Init();
  Continuous = true;
  for (auto code : {fnPDF, fnRandom, fnCDF, fnInverseCDF, fnMean, fnVariance}) Exact[code] = true;
}

void Exponential::Initialize(double rate) {
  ClearCaches();
  // The negated test also refuses a zero or NaN rate.
  if (!(rate > 0.0)) {
    Warning(3, "Trying to initialize Exponential distrib. with negative rate.");
    return;
  }
  Family = kFamExponential;
  Rate = rate;
  LowX = MinProb;
  // The MaxProb quantile, by the same formula InverseCDF uses below it.
  HighX = -std::log(kOne - MaxProb) / rate;
  Name = NameOf(kFamExponential, NumToStr(rate));
}

double Exponential::Random() { return -std::log(static_cast<LD>(RandomUnit())) / Rate; }

double Exponential::PDF(double x) {
  if (x < LowX || x > HighX) return 0.0;
  return Rate * std::exp(-static_cast<LD>(x) * Rate);
}

double Exponential::CDF(double x) {
  if (x <= LowX) return 0.0;
  if (x >= HighX) return 1.0;
  return kOne - std::exp(-static_cast<LD>(x) * Rate);
}

double Exponential::InverseCDF(double p) {
  // Any p at or above MaxProb, including values above 1, returns the upper end of the range.
  if (p >= MaxProb) return HighX;
  return -std::log(kOne - p) / Rate;
}

double Exponential::Mean() { return kOne / Rate; }
double Exponential::Variance() { return kOne / (static_cast<LD>(Rate) * Rate); }
// Skewness and kurtosis of the exponential do not depend on the rate. The kurtosis is the plain
// fourth standardized moment.
double Exponential::Skewness() { return 2.0; }
double Exponential::Kurtosis() { return 9.0; }

void Exponential::GetFreeParms(ParmList& list) {
  // The 0 passed with Rate matches NextParameter(0.0) in SetFreeParms.
  if (list.NextIsFree()) list.AddParameter(Rate, 0.0);
}

void Exponential::SetFreeParms(ParmList& list) {
  LastWarning = 0;
  const double rate = list.NextIsFree() ? list.NextParameter(0.0) : Rate;
  Initialize(rate);
}

// ---------------------------------------------------------------------------
// Normal

Normal::Normal() { Init(); }

void Normal::Init() {
  GenericRV::Init();
  Continuous = true;
  for (auto code : {fnPDF, fnRandom, fnCDF, fnInverseCDF, fnMean, fnVariance}) Exact[code] = true;
}

void Normal::Initialize(double mu, double sigma) {
  ClearCaches();
  if (!(sigma > 0.0)) {
    Warning(3, "Trying to initialize Normal distrib. with negative/zero standard deviation.");
    return;
  }
  Family = kFamNormal;
  Mu = mu;
  Sigma = sigma;
  // Mu and Sigma must be stored first, because InverseCDF reads them. By symmetry LowX and HighX
  // sit equally far from Mu.
  LowX = InverseCDF(kOne - MaxProb);
  HighX = InverseCDF(MaxProb);
  Name = NameOf(kFamNormal, NumToStr(mu) + "," + NumToStr(sigma));
}

// Polar method: u and w are uniform on [-1, 1), and a pair is kept only inside the unit disk. The
// test s > 0 keeps log(s) and the division finite, and s < 1 makes the root's argument positive.
// Only w's normal is returned; u's partner value is dropped.
double Normal::Random() {
  LD u, w, s;
  do {
    u = RandomSigned();
    w = RandomSigned();
    s = u * u + w * w;
  } while (!(s > 0 && s < 1));
  return Mu + Sigma * w * std::sqrt(-kTwo * std::log(s) / s);
}

double Normal::PDF(double x) {
  if (x < LowX || x > HighX) return 0.0;
  const LD z = (static_cast<LD>(x) - Mu) / Sigma;
  return std::exp(-z * z / kTwo) / (static_cast<LD>(Sigma) * SqrtTwoPi);
}

double Normal::CDF(double x) {
  if (x <= LowX) return 0.0;
  if (x >= HighX) return 1.0;
  const LD z = (static_cast<LD>(x) - Mu) / Sigma;
  // Symmetry: for z < 0 the lower tail equals Q(|z|), otherwise 1 - Q(z).
  const LD q = NormalUpperTail(static_cast<double>(std::fabs(z)));
  return z < 0 ? q : kOne - q;
}

double Normal::InverseCDF(double p) {
  if (p < 0.0 || p > 1.0) {
    Warning(4, "Illegal probability requested from Normal.InverseCDF");
    // Out-of-range p is warned about, then treated as the nearer of MinProb and MaxProb.
    p = p < 0.0 ? MinProb : MaxProb;
  }
  if (p == 0.0) p = MinProb;
  if (p == 1.0) p = MaxProb;
  LD z = 0;
  // p = 0.5 leaves z = 0, so the result is exactly Mu.
  if (p > 0.5) {
    z = UpperQuantile(kOne - p);
  } else if (p < 0.5) {
    z = -UpperQuantile(p);
  }
  return Mu + Sigma * z;
}

double Normal::MGF(double theta) {
  const LD ts = static_cast<LD>(theta) * Sigma;
  // exp(theta Mu + theta^2 Sigma^2 / 2) in long double.
  return std::exp(static_cast<LD>(theta) * Mu + ts * ts / kTwo);
}

double Normal::RawMoment(int power) {
  switch (power) {
    case 0: return 1.0;
    case 1: return Mu;
    case 2: return static_cast<LD>(Sigma) * Sigma + static_cast<LD>(Mu) * Mu;
    // All other powers, negative ones included, are integrated numerically over the truncated
    // range [LowX, HighX].
    default: return IntegralXToNxPDF(LowX, HighX, power);
  }
}

double Normal::CenMoment(int power) {
  // Every odd power, positive or negative, gives 0 by symmetry. In C++, -3 % 2 is -1, which also
  // takes this branch.
  if (power % 2 != 0) return 0.0;
  switch (power) {
    case 0: return 1.0;
    case 2: return Variance();
    case 4: {
      const LD v = Variance();
      // The fourth central moment is 3 Sigma^4.
      return kThree * v * v;
    }
    // Even powers of 6 or more, and negative even powers, are integrated about Mu over [LowX,
    // HighX].
    default: return IntegralX_muToNxPDF(LowX, HighX, Mu, power);
  }
}

double Normal::Mean() { return Mu; }
double Normal::Variance() { return static_cast<LD>(Sigma) * Sigma; }
double Normal::Skewness() { return 0.0; }
double Normal::Kurtosis() { return 3.0; }

void Normal::GetFreeParms(ParmList& list) {
  if (list.NextIsFree()) list.AddValue(Mu);
  if (list.NextIsFree()) list.AddParameter(Sigma, 0.0);
}

void Normal::SetFreeParms(ParmList& list) {
  LastWarning = 0;
  // Mu is read before Sigma, the order in which GetFreeParms offers them.
  const double mu = list.NextIsFree() ? list.NextValue() : Mu;
  const double sigma = list.NextIsFree() ? list.NextParameter(0.0) : Sigma;
  Initialize(mu, sigma);
}

}  // namespace zarnel
