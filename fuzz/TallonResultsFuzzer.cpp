// libFuzzer entry of the collator's results-file reader.
#include "fuzz/harness/TallonResultsHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzharness::FuzzTallonResults(data, size);
}
