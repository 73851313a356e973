// The inner loop of the means tables: many running sums of stored reals
// advanced together, each receiving its addends in a fixed order, with the
// results of StoredReal's += to the bit.
//
// A means table's sum takes the cell means of one combination of levels of
// the source's factors, in increasing cell number. AddCellsToSums adds, for
// each block q in [from, nBlocks) in turn, cell bases[q] + offsets[j] to
// sums[j] for every j in [0, nMeans): within a block the sums are
// independent, so several are advanced at once, by vector instructions where
// the processor has them.
//
// The common case is done without the long double: two stored reals (40
// significant bits) add in double to a result d that is the sum rounded to
// 53 bits, exact when their exponents differ by at most 12. Rounding d to
// 40 bits gives the same result as rounding the exact sum, or its 64-bit
// long double, when d is exact, and otherwise unless d lies exactly halfway
// between two stored reals: d is on the same side as the exact sum of every
// such halfway point, as both roundings are monotone and the halfway points
// are doubles. (Halfway sums are common: two stored reals of one binade
// add exactly to one with 41 bits.) So an inexact halfway d, and a d
// outside 2^-128 .. 2^126 (zero included), take the long double path; any
// other d is rounded by adding half of the 13 dropped bits' weight to its
// magnitude and clearing them (ties away from zero).
#pragma once

#include <cstdint>

#include "support/StoredReal.h"

// The ways of running the loop: Best is the fastest the processor supports.
enum class SumKernel { Best, Scalar, Pairs, Quads, Octets };

// sums[j] += cells[bases[q] + offsets[j]] for q = from..nBlocks-1 (outer),
// j = 0..nMeans-1 (inner); every index given must lie within the caller's
// cell table. Same results whatever the kernel; stops the run as
// StoredReal's += does (overflow).
void AddCellsToSums(const StoredReal* cells, const int32_t* offsets, long long nMeans, const int32_t* bases,
                    long long from, long long nBlocks, StoredReal* sums, SumKernel kernel = SumKernel::Best);

// Whether `kernel` can run on this processor (Scalar and Pairs always).
bool SumKernelAvailable(SumKernel kernel);
