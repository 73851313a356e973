/*
 * Builds design texts and header-only models for the design tests, runs ReadDesign over a string
 * or a fixture file with the console captured, and copies the model's tables into vectors.
 * ReadText and ReadFixture hand ReadDesign a lambda that opens the reader. When no comment store
 * is passed, a local one takes the comments and is dropped on return.
 */
#include "tests/design/DesignTestUtil.h"

#include "analysis/design/DesignFile.h"
#include "support/TextReader.h"

namespace designtest {

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  // Every line gets CR LF, the last one too; an empty vector gives an empty string.
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

DesignModel WithHeader(int groups, int linesPerSubject, int dvsPerLine) {
  DesignModel m;
  m.NGroups = groups;
  m.LinesPerSubject = linesPerSubject;
  m.DVsPerLine = dvsPerLine;
  return m;
}

testutil::Captured ReadText(const std::string& text, DesignModel& m, CommentStore* comments) {
  CommentStore local;
  // The lambdas capture by reference, so `local` must outlive CaptureRun, which it does because
  // CaptureRun returns before this function does.
  CommentStore& store = comments != nullptr ? *comments : local;
  return testutil::CaptureRun(
      [&] { ReadDesign([&] { return TextReader::FromString(text, "TEST.LGF"); }, m, store); });
}

testutil::Captured ReadFixture(const std::string& name, DesignModel& m, CommentStore* comments) {
  CommentStore local;
  CommentStore& store = comments != nullptr ? *comments : local;
  std::string path = testutil::DataPath("design/" + name);
  return testutil::CaptureRun([&] { ReadDesign([&] { return TextReader::Open(path, name); }, m, store); });
}

std::vector<int> Ints(const IntArray& a) {
  std::vector<int> v;
  // The arrays are read from index 1 through Count inclusive, so a Count of 0 gives an empty
  // vector.
  for (long long i = 1; i <= a.Count(); ++i) v.push_back(a[i]);
  return v;
}

std::vector<std::string> Texts(const Str80Array& a) {
  std::vector<std::string> v;
  for (long long i = 1; i <= a.Count(); ++i) v.push_back(a[i]);
  return v;
}

}  // namespace designtest
