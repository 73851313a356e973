#include "analysis/engine/Accumulate.h"

#include "analysis/engine/Indexing.h"
#include "support/Stop.h"

namespace {

// The cells of every subset's bins (see AnovaWork.h), once.
void SetSubsetTable(const DesignModel& m, AnovaWork& work) {
  const long long cells = m.NWithinCells;
  const long long count = m.NWithinSources;
  if (!IntArAlloc(work.SubsetCells, count * cells) || !IntArAlloc(work.SubsetBins, count)) HaltNoMemory();
  for (long long w = 0; w < count; ++w) {
    long long bins = 1;
    for (int i = 1; i <= m.NWithin; ++i)
      if ((w >> (i - 1)) & 1) bins *= m.FactorLevels[i];
    work.SubsetBins[w + 1] = static_cast<int32_t>(bins);
    // Cell c (0-based, factor 1 fastest) falls into the bin of its levels
    // of the factors in w, numbered with the lowest of them fastest; each
    // bin lists its cells in increasing order.
    const long long perBin = cells / bins;
    int32_t* list = work.SubsetCells.Data() + 1 + w * cells;
    for (long long bin = 0; bin < bins; ++bin) {
      long long at = bin * perBin;
      for (long long c = 0; c < cells; ++c) {
        long long rest = c, binOfC = 0, radix = 1;
        for (int i = 1; i <= m.NWithin; ++i) {
          const long long levels = m.FactorLevels[i];
          const long long level = rest % levels;
          rest /= levels;
          if ((w >> (i - 1)) & 1) {
            binOfC += level * radix;
            radix *= levels;
          }
        }
        if (binOfC == bin) list[at++] = static_cast<int32_t>(c);
      }
    }
  }
  work.SubsetTableSet = true;
}

}  // namespace

void AccumulateSubject(const DesignModel& m, AnovaWork& work, long long group, const RealArray& items) {
  const int nDV = m.NDV;
  const long long nWithinCells = m.NWithinCells;
  const long long nSources = m.NSources;
  const long long count = m.NWithinSources;
  const long long nValues = nWithinCells * nDV;

  // The scratch arrays, sized by the first subject and kept; every index
  // the loops below use, checked here once.
  if (work.Shifted.Count() < nValues || work.RawOut.Count() < count) {
    if (!LongArAlloc(work.Shifted, nValues) || !LongArAlloc(work.RawOut, count)) HaltNoMemory();
  }
  const bool bySubsetTable = count * nWithinCells <= work.SubsetTableLimit;
  if (bySubsetTable && !work.SubsetTableSet) SetSubsetTable(m, work);
  if (group < 1 || group * nWithinCells > m.NCells) DynArrayIndexFault(group, m.NGroupCells);
  (void)items[nValues];
  for (int dv = 1; dv <= nDV; ++dv) {
    (void)work.TermSS[dv][m.NTerms];
    (void)work.CellDevs[dv][m.NCells];
    (void)work.SubjectRef[dv][group];
    (void)work.SubjectSum[dv][group];
    (void)work.SubjectSquares[dv][group];
  }
  (void)work.SubjectsAdded[group];

  // The shift of every DV: the first subject's score in within cell 1.
  if (!work.ShiftSet) {
    for (int dv = 1; dv <= nDV; ++dv) work.Shift[dv] = items[dv];
    work.ShiftSet = true;
  }

  const long double cellsCount = static_cast<long double>(nWithinCells);
  const long long firstCell = (group - 1) * nWithinCells;
  const bool firstOfGroup = work.SubjectsAdded[group] == 0;
  work.SubjectsAdded[group] = work.SubjectsAdded[group] + 1;
  for (int dv = 1; dv <= nDV; ++dv) {
    const StoredReal* x = items.Data() + dv;  // x[w x nDV] for the 0-based within cell w
    const long double shift = work.Shift[dv];
    long double* cellSums = work.CellSums[dv].Data() + firstCell + 1;
    long double* cellDevs = work.CellDevs[dv].Data() + firstCell + 1;
    long double* ss = work.TermSS[dv].Data() + nSources;

    // Cell sums of the scores less the shift (the cell means), and the
    // subject's total.
    long double total = 0.0L;
    for (long long w = 0; w < nWithinCells; ++w) {
      const long double score = static_cast<long double>(x[w * nDV]);
      total += score;
      cellSums[w] += score - shift;
    }
    // The deviations NWithinCells x score - total, into the cells'
    // deviation sums.
    for (long long w = 0; w < nWithinCells; ++w) {
      const long double dev = cellsCount * static_cast<long double>(x[w * nDV]) - total;
      cellDevs[w] += dev;
    }
    // The total against the group's first subject's: subjects within
    // groups and the between sources.
    work.SubjectTotals[dv] = total;
    if (firstOfGroup) work.SubjectRef[dv][group] = total;
    const long double fromRef = total - work.SubjectRef[dv][group];
    work.SubjectSum[dv][group] += fromRef;
    work.SubjectSquares[dv][group] += fromRef * fromRef;

    // Within-subject raw sums of squares of every subset w > 0 of the
    // within factors, added to the error terms: for each marginal bin, the
    // deviations of its cells summed (NWithinCells x the bin's sum of
    // scores less its number of cells times the total, exact), squared,
    // over NWithinCells^2 times that number.
    if (!bySubsetTable) {
      long double* centred = work.Shifted.Data();
      for (long long w = 0; w < nWithinCells; ++w)
        centred[w * nDV + dv] = cellsCount * static_cast<long double>(x[w * nDV]) - total;
      SourceRawSS(m.NWithin, dv, nDV, count, m.FactorLevels, work.Shifted, work.RawOut, work.RawSS);
      const long double* out = work.RawOut.Data();
      const long double scale = cellsCount * cellsCount;
      for (long long b = 2; b <= count; ++b) ss[b] += out[b] / scale;
      continue;
    }
    const int32_t* list = work.SubsetCells.Data() + 1 + nWithinCells;  // from subset 1 on
    for (long long w = 1; w < count; ++w) {
      const long long nBins = work.SubsetBins.Data()[w + 1];
      const long long perBin = nWithinCells / nBins;
      const long double binTotal = total * static_cast<long double>(perBin);
      long double squares = 0.0L;
      for (long long bin = 0; bin < nBins; ++bin) {
        long double binSum = 0.0L;
        for (long long t = 0; t < perBin; ++t) binSum += static_cast<long double>(x[(*list++) * nDV]);
        const long double dev = cellsCount * binSum - binTotal;
        squares += dev * dev;
      }
      ss[w + 1] += squares / (static_cast<long double>(perBin) * cellsCount * cellsCount);
    }
  }
  AddToEpsilonSums(work.Epsilon, group, items, work.SubjectTotals.data());
}
