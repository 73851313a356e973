#include "support/Stop.h"

#include <cerrno>
#include <string>

#include "support/Console.h"

namespace {
std::string& NameStore() {
  static std::string name = "QuorvB";
  return name;
}
// The text of a one-line report as a terminal can show it: a control
// character found in a file (a lone carriage return, a tab, code 26) is
// written as an escape such as "\r" instead of moving the cursor.
std::string Shown(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(text.size());
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      s += static_cast<char>(c);
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\t') {
      s += "\\t";
    } else {
      s += "\\x";
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  return s;
}
}  // namespace

namespace {
int stopUnderWay = -1;
}  // namespace

void StopRun(int code) {
  stopUnderWay = code;
  throw RunStop{code};
}

int StopUnderWay() { return stopUnderWay; }
void ClearStop() { stopUnderWay = -1; }

void SetProgramName(std::string name) { NameStore() = std::move(name); }
const std::string& ProgramName() { return NameStore(); }

void RuntimeError(int code, std::string_view detail) {
  std::string line = ProgramName();
  line += ": ";
  line += Shown(detail);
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
  Con().ErrLn(ProgramName() + ": " + Shown(line));
  StopRun(1);
}

#include "support/StoredReal.h"

void StoredRealOverflow(long double) { RuntimeError(kFloatOverflow, "floating-point overflow"); }
void StoredRealInvalid() { RuntimeError(kInvalidFloatOp, "invalid floating-point operation"); }
