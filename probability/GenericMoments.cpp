// The generic moments, integrals and summaries of GenericRV: what a family
// inherits when it has no closed form of its own.
//
// Moments come from numerical integration of the density over the
// practical range [LowX, HighX] (Romberg, relative tolerance
// IntegrationEps = 1e-5), E X^n = integral x^n f(x) dx, or, for a family
// with a CDF but no density, by integration by parts on the CDF:
//   E X^n = integral over x >= 0 of n x^(n-1) (1 - F(x)) dx
//         - integral over x < 0 of n x^(n-1) F(x) dx.
// Truncating the support at the MinProb and MaxProb quantiles leaves out
// tails of probability 1e-8 each, so the moments are good to about 1e-5
// relative, the integrator's tolerance, for families with light tails.
// The three integrals keep their results in the object's caches.

#include <algorithm>
#include <cmath>
#include <string>

#include "probability/GenericRV.h"
#include "probability/SpecialFunctions.h"
#include "probability/UFuncObj.h"

namespace zarnel {
namespace {

using LD = long double;

// ln(1e-35): the log-likelihood of data of which one value has density 0.
const double kLnZeroLikelihood = std::log(1e-35);

// x^n by repeated multiplication; 1 for n <= 0.
LD IntPower(LD x, int n) {
  LD r = 1;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// x^Power * PDF(x)
class XnPDF : public FuncObj {
 public:
  XnPDF(GenericRV& rv, int power) : rv_(rv), power_(power) {}
  double Value(double x) override { return IntPower(x, power_) * rv_.PDF(x); }

 private:
  GenericRV& rv_;
  int power_;
};

// (x - Mu)^Power * PDF(x)
class XmuPDF : public FuncObj {
 public:
  XmuPDF(GenericRV& rv, double mu, int power) : rv_(rv), mu_(mu), power_(power) {}
  double Value(double x) override { return IntPower(static_cast<LD>(x) - mu_, power_) * rv_.PDF(x); }

 private:
  GenericRV& rv_;
  double mu_;
  int power_;
};

// Power x^(Power-1) * (1 - CDF(x)), or * CDF(x) when not complemented.
class PowerCDF : public FuncObj {
 public:
  PowerCDF(GenericRV& rv, int power, bool complement) : rv_(rv), power_(power), complement_(complement) {}
  double Value(double x) override {
    const LD g = static_cast<LD>(power_) * IntPower(x, power_ - 1);
    const LD cdf = rv_.CDF(x);
    return g * (complement_ ? kOne - cdf : cdf);
  }

 private:
  GenericRV& rv_;
  int power_;
  bool complement_;
};

// exp(Theta * x) * PDF(x)
class ExpPDF : public FuncObj {
 public:
  ExpPDF(GenericRV& rv, double theta) : rv_(rv), theta_(theta) {}
  double Value(double x) override { return std::exp(static_cast<LD>(theta_) * x) * rv_.PDF(x); }

 private:
  GenericRV& rv_;
  double theta_;
};

// Integrates f over [a, b]; warns (code 6) with `who` when the integrator
// did not converge, and returns its last estimate all the same.
double Integrate(double a, double b, FuncObj& f, const char* who) {
  double result = 0.0;
  if (!Romberg(a, b, IntegrationEps, result, f)) {
    Warning(6, std::string(who) + " did not converge.");
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// The three cached integrals and the MGF.

double GenericRV::IntegralXToNxPDF(double min, double max, int power) {
  return CIntegralXToNxPDF(min, max, power);
}

double GenericRV::IntegralX_muToNxPDF(double min, double max, double mu, int power) {
  return CIntegralX_muToNxPDF(min, max, mu, power);
}

double GenericRV::CIntegralXToNxPDF(double min, double max, int power) {
  if (min >= max) return 0.0;
  long double cached;
  if (XnCache.Find(min, max, power, cached)) return static_cast<double>(cached);
  XnPDF f(*this, power);
  const double result = Integrate(min, max, f, "CIntegralXToNxPDF");
  XnCache.Store(min, max, power, result);
  return result;
}

double GenericRV::CIntegralX_muToNxPDF(double min, double max, double mu, int power) {
  if (min >= max) return 0.0;
  long double cached;
  if (XmuCache.Find(min, max, power, cached)) return static_cast<double>(cached);
  XmuPDF f(*this, mu, power);
  const double result = Integrate(min, max, f, "CIntegralX_muToNxPDF");
  XmuCache.Store(min, max, power, result);
  return result;
}

double GenericRV::CDFIntegral(double min, double max, int power) {
  if (min >= max) return 0.0;
  long double cached;
  if (CdfCache.Find(min, max, power, cached)) return static_cast<double>(cached);
  PowerCDF upper(*this, power, true);
  PowerCDF lower(*this, power, false);
  double i1 = 0.0;
  double i2 = 0.0;
  if (min >= 0.0) {
    i1 = Integrate(min, max, upper, "CDFIntegral");
  } else if (max <= 0.0) {
    i2 = Integrate(min, max, lower, "CDFIntegral");
  } else {
    i1 = Integrate(0.0, max, upper, "CDFIntegral");
    i2 = Integrate(min, 0.0, lower, "CDFIntegral");
  }
  const double result = static_cast<LD>(i1) - i2;
  CdfCache.Store(min, max, power, result);
  return result;
}

double GenericRV::MGF(double theta) { return CMGF(theta); }

double GenericRV::CMGF(double theta) {
  ExpPDF f(*this, theta);
  return Integrate(LowX, HighX, f, "CMGF");
}

// ---------------------------------------------------------------------------
// Moments.

double GenericRV::RawMoment(int power) {
  if (Exact[fnCDF] && !Exact[fnPDF]) {
    LD result = CDFIntegral(LowX, HighX, power);
    if (LowX > 0.0) {
      result += PowerOf(LowX, power);
    } else if (HighX < 0.0) {
      result += PowerOf(HighX, power);
    }
    return static_cast<double>(result);
  }
  if (Exact[fnIntegralXtoNxPDF]) return IntegralXToNxPDF(LowX, HighX, power);
  if (power == 1 && Exact[fnMean]) return Mean();
  if (power == 2 && Exact[fnMean] && Exact[fnVariance]) {
    const LD m = Mean();
    return m * m + Variance();
  }
  WarningAndStop("Unable to compute GenericRV.RawMoment " + IntText(power));
}

double GenericRV::CenMoment(int power) {
  if (Exact[fnIntegralXmutoNxPDF]) return IntegralX_muToNxPDF(LowX, HighX, Mean(), power);
  if (power == 1 && Exact[fnMean]) return 0.0;
  if (power == 2 && Exact[fnVariance]) return Variance();
  WarningAndStop("Cannot compute GenericRV.CenMoment " + IntText(power));
}

double GenericRV::ConditionalRawMoment(double min, double max, int power) {
  const double m = static_cast<LD>(CDF(max)) - CDF(min);
  if (m == 0.0) return 0.0;
  return static_cast<LD>(IntegralXToNxPDF(min, max, power)) / m;
}

double GenericRV::ConditionalCenMoment(double min, double max, int power) {
  const double m = static_cast<LD>(CDF(max)) - CDF(min);
  if (m == 0.0) return 0.0;
  const double c = ConditionalRawMoment(min, max, 1);
  return static_cast<LD>(IntegralX_muToNxPDF(min, max, c, power)) / m;
}

// ---------------------------------------------------------------------------
// Summaries.

double GenericRV::Median() {
  LastWarning = 0;
  return InverseCDF(0.5);
}

double GenericRV::Mean() {
  LastWarning = 0;
  return RawMoment(1);
}

double GenericRV::Variance() {
  LastWarning = 0;
  const LD m1 = RawMoment(1);
  return RawMoment(2) - m1 * m1;
}

double GenericRV::SD() { return std::sqrt(static_cast<LD>(Variance())); }

double GenericRV::Skewness() {
  LastWarning = 0;
  const double m2 = CenMoment(2);
  if (LastWarning != 0 || m2 == 0.0) return 0.0;
  const double m3 = CenMoment(3);
  if (LastWarning != 0) return 0.0;
  return (static_cast<LD>(m3) / m2) / std::sqrt(static_cast<LD>(m2));
}

double GenericRV::Kurtosis() {
  LastWarning = 0;
  const double m2 = CenMoment(2);
  if (LastWarning != 0) return 0.0;
  if (m2 == 0.0) {
    // No spread: the ratio is undefined.
    Warning(12, "Cannot compute function " + std::string(FunctionTable[fnKurtosis].Name));
    return 0.0;
  }
  const double m4 = CenMoment(4);
  if (LastWarning != 0) return 0.0;
  return static_cast<LD>(m4) / (static_cast<LD>(m2) * m2);
}

double GenericRV::Hazard(double x) {
  LastWarning = 0;
  const double s = kOne - CDF(x);
  if (LastWarning != 0) return 0.0;
  if (s > 0.0) return static_cast<LD>(PDF(x)) / s;
  LastWarning = 7;
  return 0.0;
}

double GenericRV::LnLikelihood(int n, const ArgArray& x) {
  if (n > kArgArrayLast) n = kArgArrayLast;
  LD sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double density = PDF(x[i]);
    if (density == 0.0) return kLnZeroLikelihood;
    sum += std::log(static_cast<LD>(density));
  }
  return static_cast<double>(sum);
}

double GenericRV::MMMSD() {
  const double d = SD();
  if (d == 0.0) return 0.0;
  return (static_cast<LD>(Mean()) - Median()) / d;
}

double GenericRV::MomentsError(const ArgArray& targets, int n) {
  if (n > kArgArrayLast) n = kArgArrayLast;
  LD sum = 0;
  for (int i = 1; i <= n; ++i) {
    double s;
    switch (i) {
      case 1: s = Mean(); break;
      case 2: s = Variance(); break;
      case 3: s = Skewness(); break;
      default: s = RawMoment(i); break;
    }
    const LD d = static_cast<LD>(s) - targets[i];
    sum += d * d;
  }
  return static_cast<double>(sum);
}

double GenericRV::CDFError(const ArgArray& pairs, int n) {
  if (n > kArgArrayLast) n = kArgArrayLast;
  LD sum = 0;
  for (int i = 1; i <= n / 2; ++i) {
    const LD d = static_cast<LD>(CDF(pairs[2 * i])) - pairs[2 * i - 1];
    sum += d * d;
  }
  return static_cast<double>(sum);
}

// ---------------------------------------------------------------------------
// The character plot.

void GenericRV::TextPlot(std::uint8_t code, double lower, double upper) {
  constexpr int kColumns = 60;
  constexpr int kRows = 18;
  if (lower >= upper) Warning(3, "Upper bound fails to exceed lower bound.");

  double values[kColumns];
  double smallest = 0.0;
  double largest = 0.0;
  ArgArray args{};
  for (int k = 0; k < kColumns; ++k) {
    double x = static_cast<LD>(lower) + k * (static_cast<LD>(upper) - lower) / (kColumns - 1);
    if (!Continuous && code != fnMGF) x = NearestLegal(x);
    args[1] = x;
    values[k] = Evaluate(code, args);
    if (values[k] < smallest) smallest = values[k];
    if (values[k] > largest) largest = values[k];
  }

  // Row 0 holds the largest value, row kRows - 1 the smallest.
  const LD span = static_cast<LD>(largest) - smallest;
  auto rowOf = [&](double v) -> int {
    if (!(span > 0) || !std::isfinite(v)) return kRows - 1;
    const long r = std::lround((static_cast<LD>(largest) - v) / span * (kRows - 1));
    return static_cast<int>(r < 0 ? 0 : (r > kRows - 1 ? kRows - 1 : r));
  };
  const int zeroRow = rowOf(0.0);

  const std::string top = NumToStr(largest);
  const std::string bottom = NumToStr(smallest);
  const std::size_t labelWidth = std::max(top.size(), bottom.size());
  auto label = [&](const std::string& text) { return std::string(labelWidth - text.size(), ' ') + text; };
  const std::string blankLabel(labelWidth, ' ');

  const std::string border = blankLabel + " " + std::string(kColumns + 2, '-');
  WriteMessage(border);
  for (int row = 0; row < kRows; ++row) {
    std::string line(kColumns, row == zeroRow ? '-' : ' ');
    for (int k = 0; k < kColumns; ++k) {
      if (rowOf(values[k]) == row) line[k] = 'x';
    }
    const std::string& text = row == 0 ? label(top) : (row == kRows - 1 ? label(bottom) : blankLabel);
    WriteMessage(text + " |" + line + "|");
  }
  WriteMessage(border);
  const std::string lo = NumToStr(lower);
  const std::string hi = NumToStr(upper);
  const std::size_t inner = kColumns + 2;
  const std::size_t gap = inner > lo.size() + hi.size() ? inner - lo.size() - hi.size() : 1;
  WriteMessage(blankLabel + " " + lo + std::string(gap, ' ') + hi);
}

}  // namespace zarnel
