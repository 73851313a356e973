// Subject reading and transformation: the transformations and their domain
// reports, the reshaping by translation records, the group of a subject
// and the scan of the data lines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/engine/Reports.h"
#include "analysis/engine/SubjectReader.h"
#include "support/Fields.h"
#include "support/Stop.h"
#include "tests/common/TestUtil.h"
#include "tests/common/EngineTestUtil.h"

namespace {

using enginetest::Ints;

// A fresh folder for the error file of in-process reports.
class ErrorFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetErrorFileArguments({dir_.File("RUN")}); }
  std::string ErrorFile() { return testutil::ReadFile(dir_.File("RUN.FER")); }
  testutil::TempDir dir_;
};

TEST(Transform, Values) {
  const long double pi = std::numbers::pi_v<long double>;
  struct Case {
    int code;
    long double in, out;
  } cases[] = {
      {0, 2.5L, 2.5L},                       // NONE
      {1, 1, 0},         {1, 10, std::log(10.0L)},  // LNX
      {2, -2, std::log(4.0L)},               // LNSQRX: ln(v x v), negative values too
      {3, 16, 4},                            // SQRTX
      {4, 4, 0.25L},     {4, 0, 32258},  {4, 3.1E-5L, 32258}, {4, -3.1E-5L, 32258},  // INVERSE
      {5, 1, 3.5L},      {5, -1, -3.5L}, {5, 0.5L, std::atanh(0.5L)}, {5, 0.9999L, 3.5L},  // RTOZ
      {6, 100, 3.14159L}, {6, 50, pi / 2}, {6, 0, 0}, {6, 25, pi / 3},  // ARCSIN(PC)
      {7, -0.5L, 0},     {7, 3.5L, 2},                        // SQRT(X+.5)
      {8, 0, 0},         {8, std::expm1(2.0L), 2},            // LN(X+1)
      {9, -1, 32258},    {9, 1, 0.5L},                        // 1DIV(X+1)
      {-10, 15, 5},      {1000, 1, 1001},   {10, 0.25L, 10.25L},  // other codes add themselves
  };
  for (const auto& c : cases) {
    // Each result is stored: compare with the stored value of the exact one
    // (within one unit of the 40-bit format for the library functions).
    const StoredReal got = Transform(c.code, c.in);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.out), std::fabs(static_cast<double>(c.out)) * 2e-12)
        << "code " << c.code << " on " << static_cast<double>(c.in);
  }
}

TEST_F(ErrorFileTest, DomainReports) {
  struct Case {
    int code;
    long double in;
    const char* label;
  } cases[] = {{1, 0, "log"},         {1, -1, "log"},      {2, 0, "log of square"},      {3, -1, "Sqrt"},
               {6, -0.5L, "Arcsin"},  {6, 100.5L, "Arcsin"}, {7, -0.75L, "Sqrt(V+0.5)"}, {8, -1, "log(V+1)"}};
  for (const auto& c : cases) {
    auto got = testutil::CaptureRun([&] { Transform(c.code, c.in); });
    EXPECT_EQ(got.code, 1) << c.label;
    EXPECT_EQ(got.out, "") << c.label;
    EXPECT_NE(got.err.find("run stopped; the reason is in"), std::string::npos);
    EXPECT_EQ(ErrorFile(), std::string("Warning! range error in ") + c.label + " transformation.\r\n" +
                               "     Input value = " + FormatFloat(c.in) + "\r\n");
  }
  // The value field in full, once.
  testutil::CaptureRun([] { Transform(3, -1); });
  EXPECT_EQ(ErrorFile(), "Warning! range error in Sqrt transformation.\r\n     Input value = -1.00000000000000E+0000\r\n");
}

TEST(ApplyTransforms, CodeByInnerIndex) {
  // Two lines of three positions: position 2 takes its square root,
  // position 3 adds 100.
  RealArray v;
  RealArAlloc(v, 6);
  const long double in[] = {4, 9, 1, 16, 25, 2};
  for (int k = 1; k <= 6; ++k) v[k] = in[k - 1];
  ApplyTransforms(2, 3, Ints({0, 3, 100}), v);
  const long double out[] = {4, 3, 101, 16, 5, 102};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(v[k], out[k - 1]) << k;
}

// Reshaping: the subject's values over the record dimensions (dimension 1,
// the DVs, fastest) and the translation record of each dimension.
struct ReshapeCase {
  const char* what;
  std::vector<int> sizes;
  std::vector<std::vector<int>> records;  // empty: no record
  std::vector<long double> in, out;
};

TEST(ReshapeSubject, Table) {
  const ReshapeCase cases[] = {
      {"no records: unchanged", {2, 3}, {{}, {}}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"three dimensions without records", {2, 2, 2}, {{}, {}, {}}, {1, 2, 3, 4, 5, 6, 7, 8},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"codes 1 1 2: mean of levels 1 and 2, then level 3", {1, 3}, {{}, {1, 1, 1, 2}}, {2, 4, 9}, {3, 9}},
      {"codes 2 1 swap the levels", {2, 2}, {{}, {1, 2, 1}}, {1, 2, 3, 4}, {3, 4, 1, 2}},
      {"codes 1 1 -1 -1: (x1 + x2 - x3 - x4) / 2", {1, 4}, {{}, {1, 1, 1, -1, -1}}, {10, 6, 3, 1}, {6}},
      {"codes 0 1: level 1 dropped", {1, 2}, {{}, {1, 0, 1}}, {7, 8}, {8}},
      {"DV codes 2 1 0: swap two DVs, drop the third", {3, 2}, {{1, 2, 1, 0}, {}}, {1, 2, 3, 4, 5, 6},
       {2, 1, 5, 4}},
      {"pair list: level 1 minus level 2 for every DV", {2, 2}, {{}, {2, 1, 2, 1, 1, 2, -1}}, {10, 20, 3, 5},
       {7, 15}},
      {"pair list growing a dimension: 2 levels to 3", {1, 2}, {{}, {2, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1}},
       {4, 6}, {4, 6, 10}},
      {"records on both dimensions", {2, 3}, {{1, 2, 1}, {1, 1, 1, 2}}, {1, 2, 3, 4, 5, 6}, {3, 2, 6, 5}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.sizes.size());
    DynArray<IntArray> records;
    PtrArAlloc(records, 50);
    for (int k = 1; k <= n; ++k)
      if (!c.records[k - 1].empty()) records[k] = Ints(c.records[k - 1]);
    long long room = 1;
    for (int s : c.sizes) room *= std::max(s, 3);
    RealArray a, b;
    RealArAlloc(a, room);
    RealArAlloc(b, room);
    for (size_t i = 0; i < c.in.size(); ++i) a[static_cast<long long>(i) + 1] = c.in[i];
    ReshapeScratch scratch;
    RealArray& result = ReshapeSubject(a, b, n, Ints(c.sizes), records, scratch);
    std::vector<long double> got;
    for (size_t i = 1; i <= c.out.size(); ++i) got.push_back(result[static_cast<long long>(i)]);
    EXPECT_EQ(got, c.out) << c.what;
  }
}

TEST(RotateLeft, MovesTheFirstToTheEnd) {
  IntArray dst = Ints({0, 0, 0});
  RotateLeft(3, Ints({1, 2, 3}), dst);
  EXPECT_EQ(dst[1], 2);
  EXPECT_EQ(dst[2], 3);
  EXPECT_EQ(dst[3], 1);
}

TEST_F(ErrorFileTest, GroupOfASubject) {
  DesignModel m = enginetest::MakeDesign({2, 3}, 1, 1, 3, 2, 1);
  auto groups = [&](int subjects) {
    std::vector<long long> g;
    for (int s = 1; s <= subjects; ++s) g.push_back(SubjectGroup(m, s, 3));
    return g;
  };
  EXPECT_EQ(groups(6), (std::vector<long long>{1, 2, 3, 1, 2, 3}));  // interleaved
  m.ByGroupOn = true;
  m.ByGroup = 2;
  EXPECT_EQ(groups(6), (std::vector<long long>{1, 1, 2, 2, 3, 3}));  // blocks
  m.GroupCodesOn = true;
  m.GroupMap = Ints({0, 3, 1});
  EXPECT_EQ(groups(6), (std::vector<long long>{0, 0, 3, 3, 1, 1}));  // mapped; 0 skips

  // A seventh subject in blocks of two lies beyond the three groups.
  m.GroupCodesOn = false;
  auto got = testutil::CaptureRun([&] { SubjectGroup(m, 7, 3); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(ErrorFile(),
            "FATAL ERROR DETECTED in ANOVA DESIGN\r\nANOVA Design and (Translated) Data File\r\n"
            " do not match with respect to group of subject 7: 4 <> 1..3.\r\n");
  // A map whose analysis group exceeds the design.
  m.GroupCodesOn = true;
  m.GroupMap = Ints({1, 2, 5});
  got = testutil::CaptureRun([&] { SubjectGroup(m, 5, 3); });
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(ErrorFile().find("group of subject 5: 5 <> 1..3."), std::string::npos);
}

// The scan of the data lines: what is passed over and where the data ends.
TEST(DataScan, SkippedLinesAndTheEnd) {
  // 1 line per subject, 2 values per line.
  const std::string text =
      " 2 1 2 header\n"
      "* a comment\n"
      "\n"
      " 1 2 rest of line ignored\n"
      "3 4\n"           // lost its blank: skipped, noted
      "*\n"
      " 5 6\n"
      "\t7 8\n"         // a tab is not a blank: skipped, noted
      " \t \n"          // blanks only
      "x\n"
      "   \n";
  TextReader f = TextReader::FromString(text, "T.RPT");
  DesignModel m = enginetest::MakeDesign({2}, 0, 2, 2, 1, 2);
  RealArray buf;
  RealArAlloc(buf, 2);
  DataScan scan;
  SkipToDataLine(f, scan);
  std::vector<long double> values;
  long long subjects = 0;
  while (!AtDataEnd(f, scan)) {
    ReadSubject(f, m, buf, ++subjects, scan);
    values.push_back(buf[1]);
    values.push_back(buf[2]);
  }
  EXPECT_EQ(subjects, 2);
  EXPECT_EQ(values, (std::vector<long double>{1, 2, 5, 6}));
  EXPECT_EQ(scan.dataLikeSkipped, 2);
  EXPECT_EQ(scan.firstDataLikeLine, 5);
}

TEST(DataScan, FileEndingInsideARecord) {
  TextReader f = TextReader::FromString(" 1 2 2\n 1 2\n 3 4\n 5 6\n", "T.RPT");
  DesignModel m = enginetest::MakeDesign({2}, 1, 1, 1, 2, 2);
  RealArray buf;
  RealArAlloc(buf, 4);
  DataScan scan;
  SkipToDataLine(f, scan);
  ReadSubject(f, m, buf, 1, scan);
  ASSERT_FALSE(AtDataEnd(f, scan));
  auto got = testutil::CaptureRun([&] { ReadSubject(f, m, buf, 2, scan); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out, "ERROR: the data file ends inside the record of subject 2.\n");
}

}  // namespace
