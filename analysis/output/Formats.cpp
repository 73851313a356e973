#include "analysis/output/Formats.h"

int DecimalsFor(long double x) {
  if (x > 1000.0L) return 1;
  if (x > 100.0L) return 2;
  if (x > 10.0L) return 3;
  if (x > 1.0L) return 4;
  return 5;
}

std::string_view SignificanceMark(long double p) {
  // Long double constants: a stored P is compared as it is held, so a P
  // whose stored value lies a hair above 0.05 takes "*", not "**".
  if (p <= 0.01L) return "***";
  if (p <= 0.05L) return "**";
  if (p <= 0.10L) return "*";
  if (p >= 0.99L) return "???";
  if (p >= 0.95L) return "??";
  if (p >= 0.90L) return "?";
  return "";
}

void WriteSignificanceMarks(TextWriter& f, long double p) { f.Text(SignificanceMark(p)); }

int TrimmedLength(std::string_view name) {
  for (int i = 12; i >= 1; --i)
    if (static_cast<size_t>(i) <= name.size() && name[static_cast<size_t>(i) - 1] != ' ') return i;
  return 0;
}

void WriteTrimmedName(TextWriter& f, std::string_view name) {
  f.Text(name.substr(0, static_cast<size_t>(TrimmedLength(name))));
}
