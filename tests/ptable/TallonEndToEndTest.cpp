// The Tallon program run on results files in a temporary folder: the two
// layouts byte for byte, the command line, the limits, and files that
// differ from the first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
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
    std::string rel = std::filesystem::relative(e.path(), dir).generic_string();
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

TEST(TallonRuns, RowsCutShortAndTablesWithoutRowsStop) {
  const std::string full = ReadFile(Fixture("EXPT1.FPR"));
  const std::string group = "Group          1      30.770   18      12.520     2.4577  0.134         ";
  ASSERT_NE(full.find(group), std::string::npos);
  struct Case {
    const char* what;
    std::string text;
    int code;
    std::string err;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = full;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const Case cases[] = {
      {"cut after F", replaced(group, "Group          1      30.770   18      12.520     2.4577"), 106,
       "Tallon: EXPT1.FPR line 8: invalid P value \"2.4577\" in the row \"Group          1      30.770   18      "
       "12.520     2.4577\" (run-time error 106)\n"},
      {"cut after MSe", replaced(group, "Group          1      30.770   18      12.520"), 106,
       "Tallon: EXPT1.FPR line 8: invalid P value \"12.520\" in the row \"Group          1      30.770   18      "
       "12.520\" (run-time error 106)\n"},
      {"cut after dfe", replaced(group, "Group          1      30.770   18"), 106,
       "Tallon: EXPT1.FPR line 8: invalid P value \"18\" in the row \"Group          1      30.770   18\" "
       "(run-time error 106)\n"},
      {"cut after df", replaced(group, "Group          1"), 106,
       "Tallon: EXPT1.FPR line 8: invalid P value \"1\" in the row \"Group          1\" (run-time error 106)\n"},
      {"an empty line after the first heading", replaced("G-G P\r\nMean", "G-G P\r\n\r\nMean"), 1,
       "Tallon: the first ANOVA table (RT) of EXPT1.FPR has no rows: an empty line follows its column heading.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("EXPT1.FPR"), c.text);
    auto r = RunTallon({"EXPT1"}, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Exists(dir.File("EXPT1.PTb")), c.code == 0);
  }
  // The first file's tables must have the same rows.
  TempDir dir;
  std::string text = full;
  const std::string accEnd = "0.640  0.612  \r\n";
  text.insert(text.find(accEnd) + accEnd.size(), group + "\r\n");
  WriteFile(dir.File("EXPT1.FPR"), text);
  auto r = RunTallon({"EXPT1"}, dir.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Tallon: table 2 (ACC) of EXPT1.FPR has 5 rows; its first table has 4.\n");
  EXPECT_FALSE(Exists(dir.File("EXPT1.PTb")));
}

TEST(TallonRuns, NamesOrLabelsThatDifferFromTheFirstFileAreWarnedAbout) {
  const std::string second = ReadFile(Fixture("EXPT2.FPR"));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = second;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string warning;
  };
  const Case cases[] = {
      {"same names and labels", second, ""},
      {"a DV renamed", replaced("ANOVA For ACC", "ANOVA For ERRORS"),
       "WARNING: table 2 of EXPT2.FPR is for DV \"ERRORS\", that of EXPT1.FPR for \"ACC\"; the P table takes tables "
       "and rows by position.\n"},
      {"a source relabelled", replaced("Group          1      1.9300", "Block          1      1.9300"),
       "WARNING: row 3 of table 1 of EXPT2.FPR is for source \"Block\", that of EXPT1.FPR for \"Group\"; the P table "
       "takes tables and rows by position.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopyFile(Fixture("EXPT1.FPR"), dir.File("EXPT1.FPR"));
    WriteFile(dir.File("EXPT2.FPR"), c.text);
    auto r = RunTallon({"EXPT?", "ALL"}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Found 2 file(s), 4 source(s), & 2 DVs.\nReading EXPT1.FPR.\nReading EXPT2.FPR.\n" + c.warning);
    // The P table is made all the same.
    EXPECT_EQ(ReadFile(dir.File("ALL.PTb")), ReadFile(Fixture("EXPT_pattern.expected.PTb")));
  }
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

// File modes and users are POSIX's.
#ifndef _WIN32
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
#endif

// Which files a run reads and where its P table goes, for names in every
// case, names with several dots, folders and hidden files. Each case starts
// in a fresh folder holding the files listed, each a copy of EXPT1.FPR.
TEST(TallonRuns, NameCases) {
  const std::string single = ReadFile(Fixture("EXPT1.expected.PTb"));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> inputs;
    int exitCode;
    std::string console;  // standard output, else standard error
    std::string output;   // the P table written; empty: none
    std::string heading;  // its first line
  };
  const auto reading = [](const std::string& name) {
    return "Found 1 file(s), 4 source(s), & 2 DVs.\nReading " + name + ".\n";
  };
  const Case cases[] = {
      // A plain name: that file, though another differs from it only in case.
      {{"MIXED.FPR"}, {"MIXED.FPR", "mixed.FPR"}, 0, reading("MIXED.FPR"), "MIXED.PTb",
       "P Table constructed from file MIXED.FPR:"},
      {{"Mixed"}, {"MIXED.FPR", "OTHER.FPR"}, 0, reading("MIXED.FPR"), "Mixed.PTb",
       "P Table constructed from file MIXED.FPR:"},
      // ... and a stop when several differ from it only in case (the
      // extension added, ".Fpr", is one of the letters compared).
      {{"MIXED"}, {"MIXED.FPR", "mixed.FPR"}, 1,
       "Tallon: MIXED.Fpr matches several files that differ only in case.\n", "", ""},
      // Several dots: the P table is named without the last extension only.
      {{"EXP1.A.FPR"}, {"EXP1.A.FPR"}, 0, reading("EXP1.A.FPR"), "EXP1.A.PTb",
       "P Table constructed from file EXP1.A.FPR:"},
      // The output goes into the input's folder, found ignoring case.
      {{"DATA\\EXPT1"}, {"Data/EXPT1.FPR"}, 0, reading("EXPT1.FPR"), "Data/EXPT1.PTb",
       "P Table constructed from file DATA\\EXPT1.FPR:"},
      {{"data/expt1", "DATA/ONE"}, {"Data/EXPT1.FPR"}, 0, reading("EXPT1.FPR"), "Data/ONE.PTb",
       "P Table constructed from file data/EXPT1.FPR:"},
      // A pattern passes over hidden files unless it starts with ".".
      {{"*", "ALL"}, {".EXPT0.FPR", "EXPT1.FPR"}, 0, reading("EXPT1.FPR"), "ALL.PTb",
       "P Table constructed from file EXPT1.FPR:"},
      {{".E*", "HIDDEN"}, {".EXPT0.FPR", "EXPT1.FPR"}, 0, reading(".EXPT0.FPR"), "HIDDEN.PTb",
       "P Table constructed from file .EXPT0.FPR:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
#ifdef _WIN32
    // Names that differ only in case cannot stand side by side here.
    const auto upper = [](std::string s) {
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return s;
    };
    if (c.inputs.size() == 2 && upper(c.inputs[0]) == upper(c.inputs[1])) continue;
#endif
    TempDir dir;
    for (const std::string& in : c.inputs) {
      std::filesystem::create_directories(std::filesystem::path(dir.File(in)).parent_path());
      CopyFile(Fixture("EXPT1.FPR"), dir.File(in));
    }
    auto r = RunTallon(c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(c.exitCode == 0 ? r.out : r.err, c.console);
    std::vector<std::string> known = c.inputs;
    if (!c.output.empty()) {
      known.push_back(c.output);
      EXPECT_EQ(ReadFile(dir.File(c.output)), ReplaceFirstLine(single, c.heading));
    }
    EXPECT_EQ(OtherFiles(dir.Path(), known), std::vector<std::string>{});
  }
}

// A folder that cannot be listed is named in the stop.
#ifndef _WIN32
TEST(TallonRuns, FolderThatCannotBeListed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists any folder";
  TempDir dir;
  std::filesystem::create_directories(dir.File("closed"));
  CopyFile(Fixture("EXPT1.FPR"), dir.File("closed/EXPT1.FPR"));
  ::chmod(dir.File("closed").c_str(), 0300);  // may be entered, not listed
  auto r = RunTallon({"CLOSED/EXPT*", "ALL"}, dir.Path());
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "Tallon: folder CLOSED/: access denied (run-time error 5)\n");
  r = RunTallon({"EXPT*", "ALL"}, dir.File("closed"));
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "Tallon: folder .: access denied (run-time error 5)\n");
  ::chmod(dir.File("closed").c_str(), 0755);
}
#endif

}  // namespace
