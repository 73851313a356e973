// The stored real: every real that a table or accumulator of the analysis
// program holds has the 48-bit real format of the program's files and
// history: a sign, 40 significant bits (a hidden leading 1 and a 39-bit
// fraction) and magnitudes from 2^-128 (about 2.93874E-39) to just under
// 2^127 (about 1.70141E+38). Arithmetic is done in long double (the 80-bit
// format, 64 significant bits) and rounded once when a result is stored.
//
// StoredReal keeps such a value exactly in a double; assigning a long double
// rounds it: to nearest, ties away from zero. A magnitude below 2^-128
// becomes +0 (and -0 becomes +0); a magnitude of 2^127 or more after rounding
// is run-time error 205, a NaN run-time error 207.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "support/Stop.h"

static_assert(LDBL_MANT_DIG == 64, "the analysis needs the 80-bit long double");

// Rounds x to the stored format; stops the run on overflow or NaN.
double RoundToStored(long double x);

// The smallest and (just over) the largest magnitudes of the stored format.
inline constexpr long double kStoredMin = 0x1p-128L;
inline constexpr long double kStoredLimit = 0x1p127L;

class StoredReal {
 public:
  constexpr StoredReal() : v_(0.0) {}
  StoredReal(long double x) : v_(RoundToStored(x)) {}  // NOLINT: rounds on purpose
  StoredReal& operator=(long double x) {
    v_ = RoundToStored(x);
    return *this;
  }
  // A running sum: the addition is done in long double, the sum rounded.
  StoredReal& operator+=(long double x) {
    v_ = RoundToStored(static_cast<long double>(v_) + x);
    return *this;
  }
  StoredReal& operator-=(long double x) {
    v_ = RoundToStored(static_cast<long double>(v_) - x);
    return *this;
  }
  // The same for a stored addend, with the same result: the sum of two
  // stored reals is exact in a double when their exponents differ by at
  // most 12 (40 + 12 + 1 bits), and then only the final rounding remains.
  StoredReal& operator+=(StoredReal x) {
    v_ = AddStored(v_, x.v_);
    return *this;
  }
  StoredReal& operator-=(StoredReal x) {
    v_ = AddStored(v_, -x.v_);
    return *this;
  }
  // Widening is exact.
  operator long double() const { return v_; }  // NOLINT
  long double Value() const { return v_; }
  double Raw() const { return v_; }

 private:
  static double AddStored(double a, double b);
  double v_;
};

// Implementation, inline because it sits in the innermost loops.
//
// The long double is taken apart into its 64-bit significand (explicit
// leading bit) and its 15-bit biased exponent. Rounding to 40 bits adds half
// of the 24 discarded bits' weight to the magnitude and clears them: that is
// round to nearest with ties away from zero. A carry out of the top bit moves
// the exponent up by one. The result is then assembled directly as a double.
// Overflow and NaN stop the run through StoredRealOverflow and
// StoredRealInvalid (Stop.h).

// The exact rounding of a long double, from its 64-bit significand (the
// rare path, kept out of line).
[[gnu::noinline]] inline double RoundToStoredExact(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  uint64_t mant;
  uint16_t signExp;
  std::memcpy(&mant, bytes, 8);
  std::memcpy(&signExp, bytes + 8, 2);
  const int biased = signExp & 0x7FFF;
  const uint64_t sign = static_cast<uint64_t>(signExp >> 15) << 63;
  if (biased == 0x7FFF) {
    if ((mant << 1) != 0) StoredRealInvalid();
    StoredRealOverflow(x);
  }
  if (mant == 0 || biased == 0) return 0.0;  // zero and long double subnormals
  int e = biased - 16383;                      // value = 1.f * 2^e
  constexpr uint64_t kHalf = uint64_t{1} << 23;
  constexpr uint64_t kKeep = ~((uint64_t{1} << 24) - 1);
  uint64_t r = mant + kHalf;
  if (r < mant) {  // carry out of the 64-bit significand: 2^64 -> 2^63, e + 1
    r = uint64_t{1} << 63;
    ++e;
  } else {
    r &= kKeep;
  }
  if (e < -128) return 0.0;
  if (e >= 127) StoredRealOverflow(x);
  const uint64_t frac = (r << 1) >> 12;  // drop the explicit 1, keep 52 bits
  const uint64_t bits = sign | (static_cast<uint64_t>(e + 1023) << 52) | frac;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// The common path converts to a double first (rounding to nearest even at
// 53 bits). That gives the same 40-bit result as rounding the long double
// directly unless the double lies exactly halfway between two stored reals:
// the double is on the same side of every such halfway point as the long
// double (rounding is monotone and the halfway points are doubles), and
// only at a halfway point does the direction of a tie matter. So exactly
// that case, and the ends of the range, take the exact path.
[[gnu::always_inline]] inline double RoundToStored(long double x) {
  double d = static_cast<double>(x);
  uint64_t b;
  std::memcpy(&b, &d, 8);
  const uint64_t e = (b >> 52) & 0x7FF;
  if ((b & 0x1FFF) == 0x1000 || e - (1023 - 128) >= 254) [[unlikely]] {
    if ((b << 1) == 0 && x == 0) return 0.0;
    return RoundToStoredExact(x);
  }
  b = (b + 0x1000) & ~uint64_t{0x1FFF};
  if (((b >> 52) & 0x7FF) >= 1023 + 127) [[unlikely]]
    return RoundToStoredExact(x);
  std::memcpy(&d, &b, 8);
  return d;
}

// The sum of two stored reals. When their exponents differ by at most 12
// the double sum is exact, and rounding it to 40 bits is adding half of the
// 13 discarded bits' weight to the magnitude and clearing them (to nearest,
// ties away from zero; a carry moves into the exponent by itself). Larger
// gaps, zeros and the ends of the range take the long double path.
[[gnu::always_inline]] inline double StoredReal::AddStored(double a, double b) {
  uint64_t ba, bb;
  std::memcpy(&ba, &a, 8);
  std::memcpy(&bb, &b, 8);
  const uint64_t ea = (ba >> 52) & 0x7FF;
  const uint64_t eb = (bb >> 52) & 0x7FF;
  if (ea - eb + 12 <= 24 && ea != 0 && eb != 0) [[likely]] {
    double sum = a + b;
    uint64_t bs;
    std::memcpy(&bs, &sum, 8);
    const uint64_t es = (bs >> 52) & 0x7FF;
    if (es - (1023 - 128) < 254) [[likely]] {
      bs = (bs + 0x1000) & ~uint64_t{0x1FFF};
      std::memcpy(&sum, &bs, 8);
      return sum;
    }
  }
  if (ea == 0) return b == 0 ? 0.0 : b;  // stored values are never subnormal
  if (eb == 0) return a;
  return RoundToStored(static_cast<long double>(a) + static_cast<long double>(b));
}
