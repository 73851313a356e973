// From a long-format CSV file (one row per observation) to the data file and
// the full-form design file that QuorvB analyses as they are.
//
// The design is read from the columns: the subject's identifier, the between
// factors, the within factors and the DVs. Levels are numbered in the order in
// which they first appear in the file, or as --levels lists them. Every
// subject must sit in one between cell and have one value of every DV in
// every within cell (or several, combined by the mean or median with
// --aggregate), and every between cell must hold the same number of subjects.
// Anything else is an error and nothing is written.
//
// What QuorvB does not need but the user does (the CSV's name, the columns,
// the level labels, the date) travels as comment lines at the head of the
// design file, which QuorvB copies into both results files:
//
//   * quorv source NAME.csv
//   * quorv date YYYY-MM-DD
//   * quorv id COLUMN
//   * quorv factor NAME between|within COLUMN
//   * quorv level NAME K LABEL
//   * quorv dv NAME COLUMN
//   * quorv aggregate mean|median
//
// NAME is the name in the design file, K the level number from 1; the column
// and the label are the rest of the line. ReadQuorvComments (FbkReader.h)
// reads them back.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

enum class Aggregate { kNone, kMean, kMedian };

struct ImportOptions {
  std::string csvPath;
  std::string id;                    // the subject column
  std::vector<std::string> between;  // factor columns, in design-file order
  std::vector<std::string> within;
  std::vector<std::string> dvs;
  Aggregate aggregate = Aggregate::kNone;
  std::string outName;          // NAME of NAME.RPT and NAME.LGF; empty: the CSV's name without extension
  char delimiter = 0;           // ',', ';', '\t', or 0 to detect
  bool decimalComma = false;    // numbers written with a decimal comma
  bool dropIncomplete = false;  // drop subjects without a value in every cell
  std::map<std::string, std::vector<std::string>> levels;  // column -> level order
  bool progress = false;                                   // show progress on standard error
  std::string date;                                        // the date written into the design file (YYYY-MM-DD)
};

struct ImportSummary {
  std::string dataFile, designFile;  // the files written
  long subjects = 0, groups = 0, withinCells = 0, dvs = 0;
};

// Reads the CSV and writes NAME.RPT and NAME.LGF. Warnings and notes (a
// changed name, a factor with one level, dropped subjects, the rows combined
// per cell) go to `note`, one line each. Throws WorkflowError: a data error
// (exit 1) names the file and the row, the column, or the subjects and cells;
// a file that cannot be read or written is exit 2. Nothing is written unless
// everything fits.
ImportSummary ImportCsv(const ImportOptions& options, const std::function<void(const std::string&)>& note);

// A column name made into a name of the design file: letters, digits and
// "_" kept, any other character replaced by "_", cut to 12 characters;
// `fallback` when nothing is left.
std::string DesignName(const std::string& column, const std::string& fallback);
