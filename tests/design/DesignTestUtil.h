// Helpers of the design-input tests: design texts from lines, reading a
// design (from text or a fixture) with the console captured, and the tables
// of the model as vectors for comparison.
#pragma once

#include <string>
#include <vector>

#include "analysis/design/DesignModel.h"
#include "tests/common/TestUtil.h"

namespace designtest {

// The lines joined, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines);

// A model with the data header set (what the run knows before the design).
DesignModel WithHeader(int groups, int linesPerSubject, int dvsPerLine);

// Reads the design from `text` (or from the fixture tests/data/design/<name>)
// into `m` the way the run does, console captured; code -1 when it returned.
testutil::Captured ReadText(const std::string& text, DesignModel& m, CommentStore* comments = nullptr);
testutil::Captured ReadFixture(const std::string& name, DesignModel& m, CommentStore* comments = nullptr);

std::vector<int> Ints(const IntArray& a);
std::vector<std::string> Texts(const Str80Array& a);

}  // namespace designtest
