// The means tables: headings, line breaking, marks and empty lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/output/MeansTables.h"
#include "tests/output/OutputFixture.h"

namespace {

using outtest::Build;
using outtest::Lines;
using outtest::OutputRun;
using outtest::SetCells;

std::string Means(const OutputRun& run) {
  TextWriter w = TextWriter::InMemory();
  WriteMeansTables(w, run.m, run.r, run.t);
  return Lines(w);
}

TEST(MeansTables, TwoDVsTwoFactors) {
  OutputRun run;
  Build(run, {{"Trial", 3}, {"Group", 2}}, 1, {"RT", "ACC"});
  // cells: Group 1 with Trial 1, 2, 3, then Group 2 with Trial 1, 2, 3
  SetCells(run, 1, {520.10L, 501.20L, 480.30L, 504.50L, 495.00L, 472.80L});
  SetCells(run, 2, {0.9510L, 0.9440L, 0.9330L, 0.9512L, 0.9400L, 0.9270L});
  run.t.DVDecimals[1] = 2;
  run.t.DVDecimals[2] = 4;
  EngineResults& r = run.r;
  r.SourceP[1][2] = 0.02L;   // RT, Trial
  r.SourceP[2][3] = 0.93L;   // ACC, Group
  r.SourceP[2][4] = 0.005L;  // ACC, TG
  EXPECT_EQ(Means(run),
            "                 RT      ACC\n"
            "Grand mean   495.65   0.9410\n"
            "\n"
            "All DVs means for 3 Trial\n"
            "RT          :   512.30   498.10   476.55  **\n"
            "ACC         :   0.9511   0.9420   0.9300  \n"
            "\n"
            "All DVs means for 2 Group\n"
            "RT          :   500.53   490.77  \n"
            "ACC         :   0.9427   0.9394  ?\n"
            "\n"
            "All DVs means for 2 Group by 3 Trial\n"
            "RT          :   520.10   501.20   480.30   504.50   495.00   472.80  \n"
            "ACC         :   0.9510   0.9440   0.9330   0.9512   0.9400   0.9270  ***\n"
            "\n");
}

std::vector<long double> OneTo(int n) {
  std::vector<long double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(MeansTables, TwelveCellsOneDV) {
  OutputRun run;
  Build(run, {{"A", 3}, {"B", 4}}, 1, {"RT"});
  SetCells(run, 1, OneTo(12));
  run.r.SourceP[1][4] = 0.009L;
  std::string text = Means(run);
  const std::string block =
      "RT means for 4 B by 3 A\n"
      "\n"
      "     1.00     2.00     3.00     4.00     5.00     6.00     7.00     8.00  ***\n"
      "     9.00    10.00    11.00    12.00\n"
      "\n";
  ASSERT_GE(text.size(), block.size());
  EXPECT_EQ(text.substr(text.size() - block.size()), block);
  // one DV: the headings name it and the lines carry no DV name
  EXPECT_NE(text.find("RT means for 3 A\n     5.50     6.50     7.50  \n\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, 41), "                 RT\nGrand mean     6.50\n\n");
}

TEST(MeansTables, SixteenCellsTwoDVs) {
  OutputRun run;
  Build(run, {{"Pos", 4}, {"Size", 4}}, 2, {"Reaction time (ms)", "ERR"}, 3);
  SetCells(run, 1, OneTo(16));
  SetCells(run, 2, OneTo(16));
  run.t.DVDecimals[2] = 0;
  run.r.SourceP[1][4] = 0.07L;
  run.r.SourceP[2][4] = 1.0L;
  std::string text = Means(run);
  const std::string block =
      "All DVs means for 4 Size by 4 Pos\n"
      "Reaction time (ms):\n"
      "     1.00     2.00     3.00     4.00     5.00     6.00     7.00     8.00  *\n"
      "     9.00    10.00    11.00    12.00    13.00    14.00    15.00    16.00\n"
      "ERR         :\n"
      "        1        2        3        4        5        6        7        8  ???\n"
      "        9       10       11       12       13       14       15       16\n"
      "\n";
  ASSERT_GE(text.size(), block.size());
  EXPECT_EQ(text.substr(text.size() - block.size()), block);
  // a DV name of 9 to 12 characters gets one blank before it in the grand
  // mean heading, so its column is wider than the means under it
  EXPECT_EQ(text.substr(0, text.find("\n\n") + 2),
            "           Reaction tim      ERR\n"
            "Grand mean     8.50        9\n\n");
}

TEST(MeansTables, OnlyPrintedSourcesGetATable) {
  OutputRun run;
  Build(run, {{"A", 2}}, 0, {"X"});
  SetCells(run, 1, {-1.0L, 3.0L});
  run.r.PrintThresholds[1] = 0.05L;  // the grand mean's P of 0.5 fails it
  EXPECT_EQ(Means(run), "X means for 2 A\n    -1.00     3.00  \n\n");
}

}  // namespace
