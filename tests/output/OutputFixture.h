// Builds the state the output writers read (design model, engine results,
// display tables) directly, without running the analysis.
#pragma once

#include <string>
#include <vector>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextWriter.h"

namespace outtest {

struct Factor {
  std::string name;  // padded to 12 characters as the readers store it
  int levels;
};

struct OutputRun {
  DesignModel m;
  EngineResults r;
  DisplayTables t;
};

// A run with `factors` in the program's order (factor 1 first; the first
// `nWithin` are within factors), DVs `dvNames` (padded to 12), `n` subjects
// per group. Every table is allocated; mean squares 0, P 0.5, epsilon -1,
// corrected P = P, cell means 0, error terms and their numbering as the
// engine sets them, degrees of freedom 1, thresholds 1.1 (mode "A"),
// display widths 8, 8 means per row, 2 decimals.
void Build(OutputRun& run, const std::vector<Factor>& factors, int nWithin, const std::vector<std::string>& dvNames,
           long long n = 10);

// Sets the cell means of DV d from a list in cell order.
void SetCells(OutputRun& run, int d, const std::vector<long double>& cells);

// What a writer produced, with CR LF turned into "\n" for readable
// expectations (the tests also check that every line end was CR LF).
std::string Lines(const TextWriter& w);

}  // namespace outtest
