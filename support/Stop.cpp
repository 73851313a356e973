/*
 * Writes a run's fatal reports to the error stream as "<program name>: <detail> (run-time error
 * N)" and ends the run by throwing RunStop, after recording the code so that StopUnderWay shows a
 * stop is already being reported. FloatStopFile and FloatStopDV are scoped guards that set the
 * file and DV names added to floating-point reports and put back the earlier names on destruction,
 * so they nest.
 */
#include "support/Stop.h"

#include <cerrno>
#include <string>
#include <utility>

#include "support/Console.h"
#include "support/Platform.h"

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
      // Any other control byte becomes a two-digit hex escape: code 26 gives 26 >> 4 = 1 and 26 &
      // 15 = 10, so "\x1A".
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
  // Set before the throw so that RunProgram, on a failed allocation during the report, keeps this
  // code instead of reporting again.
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

namespace {
std::string& FloatStopFileName() {
  static std::string name;
  return name;
}
std::string& FloatStopDVName() {
  static std::string name;
  return name;
}
}  // namespace

// std::exchange keeps the previous name in saved_ for the destructor to restore.
FloatStopFile::FloatStopFile(std::string file) : saved_(std::exchange(FloatStopFileName(), std::move(file))) {}
FloatStopFile::~FloatStopFile() { FloatStopFileName() = std::move(saved_); }
FloatStopDV::FloatStopDV(std::string dv) : saved_(std::exchange(FloatStopDVName(), std::move(dv))) {}
FloatStopDV::~FloatStopDV() { FloatStopDVName() = std::move(saved_); }

void FloatStop(int code, std::string_view what) {
  std::string detail;
  if (!FloatStopFileName().empty()) detail = FloatStopFileName();
  // A DV's name is kept padded with blanks; they are not shown.
  const std::string& dv = FloatStopDVName();
  // An empty or all-blank name gives npos and no DV part; file "a.dat" with DV "X1  " gives
  // "a.dat, DV X1: <what>".
  const size_t dvEnd = dv.find_last_not_of(' ');
  if (dvEnd != std::string::npos) detail += (detail.empty() ? "DV " : ", DV ") + dv.substr(0, dvEnd + 1);
  if (!detail.empty()) detail += ": ";
  detail += what;
  RuntimeError(code, detail);
}

void OpenError(std::string_view shownName, int err) {
  std::string name(shownName);
  // RuntimeError always throws, so no case falls into the next.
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
    default:
      // A full disk is told apart before the general "cannot open".
      if (platform::IsDiskFull(err)) RuntimeError(kWriteError, name + ": write error (disk full)");
      RuntimeError(kAccessDenied, name + ": cannot open");
  }
}

void WriteAndStop(std::string_view msg) {
  Con().WriteLn(msg);
  StopRun(1);
}

void FatalLine(std::string_view line) {
  Con().ErrLn(ProgramName() + ": " + Shown(line));
  StopRun(1);
}

#include "support/StoredReal.h"

void StoredRealOverflow(long double) { FloatStop(kFloatOverflow, "floating-point overflow"); }
void StoredRealInvalid() { FloatStop(kInvalidFloatOp, "invalid floating-point operation"); }
