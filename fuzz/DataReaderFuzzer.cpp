// libFuzzer entry of the data-file reader with fixed designs.
#include "fuzz/harness/DataReaderHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzharness::FuzzDataReader(data, size);
}
