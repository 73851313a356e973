// The Beta and F families: the F distribution gives the upper-tail
// probability of every F ratio the analysis prints; Beta serves F's random
// draws and is a family of its own.
//
// Typical use (one object, many tests):
//   zarnel::F f;                      // constructed (Init)
//   f.Initialize(dfNumer, dfDenom);   // any positive, also non-integer, df
//   double p = f.UpperTail(ratio);    // upper-tail P value
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "probability/GenericRV.h"

namespace zarnel {

// Beta(A, B) on [0, 1].
class Beta : public GenericRV {
 public:
  Beta();
  // Base construction, Continuous, the exact functions PDF, Random, CDF,
  // Mean, Variance, Skewness and Kurtosis.
  void Init();
  // Sets A and B, the practical range [MinProb, 1 - MinProb] and the name
  // "Beta(A,B)". With A <= 0 or B <= 0: a code-3 warning and the line
  // "Requested values were A and B"; the object keeps its former state.
  void Initialize(double a, double b);

  double Random() override;      // Cheng's algorithm BA
  double PDF(double x) override;  // 0 with a code-8 warning outside [0, 1]
  double CDF(double x) override;  // 0 for x <= 0, 1 for x >= 1, else BETAI
  double Mean() override;
  double Variance() override;
  double Skewness() override;
  double Kurtosis() override;  // the kurtosis itself, 3 for a normal shape
  void GetFreeParms(ParmList& list) override;
  void SetFreeParms(ParmList& list) override;

  // What Initialize sets from valid A and B, kept by F for the pairs of
  // degrees of freedom it meets again.
  struct Setting {
    double A, B, LnBetaAB, SumAB, BetaInv, GammaAB;
    std::string Name;
  };
  // The setting of the last successful Initialize.
  Setting Current() const { return {A, B, LnBetaAB, SumAB, BetaInv, GammaAB, Name}; }
  // The same state as Initialize(s.A, s.B) gave when `s` was taken (the
  // practical range from the present MinProb), without computing it again.
  void Restore(const Setting& s);

  // Parameters and the values derived from them by Initialize.
  double A = 0;
  double B = 0;
  double LnBetaAB = 0;  // ln B(A, B)
  double SumAB = 0;
  double BetaInv = 0;   // constants of the random generator
  double GammaAB = 0;
};

// F with dfNumer and dfDenom degrees of freedom (any positive reals).
class F : public GenericRV {
 public:
  F();
  // Base construction, Continuous, the embedded Beta, the exact functions
  // PDF and CDF.
  void Init();
  // Sets the degrees of freedom, the Beta of the random draws, the
  // practical range (the MinProb and MaxProb quantiles, found by bisection
  // within [0, 10000]) and the name "F(dfNumer,dfDenom)". With a df <= 0: a
  // code-3 warning; the object keeps its former state. What is found for
  // a pair of df (the range, the logarithms, the Beta, the name) is
  // remembered by the object and reused when the pair comes again: the
  // only cache of the F tests (the incomplete beta function keeps nothing),
  // so a caller may initialize before every test.
  void Initialize(double dfNumer, double dfDenom);

  // P(F <= x); 0 for x <= 0.
  double CDF(double x) override;
  // P(F > x), 1 for x <= 0: the incomplete beta function's own value, not
  // 1 - CDF, so a small P keeps BETAI's relative accuracy (a few parts in
  // 10^7) down to the smallest double; CDF is 1 - UpperTail.
  double UpperTail(double x);
  // The density; 0 for x < 0; at 0 it is 0, 1 or +infinity for dfNumer
  // above, equal to or below 2.
  double PDF(double x) override;
  double Random() override;
  void GetFreeParms(ParmList& list) override;
  void SetFreeParms(ParmList& list) override;

  double dfNumer = 0;
  double dfDenom = 0;
  long double N1 = 0;
  long double N2 = 0;
  long double LnN1 = 0;
  long double LnN2 = 0;
  // -ln B(dfDenom / 2, dfNumer / 2), the constant of every UpperTail.
  long double TailNegLnBeta = 0;
  Beta RandBeta;

  // How many practical ranges were computed (not reused) so far; for tests
  // and benchmarks of the reuse.
  std::size_t RangesComputed() const { return rangesComputed_; }

 private:
  // Everything Initialize derives from one pair of df under the library
  // settings that the range depends on.
  struct RangeMemo {
    double dfNumer, dfDenom, minProb, maxProb, inverseEps;
    double lowX, highX;
    long double lnN1, lnN2, tailNegLnBeta;
    Beta::Setting randBeta;
    std::string name;
  };
  // The pairs seen: the first kMaxRangeMemo - 1 of them, and in the last
  // slot the newest pair beyond those.
  static constexpr std::size_t kMaxRangeMemo = 256;
  std::vector<RangeMemo> rangeMemo_;
  std::size_t rangesComputed_ = 0;
};

}  // namespace zarnel
