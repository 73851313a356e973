// The engine's result tables: everything the results files show, written
// only by the engine (and the work-array set-up that allocates them) and
// read by the output, which changes nothing.
//
// Numbering (shared by the engine and the output):
// - cells: mixed radix over the factors, factor 1 varying fastest;
//   cell = withinCell + NWithinCells x (group - 1);
// - sources: a subset of the factors as a bit mask (bit i-1 for factor i),
//   numbered mask + 1; source 1 is the grand mean ("Mean");
// - terms: 1..NSources are the sources; NSources + 1 + w (w = 0 ..
//   NWithinSources - 1) is the error term of within mask w, the interaction
//   of those within factors with subjects within groups (NSources + 1 is
//   subjects within groups).
//
// The counts named here (NCells, NWithinCells, NSources, NWithinSources,
// NTerms, NGroupCells) are those of the design model.
//
// The per-DV tables are held in slots 1..50, one per DV; slots above NDV
// stay unallocated.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/design/DesignModel.h"
#include "support/DynArray.h"

struct EngineResults {
  // The counts that size these tables (NCells, NSources, NTerms, ...) are
  // the design model's.

  // Subjects of group 1 of the analysis: the number of subjects per group n
  // (every group holds the same number; the engine checks it).
  long long SubjectsInGroup1 = 0;

  // Per DV d = 1..NDV:
  // CellMeans[d][1..NCells]: the cell means.
  std::array<RealArray, kMaxDV + 1> CellMeans;
  // TermMS[d][1..NTerms]: the mean square of every term; 0 where the sum of
  // squares came out negative.
  std::array<RealArray, kMaxDV + 1> TermMS;
  // SourceP[d][1..NSources]: upper-tail P of the source's F ratio with
  // (TermDf[s], TermDf[ErrorTermOf[s]]) degrees of freedom.
  std::array<RealArray, kMaxDV + 1> SourceP;
  // SourceGGP[d][1..NSources]: P with both degrees of freedom multiplied by
  // the Greenhouse-Geisser epsilon; equal to SourceP where it does not apply.
  std::array<RealArray, kMaxDV + 1> SourceGGP;
  // SourceEpsilon[d][1..NSources]: the Greenhouse-Geisser epsilon (0.1..1);
  // -1 where it does not apply (no within factor, or 1 degree of freedom).
  std::array<RealArray, kMaxDV + 1> SourceEpsilon;

  // Shared by all DVs:
  // TermDf[1..NTerms]: degrees of freedom of every term (32-bit).
  IntArray TermDf;
  // ErrorTermOf[1..NSources]: the term number of each source's error term,
  // NSources + Mod1(s, NWithinSources).
  IntArray ErrorTermOf;

  // PrintThresholds[1..NSources]: the print selection's threshold per
  // source. Allocated (not set) with the work arrays; the output fills it.
  RealArray PrintThresholds;
};

// The per-DV display tables of the means tables, slots 1..50.
struct DisplayTables {
  IntArray DVColumnWidth;  // width of a mean's field: 8 for every DV
  IntArray DVDecimals;     // decimals of the DV's means, 0..7
  IntArray MeansPerRow;    // means per line: 8 for every DV
};

// The guarded F ratio of source s (1..NSources) for DV dv (1..NDV): the
// source's mean square over its error term's, kept within 0.00001..10000
// (0.00001 when the source's mean square is 0 or less, 10000 when only the
// error's is). Each intermediate value is rounded to the stored real. Never
// stops the run.
long double FRatio(const EngineResults& r, int dv, long long s);
