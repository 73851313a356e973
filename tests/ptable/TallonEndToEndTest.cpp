// The Tallon program run on results files in a temporary folder: the two
// layouts byte for byte, the command line, the limits, and files that
// differ from the first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/common/TestUtil.h"

namespace {

using testutil::CopyFile;
using testutil::DataPath;
using testutil::Exists;
using testutil::ReadFile;
using testutil::RunTallon;
using testutil::TempDir;
using testutil::WriteFile;

std::string Fixture(const std::string& name) { return DataPath("ptable/" + name); }

// A folder holding EXPT1.FPR and EXPT2.FPR.
struct TwoExperiments {
  TempDir dir;
  TwoExperiments() {
    CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1.FPR"));
    CopyFile(Fixture("EXPT2.FPR"), dir.File("EXPT2.FPR"));
  }
};

// The files of a folder other than the ones named.
std::vector<std::string> OtherFiles(const std::string& dir, const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string rel = std::filesystem::relative(e.path(), dir).string();
    if (e.is_regular_file() && std::find(known.begin(), known.end(), rel) == known.end()) others.push_back(rel);
  }
  return others;
}

std::string ReplaceFirstLine(const std::string& text, const std::string& line) {
  return line + text.substr(text.find("\r\n"));
}

TEST(TallonRuns, LayoutsAndNames) {
  const std::string single = ReadFile(Fixture("EXPT1.expected.PTb"));
  const std::string multi = ReadFile(Fixture("EXPT_pattern.expected.PTb"));
  struct Case {
    std::vector<std::string> args;
    std::string cwd;      // below the folder
    std::string output;   // below the folder
    std::string content;
    std::string console;
  };
  const std::string oneFile = "Found 1 file(s), 4 source(s), & 2 DVs.\nReading EXPT1.FPR.\n";
  const std::string twoFiles = "Found 2 file(s), 4 source(s), & 2 DVs.\nReading EXPT1.FPR.\nReading EXPT2.FPR.\n";
  const Case cases[] = {
      {{"EXPT1"}, "", "EXPT1.PTb", single, oneFile},
      // An extension is replaced, so the P table never names the input.
      {{"EXPT1.FPR"}, "", "EXPT1.PTb", single, oneFile},
      // Matching ignores case; the table names the file as found.
      {{"expt1"}, "", "expt1.PTb", single, oneFile},
      {{"EXPT?", "ALL"}, "", "ALL.PTb", multi, twoFiles},
      {{"expt*.fpr", "ALL.txt"}, "", "ALL.txt", ReplaceFirstLine(multi, "P Table constructed from files expt*.fpr:"),
       twoFiles},
      // A pattern that matches one file gives the single-file layout.
      {{"EXPT1*", "ONE"}, "", "ONE.PTb", single, oneFile},
      // Folder parts: with "\" and "/", named in the table as typed.
      {{"DATA\\EXPT*", "RESULT"}, "", "RESULT.PTb",
       ReplaceFirstLine(multi, "P Table constructed from files DATA\\EXPT*.Fpr:"), twoFiles},
      {{"data/EXPT1"}, "", "data/EXPT1.PTb", ReplaceFirstLine(single, "P Table constructed from file data/EXPT1.FPR:"),
       oneFile},
      // A "." in the folder part: no ".Fpr" is added, the file EXPT1 itself is read.
      {{"..\\EXPT1"}, "sub", "EXPT1.PTb", ReplaceFirstLine(single, "P Table constructed from file ..\\EXPT1:"),
       "Found 1 file(s), 4 source(s), & 2 DVs.\nReading EXPT1.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1.FPR"));
    CopyFile(Fixture("EXPT2.FPR"), dir.File("EXPT2.FPR"));
    std::filesystem::create_directories(dir.File("data"));
    std::filesystem::create_directories(dir.File("sub"));
    CopyFile(Fixture("EXPT1.FPR"), dir.File("data/EXPT1.FPR"));
    CopyFile(Fixture("EXPT2.FPR"), dir.File("data/EXPT2.FPR"));
    CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1"));
    auto r = RunTallon(c.args, c.cwd.empty() ? dir.Path() : dir.File(c.cwd));
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.console);
    EXPECT_EQ(ReadFile(dir.File(c.output)), c.content);
    EXPECT_EQ(OtherFiles(dir.Path(), {"EXPT1.FPR", "EXPT2.FPR", "data/EXPT1.FPR", "data/EXPT2.FPR", "EXPT1",
                                      c.output}),
              std::vector<std::string>{});
  }
}

TEST(TallonRuns, RefusalsWriteNothing) {
  const std::string usage =
      "Invoke with  Tallon  InFileName[.FPR]  [OutFileName[.PTb]]\n"
      "The input file name may contain wild cards: e.g., Expt1??\n"
      "The output file name may be omitted if the input file name\n"
      " contains NO wildcards; then, the output file is named\n"
      " InFileName.PTb.\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{}, usage, ""},
      {{"EXPT1", "ALL", "MORE"}, usage, ""},
      {{"EXPT?"}, "", "Tallon: give an OutFileName when InFileName contains wildcards.\n"},
      {{"NOPE*", "ALL"}, "", "No matching input files found.\n"},
      {{"EXPT3"}, "", "No matching input files found.\n"},
      {{"EXPT*", "EXPT2.FPR"}, "",
       "Tallon: output file EXPT2.FPR would replace input file EXPT2.FPR; nothing written.\n"},
      {{"EXPT1", "expt1.fpr"}, "",
       "Tallon: output file expt1.fpr would replace input file EXPT1.FPR; nothing written.\n"},
  };
  for (const Case& c : cases) {
    TwoExperiments t;
    auto r = RunTallon(c.args, t.dir.Path());
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(OtherFiles(t.dir.Path(), {"EXPT1.FPR", "EXPT2.FPR"}), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(t.dir.File("EXPT2.FPR")), ReadFile(Fixture("EXPT2.FPR")));
  }
}

TEST(TallonRuns, SecondFileThatDiffersFromTheFirst) {
  struct Case {
    const char* second;
    int code;
    const char* err;
  };
  const Case cases[] = {
      {"short_table.FPR", 1, "Tallon: table 2 (ACC) of EXPT2.FPR has 3 rows; EXPT1.FPR has 4.\n"},
      {"one_table.FPR", 1, "Tallon: EXPT2.FPR has 1 ANOVA table; EXPT1.FPR has 2.\n"},
      {"wide_fields.FPR", 0, ""},
      // More rows and tables than the first: read as far as the first goes.
      {"more_rows_and_tables.FPR", 0, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1.FPR"));
    CopyFile(Fixture(c.second), dir.File("EXPT2.FPR"));
    auto r = RunTallon({"EXPT?", "ALL"}, dir.Path());
    SCOPED_TRACE(c.second);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Exists(dir.File("ALL.PTb")), c.code == 0);
  }
  TempDir dir;
  CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1.FPR"));
  CopyFile(Fixture("more_rows_and_tables.FPR"), dir.File("EXPT2.FPR"));
  ASSERT_EQ(RunTallon({"EXPT?", "ALL"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("ALL.PTb")), ReadFile(Fixture("EXPT_pattern.expected.PTb")));
}

TEST(TallonRuns, RowsThatWordReadingGetsWrong) {
  // Labels with blanks or of 13 letters, numbers that fill their fields,
  // and a DV named like the start of a table.
  TempDir dir;
  CopyFile(Fixture("wide_fields.FPR"), dir.File("wide_fields.FPR"));
  CopyFile(Fixture("dv_named_anova_for.FPR"), dir.File("dv_named_anova_for.FPR"));
  auto r = RunTallon({"wide_fields.FPR"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.File("wide_fields.PTb")), ReadFile(Fixture("wide_fields.expected.PTb")));

  r = RunTallon({"dv_named_anova_for"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Found 1 file(s), 2 source(s), & 2 DVs.\nReading dv_named_anova_for.FPR.\n");
  EXPECT_EQ(ReadFile(dir.File("dv_named_anova_for.PTb")),
            "P Table constructed from file dv_named_anova_for.FPR:\r\n\r\n            Sources:\r\n"
            "      DV:     Mean      Block   \r\n"
            "ANOVA For X    0.0000***  0.0370** \r\n"
            "  Errors    0.0000***  0.6310   \r\n");
}

// A results file with `tables` ANOVA tables of one row each.
std::string ResultsWithTables(int tables) {
  std::string s = "* generated\r\n\r\n";
  for (int j = 1; j <= tables; ++j) {
    s += "ANOVA For DV" + std::to_string(j) +
         "\r\nSource        df        MS    dfe       MSe          F      P    G-G P\r\n"
         "Mean           1      2468.3   18      12.520     197.15  0.000         ***\r\n\r\n";
  }
  return s;
}

TEST(TallonRuns, LimitsOfFilesAndTables) {
  {
    TempDir dir;
    const std::string text = ReadFile(Fixture("EXPT1.FPR"));
    for (int i = 1; i <= 100; ++i) WriteFile(dir.File("EXPT" + std::to_string(1000 + i) + ".FPR"), text);
    auto r = RunTallon({"EXPT*", "ALL"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Found 100 file(s), 4 source(s), & 2 DVs.");
    WriteFile(dir.File("EXPT2000.FPR"), text);
    std::filesystem::remove(dir.File("ALL.PTb"));
    r = RunTallon({"EXPT*", "ALL"}, dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Tallon: 101 files match EXPT*.Fpr; at most 100 can be collated.\n");
    EXPECT_FALSE(Exists(dir.File("ALL.PTb")));
  }
  struct Case {
    std::string text;
    int code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {ResultsWithTables(25), 0, "Found 1 file(s), 1 source(s), & 25 DVs.\nReading MANY.FPR.\n", ""},
      {ResultsWithTables(26), 1, "", "Tallon: MANY.FPR has 26 ANOVA tables; at most 25 can be collated.\n"},
      {ResultsWithTables(0), 1, "", "Tallon: no ANOVA table found in MANY.FPR.\n"},
      {"", 1, "", "Tallon: no ANOVA table found in MANY.FPR.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("MANY.FPR"), c.text);
    auto r = RunTallon({"MANY"}, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Exists(dir.File("MANY.PTb")), c.code == 0);
  }
}

TEST(TallonRuns, FilesThatCannotBeReadOrWritten) {
  TwoExperiments t;
  ::chmod(t.dir.File("EXPT2.FPR").c_str(), 0);
  std::filesystem::create_directories(t.dir.File("ALL.PTb"));
  auto r = RunTallon({"EXPT1", "ALL"}, t.dir.Path());
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "Tallon: ALL.PTb: access denied: a folder, not a file (run-time error 5)\n");
  if (::geteuid() != 0) {  // root reads any file
    r = RunTallon({"EXPT*", "OUT"}, t.dir.Path());
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, "Tallon: EXPT2.FPR: access denied (run-time error 5)\n");
    EXPECT_FALSE(Exists(t.dir.File("OUT.PTb")));
  }
}

}  // namespace
