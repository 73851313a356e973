// Which sources the ANOVA tables and the means tables print: a source is
// printed when its P value lies below its threshold for at least one DV.
// The analysis program always selects in mode "A", which gives every source
// the threshold 1.1, so every source is printed.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"

// The output's one setting: the selection mode the tables were written in.
// The run sets it to 'A' after SetPrintThresholds and before any table.
struct OutputSettings {
  char OutputMode = '\0';
};

// Fills r.PrintThresholds[1..NSources] (allocated with the work arrays) for
// `mode`: 'A' (the only mode the program uses) sets 1.1 for every source;
// any other mode leaves the thresholds as they are. Never stops the run.
void SetPrintThresholds(EngineResults& r, char mode);

// True when SourceP[d][s] is strictly below PrintThresholds[s] for some DV d
// from FirstDV to LastDV (tried in order, the first that passes ends the
// test). s is 1..NSources.
bool IsPrinted(const DesignModel& m, const EngineResults& r, long long s);
