// The real program on small data and design files: the stops of the
// analysis (the design that does not fit the data, the record count, a
// group beyond the design, unequal or too small groups, a file ending
// inside a record, a score outside its transformation's domain, tables
// that need more memory than the machine has) and the warnings that let
// the run go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/engine/RunAnova.h"
#include "tests/common/TestUtil.h"
#include "tests/common/EngineTestUtil.h"

namespace {

constexpr int kAnyCode = -999;  // the run goes on to the results files

std::string Mismatch(const std::string& reason) {
  return "FATAL ERROR DETECTED in ANOVA DESIGN\r\nANOVA Design and (Translated) Data File\r\n"
         " do not match with respect to " + reason + ".\r\n";
}

struct Case {
  const char* what;
  std::vector<std::string> args;   // data file, design file
  int code;
  std::string out;                 // standard output, exactly
  std::string errorFile;           // the error file's contents; empty: no error file
};

TEST(EndToEnd, StopsAndWarningsOfTheAnalysis) {
  const std::string sixLines =
      "Oops.  This program is halting because of an error reading data file.\n"
      "There only seem to be 7 subjects in the file.\n"
      "These are not evenly divisible among the 2 groups\n"
      "  defined by your between-subjects factors.\n"
      "This version of Quorv can only analyze data sets with\n"
      "  equal numbers of subjects in all groups.  Sorry :(\n";
  const Case cases[] = {
      {"three groups in the design, four in the data", {"mismatch_groups"}, 1, "", Mismatch("number of groups")},
      {"four values per subject expected, six present", {"mismatch_values"}, 1, "",
       Mismatch("number of data values per subject: 4 <> 6")},
      {"a layout of 8 values for records of 6", {"mismatch_layout"}, 1, "",
       Mismatch("size of the data layout: 8 <> 6")},
      {"a block of subjects beyond the groups", {"group_beyond_design"}, 1, "",
       Mismatch("group of subject 5: 3 <> 1..2")},
      {"seven records for two groups", {"record_count", "two_groups"}, 1, sixLines, ""},
      {"the file ends inside a record", {"ends_inside_record", "two_groups"}, 1,
       "ERROR: the data file ends inside the record of subject 4.\n", ""},
      {"one subject per group", {"one_subject_per_group", "two_groups"}, 1,
       "ERROR: each group needs at least two subjects; the error terms have no degrees of freedom.\n", ""},
      {"merged data groups make unequal groups", {"merged_groups"}, 1,
       "ERROR: the groups of the analysis hold different numbers of subjects: group 1 has 4, group 2 has 2.\n", ""},
      {"log of zero", {"log_of_zero"}, 1, "",
       "Warning! range error in log transformation.\r\n     Input value =  0.00000000000000E+0000\r\n"},
      {"blank lines and a comment after the last record", {"trailing_blank_lines", "two_groups"}, kAnyCode, "", ""},
      {"lines that lost their leading blank", {"lines_without_blank", "two_groups"}, kAnyCode,
       "WARNING: 3 data lines did not begin with a blank and were skipped (first: line 7).\n", ""},
  };
  for (const auto& c : cases) {
    testutil::TempDir dir;
    const std::string data = c.args[0];
    const std::string design = c.args.size() > 1 ? c.args[1] : c.args[0];
    testutil::CopyFile(testutil::DataPath("engine/" + data + ".RPT"), dir.File(data + ".RPT"));
    testutil::CopyFile(testutil::DataPath("engine/" + design + ".LGF"), dir.File(design + ".LGF"));
    const auto run = testutil::RunQuorvB(c.args, dir.Path());
    const std::string base = c.args.back();
    if (c.code != kAnyCode) {
      EXPECT_EQ(run.exitCode, c.code) << c.what << "\n" << run.err;
      EXPECT_FALSE(testutil::Exists(dir.File(base + ".FPR"))) << c.what;
      EXPECT_FALSE(testutil::Exists(dir.File(base + ".FBK"))) << c.what;
    }
    if (c.code == kAnyCode) {
      // The analysis went through: the run completes (or stops at a step
      // not built yet), and only the banner follows the expected lines.
      EXPECT_TRUE(run.exitCode == 0 || run.err.find("not built yet") != std::string::npos) << c.what << run.err;
      EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.what;
      EXPECT_EQ(run.out.find("Oops"), std::string::npos) << c.what;
      EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(run.out, c.out) << c.what;
    }
    if (c.errorFile.empty()) {
      EXPECT_FALSE(testutil::Exists(dir.File(base + ".FER"))) << c.what;
    } else {
      ASSERT_TRUE(testutil::Exists(dir.File(base + ".FER"))) << c.what;
      EXPECT_EQ(testutil::ReadFile(dir.File(base + ".FER")), c.errorFile) << c.what;
      EXPECT_EQ(run.err, "QuorvB: run stopped; the reason is in " + base + ".FER\n") << c.what;
    }
  }
}

// The memory the tables of a run need is checked before the data are read.
// The largest design the allocators let through, one within factor of
// 10,921 levels (with one DV: a subject holds at most 10,921 values), needs
// some 950 MB, mostly the epsilon sums of the factor (10,920 x 10,921 / 2
// reals). Run with an address space of 400 MB, the program stops at once
// with the size halt naming the need, and writes nothing.
TEST(EndToEnd, MemoryNeedBeyondTheMachineStopsBeforeReading) {
  struct Case {
    long long need, available;
    int code;
    std::string out;
  } cases[] = {
      {5LL << 20, 0, -1, ""},          // the system does not tell: nothing checked
      {5LL << 20, 5LL << 20, -1, ""},  // exactly what there is
      {(5LL << 20) + 1, 5LL << 20, 1, "HALTING! -- Structure too big\ntables of the analysis: 6 MB needed, 5 MB available\n"},
  };
  for (const auto& c : cases) {
    const auto got = testutil::CaptureRun([&] { CheckMemoryNeed(c.need, c.available); });
    EXPECT_EQ(got.code, c.code) << c.need;
    EXPECT_EQ(got.out, c.out) << c.need;
  }

  enginetest::Analysis a{enginetest::MakeDesign({10921}, 1, 1, 1, 10921, 1)};
  SetUpWorkArrays(a.m, a.r, a.w);
  const long long need = RunTableBytes(a.m);
  EXPECT_GE(need, 10920LL * 10921 / 2 * static_cast<long long>(sizeof(long double)));
  EXPECT_LT(need, 1LL << 30);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#elif defined(_WIN32)
  GTEST_SKIP() << "the end-to-end part sets an address-space limit with a POSIX shell";
#endif
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("HUGE.LGF"), "D\n0\nByGroup: 0\n1\nAFAC 10921\nDV\nY1\n-\n");
  testutil::WriteFile(dir.File("HUGE.RPT"), " 1 10921 1\n");
  const auto run = testutil::Run("/bin/sh", {"-c", "ulimit -v 409600 && exec \"$0\" HUGE", QUORVB_EXE}, dir.Path());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  constexpr long long kMB = 1024 * 1024;
  EXPECT_EQ(run.out, "HALTING! -- Structure too big\ntables of the analysis: " + std::to_string((need + kMB - 1) / kMB) +
                         " MB needed, 400 MB available\n");
  EXPECT_FALSE(testutil::Exists(dir.File("HUGE.FPR")));
  EXPECT_FALSE(testutil::Exists(dir.File("HUGE.FBK")));
}

}  // namespace
