// Writing the P table: for every source and DV, the P value of each input
// file followed by a three-character star mark. One input file gives one
// block with the sources as columns; several give one block per source with
// the files as columns. Row labels and DV names come from the first file.
//
// A P cell is the P value as a fixed field of width 8 with 4 decimals and
// its star mark: 11 characters. Labels, DV names and file names are text
// fields of width 8 (a longer one is written whole and shifts the line).
#pragma once

#include <string>

#include "ptable/CollatorRun.h"
#include "support/StoredReal.h"
#include "support/TextWriter.h"

// "***" for P <= 0.01, "** " for P <= 0.05, "*  " for P <= 0.10, else three
// blanks. The P values and the thresholds are compared as stored values,
// so a P that reads 0.010 in a results file is marked as 0.010.
std::string StarText(StoredReal p);

// The layout for one input file: "P Table constructed from file <first
// file>:", an empty line, the "Sources:" line, the labels line, and one line
// per DV with a P cell per source.
void WriteSingleFileTable(TextWriter& f, const CollatorRun& run);

// The layout for several input files: "P Table constructed from files
// <input name>:", an empty line, then per source its label, a line of file
// names (run.files.names, already without extensions) and one line per DV
// with a P cell per file.
void WriteMultiFileTable(TextWriter& f, const CollatorRun& run);
