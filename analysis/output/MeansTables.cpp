#include "analysis/output/MeansTables.h"

#include <algorithm>

#include "analysis/engine/Indexing.h"
#include "analysis/output/Formats.h"
#include "analysis/output/PrintSelection.h"
#include "support/Halts.h"

void AllocateMeansWork(MeansWork& w) {
  const int n = w.m.NFactors;
  if (!IntArAlloc(w.SourceFactors, n) || !IntArAlloc(w.LevelVector, n) || !RealArAlloc(w.Means, w.r.NCells) ||
      !IntArAlloc(w.Level, n) || !IntArAlloc(w.Stride, n))
    HaltNoMemory();
}

void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t) {
  MeansWork w{m, r, t, {}, {}, false, {}, {}, {}};
  AllocateMeansWork(w);
  for (long long s = 1; s <= r.NSources; ++s) {
    if (!IsPrinted(m, r, s)) continue;
    WriteMeansHeading(f, w, s);
    WriteSourceMeans(f, w, s);
  }
  IntArFree(w.Stride, m.NFactors);
  IntArFree(w.Level, m.NFactors);
  RealArFree(w.Means, r.NCells);
  IntArFree(w.LevelVector, m.NFactors);
  IntArFree(w.SourceFactors, m.NFactors);
}

void ComputeSourceMeans(MeansWork& w, long long s, int d) {
  const DesignModel& m = w.m;
  const int n = m.NFactors;
  // The number of a cell's mean: mixed radix over the factors of s, the
  // lowest-numbered fastest (the order of the enumeration that writes them).
  long long nMeans = 1;
  for (int k = 1; k <= n; ++k) {
    if ((s - 1) >> (k - 1) & 1) {
      w.Stride[k] = static_cast<int32_t>(nMeans);
      nMeans *= m.FactorLevels[k];
    } else {
      w.Stride[k] = 0;
    }
    w.Level[k] = 1;
  }
  StoredReal* sums = w.Means.Data();
  for (long long j = 1; j <= nMeans; ++j) sums[j] = 0.0L;
  // Every cell in increasing cell number (factor 1 fastest) into its sum.
  // The arrays hold NCells means and NFactors levels and strides, so the
  // raw pointers below stay within them.
  const RealArray& cellArray = w.r.CellMeans[static_cast<size_t>(d)];
  if (cellArray.Count() < w.r.NCells) DynArrayIndexFault(w.r.NCells, cellArray.Count());
  const StoredReal* cells = cellArray.Data();
  int32_t* level = w.Level.Data();
  const int32_t* stride = w.Stride.Data();
  const int32_t* levels = m.FactorLevels.Data();
  long long mean = 1;
  for (long long c = 1; c <= w.r.NCells; ++c) {
    sums[mean] += cells[c];
    for (int k = 1; k <= n; ++k) {
      if (level[k] < levels[k]) {
        ++level[k];
        mean += stride[k];
        break;
      }
      mean -= static_cast<long long>(levels[k] - 1) * stride[k];
      level[k] = 1;
    }
  }
  const long double averaged = static_cast<long double>(w.r.NCells / nMeans);
  for (long long j = 1; j <= nMeans; ++j) sums[j] = static_cast<long double>(sums[j]) / averaged;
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
    // The means in the order of the enumeration below: mean number
    // `counter` is the marginal mean at the enumeration's current levels.
    ComputeSourceMeans(w, s, d);
    long long counter = 0;
    w.IndexRestart = true;
    while (NextIndex(w.IndexRestart, m.NFactors, w.LevelVector, m.FactorLevels, w.SourceFactors)) {
      ++counter;
      WriteMean(f, w.Means[counter], w.t.DVColumnWidth[d], w.t.DVDecimals[d]);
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
