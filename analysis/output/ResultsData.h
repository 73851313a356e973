// The second results file (".FBK"): the counts and names of the design and
// every number of the run at full stored precision, in a fixed order and
// without headings, for every source and DV whatever the print selection.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextWriter.h"

// Writes the body of the file; `f` already holds the comment lines and one
// blank. In this order (integers at their natural width, reals in the
// 23-character floating field):
//  1. one blank before each of NTerms, NWithinSources, NSources, NCells,
//     NWithinCells, SubjectsInGroup1, NDV, NFactors, NWithin;
//  2. the DV names, 12 characters each (cut or blank-padded), no separator;
//  3. the factor names likewise;
//  4. one blank before the levels of each factor;
//  5. per source s: ErrorTermOf[s], a blank, TermDf[s];
//  6. per error term t: TermDf[t];
//  7. per DV: its NCells cell means, its NTerms mean squares (one per line),
//     then per source "P GGP epsilon" (three fields, single blanks between).
// So the file has (comment lines) + 4 + NTerms + NDV x (NCells + NTerms +
// NSources) lines. A failed write stops the run with a run-time error.
void WriteResultsData(TextWriter& f, const DesignModel& m, const EngineResults& r);
