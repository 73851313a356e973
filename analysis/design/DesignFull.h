// The full form of the design file (first character after the comment lines
// "D" or "d"): it describes the data in terms of factors, the between
// factors with their levels and optional group translation codes, the
// grouping of subjects, the within factors with their levels and optional
// translation codes, the DVs with optional DV translation codes, names and
// transformations, and an optional ANOVA definition naming the factors of
// the analysis when they differ from those of the data.
//
// Every error of this form writes one line on the console and stops the run
// with exit code 1 (DesignError); a count line that is no 16-bit integer is
// run-time error 106.
#pragma once

#include <string>
#include <string_view>

#include "analysis/design/DesignModel.h"
#include "support/DynArray.h"
#include "support/TextReader.h"

// One factor as the design file describes it.
struct DataFactor {
  std::string Name;       // the text before the first blank (at most 80 characters)
  int Levels = 0;         // the level field
  bool HasCodes = false;  // translation codes were given
  IntArray Codes;         // [1..Levels] when HasCodes
};

// The levels a factor has in the analysis: its largest code when it has
// codes, else its level field.
int AnalysisLevels(const DataFactor& f);

// Splits `text` at every `sep` into parts[1], parts[2], ... and returns the
// number of parts: an empty text has 0 parts, two separators in a row make
// an empty part, a separator at the very end makes no empty last part. Only
// parts that fit into `parts` are stored (each cut to 80 characters); the
// count returned is always the full one.
int SplitBy(std::string_view text, Str80Array& parts, char sep);

// The transformation code of an upper-case text: the first of "NONE",
// "LNX", "LNSQRX", "SQRTX", "INVERSE", "RTOZ", "ARCSIN(PC)", "SQRT(X+.5)",
// "LN(X+1)", "1DIV(X+1)" that the text begins with gives 0..9; otherwise the
// text as an integer field is the code (add that constant). Failing both,
// the console gets the two warning lines and the code is 0.
int TransformCodeOf(std::string_view text);

// Fills GroupMap[1..P] from the between factors between[1..nb] (in file
// order; a factor without codes counts as coded 1..its level field), P being
// the product of their level fields. Data-file groups are numbered with the
// first factor varying slowest; the value of a group is the mixed-radix
// number of its codes, the first factor most significant, the largest code
// of each later factor as radix, plus 1. A group that any factor codes 0 or
// less gets 0 (its subjects are skipped). A P beyond the integer allocator
// stops the run through HaltTooBig.
void BuildGroupMap(DesignModel& m, const DynArray<DataFactor>& between, int nb);

// The counting pass: `f` positioned just after the form mark. Skips the rest
// of the mark line, reads NB, skips the NB factor lines and the grouping
// line, reads NW; returns NB + NW, the size of the reader's table of the
// data's factors (0 for a negative NB, a negative NW counted as 0: the
// reading pass reports them).
long long CountDataFactors(TextReader& f);

// Reads the full form from `f`, positioned just after the form mark, into
// `m` (whose header counts NGroups, LinesPerSubject, DVsPerLine are set).
// `factorTable` is the result of the counting pass. Returns only with the
// model complete; every error stops the run.
void ReadDesignFull(TextReader& f, DesignModel& m, long long factorTable);
