// Between reading the design and running the analysis: the display defaults
// of the run, the work tables sized from the design, the check that the
// design describes the data file, and after the analysis the decimals of
// each DV's means.
#pragma once

#include <string>

#include "analysis/design/DesignModel.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Reports.h"  // ReportDesignMismatch

// The run's defaults, before any file is read: ByGroupOn off; the display
// tables allocated with 50 entries, DVColumnWidth and MeansPerRow 8 for
// every DV; FirstDV := 1, LastDV := 1, SubjectsInGroup1 := 0.
void InitRun(DesignModel& m, DisplayTables& display, EngineResults& r);

// After the design is read: the model's counts (NWithinCells, NCells,
// NGroupCells, NWithinSources, NSources, NTerms) and the result and work
// tables: CellMeans and TermMS (cleared), PrintThresholds, SourceP,
// SourceGGP, SourceEpsilon, ErrorTermOf, the engine's running sums
// (CellSums, TermSS, CellDevs, the subjects' sums per group: zeros) and
// summary scratch, and the subject buffers
// (with translation records both of the reshaping size, else one of
// LinesPerSubject x DVsPerLine). Lack of memory stops the run through
// HaltNoMemory; a table beyond the allocators' limits through HaltTooBig.
void SetUpWorkArrays(DesignModel& m, EngineResults& r, AnovaWork& work);

// Empty when the design fits the data file's header, otherwise the reason:
// "size of the data layout: P <> Q" (translation records whose dimensions
// do not multiply to the values of a record), "number of groups", or
// "number of data values per subject: E <> P". Needs the counts of
// SetUpWorkArrays.
std::string CheckDesignAgainstData(const DesignModel& m);

// Empty when every level of the analysis gets data, otherwise the one
// "ERROR:" line that names the first level nothing feeds: an output level of
// a translation record (a DV, or a level of a record dimension) that no code
// of a code list addresses and no pair of a pair list with a non-zero
// coefficient makes, or a group of the analysis that no data-file group is
// translated to (named by the level of a between factor that no group
// reaches, else by the levels of all between factors). Levels dropped with
// code 0 need nothing. Needs a design that fits the data
// (CheckDesignAgainstData empty).
std::string CheckEveryLevelFed(const DesignModel& m);

// For every DV: the decimals of its means from the size of its grand mean
// (the unweighted mean of its cell means): 7 below 0.0001, one fewer for
// each power of ten, 0 from 100 on.
void ComputeDVDecimals(const DesignModel& m, const EngineResults& r, DisplayTables& display);
