// The numbers are right, not only the layout: the four reference
// experiments of tests/data/reference/ (results computed independently of
// this program) are run by the real program, and both results files are
// read back and compared with the expected numbers. The tolerances and why
// they are what they are: tests/data/reference/README.md.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/ReferenceExperiments.h"
#include "tests/common/TestUtil.h"

namespace {

using testutil::CopyFile;
using testutil::DataPath;
using testutil::ReadFile;
using testutil::TempDir;

// Mean squares, means, epsilon: relative; plus an absolute allowance of this
// fraction of the DV's largest mean square for the rounding of the sums of
// squares, which are built by subtraction.
constexpr double kRelTol = 1e-6;
constexpr double kSubtractionTol = 1e-10;
// P values: absolute (the incomplete beta's continued fraction stops at a
// relative change of 3e-7).
constexpr double kPTol = 2e-6;

using Expected = testutil::ReferenceExperiment;
using DVExpect = testutil::ReferenceDV;
using SourceExpect = testutil::ReferenceSource;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

double LargestMS(const DVExpect& d) {
  double m = 0;
  for (const auto& s : d.sources) m = std::max({m, std::fabs(s.ms), std::fabs(s.mse)});
  return m;
}

// |got - want| within the relative tolerance, the subtraction allowance
// `scale` and `printed` (half a unit of the last printed digit, 0 for the
// full-precision file).
void ExpectNear(double got, double want, double scale, double printed, const std::string& what) {
  const double tol = kRelTol * std::fabs(want) + kSubtractionTol * scale + printed;
  EXPECT_LE(std::fabs(got - want), tol) << what << ": got " << got << ", want " << want;
}

// Half a unit of the last digit of a printed fixed-point number.
double HalfUnit(const std::string& printed) {
  size_t dot = printed.find('.');
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(printed.size() - dot - 1);
  return 0.5 * std::pow(10.0, -decimals);
}

// The second results file: counts, error terms and degrees of freedom, cell
// means, mean squares, P values, epsilons and corrected P values.
void CheckFBK(const Expected& e, const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty() && lines[i][0] == '*') ++i;
  ASSERT_LT(i, lines.size());
  std::vector<std::string> counts = Words(lines[i++]);
  ASSERT_EQ(counts.size(), e.counts.size());
  for (size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(std::atoll(counts[k].c_str()), e.counts[k]) << "count " << k;
  const long long nTerms = e.counts[0], nSources = e.counts[2], nCells = e.counts[3], nDV = e.counts[6];
  ASSERT_EQ(lines.size(), i + 3 + static_cast<size_t>(nTerms + nDV * (nCells + nTerms + nSources)));
  i += 3;  // DV names, factor names, levels
  std::vector<long long> errorTerm(static_cast<size_t>(nSources));
  for (long long s = 0; s < nSources; ++s) {
    std::vector<std::string> w = Words(lines[i++]);
    ASSERT_EQ(w.size(), 2u);
    errorTerm[static_cast<size_t>(s)] = std::atoll(w[0].c_str());
    EXPECT_EQ(std::atoi(w[1].c_str()), e.dvs[0].sources[static_cast<size_t>(s)].df) << "df of source " << s + 1;
  }
  std::vector<int> termDf(static_cast<size_t>(nTerms + 1));
  for (long long t = nSources + 1; t <= nTerms; ++t) termDf[static_cast<size_t>(t)] = std::atoi(lines[i++].c_str());
  for (long long s = 0; s < nSources; ++s)
    EXPECT_EQ(termDf[static_cast<size_t>(errorTerm[static_cast<size_t>(s)])], e.dvs[0].sources[static_cast<size_t>(s)].dfe)
        << "dfe of source " << s + 1;
  for (const DVExpect& d : e.dvs) {
    SCOPED_TRACE(d.name);
    const double scale = LargestMS(d);
    for (long long c = 0; c < nCells; ++c)
      ExpectNear(std::strtod(lines[i++].c_str(), nullptr), d.cells[static_cast<size_t>(c)], 0, 0,
                 "cell mean " + std::to_string(c + 1));
    std::vector<double> ms(static_cast<size_t>(nTerms + 1));
    for (long long t = 1; t <= nTerms; ++t) ms[static_cast<size_t>(t)] = std::strtod(lines[i++].c_str(), nullptr);
    for (long long s = 1; s <= nSources; ++s) {
      const SourceExpect& x = d.sources[static_cast<size_t>(s - 1)];
      ExpectNear(ms[static_cast<size_t>(s)], x.ms, scale, 0, "MS of source " + std::to_string(s));
      ExpectNear(ms[static_cast<size_t>(errorTerm[static_cast<size_t>(s - 1)])], x.mse, scale, 0,
                 "MSe of source " + std::to_string(s));
    }
    for (long long s = 1; s <= nSources; ++s) {
      const SourceExpect& x = d.sources[static_cast<size_t>(s - 1)];
      std::vector<std::string> w = Words(lines[i++]);
      ASSERT_EQ(w.size(), 3u);
      const std::string which = " of source " + std::to_string(s);
      EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr), x.p, kPTol) << "P" << which;
      EXPECT_NEAR(std::strtod(w[1].c_str(), nullptr), x.ggp, kPTol) << "corrected P" << which;
      ExpectNear(std::strtod(w[2].c_str(), nullptr), x.eps, 0, 0, "epsilon" + which);
    }
  }
}

// The ANOVA results file: every row of every table, and every mean.
void CheckFPR(const Expected& e, const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  const size_t nSources = static_cast<size_t>(e.counts[2]);
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty() && lines[i][0] == '*') ++i;
  ASSERT_EQ(lines[i++], "");
  for (const DVExpect& d : e.dvs) {
    SCOPED_TRACE(d.name);
    ASSERT_EQ(lines[i++], "ANOVA For " + d.name);
    ASSERT_EQ(lines[i++], "Source        df        MS    dfe       MSe          F      P    G-G P");
    const double scale = LargestMS(d);
    for (size_t s = 0; s < nSources; ++s) {
      const SourceExpect& x = d.sources[s];
      const std::string& row = lines[i++];
      SCOPED_TRACE(row);
      ASSERT_GE(row.size(), 72u);
      std::vector<std::string> w = Words(row.substr(12));
      ASSERT_GE(w.size(), 6u);
      EXPECT_EQ(std::atoi(w[0].c_str()), x.df);
      ExpectNear(std::strtod(w[1].c_str(), nullptr), x.ms, scale, HalfUnit(w[1]), "MS");
      EXPECT_EQ(std::atoi(w[2].c_str()), x.dfe);
      ExpectNear(std::strtod(w[3].c_str(), nullptr), x.mse, scale, HalfUnit(w[3]), "MSe");
      ExpectNear(std::strtod(w[4].c_str(), nullptr), x.f, 0, HalfUnit(w[4]), "F");
      EXPECT_NEAR(std::strtod(w[5].c_str(), nullptr), x.p, kPTol + HalfUnit(w[5])) << "P";
      if (x.eps > 0) {
        ASSERT_GE(w.size(), 7u);
        EXPECT_NEAR(std::strtod(w[6].c_str(), nullptr), x.ggp, kPTol + HalfUnit(w[6])) << "corrected P";
      } else {
        EXPECT_EQ(row.substr(63, 9), "         ");
      }
    }
    ASSERT_EQ(lines[i++], "");
  }
  // The means: the grand means of all DVs on one line, then one block per
  // source, each DV's means after its name and ":" when there are several.
  ASSERT_EQ(lines[i++].substr(0, 10), std::string(10, ' '));
  std::vector<std::string> grand = Words(lines[i++].substr(10));
  ASSERT_EQ(grand.size(), e.dvs.size());
  for (size_t d = 0; d < e.dvs.size(); ++d)
    ExpectNear(std::strtod(grand[d].c_str(), nullptr), e.dvs[d].sources[0].means[0], 0, HalfUnit(grand[d]),
               "grand mean");
  ASSERT_EQ(lines[i++], "");
  for (size_t s = 1; s < nSources; ++s) {
    ++i;  // heading
    std::vector<std::vector<std::string>> perDV(e.dvs.size());
    size_t d = 0;
    bool started = false;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
      std::string line = lines[i];
      size_t colon = line.find(':');
      if (e.dvs.size() > 1 && colon != std::string::npos) {
        if (started) ++d;
        started = true;
        line = line.substr(colon + 1);
      }
      ASSERT_LT(d, perDV.size());
      for (const std::string& w : Words(line))
        if (w.find_first_not_of("*?") != std::string::npos) perDV[d].push_back(w);
    }
    ++i;  // the empty line that ends the block
    for (size_t k = 0; k < e.dvs.size(); ++k) {
      const std::vector<double>& want = e.dvs[k].sources[s].means;
      ASSERT_EQ(perDV[k].size(), want.size()) << "means of source " << s + 1;
      for (size_t j = 0; j < want.size(); ++j)
        ExpectNear(std::strtod(perDV[k][j].c_str(), nullptr), want[j], 0, HalfUnit(perDV[k][j]),
                   e.dvs[k].name + " mean " + std::to_string(j + 1) + " of source " + std::to_string(s + 1));
    }
  }
  EXPECT_EQ(i, lines.size());
}

TEST(Reference, FourExperimentsGiveTheIndependentlyComputedNumbers) {
  for (const std::string& name : testutil::ReferenceExperimentNames()) {
    SCOPED_TRACE(name);
    const Expected e = testutil::ReadReferenceExperiment(name);
    ASSERT_EQ(e.counts.size(), 9u);
    ASSERT_EQ(e.dvs.size(), static_cast<size_t>(e.counts[6]));
    TempDir dir;
    CopyFile(e.folder + name + ".RPT", dir.File(name + ".RPT"));
    CopyFile(e.folder + name + ".LGF", dir.File(name + ".LGF"));
    testutil::RunResult run = testutil::RunQuorvB(e.args, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    CheckFBK(e, ReadFile(dir.File(name + ".FBK")));
    CheckFPR(e, ReadFile(dir.File(name + ".FPR")));
  }
}

}  // namespace
