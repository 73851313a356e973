/*
 * Writes the ANOVA tables DV by DV: each table gets its heading, then one row for each source that
 * IsPrinted selects, in source order. A row shows the source's df and mean square, those of its
 * error term (r.ErrorTermOf), the F ratio and P, and the corrected P only where the source's
 * epsilon is positive. Each source's label comes from the bits of s - 1, one bit per factor.
 */
#include "analysis/output/AnovaTables.h"

#include <string>

#include "analysis/output/Formats.h"
#include "analysis/output/PrintSelection.h"

namespace {

const RealArray& PerDV(const std::array<RealArray, kMaxDV + 1>& table, int d) {
  return table[static_cast<size_t>(d)];
}

}  // namespace

void WriteAnovaTables(TextWriter& f, const DesignModel& m, const EngineResults& r) {
  for (int d = m.FirstDV; d <= m.LastDV; ++d) {
    WriteAnovaHeading(f, m, d);
    for (long long s = 1; s <= m.NSources; ++s)
      if (IsPrinted(m, r, s)) WriteAnovaRow(f, m, r, s, d);
    f.Ln();
  }
}

void WriteAnovaHeading(TextWriter& f, const DesignModel& m, int d) {
  f.Text("ANOVA For ");
  WriteTrimmedName(f, m.DVNames[d]);
  f.Ln();
  f.Line(kAnovaColumnHeading);
}

void WriteAnovaRow(TextWriter& f, const DesignModel& m, const EngineResults& r, long long s, int d) {
  // The error term's df and mean square lie in the same tables as the source's, at index e.
  const long long e = r.ErrorTermOf[s];
  const long double ms = PerDV(r.TermMS, d)[s];
  const long double mse = PerDV(r.TermMS, d)[e];
  const long double fRatio = FRatio(r, d, s);
  const long double p = PerDV(r.SourceP, d)[s];
  WriteSourceLabel(f, m, s);
  f.Int(r.TermDf[s], 4);
  WriteMeanSquare(f, ms);
  f.Int(r.TermDf[e], 5);
  WriteMeanSquare(f, mse);
  f.Text("  ");
  f.Fixed(fRatio, 9, DecimalsFor(fRatio));
  f.Fixed(p, 7, 3);
  // A zero or negative epsilon means no correction; the nine blanks keep the marks in their
  // column.
  if (static_cast<long double>(PerDV(r.SourceEpsilon, d)[s]) > 0.0L) {
    f.Fixed(PerDV(r.SourceGGP, d)[s], 7, 3);
    f.Text("  ");
  } else {
    f.Text("         ");
  }
  WriteSignificanceMarks(f, p);
  f.Ln();
}

void WriteSourceLabel(TextWriter& f, const DesignModel& m, long long s) {
  // Bit i-1 of mask marks factor i: s = 6 gives mask 5, so factors 1 and 3, two initials and 10
  // blanks.
  const long long mask = s - 1;
  if (mask == 0) {
    f.Text("Mean        ");
    return;
  }
  std::string label;
  int k = 0;
  int only = 0;
  for (int i = 1; i <= m.NFactors; ++i) {
    if ((mask >> (i - 1) & 1) == 0) continue;
    ++k;
    only = i;
    const std::string& name = m.FactorNames[i];
    label.push_back(name.empty() ? ' ' : name[0]);
  }
  if (k == 1) {
    label = m.FactorNames[only].substr(0, 12);
    label.resize(12, ' ');
  } else {
    label.append(static_cast<size_t>(k < 12 ? 12 - k : 1), ' ');
  }
  f.Text(label);
}

void WriteMeanSquare(TextWriter& f, long double x) { f.Fixed(x, 12, DecimalsFor(x)); }
