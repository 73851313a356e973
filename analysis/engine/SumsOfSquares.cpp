#include "analysis/engine/SumsOfSquares.h"

#include <cstdint>
#include <string>

#include "support/Stop.h"

namespace {

// The next submask of `mask` after `sub` in increasing order (0 after the
// last, mask itself).
inline long long NextSubmask(long long sub, long long mask) { return (sub - mask) & mask; }

}  // namespace

void ComputeCellMeans(const DesignModel& m, EngineResults& r, AnovaWork& work) {
  const long double n = static_cast<long double>(r.SubjectsInGroup1);
  for (int dv = 1; dv <= m.NDV; ++dv) {
    LongArray& sums = work.CellSums[dv];
    LongArray& devs = work.CellDevs[dv];
    RealArray& cm = r.CellMeans[dv];
    for (long long c = 1; c <= m.NCells; ++c) {
      sums[c] = sums[c] / n;
      cm[c] = work.Shift[dv] + sums[c];
      devs[c] = devs[c] / n;
    }
  }
}

void ComputeSourceSS(const DesignModel& m, const EngineResults& r, AnovaWork& work) {
  const long double n = static_cast<long double>(r.SubjectsInGroup1);
  const long double cells = static_cast<long double>(m.NWithinCells);
  const int nBetween = m.NFactors - m.NWithin;
  const long long nBetweenSources = 1LL << nBetween;
  const long long withinMask = (1LL << m.NWithin) - 1;
  if (work.BetweenLevels.Count() < nBetween || work.BetweenSS.Count() < nBetweenSources) {
    if (!IntArAlloc(work.BetweenLevels, nBetween) || !LongArAlloc(work.BetweenSS, nBetweenSources)) HaltNoMemory();
  }
  for (int i = 1; i <= nBetween; ++i) work.BetweenLevels[i] = m.FactorLevels[m.NWithin + i];
  LongArray& totals = work.GroupTotals;
  (void)totals[m.NGroupCells];
  for (int dv = 1; dv <= m.NDV; ++dv) {
    LongArray& ss = work.TermSS[dv];
    // Sources with a within factor: from the cells' mean deviations
    // (NWithinCells x (cell mean - its group's mean)), in which no group
    // or subject level is left.
    SourceEffectSS(m.NFactors, m.NSources, m.FactorLevels, work.CellDevs[dv], ss, work.RawSS);
    for (long long s = 1; s <= m.NSources; ++s)
      if (((s - 1) & withinMask) != 0) ss[s] = ss[s] * n / (cells * cells);
    // Between sources and the grand mean: from the groups' totals, each
    // n x NWithinCells x the group's mean.
    for (long long g = 1; g <= m.NGroupCells; ++g) totals[g] = n * work.SubjectRef[dv][g] + work.SubjectSum[dv][g];
    SourceEffectSS(nBetween, nBetweenSources, work.BetweenLevels, totals, work.BetweenSS, work.RawSS);
    for (long long b = 0; b < nBetweenSources; ++b) ss[(b << m.NWithin) + 1] = work.BetweenSS[b + 1] / (n * cells);
    // Subjects within groups: each subject's total about its group's
    // first, less the group's mean of those, squared; over NWithinCells.
    long double within = 0;
    for (long long g = 1; g <= m.NGroupCells; ++g) {
      const long double sum = work.SubjectSum[dv][g];
      within += work.SubjectSquares[dv][g] - sum * sum / n;
    }
    ss[m.NSources + 1] = within / cells;
  }
}

void ComputeEffectSS(const DesignModel& m, AnovaWork& work) {
  // DV by DV, each running sum held in a register while its subsets are
  // enumerated; every DV's subtractions keep their order.
  const long long nSources = m.NSources;
  const long long nws = m.NWithinSources;
  const long long nb = 1LL << (m.NFactors - m.NWithin);
  for (int dv = 1; dv <= m.NDV; ++dv) {
    (void)work.TermSS[dv][m.NTerms];
    long double* t = work.TermSS[dv].Data();  // t[s]: source s; t[nSources + p]: error term p

    // 1. Error terms against the sources, one subtraction at a time: each
    //    between subset c - 1 with every nonempty within subset of p - 1.
    for (long long c = 1; c <= nb; ++c) {
      const long long off = (c - 1) * nws;
      for (long long p = 2; p <= nws; ++p) {
        const long long mask = p - 1;
        long double term = t[nSources + p];
        for (long long sub = NextSubmask(0, mask); sub != 0; sub = NextSubmask(sub, mask)) term -= t[sub + 1 + off];
        t[nSources + p] = term;
      }
    }
    // 2. Error terms against the error terms of their within subsets.
    for (long long i = 3; i <= nws; ++i) {
      const long long mask = i - 1;
      long double term = t[nSources + i];
      for (long long sub = NextSubmask(0, mask); sub != mask && sub != 0; sub = NextSubmask(sub, mask))
        term -= t[nSources + sub + 1];
      t[nSources + i] = term;
    }
  }
}

void ComputeDf(const DesignModel& m, EngineResults& r) {
  if (!IntArAlloc(r.TermDf, m.NTerms)) HaltNoMemory();
  auto set = [&](long long t, long long df) {
    if (df > INT32_MAX) {
      FatalLine("the degrees of freedom of term " + std::to_string(t) + " exceed " + std::to_string(INT32_MAX) +
                "; no analysis.");
    }
    r.TermDf[t] = static_cast<int32_t>(df);
  };
  for (long long s = 1; s <= m.NSources; ++s) {
    long long df = 1;
    for (int i = 1; i <= m.NFactors; ++i)
      if (((s - 1) >> (i - 1)) & 1) df *= m.FactorLevels[i] - 1;
    set(s, df);
  }
  long long q = r.SubjectsInGroup1 - 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) q *= m.FactorLevels[i];
  for (long long j = 1; j <= m.NWithinSources; ++j) set(m.NSources + j, static_cast<long long>(r.TermDf[j]) * q);
}
