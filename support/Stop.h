// How a run stops: every way, its exit code and where its words go.
//
// Library code never calls exit(). Every stop throws RunStop, carrying the
// exit code; whatever the stop has to say (console lines, an error file) has
// already been written when it is thrown. Each program's main catches it,
// flushes the console and returns the code (RunProgram.h).
//
// The entry points ("out": the console's standard output; "err": standard
// error, "<program>: " first; "FER": the analysis program's error file):
//
//   entry point                   exit code  words
//   StopRun(code)                 code       none: the caller has written them
//   RuntimeError(code, detail)    code       err: "<detail> (run-time error <code>)"
//     OpenError(name, errno)      2, 3, 5    err: "<name>: file not found" ...;
//                                 101        "... write error (disk full)"
//     read and write errors       100, 101   err: "<file>: read error", "<file>:
//       (TextReader.h, TextWriter.h)         write error" (" (disk full)")
//     TextReader's invalid        106        err: "<file> line <n>: invalid
//       number (TextReader.h)                number "<text>""
//     FloatStop(code, what)       205, 207   err: "<file>, DV <name>: <what>",
//                                            the places FloatStopFile and
//                                            FloatStopDV name
//     StoredRealOverflow,         205, 207   err, as FloatStop: "floating-point
//       StoredRealInvalid                    overflow", "invalid floating-point
//                                            operation"
//   FatalLine(line)               1          err: the line
//   DynArrayIndexFault(i, n)      1          err: "internal error: index <i>
//                                            outside a table of <n> elements"
//   WriteAndStop(msg)             1          out: the message (the probability
//                                            library's PowerOf)
//     DesignError(line)           1          out: the line (the design readers
//       (analysis/design/DesignText.h)       and the checks of a design)
//     WarningAndStop(msg)         1          out: "Warning from UZarnel1:" and
//       (probability/GenericRV.h)            the message (the probability
//                                            library's own stop)
//   HaltWithReason(reason)        1          out: "Halting with error-code 1,
//                                            because:" and the reason
//   HaltTooBig(allocator)         1          out: "HALTING! -- Structure too
//                                            big" and the allocator's name
//   ReportToErrorFile(lines)      1          FER: the lines; err: "run stopped;
//                                            the reason is in <file>"
//     HaltNoMemory()              1          FER: "QUORV aborted due to lack
//                                            of RAM."; err as above
//     ReportDesignMismatch,       1          FER: the engine's reports of a
//       ReportRangeError                     design that does not fit the data
//       (analysis/engine/Reports.h)          and of a score outside its
//                                            transformation's domain
//
// Outside these: a failed allocation becomes the program's lack-of-memory
// stop and any other exception "<program>: internal error: ..." with exit
// code 1 (RunProgram.h); a stop signal ends the process with 128 + the
// signal's number (Platform.h). The declarations above whose header is
// named stay with their layer (support knows no design or distribution);
// each ends in one of the support entry points declared here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Writes `msg` on the console and stops the run with exit code 1.
[[noreturn]] void WriteAndStop(std::string_view msg);

// "Halting with error-code 1, because:" and a line with `reason` on the
// console; exit code 1.
[[noreturn]] void HaltWithReason(std::string_view reason);

// "HALTING! -- Structure too big" and a line with `name` (the allocator's)
// on the console; exit code 1. A count beyond the dynamic arrays' limits.
[[noreturn]] void HaltTooBig(const std::string& name);

// An index outside a dynamic array (DynArray.h): "<program>: internal
// error: index <index> outside a table of <n> elements" on standard error;
// exit code 1.
[[noreturn]] void DynArrayIndexFault(long long index, long long n);

// A stored real beyond its range (StoredReal.h): the floating-point stops
// 205 ("floating-point overflow") and 207 ("invalid floating-point
// operation") through FloatStop.
[[noreturn]] void StoredRealOverflow(long double x);
[[noreturn]] void StoredRealInvalid();

// The error file (".FER") of the analysis program.
//
// The command-line arguments (as typed) from which the error file is named
// at the time of a report: the third if given, else the second, else the
// first, without its extension, plus ".FER". Set by the analysis program's
// main before anything can fail.
void SetErrorFileArguments(const std::vector<std::string>& args);
std::string ErrorFileName();

// After a complete run: removes the error file of this run's name when it
// is a regular file (left by an earlier failed run, it would mark this run
// failed too) and says so on the console: "Removed <file>, the error file
// of an earlier failed run.". Anything else of that name stays.
void RemoveStaleErrorFile();

// Writes `lines` into a new error file (replacing an existing one), tells
// standard error "<program>: run stopped; the reason is in <file>" and stops
// with exit code 1. Every fatal report of the analysis program ends here.
[[noreturn]] void ReportToErrorFile(const std::vector<std::string>& lines);

// The lack-of-memory halt: the error file gets the one line
// "QUORV aborted due to lack of RAM."; standard error gets one line naming
// the error file; exit code 1.
[[noreturn]] void HaltNoMemory();
