// The one way the companion program's libraries report a failure: a message
// for the user (naming the file, and the row or line where there is one) and
// the exit code it calls for.
#pragma once

#include <stdexcept>
#include <string>

// Exit codes of quorv.
inline constexpr int kExitDataError = 1;  // a usage or data error
inline constexpr int kExitFileError = 2;  // a file that cannot be read or written

class WorkflowError : public std::runtime_error {
 public:
  WorkflowError(int exitCode, const std::string& message) : std::runtime_error(message), code_(exitCode) {}
  int ExitCode() const { return code_; }

 private:
  int code_;
};

// A data or usage error (exit code 1).
[[noreturn]] inline void DataError(const std::string& message) { throw WorkflowError(kExitDataError, message); }
// A file that cannot be read or written (exit code 2).
[[noreturn]] inline void FileError(const std::string& message) { throw WorkflowError(kExitFileError, message); }
