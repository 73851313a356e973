// quorv import on real files: a table of CSV cases, each with the data file
// it gives or the message it stops with (and then nothing written), and the
// round trip CSV -> import -> QuorvB against hand-written files of the same
// data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;
using testutil::TempDir;

// The lines of a file that are not comment lines.
std::string Body(const std::string& text) {
  // Keeps every line that is empty or does not begin with '*', each ended by LF even when the
  // text's last line had none; a CR stays inside its line. For "* note\n 1\n 2" the result is "
  // 1\n 2\n".
  std::string out, line;
  for (size_t p = 0; p < text.size();) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    line = text.substr(p, e - p);
    if (line.empty() || line[0] != '*') out += line + "\n";
    p = e + 1;
  }
  return out;
}

// The design of kBase: subject column s, one group factor g, one within factor c and the DV y.
const std::vector<std::string> kDesign = {"--id", "s", "--between", "g", "--within", "c", "--dv", "y"};
// Four subjects, two in each level of g, each with one row for c = x and one for c = y.
const std::string kBase = "s,g,c,y\n1,a,x,1\n1,a,y,2\n2,a,x,3\n2,a,y,4\n3,b,x,5\n3,b,y,6\n4,b,x,7\n4,b,y,8\n";
// The data file expected from kBase: a counts line, then one value per line, subject by subject in
// group order and, within each subject, in the order of c's levels. The first two counts follow
// the cases below: 2 2 here, 1 2 for two within cells without groups, and 1 4 for a 2x2 within
// design.
const std::string kBaseBody = " 2 2 1\n 1\n 2\n 3\n 4\n 5\n 6\n 7\n 8\n";
// Within only: three subjects, two cells.
const std::vector<std::string> kWithin = {"--id", "s", "--within", "c", "--dv", "y"};

// One import run and what it must give. code is the exit status, and body and lgf are checked only
// when code is 0. An empty lgf matches any design file, because find of an empty text returns 0.
struct Case {
  const char* name;
  std::string csv;
  std::vector<std::string> args;
  int code;
  std::string err;   // a text standard error must hold ("" : nothing on it)
  std::string body;  // the data file without comment lines (successes)
  std::string lgf;   // a text the design file must hold
};

// Takes a by value so the shared argument lists stay unchanged; the extra arguments go after them.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A CSV with one subject, two within cells and n DVs named v1..vn, all 1 in the first row and 2 in
// the second; with n = 51 it is one DV past the limit the expected message names.
std::string ManyDvs(int n) {
  std::string head = "s,c", row1 = "1,x", row2 = "1,y";
  for (int d = 1; d <= n; ++d) {
    head += ",v" + std::to_string(d);
    row1 += ",1";
    row2 += ",2";
  }
  return head + "\n" + row1 + "\n" + row2 + "\n";
}

// The matching command line, with the DVs as one comma-separated list such as "v1,v2,v3".
std::vector<std::string> ManyDvArgs(int n) {
  std::string dvs;
  for (int d = 1; d <= n; ++d) dvs += (d > 1 ? "," : "") + std::string("v") + std::to_string(d);
  return {"--id", "s", "--within", "c", "--dv", dvs};
}

TEST(Import, CsvCases) {
  // Worked cases: with --decimal-comma, 1,5 reads as 1.5 and 4e1 as 40. With --aggregate mean,
  // subject 1 has 1, 4 and NA at c = x, giving 2.5, and 2 and 3 at c = y, also 2.5; the cells hold
  // 3, 2, 1 and 1 rows, so 1 to 3 rows with median 1.5. With --aggregate median, 1, 10, 4 gives 4
  // and 2, 3, 100, 5 gives 4. Reversing both orders by --levels puts group b first and y before x:
  // 6 5 8 7 2 1 4 3.
  const Case cases[] = {
      {"comma", kBase, kDesign, 0, "", kBaseBody, "* quorv level g 2 b\n"},
      {"semicolon", "s;g;c;y\n1;a;x;1\n1;a;y;2\n2;a;x;3\n2;a;y;4\n3;b;x;5\n3;b;y;6\n4;b;x;7\n4;b;y;8\n", kDesign, 0, "",
       kBaseBody, ""},
      {"tab",
       "s\tg\tc\ty\n1\ta\tx\t1\n1\ta\ty\t2\n2\ta\tx\t3\n2\ta\ty\t4\n3\tb\tx\t5\n3\tb\ty\t6\n4\tb\tx\t7\n4\tb\ty\t8\n",
       kDesign, 0, "", kBaseBody, ""},
      {"byte-order mark and CR LF",
       "\xEF\xBB\xBFs,g,c,y\r\n1,a,x,1\r\n1,a,y,2\r\n2,a,x,3\r\n2,a,y,4\r\n3,b,x,5\r\n3,b,y,6\r\n4,b,x,7\r\n4,b,y,"
       "8\r\n",
       kDesign, 0, "", kBaseBody, "* quorv id s\n"},
      {"quoted fields with delimiter, quotes and a line end",
       "\"s\",\"g\",c,y\n\"1\",\"a, \"\"big\"\"\nline\",x,1\n1,\"a, \"\"big\"\"\nline\",y,2\n2,\"a, "
       "\"\"big\"\"\nline\",x,3\n"
       "2,\"a, \"\"big\"\"\nline\",y,4\n3,b,x,5\n3,b,y,6\n4,b,x,7\n4,b,y,8\n",
       kDesign, 0, "", kBaseBody, "* quorv level g 1 a, \"big\" line\n"},
      {"blank lines and blanks around fields",
       "s,g,c,y\n\n1, a ,x, 1\n1,a,y,2\n\n2,a,x,3\n2,a,y,4\n3,b,x,5\n3,b,y,6\n4,b,x,7\n4,b,y,8\n\n", kDesign, 0, "",
       kBaseBody, ""},
      {"decimal comma", "s;c;y\n1;x;1,5\n1;y;-2,25\n2;x;3\n2;y;4e1\n", With(kWithin, {"--decimal-comma"}), 0, "",
       " 1 2 1\n 1.5\n -2.25\n 3\n 40\n", ""},
      {"a comma in a number without --decimal-comma", "s;c;y\n1;x;1,5\n1;y;2\n", kWithin, 1,
       "row 2, column 'y': '1,5' is not a number (a decimal comma? give --decimal-comma)", "", ""},
      {"not a number", "s,c,y\n1,x,1\n1,y,abc\n", kWithin, 1, "row 3, column 'y': 'abc' is not a number", "", ""},
      {"rows counted as a spreadsheet shows them", "s,c,y\r\n1,x,\"1\"\r\n\r\n\"1\",\"y\r\n\",2\n\n1,z,abc\n", kWithin,
       1, "row 6, column 'y': 'abc' is not a number", "", ""},
      {"a number the stored real cannot hold", "s,c,y\n1,x,1e39\n1,y,2\n", kWithin, 1,
       "row 2, column 'y': '1e39' is outside the range the analysis holds", "", ""},
      {"a magnitude below the stored range", "s,c,y\n1,x,1e-45\n1,y,2\n", kWithin, 1,
       "row 2, column 'y': '1e-45' is outside the range", "", ""},
      {"missing values: NA, NaN and empty", "s,c,y\n1,x,NA\n1,y,2\n2,x,NaN\n2,y,4\n3,x,\n3,y,6\n", kWithin, 1,
       "3 of 3 subjects lack a value in some within cell (give --drop-incomplete to leave them out)\n"
       "  subject '1': no value of y in c=x",
       "", ""},
      {"a missing cell", "s,c,y\n1,x,1\n1,y,2\n2,x,3\n3,x,5\n3,y,6\n", kWithin, 1,
       "1 of 3 subjects lack a value in some within cell (give --drop-incomplete to leave them out)\n"
       "  subject '2': no row for c=y",
       "", ""},
      {"a missing cell with --drop-incomplete", "s,c,y\n1,x,1\n1,y,2\n2,x,3\n3,x,5\n3,y,6\n",
       With(kWithin, {"--drop-incomplete"}), 0, "dropped 1 subject(s) without a value in every within cell: 2",
       " 1 2 1\n 1\n 2\n 5\n 6\n", ""},
      {"a missing value with --drop-incomplete", "s,c,y\n1,x,1\n1,y,NA\n2,x,3\n2,y,4\n3,x,5\n3,y,6\n",
       With(kWithin, {"--drop-incomplete"}), 0, "dropped 1 subject(s)", " 1 2 1\n 3\n 4\n 5\n 6\n", ""},
      {"duplicates", "s,c,y\n1,x,1\n1,y,2\n1,x,3\n", kWithin, 1,
       "row 4: a second row for subject '1' in cell c=x; give --aggregate mean or --aggregate median to combine trials",
       "", ""},
      {"duplicates with --aggregate mean (a missing trial left out)",
       "s,c,y\n1,x,1\n1,y,2\n1,x,4\n1,x,NA\n1,y,3\n2,x,7\n2,y,8\n", With(kWithin, {"--aggregate", "mean"}), 0,
       "combined the rows of each subject and cell by their mean: 1 to 3 rows per cell, median 1.5",
       " 1 2 1\n 2.5\n 2.5\n 7\n 8\n", "* quorv aggregate mean\n"},
      {"duplicates with --aggregate median",
       "s,c,y\n1,x,1\n1,y,2\n1,x,10\n1,x,4\n1,y,3\n1,y,100\n1,y,5\n2,x,7\n2,y,8\n",
       With(kWithin, {"--aggregate", "median"}), 0, "median", " 1 2 1\n 4\n 4\n 7\n 8\n", ""},
      {"a subject in two groups", "s,g,c,y\n1,a,x,1\n1,b,y,2\n", kDesign, 1,
       "row 3: subject '1' is in two between cells: 'g' is 'a' in row 2 and 'b' here", "", ""},
      {"unequal groups", "s,g,c,y\n1,a,x,1\n1,a,y,2\n2,a,x,3\n2,a,y,4\n3,b,x,5\n3,b,y,6\n", kDesign, 1,
       "unequal numbers of subjects per group; QuorvB needs the same number in every group:\n  g=a: 2\n  g=b: 1", "",
       ""},
      {"level order by --levels", kBase, With(kDesign, {"--levels", "c=y,x", "--levels", "g=b,a"}), 0, "",
       " 2 2 1\n 6\n 5\n 8\n 7\n 2\n 1\n 4\n 3\n", "* quorv level c 1 y\n"},
      {"a level not in --levels", kBase, With(kDesign, {"--levels", "c=x,z"}), 1,
       "row 3: level 'y' of 'c' is not among the levels of --levels", "", ""},
      {"a level of --levels without data", kBase, With(kDesign, {"--levels", "c=x,y,z"}), 1, "no row for c=z", "", ""},
      {"a column that is not there",
       kBase,
       {"--id", "s", "--within", "c", "--dv", "rt"},
       1,
       "no column 'rt' in the header row (its columns: 's', 'g', 'c', 'y')",
       "",
       ""},
      {"a short row", "s,c,y\n1,x,1\n1,y\n", kWithin, 1, "row 3: 2 fields, the header has 3", "", ""},
      {"an empty subject", "s,c,y\n1,x,1\n,y,2\n", kWithin, 1, "row 3: no subject (the field of 's' is empty)", "", ""},
      {"a factor with one level", "s,g,c,y\n1,a,x,1\n1,a,y,2\n2,a,x,3\n2,a,y,4\n", kDesign, 0,
       "warning: factor 'g' has one level ('a'); QuorvB leaves it out of the analysis", " 1 2 1\n 1\n 2\n 3\n 4\n", ""},
      {"names made valid",
       "subject id,reaction time (ms),y\n1,x,1\n1,y,2\n2,x,3\n2,y,4\n",
       {"--id", "subject id", "--within", "reaction time (ms)", "--dv", "y"},
       0,
       "warning: column 'reaction time (ms)' is named reaction_tim in the design file",
       " 1 2 1\n 1\n 2\n 3\n 4\n",
       "* quorv factor reaction_tim within reaction time (ms)\n"},
      {"two factors with one first letter",
       "s,cue,color,y\n1,a,x,1\n1,a,y,2\n1,b,x,3\n1,b,y,4\n2,a,x,5\n2,a,y,6\n2,b,x,7\n2,b,y,8\n",
       {"--id", "s", "--within", "cue,color", "--dv", "y"},
       0,
       "warning: factors cue and color share the first letter c",
       " 1 4 1\n 1\n 2\n 3\n 4\n 5\n 6\n 7\n 8\n",
       ""},
      {"an empty --between list", "s,c,y\n1,x,1\n1,y,2\n2,x,3\n2,y,4\n", With(kWithin, {"--between", ""}), 0, "",
       " 1 2 1\n 1\n 2\n 3\n 4\n", "D\n0\nByGroup: 0\n1\nc 2\n"},
      {"one subject per group", "s,c,y\n1,x,1\n1,y,2\n", kWithin, 1,
       "one subject per group; the error terms need at least two", "", ""},
      {"51 DVs", ManyDvs(51), ManyDvArgs(51), 1, "51 DVs: QuorvB analyses at most 50", "", ""},
  };
  // Each case runs in a fresh folder so no file from an earlier case can satisfy the checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testutil::WriteFile(dir.File("DATA.csv"), c.csv);
    RunResult r = testutil::Run(QUORV_EXE, With({"import", "DATA.csv"}, c.args), dir.Path());
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    // Without an expected message, standard error may still carry warnings but must not contain
    // the word error.
    if (c.err.empty())
      EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // A failing case must name the input file at the start of its message and write neither output
    // file; the checks of a success are then skipped.
    if (c.code != 0) {
      EXPECT_EQ(r.err.rfind("quorv: DATA.csv", 0), 0u) << r.err;
      EXPECT_FALSE(testutil::Exists(dir.File("DATA.RPT"))) << "nothing is written";
      EXPECT_FALSE(testutil::Exists(dir.File("DATA.LGF"))) << "nothing is written";
      continue;
    }
    EXPECT_NE(r.out.find("QuorvB DATA.RPT DATA.LGF"), std::string::npos) << r.out;
    // Comment lines are set aside, so the data part is compared exactly while the recorded design
    // comments are left out of the match.
    EXPECT_EQ(Body(ReadFile(dir.File("DATA.RPT"))), c.body);
    EXPECT_NE(ReadFile(dir.File("DATA.LGF")).find(c.lgf), std::string::npos) << ReadFile(dir.File("DATA.LGF"));
    // QuorvB analyses what was written.
    RunResult q = testutil::RunQuorvB({"DATA.RPT", "DATA.LGF"}, dir.Path());
    // The written pair must also be analysable: the analysis exits 0 and writes no DATA.FER.
    EXPECT_EQ(q.exitCode, 0) << q.out << q.err;
    EXPECT_FALSE(testutil::Exists(dir.File("DATA.FER"))) << ReadFile(dir.File("DATA.FER"));
  }
}

// The example's counts fit together: 16 subjects in 2 groups give ByGroup 8, and cue's 3 levels
// times field's 2 give the 6 within cells; every subject and cell held 4 rows.
TEST(Import, DesignFileOfTheExample) {
  TempDir dir;
  testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/CUEING.csv", dir.File("CUEING.csv"));
  RunResult r = testutil::Run(QUORV_EXE,
                              {"import", "CUEING.csv", "--id", "subject", "--between", "age group", "--within",
                               "cue,field", "--dv", "rt,confidence", "--aggregate", "mean", "--out", "cue"},
                              dir.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Wrote cue.RPT and cue.LGF: 16 subjects in 2 group(s), 6 within cell(s), 2 DV(s).\n"
            "Run the analysis with:\n  QuorvB cue.RPT cue.LGF\n");
  EXPECT_EQ(r.err,
            "quorv: warning: column 'age group' is named age_group in the design file\n"
            "quorv: combined the rows of each subject and cell by their mean: 4 to 4 rows per cell, median 4\n");
  // Comment lines aside, the design file holds the group factor with its levels, the subjects per
  // group, the within factors and the DVs. 'age group' appears as age_group, as the warning says.
  EXPECT_EQ(Body(ReadFile(dir.File("cue.LGF"))),
            "D\n1\nage_group 2\nByGroup: 8\n2\ncue 3\nfield 2\nDVs\nrt\nconfidence\n-\n");
  const std::string lgf = ReadFile(dir.File("cue.LGF"));
  // The comment lines keep what the body cannot: the source file, the column name before renaming,
  // level labels by position, and each DV's column.
  for (const char* line : {"* quorv source CUEING.csv\n", "* quorv factor age_group between age group\n",
                           "* quorv level cue 3 invalid\n", "* quorv dv confidence confidence\n"})
    EXPECT_NE(lgf.find(line), std::string::npos) << line;
}

// The same data through the importer and through hand-written files give
// the same results, once the comment lines are set aside.
TEST(Import, RoundTripGivesTheFbkOfHandWrittenFiles) {
  TempDir dir;
  for (const char* f : {"ROUND.csv", "HAND.RPT", "HAND.LGF"})
    testutil::CopyFile(testutil::DataPath(std::string("workflow/") + f), dir.File(f));
  // --levels fixes cond's order to c1, c2, c3 so the imported cells line up with the hand-written
  // files.
  RunResult imp = testutil::Run(QUORV_EXE,
                                {"import", "ROUND.csv", "--id", "participant", "--between", "group", "--within", "cond",
                                 "--dv", "rt,acc", "--levels", "cond=c1,c2,c3"},
                                dir.Path());
  ASSERT_EQ(imp.exitCode, 0) << imp.err;
  ASSERT_EQ(testutil::RunQuorvB({"ROUND.RPT", "ROUND.LGF"}, dir.Path()).exitCode, 0);
  ASSERT_EQ(testutil::RunQuorvB({"HAND.RPT", "HAND.LGF"}, dir.Path()).exitCode, 0);
  const std::string fromCsv = Body(ReadFile(dir.File("ROUND.FBK")));
  // The size floor keeps two empty or near-empty results from passing as equal.
  EXPECT_GT(fromCsv.size(), 500u);
  EXPECT_EQ(fromCsv, Body(ReadFile(dir.File("HAND.FBK"))));
}

// A full disk: the files are written under temporary names and renamed only
// when complete, so nothing is left behind.
TEST(Import, FailedWriteLeavesNoFile) {
  TempDir dir;
  testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/CUEING.csv", dir.File("CUEING.csv"));
  RunResult r = testutil::Run(QUORV_EXE,
                              {"import", "CUEING.csv", "--id", "subject", "--between", "age group", "--within",
                               "cue,field", "--dv", "rt,confidence", "--aggregate", "mean"},
                              dir.Path(), 1000);
  // Exit 2 marks a file that cannot be written, as it marks an input that cannot be read below;
  // data problems exit 1.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("quorv: CUEING.RPT: cannot write the file"), std::string::npos) << r.err;
  size_t files = 0;
  // Every entry but the input counts, so a temporary file left behind fails the test as surely as
  // a finished one.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.path().filename() != "CUEING.csv";
  EXPECT_EQ(files, 0u);
}

TEST(Import, FileThatCannotBeReadIsExitTwo) {
  TempDir dir;
  RunResult r = testutil::Run(QUORV_EXE, With({"import", "NONE.csv"}, kWithin), dir.Path());
  EXPECT_EQ(r.exitCode, 2);
  // The whole of standard error is one line naming the file, with no design checks reported after
  // it.
  EXPECT_EQ(r.err, "quorv: NONE.csv: cannot open the file for reading\n");
}

}  // namespace
