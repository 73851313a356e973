// The four reference experiments of tests/data/reference/ (results computed
// independently of this program), read once for every test that uses them:
// the engine's, the end-to-end and the validation tests. The format of
// NAME.expected.txt is described in tests/data/reference/README.md.
#pragma once

#include <string>
#include <vector>

namespace testutil {

struct ReferenceSource {
  int df = 0, dfe = 0;
  double ms = 0, mse = 0, f = 0, p = 0, eps = 0, ggp = 0;
  std::vector<double> means;  // in the order of the means tables
};

struct ReferenceDV {
  std::string name;
  std::vector<double> cells;             // factor 1 fastest
  std::vector<ReferenceSource> sources;  // [0] is source 1, the grand mean
};

// One analysed value: the data as the validation's reference computation
// takes it (after the design's transformation).
struct ReferenceValue {
  int subject = 0, dv = 0;
  std::vector<int> levels;  // the level of each factor, factor 1 first
  double value = 0;
};

struct ReferenceExperiment {
  std::string name;               // PUBMIX, ...
  std::string folder;             // the folder holding NAME.RPT and NAME.LGF, ending in '/'
  std::vector<std::string> args;  // the command line of the run
  // NTerms NWithinSources NSources NCells NWithinCells n NDV NFactors NWithin
  // (the order of the counts line of the .FBK file)
  std::vector<long long> counts;
  std::vector<int> levels;  // of each factor, factor 1 first; the first NWithin are within factors
  std::vector<ReferenceDV> dvs;
  std::vector<ReferenceValue> values;
};

// The names of the reference experiments.
const std::vector<std::string>& ReferenceExperimentNames();

// Reads tests/data/reference/NAME/NAME.expected.txt; fails the calling test
// (and returns what was read) when the file is missing or has no counts.
ReferenceExperiment ReadReferenceExperiment(const std::string& name);

}  // namespace testutil
