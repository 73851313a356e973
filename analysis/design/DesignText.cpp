/*
 * Implements the helpers the design readers share: blank padding and trimming, ASCII upper case,
 * 16-bit integer parsing, reading one integer per line, and the stops that report design errors.
 */
#include "analysis/design/DesignText.h"

#include "support/Stop.h"

std::string PadRight(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool StrToInt(std::string_view text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return ParseInt16(text.substr(i), value);
}

int ReadIntegerLine(TextReader& f) {
  int v = f.ReadInt();
  f.SkipLine();
  return v;
}

void DesignError(const std::string& line) { WriteAndStop(line); }

void TranslationCodeOutOfRange(long long code, long long size) {
  DesignError("ERROR: translation code " + std::to_string(code) + " out of range for a dimension of " +
              std::to_string(size) + " levels.");
}

long long CountProduct(long long a, long long b) {
  if (a <= 0 || b <= 0) return 0;
  // Comparing a with kCountCeiling / b avoids forming the product: a = 2^30 and b = 2^11 give 2^40
  // / 2^11 = 2^29 < a, so the ceiling is returned.
  if (a > kCountCeiling / b) return kCountCeiling;
  return a * b;
}
