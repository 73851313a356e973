#include "ptable/ResultsReader.h"

#include <vector>

#include "ptable/FileMatch.h"
#include "support/Console.h"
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

// A whole row for messages (without trailing blanks, at most 80 characters).
std::string QuotedRow(std::string_view line) {
  line = TrimRight(line);
  std::string shown(line.substr(0, 80));
  if (line.size() > 80) shown += "...";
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
  // number fills its field, so only their characters are checked, and that
  // there are no more than five words.
  for (size_t i = 0; i < pIndex; ++i) {
    if (words[i].find_first_not_of("0123456789.-") != std::string_view::npos) {
      problem = "invalid number " + Quoted(words[i]);
      return false;
    }
  }
  if (pIndex > 5) {
    problem = "more numbers than df, MS, dfe, MSe and F before the P value " + Quoted(words[pIndex]) +
              " in the row " + QuotedRow(line);
    return false;
  }
  // A row cut short after its F, MSe or df ends in a number that is no P
  // field: P is always written as a digit, "." and three digits (so is G-G
  // P), and neither a mean square nor an F ever has that form.
  if (!HasPFieldForm(words[pIndex]) || !ParseReal(words[pIndex], row.p)) {
    problem = "invalid P value " + Quoted(words[pIndex]) + " in the row " + QuotedRow(line);
    return false;
  }
  row.ggp = 0;
  if (row.hasGGP && (!HasPFieldForm(words.back()) || !ParseReal(words.back(), row.ggp))) {
    problem = "invalid G-G P value " + Quoted(words.back()) + " in the row " + QuotedRow(line);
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
  // Every file would then be read as having no rows, and the P table would
  // be empty.
  if (rows == 0)
    FatalLine("the first ANOVA table (" + name + ") of " + shownName +
              " has no rows: an empty line follows its column heading.");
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
  // ends first was cut, perhaps inside the row just read. Another file's
  // extra rows are passed over; the first file's tables all have its first
  // table's rows, since its counts decide how every file is read.
  long long rows = t.nRows;
  for (;;) {
    if (reader.Eof()) {
      FatalLine(where.fileName + " ends inside table " + std::to_string(where.tableNumber) + " (" + t.name +
                "); the file is cut short.");
    }
    if (IsEmptyLine(reader.ReadLine())) break;
    ++rows;
  }
  if (rows > t.nRows && where.fileName == where.firstFileName)
    FatalLine("table " + std::to_string(where.tableNumber) + " (" + t.name + ") of " + where.fileName + " has " +
              Count(rows, "row", "rows") + "; its first table has " + std::to_string(t.nRows) + ".");
}

namespace {

// The first difference of DV names or row labels between the tables of a
// file and those of the first file, as a warning; empty when there is none.
std::string DifferenceFromFirst(const std::vector<DVTable>& first, const std::vector<DVTable>& tables,
                                const std::string& fileName, const std::string& firstFileName) {
  const std::string byPosition = "; the P table takes tables and rows by position.";
  for (size_t j = 0; j < tables.size() && j < first.size(); ++j) {
    const std::string table = std::to_string(j + 1);
    if (tables[j].name != first[j].name)
      return "WARNING: table " + table + " of " + fileName + " is for DV \"" + tables[j].name + "\", that of " +
             firstFileName + " for \"" + first[j].name + "\"" + byPosition;
    for (long long i = 1; i <= tables[j].nRows && i <= first[j].nRows; ++i)
      if (tables[j].labels[i] != first[j].labels[i])
        return "WARNING: row " + std::to_string(i) + " of table " + table + " of " + fileName + " is for source \"" +
               tables[j].labels[i] + "\", that of " + firstFileName + " for \"" + first[j].labels[i] + "\"" +
               byPosition;
  }
  return {};
}

}  // namespace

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
    if (c > 0) {
      const std::string differs = DifferenceFromFirst(run.tables[0], tables, where.fileName, where.firstFileName);
      if (!differs.empty()) Con().WriteLn(differs);
    }
  }
}
