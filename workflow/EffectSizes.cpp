/*
 * Turns the mean squares and degrees of freedom of a read results file into ANOVA rows and
 * marginal means. A source number is one plus a bit mask of its factors, so source 1 is the grand
 * mean and is skipped. SourceLabel and SourceFactors decode that mask, and AnovaRows and MeanRows
 * call them for each DV and source. Terms from nSources onward are error terms, and errorTermOf
 * gives each source's error term, counted from 1.
 */
#include "workflow/EffectSizes.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A zero or negative denominator yields NaN, which is where F and both eta squared values get
// their NaN.
double Ratio(double a, double b) { return b > 0 ? a / b : kNaN; }
}  // namespace

std::string SourceLabel(const FbkResults& r, long s) {
  // For example, with three factors and s = 6, the mask is 101, so factors 0 and 2 are set and the
  // label is their first letters. A single factor gives its full name, and an empty name
  // contributes a blank.
  const long mask = s - 1;
  if (mask == 0) return "Mean";
  std::string label;
  int count = 0, only = 0;
  for (int i = 0; i < r.nFactors; ++i) {
    if ((mask >> i & 1) == 0) continue;
    ++count;
    only = i;
    label.push_back(r.factors[static_cast<size_t>(i)].name.empty() ? ' ' : r.factors[static_cast<size_t>(i)].name[0]);
  }
  return count == 1 ? r.factors[static_cast<size_t>(only)].name : label;
}

std::vector<int> SourceFactors(const FbkResults& r, long s) {
  std::vector<int> f;
  // Set bits are collected from the highest factor index down, so s = 6 gives {2, 0}.
  for (int i = static_cast<int>(r.nFactors) - 1; i >= 0; --i)
    if (((s - 1) >> i & 1) != 0) f.push_back(i);
  return f;
}

std::vector<AnovaRow> AnovaRows(const FbkResults& r) {
  std::vector<AnovaRow> rows;
  for (long d = 0; d < r.nDV; ++d) {
    const FbkDvResults& v = r.dv[static_cast<size_t>(d)];
    long double errorSS = 0;
    // Adds MS × df over every error term, which is the extra denominator of generalized eta
    // squared.
    for (long t = r.nSources; t < r.nTerms; ++t)
      errorSS += static_cast<long double>(v.termMS[static_cast<size_t>(t)]) * r.termDf[static_cast<size_t>(t)];
    for (long s = 2; s <= r.nSources; ++s) {
      AnovaRow a;
      a.dv = d;
      a.source = s;
      a.label = SourceLabel(r, s);
      a.factors = SourceFactors(r, s);
      const size_t i = static_cast<size_t>(s - 1);
      const size_t e = static_cast<size_t>(r.errorTermOf[i] - 1);
      a.df = static_cast<double>(r.termDf[i]);
      a.ms = v.termMS[i];
      a.ss = a.ms * a.df;
      a.dfe = static_cast<double>(r.termDf[e]);
      a.mse = v.termMS[e];
      a.sse = a.mse * a.dfe;
      a.f = Ratio(a.ms, a.mse);
      a.p = v.p[i];
      // A positive epsilon marks a corrected source; otherwise epsilon and ggp are NaN.
      const bool corrected = v.epsilon[i] > 0;
      a.epsilon = corrected ? v.epsilon[i] : kNaN;
      a.ggp = corrected ? v.ggp[i] : kNaN;
      a.partialEta2 = Ratio(a.ss, a.ss + a.sse);
      a.generalizedEta2 = Ratio(a.ss, static_cast<double>(a.ss + errorSS));
      rows.push_back(std::move(a));
    }
  }
  return rows;
}

std::vector<MeanRow> MeanRows(const FbkResults& r) {
  std::vector<MeanRow> rows;
  for (long d = 0; d < r.nDV; ++d) {
    const FbkDvResults& v = r.dv[static_cast<size_t>(d)];
    for (long s = 2; s <= r.nSources; ++s) {
      const std::vector<int> fac = SourceFactors(r, s);
      long combos = 1;
      for (int f : fac) combos *= r.factors[static_cast<size_t>(f)].levels;
      // Sum the cells into their marginal cell: the index of a cell's
      // combination has the design file's last factor fastest.
      std::vector<long double> sum(static_cast<size_t>(combos), 0.0L);
      for (long c = 0; c < r.nCells; ++c) {
        long rest = c, idx = 0;
        std::vector<int> level(static_cast<size_t>(r.nFactors));
        // Each factor's level is taken by successive modulo and division, starting at factor 0.
        for (long k = 0; k < r.nFactors; ++k) {
          const int n = r.factors[static_cast<size_t>(k)].levels;
          level[static_cast<size_t>(k)] = static_cast<int>(rest % n);
          rest /= n;
        }
        // Builds the marginal index with the last entry of fac varying fastest; the loop at 350
        // inverts this.
        for (int f : fac) idx = idx * r.factors[static_cast<size_t>(f)].levels + level[static_cast<size_t>(f)];
        sum[static_cast<size_t>(idx)] += v.cellMeans[static_cast<size_t>(c)];
      }
      // In a 2 × 3 design, a source on the two-level factor has combos 2 and covered 3, so n is
      // three times the subjects per group.
      const long covered = r.nCells / combos;
      const long n = r.n * covered;
      const double mse = v.termMS[static_cast<size_t>(r.errorTermOf[static_cast<size_t>(s - 1)] - 1)];
      for (long idx = 0; idx < combos; ++idx) {
        MeanRow m;
        m.dv = d;
        m.source = s;
        m.factors = fac;
        m.levels.assign(fac.size(), 0);
        long rest = idx;
        for (size_t j = fac.size(); j-- > 0;) {
          const int nl = r.factors[static_cast<size_t>(fac[j])].levels;
          m.levels[j] = static_cast<int>(rest % nl);
          rest /= nl;
        }
        m.mean = static_cast<double>(sum[static_cast<size_t>(idx)] / covered);
        m.n = n;
        // A negative MSe gives a NaN standard error.
        m.se = mse >= 0 ? std::sqrt(mse / static_cast<double>(n)) : kNaN;
        rows.push_back(std::move(m));
      }
    }
  }
  return rows;
}
