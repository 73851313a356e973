// Reading the rows and tables of a results file.
#include <gtest/gtest.h>

#include <cmath>

#include "ptable/ResultsReader.h"
#include "support/Stop.h"
#include "tests/common/TestUtil.h"

namespace {

using testutil::CaptureRun;

// Kept as a std::string so that the texts below can join it to string literals with +.
const std::string kHeading(kColumnHeading);

TEST(ParseAnovaRow, GoodRows) {
  struct Case {
    const char* what;
    const char* line;
    const char* label;
    double p;
    bool hasGGP;
    double tableP;
  };
  // TableP() takes the G-G P when the row has one and the P otherwise. In the first case P is
  // 0.000 and G-G P is 0.001, so TableP() is 0.001. A mark alone, as in "0.000 ***", gives no G-G
  // P. Fields that run together, as in "11234567890.5", must still split into df and mean square.
  const Case cases[] = {
      {"G-G P supplies the value",
       "Trial          2      45.610   36      3.2100     14.209  0.000  0.001  ***", "Trial", 0.0, true, 0.001},
      {"no G-G P, with a mark",
       "Group          1      30.770   18      12.520     2.4577  0.087         *", "Group", 0.087, false, 0.087},
      {"no G-G P, no mark, trailing blanks",
       "Group          1      30.770   18      12.520     2.4577  0.134         ", "Group", 0.134, false, 0.134},
      {"no G-G P, no mark, no trailing blanks",
       "Group          1      30.770   18      12.520     2.4577  0.134", "Group", 0.134, false, 0.134},
      {"G-G P and question marks",
       "TG             2      2.9100   36      3.2100    0.01000  0.991  0.985  ???", "TG", 0.991, true, 0.985},
      {"F of 4 decimals before P is no P field",
       "TG             2      2.9100   36      3.2100     1.2345  0.414", "TG", 0.414, false, 0.414},
      {"one-factor label with a blank",
       "Trial type     2      45.610   36      3.2100     14.209  0.000  0.002  ***", "Trial type", 0.0, true,
       0.002},
      {"label of 12 characters",
       "Reaction tim   1      30.770   18      12.520     2.4577  0.134         ", "Reaction tim", 0.134, false,
       0.134},
      {"mean square of 12 digits touches the df",
       "Mean           11234567890.5   18      12.520  98607659.0  0.000         ***", "Mean", 0.0, false, 0.0},
      {"dfe of 5 digits touches the mean square",
       "Trial type     2      45.61012345      3.2100     14.209  0.500  0.610  ", "Trial type", 0.5, true, 0.61},
      {"df of 5 digits (beyond 16 bits) touches the label",
       "Age         40000     0.70000   18      12.520    0.05591  0.051  0.093  *", "Age", 0.051, true, 0.093},
      {"label of 13 factor letters",
       "ABCDEFGHIJKLM    1      2.5000   18      12.520    0.19968  0.420         ", "ABCDEFGHIJKLM", 0.42,
       false, 0.42},
      {"negative mean square and F",
       "AB             2    -0.50000   36      3.2100   -0.15576  1.000  1.000  ???", "AB", 1.0, true, 1.0},
  };
  for (const Case& c : cases) {
    AnovaRow row;
    std::string problem;
    ASSERT_TRUE(ParseAnovaRow(c.line, row, problem)) << c.what << ": " << problem;
    EXPECT_EQ(row.label, c.label) << c.what;
    // row.p is cast to double for EXPECT_NEAR. The 1e-15 tolerance only allows for that
    // conversion.
    EXPECT_NEAR(static_cast<double>(row.p), c.p, 1e-15) << c.what;
    EXPECT_EQ(row.hasGGP, c.hasGGP) << c.what;
    EXPECT_NEAR(static_cast<double>(row.TableP()), c.tableP, 1e-15) << c.what;
  }
}

TEST(ParseAnovaRow, BadRows) {
  struct Case {
    const char* line;
    const char* problem;
  };
  // A bad number in front of the P column is reported as "invalid number". A bad last field is
  // reported as an invalid P or G-G P value, with the whole row quoted. A row cut short has its
  // last number taken as the P field, so "0.41988" and even a df of "1" are reported as invalid P
  // values.
  const Case cases[] = {
      {"Trial          2      45.6x0   36      3.2100     14.209  0.000  0.001  ***",
       "invalid number \"45.6x0\""},
      {"Trial          2      45.610   36      3.2100     14.209  0.000  0.0O1  ***",
       "invalid G-G P value \"0.0O1\" in the row \"Trial          2      45.610   36      3.2100     14.209  0.000  "
       "0.0O1  ***\""},
      {"Trial          2      45.610   36      3.2100     14.209  x.xxx  0.001  ***", "invalid number \"x.xxx\""},
      {"Group          1      30.770   18      12.520     2.4577  0.1.4",
       "invalid P value \"0.1.4\" in the row \"Group          1      30.770   18      12.520     2.4577  0.1.4\""},
      {"Group          1      30.770   18      12.520     2.4577  abc",
       "invalid P value \"abc\" in the row \"Group          1      30.770   18      12.520     2.4577  abc\""},
      // Rows cut short: the last number is no P field.
      {"FIELD          1     0.02997   14     0.07138    0.41988",
       "invalid P value \"0.41988\" in the row \"FIELD          1     0.02997   14     0.07138    0.41988\""},
      {"FIELD          1     0.02997   14     0.07138",
       "invalid P value \"0.07138\" in the row \"FIELD          1     0.02997   14     0.07138\""},
      {"Trial          2      45.610   36      3.2100", "invalid P value \"3.2100\" in the row \"Trial          2      "
                                                        "45.610   36      3.2100\""},
      {"FIELD          1     0.02997   14", "invalid P value \"14\" in the row \"FIELD          1     0.02997   14\""},
      {"FIELD          1", "invalid P value \"1\" in the row \"FIELD          1\""},
      // A damaged P in front of a G-G P: six numbers before the last.
      {"Trial          2      45.610   36      3.2100     14.209  0.00  0.001  ***",
       "more numbers than df, MS, dfe, MSe and F before the P value \"0.001\" in the row \"Trial          2      "
       "45.610   36      3.2100     14.209  0.00  0.001  ***\""},
      {"Trial type", "no P value in the row \"Trial type\""},
      {"Mean        ***", "no P value in the row \"Mean        ***\""},
      {"", "no P value in the row \"\""},
  };
  for (const Case& c : cases) {
    AnovaRow row;
    std::string problem;
    // ParseAnovaRow returns false and fills `problem`. The text must match exactly, because the
    // stop messages quote it.
    EXPECT_FALSE(ParseAnovaRow(c.line, row, problem)) << c.line;
    EXPECT_EQ(problem, c.problem) << c.line;
  }
}

TEST(SeekTableStart, NeedsTheColumnHeadingAfterTheAnovaForLine) {
  // A DV named "ANOVA For X" stands at the start of lines in the means
  // tables; only a line followed by the column heading starts a table.
  const std::string text = "* ANOVA For comment\r\n\r\nANOVA For ANOVA For X\r\n" + kHeading +
                           "\r\nMean           1      312.50   10      4.1000     76.220  0.000         ***\r\n\r\n"
                           "All DVs means for 2 Block\r\nANOVA For X :   12.50   13.75  **\r\nANOVA For Y\r\n"
                           "ANOVA For Z\r\n" + kHeading + "   \r\n";
  // The name given to FromString is the file name used in messages.
  TextReader r = TextReader::FromString(text, "T.FPR");
  std::string name;
  // "* ANOVA For comment" is skipped. "ANOVA For ANOVA For X" is followed by the heading, and only
  // its first "ANOVA For " is removed.
  ASSERT_TRUE(SeekTableStart(r, name));
  EXPECT_EQ(name, "ANOVA For X");
  // "ANOVA For X :" and "ANOVA For Y" in the means block have no heading after them. "ANOVA For Z"
  // does, even though that heading carries trailing blanks.
  ASSERT_TRUE(SeekTableStart(r, name));
  EXPECT_EQ(name, "Z");
  // With no further table the call returns false and leaves `name` as it was.
  EXPECT_FALSE(SeekTableStart(r, name));
  EXPECT_EQ(name, "Z");
}

TEST(CountTablesAndRows, FirstFileFixesTheCounts) {
  struct Case {
    const char* file;
    long long tables;
    long long rows;
  };
  // short_table.FPR still counts 4 rows, because only its first table's rows are counted.
  const Case cases[] = {
      {"EXPT1.FPR", 2, 4},
      {"dv_named_anova_for.FPR", 2, 2},
      {"more_rows_and_tables.FPR", 3, 5},
      {"one_table.FPR", 1, 4},
      {"short_table.FPR", 2, 4},  // only the first table's rows count
  };
  for (const Case& c : cases) {
    std::string path = testutil::DataPath(std::string("ptable/") + c.file);
    EXPECT_EQ(CountAnovaTables(path, c.file), c.tables) << c.file;
    EXPECT_EQ(CountSourceRows(path, c.file), c.rows) << c.file;
  }
  // Comment lines and a file without tables.
  testutil::TempDir dir;
  // A commented line and an "ANOVA For" line without a column heading after it count as no table.
  testutil::WriteFile(dir.File("none.FPR"), "* ANOVA For RT\r\n\r\nANOVA For RT\r\n");
  EXPECT_EQ(CountAnovaTables(dir.File("none.FPR"), "none.FPR"), 0);
  EXPECT_EQ(CountSourceRows(dir.File("none.FPR"), "none.FPR"), 0);
  // Rows up to the end of a file that has no empty line after them.
  testutil::WriteFile(dir.File("open.FPR"), "ANOVA For RT\r\n" + kHeading + "\r\nMean 1 1 1 1 1 0.000\r\nA 1 1 1 1 1 0.5");
  EXPECT_EQ(CountSourceRows(dir.File("open.FPR"), "open.FPR"), 2);
  // An empty line right after the first heading: no rows, and no P table
  // would hold anything.
  testutil::WriteFile(dir.File("empty.FPR"), "ANOVA For RT\r\n" + kHeading + "\r\n\r\nMean 1 1 1 1 1 0.000\r\n\r\n");
  // The stop message begins with the program name set here.
  SetProgramName("Tallon");
  auto empty = CaptureRun([&] { CountSourceRows(dir.File("empty.FPR"), "empty.FPR"); });
  // A captured code of 1 means the run stopped. A code of -1 means it ran to the end.
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.err,
            "Tallon: the first ANOVA table (RT) of empty.FPR has no rows: an empty line follows its column heading.\n");
}

// Reads `text` as one table of `rows` rows into a fresh table; returns the
// captured stop (code -1 when the table was read).
testutil::Captured ReadOne(const std::string& text, long long rows, DVTable& t,
                           const std::string& fileName = "EXPT2.FPR") {
  return CaptureRun([&] {
    TextReader r = TextReader::FromString(text, fileName);
    InitDVTable(t, rows);
    // The context names the file being read, the table number 2, the first file's name and that
    // file's count of 3 tables. If table 2 is never found, the file has only 1 table, which is
    // what the first case below reports.
    TableContext where{fileName, 2, "EXPT1.FPR", 3};
    ReadAnovaTable(r, t, where);
  });
}

TEST(ReadAnovaTable, KeepsLabelsAndTablePAndPassesOverExtraRows) {
  const std::string text = "ANOVA For RT\r\n" + kHeading +
                           "\r\n"
                           "Mean           1      2468.3   18      12.520     197.15  0.000         ***\r\n"
                           "Trial          2      45.610   36      3.2100     14.209  0.000  0.001  ***\r\n"
                           "Extra          2      45.610   36      3.2100     14.209  0.000  0.001  ***\r\n"
                           "\r\n";
  DVTable t;
  // Two rows are asked for, so the "Extra" row is passed over.
  auto c = ReadOne(text, 2, t);
  ASSERT_EQ(c.code, -1) << c.err;
  EXPECT_EQ(t.name, "RT");
  EXPECT_EQ(t.labels[1], "Mean");
  EXPECT_EQ(t.labels[2], "Trial");
  // Mean has no G-G P, so its P of 0.000 is kept. Trial keeps its G-G P.
  EXPECT_EQ(static_cast<long double>(t.tableP[1]), 0.0L);
  // Compared as raw stored values, so the reader's rounding of 0.001 has to match StoredReal's
  // exactly.
  EXPECT_EQ(t.tableP[2].Raw(), StoredReal(0.001L).Raw());
}

TEST(ReadAnovaTable, StopsWithAMessageNamingFileTableAndLine) {
  const std::string head = "ANOVA For RT\r\n" + kHeading + "\r\n";
  const std::string mean = "Mean           1      2468.3   18      12.520     197.15  0.000         ***\r\n";
  const std::string trial = "Trial          2      45.610   36      3.2100     14.209  0.000  0.001  ***\r\n";
  struct Case {
    std::string text;
    long long rows;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"* no table here\r\n", 2, 1, "Tallon: EXPT2.FPR has 1 ANOVA table; EXPT1.FPR has 3.\n"},
      {head + mean + "\r\n" + trial, 2, 1, "Tallon: table 2 (RT) of EXPT2.FPR has 1 row; EXPT1.FPR has 2.\n"},
      {head + "\r\n", 2, 1, "Tallon: table 2 (RT) of EXPT2.FPR has 0 rows; EXPT1.FPR has 2.\n"},
      {head + mean, 2, 1, "Tallon: table 2 (RT) of EXPT2.FPR has 1 row; EXPT1.FPR has 2.\n"},
      {head + mean + trial, 2, 1, "Tallon: EXPT2.FPR ends inside table 2 (RT); the file is cut short.\n"},
      {head + mean + "Trial          2      45.610   36      3.2100     14.209  0.000  0.0", 2, 106,
       "Tallon: EXPT2.FPR line 4: invalid G-G P value \"0.0\" in the row \"Trial          2      45.610   36      "
       "3.2100     14.209  0.000  0.0\" (run-time error 106)\n"},
      {head + mean + "Trial          2      45.610   36      3.2100     14.209\r\n\r\n", 2, 106,
       "Tallon: EXPT2.FPR line 4: invalid P value \"14.209\" in the row \"Trial          2      45.610   36      "
       "3.2100     14.209\" (run-time error 106)\n"},
      {head + mean + trial, 3, 1, "Tallon: table 2 (RT) of EXPT2.FPR has 2 rows; EXPT1.FPR has 3.\n"},
      {head + "Mean           1      2468.3   18      12.520     197.15  O.000         ***\r\n\r\n", 1, 106,
       "Tallon: EXPT2.FPR line 3: invalid P value \"O.000\" in the row \"Mean           1      2468.3   18      "
       "12.520     197.15  O.000         ***\" (run-time error 106)\n"},
  };
  SetProgramName("Tallon");
  for (const Case& c : cases) {
    DVTable t;
    auto got = ReadOne(c.text, c.rows, t);
    EXPECT_EQ(got.code, c.code) << c.text;
    EXPECT_EQ(got.err, c.message) << c.text;
  }
  // A table of the first file with more rows than its first table: its
  // counts decide how every file is read, so the rows must agree.
  DVTable t;
  // When the file read is the first file itself, the rows are compared with its own first table,
  // and the message says so.
  auto first = ReadOne(head + mean + trial + "\r\n", 1, t, "EXPT1.FPR");
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(first.err, "Tallon: table 2 (RT) of EXPT1.FPR has 2 rows; its first table has 1.\n");
}

TEST(InitDVTable, RowCountAboveTheLabelLimitHalts) {
  DVTable t;
  // 808 rows is accepted and sets nRows.
  auto ok = CaptureRun([&] { InitDVTable(t, 808); });
  EXPECT_EQ(ok.code, -1);
  EXPECT_EQ(t.nRows, 808);
  // 809 rows halts with code 1. The message goes to standard output and names Str80ArAlloc.
  auto big = CaptureRun([&] { InitDVTable(t, 809); });
  EXPECT_EQ(big.code, 1);
  EXPECT_EQ(big.out, "HALTING! -- Structure too big\nStr80ArAlloc\n");
}

}  // namespace
