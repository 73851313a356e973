// Fuzz harness of the design-file readers (full and short form): the input
// is the head of a data file (its comment lines and three-number header), a
// form feed, and a design file; an input without a form feed is a design
// file read with the header " 2 3 2". The design is read and checked
// against the header; when it fits, the analysis program runs on the data
// file's head followed by generated records that fit the design (see
// MakeRecords), so that every design the readers accept also goes through
// the work tables, the engine and the results files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness/FuzzAnalysis.h"
#include "fuzz/harness/FuzzCommon.h"

namespace fuzzharness {

inline int FuzzDesignReaders(const uint8_t* data, size_t size) {
  Scratch().Clear();
  std::string_view input = AsText(data, size);
  std::string_view head = " 2 3 2\r\n";
  std::string_view design = input;
  if (size_t cut = input.find('\f'); cut != std::string_view::npos) {
    head = input.substr(0, cut);
    design = input.substr(cut + 1);
  }
  RunQuietly("QuorvB", [&] {
    const DesignModel m = ReadAndCheckDesign(head, design);
    const long long subjects = GeneratedSubjects(m);
    if (subjects == 0) return;
    RunAnalysisProgram(std::string(head) + "\n" + MakeRecords(m, subjects), design);
  });
  return 0;
}

}  // namespace fuzzharness
