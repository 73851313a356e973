// Readers of what the analysis program writes, for the differential test:
// the second results file (".FBK", every number at full stored precision)
// and the means section of the ANOVA results file (".FPR", marginal means
// rounded for reading). Written from the files' documented layout only.
#pragma once

#include <string>
#include <vector>

namespace validation {

struct FbkFile {
  std::vector<std::string> comments;  // the design's comment lines, as echoed
  int nTerms = 0, nWithinSources = 0, nSources = 0, nCells = 0, nWithinCells = 0;
  int n = 0, nDV = 0, nFactors = 0, nWithin = 0;
  std::vector<std::string> dvNames;      // 12 characters each
  std::vector<std::string> factorNames;  // 12 characters each
  std::vector<int> levels;
  std::vector<int> errorTermOf;  // [source - 1]
  std::vector<int> df;           // [term - 1]
  struct DV {
    std::vector<long double> cellMeans;  // [cell - 1]
    std::vector<long double> ms;         // [term - 1]
    std::vector<long double> p, ggp, epsilon;  // [source - 1]
  };
  std::vector<DV> dvs;
};

// Parses a second results file. Returns an empty text on success, else what
// is wrong and on which line (1-based). Checks the layout strictly: the line
// count, the counts' relations, and every real in the 23-character floating
// form (sign or blank, digit, point, 14 digits, E, sign, 4 digits).
std::string ParseFbk(const std::string& text, FbkFile& out);

// The means section of an ANOVA results file: for every source (in source
// order, every source printed), for every DV, the means as printed, in
// order (the source's lowest-numbered factor fastest).
struct PrintedMean {
  long double value = 0;
  int decimals = 0;  // digits after the point
};
using PrintedMeans = std::vector<std::vector<std::vector<PrintedMean>>>;  // [source - 1][dv - 1][k]

// Parses the means section, given the counts of the design (levels of each
// factor, factor 1 first) and the number of DVs. Returns an empty text on
// success, else what is wrong.
std::string ParseFprMeans(const std::string& text, const std::vector<int>& levels, int nDV, PrintedMeans& out);

}  // namespace validation
