// Cell, source and term numbering and the small index utilities built on
// them: the odometer that enumerates level combinations, the mixed-radix cell
// number, marginal means, mask/vector conversions, the subset test and the
// raw sums of squares from which every sum of squares is made.
//
// Vectors are 1-based integer arrays holding one entry per position. Reals
// returned are stored reals (rounded to the 40-bit format) widened to long
// double. None of these routines stops the run for valid arguments; an index
// outside a table is a fault of the caller (internal error).
#pragma once

#include "analysis/engine/LongArray.h"
#include "support/DynArray.h"

// 0 when a = 0; otherwise the remainder of a divided by b with a remainder
// of 0 replaced by b (1..b for positive a and b).
long long Mod1(long long a, long long b);

// The odometer. `restart` is the caller's enumeration flag: set it to true
// right before the first call of an enumeration; the first call then sets
// cur[order[i]] := 1 for every listed position, clears the flag and returns
// true. Each later call advances cur: order[1..n] lists the positions of cur
// from fastest to slowest (0 entries are skipped, unlisted positions keep
// their value); returns false, leaving cur at the last combination, when
// every listed position is at its size. With n = 0 the enumeration yields
// exactly one combination.
bool NextIndex(bool& restart, int n, IntArray& cur, const IntArray& sizes, const IntArray& order);

// 1 + sum over i of (idx[i] - 1) x (product of sizes[1..i-1]): the first
// position varies fastest.
long long CellIndex(int n, const IntArray& idx, const IntArray& sizes);

// The mean of `data` (indexed by CellIndex over sizes) over every level of
// the positions with which[i] = 0, the other positions held at level
// which[i]. Cells are added in increasing cell number, the sum rounded at
// each addition.
long double MarginalMean(int n, const IntArray& which, const IntArray& sizes, const RealArray& data);

// vec[i] := 1 when bit i-1 of mask is set, else 0 (i = 1..n).
void MaskToVector(long long mask, int n, IntArray& vec);

// 1 + sum of 2^(i-1) over the positions with vec[i] > 0: the source number.
long long VectorToSource(int n, const IntArray& vec);

// True when every bit of mask a is also set in mask b (true for a = 0).
inline bool IsSubset(long long a, long long b) { return (a & ~b) == 0; }


// For j = 1..count: out[j] := the raw sum of squares of the subset j - 1 of
// nBits factors (with those factors running and the others averaged: the
// number of averaged cells times the sum of the squared marginal means)
// within the slice of `data` whose first dimension
// (of size firstSize) is `slice`. levels[1..nBits] are the factors' levels;
// count is at most 2^nBits. In long double throughout, nothing rounded: the
// callers subtract these sums from each other (see LongArray.h).
//
// The marginal sums are formed factor by factor: each subset's sums from
// those of a subset with one factor more, summing out the lowest factor
// first, about prod(levels + 1) additions in all instead of 2^nBits x
// prod(levels) (for 12 two-level factors 531,441 instead of 16,777,216).
// `scratch` keeps the work arrays between calls, so a caller in a loop
// allocates nothing after the first call.
struct RawSSScratch {
  LongArray gathered;              // the slice, lowest factor fastest
  DynArray<LongArray> centred;     // per factor: the sums centred along it (SourceEffectSS)
  long long centredCap = -1;
  DynArray<LongArray> partial;     // per factor: the sums with it summed out
  long long cellCap = -1;
  int posCap = -1;
};
void SourceRawSS(int nBits, long long slice, long long firstSize, long long count, const IntArray& levels,
                 const LongArray& data, LongArray& out, RawSSScratch& scratch);

// For j = 1..count: out[j] := the sum of squares of the effect of the
// subset j - 1 of nBits factors in the table `data` (levels[1..nBits], the
// lowest factor fastest): (number of averaged cells) x the sum of the
// squared effects, the effect of a subset being its marginal mean less
// the effects of all its proper subsets. Each effect is formed from the
// subset's marginal sums by centring along each of its factors (L x a sum
// less the sum of its line, so that exact sums give exact effects), never
// as a difference of squares: a table whose cells sit 10^12 times their
// differences apart keeps every digit of its interactions. Long double
// throughout; the same lattice of marginal sums as SourceRawSS, each
// factor's centring done once where the lattice keeps the factor (about
// twice SourceRawSS's additions).
void SourceEffectSS(int nBits, long long count, const IntArray& levels, const LongArray& data, LongArray& out,
                    RawSSScratch& scratch);
