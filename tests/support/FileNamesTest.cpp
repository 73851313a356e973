// File-name helpers: default extensions, same-file test, case-insensitive
// lookup of inputs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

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

TEST(FileNames, WithoutExtensionDropsTheLastExtensionOfTheNamePart) {
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"EXP1.DAT", "EXP1"},
      {"EXP1.", "EXP1"},
      {"EXP1", "EXP1"},
      {"study.v1.RPT", "study.v1"},
      {"A.B.C", "A.B"},
      {"A.B.", "A.B"},
      {"..\\D.X\\EXP1", "..\\D.X\\EXP1"},  // a "." in a folder is no extension
      {"../d.x/EXP1.A.FPR", "../d.x/EXP1.A"},
      {"d.x\\sub/EXP1", "d.x\\sub/EXP1"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutExtension(c.name), c.expected) << c.name;
}

// Names that differ only in case side by side, file modes and symbolic
// links: a POSIX file system's (the Windows side has its own path table).
#ifndef _WIN32
TEST(FileNames, CaseInsensitiveLookup) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("exp1.rpt"), "x");
  EXPECT_EQ(ResolveInput(dir.File("EXP1.RPT")), dir.File("exp1.rpt"));
  EXPECT_EQ(ResolveInput(dir.Path() + "\\EXP1.RPT"), dir.File("exp1.rpt"));
  EXPECT_EQ(ResolveInput(dir.File("none")), dir.File("none"));
  testutil::WriteFile(dir.File("Exp1.Rpt"), "y");
  auto got = testutil::CaptureRun([&] { ResolveInput(dir.File("EXP1.RPT")); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.err, "QuorvB: " + dir.File("EXP1.RPT") + " matches several files that differ only in case.\n");
}

// Every folder of a path is looked up as its name part is; an output keeps
// its name part as typed.
TEST(FileNames, InputsAndOutputsFoundInEveryFolderOfTheirPath) {
  testutil::TempDir dir;
  for (const char* folder : {"sub", "sub/Deep", "Data", "two", "Two"}) ::mkdir(dir.File(folder).c_str(), 0755);
  for (const char* file : {"sub/MIXED.RPT", "sub/lower.rpt", "sub/Deep/x.lgf", "Data/EXP1.FPR", "Data/exp1.fpr",
                           "two/a.rpt", "Two/a.rpt"})
    testutil::WriteFile(dir.File(file), "x");
  struct Case {
    std::string typed;
    bool output;
    std::string expected;  // below dir; empty: the run stops
  } cases[] = {
      {"SUB/MIXED.RPT", false, "sub/MIXED.RPT"},
      {"SUB\\mixed.rpt", false, "sub/MIXED.RPT"},
      {"sub/LOWER.RPT", false, "sub/lower.rpt"},
      {"SUB/DEEP/X.LGF", false, "sub/Deep/x.lgf"},
      {"SUB/NONE.RPT", false, "sub/NONE.RPT"},      // the open then fails: file not found
      {"NOWHERE/X.RPT", false, "NOWHERE/X.RPT"},    // path not found
      {"Data/EXP1.FPR", false, "Data/EXP1.FPR"},    // the exact name wins
      {"DATA/Exp1.Fpr", false, ""},                 // two files differ only in case
      {"TWO/a.rpt", false, ""},                     // two folders differ only in case
      {"SUB/mixed.FPR", true, "sub/mixed.FPR"},
      {"SUB\\DEEP\\OUT.FPR", true, "sub/Deep/OUT.FPR"},
      {"data/new.PTb", true, "Data/new.PTb"},
      {"NOWHERE/OUT.FPR", true, "NOWHERE/OUT.FPR"},
  };
  for (const auto& c : cases) {
    const std::string typed = dir.Path() + "/" + c.typed;
    std::string got;
    auto run = testutil::CaptureRun([&] { got = c.output ? ResolveOutput(typed) : ResolveInput(typed); });
    if (c.expected.empty()) {
      EXPECT_EQ(run.code, 1) << c.typed;
      EXPECT_EQ(run.err, "QuorvB: " + typed + " matches several files that differ only in case.\n");
    } else {
      EXPECT_EQ(run.code, -1) << c.typed << run.err;
      EXPECT_EQ(got, dir.File(c.expected)) << c.typed;
    }
  }
}

TEST(FileNames, ListFolder) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("a.fpr"), "x");
  testutil::WriteFile(dir.File(".hidden.fpr"), "x");
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.Path(), "D", names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.fpr", "a.fpr"}));
  EXPECT_FALSE(ListFolder(dir.File("none"), "none", names));
  EXPECT_FALSE(ListFolder(dir.File("a.fpr"), "a.fpr", names));
  ::mkdir(dir.File("closed").c_str(), 0);
  if (::geteuid() != 0) {  // root lists any folder
    auto got = testutil::CaptureRun([&] { ListFolder(dir.File("closed"), "CLOSED\\", names); });
    EXPECT_EQ(got.code, 5);
    EXPECT_EQ(got.err, "QuorvB: folder CLOSED\\: access denied (run-time error 5)\n");
  }
}

TEST(FileNames, SameFile) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.File("a.rpt"), "x");
  ::symlink(dir.File("a.rpt").c_str(), dir.File("link.rpt").c_str());
  EXPECT_TRUE(SameFile(dir.File("a.rpt"), dir.File("link.rpt")));
  EXPECT_TRUE(SameFile(dir.File("new.fpr"), dir.Path() + "/./NEW.FPR"));
  EXPECT_FALSE(SameFile(dir.File("a.rpt"), dir.File("b.rpt")));
}
#endif

}  // namespace
