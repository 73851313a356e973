// A second opinion on every design: hundreds of random balanced experiments
// (fixed seeds) are analysed by the real QuorvB program and by the plain
// reference computation of ReferenceAnova; the second results file must
// agree number by number, the printed marginal means to their last digit,
// and the program's sums of squares must add up to the total.
//
// Tolerances, and why:
//  - means, sums of squares and epsilon: 1e-6 relative. The program stores
//    every real with a 40-bit significand (about 1e-12) and sums in that
//    format, so 1e-6 leaves room for accumulation and cancellation but not
//    for a wrong formula, a wrong cell or a wrong divisor. Only values that
//    no 40-bit computation can place to 1e-6 are measured against a floor
//    instead of their own size: a cell mean below 1e-6 of the DV's largest
//    value (its sum carries an error of about 1e-12 of that value), and a
//    sum of squares below 1e-10 of the DV's squared deviations from their
//    group's mean (a between term) or their subject's mean (a term with a
//    within factor): groups or subjects far apart (some designs have them
//    10^10 apart) shift neither.
//  - P values: 2e-6 absolute. The program's incomplete beta function stops
//    at a relative change of 3e-7; the reference's is good to about 1e-15.
//  - printed means: within half a unit of the last printed digit.
// A disagreement is a fault to find, never a reason to widen these.
//
// QUORV_VALIDATION_DESIGNS and QUORV_VALIDATION_SEED change the number of
// designs and the first seed for longer hunts. A failing design's files
// (every design's when QUORV_VALIDATION_KEEP is set) are kept for a rerun by
// hand in QUORV_VALIDATION_KEEP_DIR, by default quorv-validation-failures in
// the system's temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/common/TestUtil.h"
#include "tests/validation/RandomDesign.h"
#include "tests/validation/ReferenceAnova.h"
#include "tests/validation/ResultsFiles.h"

namespace validation {
namespace {

long long EnvNumber(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : fallback;
}

// The largest deviation of one kind of number over all designs.
struct Kind {
  Kind(const char* n, const char* u, double l) : name(n), unit(u), limit(l) {}
  const char* name;
  const char* unit;
  double limit;
  double largest = 0;
  long long compared = 0;
  long long over = 0;  // designs with at least one value of this kind over the limit
  std::string lastOver;
  std::string where;
};

enum KindId {
  kCellMeans,
  kSourceSS,
  kErrorSS,
  kEpsilon,
  kP,
  kGGP,
  kPartsProgram,
  kPartsReference,
  kPrintedMeans,
  kKinds
};

class Comparison {
 public:
  Comparison() {
    kinds_ = {{"cell means", "relative", 1e-6},
              {"source sums of squares", "relative", 1e-6},
              {"error sums of squares", "relative", 1e-6},
              {"Greenhouse-Geisser epsilon", "relative", 1e-6},
              {"P", "absolute", 2e-6},
              {"G-G corrected P", "absolute", 2e-6},
              {"total = sum of parts (program)", "relative", 1e-6},
              {"total = sum of parts (reference)", "relative", 1e-12},
              {"printed marginal means", "half digits", 1.0}};
  }

  void StartDesign(const std::string& label) {
    label_ = label;
    problems_.clear();
  }
  const std::vector<std::string>& Problems() const { return problems_; }
  void Problem(const std::string& text) { problems_.push_back(text); }

  // Relative deviation, measured against max(|got|, |want|, floor).
  void Relative(KindId id, long double got, long double want, long double floor, const std::string& what) {
    const long double scale = std::max({std::fabs(got), std::fabs(want), floor, 1e-300L});
    Record(id, static_cast<double>(std::fabs(got - want) / scale), got, want, what);
  }
  void Absolute(KindId id, long double got, long double want, const std::string& what) {
    Record(id, static_cast<double>(std::fabs(got - want)), got, want, what);
  }
  void Scaled(KindId id, double deviation, long double got, long double want, const std::string& what) {
    Record(id, deviation, got, want, what);
  }

  std::string Report() const {
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "  %-34s %10s %-12s %8s %6s  %s\n", "kind of number", "largest", "measured",
                  "limit", "over", "where");
    out << line;
    for (const Kind& k : kinds_) {
      std::snprintf(line, sizeof line, "  %-34s %10.3g %-12s %8.0e %6lld  %s (%lld compared)\n", k.name, k.largest,
                    k.unit, k.limit, k.over, k.where.c_str(), k.compared);
      out << line;
    }
    return out.str();
  }

 private:
  void Record(KindId id, double deviation, long double got, long double want, const std::string& what) {
    Kind& k = kinds_[id];
    ++k.compared;
    if (!(deviation <= k.largest)) {
      k.largest = deviation;
      k.where = label_ + ", " + what;
    }
    if (!(deviation <= k.limit)) {
      if (k.lastOver != label_) ++k.over;
      k.lastOver = label_;
      char text[256];
      std::snprintf(text, sizeof text, "%s: %s: program %.15Lg, reference %.15Lg (deviation %.3g %s)", k.name,
                    what.c_str(), got, want, deviation, k.unit);
      problems_.push_back(text);
    }
  }

  std::vector<Kind> kinds_;
  std::string label_;
  std::vector<std::string> problems_;
};

// Decimals of a DV's printed means, from the size of its grand mean; -1 when
// the grand mean lies so close to a boundary that either side is right.
int ExpectedDecimals(long double grand) {
  const long double x = std::fabs(grand);
  const long double bounds[] = {0.0001L, 0.001L, 0.01L, 0.1L, 1, 10, 100};
  for (long double b : bounds)
    if (std::fabs(x - b) <= 1e-9L * b) return -1;
  for (int i = 0; i < 7; ++i)
    if (x < bounds[i]) return 7 - i;
  return 0;
}

std::string Item(const char* what, int dv, int index) {
  return std::string(what) + " " + std::to_string(index) + " of DV " + std::to_string(dv);
}

void CompareFbk(const GeneratedCase& gc, const Reference& ref, const FbkFile& fbk, Comparison& cmp) {
  auto same = [&](const char* what, long long got, long long want) {
    if (got != want)
      cmp.Problem(std::string(what) + ": program " + std::to_string(got) + ", reference " + std::to_string(want));
    return got == want;
  };
  if (fbk.comments != gc.comments) cmp.Problem("the design's comment lines are not echoed as stored");
  bool fits = same("NTerms", fbk.nTerms, ref.nTerms) & same("NWithinSources", fbk.nWithinSources, ref.nWithinSources) &
              same("NSources", fbk.nSources, ref.nSources) & same("NCells", fbk.nCells, ref.nCells) &
              same("NWithinCells", fbk.nWithinCells, ref.nWithinCells) & same("subjects per group", fbk.n, ref.n) &
              same("NDV", fbk.nDV, ref.nDV) & same("NFactors", fbk.nFactors, ref.nFactors) &
              same("NWithin", fbk.nWithin, ref.nWithin);
  if (!fits) return;
  for (int f = 0; f < ref.nFactors; ++f) {
    same("levels of a factor", fbk.levels[f], gc.analysis.levels[f]);
    if (fbk.factorNames[f] != gc.factorNames[f])
      cmp.Problem("factor " + std::to_string(f + 1) + " named [" + fbk.factorNames[f] + "], expected [" +
                  gc.factorNames[f] + "]");
  }
  for (int d = 0; d < ref.nDV; ++d)
    if (!gc.dvNames[d].empty() && fbk.dvNames[d] != gc.dvNames[d])
      cmp.Problem("DV " + std::to_string(d + 1) + " named [" + fbk.dvNames[d] + "], expected [" + gc.dvNames[d] + "]");
  for (int s = 0; s < ref.nSources; ++s) same("error term of a source", fbk.errorTermOf[s], ref.errorTermOf[s]);
  for (int t = 0; t < ref.nTerms; ++t) same("degrees of freedom of a term", fbk.df[t], ref.df[t]);
  if (!cmp.Problems().empty()) return;

  for (int d = 0; d < ref.nDV; ++d) {
    const DVReference& r = ref.dvs[d];
    const FbkFile::DV& p = fbk.dvs[d];
    long double largest = 0, squares = 0;
    const int nGroups = ref.nCells / ref.nWithinCells;
    std::vector<long double> groupSum(nGroups + 1, 0.0L), groupCount(nGroups + 1, 0.0L);
    for (const AnalysedSubject& s : gc.subjects)
      for (int wc = 0; wc < ref.nWithinCells; ++wc) {
        const long double x = s.values[wc * ref.nDV + d];
        largest = std::max(largest, std::fabs(x));
        squares += x * x;
        groupSum[s.group] += x;
        groupCount[s.group] += 1;
      }
    // The spread that the sums of squares are measured against: about each
    // group's mean (what a between source or subjects within groups is
    // formed from), and about each subject's mean (every term with a within
    // factor); so far-apart groups or subjects do not hide an error.
    long double aboutGroups = 0, aboutSubjects = 0;
    for (const AnalysedSubject& s : gc.subjects) {
      long double mean = 0;
      for (int wc = 0; wc < ref.nWithinCells; ++wc) mean += s.values[wc * ref.nDV + d];
      mean /= ref.nWithinCells;
      const long double groupMean = groupSum[s.group] / groupCount[s.group];
      for (int wc = 0; wc < ref.nWithinCells; ++wc) {
        const long double x = s.values[wc * ref.nDV + d];
        aboutGroups += (x - groupMean) * (x - groupMean);
        aboutSubjects += (x - mean) * (x - mean);
      }
    }
    for (int c = 0; c < ref.nCells; ++c)
      cmp.Relative(kCellMeans, p.cellMeans[c], r.cellMeans[c], 1e-6L * largest, Item("cell", d + 1, c + 1));
    long double parts = 0, refParts = 0;
    for (int t = 0; t < ref.nTerms; ++t) {
      const long double ss = p.ms[t] * ref.df[t];
      const bool source = t < ref.nSources;
      const long long withinBits = (1LL << ref.nWithin) - 1;
      const bool hasWithin = source ? (t & withinBits) != 0 : t > ref.nSources;
      cmp.Relative(source ? kSourceSS : kErrorSS, ss, r.ss[t], 1e-10L * (hasWithin ? aboutSubjects : aboutGroups),
                   Item(source ? "source" : "term", d + 1, t + 1));
      if (t > 0) {
        parts += ss;
        refParts += r.ss[t];
      }
    }
    cmp.Relative(kPartsProgram, parts, r.correctedTotal, 1e-6L * squares, "DV " + std::to_string(d + 1));
    cmp.Relative(kPartsReference, refParts, r.correctedTotal, 1e-12L * squares, "DV " + std::to_string(d + 1));
    for (int s = 0; s < ref.nSources; ++s) {
      if (r.epsilon[s] < 0) {
        if (p.epsilon[s] != -1) cmp.Problem(Item("epsilon written where none applies, source", d + 1, s + 1));
      } else {
        cmp.Relative(kEpsilon, p.epsilon[s], r.epsilon[s], 0, Item("source", d + 1, s + 1));
      }
      cmp.Absolute(kP, p.p[s], r.p[s], Item("source", d + 1, s + 1));
      cmp.Absolute(kGGP, p.ggp[s], r.ggp[s], Item("source", d + 1, s + 1));
    }
  }
}

void ComparePrintedMeans(const Reference& ref, const PrintedMeans& printed, Comparison& cmp) {
  for (int d = 0; d < ref.nDV; ++d) {
    const DVReference& r = ref.dvs[d];
    const int decimals = ExpectedDecimals(r.grandMean);
    for (int s = 0; s < ref.nSources; ++s) {
      for (size_t k = 0; k < printed[s][d].size(); ++k) {
        const PrintedMean& m = printed[s][d][k];
        const long double want = r.marginalMeans[s][k];
        if (decimals >= 0 && m.decimals != decimals) {
          cmp.Problem(Item("printed mean", d + 1, static_cast<int>(k + 1)) + " of source " + std::to_string(s + 1) +
                      " has " + std::to_string(m.decimals) + " decimals, expected " + std::to_string(decimals));
          return;
        }
        const long double halfDigit = 0.5L * std::pow(10.0L, -m.decimals) + 1e-9L * std::fabs(want);
        cmp.Scaled(kPrintedMeans, static_cast<double>(std::fabs(m.value - want) / halfDigit), m.value, want,
                   Item("mean", d + 1, static_cast<int>(k + 1)) + " of source " + std::to_string(s + 1));
      }
    }
  }
}

// Keeps a failing design's files for a rerun by hand.
std::string KeepFailure(const GeneratedCase& gc, const testutil::TempDir& dir, const std::string& why) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("QUORV_VALIDATION_KEEP_DIR");
  const fs::path keep = (base && *base ? fs::path(base) : fs::temp_directory_path() / "quorv-validation-failures") /
                        ("seed-" + std::to_string(gc.seed));
  std::error_code ec;
  fs::create_directories(keep, ec);
  for (const auto& entry : fs::directory_iterator(dir.Path(), ec))
    fs::copy_file(entry.path(), keep / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  testutil::WriteFile((keep / "WHY.txt").string(), gc.summary + "\nQuorvB " +
                                                      [&] {
                                                        std::string a;
                                                        for (const std::string& s : gc.args) a += s + " ";
                                                        return a;
                                                      }() + "\n" + why + "\n");
  return keep.string();
}

// Under the sanitizers every run is several times slower; fewer designs
// keep that build's test run short (QUORV_VALIDATION_DESIGNS still rules).
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kDefaultDesigns = 100;
#else
constexpr long long kDefaultDesigns = 400;
#endif

TEST(Differential, RandomBalancedDesignsAgreeWithTheReference) {
  const long long designs = EnvNumber("QUORV_VALIDATION_DESIGNS", kDefaultDesigns);
  const long long firstSeed = EnvNumber("QUORV_VALIDATION_SEED", 1);
  Comparison cmp;
  int failed = 0;
  for (long long i = 0; i < designs; ++i) {
    const GeneratedCase gc = GenerateCase(static_cast<uint64_t>(firstSeed + i));
    cmp.StartDesign("seed " + std::to_string(gc.seed));
    Reference ref;
    try {
      ref = ComputeReference(gc.analysis, gc.subjects);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the generator made an unbalanced design (" << e.what() << "): " << gc.summary;
      continue;
    }
    testutil::TempDir dir;
    testutil::WriteFile(dir.File(gc.dataName), gc.dataText);
    testutil::WriteFile(dir.File(gc.designName), gc.designText);
    const testutil::RunResult run = testutil::RunQuorvB(gc.args, dir.Path());

    std::string why;
    if (run.exitCode != 0 || !testutil::Exists(dir.File(gc.fbkName)) || !testutil::Exists(dir.File(gc.fprName))) {
      why = "the run failed: exit code " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" +
            run.err;
      const std::string fer = dir.File(gc.fbkName.substr(0, gc.fbkName.size() - 3) + "FER");
      if (testutil::Exists(fer)) why += "\nerror file:\n" + testutil::ReadFile(fer);
    } else {
      FbkFile fbk;
      const std::string fbkError = ParseFbk(testutil::ReadFile(dir.File(gc.fbkName)), fbk);
      if (!fbkError.empty()) cmp.Problem(gc.fbkName + " " + fbkError);
      else CompareFbk(gc, ref, fbk, cmp);
      PrintedMeans printed;
      const std::string fprError =
          ParseFprMeans(testutil::ReadFile(dir.File(gc.fprName)), gc.analysis.levels, gc.analysis.nDV, printed);
      if (!fprError.empty()) cmp.Problem(gc.fprName + " " + fprError);
      else ComparePrintedMeans(ref, printed, cmp);
      for (size_t k = 0; k < cmp.Problems().size() && k < 8; ++k) why += cmp.Problems()[k] + "\n";
      if (cmp.Problems().size() > 8) why += "... " + std::to_string(cmp.Problems().size() - 8) + " more\n";
    }
    if (why.empty() && std::getenv("QUORV_VALIDATION_KEEP")) KeepFailure(gc, dir, "agreed");
    if (!why.empty()) {
      ++failed;
      const std::string kept = KeepFailure(gc, dir, why);
      if (failed <= 12) ADD_FAILURE() << gc.summary << "\n" << why << "files kept in " << kept;
    }
  }
  std::printf("Differential test: %lld designs from seed %lld, %d disagreeing\n%s", designs, firstSeed, failed,
              cmp.Report().c_str());
  EXPECT_EQ(failed, 0);
}

// The generator itself must cover what it promises (its designs' balance is
// checked by the reference in the test above).
TEST(Differential, GeneratorCoversTheFeatures) {
  int withWithin = 0, withBetween = 0, noFactors = 0, transformed = 0, groupCodes = 0, withinCodes = 0, dvCodes = 0,
      definitions = 0, manyDVs = 0, groupsFar = 0, subjectsFar = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    const GeneratedCase gc = GenerateCase(seed);
    withWithin += gc.analysis.nWithin > 0;
    withBetween += static_cast<int>(gc.analysis.levels.size()) > gc.analysis.nWithin;
    noFactors += gc.analysis.levels.empty();
    manyDVs += gc.analysis.nDV >= 3;
    transformed += gc.summary.find('\'') != std::string::npos;
    groupCodes += gc.summary.find("group codes") != std::string::npos;
    withinCodes += gc.summary.find("within codes") != std::string::npos;
    dvCodes += gc.summary.find("DV codes") != std::string::npos;
    definitions += gc.summary.find("factor definition") != std::string::npos;
    groupsFar += gc.summary.find("groups 10^10 apart") != std::string::npos;
    subjectsFar += gc.summary.find("subjects 10^10 apart") != std::string::npos;
  }
  EXPECT_GT(withWithin, 200);
  EXPECT_GT(withBetween, 200);
  EXPECT_GT(noFactors, 0);
  EXPECT_GT(manyDVs, 100);
  EXPECT_GT(transformed, 80);
  EXPECT_GT(groupCodes, 40);
  EXPECT_GT(withinCodes, 40);
  EXPECT_GT(dvCodes, 40);
  EXPECT_GT(definitions, 15);
  EXPECT_GT(groupsFar, 15);
  EXPECT_GT(subjectsFar, 15);
}

}  // namespace
}  // namespace validation
