/*
 * Builds designs and runs the engine's steps on text data for the engine tests. MakeDesign fills a
 * DesignModel from a list of factor levels, within factors first, then sets its default layout.
 * Analyse runs a whole analysis on the data text, while AccumulateOnly first allocates and zeroes
 * the covariance matrices and group counts, then runs only the per-subject pass. Ints copies a
 * vector into a 1-based IntArray.
 */
#include "tests/engine/EngineTestUtil.h"

#include <gtest/gtest.h>

#include "analysis/engine/RunAnova.h"
#include "analysis/engine/SubjectReader.h"
#include "support/TextReader.h"
#include "tests/common/TestUtil.h"

namespace enginetest {

namespace {
// Shorter names get trailing blanks up to 12 characters; longer ones stay whole.
std::string Pad12(std::string s) {
  if (s.size() < 12) s.resize(12, ' ');
  return s;
}
}  // namespace

DesignModel MakeDesign(const std::vector<int>& levels, int nWithin, int nDV, int nGroups, int linesPerSubject,
                       int dvsPerLine) {
  DesignModel m;
  m.NGroups = nGroups;
  m.LinesPerSubject = linesPerSubject;
  m.DVsPerLine = dvsPerLine;
  m.NFactors = static_cast<int>(levels.size());
  m.NWithin = nWithin;
  IntArAlloc(m.FactorLevels, m.NFactors);
  Str80ArAlloc(m.FactorNames, m.NFactors);
  long long groups = 1;
  for (int i = 1; i <= m.NFactors; ++i) {
    m.FactorLevels[i] = levels[i - 1];
    m.FactorNames[i] = Pad12("F" + std::to_string(i));
    // Factors after the first nWithin are between factors, and their levels multiply into the
    // group-cell count: levels {3, 2, 2} with nWithin 2 give 2.
    if (i > nWithin) groups *= levels[i - 1];
  }
  m.NGroupCells = groups;
  m.NDV = nDV;
  Str80ArAlloc(m.DVNames, nDV);
  for (int d = 1; d <= nDV; ++d) m.DVNames[d] = Pad12("DV" + std::to_string(d));
  m.FirstDV = 1;
  m.LastDV = nDV;
  SetDefaultLayout(m);
  return m;
}

void Analyse(Analysis& a, const std::string& data) {
  PrepareWork(a.run, "");
  TextReader f = TextReader::FromString(data, "TEST.RPT");
  SkipToDataLine(f, a.w.Scan);
  RunAnova(a.m, a.r, a.w, f);
}

long long AccumulateOnly(Analysis& a, const std::string& data) {
  PrepareWork(a.run, "");
  for (int dv = 1; dv <= a.m.NDV; ++dv) {
    MatAlloc(a.w.CovMatrix[dv], a.m.NWithinCells, a.m.NWithinCells);
    MatZero(a.w.CovMatrix[dv]);
  }
  IntArAlloc(a.w.GroupCounts, a.m.NGroupCells);
  a.w.GroupCounts.Fill(0);
  TextReader f = TextReader::FromString(data, "TEST.RPT");
  SkipToDataLine(f, a.w.Scan);
  long long count = 0;
  while (!AtDataEnd(f, a.w.Scan)) ProcessSubject(a.m, a.r, a.w, f, ++count);
  return count;
}

std::string Fixture(const std::string& relative) { return testutil::ReadFile(testutil::DataPath(relative)); }

IntArray Ints(const std::vector<int>& v) {
  IntArray a;
  IntArAlloc(a, static_cast<long long>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<long long>(i) + 1] = v[i];
  return a;
}

}  // namespace enginetest
