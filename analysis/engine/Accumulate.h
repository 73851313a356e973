// Cell accumulation: the second half of a subject's processing. The data
// file is read once, so everything the summary needs is added up subject by
// subject into per-DV running sums (each addition rounded to the stored
// real): the cell sums, the subjects' squared means, the raw within-subject
// sums of squares of every subset of the within factors and the
// cross-products of the within cells.
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Matrix.h"

// Adds subject vector `items` (value (withinCell - 1) x NDV + dv) of a
// subject of group `group` (1..NGroupCells): cross-products into
// work.CovMatrix, cell sums into r.CellMeans, sum of NWithinCells x mean^2
// into term NSources + 1 and the raw sums of squares of the centred values
// into terms NSources + 1 + w. `items` ends holding the deviations from the
// subject's means. Allocates nothing once the scratch arrays exist.
void AccumulateSubject(const DesignModel& m, EngineResults& r, AnovaWork& work, long long group, RealArray& items);

// m[j][i] += x[i] x x[j] for column i = 1..Cols and row j = i..Rows.
void AccumulateCrossProducts(Matrix& m, const RealArray& x);
