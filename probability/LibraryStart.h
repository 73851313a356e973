// The probability library's start-up and the objects it creates.
#pragma once

#include <array>
#include <string>

#include "probability/StandardFamilies.h"

namespace zarnel {

// ln i for i = 1..20 (index 0 unused); entry 4 is Beta's ln 4.
extern std::array<double, 21> LnTable;
// The value of the environment variable ZARNELFILE at start-up.
extern std::string SeedFileName;

// The standard objects, made by LibraryStart and kept for the whole run
// (null before it): Normal(0,1), Exponential(1), Uniform(0,1).
extern Normal* StandardNormal;
extern Exponential* StandardExponential;
extern Uniform* StandardUniform;

// The library's start-up, run once before the analysis (after
// RandomStart): reads ZARNELFILE (when it is set, the console shows
// "WARNING: UNABLE TO USE SEED FILE." and "FORMAT ERROR DETECTED BUT NOT
// FIXED - 10/95" and waits for Enter; the file itself is never read),
// seeds the generator with its fixed seeds, sets the library-wide values
// and creates the three standard objects. Calling it again starts afresh.
void LibraryStart();

// Both start-ups in the analysis program's order: RandomStart, then
// LibraryStart.
void StartProbabilityModules();

}  // namespace zarnel
