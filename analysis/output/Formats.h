// The analysis program's rules for writing numbers and names in its results
// files: how many decimals a value gets, the marks that flag small and large
// P values, and DV and factor names cut to their first 12 characters.
//
// Every comparison is made on the stored value widened to long double,
// against long double constants.
#pragma once

#include <string_view>

#include "support/TextWriter.h"

// Decimals for a mean square or an F ratio, from its signed size (strict
// comparisons): above 1000 -> 1, above 100 -> 2, above 10 -> 3, above 1 -> 4,
// otherwise (every value of 1 or less, every negative value) -> 5.
int DecimalsFor(long double x);

// The mark of a P value: P <= 0.01 "***", <= 0.05 "**", <= 0.10 "*",
// >= 0.99 "???", >= 0.95 "??", >= 0.90 "?", otherwise "". A boundary value
// takes the stronger mark.
std::string_view SignificanceMark(long double p);

// Appends SignificanceMark(p) to the current line of `f` (no blanks, no line
// end).
void WriteSignificanceMarks(TextWriter& f, long double p);

// The position (0..12) of the last non-blank character among the first 12
// of `name`; positions beyond its length count as blanks.
int TrimmedLength(std::string_view name);

// Appends the first TrimmedLength(name) characters of `name`.
void WriteTrimmedName(TextWriter& f, std::string_view name);
