#include "analysis/engine/Indexing.h"

#include <cmath>

#include "support/Stop.h"

long long Mod1(long long a, long long b) {
  if (a == 0) return 0;
  long long r = a % b;
  return r == 0 ? b : r;
}

bool NextIndex(bool& restart, int n, IntArray& cur, const IntArray& sizes, const IntArray& order) {
  if (restart) {
    for (int i = 1; i <= n; ++i)
      if (order[i] > 0) cur[order[i]] = 1;
    restart = false;
    return true;
  }
  int i = 1;
  int p = 0;
  for (; i <= n; ++i) {
    if (order[i] == 0) continue;
    p = order[i];
    if (cur[p] != sizes[p]) break;
  }
  if (i > n) return false;
  cur[p] = cur[p] + 1;
  for (int j = 1; j < i; ++j)
    if (order[j] > 0) cur[order[j]] = 1;
  return true;
}

long long CellIndex(int n, const IntArray& idx, const IntArray& sizes) {
  long long cell = 1;
  long long stride = 1;
  for (int i = 1; i <= n; ++i) {
    cell += (idx[i] - 1) * stride;
    stride *= sizes[i];
  }
  return cell;
}

namespace {

// The recursion of MarginalMean: position i and below; position 1 is the
// innermost loop, so cells come in increasing cell number.
void SumCells(int i, int n, IntArray& cur, const IntArray& which, const IntArray& sizes, const RealArray& data,
              StoredReal& sum) {
  if (i == 0) {
    sum += data[CellIndex(n, cur, sizes)];
    return;
  }
  if (which[i] > 0) {
    SumCells(i - 1, n, cur, which, sizes, data, sum);
    return;
  }
  for (int lv = 1; lv <= sizes[i]; ++lv) {
    cur[i] = lv;
    SumCells(i - 1, n, cur, which, sizes, data, sum);
  }
}

}  // namespace

long double MarginalMean(int n, const IntArray& which, const IntArray& sizes, const RealArray& data) {
  long long count = 1;
  for (int i = 1; i <= n; ++i)
    if (which[i] == 0) count *= sizes[i];
  IntArray cur;
  if (!IntArAlloc(cur, n)) HaltNoMemory();
  for (int i = 1; i <= n; ++i) cur[i] = which[i];
  StoredReal sum;
  SumCells(n, n, cur, which, sizes, data, sum);
  return StoredReal(sum / static_cast<long double>(count));
}

void MaskToVector(long long mask, int n, IntArray& vec) {
  for (int i = 1; i <= n; ++i) vec[i] = (mask >> (i - 1)) & 1;
}

long long VectorToSource(int n, const IntArray& vec) {
  long long s = 1;
  for (int i = 1; i <= n; ++i)
    if (vec[i] > 0) s += 1LL << (i - 1);
  return s;
}

namespace {

// The uncorrected sum of squares of one subset from its marginal sums:
// (number of averaged cells) x the sum, over the running combinations, of
// the squared marginal mean, that is the sum of the squared marginal sums
// divided by the number of averaged cells.
long double SquaresOfMeans(const long double* sums, long long nBins, long long averaged) {
  long double sum = 0;
  for (long long b = 0; b < nBins; ++b) sum += sums[b] * sums[b];
  return sum / static_cast<long double>(averaged);
}

// Factor by factor: `table` holds the marginal sums over the factors
// 1..i-1 already decided (kept ones in `mask`) and every factor from i on,
// laid out with the lowest factor fastest; `inner` is the product of the
// kept factors' levels below i. Each factor is either kept or summed out
// (its levels added in order into the level's own buffer).
struct Lattice {
  int nBits;
  long long count;
  const int32_t* lv;
  long double* out;
  RawSSScratch& s;

  bool effects = false;

  void Descend(int i, const long double* table, long long size, long long inner, long long mask,
               long long averaged, long double scale = 1.0L) {
    if (i > nBits) {
      if (mask < count) {
        out[mask + 1] = SquaresOfMeans(table, size, averaged);
        if (effects) out[mask + 1] /= scale;
      }
      return;
    }
    const long long nLevels = lv[i];
    const long long outer = size / (inner * nLevels);
    if (effects) {
      // The factor kept as an effect: along it every sum becomes L x itself
      // less the sum of its line (L its levels), which takes out every part
      // of lower order, exactly wherever the sums are exact. Summing out a
      // later factor commutes with this, so every subset below inherits it;
      // the squares are divided by the product of L^2 at the end.
      long double* centred = s.centred[i].Data() + 1;
      const long double l = static_cast<long double>(nLevels);
      for (long long o = 0; o < outer; ++o) {
        const long double* src = table + o * inner * nLevels;
        long double* to = centred + o * inner * nLevels;
        for (long long u = 0; u < inner; ++u) {
          long double sum = 0;
          for (long long k = 0; k < nLevels; ++k) sum += src[k * inner + u];
          for (long long k = 0; k < nLevels; ++k) to[k * inner + u] = l * src[k * inner + u] - sum;
        }
      }
      Descend(i + 1, centred, size, inner * nLevels, mask | (1LL << (i - 1)), averaged, scale * l * l);
    } else {
      Descend(i + 1, table, size, inner * nLevels, mask | (1LL << (i - 1)), averaged, scale);
    }
    long double* dst = s.partial[i].Data() + 1;
    // Each marginal sum adds the factor's levels in order, held in a
    // register until it is stored.
    for (long long o = 0; o < outer; ++o) {
      const long double* src = table + o * inner * nLevels;
      long double* to = dst + o * inner;
      if (nLevels == 2) {
        for (long long u = 0; u < inner; ++u) to[u] = src[u] + src[inner + u];
        continue;
      }
      for (long long u = 0; u < inner; ++u) {
        long double sum = src[u];
        for (long long l = 1; l < nLevels; ++l) sum += src[l * inner + u];
        to[u] = sum;
      }
    }
    Descend(i + 1, dst, size / nLevels, inner, mask, averaged * nLevels, scale);
  }
};

}  // namespace

namespace {

void LatticeSS(bool effects, int nBits, long long slice, long long firstSize, long long count, const IntArray& levels,
               const LongArray& data, LongArray& out, RawSSScratch& s) {
  long long cells = 1;
  for (int i = 1; i <= nBits; ++i) cells *= levels[i];
  // Every index the passes below use, checked once.
  const long long last = slice + firstSize * (cells - 1);
  if (slice < 1 || slice > firstSize || last > data.Count()) DynArrayIndexFault(last, data.Count());
  (void)out[count];
  if (nBits > 0) (void)levels[nBits];
  if (s.posCap < nBits) {
    if (!PtrArAlloc(s.partial, nBits + 1)) HaltNoMemory();
    s.posCap = nBits;
    s.cellCap = -1;
  }
  if (s.cellCap < cells) {
    if (!LongArAlloc(s.gathered, cells)) HaltNoMemory();
    for (int i = 1; i <= nBits; ++i)
      if (!LongArAlloc(s.partial[i], cells)) HaltNoMemory();
    s.cellCap = cells;
  }
  if (effects && (s.centredCap < cells || s.centred.Count() < nBits)) {
    if (s.centred.Count() < nBits && !PtrArAlloc(s.centred, nBits)) HaltNoMemory();
    for (int i = 1; i <= nBits; ++i)
      if (!LongArAlloc(s.centred[i], cells)) HaltNoMemory();
    s.centredCap = cells;
  }
  const long double* d = data.Data();
  const long double* table = d + slice;
  if (firstSize != 1) {
    long double* gathered = s.gathered.Data() + 1;
    for (long long c = 0; c < cells; ++c) gathered[c] = d[slice + firstSize * c];
    table = gathered;
  }
  Lattice{nBits, count, levels.Data(), out.Data(), s, effects}.Descend(1, table, cells, 1, 0, 1);
}

}  // namespace

void SourceRawSS(int nBits, long long slice, long long firstSize, long long count, const IntArray& levels,
                 const LongArray& data, LongArray& out, RawSSScratch& s) {
  LatticeSS(false, nBits, slice, firstSize, count, levels, data, out, s);
}

void SourceEffectSS(int nBits, long long count, const IntArray& levels, const LongArray& data, LongArray& out,
                    RawSSScratch& s) {
  LatticeSS(true, nBits, 1, 1, count, levels, data, out, s);
}
