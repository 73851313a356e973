#include "support/Fields.h"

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
// precision asked. For a value of at most 64 significant bits, the distance
// from any halfway point at D decimals is either zero or larger than
// 10^-(2D+21) of the value's scale, so printing 2D + 30 decimals and looking
// at the first digit past D tells the three cases apart: below half, at or
// above half. Halves then round away from zero.
std::string FixedDigits(long double mag, int decimals, bool& roundedUp) {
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
  size_t dot = s.find('.');
  std::string intPart = s.substr(0, dot);
  std::string frac = s.substr(dot + 1);
  char next = frac[static_cast<size_t>(decimals)];
  std::string digits = intPart + frac.substr(0, static_cast<size_t>(decimals));
  roundedUp = next >= '5';
  if (roundedUp && IncrementDigits(digits)) digits.insert(digits.begin(), '1');
  return digits;  // integer digits followed by `decimals` fraction digits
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
  bool up;
  std::string digits = FixedDigits(mag, decimals, up);
  size_t intLen = digits.size() - static_cast<size_t>(decimals);
  bool allZero = digits.find_first_not_of('0') == std::string::npos;
  std::string field;
  if (neg && !allZero) field.push_back('-');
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
