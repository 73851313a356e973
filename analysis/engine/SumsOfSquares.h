// Sums of squares and error terms of a balanced design, by the classical
// method: the uncorrected sum of squares of the marginal means of every
// subset of factors is computed from the cell means, and each source's sum
// of squares is what remains after subtracting those of all its proper
// subsets (inclusion-exclusion over the lattice of subsets). The error
// terms are obtained the same way from the within-subject sums accumulated
// while reading.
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
// Turns the cell sums of every DV into the cell means less the DV's shift
// (divides work.CellSums by n) and stores the cell means, shift added, into
// r.CellMeans.
void ComputeCellMeans(const DesignModel& m, EngineResults& r, AnovaWork& work);

// For every DV: work.Grand[dv] := the grand mean less the shift (the
// unweighted mean of the cell means); work.TermSS[dv][1..NSources] := n x
// the raw sums of squares of every subset of the factors of the cell means
// taken about the grand mean, from the unrounded means of work.CellSums;
// work.TermSS[dv][1] := n x NCells x grand^2 (the grand mean itself, shift
// added).
void ComputeSourceSS(const DesignModel& m, const EngineResults& r, AnovaWork& work);

// Inclusion-exclusion on work.TermSS, every DV: each source's sum of
// squares minus those of its nonempty proper subsets; each error term minus
// the sources it contains and the error terms of its within subsets;
// subjects within groups minus the grand mean's term last (less the shift,
// as its subjects' means were summed). Each source's subsets are enumerated
// directly (ascending submasks), so the cost is 3^NFactors additions per
// DV, not 4^NFactors subset tests.
void ComputeEffectSS(const DesignModel& m, const EngineResults& r, AnovaWork& work);

// Allocates and fills TermDf: a source's df is the product of (levels - 1)
// over its factors (1 for the grand mean); the error term of within mask w
// has df(w) x (n - 1) x NGroupCells. Degrees of freedom beyond 32 bits stop
// the run with a console line and exit code 1.
void ComputeDf(const DesignModel& m, EngineResults& r);
