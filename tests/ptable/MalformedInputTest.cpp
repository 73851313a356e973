// Malformed results files end in a clear message naming the file, never in
// a crash or a P table with wrong values. The run is made in-process, so
// that hundreds of damaged files are tried quickly (and under the sanitizers
// in the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ptable/Collator.h"
#include "support/Stop.h"
#include "tests/common/TestUtil.h"

namespace {

using testutil::CaptureRun;
using testutil::DataPath;
using testutil::Exists;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

struct Outcome {
  int code;  // 0 for a complete run
  std::string err;
  std::string table;  // the P table written, if any
};

Outcome Collate(const TempDir& dir, const std::string& contents) {
  WriteFile(dir.File("CUT.FPR"), contents);
  std::remove(dir.File("OUT.PTb").c_str());
  SetProgramName("Tallon");
  int code = 0;
  auto c = CaptureRun([&] { code = RunTallon({dir.File("CUT.FPR"), dir.File("OUT")}); });
  Outcome o{c.code == -1 ? code : c.code, c.err, ""};
  if (Exists(dir.File("OUT.PTb"))) o.table = ReadFile(dir.File("OUT.PTb"));
  return o;
}

// The lines of a P table up to and including line `n` (1-based).
std::string FirstLines(const std::string& text, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) pos = text.find("\r\n", pos) + 2;
  return text.substr(0, pos);
}

// The places to cut EXPT1.FPR: after every line, and at every byte of the
// lines where a cut is hardest to notice: the second table's start and
// column heading, a row with a G-G P, and the last row of each table.
std::vector<size_t> CutPoints(const std::string& text) {
  std::vector<size_t> cuts{0};
  const int everyByte[] = {7, 9, 11, 12, 16};
  int lineNo = 1;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (std::find(std::begin(everyByte), std::end(everyByte), lineNo) != std::end(everyByte))
      for (size_t i = start + 1; i <= end + 1; ++i) cuts.push_back(i);
    cuts.push_back(end + 2);
    start = end + 2;
    ++lineNo;
  }
  return cuts;
}

TEST(MalformedInput, FileCutShort) {
  TempDir dir;
  const std::string full = ReadFile(DataPath("ptable/EXPT1.FPR"));
  std::string expected = ReadFile(DataPath("ptable/EXPT1.expected.PTb"));
  expected = "P Table constructed from file " + dir.File("CUT.FPR") + expected.substr(expected.find(':'));
  // With the second table cut away before its column heading, the file reads
  // as one with a single DV: the P table then holds that DV's line only.
  const std::string firstDVOnly = FirstLines(expected, 5);
  int complete = 0, single = 0, stopped = 0;
  for (size_t cut : CutPoints(full)) {
    Outcome o = Collate(dir, full.substr(0, cut));
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    if (o.code == 0) {
      EXPECT_EQ(o.err, "");
      if (o.table == expected) {
        ++complete;
      } else {
        EXPECT_EQ(o.table, firstDVOnly);
        ++single;
      }
    } else {
      ++stopped;
      EXPECT_TRUE(o.code == 1 || o.code == 106) << o.code;
      EXPECT_NE(o.err.find(dir.File("CUT.FPR")), std::string::npos) << o.err;
      EXPECT_EQ(o.table, "");
    }
  }
  EXPECT_GT(complete, 0);
  EXPECT_GT(single, 0);
  EXPECT_GT(stopped, 0);
}

TEST(MalformedInput, EveryNumberOfARowReplacedByText) {
  TempDir dir;
  const std::string full = ReadFile(DataPath("ptable/EXPT1.FPR"));
  // Every row line of both tables (lines 6-9 and 13-16); every word after
  // the 12 label columns except the marks.
  int lineNo = 0;
  size_t lineStart = 0;
  int tried = 0;
  while (lineStart < full.size()) {
    size_t lineEnd = full.find("\r\n", lineStart);
    ++lineNo;
    if ((lineNo >= 6 && lineNo <= 9) || (lineNo >= 13 && lineNo <= 16)) {
      for (size_t i = lineStart + 12; i < lineEnd;) {
        while (i < lineEnd && full[i] == ' ') ++i;
        size_t j = i;
        while (j < lineEnd && full[j] != ' ') ++j;
        if (j > i && full[i] != '*') {
          std::string damaged = full.substr(0, i) + "1x" + full.substr(j);
          Outcome o = Collate(dir, damaged);
          SCOPED_TRACE("line " + std::to_string(lineNo) + " word " + full.substr(i, j - i));
          EXPECT_EQ(o.code, 106);
          // "invalid number", or "invalid P value" / "invalid G-G P value"
          // followed by the row.
          const std::string at = dir.File("CUT.FPR") + " line " + std::to_string(lineNo) + ": invalid ";
          ASSERT_NE(o.err.find(at), std::string::npos) << o.err;
          EXPECT_NE(o.err.find("\"1x\"", o.err.find(at)), std::string::npos) << o.err;
          EXPECT_EQ(o.table, "");
          ++tried;
        }
        i = j;
      }
    }
    lineStart = lineEnd + 2;
  }
  EXPECT_EQ(tried, 8 * 6 + 4);  // six numbers a row, four rows with a G-G P
}

}  // namespace
