#include "tests/validation/ReferenceAnova.h"

#include <cmath>
#include <stdexcept>

namespace validation {
namespace {

int BitCount(unsigned m) {
  int k = 0;
  for (; m != 0; m &= m - 1) ++k;
  return k;
}

// Levels (0-based) of every factor at a cell (0-based, factor 1 fastest).
std::vector<int> LevelsOfCell(int cell, const std::vector<int>& levels) {
  std::vector<int> at(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    at[i] = cell % levels[i];
    cell /= levels[i];
  }
  return at;
}

// Index of a cell's combination of the factors in `mask`, the lowest factor
// fastest: the position of that combination in a marginal-means table.
int CombinationOf(const std::vector<int>& at, const std::vector<int>& levels, unsigned mask) {
  int index = 0;
  int radix = 1;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (mask & (1u << i)) {
      index += at[i] * radix;
      radix *= levels[i];
    }
  }
  return index;
}

int CombinationCount(const std::vector<int>& levels, unsigned mask) {
  int count = 1;
  for (size_t i = 0; i < levels.size(); ++i)
    if (mask & (1u << i)) count *= levels[i];
  return count;
}

// Marginal means of `data` (indexed by cell) for every mask, and for every
// mask and cell the index of the cell's combination in that mask's table.
struct Marginals {
  std::vector<std::vector<long double>> mean;  // [mask][combination]
  std::vector<std::vector<int>> at;            // [mask][cell]
};

Marginals MarginalsOf(const std::vector<long double>& data, const std::vector<int>& levels) {
  const unsigned masks = 1u << levels.size();
  const int cells = static_cast<int>(data.size());
  Marginals m;
  m.mean.resize(masks);
  m.at.resize(masks);
  std::vector<std::vector<int>> cellLevels(cells);
  for (int c = 0; c < cells; ++c) cellLevels[c] = LevelsOfCell(c, levels);
  for (unsigned mask = 0; mask < masks; ++mask) {
    const int combos = CombinationCount(levels, mask);
    m.mean[mask].assign(combos, 0.0L);
    m.at[mask].resize(cells);
    for (int c = 0; c < cells; ++c) {
      m.at[mask][c] = CombinationOf(cellLevels[c], levels, mask);
      m.mean[mask][m.at[mask][c]] += data[c];
    }
    const long double averaged = static_cast<long double>(cells) / combos;
    for (long double& v : m.mean[mask]) v /= averaged;
  }
  return m;
}

// The alternating sum over the subsets t of `mask` of sign * value(t), the
// sign being -1 to the number of factors of `mask` missing from t.
template <typename Value>
long double AlternatingSum(unsigned mask, Value value) {
  long double sum = 0;
  const int full = BitCount(mask);
  for (unsigned t = mask;; t = (t - 1) & mask) {
    const long double v = value(t);
    sum += ((full - BitCount(t)) % 2 == 0) ? v : -v;
    if (t == 0) break;
  }
  return sum;
}

// Regularized incomplete beta function I_x(a, b) by its continued fraction
// (modified Lentz), evaluated on the side where it converges fast.
// `y` is 1 - x, passed separately so that it keeps its precision near x = 1.
long double IncompleteBeta(long double a, long double b, long double x, long double y) {
  if (x <= 0) return 0;
  if (y <= 0) return 1;
  auto fraction = [](long double a, long double b, long double x) {
    const long double tiny = 1e-4000L;
    long double c = 1, d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    long double h = d;
    for (int m = 1; m < 1000000; ++m) {
      for (int half = 0; half < 2; ++half) {
        const long double num = half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                          : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + num * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + num / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        if (half == 1 && std::fabs(d * c - 1) < 1e-19L) return h;
      }
    }
    throw std::runtime_error("incomplete beta: no convergence");
  };
  const long double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                     a * std::log(x) + b * std::log(y));
  if (x < (a + 1) / (a + b + 2)) return front * fraction(a, b, x) / a;
  return 1 - front * fraction(b, a, y) / b;
}

}  // namespace

long double FUpperTail(long double f, long double df1, long double df2) {
  if (f <= 0) return 1;
  return IncompleteBeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * f), df1 * f / (df2 + df1 * f));
}

long double GuardedF(long double ms, long double mse) {
  if (ms <= 0) return 0.00001L;
  if (mse <= 0) return 10000.0L;
  // A ratio below 1/10000 is reported as 0.00001, one above 10000 as 10000.
  if (ms < mse) return mse > ms * 10000 ? 0.00001L : ms / mse;
  return ms > mse * 10000 ? 10000.0L : ms / mse;
}

long double BoxEpsilon(const std::vector<int>& withinLevels, unsigned w,
                       const std::vector<std::vector<long double>>& cov) {
  const int cells = static_cast<int>(cov.size());
  // The projector onto the source's contrasts: for each within factor, the
  // centring projector I - J/L when the factor is in the source, the
  // averaging projector J/L when it is not; their Kronecker product.
  std::vector<std::vector<int>> at(cells);
  for (int c = 0; c < cells; ++c) at[c] = LevelsOfCell(c, withinLevels);
  std::vector<std::vector<long double>> proj(cells, std::vector<long double>(cells));
  int k = 1;
  for (size_t f = 0; f < withinLevels.size(); ++f)
    if (w & (1u << f)) k *= withinLevels[f] - 1;
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      long double v = 1;
      for (size_t f = 0; f < withinLevels.size(); ++f) {
        const long double inv = 1.0L / withinLevels[f];
        if (w & (1u << f))
          v *= (at[i][f] == at[j][f] ? 1.0L : 0.0L) - inv;
        else
          v *= inv;
      }
      proj[i][j] = v;
    }
  }
  // With P the projector and S the covariance: tr(P S P) = tr(P S) and
  // tr((P S P)^2) = tr(P S P S), so one product P S is enough.
  std::vector<std::vector<long double>> ps(cells, std::vector<long double>(cells, 0.0L));
  for (int i = 0; i < cells; ++i)
    for (int l = 0; l < cells; ++l) {
      const long double p = proj[i][l];
      if (p == 0) continue;
      for (int j = 0; j < cells; ++j) ps[i][j] += p * cov[l][j];
    }
  long double tr = 0, trSquare = 0;
  for (int i = 0; i < cells; ++i) {
    tr += ps[i][i];
    for (int j = 0; j < cells; ++j) trSquare += ps[i][j] * ps[j][i];
  }
  if (tr * tr <= 0.1L * k * trSquare) return 0.1L;
  return tr * tr / (k * trSquare);
}

Reference ComputeReference(const AnalysedDesign& design, const std::vector<AnalysedSubject>& subjects) {
  Reference r;
  const std::vector<int>& levels = design.levels;
  r.nFactors = static_cast<int>(levels.size());
  r.nWithin = design.nWithin;
  r.nDV = design.nDV;
  r.nSources = 1 << r.nFactors;
  r.nWithinSources = 1 << r.nWithin;
  r.nTerms = r.nSources + r.nWithinSources;
  r.nWithinCells = 1;
  r.nCells = 1;
  for (int i = 0; i < r.nFactors; ++i) {
    r.nCells *= levels[i];
    if (i < r.nWithin) r.nWithinCells *= levels[i];
  }
  r.nGroupCells = r.nCells / r.nWithinCells;
  const std::vector<int> withinLevels(levels.begin(), levels.begin() + r.nWithin);
  const unsigned withinMask = r.nWithinSources - 1;
  const unsigned groupMask = (r.nSources - 1) & ~withinMask;
  const int nWC = r.nWithinCells;
  const int nDV = r.nDV;

  std::vector<int> perGroup(r.nGroupCells, 0);
  for (const AnalysedSubject& s : subjects) {
    if (s.group < 1 || s.group > r.nGroupCells) throw std::invalid_argument("subject outside the groups");
    if (static_cast<int>(s.values.size()) != nWC * nDV) throw std::invalid_argument("subject of the wrong size");
    ++perGroup[s.group - 1];
  }
  r.n = perGroup[0];
  for (int g : perGroup)
    if (g != r.n || g < 2) throw std::invalid_argument("groups unequal or below two subjects");
  const long double n = r.n;

  // Degrees of freedom and error terms.
  r.df.assign(r.nTerms, 1);
  for (unsigned s = 0; s < static_cast<unsigned>(r.nSources); ++s)
    for (int i = 0; i < r.nFactors; ++i)
      if (s & (1u << i)) r.df[s] *= levels[i] - 1;
  for (int w = 0; w < r.nWithinSources; ++w)
    r.df[r.nSources + w] = r.df[w] * (r.n - 1) * r.nGroupCells;
  r.errorTermOf.resize(r.nSources);
  for (unsigned s = 0; s < static_cast<unsigned>(r.nSources); ++s)
    r.errorTermOf[s] = r.nSources + 1 + static_cast<int>(s & withinMask);

  r.dvs.resize(nDV);
  for (int dv = 0; dv < nDV; ++dv) {
    DVReference& out = r.dvs[dv];

    // First pass: cell means.
    std::vector<long double> sums(r.nCells, 0.0L);
    for (const AnalysedSubject& s : subjects)
      for (int wc = 0; wc < nWC; ++wc) sums[(s.group - 1) * nWC + wc] += s.values[wc * nDV + dv];
    out.cellMeans.resize(r.nCells);
    for (int c = 0; c < r.nCells; ++c) out.cellMeans[c] = sums[c] / n;
    const Marginals cellMarg = MarginalsOf(out.cellMeans, levels);
    out.marginalMeans = cellMarg.mean;
    out.grandMean = cellMarg.mean[0][0];

    // Sources: n times the sum over the cells of the squared effect.
    out.ss.assign(r.nTerms, 0.0L);
    for (unsigned s = 0; s < static_cast<unsigned>(r.nSources); ++s) {
      long double sum = 0;
      for (int c = 0; c < r.nCells; ++c) {
        const long double effect =
            AlternatingSum(s, [&](unsigned t) { return cellMarg.mean[t][cellMarg.at[t][c]]; });
        sum += effect * effect;
      }
      out.ss[s] = n * sum;
    }

    // Second pass over the subjects: error terms, the pooled within-group
    // covariance of the within cells and the corrected total.
    std::vector<std::vector<long double>> cov(nWC, std::vector<long double>(nWC, 0.0L));
    std::vector<long double> x(nWC), dev(nWC);
    out.correctedTotal = 0;
    for (const AnalysedSubject& s : subjects) {
      for (int wc = 0; wc < nWC; ++wc) {
        x[wc] = s.values[wc * nDV + dv];
        dev[wc] = x[wc] - out.cellMeans[(s.group - 1) * nWC + wc];
        out.correctedTotal += (x[wc] - out.grandMean) * (x[wc] - out.grandMean);
      }
      // Each subject's deviations taken about their own mean: the
      // projectors of the epsilon are orthogonal to a constant, so this
      // changes no epsilon, and subjects far apart within a group (their
      // deviations from the cell means then hold that distance) keep the
      // products near the within-subject spread.
      long double devMean = 0;
      for (int wc = 0; wc < nWC; ++wc) devMean += dev[wc];
      devMean /= nWC;
      for (int wc = 0; wc < nWC; ++wc) dev[wc] -= devMean;
      for (int i = 0; i < nWC; ++i)
        for (int j = 0; j < nWC; ++j) cov[i][j] += dev[i] * dev[j];
      const Marginals subjMarg = MarginalsOf(x, withinLevels);
      for (unsigned w = 0; w <= withinMask; ++w) {
        long double sum = 0;
        for (int wc = 0; wc < nWC; ++wc) {
          const int cell = (s.group - 1) * nWC + wc;
          const long double e = AlternatingSum(w, [&](unsigned t) {
            return subjMarg.mean[t][subjMarg.at[t][wc]] - cellMarg.mean[t | groupMask][cellMarg.at[t | groupMask][cell]];
          });
          sum += e * e;
        }
        out.ss[r.nSources + w] += sum;
      }
    }

    // Epsilon of every within source with more than one degree of freedom;
    // a source with group factors takes the epsilon of its within part.
    std::vector<long double> withinEpsilon(r.nWithinSources, -1.0L);
    for (unsigned w = 1; w <= withinMask; ++w)
      if (r.df[w] > 1) withinEpsilon[w] = BoxEpsilon(withinLevels, w, cov);
    out.epsilon.resize(r.nSources);
    out.p.resize(r.nSources);
    out.ggp.resize(r.nSources);
    for (unsigned s = 0; s < static_cast<unsigned>(r.nSources); ++s) {
      const int e = r.errorTermOf[s] - 1;
      const long double f = GuardedF(out.ss[s] / r.df[s], out.ss[e] / r.df[e]);
      out.epsilon[s] = withinEpsilon[s & withinMask];
      out.p[s] = FUpperTail(f, r.df[s], r.df[e]);
      out.ggp[s] = out.epsilon[s] < 0 ? out.p[s]
                                      : FUpperTail(f, r.df[s] * out.epsilon[s], r.df[e] * out.epsilon[s]);
    }
  }
  return r;
}

}  // namespace validation
