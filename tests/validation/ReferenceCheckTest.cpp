// The reference computation of the differential test is only worth what it
// is checked against. Here it meets numbers from elsewhere: four published
// experiments fitted with a general least-squares package, a table of
// high-precision F tail probabilities, and hand-worked epsilons.
//
// Tolerances: the reference works in long double with exact formulas, the
// published numbers carry about 15 significant digits, so agreement to 1e-9
// relative (P values 1e-10 absolute) is expected; anything looser would
// hide a mistake in the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/common/ReferenceExperiments.h"
#include "tests/common/TestUtil.h"
#include "tests/validation/ReferenceAnova.h"

namespace validation {
namespace {

bool Near(long double a, long double b, long double rel) {
  return std::fabs(a - b) <= rel * std::max({std::fabs(a), std::fabs(b), 1e-300L});
}

struct Published {
  AnalysedDesign design;
  int n = 0;
  std::vector<AnalysedSubject> subjects;
  std::map<std::pair<int, int>, long double> cell;                   // (dv, cell)
  struct Source { long double ss, sse, eps, p, ggp; int df, dfe; };
  std::map<std::pair<int, int>, Source> source;                      // (dv, source)
  std::map<std::pair<int, int>, std::vector<long double>> means;     // (dv, source)
};

// One reference experiment (tests/common/ReferenceExperiments.h) in the
// reference computation's terms: the sums of squares are the mean squares
// times their degrees of freedom.
Published ReadPublished(const std::string& name) {
  const testutil::ReferenceExperiment e = testutil::ReadReferenceExperiment(name);
  Published pub;
  if (e.counts.size() != 9) return pub;
  pub.design.levels = e.levels;
  pub.design.nWithin = static_cast<int>(e.counts[8]);
  pub.design.nDV = static_cast<int>(e.counts[6]);
  pub.n = static_cast<int>(e.counts[5]);
  const std::vector<int>& levels = pub.design.levels;
  std::map<int, AnalysedSubject> bySubject;
  for (const testutil::ReferenceValue& v : e.values) {
    int withinCell = 0, group = 0, wRadix = 1, gRadix = 1;
    for (size_t f = 0; f < levels.size(); ++f) {
      if (static_cast<int>(f) < pub.design.nWithin) {
        withinCell += (v.levels[f] - 1) * wRadix;
        wRadix *= levels[f];
      } else {
        group += (v.levels[f] - 1) * gRadix;
        gRadix *= levels[f];
      }
    }
    AnalysedSubject& s = bySubject[v.subject];
    s.group = group + 1;
    s.values.resize(static_cast<size_t>(wRadix) * pub.design.nDV);
    s.values[static_cast<size_t>(withinCell * pub.design.nDV + (v.dv - 1))] = v.value;
  }
  for (auto& [id, s] : bySubject) pub.subjects.push_back(s);
  for (size_t d = 0; d < e.dvs.size(); ++d) {
    const int dv = static_cast<int>(d) + 1;
    const testutil::ReferenceDV& want = e.dvs[d];
    for (size_t c = 0; c < want.cells.size(); ++c) pub.cell[{dv, static_cast<int>(c) + 1}] = want.cells[c];
    for (size_t k = 0; k < want.sources.size(); ++k) {
      const testutil::ReferenceSource& src = want.sources[k];
      const int s = static_cast<int>(k) + 1;
      pub.source[{dv, s}] = Published::Source{static_cast<long double>(src.ms) * src.df,
                                              static_cast<long double>(src.mse) * src.dfe,
                                              src.eps, src.p, src.ggp, src.df, src.dfe};
      pub.means[{dv, s}] = std::vector<long double>(src.means.begin(), src.means.end());
    }
  }
  return pub;
}

TEST(ReferenceCheck, AgreesWithThePublishedExperiments) {
  for (const std::string& name : testutil::ReferenceExperimentNames()) {
    SCOPED_TRACE(name);
    const Published pub = ReadPublished(name);
    const Reference ref = ComputeReference(pub.design, pub.subjects);
    EXPECT_EQ(ref.n, pub.n);
    ASSERT_EQ(pub.cell.size(), static_cast<size_t>(ref.nCells * ref.nDV));
    ASSERT_EQ(pub.source.size(), static_cast<size_t>(ref.nSources * ref.nDV));
    for (const auto& [key, v] : pub.cell)
      EXPECT_TRUE(Near(ref.dvs[key.first - 1].cellMeans[key.second - 1], v, 1e-9)) << "cell " << key.second;
    for (const auto& [key, src] : pub.source) {
      const auto [dv, s] = key;
      SCOPED_TRACE("dv " + std::to_string(dv) + " source " + std::to_string(s));
      const DVReference& d = ref.dvs[dv - 1];
      EXPECT_TRUE(Near(d.ss[s - 1], src.ss, 1e-9)) << static_cast<double>(d.ss[s - 1]) << " vs " << static_cast<double>(src.ss);
      EXPECT_EQ(ref.df[s - 1], src.df);
      const int e = ref.errorTermOf[s - 1] - 1;
      EXPECT_TRUE(Near(d.ss[e], src.sse, 1e-9));
      EXPECT_EQ(ref.df[e], src.dfe);
      EXPECT_TRUE(Near(d.epsilon[s - 1], src.eps, 1e-9));
      EXPECT_NEAR(static_cast<double>(d.p[s - 1]), static_cast<double>(src.p), 1e-10);
      EXPECT_NEAR(static_cast<double>(d.ggp[s - 1]), static_cast<double>(src.ggp), 1e-10);
      const std::vector<long double>& means = pub.means.at(key);
      ASSERT_EQ(d.marginalMeans[s - 1].size(), means.size());
      for (size_t i = 0; i < means.size(); ++i) EXPECT_TRUE(Near(d.marginalMeans[s - 1][i], means[i], 1e-9));
    }
    // The parts add up to the whole.
    for (const DVReference& d : ref.dvs) {
      long double parts = 0;
      for (int t = 1; t < ref.nTerms; ++t) parts += d.ss[t];
      EXPECT_TRUE(Near(parts, d.correctedTotal, 1e-15));
    }
  }
}

TEST(ReferenceCheck, FTailMatchesHighPrecisionTable) {
  std::istringstream in(testutil::ReadFile(testutil::DataPath("probability/f_upper_tail.csv")));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'd') continue;
    long double df1, df2, f, p;
    char comma;
    std::istringstream(line) >> df1 >> comma >> df2 >> comma >> f >> comma >> p;
    // The table's own figures carry about 15 digits; a 0 there is a value
    // below the smallest double.
    const long double got = FUpperTail(f, df1, df2);
    if (p == 0)
      EXPECT_LT(got, 1e-300L) << line;
    else
      EXPECT_NEAR(static_cast<double>(got / p), 1.0, 1e-12) << line;
    ++rows;
  }
  EXPECT_GT(rows, 200);
}

TEST(ReferenceCheck, EpsilonOfWorkedCovariances) {
  auto diag = [](std::vector<long double> d) {
    std::vector<std::vector<long double>> m(d.size(), std::vector<long double>(d.size(), 0.0L));
    for (size_t i = 0; i < d.size(); ++i) m[i][i] = d[i];
    return m;
  };
  std::vector<long double> tenth(10, 0.0L);
  tenth[9] = 1;
  struct Case {
    const char* what;
    std::vector<int> levels;
    unsigned mask;
    std::vector<std::vector<long double>> cov;
    long double epsilon;
  };
  const Case cases[] = {
      {"3 levels, diag(1,2,3)", {3}, 1, diag({1, 2, 3}), 12.0L / 13.0L},
      {"2x3, diag(1..6), second factor", {2, 3}, 2, diag({1, 2, 3, 4, 5, 6}), 147.0L / 163.0L},
      {"2x3, identity, interaction", {2, 3}, 3, diag({1, 1, 1, 1, 1, 1}), 1},
      {"4 levels, zero matrix", {4}, 1, diag({0, 0, 0, 0}), 0.1L},
      {"10 levels, one nonzero cell", {10}, 1, diag(tenth), 1.0L / 9.0L},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(BoxEpsilon(c.levels, c.mask, c.cov)), static_cast<double>(c.epsilon), 1e-12)
        << c.what;
}

}  // namespace
}  // namespace validation
