// The Greenhouse-Geisser epsilon. Within-subject F tests assume sphericity
// of the repeated measures; for every source that involves within factors
// and has more than one degree of freedom the P value is corrected by
// multiplying both degrees of freedom by epsilon, estimated from the
// pooled within-group covariance matrix M of the within cells.
//
// Algorithm. The k orthonormal contrasts A of a within source are
// Kronecker products of one vector per within factor: a normalised Helmert
// contrast for each factor of the source, the normalised constant for each
// other factor. Those vectors, over all factors, form one orthonormal basis
// Q of the cells, and every source's A is a set of rows of Q: the rows
// whose per-factor index is a contrast exactly for the factors of the
// source. So A M A' is a diagonal block of Q M Q', and Q is applied factor
// by factor: along one factor of L levels the Helmert contrasts of a
// vector are running sums less a multiple of the next value, 3 L
// operations instead of L^2. The engine does not keep M at all: it applies
// Q to each subject's vector (cells x within factors x 3 operations) and
// accumulates only the diagonal blocks of the sources that take an epsilon,
// sum over them of k (k + 1) / 2 numbers per DV, against cells^2 / 2 for M
// (for seven three-level factors 40,155 instead of 2.4 million).
//
// The cross-products are centred as they are added (each subject's
// transformed vector less its group's running mean, Welford's update, as
// in Chan, Golub and LeVeque, "Algorithms for computing the sample
// variance", 1983): no raw sums of squares are subtracted from each other.
// Every transformed coordinate the blocks hold is a contrast, which a
// constant added to all of a subject's scores leaves unchanged. Accuracy:
// the transformed values of a subject are exact (sums of stored reals and
// their multiples by level numbers, in a double, while they span fewer
// than 53 bits), the deviation from the mean is rounded once (2^-53 of
// itself, after the cancellation) and each product to 64 bits, so every
// element of the block is good to about 1e-16 relative for any scale and
// level of the scores, and epsilon agrees with A x M x A' formed directly
// from the covariance matrix to 1e-13 and better.
#pragma once

#include "analysis/engine/LongArray.h"
#include "analysis/engine/Matrix.h"
#include "support/DynArray.h"

// Transforms x[0..cells - 1] (cells numbered factor 1 fastest, levels[1..
// nWithin] levels each) in place by the unnormalised basis: along each
// factor, the values x_1..x_L of one combination of the other factors'
// levels become their sum (index 0) and the Helmert contrasts c = 1..L - 1,
// x_1 + .. + x_c - c x_(c+1) (index c). The transformed value with
// per-factor indices c_1..c_n is at the position numbered like a cell.
// Real is double (the subjects' scores: stored reals, whose sums and
// multiples by a level number are exact in a double while they span fewer
// than 53 bits, as scores of one DV do, and else good to 2^-53 of the
// largest sum) or long double (a covariance matrix).
template <class Real>
void HelmertTransform(const IntArray& levels, int nWithin, Real* x) {
  long long cells = 1;
  for (int f = 1; f <= nWithin; ++f) cells *= levels[f];
  long long blk = 1;
  for (int f = 1; f <= nWithin; ++f) {
    const long long nLevels = levels[f];
    const long long span = nLevels * blk;
    for (long long base = 0; base < cells; base += span)
      for (long long b = 0; b < blk; ++b) {
        Real* fibre = x + base + b;
        Real sum = fibre[0];
        for (long long c = 1; c < nLevels; ++c) {
          const Real v = fibre[c * blk];
          fibre[c * blk] = sum - static_cast<Real>(c) * v;
          sum += v;
        }
        fibre[0] = sum;
      }
    blk = span;
  }
}

// Of the transformed position t (0-based): the mask of the within factors
// whose index is a contrast (bit f - 1 for factor f), and the reciprocal of
// the length of its basis vector, the product of 1/sqrt(L_f) for an index
// 0 and 1/sqrt(c (c + 1)) for an index c > 0.
void DescribeCoordinate(const IntArray& levels, int nWithin, long long t, long long& mask, long double& scale);

// Box's epsilon (tr S)^2 / (k tr(S^2)) of a k x k matrix S given tr = tr S
// and ss = tr(S^2) (the sum of squares of its elements). When epsilon
// would be 0.1 or less (also for a zero matrix) the console gets "WARNING:
// GGEpsilon too small: set to .1." and 0.1 is returned. The value is not
// rounded: the caller stores it.
long double BoxEpsilon(long double tr, long double ss, long long k);

// The covariance form. TransformCovariance replaces the symmetric cells x
// cells matrix m by H m H', H the unnormalised basis of HelmertTransform (its
// rows transformed, then its columns), in place. EpsilonOfTransformed then
// gives Box's epsilon of the within source made of the within factors i
// with w[i] = 1 (i = 1..nWithin) from the diagonal block of that source,
// scaled to the orthonormal basis: GGEpsilon of the covariance matrix.
void TransformCovariance(const IntArray& levels, int nWithin, Matrix& m);
long double EpsilonOfTransformed(const IntArray& levels, const IntArray& w, int nWithin, const Matrix& t);

// The engine's running sums for the epsilons of one run, per DV: for every
// within source with more than one degree of freedom (a "block" of k
// transformed coordinates), the lower triangle of the pooled within-group
// sums of cross-products of the centred transformed vectors, and per group
// the running means of those coordinates.
struct EpsilonSums {
  int NDV = 0;
  int NWithin = 0;
  long long Cells = 0;   // within cells
  long long Groups = 0;  // groups of the analysis
  IntArray Levels;       // [1..NWithin]
  // The blocks, 1..NBlocks, in increasing order of their within mask.
  long long NBlocks = 0;
  IntArray BlockOfMask;  // [mask + 1], mask = 0..2^NWithin - 1: its block, or 0
  DynArray<long long> CoordStart, TriStart, Size;  // [1..NBlocks]: 0-based offsets, and k
  long long NCoords = 0;                            // K: sum of the blocks' k
  long long NTri = 0;                               // sum of k (k + 1) / 2
  DynArray<int32_t> Coord;                          // [0..K - 1] transformed position of each coordinate
  LongArray Scale;                                  // [0..K - 1] its basis vector's reciprocal length
  // Running sums: Means[((dv - 1) x Groups + g - 1) x K + i] and
  // Products[(dv - 1) x NTri + TriStart[b] + i (i + 1) / 2 + j], j <= i.
  // The means are doubles: an error of a mean moves the centre of the
  // products, which changes them only by its square.
  DynArray<double> Means;
  LongArray Products;
  DynArray<long long> Count;  // [1..Groups] subjects added
  DynArray<double> Work;      // scratch: one transformed vector
  // The products are added a block of subjects at a time: each subject's
  // deviations (times sqrt((n - 1) / n)) wait in Pending ([dv][coordinate]
  // [subject of the block], 0-based) until kBlock subjects wait or the
  // summary flushes them; then every element takes the block's products in
  // one pass, its running sum held in a register. The additions are the
  // same, in the same order, as adding each subject's products at once.
  // The waiting deviations are doubles (relative rounding 1e-16 of each,
  // after the centring, so no cancellation follows).
  static constexpr long long kBlock = 16;
  DynArray<double> Pending;
  long long NPending = 0;
};

// The bytes EpsilonSums takes for these sizes (the need that the run
// checks against the machine before it reads the data).
long long EpsilonSumsBytes(const IntArray& levels, int nWithin, long long groups, int nDV);

// Sizes and zeroes `e`. False when the system refuses the memory.
bool SetUpEpsilonSums(const IntArray& levels, int nWithin, long long groups, int nDV, EpsilonSums& e);

// Adds one subject of group `group` (1..Groups): items[(w - 1) x NDV + dv]
// is its score of DV dv in within cell w, totals[dv] (1..NDV) the sum of
// its scores of DV dv over the within cells, added in cell order in long
// double.
void AddToEpsilonSums(EpsilonSums& e, long long group, const RealArray& items, const long double* totals);

// Adds the products of the subjects waiting in the block to the sums. The
// summary calls it before it reads them.
void FlushEpsilonSums(EpsilonSums& e);

// Box's epsilon of within mask `mask` (a block: more than one degree of
// freedom) for DV dv from the sums (flushed), with the warning and floor
// of BoxEpsilon.
long double SourceEpsilonOf(const EpsilonSums& e, int dv, long long mask);
