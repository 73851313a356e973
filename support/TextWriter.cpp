#include "support/TextWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "support/FileNames.h"
#include "support/Stop.h"

namespace {
// A file completed under its temporary name, waiting for Publish().
struct HeldFile {
  std::string tmpPath, path, name;
};
// The files held back by the living PublishTogether; null when none lives.
std::vector<HeldFile>* held = nullptr;

std::string TempPathFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".part" + std::to_string(::getpid());
}
}  // namespace

TextWriter TextWriter::Create(const std::string& path, std::string shownName) {
  TextWriter w;
  w.path_ = path;
  w.tmpPath_ = TempPathFor(path);
  w.name_ = std::move(shownName);
  w.fd_ = ::open(w.tmpPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (w.fd_ < 0) {
    int err = errno;
    w.tmpPath_.clear();
    // A missing folder on the way to a new file is a path not found.
    OpenError(w.name_, err == ENOENT ? ENOTDIR : err);
  }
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
    ::close(fd_);
    fd_ = -1;
  }
  if (!tmpPath_.empty()) {
    ::unlink(tmpPath_.c_str());
    tmpPath_.clear();
  }
}

void TextWriter::FlushBuffer() {
  size_t done = 0;
  while (done < buf_.size()) {
    ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      Discard();
      RuntimeError(kWriteError, name_ + (err == ENOSPC ? ": write error (disk full)" : ": write error"));
    }
    done += static_cast<size_t>(n);
  }
  buf_.clear();
}

void TextWriter::Close() {
  if (memory_ || fd_ < 0) return;
  FlushBuffer();
  // No fsync: the rename below already keeps a failed run from leaving a
  // partial file under the real name, and batch runs over hundreds of files
  // should not wait for the disk.
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    Discard();
    RuntimeError(kWriteError, name_ + ": write error");
  }
  if (held != nullptr) {
    held->push_back({tmpPath_, path_, name_});
    tmpPath_.clear();
    return;
  }
  if (::rename(tmpPath_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    Discard();
    OpenError(name_, err);
  }
  tmpPath_.clear();
}

PublishTogether::PublishTogether() { held = new std::vector<HeldFile>; }

PublishTogether::~PublishTogether() {
  for (const HeldFile& f : *held) ::unlink(f.tmpPath.c_str());
  delete held;
  held = nullptr;
}

void PublishTogether::Publish() {
  std::vector<HeldFile>& files = *held;
  for (size_t i = 0; i < files.size(); ++i) {
    if (::rename(files[i].tmpPath.c_str(), files[i].path.c_str()) != 0) {
      int err = errno;
      files.erase(files.begin(), files.begin() + static_cast<long>(i));
      OpenError(files.front().name, err);
    }
  }
  files.clear();
}
