// The Beta and F families.
//
// F CDF: with d1, d2 the degrees of freedom, P(F > x) = I_w(d2/2, d1/2)
// with w = d2 / (d2 + d1 x), one call of the incomplete beta function (good
// to a few parts in a million, see SpecialFunctions.cpp), and P(F <= x) is
// 1 less that; non-integer degrees of freedom need nothing else. A large F
// gives a small w, where BETAI evaluates the tail directly: the upper tail
// keeps its relative accuracy however small it is.
//
// Beta random draws: R. C. H. Cheng (1978), "Generating beta variates with
// nonintegral shape parameters", Comm. ACM 21, algorithm BA: rejection from
// a log-logistic envelope, exact for any A, B > 0.

#include "probability/BetaF.h"

#include <cmath>
#include <limits>
#include <utility>

#include "probability/LibraryStart.h"
#include "probability/RandomGen.h"
#include "probability/SpecialFunctions.h"
#include "support/Fields.h"

namespace zarnel {
namespace {

using LD = long double;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The bracket in which the F family's practical range is searched.
constexpr double kFSearchLow = 0.0;
constexpr double kFSearchHigh = 10000.0;

// A uniform draw on [0, 1) for the Beta generator.
double UniformDraw() { return StandardUniform != nullptr ? StandardUniform->Random() : RandomUnit(); }

}  // namespace

// ---------------------------------------------------------------------------
// Beta

Beta::Beta() { Init(); }

void Beta::Init() {
  GenericRV::Init();
  Continuous = true;
  for (auto code : {fnPDF, fnRandom, fnCDF, fnMean, fnVariance, fnSkewness, fnKurtosis}) Exact[code] = true;
}

void Beta::Initialize(double a, double b) {
  ClearCaches();
  if (!(b > 0.0) || !(a > 0.0)) {
    Warning(3, "Tried to initialize Beta distrib. with A or B <= 0");
    WriteMessage("Requested values were " + NumToStr(a) + " and " + NumToStr(b));
    return;
  }
  Family = kFamBeta;
  A = a;
  B = b;
  LowX = MinProb;
  HighX = kOne - MinProb;
  Name = std::string(FamilyTable[kFamBeta].Name) + "(" + NumToStr(a) + "," + NumToStr(b) + ")";
  LnBetaAB = static_cast<LD>(LnGamma(a)) + LnGamma(b) - LnGamma(static_cast<LD>(a) + b);
  SumAB = static_cast<LD>(a) + b;
  const double m = a < b ? a : b;
  BetaInv = m <= 1.0 ? m
                     : std::sqrt((kTwo * a * b - SumAB) / (static_cast<LD>(SumAB) - kTwo));
  GammaAB = static_cast<LD>(a) + BetaInv;
}

void Beta::Restore(const Setting& s) {
  ClearCaches();
  Family = kFamBeta;
  A = s.A;
  B = s.B;
  LowX = MinProb;
  HighX = kOne - MinProb;
  Name = s.Name;
  LnBetaAB = s.LnBetaAB;
  SumAB = s.SumAB;
  BetaInv = s.BetaInv;
  GammaAB = s.GammaAB;
}

double Beta::PDF(double x) {
  if (x < 0.0 || x > 1.0) {
    Warning(8, "Beta distribution goes from 0 to 1.");
    return 0.0;
  }
  // At the ends the density is 0, finite or infinite by the exponent.
  if (x == 0.0) return A > 1.0 ? 0.0 : (A == 1.0 ? B : kInfinity);
  if (x == 1.0) return B > 1.0 ? 0.0 : (B == 1.0 ? A : kInfinity);
  return std::exp((static_cast<LD>(A) - kOne) * std::log(static_cast<LD>(x)) +
                  (static_cast<LD>(B) - kOne) * std::log(kOne - x) - LnBetaAB);
}

double Beta::CDF(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return BETAI(A, B, x);
}

double Beta::Random() {
  const LD ln4 = LnTable[4];
  for (;;) {
    const LD u1 = UniformDraw();
    const LD u2 = UniformDraw();
    const LD v = std::log(u1 / (kOne - u1)) / BetaInv;
    const LD w = A * std::exp(v);
    if (SumAB * std::log(SumAB / (B + w)) + GammaAB * v - ln4 >= std::log(u1 * u1 * u2)) {
      return static_cast<double>(w / (B + w));
    }
  }
}

double Beta::Mean() { return static_cast<LD>(A) / (static_cast<LD>(A) + B); }

double Beta::Variance() {
  const LD s = static_cast<LD>(A) + B;
  return static_cast<LD>(A) * B / (s * s * (s + kOne));
}

double Beta::Skewness() {
  const LD s = static_cast<LD>(A) + B;
  return kTwo * (static_cast<LD>(B) - A) * std::sqrt(kOne + s) /
         (std::sqrt(static_cast<LD>(A) * B) * (kTwo + s));
}

double Beta::Kurtosis() {
  const LD s = static_cast<LD>(A) + B;
  const LD ab = static_cast<LD>(A) * B;
  return kThree * (kOne + s) * (ab * (s - 6) + kTwo * s * s) / (ab * (s + kTwo) * (s + kThree));
}

void Beta::GetFreeParms(ParmList& list) {
  if (list.NextIsFree()) list.AddParameter(A, 0.0);
  if (list.NextIsFree()) list.AddParameter(B, 0.0);
}

void Beta::SetFreeParms(ParmList& list) {
  LastWarning = 0;
  const double a = list.NextIsFree() ? list.NextParameter(0.0) : A;
  const double b = list.NextIsFree() ? list.NextParameter(0.0) : B;
  Initialize(a, b);
}

// ---------------------------------------------------------------------------
// F

F::F() { Init(); }

void F::Init() {
  GenericRV::Init();
  Continuous = true;
  RandBeta.Init();
  Exact[fnPDF] = true;
  Exact[fnCDF] = true;
  // The constant of the df held (none yet), as BETAI would find it.
  TailNegLnBeta = NegLnBeta(dfDenom / 2, dfNumer / 2);
}

void F::Initialize(double numer, double denom) {
  ClearCaches();
  if (!(numer > 0.0) || !(denom > 0.0)) {
    Warning(3, "Non-positive degrees of freedom in F distribution: " + FormatFixed(numer, 10, 2) + " " +
                   FormatFixed(denom, 10, 2));
    return;
  }
  Family = kFamF;
  dfNumer = numer;
  dfDenom = denom;
  N1 = numer;
  N2 = denom;

  // All that follows depends on the degrees of freedom and the library
  // settings only; a pair seen before takes what was found then. A large
  // design comes back to its few pairs of df after every corrected test.
  for (const RangeMemo& r : rangeMemo_) {
    if (r.dfNumer == numer && r.dfDenom == denom && r.minProb == MinProb && r.maxProb == MaxProb &&
        r.inverseEps == InverseEps) {
      LnN1 = r.lnN1;
      LnN2 = r.lnN2;
      TailNegLnBeta = r.tailNegLnBeta;
      RandBeta.Restore(r.randBeta);
      LowX = r.lowX;
      HighX = r.highX;
      Name = r.name;
      return;
    }
  }

  LnN1 = std::log(N1);
  LnN2 = std::log(N2);
  TailNegLnBeta = NegLnBeta(denom / 2, numer / 2);
  const double betaA = static_cast<double>(N1 / kTwo);
  const double betaB = static_cast<double>(N2 / kTwo);
  RandBeta.Initialize(betaA, betaB);
  LowX = kFSearchLow;
  HighX = kFSearchHigh;
  LowX = InverseCDF(MinProb);
  HighX = InverseCDF(MaxProb);
  ++rangesComputed_;
  Name = std::string(FamilyTable[kFamF].Name) + "(" + NumToStr(numer) + "," + NumToStr(denom) + ")";
  // A pair whose halves vanish in double (the Beta warned) is not kept, so
  // that the warning comes again with the pair. Once the memo is full its
  // last slot holds the newest pair, so that a pair asked for twice in a row
  // is found the second time.
  if (betaA > 0.0 && betaB > 0.0) {
    RangeMemo found{numer,   denom, MinProb, MaxProb, InverseEps, LowX, HighX, LnN1, LnN2, TailNegLnBeta,
                    RandBeta.Current(), Name};
    if (rangeMemo_.capacity() == 0) rangeMemo_.reserve(kMaxRangeMemo);
    if (rangeMemo_.size() < kMaxRangeMemo)
      rangeMemo_.push_back(std::move(found));
    else
      rangeMemo_.back() = std::move(found);
  }
}

double F::CDF(double x) {
  if (x <= 0.0) return 0.0;
  return kOne - UpperTail(x);
}

double F::UpperTail(double x) {
  if (x <= 0.0) return 1.0;
  const double w = static_cast<LD>(dfDenom) / (static_cast<LD>(dfNumer) * x + dfDenom);
  return BETAI(dfDenom / 2, dfNumer / 2, w, TailNegLnBeta);
}

double F::PDF(double x) {
  if (x < 0.0) return 0.0;
  if (x == 0.0) return dfNumer > 2.0 ? 0.0 : (dfNumer == 2.0 ? 1.0 : kInfinity);
  const LD lx = std::log(static_cast<LD>(x));
  return std::exp(static_cast<LD>(LnGamma(static_cast<double>((N1 + N2) / kTwo))) -
                  LnGamma(static_cast<double>(N1 / kTwo)) - LnGamma(static_cast<double>(N2 / kTwo)) +
                  (N1 / kTwo) * LnN1 + (N2 / kTwo) * LnN2 + lx * (N1 - kTwo) / kTwo -
                  std::log(N1 * x + N2) * (N1 + N2) / kTwo);
}

double F::Random() {
  const LD x = RandBeta.Random();
  return static_cast<double>((N2 * x / N1) / (kOne - x));
}

void F::GetFreeParms(ParmList& list) {
  if (list.NextIsFree()) list.AddParameter(dfNumer, 1.0);
  if (list.NextIsFree()) list.AddParameter(dfDenom, 1.0);
}

void F::SetFreeParms(ParmList& list) {
  LastWarning = 0;
  const double numer = list.NextIsFree() ? std::round(list.NextParameter(1.0)) : dfNumer;
  const double denom = list.NextIsFree() ? std::round(list.NextParameter(1.0)) : dfDenom;
  Initialize(numer, denom);
}

}  // namespace zarnel
