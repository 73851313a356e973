// A second, independent computation of the balanced mixed-design ANOVA,
// used to check the analysis program on generated designs.
//
// It shares nothing with the engine: it takes the values the analysis really
// analyses (after transformations and translations), makes two plain passes
// over the subjects in long double, and uses the textbook definitions:
//  - a source's effect at a cell is the alternating sum of the marginal means
//    of all subsets of its factors, and its sum of squares is n times the sum
//    over the cells of the squared effect;
//  - an error term (a set w of within factors crossed with subjects within
//    groups) is the same alternating sum over the subsets of w of the
//    subject's marginal mean minus its group's marginal mean;
//  - Box's (Greenhouse-Geisser) epsilon comes from the pooled within-group
//    covariance matrix projected onto the source's contrast space by the
//    Kronecker product of centring and averaging projectors, which needs no
//    particular choice of contrasts.
#pragma once

#include <string>
#include <vector>

namespace validation {

// The factors of an analysis, factor 1 first. Factors 1..nWithin are the
// repeated-measures factors, the rest the group factors.
struct AnalysedDesign {
  std::vector<int> levels;
  int nWithin = 0;
  int nDV = 1;
};

// One subject as the analysis sees it. `group` is the group of the analysis,
// 1-based, numbered over the group factors with the lowest-numbered fastest.
// `values` holds (withinCell - 1) * nDV + (dv - 1), the within cell numbered
// over the within factors with factor 1 fastest.
struct AnalysedSubject {
  int group = 0;
  std::vector<long double> values;
};

struct DVReference {
  std::vector<long double> cellMeans;                   // [cell - 1]
  // [source - 1][combination]: the source's marginal means, its
  // lowest-numbered factor varying fastest (one value for the grand mean).
  std::vector<std::vector<long double>> marginalMeans;
  std::vector<long double> ss;       // [term - 1]: the sources, then the error terms
  std::vector<long double> epsilon;  // [source - 1]; -1 where no correction applies
  std::vector<long double> p;        // [source - 1]; P of the guarded F ratio
  std::vector<long double> ggp;      // [source - 1]; corrected P (= p without epsilon)
  long double grandMean = 0;
  long double correctedTotal = 0;    // sum over all values of (value - grand mean)^2
};

struct Reference {
  int nFactors = 0;
  int nWithin = 0;
  int nDV = 0;
  int nSources = 0;
  int nWithinSources = 0;
  int nTerms = 0;
  int nCells = 0;
  int nWithinCells = 0;
  int nGroupCells = 0;
  int n = 0;                       // subjects per group
  std::vector<int> df;             // [term - 1]
  std::vector<int> errorTermOf;    // [source - 1], a 1-based term number
  std::vector<DVReference> dvs;    // [dv - 1]
};

// Computes every number above. Throws std::invalid_argument when the groups
// do not all hold the same number of subjects (at least 2) or a subject's
// group or value count does not fit the design.
Reference ComputeReference(const AnalysedDesign& design, const std::vector<AnalysedSubject>& subjects);

// P(F > f) for the F distribution with (df1, df2) degrees of freedom, which
// need not be integers; to about 1e-15.
long double FUpperTail(long double f, long double df1, long double df2);

// The F ratio as the analysis program reports it: mean square over error
// mean square, but 0.00001 when the ratio is below 1/10000 or MS <= 0, and
// 10000 when it is above 10000 or MSe <= 0 < MS.
long double GuardedF(long double ms, long double mse);

// Box's epsilon of the within mask `w` (bit i-1 for within factor i) from a
// covariance matrix over the within cells (factor 1 fastest), bounded below
// at 0.1 like the program does. Exposed for the tests of the reference.
long double BoxEpsilon(const std::vector<int>& withinLevels, unsigned w,
                       const std::vector<std::vector<long double>>& cov);

}  // namespace validation
