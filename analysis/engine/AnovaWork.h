// The engine's work state for one run: the subject buffers, the running
// sums of the one pass over the data (allocated with the work arrays), the
// per-DV sums of the epsilons, the sums of squares of the summary, and the
// scratch arrays that the per-subject steps reuse so that reading a subject
// allocates nothing.
#pragma once

#include <array>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/Epsilon.h"
#include "analysis/engine/Indexing.h"
#include "analysis/engine/LongArray.h"
#include "analysis/engine/SubjectReader.h"
#include "support/DynArray.h"

struct AnovaWork {
  // One subject's values in reading order ([1..LinesPerSubject x
  // DVsPerLine], or the reshaping size B with translation records), and the
  // second buffer of the reshaping (only with translation records).
  RealArray SubjectBuffer;
  RealArray ReshapeBuffer;

  // The running sums, per DV, and the summary's sums of squares. They are
  // long double, not stored reals: sums of squares are differences of
  // these sums (see LongArray.h).
  // The cell means of the results are the cell sums of the scores less a
  // shift, one constant per DV (the first subject's score in within cell
  // 1), so that the sums stay near the size of the scores' spread.
  std::array<long double, kMaxDV + 1> Shift{};
  bool ShiftSet = false;
  // CellSums[dv][1..NCells]: per cell, the sum over its subjects of the
  // score less the shift; the summary divides them by n (the cell means
  // less the shift).
  std::array<LongArray, kMaxDV + 1> CellSums;
  // TermSS[dv][1..NTerms]: while reading, entries NSources + 2..NTerms add
  // up, over the subjects, the raw sums of squares of every subset w > 0 of
  // the within factors of the subject's scores centred on its own mean
  // (entry NSources + 1 + w). The summary turns the table into the sums of
  // squares of every term.
  std::array<LongArray, kMaxDV + 1> TermSS;

  // The same data centred where the sums of squares would cancel. Groups or
  // subjects may lie 10^12 times their within-subject spread apart; a sum
  // of squares formed as a difference of raw sums then loses every digit,
  // even in long double. So each subject's scores are split, exactly, into
  // its total t (the sum of its NWithinCells scores) and its deviations
  // NWithinCells x score - t, and each part is summed centred at the level
  // where it is used:
  // CellDevs[dv][1..NCells]: per cell, the sum over its subjects of
  //   NWithinCells x score - t (the summary divides it by n): every source
  //   with a within factor, and the covariance matrix, come from these.
  // SubjectRef[dv][g]: the total t of the first subject of group g;
  // SubjectSum[dv][g], SubjectSquares[dv][g]: the sums over the group's
  //   subjects of t - SubjectRef and of its square. The between sources
  //   come from the group totals n x SubjectRef + SubjectSum, subjects
  //   within groups from SubjectSquares - SubjectSum^2 / n.
  // A score and a total are sums of 40-bit stored reals of one subject, so
  // these differences are exact unless a subject's scores differ in size by
  // a factor of about 2^20.
  std::array<LongArray, kMaxDV + 1> CellDevs;
  std::array<LongArray, kMaxDV + 1> SubjectRef, SubjectSum, SubjectSquares;
  // Subjects added per group of the analysis [1..NGroupCells].
  LongArray SubjectsAdded;
  // Scratch of the summary: the group totals of one DV [1..NGroupCells],
  // the between factors' levels and the sums of squares of their subsets.
  LongArray GroupTotals;
  IntArray BetweenLevels;
  LongArray BetweenSS;
  // The running sums of the Greenhouse-Geisser epsilons (see Epsilon.h):
  // per DV, the centred cross-products of the transformed within cells that
  // the epsilons read, not the covariance matrix of all within cells.
  EpsilonSums Epsilon;

  // Subjects counted per group of the analysis [1..NGroupCells].
  IntArray GroupCounts;
  // What the scan of the data file passed over.
  DataScan Scan;

  // Scratch of the per-subject steps and the summary.
  std::array<long double, kMaxDV + 1> SubjectTotals{};  // [1..NDV] the subject's total, for the epsilon sums
  LongArray Shifted;       // [1..NWithinCells x NDV] the subject's deviations NWithinCells x score - t, for SourceRawSS
  LongArray RawOut;        // [1..NWithinSources] raw within-subject sums of squares
  RawSSScratch RawSS;
  // The within cells of every subset of the within factors, listed bin by
  // bin: for subset w, SubsetCells[w x NWithinCells + 1 ..] holds the
  // 0-based within cells of its first marginal bin, then those of its
  // second, ..., SubsetBins[w + 1] bins of equal size. Set by the first
  // subject when NWithinSources x NWithinCells is at most SubsetTableLimit;
  // above it the raw sums go through SourceRawSS (the same sums, added in
  // another order).
  long long SubsetTableLimit = 4096;
  bool SubsetTableSet = false;
  IntArray SubsetCells, SubsetBins;
  ReshapeScratch Reshape;
};
