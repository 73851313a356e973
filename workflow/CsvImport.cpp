/*
 * Turns a long-format CSV, with one row per subject and within cell (or per trial), into a QuorvB
 * data file (.RPT) and design file (.LGF). ImportCsv builds an Importer and passes each record
 * from ReadCsv to Record. The first record is the header, which maps the id, factor and DV columns
 * and gives them design-file names; every later row adds its values to a Subject. Factor levels
 * and within combinations are numbered in order of first appearance while reading, and only become
 * cell and group numbers in Finish, once every level is known. Finish then combines trials, checks
 * QuorvB's limits, completeness and equal group sizes, and writes both files.
 */
#include "workflow/CsvImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <unordered_map>

#include "support/StoredReal.h"
#include "support/TextReader.h"
#include "workflow/CsvReader.h"
#include "workflow/WorkflowError.h"

namespace {

// The sizes QuorvB can hold: its tables of reals take at most 10921
// elements, its counts are 16-bit, it analyses at most 50 DVs, and a name
// of the design file keeps 12 characters.
constexpr long kMaxReals = 10921;
// The largest signed 16-bit count: the limit on the levels of one factor, on the between cells and
// on the subjects per group.
constexpr long kMaxCount = 32767;
// More DVs than this is refused in CheckLimits.
constexpr int kMaxDVs = 50;
// DesignName keeps at most this many characters of a column name.
constexpr size_t kNameWidth = 12;
// A comment line keeps its first 120 characters, and there are at most 200.
constexpr size_t kCommentWidth = 120;
// Comments drops every level line when the comment lines would exceed this count.
constexpr size_t kMaxComments = 200;
// How many subjects or cells an error message lists before it gives a count.
constexpr size_t kListed = 5;

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// One factor: its column, its name in the design file and its levels in
// order. The last text looked up is remembered: rows of long-format data
// usually repeat a level many times in a row.
struct Factor {
  // The header text that names this factor's column, as given by --between or --within.
  std::string column;
  // Index of that column in each row, set once by Header.
  size_t col = 0;
  // Design-file name from NameFor, unique among the factors.
  std::string name;
  bool fixed = false;  // levels given by --levels
  // levels[i] is the text of level i, and index maps each text back to i, so the two always hold
  // the same entries.
  std::vector<std::string> levels;
  std::unordered_map<std::string, int> index;
  // Cache of the last lookup; lastLevel stays -1 until the first successful one.
  std::string lastText;
  int lastLevel = -1;

  // Returns the 0-based number of a level's text. Texts not seen before get the next number in
  // order of first appearance, so "valid", "valid", "invalid" give 0, 0, 1. With fixed levels, an
  // unknown text is an error instead, and an empty field is always an error.
  int Level(std::string_view text, const std::string& path, long row) {
    if (lastLevel >= 0 && text == lastText) return lastLevel;
    const std::string where = path + ", row " + std::to_string(row);
    if (text.empty()) DataError(where + ": no level of " + Quoted(column) + " (the field is empty)");
    std::string key(text);
    auto it = index.find(key);
    int level;
    if (it != index.end()) {
      level = it->second;
    } else {
      if (fixed)
        DataError(where + ": level " + Quoted(text) + " of " + Quoted(column) + " is not among the levels of --levels");
      // Checked before the push, so a factor ends with at most kMaxCount levels.
      if (static_cast<long>(levels.size()) >= kMaxCount)
        DataError(where + ": " + Quoted(column) + " has more than " + std::to_string(kMaxCount) + " levels");
      level = static_cast<int>(levels.size());
      levels.push_back(key);
      index.emplace(key, level);
    }
    lastText = std::move(key);
    lastLevel = level;
    return level;
  }
};

// Everything read for one subject. Its arrays are indexed by within combination (order of first
// appearance), not by cell number, which NumberCells works out later.
struct Subject {
  std::string id;
  // Row where the id first appeared, quoted when a later row puts the subject in another between
  // cell.
  long firstRow = 0;
  std::vector<int> between;                         // level of each between factor
  // Grown by Record to the highest combination the subject reached, so the arrays can be shorter
  // than combos_ and can hold zeros for combinations the subject never had.
  std::vector<uint32_t> rows;                       // rows seen per within combination
  std::vector<double> values;                       // per combination and DV: the value, or the sum of the values
  std::vector<uint32_t> counts;                     // per combination and DV: values seen
  std::vector<std::pair<uint32_t, double>> trials;  // (slot, value), for the median
  // Set by NumberCells from the between levels, with the last between factor varying fastest.
  long group = 0;                                   // between cell, from 0
  // Set by CheckComplete; dropped subjects are skipped by CheckGroups and Write.
  bool dropped = false;
};

// An empty field, or "NA" or "NaN" in any letter case, counts as missing. The row still counts for
// its cell, but the DV's value count does not grow.
bool IsMissing(std::string_view t) {
  if (t.empty()) return true;
  auto lower = [](std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
  };
  // Texts longer than three characters cannot be either word, so the lowercase copy is skipped for
  // them.
  if (t.size() > 3) return false;
  const std::string l = lower(t);
  return l == "na" || l == "nan";
}

// The largest magnitude that does not round up out of the stored range.
constexpr long double kStoredTop = kStoredLimit - 0x1p86L;

// The value of a DV field as QuorvB will hold it (rounded to the stored
// real), or an error naming the row and the column.
double ParseValue(std::string_view text, bool decimalComma, const std::string& path, long row,
                  const std::string& column) {
  // Location prefix built only when an error is reported.
  auto Where = [&] { return path + ", row " + std::to_string(row); };
  // A NUL-terminated copy is needed for strtod and for rewriting decimal commas; texts of 64 or
  // more characters are refused before copying.
  char buf[64];
  if (text.size() >= sizeof buf)
    DataError(Where() + ", column " + Quoted(column) + ": " + Quoted(text.substr(0, 20)) + "... is not a number");
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  // With --decimal-comma a dot is refused and each comma becomes a dot: "1,5" is read as 1.5, and
  // "1.5" is an error.
  if (decimalComma) {
    if (std::memchr(buf, '.', text.size()) != nullptr)
      DataError(Where() + ", column " + Quoted(column) + ": " + Quoted(text) + " is not a number with a decimal comma");
    for (size_t i = 0; i < text.size(); ++i)
      if (buf[i] == ',') buf[i] = '.';
  }
  const std::string_view t(buf, text.size());
  long double v = 0;
  // Whether the text is a number at all, out of range or not (only asked
  // when the reader's syntax refused it or it read as zero).
  auto Numeric = [&](double& approx) {
    char* end = nullptr;
    approx = std::strtod(buf, &end);
    return t.find_first_of("0123456789") != std::string_view::npos && end == buf + t.size();
  };
  double approx = 0;
  // ParseReal refused the text. The message then depends on whether strtod still reads the whole
  // text as a number.
  if (!ParseReal(t, v)) {
    const bool numeric = Numeric(approx);
    std::string hint;
    if (!decimalComma && t.find(',') != std::string_view::npos) hint = " (a decimal comma? give --decimal-comma)";
    if (numeric)
      DataError(Where() + ", column " + Quoted(column) + ": " + Quoted(text) +
                " is outside the range the analysis holds (magnitudes from 2.9E-39 to 1.7E+38)");
    DataError(Where() + ", column " + Quoted(column) + ": " + Quoted(text) + " is not a number" + hint);
  }
  // ParseReal accepted it, but a zero result from a text that strtod reads as nonzero has
  // underflowed, and a magnitude at or above kStoredTop would round out of the stored range.
  if ((v == 0 && Numeric(approx) && approx != 0) || std::fabs(v) >= kStoredTop)
    DataError(Where() + ", column " + Quoted(column) + ": " + Quoted(text) +
              " is outside the range the analysis holds (magnitudes from 2.9E-39 to 1.7E+38)");
  return RoundToStored(v);
}

// Control characters become spaces, so an id or label written into a comment line of either file
// cannot break that line.
std::string Cleaned(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return r;
}

// The shortest text of 12 to 16 significant digits that QuorvB reads back
// as the stored value `v`, or else the shortest text of the double, which
// it always reads back exactly: the double is within far less than half a
// unit of the stored value's 40th bit.
std::string Shortest(double v) {
  char buf[40];
  // More digits are tried only when fewer digits read back as a different stored value.
  for (int digits = 12; digits <= 16; ++digits) {
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    long double back = 0;
    if (res.ec == std::errc() && ParseReal(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), back) &&
        RoundToStored(back) == v)
      return std::string(buf, res.ptr);
  }
  // Fallback: the shortest round-trip form of the double itself.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Collects the rows of one import and writes its two files. Record must see the header first and
// then every data row, and Finish must be called once, after the last row.
class Importer {
 public:
  // Stores o and note by reference, so both must outlive the Importer, as they do in ImportCsv.
  // Between factors are added first, so a factor index k below nBetween_ is always a between
  // factor.
  Importer(const ImportOptions& o, const std::function<void(const std::string&)>& note) : o_(o), note_(note) {
    for (const auto& c : o.between) factors_.push_back({c, 0, "", false, {}, {}, {}, -1});
    for (const auto& c : o.within) factors_.push_back({c, 0, "", false, {}, {}, {}, -1});
    nBetween_ = o.between.size();
    for (auto& f : factors_) {
      auto it = o.levels.find(f.column);
      if (it == o.levels.end()) continue;
      f.fixed = true;
      for (const auto& l : it->second) {
        // A level listed twice in --levels is refused, since it would need two numbers.
        if (f.index.count(l) != 0) DataError("--levels " + f.column + ": level " + Quoted(l) + " is listed twice");
        f.index.emplace(l, static_cast<int>(f.levels.size()));
        f.levels.push_back(l);
      }
    }
    // A --levels entry whose column is not a factor column is an error, not ignored.
    for (const auto& [col, lv] : o.levels) {
      if (std::none_of(factors_.begin(), factors_.end(), [&](const Factor& f) { return f.column == col; }))
        DataError("--levels " + col + ": " + Quoted(col) + " is not a factor column (--between or --within)");
    }
    nDV_ = o.dvs.size();
    nameOfFile_ = std::filesystem::path(o.csvPath).filename().string();
  }

  // The first record seen is the header, because nColumns_ stays 0 until Header sets it.
  void Record(std::span<const std::string_view> fields, long row) {
    if (nColumns_ == 0) return Header(fields);
    // A row whose fields are all empty is skipped without any check.
    if (std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); })) return;
    // Fewer fields than the header is an error. Extra fields are accepted only when empty: with a
    // 5-column header, "a,b,c,d,e," gives 6 fields and is read.
    if (fields.size() < nColumns_ || std::any_of(fields.begin() + static_cast<long>(std::min(fields.size(), nColumns_)),
                                                 fields.end(), [](std::string_view f) { return !f.empty(); }))
      DataError(Where(row) + ": " + std::to_string(fields.size()) + " fields, the header has " +
                std::to_string(nColumns_));
    // The returned reference points into subjects_ and is only used before the next SubjectOf
    // call, which may grow the vector.
    Subject& s = SubjectOf(fields[idCol_], row);
    // The first row of a subject records its between levels; every later row must repeat them.
    for (size_t b = 0; b < nBetween_; ++b) {
      const int level = factors_[b].Level(fields[factors_[b].col], o_.csvPath, row);
      if (s.between.size() < nBetween_) {
        s.between.push_back(level);
      } else if (s.between[b] != level) {
        DataError(Where(row) + ": subject " + Quoted(s.id) + " is in two between cells: " + Quoted(factors_[b].column) +
                  " is " + Quoted(factors_[b].levels[static_cast<size_t>(s.between[b])]) + " in row " +
                  std::to_string(s.firstRow) + " and " + Quoted(factors_[b].levels[static_cast<size_t>(level)]) +
                  " here");
      }
    }
    const size_t combo = ComboOf(fields, row);
    // Combinations are numbered across all subjects, so this subject's arrays may need to grow
    // past slots it never filled; new entries start at zero.
    if (s.rows.size() <= combo) {
      s.rows.resize(combo + 1, 0);
      s.values.resize((combo + 1) * nDV_, 0.0);
      s.counts.resize((combo + 1) * nDV_, 0);
    }
    // A second row in one cell is an error unless trials are being aggregated.
    if (++s.rows[combo] > 1 && o_.aggregate == Aggregate::kNone)
      DataError(Where(row) + ": a second row for subject " + Quoted(s.id) + " in cell " + ComboText(combo) +
                "; give --aggregate mean or --aggregate median to combine trials");
    for (size_t d = 0; d < nDV_; ++d) {
      const std::string_view text = fields[dvCols_[d]];
      if (IsMissing(text)) continue;
      const double v = ParseValue(text, o_.decimalComma, o_.csvPath, row, o_.dvs[d]);
      const size_t slot = combo * nDV_ + d;
      // Median keeps each trial as a (slot, value) pair for sorting; otherwise values are summed,
      // and Combine divides the sum when the mean is wanted.
      if (o_.aggregate == Aggregate::kMedian)
        s.trials.emplace_back(static_cast<uint32_t>(slot), v);
      else
        s.values[slot] += v;  // one value, or the sum of the trials for their mean
      ++s.counts[slot];
    }
  }

  // The order matters: NumberCells sets the cell count and groups used by CheckLimits, the cell
  // map used by CheckComplete, and the groups CheckGroups counts, and Write relies on all of them.
  ImportSummary Finish() {
    if (nColumns_ == 0) DataError(o_.csvPath + ": the file is empty (no header row)");
    if (subjects_.empty()) DataError(o_.csvPath + ": no data rows after the header");
    Combine();
    NumberCells();
    CheckLimits();
    CheckComplete();
    CheckGroups();
    return Write();
  }

 private:
  std::string Where(long row) const { return o_.csvPath + ", row " + std::to_string(row); }

  // Returns the first header column with exactly this name. The used flags stop one column from
  // filling two roles, such as the id and a DV.
  size_t ColumnOf(std::span<const std::string_view> header, const std::string& name, std::vector<bool>& used) {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] != name) continue;
      if (used[i]) DataError(o_.csvPath + ": column " + Quoted(name) + " is given for two roles");
      used[i] = true;
      return i;
    }
    std::string all;
    // The error message lists at most the first 20 header names.
    for (size_t i = 0; i < header.size() && i < 20; ++i) all += (i ? ", " : "") + Quoted(header[i]);
    DataError(o_.csvPath + ": no column " + Quoted(name) + " in the header row (its columns: " + all + ")");
  }

  // Looks up the id column first, then the factor columns, then the DV columns, and makes the
  // design names.
  void Header(std::span<const std::string_view> header) {
    nColumns_ = header.size();
    std::vector<bool> used(header.size(), false);
    idCol_ = ColumnOf(header, o_.id, used);
    for (auto& f : factors_) f.col = ColumnOf(header, f.column, used);
    for (const auto& d : o_.dvs) dvCols_.push_back(ColumnOf(header, d, used));
    // Names of the design file, unique among the factors and among the DVs.
    std::set<std::string> names;
    for (size_t k = 0; k < factors_.size(); ++k) {
      factors_[k].name = NameFor(factors_[k].column, "F" + std::to_string(k + 1), names, "factor");
    }
    // The set is cleared here, so a factor and a DV may share a name; two factors or two DVs may
    // not.
    names.clear();
    // Fallback names are DV1, DV2, and so on, used when a column name has no letter, digit or
    // underscore.
    for (size_t d = 0; d < nDV_; ++d) dvNames_.push_back(NameFor(o_.dvs[d], "DV" + std::to_string(d + 1), names, "DV"));
  }

  // Two columns can collide after DesignName, for example "age group" and "age-group", which both
  // become "age_group".
  std::string NameFor(const std::string& column, const std::string& fallback, std::set<std::string>& taken,
                      const char* what) {
    const std::string name = DesignName(column, fallback);
    if (!taken.insert(name).second)
      DataError(o_.csvPath + ": two " + what + " columns become the name " + name +
                " in the design file; rename one of them (names keep letters, digits and _ and 12 characters)");
    if (name != column) note_("warning: column " + Quoted(column) + " is named " + name + " in the design file");
    return name;
  }

  // Returns the Subject for an id and adds it on first sight, keyed by id text, with the index
  // into subjects_. Consecutive rows of one subject hit the cache without hashing.
  Subject& SubjectOf(std::string_view id, long row) {
    if (lastSubject_ >= 0 && id == subjects_[static_cast<size_t>(lastSubject_)].id)
      return subjects_[static_cast<size_t>(lastSubject_)];
    if (id.empty()) DataError(Where(row) + ": no subject (the field of " + Quoted(o_.id) + " is empty)");
    std::string key(id);
    auto it = subjectIndex_.find(key);
    if (it == subjectIndex_.end()) {
      it = subjectIndex_.emplace(key, static_cast<long>(subjects_.size())).first;
      subjects_.emplace_back();
      subjects_.back().id = std::move(key);
      subjects_.back().firstRow = row;
      // Each subject holds one level per between factor, pushed by Record.
      subjects_.back().between.reserve(nBetween_);
    }
    lastSubject_ = it->second;
    return subjects_[static_cast<size_t>(lastSubject_)];
  }

  // The within combination of a row: its levels, numbered in order of
  // first appearance (cells are numbered once all levels are known).
  size_t ComboOf(std::span<const std::string_view> fields, long row) {
    // Level is still called for every within factor, even on a cache hit, so unknown or empty
    // levels are caught in every row.
    levelsNow_.clear();
    for (size_t k = nBetween_; k < factors_.size(); ++k)
      levelsNow_.push_back(factors_[k].Level(fields[factors_[k].col], o_.csvPath, row));
    if (lastCombo_ != SIZE_MAX && levelsNow_ == combos_[lastCombo_]) return lastCombo_;
    // The raw bytes of the level numbers serve as the hash key. With no within factors the list is
    // empty and every row falls into combination 0.
    key_.assign(reinterpret_cast<const char*>(levelsNow_.data()), levelsNow_.size() * sizeof(int));
    auto it = comboIndex_.find(key_);
    if (it == comboIndex_.end()) {
      it = comboIndex_.emplace(key_, combos_.size()).first;
      combos_.push_back(levelsNow_);
    }
    lastCombo_ = it->second;
    return lastCombo_;
  }

  // Names the factor levels of a combination (by combination index) for error messages.
  std::string ComboText(size_t combo) const {
    if (factors_.size() == nBetween_) return "(the only within cell)";
    std::string t;
    for (size_t k = nBetween_; k < factors_.size(); ++k)
      t += (k > nBetween_ ? ", " : "") + factors_[k].column + "=" +
           factors_[k].levels[static_cast<size_t>(combos_[combo][k - nBetween_])];
    return t;
  }
  std::string GroupText(const Subject& s) const {
    std::string t;
    for (size_t b = 0; b < nBetween_; ++b)
      t += (b ? ", " : "") + factors_[b].column + "=" + factors_[b].levels[static_cast<size_t>(s.between[b])];
    return t;
  }

  // The value of each cell from its trials: the mean, or the median.
  void Combine() {
    for (auto& s : subjects_) {
      if (o_.aggregate == Aggregate::kMean) {
        // Slots with one value keep it as it is; slots with none stay 0 and are reported by
        // CheckComplete.
        for (size_t slot = 0; slot < s.values.size(); ++slot)
          if (s.counts[slot] > 1)
            s.values[slot] = RoundToStored(static_cast<long double>(s.values[slot]) / s.counts[slot]);
      } else if (o_.aggregate == Aggregate::kMedian) {
        // Sorting orders the pairs by slot, then by value, so each slot's trials are adjacent and
        // sorted.
        std::sort(s.trials.begin(), s.trials.end());
        for (size_t i = 0; i < s.trials.size();) {
          size_t j = i;
          while (j < s.trials.size() && s.trials[j].first == s.trials[i].first) ++j;
          // An odd count takes the middle value: 3, 1, 2 sort to 1, 2, 3 and give 2. An even count
          // averages the two middle ones: 1, 2, 3, 4 give 2.5.
          const size_t n = j - i, mid = i + n / 2;
          const long double m = n % 2 == 1
                                    ? s.trials[mid].second
                                    : (static_cast<long double>(s.trials[mid - 1].second) + s.trials[mid].second) / 2;
          s.values[s.trials[i].first] = RoundToStored(m);
          i = j;
        }
        // Swapping with an empty vector frees the trials' memory.
        std::vector<std::pair<uint32_t, double>>().swap(s.trials);
      }
    }
    // The note reports the fewest, most and median rows per filled cell over every subject: counts
    // 2, 4, 4, 6 give "2 to 6 rows per cell, median 4".
    if (o_.aggregate != Aggregate::kNone) {
      std::vector<uint32_t> rows;
      for (const auto& s : subjects_)
        for (uint32_t r : s.rows)
          if (r > 0) rows.push_back(r);
      std::sort(rows.begin(), rows.end());
      if (!rows.empty()) {
        const size_t n = rows.size();
        const double median = n % 2 ? rows[n / 2] : (rows[n / 2 - 1] + rows[n / 2]) / 2.0;
        char med[32];
        std::snprintf(med, sizeof med, "%g", median);
        note_(std::string("combined the rows of each subject and cell by their ") +
              (o_.aggregate == Aggregate::kMean ? "mean" : "median") + ": " + std::to_string(rows.front()) + " to " +
              std::to_string(rows.back()) + " rows per cell, median " + med);
      }
    }
  }

  // Turns level numbers into cell and group numbers once all levels are known.
  void NumberCells() {
    for (auto& f : factors_) {
      if (f.levels.size() == 1)
        note_("warning: factor " + Quoted(f.column) + " has one level (" + Quoted(f.levels[0]) +
              "); QuorvB leaves it out of the analysis");
      if (f.levels.empty()) DataError(o_.csvPath + ": factor " + Quoted(f.column) + " has no level");
    }
    nWithinCells_ = 1;
    // The number of within cells is the product of the within factors' level counts, including
    // combinations no row had.
    for (size_t k = nBetween_; k < factors_.size(); ++k) nWithinCells_ *= static_cast<long>(factors_[k].levels.size());
    nGroups_ = 1;
    for (size_t b = 0; b < nBetween_; ++b) nGroups_ *= static_cast<long>(factors_[b].levels.size());
    if (nWithinCells_ > kMaxReals || nGroups_ > kMaxCount)
      DataError(o_.csvPath + ": " + std::to_string(nGroups_) + " between cells and " + std::to_string(nWithinCells_) +
                " within cells: more than QuorvB's tables hold (" + std::to_string(kMaxReals) + " cells)");
    // The last factor of the design file varies fastest, in the data lines
    // (within) as in the numbering of the groups (between).
    comboOfCell_.assign(static_cast<size_t>(nWithinCells_), SIZE_MAX);
    // Mixed radix with the last factor fastest: with cue (2 levels) then field (2 levels), cue =
    // 1, field = 0 gives cell 1*2 + 0 = 2. Cells that no row reached keep SIZE_MAX.
    for (size_t c = 0; c < combos_.size(); ++c) {
      long cell = 0;
      for (size_t k = nBetween_; k < factors_.size(); ++k)
        cell = cell * static_cast<long>(factors_[k].levels.size()) + combos_[c][k - nBetween_];
      comboOfCell_[static_cast<size_t>(cell)] = c;
    }
    for (auto& s : subjects_) {
      long g = 0;
      // Same numbering for groups over the between factors.
      for (size_t b = 0; b < nBetween_; ++b) g = g * static_cast<long>(factors_[b].levels.size()) + s.between[b];
      s.group = g;
    }
  }

  // The inverse of the cell numbering in NumberCells, taking the last factor first: with two
  // factors of 2 levels, cell 2 gives field = 2 % 2 = 0, then cue = 1.
  std::string CellText(long cell) const {
    std::string t;
    for (size_t k = factors_.size(); k-- > nBetween_;) {
      const long n = static_cast<long>(factors_[k].levels.size());
      t = factors_[k].column + "=" + factors_[k].levels[static_cast<size_t>(cell % n)] + (t.empty() ? "" : ", ") + t;
      cell /= n;
    }
    return t.empty() ? "(the only within cell)" : t;
  }

  // The first thing a subject lacks, or "" when it has a value of every DV
  // in every within cell.
  std::string Missing(const Subject& s) const {
    // Reports a missing row when no subject had the cell, when this subject's arrays stop before
    // the combination, or when it has no rows in it.
    for (long cell = 0; cell < nWithinCells_; ++cell) {
      const size_t c = comboOfCell_[static_cast<size_t>(cell)];
      if (c == SIZE_MAX || c >= s.rows.size() || s.rows[c] == 0) return "no row for " + CellText(cell);
      for (size_t d = 0; d < nDV_; ++d)
        if (s.counts[c * nDV_ + d] == 0) return "no value of " + o_.dvs[d] + " in " + CellText(cell);
    }
    return "";
  }

  // Marks each incomplete subject as dropped. Without --drop-incomplete this is an error listing
  // up to kListed details; with it, a note names up to 10 ids.
  void CheckComplete() {
    std::vector<std::string> listed;
    size_t incomplete = 0;
    std::string ids;
    for (auto& s : subjects_) {
      const std::string m = Missing(s);
      if (m.empty()) continue;
      s.dropped = true;
      if (incomplete < kListed) listed.push_back("subject " + Quoted(s.id) + ": " + m);
      if (incomplete < 10) ids += (incomplete ? ", " : "") + s.id;
      ++incomplete;
    }
    if (incomplete == 0) return;
    if (!o_.dropIncomplete) {
      std::string msg = o_.csvPath + ": " + std::to_string(incomplete) + " of " + std::to_string(subjects_.size()) +
                        " subjects lack a value in some within cell (give --drop-incomplete to leave them out)";
      for (const auto& l : listed) msg += "\n  " + l;
      if (incomplete > listed.size()) msg += "\n  ...";
      DataError(msg);
    }
    note_("dropped " + std::to_string(incomplete) + " subject(s) without a value in every within cell: " + ids +
          (incomplete > 10 ? ", ..." : ""));
    // Dropping every subject is still an error.
    if (incomplete == subjects_.size())
      DataError(o_.csvPath + ": no subject is left after dropping the incomplete ones");
  }

  // QuorvB needs equal group sizes; the common size becomes n_, written as ByGroup in the design
  // file.
  void CheckGroups() {
    std::vector<long> size(static_cast<size_t>(nGroups_), 0);
    std::vector<const Subject*> example(static_cast<size_t>(nGroups_), nullptr);
    for (const auto& s : subjects_) {
      if (s.dropped) continue;
      ++size[static_cast<size_t>(s.group)];
      example[static_cast<size_t>(s.group)] = &s;
    }
    // size always has at least one entry, because nGroups_ starts at 1 and only grows.
    n_ = size[0];
    if (std::all_of(size.begin(), size.end(), [&](long x) { return x == n_; })) {
      if (n_ > kMaxCount) DataError(o_.csvPath + ": more than 32767 subjects per group");
      // This also catches groups that are all empty (n_ = 0).
      if (n_ < 2) DataError(o_.csvPath + ": one subject per group; the error terms need at least two");
      return;
    }
    std::string msg =
        o_.csvPath + ": unequal numbers of subjects per group; QuorvB needs the same number in every group:";
    for (long g = 0; g < nGroups_; ++g) {
      std::string t;
      long rest = g;
      // Decodes group g like CellText does over the between factors, last factor fastest.
      for (size_t b = nBetween_; b-- > 0;) {
        const long n = static_cast<long>(factors_[b].levels.size());
        t = factors_[b].column + "=" + factors_[b].levels[static_cast<size_t>(rest % n)] + (t.empty() ? "" : ", ") + t;
        rest /= n;
      }
      msg += "\n  " + t + ": " + std::to_string(size[static_cast<size_t>(g)]);
    }
    DataError(msg);
  }

  // Only factors with at least two levels count, since QuorvB leaves one-level factors out.
  void CheckLimits() {
    if (nDV_ > static_cast<size_t>(kMaxDVs))
      DataError(o_.csvPath + ": " + std::to_string(nDV_) + " DVs: QuorvB analyses at most " + std::to_string(kMaxDVs));
    long analysed = 0, analysedWithin = 0, cells = 1;
    for (size_t k = 0; k < factors_.size(); ++k) {
      if (factors_[k].levels.size() < 2) continue;
      ++analysed;
      if (k >= nBetween_) ++analysedWithin;
      cells *= static_cast<long>(factors_[k].levels.size());
      // Stopping once over the limit keeps the product from growing further.
      if (cells > kMaxReals) break;
    }
    // Sources and error terms: 2^analysed + 2^analysedWithin, so 3 factors with 2 within give 8 +
    // 4 = 12. Above 13 factors, 2^14 = 16384 already exceeds kMaxReals, so the limit is used
    // without shifting.
    const long terms = analysed > 13 ? kMaxReals + 1 : (1L << analysed) + (1L << analysedWithin);
    if (cells > kMaxReals)
      DataError(o_.csvPath + ": the design has more than " + std::to_string(kMaxReals) +
                " cells, the most QuorvB holds");
    if (terms > kMaxReals)
      DataError(o_.csvPath + ": " + std::to_string(analysed) + " factors give more than " + std::to_string(kMaxReals) +
                " sources and error terms, the most QuorvB holds");
    // One subject's record holds a value per within cell and DV.
    if (nWithinCells_ * static_cast<long>(nDV_) > kMaxReals)
      DataError(o_.csvPath + ": a subject's record of " + std::to_string(nWithinCells_ * static_cast<long>(nDV_)) +
                " values (within cells times DVs) is more than the " + std::to_string(kMaxReals) + " QuorvB holds");
    // Interaction labels are made of the factors' first letters.
    for (size_t a = 0; a < factors_.size(); ++a)
      for (size_t b = a + 1; b < factors_.size(); ++b)
        if (factors_[a].levels.size() > 1 && factors_[b].levels.size() > 1 &&
            factors_[a].name[0] == factors_[b].name[0])
          note_("warning: factors " + factors_[a].name + " and " + factors_[b].name + " share the first letter " +
                factors_[a].name.substr(0, 1) + ": the labels of their interactions are ambiguous");
  }

  // The comment lines at the head of the design file: source, date, id, factors, DVs, aggregation,
  // then one line per level. If everything exceeds 200 lines, only the level lines are dropped: 10
  // head lines plus 195 levels is 205, so the levels go.
  std::vector<std::string> Comments() {
    std::vector<std::string> head = {"* quorv source " + Cleaned(nameOfFile_), "* quorv date " + o_.date,
                                     "* quorv id " + Cleaned(o_.id)};
    for (size_t k = 0; k < factors_.size(); ++k)
      head.push_back("* quorv factor " + factors_[k].name + (k < nBetween_ ? " between " : " within ") +
                     Cleaned(factors_[k].column));
    for (size_t d = 0; d < nDV_; ++d) head.push_back("* quorv dv " + dvNames_[d] + " " + Cleaned(o_.dvs[d]));
    if (o_.aggregate != Aggregate::kNone)
      head.push_back(std::string("* quorv aggregate ") + (o_.aggregate == Aggregate::kMean ? "mean" : "median"));
    std::vector<std::string> levels;
    for (const auto& f : factors_)
      for (size_t l = 0; l < f.levels.size(); ++l)
        levels.push_back("* quorv level " + f.name + " " + std::to_string(l + 1) + " " + Cleaned(f.levels[l]));
    if (head.size() + levels.size() > kMaxComments) {
      note_("warning: too many levels for the 200 comment lines of the design file; the results show level numbers");
      levels.clear();
    }
    head.insert(head.end(), levels.begin(), levels.end());
    bool cut = false;
    // Each line is cut to 120 characters and loses trailing spaces, including those exposed by the
    // cut.
    for (auto& line : head) {
      if (line.size() > kCommentWidth) {
        line.resize(kCommentWidth);
        cut = true;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    if (cut) note_("warning: a label or column name was cut to fit the 120 characters of a comment line");
    return head;
  }

  // Writes FILE.RPT and FILE.LGF, where FILE is --out or else the CSV path without its extension:
  // "data/CUEING.csv" gives "data/CUEING.RPT".
  ImportSummary Write() {
    std::string out = o_.outName;
    if (out.empty()) out = std::filesystem::path(o_.csvPath).replace_extension().string();
    ImportSummary sum;
    sum.dataFile = out + ".RPT";
    sum.designFile = out + ".LGF";
    sum.groups = nGroups_;
    sum.withinCells = nWithinCells_;
    sum.dvs = static_cast<long>(nDV_);

    std::string lgf;
    for (const auto& c : Comments()) lgf += c + "\n";
    // Design layout: the between count and "name levels" lines, ByGroup (0 without between
    // factors), the within count and lines, then the DV names closed by "-".
    lgf += "D\n" + std::to_string(nBetween_) + "\n";
    for (size_t b = 0; b < nBetween_; ++b)
      lgf += factors_[b].name + " " + std::to_string(factors_[b].levels.size()) + "\n";
    lgf += "ByGroup: " + std::to_string(nBetween_ > 0 ? n_ : 0) + "\n";
    lgf += std::to_string(factors_.size() - nBetween_) + "\n";
    for (size_t k = nBetween_; k < factors_.size(); ++k)
      lgf += factors_[k].name + " " + std::to_string(factors_[k].levels.size()) + "\n";
    lgf += "DVs\n";
    for (const auto& d : dvNames_) lgf += d + "\n";
    lgf += "-\n";

    // Both files are written under a temporary name and renamed into place
    // once both are complete: a failed write leaves no half file behind.
    const std::string rptPart = sum.dataFile + ".part", lgfPart = sum.designFile + ".part";
    // Removes both partial files before reporting, so no .part file is left after a failure.
    auto Fail = [&](const std::string& file, const char* what) {
      std::error_code ec;
      std::filesystem::remove(rptPart, ec);
      std::filesystem::remove(lgfPart, ec);
      FileError(file + ": " + what);
    };
    std::ofstream rpt(rptPart, std::ios::binary | std::ios::trunc);
    if (!rpt) Fail(sum.dataFile, "cannot create the file");
    rpt << "* Data of " << Cleaned(nameOfFile_) << ", written by quorv import: one record per subject, one line\n"
        << "* per within cell, the DVs in the order of the design file "
        << Cleaned(std::filesystem::path(sum.designFile).filename().string()) << "\n";
    // Header line of the data file: group count, within cells and DVs, each after a space.
    rpt << ' ' << nGroups_ << ' ' << nWithinCells_ << ' ' << nDV_ << '\n';
    std::string line;
    // Subjects go group by group in group order, and in order of first appearance within each
    // group. Each gets a comment line and then one line per cell in cell order with its DVs.
    for (long g = 0; g < nGroups_; ++g) {
      for (const auto& s : subjects_) {
        if (s.dropped || s.group != g) continue;
        ++sum.subjects;
        line = "* subject " + Cleaned(s.id) + (nBetween_ ? ", " + Cleaned(GroupText(s)) : std::string()) + "\n";
        for (long cell = 0; cell < nWithinCells_; ++cell) {
          const size_t c = comboOfCell_[static_cast<size_t>(cell)];
          for (size_t d = 0; d < nDV_; ++d) {
            line += ' ';
            line += Shortest(s.values[c * nDV_ + d]);
          }
          line += '\n';
        }
        rpt << line;
      }
    }
    // The stream's state is checked only after close, so a failure while writing or while flushing
    // is both caught.
    rpt.close();
    if (!rpt) Fail(sum.dataFile, "cannot write the file");
    std::ofstream lgfFile(lgfPart, std::ios::binary | std::ios::trunc);
    lgfFile << lgf;
    lgfFile.close();
    if (!lgfFile) Fail(sum.designFile, "cannot write the file");
    std::error_code ec;
    // The data file is renamed first, then the design file.
    std::filesystem::rename(rptPart, sum.dataFile, ec);
    if (ec) Fail(sum.dataFile, "cannot write the file");
    std::filesystem::rename(lgfPart, sum.designFile, ec);
    if (ec) Fail(sum.designFile, "cannot write the file");
    return sum;
  }

  const ImportOptions& o_;
  const std::function<void(const std::string&)>& note_;
  std::vector<Factor> factors_;  // the between factors, then the within factors
  // nColumns_ stays 0 until the header is read, which is how Record recognises the header.
  size_t nBetween_ = 0, nDV_ = 0, nColumns_ = 0, idCol_ = 0;
  std::vector<size_t> dvCols_;
  std::vector<std::string> dvNames_;
  std::string nameOfFile_;
  std::vector<Subject> subjects_;
  std::unordered_map<std::string, long> subjectIndex_;
  long lastSubject_ = -1;
  std::unordered_map<std::string, size_t> comboIndex_;
  // The level numbers of each within combination, by combination index; comboIndex_ maps their
  // byte key to that index.
  std::vector<std::vector<int>> combos_;
  std::vector<int> levelsNow_;
  // Reused buffer for the byte key, so it is not rebuilt for every row.
  std::string key_;
  // SIZE_MAX means there is no cached combination yet.
  size_t lastCombo_ = SIZE_MAX;
  // Cell number to combination index, or SIZE_MAX for a cell no row had; filled by NumberCells.
  std::vector<size_t> comboOfCell_;
  // n_ is the common group size, set by CheckGroups.
  long nWithinCells_ = 1, nGroups_ = 1, n_ = 0;
};

}  // namespace

// Keeps at most 12 characters and turns each one outside A-Z, a-z, 0-9 and _ into _. For example,
// "reaction time (ms)" becomes "reaction_tim". An empty result, or one made only of underscores,
// gives the fallback.
std::string DesignName(const std::string& column, const std::string& fallback) {
  std::string name;
  for (char c : column) {
    if (name.size() == kNameWidth) break;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    name.push_back(ok ? c : '_');
  }
  if (name.find_first_not_of('_') == std::string::npos) return fallback;
  return name;
}

// Checks that there is at least one DV before any reading starts. Each record then goes to the
// Importer with its row number, and the summary comes from Finish after the last one.
ImportSummary ImportCsv(const ImportOptions& options, const std::function<void(const std::string&)>& note) {
  if (options.dvs.empty()) DataError("import: give at least one --dv column");
  Importer importer(options, note);
  ReadCsv(options.csvPath, options.delimiter, options.progress,
          [&](std::span<const std::string_view> fields, long row) { importer.Record(fields, row); });
  return importer.Finish();
}
