// The analysis program's command line: usage, the names of its files, the
// refusal to overwrite an input, a missing data file.
#include <gtest/gtest.h>

#include "analysis/driver/RunSequence.h"
#include "tests/common/TestUtil.h"

namespace {

TEST(FileNameDerivation, FromOneToThreeArguments) {
  struct Case {
    std::vector<std::string> args;
    RunFiles expected;
  } cases[] = {
      {{"EXP1"}, {"EXP1.RPT", "EXP1.LGF", "EXP1.FPR", "EXP1.FBK", "EXP1.FER"}},
      {{"EXP1."}, {"EXP1.RPT", "EXP1.LGF", "EXP1.FPR", "EXP1.FBK", "EXP1.FER"}},
      {{"EXP1", "EXP1B"}, {"EXP1.RPT", "EXP1B.LGF", "EXP1B.FPR", "EXP1B.FBK", "EXP1B.FER"}},
      {{"EXP1", "DESIGN2", "OUT"}, {"EXP1.RPT", "DESIGN2.LGF", "OUT.FPR", "OUT.FBK", "OUT.FER"}},
      // Names defaulted from another argument lose that argument's extension.
      {{"EXP1.DAT"}, {"EXP1.DAT", "EXP1.LGF", "EXP1.FPR", "EXP1.FBK", "EXP1.FER"}},
      {{"EXP1", "D.TXT"}, {"EXP1.RPT", "D.TXT", "D.FPR", "D.FBK", "D.FER"}},
      {{"EXP1", "EXP1", "OUT.TXT"}, {"EXP1.RPT", "EXP1.LGF", "OUT.TXT", "OUT.FBK", "OUT.FER"}},
      {{"..\\DATA\\EXP1"}, {"..\\DATA\\EXP1.RPT", "..\\DATA\\EXP1.LGF", "..\\DATA\\EXP1.FPR",
                            "..\\DATA\\EXP1.FBK", "..\\DATA\\EXP1.FER"}},
  };
  for (const auto& c : cases) {
    RunFiles f = DeriveFileNames(c.args);
    EXPECT_EQ(f.dataFile, c.expected.dataFile) << c.args[0];
    EXPECT_EQ(f.logFile, c.expected.logFile) << c.args[0];
    EXPECT_EQ(f.outFile, c.expected.outFile) << c.args[0];
    EXPECT_EQ(f.fbkFile, c.expected.fbkFile) << c.args[0];
    EXPECT_EQ(f.errFile, c.expected.errFile) << c.args[0];
  }
}

TEST(CommandLine, UsageForNoArgumentOrFour) {
  testutil::TempDir dir;
  const std::string usage =
      "USAGE:  QuorvB  DataFile  [LogFile  [OutFilesName]]\n"
      "              DataFile name used for LogFile & Outfiles if they are omitted.\n"
      "                         LogFile name used for Outfiles if it is omitted.\n";
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"A", "B", "C", "D"}}) {
    auto r = testutil::RunQuorvB(args, dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, usage);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLine, MissingDataFileIsRunTimeError2) {
  testutil::TempDir dir;
  auto r = testutil::RunQuorvB({"NONE"}, dir.Path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "QuorvB: NONE.RPT: file not found (run-time error 2)\n");
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, RefusesToOverwriteAnInput) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("EXP1.RPT"), " 1 1 1\n 5\n");
  testutil::WriteFile(dir.File("EXP1.LGF"), "x\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"EXP1", "EXP1", "EXP1.RPT"}, "QuorvB: output file EXP1.RPT would replace input file EXP1.RPT; nothing written.\n"},
      {{"EXP1", "EXP1", "exp1.lgf"}, "QuorvB: output file exp1.lgf would replace input file EXP1.LGF; nothing written.\n"},
      {{"EXP1", "EXP1", "OUT.FBK"}, "QuorvB: output files OUT.FBK and OUT.FBK are the same file; nothing written.\n"},
  };
  for (const auto& c : cases) {
    auto r = testutil::RunQuorvB(c.args, dir.Path());
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(testutil::ReadFile(dir.File("EXP1.RPT")), " 1 1 1\n 5\n");
  }
}

}  // namespace
