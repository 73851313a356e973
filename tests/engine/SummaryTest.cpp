// The summary: sums of squares, degrees of freedom, mean squares, F ratios,
// P values and Greenhouse-Geisser corrections, on the worked example and on
// reference experiments; the guarded F ratio; the stops after reading.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "analysis/engine/Indexing.h"
#include "analysis/engine/RunAnova.h"
#include "analysis/engine/SumsOfSquares.h"
#include "tests/common/TestUtil.h"
#include "tests/common/EngineTestUtil.h"
#include "tests/common/ReferenceExperiments.h"

namespace {

using enginetest::Analyse;
using enginetest::Analysis;
using enginetest::MakeDesign;

std::vector<long double> Table(const RealArray& a, long long n) {
  std::vector<long double> v;
  for (long long i = 1; i <= n; ++i) v.push_back(a[i]);
  return v;
}

// The worked example: within factor B (factor 1, 2 levels), between factor
// A (factor 2, 2 levels), two subjects per group, one DV. Subjects come
// interleaved: group 1 (1, 3), group 2 (4, 4), group 1 (2, 6), group 2 (5, 9).
const char* kWorkedExample = " 2 2 1\n 1\n 3\n 4\n 4\n 2\n 6\n 5\n 9\n";

TEST(Summary, WorkedExample) {
  Analysis a{MakeDesign({2, 2}, 1, 1, 2, 2, 1)};
  Analyse(a, kWorkedExample);
  const EngineResults& r = a.r;
  EXPECT_EQ(r.SubjectsInGroup1, 2);
  EXPECT_EQ(Table(r.CellMeans[1], 4), (std::vector<long double>{1.5, 4.5, 4.5, 6.5}));
  // Terms: Mean, B, A, AB, subjects within groups, B x subjects within
  // groups. Sources have 1 df, so their mean squares are their sums of
  // squares; the error terms have 2 df (SS 13 and 5).
  EXPECT_EQ(Table(r.TermMS[1], 6), (std::vector<long double>{144.5, 12.5, 12.5, 0.5, 6.5, 2.5}));
  for (long long t = 1; t <= 6; ++t) EXPECT_EQ(r.TermDf[t], t <= 4 ? 1 : 2) << t;
  EXPECT_EQ(r.ErrorTermOf[1], 5);
  EXPECT_EQ(r.ErrorTermOf[2], 6);
  EXPECT_EQ(r.ErrorTermOf[3], 5);
  EXPECT_EQ(r.ErrorTermOf[4], 6);
  const double f[] = {144.5 / 6.5, 5, 12.5 / 6.5, 0.2};
  for (int s = 1; s <= 4; ++s) {
    EXPECT_NEAR(static_cast<double>(FRatio(r, 1, s)), f[s - 1], f[s - 1] * 1e-11) << s;
    // One df everywhere: no correction.
    EXPECT_EQ(r.SourceEpsilon[1][s], -1) << s;
    EXPECT_EQ(r.SourceGGP[1][s].Raw(), r.SourceP[1][s].Raw()) << s;
  }
  // P of F(1, 2): 1 - sqrt(F / (F + 2)) in closed form.
  for (int s = 1; s <= 4; ++s)
    EXPECT_NEAR(static_cast<double>(r.SourceP[1][s]), 1 - std::sqrt(f[s - 1] / (f[s - 1] + 2)), 2e-6) << s;
}

TEST(FRatio, Guards) {
  struct Case {
    long double ms, mse, f;
  } cases[] = {
      {0, 5, 0.00001L},  {-1, 5, 0.00001L}, {3, 0, 10000}, {0, 0, 0.00001L},   {1e30L, 1e24L, 10000},
      {3, 2, 1.5L},      {2, 3, 2.0L / 3},  {1, 20000, 0.00001L}, {1, 10000, 0.0001L}, {1e-20L, 3e-20L, 1.0L / 3},
      {1.5e38L, 1.2e38L, 1.25L}, {5e-39L, 1e-38L, 0.5L},
  };
  EngineResults r;
  IntArAlloc(r.ErrorTermOf, 1);
  r.ErrorTermOf[1] = 2;
  RealArAlloc(r.TermMS[1], 2);
  for (const auto& c : cases) {
    r.TermMS[1][1] = c.ms;
    r.TermMS[1][2] = c.mse;
    EXPECT_NEAR(static_cast<double>(FRatio(r, 1, 1)), static_cast<double>(c.f), static_cast<double>(c.f) * 1e-11)
        << static_cast<double>(c.ms) << " / " << static_cast<double>(c.mse);
  }
  // The smallest ratio is the stored real nearest to 1E-5.
  r.TermMS[1][1] = 0;
  EXPECT_EQ(FRatio(r, 1, 1), StoredReal(0.00001L));
}

// ComputeEffectSS enumerates each error term's subsets directly; it must
// give to the last bit what the plain loop over all subset tests gives (the
// same subtractions in the same order).
void EffectSSByAllSubsetTests(const DesignModel& m, AnovaWork& w) {
  const long long nSources = m.NSources, nws = m.NWithinSources;
  const long long nb = 1LL << (m.NFactors - m.NWithin);
  for (int dv = 1; dv <= m.NDV; ++dv) {
    LongArray& t = w.TermSS[dv];
    auto e = [&](long long p) -> long double& { return t[nSources + p]; };
    for (long long c = 1; c <= nb; ++c) {
      const long long off = (c - 1) * nws;
      for (long long p = 2; p <= nws; ++p)
        for (long long k = 2; k <= p; ++k)
          if (IsSubset(k - 1, p - 1)) e(p) -= t[k + off];
    }
    for (long long i = 3; i <= nws; ++i)
      for (long long k = 2; k <= i - 1; ++k)
        if (IsSubset(k - 1, i - 1)) e(i) -= e(k);
  }
}

TEST(Summary, EffectSSBySubmasksMatchesEverySubsetTest) {
  // Two within factors (2, 3 levels), two between factors (2, 2), two DVs:
  // NTerms = 16 + 4 = 20, and the error term of ABCD (mask 15) is term 20.
  DesignModel m = MakeDesign({2, 3, 2, 2}, 2, 2, 4, 6, 2);
  EngineResults r;
  AnovaWork w, naive;
  SetUpWorkArrays(m, r, w);
  SetUpWorkArrays(m, r, naive);
  EXPECT_EQ(m.NTerms, 20);
  r.SubjectsInGroup1 = 5;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0, 1e6);
  for (int dv = 1; dv <= 2; ++dv)
    for (long long t = 1; t <= m.NTerms; ++t) w.TermSS[dv][t] = naive.TermSS[dv][t] = u(gen) / 3.0L;
  ComputeEffectSS(m, w);
  EffectSSByAllSubsetTests(m, naive);
  for (int dv = 1; dv <= 2; ++dv)
    for (long long t = 1; t <= m.NTerms; ++t) EXPECT_EQ(w.TermSS[dv][t], naive.TermSS[dv][t]) << t;
  ComputeDf(m, r);
  EXPECT_EQ(r.TermDf[16], 2);       // A B C D: 1 x 2 x 1 x 1
  EXPECT_EQ(r.TermDf[17], 16);      // subjects within groups: (5 - 1) x 4
  EXPECT_EQ(r.TermDf[20], 2 * 16);  // within mask 3 x subjects within groups
  EXPECT_EQ(m.NSources + Mod1(16, m.NWithinSources), 20);
}

TEST(Summary, DesignsWithoutWithinOrBetweenFactors) {
  // Between only: one error term, the within-groups sum of squares.
  Analysis between{MakeDesign({3}, 0, 1, 3, 1, 1)};
  Analyse(between, " 3 1 1\n 1\n 4\n 7\n 3\n 6\n 9\n");
  EXPECT_EQ(between.m.NTerms, 3);
  EXPECT_EQ(Table(between.r.TermMS[1], 3), (std::vector<long double>{150, 18, 2}));  // 6 x 5^2; SS 36 / 2 df; SS 6 / 3 df
  EXPECT_EQ(between.r.TermDf[3], 3);
  EXPECT_EQ(between.r.SourceEpsilon[1][2], -1);

  // Within only, three levels: subjects (df n - 1) and the interaction; the
  // source with 2 df gets an epsilon.
  Analysis within{MakeDesign({3}, 1, 1, 1, 3, 1)};
  Analyse(within, " 1 3 1\n 1\n 2\n 9\n 2\n 2\n 5\n 3\n 6\n 7\n");
  const EngineResults& r = within.r;
  EXPECT_EQ(r.TermDf[3], 2);  // subjects
  EXPECT_EQ(r.TermDf[4], 4);  // factor x subjects
  EXPECT_GE(r.SourceEpsilon[1][2], 0.5);
  EXPECT_LE(r.SourceEpsilon[1][2], 1);
  EXPECT_GE(r.SourceGGP[1][2], r.SourceP[1][2]);
}

TEST(Summary, EqualScoresGiveZeroMeanSquaresAndTheSmallestF) {
  Analysis a{MakeDesign({3, 2}, 1, 1, 2, 3, 1)};
  Analyse(a, " 2 3 1\n" + std::string(4 * 3, ' ') + "\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n 7\n");
  const DesignModel& m = a.m;
  const EngineResults& r = a.r;
  EXPECT_EQ(r.TermMS[1][1], 49 * 6 * 2);
  for (long long t = 2; t <= m.NTerms; ++t) EXPECT_EQ(r.TermMS[1][t], 0) << t;
  for (long long s = 2; s <= m.NSources; ++s) EXPECT_EQ(FRatio(r, 1, s), StoredReal(0.00001L)) << s;
  EXPECT_EQ(FRatio(r, 1, 1), 10000);
}

// A sum of squares below zero cannot come out of valid data of ordinary
// size any more, but extreme data (scores near the stored range, or
// cancellation beyond the long double's 64 bits) can still make one. Here
// group 1's accumulated squares of its subjects' totals are nudged 0.5
// below their sum's share: subjects within groups, in truth 0, comes out at
// -0.5 / 2 within cells = -0.25. It is listed, its mean square set to 0,
// and the run goes on.
TEST(Summary, NegativeSumOfSquaresIsListedAndSetToZero) {
  Analysis a{MakeDesign({2, 2}, 1, 1, 2, 2, 1)};
  ASSERT_EQ(enginetest::AccumulateOnly(a, " 2 2 1\n 1\n 3\n 4\n 4\n 1\n 3\n 4\n 4\n"), 4);
  a.w.SubjectSquares[1][1] -= 0.5L;
  auto got = testutil::CaptureRun([&] { Summarize(a.m, a.r, a.w); });
  EXPECT_EQ(got.code, -1);
  EXPECT_EQ(got.out,
            "\n"
            "NEGATIVE SUMS OF SQUARES ENCOUNTERED!\n"
            "\n"
            "This indicates serious rounding or overflow errors.\n"
            "ANOVAs For any affected DVs will be meaningless.\n"
            "Negative values will be set to 0, and computation will continue.\n"
            "Affected sources are listed below:\n"
            "\n"
            "        Number of source      Computed\n"
            "DV.     in ANOVA table.     sum of sqrs.\n"
            " 1               5               -2.50000000000000E-0001\n");
  EXPECT_EQ(a.r.TermMS[1][5], 0);
  EXPECT_EQ(FRatio(a.r, 1, 1), 10000);  // the grand mean over a zero error term
}

// Every sum of squares is a difference of much larger running sums. Two
// kinds of data where 40-bit running sums lose every digit of a result and
// the engine's must not. Expected values are exact (rational arithmetic by
// hand from the scores); the stored mean squares round them to 40 bits
// (relative 1e-12).
TEST(Summary, SmallSumsOfSquaresBesideLargeOnes) {
  struct Case {
    const char* what;
    std::vector<int> levels;  // factor 1 within, factor 2 between
    int nGroups, lines;
    std::string data;
    std::vector<long double> ms;  // Mean, B, A, AB, S/A, B x S/A
    long double tolerance;
  } cases[] = {
      // Scores around 1e9 (time stamps, say), integers 1..12 above it:
      // their squares are 1e18, and the raw sums of squares near 2e19 leave
      // nothing of sums of squares of a few dozen unless the sums are taken
      // about a shift. Relative 1e-11: only the final rounding to 40 bits.
      {"scores at a level of 1e9", {3, 2}, 2, 3,
       " 2 3 1\n 1000000001\n 1000000004\n 1000000002\n 1000000005\n 1000000005\n 1000000009\n"
       " 1000000003\n 1000000003\n 1000000006\n 1000000004\n 1000000008\n 1000000008\n"
       " 1000000002\n 1000000007\n 1000000004\n 1000000007\n 1000000006\n 1000000012\n",
       {18000000192000000512.0L, 91.0L / 6, 512.0L / 9, 109.0L / 18, 31.0L / 9, 103.0L / 36}, 1e-11L},
      // A between effect of 4096 beside an interaction of 3/32 (sums of
      // squares 3.4e7 and 6.9e-3, a ratio of 2^32) and error terms of 1e-3:
      // 40-bit sums keep 3 digits of the interaction and none of subjects
      // within groups. In long double 36 of 64 bits cancel at worst, which
      // leaves a relative error of a few 1e-9: 1e-7 is the bound checked.
      {"a small interaction beside a large main effect", {2, 2}, 2, 2,
       " 2 2 1\n 0\n 0.015625\n 4096.015625\n 4096.140625\n 0.03125\n 0.015625\n 4096\n 4096.109375\n",
       {1099555668409.0L / 32768, 225.0L / 32768, 1099538890921.0L / 32768, 225.0L / 32768, 13.0L / 32768,
        5.0L / 32768},
       1e-7L},
  };
  for (const auto& c : cases) {
    Analysis a{MakeDesign(c.levels, 1, 1, c.nGroups, c.lines, 1)};
    auto run = testutil::CaptureRun([&] { Analyse(a, c.data); });
    ASSERT_EQ(run.code, -1) << c.what << run.out;
    EXPECT_EQ(run.out, "") << c.what;  // nothing negative, no warning
    for (long long t = 1; t <= 6; ++t)
      EXPECT_LE(std::fabs(a.r.TermMS[1][t] - c.ms[t - 1]), c.ms[t - 1] * c.tolerance)
          << c.what << ": term " << t << " " << static_cast<double>(a.r.TermMS[1][t]) << " <> "
          << static_cast<double>(c.ms[t - 1]);
  }
}

TEST(Summary, OneHundredThousandSubjectsPerGroup) {
  std::string data = " 2 1 1\n";
  data.reserve(200000 * 4);
  for (int s = 0; s < 200000; ++s) data += s % 4 < 2 ? " 1\n" : " 3\n";
  Analysis a{MakeDesign({2}, 0, 1, 2, 1, 1)};
  Analyse(a, data);
  EXPECT_EQ(a.r.SubjectsInGroup1, 100000);
  EXPECT_EQ(a.r.TermDf[3], 199998);
  EXPECT_EQ(a.r.TermMS[1][3], StoredReal(200000.0L / 199998));  // every score 1 from its group mean 2
}

// Stops after reading, and the warning about skipped data lines.
TEST(Summary, StopsAfterReading) {
  struct Case {
    const char* what;
    std::vector<int> levels;
    int nWithin, nGroups;
    std::vector<int> groupMap;  // empty: none
    const char* data;
    int code;
    const char* out;
  } cases[] = {
      {"7 records, 2 groups", {2, 2}, 1, 2, {}, " 2 2 1\n 1\n 2\n 1\n 2\n 1\n 2\n 1\n 2\n 1\n 2\n 1\n 2\n 1\n 2\n", 1,
       "Oops.  This program is halting because of an error reading data file.\n"
       "There only seem to be 7 subjects in the file.\n"
       "These are not evenly divisible among the 2 groups\n"
       "  defined by your between-subjects factors.\n"
       "This version of Quorv can only analyze data sets with\n"
       "  equal numbers of subjects in all groups.  Sorry :(\n"},
      {"no records", {2, 2}, 1, 2, {}, " 2 2 1\n* nothing\n\n   \n", 1,
       "Oops.  This program is halting because of an error reading data file.\n"
       "There only seem to be 0 subjects in the file.\n"
       "These are not evenly divisible among the 2 groups\n"
       "  defined by your between-subjects factors.\n"
       "This version of Quorv can only analyze data sets with\n"
       "  equal numbers of subjects in all groups.  Sorry :(\n"},
      {"a merged group", {2, 2}, 1, 3, {1, 1, 2}, " 3 2 1\n 1\n 2\n 3\n 4\n 5\n 6\n 1\n 2\n 3\n 4\n 5\n 6\n", 1,
       "ERROR: the groups of the analysis hold different numbers of subjects: group 1 has 4, group 2 has 2.\n"},
      {"one subject per group", {2, 2}, 1, 2, {}, " 2 2 1\n 1\n 2\n 3\n 4\n", 1,
       "ERROR: each group needs at least two subjects; the error terms have no degrees of freedom.\n"},
      {"data lines that lost their blank", {2}, 0, 2, {}, " 2 1 1\n 1\n 2\n3\n 4\n 5\n-6\n.7\n", -1,
       "WARNING: 3 data lines did not begin with a blank and were skipped (first: line 4).\n"},
      {"one line that lost its blank", {2}, 0, 2, {}, " 2 1 1\n 1\n 2\n 4\n 5\n+6\n", -1,
       "WARNING: 1 data line did not begin with a blank and was skipped (first: line 6).\n"},
  };
  for (const auto& c : cases) {
    Analysis a{MakeDesign(c.levels, c.nWithin, 1, c.nGroups, c.nWithin ? 2 : 1, 1)};
    if (!c.groupMap.empty()) {
      a.m.GroupCodesOn = true;
      IntArAlloc(a.m.GroupMap, static_cast<long long>(c.groupMap.size()));
      for (size_t i = 0; i < c.groupMap.size(); ++i) a.m.GroupMap[static_cast<long long>(i) + 1] = c.groupMap[i];
    }
    auto got = testutil::CaptureRun([&] { Analyse(a, c.data); });
    EXPECT_EQ(got.code, c.code) << c.what;
    EXPECT_EQ(got.out, c.out) << c.what;
  }
}

// The reference experiments: the design and data files, read as the run
// reads them, and results computed independently (see the fixture files).
// Tolerances: cell means within 1e-9 relative (a few dozen roundings of
// 40-bit significands, about 1e-12 each). Mean squares, F and epsilon within
// 1e-6 relative: the one-pass method gets every sum of squares by
// subtracting large raw sums, and the cancellation magnifies the rounding by
// the ratio of raw sum to result (about 1e4 for the log-transformed DV of
// PUBTR). P values within 2e-6 absolute: the incomplete beta function's
// continued fraction stops at a relative change of 3e-7.
void ExpectRelative(double got, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(got, expected, std::max(std::fabs(expected) * tolerance, 1e-300)) << what;
}

TEST(Summary, ReferenceExperiments) {
  for (const std::string& name : testutil::ReferenceExperimentNames()) {
    const testutil::ReferenceExperiment e = testutil::ReadReferenceExperiment(name);
    const std::string& dir = e.folder;
    Analysis a;
    const RunFiles files = DeriveFileNames({dir + name + ".RPT"});
    TextReader data = TextReader::Open(files.dataFile, files.dataFile);
    a.run = PrepareRun(files, data);
    SkipToDataLine(data, a.w.Scan);
    auto run = testutil::CaptureRun([&] { RunAnova(a.m, a.r, a.w, data); });
    ASSERT_EQ(run.code, -1) << name << run.out << run.err;
    EXPECT_EQ(run.out, "") << name;

    const DesignModel& m = a.m;
    const EngineResults& r = a.r;
    EXPECT_EQ(e.counts, (std::vector<long long>{m.NTerms, m.NWithinSources, m.NSources, m.NCells, m.NWithinCells,
                                                 r.SubjectsInGroup1, a.m.NDV, a.m.NFactors, a.m.NWithin}))
        << name;
    ASSERT_EQ(e.dvs.size(), static_cast<size_t>(a.m.NDV));
    for (int dv = 1; dv <= a.m.NDV; ++dv) {
      const testutil::ReferenceDV& want = e.dvs[static_cast<size_t>(dv - 1)];
      ASSERT_EQ(want.cells.size(), static_cast<size_t>(m.NCells)) << name;
      ASSERT_EQ(want.sources.size(), static_cast<size_t>(m.NSources)) << name;
      for (long long c = 1; c <= m.NCells; ++c)
        ExpectRelative(static_cast<double>(r.CellMeans[dv][c]), want.cells[static_cast<size_t>(c - 1)], 1e-9,
                       name + " cell mean " + std::to_string(c));
      for (long long src = 1; src <= m.NSources; ++src) {
        const testutil::ReferenceSource& s = want.sources[static_cast<size_t>(src - 1)];
        const std::string what = name + " DV " + std::to_string(dv) + " source " + std::to_string(src);
        const long long err = r.ErrorTermOf[src];
        EXPECT_EQ(r.TermDf[src], s.df) << what;
        EXPECT_EQ(r.TermDf[err], s.dfe) << what;
        ExpectRelative(static_cast<double>(r.TermMS[dv][src]), s.ms, 1e-6, what + " MS");
        ExpectRelative(static_cast<double>(r.TermMS[dv][err]), s.mse, 1e-6, what + " MSe");
        ExpectRelative(static_cast<double>(FRatio(r, dv, src)), s.f, 1e-6, what + " F");
        EXPECT_NEAR(static_cast<double>(r.SourceP[dv][src]), s.p, 2e-6) << what << " P";
        ExpectRelative(static_cast<double>(r.SourceEpsilon[dv][src]), s.eps, 1e-6, what + " epsilon");
        EXPECT_NEAR(static_cast<double>(r.SourceGGP[dv][src]), s.ggp, 2e-6) << what << " GG P";
      }
    }
  }
}

}  // namespace

namespace {

// Groups 10^10 apart, or subjects 10^11 apart, with scores spread by about
// 6 within a subject, or groups 10^12 apart with scores of 0 or 1 above
// their level: every sum of squares of a difference of raw sums would lose
// all its digits. Within factors of 2 and 3 levels, a between
// factor of 2, 4 subjects per group. The expected values are exact
// (rational arithmetic, see make_far_apart.py beside the fixtures); every
// mean square and epsilon must agree to 1e-9, relative.
TEST(Summary, GroupsOrSubjectsFarApartKeepEveryMeanSquareAndEpsilon) {
  for (const char* name : {"groups_far_apart", "subjects_far_apart", "groups_1e12_apart"}) {
    SCOPED_TRACE(name);
    Analysis a{MakeDesign({2, 3, 2}, 2, 1, 2, 6, 1)};
    Analyse(a, enginetest::Fixture(std::string("engine/far_apart/") + name + ".RPT"));
    ASSERT_EQ(a.m.NTerms, 12);
    std::istringstream expected(enginetest::Fixture(std::string("engine/far_apart/") + name + ".expected"));
    std::string line;
    int checked = 0;
    while (std::getline(expected, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string kind, value;
      long long index = 0;
      fields >> kind >> index >> value;
      const long double want = std::strtold(value.c_str(), nullptr);
      const long double got = kind == "ms" ? a.r.TermMS[1][index].Value() : a.r.SourceEpsilon[1][index].Value();
      EXPECT_LE(std::fabs(got - want), 1e-9L * std::fabs(want)) << kind << ' ' << index << ": " << static_cast<double>(got)
                                                                << " against " << value;
      ++checked;
    }
    EXPECT_EQ(checked, 16);
  }
}

}  // namespace

namespace {

// The worked example as DV 1 and, as DV 2, the same scores times 1e-20:
// DV 2's mean squares (about 1e-39) lie below the stored range, except the
// grand mean's. They are stored as 0, and one warning names the DV.
TEST(Summary, MeanSquaresBelowTheStoredRangeWarnOncePerDV) {
  Analysis a{MakeDesign({2, 2}, 1, 2, 2, 2, 2)};
  auto got = testutil::CaptureRun([&] {
    Analyse(a, " 2 2 2\n 1 1E-20\n 3 3E-20\n 4 4E-20\n 4 4E-20\n 2 2E-20\n 6 6E-20\n 5 5E-20\n 9 9E-20\n");
  });
  EXPECT_EQ(got.code, -1);
  EXPECT_EQ(got.out,
            "WARNING: DV DV2: mean squares below the stored range (about 2.9E-39) are stored as 0; its F ratios and"
            " P values are not meaningful.\n");
  EXPECT_EQ(Table(a.r.TermMS[1], 6), (std::vector<long double>{144.5, 12.5, 12.5, 0.5, 6.5, 2.5}));
  EXPECT_GT(a.r.TermMS[2][1], 0);
  for (long long t = 2; t <= 6; ++t) EXPECT_EQ(a.r.TermMS[2][t], 0) << t;
}

}  // namespace
