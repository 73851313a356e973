#include "analysis/engine/Accumulate.h"

#include "analysis/engine/Indexing.h"
#include "support/Halts.h"

void AccumulateCrossProducts(Matrix& m, const RealArray& x) {
  const StoredReal* xv = x.Data();
  (void)x[m.Cols];
  for (long long i = 1; i <= m.Cols; ++i) {
    const long double xi = xv[i];
    for (long long j = i; j <= m.Rows; ++j) m.Row(j)[i] += xi * static_cast<long double>(xv[j]);
  }
}

void AccumulateSubject(const DesignModel& m, EngineResults& r, AnovaWork& work, long long group, RealArray& items) {
  const int nDV = m.NDV;
  const long long nWithinCells = r.NWithinCells;
  const long long nSources = r.NSources;
  if (work.Mean.Count() < nDV || work.X.Count() < nWithinCells || work.RawOut.Count() < r.NWithinSources) {
    if (!RealArAlloc(work.Mean, nDV) || !RealArAlloc(work.X, nWithinCells) ||
        !RealArAlloc(work.RawOut, r.NWithinSources))
      HaltNoMemory();
  }
  RealArray& mean = work.Mean;
  RealArray& x = work.X;

  // Cross-products of the values as they are, before any centring.
  for (int dv = 1; dv <= nDV; ++dv) {
    for (long long w = 1; w <= nWithinCells; ++w) x[w] = items[(w - 1) * nDV + dv];
    AccumulateCrossProducts(work.CovMatrix[dv], x);
  }

  // Cell sums and the subject's sums per DV.
  for (int dv = 1; dv <= nDV; ++dv) mean[dv] = 0.0L;
  long long cell = (group - 1) * nWithinCells;
  long long k = 0;
  for (long long w = 1; w <= nWithinCells; ++w) {
    ++cell;
    for (int dv = 1; dv <= nDV; ++dv) {
      ++k;
      mean[dv] += items[k];
      r.CellMeans[dv][cell] += items[k];
    }
  }

  // The subject's means: their squares, once per within cell, go to
  // subjects within groups.
  const long double cellsCount = static_cast<long double>(nWithinCells);
  for (int dv = 1; dv <= nDV; ++dv) {
    mean[dv] = mean[dv] / cellsCount;
    const long double md = mean[dv];
    r.TermMS[dv][nSources + 1] += md * md * cellsCount;
  }

  // Centring on the subject's means.
  k = 0;
  for (long long w = 1; w <= nWithinCells; ++w)
    for (int dv = 1; dv <= nDV; ++dv) {
      ++k;
      items[k] = items[k] - mean[dv];
    }

  // Within-subject raw sums of squares of every subset of the within
  // factors, added to the error terms.
  RealArray& out = work.RawOut;
  for (int dv = 1; dv <= nDV; ++dv) {
    SourceRawSS(m.NWithin, dv, nDV, r.NWithinSources, m.FactorLevels, items, out, work.RawSS);
    RealArray& ms = r.TermMS[dv];
    for (long long b = 1; b <= r.NWithinSources; ++b) ms[nSources + b] += out[b];
  }
}
