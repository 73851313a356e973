// The results as tidy tables for R, Python or a spreadsheet: CSV (a header
// row, dot decimals, every number at full precision, empty where a value does
// not apply) or one JSON document.
#pragma once

#include <string>

#include "workflow/FbkReader.h"

// The ANOVA table as CSV: dv, source, factors, df, ss, ms, df_error,
// ss_error, ms_error, F, p, epsilon, p_gg, eta2_partial, eta2_generalized.
std::string AnovaCsv(const FbkResults& r);
// The means as CSV: dv, source, one column per factor (its level label, empty
// when the factor is not in the source), mean, n, se.
std::string MeansCsv(const FbkResults& r);
// One JSON object: "design" (source file, date, subjects per group, factors
// with their columns and level labels, DVs), "anova" (rows as in AnovaCsv)
// and "means" (rows with "levels" as an object factor -> label).
std::string ResultsJson(const FbkResults& r);

// A number at full precision: the shortest text that reads back as the same
// double; "" for NaN.
std::string FullNumber(double v);
