#include "analysis/output/MeansTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <sys/mman.h>

#include "analysis/engine/Indexing.h"
#include "analysis/output/Formats.h"
#include "analysis/output/PrintSelection.h"
#include "analysis/output/SumKernels.h"
#include "support/Halts.h"

static_assert(sizeof(StoredReal) == sizeof(double) && std::is_standard_layout_v<StoredReal>,
              "a stored real is its double");

void AllocateMeansWork(MeansWork& w) {
  const int n = w.m.NFactors;
  const long long cells = w.r.NCells;
  if (!IntArAlloc(w.SourceFactors, n) || !IntArAlloc(w.LevelVector, n) || !RealArAlloc(w.Means, cells) ||
      !IntArAlloc(w.Offsets, cells) || !IntArAlloc(w.Bases, cells))
    HaltNoMemory();
  w.Prepared = 0;
}

namespace {

// The memory for sums made ahead: for 12 two-level factors 2.8 MB a DV.
constexpr long long kSharedSumsBudget = 32LL << 20;

}  // namespace

void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t) {
  MeansWork w(m, r, t);
  AllocateMeansWork(w);
  ShareSourceSums(w, kSharedSumsBudget);
  for (long long s = 1; s <= r.NSources; ++s) {
    if (!IsPrinted(m, r, s)) continue;
    WriteMeansHeading(f, w, s);
    WriteSourceMeans(f, w, s);
  }
  w.SharedSums.reset();
  w.SharedAt.reset();
  IntArFree(w.Bases, r.NCells);
  IntArFree(w.Offsets, r.NCells);
  RealArFree(w.Means, r.NCells);
  IntArFree(w.LevelVector, m.NFactors);
  IntArFree(w.SourceFactors, m.NFactors);
}

namespace {

// Lays out source s in w.Offsets and w.Bases (see MeansWork). Each list is
// built factor by factor, lowest first: the entries so far are copied once
// for every further level of the factor, shifted by its step in cell
// numbers, so the lowest factor varies fastest. The two lists hold
// NMeans x NBlocks = NCells entries between them, at most NCells each.
void PrepareSource(MeansWork& w, long long s) {
  const DesignModel& m = w.m;
  const long long cells = w.r.NCells;
  if (w.Offsets.Count() < cells || w.Bases.Count() < cells) DynArrayIndexFault(cells, w.Offsets.Count());
  int32_t* offsets = w.Offsets.Data();
  int32_t* bases = w.Bases.Data();
  long long nMeans = 1;
  long long nBlocks = 1;
  offsets[1] = 0;
  bases[1] = 0;
  long long step = 1;  // the distance between two levels of factor k
  for (int k = 1; k <= m.NFactors; ++k) {
    const bool inSource = ((s - 1) >> (k - 1) & 1) != 0;
    int32_t* list = inSource ? offsets : bases;
    long long& count = inSource ? nMeans : nBlocks;
    const long long levels = m.FactorLevels[k];
    if (count * levels > cells) DynArrayIndexFault(count * levels, cells);
    for (long long lv = 1; lv < levels; ++lv)
      for (long long j = 1; j <= count; ++j)
        list[lv * count + j] = static_cast<int32_t>(list[j] + lv * step);
    count *= levels;
    step *= levels;
  }
  w.NMeans = nMeans;
  w.NBlocks = nBlocks;
  w.Prepared = s;
}

// Adds the cells of blocks from..NBlocks-1 of the prepared source to
// sums[0..NMeans-1], in increasing cell number: each sum receives its cells
// in that order, and the sums of one block do not depend on each other.
void AddBlocks(const MeansWork& w, int d, long long from, StoredReal* sums) {
  const RealArray& cellArray = w.r.CellMeans[static_cast<size_t>(d)];
  if (cellArray.Count() < w.r.NCells) DynArrayIndexFault(w.r.NCells, cellArray.Count());
  // Zero-based views: mean j (0..NMeans-1) of block q (0..NBlocks-1) is
  // cell bases[q] + offsets[j]; PrepareSource keeps every such cell within
  // 0..NCells-1.
  AddCellsToSums(cellArray.Data() + 1, w.Offsets.Data() + 1, w.NMeans, w.Bases.Data() + 1, from, w.NBlocks, sums);
}

}  // namespace

namespace {

// Whether the sums of source s are kept: only a source with the
// highest-numbered factor can be a parent (a source lacking it has that
// factor's source as its parent); the others make their sums when written.
bool Kept(const DesignModel& m, long long s) { return m.NFactors == 0 || ((s - 1) >> (m.NFactors - 1) & 1) != 0; }

// out[0..NMeans-1] := the sums of the prepared source s for shared DV
// number i: its parent's kept sums over the first blocks, those with level
// 1 of the parent's extra factor, then the other blocks' cells added; the
// source of every factor (no parent) from zero.
void MakeSums(const MeansWork& w, int i, long long s, StoredReal* out) {
  const DesignModel& m = w.m;
  const long long mask = s - 1;
  int lacking = 0;  // the highest-numbered factor outside the source
  for (int k = m.NFactors; k >= 1 && lacking == 0; --k)
    if (!(mask >> (k - 1) & 1)) lacking = k;
  long long from = 0;
  if (lacking == 0) {
    for (long long j = 0; j < w.NMeans; ++j) out[j] = 0.0L;
  } else {
    // The parent's means run over its factors, the lowest fastest: factor
    // `lacking` moves in steps of `inner` (the means of the source's
    // factors below it), the source's factors above it in steps of inner x
    // its levels.
    long long inner = 1;
    for (int k = 1; k < lacking; ++k)
      if (mask >> (k - 1) & 1) inner *= m.FactorLevels[k];
    const long long levels = m.FactorLevels[lacking];
    const long long outer = w.NMeans / inner;
    const StoredReal* in = w.SharedOf(i, s + (1LL << (lacking - 1)));
    for (long long hi = 0; hi < outer; ++hi)
      for (long long lo = 0; lo < inner; ++lo) out[hi * inner + lo] = in[hi * inner * levels + lo];
    from = w.NBlocks / levels;
  }
  AddBlocks(w, m.FirstDV + i - 1, from, out);
}

}  // namespace

namespace {

// Memory for the kept sums: uninitialised (every element is written before
// it is read), in whole huge pages where the system offers them, as the
// sums of a wide design run to megabytes and are met in no particular order.
constexpr size_t kHugePage = size_t{2} << 20;

void FreeShared(StoredReal* p) { std::free(p); }

StoredReal* AllocateShared(long long count) {
  const size_t bytes = static_cast<size_t>(count) * sizeof(StoredReal);
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (void* p = std::aligned_alloc(kHugePage, rounded)) {
#if defined(MADV_HUGEPAGE)
      ::madvise(p, rounded, MADV_HUGEPAGE);  // advice only: failure changes nothing
#endif
      return static_cast<StoredReal*>(p);
    }
  }
  return static_cast<StoredReal*>(std::malloc(std::max<size_t>(bytes, 1)));
}

}  // namespace

void ShareSourceSums(MeansWork& w, long long budgetBytes) {
  const DesignModel& m = w.m;
  const int n = m.NFactors;
  const long long nSources = w.r.NSources;
  // Where the kept sources' sums lie in each DV's part of the block.
  w.SharedAt.reset(new (std::nothrow) long long[static_cast<size_t>(nSources) + 1]);
  if (!w.SharedAt) HaltNoMemory();
  long long perDV = 0;
  for (long long s = 1; s <= nSources; ++s) {
    w.SharedAt[s] = -1;
    if (!Kept(m, s)) continue;
    long long means = 1;
    for (int k = 1; k <= n; ++k)
      if ((s - 1) >> (k - 1) & 1) means *= m.FactorLevels[k];
    w.SharedAt[s] = perDV;
    perDV += means;
  }
  const long long dvs = m.LastDV - m.FirstDV + 1;
  const long long bytesPerDV = perDV * static_cast<long long>(sizeof(StoredReal));
  w.SharedPerDV = perDV;
  w.SharedDVs = static_cast<int>(std::min<long long>(dvs, budgetBytes / std::max<long long>(1, bytesPerDV)));
  if (w.SharedDVs == 0) return;
  w.SharedSums = {AllocateShared(perDV * w.SharedDVs), FreeShared};
  if (!w.SharedSums) HaltNoMemory();
  // Parents before children: a parent has one factor more, so a higher
  // source number.
  for (long long s = nSources; s >= 1; --s) {
    if (!Kept(m, s)) continue;
    PrepareSource(w, s);
    for (int i = 1; i <= w.SharedDVs; ++i) MakeSums(w, i, s, w.SharedOf(i, s));
  }
}

void ComputeSourceMeans(MeansWork& w, long long s, int d) {
  if (w.Prepared != s) PrepareSource(w, s);
  const long long nMeans = w.NMeans;
  StoredReal* sums = w.Means.Data() + 1;
  const StoredReal* from = sums;  // where the sums are
  const int shared = d - w.m.FirstDV + 1;
  if (shared <= w.SharedDVs && Kept(w.m, s)) {
    from = w.SharedOf(shared, s);
  } else if (shared <= w.SharedDVs) {
    MakeSums(w, shared, s, sums);
  } else {
    for (long long j = 0; j < nMeans; ++j) sums[j] = 0.0L;
    AddBlocks(w, d, 0, sums);
  }
  const long double averaged = static_cast<long double>(w.NBlocks);
  if ((w.NBlocks & (w.NBlocks - 1)) == 0) {
    // Dividing by a power of two (at most 2^14 cells averaged) only moves
    // the exponent of a stored real, exactly even in a double: the quotient
    // is a stored real unless it falls below the stored range, where it is
    // rounded as any stored real.
    const double scale = 1.0 / static_cast<double>(w.NBlocks);
    const double* in = reinterpret_cast<const double*>(from);
    double* out = reinterpret_cast<double*>(sums);
    for (long long j = 0; j < nMeans; ++j) {
      const double q = in[j] * scale;
      uint64_t bits;
      std::memcpy(&bits, &q, 8);
      if (((bits >> 52) & 0x7FF) >= 1023 - 128 || q == 0) [[likely]]
        out[j] = q;
      else
        sums[j] = static_cast<long double>(q);
    }
  } else {
    for (long long j = 0; j < nMeans; ++j) sums[j] = static_cast<long double>(from[j]) / averaged;
  }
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
    // The means, lowest-numbered factor of s fastest: the order of the
    // level combinations in which the table lists them.
    ComputeSourceMeans(w, s, d);
    const long long count = w.NMeans;
    if (s != 1 && m.LastDV > m.FirstDV) {
      f.Text(m.DVNames[d]);
      f.Text(":");
    }
    if (perRow < count) f.Ln();
    const int width = w.t.DVColumnWidth[d];
    const int decimals = w.t.DVDecimals[d];
    // Each mean is one blank and its field (WriteMean), a line's worth at a
    // time.
    if (w.Means.Count() < count) DynArrayIndexFault(count, w.Means.Count());
    const double* means = reinterpret_cast<const double*>(w.Means.Data() + 1);
    for (long long first = 0; first < count; first += perRow) {
      const long long n = std::min(perRow, count - first);
      f.FixedSeries(means + first, static_cast<size_t>(n), 1, width, decimals);
      if (n == perRow) EndMeansLine(f, w.r, s, d, marksDone);
    }
    if (s != 1 && count % perRow != 0) EndMeansLine(f, w.r, s, d, marksDone);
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
