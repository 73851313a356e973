// summarize: times the engine's summary on the widest design the issue
// names: 12 two-level factors (6 within, 6 between), 50 DVs, 4,096 cells
// and 4,096 sources. The subjects (2 per group, 128 in all, scores from a
// fixed integer generator) are accumulated in-process before each timed
// run; the time is that of Summarize alone: cell means, covariance
// matrices, the sums of squares of every source (4,096 subsets of 4,096
// cells per DV), inclusion-exclusion, degrees of freedom, mean squares and
// 204,800 F tests.
//
//   summarize [REPEATS]      prints every run and the medians, in seconds
//
// Both the elapsed time and the processor time of the process are shown:
// on a busy machine the second is the fairer figure. The console lines of
// the summary (negative sums of squares: with two subjects per group many
// error terms are near 0 and rounding makes some of them negative) go to a
// string, not to the terminal.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/driver/WorkArrays.h"
#include "analysis/engine/Accumulate.h"
#include "analysis/engine/RunAnova.h"
#include "support/Console.h"
#include "support/Stop.h"

namespace {

constexpr int kFactors = 12;
constexpr int kWithin = 6;
constexpr int kDV = 50;
constexpr int kPerGroup = 2;

DesignModel WideDesign() {
  DesignModel m;
  const long long cellsPerSubject = 1LL << kWithin;
  m.NGroups = 1 << (kFactors - kWithin);
  m.LinesPerSubject = static_cast<int>(cellsPerSubject);
  m.DVsPerLine = kDV;
  m.NFactors = kFactors;
  m.NWithin = kWithin;
  IntArAlloc(m.FactorLevels, kFactors);
  Str80ArAlloc(m.FactorNames, kFactors);
  for (int i = 1; i <= kFactors; ++i) {
    m.FactorLevels[i] = 2;
    m.FactorNames[i] = "F" + std::to_string(i) + std::string(10, ' ');
  }
  m.NDV = kDV;
  Str80ArAlloc(m.DVNames, kDV);
  for (int d = 1; d <= kDV; ++d) m.DVNames[d] = "DV" + std::to_string(d) + std::string(9, ' ');
  m.FirstDV = 1;
  m.LastDV = kDV;
  SetDefaultLayout(m);
  return m;
}

// A fixed 64-bit linear congruential generator: the same scores everywhere.
uint64_t state = 12345;
double NextScore() {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>((state >> 33) % 100000) / 100.0;
}

struct Times {
  double elapsed, cpu;
};

Times OneRun(const DesignModel& m) {
  EngineResults r;
  AnovaWork w;
  SetUpWorkArrays(const_cast<DesignModel&>(m), r, w);
  SetUpEpsilonSums(m.FactorLevels, m.NWithin, m.NGroupCells, m.NDV, w.Epsilon);
  const long long values = m.NWithinCells * m.NDV;
  for (long long s = 1; s <= kPerGroup * m.NGroupCells; ++s) {
    const long long group = (s - 1) % m.NGroupCells + 1;
    for (long long k = 1; k <= values; ++k) w.SubjectBuffer[k] = NextScore();
    if (group == 1) ++r.SubjectsInGroup1;
    AccumulateSubject(m, w, group, w.SubjectBuffer);
  }
  std::string out, err;
  Con().CaptureTo(&out, &err);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  Summarize(m, r, w);
  const std::clock_t cpuStop = std::clock();
  const auto stop = std::chrono::steady_clock::now();
  Con().CaptureTo(nullptr, nullptr);
  return {std::chrono::duration<double>(stop - start).count(),
          static_cast<double>(cpuStop - cpuStart) / CLOCKS_PER_SEC};
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    DesignModel m = WideDesign();
    std::vector<double> elapsed, cpu;
    for (int i = 0; i < repeats; ++i) {
      const Times t = OneRun(m);
      elapsed.push_back(t.elapsed);
      cpu.push_back(t.cpu);
      std::printf("run %d: %.3f s elapsed, %.3f s processor\n", i + 1, t.elapsed, t.cpu);
    }
    std::sort(elapsed.begin(), elapsed.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("summarize, 12 two-level factors (6 within, 6 between), 50 DVs: median %.3f s elapsed, %.3f s processor\n",
                elapsed[elapsed.size() / 2], cpu[cpu.size() / 2]);
  } catch (const RunStop& stop) {
    return stop.code;
  }
  return 0;
}
