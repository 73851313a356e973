// How a run stops.
//
// Library code never calls exit(). Every stop throws RunStop, carrying the
// exit code; whatever the stop has to say (console lines, an error file) has
// already been written when it is thrown. Each program's main catches it,
// flushes the console and returns the code.
#pragma once

#include <string>
#include <string_view>

struct RunStop {
  int code;
};

// Throws RunStop{code}. Nothing is written. The code is remembered as the
// stop under way.
[[noreturn]] void StopRun(int code);

// The exit code of the stop under way (the last StopRun since ClearStop), or
// -1. A failure that follows a stop (memory that runs out while the stop is
// being reported) must not report again: the stop has said what it had to.
int StopUnderWay();
void ClearStop();

// The name the programs give themselves in messages on standard error
// ("QuorvB", "Tallon"). Set once by each main.
void SetProgramName(std::string name);
const std::string& ProgramName();

// The classic run-time error numbers of the programs' file and number
// handling; the number is also the exit code.
enum RuntimeErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadError = 100,
  kWriteError = 101,
  kInvalidNumber = 106,
  kFloatOverflow = 205,
  kInvalidFloatOp = 207,
};

// Writes "<program>: <detail> (run-time error <code>)" on standard error and
// stops the run with exit code `code`.
[[noreturn]] void RuntimeError(int code, std::string_view detail);

// The floating-point stops (205, 207) arise in arithmetic that does not know
// where its numbers came from. While a FloatStopFile lives, they name its
// file, and while a FloatStopDV lives also its DV: "<program>: EXP1.RPT, DV
// RT: floating-point overflow (run-time error 205)" (the DV's trailing
// blanks left out). Each restores the name it replaced when it goes.
class FloatStopFile {
 public:
  explicit FloatStopFile(std::string file);
  ~FloatStopFile();
  FloatStopFile(const FloatStopFile&) = delete;
  FloatStopFile& operator=(const FloatStopFile&) = delete;

 private:
  std::string saved_;
};
class FloatStopDV {
 public:
  explicit FloatStopDV(std::string dv);
  ~FloatStopDV();
  FloatStopDV(const FloatStopDV&) = delete;
  FloatStopDV& operator=(const FloatStopDV&) = delete;

 private:
  std::string saved_;
};

// A floating-point stop (kFloatOverflow or kInvalidFloatOp): RuntimeError
// with `what` after the file and the DV named by the living places.
[[noreturn]] void FloatStop(int code, std::string_view what);

// Stops for a failed open of `shownName` (the name as the user typed it),
// choosing 2, 3 or 5 from errno.
[[noreturn]] void OpenError(std::string_view shownName, int err);

// Writes "<program>: <line>" on standard error and stops with exit code 1.
[[noreturn]] void FatalLine(std::string_view line);
