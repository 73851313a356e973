// The programs as a user on Linux meets them: --help and --version, the
// command lines that stay file names, and "cmake --install" into a fresh
// prefix giving two working programs and their manual pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;
using testutil::TempDir;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A program found on the test's PATH, or "" when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string exe = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(exe.c_str(), X_OK) == 0) return exe;
  }
  return "";
}

struct OptionCase {
  const char* exe;
  std::vector<std::string> args;
  int code;
  std::string firstLine;  // of standard output
  std::string holds;      // a text standard output must hold
};

TEST(Options, HelpAndVersionPrintAndSucceed) {
  const std::string usage = "USAGE:  QuorvB  DataFile  [LogFile  [OutFilesName]]";
  const OptionCase cases[] = {
      {QUORVB_EXE, {"--help"}, 0, usage, "  205, 207  floating-point overflow, invalid floating-point operation\n"},
      {QUORVB_EXE, {"--version"}, 0, "QuorvB 1.0", ""},
      {TALLON_EXE, {"--help"}, 0, "Invoke with  Tallon  InFileName[.FPR]  [OutFileName[.PTb]]",
       "Quote a pattern so that the shell does not expand it:  Tallon \"EXP?\" ALL\n"},
      {TALLON_EXE, {"--version"}, 0, "Tallon 1.0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " " + c.args[0]);
    TempDir dir;
    RunResult r = testutil::Run(c.exe, c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(FirstLine(r.out), c.firstLine);
    EXPECT_NE(r.out.find(c.holds), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "nothing is written";
  }
  // The version is two lines: the name and number, and what the program does.
  TempDir dir;
  for (const char* exe : {QUORVB_EXE, TALLON_EXE}) {
    const std::string out = testutil::Run(exe, {"--version"}, dir.Path()).out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  }
}

// Only "--help" or "--version" alone is an option; every other command line
// means what it meant before: its words are file names.
TEST(Options, OtherCommandLinesAreFileNamesAsBefore) {
  struct Case {
    const char* exe;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {QUORVB_EXE, {"--help", "X"}, 2, "QuorvB: --help.RPT: file not found (run-time error 2)\n"},
      {QUORVB_EXE, {"EXP", "--version"}, 2, "QuorvB: --version.LGF: file not found (run-time error 2)\n"},
      {QUORVB_EXE, {"-h"}, 2, "QuorvB: -h.RPT: file not found (run-time error 2)\n"},
      {QUORVB_EXE, {"--HELP"}, 2, "QuorvB: --HELP.RPT: file not found (run-time error 2)\n"},
      {TALLON_EXE, {"--version", "OUT"}, 1, "No matching input files found.\n"},
      {TALLON_EXE, {"--help", "OUT", "MORE"}, 1, ""},  // three arguments: the usage lines
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    testutil::WriteFile(dir.File("EXP.RPT"), " 2 1 1\r\n 1\r\n 2\r\n");
    RunResult r = testutil::Run(c.exe, c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("1.0"), std::string::npos) << r.out;
  }
}

// "cmake --install" of the build these tests belong to, into a temporary
// prefix: the programs (and the companion quorv) run from there and the
// manual pages are in place.
TEST(Install, IntoATemporaryPrefixGivesWorkingProgramsAndManualPages) {
  // QUORVB_EXE is <build>/analysis/driver/QuorvB.
  const fs::path build = fs::path(QUORVB_EXE).parent_path().parent_path().parent_path();
  const std::string cmake = OnPath("cmake");
  if (cmake.empty() || !fs::exists(build / "cmake_install.cmake")) GTEST_SKIP() << "no cmake or no install script";
  TempDir prefix;
  RunResult install = testutil::Run(cmake, {"--install", build.string(), "--prefix", prefix.Path()}, prefix.Path());
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

  const std::string bin = prefix.File("bin/"), man = prefix.File("share/man/man1/");
  for (const char* page : {"QuorvB.1", "Tallon.1", "quorv.1"})
    EXPECT_EQ(ReadFile(man + page), ReadFile(std::string(SOURCE_DIR) + "/" + page)) << page;
  TempDir work;
  RunResult v = testutil::Run(bin + "QuorvB", {"--version"}, work.Path());
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(FirstLine(v.out), "QuorvB 1.0");
  v = testutil::Run(bin + "Tallon", {"--version"}, work.Path());
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(FirstLine(v.out), "Tallon 1.0");
  v = testutil::Run(bin + "quorv", {"--version"}, work.Path());
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(FirstLine(v.out), "quorv 1.0");

  // The installed programs do their work: an example analysed and collated.
  for (const char* ext : {".RPT", ".LGF"})
    testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/MIXED" + ext, work.File(std::string("MIXED") + ext));
  RunResult q = testutil::Run(bin + "QuorvB", {"MIXED"}, work.Path());
  EXPECT_EQ(q.exitCode, 0) << q.err;
  EXPECT_EQ(ReadFile(work.File("MIXED.FPR")), ReadFile(std::string(SOURCE_DIR) + "/examples/MIXED.FPR"));
  RunResult t = testutil::Run(bin + "Tallon", {"MIXED"}, work.Path());
  EXPECT_EQ(t.exitCode, 0) << t.err;
  EXPECT_TRUE(fs::exists(work.File("MIXED.PTb")));

  // The manual pages format without a warning where the formatter is there.
  const std::string groff = OnPath("groff");
  if (groff.empty()) return;
  for (const char* page : {"QuorvB.1", "Tallon.1", "quorv.1"}) {
    RunResult g = testutil::Run(groff, {"-man", "-Tutf8", "-ww", "-z", man + page}, work.Path());
    EXPECT_EQ(g.exitCode, 0) << page;
    EXPECT_EQ(g.err, "") << page;
  }
}

}  // namespace
