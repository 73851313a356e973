// The platform services of Platform.h on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/Platform.h"
#include "support/PlatformSystem.h"

namespace platform {

namespace {


Kind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::kFile;
  if (S_ISDIR(mode)) return Kind::kFolder;
  if (S_ISLNK(mode)) return Kind::kLink;
  if (S_ISFIFO(mode)) return Kind::kPipe;
  if (S_ISSOCK(mode)) return Kind::kSocket;
  return Kind::kDevice;
}

std::string FolderOrDot(const std::string& path) {
  std::string folder = FolderOf(path);
  return folder.empty() ? "." : folder;
}

// The files removed when a stop signal comes: fixed slots, so that the
// handler reads them without allocating. A slot is filled and emptied with
// the signals held, so the handler never sees half a name.
constexpr int kTrackSlots = 16;
struct TrackSlot {
  volatile sig_atomic_t used;
  char path[PATH_MAX];
};
TrackSlot tracked[kTrackSlots];

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

int holdDepth = 0;
sigset_t heldMask;

extern "C" void OnStopSignal(int sig) {
  // Only async-signal-safe calls: unlink and _exit.
  for (int i = 0; i < kTrackSlots; ++i)
    if (tracked[i].used) ::unlink(tracked[i].path);
  ::_exit(128 + sig);
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

Kind TargetKindAt(const std::string& path, int& err) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    err = errno;
    return Kind::kMissing;
  }
  err = 0;
  return KindOfMode(st.st_mode);
}

bool CanOpenForReading(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ListEntries(const std::string& path, std::vector<std::string>& names, int& err) {
  names.clear();
  DIR* d = ::opendir(path.empty() ? "." : path.c_str());
  if (d == nullptr) {
    err = errno;
    return false;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  ::closedir(d);
  return true;
}

std::string AsStored(const std::string& path) { return path; }

bool SameIdentity(const std::string& a, const std::string& b, bool& same) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (IsAbsolute(path)) return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

size_t RootLength(const std::string& path) { return IsAbsolute(path) ? 1 : 0; }

bool IsTerminal(int stream) {
  return ::isatty(stream == 0 ? STDIN_FILENO : stream == 2 ? STDERR_FILENO : STDOUT_FILENO) != 0;
}

const char* TerminalType() { return std::getenv("TERM"); }

bool IsDiskFull(int err) { return err == ENOSPC || err == EDQUOT; }

// A large block in whole huge pages: aligned to one and rounded up to whole
// ones, and the system advised to back it with huge pages.
constexpr size_t kHugePage = size_t{2} << 20;

void* AllocateLarge(size_t bytes) {
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (void* p = std::aligned_alloc(kHugePage, rounded)) {
#if defined(MADV_HUGEPAGE)
      ::madvise(p, rounded, MADV_HUGEPAGE);  // advice only: failure changes nothing
#endif
      return p;
    }
  }
  return std::malloc(bytes > 0 ? bytes : 1);
}

void FreeLarge(void* block) { std::free(block); }

Kind KindAt(const std::string& path, int& err) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    err = errno;
    return Kind::kMissing;
  }
  err = 0;
  return KindOfMode(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SystemRandomBytes(unsigned char* bytes, size_t n) { return ::getentropy(bytes, n) == 0; }

unsigned long long FallbackSeed() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<unsigned long long>(ts.tv_nsec) ^ (static_cast<unsigned long long>(ts.tv_sec) << 30) ^
         (static_cast<unsigned long long>(::getpid()) << 17);
}

int CreateNew(const std::string& path, int& err) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  err = fd < 0 ? errno : 0;
  return fd;
}

void SetPermissions(int fd, const std::string& earlier) {
  struct stat st;
  if (::lstat(earlier.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // The group first: a change of group may clear mode bits.
    if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
      // Not a group of this user: the file keeps the folder's group.
    }
    (void)::fchmod(fd, st.st_mode & 0777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
}

bool WriteAll(int fd, const char* data, size_t n, int& err) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      err = w < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

bool CloseFile(int fd, int& err) {
  if (::close(fd) != 0 && errno != EINTR) {
    err = errno;
    return false;
  }
  return true;
}

void Discard(int fd) { ::close(fd); }

bool Rename(const std::string& from, const std::string& to, int& err) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

bool HardLink(const std::string& from, const std::string& to, int& err) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

int ReplaceBlocker(const std::string& path) {
  const std::string folder = FolderOrDot(path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  struct stat dir, entry;
  if (::stat(folder.c_str(), &dir) != 0) return errno;
  if ((dir.st_mode & S_ISVTX) == 0 || ::lstat(path.c_str(), &entry) != 0) return 0;
  const uid_t me = ::geteuid();
  // In a sticky folder only the owner of the entry or of the folder may
  // replace it (the superuser may always).
  if (me != 0 && entry.st_uid != me && dir.st_uid != me) return EPERM;
  return 0;
}

int OpenRegularForReading(const std::string& path, int& err, Kind& kind) {
  err = 0;
  kind = Kind::kFile;
  struct stat st;
  // Something other than a file is refused before it is opened (opening a
  // device can act on it); the descriptor is checked again after the open.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    kind = KindOfMode(st.st_mode);
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    kind = KindOfMode(st.st_mode);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int LockFile(const std::string& lockPath, int maxWaitMs, bool& locked, int& err) {
  locked = false;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  auto elapsedMs = [&start] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
  };
  auto pause = [] {
    timespec ms{0, 2000000};
    ::nanosleep(&ms, nullptr);
  };
  for (;;) {
    // Opened for reading: the lock needs no more, and another user's lock
    // file can be locked too. A new one is made readable by all whatever
    // the process's mask, so that other users' runs can lock it.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(lockPath.c_str(), flags | O_CREAT | O_EXCL, 0644);
    bool existing = false;
    if (fd >= 0) {
      (void)::fchmod(fd, 0644);
    } else if (errno == EEXIST) {
      existing = true;
      fd = ::open(lockPath.c_str(), flags);
      // Removed by its holder in between: make it anew.
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) {
      err = errno;
      // Another user's lock file that this user cannot open stays only
      // while its run publishes.
      if (existing && err == EACCES && elapsedMs() < maxWaitMs) {
        pause();
        continue;
      }
      if (existing && err == EACCES) err = EWOULDBLOCK;
      return -1;
    }
    struct stat held;
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      err = EINVAL;
      return -1;
    }
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        // A file system without advisory locks: go on without one.
        return fd;
      }
      if (elapsedMs() >= maxWaitMs) {
        ::close(fd);
        err = EWOULDBLOCK;
        return -1;
      }
      pause();
    }
    // The run that held the lock may have removed the file: then this lock
    // locks nothing, and the file now at the name is the one to lock.
    struct stat now;
    if (::lstat(lockPath.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      locked = true;
      return fd;
    }
    ::close(fd);
  }
}

void UnlockFile(int handle, const std::string& lockPath) {
  if (handle < 0) return;
  struct stat held, now;
  // Removed only while locked, and only when it is still the file locked.
  if (::fstat(handle, &held) == 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(lockPath.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
    ::unlink(lockPath.c_str());
  ::close(handle);
}

void SetUpStopSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnStopSignal;
  sa.sa_mask = StopSet();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup) stays ignored.
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

bool TrackFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  HoldStopSignals hold;
  for (TrackSlot& slot : tracked) {
    if (!slot.used) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.used = 1;
      return true;
    }
  }
  return false;
}

void UntrackFile(const std::string& path) {
  HoldStopSignals hold;
  for (TrackSlot& slot : tracked) {
    if (slot.used && path == slot.path) {
      slot.used = 0;
      return;
    }
  }
}

HoldStopSignals::HoldStopSignals() {
  if (holdDepth++ == 0) {
    sigset_t set = StopSet();
    ::sigprocmask(SIG_BLOCK, &set, &heldMask);
  }
}

HoldStopSignals::~HoldStopSignals() {
  if (--holdDepth == 0) ::sigprocmask(SIG_SETMASK, &heldMask, nullptr);
}

}  // namespace platform
