// How the real programs create, publish and give up their results files:
// targets that cannot be replaced, long names, runs at the same time, stop
// signals, outputs checked before the work, inputs that are not files, and
// the error file of an earlier failed run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TestUtil.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunQuorvB;
using testutil::TempDir;
using testutil::WriteFile;

std::string Example(const std::string& name) { return ReadFile(std::string(SOURCE_DIR) + "/examples/" + name); }

const std::string kEarlierFpr = "results of an earlier run\r\n";
const std::string kEarlierFbk = "second results of an earlier run\r\n";

// Starts `exe` with `args` in `cwd` without waiting, its output thrown away
// (standard error into `errPath` when given); with `asNobody` (only as the
// superuser) it runs as the user nobody.
pid_t Start(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
            bool asNobody = false, const std::string& errPath = "") {
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int err = errPath.empty() ? null : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0)
      ::_exit(127);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    ::execve(exe.c_str(), cargv.data(), environ);
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Names in `dir` that start like the programs' temporary files or lock;
// with `written`, only temporary files that have been written to.
std::vector<std::string> Leftovers(const std::string& dir, bool written = false) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    std::error_code ec;
    if (name.rfind(".quorv-", 0) == 0 && (!written || fs::file_size(e.path(), ec) > 0)) names.push_back(name);
  }
  return names;
}

void EarlierPair(const TempDir& dir) {
  WriteFile(dir.File("EXP.RPT"), Example("MIXED.RPT"));
  WriteFile(dir.File("EXP.LGF"), Example("MIXED.LGF"));
  WriteFile(dir.File("EXP.FPR"), kEarlierFpr);
  WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
}

// Every output is checked before the data file is read: the data file here
// is broken (a header of letters, run-time error 106 when read), so each
// case shows that its stop comes first, with the code the late failure had.
TEST(Publishing, OutputsThatCannotBeWrittenStopTheRunBeforeTheData) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;
    bool asNobody;  // needs another user than the folder's owner
    int code;
    std::string err;
  } cases[] = {
      {"a missing output folder", [](const TempDir&) {}, {"EXP", "EXP", "NODIR/OUT"}, false, 3,
       "QuorvB: NODIR/OUT.FPR: path not found (run-time error 3)\n"},
      {"a folder in the first results file's place", [](const TempDir& d) { fs::create_directory(d.File("OUT.FPR")); },
       {"EXP", "EXP", "OUT"}, false, 5, "QuorvB: OUT.FPR: access denied: a folder, not a file (run-time error 5)\n"},
      {"a folder in the second results file's place",
       [](const TempDir& d) { fs::create_directory(d.File("OUT.FBK")); }, {"EXP", "EXP", "OUT"}, false, 5,
       "QuorvB: OUT.FBK: access denied: a folder, not a file (run-time error 5)\n"},
      {"a link in the first results file's place",
       [](const TempDir& d) { fs::create_symlink("EXP.FBK", d.File("OUT.FPR")); }, {"EXP", "EXP", "OUT"}, false, 1,
       "QuorvB: output file OUT.FPR is a symbolic link; results are not written through links.\n"},
      {"a dangling link in the second results file's place",
       [](const TempDir& d) { fs::create_symlink("GONE", d.File("OUT.FBK")); }, {"EXP", "EXP", "OUT"}, false, 1,
       "QuorvB: output file OUT.FBK is a symbolic link; results are not written through links.\n"},
      {"a folder that cannot be written",
       [](const TempDir& d) {
         fs::create_directory(d.File("RO"));
         ::chmod(d.File("RO").c_str(), 0555);
       },
       {"EXP", "EXP", "RO/OUT"}, true, 5, "QuorvB: RO/OUT.FPR: access denied (run-time error 5)\n"},
      {"an earlier file of another user in a shared (sticky) folder",
       [](const TempDir& d) {
         fs::create_directory(d.File("SHARED"));
         ::chmod(d.File("SHARED").c_str(), 01777);
         WriteFile(d.File("SHARED/OUT.FBK"), kEarlierFbk);
         ::chmod(d.File("SHARED/OUT.FBK").c_str(), 0444);
       },
       {"EXP", "EXP", "SHARED/OUT"}, true, 5, "QuorvB: SHARED/OUT.FBK: access denied (run-time error 5)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("EXP.RPT"), "* header in words\r\n NGROUPS LINES VALUES\r\n");
    WriteFile(dir.File("EXP.LGF"), Example("MIXED.LGF"));
    WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
    c.prepare(dir);
    if (c.asNobody) {
      // Permissions do not stop the superuser: the run is made as nobody.
      if (::geteuid() != 0) {
        std::cout << "[ skipped  ] " << c.what << ": needs a second user (run the tests as root)\n";
        continue;
      }
      ::chmod(dir.Path().c_str(), 0777);
      TempDir captures;
      EXPECT_EQ(Wait(Start(QUORVB_EXE, c.args, dir.Path(), true, captures.File("stderr"))), c.code);
      EXPECT_EQ(ReadFile(captures.File("stderr")), c.err);
      EXPECT_EQ(ReadFile(dir.File("SHARED/OUT.FBK")), fs::exists(dir.File("SHARED")) ? kEarlierFbk : "");
      EXPECT_TRUE(Leftovers(dir.File(fs::exists(dir.File("SHARED")) ? "SHARED" : "RO")).empty());
      continue;
    }
    auto r = RunQuorvB(c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFile(dir.File("EXP.FBK")), kEarlierFbk);
    EXPECT_TRUE(Leftovers(dir.Path()).empty());
  }
  // The P table likewise, before the results files are read.
  TempDir dir;
  WriteFile(dir.File("A.FPR"), "not a results file\r\n");
  fs::create_directory(dir.File("OUT.PTb"));
  auto r = testutil::RunTallon({"A", "OUT"}, dir.Path());
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Tallon: OUT.PTb: access denied: a folder, not a file (run-time error 5)\n");
}

TEST(Publishing, LongResultsNamesWork) {
  for (size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    EarlierPair(dir);
    const std::string base(length - 4, 'R');
    auto r = RunQuorvB({"EXP", "EXP", base}, dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.File(base + ".FPR")), Example("MIXED.FPR"));
    EXPECT_EQ(ReadFile(dir.File(base + ".FBK")), Example("MIXED.FBK"));
    EXPECT_TRUE(Leftovers(dir.Path()).empty());
  }
}

// Three runs that write the same results at once, round after round: each
// round leaves the complete pair of one of them.
TEST(Publishing, RunsAtTheSameTimeLeaveOneRunsPair) {
  TempDir dir;
  const std::vector<std::string> examples = {"MIXED", "RECALL", "PRIMING"};
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& e : examples) {
    WriteFile(dir.File(e + ".RPT"), Example(e + ".RPT"));
    WriteFile(dir.File(e + ".LGF"), Example(e + ".LGF"));
    pairs.insert({Example(e + ".FPR"), Example(e + ".FBK")});
  }
  const int kRounds = 200;
  int mixed = 0, failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> runs;
    for (const auto& e : examples) runs.push_back(Start(QUORVB_EXE, {e, e, "OUT"}, dir.Path()));
    for (pid_t pid : runs) failed += Wait(pid) != 0;
    mixed += pairs.count({ReadFile(dir.File("OUT.FPR")), ReadFile(dir.File("OUT.FBK"))}) == 0;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(mixed, 0) << "rounds that left files of two runs, of " << kRounds;
  EXPECT_TRUE(Leftovers(dir.Path()).empty());
}

// A design whose results are large (100 x 50 groups, 20 DVs: about 3 MB),
// so that a signal can come while they are written.
void LargeExperiment(const TempDir& dir) {
  const int a = 100, b = 50, dvs = 20;
  std::string design = "D\n2\nA " + std::to_string(a) + "\nB " + std::to_string(b) + "\nByGroup: 2\n0\nDVs\n";
  for (int d = 0; d < dvs; ++d) design += "V" + std::to_string(d) + "\n";
  WriteFile(dir.File("EXP.LGF"), design + "-\n");
  std::string data = " " + std::to_string(a * b) + " 1 " + std::to_string(dvs) + "\n";
  for (int s = 0; s < a * b * 2; ++s) {
    for (int d = 0; d < dvs; ++d) data += " " + std::to_string((s * 7 + d * 13) % 97);
    data += "\n";
  }
  WriteFile(dir.File("EXP.RPT"), data);
}

// A stop signal while the results are written: the temporary files go, the
// earlier pair stays (or, when the signal came during the renames, which it
// waits for, the new pair is complete), exit code 128 + the signal.
TEST(Publishing, AStopSignalWhileWritingRemovesTheTemporaryFiles) {
  TempDir dir;
  LargeExperiment(dir);
  auto good = RunQuorvB({"EXP"}, dir.Path());
  ASSERT_EQ(good.exitCode, 0) << good.err;
  const std::string newFpr = ReadFile(dir.File("EXP.FPR")), newFbk = ReadFile(dir.File("EXP.FBK"));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    int hits = 0;
    for (int attempt = 0; attempt < 20 && hits == 0; ++attempt) {
      WriteFile(dir.File("EXP.FPR"), kEarlierFpr);
      WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
      const pid_t pid = Start(QUORVB_EXE, {"EXP"}, dir.Path());
      // Waits until a temporary file is being written, then signals.
      bool seen = false;
      for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
           !seen && std::chrono::steady_clock::now() < until;) {
        seen = !Leftovers(dir.Path(), true).empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (seen) ::kill(pid, sig);
      const int code = Wait(pid);
      EXPECT_TRUE(Leftovers(dir.Path()).empty());
      const std::string fpr = ReadFile(dir.File("EXP.FPR")), fbk = ReadFile(dir.File("EXP.FBK"));
      EXPECT_TRUE((fpr == kEarlierFpr && fbk == kEarlierFbk) || (fpr == newFpr && fbk == newFbk));
      if (code == 128 + sig && fpr == kEarlierFpr) ++hits;
      else EXPECT_TRUE(code == 0 || code == 128 + sig) << code;
    }
    EXPECT_EQ(hits, 1) << "no signal came while the results were written";
  }
}

TEST(Publishing, InputsThatAreNotFilesStopAtOnce) {
  enum class Put { kDevice, kPipe, kFolder };
  struct Case {
    const char* what;
    std::string name;
    Put put;
    std::string err;
  } cases[] = {
      {"a device as the data file", "EXP.RPT", Put::kDevice,
       "QuorvB: EXP.RPT: access denied: a device, not a file (run-time error 5)\n"},
      {"a pipe as the data file", "EXP.RPT", Put::kPipe,
       "QuorvB: EXP.RPT: access denied: a pipe, not a file (run-time error 5)\n"},
      {"a device as the design file", "EXP.LGF", Put::kDevice,
       "QuorvB: EXP.LGF: access denied: a device, not a file (run-time error 5)\n"},
      {"a pipe as the design file", "EXP.LGF", Put::kPipe,
       "QuorvB: EXP.LGF: access denied: a pipe, not a file (run-time error 5)\n"},
      {"a folder as the design file", "EXP.LGF", Put::kFolder,
       "QuorvB: EXP.LGF: access denied: a folder, not a file (run-time error 5)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("EXP.RPT"), Example("MIXED.RPT"));
    WriteFile(dir.File("EXP.LGF"), Example("MIXED.LGF"));
    fs::remove(dir.File(c.name));
    switch (c.put) {
      case Put::kDevice: fs::create_symlink("/dev/zero", dir.File(c.name)); break;
      case Put::kPipe: ::mkfifo(dir.File(c.name).c_str(), 0644); break;
      case Put::kFolder: fs::create_directory(dir.File(c.name)); break;
    }
    auto r = RunQuorvB({"EXP"}, dir.Path());
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(dir.File("EXP.FPR")));
  }
}

TEST(Publishing, ACompleteRunRemovesTheErrorFileOfAnEarlierFailedRun) {
  TempDir dir;
  EarlierPair(dir);
  WriteFile(dir.File("EXP.FER"), "QUORV aborted due to lack of RAM.\r\n");
  auto r = RunQuorvB({"EXP"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Removed EXP.FER, the error file of an earlier failed run.\n", 0), 0u) << r.out;
  EXPECT_FALSE(fs::exists(dir.File("EXP.FER")));
  // Only a regular file of that name goes; a failed run removes nothing.
  fs::create_directory(dir.File("EXP.FER"));
  r = RunQuorvB({"EXP"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("Removed"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir.File("EXP.FER")));
  fs::remove(dir.File("EXP.FER"));
  WriteFile(dir.File("EXP.FER"), "earlier\r\n");
  WriteFile(dir.File("EXP.RPT"), "* header in words\r\n NGROUPS LINES VALUES\r\n");
  r = RunQuorvB({"EXP"}, dir.Path());
  EXPECT_EQ(r.exitCode, 106);
  EXPECT_EQ(ReadFile(dir.File("EXP.FER")), "earlier\r\n");
}

}  // namespace
