/*
 * Reads the data file's head, its comment lines and then the three counts, into the model. It can
 * also append a summary of those counts through AddCommentLine, so the summary is subject to the
 * store's 200-line cap.
 */
#include "analysis/design/DataHeader.h"

#include <string>

#include "analysis/design/CommentLines.h"
#include "support/Fields.h"
#include "support/Stop.h"

void ReadDataHeader(TextReader& data, DesignModel& m, CommentStore& store) {
  // The first character of the header line belongs to no number.
  ReadCommentLines(data, store, CommentWarning::kDataFile);
  m.NGroups = data.ReadInt();
  m.LinesPerSubject = data.ReadInt();
  m.DVsPerLine = data.ReadInt();
  // All three numbers are read before the check, so the message can show every one of them.
  if (m.NGroups < 0 || m.LinesPerSubject < 0 || m.DVsPerLine < 0)
    FatalLine("the header of " + data.Name() + " must hold three numbers of at least 0 (found " +
              std::to_string(m.NGroups) + " " + std::to_string(m.LinesPerSubject) + " " +
              std::to_string(m.DVsPerLine) + ").");
}

void AddHeaderSummary(const DesignModel& m, CommentStore& store) {
  // Lines past the cap are dropped one by one: with 198 lines stored, only this line and the
  // groups line are kept.
  AddCommentLine(store, "* Input file has:");
  AddCommentLine(store, "*   " + FormatFloat(m.NGroups) + " group(s),");
  AddCommentLine(store, "*   " + FormatFloat(m.LinesPerSubject) + " line(s) per subject,");
  AddCommentLine(store, "*   " + FormatFloat(m.DVsPerLine) + " DV(s) per line.");
}
