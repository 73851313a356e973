// The collator's run: the command line, the names of its files, the search
// for the input files, and the order of reading and writing.
#pragma once

#include <string>
#include <vector>

#include "ptable/CollatorRun.h"

// Sets run.inFileName and run.outFileName from the arguments (program name
// excluded). With no argument or more than two: the five usage lines on the
// console, exit code 1. The input name gets ".Fpr" when it holds no "."
// anywhere. A second argument is the output name, with ".PTb" when it holds
// no "." anywhere; without one the output is the input as typed, without its
// extension, plus ".PTb" (so it never names the input), and an input with
// wildcards stops the run (one line on standard error, exit code 1).
void ReadCommandLine(const std::vector<std::string>& args, CollatorRun& run);

// The whole run for the arguments (program name excluded). Returns 0 after
// a complete run; every other end comes as a RunStop: no matching file, more
// than 100 files, a first file without ANOVA tables or with more than 25, an
// output that is one of the inputs (one line on standard error, exit code
// 1), and the reader's stops.
int RunTallon(const std::vector<std::string>& args);

// main's body: runs RunTallon, turns a RunStop into its exit code, a failed
// allocation into "not enough RAM available." (exit code 1) and anything
// else into an internal error (exit code 1).
int TallonMain(int argc, char** argv);
