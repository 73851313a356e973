#include "support/Stop.h"

#include <cerrno>
#include <string>

#include "support/Console.h"

namespace {
std::string& NameStore() {
  static std::string name = "QuorvB";
  return name;
}
}  // namespace

void StopRun(int code) { throw RunStop{code}; }

void SetProgramName(std::string name) { NameStore() = std::move(name); }
const std::string& ProgramName() { return NameStore(); }

void RuntimeError(int code, std::string_view detail) {
  std::string line = ProgramName();
  line += ": ";
  line += detail;
  line += " (run-time error " + std::to_string(code) + ")";
  Con().ErrLn(line);
  StopRun(code);
}

void OpenError(std::string_view shownName, int err) {
  std::string name(shownName);
  switch (err) {
    case ENOENT:
      RuntimeError(kFileNotFound, name + ": file not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      RuntimeError(kPathNotFound, name + ": path not found");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      RuntimeError(kAccessDenied, name + ": access denied");
    case ENOSPC:
    case EDQUOT:
      RuntimeError(kWriteError, name + ": write error (disk full)");
    default:
      RuntimeError(kAccessDenied, name + ": cannot open");
  }
}

void FatalLine(std::string_view line) {
  Con().ErrLn(ProgramName() + ": " + std::string(line));
  StopRun(1);
}

#include "support/StoredReal.h"

void StoredRealOverflow(long double) { RuntimeError(kFloatOverflow, "floating-point overflow"); }
void StoredRealInvalid() { RuntimeError(kInvalidFloatOp, "invalid floating-point operation"); }
