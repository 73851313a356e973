// Special functions of the probability library.
//
// LnGamma: the Lanczos approximation with six terms and gamma = 5,
//   Gamma(x) ~ (x + 4.5)^(x - 0.5) e^-(x + 4.5) sqrt(2 pi) (1 + sum c_j / (x - 1 + j)),
// in the coefficients published with the Numerical Recipes routine GAMMLN.
// Absolute error about 1e-10 for x >= 1; the sum in long double.
//
// BETACF / BETAI: the regularized incomplete beta function I_x(a, b) from
// its continued fraction (Numerical Recipes, the routines of those names,
// with the classic renormalization of the numerators and denominators at
// every even+odd step). The fraction converges fast for x < (a+1)/(a+b+2);
// beyond that point the symmetry I_x(a, b) = 1 - I_{1-x}(b, a) is used.
// The iteration stops when the relative change of the estimate falls below
// 3.0e-7, or after 1000 iterations: the result is good to a few parts in a
// million, relative (absolute near 0 and 1).
//
// The working variables are doubles; each expression is evaluated in long
// double and rounded when it is stored.

#include "probability/SpecialFunctions.h"

#include <cmath>
#include <string>

#include "probability/GenericRV.h"
#include "support/Console.h"
#include "support/Fields.h"
#include "support/Stop.h"

namespace zarnel {
namespace {

using LD = long double;

// Lanczos coefficients c1..c6 and the factor sqrt(2 pi) as the series is
// published (the product with the sum keeps the series' own accuracy).
constexpr LD kLanczos[6] = {76.18009173L,   -86.50532033L,  24.01409822L,
                            -1.231739516L, 0.120858003e-2L, -0.536382e-5L};
constexpr LD kLanczosSqrtTwoPi = 2.50662827465L;
// The series is written for Gamma(y + 1) with y = x - 1; the shift 5.5 is
// gamma + 1/2 with gamma = 5.
constexpr LD kLanczosShift = 5.5L;

// Continued fraction limits.
constexpr int kBetacfMaxIterations = 1000;
constexpr LD kBetacfTolerance = 3.0e-7L;

// ln of the largest long double is 11356.52...; beyond that exp overflows.
constexpr LD kPowerOfLimit = 11356.0L;

}  // namespace

double LnGamma(double x) {
  LD y = static_cast<LD>(x) - kOne;
  LD t = y + kLanczosShift;
  t = (y + kHalf) * std::log(t) - t;
  LD s = kOne;
  for (LD c : kLanczos) {
    y = y + kOne;
    s = s + c / y;
  }
  return static_cast<double>(t + std::log(kLanczosSqrtTwoPi * s));
}

double BETACF(double a, double b, double x) {
  const double qab = static_cast<LD>(a) + b;
  const double qap = static_cast<LD>(a) + kOne;
  const double qam = static_cast<LD>(a) - kOne;
  double am = 1.0;
  double bm = 1.0;
  double az = 1.0;
  double bz = kOne - static_cast<LD>(qab) * x / qap;
  for (int m = 1; m <= kBetacfMaxIterations; ++m) {
    const double em = m;
    const double tem = static_cast<LD>(em) + em;
    // Even step.
    double d = static_cast<LD>(em) * (static_cast<LD>(b) - m) * x /
               ((static_cast<LD>(qam) + tem) * (static_cast<LD>(a) + tem));
    const double ap = az + static_cast<LD>(d) * am;
    const double bp = bz + static_cast<LD>(d) * bm;
    // Odd step.
    d = -(static_cast<LD>(a) + em) * (static_cast<LD>(qab) + em) * x /
        ((static_cast<LD>(a) + tem) * (static_cast<LD>(qap) + tem));
    const double app = ap + static_cast<LD>(d) * az;
    const double bpp = bp + static_cast<LD>(d) * bz;
    // Renormalize so that the numbers stay in range.
    const double aold = az;
    am = static_cast<LD>(ap) / bpp;
    bm = static_cast<LD>(bp) / bpp;
    az = static_cast<LD>(app) / bpp;
    bz = 1.0;
    if (std::fabs(static_cast<LD>(az) - aold) < kBetacfTolerance * std::fabs(static_cast<LD>(az))) {
      return az;
    }
  }
  std::string line = "Problem in BETACF with a, b, x = ";
  AppendFloat(line, a);
  line += ' ';
  AppendFloat(line, b);
  line += ' ';
  AppendFloat(line, x);
  Con().WriteLn(line);
  Con().WriteLn("a or b too big, or itmax too small");
  return az;
}

long double NegLnBeta(double a, double b) {
  return static_cast<LD>(LnGamma(static_cast<LD>(a) + b)) - LnGamma(a) - LnGamma(b);
}

double BETAI(double a, double b, double x) { return BETAI(a, b, x, NegLnBeta(a, b)); }

double BETAI(double a, double b, double x, long double negLnBeta) {
  if (std::isnan(x)) {
    FloatStop(kInvalidFloatOp, "invalid argument of the incomplete beta function");
  }
  if (x < 0.0 || x > 1.0) {
    Con().WriteLn("pause in routine BETAI");
    Con().WaitForEnter();
    // The distribution is 0 left of its support and 1 right of it.
    return x < 0.0 ? 0.0 : 1.0;
  }
  double bt = 0.0;
  if (x != 0.0 && x != 1.0) {
    bt = std::exp(negLnBeta + static_cast<LD>(a) * std::log(static_cast<LD>(x)) +
                  static_cast<LD>(b) * std::log(kOne - x));
  }
  // Strict "less than": x exactly at the switch point takes the second branch.
  // A fraction that did not converge (it warned) may leave [0, 1]: the
  // result is kept within it.
  double value;
  if (static_cast<LD>(x) < (static_cast<LD>(a) + kOne) / (static_cast<LD>(a) + b + kTwo)) {
    value = static_cast<LD>(bt) * BETACF(a, b, x) / a;
  } else {
    value = kOne - static_cast<LD>(bt) * BETACF(b, a, static_cast<double>(kOne - x)) / b;
  }
  return std::fmin(std::fmax(value, 0.0), 1.0);
}

long double PowerOf(long double base, long double power) {
  if (power == kZero) return kOne;
  if (base == kZero) return kZero;
  if (std::fabs(power * std::log(std::fabs(base))) > kPowerOfLimit) {
    WriteAndStop("Overflow in PowerOf expression");
  }
  if (base > kZero) return std::exp(power * std::log(base));
  if (power == std::trunc(power)) {
    const long double magnitude = PowerOf(-base, power);
    const bool odd = std::fmod(std::fabs(std::round(power)), kTwo) == kOne;
    return odd ? -magnitude : magnitude;
  }
  std::string line = "Invalid PowerOf expression: Base, Power = ";
  AppendFloat(line, base);
  line += ' ';
  AppendFloat(line, power);
  WriteAndStop(line);
}

}  // namespace zarnel
