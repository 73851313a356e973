// Fuzz harness of the design-file readers (full and short form): the input
// is the head of a data file (its comment lines and three-number header), a
// form feed, and a design file; an input without a form feed is a design
// file read with the header " 2 3 2". The design is read, checked against
// the header and, when it fits, analysed over generated records that fit it
// (see RunAnalysisSequence), so that every design the readers accept also
// goes through the work tables, the engine and the results files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness/FuzzAnalysis.h"
#include "fuzz/harness/FuzzCommon.h"

namespace fuzzharness {

inline int FuzzDesignReaders(const uint8_t* data, size_t size) {
  const ScratchFolder& dir = Scratch();
  dir.Clear();
  std::string_view input = AsText(data, size);
  std::string_view head = " 2 3 2\r\n";
  std::string_view design = input;
  if (size_t cut = input.find('\f'); cut != std::string_view::npos) {
    head = input.substr(0, cut);
    design = input.substr(cut + 1);
  }
  const std::string dataPath = dir.File("FUZZ.RPT");
  WriteBytes(dataPath, head);
  RunQuietly("QuorvB", [&] { RunAnalysisSequence(dataPath, design, /*generateRecords=*/true); });
  return 0;
}

}  // namespace fuzzharness
