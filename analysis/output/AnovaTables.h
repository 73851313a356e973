// The ANOVA tables of the ANOVA results file (".FPR"): one table per DV,
// each a two-line heading, one row per printed source in source order, and
// an empty line. The collator reads these tables back, so their layout is
// fixed to the column:
//
//   ANOVA For RT
//   Source        df        MS    dfe       MSe          F      P    G-G P
//   Mean           1      2468.3   18      12.520     197.15  0.000         ***
//
// Columns of a row: label 1-12, df 13-16, MS 17-28, dfe 29-33, MSe 34-45,
// two blanks, F 48-56, P 57-63, corrected P and two blanks (or nine blanks
// where the correction does not apply) 64-72, then the marks of P. A number
// wider than its field widens it and shifts the rest of its row.
//
// The writers only read the design and the results. A failed write stops the
// run with a run-time error (TextWriter).
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextWriter.h"

// The column heading line (70 characters).
inline constexpr const char* kAnovaColumnHeading =
    "Source        df        MS    dfe       MSe          F      P    G-G P";

// One table per DV FirstDV..LastDV, each ended by an empty line; a row for
// every source that IsPrinted (so PrintThresholds must be set).
void WriteAnovaTables(TextWriter& f, const DesignModel& m, const EngineResults& r);

// "ANOVA For " and the DV's trimmed name; then the column heading line.
void WriteAnovaHeading(TextWriter& f, const DesignModel& m, int d);

// The row of source s (1..NSources) in DV d's table, line end included.
void WriteAnovaRow(TextWriter& f, const DesignModel& m, const EngineResults& r, long long s, int d);

// The label of source s: "Mean" and eight blanks for the grand mean; the
// first 12 characters of the factor's name (padded to 12) for one factor;
// otherwise the first letter of each of its factors in ascending factor
// order, then 12 - k blanks for k factors (one blank when k >= 12). Factors
// whose names start with the same letter share it.
void WriteSourceLabel(TextWriter& f, const DesignModel& m, long long s);

// A mean square: fixed, width 12, DecimalsFor(x) decimals.
void WriteMeanSquare(TextWriter& f, long double x);
