// libFuzzer entry of the design-file readers.
#include "fuzz/harness/DesignReadersHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzharness::FuzzDesignReaders(data, size);
}
