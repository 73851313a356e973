// The writer's temporary files and the publishing of results, in-process:
// names planted where the writer could create its temporary file, targets
// that change between writing and publishing, the permissions carried over,
// and the publishing lock.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Platform.h"
#include "support/TextWriter.h"
#include "tests/common/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::CaptureRun;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// A random source that counts: the names the writer tries are known in
// advance (".quorv-xxxxxxxxx0.tmp", "...1.tmp", ...).
int nextName = 0;
std::string Counted(size_t n) {
  std::string s = std::to_string(nextName++);
  return std::string(n - s.size(), 'x') + s;
}
std::string NameNo(int k) {
  std::string s = std::to_string(k);
  return std::string(kTempPrefix) + std::string(10 - s.size(), 'x') + s + kTempSuffix;
}

struct CountedNames {
  CountedNames() {
    nextName = 0;
    platform::SetRandomSourceForTests(Counted);
  }
  ~CountedNames() { platform::SetRandomSourceForTests(nullptr); }
};

// Names that start like the writer's temporary files.
std::vector<std::string> TempFilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(kTempPrefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// Writes `text` to `path` through the writer and publishes it.
testutil::Captured WriteOne(const std::string& path, const std::string& text) {
  return CaptureRun([&] {
    TextWriter w = TextWriter::Create(path, fs::path(path).filename().string());
    w.Line(text);
    w.Close();
  });
}

TEST(TemporaryFiles, NothingPlantedAtATemporaryNameIsFollowedOrWritten) {
  enum class Plant { kLinkToFile, kDanglingLink, kFile, kFolder };
  struct Case {
    const char* what;
    Plant plant;
    int planted;  // at the first `planted` names the writer will try
    int code;     // -1: the file is published
  } cases[] = {
      {"a link to another file at every name tried", Plant::kLinkToFile, 8, 5},
      {"a dangling link at every name tried", Plant::kDanglingLink, 8, 5},
      {"a file at every name tried", Plant::kFile, 8, 5},
      {"a folder at every name tried", Plant::kFolder, 8, 5},
      {"links at all but the last name tried", Plant::kLinkToFile, 7, -1},
      {"dangling links at all but the last name tried", Plant::kDanglingLink, 7, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Symbolic links there need a privilege users lack.
    if (c.plant == Plant::kLinkToFile || c.plant == Plant::kDanglingLink) continue;
#endif
    TempDir dir;
    CountedNames names;
    WriteFile(dir.File("VICTIM"), "someone else's file\n");
    WriteFile(dir.File("EXP.FPR"), "earlier results\r\n");
    for (int k = 0; k < c.planted; ++k) {
      const std::string at = dir.File(NameNo(k));
      switch (c.plant) {
        case Plant::kLinkToFile: fs::create_symlink("VICTIM", at); break;
        case Plant::kDanglingLink: fs::create_symlink("GONE" + std::to_string(k), at); break;
        case Plant::kFile: WriteFile(at, "planted\n"); break;
        case Plant::kFolder: fs::create_directory(at); break;
      }
    }
    auto run = WriteOne(dir.File("EXP.FPR"), "new results");
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.code == 5) {
      EXPECT_EQ(run.err, "QuorvB: EXP.FPR: no free temporary name in its folder (run-time error 5)\n");
      EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), "earlier results\r\n");
    } else {
      EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), "new results\r\n");
    }
    EXPECT_EQ(ReadFile(dir.File("VICTIM")), "someone else's file\n");
    for (int k = 0; k < c.planted; ++k) {
      const std::string at = dir.File(NameNo(k));
      switch (c.plant) {
        case Plant::kLinkToFile: EXPECT_EQ(fs::read_symlink(at), "VICTIM"); break;
        case Plant::kDanglingLink: EXPECT_FALSE(fs::exists(dir.File("GONE" + std::to_string(k)))); break;
        case Plant::kFile: EXPECT_EQ(ReadFile(at), "planted\n"); break;
        case Plant::kFolder: EXPECT_TRUE(fs::is_empty(at)); break;
      }
    }
    EXPECT_EQ(TempFilesIn(dir.Path()).size(), static_cast<size_t>(c.planted)) << "only the planted names";
  }
}

// What stands at a target can change between the check at the start of a
// run and the renames at its end: the pair is still replaced together or
// not at all.
TEST(Publishing, ATargetThatCannotBeReplacedLeavesBothEarlierFiles) {
  struct Case {
    const char* what;
    std::string obstacle;  // "EXP.FPR" or "EXP.FBK"
    bool link;             // a symbolic link (else a folder) put there after writing
    int code;
    std::string err;
  } cases[] = {
      {"a folder in the first file's place", "EXP.FPR", false, 5,
       "QuorvB: EXP.FPR: access denied: a folder, not a file (run-time error 5)\n"},
      {"a folder in the second file's place", "EXP.FBK", false, 5,
       "QuorvB: EXP.FBK: access denied: a folder, not a file (run-time error 5)\n"},
      {"a link in the second file's place", "EXP.FBK", true, 1,
       "QuorvB: output file EXP.FBK is a symbolic link; results are not written through links.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (c.link) continue;  // symbolic links there need a privilege users lack
#endif
    TempDir dir;
    WriteFile(dir.File("EXP.FPR"), "earlier first\r\n");
    WriteFile(dir.File("EXP.FBK"), "earlier second\r\n");
    WriteFile(dir.File("OTHER"), "other\n");
    auto run = CaptureRun([&] {
      PublishTogether together;
      for (const char* name : {"EXP.FPR", "EXP.FBK"}) {
        TextWriter w = TextWriter::Create(dir.File(name), name);
        w.Line("new");
        w.Close();
      }
      fs::remove(dir.File(c.obstacle));
      if (c.link) {
        fs::create_symlink("OTHER", dir.File(c.obstacle));
      } else {
        fs::create_directory(dir.File(c.obstacle));
      }
      together.Publish();
    });
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.err);
    for (const char* name : {"EXP.FPR", "EXP.FBK"}) {
      if (name == c.obstacle) continue;
      EXPECT_EQ(ReadFile(dir.File(name)), name == std::string("EXP.FPR") ? "earlier first\r\n" : "earlier second\r\n");
    }
    EXPECT_EQ(ReadFile(dir.File("OTHER")), "other\n");
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
  }
}

// A rename that fails after the first file is in place (here the second
// temporary file was removed by someone else) puts the first earlier file
// back, or removes the new first file when there was none.
TEST(Publishing, AFailedSecondRenamePutsTheFirstEarlierFileBack) {
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier files" : "no earlier files");
    TempDir dir;
    CountedNames names;
    if (earlier) {
      WriteFile(dir.File("EXP.FPR"), "earlier first\r\n");
      WriteFile(dir.File("EXP.FBK"), "earlier second\r\n");
#ifndef _WIN32
      ASSERT_EQ(::chmod(dir.File("EXP.FPR").c_str(), 0640), 0);
#endif
    }
    auto run = CaptureRun([&] {
      PublishTogether together;
      for (const char* name : {"EXP.FPR", "EXP.FBK"}) {
        TextWriter w = TextWriter::Create(dir.File(name), name);
        w.Line("new");
        w.Close();
      }
      fs::remove(dir.File(NameNo(1)));  // the second file's temporary name
      together.Publish();
    });
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "QuorvB: EXP.FBK: file not found (run-time error 2)\n");
    if (earlier) {
      EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), "earlier first\r\n");
      EXPECT_EQ(ReadFile(dir.File("EXP.FBK")), "earlier second\r\n");
#ifndef _WIN32
      struct stat st;
      ASSERT_EQ(::stat(dir.File("EXP.FPR").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
    } else {
      EXPECT_FALSE(fs::exists(dir.File("EXP.FPR")));
      EXPECT_FALSE(fs::exists(dir.File("EXP.FBK")));
    }
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
  }
}

// Modes and groups: POSIX's (on Windows the rights go with the folder).
#ifndef _WIN32
TEST(Publishing, TheEarlierFileKeepsItsModeAndGroup) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  // The superuser may give the file any group; others keep their own.
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  for (mode_t mode : {0600, 0640, 0444, 0664}) {
    SCOPED_TRACE(mode);
    WriteFile(dir.File("EXP.FPR"), "earlier\r\n");
    ASSERT_EQ(::chmod(dir.File("EXP.FPR").c_str(), mode), 0);
    ASSERT_EQ(::chown(dir.File("EXP.FPR").c_str(), static_cast<uid_t>(-1), group), 0);
    auto run = WriteOne(dir.File("EXP.FPR"), "new");
    EXPECT_EQ(run.code, -1) << run.err;
    struct stat st;
    ASSERT_EQ(::stat(dir.File("EXP.FPR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), "new\r\n");
  }
  // A new file: 0666 less the mask.
  auto run = WriteOne(dir.File("NEW.FPR"), "new");
  EXPECT_EQ(run.code, -1) << run.err;
  struct stat st;
  ASSERT_EQ(::stat(dir.File("NEW.FPR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ::umask(mask);
}

#endif

TEST(Publishing, TheLockWaitsABoundedTimeAndRefusesWhatIsNotAFile) {
  TempDir dir;
  const std::string lockPath = dir.File(kPublishLockName);
  bool locked = false;
  int err = 0;
  int first = platform::LockFile(lockPath, 50, locked, err);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(locked);
  // A second holder (another open file, as another run would have) waits
  // 50 ms and gives up.
  int second = platform::LockFile(lockPath, 50, locked, err);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(err, EWOULDBLOCK);
  // Given back: the lock file goes, and the next run makes its own.
  platform::UnlockFile(first, lockPath);
  EXPECT_FALSE(fs::exists(lockPath));
  second = platform::LockFile(lockPath, 50, locked, err);
  ASSERT_GE(second, 0);
  platform::UnlockFile(second, lockPath);

#ifndef _WIN32
  // A run that waited on a lock file the holder then removed locks the new
  // file, not the removed one (on Windows a lock file open in another run
  // is not removed).
  first = platform::LockFile(lockPath, 50, locked, err);
  int stale = ::open(lockPath.c_str(), O_RDONLY);
  platform::UnlockFile(first, lockPath);
  ASSERT_EQ(::flock(stale, LOCK_EX), 0);  // the removed file's lock is free
  second = platform::LockFile(lockPath, 50, locked, err);
  EXPECT_GE(second, 0) << "the removed file's lock does not keep the next run out";
  ::close(stale);
  platform::UnlockFile(second, lockPath);

  // A link or a folder at the lock's name: never followed, never locked.
  WriteFile(dir.File("VICTIM"), "v\n");
  fs::create_symlink("VICTIM", lockPath);
  EXPECT_EQ(platform::LockFile(lockPath, 50, locked, err), -1);
  EXPECT_EQ(err, ELOOP);
  auto run = WriteOne(dir.File("EXP.FPR"), "new");
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err,
            "QuorvB: EXP.FPR: .quorv-publish.lock in its folder is not a plain file; nothing replaced (run-time error "
            "5)\n");
  EXPECT_FALSE(fs::exists(dir.File("EXP.FPR")));
  EXPECT_EQ(ReadFile(dir.File("VICTIM")), "v\n");
  fs::remove(lockPath);
#endif
  fs::create_directory(lockPath);
  EXPECT_EQ(platform::LockFile(lockPath, 50, locked, err), -1);
  EXPECT_TRUE(TempFilesIn(dir.Path()) == std::vector<std::string>{kPublishLockName});
}

}  // namespace
