// The star marks and the P cells of the P table.
#include <gtest/gtest.h>

#include "ptable/PTableWriter.h"

namespace {

// P values as the reader holds them: read from three decimals, stored.
TEST(StarText, BoundariesBelongToTheStrongerMark) {
  // Each expected mark is three characters wide, blanks included, so every P cell keeps the same
  // width whatever mark it gets.
  struct Case {
    long double p;
    const char* text;
  };
  // A P that sits exactly on a boundary takes the stronger mark: 0.010 gives "***" but 0.011 gives
  // "** ", 0.050 still gives "** ", and 0.100 still gives "*  ". A P of 1.0 gives three blanks.
  const Case cases[] = {
      {0.0L, "***"}, {0.009L, "***"}, {0.010L, "***"}, {0.011L, "** "}, {0.050L, "** "},
      {0.051L, "*  "}, {0.100L, "*  "}, {0.101L, "   "}, {0.5L, "   "},  {0.99L, "   "},
      {1.0L, "   "},  // no question marks in the P table
  };
  for (const Case& c : cases) EXPECT_EQ(StarText(c.p), c.text) << static_cast<double>(c.p);
}

TEST(SingleFileTable, CellsAreElevenCharactersWhateverTheMark) {
  CollatorRun run;
  run.firstFileName = "DATA\\EXPT1.FPR";
  run.nTableDVs = 2;
  run.nTableSources = 3;
  // One outer entry holding two DVTables, one for each DV of the run.
  run.tables.resize(1);
  run.tables[0].resize(2);
  const char* names[] = {"RT", "Reaction tim"};  // a 12-character name shifts its row
  const long double ps[2][3] = {{0.0L, 0.05L, 0.101L}, {0.1L, 0.01L, 1.0L}};
  for (int j = 0; j < 2; ++j) {
    DVTable& t = run.tables[0][j];
    t.name = names[j];
    t.nRows = 3;
    // The loops below write indexes 1 to 3, so labels and tableP are used 1-based.
    ASSERT_TRUE(Str80ArAlloc(t.labels, 3));
    ASSERT_TRUE(RealArAlloc(t.tableP, 3));
    t.labels[1] = "Mean";
    t.labels[2] = "Trial";
    t.labels[3] = "TrialxGroup1";  // a long label shifts the heading line
    // Row j of ps goes to DV j: RT gets 0.0, 0.05 and 0.101, which become "***", "** " and blanks.
    for (int i = 0; i < 3; ++i) t.tableP[i + 1] = ps[j][i];
  }
  TextWriter f = TextWriter::InMemory();
  WriteSingleFileTable(f, run);
  // Each P cell is eleven characters: four decimals, the three-character mark, then two blanks.
  // The DV name fills eight columns, so "Reaction tim" (12 characters) pushes its row four columns
  // to the right.
  EXPECT_EQ(f.Contents(),
            "P Table constructed from file DATA\\EXPT1.FPR:\r\n"
            "\r\n"
            "            Sources:\r\n"
            "      DV:     Mean      Trial   TrialxGroup1   \r\n"
            "      RT    0.0000***  0.0500**   0.1010   \r\n"
            "Reaction tim    0.1000*    0.0100***  1.0000   \r\n");
}

TEST(SingleFileTable, OneSourceAndOneDVGiveFiveLines) {
  CollatorRun run;
  run.firstFileName = "A.FPR";
  run.nTableDVs = 1;
  run.nTableSources = 1;
  run.tables.resize(1);
  run.tables[0].resize(1);
  DVTable& t = run.tables[0][0];
  t.name = "RT";
  t.nRows = 1;
  ASSERT_TRUE(Str80ArAlloc(t.labels, 1));
  ASSERT_TRUE(RealArAlloc(t.tableP, 1));
  t.labels[1] = "Mean";
  // 0.0625 lies above 0.050 and no higher than 0.100, so it is written as "0.0625*  ".
  t.tableP[1] = 0.0625L;
  TextWriter f = TextWriter::InMemory();
  WriteSingleFileTable(f, run);
  EXPECT_EQ(f.Contents(),
            "P Table constructed from file A.FPR:\r\n\r\n            Sources:\r\n"
            "      DV:     Mean   \r\n      RT    0.0625*  \r\n");
}

}  // namespace
