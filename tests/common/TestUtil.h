// Helpers shared by the test programs: temporary folders, running the real
// programs, reading and writing files, and catching a run's stop in-process.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// A path of the file system for the UTF-8 name `utf8`, and back (with "/").
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool Exists(const std::string& path);
// Copies a file of tests/data (or any absolute path) into `dir` as `as`.
void CopyFile(const std::string& from, const std::string& to);
// Full path of a fixture under tests/data.
std::string DataPath(const std::string& relative);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `exe` with `args` in folder `cwd`, standard input from /dev/null
// (NUL on Windows), NO_COLOR set; collects standard output and standard
// error. With `maxFileBytes` above 0, every file the program writes is
// limited to that size: a write beyond it fails as it would on a full disk
// (POSIX only).
RunResult Run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              long long maxFileBytes = 0);
inline RunResult RunQuorvB(const std::vector<std::string>& args, const std::string& cwd) {
  return Run(QUORVB_EXE, args, cwd);
}
inline RunResult RunTallon(const std::vector<std::string>& args, const std::string& cwd) {
  return Run(TALLON_EXE, args, cwd);
}

// Runs `body` with the console captured. When it stops the run, `code` is
// the stop's exit code; when it returns normally, `code` is -1.
struct Captured {
  int code = -1;
  std::string out;
  std::string err;
};
Captured CaptureRun(const std::function<void()>& body);

}  // namespace testutil
