// The probability library's start-up.

#include "probability/LibraryStart.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "probability/RandomGen.h"
#include "support/Console.h"

namespace zarnel {
namespace {

std::array<double, 21> MakeLnTable() {
  std::array<double, 21> table{};
  for (int i = 1; i <= 20; ++i) table[i] = std::log(static_cast<long double>(i));
  return table;
}

// Owners of the standard objects; the public pointers look at them.
std::unique_ptr<Normal> normalOwner;
std::unique_ptr<Exponential> exponentialOwner;
std::unique_ptr<Uniform> uniformOwner;

}  // namespace

std::array<double, 21> LnTable = MakeLnTable();
std::string SeedFileName;
Normal* StandardNormal = nullptr;
Exponential* StandardExponential = nullptr;
Uniform* StandardUniform = nullptr;

void LibraryStart() {
  const char* env = std::getenv("ZARNELFILE");
  SeedFileName = env != nullptr ? env : "";
  if (!SeedFileName.empty()) {
    // A seed file was meant to restore the generator's state; its format
    // was never settled, so it is announced as unusable and not read.
    Con().WriteLn("WARNING: UNABLE TO USE SEED FILE.");
    Con().WriteLn("FORMAT ERROR DETECTED BUT NOT FIXED - 10/95");
    Con().WaitForEnter();
  }
  RandomSeed(kSeedCongruential, kSeedShiftRegister);

  SqrtTwoPi = std::sqrt(6.283185307179586);
  MessagePrefix = "   ";
  MinProb = 1e-8;
  MaxProb = 0.99999999;
  IntegrationEps = 1e-5;
  InverseEps = 1e-7;
  LastWarning = 0;
  LnTable = MakeLnTable();

  normalOwner = std::make_unique<Normal>();
  normalOwner->Initialize(0.0, 1.0);
  StandardNormal = normalOwner.get();
  exponentialOwner = std::make_unique<Exponential>();
  exponentialOwner->Initialize(1.0);
  StandardExponential = exponentialOwner.get();
  uniformOwner = std::make_unique<Uniform>();
  uniformOwner->Initialize(0.0, 1.0);
  StandardUniform = uniformOwner.get();
}

void StartProbabilityModules() {
  RandomStart();
  LibraryStart();
}

}  // namespace zarnel
