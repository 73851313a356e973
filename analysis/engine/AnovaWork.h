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
  // long double, not stored reals: every sum of squares is a difference of
  // these sums, and the difference cancels most of their digits (see
  // LongArray.h). For the same reason they add up the scores less a shift,
  // one constant per DV (the first subject's score in within cell 1): no sum
  // of squares or covariance changes when a constant is taken from every
  // score, and the sums stay near the size of the scores' spread instead of
  // their level.
  std::array<long double, kMaxDV + 1> Shift{};
  bool ShiftSet = false;
  // CellSums[dv][1..NCells]: per cell, the sum over its subjects of the
  // score less the shift; the summary divides them by n (the cell means
  // less the shift).
  std::array<LongArray, kMaxDV + 1> CellSums;
  // TermSS[dv][1..NTerms]: while reading, entries NSources + 1..NTerms add
  // up, over the subjects, NWithinCells x (mean less the shift)^2 (entry
  // NSources + 1) and the raw sums of squares of every subset w of the
  // within factors of the subject's centred scores (entry NSources + 1 + w;
  // for w = 0 a term that is zero up to rounding). The summary turns the
  // table into the sums of squares of every term.
  std::array<LongArray, kMaxDV + 1> TermSS;
  // Grand[dv]: the grand mean less the shift (set by the summary).
  std::array<long double, kMaxDV + 1> Grand{};
  // The running sums of the Greenhouse-Geisser epsilons (see Epsilon.h):
  // per DV, the centred cross-products of the transformed within cells that
  // the epsilons read, not the covariance matrix of all within cells.
  EpsilonSums Epsilon;

  // Subjects counted per group of the analysis [1..NGroupCells].
  IntArray GroupCounts;
  // What the scan of the data file passed over.
  DataScan Scan;

  // Scratch of the per-subject steps and the summary.
  LongArray Shifted;       // [1..NWithinCells x NDV] the subject's scores less the shift and its means, for SourceRawSS
  LongArray RawOut;        // [1..NWithinSources] raw within-subject sums of squares
  LongArray CentredCells;  // [1..NCells] one DV's cell means less their grand mean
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
