// The engine's entry: one pass over the data file, subject by subject, the
// checks of the record count and of the groups, and the summary that
// produces every number the results files show (cell means, mean squares,
// degrees of freedom, error terms, P values, Greenhouse-Geisser epsilons
// and corrected P values).
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextReader.h"

// Runs the analysis over `data`, positioned at the first data line (at the
// second character of the first line that begins with a blank). Needs the
// design model and the work arrays (SetUpWorkArrays) and fills `r`.
// Stops the run:
// - before reading, when the tables it fills from the data need more
//   memory than the machine has (CheckMemoryNeed);
// - when the number of records is not a multiple of NGroups: six console
//   lines ("Oops.  This program is halting ..."), exit code 1;
// - when the groups of the analysis hold different numbers of subjects, or
//   fewer than two each: one console line, exit code 1;
// - when the file ends inside a record (one console line, exit code 1), a
//   value is not a number (run-time error 106), a score lies outside its
//   transformation's domain or a group outside the design (error file).
// Warns on the console about skipped lines that look like data, negative
// sums of squares and epsilons set to 0.1.
void RunAnova(const DesignModel& m, EngineResults& r, AnovaWork& work, TextReader& data);

// The bytes of the tables that the run fills from the data: the epsilon
// sums (EpsilonSumsBytes) and, per DV, the cell sums and means and the
// tables of the terms and sources.
long long RunTableBytes(const DesignModel& m);

// Nothing when `available` is 0 (unknown) or at least `need`; otherwise
// stops the run through the size halt, the console showing "HALTING! --
// Structure too big" and "tables of the analysis: N MB needed, A MB
// available" (N rounded up, A down), exit code 1.
void CheckMemoryNeed(long long need, long long available);

// One subject: read its record, find its group (skipped when 0 or less),
// transform, reshape, transform again and accumulate.
void ProcessSubject(const DesignModel& m, EngineResults& r, AnovaWork& work, TextReader& data, long long subject);

// The summary after the last subject, from the running sums of `work`:
// cell means, sums of squares, degrees of freedom,
// mean squares (negative sums of squares reported and set to 0), error
// terms, and for every DV and source the P
// value of its F ratio and, where it applies, the Greenhouse-Geisser epsilon
// and corrected P. Needs r.SubjectsInGroup1 >= 2.
void Summarize(const DesignModel& m, EngineResults& r, AnovaWork& work);

// The heading of the list of negative sums of squares on the console.
void ReportNegativeSS();
