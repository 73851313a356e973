// Function objects and the Romberg integrator over them.
//
// An integrand is a type derived from FuncObj that holds what it needs
// (a power, a mean, a pointer to its distribution) and overrides Value.
// Romberg integrates it over [a, b]: successive trapezoid refinements, each
// halving the step and adding only the new midpoints, extrapolated to step
// size zero by a polynomial through the last five stages.
#pragma once

#include <array>
#include <cstdint>

namespace zarnel {

class FuncObj {
 public:
  FuncObj();
  virtual ~FuncObj();
  // Construction: the one own field is set to 0.
  void Init();
  // The function to integrate.
  virtual double Value(double x) = 0;

  std::uint8_t Tag = 0;
};

// Points in the extrapolation and the most trapezoid stages of Romberg.
inline constexpr int kRombergPoints = 5;
inline constexpr int kRombergMaxStages = 20;

// The N-th stage (N >= 1) of the extended trapezoidal rule for f over
// [a, b], refining s in place. Stage 1 evaluates f at a and b; stage N > 1
// adds 2^(N-2) midpoints. pointCount carries the number of new points of the
// next stage from one call to the next (set by stage 1). A pointCount of 0
// at a later stage stops the run ("Divided by zero in Trapzd.").
void Trapzd(FuncObj& f, double a, double b, double& s, int n, std::int32_t& pointCount);

// Neville's algorithm: the value y at x of the polynomial through the first
// n points (xa[0], ya[0]) .. (xa[n-1], ya[n-1]), and an
// estimate dy of its error. Two equal abscissae stop the run ("Divided by
// zero in PolInt.").
using PolIntPoints = std::array<double, 20>;
void PolInt(PolIntPoints xa, PolIntPoints ya, int n, double x, double& y, double& dy);

// The integral of f over [a, b] to relative tolerance eps. True when the
// extrapolation converged (from stage 5 on, |dy| <= eps |result|); false
// after 20 stages without convergence. result always holds the last
// extrapolated value (0 when a = b).
bool Romberg(double a, double b, double eps, double& result, FuncObj& f);

}  // namespace zarnel
