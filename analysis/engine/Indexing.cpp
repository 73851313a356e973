#include "analysis/engine/Indexing.h"

#include "support/Halts.h"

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

// The recursion of MarginalSS over the running positions (position 1
// fastest); averaged positions stay 0 for MarginalMean.
void SumSquares(int i, int n, IntArray& cur, const IntArray& spec, const IntArray& sizes, const RealArray& data,
                StoredReal& sum) {
  if (i == 0) {
    const long double m = MarginalMean(n, cur, sizes, data);
    sum += m * m;
    return;
  }
  if (spec[i] == 0) {
    cur[i] = 0;
    SumSquares(i - 1, n, cur, spec, sizes, data, sum);
  } else if (spec[i] > 0) {
    for (int lv = 1; lv <= sizes[i]; ++lv) {
      cur[i] = lv;
      SumSquares(i - 1, n, cur, spec, sizes, data, sum);
    }
  } else {
    cur[i] = -spec[i];
    SumSquares(i - 1, n, cur, spec, sizes, data, sum);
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

long double MarginalSS(int n, const IntArray& spec, const IntArray& sizes, const RealArray& data) {
  long long count = 1;
  for (int i = 1; i <= n; ++i)
    if (spec[i] == 0) count *= sizes[i];
  IntArray cur;
  if (!IntArAlloc(cur, n)) HaltNoMemory();
  for (int i = 1; i <= n; ++i) cur[i] = spec[i];
  StoredReal sum;
  SumSquares(n, n, cur, spec, sizes, data, sum);
  return StoredReal(sum * static_cast<long double>(count));
}

// One pass over the slice per subset. The marginal sum of each running
// combination (a "bin") receives the slice's cells in increasing cell
// number, starting from 0 and rounded at each addition: exactly the
// additions MarginalMean makes for that combination. The bins are then
// visited in increasing order, which is MarginalSS's order of the running
// combinations (lowest position fastest). So the result is the same, to the
// last bit, at a cost of one addition per cell instead of a recursion and an
// index computation per cell.
void SourceRawSS(int nBits, long long slice, long long firstSize, long long count, const IntArray& levels,
                 const RealArray& data, RealArray& out, RawSSScratch& s) {
  long long cells = 1;
  for (int i = 1; i <= nBits; ++i) cells *= levels[i];
  if (s.posCap < nBits) {
    if (!IntArAlloc(s.stride, nBits + 1) || !IntArAlloc(s.level, nBits + 1)) HaltNoMemory();
    s.posCap = nBits;
  }
  if (s.binCap < cells) {
    if (!RealArAlloc(s.bins, cells)) HaltNoMemory();
    s.binCap = cells;
  }
  // Every index the pass below reads, checked once.
  const long long last = slice + firstSize * (cells - 1);
  if (slice < 1 || slice > firstSize || last > data.Count()) DynArrayIndexFault(last, data.Count());
  (void)out[count];
  if (nBits > 0) (void)levels[nBits];
  const StoredReal* d = data.Data();
  StoredReal* bins = s.bins.Data();
  int32_t* stride = s.stride.Data();
  int32_t* level = s.level.Data();
  const int32_t* lv = levels.Data();

  for (long long j = 1; j <= count; ++j) {
    const long long mask = j - 1;
    long long nBins = 1;
    long long averaged = 1;
    for (int i = 1; i <= nBits; ++i) {
      if ((mask >> (i - 1)) & 1) {
        stride[i] = static_cast<int32_t>(nBins);
        nBins *= lv[i];
      } else {
        stride[i] = 0;
        averaged *= lv[i];
      }
      level[i] = 1;
    }
    for (long long b = 1; b <= nBins; ++b) bins[b] = StoredReal();
    long long bin = 1;
    long long at = slice;
    for (long long c = 1; c <= cells; ++c) {
      bins[bin] += d[at];
      at += firstSize;
      // Advance the odometer over the factors, factor 1 fastest.
      for (int i = 1; i <= nBits; ++i) {
        if (level[i] < lv[i]) {
          ++level[i];
          bin += stride[i];
          break;
        }
        bin -= static_cast<long long>(stride[i]) * (lv[i] - 1);
        level[i] = 1;
      }
    }
    StoredReal sum;
    const long double divisor = static_cast<long double>(averaged);
    for (long long b = 1; b <= nBins; ++b) {
      const StoredReal m = bins[b] / divisor;
      sum += static_cast<long double>(m) * static_cast<long double>(m);
    }
    out[j] = sum * divisor;
  }
}
