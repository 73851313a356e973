#include "analysis/design/DesignShort.h"

#include <array>
#include <cstdlib>
#include <string>

#include "analysis/design/DesignText.h"
#include "support/Console.h"
#include "support/Stop.h"

namespace {

// A flag line: only its first character counts, exactly as written. A line
// that starts with the flag in lower case, or with blanks and then the flag,
// was surely meant to set it: it stays unset, with a warning.
bool FlagIs(TextReader& f, char flag) {
  const long lineNumber = f.Line();
  std::string line = f.ReadLine();
  if (!line.empty() && line[0] == flag) return true;
  const size_t first = line.find_first_not_of(' ');
  const char lower = static_cast<char>(flag - 'A' + 'a');
  if ((!line.empty() && line[0] == lower) || (first != 0 && first != std::string::npos && line[first] == flag))
    Con().WriteLn("WARNING: line " + std::to_string(lineNumber) + " of the design file " + f.Name() + " reads \"" +
                  line + "\": only an upper-case " + flag + " in its first column sets this flag, so it is not set.");
  return false;
}

// Whatever follows the last part is not read; lines there that hold text
// were meant to say something.
void WarnOfLinesAfterTheLastPart(TextReader& f) {
  long count = 0, first = 0;
  while (!f.Eof()) {
    const long lineNumber = f.Line();
    if (f.ReadLine().find_first_not_of(' ') == std::string::npos) continue;
    if (count++ == 0) first = lineNumber;
  }
  if (count > 0)
    Con().WriteLn("WARNING: the design file " + f.Name() + " has " + std::to_string(count) +
                  " non-empty line(s) after its last part, from line " + std::to_string(first) +
                  " on; they are not read.");
}

// A factor or dimension name: the first 12 characters of the line, padded
// with blanks to exactly 12.
std::string ShortName(TextReader& f) {
  std::string line = f.ReadLine();
  if (line.size() > static_cast<size_t>(kFactorNameWidth)) line.resize(kFactorNameWidth);
  return PadRight(line, kFactorNameWidth);
}

void ReadCodes(TextReader& f, IntArray& codes, int n) {
  if (!IntArAlloc(codes, n)) HaltNoMemory();
  for (int i = 1; i <= n; ++i) codes[i] = ReadIntegerLine(f);
}

void CheckLayoutSize(int k, int size) {
  if (size < 1)
    DesignError("ERROR: Size of layout dimension " + std::to_string(k) + " must be at least 1 (found " +
                std::to_string(size) + ").");
}

[[noreturn]] void RecordTooLong() { DesignError("ERROR: translation record longer than 300 values."); }

// A kind-1 record for a dimension of `size` levels: 1, then one code per
// level, each addressing a level of at most `size`.
void ReadCodeList(TextReader& f, IntArray& rec, int size) {
  if (!IntArAlloc(rec, static_cast<long long>(size) + 1)) HaltNoMemory();
  rec[1] = kCodeList;
  for (int i = 1; i <= size; ++i) {
    int code = ReadIntegerLine(f);
    if (std::abs(code) > size) TranslationCodeOutOfRange(code, size);
    rec[i + 1] = code;
  }
}

// A kind-2 record for a dimension of `size` levels: 2, the number c of
// levels after translation, then per level its pair count n and n pairs
// (input level, coefficient). Collected whole, then stored once.
void ReadPairList(TextReader& f, IntArray& rec, int size) {
  std::array<int, kMaxPairRecord + 1> buf{};
  int used = 0;
  auto put = [&](int v) {
    if (used == kMaxPairRecord) RecordTooLong();
    buf[static_cast<size_t>(++used)] = v;
  };
  put(kPairList);
  int levels = ReadIntegerLine(f);
  if (levels < 1)
    DesignError("ERROR: Number of levels of a pair list must be at least 1 (found " + std::to_string(levels) + ").");
  if (levels > kMaxPairRecord) RecordTooLong();
  put(levels);
  for (int l = 1; l <= levels; ++l) {
    int pairs = ReadIntegerLine(f);
    if (pairs < 0)
      DesignError("ERROR: Number of pairs of level " + std::to_string(l) + " must be at least 0 (found " +
                  std::to_string(pairs) + ").");
    put(pairs);
    for (int i = 1; i <= pairs; ++i) {
      int input = ReadIntegerLine(f);
      int coefficient = ReadIntegerLine(f);
      if (input < 1 || input > size) TranslationCodeOutOfRange(input, size);
      put(input);
      put(coefficient);
    }
  }
  if (!IntArAlloc(rec, used)) HaltNoMemory();
  for (int i = 1; i <= used; ++i) rec[i] = buf[static_cast<size_t>(i)];
}

// The layout block that follows a "Y" on the layout flag line.
void ReadLayout(TextReader& f, DesignModel& m) {
  if (FlagIs(f, 'Y')) {
    // The default layout, its within sizes given anew, last dimension first.
    if (m.NWithin > kMaxLayoutDims - 1)
      DesignError("ERROR: Number of within dimensions of the data must lie between 0 and 49 (found " +
                  std::to_string(m.NWithin) + ").");
    SetDefaultLayout(m);
    for (int k = m.LayoutDims; k >= 2; --k) {
      m.LayoutSizes[k] = ReadIntegerLine(f);
      CheckLayoutSize(k, m.LayoutSizes[k]);
    }
  } else {
    int n = ReadIntegerLine(f);
    if (n < 0 || n > kMaxLayoutDims - 1)
      DesignError("ERROR: Number of within dimensions of the data must lie between 0 and 49 (found " +
                  std::to_string(n) + ").");
    m.LayoutDims = n + 1;
    if (!IntArAlloc(m.LayoutSizes, m.LayoutDims)) HaltNoMemory();
    if (!Str80ArAlloc(m.LayoutNames, m.LayoutDims)) HaltNoMemory();
    for (int k = m.LayoutDims; k >= 2; --k) m.LayoutNames[k] = ShortName(f);
    for (int k = m.LayoutDims; k >= 2; --k) {
      m.LayoutSizes[k] = ReadIntegerLine(f);
      CheckLayoutSize(k, m.LayoutSizes[k]);
    }
    m.LayoutSizes[1] = m.DVsPerLine;
    m.LayoutNames[1] = PadRight("DV", kFactorNameWidth);
  }
  // One translation record (or none) per dimension, the DV dimension first.
  for (int k = 1; k <= m.LayoutDims; ++k) {
    std::string flag = f.ReadLine();
    char c = flag.empty() ? '\0' : flag[0];
    if (c == 'N') continue;
    if (c == '2')
      ReadPairList(f, m.WithinCodes[k], m.LayoutSizes[k]);
    else
      ReadCodeList(f, m.WithinCodes[k], m.LayoutSizes[k]);
  }
}

}  // namespace

void ReadDesignShort(TextReader& f, DesignModel& m) {
  m.ByGroupOn = m.GroupCodesOn = m.WithinCodesOn = m.TransformOn = m.PostTransformOn = false;
  m.ByGroup = 0;
  if (!PtrArAlloc(m.WithinCodes, kMaxLayoutDims)) HaltNoMemory();

  // 1. - 5. Title, two unused flags, the grouping flag, four ignored lines.
  f.SkipLine();
  f.ReadLine();
  f.ReadLine();
  m.ByGroupOn = FlagIs(f, 'T');
  for (int i = 0; i < 4; ++i) f.ReadLine();
  // 6. The block size.
  if (m.ByGroupOn) {
    m.ByGroup = ReadIntegerLine(f);
    if (m.ByGroup < 1) DesignError("ERROR: ByGroup must be at least 1 (found " + std::to_string(m.ByGroup) + ").");
  }
  // 7. - 8. The DVs.
  m.NDV = ReadIntegerLine(f);
  if (m.NDV < 1 || m.NDV > kMaxDV) DesignError("ERROR: Number of DVs must lie between 1 and 50.");
  m.FirstDV = 1;
  m.LastDV = m.NDV;
  if (!Str80ArAlloc(m.DVNames, m.NDV)) HaltNoMemory();
  for (int d = 1; d <= m.NDV; ++d) m.DVNames[d] = Str80(f.ReadLine());
  // 9. - 12. The factors, factor NFactors first.
  m.NFactors = ReadIntegerLine(f);
  if (m.NFactors < 0)
    DesignError("ERROR: Number of factors must be at least 0 (found " + std::to_string(m.NFactors) + ").");
  m.NWithin = ReadIntegerLine(f);
  if (m.NWithin < 0 || m.NWithin > m.NFactors)
    DesignError("ERROR: Number of within factors must lie between 0 and " + std::to_string(m.NFactors) +
                " (found " + std::to_string(m.NWithin) + ").");
  if (!Str80ArAlloc(m.FactorNames, m.NFactors)) HaltNoMemory();
  if (!IntArAlloc(m.FactorLevels, m.NFactors)) HaltNoMemory();
  for (int i = m.NFactors; i >= 1; --i) m.FactorNames[i] = ShortName(f);
  for (int i = m.NFactors; i >= 1; --i) {
    m.FactorLevels[i] = ReadIntegerLine(f);
    // A one-level factor would make a source without degrees of freedom.
    if (m.FactorLevels[i] < 2)
      DesignError("ERROR: Factor " + TrimRight(m.FactorNames[i]) + " must have at least 2 levels.");
  }
  m.NGroupCells = 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) m.NGroupCells = CountProduct(m.NGroupCells, m.FactorLevels[i]);
  // 13. Transformations of the data positions.
  if (FlagIs(f, 'Y')) {
    m.TransformOn = true;
    ReadCodes(f, m.DVTransform, m.DVsPerLine);
  }
  // 14. The group map.
  if (FlagIs(f, 'Y')) {
    m.GroupCodesOn = true;
    ReadCodes(f, m.GroupMap, m.NGroups);
  }
  // 15. The layout.
  if (FlagIs(f, 'Y')) {
    m.WithinCodesOn = true;
    ReadLayout(f, m);
  } else {
    SetDefaultLayout(m);
  }
  // 16. Transformations of the translated DVs.
  if (FlagIs(f, 'Y') && m.WithinCodesOn) {
    m.PostTransformOn = true;
    ReadCodes(f, m.DVPostTransform, m.NDV);
  }
  WarnOfLinesAfterTheLastPart(f);
}
