// The two results files of a complete run, each created, written in full
// and closed in one call (the run's steps 13 and 14).
#pragma once

#include <string>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/output/PrintSelection.h"

// The ANOVA results file `name` (as typed; "\" separates folders too): the
// design's comment lines and an empty line; then, after selecting every
// source in mode "A" (r.PrintThresholds set, settings.OutputMode := 'A'),
// the ANOVA tables and the means tables. An existing file of that name is
// replaced when the file is complete. A file that cannot be created or
// written stops the run with a run-time error.
void WriteAnovaResultsFile(const std::string& name, const DesignModel& m, const CommentStore& comments,
                           EngineResults& r, const DisplayTables& display, OutputSettings& settings);

// The second results file `name`: the comment lines, one blank, then the
// counts, names and full-precision numbers of the run. Stops as above.
void WriteSecondResultsFile(const std::string& name, const DesignModel& m, const CommentStore& comments,
                            const EngineResults& r);
