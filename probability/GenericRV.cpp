// The distribution object model: construction, the caches, the argument
// and parameter lists, the message service, the dispatch by function code,
// the generic quantile by bisection and the simple generic slots. The
// generic moments and integrals are in GenericMoments.cpp.

#include "probability/GenericRV.h"

#include <cmath>
#include <limits>

#include "support/Console.h"
#include "support/Fields.h"
#include "support/Stop.h"

namespace zarnel {

double MinProb = 1e-8;
double MaxProb = 0.99999999;
double IntegrationEps = 1e-5;
double InverseEps = 1e-7;
double SqrtTwoPi = std::sqrt(6.283185307179586);
std::string MessagePrefix = "   ";
std::uint8_t LastWarning = 0;

// ---------------------------------------------------------------------------
// Messages and number texts.

void WriteMessage(const std::string& text) { Con().WriteLn(MessagePrefix + text); }

void Warning(std::uint8_t code, const std::string& msg) {
  LastWarning = code;
  WriteMessage("Warning from UZarnel1:");
  WriteMessage("  " + msg);
}

void WarningAndStop(const std::string& msg) {
  Warning(9, msg);
  StopRun(1);
}

std::string NumToStr(double x) {
  const double a = std::fabs(x);
  int decimals;
  if (x == 0.0) decimals = 0;
  else if (a < 0.0001) decimals = 8;
  else if (a < 0.001) decimals = 7;
  else if (a < 0.01) decimals = 6;
  else if (a < 0.1) decimals = 5;
  else if (a < 1) decimals = 4;
  else if (a < 10) decimals = 3;
  else if (a < 100) decimals = 2;
  else if (a < 1000) decimals = 1;
  else decimals = 0;
  std::string text = FormatFixed(x, 0, decimals);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::string IntText(std::int32_t n) { return FormatInt(n, 0); }

int Nearest16(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 32767.0) return 32767;
  if (x <= -32768.0) return -32768;
  return static_cast<int>(std::round(x));
}

// ---------------------------------------------------------------------------
// Caches and lists.

bool ResultCache::Find(double min, double max, int power, long double& value) const {
  for (int i = 0; i < Count; ++i) {
    const CacheEntry& e = Entries[i];
    if (e.Min == min && e.Max == max && e.Power == power) {
      value = e.Value;
      return true;
    }
  }
  return false;
}

void ResultCache::Store(double min, double max, int power, long double value) {
  if (Count >= kCacheSize) return;
  CacheEntry& e = Entries[Count];
  e.Min = min;
  e.Max = max;
  e.Value = value;
  e.Power = static_cast<std::int16_t>(power);
  ++Count;
}

namespace {
// The list holds kArgArrayLast + 1 values; an index beyond it cannot be
// stored or read.
int CheckedIndex(int index) {
  if (index < 0 || index > kArgArrayLast) {
    HaltWithReason("Parameter list index " + IntText(index) + " is outside 0.." + IntText(kArgArrayLast) + ".");
  }
  return index;
}
}  // namespace

void ParmList::AddValue(double x) { Values[CheckedIndex(Index++)] = x; }

double ParmList::NextValue() { return Values[CheckedIndex(Index++)]; }

void ParmList::AddParameter(double x, double lower) {
  AddValue(Transformed ? std::sqrt(static_cast<long double>(x) - lower) : x);
}

double ParmList::NextParameter(double lower) {
  const long double v = NextValue();
  return Transformed ? v * v + lower : v;
}

bool ParmList::NextIsFree() {
  const int i = TypeIndex++;
  // A list shorter than the parameters leaves the rest free.
  return i < 1 || i > static_cast<int>(TypeCodes.size()) || TypeCodes[i - 1] != 'F';
}

// ---------------------------------------------------------------------------
// Construction.

GenericRV::GenericRV() { Init(); }

GenericRV::~GenericRV() = default;

void GenericRV::Init() {
  LowX = 0;
  HighX = 0;
  NValues = 0;
  Continuous = false;
  Family = kFamUnspecified;
  Name.clear();
  Exact.fill(false);
  Exact[fnIntegralXtoNxPDF] = true;
  Exact[fnIntegralXmutoNxPDF] = true;
  ClearCaches();
}

void GenericRV::ClearCaches() {
  XnCache.Count = 0;
  XmuCache.Count = 0;
  CdfCache.Count = 0;
}

// ---------------------------------------------------------------------------
// Simple generic slots.

bool GenericRV::LegalValue(double x) {
  if (!Continuous) WarningAndStop("Function GenericRV.LegalValue not defined.");
  return LowX <= x && x <= HighX;
}

double GenericRV::NearestLegal(double x) {
  if (!Continuous) {
    Warning(9, "Function GenericRV.NearestLegal not defined.");
    return x;
  }
  if (x < LowX) return LowX;
  if (x > HighX) return HighX;
  return x;
}

double GenericRV::IthValue(std::int32_t) { WarningAndStop("Function GenericRV.IthValue not defined."); }

double GenericRV::InverseCDF(double p) { return CInverseCDF(p); }

double GenericRV::Minimum() { return LowX; }

double GenericRV::Maximum() { return HighX; }

double GenericRV::UserError() {
  Warning(12, "No User Error Function has been provided.");
  return 0.0;
}

// ---------------------------------------------------------------------------
// The generic quantile.

double GenericRV::CInverseCDF(double p) {
  if (Exact[fnCDF] || Exact[fnPDF]) return CAnyInverse(fnCDF, p, LowX, HighX);
  Warning(12, "CInverseCDF needs PDF or CDF.");
  return 0.0;
}

// Bisection: the bracket [lo, hi] is halved until it is no wider than
// InverseEps times its first width; each step keeps the half in which the
// function crosses the target (the function must not decrease). Over
// [0, 10000] with InverseEps = 1e-7 this takes 24 evaluations. The search
// also ends when the midpoint can no longer be told apart from an end (a
// tolerance below the spacing of doubles there), so it always ends.
double GenericRV::CAnyInverse(std::uint8_t code, double target, double lo, double hi) {
  ArgArray args{};
  const double tol = std::fabs(static_cast<long double>(hi) - lo) * InverseEps;
  double mid = (static_cast<long double>(lo) + hi) / 2;
  while (std::fabs(static_cast<long double>(hi) - lo) > tol && mid != lo && mid != hi) {
    args[1] = mid;
    const double v = Evaluate(code, args);
    if (v < target) {
      lo = mid;
    } else {
      hi = mid;
    }
    mid = (static_cast<long double>(lo) + hi) / 2;
  }
  return mid;
}

// ---------------------------------------------------------------------------
// Dispatch by function code.

double GenericRV::Evaluate(std::uint8_t code, ArgArray& args) {
  switch (code) {
    case fnPDF: return PDF(args[1]);
    case fnRandom: return Random();
    case fnIntegralXtoNxPDF: return IntegralXToNxPDF(args[1], args[2], Nearest16(args[3]));
    case fnIntegralXmutoNxPDF: return IntegralX_muToNxPDF(args[1], args[2], args[3], Nearest16(args[4]));
    case fnCDFIntegral: return CDFIntegral(args[1], args[2], Nearest16(args[3]));
    case fnCDF: return CDF(args[1]);
    case fnMGF: return MGF(args[1]);
    case fnInverseCDF: return InverseCDF(args[1]);
    case fnRawMoment: return RawMoment(Nearest16(args[1]));
    case fnCenMoment: return CenMoment(Nearest16(args[1]));
    case fnConditionalRawMoment: return ConditionalRawMoment(args[1], args[2], Nearest16(args[3]));
    case fnConditionalCenMoment: return ConditionalCenMoment(args[1], args[2], Nearest16(args[3]));
    case fnMedian: return Median();
    case fnMean: return Mean();
    case fnVariance: return Variance();
    case fnSD: return SD();
    case fnSkewness: return Skewness();
    case fnKurtosis: return Kurtosis();
    case fnHazard: return Hazard(args[1]);
    case fnLnLikelihood: return LnLikelihood(Nearest16(args[0]), args);
    case fnMinimum: return Minimum();
    case fnMaximum: return Maximum();
    case fnMMMSD: return MMMSD();
    default: break;
  }
  // A code beyond the table has no name; its number stands for it.
  const std::string name = code < kNumFunctions ? std::string(FunctionTable[code].Name) : IntText(code);
  Warning(12, "Cannot compute function " + name);
  return 0.0;
}

}  // namespace zarnel
