#include "analysis/driver/WorkArrays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/engine/Indexing.h"
#include "support/Stop.h"

namespace {

constexpr int kDefaultColumnWidth = 8;
constexpr int kDefaultMeansPerRow = 8;

// 2^bits, or a count beyond every allocator's limit when that does not fit.
long long PowerOfTwo(int bits) { return bits < 0 || bits > 40 ? (1LL << 40) : (1LL << bits); }

// The product of levels[from..to], kept from growing past what any table
// can hold (so that it never wraps).
long long LevelProduct(const IntArray& levels, int from, int to) {
  long long p = 1;
  for (int i = from; i <= to; ++i) {
    p *= levels[i];
    if (p > (1LL << 40) || p < -(1LL << 40)) p = 1LL << 40;
  }
  return p;
}

void Need(bool ok) {
  if (!ok) HaltNoMemory();
}

// The levels a dimension has after its translation record: its size
// without a record, the largest absolute code of a code list, element 2 of
// a pair list.
long long TranslatedSize(const DesignModel& m, int k) {
  const long long size = m.LayoutSizes[k];
  if (!m.WithinCodes.Valid() || k > m.WithinCodes.Count() || !m.WithinCodes[k].Valid()) return size;
  const IntArray& rec = m.WithinCodes[k];
  if (rec[1] == kCodeList) {
    long long largest = 0;
    const long long last = std::min<long long>(size + 1, rec.Count());
    for (long long j = 2; j <= last; ++j) largest = std::max<long long>(largest, std::llabs(rec[j]));
    return largest;
  }
  return rec.Count() >= 2 ? rec[2] : 0;
}

constexpr const char* kEveryLevelNeedsData = "; every level of the analysis needs data";

// The name of record dimension k for messages: "DV" for the DV dimension,
// else the dimension's name without its padding.
std::string DimensionLevel(const DesignModel& m, int k, long long level) {
  if (k == 1) return "DV " + std::to_string(level);
  std::string name = m.LayoutNames[k];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return "level " + std::to_string(level) + " of " + name;
}

// The first output level of the record of dimension k that nothing feeds,
// with the message; empty when all are fed.
std::string UnfedOutputLevel(const DesignModel& m, int k) {
  const IntArray& rec = m.WithinCodes[k];
  const long long size = m.LayoutSizes[k];
  if (rec[1] == kCodeList) {
    std::vector<bool> fed(static_cast<size_t>(TranslatedSize(m, k)) + 1, false);
    const long long last = std::min<long long>(size + 1, rec.Count());
    for (long long j = 2; j <= last; ++j) fed[static_cast<size_t>(std::llabs(rec[j]))] = true;
    for (size_t level = 1; level < fed.size(); ++level)
      if (!fed[level])
        return "ERROR: No translation code of the design file gives " +
               DimensionLevel(m, k, static_cast<long long>(level)) + kEveryLevelNeedsData +
               " (code 0 drops a level).";
    return {};
  }
  // A pair list: per output level its pair count, then the pairs.
  long long at = 3;
  for (long long level = 1; level <= rec[2] && at <= rec.Count(); ++level) {
    const long long pairs = rec[at++];
    bool fed = false;
    for (long long p = 0; p < pairs && at + 1 <= rec.Count(); ++p, at += 2) fed = fed || rec[at + 1] != 0;
    if (!fed)
      return "ERROR: No pair of the design file's pair list makes " + DimensionLevel(m, k, level) +
             kEveryLevelNeedsData + ".";
  }
  return {};
}

// The levels of the between factors of group g of the analysis (factor
// NWithin + 1 varying fastest), as "SEX 2, AGE 1".
std::string GroupLevels(const DesignModel& m, long long g) {
  std::string text;
  long long rest = g - 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) {
    std::string name = m.FactorNames[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!text.empty()) text += ", ";
    text += name + " " + std::to_string(rest % m.FactorLevels[i] + 1);
    rest /= m.FactorLevels[i];
  }
  return text;
}

// The first group of the analysis that no data-file group is translated to,
// with the message; empty when all are.
std::string UnfedGroup(const DesignModel& m) {
  const long long groups = LevelProduct(m.FactorLevels, m.NWithin + 1, m.NFactors);
  std::vector<bool> fed(static_cast<size_t>(groups) + 1, false);
  for (long long g = 1; g <= m.GroupMap.Count(); ++g)
    if (m.GroupMap[g] >= 1 && m.GroupMap[g] <= groups) fed[static_cast<size_t>(m.GroupMap[g])] = true;
  // A level of one between factor that no group reaches says most.
  long long stride = 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) {
    const long long levels = m.FactorLevels[i];
    for (long long level = 1; level <= levels; ++level) {
      bool reached = false;
      for (long long g = 1; g <= groups && !reached; ++g)
        reached = fed[static_cast<size_t>(g)] && (g - 1) / stride % levels + 1 == level;
      if (!reached) {
        std::string name = m.FactorNames[i];
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return "ERROR: No group of the data file is translated to level " + std::to_string(level) + " of " + name +
               kEveryLevelNeedsData + " (code 0 drops a group).";
      }
    }
    stride *= levels;
  }
  for (long long g = 1; g <= groups; ++g)
    if (!fed[static_cast<size_t>(g)])
      return "ERROR: No group of the data file is translated to group " + std::to_string(g) + " of the analysis (" +
             GroupLevels(m, g) + ")" + kEveryLevelNeedsData + " (code 0 drops a group).";
  return {};
}

}  // namespace

std::string CheckEveryLevelFed(const DesignModel& m) {
  if (m.WithinCodesOn) {
    for (int k = 1; k <= m.LayoutDims; ++k) {
      if (!m.WithinCodes.Valid() || k > m.WithinCodes.Count() || !m.WithinCodes[k].Valid()) continue;
      if (std::string unfed = UnfedOutputLevel(m, k); !unfed.empty()) return unfed;
    }
  }
  if (m.GroupCodesOn) return UnfedGroup(m);
  return {};
}

void InitRun(DesignModel& m, DisplayTables& display, EngineResults& r) {
  m.ByGroupOn = false;
  Need(IntArAlloc(display.DVColumnWidth, kMaxDV));
  Need(IntArAlloc(display.DVDecimals, kMaxDV));
  Need(IntArAlloc(display.MeansPerRow, kMaxDV));
  for (int d = 1; d <= kMaxDV; ++d) {
    display.DVColumnWidth[d] = kDefaultColumnWidth;
    display.MeansPerRow[d] = kDefaultMeansPerRow;
  }
  m.FirstDV = 1;
  m.LastDV = 1;
  r.SubjectsInGroup1 = 0;
}

void SetUpWorkArrays(DesignModel& m, EngineResults& r, AnovaWork& work) {
  m.NWithinCells = LevelProduct(m.FactorLevels, 1, m.NWithin);
  m.NCells = LevelProduct(m.FactorLevels, 1, m.NFactors);
  m.NGroupCells = LevelProduct(m.FactorLevels, m.NWithin + 1, m.NFactors);
  m.NWithinSources = PowerOfTwo(m.NWithin);
  m.NSources = PowerOfTwo(m.NFactors);
  m.NTerms = m.NSources + m.NWithinSources;
  for (int d = 1; d <= m.NDV; ++d) {
    Need(RealArAlloc(r.CellMeans[d], m.NCells));
    r.CellMeans[d].Fill(StoredReal());
  }
  Need(RealArAlloc(r.PrintThresholds, m.NSources));
  for (int d = 1; d <= m.NDV; ++d) {
    Need(RealArAlloc(r.TermMS[d], m.NTerms));
    r.TermMS[d].Fill(StoredReal());
    Need(RealArAlloc(r.SourceP[d], m.NSources));
    Need(RealArAlloc(r.SourceGGP[d], m.NSources));
    Need(RealArAlloc(r.SourceEpsilon[d], m.NSources));
  }
  Need(IntArAlloc(r.ErrorTermOf, m.NSources));

  // The engine's running sums (zeros) and the scratch of its summary (the
  // per-subject scratch is sized by the first subject, once the design is
  // known to fit the data).
  work.ShiftSet = false;
  for (int d = 1; d <= m.NDV; ++d) {
    Need(LongArAlloc(work.CellSums[d], m.NCells));
    Need(LongArAlloc(work.TermSS[d], m.NTerms));
    Need(LongArAlloc(work.CellDevs[d], m.NCells));
    Need(LongArAlloc(work.SubjectRef[d], m.NGroupCells));
    Need(LongArAlloc(work.SubjectSum[d], m.NGroupCells));
    Need(LongArAlloc(work.SubjectSquares[d], m.NGroupCells));
  }
  Need(LongArAlloc(work.SubjectsAdded, m.NGroupCells));
  Need(LongArAlloc(work.GroupTotals, m.NGroupCells));
  if (m.WithinCodesOn) {
    // Room for every intermediate array of the reshaping: a pair list may
    // make a dimension larger than it is in the data.
    long long b = 1;
    for (int k = 1; k <= m.LayoutDims; ++k) {
      long long size = m.LayoutSizes[k];
      if (m.WithinCodes.Valid() && k <= m.WithinCodes.Count() && m.WithinCodes[k].Valid() &&
          m.WithinCodes[k][1] == kPairList)
        size = std::max(size, TranslatedSize(m, k));
      b *= size;
      if (b > (1LL << 40)) b = 1LL << 40;
    }
    Need(RealArAlloc(work.ReshapeBuffer, b));
    Need(RealArAlloc(work.SubjectBuffer, b));
  } else {
    Need(RealArAlloc(work.SubjectBuffer, static_cast<long long>(m.LinesPerSubject) * m.DVsPerLine));
  }
}

std::string CheckDesignAgainstData(const DesignModel& m) {
  const long long valuesRead = static_cast<long long>(m.LinesPerSubject) * m.DVsPerLine;
  if (m.WithinCodesOn) {
    // The record must be exactly the layout: a record is never read past
    // the end of the subject buffer, nor the layout past the record.
    const long long layout = LevelProduct(m.LayoutSizes, 1, m.LayoutDims);
    if (layout != valuesRead)
      return "size of the data layout: " + std::to_string(layout) + " <> " + std::to_string(valuesRead);
  }

  const long long expectedGroups = LevelProduct(m.FactorLevels, m.NWithin + 1, m.NFactors);
  long long presentGroups = m.NGroups;
  if (m.GroupCodesOn) {
    if (m.GroupMap.Count() != m.NGroups) return "number of groups";
    presentGroups = 0;
    for (long long g = 1; g <= m.NGroups; ++g) presentGroups = std::max<long long>(presentGroups, m.GroupMap[g]);
  }
  if (presentGroups != expectedGroups) return "number of groups";

  long long present = valuesRead;
  if (m.WithinCodesOn) {
    present = 1;
    for (int k = 1; k <= m.LayoutDims; ++k) {
      present *= TranslatedSize(m, k);
      if (present > (1LL << 40)) present = 1LL << 40;
    }
  }
  const long long expected = static_cast<long long>(m.NDV) * LevelProduct(m.FactorLevels, 1, m.NWithin);
  if (expected != present)
    return "number of data values per subject: " + std::to_string(expected) + " <> " + std::to_string(present);
  return {};
}

void ComputeDVDecimals(const DesignModel& m, const EngineResults& r, DisplayTables& display) {
  IntArray which;
  Need(IntArAlloc(which, m.NFactors));
  which.Fill(0);
  for (int d = 1; d <= m.NDV; ++d) {
    const long double x = std::fabs(MarginalMean(m.NFactors, which, m.FactorLevels, r.CellMeans[d]));
    int decimals;
    if (x < 0.0001L)
      decimals = 7;
    else if (x < 0.001L)
      decimals = 6;
    else if (x < 0.01L)
      decimals = 5;
    else if (x < 0.1L)
      decimals = 4;
    else if (x < 1)
      decimals = 3;
    else if (x < 10)
      decimals = 2;
    else if (x < 100)
      decimals = 1;
    else
      decimals = 0;
    display.DVDecimals[d] = decimals;
  }
}
