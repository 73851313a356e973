/*
 * Reads one reference experiment's expected-results file into a ReferenceExperiment, line by line,
 * choosing the field by the line's first word. Blank lines, lines starting with '#' and unknown
 * words are passed over. Cells, source and means lines attach to the most recent dv line and are
 * ignored before the first one. Value lines are checked against the levels read so far, so the
 * levels line must come earlier in the file.
 */
#include "tests/common/ReferenceExperiments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/common/TestUtil.h"

namespace testutil {

namespace {

// Reads whitespace-separated tokens to the end of the line. strtod turns a token that is not a
// number into 0 rather than stopping the read.
std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> v;
  std::string tok;
  while (in >> tok) v.push_back(std::strtod(tok.c_str(), nullptr));
  return v;
}

}  // namespace

const std::vector<std::string>& ReferenceExperimentNames() {
  static const std::vector<std::string> names = {"PUBMIX", "PUBWIT", "PUBBET", "PUBTR"};
  return names;
}

ReferenceExperiment ReadReferenceExperiment(const std::string& name) {
  ReferenceExperiment e;
  e.name = name;
  e.folder = DataPath("reference/" + name + "/");
  std::istringstream file(ReadFile(e.folder + name + ".expected.txt"));
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "args") {
      for (std::string a; in >> a;) e.args.push_back(a);
    } else if (key == "counts") {
      for (long long c; in >> c;) e.counts.push_back(c);
    } else if (key == "levels") {
      for (int l; in >> l;) e.levels.push_back(l);
    } else if (key == "value") {
      ReferenceValue v;
      in >> v.subject >> v.dv;
      // With levels "3 2", a value line holds the subject, the DV, two levels and the value. Any
      // other count is reported, the line is dropped, and reading goes on.
      std::vector<double> rest = Numbers(in);  // the levels, then the value
      if (rest.size() != e.levels.size() + 1) {
        ADD_FAILURE() << name << ": a value line needs a level for each factor and the value: " << line;
        continue;
      }
      for (size_t k = 0; k + 1 < rest.size(); ++k) v.levels.push_back(static_cast<int>(rest[k]));
      v.value = rest.back();
      e.values.push_back(v);
    } else if (key == "dv") {
      ReferenceDV d;
      int number = 0;
      in >> number >> d.name;
      e.dvs.push_back(d);
    } else if (key == "cells" && !e.dvs.empty()) {
      e.dvs.back().cells = Numbers(in);
    } else if (key == "source" && !e.dvs.empty()) {
      ReferenceSource s;
      int number = 0;
      in >> number >> s.df >> s.ms >> s.dfe >> s.mse >> s.f >> s.p >> s.eps >> s.ggp;
      e.dvs.back().sources.push_back(s);
    } else if (key == "means" && !e.dvs.empty()) {
      size_t number = 0;
      in >> number;
      // The number is the 1-based position of a source already read for the current DV, so a means
      // line must follow its source line.
      if (number >= 1 && number <= e.dvs.back().sources.size()) e.dvs.back().sources[number - 1].means = Numbers(in);
      else ADD_FAILURE() << name << ": means of an unknown source: " << line;
    }
  }
  // A missing file reads as empty and leaves no counts, so the failure is reported here while the
  // partly filled experiment is still returned.
  EXPECT_EQ(e.counts.size(), 9u) << name;
  return e;
}

}  // namespace testutil
