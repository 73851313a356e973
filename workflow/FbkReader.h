// Reading the second results file (.FBK) that QuorvB writes: the design
// file's comment lines, the counts, the names and levels of the factors and
// DVs, the error terms with their degrees of freedom, and per DV the cell
// means, the mean squares of every term and the P values. The comment lines
// that quorv import wrote (see CsvImport.h) give the level labels.
#pragma once

#include <string>
#include <vector>

struct FbkFactor {
  std::string name;    // as the design file names it (blanks at the end removed)
  std::string column;  // the CSV column it came from, or the name
  int levels = 0;
  bool within = false;
  std::vector<std::string> labels;  // [0..levels-1]: from the comment lines, else "1", "2", ...
};

struct FbkDvResults {
  std::vector<double> cellMeans;        // [NCells], factor 1 varying fastest
  std::vector<double> termMS;           // [NTerms]: the sources, then the error terms
  std::vector<double> p, ggp, epsilon;  // [NSources]; epsilon <= 0 where the correction does not apply
};

struct FbkResults {
  std::string path;
  std::vector<std::string> comments;
  long nTerms = 0, nWithinSources = 0, nSources = 0, nCells = 0, nWithinCells = 0, n = 0, nDV = 0, nFactors = 0,
       nWithin = 0;
  std::vector<std::string> dvNames;    // [NDV]
  std::vector<std::string> dvColumns;  // [NDV]: the CSV column, or the name
  std::vector<FbkFactor> factors;      // [NFactors]: factor 1 (the last within factor of the design file) first
  std::vector<long> errorTermOf;       // [NSources]: the term number (from 1) of each source's error term
  std::vector<long> termDf;            // [NTerms]
  std::vector<FbkDvResults> dv;        // [NDV]
  std::string source, date, idColumn, aggregate;  // from the comment lines; empty when absent
};

// Reads `path`. A file that cannot be opened throws a file error (exit 2);
// a damaged or cut file a data error naming the file and the line (exit 1).
FbkResults ReadFbk(const std::string& path);

// The comment lines of quorv import (lines "* quorv KEY ...") applied to
// `r`: labels, columns, source, date. Other comment lines are left alone.
void ReadQuorvComments(FbkResults& r);
