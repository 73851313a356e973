#include "tests/validation/RandomDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace validation {
namespace {

// A small deterministic generator: the same seed gives the same case on
// every platform (no library distributions, whose output may differ).
class Rng {
 public:
  explicit Rng(uint64_t seed) : gen_(seed) {}
  int Int(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<uint64_t>(hi - lo + 1)); }
  double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(gen_() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Real(0, 1) < p; }
  double Normal() {
    const double u = Real(1e-300, 1), v = Real(0, 1);
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) { return items[Int(0, static_cast<int>(items.size()) - 1)]; }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) std::swap(items[i], items[Int(0, i)]);
  }

 private:
  std::mt19937_64 gen_;
};

enum class ValueKind { kPositive, kSigned, kCorrelation, kPercent };

// Text after a DV's name on its design line, and what it means.
struct TransformText {
  const char* text;
  int code;        // transformation code: 0..9 named, any other adds itself
  ValueKind kind;  // values that stay in the transformation's domain
};
const std::vector<TransformText> kTransformTexts = {
    {"NONE", 0, ValueKind::kSigned},
    {"none at all", 0, ValueKind::kSigned},
    {"ms", 0, ValueKind::kSigned},       // three characters or fewer: no transformation
    {"LNX", 0, ValueKind::kSigned},      // the same, although it names one
    {"LNX ", 1, ValueKind::kPositive},   // the trailing blank makes it long enough
    {"lnx2", 1, ValueKind::kPositive},   // names match case-blind, as prefixes
    {"Lnx (log)", 1, ValueKind::kPositive},
    {"LNSQRX", 2, ValueKind::kSigned},
    {"SQRTX", 3, ValueKind::kPositive},
    {"sqrtx", 3, ValueKind::kPositive},
    {"INVERSE", 4, ValueKind::kPositive},
    {"inverse speed", 4, ValueKind::kPositive},
    {"RTOZ", 5, ValueKind::kCorrelation},
    {"ARCSIN(PC)", 6, ValueKind::kPercent},
    {"arcsin(pc)", 6, ValueKind::kPercent},
    {"SQRT(X+.5)", 7, ValueKind::kPositive},
    {"LN(X+1)", 8, ValueKind::kPositive},
    {"ln(x+1)", 8, ValueKind::kPositive},
    {"1DIV(X+1)", 9, ValueKind::kPositive},
    {"1000", 1000, ValueKind::kPositive},  // a number adds itself
    {"-100", -100, ValueKind::kPositive},
    {"-250", -250, ValueKind::kSigned},
    {"0050", 50, ValueKind::kSigned},
    {"+100", 100, ValueKind::kPositive},
    {"SQUARE", 0, ValueKind::kSigned},     // unknown: a console warning, no transformation
};

const std::vector<std::string> kFactorNames = {
    "GROUP", "SEX", "AGE", "DRUG", "DOSE", "SITE", "COND", "TRIAL", "BLOCK", "SOA", "SIDE", "CUE",
    "Target", "Load", "Session", "Congruency", "Hemisphere", "ReactionTimeBlock", "x"};
const std::vector<std::string> kDVNames = {
    "RT", "ERR", "ACC", "SCORE", "Latency", "AMPLITUDE", "Proportion_correct", "N2pc", "P300", "dprime", "y"};

// A factor as the data file has it.
struct DataFactor {
  std::string name;
  int levelField = 2;
  std::vector<int> codes;  // translation codes, empty when none
  int OutLevels() const {
    if (codes.empty()) return levelField;
    int m = 0;
    for (int c : codes) m = std::max(m, std::abs(c));
    return m;
  }
};

// One value position of a data line.
struct Position {
  std::string name;
  const TransformText* transform = nullptr;  // none when null
  ValueKind kind = ValueKind::kPositive;
  double base = 0, sd = 1, effectSd = 0, subjectSd = 0;
  int decimals = 2;
  bool farApart = false;  // takes the case's far-apart offsets (integers)
};

// Far-apart groups or subjects: the offset of subject s (1-based) of data
// group g. Groups or subjects lie 10^10 apart, beside a within-subject
// spread of a few units; below 2^40, so that the integer scores are exact in
// the stored real (the reference takes the text's value). The reference
// works on cell means in long double, good to about 1e-19 of their size:
// subjects 10^11 apart would leave it only some 1e-6 of a small effect (the
// engine's own tests take 10^11 against exact values).
enum class FarApart { kNone, kGroups, kSubjects };
double FarOffset(FarApart kind, int g, int s) {
  switch (kind) {
    case FarApart::kGroups: return ((g - 1) % 10) * 1e10;
    case FarApart::kSubjects: return ((s - 1) % 10) * 1e10;
    case FarApart::kNone: break;
  }
  return 0;
}

std::string Pad12(const std::string& name) {
  std::string s = name.substr(0, std::min<size_t>(name.size(), 12));
  s.resize(12, ' ');
  return s;
}

std::string Join(const std::vector<int>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + std::to_string(v[i]);
  return s;
}

// Codes of a group factor of L levels: a permutation, a merge of equal-sized
// sets of levels (every level of the analysis then gets the same number of
// data-file groups, so the groups stay balanced), or a dropped level (code 0:
// the subjects of every data-file group with that level are skipped).
// `multiplicity` gets the number of data-file levels per level of the
// analysis.
std::vector<int> GroupCodes(Rng& rng, int levels, int& multiplicity) {
  std::vector<int> codes;
  multiplicity = 1;
  const int kind = rng.Int(0, 2);
  if (kind == 1) {
    std::vector<int> divisors;
    for (int r = 2; r <= levels; ++r)
      if (levels % r == 0) divisors.push_back(r);
    multiplicity = rng.Pick(divisors);
    for (int c = 1; c <= levels / multiplicity; ++c)
      for (int k = 0; k < multiplicity; ++k) codes.push_back(c);
  } else {
    for (int c = 1; c <= levels; ++c) codes.push_back(c);
    if (kind == 2) codes.back() = 0;
  }
  rng.Shuffle(codes);
  return codes;
}

// Codes of a within dimension of L levels: a permutation, or a merge onto
// m <= L levels, sometimes with a dropped level or a subtracted one. Every
// level of the result is fed by at least one code.
std::vector<int> WithinCodes(Rng& rng, int levels) {
  std::vector<int> codes;
  if (rng.Chance(0.3)) {
    for (int c = 1; c <= levels; ++c) codes.push_back(c);
    rng.Shuffle(codes);
    return codes;
  }
  const int special = rng.Int(0, 2);  // 0: plain merge, 1: a dropped level, 2: a subtracted level
  const int fed = special == 0 ? levels : levels - 1;
  const int m = rng.Int(1, fed);
  for (int c = 1; c <= m; ++c) codes.push_back(c);
  while (static_cast<int>(codes.size()) < fed) codes.push_back(rng.Int(1, m));
  if (special == 1) codes.push_back(0);
  if (special == 2) codes.push_back(-rng.Int(1, m));
  rng.Shuffle(codes);
  return codes;
}

long double Transform(int code, long double v) {
  switch (code) {
    case 0: return v;
    case 1: return std::log(v);
    case 2: return std::log(v * v);
    case 3: return std::sqrt(v);
    case 4: return std::fabs(v) <= 3.1e-5L ? 32258.0L : 1 / v;
    case 5: return std::fabs(v) < 0.9999L ? std::atanh(v) : (v > 0 ? 3.5L : -3.5L);
    case 6: return v == 100 ? 3.14159L : 2 * std::asin(std::sqrt(v / 100));
    case 7: return std::sqrt(v + 0.5L);
    case 8: return std::log1p(v);
    case 9: return std::fabs(v + 1) <= 3.1e-5L ? 32258.0L : 1 / (v + 1);
    default: return v + code;
  }
}

// Writes a value as the data file holds it and returns the text; `value`
// gets what that text reads back as.
std::string ValueText(Rng& rng, const Position& p, double raw, long double& value) {
  const int code = p.transform ? p.transform->code : 0;
  double v = raw;
  switch (p.kind) {
    case ValueKind::kPositive: v = std::max(v, 0.05 * p.base); break;
    case ValueKind::kSigned: break;
    case ValueKind::kCorrelation:
      v = std::clamp(v, -0.95, 0.95);
      if (rng.Chance(0.01)) v = rng.Chance(0.5) ? 1 : -1;  // at the end of the range
      break;
    case ValueKind::kPercent:
      v = std::clamp(v, 0.0, 100.0);
      if (rng.Chance(0.02)) v = 100;  // the special value of the arcsine
      break;
  }
  if (code == 4 && rng.Chance(0.003)) v = 0;  // the guarded point of the inverse
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", p.decimals, v);
  std::string text = buf;
  value = std::strtold(text.c_str(), nullptr);
  const bool needsPositive = code == 1;
  if ((needsPositive && value <= 0) || (code == 2 && value == 0)) {
    text = "1";
    value = 1;
  }
  return text;
}

const char* KindName(ValueKind k) {
  switch (k) {
    case ValueKind::kPositive: return "pos";
    case ValueKind::kSigned: return "signed";
    case ValueKind::kCorrelation: return "r";
    case ValueKind::kPercent: return "pc";
  }
  return "?";
}

}  // namespace

GeneratedCase GenerateCase(uint64_t seed) {
  Rng rng(seed);
  GeneratedCase gc;
  gc.seed = seed;
  // Far-apart offsets come from a stream of their own, so that every other
  // draw of a seed stays what it was.
  Rng farRng(seed ^ 0x9e3779b97f4a7c15ULL);
  const FarApart far = farRng.Chance(0.3) ? (farRng.Chance(0.5) ? FarApart::kGroups : FarApart::kSubjects)
                                           : FarApart::kNone;

  for (;;) {
    // ---- the design -------------------------------------------------------
    const bool definition = rng.Chance(0.08);  // analysis factors defined apart from the data's
    std::vector<DataFactor> between(rng.Int(0, 3)), within(rng.Int(0, 3));
    std::vector<int> multiplicity(between.size(), 1);
    for (DataFactor& f : between) {
      f.name = rng.Pick(kFactorNames);
      f.levelField = rng.Chance(0.04) ? 1 : rng.Int(2, 5);
    }
    for (DataFactor& f : within) {
      f.name = rng.Pick(kFactorNames);
      f.levelField = rng.Chance(0.04) ? 1 : rng.Int(2, 5);
    }
    const int nDVWanted = rng.Int(1, 4);
    std::vector<int> dvCodes;
    int dvsPerLine = nDVWanted;
    std::vector<DataFactor> defBetween, defWithin;
    if (definition) {
      // The analysis factors come from a definition at the end of the design
      // file; the data file is described as one block of groups and one of
      // within cells, read in the analysis's own order.
      defBetween.resize(rng.Int(0, 3));
      defWithin.resize(rng.Int(0, 3));
      int groups = 1, cells = 1;
      for (DataFactor& f : defBetween) {
        f.name = rng.Pick(kFactorNames);
        f.levelField = rng.Chance(0.04) ? 1 : rng.Int(2, 5);
        groups *= f.levelField;
      }
      for (DataFactor& f : defWithin) {
        f.name = rng.Pick(kFactorNames);
        f.levelField = rng.Chance(0.04) ? 1 : rng.Int(2, 5);
        cells *= f.levelField;
      }
      between.clear();
      within.clear();
      multiplicity.clear();
      if (groups > 1 || rng.Chance(0.5)) between.push_back({"GROUPS", groups, {}});
      if (cells > 1 || rng.Chance(0.5)) within.push_back({"CELLS", cells, {}});
      multiplicity.assign(between.size(), 1);
    } else {
      for (size_t b = 0; b < between.size(); ++b)
        if (between[b].levelField >= 2 && rng.Chance(0.25))
          between[b].codes = GroupCodes(rng, between[b].levelField, multiplicity[b]);
      for (DataFactor& f : within)
        if (f.levelField >= 2 && rng.Chance(0.25)) f.codes = WithinCodes(rng, f.levelField);
      if (rng.Chance(0.2)) {
        // DV codes: positions fold onto the DVs, each DV fed at least once;
        // sometimes one position is left out of the analysis (code 0).
        dvsPerLine = nDVWanted + rng.Int(0, 2);
        for (int c = 1; c <= nDVWanted; ++c) dvCodes.push_back(c);
        while (static_cast<int>(dvCodes.size()) < dvsPerLine) dvCodes.push_back(rng.Int(1, nDVWanted));
        if (rng.Chance(0.2)) {
          dvCodes.push_back(0);
          ++dvsPerLine;
        }
        rng.Shuffle(dvCodes);
      }
    }

    bool withinCodes = false;
    for (const DataFactor& f : within) withinCodes = withinCodes || !f.codes.empty();

    // Positions on a data line, their names and transformations.
    std::vector<Position> pos(dvsPerLine);
    const bool transforms = rng.Chance(0.4);
    bool dvCodesPermute = !dvCodes.empty() && dvsPerLine == nDVWanted;
    const TransformText* shared = transforms ? &rng.Pick(kTransformTexts) : nullptr;
    for (Position& p : pos) {
      p.name = rng.Pick(kDVNames);
      if (transforms && dvCodes.empty() && rng.Chance(0.7)) p.transform = &rng.Pick(kTransformTexts);
      // With DV codes the transformation of a line position and of a DV are
      // told apart differently by readers; keep the case where they agree:
      // the codes a permutation and one transformation for all positions.
      if (transforms && dvCodesPermute) p.transform = shared;
      p.kind = p.transform ? p.transform->kind : (rng.Chance(0.2) ? ValueKind::kSigned : ValueKind::kPositive);
      // An untransformed position of a far-apart case: signed integers (the
      // same number of draws as a positive position). Not where translation
      // codes average positions or cells: an average of integers this large
      // is not exact in the stored real, and the reference takes it exact.
      p.farApart = far != FarApart::kNone && !p.transform && dvCodes.empty() && !withinCodes && !definition;
      if (p.farApart) p.kind = ValueKind::kSigned;
      switch (p.kind) {
        case ValueKind::kPositive:
          p.base = rng.Real(2, 600);
          p.sd = p.base * rng.Real(0.05, 0.3);
          p.decimals = p.base < 20 ? rng.Int(2, 3) : rng.Int(0, 2);
          break;
        case ValueKind::kSigned:
          p.base = rng.Real(-30, 30);
          p.sd = rng.Real(0.5, 15);
          p.decimals = rng.Int(1, 3);
          break;
        case ValueKind::kCorrelation:
          p.base = rng.Real(-0.6, 0.6);
          p.sd = rng.Real(0.05, 0.2);
          p.decimals = 3;
          break;
        case ValueKind::kPercent:
          p.base = rng.Real(10, 90);
          p.sd = rng.Real(3, 15);
          p.decimals = 1;
          break;
      }
      p.effectSd = p.sd * rng.Real(0, 1.5);
      p.subjectSd = p.sd * rng.Real(0, 1);
      if (p.farApart) p.decimals = 0;
    }

    // ---- the analysis the files describe ---------------------------------
    AnalysedDesign an;
    std::vector<std::string> names;
    const std::vector<DataFactor>& aWithin = definition ? defWithin : within;
    const std::vector<DataFactor>& aBetween = definition ? defBetween : between;
    // Factors in reverse file order, within first; one level: dropped.
    for (int i = static_cast<int>(aWithin.size()) - 1; i >= 0; --i)
      if (aWithin[i].OutLevels() >= 2) {
        an.levels.push_back(aWithin[i].OutLevels());
        names.push_back(Pad12(aWithin[i].name));
      }
    an.nWithin = static_cast<int>(an.levels.size());
    for (int i = static_cast<int>(aBetween.size()) - 1; i >= 0; --i)
      if (aBetween[i].OutLevels() >= 2) {
        an.levels.push_back(aBetween[i].OutLevels());
        names.push_back(Pad12(aBetween[i].name));
      }
    an.nDV = nDVWanted;

    int nCells = 1, nWithinCells = 1;
    for (int i = 0; i < static_cast<int>(an.levels.size()); ++i) {
      nCells *= an.levels[i];
      if (i < an.nWithin) nWithinCells *= an.levels[i];
    }
    int nGroups = 1, lines = 1;
    for (const DataFactor& f : between) nGroups *= f.levelField;
    for (const DataFactor& f : within) lines *= f.levelField;
    const int perGroup = rng.Int(2, 6);
    const int records = nGroups * perGroup;
    // Subjects per group of the analysis, and the largest degrees of freedom
    // (an error term's), which the program holds in 16 bits.
    int n = perGroup;
    for (int m : multiplicity) n *= m;
    int errorDf = (n - 1) * (nCells / nWithinCells);
    for (int i = 0; i < an.nWithin; ++i) errorDf *= an.levels[i] - 1;
    // Keep each run small: the test runs hundreds of them.
    if (nCells > 1000 || nWithinCells > 125 || (nWithinCells > 64 && rng.Chance(0.7)) ||
        lines * dvsPerLine > 500 || records * lines * dvsPerLine > 20000 || errorDf > 30000)
      continue;

    gc.analysis = an;
    gc.factorNames = names;

    // ---- subjects: data group, raw values, the analysed values -----------
    const bool blocks = rng.Chance(0.4);
    // Cell effects per position, data group and line of the record.
    std::vector<std::vector<std::vector<double>>> effect(
        dvsPerLine, std::vector<std::vector<double>>(nGroups, std::vector<double>(lines)));
    for (int p = 0; p < dvsPerLine; ++p)
      for (auto& g : effect[p])
        for (double& e : g) e = rng.Normal() * pos[p].effectSd;

    // Translation of one record: dimension 0 the line positions, then the
    // within factors of the data in reverse file order (the last one varies
    // fastest after the positions). Each dimension maps its level l to
    // |code(l)| with the code's sign; an output level is the sum of what
    // reaches it divided by the number of positive codes that reach it (1
    // when none). Applied to all dimensions at once this is the Kronecker
    // product of the per-dimension maps.
    std::vector<int> inSize{dvsPerLine};
    std::vector<std::vector<int>> code{dvCodes};
    for (int i = static_cast<int>(within.size()) - 1; i >= 0; --i) {
      inSize.push_back(within[i].levelField);
      code.push_back(within[i].codes);
    }
    std::vector<int> outSize(inSize.size());
    std::vector<std::vector<int>> divisor(inSize.size());
    for (size_t d = 0; d < inSize.size(); ++d) {
      if (code[d].empty())
        for (int l = 1; l <= inSize[d]; ++l) code[d].push_back(l);
      outSize[d] = 0;
      for (int c : code[d]) outSize[d] = std::max(outSize[d], std::abs(c));
      divisor[d].assign(outSize[d] + 1, 0);
      for (int c : code[d])
        if (c > 0) ++divisor[d][c];
      for (int& k : divisor[d]) k = std::max(k, 1);
    }
    int outCount = 1;
    for (int s : outSize) outCount *= s;
    if (outCount != an.nDV * nWithinCells) continue;  // cannot happen; a guard for the generator itself

    std::ostringstream data;
    const std::string eol = rng.Chance(0.25) ? "\r\n" : "\n";
    if (rng.Chance(0.3)) data << "* data of generated case " << seed << eol;
    if (rng.Chance(0.2)) data << "* values per line: " << dvsPerLine << eol;
    if (rng.Chance(0.2))
      data << " " << nGroups << " " << lines << eol << " " << dvsPerLine << "   (header)" << eol;
    else
      data << " " << nGroups << " " << lines << " " << dvsPerLine << eol;

    gc.subjects.clear();
    for (int s = 1; s <= records; ++s) {
      const int dataGroup = blocks ? (s - 1) / perGroup + 1 : (s - 1) % nGroups + 1;
      // The group of the analysis: each data factor's level (the first
      // factor of the file varies slowest), through its codes.
      int group = 0;
      if (definition) {
        group = dataGroup;
      } else {
        std::vector<int> level(between.size());
        int rest = dataGroup - 1;
        for (int b = static_cast<int>(between.size()) - 1; b >= 0; --b) {
          level[b] = rest % between[b].levelField + 1;
          rest /= between[b].levelField;
        }
        int radix = 1;
        bool dropped = false;
        for (int b = static_cast<int>(between.size()) - 1; b >= 0; --b) {
          const int c = between[b].codes.empty() ? level[b] : between[b].codes[level[b] - 1];
          if (c == 0) dropped = true;
          if (between[b].OutLevels() < 2) continue;
          group += (c - 1) * radix;
          radix *= between[b].OutLevels();
        }
        group = dropped ? 0 : group + 1;
      }

      // Raw values, one line at a time.
      std::vector<double> subjectEffect(dvsPerLine);
      for (int p = 0; p < dvsPerLine; ++p) subjectEffect[p] = rng.Normal() * pos[p].subjectSd;
      std::vector<long double> record(static_cast<size_t>(lines) * dvsPerLine);
      for (int line = 0; line < lines; ++line) {
        std::string text = " ";
        for (int p = 0; p < dvsPerLine; ++p) {
          double raw = pos[p].base + effect[p][dataGroup - 1][line] + subjectEffect[p] + rng.Normal() * pos[p].sd;
          if (pos[p].farApart) raw += FarOffset(far, dataGroup, s);
          long double value = 0;
          if (p > 0) text += rng.Pick(std::vector<std::string>{" ", " ", "  ", "\t", " \t "});
          text += ValueText(rng, pos[p], raw, value);
          record[line * dvsPerLine + p] = Transform(pos[p].transform ? pos[p].transform->code : 0, value);
        }
        if (rng.Chance(0.05)) text += "   <- end of line";
        data << text << eol;
        if (rng.Chance(0.03)) data << rng.Pick(std::vector<std::string>{"* note", "", "x skipped", "*"}) << eol;
      }
      if (group == 0) continue;

      // Translate the record into the analysed values.
      std::vector<long double> out(outCount, 0.0L);
      std::vector<int> at(inSize.size(), 0);
      for (size_t k = 0; k < record.size(); ++k) {
        size_t rest = k;
        for (size_t d = 0; d < inSize.size(); ++d) {
          at[d] = static_cast<int>(rest % inSize[d]);
          rest /= inSize[d];
        }
        int index = 0, radix = 1;
        long double sign = 1;
        bool dropped = false;
        for (size_t d = 0; d < inSize.size(); ++d) {
          const int c = code[d][at[d]];
          if (c == 0) dropped = true;
          if (c < 0) sign = -sign;
          index += (std::abs(c) - 1) * radix;
          radix *= outSize[d];
        }
        if (!dropped) out[index] += sign * record[k];
      }
      for (int k = 0; k < outCount; ++k) {
        int rest = k;
        long double div = 1;
        for (size_t d = 0; d < outSize.size(); ++d) {
          div *= divisor[d][rest % outSize[d] + 1];
          rest /= outSize[d];
        }
        out[k] /= div;
      }
      gc.subjects.push_back({group, out});
    }
    if (rng.Chance(0.2)) data << "* end of data" << eol;

    // DV names: the name on the line of the last position that feeds the DV.
    gc.dvNames.assign(an.nDV, "");
    for (int p = 0; p < dvsPerLine; ++p) {
      const int c = dvCodes.empty() ? p + 1 : dvCodes[p];
      if (c > 0) gc.dvNames[c - 1] = Pad12(pos[p].name);
    }

    // ---- the design file --------------------------------------------------
    std::ostringstream design;
    gc.comments.clear();
    const int nComments = rng.Chance(0.5) ? rng.Int(1, 3) : 0;
    for (int i = 0; i < nComments; ++i) {
      std::string line = "* generated case " + std::to_string(seed) + ", comment " + std::to_string(i + 1);
      if (rng.Chance(0.1)) line += " " + std::string(130, 'c');  // stored cut to 120 characters
      design << line << eol;
      gc.comments.push_back(line.substr(0, 120));
    }
    design << rng.Pick(std::vector<std::string>{"D", "d", "D full form"}) << eol;
    auto factorLine = [](const DataFactor& f) {
      return f.name + " " + std::to_string(f.levelField) + (f.codes.empty() ? "" : " " + Join(f.codes));
    };
    design << between.size() << (rng.Chance(0.2) ? " group factors" : "") << eol;
    for (const DataFactor& f : between) design << factorLine(f) << eol;
    if (blocks)
      design << "ByGroup: " << perGroup << eol;
    else
      design << rng.Pick(std::vector<std::string>{"ByGroup: 0", "subjects cycle through the groups"}) << eol;
    design << within.size() << eol;
    for (const DataFactor& f : within) design << factorLine(f) << eol;
    design << rng.Pick(std::vector<std::string>{"DVs", "Measures"}) << (dvCodes.empty() ? "" : " " + Join(dvCodes))
           << eol;
    for (const Position& p : pos) design << p.name << (p.transform ? std::string(" ") + p.transform->text : "") << eol;
    design << rng.Pick(std::vector<std::string>{"-", "----------"}) << eol;
    if (definition) {
      design << defBetween.size() << eol;
      for (const DataFactor& f : defBetween)
        design << f.name << " " << f.levelField << (rng.Chance(0.2) ? " (defined)" : "") << eol;
      design << defWithin.size() << eol;
      for (const DataFactor& f : defWithin) design << f.name << " " << f.levelField << eol;
    }

    // ---- names, command line, summary --------------------------------------
    if (rng.Chance(0.7)) {
      gc.dataName = "EXP.RPT";
      gc.designName = "EXP.LGF";
      gc.args = {"EXP"};
      gc.fbkName = "EXP.FBK";
      gc.fprName = "EXP.FPR";
    } else {
      gc.dataName = "scores.RPT";
      gc.designName = "layout.LGF";
      gc.args = {"scores", "layout", "result"};
      gc.fbkName = "result.FBK";
      gc.fprName = "result.FPR";
    }
    gc.dataText = data.str();
    gc.designText = design.str();

    std::ostringstream sum;
    sum << "seed " << seed << ": levels [";
    for (size_t i = 0; i < an.levels.size(); ++i) sum << (i ? " " : "") << an.levels[i];
    sum << "] within " << an.nWithin << ", " << an.nDV << " DV(s) from " << dvsPerLine << " position(s), "
        << perGroup << " per data group, " << (blocks ? "blocks" : "cycling");
    if (definition) sum << ", factor definition";
    for (const DataFactor& f : between)
      if (!f.codes.empty()) sum << ", group codes [" << Join(f.codes) << "]";
    for (const DataFactor& f : within)
      if (!f.codes.empty()) sum << ", within codes [" << Join(f.codes) << "]";
    if (!dvCodes.empty()) sum << ", DV codes [" << Join(dvCodes) << "]";
    for (const Position& p : pos)
      if (p.transform) sum << ", '" << p.transform->text << "'";
    sum << ", values";
    for (const Position& p : pos) sum << " " << KindName(p.kind);
    bool anyFar = false;
    for (const Position& p : pos) anyFar = anyFar || p.farApart;
    if (anyFar) sum << (far == FarApart::kGroups ? ", groups 10^10 apart" : ", subjects 10^10 apart");
    gc.summary = sum.str();
    return gc;
  }
}

}  // namespace validation
