// The numerical kernel of the probability library: ln Gamma, the
// regularized incomplete beta function with its continued fraction, and a
// guarded real power. Every P value of the analysis comes out of BETAI.
#pragma once

namespace zarnel {

// Constants shared by the special functions and the distribution code.
inline constexpr long double kZero = 0.0L;
inline constexpr long double kHalf = 0.5L;
inline constexpr long double kOne = 1.0L;
inline constexpr long double kTwo = 2.0L;
inline constexpr long double kThree = 3.0L;

// ln Gamma(x) for x > 0 by the six-term Lanczos series (absolute error
// about 1e-10 for x >= 1).
double LnGamma(double x);

// The continued fraction of the incomplete beta function (even and odd
// steps, renormalized at every step), at most 1000 iterations, relative
// tolerance 3.0e-7. Without convergence it writes two console lines and
// returns the last estimate.
double BETACF(double a, double b, double x);

// I_x(a, b), the regularized incomplete beta function, for a, b > 0 and
// 0 <= x <= 1 (exactly 0 at x = 0 and 1 at x = 1), always within [0, 1]
// (also where the continued fraction did not converge). The smaller tail
// is evaluated directly (the other as 1 less it), so a small I_x keeps the
// fraction's relative accuracy. For x outside [0, 1] it
// writes "pause in routine BETAI", waits for Enter and returns 0 below 0
// and 1 above 1. A NaN x is run-time error 207. A pure function: it keeps
// nothing from call to call.
double BETAI(double a, double b, double x);

// -ln B(a, b) = ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b), in long double:
// the part of BETAI that depends on a and b alone.
long double NegLnBeta(double a, double b);

// BETAI(a, b, x) with negLnBeta = NegLnBeta(a, b) computed once by the
// caller for many x (the F object keeps it with its degrees of freedom);
// the same value, bit for bit.
double BETAI(double a, double b, double x, long double negLnBeta);

// base raised to power. PowerOf(b, 0) = 1, PowerOf(0, p) = 0 for p != 0,
// integral powers of negative bases keep their sign. Stops the run (exit
// code 1) with a console message when |power * ln|base|| exceeds 11356
// (overflow) or when a negative base has a fractional power.
long double PowerOf(long double base, long double power);

}  // namespace zarnel
