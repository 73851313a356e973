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
  // Both mean squares are rescaled by the same power of ten; the ratio does
  // not change. Scaling down divides large values towards 1; scaling up
  // multiplies small values by a power of ten of at most 1, which makes them
  // smaller still: it stops before a mean square would fall below the
  // stored range (where it would become 0 and the ratio 0 / 0).
  StoredReal scale = 1.0L;
  while (ms > scale && mse > scale && scale * 10.0L < kStoredLimit) scale = scale * 10.0L;
  ms = ms / scale;
  mse = mse / scale;
  scale = 1.0L;
  const long double smaller = ms < mse ? ms : mse;
  while (scale > ms && scale > mse && smaller * (scale / 10.0L) >= kStoredMin) scale = scale / 10.0L;
  ms = ms * scale;
  mse = mse * scale;
  if (ms < mse) {
    if (mse > ms * 10000.0L) return StoredReal(kFMin);
    return StoredReal(ms / mse);
  }
  if (ms > mse * 10000.0L) return StoredReal(kFMax);
  return StoredReal(ms / mse);
}
