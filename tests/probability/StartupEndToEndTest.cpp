// The analysis program's start-up as the user sees it: the seed-file
// notice appears before anything else when ZARNELFILE is set, and the run
// goes on (here to the usage text of an empty command line) with standard
// input at its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/common/TestUtil.h"

namespace {

const char kUsageHead[] = "USAGE:  QuorvB  DataFile  [LogFile  [OutFilesName]]\n";

TEST(StartupEndToEnd, SeedFileNoticeThenTheRunGoesOn) {
  testutil::TempDir dir;
#ifdef _WIN32
  // The program inherits this process's environment.
  _putenv_s("ZARNELFILE", "SEEDS.DAT");
  auto set = testutil::RunQuorvB({}, dir.Path());
  _putenv_s("ZARNELFILE", "");
#else
  // The test runner passes a fixed environment; env adds the variable.
  auto set = testutil::Run("/usr/bin/env", {"ZARNELFILE=SEEDS.DAT", QUORVB_EXE}, dir.Path());
#endif
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(set.out.rfind(std::string("WARNING: UNABLE TO USE SEED FILE.\n"
                                      "FORMAT ERROR DETECTED BUT NOT FIXED - 10/95\n") +
                              kUsageHead,
                          0),
            0u)
      << set.out;

  auto unset = testutil::RunQuorvB({}, dir.Path());
  EXPECT_EQ(unset.exitCode, 1);
  EXPECT_EQ(unset.out.rfind(kUsageHead, 0), 0u) << unset.out;
}

}  // namespace
