// The common body of both programs' mains.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramParts {
  // The whole run for the arguments (program name excluded); returns the
  // exit code of a complete run, every other end comes as a RunStop.
  std::function<int(const std::vector<std::string>&)> run;
  // The program's own stop for a failed allocation (it throws RunStop).
  std::function<void()> noMemory;
  std::function<void()> showHelp;
  std::function<void()> showVersion;
};

// Names the program, sets up the stop signals (Platform.h), answers "--help" or "--version" given alone (exit code
// 0; with other arguments they are file names), runs it, and turns a RunStop
// into its exit code, a failed allocation into the program's lack-of-memory
// stop and anything else into "<name>: internal error: ..." with exit code 1.
int RunProgram(const std::string& name, int argc, char** argv, const ProgramParts& parts);
