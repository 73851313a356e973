// The engine's work state for one run: the subject buffers, the running
// sums of the one pass over the data (allocated with the work arrays), the
// per-DV covariance matrices, the sums of squares of the summary, and the
// scratch arrays that the per-subject steps reuse so that reading a subject
// allocates nothing.
#pragma once

#include <array>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/Indexing.h"
#include "analysis/engine/LongArray.h"
#include "analysis/engine/Matrix.h"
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
  // TermSS[dv][1..NTerms]: while reading, entries NSources + 1.. NTerms add
  // up, over the subjects, NWithinCells x (mean less the shift)^2 (entry
  // NSources + 1) and the raw sums of squares of every subset w > 0 of the
  // within factors of the subject's centred scores (entry NSources + 1 + w).
  // The summary turns the table into the sums of squares of every term.
  std::array<LongArray, kMaxDV + 1> TermSS;
  // Grand[dv]: the grand mean less the shift (set by the summary).
  std::array<long double, kMaxDV + 1> Grand{};
  // CovMatrix[dv]: NWithinCells x NWithinCells; the lower triangle adds up
  // the cross-products of the within cells (scores less the shift), later
  // the covariance matrix.
  std::array<Matrix, kMaxDV + 1> CovMatrix;

  // Subjects counted per group of the analysis [1..NGroupCells].
  IntArray GroupCounts;
  // What the scan of the data file passed over.
  DataScan Scan;

  // Scratch of the per-subject steps and the summary.
  LongArray Mean;      // [1..NDV] the subject's mean per DV
  LongArray X;         // [1..NWithinCells] one DV's values
  LongArray Centred;   // [1..NWithinCells x NDV] the subject's scores less its means
  LongArray RawOut;    // [1..NWithinSources] raw within-subject sums of squares
  LongArray CentredCells;  // [1..NCells] one DV's cell means less their grand mean
  RawSSScratch RawSS;
  ReshapeScratch Reshape;
};
