// The head of the data file: its comment lines and the three numbers that
// tell how many groups it holds, how many lines make up a subject's record
// and how many values stand on each line.
#pragma once

#include "analysis/design/DesignModel.h"
#include "support/TextReader.h"

// Scans the comment lines of `data` into the store (the character that ends
// the scan is consumed and ignored), then reads NGroups, LinesPerSubject and
// DVsPerLine in free format. A number missing at the end of the file reads
// as 0; a text that is no 16-bit integer stops with run-time error 106; a
// negative number stops with one line on standard error naming the file
// (exit code 1). The file is left just after the third number.
void ReadDataHeader(TextReader& data, DesignModel& m, CommentStore& store);

// Adds the four summary lines of the header to the store: "* Input file
// has:" and one line each for the groups, the lines per subject and the
// values per line, the numbers in the 23-character floating notation.
void AddHeaderSummary(const DesignModel& m, CommentStore& store);
