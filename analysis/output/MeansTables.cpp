#include "analysis/output/MeansTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "analysis/engine/Indexing.h"
#include "analysis/output/Formats.h"
#include "analysis/output/PrintSelection.h"
#include "analysis/output/SumKernels.h"
#include "support/Halts.h"
#include "support/Platform.h"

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

// Sets w.NMeans and w.NBlocks for source s without laying it out (the
// approximate sums need no cell lists).
void MeasureSource(MeansWork& w, long long s) {
  long long nMeans = 1;
  long long nBlocks = 1;
  for (int k = 1; k <= w.m.NFactors; ++k) (((s - 1) >> (k - 1) & 1) != 0 ? nMeans : nBlocks) *= w.m.FactorLevels[k];
  w.NMeans = nMeans;
  w.NBlocks = nBlocks;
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

// out[0..NMeans-1] := approximate sums (in double) of the means of the
// measured source s for shared DV number i: its parent's kept sums added
// over the levels of the parent's extra factor; for the source of every
// factor (no parent) the cell means themselves.
void ApproxSums(const MeansWork& w, int i, long long s, double* out) {
  const DesignModel& m = w.m;
  const long long mask = s - 1;
  int lacking = 0;  // the highest-numbered factor outside the source
  for (int k = m.NFactors; k >= 1 && lacking == 0; --k)
    if (!(mask >> (k - 1) & 1)) lacking = k;
  if (lacking == 0) {
    const RealArray& cells = w.r.CellMeans[static_cast<size_t>(m.FirstDV + i - 1)];
    if (cells.Count() < w.NMeans) DynArrayIndexFault(w.NMeans, cells.Count());
    const StoredReal* in = cells.Data() + 1;
    for (long long j = 0; j < w.NMeans; ++j) out[j] = in[j].Raw();
    return;
  }
  // The parent's means run over its factors, the lowest fastest: factor
  // `lacking` moves in steps of `inner` (the means of the source's factors
  // below it), the source's factors above it in steps of inner x its levels.
  long long inner = 1;
  for (int k = 1; k < lacking; ++k)
    if (mask >> (k - 1) & 1) inner *= m.FactorLevels[k];
  const long long levels = m.FactorLevels[lacking];
  const long long outer = w.NMeans / inner;
  const double* in = w.SharedOf(i, s + (1LL << (lacking - 1)));
  for (long long hi = 0; hi < outer; ++hi) {
    const double* from = in + hi * inner * levels;
    double* to = out + hi * inner;
    for (long long lo = 0; lo < inner; ++lo) to[lo] = from[lo];
    for (long long l = 1; l < levels; ++l)
      for (long long lo = 0; lo < inner; ++lo) to[lo] += from[l * inner + lo];
  }
}

// The mean of `sum` over `count` cells, as a stored real.
StoredReal Average(StoredReal sum, long long count) {
  if ((count & (count - 1)) == 0) {
    // Dividing by a power of two (at most 2^14 cells averaged) only moves
    // the exponent of a stored real, exactly even in a double: the quotient
    // is a stored real unless it falls below the stored range, where it is
    // rounded as any stored real.
    return StoredReal(static_cast<long double>(sum.Raw() * (1.0 / static_cast<double>(count))));
  }
  return StoredReal(static_cast<long double>(sum) / static_cast<long double>(count));
}

// 10^0 .. 10^22, exact in doubles.
constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The largest magnitude of the cell means of DV d.
double LargestCellMean(const MeansWork& w, int d) {
  const RealArray& cells = w.r.CellMeans[static_cast<size_t>(d)];
  double largest = 0;
  for (long long c = 1; c <= w.r.NCells; ++c) largest = std::max(largest, std::fabs(cells[c].Raw()));
  return largest;
}

// Memory for the kept sums: uninitialised (every element is written before
// it is read), in whole huge pages where the system offers them, as the
// sums of a wide design run to megabytes and are met in no particular order.
void FreeShared(double* p) { platform::FreeLarge(p); }

double* AllocateShared(long long count) {
  return static_cast<double*>(platform::AllocateLarge(static_cast<size_t>(count) * sizeof(double)));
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
  const long long bytesPerDV = perDV * static_cast<long long>(sizeof(double));
  w.SharedPerDV = perDV;
  w.SharedDVs = static_cast<int>(std::min<long long>(dvs, budgetBytes / std::max<long long>(1, bytesPerDV)));
  if (w.SharedDVs == 0) return;
  w.SharedSums = {AllocateShared(perDV * w.SharedDVs), FreeShared};
  w.Scratch.reset(new (std::nothrow) double[static_cast<size_t>(w.r.NCells)]);
  w.Pending.reset(new (std::nothrow) int32_t[static_cast<size_t>(w.r.NCells)]);
  w.PendingOffsets.reset(new (std::nothrow) int32_t[static_cast<size_t>(w.r.NCells)]);
  w.PendingSums.reset(new (std::nothrow) StoredReal[static_cast<size_t>(w.r.NCells)]);
  if (!w.SharedSums || !w.Scratch || !w.Pending || !w.PendingOffsets || !w.PendingSums) HaltNoMemory();
  w.Largest.assign(static_cast<size_t>(w.SharedDVs) + 1, 0.0);
  for (int i = 1; i <= w.SharedDVs; ++i) w.Largest[static_cast<size_t>(i)] = LargestCellMean(w, m.FirstDV + i - 1);
  // Parents before children: a parent has one factor more, so a higher
  // source number.
  for (long long s = nSources; s >= 1; --s) {
    if (!Kept(m, s)) continue;
    MeasureSource(w, s);
    for (int i = 1; i <= w.SharedDVs; ++i) ApproxSums(w, i, s, w.SharedOf(i, s));
  }
}

void ComputeSourceMeans(MeansWork& w, long long s, int d) {
  if (w.Prepared != s) PrepareSource(w, s);
  const long long nMeans = w.NMeans;
  StoredReal* sums = w.Means.Data() + 1;
  for (long long j = 0; j < nMeans; ++j) sums[j] = 0.0L;
  AddBlocks(w, d, 0, sums);
  for (long long j = 0; j < nMeans; ++j) sums[j] = Average(sums[j], w.NBlocks);
}

void ComputePrintedMeans(MeansWork& w, long long s, int d, int decimals) {
  const int shared = d - w.m.FirstDV + 1;
  MeasureSource(w, s);
  const long long n = w.NBlocks;
  // Beyond these the approximation decides nothing (and the exact sums
  // might overflow, which the exact path reports).
  if (shared > w.SharedDVs || decimals > 22 ||
      !(static_cast<double>(n) * w.Largest[static_cast<size_t>(shared)] < 0x1p120)) {
    ComputeSourceMeans(w, s, d);
    return;
  }
  const double largest = w.Largest[static_cast<size_t>(shared)];
  const long long nMeans = w.NMeans;
  const double* sums = nullptr;
  if (Kept(w.m, s)) {
    sums = w.SharedOf(shared, s);
  } else {
    ApproxSums(w, shared, s, w.Scratch.get());
    sums = w.Scratch.get();
  }
  // How far the exact mean and the approximation a can lie apart. With M
  // the largest cell mean, the exact running sum's k-th partial sum is at
  // most k x M, and storing it errs by at most 2^-39.9 of it (rounded to 64
  // bits, then to 40), or by less than 2^-128 where it falls below the
  // stored range: over n additions and divided by n, at most
  // 2^-39.9 x M x (n + 1) / 2 + 2^-128; the average itself errs by 2^-39.9
  // of the mean or less. The double sums err by less than n x 2^-53 x M, and
  // holding a to 40 bits moves it by at most 2^-40 of itself. The bound
  // below is about twice all of that. When no rounding boundary of the
  // field (a half unit of its last decimal, or zero for the sign) lies
  // within the bound of a, the exact mean is on the same side of every
  // boundary as a, and the field of a held to 40 bits is its field. The
  // products with 10^decimals are allowed their own rounding.
  const double bound = 0x1p-39 * largest * static_cast<double>(n + 4) + 0x1p-126;
  const double scale = kPowersOfTen[decimals];
  const double scaledBound = bound * scale * (1 + 0x1p-40);
  const double perCell = 1.0 / static_cast<double>(n);
  StoredReal* means = w.Means.Data() + 1;
  double* raw = reinterpret_cast<double*>(means);
  long long undecided = 0;  // their numbers j in w.Pending, in order
  for (long long j = 0; j < nMeans; ++j) {
    const double a = (n & (n - 1)) == 0 ? sums[j] * perCell : sums[j] / static_cast<double>(n);
    const double y = std::fabs(a) * scale;
    bool decided = std::fabs(a) > bound && y < 0x1p52;
    if (decided) {
      const double fraction = y - std::floor(y);
      decided = std::fabs(fraction - 0.5) > scaledBound + y * 0x1p-50;
    }
    if (!decided) {
      w.Pending[undecided++] = static_cast<int32_t>(j);
      raw[j] = 0;  // marked: made exactly below
      continue;
    }
    // a held to the stored 40 bits (to nearest, ties away from zero); the
    // ends of the stored range by the general rounding
    uint64_t bits;
    std::memcpy(&bits, &a, 8);
    if (((bits >> 52) & 0x7FF) - (1023 - 128) < 254) {
      bits = (bits + 0x1000) & ~uint64_t{0x1FFF};
      std::memcpy(&raw[j], &bits, 8);
    } else {
      means[j] = static_cast<long double>(a);
    }
  }
  if (undecided == 0) return;
  // The undecided means exactly, advanced together through the blocks:
  // their cells need the source's layout.
  if (w.Prepared != s) PrepareSource(w, s);
  const int32_t* offsets = w.Offsets.Data() + 1;
  int32_t* at = w.PendingOffsets.get();
  StoredReal* exact = w.PendingSums.get();
  for (long long i = 0; i < undecided; ++i) {
    at[i] = offsets[w.Pending[i]];
    exact[i] = 0.0L;
  }
  AddCellsToSums(w.r.CellMeans[static_cast<size_t>(d)].Data() + 1, at, undecided, w.Bases.Data() + 1, 0, n, exact);
  for (long long i = 0; i < undecided; ++i) means[w.Pending[i]] = Average(exact[i], n);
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
    ComputePrintedMeans(w, s, d, std::max(0, w.t.DVDecimals[d]));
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
