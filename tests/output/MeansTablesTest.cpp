// The means tables: headings, line breaking, marks and empty lines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine/Indexing.h"
#include "analysis/output/MeansTables.h"
#include "support/Fields.h"
#include "tests/common/TestUtil.h"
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

TEST(MeansTables, OnePassMeansEqualMarginalMeansToTheLastBit) {
  // Values whose sums round differently in another order: every mean must
  // be the very stored real that MarginalMean gives at the same levels,
  // whatever approximate sums are kept beside. The 8 sources with D (the
  // ones kept) hold 4 x 3 x 5 x 3 = 180 means, 1440 bytes a DV: the budgets
  // share no DV, the first DV only, and both.
  OutputRun run;
  Build(run, {{"A", 3}, {"B", 2}, {"C", 4}, {"D", 3}}, 2, {"X", "Y"});
  std::vector<long double> x, y;
  for (int c = 1; c <= 72; ++c) {
    x.push_back(1.0e7L + c / 3.0L);
    y.push_back((c % 5 == 0 ? -1.0L : 1.0L) * (1.0L / c) * 1.0e-3L + c * 1.0e5L);
  }
  SetCells(run, 1, x);
  SetCells(run, 2, y);
  for (const auto& [budget, sharedDVs] : {std::pair{0LL, 0}, {1440LL, 1}, {2879LL, 1}, {2880LL, 2}}) {
    MeansWork w(run.m, run.r, run.t);
    AllocateMeansWork(w);
    ShareSourceSums(w, budget);
    ASSERT_EQ(w.SharedDVs, sharedDVs) << "budget " << budget;
    for (int d = 1; d <= 2; ++d) {
      for (long long s = 1; s <= run.m.NSources; ++s) {
        ComputeSourceMeans(w, s, d);
        MaskToVector(s - 1, run.m.NFactors, w.LevelVector);
        int pos = 0;
        for (int k = 1; k <= run.m.NFactors; ++k)
          if (w.LevelVector[k]) w.SourceFactors[++pos] = k;
        for (int k = pos + 1; k <= run.m.NFactors; ++k) w.SourceFactors[k] = 0;
        long long j = 0;
        bool restart = true;
        while (NextIndex(restart, run.m.NFactors, w.LevelVector, run.m.FactorLevels, w.SourceFactors)) {
          const long double want = MarginalMean(run.m.NFactors, w.LevelVector, run.m.FactorLevels,
                                                run.r.CellMeans[static_cast<size_t>(d)]);
          ASSERT_EQ(static_cast<long double>(w.Means[++j]), want)
              << "budget " << budget << " DV " << d << " source " << s << " mean " << j;
        }
        ASSERT_EQ(j, w.NMeans);
      }
    }
  }
}

TEST(MeansTables, PrintedMeansAreTheFieldsOfTheExactMeans) {
  // The means the tables print come from approximate sums where those
  // decide the field; each field must be that of the exact mean. The cell
  // means are chosen to put marginal means on and near rounding boundaries:
  // decimal values whose averages end in 5, thirds, mixed signs around
  // zero, exact cancellations, magnitudes far apart, tiny values.
  std::mt19937_64 rng(11);
  const std::vector<std::vector<outtest::Factor>> designs = {
      {{"A", 2}, {"B", 2}, {"C", 2}, {"D", 2}, {"E", 2}, {"F", 2}},
      {{"A", 3}, {"B", 2}, {"C", 5}, {"D", 4}},
      {{"A", 7}, {"B", 3}, {"C", 2}},
      {{"A", 64}, {"B", 2}},
  };
  for (int round = 0; round < 48; ++round) {
    OutputRun run;
    const auto& design = designs[static_cast<size_t>(round) % designs.size()];
    Build(run, design, 1, {"X", "Y"});
    const int kind = round / 4 % 6;
    for (int d = 1; d <= 2; ++d) {
      std::vector<long double> cells;
      for (long long c = 0; c < run.m.NCells; ++c) {
        const long double sign = rng() % 2 ? -1.0L : 1.0L;
        long double x = 0;
        switch (kind) {
          case 0: x = static_cast<long double>(rng() % 2000) / 200; break;               // multiples of 0.005
          case 1: x = sign * static_cast<long double>(rng() % 1000) / 3; break;          // thirds
          case 2: x = sign * static_cast<long double>(rng() % 7) * 0.0005L; break;       // around zero
          case 3: x = (c % 2 ? 1 : -1) * static_cast<long double>(c / 2 % 5) / 8; break;  // cancelling
          case 4: x = sign * std::ldexp(static_cast<long double>(rng() % 1000 + 1), static_cast<int>(rng() % 40) - 20);
            break;
          default: x = sign * static_cast<long double>(rng() % 100000) * 1e-7L; break;   // tiny
        }
        cells.push_back(x);
      }
      SetCells(run, d, cells);
    }
    MeansWork exact(run.m, run.r, run.t);
    AllocateMeansWork(exact);
    MeansWork printed(run.m, run.r, run.t);
    AllocateMeansWork(printed);
    ShareSourceSums(printed, 1LL << 30);
    ASSERT_EQ(printed.SharedDVs, 2);
    for (int decimals = 0; decimals <= 7; ++decimals) {
      for (long long s = 1; s <= run.m.NSources; ++s) {
        for (int d = 1; d <= 2; ++d) {
          ComputeSourceMeans(exact, s, d);
          ComputePrintedMeans(printed, s, d, decimals);
          ASSERT_EQ(printed.NMeans, exact.NMeans);
          for (long long j = 1; j <= exact.NMeans; ++j)
            ASSERT_EQ(FormatFixed(printed.Means[j], 0, decimals), FormatFixed(exact.Means[j], 0, decimals))
                << "round " << round << " decimals " << decimals << " source " << s << " DV " << d << " mean " << j
                << ": exact " << static_cast<double>(exact.Means[j].Value());
        }
      }
    }
  }
}

TEST(MeansTables, SumsRoundLikeStoredRealsAtEveryBoundary) {
  // Two means of 2 A, each the sum of a cell with A's level at B 1 and at
  // B 2, halved: the two sums of one step are added side by side. Each row
  // is a pair of stored reals and their sum rounded to the stored 40 bits
  // (ties away from zero) from the exact sum; rows run in both means, next
  // to every other row. When the exponents differ by 13 or more the double
  // sum can round to a halfway point that the exact sum lies below; an
  // exponent difference of 12 keeps the double sum exact.
  struct Row {
    long double first, second, sum;
  };
  const long double p = 0x1p-39L;  // the stored step between 1 and 2
  const std::vector<Row> rows = {
      {1 + p, 1, 2 + 2 * p},                                        // a tie, rounded away from zero
      {-1 - p, -1, -2 - 2 * p},                                      // and below zero
      {2 - p, 0x1p-13L + 2 * p - 0x1p-52L, 2 + 0x1p-13L},            // 13 apart, just below a tie
      {-2 + p, -0x1p-13L - 2 * p + 0x1p-52L, -2 - 0x1p-13L},         // the same below zero
      {1, 0x1p-12L * (1 + p), 1 + 0x1p-12L},                         // 12 apart, exact, rounded down
      {1, 0x1p-30L, 1 + 0x1p-30L},                                   // far apart
      {0, 3, 3},                                                     // zero
      {5, -5, 0},                                                    // a zero sum
      {0, 0, 0},
      {0x1p-13L + 2 * p - 0x1p-52L, 2 - p, 2 + 0x1p-13L},            // the larger one added second
      {-0x1p-13L - 2 * p + 0x1p-52L, -2 + p, -2 - 0x1p-13L},
      {0x1p-127L, -0x1p-127L * (1 - p), 0},                          // below the stored range: zero
      {0x1p-127L, -0x1p-128L * 1.5L, 0},                             // 2^-129, just below it: zero
      {0x1p-127L, -0x1p-128L, 0x1p-128L},                            // its least magnitude
      {0x1p125L * 1.5L, 0x1p125L * 1.5L, 0x1p126L * 1.5L},           // near its top
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& one = rows[i];
    const Row& two = rows[(i + 3) % rows.size()];
    OutputRun run;
    Build(run, {{"A", 2}, {"B", 2}}, 0, {"X"});
    SetCells(run, 1, {one.first, two.first, one.second, two.second});  // A fastest
    MeansWork w(run.m, run.r, run.t);
    AllocateMeansWork(w);
    ComputeSourceMeans(w, 2, 1);
    EXPECT_EQ(static_cast<long double>(w.Means[1]), StoredReal(one.sum / 2).Value()) << "row " << i;
    EXPECT_EQ(static_cast<long double>(w.Means[2]), StoredReal(two.sum / 2).Value()) << "row " << (i + 3) % rows.size();
  }
}

TEST(MeansTables, ASumBeyondTheStoredRangeStopsTheRun) {
  // 2^127 (after rounding) is beyond the largest stored real: run-time
  // error 205, as for any stored real.
  const long double p = 0x1p-39L;
  OutputRun run;
  Build(run, {{"A", 2}, {"B", 2}}, 0, {"X"});
  SetCells(run, 1, {0x1p126L, 0x1p126L, 0x1p126L * (1 - p / 2), 0x1p126L * (1 - p / 2)});  // a tie below 2^127
  MeansWork w(run.m, run.r, run.t);
  AllocateMeansWork(w);
  const testutil::Captured c = testutil::CaptureRun([&] { ComputeSourceMeans(w, 2, 1); });
  EXPECT_GT(c.code, 0) << c.err;
  EXPECT_NE(c.err.find("run-time error 205"), std::string::npos) << c.err;
}

TEST(MeansTables, MeanField) {
  TextWriter w = TextWriter::InMemory();
  WriteMean(w, 495.654L, 8, 2);
  WriteMean(w, -0.05L, 8, 4);
  WriteMean(w, 123456789.0L, 8, 0);
  WriteMean(w, 1.0L, 8, 7);
  EXPECT_EQ(w.Contents(), "   495.65  -0.0500 123456789 1.0000000");
}

}  // namespace
