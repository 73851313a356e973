#include "analysis/design/DesignFull.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "analysis/design/DesignText.h"
#include "support/Console.h"
#include "support/Stop.h"

namespace {

// A line keeps at most 255 characters, so it holds at most 128 fields.
constexpr long long kMaxFieldsOnLine = 128;

// A factor line cut at its blanks: the name before the first blank, the
// level field up to the next blank, and the rest after that blank (when the
// line goes on).
struct FactorLine {
  std::string name;
  std::string levelField;
  bool hasRest = false;
  std::string rest;
};

FactorLine SplitFactorLine(const std::string& line) {
  FactorLine fl;
  size_t b1 = line.find(' ');
  if (b1 == std::string::npos) {
    fl.name = line;
    return fl;
  }
  fl.name = line.substr(0, b1);
  size_t b2 = line.find(' ', b1 + 1);
  if (b2 == std::string::npos) {
    fl.levelField = line.substr(b1 + 1);
    return fl;
  }
  fl.levelField = line.substr(b1 + 1, b2 - b1 - 1);
  fl.hasRest = true;
  fl.rest = line.substr(b2 + 1);
  return fl;
}

// The messages of one kind of factor line.
struct FactorMessages {
  const char* badLevels;
  const char* tooFewLevels;
  const char* wrongCodeCount;
  const char* badCode;
  bool codesIndexDimension;  // codes address levels of a record dimension
};

const FactorMessages kBetweenMessages{
    "ERROR: In str to num on levels for between factor - ",
    "ERROR: Number of levels must be at least 1 for between factor - ",
    "ERROR: Wrong number of group translation codes for factor - ",
    "ERROR: In str to num on group translation codes for factor - ", false};

const FactorMessages kWithinMessages{
    "ERROR: In str to num on levels for within factor - ",
    "ERROR: Number of levels must be at least 1 for within factor - ",
    "ERROR: Wrong number of Within Ss translation codes for factor - ",
    "ERROR: In str to num on Within Ss translation codes for factor - ", true};

void AllocParts(Str80Array& parts, long long expected) {
  if (!Str80ArAlloc(parts, std::clamp(expected, 0LL, kMaxFieldsOnLine))) HaltNoMemory();
}

// Converts `n` parts into codes[1..n]; false at the first that fails.
bool ConvertCodes(const Str80Array& parts, int n, IntArray& codes) {
  if (!IntArAlloc(codes, n)) HaltNoMemory();
  for (int i = 1; i <= n; ++i)
    if (!StrToInt(parts[i], codes[i])) return false;
  return true;
}

// Stops when a code addresses a level outside a dimension of `size` levels.
void CheckCodeRange(const IntArray& codes, int n, int size) {
  for (int i = 1; i <= n; ++i)
    if (std::abs(codes[i]) > size) TranslationCodeOutOfRange(codes[i], size);
}

// Reads one factor line of the data's description (name, level field,
// optional codes).
void ReadDataFactor(TextReader& f, DataFactor& out, const FactorMessages& msg) {
  FactorLine fl = SplitFactorLine(f.ReadLine());
  out.Name = Str80(fl.name);
  if (!StrToInt(fl.levelField, out.Levels)) DesignError(msg.badLevels + fl.name);
  if (out.Levels < 1) DesignError(msg.tooFewLevels + fl.name);
  out.HasCodes = false;
  // Codes need a blank in the rest: a single code alone is not taken as codes.
  if (!fl.hasRest || fl.rest.find(' ') == std::string::npos) return;
  Str80Array parts;
  AllocParts(parts, out.Levels);
  int n = SplitBy(fl.rest, parts, ' ');
  if (n != out.Levels) DesignError(msg.wrongCodeCount + fl.name);
  if (!ConvertCodes(parts, n, out.Codes)) DesignError(msg.badCode + fl.name);
  if (msg.codesIndexDimension) CheckCodeRange(out.Codes, n, out.Levels);
  out.HasCodes = true;
}

// Reads one factor line of the ANOVA definition (name and level field; the
// rest of the line is ignored).
void ReadDefinedFactor(TextReader& f, DataFactor& out, const char* badLevels, const char* tooFewLevels) {
  FactorLine fl = SplitFactorLine(f.ReadLine());
  out.Name = Str80(fl.name);
  if (!StrToInt(fl.levelField, out.Levels)) DesignError(badLevels + fl.name);
  if (out.Levels < 1) DesignError(tooFewLevels + fl.name);
}

void CheckFactorCount(int n, const char* what, int most) {
  if (n < 0 || n > most)
    DesignError(std::string("ERROR: Number of ") + what + " must lie between 0 and " + std::to_string(most) +
                " (found " + std::to_string(n) + ").");
}

void AllocFactorTable(DynArray<DataFactor>& t, long long n) {
  if (!PtrArAlloc(t, std::max(n, 0LL))) HaltNoMemory();
}

// A kind-1 translation record: 1, then the code of each level.
void CodeListRecord(IntArray& rec, const IntArray& codes, int size) {
  if (!IntArAlloc(rec, static_cast<long long>(size) + 1)) HaltNoMemory();
  rec[1] = kCodeList;
  for (int i = 1; i <= size; ++i) rec[i + 1] = codes[i];
}

// The separator line that ends the DV lines, as the design files write it.
constexpr std::string_view kSeparator = "-";

[[noreturn]] void DVLineCountError(long dvLines, int valuesPerLine) {
  DesignError("ERROR: The design file has " + std::to_string(dvLines) +
              " DV line(s) before its separator line \"-\", but the data file has " + std::to_string(valuesPerLine) +
              " value(s) per line; give one DV line per value.");
}

// The grouping line: the integer after its first ":", blanks before it
// skipped, is ByGroup. A line without ":" leaves ByGroup at 0 unless it holds
// an integer field, which was surely meant as ByGroup.
void ReadGroupingLine(const std::string& line, DesignModel& m) {
  size_t colon = line.find(':');
  if (colon == std::string::npos) {
    Str80Array words;
    AllocParts(words, kMaxFieldsOnLine);
    const int n = std::min<long long>(SplitBy(line, words, ' '), words.Count());
    for (int i = 1; i <= n; ++i) {
      int value;
      if (!words[i].empty() && StrToInt(words[i], value))
        DesignError("ERROR: The grouping line \"" + line + "\" holds a number but no \":\"; write it as \"ByGroup: " +
                    words[i] + "\".");
    }
    return;
  }
  if (!StrToInt(std::string_view(line).substr(colon + 1), m.ByGroup)) DesignError("ERROR: In str to num for ByGroup.");
  m.ByGroupOn = m.ByGroup > 0;
}

// The first count line of the ANOVA definition (NBdef), which starts at
// line `definitionLine`, just after the separator line. When it is no
// number, the design file may have more DV lines than the data has values
// per line, and the line read as the separator was a DV line: when a "-"
// line follows, the count of DV lines before it is given; otherwise the
// run-time error for the number says what may be wrong.
int ReadDefinitionCount(TextReader& f, int valuesPerLine, long firstDVLine, long definitionLine) {
  f.SeekEof();
  const long line = f.Line();
  // The count is not on the first line after the separator: that line is
  // empty (or blank) and yet starts the definition.
  if (line > definitionLine)
    Con().WriteLn("WARNING: line " + std::to_string(definitionLine) + " of the design file " + f.Name() +
                  ", after the separator line, is empty: it starts an ANOVA definition, whose counts are read "
                  "from the lines after it (0 at the end of the file).");
  std::string word(f.ReadWord());
  int value = 0;
  if (word.empty() || ParseInt16(word, value)) {
    f.SkipLine();
    return value;
  }
  std::string text = word + f.ReadLine();
  for (long at = line;; ++at) {
    if (text == kSeparator) DVLineCountError(at - firstDVLine, valuesPerLine);
    if (f.Eof()) break;
    text = f.ReadLine();
  }
  if (word.size() > 40) word = word.substr(0, 40) + "...";
  RuntimeError(kInvalidNumber, f.Name() + " line " + std::to_string(line) + ": invalid number \"" + word +
                                   "\"; the design file may have more DV lines than the data file has values per line (" +
                                   std::to_string(valuesPerLine) + ")");
}

}  // namespace

int AnalysisLevels(const DataFactor& f) {
  if (!f.HasCodes) return f.Levels;
  int most = f.Codes[1];
  for (int i = 2; i <= f.Levels; ++i) most = std::max(most, static_cast<int>(f.Codes[i]));
  return most;
}

int SplitBy(std::string_view text, Str80Array& parts, char sep) {
  if (text.empty()) return 0;
  int n = 0;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    std::string_view part = text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    ++n;
    if (n <= parts.Count()) parts[n] = Str80(std::string(part));
    if (p == std::string_view::npos) break;
    start = p + 1;
    if (start == text.size()) break;  // a separator at the very end
  }
  return n;
}

int TransformCodeOf(std::string_view text) {
  for (int code = 0; code <= 9; ++code)
    if (text.starts_with(kTransformationNames[static_cast<size_t>(code)])) return code;
  int constant;
  if (StrToInt(text, constant)) return constant;
  Con().WriteLn("WARNING: Unkown transformation name - NO transformation assumed.");
  Con().WriteLn("DSTR IS: " + std::string(text));
  return kTransNone;
}

void BuildGroupMap(DesignModel& m, const DynArray<DataFactor>& between, int nb) {
  long long p = 1;
  for (int b = 1; b <= nb; ++b) p = CountProduct(p, between[b].Levels);
  if (!IntArAlloc(m.GroupMap, p)) HaltNoMemory();
  // weight[b]: the product of the largest codes of the factors after b.
  std::vector<long long> weight(static_cast<size_t>(nb) + 2, 1);
  for (int b = nb - 1; b >= 1; --b)
    weight[static_cast<size_t>(b)] =
        CountProduct(weight[static_cast<size_t>(b) + 1], AnalysisLevels(between[b + 1]));
  for (long long g = 1; g <= p; ++g) {
    long long rest = g - 1;  // the last factor varies fastest
    long long value = 1;
    bool dropped = false;
    for (int b = nb; b >= 1; --b) {
      const DataFactor& f = between[b];
      int level = static_cast<int>(rest % f.Levels) + 1;
      rest /= f.Levels;
      int code = f.HasCodes ? static_cast<int>(f.Codes[level]) : level;
      if (code <= 0) {
        dropped = true;
        break;
      }
      value = std::min(value + CountProduct(code - 1, weight[static_cast<size_t>(b)]), kCountCeiling);
    }
    m.GroupMap[g] = dropped ? 0 : static_cast<int32_t>(std::min<long long>(value, INT32_MAX));
  }
}

long long CountDataFactors(TextReader& f) {
  f.SkipLine();
  int nb = ReadIntegerLine(f);
  if (nb < 0) return 0;  // the reading pass reports the count
  for (int i = 0; i < nb; ++i) f.SkipLine();
  f.SkipLine();
  int nw = f.ReadInt();
  return static_cast<long long>(std::max(nb, 0)) + std::max(nw, 0);
}

void ReadDesignFull(TextReader& f, DesignModel& m, long long factorTable) {
  // 1. Flags.
  m.ByGroupOn = m.GroupCodesOn = m.WithinCodesOn = m.TransformOn = m.PostTransformOn = false;
  m.ByGroup = 0;
  DynArray<DataFactor> data;  // between factors 1..nb, then within factors
  AllocFactorTable(data, factorTable);

  // 2. - 3. The between factors of the data.
  f.SkipLine();
  int nb = ReadIntegerLine(f);
  if (nb < 0) DesignError("ERROR: Number of between factors must be at least 0 (found " + std::to_string(nb) + ").");
  if (nb > data.Count()) DesignError("ERROR: The design file changed while it was read.");
  for (int b = 1; b <= nb; ++b) {
    ReadDataFactor(f, data[b], kBetweenMessages);
    if (data[b].HasCodes) m.GroupCodesOn = true;
  }
  // 4. The group translation.
  if (m.GroupCodesOn) BuildGroupMap(m, data, nb);

  // 5. The grouping line.
  ReadGroupingLine(f.ReadLine(), m);

  // 6. The within factors of the data: data[nb + 1 .. nb + nw].
  int nw = ReadIntegerLine(f);
  CheckFactorCount(nw, "within factors", kMaxLayoutDims - 1);
  if (nb + nw > data.Count()) DesignError("ERROR: The design file changed while it was read.");
  for (int w = 1; w <= nw; ++w) {
    ReadDataFactor(f, data[nb + w], kWithinMessages);
    if (data[nb + w].HasCodes) m.WithinCodesOn = true;
  }

  // 7. The DV line and its translation codes.
  std::string dvLine = f.ReadLine();
  size_t blank = dvLine.find(' ');
  bool dvCodesOn = blank != std::string::npos && blank + 1 < dvLine.size();
  IntArray dvCodes;
  if (dvCodesOn) {
    m.WithinCodesOn = true;
    Str80Array parts;
    AllocParts(parts, m.DVsPerLine);
    int n = SplitBy(std::string_view(dvLine).substr(blank + 1), parts, ' ');
    if (n != m.DVsPerLine) DesignError("ERROR: Wrong number of DV translation codes.");
    if (!ConvertCodes(parts, n, dvCodes)) DesignError("ERROR: In str to num on DV translation codes.");
    CheckCodeRange(dvCodes, n, m.DVsPerLine);
    m.NDV = 0;
    for (int j = 1; j <= n; ++j) m.NDV = std::max(m.NDV, static_cast<int>(dvCodes[j]));
  } else {
    m.NDV = m.DVsPerLine;
  }
  if (m.NDV < 1 || m.NDV > kMaxDV) DesignError("ERROR: Number of DVs must lie between 1 and 50.");
  if (!Str80ArAlloc(m.DVNames, m.NDV)) HaltNoMemory();

  // 8. - 9. One line per data position: the DV's name and its transformation.
  // A transformation belongs to the values of the position whose line names
  // it, so the table is indexed by position.
  IntArray transform;
  if (!IntArAlloc(transform, m.DVsPerLine)) HaltNoMemory();
  const long firstDVLine = f.Line();
  for (int j = 1; j <= m.DVsPerLine; ++j) {
    // A file cut among these lines would leave DVs unnamed and their
    // transformations silently undone.
    if (f.Eof()) DesignError("ERROR: The design file ends among its DV lines.");
    std::string line = f.ReadLine();
    // The separator among the DV lines: the data has more values per line
    // than the design names DVs.
    if (line == kSeparator) DVLineCountError(j - 1, m.DVsPerLine);
    size_t sp = line.find(' ');
    int c = dvCodesOn ? static_cast<int>(dvCodes[j]) : j;
    if (c > 0) m.DVNames[c] = Str80(line.substr(0, sp));
    if (sp == std::string::npos) continue;
    std::string text = UpperAscii(std::string_view(line).substr(sp + 1));
    if (text.size() > 3) {
      m.TransformOn = true;
      transform[j] = TransformCodeOf(text);
    } else if (text.find_first_not_of(' ') != std::string::npos) {
      // A short name such as LNX would be lost without a word.
      const std::string written = line.substr(sp + 1);
      Con().WriteLn("WARNING: the transformation \"" + written + "\" of DV " + line.substr(0, sp) +
                    " is ignored: a transformation needs more than 3 characters (add a trailing blank, as in \"" +
                    written + " \", or write a longer name).");
    }
  }
  if (m.TransformOn) m.DVTransform = std::move(transform);

  // 10. The separator line, then the optional ANOVA definition.
  const long separatorLine = f.Line();
  f.ReadLine();
  bool defined = !f.Eof();
  DynArray<DataFactor> defBetween, defWithin;
  int nbDef = 0, nwDef = 0;
  if (defined) {
    nbDef = ReadDefinitionCount(f, m.DVsPerLine, firstDVLine, separatorLine + 1);
    if (nbDef < 0)
      DesignError("ERROR: Number of between factors in the ANOVA definition must be at least 0 (found " +
                  std::to_string(nbDef) + ").");
    AllocFactorTable(defBetween, nbDef);
    for (int b = 1; b <= nbDef; ++b)
      ReadDefinedFactor(f, defBetween[b], "ERROR: In str to num on levels for Between factor - ",
                        kBetweenMessages.tooFewLevels);
    nwDef = ReadIntegerLine(f);
    CheckFactorCount(nwDef, "within factors in the ANOVA definition", kMaxLayoutDims - 1);
    AllocFactorTable(defWithin, nwDef);
    for (int w = 1; w <= nwDef; ++w)
      ReadDefinedFactor(f, defWithin[w], kWithinMessages.badLevels, kWithinMessages.tooFewLevels);
  }

  // 11. - 12. The factors of the analysis: within factors in reverse order,
  // then between factors in reverse order, leaving out every factor with
  // fewer than two levels.
  auto visit = [&](auto&& take) {
    if (defined) {
      for (int w = nwDef; w >= 1; --w) take(defWithin[w].Name, defWithin[w].Levels, true);
      for (int b = nbDef; b >= 1; --b) take(defBetween[b].Name, defBetween[b].Levels, false);
    } else {
      for (int w = nw; w >= 1; --w) take(data[nb + w].Name, AnalysisLevels(data[nb + w]), true);
      for (int b = nb; b >= 1; --b) take(data[b].Name, AnalysisLevels(data[b]), false);
    }
  };
  m.NFactors = 0;
  m.NWithin = 0;
  visit([&](const std::string&, int levels, bool within) {
    if (levels < 2) return;
    ++m.NFactors;
    if (within) ++m.NWithin;
  });
  if (!IntArAlloc(m.FactorLevels, m.NFactors)) HaltNoMemory();
  if (!Str80ArAlloc(m.FactorNames, m.NFactors)) HaltNoMemory();
  int pos = 0;
  visit([&](const std::string& name, int levels, bool) {
    if (levels < 2) return;
    ++pos;
    m.FactorLevels[pos] = levels;
    m.FactorNames[pos] = Str80(PadRight(name, kFactorNameWidth));
  });
  m.NGroupCells = 1;
  for (int i = m.NWithin + 1; i <= m.NFactors; ++i) m.NGroupCells = CountProduct(m.NGroupCells, m.FactorLevels[i]);

  // 13. The DVs.
  for (int d = 1; d <= m.NDV; ++d) m.DVNames[d] = Str80(PadRight(m.DVNames[d], kFactorNameWidth));
  m.FirstDV = 1;
  m.LastDV = m.NDV;

  // 14. The layout of a record: the DV dimension, then the data's within
  // factors in reverse file order, each with its codes as a kind-1 record.
  if (!PtrArAlloc(m.WithinCodes, kMaxLayoutDims)) HaltNoMemory();
  if (m.WithinCodesOn) {
    m.LayoutDims = nw + 1;
    if (!IntArAlloc(m.LayoutSizes, m.LayoutDims)) HaltNoMemory();
    if (!Str80ArAlloc(m.LayoutNames, m.LayoutDims)) HaltNoMemory();
    m.LayoutSizes[1] = m.DVsPerLine;
    m.LayoutNames[1] = PadRight("DV", kFactorNameWidth);
    if (dvCodesOn) CodeListRecord(m.WithinCodes[1], dvCodes, m.DVsPerLine);
    for (int k = 2; k <= m.LayoutDims; ++k) {
      const DataFactor& w = data[nb + nw + 2 - k];
      m.LayoutSizes[k] = w.Levels;
      m.LayoutNames[k] = Str80(PadRight(w.Name, kFactorNameWidth));
      if (w.HasCodes) CodeListRecord(m.WithinCodes[k], w.Codes, w.Levels);
    }
  } else {
    SetDefaultLayout(m);
  }
  // 15. The temporary tables go with this function.
}
