// The analysis program's run: the command line, the names of its files, and
// the sequence of its phases from start-up to the closing notice.
#pragma once

#include <string>
#include <vector>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextReader.h"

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

// A run ready for its data pass: the design read, its counts and every
// table sized, the design checked against the data file's header.
struct PreparedRun {
  DesignModel design;
  CommentStore comments;  // the design file's comment lines, echoed by both results files
  DisplayTables display;
  EngineResults results;
  AnovaWork work;
};

// Prepares the run of `files` on `data`, the data file opened at its start:
// the run's defaults (InitRun), the data file's comment lines and header
// (a header cut short is warned about), the design file opened by
// files.logFile, the counts and work tables (SetUpWorkArrays), the check of
// the design against the data (a mismatch goes to the error file through
// ReportDesignMismatch) and the check that every level of the analysis is
// fed (DesignError, see PrepareWork). `data` is left after its header.
// Every stop comes as a RunStop; a stop on the design file that said
// nothing on standard error gets one line there that names the file.
PreparedRun PrepareRun(const RunFiles& files, TextReader& data);

// The part of PrepareRun after the design is read, also for a design model
// made in memory (the engine's tests): the counts and work tables
// (SetUpWorkArrays), the check of the design against the data file's
// header (a mismatch goes to the error file through ReportDesignMismatch),
// the check that every level of the analysis is fed (DesignError).
// `designFile` names the design file in the line a silent stop gets on
// standard error; empty, no line is added. Settings already made in
// run.work (SubsetTableLimit) stay.
void PrepareWork(PreparedRun& run, const std::string& designFile);

// The whole run for the arguments (program name excluded). Returns the exit
// code of a complete run; every other end comes as a RunStop.
int RunQuorvB(const std::vector<std::string>& args);

// main's body: runs RunQuorvB, turns a RunStop into its exit code, a failed
// allocation into the lack-of-memory halt and anything else into an
// internal error (exit code 1).
int QuorvBMain(int argc, char** argv);
