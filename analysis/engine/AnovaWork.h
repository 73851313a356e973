// The engine's work state for one run: the subject buffers (allocated by
// the work-array set-up), the per-DV covariance matrices, and the scratch
// arrays that the per-subject steps reuse so that reading a subject
// allocates nothing.
#pragma once

#include <array>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/Indexing.h"
#include "analysis/engine/Matrix.h"
#include "analysis/engine/SubjectReader.h"
#include "support/DynArray.h"

struct AnovaWork {
  // One subject's values in reading order ([1..LinesPerSubject x
  // DVsPerLine], or the reshaping size B with translation records), and the
  // second buffer of the reshaping (only with translation records).
  RealArray SubjectBuffer;
  RealArray ReshapeBuffer;

  // Per DV: NWithinCells x NWithinCells; the lower triangle accumulates the
  // cross-products of the within cells, later the covariance matrix.
  std::array<Matrix, kMaxDV + 1> CovMatrix;

  // Subjects counted per group of the analysis [1..NGroupCells].
  IntArray GroupCounts;
  // What the scan of the data file passed over.
  DataScan Scan;

  // Scratch of the per-subject steps.
  RealArray Mean;     // [1..NDV] the subject's mean per DV
  RealArray X;        // [1..NWithinCells] one DV's values
  RealArray RawOut;   // [1..NWithinSources] raw within-subject sums of squares
  RawSSScratch RawSS;
  ReshapeScratch Reshape;
};
