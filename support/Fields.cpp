// The number fields. Each field has one rule (Fields.h: halves away from
// zero on the exact binary value) carried out in tiers; the first that takes
// a value writes it:
//
// Fixed field (AppendFixed; AppendFixedSeries for a line of means)
// - AppendFixedDouble (one field) and AppendFixedSeriesD (a line of means,
//   fields that fit their width): a double whose product with 10^decimals is
//   exact in a double and below 2^52 (a stored real with up to 5 decimals, a
//   double of few significant bits with more): one comparison rounds it. The
//   two are kept apart: one field written as a series of one measured 1.1 to
//   1.8 times slower (bench/kernels, BM_AppendFixed);
// - AppendFixedExact: up to 19 decimals, the value times 10^decimals formed
//   exactly in 128-bit integers;
// - FixedDigitsPrinted: every other finite value, from the C library's exact
//   decimal expansion printed far past the rounding digit.
// Floating field (AppendFloat)
// - FloatDigitsExact: magnitudes from 10^-13 to below 10^15, in 128 bits;
// - FloatDigitsPrinted: every other finite value, from the exact expansion.
//
// The oracle of every tier is the exact decimal expansion (snprintf with
// hundreds of digits, rounded by hand) in tests/support/FieldsTest.cpp:
// Fields.FixedFieldAgreesWithTheExactExpansion and
// Fields.FloatingFieldAgreesWithTheExactExpansion draw values for each tier
// and its edges; Fields.AFixedSeriesIsItsFieldsOneAfterAnother holds the
// series to AppendFixed field by field.
#include "support/Fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

void PadLeft(std::string& out, size_t len, int width) {
  if (width > 0 && static_cast<size_t>(width) > len) out.append(static_cast<size_t>(width) - len, ' ');
}

// Appends the field [p, p + len) right-aligned in `width` columns.
void AppendField(std::string& out, const char* p, size_t len, int width) {
  PadLeft(out, len, width);
  out.append(p, len);
}

// Adds one unit in the last place of a string of decimal digits; returns
// true when the carry ran out of the front (all nines).
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

// --- exact integer arithmetic, the common cases ------------------------------
//
// A finite long double is m * 2^e with a 64-bit significand m. Multiplied by
// a power of ten below 2^64 it is exact in 128 bits, and rounding it to an
// integer looks only at the bits shifted out: at least half their weight
// rounds up (halves away from zero, on the magnitude).

constexpr uint64_t kPow10[20] = {1ULL,
                                 10ULL,
                                 100ULL,
                                 1000ULL,
                                 10000ULL,
                                 100000ULL,
                                 1000000ULL,
                                 10000000ULL,
                                 100000000ULL,
                                 1000000000ULL,
                                 10000000000ULL,
                                 100000000000ULL,
                                 1000000000000ULL,
                                 10000000000000ULL,
                                 100000000000000ULL,
                                 1000000000000000ULL,
                                 10000000000000000ULL,
                                 100000000000000000ULL,
                                 1000000000000000000ULL,
                                 10000000000000000000ULL};

// 5^s for s = 0..27 (5^27 is the largest power below 2^64).
constexpr uint64_t kPow5[28] = {1ULL,
                                5ULL,
                                25ULL,
                                125ULL,
                                625ULL,
                                3125ULL,
                                15625ULL,
                                78125ULL,
                                390625ULL,
                                1953125ULL,
                                9765625ULL,
                                48828125ULL,
                                244140625ULL,
                                1220703125ULL,
                                6103515625ULL,
                                30517578125ULL,
                                152587890625ULL,
                                762939453125ULL,
                                3814697265625ULL,
                                19073486328125ULL,
                                95367431640625ULL,
                                476837158203125ULL,
                                2384185791015625ULL,
                                11920928955078125ULL,
                                59604644775390625ULL,
                                298023223876953125ULL,
                                1490116119384765625ULL,
                                7450580596923828125ULL};

using U128 = unsigned __int128;

// The significand and the power of two of a finite long double:
// |x| = m * 2^e exactly (zero gives m = 0).
void SplitLongDouble(long double x, uint64_t& m, int& e) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  uint16_t signExp;
  std::memcpy(&m, bytes, 8);
  std::memcpy(&signExp, bytes + 8, 2);
  const int biased = signExp & 0x7FFF;
  e = (biased == 0 ? 1 : biased) - 16383 - 63;  // subnormals share the least exponent
}

// q = scaled * 2^e rounded to an integer (halves up). False when q would
// reach 2^128.
bool RoundScaled(U128 scaled, int e, U128& q) {
  if (e >= 0) {
    if (e >= 128 || (e > 0 && (scaled >> (128 - e)) != 0)) return false;
    q = scaled << e;
  } else if (e > -128) {
    const int shift = -e;
    q = scaled >> shift;
    const U128 rest = scaled & ((U128{1} << shift) - 1);
    if (rest >= (U128{1} << (shift - 1))) ++q;
  } else if (e == -128) {
    q = scaled >> 127;  // 1 when scaled / 2^128 is at least one half
  } else {
    q = 0;  // scaled < 2^128 and e < -128: below one half
  }
  return true;
}

// "00" to "99", two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of q, at least `minDigits` of them (leading
// zeros), so that they end just before `end`; returns the first.
char* DigitsBackward(U128 q, int minDigits, char* end) {
  char* p = end;
  while (q > UINT64_MAX) {  // the rare wide case
    *--p = static_cast<char>('0' + static_cast<int>(q % 10));
    q /= 10;
  }
  uint64_t r = static_cast<uint64_t>(q);
  while (r >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (r % 100), 2);
    r /= 100;
  }
  if (r >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  } else {
    *--p = static_cast<char>('0' + r);
  }
  while (end - p < minDigits) *--p = '0';
  return p;
}

// --- the fixed field of a double, the means tables' case ---------------------
//
// Most fixed fields hold a stored real (40 significant bits) with a few
// decimals. For a double d with b significant bits, |d| x 10^D =
// |d| x 5^D x 2^D has at most b + bits(5^D) significant bits, so when that is
// at most 53 the double product is exact; below 2^52 its integer part and
// fraction are exact too, and rounding looks at the fraction alone.

// 10^D as doubles (exact up to 10^22) and the bit length of 5^D.
constexpr double kPow10Double[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kPow5Bits[23] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21, 24, 26, 28, 31, 33, 35, 38, 40, 42, 45, 47, 49, 52};

// Writes exactly `n` decimal digits of v (leading zeros) ending just before
// `end`, two at a time; v must be below 10^n.
inline void DigitsExactly(uint64_t v, int n, char* end) {
  for (; n >= 2; n -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (n == 1) end[-1] = static_cast<char>('0' + v);
}

// The number of decimal digits of v (1 for zero): from its bit length,
// log10(2) ~ 1233 / 4096, then one comparison.
inline int DecimalLength(uint64_t v) {
  const int t = (64 - __builtin_clzll(v | 1)) * 1233 >> 12;
  return t - ((v | 1) < kPow10[t] ? 1 : 0) + 1;
}

// |d| x 10^decimals rounded to an integer (halves away from zero) into q,
// when d is a double with few enough significant bits for the exact product
// (see above) and the product is below 2^52; false otherwise (NaN,
// infinities and subnormals included). Zero gives q = 0.
inline bool ScaledDouble(double d, int decimals, uint64_t& q) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  const uint64_t mag = bits & ~(uint64_t{1} << 63);
  if (mag == 0) {
    q = 0;
    return true;
  }
  if ((mag >> 52) == 0) return false;  // subnormal
  const int significant = 53 - __builtin_ctzll(mag | (uint64_t{1} << 52));
  if (significant + kPow5Bits[decimals] > 53) return false;
  const double y = std::fabs(d) * kPow10Double[decimals];  // exact
  if (!(y < 0x1p52)) return false;
  const uint64_t whole = static_cast<uint64_t>(y);
  q = whole + (y - static_cast<double>(whole) >= 0.5 ? 1 : 0);
  return true;
}

// Splits q (below 2^52) into its integer part and its `decimals` decimals:
// the usual numbers of decimals divide by a constant (a multiplication), the
// others by a table's power of ten.
template <int D>
inline void SplitScaled(uint64_t q, int decimals, uint64_t& whole, uint64_t& fraction) {
  if constexpr (D >= 0) {
    constexpr uint64_t unit = kPow10[D];
    whole = q / unit, fraction = q % unit;
  } else if (decimals <= 19) {
    whole = q / kPow10[decimals], fraction = q % kPow10[decimals];
  } else {  // q < 2^52 < 10^16: all of it is decimals
    whole = 0, fraction = q;
  }
}

// The characters of the field of q (from ScaledDouble) with its sign: sign,
// integer digits, point, decimals.
inline int FieldLength(uint64_t whole, int decimals, bool minus) {
  return DecimalLength(whole) + (decimals > 0 ? decimals + 1 : 0) + (minus ? 1 : 0);
}

// Writes the field of FieldLength characters so that it ends just before
// `end`.
inline void PutField(uint64_t whole, uint64_t fraction, int decimals, bool minus, int len, char* end) {
  if (decimals > 0) {
    DigitsExactly(fraction, decimals, end);
    end[-decimals - 1] = '.';
    DigitsExactly(whole, len - decimals - 1 - (minus ? 1 : 0), end - decimals - 1);
  } else {
    DigitsExactly(whole, len - (minus ? 1 : 0), end);
  }
  // Every value below zero carries its sign, also when it rounds to zero
  // (-0.0001 with 3 decimals is -0.000); a negative zero is zero.
  if (minus) end[-len] = '-';
}

// The sign of the field of d: below zero, not a negative zero.
inline bool Minus(double d) { return d < 0; }

// Calls body(D) with D a compile-time number of decimals for the usual 0
// to 5 (their divisions become multiplications), -1 for any other.
template <class Body>
auto WithDecimals(int decimals, Body body) {
  switch (decimals) {
    case 0: return body(std::integral_constant<int, 0>{});
    case 1: return body(std::integral_constant<int, 1>{});
    case 2: return body(std::integral_constant<int, 2>{});
    case 3: return body(std::integral_constant<int, 3>{});
    case 4: return body(std::integral_constant<int, 4>{});
    case 5: return body(std::integral_constant<int, 5>{});
    default: return body(std::integral_constant<int, -1>{});
  }
}

template <int D>
bool AppendFixedDoubleD(std::string& out, double d, int width, int decimals) {
  uint64_t q, whole, fraction;
  if (!ScaledDouble(d, decimals, q)) return false;
  SplitScaled<D>(q, decimals, whole, fraction);
  const bool minus = Minus(d);
  const int len = FieldLength(whole, decimals, minus);
  const int total = std::max(len, width);
  // Made in place at the end of `out`, right-aligned in `width` columns.
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(total), ' ');
  PutField(whole, fraction, decimals, minus, len, out.data() + at + total);
  return true;
}

// The fixed field of a value that is a double with few enough significant
// bits (see above); false, nothing appended, for any other value.
bool AppendFixedDouble(std::string& out, long double value, int width, int decimals) {
  if (decimals > 22) return false;
  const double d = static_cast<double>(value);
  if (static_cast<long double>(d) != value) return false;  // more than a double's bits (or NaN)
  return WithDecimals(decimals, [&](auto D) { return AppendFixedDoubleD<D>(out, d, width, decimals); });
}

// A series of fields of one width and number of decimals, each after `lead`
// blanks, with D decimals (-1: any). The whole series is blanked at once
// and every field written into its place; a value that fails the double
// path, or needs more than `width` characters, ends the fast series there
// and is left to the caller. Returns how many were written.
template <int D>
size_t AppendFixedSeriesD(std::string& out, const double* values, size_t count, int lead, int width, int decimals) {
  const size_t at = out.size();
  const size_t step = static_cast<size_t>(lead) + static_cast<size_t>(width);
  out.resize(at + count * step, ' ');
  char* end = out.data() + at + step;
  size_t i = 0;
  for (; i < count; ++i, end += step) {
    uint64_t q, whole, fraction;
    if (!ScaledDouble(values[i], decimals, q)) break;
    SplitScaled<D>(q, decimals, whole, fraction);
    const bool minus = Minus(values[i]);
    const int len = FieldLength(whole, decimals, minus);
    if (len > width) break;
    PutField(whole, fraction, decimals, minus, len, end);
  }
  out.resize(at + i * step);
  return i;
}

// The fixed field by integer arithmetic, for up to 19 decimals: with
// |x| * 10^D = m * 10^D * 2^e formed exactly in 128 bits and rounded. The
// field is appended to `out`; false (nothing appended) when the rounded
// value does not fit into 128 bits.
bool AppendFixedExact(std::string& out, long double value, int width, int decimals) {
  if (decimals > 19) return false;
  uint64_t m;
  int e;
  SplitLongDouble(value, m, e);
  U128 q;
  if (!RoundScaled(static_cast<U128>(m) * kPow10[decimals], e, q)) return false;
  char buf[64];  // 39 digits, a point and a sign at most
  char* const end = buf + sizeof buf;
  char* p = DigitsBackward(q, decimals + 1, end);  // at least one integer digit
  if (decimals > 0) {
    // the integer digits (mostly a few) move one place to the left to make
    // room for the point
    char* const point = end - decimals - 1;
    for (char* c = p; c <= point; ++c) c[-1] = c[0];
    --p;
    *point = '.';
  }
  // Every value below zero carries its sign, also when it rounds to zero
  // (-0.0001 with 3 decimals is -0.000); a negative zero is zero.
  if (std::signbit(value) && m != 0) *--p = '-';
  AppendField(out, p, static_cast<size_t>(end - p), width);
  return true;
}

// The 15 significant digits of the floating field by integer arithmetic,
// for magnitudes from 10^-13 to below 10^15: with k the decimal exponent of
// the leading digit and s = 14 - k in 0..27, |x| * 10^s = m * 5^s * 2^(e+s)
// is exact in 128 bits and rounded. Writes the digits, sets k (one higher
// when the rounding carries into a new digit); false outside that range.
bool FloatDigitsExact(long double mag, char digits[15], int& k) {
  uint64_t m;
  int e;
  SplitLongDouble(mag, m, e);
  if (m == 0) return false;
  // 2^top <= mag < 2^(top + 1); k is floor(top * log10 2) or one more.
  const int top = e + 63 - __builtin_clzll(m);
  k = static_cast<int>(std::floor(top * 0.30102999566398119521));
  for (int tries = 0; tries < 2; ++tries) {
    const int s = 14 - k;
    if (s < 0 || s > 27) return false;
    const U128 scaled = static_cast<U128>(m) * kPow5[s];
    const int shift = e + s;
    // The truncated value tells whether k is right (it has 15 digits).
    U128 t;
    if (shift >= 0) {
      if (shift >= 64) return false;
      t = scaled << shift;  // below 10^16 * 2^64 when k is one too low
    } else if (shift > -128) {
      t = scaled >> -shift;
    } else {
      return false;
    }
    if (t >= kPow10[15]) {
      ++k;
      continue;
    }
    if (t < kPow10[14]) return false;  // the estimate is never too high; kept safe
    U128 q = 0;
    RoundScaled(scaled, shift, q);
    if (q == kPow10[15]) {  // 9.99999999999999|5 and above carry
      std::memcpy(digits, "100000000000000", 15);
      ++k;
    } else {
      DigitsBackward(q, 15, digits + 15);
    }
    return true;
  }
  return false;
}

// --- the general cases, through the C library's exact expansion --------------

// The exact decimal digits of |x| around the rounding point.
//
// glibc prints the exact decimal expansion of a binary value, rounded at the
// precision asked. A value m * 2^e with m below 2^64 that lies near a
// halfway point at D decimals (so at least 0.5 * 10^-D) is either exactly on
// it or at least 2^e > 2^-65 * 10^-D away from it. Printing 2D + 30 decimals
// (an error below 10^-(2D+30), far smaller) and looking at the first digit
// past D therefore tells below half from at-or-above half. Halves then round
// away from zero.
std::string FixedDigitsPrinted(long double mag, int decimals) {
  const int precision = 2 * decimals + 30;
  char stackBuf[256];
  int len = std::snprintf(stackBuf, sizeof stackBuf, "%.*Lf", precision, mag);
  std::string s;
  if (len >= 0 && static_cast<size_t>(len) < sizeof stackBuf) {
    s.assign(stackBuf, static_cast<size_t>(len));
  } else {
    s.resize(static_cast<size_t>(len) + 1);
    std::snprintf(s.data(), s.size(), "%.*Lf", precision, mag);
    s.resize(static_cast<size_t>(len));
  }
  // The point is found as the first non-digit, so that no locale's
  // decimal separator can matter.
  size_t dot = s.find_first_not_of("0123456789");
  std::string intPart = s.substr(0, dot);
  std::string frac = s.substr(dot + 1);
  char next = frac[static_cast<size_t>(decimals)];
  std::string digits = intPart + frac.substr(0, static_cast<size_t>(decimals));
  if (next >= '5' && IncrementDigits(digits)) digits.insert(digits.begin(), '1');
  return digits;  // integer digits followed by `decimals` fraction digits
}

// 15 significant digits of |x| and the decimal exponent of the first, from
// the printed expansion (60 digits, far more than any rounding needs, see
// FixedDigitsPrinted).
void FloatDigitsPrinted(long double mag, char digits[15], int& k) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.60Le", mag);
  std::string s(buf);
  size_t e = s.find('e');
  k = std::atoi(s.c_str() + e + 1);
  std::string mant = s.substr(0, 1) + s.substr(2, e - 2);  // all digits
  std::string first = mant.substr(0, 15);
  if (mant[15] >= '5' && IncrementDigits(first)) {  // all nines carried: 1.000...
    digits[0] = '1';
    std::memset(digits + 1, '0', 14);
    ++k;
    return;
  }
  std::memcpy(digits, first.data(), 15);
}

}  // namespace

void AppendInt(std::string& out, long long value, int width) {
  char buf[24];
  char* const end = buf + sizeof buf;
  const unsigned long long mag =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* p = DigitsBackward(mag, 1, end);
  if (value < 0) *--p = '-';
  AppendField(out, p, static_cast<size_t>(end - p), width);
}

// The tiers in order (see the top of the file); NaN and infinities as text.
void AppendFixed(std::string& out, long double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (AppendFixedDouble(out, value, width, decimals)) return;  // NaN and infinities fail it
  if (std::isnan(value) || std::isinf(value)) {
    const char* t = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    AppendText(out, t, width);
    return;
  }
  if (AppendFixedExact(out, value, width, decimals)) return;
  bool neg = std::signbit(value);
  long double mag = neg ? -value : value;
  std::string digits = FixedDigitsPrinted(mag, decimals);
  size_t intLen = digits.size() - static_cast<size_t>(decimals);
  std::string field;
  if (neg && mag != 0) field.push_back('-');
  field.append(digits, 0, intLen);
  if (decimals > 0) {
    field.push_back('.');
    field.append(digits, intLen, std::string::npos);
  }
  AppendField(out, field.data(), field.size(), width);
}

// The double tier for as long a run of values as it takes, each value it
// stops at by AppendFixed, then on.
void AppendFixedSeries(std::string& out, const double* values, size_t count, int lead, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (width < 0) width = 0;
  while (count > 0) {
    size_t done = 0;
    if (decimals <= 22)
      done = WithDecimals(
          decimals, [&](auto D) { return AppendFixedSeriesD<D>(out, values, count, lead, width, decimals); });
    values += done;
    count -= done;
    if (count == 0) break;
    // the value the series stopped at, by the general path
    out.append(static_cast<size_t>(lead), ' ');
    AppendFixed(out, *values, width, decimals);
    ++values;
    --count;
  }
}

// The 128-bit tier, else the printed expansion; NaN and infinities as text.
void AppendFloat(std::string& out, long double value) {
  if (std::isnan(value) || std::isinf(value)) {
    const char* t = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    AppendText(out, t, 23);
    return;
  }
  bool neg = std::signbit(value);
  long double mag = neg ? -value : value;
  if (mag == 0) {
    out += " 0.00000000000000E+0000";
    return;
  }
  // 15 significant digits, halves away from zero.
  char digits[15];
  int exponent;
  if (!FloatDigitsExact(mag, digits, exponent)) FloatDigitsPrinted(mag, digits, exponent);
  char field[23];
  field[0] = neg ? '-' : ' ';
  field[1] = digits[0];
  field[2] = '.';
  std::memcpy(field + 3, digits + 1, 14);
  field[17] = 'E';
  field[18] = exponent < 0 ? '-' : '+';
  int a = exponent < 0 ? -exponent : exponent;  // at most 4951
  for (int i = 22; i >= 19; --i) {
    field[i] = static_cast<char>('0' + a % 10);
    a /= 10;
  }
  out.append(field, sizeof field);
}

void AppendText(std::string& out, std::string_view text, int width) {
  PadLeft(out, text.size(), width);
  out.append(text);
}

void AppendChar(std::string& out, char c, int width) {
  if (width > 1) out.append(static_cast<size_t>(width - 1), ' ');
  out.push_back(c);
}

std::string FormatInt(long long value, int width) {
  std::string s;
  AppendInt(s, value, width);
  return s;
}
std::string FormatFixed(long double value, int width, int decimals) {
  std::string s;
  AppendFixed(s, value, width, decimals);
  return s;
}
std::string FormatFloat(long double value) {
  std::string s;
  AppendFloat(s, value);
  return s;
}
