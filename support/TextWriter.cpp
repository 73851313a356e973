#include "support/TextWriter.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/Platform.h"
#include "support/Stop.h"

namespace {
// A file completed under its temporary name, waiting to be published.
struct HeldFile {
  std::string tmpPath, path, name;
};
// The files held back by the living PublishTogether; null when none lives.
std::vector<HeldFile>* held = nullptr;

// How many random names are tried before a folder is given up.
constexpr int kTempTries = 8;
// How long a run waits for another run's publishing lock.
constexpr int kLockWaitSeconds = 10;

std::string TempName(const std::string& folder) {
  return folder + kTempPrefix + platform::RandomChars(10) + kTempSuffix;
}

// A new empty file under a fresh temporary name in `folder`, tracked for
// removal on a stop signal. Returns its descriptor, or -1 with `err`
// (EEXIST when every name tried was taken).
int CreateTemp(const std::string& folder, std::string& tmpPath, int& err) {
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    tmpPath = TempName(folder);
    platform::HoldStopSignals hold;
    int fd = platform::CreateNew(tmpPath, err);
    if (fd >= 0) {
      if (!platform::TrackFile(tmpPath)) {
        // More temporary files than a stop can remove: not made.
        platform::Discard(fd);
        platform::Remove(tmpPath);
        err = EMFILE;
        return -1;
      }
      return fd;
    }
    if (err != EEXIST) break;
  }
  tmpPath.clear();
  return -1;
}

void RemoveTemp(const std::string& tmpPath) {
  if (tmpPath.empty()) return;
  platform::HoldStopSignals hold;
  platform::Remove(tmpPath);
  platform::UntrackFile(tmpPath);
}

[[noreturn]] void CreateFailed(const std::string& shownName, int err) {
  if (err == EEXIST) RuntimeError(kAccessDenied, shownName + ": no free temporary name in its folder");
  // A missing folder on the way to a new file is a path not found.
  OpenError(shownName, err == ENOENT ? ENOTDIR : err);
}

// Stops the run when what stands at `path` is not a file that this user may
// replace (nothing there is fine).
void CheckTarget(const std::string& path, const std::string& shownName) {
  int err = 0;
  switch (platform::KindAt(path, err)) {
    case platform::Kind::kLink:
      FatalLine("output file " + shownName + " is a symbolic link; results are not written through links.");
    case platform::Kind::kFolder:
      RuntimeError(kAccessDenied, shownName + ": access denied: a folder, not a file");
    case platform::Kind::kMissing:
      if (err != ENOENT) CreateFailed(shownName, err);
      break;
    default:
      if (int blocker = platform::ReplaceBlocker(path); blocker != 0) OpenError(shownName, blocker);
  }
}

// The publishing locks of the folders of `files`, taken in name order and
// given back when the object goes.
class FolderLocks {
 public:
  explicit FolderLocks(const std::vector<HeldFile>& files) {
    std::vector<std::string> folders;
    for (const HeldFile& f : files) folders.push_back(platform::FolderOf(f.path));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
      const std::string lockPath = folder + kPublishLockName;
      bool locked = false;
      int err = 0;
      int handle = platform::LockFile(lockPath, kLockWaitSeconds * 1000, locked, err);
      if (handle < 0) {
        const std::string& name = NameIn(files, folder);
        if (err == EWOULDBLOCK)
          RuntimeError(kAccessDenied, name + ": the results in its folder are being replaced by another run (" +
                                          kPublishLockName + " held for " + std::to_string(kLockWaitSeconds) +
                                          " seconds); nothing replaced");
        if (err == ELOOP || err == EINVAL)
          RuntimeError(kAccessDenied, name + ": " + kPublishLockName +
                                          " in its folder is not a plain file; nothing replaced");
        CreateFailed(name, err);
      }
      locks_.push_back({handle, lockPath});
    }
  }
  ~FolderLocks() { Release(); }
  void Release() {
    for (const auto& [handle, path] : locks_) platform::UnlockFile(handle, path);
    locks_.clear();
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

 private:
  static const std::string& NameIn(const std::vector<HeldFile>& files, const std::string& folder) {
    for (const HeldFile& f : files)
      if (platform::FolderOf(f.path) == folder) return f.name;
    return files.front().name;
  }
  std::vector<std::pair<int, std::string>> locks_;
};

// The earlier file at a target while the new one is put in place.
struct Earlier {
  std::string backup;  // its second name ("" when there was no earlier file)
  bool moved = false;  // moved to `backup` (no hard links), not linked
};

// Gives the earlier file at `path` a second, temporary name in its folder:
// a hard link, so that the file stays in place; where the file system has
// none, the file is moved there.
Earlier KeepEarlier(const HeldFile& f) {
  Earlier e;
  int err = 0;
  if (platform::KindAt(f.path, err) == platform::Kind::kMissing) return e;
  const std::string folder = platform::FolderOf(f.path);
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    std::string backup = TempName(folder);
    if (platform::HardLink(f.path, backup, err)) {
      e.backup = backup;
      return e;
    }
    if (err == EEXIST) continue;
    // No hard links here: move the earlier file aside, to a name where
    // nothing stands.
    if (platform::KindAt(backup, err) == platform::Kind::kMissing && err == ENOENT &&
        platform::Rename(f.path, backup, err)) {
      e.backup = backup;
      e.moved = true;
      return e;
    }
    OpenError(f.name, err);
  }
  RuntimeError(kAccessDenied, f.name + ": no free temporary name in its folder");
}

// Puts `files` into place together, or leaves every earlier file as it was
// and stops the run. The temporary files are gone in either case.
void PublishFiles(std::vector<HeldFile>& files) {
  struct Cleanup {
    std::vector<HeldFile>& files;
    ~Cleanup() {
      for (const HeldFile& f : files) RemoveTemp(f.tmpPath);
      files.clear();
    }
  } cleanup{files};
  // A stop signal may still end the wait for the lock (the temporary files
  // go, nothing is replaced); from the lock on it waits until the files are
  // in place, or put back, and the lock is given back.
  FolderLocks locks(files);
  platform::HoldStopSignals hold;
  struct Unlock {
    FolderLocks& locks;
    ~Unlock() { locks.Release(); }
  } unlock{locks};
  for (const HeldFile& f : files) CheckTarget(f.path, f.name);
  std::vector<Earlier> earlier;
  earlier.reserve(files.size());
  try {
    for (const HeldFile& f : files) earlier.push_back(KeepEarlier(f));
  } catch (...) {
    for (size_t i = 0; i < earlier.size(); ++i) {
      int err = 0;
      if (earlier[i].moved) {
        platform::Rename(earlier[i].backup, files[i].path, err);
      } else if (!earlier[i].backup.empty()) {
        platform::Remove(earlier[i].backup);
      }
    }
    throw;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    int err = 0;
    if (platform::Rename(files[i].tmpPath, files[i].path, err)) {
      platform::UntrackFile(files[i].tmpPath);
      files[i].tmpPath.clear();
      continue;
    }
    // Undo: the files already replaced get their earlier file back (or go,
    // when there was none), the others keep theirs.
    for (size_t j = 0; j < files.size(); ++j) {
      int undoErr = 0;
      if (j < i) {
        if (earlier[j].backup.empty()) {
          platform::Remove(files[j].path);
        } else {
          platform::Rename(earlier[j].backup, files[j].path, undoErr);
        }
      } else if (earlier[j].moved) {
        platform::Rename(earlier[j].backup, files[j].path, undoErr);
      } else if (!earlier[j].backup.empty()) {
        platform::Remove(earlier[j].backup);
      }
    }
    OpenError(files[i].name, err);
  }
  for (const Earlier& e : earlier)
    if (!e.backup.empty()) platform::Remove(e.backup);
}
}  // namespace

void CheckOutputFile(const std::string& path, const std::string& shownName) {
  CheckTarget(path, shownName);
  std::string probe;
  int err = 0;
  int fd = CreateTemp(platform::FolderOf(path), probe, err);
  if (fd < 0) CreateFailed(shownName, err);
  platform::Discard(fd);
  RemoveTemp(probe);
}

TextWriter TextWriter::Create(const std::string& path, std::string shownName) {
  TextWriter w;
  w.path_ = path;
  w.name_ = std::move(shownName);
  CheckTarget(path, w.name_);
  int err = 0;
  w.fd_ = CreateTemp(platform::FolderOf(path), w.tmpPath_, err);
  if (w.fd_ < 0) CreateFailed(w.name_, err);
  platform::SetPermissions(w.fd_, path);
  w.buf_.reserve(kFlushAt * 2);
  return w;
}

TextWriter TextWriter::InMemory() {
  TextWriter w;
  w.memory_ = true;
  w.name_ = "(memory)";
  return w;
}

TextWriter::TextWriter(TextWriter&& o) noexcept { *this = std::move(o); }

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept {
  if (this != &o) {
    Discard();
    fd_ = o.fd_;
    o.fd_ = -1;
    memory_ = o.memory_;
    buf_ = std::move(o.buf_);
    path_ = std::move(o.path_);
    tmpPath_ = std::move(o.tmpPath_);
    o.tmpPath_.clear();
    name_ = std::move(o.name_);
  }
  return *this;
}

TextWriter::~TextWriter() { Discard(); }

void TextWriter::Discard() {
  if (fd_ >= 0) {
    platform::Discard(fd_);
    fd_ = -1;
  }
  if (!tmpPath_.empty()) {
    RemoveTemp(tmpPath_);
    tmpPath_.clear();
  }
}

void TextWriter::FlushBuffer() {
  int err = 0;
  if (!platform::WriteAll(fd_, buf_.data(), buf_.size(), err)) {
    Discard();
    RuntimeError(kWriteError, name_ + (platform::IsDiskFull(err) ? ": write error (disk full)"
                                       : err == EFBIG                 ? ": write error (file size limit)"
                                                                      : ": write error"));
  }
  buf_.clear();
}

void TextWriter::Close() {
  if (memory_ || fd_ < 0) return;
  FlushBuffer();
  // No fsync: the rename below already keeps a failed run from leaving a
  // partial file under the real name, and batch runs over hundreds of files
  // should not wait for the disk.
  int err = 0;
  bool closed = platform::CloseFile(fd_, err);
  fd_ = -1;
  if (!closed) {
    Discard();
    RuntimeError(kWriteError, name_ + ": write error");
  }
  std::vector<HeldFile> one;
  std::vector<HeldFile>& files = held != nullptr ? *held : one;
  files.push_back({tmpPath_, path_, name_});
  tmpPath_.clear();
  if (held == nullptr) PublishFiles(one);
}

PublishTogether::PublishTogether() { held = new std::vector<HeldFile>; }

PublishTogether::~PublishTogether() {
  for (const HeldFile& f : *held) RemoveTemp(f.tmpPath);
  delete held;
  held = nullptr;
}

void PublishTogether::Publish() { PublishFiles(*held); }
