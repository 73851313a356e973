#include "analysis/engine/EngineResults.h"

namespace {
// The smallest and largest F the tables show.
constexpr long double kFMin = 0.00001L;
constexpr long double kFMax = 10000.0L;
}  // namespace

long double FRatio(const EngineResults& r, int dv, long long s) {
  const long long e = r.ErrorTermOf[s];
  StoredReal ms = static_cast<long double>(r.TermMS[dv][s]);
  StoredReal mse = static_cast<long double>(r.TermMS[dv][e]);
  if (ms <= 0) return StoredReal(kFMin);
  if (mse <= 0) return StoredReal(kFMax);
  // Both mean squares are brought near 1 by the same power of ten; the
  // ratio does not change. The scale never leaves the stored range.
  StoredReal scale = 1.0L;
  while (ms > scale && mse > scale && scale * 10.0L < kStoredLimit) scale = scale * 10.0L;
  ms = ms / scale;
  mse = mse / scale;
  scale = 1.0L;
  while (scale > ms && scale > mse && scale / 10.0L >= kStoredMin) scale = scale / 10.0L;
  ms = ms * scale;
  mse = mse * scale;
  if (ms < mse) {
    if (mse > ms * 10000.0L) return StoredReal(kFMin);
    return StoredReal(ms / mse);
  }
  if (ms > mse * 10000.0L) return StoredReal(kFMax);
  return StoredReal(ms / mse);
}
