// The analysis program's run: the command line, the names of its files, and
// the sequence of its phases from start-up to the closing notice.
#pragma once

#include <string>
#include <vector>

// The names of a run's files, as shown in messages (as typed, completed with
// their default extensions).
struct RunFiles {
  std::string dataFile;  // ".RPT"
  std::string logFile;   // the design file, ".LGF"
  std::string outFile;   // the ANOVA results file, ".FPR"
  std::string fbkFile;   // the second results file, ".FBK"
  std::string errFile;   // the error file, ".FER"
};

// Derives the five names from one to three arguments. A name typed in its
// own position gets its default extension when it has none; a name that is
// defaulted from another argument is that argument without its last
// extension plus the default extension, so that no output is named like an
// input (QuorvB EXP1.DAT reads EXP1.DAT and EXP1.LGF, writes EXP1.FPR,
// EXP1.FBK; QuorvB study.v1.RPT reads study.v1.LGF, writes study.v1.FPR).
RunFiles DeriveFileNames(const std::vector<std::string>& args);

// Stops the run (one line on standard error, exit code 1) when an output
// would be the same file as an input, or two outputs the same file.
void RefuseOverwrites(const RunFiles& files);

// The whole run for the arguments (program name excluded). Returns the exit
// code of a complete run; every other end comes as a RunStop.
int RunQuorvB(const std::vector<std::string>& args);

// main's body: runs RunQuorvB, turns a RunStop into its exit code, a failed
// allocation into the lack-of-memory halt and anything else into an
// internal error (exit code 1).
int QuorvBMain(int argc, char** argv);
