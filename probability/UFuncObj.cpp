// Romberg integration (Numerical Recipes, QROMB with TRAPZD and POLINT):
// the extended trapezoidal rule refined stage by stage, S(h) with
// h^2 = 1, 1/4, 1/16, ..., and the limit h -> 0 taken by polynomial
// extrapolation (Neville) through the last K = 5 stages. The error of the
// trapezoid rule is a series in even powers of h for a smooth integrand,
// so the extrapolation of order 2K is exact for polynomials of degree
// below 2K. Convergence: the extrapolation's own error estimate below
// eps times the result; at most JMAX = 20 stages, 2 + 2^19 - 1 evaluations.

#include "probability/UFuncObj.h"

#include <cmath>
#include <string>

#include "support/Console.h"
#include "support/Stop.h"

namespace zarnel {
namespace {

using LD = long double;

// Each stage divides the step by two, so h^2 by four.
constexpr double kStepRatio = 0.25;

[[noreturn]] void HaltInFuncObj(const std::string& why) {
  Con().WriteLn("Halting in UFuncObj because: ");
  Con().WriteLn("  " + why);
  StopRun(1);
}

}  // namespace

FuncObj::FuncObj() { Init(); }
FuncObj::~FuncObj() = default;
void FuncObj::Init() { Tag = 0; }

void Trapzd(FuncObj& f, double a, double b, double& s, int n, std::int32_t& pointCount) {
  if (n == 1) {
    s = 0.5L * (static_cast<LD>(b) - a) * (static_cast<LD>(f.Value(a)) + f.Value(b));
    pointCount = 1;
    return;
  }
  const std::int32_t t = pointCount;
  if (t == 0) HaltInFuncObj("Divided by zero in Trapzd.");
  const double del = (static_cast<LD>(b) - a) / t;
  double x = a + 0.5L * del;
  double sum = 0.0;
  for (std::int32_t j = 0; j < t; ++j) {
    sum = sum + static_cast<LD>(f.Value(x));
    x = x + static_cast<LD>(del);
  }
  s = 0.5L * (s + (static_cast<LD>(b) - a) * sum / t);
  pointCount = 2 * pointCount;
}

void PolInt(PolIntPoints xa, PolIntPoints ya, int n, double x, double& y, double& dy) {
  PolIntPoints c{};
  PolIntPoints d{};
  // Work 1-based as the algorithm is written: index i is element i - 1.
  auto XA = [&](int i) -> double { return xa[i - 1]; };
  int ns = 1;
  double dif = std::fabs(static_cast<LD>(x) - XA(1));
  for (int i = 1; i <= n; ++i) {
    const double dift = std::fabs(static_cast<LD>(x) - XA(i));
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i - 1] = ya[i - 1];
    d[i - 1] = ya[i - 1];
  }
  y = ya[ns - 1];
  ns = ns - 1;
  for (int m = 1; m <= n - 1; ++m) {
    for (int i = 1; i <= n - m; ++i) {
      const double ho = static_cast<LD>(XA(i)) - x;
      const double hp = static_cast<LD>(XA(i + m)) - x;
      const double w = static_cast<LD>(c[i]) - d[i - 1];
      double den = static_cast<LD>(ho) - hp;
      if (den == 0.0) HaltInFuncObj("Divided by zero in PolInt.");
      den = static_cast<LD>(w) / den;
      d[i - 1] = static_cast<LD>(hp) * den;
      c[i - 1] = static_cast<LD>(ho) * den;
    }
    if (2 * ns < n - m) {
      dy = c[ns];  // C[ns + 1]
    } else {
      dy = d[ns - 1];  // D[ns]
      ns = ns - 1;
    }
    y = static_cast<LD>(y) + dy;
  }
}

bool Romberg(double a, double b, double eps, double& result, FuncObj& f) {
  double s[kRombergMaxStages + 2] = {};
  double h[kRombergMaxStages + 2] = {};
  std::int32_t pointCount = 0;
  result = 0.0;
  h[1] = 1.0;
  for (int j = 1; j <= kRombergMaxStages; ++j) {
    Trapzd(f, a, b, s[j], j, pointCount);
    if (j >= kRombergPoints) {
      PolIntPoints xa{};
      PolIntPoints ya{};
      for (int k = 0; k < kRombergPoints; ++k) {
        xa[k] = h[j - kRombergPoints + 1 + k];
        ya[k] = s[j - kRombergPoints + 1 + k];
      }
      double dy = 0.0;
      PolInt(xa, ya, kRombergPoints, 0.0, result, dy);
      if (std::fabs(dy) <= eps * std::fabs(static_cast<LD>(result))) return true;
    }
    s[j + 1] = s[j];
    h[j + 1] = kStepRatio * h[j];
  }
  return false;
}

}  // namespace zarnel
