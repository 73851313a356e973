// The decimals rule, the significance marks and the trimmed names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/output/Formats.h"
#include "support/StoredReal.h"

namespace {

TEST(Formats, DecimalsFor) {
  const struct {
    long double x;
    int decimals;
  } cases[] = {
      {1000.0001L, 1}, {1000.0L, 2}, {100.0L, 3}, {10.5L, 3}, {10.0L, 4}, {1.0001L, 4},
      {1.0L, 5},       {0.0L, 5},    {-2500.0L, 5}, {0.5L, 5}, {1000.5L, 1}, {123456789.5L, 1},
      {100.0001L, 2},  {-0.0L, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalsFor(c.x), c.decimals) << static_cast<double>(c.x);
}

TEST(Formats, SignificanceMarksAtAndAroundEveryBoundary) {
  const struct {
    long double p;
    const char* mark;
  } cases[] = {
      {0.0L, "***"},
      {0.01L, "***"},
      {std::nextafter(0.01L, 1.0L), "**"},
      {0.03L, "**"},
      {0.049L, "**"},
      {0.05L, "**"},
      {std::nextafter(0.05L, 1.0L), "*"},
      {0.051L, "*"},
      {0.07L, "*"},
      {0.10L, "*"},
      {std::nextafter(0.10L, 1.0L), ""},
      {0.5L, ""},
      {std::nextafter(0.90L, 0.0L), ""},
      {0.90L, "?"},
      {0.905L, "?"},
      {0.92L, "?"},
      {std::nextafter(0.95L, 0.0L), "?"},
      {0.95L, "??"},
      {0.97L, "??"},
      {std::nextafter(0.99L, 0.0L), "??"},
      {0.99L, "???"},
      {1.0L, "???"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignificanceMark(c.p), c.mark) << static_cast<double>(c.p);
    TextWriter w = TextWriter::InMemory();
    w.Text("x");
    WriteSignificanceMarks(w, c.p);
    EXPECT_EQ(w.Contents(), std::string("x") + c.mark);
  }
}

TEST(Formats, StoredPValuesAreJudgedAsTheyAreHeld) {
  // A P value is compared as the stored real holds it, widened, against the
  // long double boundary. The stored reals nearest 0.01, 0.05 and 0.10 lie a
  // hair above them, those nearest 0.90, 0.95 and 0.99 a hair below, so each
  // of them takes the weaker mark.
  const struct {
    long double p;
    const char* mark;
  } cases[] = {
      {0.01L, "**"}, {0.05L, "*"}, {0.10L, ""}, {0.90L, ""}, {0.95L, "?"}, {0.99L, "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignificanceMark(StoredReal(c.p)), c.mark) << static_cast<double>(c.p);
}

TEST(Formats, TrimmedNames) {
  const struct {
    std::string name;
    int length;
    const char* written;
  } cases[] = {
      {"Reaction time (ms)", 12, "Reaction tim"},
      {"RT          ", 2, "RT"},
      {"RT", 2, "RT"},
      {"Trial 2", 7, "Trial 2"},
      {"", 0, ""},
      {"            ", 0, ""},
      {"            X", 0, ""},     // position 13 is never looked at
      {"  X", 3, "  X"},            // leading blanks stay
      {"Reaction   x", 12, "Reaction   x"},
      {"Reaction    x", 8, "Reaction"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimmedLength(c.name), c.length) << '"' << c.name << '"';
    TextWriter w = TextWriter::InMemory();
    WriteTrimmedName(w, c.name);
    EXPECT_EQ(w.Contents(), c.written) << '"' << c.name << '"';
  }
}

}  // namespace
