// The marginal means of the means tables: for a source (a set of factors)
// and a DV, the unweighted mean of each combination of the source's factors'
// levels, the average of the cell means over the levels of the factors
// outside the source.
//
// Algorithm: each mean is a running sum of stored reals taking its cells in
// increasing cell number, rounded to the stored format at every addition
// (StoredReal's +=), then divided by the number of cells and rounded once
// more: the very stored real MarginalMean gives at the same levels (the
// test compares them bit for bit). The cells of one mean are laid out as
// the distances of the mean's first cell from cell 1 (Offsets, one a mean)
// plus those of each combination of the other factors' levels (Bases, one a
// block): cell Bases[q] + Offsets[j] + 1 is the q-th cell of mean j. The sums
// advance block by block, every mean's sum taking its cell of the block, so
// that the independent additions of one block overlap in the processor and
// each sum still sees its cells in increasing cell number.
//
// Source: the definition of a marginal mean in analysis/engine/Indexing.h
// (MarginalMean, cell by cell), reordered only across independent sums.
//
// Accuracy: exact to the stored format's rounding at each step, by design;
// no other order of additions gives the same bits.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/DynArray.h"

class MarginalMeans {
 public:
  // Allocates the working arrays for the design's cells (HaltNoMemory when
  // refused). The model and the results must outlive this object.
  MarginalMeans(const DesignModel& m, const EngineResults& r);

  // Forms the means of source s (1..NSources) for DV d, the lowest-numbered
  // factor of s varying fastest. A sum beyond the stored range stops the run
  // as StoredReal's += does (run-time error 205).
  void Compute(long long s, int d);

  // The number of means Compute formed.
  long long Count() const { return nMeans_; }

  // The means Compute formed, [0..Count()-1], each the value of a stored
  // real held in a double (the form the field writer takes).
  const double* Values() const { return means_.Data() + 1; }

 private:
  // Lays out source s in offsets_ and bases_, and counts its means and
  // blocks.
  void Lay(long long s);

  const DesignModel& m_;
  const EngineResults& r_;
  IntArray offsets_;   // [1..nMeans_]
  IntArray bases_;     // [1..nBlocks_]
  RealArray sums_;     // [1..nMeans_]
  DynArray<double> means_;  // [1..nMeans_], sized as sums_
  long long laid_ = 0;  // the source offsets_ and bases_ describe (0: none)
  long long nMeans_ = 0;
  long long nBlocks_ = 0;
};
