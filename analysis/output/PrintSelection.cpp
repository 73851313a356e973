/*
 * Sets per-source print thresholds and tests each source's P values against them, trying one DV
 * after another.
 */
#include "analysis/output/PrintSelection.h"

void SetPrintThresholds(EngineResults& r, char mode) {
  if (mode != 'A') return;
  // 1.1 exceeds any P in 0..1, so each source prints.
  for (long long s = 1; s <= r.PrintThresholds.Count(); ++s) r.PrintThresholds[s] = 1.1L;
}

bool IsPrinted(const DesignModel& m, const EngineResults& r, long long s) {
  const long double threshold = r.PrintThresholds[s];
  for (int d = m.FirstDV; d <= m.LastDV; ++d)
    if (static_cast<long double>(r.SourceP[static_cast<size_t>(d)][s]) < threshold) return true;
  return false;
}
