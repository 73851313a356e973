// The example experiments of examples/, run by the real program in a
// temporary folder: both results files must equal the stored ones byte for
// byte (CR LF included), and the console must show only the banner and the
// closing notice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/Banner.h"
#include "support/Console.h"
#include "tests/common/TestUtil.h"

namespace {

using testutil::CopyFile;
using testutil::Exists;
using testutil::ReadFile;
using testutil::RunQuorvB;
using testutil::TempDir;

std::string ExamplePath(const std::string& name) { return std::string(SOURCE_DIR) + "/examples/" + name; }

// What a complete run shows on the console, without colours.
std::string ClosingNoticeText() {
  Con().SetColorsEnabled(false);
  return testutil::CaptureRun([] { ShowClosingNotice(); }).out;
}

struct Example {
  const char* name;
  std::vector<std::string> args;  // the command line in the example's folder
  const char* fpr;                // the results files the command writes
  const char* fbk;
};

TEST(Examples, ResultsFilesEqualTheStoredOnesByteForByte) {
  const Example examples[] = {
      {"MIXED", {"MIXED"}, "MIXED.FPR", "MIXED.FBK"},
      {"RECALL", {"RECALL"}, "RECALL.FPR", "RECALL.FBK"},
      {"PRIMING", {"PRIMING"}, "PRIMING.FPR", "PRIMING.FBK"},
      // the same data and design, the results named on the command line
      {"MIXED", {"MIXED.RPT", "MIXED.LGF", "CUEING"}, "CUEING.FPR", "CUEING.FBK"},
  };
  const std::string notice = ClosingNoticeText();
  ASSERT_FALSE(notice.empty());
  for (const auto& ex : examples) {
    SCOPED_TRACE(ex.name);
    TempDir dir;
    const std::string name = ex.name;
    CopyFile(ExamplePath(name + ".RPT"), dir.File(name + ".RPT"));
    CopyFile(ExamplePath(name + ".LGF"), dir.File(name + ".LGF"));
    testutil::RunResult run = RunQuorvB(ex.args, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, notice);
    EXPECT_EQ(ReadFile(dir.File(ex.fpr)), ReadFile(ExamplePath(name + ".FPR")));
    EXPECT_EQ(ReadFile(dir.File(ex.fbk)), ReadFile(ExamplePath(name + ".FBK")));
    EXPECT_FALSE(Exists(dir.File(name + ".FER")));
  }
}

TEST(Examples, EveryResultsLineEndsWithCarriageReturnAndLineFeed) {
  for (const char* file : {"MIXED.FPR", "MIXED.FBK", "RECALL.FPR", "RECALL.FBK", "PRIMING.FPR", "PRIMING.FBK"}) {
    const std::string text = ReadFile(ExamplePath(file));
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << file;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << file << " at " << i;
      }
  }
}

// A design without comment lines and without within factors: the ANOVA
// results file starts with its empty line, the second results file with the
// counts line and its two blanks; no row has a corrected P and every
// epsilon is written as -1.
TEST(Examples, NoCommentLinesAndNoWithinFactors) {
  TempDir dir;
  CopyFile(testutil::DataPath("output/between_no_comments.RPT"), dir.File("BETWEEN.RPT"));
  CopyFile(testutil::DataPath("output/between_no_comments.LGF"), dir.File("BETWEEN.LGF"));
  testutil::RunResult run = RunQuorvB({"BETWEEN"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string fpr = ReadFile(dir.File("BETWEEN.FPR"));
  const std::string fbk = ReadFile(dir.File("BETWEEN.FBK"));
  const std::string head = "\r\nANOVA For YIELD\r\nSource";
  EXPECT_EQ(fpr.substr(0, head.size()), head);
  EXPECT_EQ(fbk.substr(0, fbk.find("\r\n")), "  5 1 4 6 1 3 1 2 0");
  // the rows of the table: label 12, then 4+12+5+12+2+9+7 columns, then
  // nine blanks where a corrected P would stand
  size_t rowStart = fpr.find("Mean");
  for (int row = 0; row < 4; ++row) {
    size_t end = fpr.find("\r\n", rowStart);
    const std::string line = fpr.substr(rowStart, end - rowStart);
    ASSERT_GE(line.size(), 72u) << line;
    EXPECT_EQ(line.substr(63, 9), "         ") << line;
    rowStart = end + 2;
  }
  size_t epsilons = 0;
  for (size_t pos = fbk.find(" -1.00000000000000E+0000\r\n"); pos != std::string::npos;
       pos = fbk.find(" -1.00000000000000E+0000\r\n", pos + 1))
    ++epsilons;
  EXPECT_EQ(epsilons, 4u);
}

// A P value far below the resolution of a double near 1 (about 1e-30: F at
// its guard value 10000 on 1 and 22 degrees of freedom, for both sources)
// keeps its digits in the second results file: it agrees with an
// independent high-precision value (small_p.expected says how it was
// obtained) to 1e-6, relative.
TEST(Examples, SmallPValueKeepsItsDigits) {
  TempDir dir;
  CopyFile(testutil::DataPath("output/small_p.RPT"), dir.File("SMALLP.RPT"));
  CopyFile(testutil::DataPath("output/small_p.LGF"), dir.File("SMALLP.LGF"));
  testutil::RunResult run = RunQuorvB({"SMALLP"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream expected(ReadFile(testutil::DataPath("output/small_p.expected")));
  std::string line;
  long double want = 0;
  while (std::getline(expected, line))
    if (!line.empty() && line[0] != '#') want = std::strtold(line.c_str(), nullptr);
  ASSERT_GT(want, 1e-31L);
  ASSERT_LT(want, 1e-29L);
  // The rows of P, corrected P and epsilon: three fields of 23 characters.
  std::istringstream fbk(ReadFile(dir.File("SMALLP.FBK")));
  int rows = 0;
  while (std::getline(fbk, line)) {
    if (line.size() != 72) continue;  // with its CR
    for (int field = 0; field < 2; ++field) {
      const long double got = std::strtold(line.substr(field * 24, 23).c_str(), nullptr);
      EXPECT_LE(std::fabs(got - want), 1e-6L * want) << line;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

}  // namespace
