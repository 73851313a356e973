#include "analysis/engine/Accumulate.h"

#include "analysis/engine/Indexing.h"
#include "support/Halts.h"

void AccumulateCrossProducts(Matrix& m, const LongArray& x) {
  const long double* xv = x.Data();
  (void)x[m.Cols];
  for (long long i = 1; i <= m.Cols; ++i) {
    const long double xi = xv[i];
    for (long long j = i; j <= m.Rows; ++j) m.At(j, i) += xi * xv[j];
  }
}

void AccumulateSubject(const DesignModel& m, const EngineResults& r, AnovaWork& work, long long group,
                       const RealArray& items) {
  const int nDV = m.NDV;
  const long long nWithinCells = r.NWithinCells;
  const long long nSources = r.NSources;
  // The scratch arrays, sized by the first subject and kept.
  if (work.Mean.Count() < nDV || work.X.Count() < nWithinCells || work.Centred.Count() < nWithinCells * nDV ||
      work.RawOut.Count() < r.NWithinSources) {
    if (!LongArAlloc(work.Mean, nDV) || !LongArAlloc(work.X, nWithinCells) ||
        !LongArAlloc(work.Centred, nWithinCells * nDV) || !LongArAlloc(work.RawOut, r.NWithinSources))
      HaltNoMemory();
  }
  LongArray& mean = work.Mean;
  LongArray& x = work.X;
  LongArray& centred = work.Centred;

  // The shift of every DV: the first subject's score in within cell 1.
  if (!work.ShiftSet) {
    for (int dv = 1; dv <= nDV; ++dv) work.Shift[dv] = items[dv];
    work.ShiftSet = true;
  }

  // Cross-products of the scores less the shift, before any centring.
  for (int dv = 1; dv <= nDV; ++dv) {
    const long double shift = work.Shift[dv];
    for (long long w = 1; w <= nWithinCells; ++w) x[w] = items[(w - 1) * nDV + dv] - shift;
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
      const long double y = items[k] - work.Shift[dv];
      centred[k] = y;
      mean[dv] += y;
      work.CellSums[dv][cell] += y;
    }
  }

  // The subject's means: their squares, once per within cell, go to
  // subjects within groups.
  const long double cellsCount = static_cast<long double>(nWithinCells);
  for (int dv = 1; dv <= nDV; ++dv) {
    mean[dv] = mean[dv] / cellsCount;
    work.TermSS[dv][nSources + 1] += mean[dv] * mean[dv] * cellsCount;
  }

  // Centring on the subject's means.
  k = 0;
  for (long long w = 1; w <= nWithinCells; ++w)
    for (int dv = 1; dv <= nDV; ++dv) {
      ++k;
      centred[k] = centred[k] - mean[dv];
    }

  // Within-subject raw sums of squares of every subset of the within
  // factors, added to the error terms.
  LongArray& out = work.RawOut;
  for (int dv = 1; dv <= nDV; ++dv) {
    SourceRawSS(m.NWithin, dv, nDV, r.NWithinSources, m.FactorLevels, centred, out, work.RawSS);
    LongArray& ss = work.TermSS[dv];
    for (long long b = 1; b <= r.NWithinSources; ++b) ss[nSources + b] += out[b];
  }
}
