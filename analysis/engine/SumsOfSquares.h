// Sums of squares and error terms of a balanced design. Each source's sum
// of squares is formed from its effects (its marginal means less the
// effects of all its proper subsets), centred before they are squared: the
// sources with a within factor from the cells' deviations from their
// group's mean, the between sources from the groups' totals, subjects
// within groups from the subjects' totals about their group's. So groups
// or subjects that lie far apart (10^12 times the within-subject spread)
// leave every sum of squares good to the long double's precision, where a
// difference of raw sums of squares would lose every digit. The other
// error terms are the within-subject raw sums less the sources and the
// error terms they contain; those sums are centred on each subject's mean.
//
// n below is r.SubjectsInGroup1, the number of subjects per group (at least
// 2 when these run).
#pragma once

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Indexing.h"

// The tables below are the long double ones of `work` (see AnovaWork.h);
// only the cell means are stored into the result tables here.
//
// Turns the cell sums of every DV into the cell means less the shift
// (divides work.CellSums by n) and stores the cell means, shift added, into
// r.CellMeans; divides work.CellDevs by n (NWithinCells x each cell mean
// less its group's mean).
void ComputeCellMeans(const DesignModel& m, EngineResults& r, AnovaWork& work);

// For every DV (after ComputeCellMeans): work.TermSS[dv][s] := the sum of
// squares of source s, s = 1..NSources (entry 1: the grand mean, n x NCells
// x grand^2), and entry NSources + 1 := subjects within groups.
void ComputeSourceSS(const DesignModel& m, const EngineResults& r, AnovaWork& work);

// Every DV: each error term of a nonempty within subset w (entry NSources
// + 1 + w, the raw within-subject sum accumulated while reading) less the
// sources made of a nonempty subset of w and any between subset, and less
// the error terms of w's nonempty proper subsets, in increasing order. Each
// term's subsets are enumerated directly (ascending submasks).
void ComputeEffectSS(const DesignModel& m, AnovaWork& work);

void ComputeDf(const DesignModel& m, EngineResults& r);
