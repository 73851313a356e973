// The ANOVA tables: heading, rows, labels and the widening of fields.
#include <gtest/gtest.h>

#include <string>

#include "analysis/output/AnovaTables.h"
#include "analysis/output/PrintSelection.h"
#include "tests/output/OutputFixture.h"

namespace {

using outtest::Build;
using outtest::Lines;
using outtest::OutputRun;

// Factor 1 Trial (3 levels, within), factor 2 Group (2 levels, between),
// one DV RT: every kind of row (corrected P or not, marks or not).
void TrialGroup(OutputRun& run) {
  Build(run, {{"Trial", 3}, {"Group", 2}}, 1, {"RT"});
  EngineResults& r = run.r;
  const long double ms[] = {0, 2468.3L, 45.61L, 30.77L, 2.91L, 12.52L, 3.21L};
  const int df[] = {0, 1, 2, 1, 2, 18, 36};
  for (int t = 1; t <= 6; ++t) {
    r.TermMS[1][t] = ms[t];
    r.TermDf[t] = df[t];
  }
  const long double p[] = {0, 0.00001L, 0.0002L, 0.134L, 0.414L};
  const long double ggp[] = {0, 0.00001L, 0.0003L, 0.134L, 0.398L};
  const long double eps[] = {0, -1, 0.8L, -1, 0.8L};
  for (int s = 1; s <= 4; ++s) {
    r.SourceP[1][s] = p[s];
    r.SourceGGP[1][s] = ggp[s];
    r.SourceEpsilon[1][s] = eps[s];
  }
}

TEST(AnovaTables, TableOfOneDV) {
  OutputRun run;
  TrialGroup(run);
  TextWriter w = TextWriter::InMemory();
  WriteAnovaTables(w, run.m, run.r);
  EXPECT_EQ(Lines(w),
            "ANOVA For RT\n"
            "Source        df        MS    dfe       MSe          F      P    G-G P\n"
            "Mean           1      2468.3   18      12.520     197.15  0.000         ***\n"
            "Trial          2      45.610   36      3.2100     14.209  0.000  0.000  ***\n"
            "Group          1      30.770   18      12.520     2.4577  0.134         \n"
            "TG             2      2.9100   36      3.2100    0.90654  0.414  0.398  \n"
            "\n");
  EXPECT_EQ(std::string(kAnovaColumnHeading).size(), 70u);
}

TEST(AnovaTables, EveryDVGetsTheSameRows) {
  OutputRun run;
  Build(run, {{"A", 2}, {"B", 2}}, 0, {"X", "Y"});
  for (int d = 1; d <= 2; ++d)
    for (long long s = 1; s <= 4; ++s) run.r.SourceP[static_cast<size_t>(d)][s] = 1.0L;  // still printed
  TextWriter w = TextWriter::InMemory();
  WriteAnovaTables(w, run.m, run.r);
  const std::string row = "   1     0.00000    1     0.00000    0.00001  1.000         ???\n";
  const std::string table = "Source        df        MS    dfe       MSe          F      P    G-G P\n"
                            "Mean        " + row + "A           " + row + "B           " + row + "AB          " + row + "\n";
  EXPECT_EQ(Lines(w), "ANOVA For X\n" + table + "ANOVA For Y\n" + table);
}

TEST(AnovaTables, RowsOfEdgeValues) {
  // One row per case: the source's MS and df, the error's MS and df, P,
  // epsilon and corrected P, and the expected row of source "A".
  const struct {
    long double ms;
    int df;
    long double mse;
    int dfe;
    long double p;
    long double eps;
    long double ggp;
    const char* row;
  } cases[] = {
      // MS of exactly 1000: 2 decimals; 1000.5: 1; 0.5: 5
      {1000.0L, 1, 1000.5L, 20, 0.5L, -1, 0.5L,
       "A              1     1000.00   20      1000.5    0.99950  0.500         "},
      {0.5L, 2, 0.25L, 40, 0.049L, 0.1L, 0.06L,
       "A              2     0.50000   40     0.25000     2.0000  0.049  0.060  **"},
      // a df of 12345 widens its field and pushes the row one column right;
      // a dfe of 30000 fills its field and touches the MS before it
      {2.0L, 12345, 1.0L, 30000, 0.051L, 0.75L, 0.052L,
       "A           12345      2.000030000     1.00000     2.0000  0.051  0.052  *"},
      // 123456789.5 fits the MS field with one decimal; a larger one widens it
      {123456789.5L, 1, 100.0L, 10, 0.905L, -1, 0.905L,
       "A              1 123456789.5   10     100.000    10000.0  0.905         ?"},
      {1234567890.5L, 1, 1.0L, 10, 0.97L, -1, 0.97L,
       "A              11234567890.5   10     1.00000    10000.0  0.970         ??"},
      // MS 0 (a negative sum of squares set to 0): F = 0.00001
      {0.0L, 3, 2.0L, 27, 1.0L, 0.5L, 1.0L,
       "A              3     0.00000   27      2.0000    0.00001  1.000  1.000  ???"},
      // an epsilon set to 0.1 is positive: the corrected P shows
      {6.0L, 2, 2.0L, 20, 0.0123L, 0.1L, 0.2L,
       "A              2      6.0000   20      2.0000     3.0000  0.012  0.200  **"},
  };
  for (const auto& c : cases) {
    OutputRun run;
    Build(run, {{"A", 3}}, 1, {"RT"});
    EngineResults& r = run.r;
    r.TermMS[1][2] = c.ms;
    r.TermDf[2] = c.df;
    r.TermMS[1][4] = c.mse;  // the error term of A: 2 + Mod1(2, 2)
    r.TermDf[4] = c.dfe;
    r.SourceP[1][2] = c.p;
    r.SourceEpsilon[1][2] = c.eps;
    r.SourceGGP[1][2] = c.ggp;
    TextWriter w = TextWriter::InMemory();
    WriteAnovaRow(w, run.m, r, 2, 1);
    EXPECT_EQ(Lines(w), std::string(c.row) + "\n") << c.row;
  }
}

TEST(AnovaTables, WithoutWithinFactorsNoCorrectedP) {
  OutputRun run;
  Build(run, {{"Method", 3}, {"Level", 2}}, 0, {"SCORE"});
  for (long long s = 1; s <= 4; ++s) run.r.SourceP[1][s] = 0.3L;
  TextWriter w = TextWriter::InMemory();
  WriteAnovaTables(w, run.m, run.r);
  std::string text = Lines(w);
  size_t rows = 0;
  for (size_t pos = text.find("0.300"); pos != std::string::npos; pos = text.find("0.300", pos + 1)) {
    ++rows;
    EXPECT_EQ(text.substr(pos + 5, 10), "         \n");
  }
  EXPECT_EQ(rows, 4u);
}

TEST(AnovaTables, HeadingsOfLongAndBlankNames) {
  OutputRun run;
  Build(run, {{"A", 2}}, 0, {"Reaction time (ms)", "", "RT  x"});
  TextWriter w = TextWriter::InMemory();
  for (int d = 1; d <= 3; ++d) WriteAnovaHeading(w, run.m, d);
  const std::string heading = std::string(kAnovaColumnHeading) + "\n";
  EXPECT_EQ(Lines(w), "ANOVA For Reaction tim\n" + heading + "ANOVA For \n" + heading + "ANOVA For RT  x\n" + heading);
}

TEST(AnovaTables, SourceLabels) {
  OutputRun run;
  Build(run, {{"Age", 2}, {"Block", 2}, {"Cue", 2}}, 0, {"RT"});
  const struct {
    long long s;
    const char* label;
  } cases[] = {
      {1, "Mean        "}, {2, "Age         "}, {3, "Block       "}, {4, "AB          "},
      {5, "Cue         "}, {6, "AC          "}, {8, "ABC         "},
  };
  for (const auto& c : cases) {
    TextWriter w = TextWriter::InMemory();
    WriteSourceLabel(w, run.m, c.s);
    EXPECT_EQ(w.Contents(), c.label) << c.s;
  }
}

TEST(AnovaTables, LabelsOfLongNamesSharedLettersAndManyFactors) {
  OutputRun run;
  std::vector<outtest::Factor> factors{{"Stimulus onset", 2}, {"Side", 2}};
  for (char c = 'C'; c <= 'L'; ++c) factors.push_back({std::string(1, c) + "x", 2});
  Build(run, factors, 0, {"RT"}, 2);
  const struct {
    long long s;
    const char* label;
  } cases[] = {
      {2, "Stimulus ons"},     // one factor: its name cut to 12
      {4, "SS          "},     // two factors that share a letter
      {4096, "SSCDEFGHIJKL "},  // 12 factors: 12 letters and one blank
      {2048, "SSCDEFGHIJK "},   // 11 factors: still 12 columns
  };
  for (const auto& c : cases) {
    TextWriter w = TextWriter::InMemory();
    WriteSourceLabel(w, run.m, c.s);
    EXPECT_EQ(w.Contents(), c.label) << c.s;
  }
}

TEST(AnovaTables, MeanSquareField) {
  const struct {
    long double x;
    const char* text;
  } cases[] = {
      {1000.0L, "     1000.00"}, {1000.5L, "      1000.5"}, {0.5L, "     0.50000"},
      {-3.0L, "    -3.00000"},   {10.5L, "      10.500"}, {0.0L, "     0.00000"},
  };
  for (const auto& c : cases) {
    TextWriter w = TextWriter::InMemory();
    WriteMeanSquare(w, c.x);
    EXPECT_EQ(w.Contents(), c.text);
  }
}

TEST(PrintSelection, ModeAPrintsEverySourceAndThresholdsSelect) {
  OutputRun run;
  Build(run, {{"A", 2}, {"B", 2}}, 0, {"X", "Y"});
  EngineResults& r = run.r;
  for (long long s = 1; s <= 4; ++s) {
    r.SourceP[1][s] = 1.0L;
    r.SourceP[2][s] = 1.0L;
  }
  SetPrintThresholds(r, 'A');
  for (long long s = 1; s <= 4; ++s) EXPECT_TRUE(IsPrinted(run.m, r, s)) << s;

  // With other thresholds a source passes when any DV's P lies strictly
  // below its threshold.
  for (long long s = 1; s <= 4; ++s) r.PrintThresholds[s] = 0.05L;
  r.SourceP[2][2] = 0.03L;                // the second DV passes
  r.SourceP[1][3] = 0.05L;                // not strictly below (the stored 0.05 lies above)
  r.SourceP[1][4] = 0.0L;
  EXPECT_FALSE(IsPrinted(run.m, r, 1));
  EXPECT_TRUE(IsPrinted(run.m, r, 2));
  EXPECT_FALSE(IsPrinted(run.m, r, 3));
  EXPECT_TRUE(IsPrinted(run.m, r, 4));
  TextWriter w = TextWriter::InMemory();
  WriteAnovaTables(w, run.m, r);
  std::string text = Lines(w);
  EXPECT_EQ(text.find("Mean "), std::string::npos);
  EXPECT_NE(text.find("\nA      "), std::string::npos);
  EXPECT_EQ(text.find("\nB      "), std::string::npos);
  EXPECT_NE(text.find("\nAB     "), std::string::npos);
}

}  // namespace
