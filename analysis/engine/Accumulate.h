// Cell accumulation: the second half of a subject's processing. The data
// file is read once, so everything the summary needs is added up subject by
// subject into per-DV running sums (long double, see AnovaWork.h): the cell
// sums, the subjects' squared means, the raw within-subject sums of squares
// of every subset of the within factors and the cross-products of the
// within cells.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Matrix.h"

// Adds subject vector `items` (value (withinCell - 1) x NDV + dv) of a
// subject of group `group` (1..NGroupCells), less the DV's shift (set from
// the first subject added): cell sums into work.CellSums, NWithinCells x
// mean^2 into work.TermSS entry NSources + 1, the raw sums of squares of the
// subject's centred values into entries NSources + 1 + w, and the
// cross-products into work.CovMatrix (a block of subjects at a time: see
// FlushCrossProducts). `items` is left as it is. Needs the work arrays
// (SetUpWorkArrays) and the covariance matrices; allocates nothing after
// the first subject (lack of memory then: HaltNoMemory).
void AccumulateSubject(const DesignModel& m, const EngineResults& r, AnovaWork& work, long long group,
                       const RealArray& items);

// Adds the cross-products of the subjects waiting in work.CrossBlock to
// work.CovMatrix[1..nDV] (each NWithinCells square) and empties the block.
// The summary calls it before it reads the matrices.
void FlushCrossProducts(int nDV, long long nWithinCells, AnovaWork& work);

// m[j][i] += x[i] x x[j] for column i = 1..Cols and row j = i..Rows.
// Reference form; the run uses AccumulateSubject and FlushCrossProducts,
// which add the same products in the same order, a block of subjects at a
// time.
void AccumulateCrossProducts(Matrix& m, const LongArray& x);
