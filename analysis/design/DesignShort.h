// The short form of the design file (first character after the comment
// lines neither "D" nor "d"): one value per line. It lists the DVs and the
// factors of the analysis directly, followed by optional tables, each
// announced by a flag line: transformations of the data positions, the group
// map, the layout of a record with its translation records (kind 1 and kind
// 2), and transformations of the translated DVs.
#pragma once

#include "analysis/design/DesignModel.h"
#include "support/TextReader.h"

// Reads the short form from `f`, positioned just after the first character
// of the title line, into `m` (whose header counts are set). Factors are
// taken as listed. Counts that no design can have (NDV outside 1..50, a
// factor with fewer than two levels, a code addressing a level outside its
// dimension, a kind-2 record above 300 values, ...) stop the run with one
// console line and exit code 1; a value that is no 16-bit integer stops it
// with run-time error 106; values missing at the end of the file read as 0,
// lines as empty.
void ReadDesignShort(TextReader& f, DesignModel& m);
