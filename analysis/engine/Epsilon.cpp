#include "analysis/engine/Epsilon.h"

#include "support/Console.h"
#include "support/Stop.h"

void CrossProductsToCovariance(Matrix& m, long long g, long long n, const LongArray& means) {
  const long double nn = static_cast<long double>(n);
  for (long long grp = 1; grp <= g; ++grp) {
    const long long base = (grp - 1) * m.Cols;
    for (long long i = 1; i <= m.Cols; ++i)
      for (long long j = i; j <= m.Rows; ++j) m.At(j, i) = m.At(j, i) - nn * means[base + j] * means[base + i];
  }
  const long double gg = static_cast<long double>(g);
  for (long long i = 1; i <= m.Cols; ++i)
    for (long long j = i; j <= m.Rows; ++j) m.At(j, i) = m.At(j, i) / nn / gg;
}

long double GGEpsilon(const IntArray& levels, const IntArray& w, int nWithin, const Matrix& m) {
  // The scratch matrices live only in this call and are all given back
  // before it returns.
  long long cells = 1;
  for (int f = 1; f <= nWithin; ++f) cells *= levels[f];
  LongArray tmp;
  if (!LongArAlloc(tmp, cells)) HaltWithReason("not enough RAM available.");
  Matrix a;
  MatAlloc(a, 1, cells);
  for (long long j = 1; j <= cells; ++j) a.At(1, j) = 1.0L;

  // Each factor of the source multiplies every row of A by each of its
  // Helmert contrasts (repeated over the other factors' levels); the other
  // within factors keep a constant.
  long long blk = 1;
  for (int f = 1; f <= nWithin; ++f) {
    if (w[f] == 1) {
      const long long nLevels = levels[f];
      Matrix b;
      MatAlloc(b, (nLevels - 1) * a.Rows, cells);
      const long long rep = cells / (nLevels * blk);
      for (long long c = 1; c <= nLevels - 1; ++c) {
        long long pos = 0;
        for (long long r = 1; r <= rep; ++r)
          for (long long level = 1; level <= nLevels; ++level)
            for (long long bb = 1; bb <= blk; ++bb) {
              ++pos;
              if (level <= c)
                tmp[pos] = 1.0L;
              else if (level == c + 1)
                tmp[pos] = static_cast<long double>(-c);
              else
                tmp[pos] = 0.0L;
            }
        for (long long row = 1; row <= a.Rows; ++row)
          for (long long j = 1; j <= cells; ++j)
            b.At((c - 1) * a.Rows + row, j) = a.At(row, j) * tmp[j];
      }
      MatFree(a);
      a = std::move(b);
    }
    blk *= levels[f];
  }

  MatNormalizeRows(a);
  const long long k = a.Rows;
  Matrix at, t, s;
  MatTranspose(a, at);
  MatMul(at, m, t);  // M x A'
  MatMul(t, a, s);   // A x M x A', k x k
  long double tr = 0;
  for (long long i = 1; i <= k; ++i) tr += s.At(i, i);
  long double ss = 0;
  for (long long i = 1; i <= k; ++i)
    for (long long j = 1; j <= k; ++j) ss += s.At(i, j) * s.At(i, j);
  const long double tr2 = tr * tr;
  const long double kk = static_cast<long double>(k);
  long double eps;
  if (tr2 <= 0.1L * kk * ss) {
    Con().WriteLn("WARNING: GGEpsilon too small: set to .1.");
    eps = 0.1L;
  } else {
    eps = tr2 / (kk * ss);
  }
  MatFree(s);
  MatFree(t);
  MatFree(at);
  MatFree(a);
  return eps;
}
