#include "analysis/engine/SumsOfSquares.h"

#include <cstdint>
#include <string>

#include "support/Halts.h"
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
    RealArray& cm = r.CellMeans[dv];
    for (long long c = 1; c <= r.NCells; ++c) {
      sums[c] = sums[c] / n;
      cm[c] = work.Shift[dv] + sums[c];
    }
  }
}

void ComputeSourceSS(const DesignModel& m, const EngineResults& r, AnovaWork& work) {
  const long double n = static_cast<long double>(r.SubjectsInGroup1);
  LongArray& centred = work.CentredCells;
  for (int dv = 1; dv <= m.NDV; ++dv) {
    const LongArray& means = work.CellSums[dv];
    LongArray& ss = work.TermSS[dv];
    long double sum = 0;
    for (long long c = 1; c <= r.NCells; ++c) sum += means[c];
    const long double grand = sum / static_cast<long double>(r.NCells);
    work.Grand[dv] = grand;
    // Centring on the grand mean keeps the raw sums small; the grand mean's
    // own term is set directly below.
    for (long long c = 1; c <= r.NCells; ++c) centred[c] = means[c] - grand;
    SourceRawSS(m.NFactors, 1, 1, r.NSources, m.FactorLevels, centred, ss, work.RawSS);
    const long double level = work.Shift[dv] + grand;
    ss[1] = level * level * static_cast<long double>(r.NCells);
    for (long long s = 1; s <= r.NSources; ++s) ss[s] = ss[s] * n;
  }
}

void ComputeEffectSS(const DesignModel& m, const EngineResults& r, AnovaWork& work) {
  // DV by DV, each running sum held in a register while its subsets are
  // enumerated; every DV's additions and subtractions keep their order.
  const long long nSources = r.NSources;
  const long long nws = r.NWithinSources;
  const long long nb = 1LL << (m.NFactors - m.NWithin);
  const long double n = static_cast<long double>(r.SubjectsInGroup1);
  const long double cells = static_cast<long double>(r.NCells);
  for (int dv = 1; dv <= m.NDV; ++dv) {
    (void)work.TermSS[dv][r.NTerms];
    long double* t = work.TermSS[dv].Data();  // t[s]: source s; t[nSources + p]: error term p

    // 1. Sources: the subsets' sums are added first and subtracted once.
    for (long long i = 3; i <= nSources; ++i) {
      const long long mask = i - 1;
      long double acc = 0;
      for (long long sub = NextSubmask(0, mask); sub != mask && sub != 0; sub = NextSubmask(sub, mask))
        acc += t[sub + 1];
      t[i] -= acc;
    }
    // 2. Error terms against the sources, one subtraction at a time: each
    //    between subset c - 1 with every nonempty within subset of p - 1.
    for (long long c = 1; c <= nb; ++c) {
      const long long off = (c - 1) * nws;
      if (off > 0) t[nSources + 1] -= t[off + 1];
      for (long long p = 2; p <= nws; ++p) {
        const long long mask = p - 1;
        long double term = t[nSources + p];
        for (long long sub = NextSubmask(0, mask); sub != 0; sub = NextSubmask(sub, mask)) term -= t[sub + 1 + off];
        t[nSources + p] = term;
      }
    }
    // 3. Error terms against the error terms of their within subsets.
    for (long long i = 3; i <= nws; ++i) {
      const long long mask = i - 1;
      long double term = t[nSources + i];
      for (long long sub = NextSubmask(0, mask); sub != mask && sub != 0; sub = NextSubmask(sub, mask))
        term -= t[nSources + sub + 1];
      t[nSources + i] = term;
    }
    // 4. The grand mean's term last. The subjects' means were summed less
    //    the shift, so their grand mean's term is taken less the shift too.
    t[nSources + 1] -= work.Grand[dv] * work.Grand[dv] * cells * n;
  }
}

void ComputeDf(const DesignModel& m, EngineResults& r) {
  if (!IntArAlloc(r.TermDf, r.NTerms)) HaltNoMemory();
  auto set = [&](long long t, long long df) {
    if (df > INT32_MAX) {
      FatalLine("the degrees of freedom of term " + std::to_string(t) + " exceed " + std::to_string(INT32_MAX) +
                "; no analysis.");
    }
    r.TermDf[t] = static_cast<int32_t>(df);
  };
  for (long long s = 1; s <= r.NSources; ++s) {
    long long df = 1;
    for (int i = 1; i <= m.NFactors; ++i)
      if (((s - 1) >> (i - 1)) & 1) df *= m.FactorLevels[i] - 1;
    set(s, df);
  }
  long long q = r.SubjectsInGroup1 - 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) q *= m.FactorLevels[i];
  for (long long j = 1; j <= r.NWithinSources; ++j) set(r.NSources + j, static_cast<long long>(r.TermDf[j]) * q);
}
