// The ways a run stops on an unrecoverable condition, besides the run-time
// errors of Stop.h. Each writes what it must and throws RunStop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/TextWriter.h"

// "Halting with error-code 1, because:" and a line with `reason` on the
// console; exit code 1.
[[noreturn]] void HaltWithReason(std::string_view reason);

// The lack-of-memory halt: the error file gets the one line
// "QUORV aborted due to lack of RAM."; standard error gets one line naming
// the error file; exit code 1.
[[noreturn]] void HaltNoMemory();

// The command-line arguments (as typed) from which the error file is named
// at the time of a report: the third if given, else the second, else the
// first, without its extension, plus ".FER". Set by the analysis program's
// main before anything can fail.
void SetErrorFileArguments(const std::vector<std::string>& args);
std::string ErrorFileName();

// Creates the error file (replacing an existing one) for writing.
TextWriter OpenErrorFile();

// After a complete run: removes the error file of this run's name when it
// is a regular file (left by an earlier failed run, it would mark this run
// failed too) and says so on the console: "Removed <file>, the error file
// of an earlier failed run.". Anything else of that name stays.
void RemoveStaleErrorFile();

// Writes `lines` into a new error file, tells standard error
// "<program>: run stopped; the reason is in <file>" and stops with exit
// code 1. Every fatal report of the analysis program ends here.
[[noreturn]] void ReportToErrorFile(const std::vector<std::string>& lines);
