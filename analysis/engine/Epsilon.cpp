#include "analysis/engine/Epsilon.h"

#include <cmath>

#include "support/Console.h"
#include "support/Stop.h"

void DescribeCoordinate(const IntArray& levels, int nWithin, long long t, long long& mask, long double& scale) {
  mask = 0;
  long double squared = 1.0L;  // the squared length of the basis vector
  for (int f = 1; f <= nWithin; ++f) {
    const long long nLevels = levels[f];
    const long long c = t % nLevels;
    t /= nLevels;
    if (c > 0) {
      mask |= 1LL << (f - 1);
      squared *= static_cast<long double>(c * (c + 1));
    } else {
      squared *= static_cast<long double>(nLevels);
    }
  }
  scale = 1.0L / std::sqrt(squared);
}

long double BoxEpsilon(long double tr, long double ss, long long k) {
  const long double tr2 = tr * tr;
  const long double kk = static_cast<long double>(k);
  if (tr2 <= 0.1L * kk * ss) {
    Con().WriteLn("WARNING: GGEpsilon too small: set to .1.");
    return 0.1L;
  }
  return tr2 / (kk * ss);
}

void TransformCovariance(const IntArray& levels, int nWithin, Matrix& m) {
  const long long cells = m.Rows;
  for (long long i = 1; i <= cells; ++i) HelmertTransform(levels, nWithin, m.Row(i).Data() + 1);
  LongArray column;
  if (!LongArAlloc(column, cells)) HaltWithReason("not enough RAM available.");
  for (long long j = 1; j <= cells; ++j) {
    for (long long i = 1; i <= cells; ++i) column[i] = m.At(i, j);
    HelmertTransform(levels, nWithin, column.Data() + 1);
    for (long long i = 1; i <= cells; ++i) m.At(i, j) = column[i];
  }
}

long double EpsilonOfTransformed(const IntArray& levels, const IntArray& w, int nWithin, const Matrix& t) {
  long long want = 0;
  for (int f = 1; f <= nWithin; ++f)
    if (w[f] == 1) want |= 1LL << (f - 1);
  // The block's positions and scales, then its trace and sum of squares.
  LongArray scale;
  DynArray<long long> at;
  if (!LongArAlloc(scale, t.Rows) || !at.TryAllocate(t.Rows)) HaltWithReason("not enough RAM available.");
  long long k = 0;
  for (long long p = 0; p < t.Rows; ++p) {
    long long mask;
    long double s;
    DescribeCoordinate(levels, nWithin, p, mask, s);
    if (mask != want) continue;
    ++k;
    at[k] = p + 1;
    scale[k] = s;
  }
  long double tr = 0, ss = 0;
  for (long long i = 1; i <= k; ++i)
    for (long long j = 1; j <= k; ++j) {
      const long double v = t.At(at[i], at[j]) * scale[i] * scale[j];
      if (i == j) tr += v;
      ss += v * v;
    }
  return BoxEpsilon(tr, ss, k);
}

namespace {

// The blocks of a design: every within mask whose source has more than one
// degree of freedom, with its k.
long long BlockSize(const IntArray& levels, int nWithin, long long mask) {
  long long k = 1;
  for (int f = 1; f <= nWithin; ++f)
    if ((mask >> (f - 1)) & 1) k *= levels[f] - 1;
  return k;
}

struct BlockTotals {
  long long cells = 1, blocks = 0, coords = 0, tri = 0;
};

BlockTotals Totals(const IntArray& levels, int nWithin) {
  BlockTotals t;
  for (int f = 1; f <= nWithin; ++f) t.cells *= levels[f];
  for (long long mask = 1; mask < (1LL << nWithin); ++mask) {
    const long long k = BlockSize(levels, nWithin, mask);
    if (k < 2) continue;
    ++t.blocks;
    t.coords += k;
    t.tri += k * (k + 1) / 2;
  }
  return t;
}

}  // namespace

long long EpsilonSumsBytes(const IntArray& levels, int nWithin, long long groups, int nDV) {
  const BlockTotals t = Totals(levels, nWithin);
  const long long reals = nDV * t.tri + t.coords;
  const long long blockTables = (1LL << nWithin) * 4 + t.blocks * 24 + t.coords * 4 + groups * 8 +
                                (nDV * t.coords * (groups + EpsilonSums::kBlock) + t.cells) * 8;
  return reals * static_cast<long long>(sizeof(long double)) + blockTables;
}

bool SetUpEpsilonSums(const IntArray& levels, int nWithin, long long groups, int nDV, EpsilonSums& e) {
  const BlockTotals t = Totals(levels, nWithin);
  e.NDV = nDV;
  e.NWithin = nWithin;
  e.Cells = t.cells;
  e.Groups = groups;
  e.NBlocks = t.blocks;
  e.NCoords = t.coords;
  e.NTri = t.tri;
  const long long masks = 1LL << nWithin;
  if (!e.Levels.TryAllocate(nWithin) || !e.BlockOfMask.TryAllocate(masks) || !e.CoordStart.TryAllocate(t.blocks) ||
      !e.TriStart.TryAllocate(t.blocks) || !e.Size.TryAllocate(t.blocks) || !e.Coord.TryAllocate(t.coords) ||
      !e.Scale.TryAllocate(t.coords) || !e.Means.TryAllocate(nDV * groups * t.coords) ||
      !e.Products.TryAllocate(nDV * t.tri) || !e.Count.TryAllocate(groups) || !e.Work.TryAllocate(t.cells) ||
      !e.Pending.TryAllocate(nDV * t.coords * EpsilonSums::kBlock))
    return false;
  for (int f = 1; f <= nWithin; ++f) e.Levels[f] = levels[f];
  long long b = 0, coord = 0, tri = 0;
  for (long long mask = 0; mask < masks; ++mask) {
    const long long k = mask == 0 ? 1 : BlockSize(levels, nWithin, mask);
    if (k < 2) continue;
    ++b;
    e.BlockOfMask[mask + 1] = static_cast<int32_t>(b);
    e.CoordStart[b] = coord;
    e.TriStart[b] = tri;
    e.Size[b] = k;
    coord += k;
    tri += k * (k + 1) / 2;
  }
  // Each transformed position that belongs to a block, in increasing order
  // within its block.
  DynArray<long long> next;
  if (!next.TryAllocate(t.blocks)) return false;
  for (long long i = 1; i <= t.blocks; ++i) next[i] = e.CoordStart[i];
  for (long long p = 0; p < t.cells; ++p) {
    long long mask;
    long double s;
    DescribeCoordinate(levels, nWithin, p, mask, s);
    const long long block = e.BlockOfMask[mask + 1];
    if (block == 0) continue;
    const long long at = next[block]++;
    e.Coord.Data()[at] = static_cast<int32_t>(p);
    e.Scale.Data()[at] = s;
  }
  return true;
}

void FlushEpsilonSums(EpsilonSums& e) {
  const long long pending = e.NPending;
  if (pending == 0) return;
  constexpr long long kBlock = EpsilonSums::kBlock;
  for (int dv = 1; dv <= e.NDV; ++dv) {
    const double* dev = e.Pending.Data() + (dv - 1) * e.NCoords * kBlock;
    long double* p = e.Products.Data() + (dv - 1) * e.NTri;
    for (long long b = 1; b <= e.NBlocks; ++b) {
      const long long k = e.Size.Data()[b];
      const double* db = dev + e.CoordStart.Data()[b] * kBlock;
      for (long long i = 0; i < k; ++i) {
        const double* di = db + i * kBlock;
        for (long long j = 0; j <= i; ++j) {
          const double* dj = db + j * kBlock;
          long double sum = *p;
          for (long long s = 0; s < pending; ++s) sum += static_cast<long double>(di[s]) * dj[s];
          *p++ = sum;
        }
      }
    }
  }
  e.NPending = 0;
}

void AddToEpsilonSums(EpsilonSums& e, long long group, const RealArray& items, const long double* totals) {
  if (e.NBlocks == 0) return;
  const int nDV = e.NDV;
  const long long cells = e.Cells, coords = e.NCoords;
  constexpr long long kBlock = EpsilonSums::kBlock;
  if (group < 1 || group > e.Groups) DynArrayIndexFault(group, e.Groups);
  (void)items[cells * nDV];
  const long long n = ++e.Count[group];
  const double toMean = 1.0 / static_cast<double>(n);
  // sqrt((n - 1) / n): the products of the deviations carry (n - 1) / n.
  const double root = std::sqrt(static_cast<double>(n - 1) * toMean);
  double* z = e.Work.Data();
  const int32_t* coord = e.Coord.Data();
  for (int dv = 1; dv <= nDV; ++dv) {
    const StoredReal* x = items.Data() + dv;
    // The subject's deviations from its own mean: the contrasts do not see
    // a constant, and a subject far from zero (10^10 with a spread of a few
    // units) would otherwise lose the spread's digits in the doubles below.
    // cells x score - total is exact in long double (a score and the total
    // are sums of 40-bit stored reals of one subject), so each deviation is
    // rounded once, relative to its own size.
    const long double total = totals[dv];
    const long double cellsCount = static_cast<long double>(cells);
    for (long long w = 0; w < cells; ++w)
      z[w] = static_cast<double>((cellsCount * static_cast<long double>(x[w * nDV]) - total) / cellsCount);
    HelmertTransform(e.Levels, e.NWithin, z);
    // Welford: the deviation from the group's mean before this subject, and
    // the mean moved by deviation / n.
    double* mean = e.Means.Data() + ((dv - 1) * e.Groups + group - 1) * coords;
    double* waiting = e.Pending.Data() + (dv - 1) * coords * kBlock + e.NPending;
    for (long long i = 0; i < coords; ++i) {
      const double dev = z[coord[i]] - mean[i];
      mean[i] += dev * toMean;
      waiting[i * kBlock] = dev * root;
    }
  }
  // The first subject of a group adds no products.
  if (n > 1 && ++e.NPending == kBlock) FlushEpsilonSums(e);
}

long double SourceEpsilonOf(const EpsilonSums& e, int dv, long long mask) {
  const long long b = e.BlockOfMask[mask + 1];
  if (b == 0) DynArrayIndexFault(mask, e.NBlocks);
  const long long k = e.Size[b];
  const long double* scale = e.Scale.Data() + e.CoordStart[b];
  const long double* p = e.Products.Data() + (dv - 1) * e.NTri + e.TriStart[b];
  // The block of Q M Q' (M the pooled products; its division by the number
  // of subjects does not change epsilon): trace and sum of squares, each
  // off-diagonal element twice.
  long double tr = 0, ss = 0;
  for (long long i = 0; i < k; ++i) {
    for (long long j = 0; j < i; ++j) {
      const long double v = p[j] * scale[i] * scale[j];
      ss += 2 * v * v;
    }
    const long double v = p[i] * scale[i] * scale[i];
    tr += v;
    ss += v * v;
    p += i + 1;
  }
  return BoxEpsilon(tr, ss, k);
}
