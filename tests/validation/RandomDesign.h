// Random balanced experiments for the differential test: a data file and a
// full-form design file, together with the values the analysis must end up
// analysing, worked out here from the files' own description (group codes,
// transformations, translation codes) without any of the program's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/validation/ReferenceAnova.h"

namespace validation {

struct GeneratedCase {
  uint64_t seed = 0;
  std::string summary;  // one line: what kind of design this is

  // The files to write and the command line that analyses them.
  std::string dataName, dataText;
  std::string designName, designText;
  std::vector<std::string> args;
  std::string fbkName, fprName;

  // What the analysis must see.
  AnalysedDesign analysis;
  std::vector<AnalysedSubject> subjects;

  // What the second results file must echo: the design's comment lines as
  // stored, the DV names and factor names cut or padded to 12 characters
  // (an empty DV name means: not determined, not checked).
  std::vector<std::string> comments;
  std::vector<std::string> dvNames;
  std::vector<std::string> factorNames;
};

// The case of one seed; the same seed always gives the same case. Between 0
// and 3 group and 0 and 3 repeated-measures factors of 2 to 5 levels, 1 to 4
// DVs, 2 to 6 subjects per data-file group; sometimes transformations, group,
// within and DV translation codes, factors of one level, a factor definition
// that differs from the data's factors, and untidy but valid files (comment
// and junk lines between data lines, tabs, text after the numbers, CR LF).
GeneratedCase GenerateCase(uint64_t seed);

}  // namespace validation
