/*
 * Lets engine tests run without design files or the driver. MakeDesign fills a DesignModel's
 * 1-based arrays directly. Analyse and AccumulateOnly prepare the run held in an Analysis and feed
 * it data text through an in-memory TextReader named TEST.RPT. Both call PrepareWork first,
 * because the scan state used to skip the header line lives in the work that call prepares.
 * DirectEpsilon recomputes Box's epsilon from its definition, using none of the engine's
 * accumulation, so tests have a value to compare the engine's against.
 */
#include "tests/common/EngineTestUtil.h"

#include <gtest/gtest.h>

#include "analysis/engine/RunAnova.h"
#include "analysis/engine/SubjectReader.h"
#include "support/TextReader.h"
#include "tests/common/TestUtil.h"

namespace enginetest {

namespace {
// Names shorter than 12 characters are padded with blanks to 12, so "F1" becomes "F1" followed by
// ten blanks; longer names are kept whole.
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
  // This is the product of the between factors' levels, the factors after the first nWithin. For
  // example, levels {3, 2, 2} with nWithin 1 give 2 x 2 = 4 group cells.
  long long groups = 1;
  for (int i = 1; i <= m.NFactors; ++i) {
    m.FactorLevels[i] = levels[i - 1];
    m.FactorNames[i] = Pad12("F" + std::to_string(i));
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
  SetUpEpsilonSums(a.m.FactorLevels, a.m.NWithin, a.m.NGroupCells, a.m.NDV, a.w.Epsilon);
  IntArAlloc(a.w.GroupCounts, a.m.NGroupCells);
  a.w.GroupCounts.Fill(0);
  TextReader f = TextReader::FromString(data, "TEST.RPT");
  SkipToDataLine(f, a.w.Scan);
  long long count = 0;
  while (!AtDataEnd(f, a.w.Scan)) ProcessSubject(a.m, a.r, a.w, f, ++count);
  return count;
}

std::string Fixture(const std::string& relative) { return testutil::ReadFile(testutil::DataPath(relative)); }

long double DirectEpsilon(const std::vector<int>& levels, unsigned mask, const Matrix& m) {
  long long cells = 1;
  for (int l : levels) cells *= l;
  // Rows of A, factor by factor: each factor of the source multiplies every
  // row by each of its contrasts, repeated over the other factors' levels.
  std::vector<std::vector<long double>> rows(1, std::vector<long double>(cells, 1.0L));
  // blk is the step of factor f in the cell index, the product of the faster factors' levels. For
  // levels {3, 2} it is 1 for factor 0 and 3 for factor 1.
  long long blk = 1;
  for (size_t f = 0; f < levels.size(); ++f) {
    const long long nLevels = levels[f];
    if ((mask >> f) & 1) {
      std::vector<std::vector<long double>> next;
      // Contrast c puts 1 on levels 1..c, -c on level c+1 and 0 on the levels above. Three levels
      // give (1, -1, 0) and (1, 1, -2). Every existing row is multiplied by every contrast, so the
      // number of rows k is the product of (levels - 1) over the masked factors.
      for (long long c = 1; c < nLevels; ++c)
        for (const auto& row : rows) {
          std::vector<long double> r = row;
          for (long long p = 0; p < cells; ++p) {
            // This is the 1-based level of factor f in cell p, read as one digit of a mixed-radix
            // number.
            const long long level = (p / blk) % nLevels + 1;
            r[p] *= level <= c ? 1.0L : level == c + 1 ? static_cast<long double>(-c) : 0.0L;
          }
          next.push_back(std::move(r));
        }
      rows = std::move(next);
    }
    blk *= nLevels;
  }
  Matrix a, at, t, s;
  MatAlloc(a, static_cast<long long>(rows.size()), cells);
  for (size_t i = 0; i < rows.size(); ++i)
    for (long long j = 0; j < cells; ++j) a.At(static_cast<long long>(i) + 1, j + 1) = rows[i][j];
  // Helmert rows are already orthogonal, so scaling each to unit length makes A orthonormal.
  MatNormalizeRows(a);
  MatTranspose(a, at);
  MatMul(at, m, t);  // m x A'
  MatMul(t, a, s);   // A x m x A'
  // ss sums the square of every entry, which equals tr(S^2) when a symmetric m gives a symmetric
  // S.
  long double tr = 0, ss = 0;
  for (long long i = 1; i <= s.Rows; ++i) {
    tr += s.At(i, i);
    for (long long j = 1; j <= s.Cols; ++j) ss += s.At(i, j) * s.At(i, j);
  }
  // k is s.Rows. For S the 2 x 2 identity, tr = 2 and ss = 2 give 4 / (2 x 2) = 1. For diag(1, 0)
  // they give 1 / (2 x 1) = 0.5, the least value 1/k.
  return tr * tr / (static_cast<long double>(s.Rows) * ss);
}

IntArray Ints(const std::vector<int>& v) {
  IntArray a;
  IntArAlloc(a, static_cast<long long>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<long long>(i) + 1] = v[i];
  return a;
}

}  // namespace enginetest
