// Reading the ANOVA tables of the analysis program's results files.
//
// A results file holds comment lines, then one ANOVA table per DV, then the
// means tables. A table starts at a line whose first ten characters are
// "ANOVA For " (the rest is the DV's name) when the next line is the column
// heading; its rows follow, one per source, up to the first empty line.
// Only the tables are read: comments and means are passed over.
//
// The first file decides how many tables and rows every file is read with;
// table j and row i of every file are taken to be table j and row i of the
// first (names and labels that differ are only warned about).
#pragma once

#include <string>
#include <string_view>

#include "ptable/CollatorRun.h"
#include "support/TextReader.h"

// The column heading that follows every "ANOVA For " line of a table.
inline constexpr std::string_view kColumnHeading =
    "Source        df        MS    dfe       MSe          F      P    G-G P";

// One row of an ANOVA table, as far as the collator needs it.
struct AnovaRow {
  std::string label;
  long double p = 0;    // the P column
  bool hasGGP = false;  // the row carries a Greenhouse-Geisser corrected P
  long double ggp = 0;
  // The P value the P table shows for the row.
  long double TableP() const { return hasGGP ? ggp : p; }
};

// Parses one row line. The label is columns 1 to 12 without trailing blanks,
// or, when column 13 is neither a blank nor a digit (a label of 12 or more
// factor letters), everything up to the first blank. From the right: a last
// word made only of "*" and "?" (the significance marks) is dropped; the
// last word left is the P, unless the word before it has the form of a P
// field (one digit, ".", three digits): then that word is the P and the last
// one the G-G P. The P and the G-G P must have that form (a row cut short
// after its F, MSe or df ends in a number that has not). Everything between
// the label and the P (df, MS, dfe, MSe, F) may hold only digits, ".", "-"
// and blanks, in at most five words. Returns false with the reason in
// `problem` when the line is not such a row.
bool ParseAnovaRow(std::string_view line, AnovaRow& row, std::string& problem);

// True when `line` is the column heading (trailing blanks aside).
bool IsColumnHeading(std::string_view line);

// Reads on to just past the next table start (an "ANOVA For " line and the
// column heading after it). Returns false, at the end of the file, when
// there is none; `name` then is unchanged.
bool SeekTableStart(TextReader& reader, std::string& name);

// The number of ANOVA tables of the file `path` (shown as `shownName`).
// A file that cannot be opened or read stops the run with its run-time error.
long long CountAnovaTables(const std::string& path, const std::string& shownName);

// The number of rows of the first ANOVA table of the file (0 when the file
// has no table): the lines after the column heading up to an empty line (or
// a line of blanks) or the end of the file. A first table without rows
// stops the run (exit code 1, one line on standard error).
long long CountSourceRows(const std::string& path, const std::string& shownName);

// Sets t.nRows to n and allocates its labels and P values. A count above the
// allocators' limit stops through HaltTooBig; lack of memory stops through
// HaltWithReason("not enough RAM available.").
void InitDVTable(DVTable& t, long long n);

// Where a table being read sits, for messages: the file (as shown), the
// table's number (1-based), and the first file with its row count.
struct TableContext {
  std::string fileName;
  long long tableNumber = 1;
  std::string firstFileName;
  long long tablesOfFirst = 0;
};

// Reads the next ANOVA table of `reader` into `t`: its first nRows rows, then
// on to the empty line that ends it (extra rows of a file other than the
// first are passed over). Stops the run (exit code 1, one line on standard
// error) when the file has no further table, when the table has fewer rows
// than t.nRows (or, in the first file, more), or when the file ends before
// the empty line (a file cut short); a row that cannot be read is run-time
// error 106 naming the file, the line and the row.
void ReadAnovaTable(TextReader& reader, DVTable& t, const TableContext& where);

// Reads every file of run.files, in list order, into run.tables: opens it,
// writes "Reading <name>." on the console, reads run.nTableDVs tables of
// run.nTableSources rows each, closes it. A file whose DV names or row
// labels differ from the first file's gets one warning line that names it
// and the first difference; its values are still taken by position.
void ReadAllFiles(CollatorRun& run);
