// The state of one collator run: the names from the command line, the list
// of matching input files, and the ANOVA tables read from them. The run owns
// one CollatorRun and hands it to the matching, reading and writing steps.
#pragma once

#include <string>
#include <vector>

#include "support/DynArray.h"

// The most input files and the most ANOVA tables per file that one run
// collates.
inline constexpr long long kMaxInputFiles = 100;
inline constexpr long long kMaxTablesPerFile = 25;

// The input files that match the input name.
struct FileList {
  // The input name up to and including its last "\" or "/", as typed; it
  // is put before every entry's name in messages and in the P table.
  std::string directoryPrefix;
  // The same folder as the system sees it ("" for the current folder,
  // otherwise ending in "/"); entries are opened under it.
  std::string systemDirectory;
  // The names found, sorted byte by byte; after StripExtensions they are
  // the column headings of the multi-file layout.
  std::vector<std::string> names;
};

// One ANOVA table of one input file.
struct DVTable {
  std::string name;  // the DV's name: the "ANOVA For " line after its tenth character
  long long nRows = 0;
  Str80Array labels;  // [1..nRows] each row's source label
  RealArray tableP;   // [1..nRows] the G-G P of the row where it has one, else its P
};

struct CollatorRun {
  std::string inFileName;   // argument 1, completed with ".Fpr"
  std::string outFileName;  // the P table's name
  FileList files;
  std::string firstFileName;  // directoryPrefix + the first entry's name
  long long nTableDVs = 0;      // ANOVA tables of the first file
  long long nTableSources = 0;  // rows of the first file's first table
  // tables[c][j]: table j (0-based) of file c (0-based, list order).
  std::vector<std::vector<DVTable>> tables;
};
