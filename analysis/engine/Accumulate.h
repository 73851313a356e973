// Cell accumulation: the second half of a subject's processing. The data
// file is read once, so everything the summary needs is added up subject by
// subject into per-DV running sums (long double, see AnovaWork.h): the cell
// sums, the subjects' squared means, the raw within-subject sums of squares
// of every subset of the within factors and the centred cross-products of
// the transformed within cells that the epsilons need (Epsilon.h).
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"

// Adds subject vector `items` (value (withinCell - 1) x NDV + dv) of a
// subject of group `group` (1..NGroupCells), less the DV's shift (set from
// the first subject added): cell sums into work.CellSums, NWithinCells x
// mean^2 into work.TermSS entry NSources + 1, the raw sums of squares of the
// subject's centred values into entries NSources + 1 + w, and the
// subject's transformed vector into work.Epsilon (AddToEpsilonSums).
// `items` is left as it is. Needs the work arrays (SetUpWorkArrays) and the
// epsilon sums (SetUpEpsilonSums); allocates nothing after the first
// subject (lack of memory then: HaltNoMemory).
void AccumulateSubject(const DesignModel& m, const EngineResults& r, AnovaWork& work, long long group,
                       const RealArray& items);
