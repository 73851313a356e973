// Matching the input name against a folder: wildcards, case, the folder
// part, the order of the entries, and what is not a file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "ptable/FileMatch.h"
#include "support/FileNames.h"
#include "tests/common/TestUtil.h"

namespace {

using testutil::TempDir;
using testutil::WriteFile;

TEST(WildcardMatch, TableOfCases) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"EXPT1.Fpr", "EXPT1.FPR", true},   // case is ignored ...
      {"EXPT1.Fpr", "expt1.fpr", true},
      {"EXPT1.Fpr", "EXPT1.FP", false},   // ... but every character counts
      {"EXPT1.Fpr", "EXPT1.FPRX", false},
      {"EXPT?.Fpr", "EXPT2.FPR", true},   // "?" is exactly one character
      {"EXPT?.Fpr", "EXPT.FPR", false},
      {"EXPT?.Fpr", "EXPT12.FPR", false},
      {"EXPT1??.Fpr", "EXPT1ab.fpr", true},
      {"EXPT*.Fpr", "EXPT.FPR", true},    // "*" may be empty
      {"EXPT*.Fpr", "EXPT_long_name.v2.FPR", true},  // and may hold "."
      {"*", "anything.at.all", true},
      {"*.*", "NODOT", false},
      {"*1*2", "a1b1c2", true},           // the first "*" must give back
      {"*X", "XXXXXXXXXXXXXXXXXXXXXXXXY", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"\xE9.FPR", "\xC9.FPR", false},    // only ASCII letters fold
      {"*", ".hidden", false},            // hidden names only for a pattern with a leading "."
      {"*.FPR", ".x.FPR", false},
      {"?x.FPR", ".x.FPR", false},
      {".*", ".x.FPR", true},
      {".X*", ".x.FPR", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FileNames, DirectoryPrefixAndStrippedExtensions) {
  EXPECT_EQ(DirectoryPrefix("EXPT1.Fpr"), "");
  EXPECT_EQ(DirectoryPrefix("DATA\\EXPT*.Fpr"), "DATA\\");
  EXPECT_EQ(DirectoryPrefix("..\\EXPT1"), "..\\");
  EXPECT_EQ(DirectoryPrefix("a/b\\c/EXP?.Fpr"), "a/b\\c/");

  FileList list;
  list.names = {"EXPT1.FPR", "run.v2.fpr", "NOEXT", "x.Fpr4"};
  StripExtensions(list);
  // Cut at the last "." only: names with other extensions keep their own.
  EXPECT_EQ(list.names, (std::vector<std::string>{"EXPT1", "run.v2", "NOEXT", "x"}));
}

// Symbolic links: POSIX's.
#ifndef _WIN32
TEST(BuildFileList, SortedByteByByteIgnoringCaseOnlyRegularFiles) {
  TempDir dir;
  // Created in reverse so that creation order and name order differ.
  const char* names[] = {"expt9.fpr", "EXPT3.FPR", "EXPT2.fpr", "EXPT10.FPR", "Expt1.FPR", "EXPT1.TXT"};
  for (const char* n : names) WriteFile(dir.File(n), "x");
  ASSERT_EQ(::mkdir(dir.File("EXPT4.FPR").c_str(), 0755), 0);            // a folder is skipped
  ASSERT_EQ(::symlink("EXPT3.FPR", dir.File("EXPT5.FPR").c_str()), 0);   // a link to a file is taken
  ASSERT_EQ(::symlink("missing", dir.File("EXPT6.FPR").c_str()), 0);     // a dangling one is not

  FileList list;
  BuildFileList(dir.Path() + "/EXPT*.Fpr", list);
  EXPECT_EQ(list.directoryPrefix, dir.Path() + "/");
  EXPECT_EQ(list.names,
            (std::vector<std::string>{"EXPT10.FPR", "EXPT2.fpr", "EXPT3.FPR", "EXPT5.FPR", "Expt1.FPR", "expt9.fpr"}));
  EXPECT_EQ(EntryShownName(list, 0), dir.Path() + "/EXPT10.FPR");
  EXPECT_EQ(EntryPath(list, 0), dir.Path() + "/EXPT10.FPR");
}
#endif

TEST(BuildFileList, FolderTypedWithBackslashesAndInAnotherCase) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directories(testutil::FsPath(dir.File("data/Sub"))));
  WriteFile(dir.File("data/Sub/EXPT1.FPR"), "x");

  FileList list;
  BuildFileList(dir.Path() + "/DATA\\SUB\\expt?.fpr", list);
  ASSERT_EQ(list.names, std::vector<std::string>{"EXPT1.FPR"});
  // Messages show the folder as typed; the file is opened where it is.
  EXPECT_EQ(EntryShownName(list, 0), dir.Path() + "/DATA\\SUB\\EXPT1.FPR");
#ifdef _WIN32
  // There the system finds the folders as typed, ignoring case.
  EXPECT_TRUE(SameFile(EntryPath(list, 0), dir.Path() + "/data/Sub/EXPT1.FPR"));
#else
  EXPECT_EQ(EntryPath(list, 0), dir.Path() + "/data/Sub/EXPT1.FPR");
#endif

  BuildFileList(dir.Path() + "/nowhere/EXPT?.Fpr", list);
  EXPECT_TRUE(list.names.empty());
  BuildFileList(dir.Path() + "/data/Sub/EXPT1.FPR/x.Fpr", list);  // a file as folder
  EXPECT_TRUE(list.names.empty());
}

// Names that differ only in case side by side: a POSIX file system's.
#ifndef _WIN32
TEST(BuildFileList, APlainNameIsThatFileOrItsOneMatchIgnoringCase) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  for (const char* n : {"MIXED.FPR", "mixed.FPR", "Other.fpr", "sub/EXPT1.FPR", "sub/expt1.txt"}) WriteFile(dir.File(n), "x");
  struct Case {
    std::string typed;
    std::vector<std::string> names;
    std::string path;  // of the one entry, below dir
  } cases[] = {
      {"MIXED.FPR", {"MIXED.FPR"}, "MIXED.FPR"},  // exactly, though another differs only in case
      {"mixed.FPR", {"mixed.FPR"}, "mixed.FPR"},
      {"OTHER.Fpr", {"Other.fpr"}, "Other.fpr"},
      {"SUB\\Expt1.Fpr", {"EXPT1.FPR"}, "sub/EXPT1.FPR"},
      {"none.Fpr", {}, ""},
      {"sub", {}, ""},  // a folder is no input file
  };
  for (const Case& c : cases) {
    FileList list;
    BuildFileList(dir.Path() + "/" + c.typed, list);
    EXPECT_EQ(list.names, c.names) << c.typed;
    if (!c.names.empty()) {
      EXPECT_EQ(EntryPath(list, 0), dir.File(c.path)) << c.typed;
    }
  }
  FileList list;
  auto got = testutil::CaptureRun([&] { BuildFileList(dir.Path() + "/Mixed.Fpr", list); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.err, "QuorvB: " + dir.Path() + "/Mixed.Fpr matches several files that differ only in case.\n");
}
#endif

}  // namespace
