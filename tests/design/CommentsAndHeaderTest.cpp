// The comment lines at the head of both input files, their echo into the
// results files, and the three-number header of the data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <utility>

#include "analysis/design/CommentLines.h"
#include "analysis/design/DataHeader.h"
#include "tests/common/TestUtil.h"
#include "tests/design/DesignTestUtil.h"

namespace {

using designtest::WithHeader;

// CommentLines is 1-based, so the stored lines are entries 1 to NCommentLines.
std::vector<std::string> Stored(const CommentStore& s) {
  return {s.CommentLines.begin() + 1, s.CommentLines.begin() + 1 + s.NCommentLines};
}

struct CommentCase {
  const char* name;
  std::string text;
  std::vector<std::string> stored;
  int returned;      // the character that ends the scan
  int nextChar;      // what the file reads next
};

TEST(ReadCommentLines, StoresTheLeadingCommentLinesAndConsumesTheCharacterAfterThem) {
  // A 300-character comment line; the cases below expect only its first 120 characters to be kept.
  const std::string longLine = "*" + std::string(299, 'x');
  // The character returned is the one after the comment block and is already consumed. In the
  // first case the blank before "3" is returned and "3" is read next. A leading blank, an empty
  // line or the end of the file ends the block.
  const std::vector<CommentCase> cases = {
      {"two lines then header", "* Reaction times\r\n*cleaned\r\n 3 2 4\r\n", {"* Reaction times", "*cleaned"}, ' ', '3'},
      {"no comments", "D\r\n2\r\n", {}, 'D', TextReader::kLineEnd},
      {"empty file", "", {}, TextReader::kEofChar, TextReader::kEofChar},
      {"blank before star ends the block", "  * text\r\n", {}, ' ', ' '},
      {"empty line ends the block", "* a\r\n\r\n* b\r\n", {"* a"}, TextReader::kLineEnd, TextReader::kLineEnd},
      {"star alone", "*\nd rest", {"*"}, 'd', ' '},
      {"last line without line end", "* only", {"* only"}, TextReader::kEofChar, TextReader::kEofChar},
      {"300 characters keep 120", longLine + "\r\nD", {longLine.substr(0, 120)}, 'D', TextReader::kEofChar},
      {"120 characters keep 120", std::string("*") + std::string(119, 'y') + "\r\nD", {"*" + std::string(119, 'y')}, 'D',
       TextReader::kEofChar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader f = TextReader::FromString(c.text, "T");
    CommentStore store;
    // Starting from 7 shows that the scan resets the count rather than adding to it.
    store.NCommentLines = 7;  // the scan starts the store afresh
    EXPECT_EQ(ReadCommentLines(f, store, CommentWarning::kNone), c.returned);
    EXPECT_EQ(Stored(store), c.stored);
    // Reading one more character checks that exactly one character past the block was consumed.
    EXPECT_EQ(f.ReadChar(), c.nextChar);
  }
}

TEST(ReadCommentLines, KeepsTheFirst200AndWarnsOnceAboutTheRest) {
  std::string text;
  // 205 comment lines ending in CRLF, followed by 'X', the character the scan must return.
  for (int i = 1; i <= 205; ++i) text += "* line " + std::to_string(i) + "\r\n";
  text += "X";
  // The warning's wording depends on which file is being read and names the file given to the
  // TextReader; kNone stays silent.
  const std::pair<CommentWarning, std::string> cases[] = {
      {CommentWarning::kDesignFile,
       "WARNING: the design file EXP1.LGF has more than 200 comment lines; only the first 200 are kept.\n"},
      {CommentWarning::kDataFile,
       "WARNING: the data file EXP1.LGF has more than 200 comment lines; the data file's comment lines are not "
       "kept in the results files.\n"},
      {CommentWarning::kNone, ""},
  };
  for (const auto& [warn, expected] : cases) {
    CommentStore store;
    TextReader f = TextReader::FromString(text, "EXP1.LGF");
    auto cap = testutil::CaptureRun([&] { EXPECT_EQ(ReadCommentLines(f, store, warn), 'X'); });
    EXPECT_EQ(cap.code, -1);
    EXPECT_EQ(store.NCommentLines, 200);
    EXPECT_EQ(store.CommentLines[200], "* line 200");
    EXPECT_EQ(cap.out, expected);
  }
}

TEST(WriteCommentLines, WritesEachLineWithCrLfAndTheClosingCharacterWithoutOne) {
  CommentStore store;
  AddCommentLine(store, "* first");
  AddCommentLine(store, "* second");
  TextWriter none = TextWriter::InMemory();
  // A closing character of '\0' means no closing character is written.
  WriteCommentLines(none, store, '\0');
  EXPECT_EQ(none.Contents(), "* first\r\n* second\r\n");
  TextWriter blank = TextWriter::InMemory();
  WriteCommentLines(blank, store, ' ');
  EXPECT_EQ(blank.Contents(), "* first\r\n* second\r\n ");
  TextWriter empty = TextWriter::InMemory();
  // An empty store writes nothing at all.
  WriteCommentLines(empty, CommentStore{}, '\0');
  EXPECT_EQ(empty.Contents(), "");
}

struct HeaderCase {
  const char* name;
  std::string text;
  int groups, lines, dvs;
};

TEST(ReadDataHeader, ReadsThreeNumbersAfterTheCharacterThatEndsTheComments) {
  const std::vector<HeaderCase> cases = {
      {"documented example", "* Reaction times, block 2\r\n* cleaned 12 May\r\n 3 2 4\r\n 1 2\r\n", 3, 2, 4},
      {"leading blank", " 2 1 3\r\n", 2, 1, 3},
      {"no leading blank loses the first digit", "2 1 3\r\n 7 8\r\n", 1, 3, 7},
      {"numbers on several lines, tab, trailing text", " 3\r\n\r\n 2\r\n\t4 groups\r\n", 3, 2, 4},
      {"missing at the end read as 0", " 3 2", 3, 2, 0},
      {"hexadecimal", " $10 1 1", 16, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesignModel m;
    CommentStore store;
    TextReader f = TextReader::FromString(c.text, "EXP1.RPT");
    auto cap = testutil::CaptureRun([&] { ReadDataHeader(f, m, store); });
    EXPECT_EQ(cap.code, -1) << cap.err;
    EXPECT_EQ(m.NGroups, c.groups);
    EXPECT_EQ(m.LinesPerSubject, c.lines);
    EXPECT_EQ(m.DVsPerLine, c.dvs);
  }
}

TEST(ReadDataHeader, StopsOnNegativeOrInvalidNumbersNamingTheFile) {
  struct Bad {
    std::string text;
    int code;
    std::string err;
  };
  // Negative values stop with code 1 and quote all three numbers found. Fields that cannot be read
  // as numbers stop with run-time error 106, naming the file and the 1-based line; a preceding
  // comment line moves that line to 2.
  const std::vector<Bad> cases = {
      {" 3 -2 4\r\n", 1, "QuorvB: the header of EXP1.RPT must hold three numbers of at least 0 (found 3 -2 4).\n"},
      {" -1 0 0\r\n", 1, "QuorvB: the header of EXP1.RPT must hold three numbers of at least 0 (found -1 0 0).\n"},
      {" 3 x 4\r\n", 106, "QuorvB: EXP1.RPT line 1: invalid number \"x\" (run-time error 106)\n"},
      {"* c\r\n 40000 1 1\r\n", 106, "QuorvB: EXP1.RPT line 2: invalid number \"40000\" (run-time error 106)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DesignModel m;
    CommentStore store;
    TextReader f = TextReader::FromString(c.text, "EXP1.RPT");
    auto cap = testutil::CaptureRun([&] { ReadDataHeader(f, m, store); });
    EXPECT_EQ(cap.code, c.code);
    EXPECT_EQ(cap.err, c.err);
    // Errors go only to standard error; nothing is written to standard output.
    EXPECT_EQ(cap.out, "");
  }
}

TEST(AddHeaderSummary, AddsFourLinesBehindTheDataFilesComments) {
  CommentStore store;
  AddCommentLine(store, "* data comment");
  // WithHeader takes groups, lines per subject and DVs per line, in that order; each is echoed in
  // a fixed scientific format.
  AddHeaderSummary(WithHeader(3, 2, 4), store);
  EXPECT_EQ(Stored(store), (std::vector<std::string>{"* data comment", "* Input file has:",
                                                       "*    3.00000000000000E+0000 group(s),",
                                                       "*    2.00000000000000E+0000 line(s) per subject,",
                                                       "*    4.00000000000000E+0000 DV(s) per line."}));
}

}  // namespace
