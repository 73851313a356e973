// File-name helpers: default extensions, same-file test, case-insensitive
// lookup of inputs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/FileNames.h"
#include "tests/common/TestUtil.h"

namespace {

TEST(FileNames, AddDefaultExtension) {
  struct Case {
    std::string name, ext, expected;
  } cases[] = {
      {"EXP1", ".RPT", "EXP1.RPT"},
      {"EXP1.", ".RPT", "EXP1.RPT"},
      {"EXP1.DAT", ".RPT", "EXP1.DAT"},
      {"EXP1", "LGF", "EXP1.LGF"},
      {"..\\DATA\\EXP1", ".LGF", "..\\DATA\\EXP1.LGF"},
      {"../data.v2/EXP1", ".LGF", "../data.v2/EXP1.LGF"},
      {"A.B.", ".RPT", "A.B."},
      {"", ".RPT", ".RPT"},
      {"dir.x\\sub/EXP1.", "FPR", "dir.x\\sub/EXP1.FPR"},
  };
  for (const auto& c : cases) {
    std::string n = c.name;
    AddDefaultExtension(n, c.ext);
    EXPECT_EQ(n, c.expected) << c.name << " + " << c.ext;
  }
}

TEST(FileNames, WithoutExtension) {
  EXPECT_EQ(WithoutExtension("EXP1.DAT"), "EXP1");
  EXPECT_EQ(WithoutExtension("EXP1."), "EXP1");
  EXPECT_EQ(WithoutExtension("A.B.C"), "A");
  EXPECT_EQ(WithoutExtension("..\\D.X\\EXP1"), "..\\D.X\\EXP1");
}

TEST(FileNames, FileExistsAndCaseInsensitiveLookup) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("exp1.rpt"), "x");
  ::mkdir(dir.File("sub").c_str(), 0755);
  EXPECT_TRUE(FileExists(dir.File("exp1.rpt")));
  EXPECT_FALSE(FileExists(dir.File("sub")));
  EXPECT_FALSE(FileExists(dir.File("none")));
  EXPECT_EQ(ResolveInput(dir.File("EXP1.RPT")), dir.File("exp1.rpt"));
  EXPECT_EQ(ResolveInput(dir.Path() + "\\EXP1.RPT"), dir.File("exp1.rpt"));
  EXPECT_EQ(ResolveInput(dir.File("none")), dir.File("none"));
  testutil::WriteFile(dir.File("Exp1.Rpt"), "y");
  auto got = testutil::CaptureRun([&] { ResolveInput(dir.File("EXP1.RPT")); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.err, "QuorvB: " + dir.File("EXP1.RPT") + " matches several files that differ only in case.\n");
}

TEST(FileNames, SameFile) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("a.rpt"), "x");
  ::symlink(dir.File("a.rpt").c_str(), dir.File("link.rpt").c_str());
  EXPECT_TRUE(SameFile(dir.File("a.rpt"), dir.File("link.rpt")));
  EXPECT_TRUE(SameFile(dir.File("new.fpr"), dir.Path() + "/./NEW.FPR"));
  EXPECT_FALSE(SameFile(dir.File("a.rpt"), dir.File("b.rpt")));
}

}  // namespace
