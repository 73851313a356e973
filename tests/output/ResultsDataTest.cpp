// The second results file: counts, names, and every number in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/output/ResultsData.h"
#include "tests/output/OutputFixture.h"

namespace {

using outtest::Build;
using outtest::Lines;
using outtest::OutputRun;
using outtest::SetCells;

std::string Body(const OutputRun& run) {
  TextWriter w = TextWriter::InMemory();
  w.Text(" ");  // the blank the run writes after the comment lines
  WriteResultsData(w, run.m, run.r);
  return Lines(w);
}

TEST(ResultsData, BetweenOnlyDesignInFull) {
  OutputRun run;
  Build(run, {{"Age", 2}}, 0, {"SCORE"}, 10);
  SetCells(run, 1, {1234.5L, -0.25L});
  EngineResults& r = run.r;
  r.TermDf[1] = 1;
  r.TermDf[2] = 1;
  r.TermDf[3] = 18;
  r.TermMS[1][1] = 1000000.0L;
  r.TermMS[1][2] = 3.0L;
  r.TermMS[1][3] = 0.5L;
  r.SourceP[1][1] = 0.0L;
  r.SourceGGP[1][1] = 0.0L;
  r.SourceP[1][2] = 0.1L;
  r.SourceGGP[1][2] = 0.1L;
  EXPECT_EQ(Body(run),
            "  3 1 2 2 1 10 1 1 0\n"
            "SCORE       \n"
            "Age         \n"
            " 2\n"
            "3 1\n"
            "3 1\n"
            "18\n"
            " 1.23450000000000E+0003\n"
            "-2.50000000000000E-0001\n"
            " 1.00000000000000E+0006\n"
            " 3.00000000000000E+0000\n"
            " 5.00000000000000E-0001\n"
            " 0.00000000000000E+0000  0.00000000000000E+0000 -1.00000000000000E+0000\n"
            // 0.1 as the stored real holds it (40 significant bits)
            " 1.00000000000023E-0001  1.00000000000023E-0001 -1.00000000000000E+0000\n");
}

TEST(ResultsData, CountsLineAndLineCount) {
  // Two DVs, a within factor of 3 levels and a between factor of 2 levels,
  // 10 subjects per group.
  OutputRun run;
  Build(run, {{"Trial", 3}, {"Group", 2}}, 1, {"RT", "Reaction time (ms)"}, 10);
  std::string text = Body(run);
  EXPECT_EQ(text.substr(0, text.find('\n')), "  6 2 4 6 3 10 2 2 1");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 6 + 2 * (6 + 6 + 4));
  // names cut or padded to 12, levels with a blank each, error terms
  EXPECT_NE(text.find("\nRT          Reaction tim\nTrial       Group       \n 3 2\n5 1\n6 1\n5 1\n6 1\n1\n1\n"),
            std::string::npos)
      << text;
  // the P line of a source: three fields of 23 with single blanks, 71 in all
  size_t last = text.rfind('\n', text.size() - 2);
  EXPECT_EQ(text.size() - last - 2, 71u);
}

}  // namespace
