// kernels: micro-benchmarks of the inner loops of the analysis program.
//
// Every benchmark reports items per second. For the number kernels an item
// is one number rounded, added, converted or read, so those figures compare
// directly with each other and with the floor program (std::from_chars);
// for the engine and probability kernels an item is one call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/design/DesignModel.h"
#include "analysis/driver/WorkArrays.h"
#include "analysis/engine/Accumulate.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Epsilon.h"
#include "analysis/engine/SumsOfSquares.h"
#include "probability/BetaF.h"
#include "probability/SpecialFunctions.h"
#include "support/Fields.h"
#include "support/StoredReal.h"
#include "support/TextReader.h"

namespace {

// Scores as a data file holds them: a few hundred, with one to four
// decimals, written as text; deterministic.
std::vector<std::string> SampleTokens(size_t n) {
  std::vector<std::string> out;
  out.reserve(n);
  uint64_t s = 12345;
  for (size_t i = 0; i < n; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    double v = static_cast<double>(s >> 11) * 0x1p-53 * 1000.0;
    int decimals = 1 + static_cast<int>((s >> 7) % 4);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.emplace_back(buf, r.ptr);
  }
  return out;
}

// The same scores as the text of data lines, eight to a line, each line
// beginning with a blank and ending with CR LF.
std::string SampleText(const std::vector<std::string>& tokens) {
  std::string text;
  for (size_t i = 0; i < tokens.size(); ++i) {
    text += ' ';
    text += tokens[i];
    if (i % 8 == 7) text += "\r\n";
  }
  text += "\r\n";
  return text;
}

std::vector<long double> SampleValues(size_t n) {
  std::vector<long double> out;
  for (const std::string& t : SampleTokens(n)) {
    long double v = 0;
    ParseReal(t, v);
    out.push_back(v / 3.0L);  // all 64 bits in use
  }
  return out;
}

// --- stored-real rounding -------------------------------------------------

void BM_RoundToStored(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  for (auto _ : state) {
    for (long double v : values) benchmark::DoNotOptimize(RoundToStored(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_RoundToStored);

// A running sum: each addition is done in long double and rounded, as the
// accumulators of the analysis do it (the rounding is on the critical path).
void BM_StoredRealRunningSum(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  for (auto _ : state) {
    StoredReal sum;
    for (long double v : values) sum += v;
    benchmark::DoNotOptimize(sum.Raw());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_StoredRealRunningSum);

// Reference: the same running sum in plain long double.
void BM_LongDoubleRunningSum(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  for (auto _ : state) {
    long double sum = 0;
    for (long double v : values) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_LongDoubleRunningSum);

// --- number conversion and the free-format reader -------------------------

// The reader's conversion of one token.
void BM_ParseReal(benchmark::State& state) {
  const std::vector<std::string> tokens = SampleTokens(4096);
  for (auto _ : state) {
    for (const std::string& t : tokens) {
      long double v;
      benchmark::DoNotOptimize(ParseReal(t, v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_ParseReal);

// The floor's conversion of one token, for comparison.
void BM_FromCharsDouble(benchmark::State& state) {
  const std::vector<std::string> tokens = SampleTokens(4096);
  for (auto _ : state) {
    for (const std::string& t : tokens) {
      double v;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_FromCharsDouble);

// ReadReal over text in memory: skipping blanks and line ends, finding the
// token, converting it.
void BM_TextReaderReadReal(benchmark::State& state) {
  const std::vector<std::string> tokens = SampleTokens(100000);
  const std::string text = SampleText(tokens);
  for (auto _ : state) {
    state.PauseTiming();
    TextReader r = TextReader::FromString(text, "bench");
    state.ResumeTiming();
    long double sum = 0;
    for (size_t i = 0; i < tokens.size(); ++i) sum += r.ReadReal();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_TextReaderReadReal)->Unit(benchmark::kMillisecond);

// ReadReal from a file, with the reader's own buffer refills and the line
// skipping of the record reader (every line is a data line here).
void BM_TextReaderFile(benchmark::State& state) {
  const std::vector<std::string> tokens = SampleTokens(400000);
  const std::string path = "kernels_reader_bench.RPT";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      state.SkipWithError("cannot write the temporary file in the current folder");
      return;
    }
    const std::string text = SampleText(tokens);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) {
    TextReader r = TextReader::Open(path, path);
    long double sum = 0;
    while (true) {
      for (int k = 0; k < 8; ++k) sum += r.ReadReal();
      if (r.MissingNumber()) break;
      r.SkipLine();
    }
    benchmark::DoNotOptimize(sum);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_TextReaderFile)->Unit(benchmark::kMillisecond);

// --- output fields ------------------------------------------------------------

// A fixed field as the means tables write it: a stored mean, width 10,
// 1 to 5 decimals by its size.
void BM_AppendFixed(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  std::vector<long double> means;
  for (long double v : values) means.push_back(static_cast<long double>(StoredReal(v)));
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (size_t i = 0; i < means.size(); ++i) AppendFixed(line, means[i], 10, 1 + static_cast<int>(i % 5));
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(means.size()));
}
BENCHMARK(BM_AppendFixed);

// The same means as the means tables write them: lines of 8 fields, each a
// blank and the field, one number of decimals a line.
void BM_AppendFixedSeries(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  std::vector<double> means;
  for (long double v : values) means.push_back(StoredReal(v).Raw());
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (size_t i = 0; i + 8 <= means.size(); i += 8)
      AppendFixedSeries(line, means.data() + i, 8, 1, 10, 1 + static_cast<int>(i / 8 % 5));
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(means.size()));
}
BENCHMARK(BM_AppendFixedSeries);

// The 23-character floating field of the second results file.
void BM_AppendFloat(benchmark::State& state) {
  const std::vector<long double> values = SampleValues(4096);
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (long double v : values) AppendFloat(line, v);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_AppendFloat);

// --- probability kernels -------------------------------------------------

// BETAI as the F test calls it: P = I_x(df2 / 2, df1 / 2) with
// x = df2 / (df2 + df1 F). The cases are the F tests of the scenarios:
// a small experiment, the wide design (128 error df), and the tall design's
// between (2, 299994) and within (6, 1799964) tests, where a and b are far
// apart and the continued fraction works hardest.
struct FCase {
  double df1, df2, f;
};
constexpr FCase kFCases[] = {{2, 42, 3.1}, {1, 128, 0.8}, {2, 299994, 1.3}, {6, 1799964, 2.0}};

void BM_BETAI(benchmark::State& state) {
  const FCase c = kFCases[state.range(0)];
  const double x = c.df2 / (c.df2 + c.df1 * c.f);
  for (auto _ : state) benchmark::DoNotOptimize(zarnel::BETAI(c.df2 / 2, c.df1 / 2, x));
  state.SetLabel("df " + std::to_string(static_cast<long>(c.df1)) + ", " +
                 std::to_string(static_cast<long>(c.df2)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BETAI)->DenseRange(0, 3);

// F.Initialize as the tests of a large design call it: back and forth
// between the degrees of freedom of a source and its corrected ones. Arg 0:
// two pairs whose ranges the object remembers; arg 1: a new corrected pair
// on every call (the practical range is searched each time).
void BM_FInitialize(benchmark::State& state) {
  zarnel::F f;
  double eps = 0.5;
  for (auto _ : state) {
    f.Initialize(6, 1799964);
    if (state.range(0) == 1) eps = eps < 0.9 ? eps + 1e-7 : 0.5;
    f.Initialize(6 * eps, 1799964 * eps);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FInitialize)->Arg(0)->Arg(1);

// --- engine kernels ---------------------------------------------------------
//
// The engine's state for the designs of the scenarios, built the way the
// run builds it (the work-array set-up, the covariance matrices), with a
// few subjects accumulated so that the sums hold realistic values.
// Argument 0 is the tall design (within 3 x 4, between 2 x 3, 4 DVs),
// argument 1 the wide one (12 two-level factors, 6 within, 5 DVs).

struct EngineState {
  DesignModel m;
  EngineResults r;
  AnovaWork w;
  std::vector<double> scores;  // one subject's record, reading order
};

void BuildDesign(DesignModel& m, const std::vector<int>& within, const std::vector<int>& between, int nDV) {
  const int nFactors = static_cast<int>(within.size() + between.size());
  long long withinCells = 1, groups = 1;
  for (int l : within) withinCells *= l;
  for (int l : between) groups *= l;
  m.NGroups = static_cast<int>(groups);
  m.LinesPerSubject = static_cast<int>(withinCells);
  m.DVsPerLine = nDV;
  m.NFactors = nFactors;
  m.NWithin = static_cast<int>(within.size());
  IntArAlloc(m.FactorLevels, nFactors);
  Str80ArAlloc(m.FactorNames, nFactors);
  for (int i = 1; i <= nFactors; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    m.FactorLevels[i] = k < within.size() ? within[k] : between[k - within.size()];
    m.FactorNames[i] = std::string(1, static_cast<char>('A' + i - 1)) + "FAC        ";
  }
  m.NDV = nDV;
  Str80ArAlloc(m.DVNames, nDV);
  for (int d = 1; d <= nDV; ++d) m.DVNames[d] = "Y" + std::to_string(d) + "          ";
  m.FirstDV = 1;
  m.LastDV = nDV;
  SetDefaultLayout(m);
}

// A subject's record of scores around 500 from a fixed generator.
void NextRecord(std::vector<double>& scores, uint64_t& seed) {
  for (double& v : scores) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    v = 400.0 + static_cast<double>((seed >> 33) % 20000) / 100.0;
  }
}

std::unique_ptr<EngineState> MakeEngineState(int which, int subjectsPerGroup) {
  auto st = std::make_unique<EngineState>();
  if (which == 0)
    BuildDesign(st->m, {4, 3}, {3, 2}, 4);
  else
    BuildDesign(st->m, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, 5);
  DesignModel& m = st->m;
  EngineResults& r = st->r;
  AnovaWork& w = st->w;
  SetUpWorkArrays(m, r, w);
  SetUpEpsilonSums(m.FactorLevels, m.NWithin, m.NGroupCells, m.NDV, w.Epsilon);
  st->scores.resize(static_cast<size_t>(m.NWithinCells * m.NDV));
  uint64_t seed = 2024;
  for (long long s = 1; s <= subjectsPerGroup * m.NGroupCells; ++s) {
    const long long group = (s - 1) % m.NGroupCells + 1;
    NextRecord(st->scores, seed);
    for (size_t k = 0; k < st->scores.size(); ++k) w.SubjectBuffer[static_cast<long long>(k) + 1] = st->scores[k];
    if (group == 1) ++r.SubjectsInGroup1;
    AccumulateSubject(m, w, group, w.SubjectBuffer);
  }
  return st;
}

const char* DesignLabel(int64_t which) { return which == 0 ? "tall design" : "wide design"; }

// One subject added: its record is copied into the subject buffer first,
// which the figure includes.
void BM_AccumulateSubject(benchmark::State& state) {
  auto st = MakeEngineState(static_cast<int>(state.range(0)), 3);
  const DesignModel& m = st->m;
  AnovaWork& w = st->w;
  const long long n = static_cast<long long>(st->scores.size());
  long long group = 0;
  for (auto _ : state) {
    for (long long k = 1; k <= n; ++k) w.SubjectBuffer[k] = st->scores[static_cast<size_t>(k - 1)];
    group = group % m.NGroupCells + 1;
    AccumulateSubject(st->m, w, group, w.SubjectBuffer);
  }
  state.SetLabel(DesignLabel(state.range(0)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AccumulateSubject)->Arg(0)->Arg(1);

// The summary's two sums-of-squares steps over every DV: the effect sums of
// squares of every subset (ComputeSourceSS), then the error terms less the
// sources and error terms they contain (ComputeEffectSS). Both work in
// place on the engine's long double tables, so those are restored from a
// copy, untimed, before each iteration.
struct SSTables {
  std::vector<std::vector<long double>> cellSums, termSS;
  void Save(const DesignModel& m, AnovaWork& w) {
    cellSums.assign(static_cast<size_t>(m.NDV) + 1, {});
    termSS.assign(static_cast<size_t>(m.NDV) + 1, {});
    for (int d = 1; d <= m.NDV; ++d) {
      for (long long c = 0; c <= m.NCells; ++c) cellSums[static_cast<size_t>(d)].push_back(w.CellSums[d][c]);
      for (long long t = 0; t <= m.NTerms; ++t) termSS[static_cast<size_t>(d)].push_back(w.TermSS[d][t]);
    }
  }
  void Restore(const DesignModel& m, AnovaWork& w) const {
    for (int d = 1; d <= m.NDV; ++d) {
      for (long long c = 0; c <= m.NCells; ++c) w.CellSums[d][c] = cellSums[static_cast<size_t>(d)][static_cast<size_t>(c)];
      for (long long t = 0; t <= m.NTerms; ++t) w.TermSS[d][t] = termSS[static_cast<size_t>(d)][static_cast<size_t>(t)];
    }
  }
};

void BM_ComputeSourceSS(benchmark::State& state) {
  auto st = MakeEngineState(static_cast<int>(state.range(0)), 3);
  ComputeCellMeans(st->m, st->r, st->w);
  SSTables saved;
  saved.Save(st->m, st->w);
  for (auto _ : state) {
    state.PauseTiming();
    saved.Restore(st->m, st->w);
    state.ResumeTiming();
    ComputeSourceSS(st->m, st->r, st->w);
  }
  state.SetLabel(std::string(DesignLabel(state.range(0))) + ", all DVs");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeSourceSS)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ComputeEffectSS(benchmark::State& state) {
  auto st = MakeEngineState(static_cast<int>(state.range(0)), 3);
  ComputeCellMeans(st->m, st->r, st->w);
  ComputeSourceSS(st->m, st->r, st->w);
  SSTables saved;
  saved.Save(st->m, st->w);
  for (auto _ : state) {
    state.PauseTiming();
    saved.Restore(st->m, st->w);
    state.ResumeTiming();
    ComputeEffectSS(st->m, st->w);
  }
  state.SetLabel(std::string(DesignLabel(state.range(0))) + ", all DVs");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeEffectSS)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
