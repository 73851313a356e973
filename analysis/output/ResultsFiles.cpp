/*
 * Creates, fills and closes each results file in a single call. The ANOVA file's tables select
 * sources through the thresholds set just before them.
 */
#include "analysis/output/ResultsFiles.h"

#include "analysis/design/CommentLines.h"
#include "analysis/output/AnovaTables.h"
#include "analysis/output/MeansTables.h"
#include "analysis/output/ResultsData.h"
#include "support/FileNames.h"
#include "support/TextWriter.h"

void WriteAnovaResultsFile(const std::string& name, const DesignModel& m, const CommentStore& comments,
                           EngineResults& r, const DisplayTables& display, OutputSettings& settings) {
  TextWriter f = TextWriter::Create(ResolveOutput(name), name);
  WriteCommentLines(f, comments, '\0');
  f.Ln();
  // Set before both table writers, because the ANOVA and means tables choose their sources with
  // IsPrinted.
  SetPrintThresholds(r, 'A');
  settings.OutputMode = 'A';
  WriteAnovaTables(f, m, r);
  WriteMeansTables(f, m, r, display);
  f.Close();
}

void WriteSecondResultsFile(const std::string& name, const DesignModel& m, const CommentStore& comments,
                            const EngineResults& r) {
  TextWriter f = TextWriter::Create(ResolveOutput(name), name);
  WriteCommentLines(f, comments, ' ');
  WriteResultsData(f, m, r);
  f.Close();
}
