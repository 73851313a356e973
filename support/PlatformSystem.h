// What each system's side of the platform layer gives to the parts of it
// that are the same on every system (Platform.cpp). Not for use outside
// support/.
#pragma once

#include <cstddef>

namespace platform {

// Fills bytes[0..n) from the system's random source; false when it has none
// or it fails.
bool SystemRandomBytes(unsigned char* bytes, size_t n);

// A value that differs between runs and processes (the clock and the
// process id), the seed of the mix used when there is no random source.
unsigned long long FallbackSeed();

}  // namespace platform
