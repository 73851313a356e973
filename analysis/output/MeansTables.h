// The means tables of the ANOVA results file: after the ANOVA tables, for
// every printed source, the unweighted marginal means of each combination of
// its factors' levels (averages of the cell means over the other factors),
// DV by DV. The grand mean block puts the grand means of all DVs on one
// "Grand mean" line under a line of DV names:
//
//                    RT      ACC
//   Grand mean   495.67   0.9411
//
//   All DVs means for 3 Trial
//   RT          :   512.34   498.12   476.55  **
//   ACC         :   0.9512   0.9420   0.9301
//
// A heading lists the source's factors from the highest-numbered to the
// lowest (the design file's order); the means run with the lowest-numbered
// factor fastest. The marks of the DV's P for the source follow the first
// line of its means, after two blanks. Every block ends with an empty line.
//
// The writers only read the design, the results and the display tables. A
// failed write stops the run with a run-time error (TextWriter); lack of
// memory for the working arrays stops it through HaltNoMemory.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/EngineResults.h"
#include "support/TextWriter.h"

#include <memory>
#include <vector>

// The working state of one WriteMeansTables call. SourceFactors holds the
// factors of the current source in ascending order, then zeros; LevelVector
// the 0/1 membership of each factor in the current source.
//
// Means holds the marginal means of the current source and DV in the order
// they are written. The layout of the current source (Prepared) serves every
// DV: Offsets[1..NMeans] the distance, in cells, of each mean's first cell
// from cell 1 (the other factors at level 1), Bases[1..NBlocks] the
// distance of each combination of the other factors' levels from cell 1, in
// increasing cell number. Cell number Bases[q] + Offsets[j] + 1 is the q-th
// cell of mean j. NMeans and NBlocks count the means and blocks of the
// source last measured or laid out (the approximate sums need no layout).
struct MeansWork {
  MeansWork(const DesignModel& model, const EngineResults& results, const DisplayTables& tables)
      : m(model), r(results), t(tables) {}
  const DesignModel& m;
  const EngineResults& r;
  const DisplayTables& t;
  IntArray SourceFactors;  // [1..NFactors]
  IntArray LevelVector;    // [1..NFactors]
  RealArray Means;         // [1..NCells]
  IntArray Offsets;        // [1..NCells]
  IntArray Bases;          // [1..NCells]
  long long Prepared = 0;  // the source Offsets and Bases describe (0: none)
  long long NMeans = 0;
  long long NBlocks = 0;
  // Approximate sums (before averaging, in double) of the means of the
  // sources ShareSourceSums keeps, for the first SharedDVs DVs, in one
  // block of memory: those of source s for DV FirstDV + i - 1 start at
  // SharedSums[(i - 1) * SharedPerDV + SharedAt[s]] (SharedAt[s] is -1 for
  // a source not kept). Largest[i] is the largest magnitude of that DV's
  // cell means; Scratch holds the sums of a source not kept, Pending,
  // PendingOffsets and PendingSums the numbers, first cells and exact sums
  // of the means made exactly.
  std::unique_ptr<double[], void (*)(double*)> SharedSums{nullptr, nullptr};
  std::unique_ptr<long long[]> SharedAt;
  std::unique_ptr<double[]> Scratch;
  std::unique_ptr<int32_t[]> Pending;
  std::unique_ptr<int32_t[]> PendingOffsets;
  std::unique_ptr<StoredReal[]> PendingSums;
  std::vector<double> Largest;
  long long SharedPerDV = 0;
  int SharedDVs = 0;
  // The kept sums of source s for shared DV number i (1-based).
  double* SharedOf(int i, long long s) const { return SharedSums.get() + (i - 1) * SharedPerDV + SharedAt[s]; }
};

// Allocates the working arrays of `w` (HaltNoMemory when refused).
void AllocateMeansWork(MeansWork& w);

// Makes approximate sums of the sources' means ahead (in double), for as
// many DVs (from the first) as `budgetBytes` holds, each source's from its
// parent's: the parent (the source with one factor more, the highest-
// numbered one it lacks) holds them for every level of that factor, and they
// are added over its levels. Only the sources with the highest-numbered
// factor are kept (the others are no one's parent and make theirs from
// their parent's when written). HaltNoMemory when the memory is refused.
void ShareSourceSums(MeansWork& w, long long budgetBytes);

// Fills w.Means[1..cells of s] with the marginal means of source s for DV d,
// the lowest-numbered factor of s varying fastest: each the average of the
// cell means over the factors outside s, its sum taking the cells in
// increasing cell number and rounded as a stored real at each addition
// (exactly as MarginalMean builds it); the sums of all means advance
// together, one combination of the other factors' levels at a time. Sets
// w.NMeans.
void ComputeSourceMeans(MeansWork& w, long long s, int d);

// Fills w.Means[1..cells of s] with means whose fields of `decimals`
// decimals are those of ComputeSourceMeans's means, less work: for a DV
// with approximate sums (ShareSourceSums), a mean whose approximation lies
// farther from every rounding boundary of the field than the two can
// differ is that approximation held to a stored real; any other mean is
// computed exactly. Other DVs go to ComputeSourceMeans.
void ComputePrintedMeans(MeansWork& w, long long s, int d, int decimals);

// The whole section: a heading and the means of every printed source, in
// source order.
void WriteMeansTables(TextWriter& f, const DesignModel& m, const EngineResults& r, const DisplayTables& t);

// The heading of source s: for the grand mean the line of DV names and the
// open "Grand mean" line; otherwise "<DV> means for <levels> <factor> by ..."
// ("All DVs" when there are several DVs). Sets w.SourceFactors and
// w.LevelVector for s.
void WriteMeansHeading(TextWriter& f, MeansWork& w, long long s);

// The means of source s for every DV and the closing empty line(s); needs
// the state WriteMeansHeading left for s.
void WriteSourceMeans(TextWriter& f, MeansWork& w, long long s);

// One blank, then `mean` as a fixed field of width `width`, `decimals`
// decimals.
void WriteMean(TextWriter& f, long double mean, int width, int decimals);

// Ends a line of means of DV d for source s: the first time for this DV
// (marksDone false) two blanks and the marks of SourceP[d][s] come first.
void EndMeansLine(TextWriter& f, const EngineResults& r, long long s, int d, bool& marksDone);
