// The library's vocabulary: the table of distribution families, indexed by
// family code, and the table of functions that can be asked of a
// distribution, indexed by function code. The family table names each
// object (its Name begins with the family's table name); the function table
// names the function in the "Cannot compute function " warning.
//
// Both tables are constant data. Most families of the table have no
// operations in this system; their rows describe the general interface.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarnel {

// One row of either table.
struct NameEntry {
  // Family or function name (at most 20 characters).
  std::string_view Name;
  // Number of parameters (arguments); -1 for a variable number.
  std::int16_t NParams;
  // Parameter names separated by commas, in the order Initialize (or
  // Evaluate's argument list) takes them; at most 70 characters.
  std::string_view ParamNames;
  // One character per parameter position: 'R' real, 'I' integer, 'U' none;
  // all five are the character with code 0 in the function table and in the
  // two bounding rows of the family table.
  std::array<char, 5> ParamTypes;
};

inline constexpr int kNumFamilies = 49;   // codes 0..48
inline constexpr int kNumFunctions = 25;  // codes 0..24

// Family codes of the families that have operations here, and the bounds.
inline constexpr std::uint8_t kFamUnspecified = 0;
inline constexpr std::uint8_t kFamUniform = 1;
inline constexpr std::uint8_t kFamExponential = 4;
inline constexpr std::uint8_t kFamNormal = 5;
inline constexpr std::uint8_t kFamBeta = 10;
inline constexpr std::uint8_t kFamF = 11;
inline constexpr std::uint8_t kFamLast = 48;

// Function codes.
enum FunctionCode : std::uint8_t {
  fnUnspecified = 0,
  fnPDF = 1,
  fnRandom = 2,
  fnIntegralXtoNxPDF = 3,
  fnIntegralXmutoNxPDF = 4,
  fnCDFIntegral = 5,
  fnCDF = 6,
  fnMGF = 7,
  fnInverseCDF = 8,
  fnRawMoment = 9,
  fnCenMoment = 10,
  fnConditionalRawMoment = 11,
  fnConditionalCenMoment = 12,
  fnMedian = 13,
  fnMean = 14,
  fnVariance = 15,
  fnSD = 16,
  fnSkewness = 17,
  fnKurtosis = 18,
  fnHazard = 19,
  fnLnLikelihood = 20,
  fnMinimum = 21,
  fnMaximum = 22,
  fnMMMSD = 23,
  fnLastFunction = 24,
};

extern const std::array<NameEntry, kNumFamilies> FamilyTable;
extern const std::array<NameEntry, kNumFunctions> FunctionTable;

}  // namespace zarnel
