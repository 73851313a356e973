/*
 * Fills an OutputRun's design model, engine results and display tables directly, so output writers
 * can be tested without running the analysis. Build must run first, because it allocates every
 * array that SetCells and the writers index, all from 1. Lines then turns a writer's text into
 * "\n"-ended lines for comparison.
 */
#include "tests/output/OutputFixture.h"

#include <gtest/gtest.h>

#include "analysis/engine/Indexing.h"
#include "analysis/output/PrintSelection.h"

namespace outtest {

namespace {
// Names shorter than 12 characters are padded with blanks, and longer names are kept whole.
std::string Pad12(std::string s) {
  if (s.size() < 12) s.resize(12, ' ');
  return s;
}
}  // namespace

void Build(OutputRun& run, const std::vector<Factor>& factors, int nWithin, const std::vector<std::string>& dvNames,
           long long n) {
  DesignModel& m = run.m;
  EngineResults& r = run.r;
  m.NFactors = static_cast<int>(factors.size());
  m.NWithin = nWithin;
  // An ASSERT failing here returns only from Build, so the calling test goes on with a partly
  // built run.
  ASSERT_TRUE(IntArAlloc(m.FactorLevels, m.NFactors));
  ASSERT_TRUE(Str80ArAlloc(m.FactorNames, m.NFactors));
  m.NWithinCells = 1;
  m.NCells = 1;
  // Factors are numbered from 1 and the first nWithin are within factors, so Trial 3 (within) and
  // Group 2 give NCells 6, NWithinCells 3 and NGroupCells 2.
  for (int k = 1; k <= m.NFactors; ++k) {
    m.FactorNames[k] = Pad12(factors[static_cast<size_t>(k - 1)].name);
    m.FactorLevels[k] = factors[static_cast<size_t>(k - 1)].levels;
    m.NCells *= m.FactorLevels[k];
    if (k <= nWithin) m.NWithinCells *= m.FactorLevels[k];
  }
  m.NGroupCells = m.NCells / m.NWithinCells;
  m.NDV = static_cast<int>(dvNames.size());
  m.FirstDV = 1;
  m.LastDV = m.NDV;
  ASSERT_TRUE(Str80ArAlloc(m.DVNames, m.NDV));
  for (int d = 1; d <= m.NDV; ++d) m.DVNames[d] = Pad12(dvNames[static_cast<size_t>(d - 1)]);

  // Each subset of factors is a source, so 2 factors with 1 within give NSources 4, NWithinSources
  // 2 and NTerms 6.
  m.NWithinSources = 1LL << nWithin;
  m.NSources = 1LL << m.NFactors;
  m.NTerms = m.NSources + m.NWithinSources;
  r.SubjectsInGroup1 = n;
  ASSERT_TRUE(IntArAlloc(r.TermDf, m.NTerms));
  ASSERT_TRUE(IntArAlloc(r.ErrorTermOf, m.NSources));
  ASSERT_TRUE(RealArAlloc(r.PrintThresholds, m.NSources));
  for (long long t = 1; t <= m.NTerms; ++t) r.TermDf[t] = 1;
  // Error terms are numbered after the NSources source terms; for four sources and two within
  // sources this gives 5, 6, 5, 6.
  for (long long s = 1; s <= m.NSources; ++s)
    r.ErrorTermOf[s] = static_cast<int32_t>(m.NSources + Mod1(s, m.NWithinSources));
  for (int d = 1; d <= m.NDV; ++d) {
    const size_t i = static_cast<size_t>(d);
    ASSERT_TRUE(RealArAlloc(r.CellMeans[i], m.NCells));
    ASSERT_TRUE(RealArAlloc(r.TermMS[i], m.NTerms));
    ASSERT_TRUE(RealArAlloc(r.SourceP[i], m.NSources));
    ASSERT_TRUE(RealArAlloc(r.SourceGGP[i], m.NSources));
    ASSERT_TRUE(RealArAlloc(r.SourceEpsilon[i], m.NSources));
    for (long long s = 1; s <= m.NSources; ++s) {
      r.SourceP[i][s] = 0.5L;
      r.SourceGGP[i][s] = 0.5L;
      r.SourceEpsilon[i][s] = -1.0L;
    }
  }
  SetPrintThresholds(r, 'A');
  // These tables are sized kMaxDV rather than NDV, so a writer may index any DV up to that bound.
  ASSERT_TRUE(IntArAlloc(run.t.DVColumnWidth, kMaxDV));
  ASSERT_TRUE(IntArAlloc(run.t.DVDecimals, kMaxDV));
  ASSERT_TRUE(IntArAlloc(run.t.MeansPerRow, kMaxDV));
  for (int d = 1; d <= kMaxDV; ++d) {
    run.t.DVColumnWidth[d] = 8;
    run.t.MeansPerRow[d] = 8;
    run.t.DVDecimals[d] = 2;
  }
}

void SetCells(OutputRun& run, int d, const std::vector<long double>& cells) {
  // The list must hold exactly NCells values, and its first value goes to cell 1.
  ASSERT_EQ(static_cast<long long>(cells.size()), run.m.NCells);
  for (size_t c = 0; c < cells.size(); ++c) run.r.CellMeans[static_cast<size_t>(d)][static_cast<long long>(c) + 1] = cells[c];
}

std::string Lines(const TextWriter& w) {
  const std::string& s = w.Contents();
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      // Each CR must be followed by an LF; the CR is dropped and the LF kept, so "a\r\nb" becomes
      // "a\nb".
      EXPECT_TRUE(i + 1 < s.size() && s[i + 1] == '\n') << "CR without LF at " << i;
      continue;
    }
    if (s[i] == '\n') {
      // The i > 0 test keeps a leading LF from reading before the string.
      EXPECT_TRUE(i > 0 && s[i - 1] == '\r') << "LF without CR at " << i;
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace outtest
