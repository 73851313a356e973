// The text reader: line ends, end of file, byte-order mark, and the
// free-format numbers of both programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "support/StoredReal.h"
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

TEST(TextReader, SkipLinePassesOneLineWhateverItsEnd) {
  struct Case {
    const char* what;
    std::string text;
    long line;   // the line the reader is on after SkipLine
    int next;    // the character ReadChar gives then
  } cases[] = {
      {"LF", "ab\ncd", 2, 'c'},
      {"CR LF", "ab\r\ncd", 2, 'c'},
      {"a lone CR belongs to the line", "a\rb\ncd", 2, 'c'},
      {"CR as the last byte ends the line", "ab\r", 2, TextReader::kEofChar},
      {"no line end at all", "ab", 1, TextReader::kEofChar},
      {"empty line", "\n\nx", 2, TextReader::kLineEnd},
  };
  for (const auto& c : cases) {
    TextReader r = R(c.text);
    r.SkipLine();
    EXPECT_EQ(r.Line(), c.line) << c.what;
    EXPECT_EQ(r.ReadChar(), c.next) << c.what;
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

// The reader's conversion against the C library's strtold, which rounds
// correctly: ParseReal must give the identical long double for every
// well-formed token within the stored range (the fast exact path and the
// fallback alike), and read values below the range as zero.
long double BySystem(const std::string& text) {
  long double v = std::strtold(text.c_str(), nullptr);
  long double mag = v < 0 ? -v : v;
  return mag < kStoredMin ? 0.0L : v;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(ParseReal, AgreesWithTheLibraryOnCraftedTokens) {
  const char* cases[] = {
      // the data files' usual scores
      "0", "-0", "+0", "0.0", "-0.0", ".5", "-.25", "502.6", "0.4554", "15.97", "1e5", "2.5E-3",
      // 19 and 20 significant digits, leading and trailing zeros around them
      "9999999999999999999", "18446744073709551615", "12345678901234567890", "1234567890123456789.5",
      "0.0000000000000000000000001234567890123456789", "1234567890123456789000000000",
      "12345678901234567890000000000", "1.0000000000000000000000000000000", "100000000000000000000000000001",
      "000000000000000000000000000012.5", "0.30000000000000000000000000000000000001",
      // the exact powers of ten and one step beyond
      "1e27", "1e28", "1e-27", "1e-28", "9999999999999999999e18", "9999999999999999999e19", "9999999999999999999e-27",
      "1234567890123456789e-46", "0.000000000000000000000000001", "12.5e+26", "12.5e-26",
      // halfway cases of the 64-bit significand (2^64 + 1 and 2^65 + 2 + ...)
      "18446744073709551617", "36893488147419103234", "36893488147419103235", "9223372036854775809.5",
      // ends of the stored range
      "2.9387358770557188E-39", "2.93873587705571877E-39", "2.9E-39", "1.7E38", "1.7014118346039E38",
      "1E-38", "1E-40", "1E-4500", "0.1E-99999999999",
  };
  for (const char* c : cases) {
    long double v = -1;
    ASSERT_TRUE(ParseReal(c, v)) << c;
    EXPECT_TRUE(SameBits(v, BySystem(c))) << c << ": " << static_cast<double>(v);
  }
  // Beyond the stored range: not a number the programs accept.
  long double v = 0;
  for (const char* c : {"1.7015E38", "1.70141183460469229E38", "1.701411834604E38", "-2E39", "1e99999999999", "340282366920938463463374607431768211456"})
    EXPECT_FALSE(ParseReal(c, v)) << c;
}

TEST(ParseReal, AgreesWithTheLibraryOnRandomTokens) {
  std::mt19937_64 rng(7);
  const char* digits = "0123456789";
  for (int i = 0; i < 300000; ++i) {
    std::string t;
    switch (rng() % 3) {
      case 0: t = "-"; break;
      case 1: t = "+"; break;
      default: break;
    }
    // 0 to 24 integer digits and 0 to 24 decimals (at least one digit in
    // all), often with leading or trailing zeros, and sometimes an exponent.
    const int intDigits = static_cast<int>(rng() % 25);
    const int fracDigits = static_cast<int>(rng() % 25) + (intDigits == 0 ? 1 : 0);
    const int zeros = static_cast<int>(rng() % 4);
    for (int k = 0; k < intDigits; ++k) t += (zeros == 1 && k < 5) ? '0' : digits[rng() % 10];
    if (fracDigits > 0 && (intDigits == 0 || rng() % 4 != 0)) {
      t += '.';
      for (int k = 0; k < fracDigits; ++k) t += (zeros == 2 && k >= fracDigits - 6) ? '0' : digits[rng() % 10];
    }
    if (rng() % 3 == 0) {
      t += (rng() % 2) ? 'e' : 'E';
      const int sign = static_cast<int>(rng() % 3);
      if (sign == 1) t += '-';
      if (sign == 2) t += '+';
      t += std::to_string(rng() % 45);
    }
    long double v = -1;
    const long double expected = BySystem(t);
    const long double mag = expected < 0 ? -expected : expected;
    if (!(mag < kStoredLimit - 0x1p86L)) {
      ASSERT_FALSE(ParseReal(t, v)) << t;
      continue;
    }
    ASSERT_TRUE(ParseReal(t, v)) << t;
    ASSERT_TRUE(SameBits(v, expected)) << t << ": " << static_cast<double>(v);
  }
}

TEST(ParseReal, ReaderAgreesWithTheLibraryOnRandomText) {
  // The reader converts the usual scores eight digits at a time straight
  // from its buffer; around the limits of that way (7 and 8 digits before
  // or after the point, exponents, signs, leading zeros) every number must
  // still read as strtold reads it.
  std::mt19937_64 rng(11);
  auto digitRun = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + rng() % (rng() % 4 == 0 ? 1 : 10));
    return d;
  };
  std::vector<std::string> tokens;
  std::string text;
  for (int i = 0; i < 200000; ++i) {
    std::string t = (rng() % 4 == 0) ? (rng() % 2 ? "-" : "+") : "";
    const int intDigits = static_cast<int>(rng() % 10);
    const int fracDigits = static_cast<int>(rng() % 10);
    t += digitRun(intDigits);
    if (fracDigits > 0 || intDigits == 0) t += "." + digitRun(fracDigits > 0 ? fracDigits : 1);
    if (rng() % 8 == 0) t += "E" + std::to_string(static_cast<int>(rng() % 21) - 10);
    tokens.push_back(t);
    text += t;
    switch (rng() % 4) {
      case 0: text += "\r\n"; break;
      case 1: text += "\t"; break;
      case 2: text += "\n  "; break;
      default: text += " "; break;
    }
  }
  TextReader r = R(text);
  for (const std::string& t : tokens) {
    const long double v = r.ReadReal();
    ASSERT_TRUE(SameBits(v, BySystem(t))) << t << ": " << static_cast<double>(v);
  }
  EXPECT_TRUE(r.SeekEof());
}

TEST(ParseReal, RejectsWhatIsNotANumber) {
  long double v = 0;
  for (const char* c : {"", "+", "-", ".", "-.", "1.", "1.e5", "e5", "1e", "1e+", "1e5.5", "1.2.3", "--1", "+-1",
                        "1 ", " 1", "1,5", "0x10", "inf", "nan", "1d5", "1e5x", "\xB2"})
    EXPECT_FALSE(ParseReal(c, v)) << c;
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

TEST(TextReader, NumbersAndLineEndsAtTheBufferEdge) {
  // The reader takes the file in chunks of 64 KiB; a number, its CR LF or
  // the CR alone may fall on the last bytes of a chunk. Every placement
  // reads the same numbers and counts the same lines.
  testutil::TempDir dir;
  for (int shift = 0; shift <= 10; ++shift) {
    const std::string text = std::string(65536 - 8 + shift, ' ') + "12.5\r\n7\r\n-0.25 1e1";
    testutil::WriteFile(dir.File("edge.RPT"), text);
    TextReader r = TextReader::Open(dir.File("edge.RPT"), "edge.RPT");
    EXPECT_EQ(r.ReadReal(), 12.5L) << shift;
    EXPECT_EQ(r.ReadReal(), 7.0L) << shift;
    EXPECT_EQ(r.Line(), 2) << shift;
    EXPECT_EQ(r.ReadReal(), -0.25L) << shift;
    EXPECT_EQ(r.ReadReal(), 10.0L) << shift;
    EXPECT_EQ(r.Line(), 3) << shift;
    EXPECT_TRUE(r.SeekEof()) << shift;
    EXPECT_FALSE(r.MissingNumber()) << shift;
  }
}

TEST(TextReader, ATokenBeyondTheLimitIsNoNumberWhereverItStands) {
  // A token of kMaxToken characters still reads; one more makes it invalid,
  // at the start of the file, in the middle of a chunk and across the edge
  // of one (where the reader gathers the token piece by piece) alike.
  const size_t limit = TextReader::kMaxToken;
  struct Token {
    std::string text;
    bool asInt;
    bool good;
  } tokens[] = {
      {"17." + std::string(limit - 3, '0'), false, true},
      {"17." + std::string(limit - 2, '0'), false, false},
      {"17." + std::string(5000, '0') + "x", false, false},
      {std::string(limit - 1, '0') + "7", true, true},
      {std::string(limit, '0') + "7", true, false},
  };
  const std::string ahead = " 1 2 3\n";
  struct Place {
    const char* name;
    size_t leadingBlanks;  // before the line of the token
  } places[] = {{"start", 0}, {"middle", 1000}, {"edge", 65536 - 2000}};
  testutil::TempDir dir;
  for (const Token& t : tokens) {
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(p.name) + " " + std::to_string(t.text.size()));
      const std::string lead = p.leadingBlanks == 0 ? "" : std::string(p.leadingBlanks, ' ') + ahead;
      testutil::WriteFile(dir.File("long.RPT"), lead + t.text + " 5\n");
      long double got = -1;
      auto run = testutil::CaptureRun([&] {
        TextReader r = TextReader::Open(dir.File("long.RPT"), "long.RPT");
        if (!lead.empty())
          for (int i = 0; i < 3; ++i) r.ReadInt();
        got = t.asInt ? r.ReadInt() : r.ReadReal();
        EXPECT_EQ(r.ReadInt(), 5);
      });
      if (t.good) {
        EXPECT_EQ(run.code, -1) << run.err;
        EXPECT_EQ(got, t.asInt ? 7.0L : 17.0L);
      } else {
        EXPECT_EQ(run.code, 106);
        const std::string line = lead.empty() ? "1" : "2";
        EXPECT_EQ(run.err, "QuorvB: long.RPT line " + line + ": invalid number \"" + t.text.substr(0, 40) +
                               "...\" (run-time error 106)\n");
      }
    }
  }
  // A word is cut at the limit, wherever it stands.
  for (const Place& p : places) {
    const std::string lead = std::string(p.leadingBlanks, ' ');
    testutil::WriteFile(dir.File("word.RPT"), lead + std::string(limit + 100, 'w') + " next");
    TextReader r = TextReader::Open(dir.File("word.RPT"), "word.RPT");
    EXPECT_EQ(r.ReadWord().size(), limit) << p.name;
    EXPECT_EQ(r.ReadWord(), "next") << p.name;
  }
}

TEST(TextReader, MissingFileIsRunTimeError2) {
  testutil::TempDir dir;
  auto got = testutil::CaptureRun([&] { TextReader::Open(dir.File("NONE.RPT"), "NONE.RPT"); });
  EXPECT_EQ(got.code, 2);
  EXPECT_EQ(got.err, "QuorvB: NONE.RPT: file not found (run-time error 2)\n");
  auto noFolder = testutil::CaptureRun([&] { TextReader::Open(dir.File("nodir/X.RPT"), "nodir\\X.RPT"); });
  EXPECT_EQ(noFolder.code, 3);
  EXPECT_EQ(noFolder.err, "QuorvB: nodir\\X.RPT: path not found (run-time error 3)\n");
}

}  // namespace
