#include "analysis/output/MeansTables.h"

#include <algorithm>

#include "analysis/output/Formats.h"
#include "analysis/output/MarginalMeans.h"
#include "analysis/output/PrintSelection.h"

namespace {

// Whether factor k belongs to source s.
bool InSource(long long s, int k) { return ((s - 1) >> (k - 1) & 1) != 0; }

// The heading of source s (see the header).
void WriteMeansHeading(TextWriter& f, const DesignModel& m, const DisplayTables& t, long long s) {
  if (s == 1) {
    // The DV names, each ending at the last column of its mean's field (one
    // blank before the mean, then the field).
    f.Text("          ");
    for (int d = m.FirstDV; d <= m.LastDV; ++d) {
      f.Char(' ', t.DVColumnWidth[d] + 1 - TrimmedLength(m.DVNames[d]));
      WriteTrimmedName(f, m.DVNames[d]);
    }
    f.Ln();
    f.Text("Grand mean");
    return;
  }
  if (m.FirstDV == m.LastDV)
    WriteTrimmedName(f, m.DVNames[m.FirstDV]);
  else
    f.Text("All DVs");
  f.Text(" means for ");
  bool first = true;
  for (int k = m.NFactors; k >= 1; --k) {
    if (!InSource(s, k)) continue;
    if (!first) f.Text(" by ");
    first = false;
    f.Int(m.FactorLevels[k], 0);
    f.Text(" ");
    WriteTrimmedName(f, m.FactorNames[k]);
  }
  f.Ln();
}

// Ends a line of means of DV d for source s: the first time for this DV
// (marksDone false) two blanks and the marks of SourceP[d][s] come first.
void EndMeansLine(TextWriter& f, const EngineResults& r, long long s, int d, bool& marksDone) {
  if (!marksDone) {
    f.Text("  ");
    WriteSignificanceMarks(f, r.SourceP[static_cast<size_t>(d)][s]);
    marksDone = true;
  }
  f.Ln();
}

// The means of source s for every DV, a line's worth at a time (each mean
// one blank and its field), and the closing empty line(s).
void WriteSourceMeans(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t,
                      MarginalMeans& means, long long s) {
  for (int d = m.FirstDV; d <= m.LastDV; ++d) {
    const long long perRow = std::max<long long>(1, t.MeansPerRow[d]);
    bool marksDone = false;
    means.Compute(s, d);
    const long long count = means.Count();
    if (s != 1 && m.LastDV > m.FirstDV) {
      f.Text(m.DVNames[d]);
      f.Text(":");
    }
    if (perRow < count) f.Ln();
    const int width = t.DVColumnWidth[d];
    const int decimals = t.DVDecimals[d];
    for (long long first = 0; first < count; first += perRow) {
      const long long n = std::min(perRow, count - first);
      f.FixedSeries(means.Values() + first, static_cast<size_t>(n), 1, width, decimals);
      if (n == perRow) EndMeansLine(f, r, s, d, marksDone);
    }
    if (s != 1 && count % perRow != 0) EndMeansLine(f, r, s, d, marksDone);
  }
  f.Ln();
  if (s == 1) f.Ln();
}

}  // namespace

void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t) {
  MarginalMeans means(m, r);
  for (long long s = 1; s <= m.NSources; ++s) {
    if (!IsPrinted(m, r, s)) continue;
    WriteMeansHeading(f, m, t, s);
    WriteSourceMeans(f, m, r, t, means, s);
  }
}
