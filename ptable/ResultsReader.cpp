#include "ptable/ResultsReader.h"

#include <vector>

#include "ptable/FileMatch.h"
#include "support/Console.h"
#include "support/Halts.h"
#include "support/Stop.h"

namespace {

constexpr std::string_view kTableStart = "ANOVA For ";
constexpr size_t kLabelColumns = 12;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsEmptyLine(std::string_view line) { return TrimRight(line).empty(); }

bool StartsTable(std::string_view line) { return line.substr(0, kTableStart.size()) == kTableStart; }

// The blank-separated words of `s`.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !IsBlank(s[j])) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

bool IsMarks(std::string_view w) { return w.find_first_not_of("*?") == std::string_view::npos; }

// One digit, ".", three digits: the form of the P and G-G P fields.
bool HasPFieldForm(std::string_view w) {
  return w.size() == 5 && IsDigit(w[0]) && w[1] == '.' && IsDigit(w[2]) && IsDigit(w[3]) && IsDigit(w[4]);
}

std::string Quoted(std::string_view text) {
  std::string shown(text.substr(0, 40));
  if (text.size() > 40) shown += "...";
  return "\"" + shown + "\"";
}

std::string Count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool ParseAnovaRow(std::string_view line, AnovaRow& row, std::string& problem) {
  size_t labelEnd;
  if (line.size() > kLabelColumns && !IsBlank(line[kLabelColumns]) && !IsDigit(line[kLabelColumns])) {
    // A label of 12 or more factor letters runs on to the first blank.
    labelEnd = line.find_first_of(" \t");
    if (labelEnd == std::string_view::npos) labelEnd = line.size();
  } else {
    labelEnd = std::min(kLabelColumns, line.size());
  }
  row.label = std::string(TrimRight(line.substr(0, labelEnd)));

  std::vector<std::string_view> words = Words(line.substr(labelEnd));
  if (!words.empty() && IsMarks(words.back())) words.pop_back();
  if (words.empty()) {
    problem = "no P value in the row " + Quoted(TrimRight(line));
    return false;
  }
  row.hasGGP = words.size() >= 2 && HasPFieldForm(words[words.size() - 2]);
  const size_t pIndex = row.hasGGP ? words.size() - 2 : words.size() - 1;
  // df, MS, dfe, MSe and F: fixed fields that may touch each other when a
  // number fills its field, so only their characters are checked.
  for (size_t i = 0; i < pIndex; ++i) {
    if (words[i].find_first_not_of("0123456789.-") != std::string_view::npos) {
      problem = "invalid number " + Quoted(words[i]);
      return false;
    }
  }
  if (!ParseReal(words[pIndex], row.p)) {
    problem = "invalid number " + Quoted(words[pIndex]);
    return false;
  }
  row.ggp = 0;
  if (row.hasGGP && !ParseReal(words.back(), row.ggp)) {
    problem = "invalid number " + Quoted(words.back());
    return false;
  }
  return true;
}

bool IsColumnHeading(std::string_view line) { return TrimRight(line) == kColumnHeading; }

bool SeekTableStart(TextReader& reader, std::string& name) {
  std::string candidate;  // the last line read, when it began a table
  bool haveCandidate = false;
  while (!reader.Eof()) {
    std::string line = reader.ReadLine();
    if (haveCandidate && IsColumnHeading(line)) {
      name = candidate.substr(kTableStart.size());
      return true;
    }
    haveCandidate = StartsTable(line);
    if (haveCandidate) candidate = std::move(line);
  }
  return false;
}

long long CountAnovaTables(const std::string& path, const std::string& shownName) {
  TextReader reader = TextReader::Open(path, shownName);
  long long count = 0;
  std::string name;
  while (SeekTableStart(reader, name)) ++count;
  return count;
}

long long CountSourceRows(const std::string& path, const std::string& shownName) {
  TextReader reader = TextReader::Open(path, shownName);
  std::string name;
  if (!SeekTableStart(reader, name)) return 0;
  long long rows = 0;
  while (!reader.Eof() && !IsEmptyLine(reader.ReadLine())) ++rows;
  return rows;
}

void InitDVTable(DVTable& t, long long n) {
  t.nRows = n;
  if (!Str80ArAlloc(t.labels, n) || !RealArAlloc(t.tableP, n)) HaltWithReason("not enough RAM available.");
}

void ReadAnovaTable(TextReader& reader, DVTable& t, const TableContext& where) {
  if (!SeekTableStart(reader, t.name)) {
    FatalLine(where.fileName + " has " + Count(where.tableNumber - 1, "ANOVA table", "ANOVA tables") + "; " +
              where.firstFileName + " has " + std::to_string(where.tablesOfFirst) + ".");
  }
  for (long long i = 1; i <= t.nRows; ++i) {
    const long lineNumber = reader.Line();
    std::string line = reader.Eof() ? std::string() : reader.ReadLine();
    if (IsEmptyLine(line)) {
      FatalLine("table " + std::to_string(where.tableNumber) + " (" + t.name + ") of " + where.fileName +
                " has " + Count(i - 1, "row", "rows") + "; " +
                (where.fileName == where.firstFileName ? std::string("its first table") : where.firstFileName) +
                " has " + std::to_string(t.nRows) + ".");
    }
    AnovaRow row;
    std::string problem;
    if (!ParseAnovaRow(line, row, problem))
      RuntimeError(kInvalidNumber, where.fileName + " line " + std::to_string(lineNumber) + ": " + problem);
    t.labels[i] = Str80(std::move(row.label));
    t.tableP[i] = row.TableP();
  }
  // The analysis program ends every table with an empty line; a file that
  // ends first was cut, perhaps inside the row just read.
  for (;;) {
    if (reader.Eof()) {
      FatalLine(where.fileName + " ends inside table " + std::to_string(where.tableNumber) + " (" + t.name +
                "); the file is cut short.");
    }
    if (IsEmptyLine(reader.ReadLine())) break;
  }
}

void ReadAllFiles(CollatorRun& run) {
  const size_t count = run.files.names.size();
  run.tables.clear();
  run.tables.resize(count);
  for (size_t c = 0; c < count; ++c) {
    TableContext where;
    where.fileName = EntryShownName(run.files, c);
    where.firstFileName = run.firstFileName;
    where.tablesOfFirst = run.nTableDVs;
    TextReader reader = TextReader::Open(EntryPath(run.files, c), where.fileName);
    Con().WriteLn("Reading " + run.files.names[c] + ".");
    std::vector<DVTable>& tables = run.tables[c];
    tables.resize(static_cast<size_t>(run.nTableDVs));
    for (long long j = 1; j <= run.nTableDVs; ++j) {
      DVTable& t = tables[static_cast<size_t>(j - 1)];
      InitDVTable(t, run.nTableSources);
      where.tableNumber = j;
      ReadAnovaTable(reader, t, where);
    }
  }
}
