/*
 * Builds the default record layout: the DV dimension first, then the model's within factors in
 * their stored order.
 */
#include "analysis/design/DesignModel.h"

#include "support/Stop.h"

namespace {
std::string PadTo12(std::string s) {
  // A name of 12 or more characters is kept whole, never cut.
  if (s.size() < static_cast<size_t>(kFactorNameWidth)) s.resize(kFactorNameWidth, ' ');
  return s;
}
}  // namespace

void SetDefaultLayout(DesignModel& m) {
  m.LayoutDims = m.NWithin + 1;
  if (!IntArAlloc(m.LayoutSizes, m.LayoutDims)) HaltNoMemory();
  if (!Str80ArAlloc(m.LayoutNames, m.LayoutDims)) HaltNoMemory();
  m.LayoutSizes[1] = m.DVsPerLine;
  m.LayoutNames[1] = PadTo12("DV");
  for (int k = 2; k <= m.LayoutDims; ++k) {
    // Dimension k takes factor k-1 because dimension 1 is the DV dimension, so the factor tables
    // must already hold NWithin entries.
    m.LayoutSizes[k] = m.FactorLevels[k - 1];
    m.LayoutNames[k] = Str80(m.FactorNames[k - 1]);
  }
}
