// The comment lines at the head of the input files: lines whose first
// character is "*". The store keeps those of the file scanned last and the
// results files repeat them, so a results file carries the description of
// the design it came from.
#pragma once

#include "analysis/design/DesignModel.h"
#include "support/TextReader.h"
#include "support/TextWriter.h"

// Empties the store, then stores the leading comment lines of `f` (open for
// reading, at the start of a line) as they stand, each cut to its first 120
// characters, and returns the first character of the first line that is not
// a comment line: a character, TextReader::kLineEnd for an empty line,
// TextReader::kEofChar at the end of the file. That character is consumed
// (a line end is left in place; the next read passes it as any blank).
// Beyond 200 comment lines the rest are passed over and, unless `warn` is
// kNone, one warning line naming the file goes to the console (for the data
// file it says that its comment lines are not kept anyway).
enum class CommentWarning { kNone, kDesignFile, kDataFile };
int ReadCommentLines(TextReader& f, CommentStore& store, CommentWarning warn);

// Writes the stored lines into `w`, each followed by a line end; then, unless
// `endChar` is '\0', `endChar` alone without a line end.
void WriteCommentLines(TextWriter& w, const CommentStore& store, char endChar);

// Adds `line` (cut to 120 characters) to the store when there is room.
void AddCommentLine(CommentStore& store, std::string line);
