// The library's random generator: a lag-37 subtract-with-borrow register
// (32-bit words, lags 24 and 37) whose outputs are combined by exclusive or
// with a congruential generator x -> 69069 x mod 2^32. Outputs are made 37
// at a time into a buffer. The generator is seeded with fixed seeds at every
// start, so every run draws the same sequence.
#pragma once

#include <array>
#include <cstdint>

namespace zarnel {

// The generator's state (one instance for the whole program).
struct RandomState {
  std::array<std::uint32_t, 37> SwbState{};
  std::uint32_t SwbBorrow = 0;
  std::uint32_t CongState = 0;
  std::array<std::uint32_t, 37> OutBuffer{};
  int OutLeft = 0;  // outputs not yet taken; 0: the next request refills
  int OutPos = 0;   // index of the next output
};
extern RandomState Rng;

// The fixed seeds of every start.
inline constexpr std::uint32_t kSeedCongruential = 1234567;
inline constexpr std::uint32_t kSeedShiftRegister = 7654321;

// Fills the register bit by bit from a congruential generator started at
// 2c + 1 and a xorshift register started at s; empties the output buffer.
void RandomSeed(std::uint32_t c, std::uint32_t s);
// The generator's start-up: RandomSeed with the fixed seeds.
void RandomStart();
// The next 32-bit output (refilling the buffer when it is empty).
std::uint32_t RandomWord();
// Uniform on [0, 1): 63 random bits (two outputs, the second's top bit
// cleared), rounded toward zero to a double so that 1 never comes out.
double RandomUnit();
// Uniform on [-1, 1): 64 random bits read as a signed integer, rounded
// toward zero; -1 only for the single all-zero low word with the lowest high word.
double RandomSigned();

}  // namespace zarnel
