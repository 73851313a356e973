// The text reader: line ends, end of file, byte-order mark, and the
// free-format numbers of both programs.
#include <gtest/gtest.h>

#include "support/TextReader.h"
#include "tests/common/TestUtil.h"

namespace {

TextReader R(const std::string& text) { return TextReader::FromString(text, "EXP1.RPT"); }

TEST(TextReader, LinesEndAtLfOrCrLf) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF", "ab\ncd\n", {"ab", "cd"}},
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"no final line end", "ab\ncd", {"ab", "cd"}},
      {"code 26 ends the file", "ab\ncd\x1a" "ef\n", {"ab", "cd"}},
      {"byte-order mark skipped", "\xEF\xBB\xBF" "ab\n", {"ab"}},
      {"empty lines", "\n\nx\n", {"", "", "x"}},
      {"a lone CR inside a line is a character", "a\rb\n", {"a\rb"}},
  };
  for (const auto& c : cases) {
    TextReader r = R(c.text);
    std::vector<std::string> got;
    while (!r.Eof()) got.push_back(r.ReadLine());
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

TEST(TextReader, LongLinesKeep255Characters) {
  TextReader r = R(std::string(300, 'x') + "\nnext\n");
  EXPECT_EQ(r.ReadLine().size(), 255u);
  EXPECT_EQ(r.ReadLine(), "next");
}

TEST(TextReader, CharactersAtLineEndsAndEndOfFile) {
  TextReader r = R("a\nb");
  EXPECT_EQ(r.ReadChar(), 'a');
  EXPECT_TRUE(r.Eoln());
  EXPECT_EQ(r.ReadChar(), TextReader::kLineEnd);
  EXPECT_EQ(r.ReadChar(), TextReader::kLineEnd);  // not passed
  r.SkipLine();
  EXPECT_EQ(r.Line(), 2);
  EXPECT_EQ(r.ReadChar(), 'b');
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.ReadChar(), TextReader::kEofChar);
}

TEST(TextReader, GoodNumbers) {
  struct Case {
    std::string text;
    std::vector<int> ints;
  } intCases[] = {
      {" 3 2 4", {3, 2, 4}},
      {"\t-7\r\n\r\n +12", {-7, 12}},
      {"$1F $7FFF", {31, 32767}},
      {"-32768 32767", {-32768, 32767}},
  };
  for (const auto& c : intCases) {
    TextReader r = R(c.text);
    for (int v : c.ints) EXPECT_EQ(r.ReadInt(), v) << c.text;
    EXPECT_TRUE(r.SeekEof()) << c.text;
  }
  struct RealCase {
    std::string text;
    long double value;
  } realCases[] = {
      {"1.5", 1.5L}, {"-.25", -0.25L}, {"+3", 3.0L}, {"1e5", 1e5L}, {"2.5E-3", 2.5e-3L},
      {"1E-45", 0.0L},  // below the stored range reads as zero
      {"1.7E38", 1.7e38L},
  };
  for (const auto& c : realCases) {
    TextReader r = R(c.text + "\n");
    EXPECT_EQ(r.ReadReal(), c.value) << c.text;
    EXPECT_FALSE(r.MissingNumber());
  }
}

TEST(TextReader, NumberThatStopsLeavesTheDelimiterUnread) {
  TextReader r = R("12 rest\n");
  EXPECT_EQ(r.ReadInt(), 12);
  EXPECT_EQ(r.ReadChar(), ' ');
}

TEST(TextReader, MissingNumbersAtTheEndReadAsZero) {
  TextReader r = R(" 3 \n\n  ");
  EXPECT_EQ(r.ReadInt(), 3);
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_TRUE(r.MissingNumber());
  EXPECT_EQ(r.ReadReal(), 0.0L);
  EXPECT_TRUE(r.MissingNumber());
}

TEST(TextReader, BadNumbersAreRunTimeError106) {
  struct Case {
    std::string text;
    bool asInt;
    std::string message;
  } cases[] = {
      {"\n\n 2x", true, "QuorvB: EXP1.RPT line 3: invalid number \"2x\" (run-time error 106)"},
      {"32768", true, "QuorvB: EXP1.RPT line 1: invalid number \"32768\" (run-time error 106)"},
      {"-32769", true, "QuorvB: EXP1.RPT line 1: invalid number \"-32769\" (run-time error 106)"},
      {"1.5", true, "QuorvB: EXP1.RPT line 1: invalid number \"1.5\" (run-time error 106)"},
      {"$", true, "QuorvB: EXP1.RPT line 1: invalid number \"$\" (run-time error 106)"},
      {"1e5x", false, "QuorvB: EXP1.RPT line 1: invalid number \"1e5x\" (run-time error 106)"},
      {"inf", false, "QuorvB: EXP1.RPT line 1: invalid number \"inf\" (run-time error 106)"},
      {"nan", false, "QuorvB: EXP1.RPT line 1: invalid number \"nan\" (run-time error 106)"},
      {",5", false, "QuorvB: EXP1.RPT line 1: invalid number \",5\" (run-time error 106)"},
      {"1,5", false, "QuorvB: EXP1.RPT line 1: invalid number \"1,5\" (run-time error 106)"},
      {"0x1p3", false, "QuorvB: EXP1.RPT line 1: invalid number \"0x1p3\" (run-time error 106)"},
      {"1.", false, "QuorvB: EXP1.RPT line 1: invalid number \"1.\" (run-time error 106)"},
      {"e5", false, "QuorvB: EXP1.RPT line 1: invalid number \"e5\" (run-time error 106)"},
      {"2E39", false, "QuorvB: EXP1.RPT line 1: invalid number \"2E39\" (run-time error 106)"},
  };
  for (const auto& c : cases) {
    auto got = testutil::CaptureRun([&] {
      TextReader r = R(c.text);
      if (c.asInt)
        r.ReadInt();
      else
        r.ReadReal();
    });
    EXPECT_EQ(got.code, 106) << c.text;
    EXPECT_EQ(got.err, c.message + "\n") << c.text;
  }
}

TEST(TextReader, FileReadAcrossBufferBoundaries) {
  testutil::TempDir dir;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += " " + std::to_string(i % 1000) + ".25" + (i % 7 == 0 ? "\r\n" : "\t");
  testutil::WriteFile(dir.File("big.RPT"), text);
  TextReader r = TextReader::Open(dir.File("big.RPT"), "big.RPT");
  long double sum = 0, expected = 0;
  for (int i = 0; i < 40000; ++i) {
    sum += r.ReadReal();
    expected += (i % 1000) + 0.25L;
  }
  EXPECT_EQ(sum, expected);
  EXPECT_TRUE(r.SeekEof());
}

TEST(TextReader, MissingFileIsRunTimeError2) {
  testutil::TempDir dir;
  auto got = testutil::CaptureRun([&] { TextReader::Open(dir.File("NONE.RPT"), "NONE.RPT"); });
  EXPECT_EQ(got.code, 2);
  EXPECT_EQ(got.err, "QuorvB: NONE.RPT: file not found (run-time error 2)\n");
}

}  // namespace
