// The parts of the platform layer that are the same on every system.
#include "support/Platform.h"
#include "support/PlatformSystem.h"

namespace platform {

namespace {

std::string (*testSource)(size_t) = nullptr;

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kMissing: return "nothing";
    case Kind::kFile: return "a file";
    case Kind::kFolder: return "a folder";
    case Kind::kLink: return "a symbolic link";
    case Kind::kDevice: return "a device";
    case Kind::kPipe: return "a pipe";
    case Kind::kSocket: return "a socket";
  }
  return "something else";
}

std::string RandomChars(size_t n) {
  if (testSource != nullptr) return testSource(n);
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[64];
  if (n > sizeof bytes) n = sizeof bytes;
  if (!SystemRandomBytes(bytes, n)) {
    // No random source: the clock, the process id and a counter, mixed
    // (splitmix64).
    static unsigned long long counter = 0;
    unsigned long long x = FallbackSeed() ^ ++counter;
    for (size_t i = 0; i < n; ++i) {
      x += 0x9E3779B97F4A7C15ULL;
      unsigned long long z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      bytes[i] = static_cast<unsigned char>(z ^ (z >> 31));
    }
  }
  std::string s(n, '0');
  for (size_t i = 0; i < n; ++i) s[i] = kChars[bytes[i] % 62];
  return s;
}

void SetRandomSourceForTests(std::string (*source)(size_t)) { testSource = source; }

}  // namespace platform
