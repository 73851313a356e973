// The real program on real files: what it says when the data header or the
// design file is wrong, and that it then writes no file; a grouping line
// without a blank after its colon reads as with one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

// One run of the program. The data and design texts go into EXP1.RPT and EXP1.LGF, and the run is
// expected to give this exit code, stdout and stderr.
struct Case {
  const char* name;
  std::string data;    // EXP1.RPT
  std::string design;  // EXP1.LGF; empty: no design file
  int code;
  std::string out;
  std::string err;
};

TEST(QuorvBDesignInput, StopsWithTheMessageAndWritesNoFile) {
  // A comment line, the header " 4 3 2" and four value lines. The malformed-design test pairs the
  // same 4, 3, 2 header with design_full_example.LGF, so the full design fits this data.
  const std::string data = "* two groups of two subjects\r\n 4 3 2\r\n 1 2\r\n 3 4\r\n 5 6\r\n";
  const std::string full = testutil::ReadFile(testutil::DataPath("design/design_full_example.LGF"));
  std::string badLevels = full;
  // This replaces the 5 characters "AGE 2" with "AGE  2". The doubled blank makes the full-form
  // reader fail to convert the between factor's level count. The fixture must contain "AGE 2"
  // exactly.
  badLevels.replace(badLevels.find("AGE 2"), 5, "AGE  2");
  // The stderr line of every stop inside the design file. The cases above spell it out, and the
  // later ones reuse it.
  const std::string stopped = "QuorvB: the run stopped on the design file EXP1.LGF; no results file written.\n";
  std::vector<Case> cases = {
      {"full-form error", data, badLevels, 1, "ERROR: In str to num on levels for between factor - AGE\n",
       "QuorvB: the run stopped on the design file EXP1.LGF; no results file written.\n"},
      {"short-form count", data, "X title\r\nF\r\nF\r\nF\r\n-\r\n-\r\n-\r\n-\r\n60\r\n", 1,
       "ERROR: Number of DVs must lie between 1 and 50.\n",
       "QuorvB: the run stopped on the design file EXP1.LGF; no results file written.\n"},
      {"negative header", " 4 -3 2\r\n", full, 1, "",
       "QuorvB: the header of EXP1.RPT must hold three numbers of at least 0 (found 4 -3 2).\n"},
      {"header no number", "* c\r\n 4 3 2.5\r\n", full, 106, "",
       "QuorvB: EXP1.RPT line 2: invalid number \"2.5\" (run-time error 106)\n"},
      {"design count no number", data, "D\r\n2x\r\n", 106, "",
       "QuorvB: EXP1.LGF line 2: invalid number \"2x\" (run-time error 106)\n"},
      {"no design file", data, "", 2, "", "QuorvB: EXP1.LGF: file not found (run-time error 2)\n"},
      {"grouping line without colon", data, [&] {
         std::string d = full;
         // This replaces the 10 characters "ByGroup: 0" with "ByGroup 2". A number with no colon
         // must stop the run with a hint to write "ByGroup: 2".
         d.replace(d.find("ByGroup: 0"), 10, "ByGroup 2");
         return d;
       }(),
       1, "ERROR: The grouping line \"ByGroup 2\" holds a number but no \":\"; write it as \"ByGroup: 2\".\n", stopped},
      {"fewer DV lines than values", " 4 3 3\r\n 1 2 3\r\n", full, 1,
       "ERROR: The design file has 2 DV line(s) before its separator line \"-\", but the data file has 3 value(s) "
       "per line; give one DV line per value.\n",
       stopped},
  };
  // Levels of the analysis that nothing feeds: the design fits the data's
  // counts, and the run stops before any results file is opened.
  const std::string threeValues = " 1 3 1\r\n 1\r\n 2\r\n 3\r\n 2\r\n 3\r\n 5\r\n";
  // Each gap design comes with a data text whose header fits its counts. Each one then stops only
  // on the analysis level that no code, group or pair feeds.
  const std::string withinGap = "D\r\n0\r\nByGroup: 0\r\n1\r\nT 3 1 0 3\r\nDV\r\nRT\r\n-\r\n";
  const std::string dvGap = "D\r\n0\r\nByGroup: 0\r\n0\r\nDVs 1 3 3\r\nA\r\nB\r\nC\r\n-\r\n";
  const std::string groupGap = "D\r\n1\r\nSEX 2 1 3\r\nByGroup: 0\r\n0\r\nDV\r\nRT\r\n-\r\n";
  const std::string pairGap = "X\r\nF\r\nF\r\nF\r\n-\r\n-\r\n-\r\n-\r\n1\r\nRT\r\n1\r\n1\r\nT\r\n2\r\nN\r\nN\r\nY\r\n"
                              "Y\r\n2\r\nN\r\n2\r\n2\r\n1\r\n1\r\n1\r\n0\r\nN\r\n";
  const std::vector<Case> unfed = {
      {"within level", threeValues, withinGap, 1,
       "ERROR: No translation code of the design file gives level 2 of T; every level of the analysis needs data "
       "(code 0 drops a level).\n",
       stopped},
      {"DV", " 1 1 3\r\n 1 2 3\r\n 4 5 6\r\n", dvGap, 1,
       "ERROR: No translation code of the design file gives DV 2; every level of the analysis needs data (code 0 "
       "drops a level).\n",
       stopped},
      {"group", " 2 1 1\r\n 1\r\n 2\r\n 3\r\n 4\r\n", groupGap, 1,
       "ERROR: No group of the data file is translated to level 2 of SEX; every level of the analysis needs data "
       "(code 0 drops a group).\n",
       stopped},
      {"pair-list level", " 1 2 1\r\n 1\r\n 2\r\n 3\r\n 5\r\n", pairGap, 1,
       "ERROR: No pair of the design file's pair list makes level 2 of T; every level of the analysis needs data.\n",
       stopped},
  };
  // The unfed cases are appended so that they go through the same loop and the same no-output
  // checks.
  cases.insert(cases.end(), unfed.begin(), unfed.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps one case's files from meeting another case's existence checks.
    testutil::TempDir dir;
    testutil::WriteFile(dir.File("EXP1.RPT"), c.data);
    // An empty design writes no EXP1.LGF, which gives the "file not found (run-time error 2)"
    // case.
    if (!c.design.empty()) testutil::WriteFile(dir.File("EXP1.LGF"), c.design);
    // With the single argument "EXP1", the program reads EXP1.RPT and EXP1.LGF and names its
    // outputs EXP1.FPR, EXP1.FBK and EXP1.FER.
    testutil::RunResult r = testutil::RunQuorvB({"EXP1"}, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Every case must leave none of the three results files, including the header errors that stop
    // the run before the design is read.
    for (const char* out : {"EXP1.FPR", "EXP1.FBK", "EXP1.FER"}) EXPECT_FALSE(testutil::Exists(dir.File(out))) << out;
  }
}

TEST(QuorvBDesignInput, GroupingLineWithoutBlankAfterTheColonGivesTheSameResults) {
  // The example's subjects come in blocks of 8: the group effect depends on
  // reading the block size.
  for (const char* line : {"ByGroup:8", "ByGroup :8", "ByGroup:   8"}) {
    SCOPED_TRACE(line);
    testutil::TempDir dir;
    // The group effect depends on blocks of 8 being read, so each spelling is checked against the
    // full results.
    testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/MIXED.RPT", dir.File("MIXED.RPT"));
    std::string design = testutil::ReadFile(std::string(SOURCE_DIR) + "/examples/MIXED.LGF");
    // This checks that the anchor is there. Without it, find gives npos and the replace below
    // cannot run.
    ASSERT_NE(design.find("ByGroup: 8"), std::string::npos);
    // 10 is the length of "ByGroup: 8".
    design.replace(design.find("ByGroup: 8"), 10, line);
    testutil::WriteFile(dir.File("MIXED.LGF"), design);
    testutil::RunResult r = testutil::RunQuorvB({"MIXED"}, dir.Path());
    // The run stops here on failure and prints its console, so that a results file that was never
    // written is not compared.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The results must equal examples/MIXED.FPR byte for byte, so every colon and blank spelling
    // must read the same block size.
    EXPECT_EQ(testutil::ReadFile(dir.File("MIXED.FPR")),
              testutil::ReadFile(std::string(SOURCE_DIR) + "/examples/MIXED.FPR"));
  }
}

}  // namespace
