// kernels: micro-benchmarks of the inner loops of the analysis program.
//
// Every benchmark reports items per second, an item being one number
// rounded, added, converted or read, so the figures compare directly with
// each other and with the floor program (std::from_chars).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "probability/SpecialFunctions.h"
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

// --- engine kernels ---------------------------------------------------------
// Places for the engine's kernels, added once the engine is built:
//   AccumulateSubject  (one subject's record added to the cell sums and the
//                       cross-products),
//   ComputeEffectSS    (the sum of squares of one source over the cells).

}  // namespace

BENCHMARK_MAIN();
