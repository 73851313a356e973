// The random generator. The subtract-with-borrow register of Marsaglia and
// Zaman (1991, "A new class of random number generators", Ann. Appl. Prob.)
// with lags r = 37 and s = 24 on 32-bit words: x[n] = x[n-24] - x[n-37] - c
// mod 2^32, c the borrow; its outputs are xored with the congruential
// sequence x -> 69069 x mod 2^32 to break the lattice structure of either.
// The register is refilled 37 words at a time, in place.

#include "probability/RandomGen.h"

#include <cmath>

namespace zarnel {
namespace {

constexpr std::uint32_t kCongMultiplier = 69069;
constexpr int kLongLag = 37;
constexpr int kShortLag = 24;
// In the in-place refill, word i is renewed from word i + (37 - 24) while
// that word is still from the old block, and from word i - 24 after.
constexpr int kLagDistance = kLongLag - kShortLag;
// 2^-63 scales a 63-bit integer into [0, 1).
const long double kTwoPowMinus63 = std::ldexp(1.0L, -63);

// a - b - borrow on 32-bit words; borrow := 1 when it went below zero.
std::uint32_t SubtractWithBorrow(std::uint32_t a, std::uint32_t b, std::uint32_t& borrow) {
  const std::int64_t t = static_cast<std::int64_t>(a) - b - borrow;
  borrow = t < 0 ? 1 : 0;
  return static_cast<std::uint32_t>(t);
}

void Refill() {
  std::uint32_t borrow = Rng.SwbBorrow;
  for (int i = 0; i < kShortLag; ++i) {
    Rng.SwbState[i] = SubtractWithBorrow(Rng.SwbState[i + kLagDistance], Rng.SwbState[i], borrow);
  }
  for (int i = kShortLag; i < kLongLag; ++i) {
    Rng.SwbState[i] = SubtractWithBorrow(Rng.SwbState[i - kShortLag], Rng.SwbState[i], borrow);
  }
  Rng.SwbBorrow = borrow;
  for (int i = 0; i < kLongLag; ++i) {
    Rng.CongState = kCongMultiplier * Rng.CongState;
    Rng.OutBuffer[i] = Rng.SwbState[i] ^ Rng.CongState;
  }
  Rng.OutPos = 0;
  Rng.OutLeft = kLongLag;
}

// The double nearest to v on the side of zero.
double TowardZero(long double v) {
  double d = static_cast<double>(v);
  if (std::fabs(static_cast<long double>(d)) > std::fabs(v)) d = std::nextafter(d, 0.0);
  return d;
}

}  // namespace

RandomState Rng;

void RandomSeed(std::uint32_t c, std::uint32_t s) {
  std::uint32_t con = 2 * c + 1;
  std::uint32_t shr = s;
  for (std::uint32_t& word : Rng.SwbState) {
    std::uint32_t filled = 0;
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex) {
      std::uint32_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        con = kCongMultiplier * con;
        shr ^= shr >> 15;
        shr ^= shr << 17;
        byte = (byte >> 1) | (((con ^ shr) >> 31) << 7);
      }
      filled |= byte << (8 * byteIndex);  // little-endian: byte 0 is the lowest
    }
    word = filled;
  }
  Rng.SwbBorrow = 0;
  Rng.CongState = con;
  Rng.OutLeft = 0;
  Rng.OutPos = 0;
}

void RandomStart() { RandomSeed(kSeedCongruential, kSeedShiftRegister); }

std::uint32_t RandomWord() {
  if (Rng.OutLeft <= 0) Refill();
  const std::uint32_t w = Rng.OutBuffer[Rng.OutPos];
  ++Rng.OutPos;
  --Rng.OutLeft;
  return w;
}

double RandomUnit() {
  const std::uint64_t low = RandomWord();
  const std::uint64_t high = RandomWord() & 0x7FFFFFFFu;
  return TowardZero(static_cast<long double>((high << 32) | low) * kTwoPowMinus63);
}

double RandomSigned() {
  const std::uint64_t low = RandomWord();
  const std::uint64_t high = RandomWord();
  const auto value = static_cast<std::int64_t>((high << 32) | low);
  return TowardZero(static_cast<long double>(value) * kTwoPowMinus63);
}

}  // namespace zarnel
