// The analysis program's command line: usage, the names of its files, the
// refusal to overwrite an input, a missing data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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
      // A name with several dots loses its last extension only; a "." in a
      // folder is never an extension.
      {{"study.v1.RPT"}, {"study.v1.RPT", "study.v1.LGF", "study.v1.FPR", "study.v1.FBK", "study.v1.FER"}},
      {{"study.v1.RPT", "plan.B.LGF"}, {"study.v1.RPT", "plan.B.LGF", "plan.B.FPR", "plan.B.FBK", "plan.B.FER"}},
      {{"A.B.C", "D", "OUT.v1.X"}, {"A.B.C", "D.LGF", "OUT.v1.X", "OUT.v1.FBK", "OUT.v1.FER"}},
      {{"study.v1"}, {"study.v1", "study.LGF", "study.FPR", "study.FBK", "study.FER"}},
      {{"../run.3/EXP1"}, {"../run.3/EXP1.RPT", "../run.3/EXP1.LGF", "../run.3/EXP1.FPR", "../run.3/EXP1.FBK",
                           "../run.3/EXP1.FER"}},
      {{"run.3\\EXP1.DAT"}, {"run.3\\EXP1.DAT", "run.3\\EXP1.LGF", "run.3\\EXP1.FPR", "run.3\\EXP1.FBK",
                              "run.3\\EXP1.FER"}},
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

// The analysis program run on the examples under other names: which files
// it reads and writes, and where it stops. Each case starts in a fresh
// folder holding the files listed.
TEST(FileNames, QuorvBNameCasesEndToEnd) {
#ifdef _WIN32
  GTEST_SKIP() << "names that differ only in case side by side need a case-sensitive file system";
#endif
  const auto example = [](const std::string& name) { return std::string(SOURCE_DIR) + "/examples/" + name; };
  struct Copy {
    std::string from, to;  // an example's file, its name in the folder
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<Copy> files;
    int exitCode;
    std::string err;
    std::vector<Copy> written;  // results files expected, each equal to the example's
  };
  const std::vector<Copy> recall = {{"RECALL.RPT", "study.v1.RPT"}, {"RECALL.LGF", "study.v1.LGF"}};
  const Case cases[] = {
      // Several dots: the last extension alone is replaced.
      {{"study.v1.RPT"}, recall, 0, "", {{"RECALL.FPR", "study.v1.FPR"}, {"RECALL.FBK", "study.v1.FBK"}}},
      {{"study.v1.RPT", "study.v1.LGF", "out.v1"}, recall, 0, "",
       {{"RECALL.FPR", "out.v1"}, {"RECALL.FBK", "out.FBK"}}},
      // Every folder of the path is looked up ignoring case, the outputs'
      // folders too; the outputs keep their names as typed.
      {{"SUB/MIXED"},
       {{"MIXED.RPT", "sub/mixed.rpt"}, {"MIXED.LGF", "sub/Mixed.LGF"}},
       0,
       "",
       {{"MIXED.FPR", "sub/MIXED.FPR"}, {"MIXED.FBK", "sub/MIXED.FBK"}}},
      {{"Run.3\\PRIMING"},
       {{"PRIMING.RPT", "run.3/PRIMING.RPT"}, {"PRIMING.LGF", "run.3/PRIMING.LGF"}},
       0,
       "",
       {{"PRIMING.FPR", "run.3/PRIMING.FPR"}, {"PRIMING.FBK", "run.3/PRIMING.FBK"}}},
      // The exact name wins over one that differs in case; two that differ
      // only in case stop the run.
      {{"MIXED"},
       {{"MIXED.RPT", "MIXED.RPT"}, {"RECALL.RPT", "mixed.rpt"}, {"MIXED.LGF", "MIXED.LGF"}},
       0,
       "",
       {{"MIXED.FPR", "MIXED.FPR"}, {"MIXED.FBK", "MIXED.FBK"}}},
      {{"Mixed"},
       {{"MIXED.RPT", "MIXED.RPT"}, {"RECALL.RPT", "mixed.rpt"}, {"MIXED.LGF", "MIXED.LGF"}},
       1,
       "QuorvB: Mixed.RPT matches several files that differ only in case.\n",
       {}},
      {{"SUB/MIXED"},
       {{"MIXED.RPT", "sub/MIXED.RPT"}, {"MIXED.RPT", "Sub/MIXED.RPT"}, {"MIXED.LGF", "sub/MIXED.LGF"}},
       1,
       "QuorvB: SUB/MIXED.RPT matches several files that differ only in case.\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    testutil::TempDir dir;
    for (const Copy& f : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.File(f.to)).parent_path());
      testutil::CopyFile(example(f.from), dir.File(f.to));
    }
    auto r = testutil::RunQuorvB(c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, c.files.size() + c.written.size());
    for (const Copy& w : c.written) EXPECT_EQ(testutil::ReadFile(dir.File(w.to)), testutil::ReadFile(example(w.from))) << w.to;
  }
}

// Two studies whose names differ only before the last extension keep two
// pairs of results, and a stop writes the error file of its own study.
TEST(FileNames, StudiesWithSeveralDotsKeepTheirOwnResults) {
  testutil::TempDir dir;
  const std::string examples = std::string(SOURCE_DIR) + "/examples/";
  testutil::CopyFile(examples + "RECALL.RPT", dir.File("study.v1.RPT"));
  testutil::CopyFile(examples + "RECALL.LGF", dir.File("study.v1.LGF"));
  testutil::CopyFile(examples + "PRIMING.RPT", dir.File("study.v2.RPT"));
  testutil::CopyFile(examples + "PRIMING.LGF", dir.File("study.v2.LGF"));
  EXPECT_EQ(testutil::RunQuorvB({"study.v1.RPT"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(testutil::RunQuorvB({"study.v2.RPT"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(testutil::ReadFile(dir.File("study.v1.FPR")), testutil::ReadFile(examples + "RECALL.FPR"));
  EXPECT_EQ(testutil::ReadFile(dir.File("study.v1.FBK")), testutil::ReadFile(examples + "RECALL.FBK"));
  EXPECT_EQ(testutil::ReadFile(dir.File("study.v2.FPR")), testutil::ReadFile(examples + "PRIMING.FPR"));
  EXPECT_EQ(testutil::ReadFile(dir.File("study.v2.FBK")), testutil::ReadFile(examples + "PRIMING.FBK"));
  EXPECT_FALSE(testutil::Exists(dir.File("study.FPR")));

  testutil::CopyFile(testutil::DataPath("engine/mismatch_groups.RPT"), dir.File("bad.v1.RPT"));
  testutil::CopyFile(testutil::DataPath("engine/mismatch_groups.LGF"), dir.File("bad.v1.LGF"));
  testutil::RunQuorvB({"bad.v1.RPT"}, dir.Path());
  EXPECT_TRUE(testutil::Exists(dir.File("bad.v1.FER")));
  EXPECT_FALSE(testutil::Exists(dir.File("bad.FER")));
}

// A mean square beyond the stored range stops the run naming the data file
// and the DV; no results file is written.
TEST(FileNames, FloatingPointStopNamesTheDataFileAndTheDV) {
  testutil::TempDir dir;
  const std::string examples = std::string(SOURCE_DIR) + "/examples/";
  // The recall scores times 10^19: their squares leave the stored range.
  std::string scaled, line;
  std::istringstream in(testutil::ReadFile(examples + "RECALL.RPT"));
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A score line: a blank, then one number (the header has three).
    std::istringstream words(line);
    std::string word, more;
    const bool score = !line.empty() && line[0] == ' ' && (words >> word) && !(words >> more) &&
                       word.find_first_not_of("0123456789") == std::string::npos;
    scaled += line + (score ? "e19" : "") + "\n";
  }
  testutil::WriteFile(dir.File("big.v1.RPT"), scaled);
  testutil::CopyFile(examples + "RECALL.LGF", dir.File("big.v1.LGF"));
  auto r = testutil::RunQuorvB({"big.v1.RPT"}, dir.Path());
  EXPECT_EQ(r.exitCode, 205);
  EXPECT_EQ(r.err, "QuorvB: big.v1.RPT, DV WORDS: floating-point overflow (run-time error 205)\n");
  EXPECT_FALSE(testutil::Exists(dir.File("big.v1.FPR")));
}

}  // namespace
