// The distribution object model: the base type GenericRV that every family
// derives from, its result caches, the argument and parameter lists of the
// general interface, the library-wide settings and the warning service.
//
// Every distribution is an object of a family type. Its life has three
// steps kept apart on purpose: construction (`Init`, also run by the C++
// constructor) sets the record to "no family yet"; `Initialize`(parameters)
// of the family sets the parameters, the practical range [LowX, HighX] and
// the Name, and empties the caches; then the operations may be called.
// `Initialize` may be repeated any number of times.
//
// The virtual operations are declared in a fixed slot order (0 the
// destructor, 1 LegalValue ... 33 UserError); families override only what
// they can compute themselves and inherit the generic, mostly numerical,
// fallbacks for everything else. All reals are doubles; intermediate
// results are computed in long double and rounded when stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "probability/NameTables.h"

namespace zarnel {

// ---------------------------------------------------------------------------
// Library-wide settings and state (one instance for the whole program). They
// hold their start-up values from the beginning; LibraryStart sets them again.

// Probabilities whose quantiles bound a family's practical range where the
// support is unbounded or wide.
extern double MinProb;         // 1e-8
extern double MaxProb;         // 0.99999999
// Relative tolerance handed to the Romberg integrator by every generic integral.
extern double IntegrationEps;  // 1e-5
// Relative tolerance of the bisection of CAnyInverse.
extern double InverseEps;      // 1e-7
// sqrt(2 pi), used by the normal density.
extern double SqrtTwoPi;
// Written ahead of every line the library writes (three blanks).
extern std::string MessagePrefix;
// Code of the last warning issued, 0 for none (codes in Warning below).
extern std::uint8_t LastWarning;

// ---------------------------------------------------------------------------
// The library's message service.

// Writes MessagePrefix + text as one console line.
void WriteMessage(const std::string& text);

// Sets LastWarning := code and writes, through WriteMessage, the line
// "Warning from UZarnel1:" and the line of two blanks followed by msg.
// Codes: 3 invalid parameters or plot bounds, 4 illegal probability,
// 6 an integral did not converge, 7 undefined hazard (no message is
// written for it; callers set LastWarning themselves), 8 argument outside
// the support, 9 a generic operation that cannot work (the caller stops the
// run), 12 an operation that cannot be computed (result 0).
void Warning(std::uint8_t code, const std::string& msg);

// A code-9 warning followed by the stop of the run (exit code 1).
[[noreturn]] void WarningAndStop(const std::string& msg);

// The shortest fixed-notation text of x with a number of decimals that
// depends on |x| (8 below 0.0001 ... 0 from 1000 on), trailing zeros and a
// trailing point removed: 3 -> "3", 12.5 -> "12.5", 0.00001234 ->
// "0.00001234", 1000 -> "1000", -1.25 -> "-1.25".
std::string NumToStr(double x);

// The decimal digits of n, "-" ahead when negative, no blanks.
std::string IntText(std::int32_t n);

// The nearest 16-bit integer to x (halves away from zero), clamped to the
// 16-bit range; NaN gives 0.
int Nearest16(double x);

// ---------------------------------------------------------------------------
// Result caches of the three generic integrals.

inline constexpr int kCacheSize = 100;

struct CacheEntry {
  double Min = 0;
  double Max = 0;
  long double Value = 0;
  std::int16_t Power = 0;
};

// Up to kCacheSize results keyed by (Min, Max, Power), compared for exact
// equality. Entries are numbered 1..Count; a full cache stores nothing more.
struct ResultCache {
  std::int16_t Count = 0;
  std::array<CacheEntry, kCacheSize> Entries{};

  // The value stored for the key, if any (linear search from entry 1).
  bool Find(double min, double max, int power, long double& value) const;
  // Stores the result while Count < kCacheSize; otherwise does nothing.
  void Store(double min, double max, int power, long double value);
};

// ---------------------------------------------------------------------------
// Argument list of Evaluate: elements 1.. hold the arguments in the order of
// the function table's argument names; element 0 holds the number of data
// values for LnLikelihood.
inline constexpr int kArgArrayLast = 1000;
using ArgArray = std::array<double, kArgArrayLast + 1>;

// Parameter list of the estimation interface (GetFreeParms / SetFreeParms).
// Free parameters may be held transformed, as sqrt(x - Lower), so that an
// optimiser working on the list can never leave a parameter's domain.
struct ParmList {
  std::array<double, kArgArrayLast + 1> Values{};
  bool Transformed = false;
  // One character per parameter; "F" marks a fixed parameter.
  std::string TypeCodes;
  // 1-based index of the next type code.
  int TypeIndex = 1;
  // Index of the next value, for appending and for reading alike (set it
  // back to 1 before reading what was appended).
  int Index = 1;

  // Values[Index] := x; Index advances.
  void AddValue(double x);
  // Values[Index], Index advances.
  double NextValue();
  // Stores sqrt(x - lower) when Transformed, else x; Index advances.
  void AddParameter(double x, double lower);
  // v*v + lower when Transformed, else v, for v = Values[Index]; Index advances.
  double NextParameter(double lower);
  // True when the type code at TypeIndex is not "F"; TypeIndex advances.
  bool NextIsFree();
};

// ---------------------------------------------------------------------------

class GenericRV {
 public:
  GenericRV();
  GenericRV(const GenericRV&) = delete;
  GenericRV& operator=(const GenericRV&) = delete;

  // The base construction: Family 0, no name, all Exact entries false except
  // the two density integrals (codes 3 and 4), empty caches.
  void Init();

  // Slot 0: Done.
  virtual ~GenericRV();
  // Slot 1: LowX <= x <= HighX.
  virtual bool LegalValue(double x);
  // Slot 2: x clamped into [LowX, HighX].
  virtual double NearestLegal(double x);
  // Slot 3: only for discrete families; code-9 warning and stop.
  virtual double IthValue(std::int32_t i);
  // Slot 4: a random draw. Every family supplies it.
  virtual double Random() = 0;
  // Slot 5: the density at x. Every family supplies it.
  virtual double PDF(double x) = 0;
  // Slot 6: P(X <= x). Every family supplies it.
  virtual double CDF(double x) = 0;
  // Slot 7: E exp(theta X), by integration (CMGF).
  virtual double MGF(double theta);
  // Slot 8: the quantile of p, by bisection on the CDF (CInverseCDF).
  virtual double InverseCDF(double p);
  // Slot 9: integral of x^power * PDF over [min, max], cached.
  virtual double IntegralXToNxPDF(double min, double max, int power);
  // Slot 10: integral of (x - mu)^power * PDF over [min, max], cached by
  // (min, max, power): callers pass the mean that belongs to the range.
  virtual double IntegralX_muToNxPDF(double min, double max, double mu, int power);
  // Slot 11: the power-th raw moment over [min, max] by integration by
  // parts on the CDF, cached.
  virtual double CDFIntegral(double min, double max, int power);
  // Slot 12..15: raw, central and conditional moments.
  virtual double RawMoment(int power);
  virtual double CenMoment(int power);
  virtual double ConditionalRawMoment(double min, double max, int power);
  virtual double ConditionalCenMoment(double min, double max, int power);
  // Slots 16..21: summaries.
  virtual double Median();
  virtual double Mean();
  virtual double Variance();
  virtual double SD();
  virtual double Skewness();
  virtual double Kurtosis();
  // Slot 22: PDF / (1 - CDF); 0 with LastWarning 7 where the tail is empty.
  virtual double Hazard(double x);
  // Slot 23: sum of ln PDF(x[i]), i = 1..n; ln(1e-35) as soon as one density is 0.
  virtual double LnLikelihood(int n, const ArgArray& x);
  // Slots 24, 25: LowX and HighX.
  virtual double Minimum();
  virtual double Maximum();
  // Slot 26: (Mean - Median) / SD, 0 when SD is 0.
  virtual double MMMSD();
  // Slot 27: a character plot of function `code` over [lower, upper].
  virtual void TextPlot(std::uint8_t code, double lower, double upper);
  // Slot 28: the operation of function code `code` on the arguments.
  virtual double Evaluate(std::uint8_t code, ArgArray& args);
  // Slots 29, 30: the estimation interface; every family supplies them.
  // GetFreeParms appends the family's free parameters to the list;
  // SetFreeParms reads them back (fixed ones keep their value) and
  // re-initializes the object.
  virtual void GetFreeParms(ParmList& list) = 0;
  virtual void SetFreeParms(ParmList& list) = 0;
  // Slot 31: sum over i = 1..n of (s_i - targets[i])^2 with s = Mean,
  // Variance, Skewness, RawMoment(4), RawMoment(5), ...
  virtual double MomentsError(const ArgArray& targets, int n);
  // Slot 32: sum over the n div 2 pairs (p, x) of (CDF(x) - p)^2.
  virtual double CDFError(const ArgArray& pairs, int n);
  // Slot 33: code-12 warning, 0.
  virtual double UserError();

  // Empties the three result caches.
  void ClearCaches();
  // InverseCDF of a family without its own: CAnyInverse(6, p, LowX, HighX)
  // when the family has an exact CDF or PDF, else a code-12 warning and 0.
  double CInverseCDF(double p);
  // Bisection for the x in [lo, hi] where function `code` reaches `target`,
  // to a relative tolerance InverseEps of the bracket; a target outside the
  // bracket's values gives (nearly) the nearer bound.
  double CAnyInverse(std::uint8_t code, double target, double lo, double hi);

  // The generic bodies of the density integrals and the MGF (they
  // integrate numerically with the Romberg integrator).
  double CIntegralXToNxPDF(double min, double max, int power);
  double CIntegralX_muToNxPDF(double min, double max, double mu, int power);
  double CMGF(double theta);

  // The record shared by all families, in this order.
  double LowX = 0;
  double HighX = 0;
  std::int32_t NValues = 0;
  bool Continuous = false;
  std::uint8_t Family = kFamUnspecified;
  std::string Name;
  std::array<bool, kNumFunctions> Exact{};
  ResultCache XnCache;
  ResultCache XmuCache;
  ResultCache CdfCache;
};

}  // namespace zarnel
