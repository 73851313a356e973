// Cell accumulation: the second half of a subject's processing. The data
// file is read once, so everything the summary needs is added up subject by
// subject into per-DV running sums (long double, see AnovaWork.h): the cell
// sums, each subject's total and its deviations from its mean (centred
// where the sums of squares would otherwise cancel), the raw within-subject
// sums of squares of every subset of the within factors and the centred
// cross-products of the transformed within cells that the epsilons need
// (Epsilon.h).
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"

// Adds subject vector `items` (value (withinCell - 1) x NDV + dv) of a
// subject of group `group` (1..NGroupCells): the scores less the DV's shift
// (set from the first subject added) into work.CellSums; with t the
// subject's total, NWithinCells x score - t into work.CellDevs and the
// subject's deviations from its mean, transformed, into work.Epsilon
// (AddToEpsilonSums); t against the group's first subject's total into
// work.SubjectSum and work.SubjectSquares; the raw sums of squares of the
// subject's scores centred on its mean, of every subset w > 0 of the within
// factors, into work.TermSS entries NSources + 1 + w. `items` is left as it
// is. Needs the work arrays (SetUpWorkArrays) and the epsilon sums
// (SetUpEpsilonSums); allocates nothing after the first subject (lack of
// memory then: HaltNoMemory).
void AccumulateSubject(const DesignModel& m, AnovaWork& work, long long group, const RealArray& items);
