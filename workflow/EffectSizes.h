// The tidy results of a run: one ANOVA row per DV and source with its sums of
// squares and two effect sizes, and the marginal means with the number of
// observations behind them and their standard errors.
//
// Algorithm: everything follows from the mean squares and degrees of freedom
// of the results file. SS = MS x df for every source and error term. Partial
// eta squared = SS / (SS + SS of the source's error term). Generalized eta
// squared, with every factor manipulated (Olejnik and Algina 2003, Bakeman
// 2005) = SS / (SS + the sum of the SS of every error term: subjects within
// groups and each subjects-by-within-factors term). A marginal mean is the
// mean of the cell means it covers (the design is balanced); N, the number of
// observations behind it, is the subjects per group times the cells it
// covers; its standard error is sqrt(MSe / N) with MSe the mean square of the
// source's error term.
// Accuracy: the mean squares carry the 40-bit significand of the analysis
// (about 12 digits); the products and quotients here add a few units of the
// last place of a double.
#pragma once

#include <string>
#include <vector>

#include "workflow/FbkReader.h"

struct AnovaRow {
  long dv = 0;      // from 0
  long source = 0;  // the source number: bit mask of its factors + 1
  std::string label;
  std::vector<int> factors;  // factor indices (from 0) in the design file's order
  double df = 0, ss = 0, ms = 0, dfe = 0, sse = 0, mse = 0;
  double f = 0, p = 0;                          // F = MS / MSe (NaN when MSe is 0)
  double epsilon = 0, ggp = 0;                  // NaN where the correction does not apply
  double partialEta2 = 0, generalizedEta2 = 0;  // NaN when the denominator is 0
};

struct MeanRow {
  long dv = 0;
  long source = 0;
  std::vector<int> factors;  // in the design file's order
  std::vector<int> levels;   // [factors]: the level of each, from 0
  double mean = 0;
  long n = 0;  // observations behind the mean
  double se = 0;
};

// The label QuorvB gives source s: "Mean" for the grand mean, a factor's name
// for a main effect, the first letters of the factors (factor 1 first) for an
// interaction.
std::string SourceLabel(const FbkResults& r, long s);
// The factors of source s in the order of the design file: the between
// factors as the file lists them, then the within factors.
std::vector<int> SourceFactors(const FbkResults& r, long s);

// One row per DV and source, the grand mean left out.
std::vector<AnovaRow> AnovaRows(const FbkResults& r);
// One row per DV, source (the grand mean left out) and level combination,
// the factor that comes last in the design file varying fastest.
std::vector<MeanRow> MeanRows(const FbkResults& r);
