// Fuzz harness of the collator's results-file reader: the input becomes one
// to three ANOVA results files (split at form feeds) in a scratch folder,
// and the collator runs over them as "Tallon <folder>/*.FPR <folder>/OUT.PTb":
// the first file fixes the counts of tables and rows, every file is read,
// and the P table is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness/FuzzCommon.h"
#include "ptable/Collator.h"

namespace fuzzharness {

inline int FuzzTallonResults(const uint8_t* data, size_t size) {
  const ScratchFolder& dir = Scratch();
  dir.Clear();
  std::vector<std::string_view> parts = SplitParts(AsText(data, size), 3);
  for (size_t i = 0; i < parts.size(); ++i) WriteBytes(dir.File("F" + std::to_string(i + 1) + ".FPR"), parts[i]);
  const std::vector<std::string> args = {dir.File("*.FPR"), dir.File("OUT.PTb")};
  RunQuietly("Tallon", [&] { RunTallon(args); });
  return 0;
}

}  // namespace fuzzharness
