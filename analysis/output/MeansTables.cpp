#include "analysis/output/MeansTables.h"

#include <algorithm>

#include "analysis/engine/Indexing.h"
#include "analysis/output/Formats.h"
#include "analysis/output/PrintSelection.h"
#include "support/Halts.h"

void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t) {
  MeansWork w{m, r, t, {}, {}, false};
  if (!IntArAlloc(w.SourceFactors, m.NFactors) || !IntArAlloc(w.LevelVector, m.NFactors)) HaltNoMemory();
  for (long long s = 1; s <= r.NSources; ++s) {
    if (!IsPrinted(m, r, s)) continue;
    WriteMeansHeading(f, w, s);
    WriteSourceMeans(f, w, s);
  }
  IntArFree(w.LevelVector, m.NFactors);
  IntArFree(w.SourceFactors, m.NFactors);
}

void WriteMeansHeading(TextWriter& f, MeansWork& w, long long s) {
  const DesignModel& m = w.m;
  MaskToVector(s - 1, m.NFactors, w.LevelVector);
  int pos = 0;
  for (int k = 1; k <= m.NFactors; ++k) w.SourceFactors[k] = 0;
  for (int k = 1; k <= m.NFactors; ++k)
    if (w.LevelVector[k] > 0) w.SourceFactors[++pos] = k;

  if (s == 1) {
    // The DV names, each ending at the last column of its mean's field (one
    // blank before the mean, then the field).
    f.Text("          ");
    for (int d = m.FirstDV; d <= m.LastDV; ++d) {
      f.Char(' ', w.t.DVColumnWidth[d] + 1 - TrimmedLength(m.DVNames[d]));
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
    if (w.LevelVector[k] != 1) continue;
    if (!first) f.Text(" by ");
    first = false;
    f.Int(m.FactorLevels[k], 0);
    f.Text(" ");
    WriteTrimmedName(f, m.FactorNames[k]);
  }
  f.Ln();
}

void WriteSourceMeans(TextWriter& f, MeansWork& w, long long s) {
  const DesignModel& m = w.m;
  for (int d = m.FirstDV; d <= m.LastDV; ++d) {
    const long long perRow = std::max<long long>(1, w.t.MeansPerRow[d]);
    bool marksDone = false;
    long long count = 0;
    w.IndexRestart = true;
    while (NextIndex(w.IndexRestart, m.NFactors, w.LevelVector, m.FactorLevels, w.SourceFactors)) ++count;
    if (s != 1 && m.LastDV > m.FirstDV) {
      f.Text(m.DVNames[d]);
      f.Text(":");
    }
    if (perRow < count) f.Ln();
    const RealArray& cellMeans = w.r.CellMeans[static_cast<size_t>(d)];
    long long counter = 0;
    w.IndexRestart = true;
    while (NextIndex(w.IndexRestart, m.NFactors, w.LevelVector, m.FactorLevels, w.SourceFactors)) {
      ++counter;
      const long double mean = MarginalMean(m.NFactors, w.LevelVector, m.FactorLevels, cellMeans);
      WriteMean(f, mean, w.t.DVColumnWidth[d], w.t.DVDecimals[d]);
      if (counter % perRow == 0) EndMeansLine(f, w.r, s, d, marksDone);
    }
    if (s != 1 && counter % perRow != 0) EndMeansLine(f, w.r, s, d, marksDone);
  }
  f.Ln();
  if (s == 1) f.Ln();
}

void WriteMean(TextWriter& f, long double mean, int width, int decimals) {
  f.Text(" ");
  f.Fixed(mean, width, decimals);
}

void EndMeansLine(TextWriter& f, const EngineResults& r, long long s, int d, bool& marksDone) {
  if (!marksDone) {
    f.Text("  ");
    WriteSignificanceMarks(f, r.SourceP[static_cast<size_t>(d)][s]);
    marksDone = true;
  }
  f.Ln();
}
