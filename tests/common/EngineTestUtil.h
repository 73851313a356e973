// Helpers of the engine's tests: a design model filled directly, and an
// in-process analysis of data text with that design.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/design/DesignModel.h"
#include "analysis/driver/RunSequence.h"
#include "analysis/driver/WorkArrays.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Matrix.h"

namespace enginetest {

// A design without translation records: levels[0] is factor 1 (the fastest,
// the last within factor of a design file); the first nWithin factors are
// within factors. Factor names are "F1", "F2", ... and DV names "DV1", ...
// padded to 12; the default layout; interleaved groups.
DesignModel MakeDesign(const std::vector<int>& levels, int nWithin, int nDV, int nGroups, int linesPerSubject,
                       int dvsPerLine);

// One analysis: a run as the driver prepares it, under short names: the
// model, the results, the display tables and the work state.
struct Analysis {
  Analysis() = default;
  explicit Analysis(DesignModel model) { run.design = std::move(model); }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;
  PreparedRun run;
  DesignModel& m = run.design;
  EngineResults& r = run.results;
  DisplayTables& d = run.display;
  AnovaWork& w = run.work;
};

// Prepares the run from the model as the driver does (PrepareWork: the
// design must fit the data), then runs the engine over `data`: a header
// line (passed over) followed by the records.
void Analyse(Analysis& a, const std::string& data);

// Prepares the run as Analyse does and runs only the reading and
// accumulation of `data` (no summary), subject by subject, returning the
// record count.
long long AccumulateOnly(Analysis& a, const std::string& data);

// The reference form of Box's epsilon for within mask `mask` (bit i for
// levels[i], levels[0] the fastest factor) of the covariance matrix m: the
// k orthonormal contrasts A built row by row (a Helmert contrast per factor
// of the source, a constant for the others, each row normalised), S = A x
// m x A' multiplied out with the matrix unit, (tr S)^2 / (k tr(S^2)),
// without the floor at 0.1. Cubic in the cells: for tests.
long double DirectEpsilon(const std::vector<int>& levels, unsigned mask, const Matrix& m);

// A 1-based integer table holding v.
IntArray Ints(const std::vector<int>& v);

// Reads a whole file of tests/data.
std::string Fixture(const std::string& relative);

}  // namespace enginetest
