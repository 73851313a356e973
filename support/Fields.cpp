#include "support/Fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void PadLeft(std::string& out, size_t len, int width) {
  if (width > 0 && static_cast<size_t>(width) > len) out.append(static_cast<size_t>(width) - len, ' ');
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

// The same digits by integer arithmetic, for the common case (at most 7
// decimals, magnitudes below 2^102): with mag = m * 2^e (m the 64-bit
// significand), mag * 10^D = m * 10^D * 2^e is formed exactly in 128 bits;
// the bits shifted out, compared with half their weight, decide the
// rounding. Returns false when the value is outside that range.
bool FixedDigitsExact(long double mag, int decimals, std::string& digits) {
  if (decimals > 7) return false;
  int exp2 = 0;
  const long double fraction = std::frexp(mag, &exp2);  // mag = fraction * 2^exp2
  const unsigned long long m = static_cast<unsigned long long>(std::ldexp(fraction, 64));
  const int e = exp2 - 64;  // mag = m * 2^e
  unsigned __int128 p10 = 1;
  for (int i = 0; i < decimals; ++i) p10 *= 10;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * p10;  // below 2^88
  unsigned __int128 q = 0;
  if (e >= 0) {
    if (e > 38) return false;  // the product would pass 2^127
    q = scaled << e;
  } else if (-e < 128) {
    const int shift = -e;
    q = scaled >> shift;
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    if (rest >= (static_cast<unsigned __int128>(1) << (shift - 1))) ++q;  // halves away from zero
  }  // else: mag * 10^D < 2^-40, which rounds to 0
  char buf[48];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + static_cast<int>(q % 10));
    q /= 10;
  } while (q != 0);
  while (len < decimals + 1) buf[len++] = '0';  // at least one integer digit
  digits.assign(buf, static_cast<size_t>(len));
  std::reverse(digits.begin(), digits.end());
  return true;
}

// Integer digits followed by `decimals` fraction digits of |x|, rounded.
std::string FixedDigits(long double mag, int decimals) {
  std::string digits;
  if (FixedDigitsExact(mag, decimals, digits)) return digits;
  return FixedDigitsPrinted(mag, decimals);
}

}  // namespace

void AppendInt(std::string& out, long long value, int width) {
  char buf[32];
  int len = std::snprintf(buf, sizeof buf, "%lld", value);
  PadLeft(out, static_cast<size_t>(len), width);
  out.append(buf, static_cast<size_t>(len));
}

void AppendFixed(std::string& out, long double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value) || std::isinf(value)) {
    const char* t = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    AppendText(out, t, width);
    return;
  }
  bool neg = std::signbit(value);
  long double mag = neg ? -value : value;
  std::string digits = FixedDigits(mag, decimals);
  size_t intLen = digits.size() - static_cast<size_t>(decimals);
  // Every value below zero carries its sign, also when it rounds to zero
  // (-0.0001 with 3 decimals is -0.000); a negative zero is zero.
  std::string field;
  if (neg && mag != 0) field.push_back('-');
  field.append(digits, 0, intLen);
  if (decimals > 0) {
    field.push_back('.');
    field.append(digits, intLen, std::string::npos);
  }
  PadLeft(out, field.size(), width);
  out += field;
}

void AppendFloat(std::string& out, long double value) {
  if (std::isnan(value) || std::isinf(value)) {
    const char* t = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    AppendText(out, t, 23);
    return;
  }
  bool neg = std::signbit(value);
  long double mag = neg ? -value : value;
  std::string field;
  field.push_back(neg && mag != 0 ? '-' : ' ');
  if (mag == 0) {
    field += "0.00000000000000E+0000";
    out += field;
    return;
  }
  // 15 significant digits, halves away from zero: print many more digits
  // exactly (see FixedDigits) and round by hand.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.60Le", mag);
  std::string s(buf);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string mant = s.substr(0, 1) + s.substr(2, e - 2);  // all digits
  std::string digits = mant.substr(0, 15);
  if (mant[15] >= '5' && IncrementDigits(digits)) {
    digits = "1" + digits.substr(0, 14);
    ++exponent;
  }
  field.push_back(digits[0]);
  field.push_back('.');
  field.append(digits, 1, 14);
  field.push_back('E');
  field.push_back(exponent < 0 ? '-' : '+');
  char ex[16];
  std::snprintf(ex, sizeof ex, "%04d", exponent < 0 ? -exponent : exponent);
  field += ex;
  out += field;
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
std::string FormatText(std::string_view text, int width) {
  std::string s;
  AppendText(s, text, width);
  return s;
}
std::string FormatChar(char c, int width) {
  std::string s;
  AppendChar(s, c, width);
  return s;
}
