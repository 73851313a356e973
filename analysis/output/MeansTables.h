// The means tables of the ANOVA results file: after the ANOVA tables, for
// every printed source, the unweighted marginal means of each combination of
// its factors' levels (averages of the cell means over the other factors),
// DV by DV. The grand mean block puts the grand means of all DVs on one
// "Grand mean" line under a line of DV names:
//
//                    RT      ACC
//   Grand mean   495.67   0.9411
//
//   All DVs means for 3 Trial
//   RT          :   512.34   498.12   476.55  **
//   ACC         :   0.9512   0.9420   0.9301
//
// A heading lists the source's factors from the highest-numbered to the
// lowest (the design file's order); the means run with the lowest-numbered
// factor fastest. The marks of the DV's P for the source follow the first
// line of its means, after two blanks. Every block ends with an empty line.
//
// The writer only lays the tables out: the means come from MarginalMeans. It
// reads the design, the results and the display tables. A failed write stops
// the run with a run-time error (TextWriter); lack of memory for the working
// arrays stops it through HaltNoMemory.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextWriter.h"

// The whole section: for every printed source, in source order, its heading
// (for the grand mean the line of DV names and the "Grand mean" line;
// otherwise "<DV> means for <levels> <factor> by ...", "All DVs" when there
// are several DVs) and its means, DV by DV.
void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t);
