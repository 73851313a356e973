// The two programs together: Tallon collates results files that QuorvB
// wrote, in both layouts.
#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

namespace {

// Copies an example's .RPT and .LGF files into the folder under the base name `as`, which QuorvB
// is then run on.
void CopyExample(const testutil::TempDir& dir, const std::string& example, const std::string& as) {
  for (const char* ext : {".RPT", ".LGF"})
    testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/" + example + ext, dir.File(as + ext));
}

TEST(QuorvBToTallon, SingleFileAndPatternLayouts) {
  testutil::TempDir dir;
  CopyExample(dir, "MIXED", "EXPA");
  CopyExample(dir, "RECALL", "R");
  ASSERT_EQ(testutil::RunQuorvB({"EXPA"}, dir.Path()).exitCode, 0);
  // The Tallon run below reads EXPB.FPR, and only this run can have written it, because no EXPB
  // inputs were copied.
  ASSERT_EQ(testutil::RunQuorvB({"EXPA", "EXPA", "EXPB"}, dir.Path()).exitCode, 0);
  ASSERT_EQ(testutil::RunQuorvB({"R"}, dir.Path()).exitCode, 0);

  // "EXP?" matches EXPA and EXPB but not R. Two files give the pattern layout.
  auto both = testutil::RunTallon({"EXP?", "BOTH"}, dir.Path());
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_EQ(both.out, "Found 2 file(s), 8 source(s), & 3 DVs.\nReading EXPA.FPR.\nReading EXPB.FPR.\n");
  EXPECT_EQ(testutil::ReadFile(dir.File("BOTH.PTb")),
            testutil::ReadFile(testutil::DataPath("ptable/from_quorvb/BOTH.PTb")));

  // A single name without wildcards needs no output name: the table is written to R.PTb.
  auto one = testutil::RunTallon({"R"}, dir.Path());
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(testutil::ReadFile(dir.File("R.PTb")),
            testutil::ReadFile(testutil::DataPath("ptable/from_quorvb/R.PTb")));
}

}  // namespace
